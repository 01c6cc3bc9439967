// The page's sync calls over an open project: the panel's JSON, the settings dialog, and the
// link, ignore and resolution actions, each one undo step that undo and redo replay exactly.
#include "DocumentFixture.h"

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Support/JsonFixtures.h"
#include "Sync/ZLSyncManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::FakeSyncProject;

// Starts each test from three unlinked events, One, Two and Three, and an open fake project with
// items A, B and C at the top and D under C. Two fields are mapped, so a linked pair has a "title"
// row and a "color" row to compare.
class DocumentSyncActionsTest : public ZellTest::DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so the document lives wholly inside
        // it.
        DocumentTest::SetUp();
        document = NewDocument();
        {
            // The inner block ends this group before the project exists, so adding the events and
            // attaching the project stay separate user actions.
            auto group = document->OpenEventGroup();
            for (const char* title : {"One", "Two", "Three"})
                events.push_back(ZellTest::AddEvent(*document, title, 0)->GetId());
        }
        manager = document->GetSyncManager();
        auto made = std::make_unique<FakeSyncProject>(manager, "fake");
        // The raw pointer is taken before the move below hands ownership over. It is good only
        // while this project stays open, so a test must not use it after CloseSyncProject.
        project = made.get();
        project->DeclareField("Title", "Title");
        project->DeclareField("Label", "Label");
        // With these values every link made here starts in conflict: the title "Item A" differs
        // from "One", and the label "Purple" differs from the colour of a new event.
        for (const char* id : {"A", "B", "C"})
            project->AddItem(id, std::string("Item ") + id)->SetProperty("Label", "Purple");
        project->AddItem("D", "Item D", "C");
        // The sync data belongs to the timeline and not to the project, which is why tests can
        // still read links and ignore flags through it after closing.
        data = document->GetTimeline()->GetSyncData("fake", true);
        // The map goes from the project's field to the page's key: "Label" in the project is the
        // row "color" on the page.
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}, {"Label", "color"}}, "", false));
        // This group stays open until SetUp returns, so the project is attached inside a user
        // action, as it is when the page opens one.
        auto group = document->OpenEventGroup();
        ASSERT_TRUE(manager->AttachProject(std::move(made)));
    }

    void TearDown() override
    {
        // Destroying the document here leaves manager, project and data dangling, so nothing may
        // use them after this line.
        document.reset();
        DocumentTest::TearDown();
    }

    // Reaches the undo manager itself, for its counts and names. The tests mostly step with
    // document->Undo(), the call the page makes.
    FMLibrary::FMUndoManager& Undo() { return *document->GetUndoManager(); }
    std::string Id(int event) const { return events[event].ToString(); }
    // The event the item is linked to; null when none.
    Guid LinkOf(const std::string& itemId) const
    {
        const ZLSyncLink* link = data->FindLinkByItemId(itemId);
        return link ? link->GetEventId() : Guid();
    }
    // Looks the link up from the event's side, where LinkOf goes from the item's side, so the two
    // together check both directions.
    bool EventLinked(int event) const { return data->FindLinkByEventId(events[event]) != nullptr; }
    // Answers to the page are JSON text in Base64. An answer that is an empty string has to be
    // compared raw instead.
    static Json::Value Decoded(const std::string& text) { return ZellTest::ParseJson(FMLibrary::Base64Decode(text)); }
    // Fetches the item's status anew on each call, so the row reflects the latest action. The key
    // is the page's name, such as "color", and a key without a row gives a null value that equals
    // none of the expected texts.
    Json::Value RowOf(const std::string& itemId, const std::string& key)
    {
        return Decoded(document->SyncFetchStatusForItemId(itemId))["fields"][key];
    }

    // The one owning member; the three pointers below are borrowed from what it keeps alive.
    std::unique_ptr<ZellTest::RecordingDocument> document;
    std::vector<Guid> events;
    ZLSyncManager* manager = nullptr;
    FakeSyncProject* project = nullptr;
    ZLSyncData* data = nullptr;
};

