// Creating events with their defaults, deleting them with everything that hangs on them,
// nesting them, and setting their simple fields; every operation undone as one step.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Shared/Model/Timeline/OperationsFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using ZellTest::OperationsTimeline;

namespace {

// The reference binds to the timeline owned by t, so t has to stay declared above it: members are
// initialised in the order they are declared. The tests use timeline for the calls they check and
// t for setup, undo steps and the known colours, roles and axes.
struct EventOperations : ::testing::Test {
    OperationsTimeline t;
    ZLTimeline& timeline = *t.timeline;
    const Guid pagesId = EventTimeline::kPagesId;
    const Guid datesId = EventTimeline::kDateId;

    static std::int64_t Start(const ZLEvent* event) { return EventTimeline::Start(event); }
    static std::int64_t End(const ZLEvent* event) { return EventTimeline::End(event); }

    // Start and length are page numbers that t.Page and t.Pages turn into the values CreateEvent
    // takes, and the event is placed on the pages axis. The defaults give a top-level event
    // without relationships. The call opens no undo step itself, so a test that wants to undo it
    // wraps it in t.Step.
    ZLEvent* Create(const std::string& title, std::int64_t start, std::int64_t length, const Guid& parent = Guid(),
                    const std::string& color = "", const Json::Value& relationships = Json::Value(Json::objectValue),
                    bool preserve = false, bool drop = false)
    {
        return timeline.CreateEvent(title, color, parent, preserve, t.Page(start), t.Pages(length), relationships,
                                    t.pages, drop);
    }

    // Takes the predecessor first, so a call reads in time order, while AddPredecessor wants the
    // successor first. With "0" and toStart false the successor moves to the predecessor's end: an
    // event of length 10 created at 40 goes to 10 when it follows one that spans 0 to 10.
    void Depend(const ZLEvent* predecessor, const ZLEvent* successor, const Guid& axis, bool toStart = false)
    {
        timeline.AddPredecessor(successor->GetId(), axis, predecessor->GetId(), "0", toStart);
    }
};

}

TEST_F(EventOperations, ANewEventHasTheDefaults)
{
    // An empty colour name and an unknown one must both fall back to the same default colour.
    for (const std::string& color : {"", "Purple"}) {
        ZLEvent* event = Create("Launch", 5, 3, Guid(), color);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(timeline.GetEvent(event->GetId()), event);
        EXPECT_FALSE(event->GetId().IsNull());
        EXPECT_EQ(event->GetTitle(), "Launch");
        // The first colour in Guid order, not the one sorted first.
        EXPECT_EQ(event->GetColor(), t.red);
        EXPECT_EQ(event->GetPriority(), 500);
        EXPECT_EQ(event->GetDisplayId(), "");
        EXPECT_EQ(event->GetParent(), nullptr);
        EXPECT_FALSE(event->IsLockedInPlace());
        EXPECT_FALSE(event->IsFaded());
        EXPECT_EQ(event->GetImage(), nullptr);
        EXPECT_TRUE(event->GetTags().empty() && event->GetValues().empty() && event->GetRelationships().empty());
        ASSERT_EQ(event->GetRangeValues().size(), 1u);
        EXPECT_EQ(Start(event), 5);
        // The end is the start plus the length, 5 + 3 = 8.
        EXPECT_EQ(End(event), 8);
        EXPECT_DOUBLE_EQ(event->GetRangeValue(pagesId)->GetMinimumZoom(), -1.0);
    }
    EXPECT_EQ(Create("Blue", 0, 1, Guid(), "Blue")->GetColor(), t.blue);

    // The parent is a Guid that belongs to no event. That does not stop the creation; the event
    // simply ends up at the top level. The texts "12" and "4" are read as start and length, which
    // gives the end 16.
    ZLEvent* parsed = timeline.CreateEventFromText("Typed", "Blue", Guid::NewGuid(), false, "12", "4",
                                                   Json::Value(), t.pages, false);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->GetParent(), nullptr);
    EXPECT_EQ(End(parsed), 16);
    // A start text that cannot be read yields null instead of an event at some default place.
    EXPECT_EQ(timeline.CreateEventFromText("Never", "", Guid(), false, "no date at all", "1 day", Json::Value(),
                                           t.dates, false),
              nullptr);
    // The casts give both axes one pointer type, which the braced list needs. An unreadable length
    // is refused on either axis, even though the start text is the same for both.
    for (ZLRangeProperty* axis : {static_cast<ZLRangeProperty*>(t.pages), static_cast<ZLRangeProperty*>(t.dates)})
        EXPECT_EQ(timeline.CreateEventFromText("Never", "", Guid(), false, "12", "soon", Json::Value(), axis, false),
                  nullptr);
    // A blank length is not an error like "soon" above: it counts as zero, so the event starts and
    // ends at 12.
    ZLEvent* point = timeline.CreateEventFromText("Point", "", Guid(), false, "12", " ", Json::Value(), t.pages, false);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(End(point), 12);
}

