#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "Library/FMUserFolders.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Support/FileModes.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

using ZellTest::PermissionsOf;

namespace {

// Folders the program makes for itself hold backups and working copies of the user's
// timelines: each new one, and each missing one above it, is the user's alone; one already
// there is left as the user has it.
TEST(FMUserFolders, MadeFoldersAreTheUsersAloneAndFoldersAlreadyThereKeepTheirMode)
{
    const ZellTest::ScopedUmask mask;
    const std::string root = ZellTest::MakeTestFolder("private-folders");
    fs::permissions(root, fs::perms(0755));

    int error = -1;
    ASSERT_TRUE(FMLibrary::MakePrivateFolders(root + "/share/zelltimeline/Backup/", &error));
    EXPECT_EQ(error, 0);
    for (const char* made : {"/share", "/share/zelltimeline", "/share/zelltimeline/Backup"})
        EXPECT_EQ(PermissionsOf(root + made), 0700u) << made;
    EXPECT_EQ(PermissionsOf(root), 0755u);

    fs::create_directory(root + "/chosen");
    fs::permissions(root + "/chosen", fs::perms(0750));
    EXPECT_TRUE(FMLibrary::MakePrivateFolders(root + "/chosen"));
    EXPECT_TRUE(FMLibrary::MakePrivateFolders(root + "/chosen/inner"));
    EXPECT_EQ(PermissionsOf(root + "/chosen"), 0750u);
    EXPECT_EQ(PermissionsOf(root + "/chosen/inner"), 0700u);

    // A file in the way is no folder, and says so.
    std::ofstream(root + "/file") << "x";
    EXPECT_FALSE(FMLibrary::MakePrivateFolders(root + "/file", &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_FALSE(FMLibrary::MakePrivateFolders(root + "/file/below", &error));
    EXPECT_EQ(error, ENOTDIR);
    EXPECT_FALSE(FMLibrary::MakePrivateFolders("", &error));
}

// Every folder the file-system service makes for the application, the roots of its data and
// cache and their sub-folders, at any depth, goes the same way.
TEST(FMUserFolders, TheApplicationsDataAndCacheFoldersAreTheUsersAlone)
{
    const ZellTest::ScopedUmask mask;
    const std::string root = ZellTest::MakeTestFolder("application-folders");
    ZLStandardFileSystemDelegate files({"", root + "/share/zelltimeline", root + "/cache/zelltimeline"});
    for (const char* name : {"Backup", "Autosave", "CustomTemplates"})
        EXPECT_EQ(files.GetAppSupportSubdirectory(name, true), root + "/share/zelltimeline/" + name);
    for (const char* name : {"OpenDocuments/0A1B", "Downloads", "TempSaving"})
        EXPECT_EQ(files.GetCacheSubdirectory(name, true), root + "/cache/zelltimeline/" + name);
    for (const auto& entry : fs::recursive_directory_iterator(root))
        EXPECT_EQ(PermissionsOf(entry.path().string()), 0700u) << entry.path();
}

}