TEST_F(DocumentSyncActionsTest, ALinkThatReplacesLinksIsOneStepThatUndoesExactly)
{
    document->LinkEventAndSyncItem(Id(1), "A");
    document->LinkEventAndSyncItem(Id(0), "B");
    // Counted after the two preparing links, so the check below measures the replacing link alone.
    const int steps = Undo().GetUndoCount();

    // A was linked to Two, One to B: both links go, and the new one is one step.
    document->LinkEventAndSyncItem(Id(0), "A");
    EXPECT_EQ(LinkOf("A"), events[0]);
    EXPECT_TRUE(LinkOf("B").IsNull());
    EXPECT_FALSE(EventLinked(1));
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);

    document->Undo();
    EXPECT_EQ(LinkOf("A"), events[1]);
    EXPECT_EQ(LinkOf("B"), events[0]);
    // The count catches what the two look-ups cannot: a link left over beside the two restored
    // ones.
    EXPECT_EQ(data->GetLinks().size(), 2u);

    document->Redo();
    EXPECT_EQ(LinkOf("A"), events[0]);
    EXPECT_TRUE(LinkOf("B").IsNull());
    EXPECT_EQ(data->GetLinks().size(), 1u);
    // Redo must bring back the computed status too: "Item A" against "One" is a conflict again.
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A"))["status"], "conflict");
}

TEST_F(DocumentSyncActionsTest, UnknownIdsChangeNothing)
{
    document->LinkEventAndSyncItem(Id(0), "A");
    const int steps = Undo().GetUndoCount();
    // The link keeps the entry it registers before its look-up; undoing it removes nothing.
    document->LinkEventAndSyncItem(Id(0), "nothing");
    EXPECT_EQ(LinkOf("A"), events[0]);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    document->Undo();
    EXPECT_EQ(LinkOf("A"), events[0]);
    EXPECT_EQ(Undo().GetUndoCount(), steps);

    // From here on no call may register an entry. The ids fail in different ways: unknown items, a
    // known item whose subtree is not ignored, a well-formed id that names no event, and text that
    // is no id.
    document->UnlinkSyncItems("nothing");
    document->IgnoreSyncItems("nothing");
    document->IgnoreSyncItemSubtrees("nothing");
    document->UnignoreSyncItemSubtrees("A");
    document->IgnoreSyncEvents(Guid::NewGuid().ToString() + ",not a guid");
    // B exists but is not linked, so it has no row to resolve; the next call has a linked item but
    // an unknown key.
    document->ChooseResolution("B", "title", "keepItem");
    document->ChooseResolution("A", "no such key", "keepItem");
    EXPECT_EQ(Undo().GetUndoCount(), steps);
    EXPECT_EQ(data->GetLinks().size(), 1u);
}

// Three calls remove links by item, by event, and by event within one project. Each must drop the
// links of A and B, leave C alone, and come back with one undo.
TEST_F(DocumentSyncActionsTest, UnlinkingByItemsOrEventsUndoesToTheSameLinks)
{
    document->LinkEventAndSyncItem(Id(0), "A");
    document->LinkEventAndSyncItem(Id(1), "B");
    document->LinkEventAndSyncItem(Id(2), "C");
    struct Case {
        const char* name;
        std::function<void()> unlink;
    };
    // The undo at the end of the loop restores the links, so each case starts from the same three.
    // ",A,,B" shows that empty parts of a list are skipped, and "FAKE" that the project type is
    // matched without regard to case.
    const Case cases[] = {
        {"items", [&] { document->UnlinkSyncItems(",A,,B"); }},
        {"events", [&] { document->UnlinkSyncEvents(Id(0) + "," + Id(1)); }},
        {"project", [&] { document->RemoveSyncLinkForProject(Id(0) + "," + Id(1), "FAKE"); }},
    };
    for (const Case& c : cases) {
        c.unlink();
        EXPECT_TRUE(LinkOf("A").IsNull()) << c.name;
        EXPECT_TRUE(LinkOf("B").IsNull()) << c.name;
        EXPECT_EQ(LinkOf("C"), events[2]) << c.name;
        EXPECT_EQ(project->FindItem("A")->GetStatus().status, 1) << c.name;
        document->Undo();
        EXPECT_EQ(LinkOf("A"), events[0]) << c.name;
        EXPECT_EQ(LinkOf("B"), events[1]) << c.name;
    }
    // Another project's links are not the open one's.
    document->RemoveSyncLinkForProject(Id(0), "other");
    EXPECT_EQ(LinkOf("A"), events[0]);
}