TEST_F(EventOperations, RelationshipsOfANewEventFollowRolesAndEntityTypes)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEntity* bob = t.AddEntity("Bob", t.person);
    ZLEntity* home = t.AddEntity("Home", t.place);
    Json::Value relationships(Json::objectValue);
    // An entity type stands for its first role; unknown entities and other kinds of element go.
    relationships[OperationsTimeline::kPersonId.ToString()].append(ann->GetId().ToString());
    // A Guid that matches no entity, and in the next line a number where a string is expected, are
    // passed over without spoiling the rest of the list.
    relationships[OperationsTimeline::kPersonId.ToString()].append(Guid::NewGuid().ToString());
    relationships[OperationsTimeline::kPersonId.ToString()].append(7);
    relationships[OperationsTimeline::kLocationId.ToString()].append(home->GetId().ToString());
    // Listed under two roles, Bob ends in the one met last in member-name order (Lead).
    relationships[OperationsTimeline::kActorId.ToString()].append(bob->GetId().ToString());
    relationships[OperationsTimeline::kLeadId.ToString()].append(bob->GetId().ToString());
    // This key is neither a role nor an entity type, so it adds nothing to the relationship Ann
    // already gets from the person entry. The next entry has a key that is no Guid and a value
    // that is no list.
    relationships[Guid::NewGuid().ToString()].append(ann->GetId().ToString());
    relationships["not a list"] = "x";

    ZLEvent* event = Create("E", 0, 1, Guid(), "", relationships);
    // Nine values were offered under six keys, but one relationship per known entity is left: Ann,
    // Home and Bob.
    EXPECT_EQ(event->GetRelationships().size(), 3u);
    EXPECT_EQ(OperationsTimeline::Related(event, ann)->GetRole(), t.actor);
    EXPECT_EQ(OperationsTimeline::Related(event, home)->GetRole(), t.location);
    EXPECT_EQ(OperationsTimeline::Related(event, bob)->GetRole(), t.lead);
    EXPECT_FLOAT_EQ(OperationsTimeline::Related(event, ann)->GetPercentAllocated(), 1.0f);
}

TEST_F(EventOperations, AChildCanTakeOverItsParentsPredecessors)
{
    ZLEvent* before = Create("Before", 0, 10);
    ZLEvent* parent = Create("P", 40, 10);
    // The parent gets the same predecessor on two axes, so that the test can tell a removal on one
    // axis from a removal on both.
    Depend(before, parent, pagesId);
    Depend(before, parent, datesId);

    // Without the drop flag the parent keeps its predecessor although it now has a child.
    ZLEvent* kept = Create("Kept", 20, 1, parent->GetId());
    EXPECT_EQ(kept->GetParent(), parent);
    EXPECT_EQ(parent->GetChild(kept->GetId()), kept);
    EXPECT_EQ(parent->GetPredecessorDependencies(t.pages).size(), 1u);

    // With the drop flag the parent loses its predecessors, but only on the pages axis, where the
    // child was placed. The dependency on the dates axis must survive.
    Create("Dropping", 30, 1, parent->GetId(), "", Json::Value(Json::objectValue), false, true);
    EXPECT_TRUE(parent->GetPredecessorDependencies(t.pages).empty());
    EXPECT_EQ(parent->GetPredecessorDependencies(t.dates).size(), 1u);
}

