// Writing the winning values of a link into the event, the item and the link, each write
// undone as part of the user's one step.
#include "Shared/Sync/SyncDocumentFixture.h"

#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"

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

    // The built-in template's entity types of persons and places, the role of places and the
    // role of one arc per event.
    static constexpr const char* kPersonType = "6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF";
    static constexpr const char* kPlaceType = "3975A244-F199-4179-8361-DCF782167C1D";
    static constexpr const char* kPlaceRoleId = "AC7F1F36-1417-4010-BBC8-B2CD81AEC94B";
    static constexpr const char* kArcId = "EF87D9B5-F0B8-49D1-8E06-0241822F6E64";
    // The Person type's second role.
    static constexpr const char* kObserverId = "20CDEE90-ADF2-44DF-8CF7-9482B606A797";

    // The entity made, as the user makes one in the entity manager.
    ZLEntity* AddEntity(const std::string& name, const char* entityType)
    {
        document->AddEntityForType(name, entityType, false, "", "", "", false, "");
        return document->GetTimeline()->FindEntityByName(name);
    }

    ZLEntityType* RoleType(const char* roleId) const
    {
        return document->GetMetaTemplate()->FindRoleById(Guid(roleId))->GetType();
    }

    static std::vector<std::string> SortedLines(const std::string& text)
    {
        std::vector<std::string> lines = FMLibrary::SplitLines(text);
        std::sort(lines.begin(), lines.end());
        return lines;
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
        {"Zoë\nÅsa", "ZOË\nåsa", "zoë\nÅSA\nÉlise", "Zoë\nÅsa\nÉlise"},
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

TEST_F(SyncValuesTest, AnItemDateThatDoesNotReadIsLeftAsItIsWhateverTheResolution)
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
    // A year the date field holds: its text of year 2, "0002-01-01", reads back as another date.
    const std::int64_t dated = document->GetMetaTemplate()->GetFirstRangeProperty()->ParsePosition("1900")->GetValue();
    int number = 0;
    for (const Case& c : cases) {
        ZLEvent* event = Event("Dated", dated);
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
        const std::string itemAfter = c.resolution == 3 ? eventDate : std::string(c.itemDate);
        EXPECT_EQ(item->GetPropertyValue("Date"), itemAfter) << c.itemDate << " " << c.resolution;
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
        // What the event made of a value it cannot hold, or of none.
        {4, "1.50", "1.6", false},
        {4, "1.5 kg", "1.5", false},
        {5, "Raefe", "No", false},
        {5, "", "No", false},
        {1, "", "Red", false},
        {8, "Ann\nParis", "Ann", false},
        {0, "Scene", "scene", false},
        // A date keeps the item's own text, and one that does not read is no date at all.
        {2, "1999-3-4", "1999-03-04", false},
        {3, "not a date", "12", false},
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

TEST_F(SyncValuesTest, AnUnlabelledItemFollowsLaterChangesOfEitherSide)
{
    Attach({{"Title", "title"}, {"Label", "color"}});
    project->AddItem("coloured", "Coloured", "draft");
    project->AddItem("labelled", "Labelled", "draft");
    document->CreateEventsFromSyncItems("coloured,labelled", "5", "");
    document->SyncUpdateAll();
    ZLSyncItem* coloured = project->FindItem("coloured");
    ZLSyncItem* labelled = project->FindItem("labelled");
    ASSERT_EQ(coloured->GetStatus().status, 7);
    ASSERT_EQ(labelled->GetStatus().status, 7);

    // The user colours one event in the timeline, and labels and renames the other item.
    ZLEvent* colouredEvent = document->GetTimeline()->GetEvent(LinkOf("coloured")->GetEventId());
    ZLEvent* labelledEvent = document->GetTimeline()->GetEvent(LinkOf("labelled")->GetEventId());
    document->SetEventsColor(colouredEvent->GetId().ToString(), "darkBlue");
    labelled->SetProperty("Label", "Plum");
    labelled->SetTitle("Labelled, renamed");
    Recompute();
    EXPECT_EQ(coloured->GetStatus().fields["color"].status, 3);
    EXPECT_EQ(labelled->GetStatus().status, 4) << "no conflict holds the new title back";

    document->SyncUpdateAll();
    EXPECT_EQ(coloured->GetPropertyValue("Label"), "darkBlue");
    EXPECT_EQ(LinkOf("coloured")->GetSyncValue("Label"), "darkBlue");
    EXPECT_EQ(labelledEvent->GetTitle(), "Labelled, renamed");
    EXPECT_EQ(labelledEvent->GetColor()->GetName(), "Plum");
    EXPECT_EQ(labelled->GetPropertyValue("Label"), "Plum");
    for (ZLSyncItem* item : {coloured, labelled})
        EXPECT_EQ(item->GetStatus().status, 7) << item->GetId();
}

// One rule for every kind of field: an item value that is empty when the pair is resolved
// toward the item stays empty, the event keeps its value and the link records it; from then
// on a change on either side flows to the other, and changes on both are compared.
TEST_F(SyncValuesTest, AnEmptyItemValueStaysEmptyAndLaterChangesFlowBothWays)
{
    const std::string complete = "B496E829-6C14-4E85-A506-76A442F19708";
    const std::string arc = "EF87D9B5-F0B8-49D1-8E06-0241822F6E64";
    const std::string count = "0C1D2E3F-4A5B-4C6D-8E7F-8091A2B3C4D5";
    const std::string grade = "1D2E3F4A-5B6C-4D7E-8F90-91A2B3C4D5E6";
    struct Case {
        const char* field;
        std::string key;
        int fieldType;
        const char* initial;  // the event's value when the pair is resolved
        const char* eventEdit;
        const char* itemEdit;
        const char* bothEvent;
        const char* bothItem;
        ZLSyncStatus bothStatus;
    };
    const Case cases[] = {
        {"Label", "color", 0, "midBlue", "apple", "Plum", "grey", "Teal", 6},
        {"Done", complete, 2, "Yes", "No", "Yes", "No", "Raefe", 6},
        {"Count", count, 0, "3", "4", "5", "6", "7", 6},
        {"Grade", grade, 0, "High", "Low", "Mid", "Top", "Bottom", 6},
        {"Notes", kNotesId, 0, "Old notes", "New notes", "Item notes", "Event's", "Item's", 6},
        {"Cast", kParticipantId, 0, "Ann", "Ann\nBob", "Cy", "Dee", "Eve", 5},
        {"Arc", arc, 0, "Rise", "Fall", "Return", "Climax", "Coda", 6},
        {"Keywords", "tags", 0, "a", "a\nb", "c", "d", "e", 5},
    };
    for (const bool byResolution : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.field) + (byResolution ? " kept by resolution" : " from the project's values"));
            document = NewDocument();
            manager = document->GetSyncManager();
            {
                auto group = document->OpenEventGroup();
                const std::tuple<std::string, const char*, const char*> added[] = {{count, "Count", "number"},
                                                                                   {grade, "Grade", "list"}};
                for (const auto& [id, name, type] : added) {
                    document->GetMetaTemplate()->AddProperty(ZLProperty_Auto::Create(
                        false, false, false, 0, Guid(id), name, ZLPropertyTypes.at(type), "default", "tag", {}));
                }
            }
            Attach({{c.field, c.key}}, {{c.field, c.fieldType}});
            ZLEvent* event = Event("Scene");
            const auto eventText = [&] { return manager->GetEventValueText(event, c.key, c.fieldType, false, 0); };
            const auto setEvent = [&](const char* value) {
                auto group = document->OpenEventGroup();
                manager->SetEventValue(event, c.key, value);
            };
            setEvent(c.initial);
            const std::string initial = eventText();
            ASSERT_FALSE(initial.empty());
            ZLSyncItem* item = Linked("1", event);
            Recompute();
            if (byResolution) {
                document->ChooseResolution("1", c.key, "keepItem");
                document->UpdateSyncItems({"1"});
            } else {
                document->ChooseProjectValuesForSyncItems("1");
            }
            EXPECT_EQ(item->GetPropertyValue(c.field), "");
            EXPECT_EQ(eventText(), initial);
            EXPECT_EQ(LinkOf("1")->GetSyncValue(c.field), initial);
            Recompute();
            EXPECT_EQ(item->GetStatus().fields[c.key].status, 7);

            // A change in the timeline reaches the empty item.
            setEvent(c.eventEdit);
            Recompute();
            EXPECT_EQ(item->GetStatus().fields[c.key].status, 3);
            document->SyncUpdateAll();
            EXPECT_EQ(item->GetPropertyValue(c.field), eventText());
            EXPECT_EQ(item->GetStatus().fields[c.key].status, 7);

            // A change in the project reaches the event.
            item->SetProperty(c.field, c.itemEdit);
            Recompute();
            EXPECT_EQ(item->GetStatus().fields[c.key].status, 4);
            document->SyncUpdateAll();
            EXPECT_EQ(eventText(), c.itemEdit);
            EXPECT_EQ(item->GetStatus().fields[c.key].status, 7);

            // Changes on both sides.
            setEvent(c.bothEvent);
            item->SetProperty(c.field, c.bothItem);
            Recompute();
            EXPECT_EQ(item->GetStatus().fields[c.key].status, c.bothStatus);
        }
    }
}

