// sync-scrivener writes the project and the timeline together or neither: the timeline's new
// file waits whole beside it while the project is written, and a timeline that cannot be
// written leaves the project as it was.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "App/Program/ZLCliProgram.h"
#include "Library/FMSafeFile.h"
#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Support/ChildProcess.h"
#include "Support/OrdinaryUser.h"
#include "Support/ScrivenerFixtures.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;
using ZellTest::ProgramSetting;

const char* const kNovelId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
const char* const kChapterOne = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
const char* const kScene = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";
// The built-in template's notes, as the sync settings name them.
const char* const kNotesKey = "47672450-D415-4E2A-B6B2-769C7F216A90";

// Whether a save has its new timeline written beside the file, waiting for its commit.
bool StagedBeside(const std::string& timeline)
{
    const fs::path path(timeline);
    const std::string staged = path.filename().string() + ".saving-";
    std::error_code error;
    for (fs::directory_iterator entry(path.parent_path(), error), end; !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with(staged))
            return true;
    }
    return false;
}

class ZLCliSyncSaveTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // A timeline whose event "Opening scene" is linked to the novel's "Chapter One", last
    // synced under that title, so that a sync writes the event's title into the project; its
    // event "Scene" is linked to the item "Scene", in sync until the project's title changes.
    // Each attachment is that many bytes that do not deflate, which make the package that large.
    std::string WriteRenamedChapter(const std::string& name, const std::vector<std::size_t>& attachments = {})
    {
        auto document = NewDocument();
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kNovelId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        const ZLEvent* event = ZellTest::AddEvent(*document, "Opening scene", 86400);
        data->AddLink(kChapterOne, event->GetId());
        data->FindLinkByItemId(kChapterOne)->SetSyncValue("Title", "Chapter One");
        data->AddLink(kScene, ZellTest::AddEvent(*document, "Scene", 2 * 86400)->GetId());
        data->FindLinkByItemId(kScene)->SetSyncValue("Title", "Scene");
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

    // A run of the program in a process of its own, as a user's second terminal runs it beside
    // this one. It tells the test when it waits for another save's writer's lock ('w'), and
    // gives up waiting at once when givesUp is set, as when the wait runs out; with pauses, it
    // stops once its new timeline is written beside the file, between the save's check and its
    // commit ('s'), until the test lets it go on. Its status and a line of what it told are
    // checked there.
    std::unique_ptr<ZellTest::ChildProcess> Start(const Names& arguments, const std::string& timeline, bool pauses,
                                                  int status, const std::string& told, bool givesUp = false)
    {
        const std::string home = PathFor(Place("home"));
        return std::make_unique<ZellTest::ChildProcess>([=](ZellTest::ChildProcess& self) {
            for (const auto& [name, value] : {std::pair<const char*, std::string>{"HOME", home},
                                              {"XDG_CONFIG_HOME", home + "/.config"},
                                              {"XDG_DATA_HOME", home + "/.local/share"},
                                              {"XDG_CACHE_HOME", home + "/.cache"}})
                ::setenv(name, value.c_str(), 1);
            bool paused = false;
            FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
                if (step == FMLibrary::FMSafeWriteStep::WaitForLock) {
                    self.Tell('w');
                    return givesUp ? EBUSY : 0;
                }
                if (pauses && !paused && step == FMLibrary::FMSafeWriteStep::Rename && StagedBeside(timeline)) {
                    paused = true;
                    self.Tell('s');
                    self.Await();
                }
                return 0;
            });
            std::ostringstream out;
            std::ostringstream err;
            const int ran = ZLCliMain(arguments, out, err, false);
            FMLibrary::SetSafeWriteFaultHook(nullptr);
            EXPECT_EQ(ran, status) << arguments.front() << ": " << err.str();
            EXPECT_NE(err.str().find(told), std::string::npos) << arguments.front() << ": " << err.str();
            // A refusal to replace another's save is no question that --yes would answer.
            EXPECT_EQ(err.str().find("--yes"), std::string::npos) << err.str();
        });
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

