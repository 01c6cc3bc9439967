/*
 * Exercises what the timeline does with its entities and entity types: creating, renaming,
 * reordering, sorting and tying them to positions or events. Sort order is the state that most
 * tests turn on: it is numbered by PrepareEntities, extended by CreateEntity, shifted by
 * MoveEntity and rewritten by the sorting calls. People sets up persons with known Guids and
 * numbers, and SortOrders and NamesByOrder then read the outcome from two sides, as numbers per
 * person or as names in order. Edits wrapped in a step are also checked for what Undo restores, or
 * for leaving no undo entry when nothing changed.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "Shared/Model/EntityFixture.h"

using FMLibrary::Guid;
using ZellTest::EntityTimeline;

namespace {

// The numbers come back in the order of the list passed in, so position i tells where the i-th
// given entity now stands.
std::vector<int> SortOrders(const std::vector<ZLEntity*>& entities)
{
    std::vector<int> orders;
    for (const ZLEntity* entity : entities)
        orders.push_back(entity->GetSortOrder());
    return orders;
}

// People named by their place in Guid order ("P1" has the lowest Guid), read as a file gives
// them (PrepareEntities numbers them 1..n).
std::vector<ZLEntity*> People(EntityTimeline& t, int count)
{
    std::vector<ZLEntity*> people;
    // The number is appended as the last digit of the Guid, so count must stay at 9 or below: 10
    // would make the Guid one character too long.
    for (int n = 1; n <= count; ++n)
        people.push_back(t.AddEntity("P" + std::to_string(n), t.person, n,
                                     Guid("e0000000-0000-4000-8000-00000000000" + std::to_string(n))));
    // Numbering comes after the loop, once all the people exist. It also sets the count from which
    // CreateEntity continues.
    t.timeline->PrepareEntities();
    return people;
}

std::vector<std::string> NamesByOrder(const EntityTimeline& t, const ZLEntityType* type)
{
    std::vector<ZLEntity*> entities;
    for (const auto& [id, entity] : t.timeline->GetEntitiesOfType(type))
        entities.push_back(entity);
    // std::sort does not keep equal elements in their old order, so the result is only definite
    // while the sort orders within a type are distinct.
    std::sort(entities.begin(), entities.end(),
              [](const ZLEntity* a, const ZLEntity* b) { return a->GetSortOrder() < b->GetSortOrder(); });
    std::vector<std::string> names;
    for (const ZLEntity* entity : entities)
        names.push_back(entity->GetName());
    return names;
}

}  // namespace

TEST(TimelineEntities, ANewEntityTakesTheTypesNextNumberItsIconAndAColourByTheRunningCount)
{
    EntityTimeline t;
    People(t, 3);
    // Three people are numbered 1 to 3, so the new one gets 4. Its icon comes from the entity
    // type, not from the caller.
    ZLEntity* made = t.timeline->CreateEntity("Dora", EntityTimeline::kPersonId);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetSortOrder(), 4);
    EXPECT_EQ(made->GetEntityType(), t.person);
    EXPECT_EQ(made->GetIcon(), "person");
    EXPECT_EQ(made->GetNotes(), "");
    // Three entities counted, the fourth takes index 4 mod 3 = 1 of Sky, Sea, Sun.
    EXPECT_EQ(made->GetColor(), "darkBlue");
    EXPECT_EQ(t.timeline->GetEntity(made->GetId()), made);

    // Sorting numbers from 0 but leaves the count: the next one follows the old count.
    t.timeline->SortEntitiesOfType(EntityTimeline::kPersonId, "name");
    EXPECT_EQ(NamesByOrder(t, t.person), (std::vector<std::string>{"Dora", "P1", "P2", "P3"}));
    EXPECT_EQ(t.timeline->CreateEntity("Emil", EntityTimeline::kPersonId)->GetSortOrder(), 5);
    // The count is kept per type: the first place gets 1 although the persons have reached 5.
    EXPECT_EQ(t.timeline->CreateEntity("Rome", EntityTimeline::kPlaceId)->GetSortOrder(), 1);
}

TEST(TimelineEntities, TheColourIndexWrapsAroundTheTemplatesColours)
{
    EntityTimeline t;
    // Two more colours bring the template to five. With the three it starts with, 8 would wrap to
    // index 2 instead of 3, so the expected "apple" also shows that added colours are counted.
    t.timeline->GetMetaTemplate()->AddColor(
        ZLNamedColor_Auto::Create(4, Guid("c0000000-0000-4000-8000-000000000004"), "Moss", "apple"));
    t.timeline->GetMetaTemplate()->AddColor(
        ZLNamedColor_Auto::Create(5, Guid("c0000000-0000-4000-8000-000000000005"), "Rose", "lightPink"));
    People(t, 7);
    // Counter 7 becomes 8: index 8 mod 5 = 3, the fourth colour in Guid order.
    EXPECT_EQ(t.timeline->CreateEntity("Next", EntityTimeline::kPersonId)->GetColor(), "apple");
}

TEST(TimelineEntities, NamesAreTakenExactlyAndUnknownTypesMakeNothing)
{
    EntityTimeline t;
    // This Anna is a place, yet the name is refused for a person as well, so the clash test spans
    // the types. It compares case, which is why "anna" is accepted.
    t.AddEntity("Anna", t.place);
    EXPECT_EQ(t.timeline->CreateEntity("Anna", EntityTimeline::kPersonId), nullptr);
    EXPECT_NE(t.timeline->CreateEntity("anna", EntityTimeline::kPersonId), nullptr);
    const size_t before = t.timeline->GetEntities().size();
    // An unknown type gives null and leaves the number of entities unchanged, so nothing half-made
    // stays behind.
    EXPECT_EQ(t.timeline->CreateEntity("Nobody", Guid::NewGuid()), nullptr);
    EXPECT_EQ(t.timeline->GetEntities().size(), before);
}

TEST(TimelineEntities, NameNotesAndColourAreSetAsGiven)
{
    EntityTimeline t;
    ZLEntity* anna = t.AddEntity("Anna", t.person);
    t.AddEntity("Ben", t.person);
    // All three edits share one step, so the single Undo below restores the old name and the empty
    // colour together.
    t.Step([&] {
        t.timeline->SetEntityName(anna->GetId(), "Ben");  // no clash test on renaming
        t.timeline->SetEntityNotes(anna->GetId(), "Notes");
        t.timeline->SetEntityColor(anna->GetId(), "mint");
    });
    EXPECT_EQ(anna->GetName(), "Ben");
    EXPECT_EQ(anna->GetNotes(), "Notes");
    EXPECT_EQ(anna->GetColor(), "mint");
    t.manager.Undo();
    EXPECT_EQ(anna->GetName(), "Anna");
    EXPECT_EQ(anna->GetColor(), "");
}

TEST(TimelineEntities, MovingAnEntityShiftsTheOnesBetween)
{
    // Both numbers count from 1, and orders is listed by person, not by place. For 5 onto 2, P5
    // takes 2, P2 to P4 each go up by one and P6 keeps its number. For 2 onto 5, P2 takes 5 and P3
    // to P5 each go down by one.
    struct Case {
        int from;
        int to;
        std::vector<int> orders;  // of P1..P6 afterwards
    };
    const std::vector<Case> cases = {
        {5, 2, {1, 3, 4, 5, 2, 6}},  // up: the target follows the moved one
        {2, 5, {1, 5, 2, 3, 4, 6}},  // down: the moved one takes the target's place
        {3, 3, {1, 2, 3, 4, 5, 6}},  // onto itself: nothing
    };
    for (const Case& c : cases) {
        EntityTimeline t;
        std::vector<ZLEntity*> people = People(t, 6);
        t.timeline->MoveEntity(people[c.from - 1]->GetId(), people[c.to - 1]->GetId());
        EXPECT_EQ(SortOrders(people), c.orders) << c.from << " onto " << c.to;
    }
    EntityTimeline t;
    std::vector<ZLEntity*> people = People(t, 3);
    // The step below holds three moves that cannot be carried out: a default Guid as target, an
    // unknown entity to move and an unknown target. The undo count must stay the same, so a step
    // without changes adds no entry.
    const int before = t.manager.GetUndoCount();
    t.Step([&] {
        t.timeline->MoveEntity(people[0]->GetId(), Guid());
        t.timeline->MoveEntity(Guid::NewGuid(), people[1]->GetId());
        t.timeline->MoveEntity(people[0]->GetId(), Guid::NewGuid());
    });
    EXPECT_EQ(t.manager.GetUndoCount(), before);
}

TEST(TimelineEntities, MovingAnEntityTypeShiftsTheTemplatesTypes)
{
    EntityTimeline t;
    // The types are numbered by hand so that the expected shift is definite: Arc goes from 3 to 1,
    // and Person and Place each go up by one.
    t.person->SetSortOrder(1);
    t.place->SetSortOrder(2);
    ZLEntityType* arc = t.AddType(Guid("a0000000-0000-4000-8000-000000000003"), "Arc", "arc", {});
    arc->SetSortOrder(3);
    t.timeline->MoveEntityType("Arc", "Person");
    EXPECT_EQ(arc->GetSortOrder(), 1);
    EXPECT_EQ(t.person->GetSortOrder(), 2);
    EXPECT_EQ(t.place->GetSortOrder(), 3);
    t.timeline->MoveEntityType("Arc", "nobody");
    // Type names are compared with their case. Had "person" matched, Person would have moved from
    // 2 to 3 and taken Place's number.
    t.timeline->MoveEntityType("person", "Place");
    EXPECT_EQ(arc->GetSortOrder(), 1);
    EXPECT_EQ(t.person->GetSortOrder(), 2);
}

TEST(TimelineEntities, SortingByFrequencyFirstAppearanceAndAge)
{
    EntityTimeline t;
    std::vector<ZLEntity*> people = People(t, 4);  // P1..P4
    // The events are created out of timeline order, with "Late" before "Middle", so first
    // appearance has to come from their positions 1, 5 and 8 and not from the order of adding. P1
    // is in one event, P2 in two, P3 in all three.
    ZLEvent* early = t.AddEvent("Early", 1, 1);
    ZLEvent* late = t.AddEvent("Late", 8, 1);
    ZLEvent* middle = t.AddEvent("Middle", 5, 1);
    t.Relate(late, people[0], t.lead);
    t.Relate(middle, people[1], t.lead);
    t.Relate(late, people[1], t.lead);
    t.Relate(early, people[2], t.lead);
    t.Relate(middle, people[2], t.lead);
    t.Relate(late, people[2], t.lead);
    // P4 takes part in nothing and has no start.
    people[0]->SetCreateRangePosition(t.Page(30));
    people[1]->SetCreateRangePosition(t.Page(-5));
    people[2]->SetCreateRangePosition(t.Page(10));

    // The most frequent comes first: 3, 2, 1 and 0 events give P3, P2, P1, P4.
    t.timeline->SortEntitiesOfType(EntityTimeline::kPersonId, "frequency");
    EXPECT_EQ(NamesByOrder(t, t.person), (std::vector<std::string>{"P3", "P2", "P1", "P4"}));
    // The earliest events are at 1 for P3, 5 for P2 and 8 for P1. P4 has none and goes last.
    t.timeline->SortEntitiesOfType(EntityTimeline::kPersonId, "firstAppearance");
    EXPECT_EQ(NamesByOrder(t, t.person), (std::vector<std::string>{"P3", "P2", "P1", "P4"}));
    // Age sorts by create position with the earliest first: P2 at -5, P3 at 10, P1 at 30. P4 has
    // no position and goes last here too.
    t.timeline->SortEntitiesOfType(EntityTimeline::kPersonId, "age");
    EXPECT_EQ(NamesByOrder(t, t.person), (std::vector<std::string>{"P2", "P3", "P1", "P4"}));
    // Listing the people in their sorted order shows that sorting numbers from 0 without gaps,
    // unlike PrepareEntities, which starts at 1.
    EXPECT_EQ(SortOrders({people[1], people[2], people[0], people[3]}), (std::vector<int>{0, 1, 2, 3}));
}

TEST(TimelineEntities, SortingByNameComparesBytesForEveryType)
{
    EntityTimeline t;
    // Capitals have lower byte values than small letters, so "bob" lands behind "Bobby", and "Bob"
    // comes before "Bobby" because it is a prefix of it.
    for (const char* name : {"bob", "Bob", "Bobby", "Al"})
        t.AddEntity(name, t.person);
    t.AddEntity("Rome", t.place);
    t.AddEntity("Oslo", t.place);
    t.timeline->SortEntitiesByName();
    EXPECT_EQ(NamesByOrder(t, t.person), (std::vector<std::string>{"Al", "Bob", "Bobby", "bob"}));
    EXPECT_EQ(NamesByOrder(t, t.place), (std::vector<std::string>{"Oslo", "Rome"}));
    // Any other key sorts by name as well.
    t.timeline->SortEntitiesOfType(EntityTimeline::kPersonId, "shoe size");
    EXPECT_EQ(NamesByOrder(t, t.person).front(), "Al");
}

TEST(TimelineEntities, StartAndEndPositionsAreReadOnTheFirstRangeProperty)
{
    // The default template is used because its first range property reads dates, so the positions
    // can be given as date text.
    ZLTimeline timeline;
    timeline.SetMetaTemplate(ZLTemplate::CreateDefault());
    timeline.SetRecordUndo(true);
    // The check comes first because the next statement dereferences begin(), which is undefined on
    // an empty container. Which type the entity gets does not matter here.
    ASSERT_FALSE(timeline.GetMetaTemplate()->GetTypes().empty());
    ZLEntity* entity = timeline.CreateEntity("Anna", timeline.GetMetaTemplate()->GetTypes().begin()->first);
    ASSERT_NE(entity, nullptr);
    timeline.SetEntityCreatePosition(entity->GetId(), "1 May 1066");
    timeline.SetEntityDestroyPosition(entity->GetId(), "3 May 1066");
    ASSERT_NE(entity->GetCreateRangePosition(), nullptr);
    ASSERT_NE(entity->GetDestroyRangePosition(), nullptr);
    EXPECT_LT(entity->GetCreateRangePosition()->GetValue(), entity->GetDestroyRangePosition()->GetValue());
    // Text that does not read as a position, empty or not, clears the stored one; the earlier date
    // is not kept.
    timeline.SetEntityCreatePosition(entity->GetId(), "no such day");
    timeline.SetEntityDestroyPosition(entity->GetId(), "");
    EXPECT_EQ(entity->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(entity->GetDestroyRangePosition(), nullptr);
}

TEST(TimelineEntities, RemovingATieAlsoDropsTheStoredPlace)
{
    EntityTimeline t;
    ZLEntity* anna = t.AddEntity("Anna", t.person);
    ZLEvent* birth = t.AddEvent("Birth", 4, 2);
    // True ties the creation to the event's start, so the position is 4 + 1 = 5; counted from the
    // end at 6 it would be 7.
    t.timeline->SetEntityCreateEvent(anna->GetId(), birth->GetId(), "1", true);
    t.timeline->SetEntityDestroyEvent(anna->GetId(), birth->GetId(), "0", false);
    ASSERT_NE(anna->GetCreateEvent(), nullptr);
    EXPECT_EQ(anna->GetCreatePosition()->GetValue(), 5);
    t.Step([&] {
        t.timeline->RemoveEntityCreateEvent(anna->GetId());
        t.timeline->RemoveEntityDestroyEvent(anna->GetId());
    });
    EXPECT_EQ(anna->GetCreateEvent(), nullptr);
    EXPECT_EQ(anna->GetDestroyEvent(), nullptr);
    // The position of 5 was derived from the event, so it goes when the tie goes and Anna has no
    // create position left. Both removals lie in one step, and a single Undo brings the 5 back.
    EXPECT_EQ(anna->GetCreatePosition(), nullptr);
    t.manager.Undo();
    EXPECT_EQ(anna->GetCreatePosition()->GetValue(), 5);
}
