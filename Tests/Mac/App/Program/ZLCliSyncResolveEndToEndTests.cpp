#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLEvent.h"
#include "Support/ScrivenerFixtures.h"
#include "Sync/ZLSyncManager.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;

const char* const kNovelId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
const char* const kChapterOne = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
const char* const kScene = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";
// The built-in template's notes and date axis, as the sync settings name them.
const char* const kNotesKey = "47672450-D415-4E2A-B6B2-769C7F216A90";
const char* const kStartKey = "Start_B327CAD3-1CE1-475E-8F7A-C709D294EF2E";

class ZLCliSyncResolveTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // An event linked to a binder item whose title both sides had when they were last synced,
    // and the event's notes (mapped to the synopsis) with the synopsis last synced.
    struct Link {
        std::string event;
        std::string itemId;
        std::string lastSynced;
        std::string notes = {};
        std::string lastSynopsis = {};
    };

    // The links' timeline, its events mapped to the project's items by the fields given.
    std::string WriteLinkedTimeline(const std::string& name, const std::string& projectId,
                                    const std::vector<Link>& links,
                                    const std::map<std::string, std::string>& mapping = {{"Title", "title"}})
    {
        auto document = NewDocument();
        ZLSyncData* data = document->GetTimeline()->GetSyncData(projectId, true);
        data->SetSettings(ZLSyncSettings::Create(mapping, "", false));
        std::int64_t start = 0;
        for (const Link& link : links) {
            const ZLEvent* event = ZellTest::AddEvent(*document, link.event, start += 86400);
            data->AddLink(link.itemId, event->GetId());
            ZLSyncLink* synced = data->FindLinkByItemId(link.itemId);
            synced->SetSyncValue("Title", link.lastSynced);
            if (link.notes.empty())
                continue;
            document->SetEventsValueFromText(event->GetId().ToString(), link.notes, kNotesKey);
            synced->SetSyncValue("Synopsis", link.lastSynopsis);
        }
        const std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }

    // Both titles of the novel's two items changed on both sides since they were last synced.
    std::string WriteTwoConflicts(const std::string& name)
    {
        return WriteLinkedTimeline(name, kNovelId,
                                   {{"Opening scene", kChapterOne, "Chapter Zero"}, {"Scene B", kScene, "Scene A"}});
    }

    static std::string LinkValue(const std::string& timeline, const char* itemId)
    {
        return ZLCliEndToEndTest::LinkValue(timeline, kNovelId, itemId);
    }

    static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    // A run without --resolve: its conflict lines show the user the conflicts that a later
    // --resolve may settle, as long as they stand as shown.
    void ShowConflicts(const std::string& timeline, const std::string& package)
    {
        const ProgramRun shown = Program({"sync-scrivener", timeline, package});
        EXPECT_TRUE(Holds(shown.err, "Conflict: ")) << shown.err;
    }

    // Sets the notes of the event titled so, as the inspector does.
    static void SetNotes(ZLDocument& document, const std::string& title, const std::string& notes)
    {
        for (ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            if (event->GetTitle() == title)
                document.SetEventsValueFromText(event->GetId().ToString(), notes, kNotesKey);
        }
    }

    static void Rewrite(const std::string& path, const std::string& from, const std::string& to)
    {
        std::string text = ZellTest::FileText(path);
        ASSERT_NE(text.find(from), std::string::npos) << from;
        text.replace(text.find(from), from.size(), to);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    // A copy of the novel whose "Scene" holds a text in its custom field "Place" that reads as
    // no date; the timelines of the tests map that field to where events start.
    std::string WriteUndatedScene(const std::string& folder, const std::string& place = "someday")
    {
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", folder);
        Rewrite(package + "/Novel.scrivx", "<Title>Scene</Title>",
                "<Title>Scene</Title><MetaData><CustomMetaData><MetaDataItem><FieldID>place</FieldID>"
                "<Value>" + place + "</Value></MetaDataItem></CustomMetaData></MetaData>");
        return package;
    }

    // The novel's project with its draft holding the two acts (ids ...02 and ...04), each of
    // its scenes ("C1000000-0000-4000-8000-0000000000NN", every one titled "Scene") in the act
    // given.
    std::string WriteActsOfScenes(const std::string& folder, const std::vector<std::string>& firstAct,
                                  const std::vector<std::string>& secondAct)
    {
        const std::string package = ZellTest::WriteScrivenerPackage(
            folder, "Novel",
            ZellTest::ScrivenerProjectText(
                "Version=\"2.0\"",
                "<UserProjectData><ZellTimeline><UniqueSyncId>" + std::string(kNovelId) +
                    "</UniqueSyncId></ZellTimeline></UserProjectData>\n"));
        const auto act = [](const char* folderId, const char* title, const std::vector<std::string>& scenes) {
            std::string text = "<BinderItem UUID=\"" + std::string(folderId) + "\" Type=\"Folder\"><Title>" + title +
                               "</Title><Children>";
            for (const std::string& id : scenes)
                text += "<BinderItem UUID=\"" + id + "\" Type=\"Text\"><Title>Scene</Title></BinderItem>";
            return text + "</Children></BinderItem>";
        };
        std::string project = ZellTest::FileText(package + "/Novel.scrivx");
        project.replace(project.find("<Title>Draft</Title>"), 20,
                        "<Title>Draft</Title><Children>" +
                            act("C1000000-0000-4000-8000-000000000002", "Act 1", firstAct) +
                            act("C1000000-0000-4000-8000-000000000004", "Act 2", secondAct) + "</Children>");
        std::ofstream(package + "/Novel.scrivx", std::ios::binary | std::ios::trunc) << project;
        return package;
    }
};