// Two saves of one timeline at once, each in its own process: one waits between its check that
// the file is as it read it and its commit. The other waits for it and then finds the file
// changed, or (another program that takes no lock) is found by the first just before it writes
// the project. Never do both report success with one's change gone, not even with --yes.
TEST_F(ZLCliSyncSaveTest, TwoSavesOfOneTimelineNeverBothSucceedWithOneLost)
{
    const std::string mapping = PathFor(Place("csv") + "/map.json");
    std::ofstream(mapping, std::ios::binary)
        << R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])";
    const std::string changed = "The file has been changed by another application.";
    struct Case {
        const char* name;
        // Stopped between its check and its commit while the second saves.
        std::function<Names(const std::string&, const std::string&)> first;
        int firstStatus;
        std::string firstTold;
        // Empty for another program that replaces the timeline instead.
        std::function<Names(const std::string&, const std::string&)> second;
        int secondStatus;
        std::string secondTold;
        // The timeline's events, whether the project holds the sync's title, and the link's
        // last-synced title afterwards.
        Names titles;
        bool projectWritten;
        std::string linked;
        // The second stops waiting at once, as when the wait runs out.
        bool secondGivesUp = false;
    };
    const auto sync = [](const std::string& timeline, const std::string& package) {
        return Names{"sync-scrivener", timeline, package};
    };
    const auto import = [&](const char* row) {
        return [=](const std::string& timeline, const std::string&) {
            const std::string one = PathFor(std::string("csv/") + row + ".csv");
            std::ofstream(one, std::ios::binary) << "Name,When\nImported " << row << ",2021-05-01\n";
            return Names{"import-csv", timeline, "--csv", one, "--mapping", mapping, "--header"};
        };
    };
    // The same run, told to answer every question with --yes.
    const auto yes = [](std::function<Names(const std::string&, const std::string&)> run) {
        return [=](const std::string& timeline, const std::string& package) {
            Names arguments = run(timeline, package);
            arguments.insert(arguments.begin(), "--yes");
            return arguments;
        };
    };
    const Case cases[] = {
        {"an import while a sync waits to commit", sync, 0, "", import("A"), 1, changed,
         {"Opening scene", "Scene"}, true, "Opening scene"},
        {"a sync while an import waits to commit", import("A"), 0, "", sync, 1, changed,
         {"Imported A", "Opening scene", "Scene"}, false, "Chapter One"},
        {"an import while another waits to commit", import("A"), 0, "", import("B"), 1, changed,
         {"Imported A", "Opening scene", "Scene"}, false, "Chapter One"},
        {"an import with --yes while another waits to commit", import("A"), 0, "", yes(import("B")), 1, changed,
         {"Imported A", "Opening scene", "Scene"}, false, "Chapter One"},
        {"a sync with --yes while an import waits to commit", import("A"), 0, "", yes(sync), 1, changed,
         {"Imported A", "Opening scene", "Scene"}, false, "Chapter One"},
        {"an import while a sync with --yes waits to commit", yes(sync), 0, "", import("A"), 1, changed,
         {"Opening scene", "Scene"}, true, "Opening scene"},
        {"a sync whose wait for an import's commit runs out", import("A"), 0, "", sync, 1,
         "The timeline cannot be written: Device or resource busy\n  Another save of \u201CPlan.zellzip\u201D, or "
         "of another file in its folder, is under way and did not end within 30 seconds: save again once it has "
         "ended.\n",
         {"Imported A", "Opening scene", "Scene"}, false, "Chapter One", true},
        {"another program while a sync waits to commit", sync, 1,
         "The timeline " + PathFor("Together/Other/Plan.zellzip") +
             " was changed by another program after this run read it, so neither it nor the project was written",
         nullptr, 0, "", {"By another program"}, false, "<no link>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Place(std::string("Together/") + (c.second ? c.name : "Other"));
        const std::string timeline = WriteRenamedChapter(folder + "/Plan.zellzip");
        const std::string package =
            ZellTest::CopyScrivenerFixture("Novel", std::string("Together") + std::to_string(&c - cases));
        const auto projectBefore = ZellTest::FolderSnapshot(package);

        const auto first = Start(c.first(timeline, package), timeline, true, c.firstStatus, c.firstTold);
        ASSERT_EQ(first->Hear(), 's');
        std::unique_ptr<ZellTest::ChildProcess> second;
        if (c.second) {
            second = Start(c.second(timeline, package), timeline, false, c.secondStatus, c.secondTold,
                           c.secondGivesUp);
            EXPECT_EQ(second->Hear(), 'w') << "the second save waits for the first";
        } else {
            const std::string theirs = WriteTimeline(folder + "/theirs.zellzip", {"By another program"});
            fs::rename(theirs, timeline);
        }
        first->Say('g');
        EXPECT_TRUE(first->Finish());
        if (second)
            EXPECT_TRUE(second->Finish());

        EXPECT_EQ(EventTitles(timeline), c.titles);
        EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), c.linked);
        if (c.projectWritten)
            EXPECT_NE(ZellTest::FileText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"),
                      std::string::npos);
        else
            EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
        EXPECT_EQ(FolderListing(folder), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";
    }
}