TEST_F(DocumentSyncActionsTest, IgnoringALinkedItemRemovesTheLinkInTheSameStep)
{
    document->LinkEventAndSyncItem(Id(0), "A");
    const int steps = Undo().GetUndoCount();
    document->IgnoreSyncItems("A");
    EXPECT_TRUE(LinkOf("A").IsNull());
    EXPECT_TRUE(data->IsItemIdIgnored("A"));
    EXPECT_EQ(project->FindItem("A")->GetStatus().status, 8);
    // Removing the link and setting the ignore flag count as one step, so a single undo has to
    // reverse both.
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);

    document->Undo();
    EXPECT_EQ(LinkOf("A"), events[0]);
    EXPECT_FALSE(data->IsItemIdIgnored("A"));
    EXPECT_NE(project->FindItem("A")->GetStatus().status, 8);
    document->Redo();
    EXPECT_TRUE(LinkOf("A").IsNull());
    EXPECT_TRUE(data->IsItemIdIgnored("A"));
    // Ignoring again registers nothing: its undo would clear what the first one set.
    document->IgnoreSyncItems("A");
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
}

// Ignoring C must reach its child D, which is never named in the call. The second half does the
// same for an event that is linked when it is ignored.
TEST_F(DocumentSyncActionsTest, SubtreesAndEventsAreLeftOutAndBroughtBack)
{
    const int steps = Undo().GetUndoCount();
    document->IgnoreSyncItemSubtrees("C");
    EXPECT_TRUE(data->IsSubtreeIgnored("C"));
    EXPECT_EQ(project->FindItem("D")->GetStatus().status, 8);
    // The subtree is ignored already, so this registers nothing and the count stays one above the
    // start.
    document->IgnoreSyncItemSubtrees("C");
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    document->UnignoreSyncItemSubtrees("C");
    EXPECT_FALSE(data->IsSubtreeIgnored("C"));
    EXPECT_EQ(project->FindItem("D")->GetStatus().status, 1);
    // Undo runs backwards: the first takes back the unignore, so C is ignored again, and the
    // second takes back the ignore.
    document->Undo();
    EXPECT_TRUE(data->IsSubtreeIgnored("C"));
    document->Undo();
    EXPECT_FALSE(data->IsSubtreeIgnored("C"));

    document->LinkEventAndSyncItem(Id(1), "B");
    document->IgnoreSyncEvents(Id(1));
    EXPECT_FALSE(EventLinked(1));
    EXPECT_TRUE(data->IsEventIgnored(events[1]));
    const Json::Value tree = Decoded(document->SyncFetchJsonTree());
    const Json::Value& unlinked = tree["eventsTree"][1];
    // None of the three events is linked now, yet the heading says 2: Two is ignored and left out
    // of the count, though the loop below still finds it among the children.
    EXPECT_EQ(unlinked["text"], "Unlinked events (2)");
    bool listedIgnored = false;
    for (const Json::Value& node : unlinked["children"])
        listedIgnored = listedIgnored || (node["id"] == Id(1) && node["data"]["status"] == SyncStatusToCssClass(8));
    EXPECT_TRUE(listedIgnored);
    // One undo clears the flag and also restores the link that ignoring had removed.
    document->Undo();
    EXPECT_FALSE(data->IsEventIgnored(events[1]));
    EXPECT_EQ(LinkOf("B"), events[1]);
}

TEST_F(DocumentSyncActionsTest, ChoosingSidesOfConflictingRows)
{
    document->LinkEventAndSyncItem(Id(0), "A");
    ASSERT_EQ(RowOf("A", "title")["status"], "conflict");
    ASSERT_EQ(RowOf("A", "color")["status"], "conflict");
    // These are the two statuses a differing row can have here: 6 while no side is chosen, 5 once
    // one is.
    const std::string conflict = SyncStatusToKey(6);
    const std::string both = SyncStatusToKey(5);

    document->ChooseResolution("A", "title", "keepItem");
    EXPECT_EQ(RowOf("A", "title")["resolution"], "keepItem");
    EXPECT_EQ(RowOf("A", "title")["status"], both);
    // The item stays in conflict as long as one of its rows does; "color" has no choice yet.
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A"))["status"], conflict);

    // The choice is matched without regard to case and read back in its usual spelling. With the
    // last conflicting row settled, the item leaves the conflict status as well.
    document->ChooseResolution("A", "color", "KEEPEVENT");
    EXPECT_EQ(RowOf("A", "color")["resolution"], "keepEvent");
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A"))["status"], both);

    document->Undo();
    EXPECT_EQ(RowOf("A", "color")["status"], conflict);
    // A row without a choice reports "conflict" as its resolution, so undo has to remove the
    // choice and not set another one.
    EXPECT_EQ(RowOf("A", "color")["resolution"], "conflict");
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A"))["status"], conflict);
    document->Redo();
    EXPECT_EQ(RowOf("A", "color")["resolution"], "keepEvent");

    // A key that is none of the five is "unchanged".
    document->ChooseResolution("A", "title", "sideways");
    EXPECT_EQ(RowOf("A", "title")["resolution"], "unchanged");
}