// Dates follow the same rule: an item date that does not read is the user's and stays as a
// conflict, an empty one stays empty, and the project keeps every text byte for byte unless
// the user has the event's date written into it.
TEST_F(SyncValuesTest, ItemDatesTheEventCannotReadOrNoneAreLeftAsTheUserWroteThem)
{
    struct Case {
        const char* created;  // the item's text when its event is made from it
        ZLSyncStatus createdStatus;
        const char* edited;     // what the user then types into the item
        const char* eventMove;  // or the date the user moves the event to
        const char* itemAfter;  // null: the edited text
        const char* eventAfter; // null: where the event was made
        ZLSyncStatus editedStatus;
        const char* reason = ""; // the date row's, while it is a conflict
    };
    const Case cases[] = {
        {"", 7, "", nullptr, nullptr, nullptr, 7},
        {"", 7, "1851-05-06", nullptr, nullptr, "1851-05-06", 7},
        {"", 7, "ongoing", nullptr, nullptr, nullptr, 6, "\"ongoing\" is no date"},
        {"", 7, "", "1860-01-02", "1860-01-02", "1860-01-02", 7},
        {"TBD", 6, "TBD", nullptr, nullptr, nullptr, 6, "\"TBD\" is no date"},
        // Words around the year: not all of it is a date, so it is the user's text as well.
        {"Spring 1850", 6, "Spring 1850", nullptr, nullptr, nullptr, 6, "\"Spring 1850\" is not all a date"},
        {"1850-03-04", 7, "1850-03-04", nullptr, nullptr, "1850-03-04", 7},
        {"1850-03-04", 7, "", nullptr, nullptr, "1850-03-04", 7},
        {"1850-03-04", 7, "1852-01-02", nullptr, nullptr, "1852-01-02", 7},
    };
    Attach({{"Date", StartKey()}}, {{"Date", 1}});
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.created + "\" then \"" + c.edited + "\"");
        const std::string id = "dated-" + std::to_string(++number);
        project->AddItem(id, id, "draft")->SetProperty("Date", c.created);
        // In a year the date field holds: year 5's "0005-01-01" reads back as another day.
        document->CreateEventsFromSyncItems(id, "1800", "");
        ASSERT_NE(LinkOf(id), nullptr);
        ZLSyncItem* item = project->FindItem(id);
        ZLEvent* event = document->GetTimeline()->GetEvent(LinkOf(id)->GetEventId());
        const std::string placed = StartText(event);
        for (int sync = 0; sync < 2; ++sync)
            document->SyncUpdateAll();
        EXPECT_EQ(item->GetPropertyValue("Date"), c.created);
        EXPECT_EQ(item->GetStatus().status, c.createdStatus);
        EXPECT_EQ(item->GetStatus().fields[kDateId].reason, c.createdStatus == 6 ? c.reason : "");

        item->SetProperty("Date", c.edited);
        if (c.eventMove)
            document->SetEventsStartFromText(event->GetId().ToString(), c.eventMove, kDateId);
        for (int sync = 0; sync < 2; ++sync)
            document->SyncUpdateAll();
        EXPECT_EQ(item->GetPropertyValue("Date"), c.itemAfter ? c.itemAfter : c.edited);
        EXPECT_EQ(StartText(event), c.eventAfter ? c.eventAfter : placed);
        EXPECT_EQ(item->GetStatus().status, c.editedStatus);
        EXPECT_EQ(item->GetStatus().fields[kDateId].reason, c.editedStatus == 6 ? c.reason : "");
    }
}

TEST_F(SyncValuesTest, AValueEmptiedInTheItemEmptiesTheEventOrIsMarkedAndOneUndoTakesItBack)
{
    Attach({{"Notes", kNotesId}, {"Label", "color"}});
    ZLEvent* event = Event("Scene");
    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(event, kNotesId, "Old notes");
        manager->SetEventValue(event, "color", "midBlue");
    }
    FakeSyncItem* item = Linked("1", event, {{"Notes", "Old notes"}, {"Label", "midBlue"}});
    Recompute();
    ASSERT_EQ(item->GetStatus().status, 4);
    const std::string savedBefore = SavedJson(*document);
    const int undoBefore = UndoCount();

    document->SyncUpdateAll();
    EXPECT_EQ(manager->GetEventValueText(event, kNotesId, 0, false, 0), "");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Notes"), "");
    // An event always has a colour: it keeps its own, and the empty label is marked as left so.
    EXPECT_EQ(event->GetColor()->GetName(), "midBlue");
    EXPECT_EQ(LinkOf("1")->GetSyncValue("Label"), "midBlue");
    EXPECT_TRUE(LinkOf("1")->IsItemLeftEmpty("Label"));
    EXPECT_FALSE(LinkOf("1")->IsItemLeftEmpty("Notes"));
    EXPECT_NE(SavedJson(*document).find("\"itemLeftEmpty\""), std::string::npos);
    EXPECT_EQ(item->GetStatus().status, 7);
    EXPECT_EQ(UndoCount(), undoBefore + 1);

    document->Undo();
    EXPECT_EQ(SavedJson(*document), savedBefore);
    EXPECT_EQ(item->GetStatus().status, 4);
    document->Redo();
    EXPECT_TRUE(LinkOf("1")->IsItemLeftEmpty("Label"));
    EXPECT_EQ(manager->GetEventValueText(event, kNotesId, 0, false, 0), "");
}