// A sync that writes the synopsis of each of two thousand items, each in a folder of its own,
// under a limit of open files far below that: its save holds a fixed number of descriptors.
TEST_F(ZLCliSyncSaveTest, ASyncOfThousandsOfSynopsesSavesUnderALowLimitOfOpenFiles)
{
    constexpr int kItems = 2000;
    const auto itemId = [](int number) {
        char text[40];
        std::snprintf(text, sizeof text, "C1000000-0000-4000-8000-%012d", number);
        return std::string(text);
    };
    const std::string package = ZellTest::WriteScrivenerPackage(
        Place("Many"), "Novel",
        ZellTest::ScrivenerProjectText("Version=\"2.0\"", "<UserProjectData><ZellTimeline><UniqueSyncId>" +
                                                               std::string(kNovelId) +
                                                               "</UniqueSyncId></ZellTimeline></UserProjectData>\n"));
    std::string items;
    for (int number = 0; number < kItems; ++number) {
        items += "<BinderItem UUID=\"" + itemId(number) + "\" Type=\"Text\"><Title>I" + std::to_string(number) +
                 "</Title></BinderItem>\n";
    }
    std::string project = ZellTest::FileText(package + "/Novel.scrivx");
    project.replace(project.find("<Title>Draft</Title>"), 20, "<Title>Draft</Title><Children>" + items + "</Children>");
    std::ofstream(package + "/Novel.scrivx", std::ios::binary | std::ios::trunc) << project;

    // Every event has notes that its item's synopsis, empty, has not had yet.
    auto document = NewDocument();
    ZLSyncData* data = document->GetTimeline()->GetSyncData(kNovelId, true);
    data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"Synopsis", kNotesKey}}, "", false));
    // One group for all: the document's updates run once.
    const FMLibrary::FMDocument::EventGroup group(*document);
    for (int number = 0; number < kItems; ++number) {
        const std::string title = "I" + std::to_string(number);
        const ZLEvent* event = ZellTest::AddEvent(*document, title, 86400 * (number + 1));
        data->AddLink(itemId(number), event->GetId());
        ZLSyncLink* link = data->FindLinkByItemId(itemId(number));
        link->SetSyncValue("Title", title);
        link->SetSyncValue("Synopsis", "");
        document->SetEventsValueFromText(event->GetId().ToString(), "Synopsis of " + title, kNotesKey);
    }
    const std::string timeline = PathFor(Place("ManyTimeline") + "/Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;

    const ProgramRun run = Program({"sync-scrivener", timeline, package}, ProgramSetting{{}, 0, 256});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("0 values written to the timeline, 2000 to the project"), std::string::npos) << run.err;
    for (int number = 0; number < kItems; ++number) {
        EXPECT_EQ(ZellTest::FileText(package + "/Files/Data/" + itemId(number) + "/synopsis.txt"),
                  "Synopsis of I" + std::to_string(number));
    }
    EXPECT_EQ(FolderListing("ManyTimeline"), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
}

