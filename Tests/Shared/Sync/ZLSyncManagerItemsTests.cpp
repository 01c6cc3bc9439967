// Outside items made from events and events from items, and items made, renamed, moved and
// trashed by the user: each reaches the project and comes back with one undo.
#include "Shared/Sync/SyncDocumentFixture.h"

#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"

namespace {

using FMLibrary::Guid;
using ZellTest::FakeSyncItem;
using ZellTest::SyncDocumentTest;

// The class adds nothing of its own: project, manager, document and data, and helpers such as
// Attach, Event, Linked and LinkOf, come from the base. Tests that use project call Attach first.
class SyncItemsTest : public SyncDocumentTest {};

// The ids are passed as three, one, two, which differs from the order the events were made in, so
// the test can tell list order from creation order. The insert index 1 puts the new items between
// "first" and "last".
TEST_F(SyncItemsTest, ItemsMadeFromEventsLandInListOrderLinkedAndOneUndoRestoresTheOldLinks)
{
    Attach({{"Title", "title"}});
    project->AddItem("first", "First", "draft");
    project->AddItem("last", "Last", "draft");
    ZLEvent* one = Event("One");
    ZLEvent* two = Event("Two");
    ZLEvent* three = Event("Three");
    Linked("old", two);
    Recompute();
    // Counted after the setup, so that the difference checked later comes from the one call under
    // test.
    const int undoBefore = UndoCount();
    const std::vector<std::string> before = project->ChildIds("draft");

    document->CreateSyncItemsForEvents(
        three->GetId().ToString() + "," + one->GetId().ToString() + "," + two->GetId().ToString(), "draft", 1);
    const std::vector<std::string> children = project->ChildIds("draft");
    // Three items were there already ("first", "last" and "old") and three are added. This has to
    // be an ASSERT, because the fixed indexes below would read past the end of a shorter list.
    ASSERT_EQ(children.size(), 6u);
    EXPECT_EQ(children[0], "first");
    EXPECT_EQ(children[4], "last");
    const ZLEvent* expected[] = {three, one, two};
    for (int index = 1; index <= 3; ++index) {
        const std::string& id = children[static_cast<size_t>(index)];
        const ZLEvent* event = expected[index - 1];
        EXPECT_EQ(project->FindItem(id)->GetTitle(), event->GetTitle()) << index;
        // Stops the test before the next lines dereference a missing link.
        ASSERT_NE(LinkOf(id), nullptr) << index;
        EXPECT_EQ(LinkOf(id)->GetEventId(), event->GetId()) << index;
        EXPECT_EQ(LinkOf(id)->GetSyncValue("Title"), event->GetTitle()) << index;
    }
    // The event's earlier link went first.
    EXPECT_EQ(LinkOf("old"), nullptr);
    // Three new items, three new links and the removal of the old link together make a single undo
    // step.
    EXPECT_EQ(UndoCount(), undoBefore + 1);

    document->Undo();
    EXPECT_EQ(project->ChildIds("draft"), before);
    ASSERT_NE(LinkOf("old"), nullptr);
    EXPECT_EQ(LinkOf("old")->GetEventId(), two->GetId());
    // Only the link of "old" is left; a count above one would mean that undo had left a new link
    // behind.
    EXPECT_EQ(data->GetLinks().size(), 1u);

    document->Redo();
    EXPECT_EQ(project->ChildIds("draft").size(), 6u);
    // Redo must drop the old link again as well as bring back the three new ones, or there would
    // be four.
    EXPECT_EQ(data->GetLinks().size(), 3u);
}

TEST_F(SyncItemsTest, InboxItemsGoToTheEndOfTheInboxWhichIsIgnored)
{
    Attach({{"Title", "title"}});
    ZLEvent* one = Event("One");
    ZLEvent* two = Event("Two");
    document->CreateItemsInInboxForEvents(one->GetId().ToString() + "," + two->GetId().ToString());
    const std::vector<std::string> inbox = project->ChildIds("inbox");
    ASSERT_EQ(inbox.size(), 2u);
    EXPECT_EQ(project->FindItem(inbox[0])->GetTitle(), "One");
    EXPECT_EQ(project->FindItem(inbox[1])->GetTitle(), "Two");
    EXPECT_TRUE(data->IsItemIdIgnored("inbox"));
    // Two events in one call ask the project for its Inbox once, not once per event.
    EXPECT_EQ(project->inboxRequests, 1);

    // A project kind without an Inbox: nothing at all.
    project->inboxAvailable = false;
    ZLEvent* three = Event("Three");
    auto other = std::make_unique<ZellTest::FakeSyncProject>(manager, "no-inbox");
    // The unique_ptr is moved into the manager below, so this plain pointer is kept to look at the
    // project afterwards. It owns nothing.
    ZellTest::FakeSyncProject* bare = other.get();
    bare->inboxAvailable = false;
    document->CloseSyncProject();
    {
        // The inner braces end the group before the undo count is read, so attaching the project
        // stays out of the comparison.
        auto group = document->OpenEventGroup();
        ASSERT_TRUE(manager->AttachProject(std::move(other)));
    }
    const int undoBefore = UndoCount();
    document->CreateItemsInInboxForEvents(three->GetId().ToString());
    EXPECT_TRUE(bare->GetRootItems().empty());
    EXPECT_EQ(UndoCount(), undoBefore);
}

TEST_F(SyncItemsTest, AnEventMadeFromAnItemIsRedAtThePositionWithTheItemsValues)
{
    Attach({{"Title", "title"}, {"Notes", kNotesId}});
    FakeSyncItem* item = project->AddItem("scene", "Scene", "draft");
    item->SetProperty("Notes", "From the item");
    ZLRangeProperty* axis = document->GetMetaTemplate()->GetFirstRangeProperty();
    // Parsing the same text "5" through the same axis gives the expected value, so the test needs
    // no knowledge of how the axis stores positions.
    const auto position = axis->ParsePosition("5");
    ASSERT_NE(position, nullptr);

    document->CreateEventsFromSyncItems("scene", "5", "");
    // The new event is found through the item's link, so the link is checked before it is
    // followed.
    ASSERT_NE(LinkOf("scene"), nullptr);
    ZLEvent* event = document->GetTimeline()->GetEvent(LinkOf("scene")->GetEventId());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->GetTitle(), "Scene");
    ASSERT_NE(event->GetColor(), nullptr);
    EXPECT_TRUE(FMLibrary::EqualsIgnoreCase(event->GetColor()->GetName(), "red"));
    ZLRangeValue* range = event->GetRangeValue(axis->GetId());
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetPosition()->GetValue(), position->GetValue());
    // Start and end are the same position: the event gets no length.
    EXPECT_EQ(range->GetEndPosition()->GetValue(), position->GetValue());
    EXPECT_EQ(manager->GetEventValueText(event, kNotesId, 0, false, 0), "From the item");
    // The third argument, the lane, was empty in this call, so no entity is related.
    EXPECT_TRUE(event->GetRelationships().empty());

    // A lane while the lanes are grouped by no type relates nothing; by "Person" it relates
    // the lane's entity.
    const std::string personType = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
    document->AddEntityForType("Ann", personType, false, "", "", "", false, "");
    // The lane is passed as the entity's id, not its name, so the id is looked up first.
    const std::string ann = document->GetTimeline()->FindEntityByName("Ann")->GetId().ToString();
    project->AddItem("loose", "Loose", "draft");
    project->AddItem("placed", "Placed", "draft");
    // The same lane id is passed here and for "placed"; only the grouping of the lanes changes
    // between the two calls.
    document->CreateEventsFromSyncItems("loose", "5", ann);
    EXPECT_TRUE(document->GetTimeline()->GetEvent(LinkOf("loose")->GetEventId())->GetRelationships().empty());
    document->ChangeLanesToType("Person");
    document->CreateEventsFromSyncItems("placed", "5", ann);
    const ZLEvent* placed = document->GetTimeline()->GetEvent(LinkOf("placed")->GetEventId());
    // Must hold before begin() is dereferenced on the next line.
    ASSERT_EQ(placed->GetRelationships().size(), 1u);
    EXPECT_EQ(placed->GetRelationships().begin()->second->GetEntity()->GetName(), "Ann");

    document->Undo();
    EXPECT_EQ(LinkOf("placed"), nullptr);
    // Three events were made, for "scene", "loose" and "placed", and one undo takes back only the
    // last.
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
}

