// sync-scrivener writes the project and the timeline together or neither: the timeline's new
// file waits whole beside it while the project is written, and a timeline that cannot be
// written leaves the project as it was.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Support/OrdinaryUser.h"
#include "Support/ScrivenerFixtures.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;
using ZellTest::ProgramSetting;

const char* const kNovelId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
const char* const kChapterOne = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";

class ZLCliSyncSaveTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // A timeline whose event "Opening scene" is linked to the novel's "Chapter One", last
    // synced under that title, so that a sync writes the event's title into the project. Each
    // attachment is that many bytes that do not deflate, which make the package that large.
    std::string WriteRenamedChapter(const std::string& name, const std::vector<std::size_t>& attachments = {})
    {
        auto document = NewDocument();
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kNovelId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        const ZLEvent* event = ZellTest::AddEvent(*document, "Opening scene", 86400);
        data->AddLink(kChapterOne, event->GetId());
        data->FindLinkByItemId(kChapterOne)->SetSyncValue("Title", "Chapter One");
        std::uint32_t seed = 12345;
        for (std::size_t index = 0; index < attachments.size(); ++index) {
            std::string noise(attachments[index], '\0');
            for (char& byte : noise)
                byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
            const std::string source = PathFor("noise" + std::to_string(index) + ".bin");
            std::ofstream(source, std::ios::binary) << noise;
            EXPECT_TRUE(document->AddAttachment(event->GetId().ToString(), source, "Noise"));
        }
        const std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }
};

TEST_F(ZLCliSyncSaveTest, TheProjectIsWrittenOnlyWhenTheTimelineCanBeSaved)
{
    // A disk that is full, or a file size limit that the package is past while every file the
    // run writes before it stays below.
    const std::uint64_t limit = 64 * 1024;
    const std::vector<std::size_t> noise = {40 * 1024, 40 * 1024};
    struct Case {
        const char* name;
        std::vector<std::size_t> attachments;
        ProgramSetting setting;
        // Run as an ordinary user, in a folder that takes no new file.
        bool lockedFolder;
        // Made to the project before the run.
        std::function<void(const std::string&)> prepare;
        // The line on standard error; empty for a run that writes both files.
        std::string failure;
    };
    const Case cases[] = {
        {"Normal", {}, {}, false, nullptr, ""},
        {"Locked", {}, {}, true, nullptr, "zelltimeline: The timeline cannot be written: Permission denied\n"},
        {"Full", {}, ProgramSetting{{"ZELLTIMELINE_TEST_FAULT=disk-full"}}, false, nullptr,
         "zelltimeline: The timeline cannot be written: No space left on device\n"},
        // Under a file size limit, as a shell's "ulimit -f" sets it, with the signal of a write
        // past it at its default: the write fails, the run tells why and leaves no lock and no
        // temporary file behind, whether the timeline's new file or the project's goes past it.
        {"PastTheLimit", noise, ProgramSetting{{}, limit}, false, nullptr,
         "zelltimeline: The timeline cannot be written: File too large\n"},
        {"ProjectPastTheLimit", {}, ProgramSetting{{}, limit}, false,
         [](const std::string& package) {
             std::string text = ZellTest::FileText(package + "/Novel.scrivx");
             text.insert(text.rfind("</ScrivenerProject>"),
                         "<ProjectNotes>" + std::string(limit + 16 * 1024, 'x') + "</ProjectNotes>\n");
             std::ofstream(package + "/Novel.scrivx", std::ios::binary) << text;
         },
         "  The project file cannot be written: File too large.\n"},
        // The project refuses its new file: the timeline's goes too.
        {"ProjectReadOnly", {}, {}, false,
         [](const std::string& package) { fs::permissions(package + "/Novel.scrivx", fs::perms(0444)); },
         "  The project file cannot be written: Permission denied.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string place = Place(c.name);
        const std::string timeline = WriteRenamedChapter(place + "/Plan.zellzip", c.attachments);
        fs::permissions(timeline, fs::perms(0666));
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", std::string("Save") + c.name);
        if (c.prepare)
            c.prepare(package);
        const auto projectBefore = ZellTest::FolderSnapshot(package);
        const std::string timelineBefore = ZellTest::FileText(timeline);

        // A run as an ordinary user is checked in its own process.
        const auto sync = [&] {
            const ProgramRun run = Program({"sync-scrivener", timeline, package}, c.setting);
            EXPECT_EQ(run.status, c.failure.empty() ? 0 : 1) << run.err;
            EXPECT_EQ(run.out, c.failure.empty() ? package + "\n" : "");
            if (!c.failure.empty())
                EXPECT_NE(run.err.find(c.failure), std::string::npos) << run.err;
        };
        if (c.lockedFolder) {
            Place("home");
            EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({package, PathFor("home")}, sync));
        } else {
            sync();
        }

        EXPECT_EQ(FolderListing(place), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";
        if (c.failure.empty()) {
            EXPECT_NE(ZellTest::FileText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"),
                      std::string::npos);
            EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), "Opening scene");
            EXPECT_EQ(fs::status(timeline).permissions(), fs::perms(0666));
            continue;
        }
        EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    }
}

}
