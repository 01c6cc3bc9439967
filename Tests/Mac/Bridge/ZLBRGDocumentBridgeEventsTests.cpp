/*
 * Drives the bridge's event commands and checks what they do to times, fields, tags,
 * relationships, dependencies and the selection. Events are placed at known times, the bridge is
 * called with ids as text, and the result is read from the events themselves or from the timeline.
 * Many tests run as a chain in which each step starts from the times or links the step before it
 * left, so reordering the calls changes the expected numbers. Commands on "selected" events work
 * on the selection last handed to the bridge, which therefore has to be set first.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <functional>

#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"

namespace {

using FMLibrary::Guid;

class BridgeEventsTest : public ZellTest::BridgeTest {};

TEST_F(BridgeEventsTest, AddEventNeedsJsonRelationshipsAndSelectsTheNewEventAlone)
{
    OpenBridge();
    const ZLEvent* other = Place("Other", 0);
    bridge->selectionChanged(Id(other));
    // Removes the messages caused by the selection, so that the single page update counted at the
    // end covers the two add calls only.
    window->TakeMessages();

    bridge->addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
        "Launch", "", "", false, "3 March 2020", "2 days", "");
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 1u) << "an empty relationships text is no JSON";

    // Read after the refused call, so the one step expected below belongs to the event that was
    // really added.
    const int undoBefore = UndoCount();
    // The same arguments as before except for "{}", an object without relationships. That shows
    // the text must be JSON but need not name any entity.
    bridge->addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
        "Launch", "", "", false, "3 March 2020", "2 days", "{}");
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
    const std::vector<Guid> selection = document->GetViewManager()->GetSelectedEventIds();
    ASSERT_EQ(selection.size(), 1u);
    // "Other" was selected before the call; finding only "Launch" shows that the new event
    // replaces the selection and does not join it.
    EXPECT_EQ(document->GetTimeline()->GetEvent(selection.front())->GetTitle(), "Launch");
    EXPECT_EQ(bridge->getSelectedEventCount(), 1);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    EXPECT_EQ(CountOf("updateWebKitJsonData"), 1) << "one update of the page, before the method returns";
}

TEST_F(BridgeEventsTest, MovesByAValueCutTowardZeroAndBySevenPartsOnlyOnADateAxis)
{
    // Passing true gives an axis without dates, where positions are plain numbers; the second
    // OpenBridge below goes back to a date axis.
    OpenBridge(true);
    ZLEvent* page = Place("Page", 10, 5);
    // 2.9 is cut to 2, so 10 becomes 12. The move by -2.9 is cut to -2 and leads back to 10, where
    // rounding down would have given 9.
    bridge->moveEventsWithIDs_byValue(Id(page), 2.9);
    EXPECT_EQ(Start(page), 12);
    bridge->moveEventsWithIDs_byValue(Id(page), -2.9);
    EXPECT_EQ(Start(page), 10);
    // The event ends at 10 + 5 = 15. 3.7 is cut to 3, which gives 18, while rounding would have
    // given 19.
    bridge->resizeEventsWithIDs_byValue(Id(page), 3.7);
    EXPECT_EQ(End(page), 18);

    // On this axis the calls in years to seconds must do nothing at all, and that includes leaving
    // no empty undo step behind.
    const int undoBefore = UndoCount();
    bridge->moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(Id(page), 0, 0, 0, 1, 0, 0, 0);
    bridge->resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(Id(page), 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(Start(page), 10);
    EXPECT_EQ(End(page), 18);
    EXPECT_EQ(UndoCount(), undoBefore);

    // On a date axis the parts arrive as given: 90 minutes stay 90 minutes.
    OpenBridge();
    ZLEvent* day = Place("Day", 0, kDay);
    // One day, 90 minutes and 5 seconds: both ends move by kDay + 5405 seconds, so the length of
    // one day is kept.
    bridge->moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(Id(day), 0, 0, 0, 1, 0, 90, 5);
    EXPECT_EQ(Start(day), kDay + 90 * 60 + 5);
    EXPECT_EQ(End(day), 2 * kDay + 90 * 60 + 5);
    // Parts may have different signs in one call: a week forward and two hours back move the end
    // by 7 * kDay - 7200 seconds. The start is not part of a resize.
    bridge->resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(Id(day), 0, 0, 1, 0, -2, 0, 0);
    EXPECT_EQ(End(day), 2 * kDay + 90 * 60 + 5 + 7 * kDay - 2 * 3600);
}

TEST_F(BridgeEventsTest, IdListsDropEmptyPiecesButKeepBlanks)
{
    OpenBridge();
    ZLEvent* a = Place("a", 0);
    ZLEvent* b = Place("b", kDay);
    // Splitting this text at the commas gives an empty piece in the middle and one at the end.
    // Both are skipped, and the ids on either side still count.
    bridge->setEvents_title(Id(a) + ",," + Id(b) + ",", "Renamed");
    EXPECT_EQ(a->GetTitle(), "Renamed");
    EXPECT_EQ(b->GetTitle(), "Renamed");
    bridge->setEvents_title(" " + Id(a), "Blank");
    EXPECT_EQ(a->GetTitle(), "Renamed") << "the blank is part of the id, which names no event";
}

// Each method hands its arguments on in its own order; a mix-up shows in the model.
TEST_F(BridgeEventsTest, EachFieldMethodReachesItsOperationWithItsArgumentsInOrder)
{
    OpenBridge();
    ZLEvent* event = Place("Event", 10 * kDay, kDay);
    ZLEvent* parent = Place("Parent", 0, 30 * kDay);
    const std::string axis = Axis()->GetId().ToString();
    const ZLProperty* property = document->GetMetaTemplate()->GetProperties().begin()->second;

    bridge->setEvents_priority(Id(event), 42);
    EXPECT_EQ(event->GetPriority(), 42);
    // The setter takes a colour by its name, so the name is read from one that exists in the
    // template. The model must then hold the colour with that name.
    const std::string colorName = std::prev(document->GetMetaTemplate()->GetColors().end())->second->GetName();
    bridge->setEvents_color(Id(event), colorName);
    EXPECT_EQ(event->GetColor()->GetName(), colorName);
    bridge->events_valueChangedTo_forProperty(Id(event), "seven", property->GetId().ToString());
    ASSERT_NE(event->GetValue(property->GetId()), nullptr);
    EXPECT_EQ(event->GetValue(property->GetId())->GetValue().GetString(), "seven");

    // Moving keeps the length: the event ran from day 10 to 11 and now runs from 12 to 13. The
    // resize after it touches the end only, which goes to day 15.
    bridge->moveEventWithID_toTimestamp_andPrecision(Id(event), 12 * kDay, 5);
    EXPECT_EQ(Start(event), 12 * kDay);
    EXPECT_EQ(End(event), 13 * kDay);
    bridge->resizeEventWithID_toEndTimestamp_andPrecision(Id(event), 15 * kDay, 5);
    EXPECT_EQ(End(event), 15 * kDay);
    bridge->events_rangePositionChangedToValue_precision_forRangeProperty(Id(event), 11.0 * kDay, 5, axis);
    EXPECT_EQ(Start(event), 11 * kDay);
    bridge->events_endRangePositionChangedToValue_precision_forRangeProperty(Id(event), 14.0 * kDay, 5, axis);
    EXPECT_EQ(End(event), 14 * kDay);
    // The span counts from the start, which is day 11 by now, so two days put the end at 13 and
    // replace the 14 set just before.
    bridge->events_rangeSpanChanged_forRangeProperty(Id(event), "2 days", axis);
    EXPECT_EQ(End(event), 13 * kDay);

    bridge->setEvents_parent_preserveParentRange(Id(event), Id(parent), false);
    EXPECT_EQ(event->GetParent(), parent);
    // An empty parent id takes the event out of its parent.
    bridge->moveEventsWithIds_toParent_preserveParentRange(Id(event), "", false);
    EXPECT_EQ(event->GetParent(), nullptr);

    // Blanks and tabs around a tag are trimmed, so "Work" and "Home" are found without them. Id
    // lists differ here: in them a blank stays part of the id.
    bridge->events_addTags(Id(event), " Work ,\tHome,");
    EXPECT_TRUE(event->HasTag("Work"));
    EXPECT_TRUE(event->HasTag("Home"));
    bridge->events_removeTag(Id(event), "Home");
    EXPECT_FALSE(event->HasTag("Home"));
}

TEST_F(BridgeEventsTest, EditTagTakesTheSecondTagAwayForTheFirstInEventsAndTheList)
{
    OpenBridge();
    ZLEvent* a = Place("a", 0);
    ZLEvent* b = Place("b", kDay);
    bridge->events_addTags(Id(a), "Work");
    // The lower-case "work" is there to show that the edit below finds a tag whatever its case.
    bridge->events_addTags(Id(b), "work,Home");

    // The new tag comes first and the one to be replaced second, which is easy to swap by mistake.
    bridge->editTagInAllEvents_newTag("Office", "Work");
    EXPECT_TRUE(a->HasTag("Office"));
    EXPECT_FALSE(a->HasTag("Work"));
    EXPECT_TRUE(b->HasTag("Office"));
    EXPECT_FALSE(b->HasTag("work"));
    // "Home" stands beside the replaced tag and must survive, so the edit may not rewrite the
    // event's whole list.
    EXPECT_TRUE(b->HasTag("Home"));
    // The timeline keeps its own list of tags apart from the events, and the edit has to change
    // both.
    const auto& tags = document->GetTimeline()->GetTags();
    EXPECT_NE(std::find(tags.begin(), tags.end(), "Office"), tags.end());
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "Work"), tags.end());

    bridge->removeTagFromAllEvents("Office");
    EXPECT_FALSE(a->HasTag("Office"));
    EXPECT_FALSE(b->HasTag("Office"));
}

TEST_F(BridgeEventsTest, ANewRelationshipStartsAtTheWholeShareAndASecondCallSetsIt)
{
    OpenBridge();
    ZLEvent* event = Place("Meeting", 0);
    const ZLEntity* ann = MakeEntity("Ann", "Person");
    const std::string role = FirstRole(TypeNamed("Person"))->GetId().ToString();
    const std::string annId = ann->GetId().ToString();

    // The 0.5 has no effect while the relationship is being created: it starts at 1.0. Only the
    // same call on the existing relationship sets 0.5, so a caller who wants another share has to
    // call twice.
    bridge->events_addRelationshipToEntity_forRole_percentAllocated(Id(event), annId, role, 0.5);
    ASSERT_NE(event->GetRelationship(ann->GetId()), nullptr);
    EXPECT_FLOAT_EQ(event->GetRelationship(ann->GetId())->GetPercentAllocated(), 1.0f);
    bridge->events_addRelationshipToEntity_forRole_percentAllocated(Id(event), annId, role, 0.5);
    EXPECT_FLOAT_EQ(event->GetRelationship(ann->GetId())->GetPercentAllocated(), 0.5f);

    // Here the entity is given by name and does not exist yet, so the call makes Bob as well as
    // his relationship.
    bridge->events_addRelationshipToNewEntity_forRole_percentAllocated(Id(event), "Bob", role, 0.25);
    const ZLEntity* bob = document->GetTimeline()->FindEntityByName("Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_NE(event->GetRelationship(bob->GetId()), nullptr);

    bridge->events_removeRelationshipToEntity(Id(event), annId);
    EXPECT_EQ(event->GetRelationship(ann->GetId()), nullptr);
    // Ann is already gone, so Bob's is the one relationship left. Removing by role has to find it
    // without being told the entity.
    bridge->events_removeRelationshipsForRole(Id(event), role);
    EXPECT_TRUE(event->GetRelationships().empty());
}

TEST_F(BridgeEventsTest, LanesDependenciesAndSelectionCommandsReachTheDocument)
{
    OpenBridge();
    ZLEvent* first = Place("First", 0, kDay);
    ZLEvent* second = Place("Second", 3 * kDay, kDay);
    const std::string axis = Axis()->GetId().ToString();
    const ZLEntity* ann = MakeEntity("Ann", "Person");

    // Grouping by a lane is expressed as a relationship to its entity, which is what both the move
    // and the copy are checked for.
    bridge->moveEventsWithIDs_toLaneWithID(Id(first), ann->GetId().ToString());
    EXPECT_NE(first->GetRelationship(ann->GetId()), nullptr);
    bridge->copyEventsWithIDs_toLaneWithID(Id(second), ann->GetId().ToString());
    EXPECT_NE(second->GetRelationship(ann->GetId()), nullptr);

    // The first id is the event that depends, the second its predecessor. With the flag false the
    // offset counts from the predecessor's end: day 1 plus one day moves the second event from day
    // 3 to day 2.
    bridge->events_addPredecessor_withOffset_toStart_forRangeProperty(Id(second), Id(first), "1 day", false, axis);
    EXPECT_EQ(second->GetPredecessorDependencies(Axis()).size(), 1u);
    EXPECT_EQ(Start(second), 2 * kDay) << "one day after the predecessor's end";
    bridge->events_removePredecessor_forRangeProperty(Id(second), Id(first), axis);
    EXPECT_TRUE(second->GetPredecessorDependencies(Axis()).empty());
    // The roles are reversed: the first id is now the predecessor. With the flag true and no
    // offset, the successor goes to the predecessor's start at 0.
    bridge->events_addSuccessor_withOffset_toStart_forRangeProperty(Id(first), Id(second), "0", true, axis);
    EXPECT_EQ(Start(second), 0) << "the successor starts with its predecessor's start";
    bridge->events_removeSuccessor_forRangeProperty(Id(first), Id(second), axis);
    EXPECT_TRUE(second->GetPredecessorDependencies(Axis()).empty());

    // The calls from here on take no ids and work on this selection.
    bridge->selectionChanged(Ids({first, second}));
    bridge->makeSelectedEventsConsecutive();
    // The first event runs from 0 to kDay, and the second has to begin exactly where it ends.
    EXPECT_EQ(Start(second), kDay);
    bridge->makeSelectedEventsDependent();
    EXPECT_EQ(second->GetPredecessorDependencies(Axis()).size(), 1u);
    bridge->removeSelectedEventsDependencies();
    EXPECT_TRUE(second->GetPredecessorDependencies(Axis()).empty());

    bridge->embedSelectedEventsInNewParentWithTitle_color_parentId("Both", "", "");
    ASSERT_NE(first->GetParent(), nullptr);
    EXPECT_EQ(first->GetParent()->GetTitle(), "Both");
    bridge->deleteSelectedEvents();
    // Nothing may be left, so the new parent "Both" has to go along with the two events inside it.
    EXPECT_TRUE(document->GetTimeline()->GetEvents().empty());
}

}