TEST_F(ZLCliSyncSaveTest, ATimelineThatCannotTakeItsPlaceAfterTheProjectIsSavedIsToldAndTheNextSyncLosesNothing)
{
    const std::string timeline = WriteRenamedChapter(Place("Renamed") + "/Plan.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "SaveRenamed");
    const std::string scrivx = package + "/Novel.scrivx";
    // Renamed in the project as well: a value the sync writes into the timeline.
    std::string project = ZellTest::FileText(scrivx);
    project.replace(project.find("<Title>Scene</Title>"), 20, "<Title>Scene in the rain</Title>");
    std::ofstream(scrivx, std::ios::binary) << project;
    const std::string timelineBefore = ZellTest::FileText(timeline);

    // The project's files take their places; then the timeline's new file cannot (an I/O error).
    const ProgramRun failed =
        Program({"sync-scrivener", timeline, package}, ProgramSetting{{"ZELLTIMELINE_TEST_FAULT=timeline-rename"}});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_EQ(failed.out, "");
    EXPECT_NE(failed.err.find("zelltimeline: The project " + package + " is saved, but the timeline " + timeline +
                              " could not be: it is as it was before this run.\n"
                              "  The timeline cannot be written: Input/output error\n"
                              "  Run sync-scrivener again once the timeline can be written: it gives the timeline "
                              "what this run wrote into the project, and nothing is lost.\n"),
              std::string::npos)
        << failed.err;
    EXPECT_NE(ZellTest::FileText(scrivx).find("<Title>Opening scene</Title>"), std::string::npos);
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
    EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    EXPECT_EQ(FolderListing("Renamed"), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";

    // Run again once the timeline can be written: what the user wrote on each side is on both.
    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, package + "\n");
    EXPECT_EQ(again.err.find("Conflict"), std::string::npos) << again.err;
    EXPECT_EQ(EventTitles(timeline), (Names{"Opening scene", "Scene in the rain"}));
    EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), "Opening scene");
    EXPECT_EQ(LinkValue(timeline, kNovelId, kScene), "Scene in the rain");
    EXPECT_NE(ZellTest::FileText(scrivx).find("<Title>Opening scene</Title>"), std::string::npos);
    EXPECT_NE(ZellTest::FileText(scrivx).find("<Title>Scene in the rain</Title>"), std::string::npos);
}

