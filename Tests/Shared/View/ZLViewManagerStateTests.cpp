// View state kept in the UI state, the refreshes after template changes, and title search.
#include <gtest/gtest.h>

#include "Model/Filter/ZLFilter.h"
#include "ViewFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::ViewFixture;

// ---- UI state ----

TEST_F(ViewFixture, LaneAndColumnFlagsDefaultAndPersist)
{
    MakeQuietView();
    // A Guid that belongs to no entity is enough, since the flags are kept by Guid alone.
    const Guid lane = Guid::NewGuid();
    // The two defaults are opposite: a lane without a stored flag is open, and an entity without
    // one is a column.
    EXPECT_FALSE(view->IsLaneCollapsed(lane));
    EXPECT_TRUE(view->IsEntityColumn(lane));
    view->SetLaneCollapsed(lane, true);
    EXPECT_TRUE(view->IsLaneCollapsed(lane));
    view->SetLaneCollapsed(lane, false);
    // Opening the lane again keeps its key with the value "0" and does not erase it. Code reading
    // this map must look at the value, not at whether the key is there.
    const FMData::Map stored = Timeline()->GetUIStateValue("CollapsedLanes").GetMap();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.at(lane.ToString()).GetString(), "0");

    // Needs a real entity this time, because the flag reaches the page inside that entity's
    // record.
    view->SetEntityColumn(model.anna->GetId(), false);
    EXPECT_FALSE(view->IsEntityColumn(model.anna->GetId()));
    const Json::Value message = Message();
    const Json::Value* anna = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ((*anna)["visibleAsColumn"], false);
}

TEST_F(ViewFixture, ColumnTypeNamesTheTypeOrNothing)
{
    MakeQuietView();
    view->SetEntityColumnType(model.place->GetId());
    Json::Value message = Message();
    EXPECT_EQ(message["columnTypeName"], "Place");
    // A new column type sends a record for every entity, not only for those of the type.
    EXPECT_EQ(message["entityUpdates"].size(), 3u);
    EXPECT_EQ(Timeline()->GetUIStateValue("IOS_EntityColumnType").GetString(), model.place->GetId().ToString());
    // A Guid that names no type is accepted and gives an empty name.
    view->SetEntityColumnType(Guid::NewGuid());
    EXPECT_EQ(Message()["columnTypeName"], "");
}

TEST_F(ViewFixture, LaneNodesAreStoredOnceAndRemoved)
{
    ZLEvent* parent = AddDatedEvent("Parent", 2000);
    AddDatedEvent("Child", 2000, parent);
    ZLEvent* loose = AddDatedEvent("Loose", 2001);
    MakeQuietView();
    const Guid lane = model.anna->GetId();
    view->SetNodeShowingMoreInfo(loose->GetId(), lane, true);
    // The same call again must not add the node twice; the array below has to keep one entry.
    view->SetNodeShowingMoreInfo(loose->GetId(), lane, true);
    EXPECT_EQ(Timeline()->GetUIStateValue("NodesShowingMoreInfoPerLaneGuid").GetMap().at(lane.ToString()).GetArray().size(),
              1u);
    ASSERT_EQ(view->ReadShowMoreNodes().size(), 1u);
    EXPECT_EQ(view->ReadShowMoreNodes()[0].nodeId, loose->GetId());
    view->SetNodeShowingMoreInfo(loose->GetId(), lane, false);
    // Removing the last node leaves the lane's key in place with an empty array.
    EXPECT_TRUE(
        Timeline()->GetUIStateValue("NodesShowingMoreInfoPerLaneGuid").GetMap().at(lane.ToString()).GetArray().empty());

    // Only events with children count as expanded parents.
    view->SetParentNodeExpanded(parent->GetId(), lane, true);
    view->SetParentNodeExpanded(loose->GetId(), lane, true);
    ASSERT_EQ(view->ReadExpandedParents().size(), 1u);
    EXPECT_EQ(view->ReadExpandedParents()[0].nodeId, parent->GetId());
}

