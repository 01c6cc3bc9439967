// Adding, changing and removing event dependencies through the timeline: loops refused, one
// dependency per pair and range property, the three registrations kept together through undo.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// GoogleTest builds a new fixture object for each TEST_F, so no event, dependency or undo step
// carries over from one test to the next.
struct Dependencies : ::testing::Test {
    EventTimeline t;
    const Guid pagesId = EventTimeline::kPagesId;
    const Guid datesId = EventTimeline::kDateId;

    static std::int64_t Start(const ZLEvent* event) { return EventTimeline::Start(event); }

    // The dependency is registered in all three places, or in none.
    ZLEventDependency* Between(ZLEvent* predecessor, ZLEvent* successor, ZLRangeProperty* axis)
    {
        // The pair is looked up from the successor's side, and that result is the yardstick for
        // the other two places. When it is null, the predecessor must give null too and the
        // timeline's list must hold no null entry. The result goes back to the caller, who decides
        // whether a dependency should exist.
        ZLEventDependency* dependency = successor->FindPredecessorDependency(axis, predecessor);
        EXPECT_EQ(predecessor->FindSuccessorDependency(axis, successor), dependency);
        const auto& list = t.timeline->GetEventDependencies();
        EXPECT_EQ(std::count(list.begin(), list.end(), dependency), dependency ? 1 : 0);
        return dependency;
    }

    // The arguments run from predecessor to successor, while AddPredecessor wants the successor
    // first. An offset of "0" and false for the last argument place b directly at the end of a.
    void Chain(ZLEvent* a, ZLEvent* b, const Guid& axis)
    {
        t.timeline->AddPredecessor(b->GetId(), axis, a->GetId(), "0", false);
    }
};

}

TEST_F(Dependencies, LoopsThroughSuccessorChainsAndSubtreesAreRefused)
{
    ZLEvent* e1 = t.AddEvent("E1", 0, 10);
    ZLEvent* e2 = t.AddEvent("E2", 20, 10);
    ZLEvent* e3 = t.AddEvent("E3", 40, 10);
    Chain(e1, e2, pagesId);
    Chain(e2, e3, pagesId);
    ASSERT_NE(Between(e1, e2, t.pages), nullptr);
    ASSERT_NE(Between(e2, e3, t.pages), nullptr);

    // CanAddDependency takes the predecessor first. E3 before E1 would close the ring E1, E2, E3,
    // E1, and an event before itself is the shortest ring of all. The Chain call after these two
    // checks shows that adding refuses the same pair without changing the list.
    EXPECT_FALSE(t.timeline->CanAddDependency(e3->GetId(), e1->GetId(), pagesId));
    EXPECT_FALSE(t.timeline->CanAddDependency(e1->GetId(), e1->GetId(), pagesId));
    Chain(e3, e1, pagesId);
    EXPECT_EQ(Between(e3, e1, t.pages), nullptr);
    EXPECT_EQ(t.timeline->GetEventDependencies().size(), 2u);

    // A shortcut from E1 to E3 runs the same way as the existing chain, so it closes no loop even
    // though the two are already linked through E2.
    Chain(e1, e3, pagesId);
    EXPECT_NE(Between(e1, e3, t.pages), nullptr);

    // Another range property has its own graph.
    Chain(e3, e1, datesId);
    EXPECT_NE(Between(e3, e1, t.dates), nullptr);

    // A parent spans its children: it cannot precede one of them.
    ZLEvent* parent = t.AddEvent("P", 100, 10);
    ZLEvent* child = t.AddEvent("K", 100, 5, parent);
    Chain(parent, child, pagesId);
    EXPECT_EQ(Between(parent, child, t.pages), nullptr);
}

TEST_F(Dependencies, TheTieAndOffsetPlaceTheSuccessor)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    ZLEvent* c = t.AddEvent("C", 50, 5);

    // False ties B to A's end: 10 + 3 = 13, wherever B stood before.
    t.timeline->AddPredecessor(b->GetId(), pagesId, a->GetId(), "3", false);
    ASSERT_NE(Between(a, b, t.pages), nullptr);
    EXPECT_TRUE(Between(a, b, t.pages)->GetAddToEnd());
    EXPECT_EQ(Start(b), 13);

    // AddSuccessor names the predecessor first, the reverse of AddPredecessor. True ties C to A's
    // start, 0 + 2 = 2, and C keeps its length of 5, so it ends at 7.
    t.timeline->AddSuccessor(a->GetId(), pagesId, c->GetId(), "2", true);
    ASSERT_NE(Between(a, c, t.pages), nullptr);
    EXPECT_FALSE(Between(a, c, t.pages)->GetAddToEnd());
    EXPECT_EQ(Start(c), 2);
    EXPECT_EQ(EventTimeline::End(c), 7);
}

