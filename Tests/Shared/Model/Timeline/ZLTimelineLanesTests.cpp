// Relating events to entities in roles, and the lanes of the view: the single-entity rule, the
// percentage rule, the lane role, and both sides of every relationship kept together.

#include <gtest/gtest.h>

#include <cmath>

#include "Shared/Model/Timeline/OperationsFixture.h"

using FMLibrary::Guid;
using ZellTest::OperationsTimeline;

namespace {

struct Lanes : ::testing::Test {
    OperationsTimeline t;
    ZLTimeline& timeline = *t.timeline;
    ZLEvent* e = t.AddEvent("E", 0, 1);
    ZLEvent* f = t.AddEvent("F", 0, 1);
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEntity* bob = t.AddEntity("Bob", t.person);
    ZLEntity* home = t.AddEntity("Home", t.place);
    ZLEntity* work = t.AddEntity("Work", t.place);

    ZLRelationship* Related(const ZLEvent* event, const ZLEntity* entity)
    {
        return OperationsTimeline::Related(event, entity);
    }
    void Relate(const ZLEvent* event, const ZLEntity* entity, const Guid& role, double percentage = 1.0)
    {
        timeline.AddRelationship(event->GetId(), entity ? entity->GetId() : Guid(), role, percentage);
    }
};

}

TEST_F(Lanes, ThePercentageChangesOnlyARelationshipThatIsThere)
{
    Relate(e, ann, t.kActorId, 0.5);
    ASSERT_NE(Related(e, ann), nullptr);
    EXPECT_FLOAT_EQ(Related(e, ann)->GetPercentAllocated(), 1.0f);
    EXPECT_EQ(Related(e, ann)->GetRole(), t.actor);

    Relate(e, ann, t.kActorId, 0.5);
    EXPECT_FLOAT_EQ(Related(e, ann)->GetPercentAllocated(), 0.5f);
    // A percentage that is no finite number is not stored.
    Relate(e, ann, t.kActorId, std::nan(""));
    Relate(e, ann, t.kActorId, HUGE_VAL);
    EXPECT_FLOAT_EQ(Related(e, ann)->GetPercentAllocated(), 0.5f);

    // Another role moves the entity there, as a new relationship.
    Relate(e, ann, t.kLeadId, 0.25);
    EXPECT_EQ(Related(e, ann)->GetRole(), t.lead);
    EXPECT_FLOAT_EQ(Related(e, ann)->GetPercentAllocated(), 1.0f);
    EXPECT_EQ(e->GetRelationships().size(), 1u);

    // Guids that name nothing do nothing.
    Relate(e, bob, Guid::NewGuid());
    timeline.AddRelationship(e->GetId(), Guid::NewGuid(), t.kActorId, 1.0);
    timeline.AddRelationship(Guid::NewGuid(), bob->GetId(), t.kActorId, 1.0);
    EXPECT_EQ(e->GetRelationships().size(), 1u);
    EXPECT_TRUE(bob->GetRelationships().empty());
}

TEST_F(Lanes, ARoleForOneEntityReplacesItsEntityAndTheZeroGuidClearsIt)
{
    Relate(e, ann, t.kLeadId);
    Relate(e, home, t.kLocationId);
    t.Step([&] { Relate(e, bob, t.kLeadId); });
    EXPECT_EQ(Related(e, ann), nullptr);
    EXPECT_EQ(Related(e, bob)->GetRole(), t.lead);
    EXPECT_NE(Related(e, home), nullptr);

    t.manager.Undo();
    EXPECT_EQ(Related(e, ann)->GetRole(), t.lead);
    EXPECT_EQ(Related(e, bob), nullptr);
    t.manager.Redo();

    t.Step([&] { Relate(e, nullptr, t.kLeadId); });
    EXPECT_EQ(Related(e, bob), nullptr);
    EXPECT_NE(Related(e, home), nullptr);

    // A role for several keeps them all, and the zero Guid leaves them.
    Relate(e, ann, t.kActorId);
    Relate(e, bob, t.kActorId);
    Relate(e, nullptr, t.kActorId);
    EXPECT_EQ(e->GetRelationshipsForRole(t.actor).size(), 2u);

    timeline.RemoveRelationship(e->GetId(), ann->GetId());
    EXPECT_EQ(Related(e, ann), nullptr);
    EXPECT_NE(Related(e, bob), nullptr);
}