TEST_F(ZLCliSyncResolveTest, ResolveGivesTheItemsInConflictOneSideAndTheRestSyncsAsBefore)
{
    struct Case {
        const char* label;
        Names options;
        // The titles the project file, the timeline and the links end with, Chapter One's first.
        Names project;
        Names events;
        std::string conflictsLeft;
        std::string counted;
        // Each field settled, named on a line of its own.
        std::string settled;
    };
    const Case cases[] = {
        {"timeline, all", {"--resolve", "timeline"}, {"Opening scene", "Scene B"}, {"Opening scene", "Scene B"}, "",
         "2 fields in conflict given the timeline's values; 0 values written to the timeline, 2 to the project\n",
         "zelltimeline: settled: \"Opening scene\", Title: the timeline's value\n"
         "zelltimeline: settled: \"Scene B\", Title: the timeline's value\n"},
        {"project, all", {"--resolve=project"}, {"Chapter One", "Scene"}, {"Chapter One", "Scene"}, "",
         "2 fields in conflict given the project's values; 2 values written to the timeline, 0 to the project\n",
         "zelltimeline: settled: \"Chapter One\", Title: the project's value\n"
         "zelltimeline: settled: \"Scene\", Title: the project's value\n"},
        {"timeline, by title", {"--resolve", "timeline", "--item", "Scene"}, {"Chapter One", "Scene B"},
         {"Opening scene", "Scene B"}, "Conflict: Chapter One\n  field: Title\n",
         "1 field in conflict given the timeline's values; 0 values written to the timeline, 1 to the project\n",
         "zelltimeline: settled: \"Scene B\", Title: the timeline's value\nConflict: Chapter One\n"},
        {"project, both named", {"--item", "Chapter One", "--resolve", "project", "--item=Scene"},
         {"Chapter One", "Scene"}, {"Chapter One", "Scene"}, "",
         "2 fields in conflict given the project's values; 2 values written to the timeline, 0 to the project\n",
         "zelltimeline: settled: \"Chapter One\", Title: the project's value\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string timeline = WriteTwoConflicts("Resolve" + std::to_string(index) + ".zellzip");
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Resolve" + std::to_string(index++));
        ShowConflicts(timeline, package);
        Names arguments = {"sync-scrivener", timeline, package};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, package + "\n");
        EXPECT_TRUE(Holds(run.err, "6 binder items, 2 linked to events, " + c.counted)) << run.err;
        EXPECT_TRUE(Holds(run.err, c.settled)) << run.err;
        const std::string project = ZellTest::FileText(package + "/Novel.scrivx");
        for (const std::string& title : c.project)
            EXPECT_TRUE(Holds(project, "<Title>" + title + "</Title>")) << title;
        Names sorted = c.events;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(EventTitles(timeline), sorted);
        if (c.conflictsLeft.empty()) {
            EXPECT_FALSE(Holds(run.err, "Conflict:")) << run.err;
            EXPECT_EQ(LinkValue(timeline, kChapterOne), c.project[0]);
        } else {
            EXPECT_TRUE(Holds(run.err, c.conflictsLeft)) << run.err;
            EXPECT_TRUE(Holds(run.err, "--resolve timeline or --resolve project")) << run.err;
            EXPECT_EQ(LinkValue(timeline, kChapterOne), "Chapter Zero") << "a conflict left is left as it was";
        }
        EXPECT_EQ(LinkValue(timeline, kScene), c.project[1]);
        EXPECT_FALSE(Holds(run.err, "Conflict: Scene\n")) << run.err;
    }
}