TEST_F(ViewFixture, FilterSwitchSendsEveryResult)
{
    ZLEvent* a = AddDatedEvent("Apple", 2000);
    ZLEvent* b = AddDatedEvent("Banana", 2001);
    // Setting a filter does not apply it. It has an effect only once SetFilterActive turns it on.
    Timeline()->SetCurrentFilter(ZLFilter::Create("Current Filter", "Title: Apple", Timeline()));
    MakeQuietView();
    view->SetFilterActive(true);
    Json::Value message = Message();
    // 0 marks an event the filter rejects, and 2 one that is shown in its own right.
    EXPECT_EQ((*FindRecord(message["eventUpdates"], b->GetId()))["filterResult"], 0);
    EXPECT_EQ(Timeline()->GetUIStateValue("FilterIsActive").GetString(), "1");
    view->SetFilterActive(false);
    message = Message();
    // With the filter off every event is back at 2, and both must be sent again because the page
    // still holds the old results.
    EXPECT_EQ((*FindRecord(message["eventUpdates"], a->GetId()))["filterResult"], 2);
    EXPECT_EQ((*FindRecord(message["eventUpdates"], b->GetId()))["filterResult"], 2);
    EXPECT_TRUE(message.isMember("filters"));
}

TEST_F(ViewFixture, SingleEntityLane)
{
    MakeQuietView();
    // Stores the null Guid's lane as collapsed. As the single lane it is nevertheless sent as
    // open, which the false below checks.
    view->SetLaneCollapsed(Guid(), true);
    view->SetLaneToSingleEntity(nullptr, nullptr);
    Json::Value message = Message();
    EXPECT_EQ(message["laneTypeName"], "None");
    EXPECT_EQ(message["lanes"].size(), 1u);
    EXPECT_EQ(message["lanes"][Guid().ToString()], false);

    // Removing the single lane's entity resets the lanes to no type.
    view->SetLaneToSingleEntity(model.bob, model.person);
    EXPECT_EQ(Message()["laneTypeName"], "Person");
    Timeline()->RemoveEntity(model.bob);
    // The reset happens as part of the removal, before any message is built.
    EXPECT_EQ(view->GetLaneEntityType(), nullptr);
    EXPECT_EQ(Message()["laneTypeName"], "None");

    // Also when the single lane had no entity type.
    view->SetLaneToSingleEntity(model.anna, nullptr);
    // Takes the lane change out of the pending updates, so the next message shows what the removal
    // alone causes.
    Message();
    Timeline()->RemoveEntity(model.anna);
    message = Message();
    EXPECT_EQ(message["laneTypeName"], "None");
    EXPECT_TRUE(message["lanes"].isMember(Guid().ToString()));
}

TEST_F(ViewFixture, TimelineNameIsSentOnlyWhenItChanges)
{
    MakeQuietView();
    view->SetTimelineName("Plan");
    EXPECT_EQ(Message()["name"], "Plan");
    view->SetTimelineName("Plan");
    EXPECT_FALSE(view->HasPendingUpdates());
    // An empty name differs from "Plan" and counts as a change like any other.
    view->SetTimelineName("");
    EXPECT_TRUE(view->HasPendingUpdates());
}

TEST_F(ViewFixture, RefreshesSurviveEventsWithoutAxisValueOrColour)
{
    // Has neither dates nor a known colour name, so each refresh meets an event with nothing to
    // format.
    ZLEvent* bare = model.AddEvent("Bare", "NoSuchColour");
    ZLEvent* zero = model.AddEvent("Zero");
    // Start and end are equal, a length of zero, for which the duration text stays empty.
    model.SetDates(zero, model.Timestamp(2000), model.Timestamp(2000));
    MakeQuietView();
    // The refreshes run one after another with no message between them, so their results gather in
    // the same event records.
    view->RefreshDateStrings();
    view->RefreshEventColors();
    view->RefreshEventRelationships();
    view->RefreshEventValues();
    view->RefreshEntityTypeNames();
    view->RefreshUnitScales();
    Json::Value message = Message();
    EXPECT_EQ((*FindRecord(message["eventUpdates"], bare->GetId()))["dateString"], "");
    EXPECT_EQ((*FindRecord(message["eventUpdates"], bare->GetId()))["color"], "");
    EXPECT_EQ((*FindRecord(message["eventUpdates"], zero->GetId()))["durationString"], "");
    EXPECT_TRUE(message.isMember("minUnitScale"));
}