// The item's start and end go into the event together or not at all: a pair that ends before
// it starts is the user's, stays a conflict at every sync, and moves nothing.
TEST_F(SyncValuesTest, AnItemDatePairIsWrittenWholeOrNotAtAll)
{
    struct Case {
        const char* start;  // the item's new texts; null keeps the synced one
        const char* end;
        ZLSyncStatus status;
        const char* eventStart;  // where the event is after two syncs; null: where it was
        const char* eventEnd;
    };
    const Case cases[] = {
        {"1850-03-20", nullptr, 6, nullptr, nullptr},
        {nullptr, "1850-03-01", 6, nullptr, nullptr},
        {"1850-04-01", "1850-04-05", 7, "1850-04-01", "1850-04-05"},
        {nullptr, "1850-03-12", 7, nullptr, "1850-03-12"},
    };
    Attach({{"Start", StartKey()}, {"End", EndKey()}}, {{"Start", 1}, {"End", 1}});
    const auto text = [&](ZLEvent* event, const std::string& key) {
        return manager->GetEventValueText(event, key, 1, false, 0);
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start ? c.start : "-") + " " + (c.end ? c.end : "-"));
        ZLEvent* event = Event("Span");
        const std::string id = event->GetId().ToString();
        document->SetEventsStartFromText(id, "1850-03-04", kDateId);
        document->SetEventsEndFromText(id, "1850-03-10", kDateId);
        const std::string start = text(event, StartKey()), end = text(event, EndKey());
        ASSERT_EQ(start, "1850-03-04");
        ASSERT_EQ(end, "1850-03-10");
        const std::string itemId = "span-" + std::to_string(++number);
        FakeSyncItem* item = Linked(itemId, event, {{"Start", start}, {"End", end}});
        item->SetProperty("Start", c.start ? c.start : start);
        item->SetProperty("End", c.end ? c.end : end);
        const auto itemBefore = item->GetProperties();
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            Recompute();
            document->SyncUpdateAll();
            EXPECT_EQ(text(event, StartKey()), c.eventStart ? c.eventStart : start);
            EXPECT_EQ(text(event, EndKey()), c.eventEnd ? c.eventEnd : end);
            EXPECT_EQ(item->GetProperties(), itemBefore);
            EXPECT_EQ(item->GetStatus().status, c.status);
            const bool written = c.status == 7;
            EXPECT_EQ(LinkOf(itemId)->GetSyncValue("Start"), written ? item->GetPropertyValue("Start") : start);
            EXPECT_EQ(LinkOf(itemId)->GetSyncValue("End"), written ? item->GetPropertyValue("End") : end);
        }
    }
}

// An event tagged x, y linked toward an item without keywords leaves the item empty, marked so,
// the link recording x, y. The first keywords the user then gives the item are additions: the
// event keeps its own and gains them, never loses x and y; with the event's list changed too,
// the two changes merge with nothing taken from the item's side. The same for a role's names.
TEST_F(SyncValuesTest, AListLeftEmptyTowardTheItemGainsWhatTheUserAdds)
{
    struct Case {
        const char* field;
        std::string key;
        const char* eventEdit; // null: the event's list stays x, y
        ZLSyncStatus status;
        const char* merged;
    };
    const Case cases[] = {
        {"Keywords", "tags", nullptr, 4, "x\ny\nalpha"},
        {"Keywords", "tags", "x\nz", 5, "x\nz\nalpha"},
        {"Cast", kParticipantId, nullptr, 4, "x\ny\nalpha"},
        {"Cast", kParticipantId, "x\nz", 5, "x\nz\nalpha"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.eventEdit ? " with the event's list changed" : ""));
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{c.field, c.key}});
        ZLEvent* event = Event("Scene");
        const auto setEvent = [&](const char* value) {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, c.key, value);
        };
        // A role lists its names in the event's order of relationships.
        const auto sortedLines = [](const std::string& text) {
            std::vector<std::string> lines = FMLibrary::SplitLines(text);
            std::sort(lines.begin(), lines.end());
            return lines;
        };
        setEvent("x\ny");
        FakeSyncItem* item = project->AddItem("1", "1", "draft");
        {
            auto group = document->OpenEventGroup();
            manager->LinkEventAndItem(event->GetId(), "1", true, true);
        }
        ASSERT_EQ(item->GetPropertyValue(c.field), "");
        ASSERT_TRUE(LinkOf("1")->IsItemLeftEmpty(c.field));
        ASSERT_EQ(sortedLines(LinkOf("1")->GetSyncValue(c.field)), sortedLines("x\ny"));

        if (c.eventEdit)
            setEvent(c.eventEdit);
        item->SetProperty(c.field, "alpha");
        Recompute();
        EXPECT_EQ(item->GetStatus().fields[c.key].status, c.status);
        EXPECT_EQ(item->GetStatus().fields[c.key].resolution, 1);
        document->SyncUpdateAll();
        const std::vector<std::string> merged = sortedLines(c.merged);
        EXPECT_EQ(sortedLines(manager->GetEventValueText(event, c.key, 0, false, 0)), merged);
        EXPECT_EQ(sortedLines(item->GetPropertyValue(c.field)), merged);
        EXPECT_EQ(sortedLines(LinkOf("1")->GetSyncValue(c.field)), merged);
        EXPECT_FALSE(LinkOf("1")->IsItemLeftEmpty(c.field));
        EXPECT_EQ(item->GetStatus().fields[c.key].status, 7);
    }
}

