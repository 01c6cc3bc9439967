// Writing the winning values of a link into the event, the item and the link, each write
// undone as part of the user's one step.
#include "Shared/Sync/SyncDocumentFixture.h"

#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"

namespace {

using FMLibrary::Guid;
using ZellTest::FakeSyncItem;
using ZellTest::SyncDocumentTest;

class SyncValuesTest : public SyncDocumentTest {
protected:
    std::vector<std::string> Tags(ZLEvent* event) const { return event->GetTags(); }

    std::vector<std::string> RoleNames(ZLEvent* event, const char* roleId) const
    {
        std::vector<std::string> names;
        ZLRole* role = document->GetMetaTemplate()->FindRoleById(Guid(roleId));
        for (ZLRelationship* relationship : event->GetRelationshipsForRole(role))
            names.push_back(relationship->GetEntity()->GetName());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string StartText(ZLEvent* event) const
    {
        return manager->GetEventValueText(event, StartKey(), 1, false, 0);
    }
};

TEST(SyncMergeTest, ListsMergeByWhatEachSideAddedAndRemovedIgnoringCase)
{
    struct Case {
        const char* last;
        const char* event;
        const char* item;
        const char* merged;
    };
    const Case cases[] = {
        {"a\nb", "a\nb\nc", "b", "b\nc"},
        {"Alice", "alice", "Alice", "Alice"},
        // Both sides add the same line: it comes once, in the event's spelling.
        {"a", "a\nX", "a\nx", "a\nX"},
        // Added on one side, removed on the other.
        {"a\nb", "b", "a\nb\nc", "b\nc"},
        {"", "a\r\nb", "c", "a\nb\nc"},
        {"a\nb", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZLSyncManager::MergeListValues(c.last, c.event, c.item), c.merged)
            << c.last << " | " << c.event << " | " << c.item;
    }
}

TEST_F(SyncValuesTest, SyncAllWritesMergedTagsAndOneSidedChangesAndOneUndoTakesAllBack)
{
    Attach({{"Keywords", "tags"}, {"Title", "title"}, {"Notes", kNotesId}});
    ZLEvent* event = Event("Renamed scene");
    document->SetEventsTags(event->GetId().ToString(), {"a", "b", "c"});
    document->SetEventsValueFromText(event->GetId().ToString(), "old", kNotesId);
    FakeSyncItem* item = Linked("1", event, {{"Keywords", "a\nb"}, {"Title", "Scene"}, {"Notes", "old"}});
    item->SetProperty("Keywords", "b");
    item->SetProperty("Title", "Scene");
    item->SetProperty("Notes", "new notes");
    Recompute();
    ASSERT_EQ(item->GetStatus().status, 5);
    const std::string savedBefore = SavedJson(*document);
    const int undoBefore = UndoCount();

    document->SyncUpdateAll();
    EXPECT_EQ(Tags(event), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(item->GetPropertyValue("Keywords"), "b\nc");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Keywords"), "b\nc");
    EXPECT_EQ(item->GetTitle(), "Renamed scene");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Title"), "Renamed scene");
    EXPECT_EQ(manager->GetEventValueText(event, kNotesId, 0, false, 0), "new notes");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Notes"), "new notes");
    EXPECT_EQ(item->GetStatus().status, 7);
    EXPECT_EQ(UndoCount(), undoBefore + 1);

    document->Undo();
    EXPECT_EQ(Tags(event), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(item->GetPropertyValue("Keywords"), "b");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Keywords"), "a\nb");
    EXPECT_EQ(item->GetTitle(), "Scene");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Notes"), "old");
    // The undo had every status recomputed at its end.
    EXPECT_EQ(item->GetStatus().status, 5);
    EXPECT_EQ(SavedJson(*document), savedBefore);

    document->Redo();
    EXPECT_EQ(item->GetPropertyValue("Keywords"), "b\nc");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Title"), "Renamed scene");
}

TEST_F(SyncValuesTest, UndoGivesBackTheStoredValuesExactlyBlanksAndAbsenceIncluded)
{
    Attach({{"Title", "title"}, {"Notes", kNotesId}});
    ZLEvent* event = Event("Renamed");
    // A last title with a line break after it, and no last value at all for the notes.
    FakeSyncItem* item = Linked("1", event, {{"Title", "Scene\n"}});
    item->SetProperty("Title", "Scene\n");
    item->SetProperty("Notes", " old \n");
    Recompute();
    const std::string savedBefore = SavedJson(*document);
    const auto propertiesBefore = item->GetProperties();

    document->ChooseTimelineValuesForSyncItems("1");
    EXPECT_EQ(item->GetTitle(), "Renamed");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Title"), "Renamed");
    EXPECT_EQ(LinkOf("1")->GetSyncValues().count("Notes"), 1u);

    document->Undo();
    EXPECT_EQ(SavedJson(*document), savedBefore);
    EXPECT_EQ(LinkOf("1")->GetSyncValues().count("Notes"), 0u);
    EXPECT_EQ(item->GetProperties(), propertiesBefore);
    document->Redo();
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Title"), "Renamed");
    document->Undo();
    EXPECT_EQ(SavedJson(*document), savedBefore);
}

TEST_F(SyncValuesTest, TakingOneSideWritesEveryMappedFieldAsOneUndoStep)
{
    struct Case {
        bool keepTimeline;
        const char* eventTitle;
        const char* itemTitle;
        const char* linkTitle;
    };
    const Case cases[] = {
        {true, "Opening", "Opening", "Opening"},
        {false, "Chapter 1", "Chapter 1", "Chapter 1"},
    };
    Attach({{"Title", "title"}});
    for (const Case& c : cases) {
        ZLEvent* event = Event("Opening");
        const std::string itemId = c.keepTimeline ? "timeline" : "project";
        FakeSyncItem* item = Linked(itemId, event, {{"Title", "Draft title"}});
        item->SetProperty("Title", "Chapter 1");
        Recompute();
        const int undoBefore = UndoCount();
        if (c.keepTimeline)
            document->ChooseTimelineValuesForSyncItems(itemId);
        else
            document->ChooseProjectValuesForSyncItems(itemId);
        EXPECT_EQ(event->GetTitle(), c.eventTitle) << itemId;
        EXPECT_EQ(item->GetTitle(), c.itemTitle) << itemId;
        EXPECT_EQ(LinkOf(itemId)->GetSyncValue("Title"), c.linkTitle) << itemId;
        EXPECT_EQ(item->GetStatus().status, 7) << itemId;
        EXPECT_EQ(UndoCount(), undoBefore + 1) << itemId;

        document->Undo();
        EXPECT_EQ(event->GetTitle(), "Opening") << itemId;
        EXPECT_EQ(item->GetTitle(), "Chapter 1") << itemId;
        EXPECT_EQ(LinkOf(itemId)->GetSyncValue("Title"), "Draft title") << itemId;
    }
    // An id without a link, or with no project open, changes nothing.
    const int undoBefore = UndoCount();
    document->ChooseProjectValuesForSyncItems("missing,,also missing");
    EXPECT_EQ(UndoCount(), undoBefore);
}

TEST_F(SyncValuesTest, AnItemDateThatDoesNotReadLosesToTheEventsDate)
{
    struct Case {
        const char* itemDate;
        ZLSyncResolution resolution;
        bool eventMoves;
    };
    const Case cases[] = {
        {"1999-03-04", 2, true},
        {"1999-03-04", 3, false},
        {"not a date", 2, false},
        {"not a date", 0, false},
    };
    Attach({{"Date", StartKey()}}, {{"Date", 1}});
    int number = 0;
    for (const Case& c : cases) {
        ZLEvent* event = Event("Dated", 86400 * 365);
        const std::string eventDate = StartText(event);
        const std::string itemId = "dated-" + std::to_string(++number);
        FakeSyncItem* item = Linked(itemId, event, {{"Date", eventDate}});
        item->SetProperty("Date", c.itemDate);
        item->GetStatus().fields[kDateId].resolution = c.resolution;
        {
            auto group = document->OpenEventGroup();
            manager->WriteValues(event, item, LinkOf(itemId));
        }
        const std::string expected = c.eventMoves ? std::string(c.itemDate) : eventDate;
        EXPECT_EQ(StartText(event), expected) << c.itemDate << " " << c.resolution;
        if (c.resolution == 3 || std::string(c.itemDate) == "not a date") {
            EXPECT_EQ(item->GetPropertyValue("Date"), eventDate) << c.itemDate << " " << c.resolution;
        }
        EXPECT_EQ(LinkOf(itemId)->GetSyncValue("Date"), expected) << c.itemDate << " " << c.resolution;
    }
}

TEST(SyncWriteBackTest, TheItemTakesTheEventsFormOnlyOfItsOwnValue)
{
    struct Case {
        ZLSyncFieldKind kind;
        const char* item;
        const char* event;
        bool taken;
    };
    const Case cases[] = {
        // The same value in the event's form.
        {4, "1.50", "1.5", true},
        {4, "+2", "2.000", true},
        {5, "yes", "Yes", true},
        {5, "OFF", "No", true},
        {10, "b\nA", "a\nB", true},
        {1, "blue", "Blue", true},
        {2, "1999-3-4", "1999-03-04", true},
        {3, "not a date", "12", true},
        // What the event made of a value it cannot hold, or of none.
        {4, "1.50", "1.6", false},
        {4, "1.5 kg", "1.5", false},
        {5, "Raefe", "No", false},
        {5, "", "No", false},
        {1, "", "Red", false},
        {8, "Ann\nParis", "Ann", false},
        {0, "Scene", "scene", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZLSyncManager::IsEventFormOfItemValue(c.kind, c.item, c.event), c.taken)
            << c.kind << " " << c.item << " -> " << c.event;
    }
}

TEST_F(SyncValuesTest, AnItemTextTheEventCannotHoldStaysInTheItemAsAConflict)
{
    // The built-in template's yes/no property "Complete".
    const std::string complete = "B496E829-6C14-4E85-A506-76A442F19708";
    struct Case {
        const char* itemValue;
        const char* itemAfter;
        ZLSyncStatus status;
    };
    const Case cases[] = {
        {"Raefe", "Raefe", 6},
        {"yes", "Yes", 7},
    };
    Attach({{"Title", "title"}, {"Participant", complete}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.itemValue);
        const std::string id = std::string("item-") + c.itemValue;
        project->AddItem(id, c.itemValue, "draft")->SetProperty("Participant", c.itemValue);

        // An event made from the item, then every way of taking the item's side.
        document->CreateEventsFromSyncItems(id, "5", "");
        ASSERT_NE(LinkOf(id), nullptr);
        ZLSyncItem* item = project->FindItem(id);
        document->SyncUpdateAll();
        document->ChooseProjectValuesForSyncItems(id);
        document->SyncUpdateAll();
        EXPECT_EQ(item->GetPropertyValue("Participant"), c.itemAfter);
        EXPECT_EQ(item->GetStatus().status, c.status);
        EXPECT_EQ(item->GetStatus().fields[complete].status, c.status);
        EXPECT_EQ(LinkOf(id)->GetSyncValue("Participant"), c.status == 6 ? "" : c.itemAfter)
            << "the link claims only what both sides hold";
    }

    // A text typed into an item synced before is no yes or no either.
    ZLEvent* event = Event("Synced");
    document->SetEventsValueFromText(event->GetId().ToString(), "No", complete);
    FakeSyncItem* synced = Linked("synced", event, {{"Title", "synced"}, {"Participant", "No"}});
    synced->SetProperty("Participant", "Raefe");
    Recompute();
    EXPECT_EQ(synced->GetStatus().status, 6);
    document->SyncUpdateAll();
    EXPECT_EQ(synced->GetPropertyValue("Participant"), "Raefe");
    EXPECT_EQ(LinkOf("synced")->GetSyncValue("Participant"), "No");
}

TEST_F(SyncValuesTest, AnItemWithoutALabelIsLeftWithoutOne)
{
    Attach({{"Title", "title"}, {"Label", "color"}});
    ZLEvent* blue = Event("Blue one");
    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(blue, "color", "Blue");
    }
    // Made into an event, and synced before with a label the user has removed since.
    project->AddItem("bare", "Bare", "draft");
    Linked("removed", blue, {{"Title", "removed"}, {"Label", "Blue"}})->SetProperty("Title", "removed");
    document->CreateEventsFromSyncItems("bare", "5", "");
    Recompute();
    document->SyncUpdateAll();
    document->ChooseProjectValuesForSyncItems("bare,removed");
    for (const char* id : {"bare", "removed"}) {
        SCOPED_TRACE(id);
        ZLSyncItem* item = project->FindItem(id);
        EXPECT_EQ(item->GetPropertyValue("Label"), "");
        EXPECT_EQ(item->GetStatus().status, 7);
    }
    EXPECT_EQ(blue->GetColor()->GetName(), "Blue");

    // An item made from an event takes the event's colour as its label.
    document->CreateSyncItemsForEvents(blue->GetId().ToString(), "draft", -1);
    EXPECT_EQ(project->FindItem(LinkOf(project->ChildIds("draft").back())->GetItemId())->GetPropertyValue("Label"),
              "Blue");
}

TEST_F(SyncValuesTest, EventWritesAddMissingColoursAndEntitiesOfTheRole)
{
    Attach({{"Label", "color"}, {"Cast", kParticipantId}});
    ZLTimeline* timeline = document->GetTimeline();
    ZLEvent* event = Event("Meeting");
    const std::string eventId = event->GetId().ToString();
    const std::string personType = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
    const std::string placeType = "3975A244-F199-4179-8361-DCF782167C1D";
    document->AddEntityForType("Bob", personType, false, "", "", "", false, "");
    document->AddEntityForType("Paris", placeType, false, "", "", "", false, "");
    document->AddRelationshipToEntity(eventId, timeline->FindEntityByName("Bob")->GetId().ToString(), kParticipantId,
                                      1);
    ASSERT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Bob"}));

    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(event, "color", "Plum");
        manager->SetEventValue(event, kParticipantId, "Ann\nParis\nZed");
    }
    ASSERT_NE(document->GetMetaTemplate()->FindColorByName("Plum"), nullptr);
    EXPECT_EQ(event->GetColor(), document->GetMetaTemplate()->FindColorByName("Plum"));
    // Bob is no longer listed, Paris is a place, Ann and Zed are made as persons.
    EXPECT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Ann", "Zed"}));
    EXPECT_EQ(timeline->FindEntityByName("Zed")->GetEntityType()->GetId().ToString(), personType);

    // Keys match exactly: a differently written word is no field of the event.
    const std::string before = SavedJson(*document);
    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(event, "Title", "Not a title");
        manager->SetEventValue(event, "color", "");
        manager->SetEventValue(event, "Start_" + Guid::NewGuid().ToString(), "2000");
    }
    EXPECT_EQ(event->GetTitle(), "Meeting");
    EXPECT_EQ(SavedJson(*document), before);
}

TEST_F(SyncValuesTest, SyncAllKeepsLinksToMissingItemsAndRemovesThoseOfDeletedEventsUndoably)
{
    Attach({{"Title", "title"}});
    ZLEvent* kept = Event("Kept");
    ZLEvent* deleted = Event("Deleted");
    Linked("gone-event", deleted, {{"Title", "Deleted"}})->SetProperty("Title", "Deleted");
    data->AddLink("no-such-item", kept->GetId());
    {
        auto group = document->OpenEventGroup();
        document->GetTimeline()->DeleteEvent(deleted->GetId());
    }
    Recompute();
    const int undoBefore = UndoCount();

    document->SyncUpdateAll();
    EXPECT_NE(LinkOf("no-such-item"), nullptr);
    EXPECT_EQ(LinkOf("gone-event"), nullptr);
    EXPECT_EQ(UndoCount(), undoBefore + 1);

    document->Undo();
    ASSERT_NE(LinkOf("gone-event"), nullptr);
    EXPECT_NE(LinkOf("no-such-item"), nullptr);
}

}