TEST_F(SyncItemsTest, NamedItemsAreMadeUnlinkedAndTheirTitleEditedAndUndoDeletesThem)
{
    Attach({{"Title", "title"}});
    document->SyncCreateNewFolder("Part One", "draft");
    // A new folder goes to the end of its parent, so its id can be read from the back of the list.
    const std::string folder = project->ChildIds("draft").back();
    EXPECT_EQ(project->FindItem(folder)->GetType(), "folder");
    EXPECT_EQ(project->FindItem(folder)->GetStatus().status, 1);
    // Read before the second item is made, so that the last notice is still the one for the
    // folder.
    EXPECT_EQ(document->TakeNotices().back(), "SyncItemEdit " + folder);
    document->SyncCreateNewItem("Untitled", folder);
    EXPECT_EQ(project->ChildIds(folder).size(), 1u);

    // The steps come back in reverse order: first the item inside the folder, then the folder
    // itself.
    document->Undo();
    EXPECT_TRUE(project->ChildIds(folder).empty());
    document->Undo();
    EXPECT_EQ(project->FindItem(folder), nullptr);
    // Redo makes it again, in its place, under its id.
    document->Redo();
    ASSERT_NE(project->FindItem(folder), nullptr);
    EXPECT_EQ(project->FindItem(folder)->GetTitle(), "Part One");
    // The id matters as much as the place: the creation of "Untitled", still waiting to be redone,
    // names this folder as its parent.
    EXPECT_EQ(project->ChildIds("draft").back(), folder);
}