// ---- Search ----

struct Search : ViewFixture {
    // Set by SetUp. "walk" matches the first and third titles in different letter case, and the
    // second lies between them as the one that does not match.
    ZLEvent* first = nullptr;
    ZLEvent* second = nullptr;
    ZLEvent* third = nullptr;

    // The events are ready before the view is made, so each test starts with nothing pending and
    // nothing selected.
    void SetUp() override
    {
        first = AddDatedEvent("Walk home", 2000);
        second = AddDatedEvent("Dinner", 2001);
        third = AddDatedEvent("walk the dog", 2002);
        first->SetDisplayId("1");
        second->SetDisplayId("2");
        third->SetDisplayId("3");
        MakeQuietView();
    }

    // FindNext and FindPrevious start from the committed selection, so setting the ids alone would
    // not be enough.
    void Select(const ZLEvent* event)
    {
        view->SetSelectedEventIds({event->GetId()});
        view->CommitSelection();
    }
};

TEST_F(Search, NextAndPreviousWrapAround)
{
    // Letter case is ignored when matching, but the result repeats the text as the caller wrote
    // it.
    ZLSearchResult result = view->PerformSearch("WALK", true);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.eventId, first->GetId());
    EXPECT_EQ(result.text, "WALK");
    EXPECT_EQ(result.scrollPosition, -1);
    Select(first);
    // Starts after the selected event and passes over "Dinner", which does not match.
    EXPECT_EQ(view->FindNext("walk", true).eventId, third->GetId());
    Select(third);
    // Nothing matches after the third event, so the search goes on from the beginning.
    EXPECT_EQ(view->FindNext("walk", true).eventId, first->GetId());
    EXPECT_EQ(view->FindPrevious("walk", true).eventId, first->GetId());
    Select(first);
    EXPECT_EQ(view->FindPrevious("walk", true).eventId, third->GetId());
    // A single match is found from itself.
    Select(second);
    // The search goes all the way round and accepts the selected event itself last.
    EXPECT_EQ(view->FindNext("dinner", true).eventId, second->GetId());
    EXPECT_EQ(view->FindPrevious("dinner", true).eventId, second->GetId());
}

TEST_F(Search, WithoutSelectionStartAtTheEnds)
{
    // An empty text matches every title, so without a selection the result is simply the first or
    // the last event.
    EXPECT_EQ(view->FindNext("", true).eventId, first->GetId());
    EXPECT_EQ(view->FindPrevious("", true).eventId, third->GetId());
}

TEST_F(Search, NoMatch)
{
    for (const ZLSearchResult& result : {view->PerformSearch("zebra", false), view->FindNext("zebra", false),
                                         view->FindPrevious("zebra", false)}) {
        EXPECT_FALSE(result.found);
        EXPECT_TRUE(result.eventId.IsNull());
        // The searched text is repeated only on success. The scroll position is -1 either way, so
        // callers must test "found".
        EXPECT_EQ(result.text, "");
        EXPECT_EQ(result.scrollPosition, -1);
    }
}

TEST_F(Search, AnAppliedFilterHidesRejectedTitles)
{
    Timeline()->SetCurrentFilter(ZLFilter::Create("Current Filter", "Title: dog", Timeline()));
    Select(second);
    EXPECT_EQ(view->FindNext("walk", true).eventId, third->GetId());
    Select(third);
    // The filter is set but not yet active, so "Walk home" is still found although it does not
    // contain "dog".
    EXPECT_EQ(view->FindNext("walk", true).eventId, first->GetId());
    view->SetFilterActive(true);
    // Now "Walk home" is rejected, and the search from the third event comes back to that event.
    EXPECT_EQ(view->FindNext("walk", true).eventId, third->GetId());
}