TEST_F(ZLCliSyncSaveTest, ARunStoppedByASignalLeavesNoLockAndNothingHalfWritten)
{
    // The signal comes at a point of the run, as a user's Ctrl-C (SIGINT), a kill (SIGTERM), a
    // closed terminal or a dropped ssh session (SIGHUP) or Ctrl-\ (SIGQUIT).
    struct Case {
        const char* name;
        const char* fault;
        int status;
        // Whether the project was written before the stop, and the timeline with it.
        bool projectWritten;
        bool timelineWritten;
    };
    const Case cases[] = {
        {"Opened", "SIGINT@project-opened", 130, false, false},
        // A second signal before the run has unwound ends it no sooner: it is the first that is told.
        {"Twice", "SIGINT@project-opened,SIGTERM@project-opened", 130, false, false},
        // Part-way through the timeline's new file, then through the project's.
        {"WritingTimeline", "SIGTERM@timeline-staging/write", 143, false, false},
        {"Staged", "SIGINT@timeline-staged", 130, false, false},
        {"WritingProject", "SIGTERM@timeline-staged/write", 143, false, false},
        // Past the project's commit the timeline still takes its place, so that the two agree;
        // where it cannot, that is told as a failed commit is.
        {"Written", "SIGINT@project-written", 130, true, true},
        {"WrittenAlone", "timeline-rename,SIGTERM@project-written", 143, true, false},
        // A terminal that goes, and a quit from the keyboard, at each of the stages.
        {"HungUpOpened", "SIGHUP@project-opened", 129, false, false},
        {"HungUpWritingTimeline", "SIGHUP@timeline-staging/write", 129, false, false},
        {"HungUpStaged", "SIGHUP@timeline-staged", 129, false, false},
        {"HungUpWritingProject", "SIGHUP@timeline-staged/write", 129, false, false},
        {"HungUpWritten", "SIGHUP@project-written", 129, true, true},
        {"HungUpWrittenAlone", "timeline-rename,SIGHUP@project-written", 129, true, false},
        {"QuitOpened", "SIGQUIT@project-opened", 131, false, false},
        {"QuitWritingTimeline", "SIGQUIT@timeline-staging/write", 131, false, false},
        {"QuitStaged", "SIGQUIT@timeline-staged", 131, false, false},
        {"QuitWritingProject", "SIGQUIT@timeline-staged/write", 131, false, false},
        {"QuitWritten", "SIGQUIT@project-written", 131, true, true},
        {"QuitWrittenAlone", "timeline-rename,SIGQUIT@project-written", 131, true, false},
    };
    const std::map<int, std::string> signalNames = {{129, "SIGHUP"}, {130, "SIGINT"}, {131, "SIGQUIT"}, {143, "SIGTERM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string place = Place(std::string("Stopped") + c.name);
        const std::string timeline = WriteRenamedChapter(place + "/Plan.zellzip");
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", std::string("SaveStopped") + c.name);
        const auto projectBefore = ZellTest::FolderSnapshot(package);
        const std::string timelineBefore = ZellTest::FileText(timeline);

        const ProgramRun run =
            Program({"sync-scrivener", timeline, package}, ProgramSetting{{std::string("ZELLTIMELINE_TEST_FAULT=") + c.fault}});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.out, "");
        const std::string signal = signalNames.at(c.status);
        const std::string state =
            !c.projectWritten ? "the timeline " + timeline + " and the project " + package +
                                    " are as they were before this run"
            : c.timelineWritten ? "the project " + package + " and the timeline " + timeline +
                                      " were both saved before it, and agree"
                                : "the project " + package + " is saved, the timeline " + timeline +
                                      " is as it was before this run";
        EXPECT_TRUE(run.err.ends_with("zelltimeline: stopped by " + signal + ": " + state + ".\n")) << run.err;
        if (c.projectWritten && !c.timelineWritten)
            EXPECT_NE(run.err.find(" could not be: it is as it was before this run.\n"), std::string::npos) << run.err;

        EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
        EXPECT_EQ(FolderListing(place), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";
        if (!c.projectWritten) {
            EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        } else {
            for (const auto& [name, bytes] : ZellTest::FolderSnapshot(package))
                EXPECT_EQ(name.find(".saving-"), std::string::npos) << name;
            EXPECT_NE(ZellTest::FileText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"),
                      std::string::npos);
        }
        if (c.timelineWritten)
            EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), "Opening scene");
        else
            EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);

        // The next run is not refused, and leaves both files with the sync's values.
        const ProgramRun next = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.out, package + "\n");
        EXPECT_NE(ZellTest::FileText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"),
                  std::string::npos);
        EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), "Opening scene");
    }
}