TEST_F(ZLCliSyncResolveTest, ANameOfNoSingleItemInConflictFailsBeforeAnythingIsWritten)
{
    struct Case {
        const char* label;
        Names options;
        std::string said;
    };
    const Case cases[] = {
        {"no item of that name", {"--item", "Nowhere"}, "--item \"Nowhere\" names no item in conflict (in conflict: "
                                                        "\"Chapter One\" and \"Scene\"); nothing was synced\n"},
        {"an item not in conflict", {"--item", "Research"}, "--item \"Research\" names no item in conflict"},
        {"one of two names", {"--item", "Scene", "--item", "Chapter"}, "--item \"Chapter\" names no item in conflict"},
        // Refused before --create-events makes a single event.
        {"with events to create", {"--create-events", "--item", "Nowhere"}, "--item \"Nowhere\" names no item"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string timeline = WriteTwoConflicts("Unnamed" + std::to_string(index) + ".zellzip");
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Unnamed" + std::to_string(index++));
        const auto projectBefore = ZellTest::FolderSnapshot(package);
        const std::string timelineBefore = ZellTest::FileText(timeline);
        Names arguments = {"sync-scrivener", timeline, package, "--resolve", "timeline"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Holds(run.err, "zelltimeline: " + c.said)) << run.err;
        EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    }
}

TEST_F(ZLCliSyncResolveTest, ATitleThatRepeatsAmongTheItemsInConflictIsNamedByItsPath)
{
    const std::string timeline = WriteLinkedTimeline(
        "Twins.zellzip", kNovelId, {{"Left", "C1000000-0000-4000-8000-000000000003", "Was"},
                                    {"Right", "C1000000-0000-4000-8000-000000000005", "Was"}});
    // Two items titled "Scene", each in its own part of the draft, both in conflict.
    const std::string package = WriteActsOfScenes("Twins", {"C1000000-0000-4000-8000-000000000003"},
                                                  {"C1000000-0000-4000-8000-000000000005"});

    const ProgramRun listed = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_TRUE(Holds(listed.err, "Conflict: Draft/Act 1/Scene\n  field: Title\nConflict: Draft/Act 2/Scene\n"))
        << listed.err;

    // The bare title names both: one of them is asked for.
    const ProgramRun ambiguous = Program({"sync-scrivener", timeline, package, "--resolve", "timeline", "--item", "Scene"});
    EXPECT_EQ(ambiguous.status, 1) << ambiguous.err;
    EXPECT_TRUE(Holds(ambiguous.err, "--item \"Scene\" names 2 items in conflict; name one as the conflict lines do: "
                                     "\"Draft/Act 1/Scene\" and \"Draft/Act 2/Scene\"; nothing was synced\n"))
        << ambiguous.err;

    const ProgramRun resolved =
        Program({"sync-scrivener", timeline, package, "--resolve", "timeline", "--item", "Draft/Act 2/Scene"});
    EXPECT_EQ(resolved.status, 0) << resolved.err;
    // The other took the event's title: the one left is the only "Scene".
    EXPECT_TRUE(Holds(resolved.err, "Conflict: Scene\n")) << resolved.err;
    EXPECT_FALSE(Holds(resolved.err, "Conflict: Draft/")) << resolved.err;
    const std::string written = ZellTest::FileText(package + "/Novel.scrivx");
    EXPECT_TRUE(Holds(written, "<Title>Right</Title>")) << written;
    EXPECT_FALSE(Holds(written, "<Title>Left</Title>")) << written;
}

TEST_F(ZLCliSyncResolveTest, EveryRefusedValueIsSaidWithItsItemNamedSoThatItCanBeFound)
{
    // Three items titled "Scene", two of them in the same part; each linked event's title
    // holds a control character that the project file cannot hold.
    const char* const ids[] = {"C1000000-0000-4000-8000-000000000003", "C1000000-0000-4000-8000-000000000005",
                               "C1000000-0000-4000-8000-000000000006"};
    const std::string timeline = WriteLinkedTimeline(
        "Refused.zellzip", kNovelId,
        {{"Bad\x01one", ids[0], "Scene"}, {"Bad\x01two", ids[1], "Scene"}, {"Bad\x01three", ids[2], "Scene"}});
    const std::string package = WriteActsOfScenes("Refused", {ids[0]}, {ids[1], ids[2]});

    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 1) << run.err;
    for (const char* name : {"Draft/Act 1/Scene", "Draft/Act 2/Scene #1", "Draft/Act 2/Scene #2"}) {
        const std::string line =
            "zelltimeline: not written to the project: \"" + std::string(name) + "\", Title: it holds a control character\n";
        const std::size_t first = run.err.find(line);
        EXPECT_NE(first, std::string::npos) << line << run.err;
        EXPECT_EQ(run.err.find(line, first + 1), std::string::npos) << line << run.err;
    }
}