TEST_F(SyncItemsTest, RenamingMovingAndTrashingReachTheProjectAndUndoPutsThingsBack)
{
    Attach({{"Title", "title"}});
    project->AddItem("a", "A", "draft");
    project->AddItem("b", "B", "draft");
    project->AddItem("c", "C", "draft");
    ZLEvent* linkedEvent = Event("Linked");
    // The title is given both to the link and to the item, and equals the event's, so the two
    // sides start out in agreement.
    Linked("linked", linkedEvent, {{"Title", "Linked"}})->SetProperty("Title", "Linked");
    ZLEvent* goneEvent = Event("Gone");
    Linked("orphan", goneEvent, {{"Title", "Gone"}})->SetProperty("Title", "Gone");
    {
        // The group is closed before Recompute runs, so the deletion is complete when statuses are
        // worked out.
        auto group = document->OpenEventGroup();
        document->GetTimeline()->DeleteEvent(goneEvent->GetId());
    }
    Recompute();
    // Checks the setup: 10 is the status an item has here once its linked event is deleted, and
    // the trash case below depends on it.
    ASSERT_EQ(project->FindItem("orphan")->GetStatus().status, 10);
    const std::vector<std::string> start = project->ChildIds("draft");

    document->SyncRenameItem("a", "Alpha");
    EXPECT_EQ(project->FindItem("a")->GetTitle(), "Alpha");
    document->Undo();
    EXPECT_EQ(project->FindItem("a")->GetTitle(), "A");

    // An empty parent id means the root level. Index 0 puts both items at the front, in the order
    // they are listed.
    document->MoveSyncItems("a,b", "", 0);
    EXPECT_EQ(project->ChildIds("").front(), "a");
    EXPECT_EQ(project->ChildIds("")[1], "b");
    document->Undo();
    EXPECT_EQ(project->ChildIds("draft"), start);

    // Unlinked and event-deleted items are left out of sync in the trash; a linked one keeps its link.
    document->SyncMoveItemsToTrash("c,orphan,linked");
    // The trash keeps the order of the id list, not the order the items had in the draft.
    EXPECT_EQ(project->ChildIds("trash"), (std::vector<std::string>{"c", "orphan", "linked"}));
    EXPECT_TRUE(data->IsItemIdIgnored("c"));
    EXPECT_TRUE(data->IsItemIdIgnored("orphan"));
    EXPECT_EQ(LinkOf("orphan"), nullptr);
    EXPECT_NE(LinkOf("linked"), nullptr);
    EXPECT_FALSE(data->IsItemIdIgnored("linked"));
    // One undo has to restore three things: the places in the draft, the ignored marks and the
    // link of "orphan".
    document->Undo();
    EXPECT_EQ(project->ChildIds("draft"), start);
    EXPECT_FALSE(data->IsItemIdIgnored("c"));
    EXPECT_FALSE(data->IsItemIdIgnored("orphan"));
    EXPECT_NE(LinkOf("orphan"), nullptr);

    // Ids the project does not know change nothing.
    const int undoBefore = UndoCount();
    document->SyncRenameItem("nothing", "X");
    // The target "draft" does exist, so it is the unknown item id alone that makes this do
    // nothing.
    document->MoveSyncItems("nothing", "draft", 0);
    document->SyncMoveItemsToTrash("nothing");
    EXPECT_EQ(UndoCount(), undoBefore);
}

// Attach is left out on purpose, so these calls run with no project behind them.
TEST_F(SyncItemsTest, WithoutAProjectNoItemActionReadsOrChangesAnything)
{
    ZLEvent* event = Event("Alone");
    // The saved text would show a change that bypassed undo, and the undo count would show an
    // empty step, so both are compared. The event is made first and so belongs to both baselines.
    const std::string saved = SavedJson(*document);
    const int undoBefore = UndoCount();
    document->CreateSyncItemsForEvents(event->GetId().ToString(), "draft", 0);
    document->CreateItemsInInboxForEvents(event->GetId().ToString());
    document->CreateEventsFromSyncItems("1", "5", "");
    document->SyncCreateNewItem("New", "draft");
    document->SyncCreateNewFolder("Folder", "draft");
    document->SyncRenameItem("1", "Renamed");
    document->MoveSyncItems("1", "draft", 0);
    document->SyncMoveItemsToTrash("1");
    document->ChooseProjectValuesForSyncItems("1");
    document->ChooseTimelineValuesForSyncItems("1");
    document->UpdateSyncItems({"1"});
    document->SyncUpdateAll();
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(SavedJson(*document), saved);
}

}
