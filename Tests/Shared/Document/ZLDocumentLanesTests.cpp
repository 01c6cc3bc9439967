/*
 * Drives the document's lane, sorting, to-do and suggestion commands, which take names and ids as
 * text, and checks the model, the stored view state and the notices sent. The fixture makes a new
 * document for a test; its helpers open a group for each addition, so that one made outside
 * another group is an undo step of its own. Lane choices, to-do items and suggestions stay off the
 * undo stack, which lets a single Undo reach the last entity or event edit behind them.
 */
#include "DocumentFixture.h"

#include <algorithm>

#include <json/value.h>

#include "Library/FMData.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTodoItem.h"
#include "View/ZLViewManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
using Notices = std::vector<std::string>;

// The built-in template's entity types.
const Guid kPersonId("6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF");
const Guid kPlaceId("3975A244-F199-4179-8361-DCF782167C1D");

class LanesTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        timeline = document->GetTimeline();
        // As if the page had fetched the tag list: its notice would repeat otherwise.
        document->GetViewManager()->ClearTagListChanged();
    }

    ZLEntity* AddEntity(const std::string& name, const Guid& typeId)
    {
        auto group = document->OpenEventGroup();
        return timeline->CreateEntity(name, typeId);
    }

    ZLEvent* AddEvent(const std::string& title)
    {
        auto group = document->OpenEventGroup();
        return ZellTest::AddEvent(*document, title, 0);
    }

    // Saved, so that the document is clean, with the notices so far forgotten.
    void MakeClean()
    {
        ErrorReport error;
        const std::string path = PathFor("Lanes.zellzip");
        ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
        document->FlushPendingUpdates();
        document->TakeNotices();
        ASSERT_FALSE(document->IsModified());
    }

    std::string UiText(const std::string& key) const { return timeline->GetUIStateValue(key).GetString(); }
    bool HasUiValue(const std::string& key) const { return timeline->GetUIStateValue(key).HasValue(); }

    std::unique_ptr<RecordingDocument> document;
    // Taken from document in SetUp and good only as long as that document lives.
    ZLTimeline* timeline = nullptr;
};

TEST_F(LanesTest, LanesByTypeNameAreStoredAndMarkTheTypesSteps)
{
    for (const char* step : {"generic_group_by_person", "fiction_group_by_character", "pm_view_employee_tasks"}) {
        document->AddSuggestion(step);
    }
    document->ChangeLanesToType("Person");
    EXPECT_EQ(document->EntityLaneId(), kPersonId.ToString());
    EXPECT_EQ(UiText("GroupByTypeGUID"), kPersonId.ToString());
    EXPECT_TRUE(timeline->IsSuggestionComplete("generic_group_by_person"));
    EXPECT_FALSE(timeline->IsSuggestionComplete("fiction_group_by_character"));

    // No type of that name: lanes go off, and the name still marks its steps.
    document->ChangeLanesToType("Character");
    EXPECT_EQ(document->GetViewManager()->GetLaneEntityType(), nullptr);
    EXPECT_EQ(document->EntityLaneId(), "");
    // Lanes off is stored as an empty text under the key, not by removing it.
    EXPECT_TRUE(HasUiValue("GroupByTypeGUID"));
    EXPECT_EQ(UiText("GroupByTypeGUID"), "");
    EXPECT_TRUE(timeline->IsSuggestionComplete("fiction_group_by_character"));
    EXPECT_FALSE(timeline->IsSuggestionComplete("pm_view_employee_tasks"));
    EXPECT_FALSE(document->CanUndo()) << "lane choices live in the view state";
}