TEST_F(ZLCliSyncSaveTest, ALockThatCannotBeRemovedIsNamedAndTheTimelineTakesWhatTheProjectWasGiven)
{
    const std::string timeline = WriteRenamedChapter(Place("LockLeft") + "/Plan.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "SaveLockLeft");
    const std::string files = package + "/Files";
    const std::string lock = files + "/user.lock";
    const std::string home = PathFor(Place("home"));
    std::string err;
    // The program's own run in a process of its own, so that the project's Files folder can stop
    // taking changes between the project's opening and its close: as its first new file takes its
    // place, while the lock stands. The ordinary user's unlink is refused then.
    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({package, PathFor("LockLeft"), home}, [&] {
        FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
            if (step == FMLibrary::FMSafeWriteStep::Rename && fs::exists(lock))
                fs::permissions(files, fs::perms(0555));
            return 0;
        });
        for (const auto& [name, value] : {std::pair<const char*, std::string>{"HOME", home},
                                          {"XDG_CONFIG_HOME", home + "/.config"},
                                          {"XDG_DATA_HOME", home + "/.local/share"},
                                          {"XDG_CACHE_HOME", home + "/.cache"}})
            ::setenv(name, value.c_str(), 1);
        std::ostringstream out;
        std::ostringstream errors;
        const int status = ZLCliMain({"sync-scrivener", timeline, package}, out, errors, false);
        FMLibrary::SetSafeWriteFaultHook(nullptr);
        EXPECT_EQ(status, 1) << errors.str();
        EXPECT_EQ(out.str(), "");
        EXPECT_NE(errors.str().find("zelltimeline: The project was saved, but its lock file " + lock +
                                    " could not be removed: Permission denied.\n"
                                    "  Until it is removed, Scrivener and the next sync take the project to be open "
                                    "in another application: remove it by hand once no application has the project "
                                    "open.\n"),
                  std::string::npos)
            << errors.str();
    }));

    // The project holds the sync's values, and so does the timeline: the two agree.
    EXPECT_TRUE(fs::exists(lock));
    EXPECT_NE(ZellTest::FileText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"), std::string::npos);
    EXPECT_EQ(LinkValue(timeline, kNovelId, kChapterOne), "Opening scene");
    EXPECT_EQ(FolderListing("LockLeft"), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";

    // The next sync is refused while the lock stands, and says so.
    const ProgramRun next = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(next.status, 1);
    EXPECT_NE(next.err.find("zelltimeline: The selected project is currently open in another application."),
              std::string::npos)
        << next.err;
    fs::permissions(files, fs::perms(0755));
}

TEST_F(ZLCliSyncSaveTest, AnotherUsersTimelineInAStickyFolderIsRefusedBeforeTheProjectIsOpened)
{
    // A shared folder such as /tmp: anyone may make files in it, but only a file's owner (or the
    // folder's) may replace one. The timeline is another user's, open to everyone's writes.
    if (::geteuid() != 0)
        GTEST_SKIP() << "the timeline must belong to another user than the one who syncs";
    const std::string place = Place("Sticky");
    const std::string timeline = WriteRenamedChapter(place + "/Plan.zellzip");
    fs::permissions(PathFor(place), fs::perms(01777));
    fs::permissions(timeline, fs::perms(0666));
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "SaveSticky");
    const auto projectBefore = ZellTest::FolderSnapshot(package);
    const std::string timelineBefore = ZellTest::FileText(timeline);
    const std::string home = PathFor(Place("home"));
    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({package, home}, [&] {
        const ProgramRun run = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("zelltimeline: The timeline cannot be written: Operation not permitted\n"
                               "  Only the owner of a file may replace it in the folder \u201C" +
                               PathFor(place) +
                               "\u201D (its sticky bit is set), and \u201CPlan.zellzip\u201D belongs to "
                               "another user.\n"),
                  std::string::npos)
            << run.err;
    }));
    EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
    EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    EXPECT_EQ(FolderListing(place), Names{"Plan.zellzip"}) << "nothing is left beside the timeline";
}

}