TEST_F(Dependencies, AddingAnExistingPairChangesOnlyItsTieAndOffset)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    t.timeline->AddPredecessor(b->GetId(), pagesId, a->GetId(), "0", false);
    ZLEventDependency* dependency = Between(a, b, t.pages);
    ASSERT_NE(dependency, nullptr);

    // The pair already exists on this axis, so the same object is changed and pointers to it stay
    // valid. B moves to A's start plus the new offset, 0 + 4 = 4.
    t.Step([&] { t.timeline->AddPredecessor(b->GetId(), pagesId, a->GetId(), "4", true); });
    EXPECT_EQ(Between(a, b, t.pages), dependency);
    EXPECT_EQ(t.timeline->GetEventDependencies().size(), 1u);
    EXPECT_FALSE(dependency->GetAddToEnd());
    EXPECT_EQ(Start(b), 4);

    // Coming from the other side finds the same dependency, so there is still just one for the
    // pair.
    t.Step([&] { t.timeline->AddSuccessor(a->GetId(), pagesId, b->GetId(), "1", false); });
    EXPECT_EQ(Between(a, b, t.pages), dependency);
    EXPECT_TRUE(dependency->GetAddToEnd());

    // One Undo for each of the two steps returns to the first AddPredecessor, with its tie to the
    // end and its zero offset.
    t.manager.Undo();
    t.manager.Undo();
    EXPECT_TRUE(dependency->GetAddToEnd());
    // The offsets are separate objects behind pointers, so their formatted text is compared and
    // not their addresses.
    EXPECT_EQ(t.pages->FormatSpan(dependency->GetOffset()), t.pages->FormatSpan(t.Pages(0).get()));
}

TEST_F(Dependencies, RemovingTakesTheDependencyOutOfAllThreePlacesAndUndoPutsItBack)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    ZLEvent* c = t.AddEvent("C", 70, 5);
    // Both dependencies form one undo step. B moves to A's end at 10 and ends at 15, which is
    // where C then starts, so C's place depends on B having moved.
    t.Step([&] {
        t.timeline->AddPredecessor(b->GetId(), pagesId, a->GetId(), "0", false);
        t.timeline->AddPredecessor(c->GetId(), pagesId, b->GetId(), "0", false);
    });
    EXPECT_EQ(Start(c), 15);

    // The two links are removed from opposite sides, the first named from its successor and the
    // second from its predecessor. Each removal is its own step, which is why the undos and redos
    // below come in pairs.
    t.Step([&] { t.timeline->RemovePredecessor(b->GetId(), pagesId, a->GetId()); });
    EXPECT_EQ(Between(a, b, t.pages), nullptr);
    t.Step([&] { t.timeline->RemoveSuccessor(b->GetId(), pagesId, c->GetId()); });
    EXPECT_EQ(Between(b, c, t.pages), nullptr);
    EXPECT_TRUE(t.timeline->GetEventDependencies().empty());

    // Names that name nothing, or the wrong range property, change nothing.
    t.timeline->RemovePredecessor(b->GetId(), datesId, a->GetId());
    t.timeline->RemovePredecessor(Guid::NewGuid(), pagesId, a->GetId());

    // The second round shows that a redone removal can be undone again, with the registrations
    // complete each time.
    for (int round = 0; round < 2; ++round) {
        t.manager.Undo();
        t.manager.Undo();
        EXPECT_NE(Between(a, b, t.pages), nullptr);
        EXPECT_NE(Between(b, c, t.pages), nullptr);
        t.manager.Redo();
        t.manager.Redo();
        EXPECT_EQ(Between(a, b, t.pages), nullptr);
        EXPECT_EQ(Between(b, c, t.pages), nullptr);
    }
    // Undoing the adding group takes the successor back to its own place.
    t.manager.Undo();
    t.manager.Undo();
    t.manager.Undo();
    // Three undos have run by now: two restore the removed links and the third takes back the step
    // that added both.
    EXPECT_TRUE(t.timeline->GetEventDependencies().empty());
    EXPECT_EQ(Start(b), 50);
    EXPECT_EQ(Start(c), 70);
}

TEST_F(Dependencies, RemovingAllPredecessorsLeavesTheEventWhereTheyPutIt)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* d = t.AddEvent("D", 0, 30);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    // A ends at 10 and D at 30, so the two page dependencies ask for 10 and 30 + 2 = 32, and B
    // ends up at 32. The third dependency lies on the date axis and is there to survive the
    // removal.
    t.timeline->AddPredecessor(b->GetId(), pagesId, a->GetId(), "0", false);
    t.timeline->AddPredecessor(b->GetId(), pagesId, d->GetId(), "2", false);
    t.timeline->AddPredecessor(b->GetId(), datesId, a->GetId(), "0", false);
    EXPECT_EQ(Start(b), 32);

    // Removal by axis takes both page dependencies and leaves the date one, so the list goes from
    // three to one. B does not return to 50, the place it had before it was tied.
    t.Step([&] { t.timeline->RemovePredecessors(b->GetId(), pagesId); });
    EXPECT_TRUE(b->GetPredecessorDependencies(t.pages).empty());
    EXPECT_EQ(b->GetPredecessorDependencies(t.dates).size(), 1u);
    EXPECT_EQ(Start(b), 32);
    EXPECT_EQ(t.timeline->GetEventDependencies().size(), 1u);

    // A single Undo restores both, since they were removed in one step.
    t.manager.Undo();
    EXPECT_EQ(b->GetPredecessorDependencies(t.pages).size(), 2u);
    EXPECT_EQ(t.timeline->GetEventDependencies().size(), 3u);
}
