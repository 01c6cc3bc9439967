/*
 * Builds Scrivener packages on disk, copied from the test data or written from a given text, and
 * reads files and whole trees back for comparison. Both builders go through MakeTestFolder, which
 * empties the folder, so a second package under the same folder name removes the first.
 */
#include "Support/ScrivenerFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace ZellTest {

std::string CopyScrivenerFixture(const std::string& name, const std::string& folderName)
{
    const char* data = std::getenv("ZELL_TEST_DATA");
    // The expectation does not return early, so the next line has to cope with a null pointer
    // itself.
    EXPECT_TRUE(data && *data) << "ZELL_TEST_DATA is not set";
    const fs::path source = fs::path(data ? data : "") / "Scrivener" / (name + ".scriv");
    const std::string folder = MakeTestFolder(folderName);
    const fs::path target = fs::path(folder) / (name + ".scriv");
    std::error_code error;
    fs::copy(source, target, fs::copy_options::recursive, error);
    EXPECT_FALSE(error) << error.message();
    return target.string();
}

std::string WriteScrivenerPackage(const std::string& folderName, const std::string& name,
                                  const std::string& projectText)
{
    const fs::path package = fs::path(MakeTestFolder(folderName)) / (name + ".scriv");
    fs::create_directories(package / "Files");
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // path is returned.
    std::ofstream(package / (name + ".scrivx"), std::ios::binary) << projectText;
    return package.string();
}

std::string ScrivenerProjectText(const std::string& rootAttributes, const std::string& afterBinder)
{
    // The separating space is added only when there are attributes, so an empty string gives a
    // plain "<ScrivenerProject>".
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject" +
           (rootAttributes.empty() ? std::string() : " " + rootAttributes) +
           ">\n<Binder>\n"
           "<BinderItem UUID=\"0D8F8B0C-1A2B-4C3D-8E4F-5A6B7C8D9E0F\" ID=\"0\" Type=\"DraftFolder\"><Title>Draft</Title></BinderItem>\n"
           "<BinderItem UUID=\"1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0\" ID=\"1\" Type=\"ResearchFolder\"><Title>Research</Title></BinderItem>\n"
           "<BinderItem UUID=\"2C3D4E5F-6071-4283-94A5-B6C7D8E9F0A1\" ID=\"2\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem>\n"
           "</Binder>\n" +
           afterBinder + "</ScrivenerProject>\n";
}

std::map<std::string, std::string> FolderSnapshot(const std::string& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string relative = fs::relative(it->path(), folder).string();
        // Links are tested first because is_directory follows them, and a link to a folder would
        // otherwise be recorded as a folder.
        if (it->is_symlink()) {
            entries[relative] = "link -> " + fs::read_symlink(it->path()).string();
        } else if (it->is_directory()) {
            entries[relative] = "<folder>";
        } else {
            entries[relative] = FileText(it->path().string());
        }
    }
    return entries;
}

std::string FileText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        return "<missing>";
    std::ostringstream text;
    // An empty file gives an empty string, which stays distinct from "<missing>".
    text << stream.rdbuf();
    return text.str();
}

}