TEST_F(ZLCliSyncResolveTest, WhatARefusedProjectQuotesOfItsFileReachesTheTerminalAsWritten)
{
    const std::string valid = ZellTest::ScrivenerProjectText("Version=\"2.0\"");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    std::string byCo = valid.substr(declaration.size());
    byCo.replace(byCo.find("<Title>Draft</Title>"), 20, "<Title>Tom &amp; Jerry &co;</Title>");
    struct Case {
        const char* label;
        std::string text;
        std::string quoted;
    };
    const Case cases[] = {
        {"undeclared entity", declaration + "<!DOCTYPE ScrivenerProject SYSTEM \"project.dtd\">\n" + byCo, "&co;"},
        {"internal subset", declaration + "<!DOCTYPE ScrivenerProject [ <!ENTITY co \"Company\"> ]>\n" + byCo,
         "<!ENTITY co \"Company\">"},
    };
    const std::string timeline = WriteTimeline("Plain.zellzip", {"Survey"});
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string package = ZellTest::WriteScrivenerPackage("Unkept" + std::to_string(index++), "Novel", c.text);
        const ProgramRun run = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(Holds(run.err, "zelltimeline: The selected project appears to be corrupt and could not be "
                                   "opened.\n  If the problem persists"))
            << run.err;
        EXPECT_TRUE(Holds(run.err, c.quoted)) << run.err;
        EXPECT_FALSE(Holds(run.err, "&amp;")) << run.err;
        EXPECT_FALSE(Holds(run.err, "&lt;")) << run.err;
    }
}

TEST_F(ZLCliSyncResolveTest, ResolveAndItemAreCheckedWithTheCommandLineAndDocumented)
{
    const Names cases[] = {
        {"--resolve"},
        {"--resolve", "both"},
        {"--resolve=", "--item", "Scene"},
        {"--item", "Scene"},
        {"--resolve", "timeline", "--item"},
        {"--resolve", "timeline", "--item="},
        {"--resolve", "timeline", "--resolve", "project"},
    };
    for (const Names& options : cases) {
        Names arguments = {"sync-scrivener", "Missing.zellzip", "Missing.scriv"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, 2) << options.back() << ": " << run.err;
        EXPECT_TRUE(run.err.starts_with("zelltimeline: sync-scrivener: ")) << run.err;
    }
    const ProgramRun help = Program({"sync-scrivener", "--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"[--resolve SIDE [--item NAME]]", "--resolve SIDE", "the fields in conflict",
                             "--item NAME", "(exit status 1)", "settled: \"NAME\", FIELD: REASON\"",
                             "\"field: FIELD:\n"})
        EXPECT_TRUE(Holds(help.out, text)) << text << "\n" << help.out;
    // Those menu entries take one side in every field.
    EXPECT_FALSE(Holds(help.out, "\"Keep timeline values\"")) << help.out;
    EXPECT_FALSE(Holds(help.out, "the window's sync panel resolves it")) << help.out;
}