TEST_F(Lanes, MovingIntoALaneKeepsOtherEntitiesAndCopyingFollowsTheRole)
{
    // Place's lane role holds one entity per event; moving does not apply that rule.
    Relate(e, home, t.kLocationId);
    timeline.AddEventsToLane(OperationsTimeline::List({e, f}), work->GetId());
    EXPECT_NE(Related(e, home), nullptr);
    EXPECT_EQ(Related(e, work)->GetRole(), t.location);
    EXPECT_EQ(Related(f, work)->GetRole(), t.location);

    timeline.CopyEventsToLane(OperationsTimeline::List({e}), home->GetId());
    EXPECT_NE(Related(e, home), nullptr);
    EXPECT_NE(Related(e, work), nullptr);
    timeline.CopyEventsToLane(OperationsTimeline::List({f}), home->GetId());
    EXPECT_EQ(Related(f, work), nullptr);
    EXPECT_EQ(Related(f, home)->GetRole(), t.location);

    // An event already in the lane keeps its role and percentage when copied there.
    Relate(f, ann, t.kLeadId);
    timeline.CopyEventsToLane(OperationsTimeline::List({f}), ann->GetId());
    EXPECT_EQ(Related(f, ann)->GetRole(), t.lead);
    // Moving there puts it in the lane role: Actor, the lowest Guid, not the lowest sort order.
    timeline.AddEventsToLane(OperationsTimeline::List({f}), ann->GetId());
    EXPECT_EQ(Related(f, ann)->GetRole(), t.actor);
}

TEST_F(Lanes, RemovingByTypeByRoleAndByEntityUndoesAndRedoes)
{
    Relate(e, ann, t.kActorId);
    Relate(e, bob, t.kLeadId);
    Relate(e, home, t.kLocationId);
    Relate(f, ann, t.kActorId);
    Relate(f, work, t.kLocationId);

    t.Step([&] { timeline.RemoveEventsFromLanesOfType(OperationsTimeline::List({e}), t.kPersonId); });
    EXPECT_EQ(e->GetRelationships().size(), 1u);
    EXPECT_NE(Related(e, home), nullptr);
    t.Step([&] { timeline.RemoveRelationshipsForRole(OperationsTimeline::List({e, f}), t.kLocationId); });
    EXPECT_TRUE(e->GetRelationships().empty());
    EXPECT_EQ(Related(f, work), nullptr);
    t.Step([&] { timeline.RemoveAllRelationshipsOfEntity(ann->GetId()); });
    EXPECT_TRUE(ann->GetRelationships().empty());
    EXPECT_TRUE(f->GetRelationships().empty());

    for (int round = 0; round < 2; ++round) {
        t.manager.Undo();
        t.manager.Undo();
        t.manager.Undo();
        EXPECT_EQ(e->GetRelationships().size(), 3u);
        EXPECT_EQ(Related(e, bob)->GetRole(), t.lead);
        EXPECT_EQ(Related(f, ann)->GetRole(), t.actor);
        EXPECT_EQ(ann->GetRelationships().size(), 2u);
        t.manager.Redo();
        t.manager.Redo();
        t.manager.Redo();
        EXPECT_TRUE(e->GetRelationships().empty());
        EXPECT_TRUE(ann->GetRelationships().empty());
    }
}

TEST_F(Lanes, DetachingTakesOnlyThatVeryRelationshipFromEachSide)
{
    Relate(e, ann, t.kActorId);
    ZLRelationship* filed = Related(e, ann);
    // The entity's index files another relationship under the same event.
    auto other = ZLRelationship_Auto::Create(e, ann, t.actor, 1.0f);
    ann->SetRecordUndo(false);
    ann->AddRelationship(other.get());

    ZLTimeline::DetachRelationship(filed);
    EXPECT_EQ(e->GetRelationship(ann->GetId()), nullptr);
    EXPECT_EQ(ann->GetRelationship(e->GetId()), other.get());
    ann->RemoveRelationship(other.get());
}