TEST_F(EventOperations, PreservingTheParentRangeMakesStartAndEndChildren)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEvent* before = Create("Before", 0, 10);
    ZLEvent* parent = Create("Trip", 40, 10, Guid(), "Blue");
    Depend(before, parent, pagesId);
    // Ann is related twice in the same role. The repeat adds no second relationship, which shows
    // at the end of the test, where she has exactly one.
    timeline.AddRelationship(parent->GetId(), ann->GetId(), OperationsTimeline::kLeadId, 0.5);
    timeline.AddRelationship(parent->GetId(), ann->GetId(), OperationsTimeline::kLeadId, 0.5);
    // The dependency has already pulled the parent from 40 to 10, so the range to be preserved is
    // 10 to 20.
    ASSERT_EQ(Start(parent), 10);

    t.Step([&] { timeline.PreserveParentRange(parent->GetId(), t.pages); });
    ASSERT_EQ(parent->GetChildren().size(), 2u);
    ZLEvent* first = nullptr;
    ZLEvent* last = nullptr;
    // The children are keyed by Guid, so their order says nothing about which is which, and the
    // title decides. If neither had the expected title, both would land in last and first would
    // stay null, which the assertion below catches.
    for (const auto& [id, child] : parent->GetChildren())
        (child->GetTitle() == "Start of Trip" ? first : last) = child;
    ASSERT_TRUE(first && last);
    EXPECT_EQ(last->GetTitle(), "End of Trip");
    // Both children are points at the edges of the parent, 10 and 20. Together they hold its range
    // in place, so the parent itself still spans 10 to 20.
    EXPECT_EQ(Start(first), 10);
    EXPECT_EQ(End(first), 10);
    EXPECT_EQ(Start(last), 20);
    EXPECT_EQ(End(last), 20);
    EXPECT_EQ(Start(parent), 10);
    EXPECT_EQ(End(parent), 20);
    EXPECT_EQ(first->GetColor(), t.blue);
    // The start child gets the parent's predecessor as well, and the parent keeps its own. The end
    // child gets none.
    EXPECT_EQ(first->GetPredecessorDependencies(t.pages).size(), 1u);
    EXPECT_TRUE(last->GetPredecessorDependencies(t.pages).empty());
    EXPECT_EQ(parent->GetPredecessorDependencies(t.pages).size(), 1u);
    // Both children carry over the parent's person in the same role, not in the default role for
    // her type.
    for (const ZLEvent* child : {first, last}) {
        EXPECT_EQ(OperationsTimeline::Related(child, ann)->GetRole(), t.lead);
        EXPECT_FLOAT_EQ(OperationsTimeline::Related(child, ann)->GetPercentAllocated(), 1.0f);
    }

    // An event with children, or without a length, gets no end child.
    timeline.PreserveParentRange(parent->GetId(), nullptr);
    EXPECT_EQ(parent->GetChildren().size(), 2u);
    ZLEvent* moment = nullptr;
    // Creating the event and preserving its range are separate steps. Together with the first
    // preservation that makes three, which the three Undo calls below take back in reverse order.
    t.Step([&] { moment = Create("Moment", 5, 0); });
    t.Step([&] { timeline.PreserveParentRange(moment->GetId(), nullptr); });
    ASSERT_EQ(moment->GetChildren().size(), 1u);
    EXPECT_EQ(moment->GetChildren().begin()->second->GetTitle(), "Start of Moment");

    t.manager.Undo();
    t.manager.Undo();
    t.manager.Undo();
    EXPECT_TRUE(parent->GetChildren().empty());
    // Only Before and Trip are left, since the setup was done before the first step. The
    // dependency and the relationship copied to the children must be gone too, hence the counts of
    // one below.
    EXPECT_EQ(timeline.GetEvents().size(), 2u);
    EXPECT_EQ(ann->GetRelationships().size(), 1u);
    EXPECT_EQ(timeline.GetEventDependencies().size(), 1u);
    EXPECT_EQ(Start(parent), 10);
    EXPECT_EQ(End(parent), 20);
}