TEST_F(ZLCliSyncResolveTest, ResolveGivesTheSideOnlyToTheFieldsInConflictAndTheOthersSyncTheirOwnWay)
{
    // Chapter One's title changed on both sides and a run showed it; its synopsis, "The first
    // chapter." on both sides, is then changed on one side only: what that side wrote is kept
    // whichever side --resolve takes.
    struct Case {
        const char* side;
        // The one-sided edit since the conflict was shown: the event's notes, or else the
        // project's synopsis.
        bool inTimeline;
        std::string edit;
        // What both sides end with.
        std::string title;
        std::string counted;
    };
    const Case cases[] = {
        {"timeline", false, "The first chapter, revised.", "Opening scene",
         "1 field in conflict given the timeline's values; 1 value written to the timeline, 1 to the project\n"},
        {"project", true, "Rewritten in the timeline.", "Chapter One",
         "1 field in conflict given the project's values; 1 value written to the timeline, 1 to the project\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string timeline = WriteLinkedTimeline(
            std::string("Kept-") + c.side + ".zellzip", kNovelId,
            {{"Opening scene", kChapterOne, "Chapter Zero", "The first chapter.", "The first chapter."}},
            {{"Title", "title"}, {"Synopsis", kNotesKey}});
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", std::string("Kept-") + c.side);
        const std::string synopsis = package + "/Files/Data/" + kChapterOne + "/synopsis.txt";
        ShowConflicts(timeline, package);
        if (c.inTimeline)
            EditTimeline(timeline, [&](ZLDocument& document) { SetNotes(document, "Opening scene", c.edit); });
        else
            std::ofstream(synopsis, std::ios::binary | std::ios::trunc) << c.edit;
        const ProgramRun run = Program({"sync-scrivener", timeline, package, "--resolve", c.side});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(Holds(run.err, c.counted)) << run.err;
        EXPECT_FALSE(Holds(run.err, "Conflict:")) << run.err;
        EXPECT_EQ(ZellTest::FileText(synopsis), c.edit);
        EXPECT_EQ(EventValue(timeline, c.title, kNotesKey), c.edit);
        EXPECT_TRUE(Holds(ZellTest::FileText(package + "/Novel.scrivx"), "<Title>" + c.title + "</Title>"));
        EXPECT_EQ(LinkValue(timeline, kChapterOne), c.title);
    }
}

// --resolve settles only the conflicts a run showed as they stand. Chapter One's and Scene's
// titles are in conflict, and a run names them. Then the user writes afresh on both sides of
// Chapter One's synopsis (a conflict no run showed), or renames Scene in the project again (a
// conflict that no longer stands as shown). --resolve settles and names the rest; the fresh
// conflict keeps both sides, is named, and fails the run; a second run writes nothing, and the
// next --resolve settles it, as it has now been shown.
TEST_F(ZLCliSyncResolveTest, ResolveSettlesOnlyTheConflictsARunShowedAsTheyStand)
{
    struct Case {
        const char* label;
        const char* side;
        bool freshSynopsis;  // else Scene renamed again in the project
        std::string settled;
        std::string unseen;
        std::string counted;
    };
    const Case cases[] = {
        // An item with a row in conflict writes none of its fields: its title waits with it.
        {"a fresh conflict in a field of an item shown", "project", true,
         "zelltimeline: settled: \"Scene\", Title: the project's value\n",
         "zelltimeline: not settled: \"Chapter One\", Title: the item's \"Synopsis\" is in conflict too, which no "
         "earlier run showed; --resolve settles them once it has been shown\n"
         "zelltimeline: not settled: \"Chapter One\", Synopsis: no earlier run showed this conflict; --resolve "
         "settles it once it has been shown\n",
         "1 field in conflict given the project's values"},
        {"a conflict changed since it was shown", "timeline", false,
         "zelltimeline: settled: \"Opening scene\", Title: the timeline's value\n",
         "zelltimeline: not settled: \"Scene C\", Title: no earlier run showed this conflict",
         "1 field in conflict given the timeline's values"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = "Fresh" + std::to_string(index++);
        const std::string timeline = WriteLinkedTimeline(
            name + ".zellzip", kNovelId,
            {{"Opening scene", kChapterOne, "Chapter Zero", "The first chapter.", "The first chapter."},
             {"Scene B", kScene, "Scene A"}},
            {{"Title", "title"}, {"Synopsis", kNotesKey}});
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", name);
        const std::string synopsis = package + "/Files/Data/" + kChapterOne + "/synopsis.txt";
        ShowConflicts(timeline, package);
        if (c.freshSynopsis) {
            EditTimeline(timeline, [&](ZLDocument& document) { SetNotes(document, "Opening scene", "Planned anew."); });
            std::ofstream(synopsis, std::ios::binary | std::ios::trunc) << "Written anew.";
        } else {
            Rewrite(package + "/Novel.scrivx", "<Title>Scene</Title>", "<Title>Scene C</Title>");
        }

        const ProgramRun run = Program({"sync-scrivener", timeline, package, "--resolve", c.side});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Holds(run.err, c.settled)) << run.err;
        EXPECT_TRUE(Holds(run.err, c.unseen)) << run.err;
        EXPECT_TRUE(Holds(run.err, c.counted)) << run.err;
        EXPECT_TRUE(Holds(run.err, c.freshSynopsis ? "Conflict: Chapter One\n  field: Synopsis\n"
                                                   : "Conflict: Scene C\n  field: Title\n"))
            << run.err;
        // Both sides of the fresh conflict are as the user left them.
        EXPECT_EQ(ZellTest::FileText(synopsis), c.freshSynopsis ? "Written anew." : "The first chapter.");
        EXPECT_EQ(EventValue(timeline, "Opening scene", kNotesKey),
                  c.freshSynopsis ? "Planned anew." : "The first chapter.");
        EXPECT_EQ(EventTitles(timeline), c.freshSynopsis ? (Names{"Opening scene", "Scene"})
                                                         : (Names{"Opening scene", "Scene B"}));
        EXPECT_TRUE(Holds(ZellTest::FileText(package + "/Novel.scrivx"),
                          c.freshSynopsis ? "<Title>Scene</Title>" : "<Title>Scene C</Title>"));

        const ProgramRun again = Program({"sync-scrivener", timeline, package});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(Holds(again.err, "0 values written to the timeline, 0 to the project\n")) << again.err;

        // Shown now: the next --resolve settles it.
        const ProgramRun settled = Program({"sync-scrivener", timeline, package, "--resolve", c.side});
        EXPECT_EQ(settled.status, 0) << settled.err;
        EXPECT_FALSE(Holds(settled.err, "Conflict:")) << settled.err;
        EXPECT_TRUE(Holds(settled.err, c.freshSynopsis ? "2 fields in conflict given the" : "1 field in conflict given the"))
            << settled.err;
        if (c.freshSynopsis) {
            EXPECT_EQ(EventValue(timeline, "Chapter One", kNotesKey), "Written anew.");
            EXPECT_EQ(ZellTest::FileText(synopsis), "Written anew.");
        } else {
            EXPECT_TRUE(Holds(ZellTest::FileText(package + "/Novel.scrivx"), "<Title>Scene B</Title>"));
        }
    }
}