TEST_F(DocumentSyncActionsTest, ClosingDropsEverySyncEntryAndKeepsEventChanges)
{
    const int steps = Undo().GetUndoCount();
    document->LinkEventAndSyncItem(Id(0), "A");
    document->SetEventsTitle(Id(1), "Renamed");
    document->IgnoreSyncItems("B");
    // Leaves the link and the rename to undo and the ignore to redo, so closing meets sync entries
    // on both stacks.
    document->Undo();
    ASSERT_TRUE(Undo().CanRedo());

    document->CloseSyncProject();
    // Of the two entries left to undo, the link goes and the rename stays, hence one above the
    // start. The redo of the ignore goes too.
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(Undo().GetRedoCount(), 0);
    document->Undo();
    EXPECT_EQ(document->GetTimeline()->GetEvent(events[1])->GetTitle(), "Two");
    // The links stay with the timeline.
    EXPECT_EQ(LinkOf("A"), events[0]);
}

TEST_F(DocumentSyncActionsTest, AnEntryOfAClosedProjectNeverRunsAgainstTheNextOne)
{
    {
        // The sync entry sits in the group still open when the project closes.
        auto group = document->OpenEventGroup();
        document->IgnoreSyncItems("A");
        document->CloseSyncProject();
    }
    // The next project has the same type and an item with the same id, so a leftover entry would
    // find a target to change.
    auto next = std::make_unique<FakeSyncProject>(manager, "fake");
    FakeSyncProject* reopened = next.get();
    reopened->AddItem("A", "Item A");
    {
        auto group = document->OpenEventGroup();
        ASSERT_TRUE(manager->AttachProject(std::move(next)));
    }
    ASSERT_TRUE(data->IsItemIdIgnored("A"));
    // Undoes all the history there is, the fixture's steps included. The flag checked next would
    // be cleared if the ignore entry had outlived its project.
    while (Undo().CanUndo())
        document->Undo();
    EXPECT_TRUE(data->IsItemIdIgnored("A"));
    EXPECT_EQ(manager->GetProject(), reopened);
}

TEST_F(DocumentSyncActionsTest, EachActionRegistersItsInverseUnderTheUsersName)
{
    // Outside an event group each entry is a step of its own, so its name shows.
    document->LinkEventAndSyncItem(Id(0), "A");
    struct Case {
        const char* name;
        std::function<void()> action;
    };
    // The order matters, because each case ends redone and the next builds on it: B is linked,
    // then unlinked, then ignored. Choosing a side needs the link of A made above.
    const Case cases[] = {
        {"Link Sync Item", [&] { manager->LinkEventAndItem(events[1], "B", false, false); }},
        {"Unlink Sync Item", [&] { manager->RemoveLinkForItem("B"); }},
        {"Ignore Sync Item", [&] { manager->IgnoreSyncItem("B"); }},
        {"Ignore Sync Item Subtree", [&] { manager->IgnoreSyncItemSubtree("C"); }},
        {"Unignore Sync Item Subtree", [&] { manager->UnignoreSyncItemSubtree("C"); }},
        {"Ignore Event", [&] { manager->IgnoreEvent(events[2]); }},
        {"Choose Sync Option", [&] { manager->ChooseResolution("A", "color", 2); }},
        {"Sync Settings", [&] { manager->UpdateSettings(manager->BuildSettingsJson()); }},
    };
    for (const Case& c : cases) {
        const int steps = Undo().GetUndoCount();
        c.action();
        EXPECT_EQ(Undo().GetUndoCount(), steps + 1) << c.name;
        EXPECT_EQ(Undo().GetUndoName(), c.name);
        // The inverse registers the redo under the same name.
        Undo().Undo();
        EXPECT_EQ(Undo().GetRedoName(), c.name);
        Undo().Redo();
    }
    EXPECT_EQ(data->FindLinkByItemId("B"), nullptr);
    EXPECT_TRUE(data->IsItemIdIgnored("B"));
    EXPECT_TRUE(data->IsEventIgnored(events[2]));
}