TEST_F(EventOperations, DeletingAnEventTakesItsSubtreeRelationshipsDependenciesAndTies)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEvent* before = Create("Before", 0, 10);
    ZLEvent* parent = Create("P", 40, 10);
    ZLEvent* child = Create("K", 40, 5, parent->GetId());
    ZLEvent* grandchild = Create("G", 41, 1, child->GetId());
    ZLEvent* after = Create("After", 90, 1);
    // One dependency enters the subtree from outside and the other leaves it from the grandchild.
    // Deleting has to clean up both directions, on both axes and at every depth.
    Depend(before, parent, pagesId);
    Depend(grandchild, after, datesId);
    timeline.AddRelationship(child->GetId(), ann->GetId(), OperationsTimeline::kActorId, 1.0);
    // The entity's creation hangs on the child and its destruction on the parent, so one deletion
    // has to release ties at two levels.
    timeline.SetEntityCreateEvent(ann->GetId(), child->GetId(), "0", true);
    timeline.SetEntityDestroyEvent(ann->GetId(), parent->GetId(), "0", false);
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    // The ids are copied while the events are still in the timeline. After the deletion the events
    // are looked up by id only, and their pointers are used again only once Undo has put them
    // back.
    const Guid ids[] = {parent->GetId(), child->GetId(), grandchild->GetId()};

    t.Step([&] { timeline.DeleteEvent(parent->GetId()); });
    for (const Guid& id : ids)
        EXPECT_EQ(timeline.GetEvent(id), nullptr);
    // Before and After are outside the subtree and stay.
    EXPECT_EQ(timeline.GetEvents().size(), 2u);
    EXPECT_TRUE(timeline.GetEventDependencies().empty());
    EXPECT_TRUE(before->GetSuccessorDependencies(t.pages).empty());
    EXPECT_TRUE(after->GetPredecessorDependencies(t.dates).empty());
    EXPECT_TRUE(ann->GetRelationships().empty());
    EXPECT_EQ(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetCreatePosition(), nullptr);
    EXPECT_EQ(ann->GetDestroyEvent(), nullptr);

    // The second round checks that a redone deletion can be undone again as completely as the
    // first one. Undo has to bring back the same event objects, since the old pointers are
    // compared.
    for (int round = 0; round < 2; ++round) {
        t.manager.Undo();
        EXPECT_EQ(timeline.GetEvent(ids[2]), grandchild);
        EXPECT_EQ(child->GetChild(ids[2]), grandchild);
        EXPECT_EQ(parent->GetChild(ids[1]), child);
        EXPECT_EQ(timeline.GetEventDependencies().size(), 2u);
        EXPECT_EQ(OperationsTimeline::Related(child, ann)->GetRole(), t.actor);
        ASSERT_NE(ann->GetCreateEvent(), nullptr);
        EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), child);
        EXPECT_EQ(ann->GetDestroyEvent()->GetEvent(), parent);
        t.manager.Redo();
        EXPECT_EQ(timeline.GetEvents().size(), 2u);
        EXPECT_TRUE(ann->GetRelationships().empty());
    }
    // An unknown Guid is ignored.
    timeline.DeleteEvent(Guid::NewGuid());
    EXPECT_EQ(timeline.GetEvents().size(), 2u);
}