// A single value typed into an item left empty is the user's change: written into an unchanged
// event, a conflict with an event changed too, even when the user typed the event's old value.
TEST_F(SyncValuesTest, AValueTypedIntoAnItemLeftEmptyIsTheUsersChange)
{
    struct Case {
        const char* eventEdit; // null: the event keeps "Old notes"
        const char* typed;
        ZLSyncStatus status;
        const char* eventAfter;
    };
    const Case cases[] = {
        {nullptr, "Mine", 4, "Mine"},
        {"New notes", "Mine", 6, "New notes"},
        {"New notes", "Old notes", 6, "New notes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.eventEdit ? " with the event changed" : ""));
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Notes", kNotesId}});
        ZLEvent* event = Event("Scene");
        const auto setEvent = [&](const char* value) {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, kNotesId, value);
        };
        setEvent("Old notes");
        FakeSyncItem* item = project->AddItem("1", "1", "draft");
        {
            auto group = document->OpenEventGroup();
            manager->LinkEventAndItem(event->GetId(), "1", true, true);
        }
        ASSERT_TRUE(LinkOf("1")->IsItemLeftEmpty("Notes"));
        if (c.eventEdit)
            setEvent(c.eventEdit);
        item->SetProperty("Notes", c.typed);
        Recompute();
        EXPECT_EQ(item->GetStatus().fields[kNotesId].status, c.status);
        document->SyncUpdateAll();
        EXPECT_EQ(manager->GetEventValueText(event, kNotesId, 0, false, 0), c.eventAfter);
        EXPECT_EQ(item->GetPropertyValue("Notes"), c.typed);
        EXPECT_EQ(item->GetStatus().fields[kNotesId].status, c.status == 4 ? 7 : 6);
    }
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
    document->AddEntityForType("Carol", personType, false, "", "", "", false, "");
    document->AddEntityForType("Paris", placeType, false, "", "", "", false, "");
    ZLEntity* place = timeline->FindEntityByName("Paris");
    document->AddRelationshipToEntity(eventId, timeline->FindEntityByName("Bob")->GetId().ToString(), kParticipantId,
                                      1);
    document->AddRelationshipToEntity(eventId, place->GetId().ToString(), kPlaceRoleId, 1);
    ASSERT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Bob"}));
    const size_t entitiesBefore = timeline->GetEntities().size();

    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(event, "color", "Plum");
        manager->SetEventValue(event, kParticipantId, "Ann\nParis\nZed\ncarol");
    }
    ASSERT_NE(document->GetMetaTemplate()->FindColorByName("Plum"), nullptr);
    EXPECT_EQ(event->GetColor(), document->GetMetaTemplate()->FindColorByName("Plum"));
    // Bob is no longer listed; Ann, Zed and a person Paris are made, the place keeping its
    // role; "carol" is Carol.
    EXPECT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Ann", "Carol", "Paris", "Zed"}));
    EXPECT_EQ(timeline->FindEntityByName("Zed")->GetEntityType()->GetId().ToString(), personType);
    EXPECT_EQ(timeline->GetEntities().size(), entitiesBefore + 3);
    EXPECT_EQ(RoleNames(event, kPlaceRoleId), (std::vector<std::string>{"Paris"}));
    EXPECT_EQ(event->GetRelationship(place->GetId())->GetRole()->GetId().ToString(), kPlaceRoleId);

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

// "Victoria" is a place, related to the event Voyage, and no person or arc has the name. An
// item names her in a role of persons or of arcs, once made into an event and once typed into
// a linked item: the sync makes an entity of the role's type, as the import does, relates the
// event to it and leaves the place where it was. A second sync writes nothing, and an undo
// gives the timeline back.
TEST_F(SyncValuesTest, ANameOnlyAnotherTypeHasIsMadeInTheRolesTypeAndTheOtherKeepsItsRelationships)
{
    struct Case {
        const char* field;
        const char* role;
        bool madeIntoEvent;
    };
    const Case cases[] = {
        {"Cast", kParticipantId, true},
        {"Cast", kParticipantId, false},
        {"Arc", kArcId, true},
        {"Arc", kArcId, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.madeIntoEvent ? ", made into an event" : ", typed"));
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {c.field, c.role}});
        ZLEntity* place = AddEntity("Victoria", kPlaceType);
        ZLEvent* voyage = Event("Voyage");
        document->AddRelationshipToEntity(voyage->GetId().ToString(), place->GetId().ToString(), kPlaceRoleId, 1);
        ZLEvent* event = nullptr;
        std::string itemId;
        std::string before;
        if (c.madeIntoEvent) {
            itemId = "F";
            project->AddItem(itemId, "F", "draft")->SetProperty(c.field, "Victoria");
            document->CreateEventsFromSyncItems(itemId, "5", "");
            ASSERT_NE(LinkOf(itemId), nullptr);
            event = document->GetTimeline()->GetEvent(LinkOf(itemId)->GetEventId());
        } else {
            itemId = "1";
            event = Event("F");
            Linked(itemId, event, {{"Title", "F"}})->SetProperty(c.field, "Victoria");
            Recompute();
            before = SavedJson(*document);
            document->SyncUpdateAll();
        }
        ZLSyncItem* item = project->FindItem(itemId);
        const std::vector<ZLRelationship*> related =
            event->GetRelationshipsForRole(document->GetMetaTemplate()->FindRoleById(Guid(c.role)));
        ASSERT_EQ(related.size(), 1u);
        EXPECT_NE(related.front()->GetEntity(), place);
        EXPECT_EQ(related.front()->GetEntity()->GetName(), "Victoria");
        EXPECT_EQ(related.front()->GetEntity()->GetEntityType(), RoleType(c.role));
        EXPECT_EQ(RoleNames(voyage, kPlaceRoleId), (std::vector<std::string>{"Victoria"}));
        EXPECT_EQ(voyage->GetRelationship(place->GetId())->GetRole()->GetId().ToString(), kPlaceRoleId);
        EXPECT_EQ(item->GetPropertyValue(c.field), "Victoria");
        EXPECT_EQ(LinkOf(itemId)->GetSyncValue(c.field), "Victoria");
        EXPECT_EQ(item->GetStatus().fields[c.role].status, 7);
        EXPECT_EQ(item->GetStatus().status, 7);

        const std::string synced = SavedJson(*document);
        const int undoBefore = UndoCount();
        document->SyncUpdateAll();
        EXPECT_EQ(SavedJson(*document), synced) << "a second sync writes nothing";
        EXPECT_EQ(UndoCount(), undoBefore);
        if (!c.madeIntoEvent) {
            document->Undo();
            EXPECT_EQ(SavedJson(*document), before);
            EXPECT_EQ(RoleNames(voyage, kPlaceRoleId), (std::vector<std::string>{"Victoria"}));
        }
    }
}

// The event holds Alice, the item Bob and "Paris", a name only a place has. Each side the user
// takes, for the row or the whole item, is written as any names are: "Paris" made a person
// where the item's side reaches the event, and a second sync writes nothing.
TEST_F(SyncValuesTest, ChoosingASideOfANameOnlyAnotherTypeHasWritesItAsAnyName)
{
    struct Case {
        const char* choice;  // a resolution of the row, or the side taken for the whole item
        const char* itemAfter;
        const char* eventAfter;
    };
    const Case cases[] = {
        {"keepEvent", "Alice", "Alice"},
        {"timeline", "Alice", "Alice"},
        {"keepItem", "Bob\nParis", "Bob\nParis"},
        {"merged", "Bob\nParis\nAlice", "Alice\nBob\nParis"},
        {"project", "Bob\nParis", "Bob\nParis"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Cast", kParticipantId}});
        ZLEntity* place = AddEntity("Paris", kPlaceType);
        ZLEvent* event = Event("Scene");
        document->AddRelationshipToNewEntity(event->GetId().ToString(), "Alice", kParticipantId, 1);
        FakeSyncItem* item = Linked("1", event);
        item->SetProperty("Cast", "Bob\nParis");
        Recompute();
        ASSERT_EQ(item->GetStatus().fields[kParticipantId].status, 5);
        ASSERT_EQ(item->GetStatus().fields[kParticipantId].reason, "");

        const std::string choice = c.choice;
        if (choice == "timeline") {
            document->ChooseTimelineValuesForSyncItems("1");
        } else if (choice == "project") {
            document->ChooseProjectValuesForSyncItems("1");
        } else {
            document->ChooseResolution("1", kParticipantId, c.choice);
            document->SyncUpdateAll();
        }
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            const std::string saved = SavedJson(*document);
            EXPECT_EQ(item->GetPropertyValue("Cast"), c.itemAfter);
            EXPECT_EQ(RoleNames(event, kParticipantId), SortedLines(c.eventAfter));
            EXPECT_EQ(SortedLines(LinkOf("1")->GetSyncValue("Cast")), SortedLines(c.eventAfter));
            EXPECT_EQ(item->GetStatus().fields[kParticipantId].status, 7);
            EXPECT_EQ(event->GetRelationship(place->GetId()), nullptr);
            document->SyncUpdateAll();
            if (sync == 1)
                EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
        }
    }
}