TEST_F(ZLCliSyncResolveTest, AFieldTheSideCannotSettleStaysInConflictNamedAndUncounted)
{
    // Scene's title changed on both sides, and its "Place", mapped to where the event starts,
    // reads as no date: the event cannot take it, the item can take the event's date. The rest
    // is synced and saved; the field left unsettled is named with why, and fails the run.
    struct Case {
        const char* side;
        const char* place;
        // Why the field stays in conflict, on its line and on the one naming it unsettled.
        const char* reason;
        std::string counted;
        std::string title;
    };
    const Case cases[] = {
        {"project", "someday", "\"someday\" is no date", "1 field in conflict given the project's values", "Scene"},
        {"project", "May 5", "\"May 5\" names no year", "1 field in conflict given the project's values", "Scene"},
        {"project", "25.12.21", "\"25.12.21\": a year of one or two digits needs its era",
         "1 field in conflict given the project's values", "Scene"},
        {"timeline", "someday", nullptr, "2 fields in conflict given the timeline's values", "Scene B"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.side) + " " + c.place);
        const std::string name = "Undated-" + std::to_string(index++);
        const std::string timeline = WriteLinkedTimeline(name + ".zellzip", kNovelId, {{"Scene B", kScene, "Scene A"}},
                                                         {{"Title", "title"}, {"place", kStartKey}});
        const std::string package = WriteUndatedScene(name, c.place);
        ShowConflicts(timeline, package);
        const ProgramRun run = Program({"sync-scrivener", timeline, package, "--resolve", c.side});
        EXPECT_EQ(run.status, c.reason ? 1 : 0) << run.err;
        EXPECT_TRUE(Holds(run.err, c.counted)) << run.err;
        if (c.reason) {
            EXPECT_TRUE(Holds(run.err, std::string("Conflict: Scene\n  field: Event Start Date: ") + c.reason +
                                           "\n    the project's \"" + c.place + "\", the timeline's \"" +
                                           EventValue(timeline, c.title, kStartKey) +
                                           "\"\nzelltimeline: not settled: \"Scene\", Event Start Date: " + c.reason +
                                           "\n"))
                << run.err;
        } else {
            EXPECT_FALSE(Holds(run.err, "Conflict:")) << run.err;
        }
        const std::string project = ZellTest::FileText(package + "/Novel.scrivx");
        EXPECT_TRUE(Holds(project, "<Title>" + c.title + "</Title>")) << project;
        EXPECT_EQ(Holds(project, std::string("<Value>") + c.place + "</Value>"), c.reason != nullptr) << project;
        EXPECT_EQ(EventTitles(timeline), Names{c.title});
    }
}