TEST_F(EventOperations, SettingAParentMovesTheEventAndDropsLoopingPredecessors)
{
    ZLEvent* parent = Create("P", 0, 10);
    ZLEvent* sibling = Create("S", 0, 5, parent->GetId());
    ZLEvent* event = Create("E", 50, 5);
    ZLEvent* outside = Create("O", 100, 5);
    // The event follows the sibling and the outside event, and the outside event follows the
    // parent. Once the event is under the parent, the chain parent, outside, event would close a
    // loop, while the sibling stays harmless.
    Depend(sibling, event, pagesId);
    Depend(parent, outside, pagesId);
    Depend(outside, event, pagesId);

    // An event cannot become its own parent; the call leaves it at the top level.
    timeline.SetEventParent(event->GetId(), event->GetId(), nullptr);
    EXPECT_EQ(event->GetParent(), nullptr);

    t.Step([&] { timeline.SetEventParent(event->GetId(), parent->GetId(), nullptr); });
    EXPECT_EQ(event->GetParent(), parent);
    EXPECT_EQ(parent->GetChild(event->GetId()), event);
    // A predecessor already under the parent stays; one that follows the parent would loop.
    EXPECT_NE(event->FindPredecessorDependency(t.pages, sibling), nullptr);
    EXPECT_EQ(event->FindPredecessorDependency(t.pages, outside), nullptr);

    // Never under its own descendant.
    timeline.SetEventParent(parent->GetId(), event->GetId(), nullptr);
    EXPECT_EQ(parent->GetParent(), nullptr);

    // A Guid that names no event works like no parent at all: the event leaves its parent and
    // returns to the top level.
    t.Step([&] { timeline.SetEventParent(event->GetId(), Guid::NewGuid(), nullptr); });
    EXPECT_EQ(event->GetParent(), nullptr);
    EXPECT_EQ(parent->GetChild(event->GetId()), nullptr);

    // The first Undo puts the event back under the parent, the second takes it out again. The
    // second must also restore the predecessor that was dropped when the event moved in.
    t.manager.Undo();
    t.manager.Undo();
    EXPECT_EQ(event->GetParent(), nullptr);
    EXPECT_NE(event->FindPredecessorDependency(t.pages, outside), nullptr);
}

TEST_F(EventOperations, MovingSeveralUnderAParentSkipsItsAncestorsAndClearsItsPredecessors)
{
    ZLEvent* top = Create("Top", 0, 50);
    ZLEvent* parent = Create("P", 10, 10, top->GetId());
    ZLEvent* a = Create("A", 60, 5);
    ZLEvent* b = Create("B", 70, 5);
    ZLEvent* before = Create("Before", 0, 1);
    Depend(before, parent, pagesId);
    Depend(before, parent, datesId);

    // The ids come as one comma-separated text. Top is an ancestor of the target and the target
    // cannot hold itself, so both are skipped, and only A and B move. The flag true first gives
    // the target its start and end children, so it ends with 2 + 2 = 4.
    timeline.MoveEventsToParent(OperationsTimeline::List({top, parent, a}) + "," + b->GetId().ToString(),
                                parent->GetId(), true);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(parent->GetParent(), top);
    EXPECT_EQ(a->GetParent(), parent);
    EXPECT_EQ(b->GetParent(), parent);
    // The range it had lives on in the two children it was given first.
    EXPECT_EQ(parent->GetChildren().size(), 4u);
    // Only the pages axis is cleared; the predecessor on the dates axis stays.
    EXPECT_TRUE(parent->GetPredecessorDependencies(t.pages).empty());
    EXPECT_EQ(parent->GetPredecessorDependencies(t.dates).size(), 1u);

    // Even when nothing moves, the parent's predecessors on the main axis go.
    Depend(before, parent, pagesId);
    timeline.SetEventsParent({top->GetId()}, parent->GetId(), false);
    EXPECT_TRUE(parent->GetPredecessorDependencies(t.pages).empty());

    // A null Guid as the parent takes the events out to the top level.
    timeline.SetEventsParent({a->GetId(), b->GetId()}, Guid(), false);
    EXPECT_EQ(a->GetParent(), nullptr);
    EXPECT_EQ(b->GetParent(), nullptr);
}

TEST_F(EventOperations, SimpleFields)
{
    ZLEvent* event = Create("E", 0, 1, Guid(), "Blue");
    timeline.SetEventTitle(event->GetId(), "Renamed");
    EXPECT_EQ(event->GetTitle(), "Renamed");
    // Negative priorities are stored as given and not raised to zero.
    timeline.SetEventPriority(event->GetId(), -7);
    EXPECT_EQ(event->GetPriority(), -7);

    // A colour name that names nothing keeps the colour; an event without one gets the first.
    timeline.SetEventColor(event->GetId(), "Purple");
    EXPECT_EQ(event->GetColor(), t.blue);
    timeline.SetEventColor(event->GetId(), "Red");
    EXPECT_EQ(event->GetColor(), t.red);
    // This goes straight to the event to bring it into the state without a colour. The unknown
    // name then gives it the same default colour a new event gets.
    event->SetColor(nullptr);
    timeline.SetEventColor(event->GetId(), "Purple");
    EXPECT_EQ(event->GetColor(), t.red);
}