// A link may record a name the event lacks while only a place has it: syncs that could not make
// it in the role's type recorded it all the same, and a user may also have removed it from the
// event. The sync cannot tell which: the item keeps "Paris", nothing is written either way, and
// the row says why, until the user takes a side.
TEST_F(SyncValuesTest, ANameTheLinkRecordsThatOnlyAnotherTypeHasIsAConflictUntilASideIsTaken)
{
    const std::string reason =
        "the event holds no Person \"Paris\" (only a Place of that name), though the last sync recorded one";
    for (const char* side : {"keepItem", "keepEvent"}) {
        SCOPED_TRACE(side);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Cast", kParticipantId}});
        AddEntity("Paris", kPlaceType);
        ZLEvent* event = Event("Scene");
        document->AddRelationshipToNewEntity(event->GetId().ToString(), "Alice", kParticipantId, 1);
        FakeSyncItem* item = Linked("1", event, {{"Cast", "Alice\nParis"}});
        item->SetProperty("Cast", "Alice\nParis");
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            Recompute();
            document->SyncUpdateAll();
            EXPECT_EQ(item->GetPropertyValue("Cast"), "Alice\nParis");
            EXPECT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Alice"}));
            EXPECT_EQ(item->GetStatus().fields[kParticipantId].status, 6);
            EXPECT_EQ(item->GetStatus().fields[kParticipantId].reason, reason);
        }
        document->ChooseResolution("1", kParticipantId, side);
        document->SyncUpdateAll();
        const bool keepItem = std::string(side) == "keepItem";
        EXPECT_EQ(item->GetPropertyValue("Cast"), keepItem ? "Alice\nParis" : "Alice");
        EXPECT_EQ(RoleNames(event, kParticipantId),
                  keepItem ? (std::vector<std::string>{"Alice", "Paris"}) : (std::vector<std::string>{"Alice"}));
        EXPECT_EQ(item->GetStatus().fields[kParticipantId].status, 7);
        const std::string saved = SavedJson(*document);
        document->SyncUpdateAll();
        EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
    }
}

// A name typed in another letter case is the role type's entity of that name, as the lists of
// names compare: the event relates Carol for "carol" and makes no second person, a one-entity
// role takes the arc Rise for "rise" and gives the item the arc's spelling, and a change of
// letter case alone is no change. The letter case folds as every such comparison of the
// project does, so the look-up and the comparison agree: "zoë" is Zoë, and whatever "ZOË" is
// to both, a second sync writes nothing.
TEST_F(SyncValuesTest, ANameInAnotherLetterCaseIsTheSameEntity)
{
    struct Case {
        const char* label;
        const char* field;
        const char* role;
        const char* eventHolds;  // the event's and the link's names before; the item's unless typed
        const char* typed;
        const char* eventAfter;
        const char* itemAfter;
        int newEntities;
    };
    const Case cases[] = {
        {"a person's name in lower case", "Cast", kParticipantId, "", "carol", "Carol", "carol", 0},
        {"the arc's name in lower case", "Arc", kArcId, "", "rise", "Rise", "Rise", 0},
        {"the case of a held name changed alone", "Cast", kParticipantId, "Carol", "CAROL", "Carol", "CAROL", 0},
        {"ASCII letters of a name in another case", "Cast", kParticipantId, "", "zoë", "Zoë", "zoë", 0},
        {"a held name in capitals outside ASCII", "Cast", kParticipantId, "Zoë", "ZOË", "Zoë", "ZOË", 0},
        {"a capital outside ASCII typed small", "Cast", kParticipantId, "", "élise", "Élise", "élise", 0},
        {"a name beside itself in another case", "Cast", kParticipantId, "Åsa", "Åsa\nåsa", "Åsa", "Åsa\nåsa", 0},
        {"a Greek name in capitals", "Cast", kParticipantId, "", "ΣΟΦΊΑ", "Σοφία", "ΣΟΦΊΑ", 0},
        {"a Cyrillic name in small letters", "Cast", kParticipantId, "", "ёлена", "Ёлена", "ёлена", 0},
        {"a name beside the one held", "Cast", kParticipantId, "Carol", "Carol\nrise", "Carol\nrise", "Carol\nrise",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {c.field, c.role}});
        AddEntity("Carol", kPersonType);
        AddEntity("Zoë", kPersonType);
        for (const char* name : {"Élise", "Åsa", "Σοφία", "Ёлена"})
            AddEntity(name, kPersonType);
        document->AddEntityForType("Rise", RoleType(kArcId)->GetId().ToString(), false, "", "", "", false, "");
        ZLEvent* event = Event("Scene");
        {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, c.role, c.eventHolds);
        }
        FakeSyncItem* item = Linked("1", event, {{"Title", "Scene"}, {c.field, c.eventHolds}});
        item->SetProperty("Title", "Scene");
        item->SetProperty(c.field, c.typed);
        const size_t entitiesBefore = document->GetTimeline()->GetEntities().size();
        Recompute();
        document->SyncUpdateAll();
        EXPECT_EQ(RoleNames(event, c.role), SortedLines(c.eventAfter));
        EXPECT_EQ(item->GetPropertyValue(c.field), c.itemAfter);
        EXPECT_EQ(document->GetTimeline()->GetEntities().size(), entitiesBefore + c.newEntities);
        EXPECT_EQ(item->GetStatus().status, 7);
        const std::string saved = SavedJson(*document);
        const auto properties = item->GetProperties();
        document->SyncUpdateAll();
        EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
        EXPECT_EQ(item->GetProperties(), properties);
    }
    // Whatever the comparison makes of "ZOË" beside "Zoë", the look-up makes the same.
    document = NewDocument();
    manager = document->GetSyncManager();
    Attach({{"Cast", kParticipantId}});
    AddEntity("Zoë", kPersonType);
    ZLEvent* event = Event("Scene");
    {
        auto group = document->OpenEventGroup();
        manager->SetEventValue(event, kParticipantId, "Zoë");
    }
    FakeSyncItem* item = Linked("1", event, {{"Cast", "Zoë"}});
    item->SetProperty("Cast", "ZOË");
    Recompute();
    document->SyncUpdateAll();
    const bool sameName = FMLibrary::EqualsIgnoreCase("ZOË", "Zoë");
    EXPECT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{sameName ? "Zoë" : "ZOË"}));
    EXPECT_EQ(item->GetStatus().status, 7);
    const std::string saved = SavedJson(*document);
    document->SyncUpdateAll();
    EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
}