TEST_F(LanesTest, ASingleLaneWithoutEntityStoresTheNullGuidAndAllLanesComeBack)
{
    ZLEntity* anna = AddEntity("Anna", kPersonId);
    document->AddSuggestion("generic_group_by_person");
    document->ChangeLanesToType("Person");
    document->FlushPendingUpdates();

    // An empty entity id reads as the null guid, and the type then comes from the second argument.
    document->ChangeLaneToSingleEntity("", kPersonId.ToString());
    EXPECT_EQ(UiText("SingleLaneEntity"), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(document->EntityLaneId(), kPersonId.ToString());
    EXPECT_TRUE(timeline->IsSuggestionComplete("generic_group_by_person"));

    // Showing all events of the same type again brings back every lane of the type.
    auto group = document->OpenEventGroup();
    // The group is still open, so the pending lanes can be read before a send empties them. Anna's
    // lane has to be there and so does the one for events without a person, under the null guid.
    document->ChangeLanesToType("Person");
    const auto& lanes = document->GetViewManager()->GetPendingUpdates().lanes;
    EXPECT_EQ(lanes.count(anna->GetId()), 1u);
    EXPECT_EQ(lanes.count(Guid()), 1u);
}

TEST_F(LanesTest, ASingleLaneTakesTheEntitysOwnTypeOrNothing)
{
    ZLEntity* paris = AddEntity("Paris", kPlaceId);
    // Paris is a place, so the Person type given along with it is passed over.
    document->ChangeLaneToSingleEntity(paris->GetId().ToString(), kPersonId.ToString());
    EXPECT_EQ(document->EntityLaneId(), kPlaceId.ToString());
    EXPECT_EQ(UiText("SingleLaneEntity"), paris->GetId().ToString());

    // A marker text tells an untouched value from one that was written again. The two new ids
    // below match no entity and no type.
    timeline->SetUIStateValue("SingleLaneEntity", FMLibrary::FMData("kept"));
    document->ChangeLaneToSingleEntity(Guid::NewGuid().ToString(), Guid::NewGuid().ToString());
    EXPECT_EQ(UiText("SingleLaneEntity"), "kept");
    EXPECT_EQ(document->EntityLaneId(), kPlaceId.ToString());
}

TEST_F(LanesTest, EventsMoveIntoALaneAndAnEmptyLaneTakesThemOutOfEveryLane)
{
    ZLEntity* anna = AddEntity("Anna", kPersonId);
    ZLEntity* bob = AddEntity("Bob", kPersonId);
    ZLEvent* first = AddEvent("First");
    ZLEvent* second = AddEvent("Second");
    const std::string ids = first->GetId().ToString() + "," + second->GetId().ToString();

    document->MoveEventsToLane(ids, anna->GetId().ToString());
    EXPECT_NE(first->GetRelationship(anna->GetId()), nullptr);
    EXPECT_NE(second->GetRelationship(anna->GetId()), nullptr);
    // Copying adds Bob and leaves Anna in place; both are needed for the undo at the end.
    document->CopyEventsToLane(first->GetId().ToString(), bob->GetId().ToString());
    EXPECT_NE(first->GetRelationship(bob->GetId()), nullptr);

    // Without lanes by a type there is no lane to leave.
    document->MoveEventsToLane(ids, "");
    EXPECT_NE(first->GetRelationship(anna->GetId()), nullptr);

    document->ChangeLanesToType("Person");
    // An empty lane has nothing to add to, so a copy too takes the event out of the lane type's
    // entities. Second had Anna alone and ends with none.
    document->CopyEventsToLane(second->GetId().ToString(), "");
    EXPECT_TRUE(second->GetRelationships().empty());
    EXPECT_FALSE(first->GetRelationships().empty());
    // The null guid as text means the same as an empty id. First had Anna and Bob, and one move
    // drops both.
    document->MoveEventsToLane(first->GetId().ToString(), Guid().ToString());
    EXPECT_TRUE(first->GetRelationships().empty());

    // Both links come back together, since the move was one step.
    document->Undo();
    EXPECT_NE(first->GetRelationship(anna->GetId()), nullptr);
    EXPECT_NE(first->GetRelationship(bob->GetId()), nullptr);
}

TEST_F(LanesTest, MovingAnEntityTypeTellsThePageBeforeItsUpdate)
{
    document->MoveEntityType("Place", "Person");
    const Notices notices = document->TakeNotices();
    // Gives the place of a notice, or the size of the list if it is missing. With the last one
    // checked against the size, the chain of smaller places shows that all four were sent.
    const auto at = [&](const std::string& notice) {
        return std::find(notices.begin(), notices.end(), notice) - notices.begin();
    };
    ASSERT_LT(at("InspectorTemplate"), static_cast<long>(notices.size()));
    EXPECT_LT(at("InspectorTemplate"), at("ManageEntities"));
    EXPECT_LT(at("ManageEntities"), at("EntityTypeList"));
    EXPECT_LT(at("EntityTypeList"), at("UpdateWebKitJsonData"));
    EXPECT_LT(at("UpdateWebKitJsonData"), static_cast<long>(notices.size()));
}

TEST_F(LanesTest, SortingUsesTheLaneTypeForANullGuidAndIsOneUndoStep)
{
    ZLEntity* zoe = AddEntity("Zoe", kPersonId);
    ZLEntity* anna = AddEntity("Anna", kPersonId);
    // Zoe was made first and so sorts first, the reverse of the order by name; a sort that did
    // nothing would show.
    ASSERT_LT(zoe->GetSortOrder(), anna->GetSortOrder());
    document->TakeNotices();

    document->SortEntitiesOfType("", "name");
    EXPECT_TRUE(document->TakeNotices().empty()) << "no lane type: nothing to sort";
    EXPECT_LT(zoe->GetSortOrder(), anna->GetSortOrder());

    document->ChangeLanesToType("Person");
    // Forgets the notices of the lane change, so that front is the first one of the sort.
    document->TakeNotices();
    document->SortEntitiesOfType(Guid().ToString(), "name");
    EXPECT_LT(anna->GetSortOrder(), zoe->GetSortOrder());
    EXPECT_EQ(document->TakeNotices().front(), "ManageEntities");

    // Choosing lanes left no step, so this Undo takes back the sort.
    document->Undo();
    EXPECT_LT(zoe->GetSortOrder(), anna->GetSortOrder());
    document->TakeNotices();
    document->SortEntitiesByName();
    EXPECT_LT(anna->GetSortOrder(), zoe->GetSortOrder());
    EXPECT_EQ(document->TakeNotices().front(), "ManageEntities");
}

TEST_F(LanesTest, ToDoEditsMarkTheDocumentAndOutliveUndo)
{
    MakeClean();
    document->AddTodoItem("Write");
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->CanUndo());
    Json::Value items = timeline->TodoItemsToJson();
    ASSERT_EQ(items.size(), 1u);
    const std::string id = items[0]["id"].asString();

    // Gives Undo a step to take back, as the to-do edit made none.
    AddEntity("Anna", kPersonId);
    document->Undo();
    ASSERT_NE(timeline->FindTodoItem(id), nullptr) << "undo leaves to-do items alone";

    document->AddTodoItem("Read");
    document->EditTodoItem(id, "Rewrite");
    document->MarkTodoItem(id, true);
    // Place 5 is past the end of a list of two, so the item lands last, at index 1.
    document->MoveTodoItem(id, 5);
    items = timeline->TodoItemsToJson();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(timeline->FindTodoItem(id)->GetText(), "Rewrite");
    EXPECT_TRUE(timeline->FindTodoItem(id)->IsComplete());
    EXPECT_EQ(items[1]["id"].asString(), id);

    MakeClean();
    document->DeleteTodoItems("unknown,,");
    EXPECT_TRUE(document->IsModified()) << "marked whether or not an item was there";
    // The trailing comma adds no item to delete; Read is the one left.
    document->DeleteTodoItems(id + ",");
    EXPECT_EQ(timeline->FindTodoItem(id), nullptr);
    EXPECT_EQ(timeline->TodoItemsToJson().size(), 1u);
}

TEST_F(LanesTest, OnlyRealSuggestionRemovalsMarkTheDocument)
{
    document->AddSuggestion("a");
    document->AddSuggestion("b");
    MakeClean();
    // Unlike DeleteTodoItems, this leaves the document unmodified when no id matches.
    document->DeleteSuggestions("x,,y");
    EXPECT_FALSE(document->IsModified());
    EXPECT_TRUE(document->TakeNotices().empty());

    document->DeleteSuggestions("x,b");
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(timeline->HasSuggestion("b"));
    EXPECT_TRUE(timeline->HasSuggestion("a"));
    EXPECT_FALSE(document->CanUndo());
}

}  // namespace
