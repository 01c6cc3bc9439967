// Running out of memory while a document opens, imports or saves is a failure reported as
// such, with every file as it was, never the end of the program.
#include "DocumentFixture.h"

#include <new>

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

// The installed file system, but reading a whole file or writing an archive runs out of
// memory. Installed as the process's service for its scope.
class ExhaustedFileSystem final : public ZLStandardFileSystemDelegate {
public:
    // The base gets the folders of the installed service, so paths stay the same. The previous
    // service is remembered in the initialiser list, before the body replaces the global pointer.
    ExhaustedFileSystem()
        : ZLStandardFileSystemDelegate(Folders{gFileSystemDelegate->GetBundlePath(),
                                               gFileSystemDelegate->GetAppSupportDirectory(),
                                               gFileSystemDelegate->GetCacheDirectory()})
        , previous(gFileSystemDelegate)
    {
        gFileSystemDelegate = this;
    }
    // Puts the former service back when the scope ends, also when an assertion leaves the test
    // early.
    ~ExhaustedFileSystem() override { gFileSystemDelegate = previous; }

    std::string ReadFile(const std::string&, bool&) override { throw std::bad_alloc(); }
    bool ZipFilesTellingWhy(const StringList&, const std::string&, std::string&) override { throw std::bad_alloc(); }

private:
    // Not owned; it has to outlive this object.
    ZLFileSystemDelegate* previous;
};

class OutOfMemoryTest : public DocumentTest {
protected:
    // Reads through the installed service, so it can be called only outside the scope of an
    // ExhaustedFileSystem, where reading throws.
    std::string Bytes(const std::string& path)
    {
        bool ok = false;
        std::string bytes = gFileSystemDelegate->ReadFile(path, ok);
        EXPECT_TRUE(ok) << path;
        return bytes;
    }
};

TEST_F(OutOfMemoryTest, AnOpenThatRunsOutOfMemoryFailsWithoutATimeline)
{
    // Written before the failing service is installed, so only the open itself meets the error.
    const std::string path = WritePackage("Plan.zellzip");
    ErrorReport error;
    std::unique_ptr<RecordingDocument> document;
    {
        ExhaustedFileSystem exhausted;
        // The constructor has to catch the error itself. If it escaped, no document would exist
        // and the checks below would have nothing to look at.
        document = std::make_unique<RecordingDocument>(path, false, error);
    }
    EXPECT_EQ(error.code, ErrorReport::kOutOfMemory);
    EXPECT_EQ(error.message, "not enough memory to open the timeline");
    EXPECT_EQ(document->GetTimeline(), nullptr);
    EXPECT_EQ(document->GetViewManager(), nullptr);
}

TEST_F(OutOfMemoryTest, ASaveThatRunsOutOfMemoryKeepsTheFileAndTheEdit)
{
    const std::string path = WritePackage("Plan.zellzip");
    const std::string before = Bytes(path);
    ErrorReport opened;
    auto document = Open(path, false, opened);
    ASSERT_EQ(opened.code, 0) << opened.message;
    {
        auto group = document->OpenEventGroup();
        ZellTest::AddEvent(*document, "Kept in memory", 86400);
    }
    ASSERT_TRUE(document->IsModified());
    ErrorReport error;
    {
        ExhaustedFileSystem exhausted;
        // The return value 2 says that the save failed; the report tells why.
        EXPECT_EQ(document->Save(error), 2);
    }
    EXPECT_EQ(error.code, ErrorReport::kOutOfMemory);
    EXPECT_EQ(error.message, "not enough memory to save the document");
    // The edit must still count as unsaved, so that a later save can write it.
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(OutOfMemoryTest, AnImportThatRunsOutOfMemorySaysSoInItsReport)
{
    auto document = NewDocument();
    const std::string csv = PathFor("rows.csv");
    ASSERT_TRUE(gFileSystemDelegate->WriteFile(csv, "Name,When\nSurvey,2021-05-01\n"));
    ASSERT_FALSE(document->ImportCsvFirstModal(csv, true, true).empty());
    // The seed function is called during the second import step, so throwing from it lets the
    // memory run out in the middle of the import.
    document->CsvImportSeed = []() -> std::uint64_t { throw std::bad_alloc(); };
    // Captures what the second step prints, which has to be nothing: the failure belongs in the
    // report.
    testing::internal::CaptureStdout();
    document->ImportCsvSecondModal(R"([{"header": "Name", "option": "Title"}, {"header": "When", "option": "Start"}])",
                                   false, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(document->GetCsvImportReport().error.code, ErrorReport::kOutOfMemory);
    EXPECT_EQ(document->GetCsvImportReport().error.message, "not enough memory to import the CSV file");
    // No row may remain from an import that broke off.
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
}

}