// A rename may give a place and a person one name. Whichever of the two the timeline lists
// first, the role of persons relates the person and the role of places the place.
TEST_F(SyncValuesTest, ANameOfEntitiesOfTwoTypesIsTheOneOfTheRolesType)
{
    const std::pair<const char*, const char*> roles[] = {{kParticipantId, kPersonType}, {kPlaceRoleId, kPlaceType}};
    for (const auto& [role, entityType] : roles) {
        SCOPED_TRACE(role);
        document = NewDocument();
        manager = document->GetSyncManager();
        AddEntity("Paris", kPlaceType);
        ZLEntity* person = AddEntity("Paris (person)", kPersonType);
        document->SetEntityName(person->GetId().ToString(), "Paris");
        Attach({{"Title", "title"}, {"Cast", role}});
        project->AddItem("A", "A", "draft")->SetProperty("Cast", "Paris");
        document->CreateEventsFromSyncItems("A", "5", "");
        ASSERT_NE(LinkOf("A"), nullptr);
        ZLEvent* event = document->GetTimeline()->GetEvent(LinkOf("A")->GetEventId());
        document->SyncUpdateAll();

        const std::vector<ZLRelationship*> related =
            event->GetRelationshipsForRole(document->GetMetaTemplate()->FindRoleById(Guid(role)));
        ASSERT_EQ(related.size(), 1u);
        EXPECT_EQ(related.front()->GetEntity()->GetEntityType()->GetId().ToString(), entityType);
        EXPECT_EQ(LinkOf("A")->GetSyncValue("Cast"), "Paris");
        EXPECT_EQ(project->FindItem("A")->GetStatus().status, 7);
    }
}

// The event holds an entity in one role only: relating it in a second moves it there. Text
// fields "Participant" and "Observer" are mapped to the Person type's two roles. A name the
// item gives a role while the event holds it in another that keeps it, or that a role before
// it takes in the same sync, is a conflict that says why: written neither way, the event
// keeping its relationship, the item both fields as typed, the link only what the event holds.
// A person the user moves from one role to the other, on either side, moves in one sync.
TEST_F(SyncValuesTest, OnePersonInTwoRolesOfOneTypeStaysWhereTheEventHoldsIt)
{
    struct Case {
        const char* name;
        bool created;  // the event made from the item; else linked, both sides as the event's
        const char* participant;  // the event's before the edits (and the item's and the link's)
        const char* observer;
        const char* eventParticipant;  // the user's edit of the event; null: none
        const char* eventObserver;
        const char* itemParticipant;  // the item's after the user's edit
        const char* itemObserver;
        const char* participantAfter;  // the event's after each sync, and the link's
        const char* observerAfter;
        const char* conflictKey;  // the row in conflict; null: none
        const char* reason;
        // The item's after each sync where the event's side reaches it; null: as the user typed.
        const char* itemParticipantAfter = nullptr;
        const char* itemObserverAfter = nullptr;
    };
    const Case cases[] = {
        {"one name in both fields of a new event", true, "", "", nullptr, nullptr, "Raefe", "Raefe", "Raefe", "",
         kObserverId, "Raefe is already the event's Participant"},
        {"the event's participant typed as observer", false, "Mik", "", nullptr, nullptr, "Mik", "Mik", "Mik", "",
         kObserverId, "Mik is already the event's Participant"},
        {"the event's participant typed in lower case as observer", false, "Mik", "", nullptr, nullptr, "Mik", "mik",
         "Mik", "", kObserverId, "Mik is already the event's Participant"},
        {"the event's participant typed small outside ASCII as observer", false, "Élise", "", nullptr, nullptr,
         "Élise", "élise", "Élise", "", kObserverId, "Élise is already the event's Participant"},
        {"the event's observer typed in capitals outside ASCII as participant", false, "", "Zoë", nullptr, nullptr,
         "ZOË", "Zoë", "", "Zoë", kParticipantId, "Zoë is already the event's Observer"},
        {"the event's observer typed as participant", false, "", "Mik", nullptr, nullptr, "Mik", "Mik", "", "Mik",
         kParticipantId, "Mik is already the event's Observer"},
        {"two names, one held", false, "Mik", "", nullptr, nullptr, "Mik", "Ann\nMik", "Mik", "",
         kObserverId, "Mik is already the event's Participant"},
        {"moved in the item", false, "Mik", "", nullptr, nullptr, "", "Mik", "", "Mik", nullptr, ""},
        {"swapped in the item", false, "Ann", "Bob", nullptr, nullptr, "Bob", "Ann", "Bob", "Ann", nullptr, ""},
        {"moved in the event", false, "", "Mik", "Mik", "", "", "Mik", "Mik", "", nullptr, "", "Mik", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {"Participant", kParticipantId}, {"Observer", kObserverId}});
        ZLEvent* event = nullptr;
        ZLSyncItem* item = nullptr;
        const std::string itemId = c.created ? "A" : "1";
        if (c.created) {
            FakeSyncItem* made = project->AddItem("A", "A", "draft");
            made->SetProperty("Participant", c.itemParticipant);
            made->SetProperty("Observer", c.itemObserver);
            document->CreateEventsFromSyncItems("A", "5", "");
            ASSERT_NE(LinkOf("A"), nullptr);
            item = made;
            event = document->GetTimeline()->GetEvent(LinkOf("A")->GetEventId());
        } else {
            event = Event("1");
            {
                auto group = document->OpenEventGroup();
                manager->SetEventValue(event, kParticipantId, c.participant);
                manager->SetEventValue(event, kObserverId, c.observer);
            }
            ASSERT_EQ(RoleNames(event, kParticipantId), SortedLines(c.participant));
            ASSERT_EQ(RoleNames(event, kObserverId), SortedLines(c.observer));
            FakeSyncItem* linked =
                Linked("1", event, {{"Title", "1"}, {"Participant", c.participant}, {"Observer", c.observer}});
            linked->SetProperty("Participant", c.itemParticipant);
            linked->SetProperty("Observer", c.itemObserver);
            item = linked;
            // The user's own move in the timeline, as the event's panel makes it.
            for (const auto& [role, names] : {std::pair{kParticipantId, c.eventParticipant},
                                              std::pair{kObserverId, c.eventObserver}}) {
                for (const std::string& name : FMLibrary::SplitLines(names ? names : "")) {
                    const ZLEntity* entity = document->GetTimeline()->FindEntityByName(name);
                    document->AddRelationshipToEntity(event->GetId().ToString(), entity->GetId().ToString(), role, 1);
                }
            }
            Recompute();
        }
        for (int sync = 0; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            if (sync > 0)
                document->SyncUpdateAll();
            const bool synced = sync > 0 || c.created;
            EXPECT_EQ(item->GetPropertyValue("Participant"),
                      synced && c.itemParticipantAfter ? c.itemParticipantAfter : c.itemParticipant);
            EXPECT_EQ(item->GetPropertyValue("Observer"),
                      synced && c.itemObserverAfter ? c.itemObserverAfter : c.itemObserver);
            if (!synced)
                continue;
            EXPECT_EQ(RoleNames(event, kParticipantId), SortedLines(c.participantAfter));
            EXPECT_EQ(RoleNames(event, kObserverId), SortedLines(c.observerAfter));
            EXPECT_EQ(SortedLines(LinkOf(itemId)->GetSyncValue("Participant")), SortedLines(c.participantAfter));
            EXPECT_EQ(SortedLines(LinkOf(itemId)->GetSyncValue("Observer")), SortedLines(c.observerAfter));
            for (const char* key : {kParticipantId, kObserverId}) {
                const ZLSyncFieldStatus& row = item->GetStatus().fields[key];
                const bool conflict = c.conflictKey && std::string(c.conflictKey) == key;
                EXPECT_EQ(row.status, conflict ? 6 : 7) << key;
                EXPECT_EQ(row.reason, conflict ? c.reason : "") << key;
            }
        }
    }
}