TEST_F(DocumentSyncActionsTest, PanelCallsAnswerWithTheOpenProject)
{
    document->LinkEventAndSyncItem(Id(0), "A");
    // The empty parts are dropped and the number becomes the key, so the tree below reports "0"
    // with A and B.
    document->SyncExpandedItemsChanged(",,A,B", 0);
    const Json::Value tree = Decoded(document->SyncFetchJsonTree());
    EXPECT_EQ(tree["projectName"], "Fake");
    EXPECT_EQ(tree["projectType"], "Fake");
    // Three and not four, because D is nested under C.
    EXPECT_EQ(tree["binderTree"].size(), 3u);
    EXPECT_EQ(tree["linkedEvents"], ZellTest::ParseJson("[\"" + Id(0) + "\"]"));
    EXPECT_EQ(tree["expandedItems"], ZellTest::ParseJson(R"({"0": ["A", "B"]})"));
    EXPECT_EQ(tree["warningsTree"].size(), 3u);
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("nothing")), Json::Value(Json::objectValue));
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A"))["itemId"], "A");
    EXPECT_EQ(Decoded(document->SyncFetchJsonSettings())["fields"][0]["value"], "Title");

    document->CloseSyncProject();
    // Without a project the settings answer is an empty string, while the status answer is still
    // an encoded empty object.
    EXPECT_EQ(document->SyncFetchJsonSettings(), "");
    EXPECT_EQ(Decoded(document->SyncFetchStatusForItemId("A")), Json::Value(Json::objectValue));
    // The whole answer is compared, so a key added to the closed state fails here. "expandedItems"
    // is an empty array now, where the open project gave an object.
    EXPECT_EQ(Decoded(document->SyncFetchJsonTree()),
              ZellTest::ParseJson(R"({"binderTree": [], "linkedEvents": [], "projectName": "Fake",
                                      "projectType": "", "projectPath": "Fake", "expandedItems": []})"));
}

TEST_F(DocumentSyncActionsTest, SettingsFromThePageAreOneStepThatUndoesMemberForMember)
{
    const Json::Value before = manager->BuildSettingsJson();
    const int steps = Undo().GetUndoCount();
    // Replaces the whole field map: "Label" moves from "color" to "tags", and "None" leaves
    // "title" unmapped, so two mapped fields become one.
    document->UpdateSyncSettings(R"({"fields": [{"name": "tags", "value": "Label"}, {"name": "title", "value": "None"}],
                                     "autoIgnoreNonText": true})");
    const Json::Value after = manager->BuildSettingsJson();
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    EXPECT_EQ(after["autoIgnoreNonText"], true);
    EXPECT_EQ(manager->GetActiveFieldMap(), (std::map<std::string, std::string>{{"Label", "tags"}}));

    document->Undo();
    EXPECT_EQ(manager->BuildSettingsJson(), before);
    EXPECT_EQ(manager->GetActiveFieldMap().size(), 2u);
    document->Redo();
    EXPECT_EQ(manager->BuildSettingsJson(), after);

    // Outside input: what is no object changes nothing; members of another type read as absent.
    const int requests = project->settingsRequests;
    for (const char* text : {"", "not json", "[1, 2]", "42", "\"text\"", "null"}) {
        document->UpdateSyncSettings(text);
        EXPECT_EQ(manager->BuildSettingsJson(), after) << text;
    }
    EXPECT_EQ(project->settingsRequests, requests);
    EXPECT_EQ(Undo().GetUndoCount(), steps + 1);
    // The outer value is an object, so this update is applied. The entry 7 and the name 3 are
    // dropped and "yes" is not taken as a boolean, which leaves an empty map and the flag off.
    document->UpdateSyncSettings(R"({"fields": [7, {"name": 3, "value": "Title"}], "autoIgnoreNonText": "yes"})");
    EXPECT_EQ(manager->BuildSettingsJson()["autoIgnoreNonText"], false);
    EXPECT_TRUE(manager->GetActiveFieldMap().empty());
}

}