// A plain TEST, because the timeline here needs its own properties, and these must be handed over
// when it is constructed.
TEST(EventValues, TextValuesAndListOptions)
{
    const Guid notesId = Guid::NewGuid();
    const Guid stageId = Guid::NewGuid();
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 0, notesId, "Notes", ZLPropertyTypes.at("text"),
                                                 "", "", {}));
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 1, stageId, "Stage", ZLPropertyTypes.at("list"),
                                                 "", "", {{"1", "Draft"}}));
    OperationsTimeline t(std::move(properties));
    ZLEvent* event = t.AddEvent("E", 0, 1);
    ZLTimeline& timeline = *t.timeline;

    timeline.SetEventValue(event->GetId(), notesId, "first");
    // A second value for the same property replaces the first.
    timeline.SetEventValue(event->GetId(), notesId, "second");
    EXPECT_EQ(event->GetValue(notesId)->GetValue().GetString(), "second");
    // A Guid that names no property stores nothing, so the notes text remains the only value.
    timeline.SetEventValue(event->GetId(), Guid::NewGuid(), "lost");
    EXPECT_EQ(event->GetValues().size(), 1u);

    ZLProperty* stage = timeline.GetMetaTemplate()->GetProperty(stageId);
    // The text matches the label of an existing option, so the option's key "1" is stored and not
    // the label.
    timeline.SetEventValueFromText(event->GetId(), stageId, "Draft");
    EXPECT_EQ(event->GetValue(stageId)->GetValue().GetString(), "1");
    // No option has this label, so one is added to the property itself, and the event stores the
    // new option's key. The list therefore grows from one option to two.
    timeline.SetEventValueFromText(event->GetId(), stageId, "Final");
    ASSERT_EQ(stage->GetListOptions().size(), 2u);
    EXPECT_EQ(event->GetValue(stageId)->GetValue().GetString(), stage->GetListOptions()[1].first);
    // The plain form stores the text itself.
    timeline.SetEventValue(event->GetId(), stageId, "Final");
    EXPECT_EQ(event->GetValue(stageId)->GetValue().GetString(), "Final");
}

TEST_F(EventOperations, CreatingAndDeletingUndoneLeaveTheWrittenTimelineAsItWas)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEvent* before = Create("Before", 0, 10);
    ZLEvent* parent = Create("P", 40, 10);
    ZLEvent* child = Create("K", 40, 5, parent->GetId());
    Depend(before, parent, pagesId);
    timeline.AddRelationship(child->GetId(), ann->GetId(), OperationsTimeline::kActorId, 1.0);
    timeline.AddTagToEvent(child->GetId(), "Work");
    timeline.SetEntityCreateEvent(ann->GetId(), child->GetId(), "0", true);
    // The whole timeline is compared as written text, so anything that Undo leaves behind shows
    // up, even in a part no other check looks at.
    const std::string written = timeline.ToJson().toStyledString();

    Json::Value relationships(Json::objectValue);
    relationships[OperationsTimeline::kLeadId.ToString()].append(ann->GetId().ToString());
    // One step combines a new child, both flags, a colour, a relationship, a new tag and a
    // dependency, and a single Undo must take back all of it.
    t.Step([&] {
        ZLEvent* created = Create("New", 60, 2, child->GetId(), "Blue", relationships, true, true);
        timeline.AddTagToEvent(created->GetId(), "Home");
        timeline.AddPredecessor(created->GetId(), datesId, before->GetId(), "1", false);
    });
    // Makes sure the step changed the written text; otherwise the comparison after Undo would
    // prove nothing.
    EXPECT_NE(timeline.ToJson().toStyledString(), written);
    t.manager.Undo();
    EXPECT_EQ(timeline.ToJson().toStyledString(), written);

    t.Step([&] { timeline.DeleteEvent(parent->GetId()); });
    t.manager.Undo();
    EXPECT_EQ(timeline.ToJson().toStyledString(), written);
    // A redone deletion must be undone just as exactly as the first one.
    t.manager.Redo();
    t.manager.Undo();
    EXPECT_EQ(timeline.ToJson().toStyledString(), written);
}