// The project's side chosen for a role the event cannot take so (its participant typed as its
// observer) settles nothing: the item stays in conflict, named with why, and none of its other
// fields is written either way, as without the choice. The timeline's side settles the row, and
// the item's other fields sync with it.
TEST_F(SyncValuesTest, ASideChosenForARoleTheEventCannotTakeLeavesTheItemInConflict)
{
    for (const char* side : {"keepItem", "keepEvent"}) {
        SCOPED_TRACE(side);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {"Notes", kNotesId}, {"Participant", kParticipantId}, {"Observer", kObserverId}});
        ZLEvent* event = Event("1");
        {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, kParticipantId, "Mik");
        }
        FakeSyncItem* item =
            Linked("1", event, {{"Title", "1"}, {"Notes", ""}, {"Participant", "Mik"}, {"Observer", ""}});
        item->SetProperty("Participant", "Mik");
        item->SetProperty("Observer", "Mik");
        Recompute();
        document->SyncUpdateAll();
        ASSERT_EQ(item->GetStatus().fields[kObserverId].status, 6);
        // Edits on both sides of other rows, made after the conflict was shown.
        item->SetProperty("Title", "Renamed in the project");
        document->SetEventsValueFromText(event->GetId().ToString(), "Noted in the timeline", kNotesId);
        Recompute();
        document->ChooseResolution("1", kObserverId, side);
        document->SyncUpdateAll();
        const bool keepItem = std::string(side) == "keepItem";
        EXPECT_EQ(RoleNames(event, kParticipantId), (std::vector<std::string>{"Mik"}));
        EXPECT_EQ(RoleNames(event, kObserverId), std::vector<std::string>());
        EXPECT_EQ(item->GetPropertyValue("Observer"), keepItem ? "Mik" : "");
        EXPECT_EQ(event->GetTitle(), keepItem ? "1" : "Renamed in the project");
        EXPECT_EQ(item->GetPropertyValue("Notes"), keepItem ? "" : "Noted in the timeline");
        EXPECT_EQ(item->GetStatus().status, keepItem ? 6 : 7);
        EXPECT_EQ(item->GetStatus().fields[kObserverId].status, keepItem ? 6 : 7);
        EXPECT_EQ(item->GetStatus().fields[kObserverId].reason, keepItem ? "Mik is already the event's Participant" : "");
        const std::string saved = SavedJson(*document);
        document->SyncUpdateAll();
        EXPECT_EQ(SavedJson(*document), saved) << "a second sync writes nothing";
    }
}

// The user's lines stay as typed: an item that names what the event holds (lines compared as
// names, in any order, a repeated or empty line no name of its own) is never written; a name
// the event gains goes after the user's lines, one it loses leaves the others as they were;
// and with both sides changed, each keeps its own order and gains the other's names after it.
TEST_F(SyncValuesTest, NamesAndKeywordsStayInTheUsersOrder)
{
    struct Case {
        const char* field;
        std::string key;
        const char* typed;
        const char* gained;  // a name the event then gains
        const char* afterGain;
        const char* lost;  // and one it then loses
        const char* afterLoss;
    };
    const Case cases[] = {
        {"Cast", kParticipantId, "Mallory\nTrent\nAlice", "Bob", "Mallory\nTrent\nAlice\nBob", "Trent",
         "Mallory\nAlice\nBob"},
        {"Cast", kParticipantId, "Dave\nDave", "Bob", "Dave\nDave\nBob", "Bob", "Dave\nDave"},
        {"Cast", kParticipantId, "Carol\n\nEve", "Bob", "Carol\n\nEve\nBob", "Eve", "Carol\n\nBob"},
        {"Location", kPlaceRoleId, "Cambridge\nLondon", "Paris", "Cambridge\nLondon\nParis", "Cambridge",
         "London\nParis"},
        {"Keywords", "tags", "Mallory\nTrent\nAlice", "Bob", "Mallory\nTrent\nAlice\nBob", "Trent",
         "Mallory\nAlice\nBob"},
        {"Keywords", "tags", "Dave\nDave", "Bob", "Dave\nDave\nBob", "Bob", "Dave\nDave"},
        // Blanks typed around a name are no part of it.
        {"Cast", kParticipantId, "Raefe\n Raefe \nMik", "Bob", "Raefe\n Raefe \nMik\nBob", "Mik",
         "Raefe\n Raefe \nBob"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.typed);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {c.field, c.key}});
        project->AddItem("A", "A", "draft")->SetProperty(c.field, c.typed);
        document->CreateEventsFromSyncItems("A", "5", "");
        ASSERT_NE(LinkOf("A"), nullptr);
        ZLSyncItem* item = project->FindItem("A");
        ZLEvent* event = document->GetTimeline()->GetEvent(LinkOf("A")->GetEventId());
        const auto eventText = [&] { return manager->GetEventValueText(event, c.key, 0, false, 0); };
        const auto names = [](const std::string& text) {
            std::vector<std::string> lines = FMLibrary::SplitLines(text);
            for (std::string& line : lines)
                line = FMLibrary::TrimString(line, " ");
            std::sort(lines.begin(), lines.end());
            lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
            return lines;
        };
        const auto expectSynced = [&](const std::string& itemText) {
            for (int sync = 1; sync <= 2; ++sync) {
                SCOPED_TRACE(sync);
                EXPECT_EQ(item->GetPropertyValue(c.field), itemText);
                EXPECT_EQ(names(eventText()), names(itemText));
                EXPECT_EQ(names(LinkOf("A")->GetSyncValue(c.field)), names(itemText));
                EXPECT_EQ(item->GetStatus().fields[c.key].status, 7);
                EXPECT_EQ(item->GetStatus().status, 7);
                document->SyncUpdateAll();
            }
        };
        expectSynced(c.typed);

        const auto setEvent = [&](const std::string& value) {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, c.key, value);
        };
        setEvent(eventText() + "\n" + c.gained);
        document->SyncUpdateAll();
        expectSynced(c.afterGain);

        std::vector<std::string> kept = FMLibrary::SplitLines(eventText());
        std::erase(kept, std::string(c.lost));
        setEvent(FMLibrary::JoinStrings(kept, "\n"));
        document->SyncUpdateAll();
        expectSynced(c.afterLoss);

        // Both sides change: the user types a name first, the event gains another.
        const std::vector<std::string> eventBefore = FMLibrary::SplitLines(eventText());
        item->SetProperty(c.field, std::string("Zoe\n") + c.afterLoss);
        setEvent(eventText() + "\nYan");
        Recompute();
        EXPECT_EQ(item->GetStatus().fields[c.key].status, 5);
        document->SyncUpdateAll();
        expectSynced(std::string("Zoe\n") + c.afterLoss + "\nYan");
        if (c.key == "tags") {
            std::vector<std::string> expected = eventBefore;
            expected.insert(expected.end(), {"Yan", "Zoe"});
            EXPECT_EQ(Tags(event), expected);
        }
    }
}

