#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "Library/FMZipArchive.h"
#include "Shared/Document/DocumentFixture.h"
#include "Support/FileModes.h"
#include "Support/OrdinaryUser.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::DocumentTest;

class ZLDocumentWorkingFolderTest : public DocumentTest {
protected:
    // "Plan.zellzip", saved with one event that has the file of the bytes and mode attached.
    std::string SavePackageWithAttachment(const std::string& name, const std::string& bytes, mode_t mode)
    {
        const std::string package = PathFor("Plan.zellzip");
        auto document = NewDocument();
        const std::string file = PathFor(name);
        std::ofstream(file, std::ios::binary) << bytes;
        fs::permissions(file, fs::perms(mode));
        auto* event = ZellTest::AddEvent(*document, "Siege", 0);
        EXPECT_TRUE(document->AddAttachment(event->GetId().ToString(), file, name));
        ErrorReport error;
        EXPECT_EQ(document->SaveAs(package, package, error), 0) << error.message;
        return package;
    }
};

// When the cache cannot hold the document's working folder, a package neither opens nor saves,
// and nothing is read from or written to a folder of its own choosing instead.
TEST_F(ZLDocumentWorkingFolderTest, WithoutAWorkingFolderNoPackageOpensOrSaves)
{
    const std::string package = WritePackage("Plan.zellzip");
    auto document = NewDocument();
    const std::string workingFolders = gFileSystemDelegate->GetCacheDirectory() + "/OpenDocuments";
    fs::remove_all(workingFolders);
    std::ofstream(workingFolders) << "in the way";
    const auto before = fs::directory_iterator(fs::current_path());
    std::size_t entriesBefore = std::distance(before, fs::directory_iterator());

    EXPECT_EQ(document->TimelineJsonPath(), "");
    ErrorReport saveError;
    EXPECT_EQ(document->WriteTimelineFile(PathFor("Copy.zellzip"), saveError), 2);
    EXPECT_EQ(saveError.code, 7);
    EXPECT_FALSE(fs::exists(PathFor("Copy.zellzip")));

    ErrorReport openError;
    ZellTest::RecordingDocument reopened(package, false, openError);
    EXPECT_EQ(openError.code, 9);
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::current_path()), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(entriesBefore));
    fs::remove(workingFolders);
}

// A timeline kept from others is unpacked into a working copy no one else can read either: its
// folders are the user's alone, and its files grant no more than the timeline does, whatever
// the package's entries say. A timeline others may read keeps its files' own modes.
TEST_F(ZLDocumentWorkingFolderTest, AWorkingCopyGrantsNoOneMoreThanItsTimeline)
{
    const ZellTest::ScopedUmask mask;
    const ZellTest::FreshAppFolders own(PathFor("home"));
    const std::string package =
        SavePackageWithAttachment("photo.png", std::string("\x89PNG\r\n\x1A\n", 8) + "pixels", 0644);
    for (const mode_t timelineMode : {0600u, 0640u, 0644u}) {
        SCOPED_TRACE(timelineMode);
        fs::permissions(package, fs::perms(timelineMode));
        ErrorReport error;
        auto document = Open(package, false, error);
        ASSERT_EQ(error.code, 0) << error.message;
        const std::string working = document->GetWorkingFolder();
        const std::string cache = gFileSystemDelegate->GetCacheDirectory();
        for (const std::string& folder : {cache, cache + "/OpenDocuments", working})
            EXPECT_EQ(ZellTest::PermissionsOf(folder), 0700u) << folder;
        std::size_t files = 0;
        for (const auto& entry : fs::directory_iterator(working)) {
            ++files;
            const mode_t mode = ZellTest::PermissionsOf(entry.path().string());
            EXPECT_EQ(mode & ~timelineMode, 0u) << entry.path();
            // The picture was 0644 when attached.
            if (entry.path().extension() == ".png")
                EXPECT_EQ(mode, timelineMode) << entry.path();
        }
        EXPECT_EQ(files, 2u);
    }
}

// An executable attachment stays one through an open and a save: its working copy and the
// saved package keep its owner's execute bit, and those the timeline lets read it may run it.
TEST_F(ZLDocumentWorkingFolderTest, AnExecutableAttachmentKeepsItsModeThroughOpenAndSave)
{
    const ZellTest::ScopedUmask mask;
    const ZellTest::FreshAppFolders own(PathFor("home"));
    const std::string package = SavePackageWithAttachment("tool.sh", "#!/bin/sh\n", 0755);
    const auto toolMode = [](const std::string& folder) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".sh")
                return ZellTest::PermissionsOf(entry.path().string());
        }
        return mode_t(0);
    };
    const struct {
        mode_t timeline;
        mode_t tool;
    } cases[] = {{0644, 0755}, {0600, 0700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeline);
        fs::permissions(package, fs::perms(c.timeline));
        ErrorReport error;
        auto document = Open(package, false, error);
        ASSERT_EQ(error.code, 0) << error.message;
        EXPECT_EQ(toolMode(document->GetWorkingFolder()), c.tool);
        ASSERT_EQ(document->SaveAs(package, package, error), 0) << error.message;
        // The mode the package records, unpacked where no archive's mode narrows it.
        bool read = false;
        const std::string saved = gFileSystemDelegate->ReadFile(package, read);
        const std::string recorded = PathFor("recorded-" + std::to_string(c.timeline));
        ASSERT_EQ(FMLibrary::ExtractZipArchive(saved, recorded), FMLibrary::FMUnzipResult::Unpacked);
        EXPECT_EQ(toolMode(recorded), c.tool);
    }
}

// A package that cannot be unpacked tells the system's reason, as a save that cannot be
// written does: here a working folder that its user cannot write.
TEST_F(ZLDocumentWorkingFolderTest, AnUnpackingThatFailsTellsTheSystemsReason)
{
    const std::string package = WritePackage("Plan.zellzip");
    const std::string start = WriteTemplateFile("start.zelltemplate");
    ZellTest::RunAsOrdinaryUser({folder}, [&] {
        const ZellTest::FreshAppFolders own(PathFor("home"));
        ErrorReport error;
        auto document = Open(start, true, error);
        ASSERT_EQ(error.code, 0) << error.message;
        const std::string working = document->GetWorkingFolder();
        ASSERT_FALSE(working.empty());
        fs::permissions(working, fs::perms(0500));
        EXPECT_FALSE(document->Load(package, false, error));
        EXPECT_EQ(error.code, 9);
        EXPECT_EQ(error.message, "Could not decompress file to temporary directory: Permission denied");
        fs::permissions(working, fs::perms(0700));
    });
}

}