TEST_F(ZLCliSyncResolveTest, ADateTheProjectsDateFieldCannotHoldIsNamedUnsettledByEitherSide)
{
    // Chapter One's event is on 15 March 44 BC and Scene's on 5 May 10000, each mapped to the
    // date field "Day", which holds neither: the one without its era, the other cut. The links
    // record what such a field showed them as, and the user has since typed another day of 44
    // into the first. Neither side settles them: no date crosses an era or is cut, and the run,
    // which syncs and saves the rest, names both and fails.
    struct Case {
        const char* side;
        std::string counted;
    };
    const Case cases[] = {
        {"timeline", "0 fields in conflict given the timeline's values"},
        {"project", "0 fields in conflict given the project's values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", std::string("Eras-") + c.side);
        Rewrite(package + "/Novel.scrivx", "<StatusID>1</StatusID>",
                "<StatusID>1</StatusID><CustomMetaData><MetaDataItem><FieldID>day</FieldID>"
                "<Value>0044-03-20 00:00:00 +0000</Value></MetaDataItem></CustomMetaData>");
        Rewrite(package + "/Novel.scrivx", "<Title>Scene</Title>",
                "<Title>Scene</Title><MetaData><CustomMetaData><MetaDataItem><FieldID>day</FieldID>"
                "<Value>10000-05-05 00:00:00 +0000</Value></MetaDataItem></CustomMetaData></MetaData>");
        const std::string timeline = PathFor(std::string("Eras-") + c.side + ".zellzip");
        {
            auto document = NewDocument();
            ZLSyncData* data = document->GetTimeline()->GetSyncData(kNovelId, true);
            data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"day", kStartKey}}, "", false));
            for (const auto& [itemId, title, date, shown] :
                 {std::tuple{kChapterOne, "Chapter One", "15 March 44 BC", "0044-03-15"},
                  std::tuple{kScene, "Scene", "5 May 10000", "10000-05-05"}}) {
                const ZLEvent* event = ZellTest::AddEvent(*document, title, 0);
                document->SetEventsStartFromText(event->GetId().ToString(), date, std::string(kStartKey).substr(6));
                data->AddLink(itemId, event->GetId());
                data->FindLinkByItemId(itemId)->SetSyncValue("Title", title);
                data->FindLinkByItemId(itemId)->SetSyncValue("day", shown);
            }
            ErrorReport error;
            ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;
        }
        ShowConflicts(timeline, package);
        const ProgramRun run = Program({"sync-scrivener", timeline, package, "--resolve", c.side});
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Holds(run.err, c.counted)) << run.err;
        for (const char* line :
             {"zelltimeline: not settled: \"Chapter One\", Event Start Date: the project's date field cannot hold "
              "Tue 15 Mar 44 BC\n",
              // The field gives back the date it was given cut: that text is no date either.
              "zelltimeline: not settled: \"Scene\", Event Start Date: \"10000-05-0\" is no date; the project's date "
              "field cannot hold Fri 5 May 10000\n"})
            EXPECT_TRUE(Holds(run.err, line)) << line << run.err;
        const std::string project = ZellTest::FileText(package + "/Novel.scrivx");
        EXPECT_TRUE(Holds(project, "<Value>0044-03-20 00:00:00 +0000</Value>")) << project;
        EXPECT_TRUE(Holds(project, "<Value>10000-05-05 00:00:00 +0000</Value>")) << project;
        EXPECT_EQ(EventValue(timeline, "Chapter One", kStartKey), "Tue 15 Mar 44 BC");
        EXPECT_EQ(EventValue(timeline, "Scene", kStartKey), "Fri 5 May 10000");
        EXPECT_EQ(LinkValue(timeline, kChapterOne), "Chapter One");
    }
}

