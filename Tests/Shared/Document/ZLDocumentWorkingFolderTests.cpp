#include <filesystem>
#include <fstream>

#include "Shared/Document/DocumentFixture.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::DocumentTest;

class ZLDocumentWorkingFolderTest : public DocumentTest {};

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

}