// A name the event drops and another it gains in one edit is no rename while the dropped one
// still names an entity (or is a keyword): the item loses the one and gains the other after
// its own names, as two edits would give.
TEST_F(SyncValuesTest, ANameSwappedForAnotherInTheTimelineGoesAfterTheUsersNames)
{
    struct Case {
        const char* field;
        std::string key;
    };
    for (const Case& c : {Case{"Cast", kParticipantId}, Case{"Keywords", "tags"}}) {
        SCOPED_TRACE(c.field);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {c.field, c.key}});
        project->AddItem("A", "A", "draft")->SetProperty(c.field, "Zoe\nErin\nMik");
        project->AddItem("B", "B", "draft")->SetProperty(c.field, "Quinn");
        document->CreateEventsFromSyncItems("A,B", "5", "");
        ASSERT_NE(LinkOf("A"), nullptr);
        document->SyncUpdateAll();
        ZLEvent* event = document->GetTimeline()->GetEvent(LinkOf("A")->GetEventId());
        {
            auto group = document->OpenEventGroup();
            manager->SetEventValue(event, c.key, "Quinn\nErin\nMik");
        }
        Recompute();
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            document->SyncUpdateAll();
            EXPECT_EQ(project->FindItem("A")->GetPropertyValue(c.field), "Erin\nMik\nQuinn");
            EXPECT_EQ(project->FindItem("A")->GetStatus().status, 7);
        }
    }
}

// An entity the user renames in the timeline by letter case alone names what it named: the
// items that list it, in the user's order, are no change and are not written. Renamed
// otherwise, the new name takes the old one's place in each list. A second sync writes nothing.
TEST_F(SyncValuesTest, ANameRenamedInTheTimelineKeepsItsPlaceInTheUsersLists)
{
    struct Case {
        const char* name;
        const char* renamed;
        const char* first;  // the two items' lists
        const char* second;
        const char* firstAfter;  // null: as before, not written
        const char* secondAfter;
    };
    const Case cases[] = {
        {"Zoë", "ZOË", "Zoë\nErin", "Erin\nZoë\nMik", nullptr, nullptr},
        {"Åsa", "åsa", "Åsa\nErin", "Mik\nÅsa", nullptr, nullptr},
        {"Ёлена", "ЁЛЕНА", "Ёлена\nErin", "Erin\nЁлена", nullptr, nullptr},
        {"Alice", "ALICE", "Alice\nErin", "Erin\nAlice", nullptr, nullptr},
        {"Zoe", "Zoë", "Zoe\nErin", "Erin\nZoe\nMik", "Zoë\nErin", "Erin\nZoë\nMik"},
        {"Zoe", "Zoë", "Zoe\nErin\nzoe", "Mik\n\nZOE", "Zoë\nErin", "Mik\n\nZoë"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " to " + c.renamed + " in " + c.first);
        document = NewDocument();
        manager = document->GetSyncManager();
        Attach({{"Title", "title"}, {"Cast", kParticipantId}});
        project->AddItem("A", "A", "draft")->SetProperty("Cast", c.first);
        project->AddItem("B", "B", "draft")->SetProperty("Cast", c.second);
        document->CreateEventsFromSyncItems("A,B", "5", "");
        ASSERT_NE(LinkOf("A"), nullptr);
        ASSERT_NE(LinkOf("B"), nullptr);
        document->SyncUpdateAll();
        ZLEntity* entity = document->GetTimeline()->FindEntityByName(c.name);
        ASSERT_NE(entity, nullptr);
        const size_t entities = document->GetTimeline()->GetEntities().size();
        document->SetEntityName(entity->GetId().ToString(), c.renamed);
        Recompute();
        for (int sync = 1; sync <= 2; ++sync) {
            SCOPED_TRACE(sync);
            const std::string saved = SavedJson(*document);
            document->SyncUpdateAll();
            if (sync == 2 || !c.firstAfter)
                EXPECT_EQ(SavedJson(*document), saved) << "the sync writes nothing";
            EXPECT_EQ(project->FindItem("A")->GetPropertyValue("Cast"), c.firstAfter ? c.firstAfter : c.first);
            EXPECT_EQ(project->FindItem("B")->GetPropertyValue("Cast"), c.secondAfter ? c.secondAfter : c.second);
            EXPECT_EQ(project->FindItem("A")->GetStatus().status, 7);
            EXPECT_EQ(project->FindItem("B")->GetStatus().status, 7);
            EXPECT_EQ(entity->GetName(), c.renamed);
        }
        EXPECT_EQ(document->GetTimeline()->GetEntities().size(), entities);
    }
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

namespace {

using ShownConflictsTest = ZellTest::SyncDocumentTest;

// A run that names every conflict records on each link the rows it showed, and no other: a link
// whose item is no longer in conflict records none, and a timeline without any saves as before.
TEST_F(ShownConflictsTest, ARunRecordsTheConflictsItShowsAndATimelineWithoutThemSavesAsBefore)
{
    Attach({{"Title", "title"}});
    ZLEvent* first = Event("Event side");
    ZLEvent* second = Event("Agreed");
    Linked("1", first, {{"Title", "Last"}})->SetProperty("Title", "Item side");
    Linked("2", second, {{"Title", "Agreed"}})->SetProperty("Title", "Agreed");
    Recompute();
    const std::string before = SavedJson(*document);
    EXPECT_TRUE(manager->ShownConflictKeys("1").empty());

    manager->RecordConflictsShown();
    EXPECT_EQ(manager->ShownConflictKeys("1"), std::vector<std::string>{"title"});
    EXPECT_EQ(LinkOf("1")->GetConflictsShown().size(), 1u);
    EXPECT_TRUE(LinkOf("2")->GetConflictsShown().empty());
    EXPECT_NE(SavedJson(*document).find("\"conflictsShown\""), std::string::npos);

    // The item takes the event's title: no conflict is left to show.
    project->FindItem("1")->SetProperty("Title", "Event side");
    Recompute();
    EXPECT_TRUE(manager->ShownConflictKeys("1").empty());
    manager->RecordConflictsShown();
    EXPECT_TRUE(LinkOf("1")->GetConflictsShown().empty());
    EXPECT_EQ(SavedJson(*document).find("\"conflictsShown\""), std::string::npos);
    EXPECT_NE(SavedJson(*document), before);  // the link records the title both now hold
    // An unknown item, or an item without a link, records nothing.
    manager->RecordConflictsShown("missing");
    EXPECT_TRUE(manager->ShownConflictKeys("missing").empty());
}

}