TEST_F(ZLCliSyncResolveTest, ItemNamesAreMatchedAmongTheConflictsOfTheEventsCreatedInTheSameRun)
{
    // Made an event of, Scene is in conflict with it over its "Place", which reads as no date;
    // Chapter One is not.
    struct Case {
        const char* label;
        Names options;
        int status;
        std::string said;
        bool keepsItsText;
        // Synced and saved, a field left unsettled failing the run all the same.
        bool saved;
    };
    const Case cases[] = {
        {"timeline", {"--resolve", "timeline", "--item", "Scene"}, 0,
         "1 field in conflict given the timeline's values", false, true},
        {"project", {"--resolve", "project", "--item", "Scene"}, 1,
         "Conflict: Scene\n  field: Event Start Date: \"someday\" is no date\n"
         "    the project's \"someday\", the timeline's \"{event}\"\n"
         "zelltimeline: not settled: \"Scene\", Event Start Date: \"someday\" is no date\n",
         true, true},
        {"not in conflict", {"--resolve", "timeline", "--item", "Chapter One"}, 1,
         "zelltimeline: --item \"Chapter One\" names no item in conflict (in conflict: \"Scene\"); nothing was "
         "synced\n",
         true, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string timeline = WriteLinkedTimeline("Created" + std::to_string(index) + ".zellzip", kNovelId, {},
                                                         {{"Title", "title"}, {"place", kStartKey}});
        const std::string package = WriteUndatedScene("Created" + std::to_string(index++));
        const auto projectBefore = ZellTest::FolderSnapshot(package);
        const std::string timelineBefore = ZellTest::FileText(timeline);
        Names arguments = {"sync-scrivener", timeline, package, "--create-events"};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, c.status) << run.err;
        // The event's date as the conflict's line of both sides quotes it.
        std::string said = c.said;
        if (const std::size_t at = said.find("{event}"); at != std::string::npos)
            said.replace(at, 7, EventValue(timeline, "Scene", kStartKey));
        EXPECT_TRUE(Holds(run.err, said)) << run.err;
        EXPECT_EQ(Holds(ZellTest::FileText(package + "/Novel.scrivx"), "<Value>someday</Value>"), c.keepsItsText);
        if (c.saved) {
            EXPECT_TRUE(Holds(run.err, " events created)")) << run.err;
            continue;
        }
        // The events made in memory go with the failed run.
        EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    }
}

}

TEST_F(ZLCliSyncResolveTest, ATimelineThatCannotBeSavedIsRefusedBeforeTheProjectIsWritten)
{
    // The event's new title would go into the project, and --create-events would link the
    // other items: none of it may reach the project when the timeline cannot keep the links.
    const Names runs[] = {{}, {"--create-events"}};
    int index = 0;
    for (const Names& options : runs) {
        SCOPED_TRACE(index);
        const std::string timeline = WriteLinkedTimeline("ReadOnly" + std::to_string(index) + ".zellzip", kNovelId,
                                                         {{"Opening scene", kChapterOne, "Chapter One"}});
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", "ReadOnly" + std::to_string(index++));
        fs::permissions(timeline, fs::perms(0444));
        const auto projectBefore = ZellTest::FolderSnapshot(package);
        const std::string timelineBefore = ZellTest::FileText(timeline);
        Names arguments = {"sync-scrivener", timeline, package};
        arguments.insert(arguments.end(), options.begin(), options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_TRUE(Holds(run.err, "zelltimeline: The timeline cannot be written: Permission denied\n")) << run.err;
        EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
        EXPECT_EQ(ZellTest::FileText(timeline), timelineBefore);
    }
}

// An item named with --item is the user's choice as it stands: its fields in conflict are
// settled whether or not a run showed them, a fresh conflict among them too. The item not
// named keeps its conflict.
TEST_F(ZLCliSyncResolveTest, ResolveOfANamedItemSettlesItsConflictsSeenOrNot)
{
    const std::string timeline = WriteLinkedTimeline(
        "Named.zellzip", kNovelId,
        {{"Opening scene", kChapterOne, "Chapter Zero", "The first chapter.", "The first chapter."},
         {"Scene B", kScene, "Scene A"}},
        {{"Title", "title"}, {"Synopsis", kNotesKey}});
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Named");
    const std::string synopsis = package + "/Files/Data/" + kChapterOne + "/synopsis.txt";
    ShowConflicts(timeline, package);
    EditTimeline(timeline, [&](ZLDocument& document) { SetNotes(document, "Opening scene", "Planned anew."); });
    std::ofstream(synopsis, std::ios::binary | std::ios::trunc) << "Written anew.";

    const ProgramRun run =
        Program({"sync-scrivener", timeline, package, "--resolve", "project", "--item", "Chapter One"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Holds(run.err, "zelltimeline: settled: \"Chapter One\", Title: the project's value\n")) << run.err;
    EXPECT_TRUE(Holds(run.err, "zelltimeline: settled: \"Chapter One\", Synopsis: the project's value\n")) << run.err;
    EXPECT_FALSE(Holds(run.err, "not settled")) << run.err;
    EXPECT_TRUE(Holds(run.err, "Conflict: Scene\n")) << run.err;
    EXPECT_EQ(EventValue(timeline, "Chapter One", kNotesKey), "Written anew.");
    EXPECT_EQ(ZellTest::FileText(synopsis), "Written anew.");

    const ProgramRun again = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(Holds(again.err, "0 values written to the timeline, 0 to the project\n")) << again.err;
}
