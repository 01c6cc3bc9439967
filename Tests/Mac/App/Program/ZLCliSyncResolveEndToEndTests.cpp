#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Support/ScrivenerFixtures.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;

const char* const kNovelId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
const char* const kChapterOne = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
const char* const kScene = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";

class ZLCliSyncResolveTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // An event linked to a binder item whose title both sides had when they were last synced.
    struct Link {
        std::string event;
        std::string itemId;
        std::string lastSynced;
    };

    std::string WriteLinkedTimeline(const std::string& name, const std::string& projectId, const std::vector<Link>& links)
    {
        auto document = NewDocument();
        ZLSyncData* data = document->GetTimeline()->GetSyncData(projectId, true);
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        std::int64_t start = 0;
        for (const Link& link : links) {
            const ZLEvent* event = ZellTest::AddEvent(*document, link.event, start += 86400);
            data->AddLink(link.itemId, event->GetId());
            data->FindLinkByItemId(link.itemId)->SetSyncValue("Title", link.lastSynced);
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
    };
    const Case cases[] = {
        {"timeline, all", {"--resolve", "timeline"}, {"Opening scene", "Scene B"}, {"Opening scene", "Scene B"}, "",
         "2 items in conflict given the timeline's values; 0 values written to the timeline, 2 to the project\n"},
        {"project, all", {"--resolve=project"}, {"Chapter One", "Scene"}, {"Chapter One", "Scene"}, "",
         "2 items in conflict given the project's values; 2 values written to the timeline, 0 to the project\n"},
        {"timeline, by title", {"--resolve", "timeline", "--item", "Scene"}, {"Chapter One", "Scene B"},
         {"Opening scene", "Scene B"}, "Conflict: Chapter One\n  field: Title\n",
         "1 item in conflict given the timeline's values; 0 values written to the timeline, 1 to the project\n"},
        {"project, both named", {"--item", "Chapter One", "--resolve", "project", "--item=Scene"},
         {"Chapter One", "Scene"}, {"Chapter One", "Scene"}, "",
         "2 items in conflict given the project's values; 2 values written to the timeline, 0 to the project\n"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string timeline = WriteTwoConflicts("Resolve" + std::to_string(index) + ".zellzip");
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Resolve" + std::to_string(index++));
        Names arguments = {"sync-scrivener", timeline, package};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Program(arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, package + "\n");
        EXPECT_TRUE(Holds(run.err, "6 binder items, 2 linked to events, " + c.counted)) << run.err;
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
    for (const char* text : {"[--resolve SIDE [--item NAME]]", "--resolve SIDE", "\"Keep timeline values\"",
                             "\"Keep project values\"", "--item NAME", "(exit status 1)"})
        EXPECT_TRUE(Holds(help.out, text)) << text << "\n" << help.out;
    EXPECT_FALSE(Holds(help.out, "the window's sync panel resolves it")) << help.out;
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
