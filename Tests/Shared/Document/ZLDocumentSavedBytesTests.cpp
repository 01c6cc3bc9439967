// Every file the project keeps as a fixture (the fuzz targets' seed corpora and the timelines
// under Tests/Data/Timelines) that opens as a timeline is opened as the window opens it, saved
// as a package, and opened and saved again: both saves must give the "timeline.json" recorded
// under Tests/Data/SavedTimelines, byte for byte. A change of the model's coding that alters
// one byte of them alters the files users have stored.
//
// ZELL_WRITE_SAVED_TIMELINES=1 writes the recorded texts instead of comparing (for a fixture
// added to a corpus, or a deliberate change of the written form).
#include "DocumentFixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Library/FMZipArchive.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

fs::path TestData()
{
    const char* data = std::getenv("ZELL_TEST_DATA");
    return data != nullptr ? fs::path(data) : fs::path();
}

bool Writing()
{
    const char* flag = std::getenv("ZELL_WRITE_SAVED_TIMELINES");
    return flag != nullptr && std::string(flag) == "1";
}

// The file as the document opens it: a package stays one, a "timeline.json" text is packed
// into one, XML is tried as the current and as the first file version. A fuzz input's first
// byte that only chooses the form is dropped.
std::vector<std::string> OpenablePaths(const fs::path& source, const std::string& scratch)
{
    std::string bytes = ReadBytes(source);
    if (bytes.size() > 1 && static_cast<unsigned char>(bytes[0]) < 0x20 && (bytes[1] == '{' || bytes[1] == '<')) {
        bytes.erase(0, 1);
    }
    const std::string stem = scratch + "/" + source.filename().string();
    if (bytes.rfind("PK", 0) == 0) {
        return {source.string()};
    }
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (first != std::string::npos && bytes[first] == '<') {
        std::ofstream(stem + ".zell2", std::ios::binary) << bytes;
        std::ofstream(stem + ".zellxml", std::ios::binary) << bytes;
        return {stem + ".zell2", stem + ".zellxml"};
    }
    const std::string json = scratch + "/timeline.json";
    std::ofstream(json, std::ios::binary) << bytes;
    FMLibrary::WriteZipArchive({{json, "timeline.json"}}, stem + ".zellzip");
    return {stem + ".zellzip"};
}

class SavedBytesTest : public DocumentTest {
protected:
    // The saved "timeline.json" of the file opened as the window opens it; empty when it
    // does not open.
    std::string OpenAndSave(const std::string& path, const std::string& savedName)
    {
        ErrorReport error;
        std::unique_ptr<RecordingDocument> document = Open(path, false, error);
        if (error.code != 0 || document->GetTimeline() == nullptr) {
            return {};
        }
        const std::string saved = PathFor(savedName);
        ErrorReport saveError;
        EXPECT_EQ(document->SaveAs(saved, saved, saveError), 0) << saveError.message;
        bool ok = false;
        std::string text = gFileSystemDelegate->ReadFile(document->TimelineJsonPath(), ok);
        EXPECT_TRUE(ok);
        return text;
    }
};

TEST_F(SavedBytesTest, EveryFixtureSavesTheRecordedTimelineJson)
{
    const fs::path corpus = TestData() / ".." / ".." / "fuzz" / "corpus";
    const fs::path recorded = TestData() / "SavedTimelines";
    ASSERT_TRUE(fs::is_directory(corpus)) << corpus;

    std::vector<fs::path> sources;
    for (const fs::path& folder : {corpus, TestData() / "Timelines"}) {
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                sources.push_back(entry.path());
            }
        }
    }
    std::sort(sources.begin(), sources.end());

    int compared = 0;
    for (const fs::path& source : sources) {
        const std::string name = source.parent_path().filename().string() + "/" + source.filename().string();
        const std::string scratch = ZellTest::MakeTestFolder("saved-bytes-input");
        for (const std::string& path : OpenablePaths(source, scratch)) {
            // What a reader makes up (the Guids of numbered events in older files) is the
            // same on every run.
            FMLibrary::Guid::UseRepeatableSequence(1);
            const std::string first = OpenAndSave(path, "first.zellzip");
            if (first.empty()) {
                continue;
            }
            const fs::path expected = recorded / (name + ".json");
            if (Writing()) {
                fs::create_directories(expected.parent_path());
                std::ofstream(expected, std::ios::binary) << first;
            } else if (fs::exists(expected)) {
                EXPECT_EQ(first, ReadBytes(expected)) << name;
                ++compared;
            }
            // Opening what was saved and saving it again changes nothing.
            EXPECT_EQ(OpenAndSave(PathFor("first.zellzip"), "second.zellzip"), first) << name;
            break;
        }
    }
    FMLibrary::Guid::UseRepeatableSequence(0);
    if (!Writing()) {
        std::size_t recordedCount = 0;
        for (const auto& entry : fs::recursive_directory_iterator(recorded)) {
            recordedCount += entry.is_regular_file() ? 1 : 0;
        }
        EXPECT_EQ(static_cast<std::size_t>(compared), recordedCount) << "a recorded fixture no longer opens";
    }
}

}
