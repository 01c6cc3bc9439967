// Events placed after their predecessors and around their children, and moves that carry on
// to successors, parents and children, each undone in one step.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"
#include "Shared/Model/RecordProbe.h"

using ZellTest::EventTimeline;
using ZellTest::KeyRecorder;

namespace {

// Checks how an event's place on an axis follows from its predecessors, its children and its
// parent. A test builds a few events, links some with Depend (predecessor, successor, lag, whether
// to count from the end), changes one event and reads the others through Start and End. The
// setters carry a change on by themselves, so no layout call stands between a change and its
// check. Step wraps changes that one Undo has to take back together. The last tests ask
// CanAddDependency, which refuses links whose moves would run in a circle.
struct Placement : ::testing::Test {
    EventTimeline t;

    std::int64_t Start(const ZLEvent* event) { return EventTimeline::Start(event); }
    std::int64_t End(const ZLEvent* event) { return EventTimeline::End(event); }
};

}

TEST_F(Placement, SuccessorFollowsThePredecessorsEndBothWays)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 50, 5);
    // B was created at 50, but the link places it at once at A's end plus the lag, 10 + 0 = 10.
    // Its span of 5 is kept.
    t.Depend(a, b, t.Pages(0), true);
    EXPECT_EQ(Start(b), 10);
    EXPECT_EQ(End(b), 15);

    a->SetEnd(t.Page(20), t.pages);
    EXPECT_EQ(Start(b), 20);
    EXPECT_EQ(End(b), 25);

    // With true as the last argument the end goes along with the start. A spans 20 pages by now,
    // so it lands on -5 to 15.
    a->SetStart(t.Page(-5), t.pages, true);
    EXPECT_EQ(End(a), 15);
    EXPECT_EQ(Start(b), 15);
    EXPECT_EQ(End(b), 20);

    // The span change of the predecessor moves the successor too.
    a->SetSpan(t.Pages(1), t.pages);
    EXPECT_EQ(Start(b), -4);
}

TEST_F(Placement, TheLatestPredecessorWinsAndTheFirstAddedWinsATie)
{
    ZLEvent* a = t.AddEvent("A", 0, 4);
    ZLEvent* d = t.AddEvent("D", 0, 3);
    ZLEvent* b = t.AddEvent("B", 100, 1);
    auto* fromA = t.Depend(a, b, t.Pages(2), false);
    t.Depend(d, b, t.Pages(0), true);
    EXPECT_EQ(Start(b), 3);  // A's start + 2 = 2 < D's end = 3

    // D now offers 1 while A's start plus 2 still offers 2, so A takes over. The start is worked
    // out afresh from the predecessors, which lets B move backwards too.
    d->SetEnd(t.Page(1), t.pages);
    EXPECT_EQ(Start(b), 2);

    EXPECT_EQ(b->GetPredecessorDependencies(t.pages).front(), fromA);
    EXPECT_EQ(b->FindPredecessorDependency(t.pages, d)->GetPredecessor(), d);
    // The link from D exists on the page axis alone, so asking with the date axis finds nothing.
    EXPECT_EQ(b->FindPredecessorDependency(t.dates, d), nullptr);
    EXPECT_EQ(a->FindSuccessorDependency(t.pages, b), fromA);
}

TEST_F(Placement, RemovingPredecessorsReplacesFromTheRestOrKeepsThePlace)
{
    ZLEvent* a = t.AddEvent("A", 0, 4);
    ZLEvent* d = t.AddEvent("D", 0, 10);
    ZLEvent* b = t.AddEvent("B", 100, 1);
    auto* fromA = t.Depend(a, b, t.Pages(0), true);
    auto* fromD = t.Depend(d, b, t.Pages(0), true);
    EXPECT_EQ(Start(b), 10);

    t.Step([&] { t.Undepend(fromD); });
    // With D's link gone, A's end at 4 is the latest place left.
    EXPECT_EQ(Start(b), 4);
    EXPECT_TRUE(d->GetSuccessorDependencies(t.pages).empty());

    t.Step([&] { t.Undepend(fromA); });
    // No predecessor is left to compute from. B keeps the 4 it had last, not the 100 it was
    // created with, and its place counts as its own again.
    EXPECT_EQ(Start(b), 4);
    EXPECT_FALSE(b->IsPositionDerived(EventTimeline::kPagesId));

    // Undo brings back the lists and the place.
    t.manager.Undo();
    // Each Step above is one history entry, so it takes two undos to get both links back.
    t.manager.Undo();
    EXPECT_EQ(b->GetPredecessorDependencies(EventTimeline::kPagesId).size(), 2u);
    EXPECT_EQ(Start(b), 10);
}

TEST_F(Placement, AParentSpansItsChildrenExactly)
{
    ZLEvent* parent = t.AddEvent("Parent", 40, 100);
    ZLEvent* first = t.AddEvent("First", 5, 10, parent);
    // The parent's own range of 40 to 140 is dropped entirely, even though it was wider than the
    // child's.
    EXPECT_EQ(Start(parent), 5);
    EXPECT_EQ(End(parent), 15);
    ZLEvent* second = t.AddEvent("Second", 12, 20, parent);
    EXPECT_EQ(Start(parent), 5);
    // The earliest start and the latest end may come from different children: 5 from First, 12 +
    // 20 = 32 from Second.
    EXPECT_EQ(End(parent), 32);
    EXPECT_TRUE(parent->IsPositionDerived(EventTimeline::kDateId));

    // Moving a child re-spans the parent.
    second->SetStart(t.Page(0), t.pages, true);
    EXPECT_EQ(Start(parent), 0);
    EXPECT_EQ(End(parent), 20);

    // Without children the parent stays where it was.
    parent->RemoveChild(first);
    // Second covers 0 to 20 by itself, so only this removal leaves the parent with nothing to
    // span.
    parent->RemoveChild(second);
    EXPECT_EQ(Start(parent), 0);
    EXPECT_EQ(End(parent), 20);
}

TEST_F(Placement, AChildStopsAtTheStartOfAParentItsPredecessorsPlace)
{
    ZLEvent* lead = t.AddEvent("Lead", 0, 10);
    ZLEvent* parent = t.AddEvent("Parent", 0, 5);
    t.Depend(lead, parent, t.Pages(0), true);
    ZLEvent* child = t.AddEvent("Child", 12, 3, parent);
    // Lead's end at 10 outranks the child's start at 12. The parent's end still meets the child's,
    // 12 + 3 = 15.
    EXPECT_EQ(Start(parent), 10);
    EXPECT_EQ(End(parent), 15);

    child->SetStart(t.Page(2), t.pages, true);
    // The requested 2 lies before the parent's fixed start, so the child is held at 10 and keeps
    // its span of 3.
    EXPECT_EQ(Start(child), 10);
    EXPECT_EQ(End(child), 13);
}

TEST_F(Placement, MovingAParentCarriesChildrenWithoutPredecessorsAlong)
{
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    ZLEvent* child = t.AddEvent("Child", 10, 5, parent);
    // Child now spans its own child and shrinks from 10-15 to 10-12, so Tied is what sets the
    // parent's end below.
    ZLEvent* grandchild = t.AddEvent("Grandchild", 10, 2, child);
    ZLEvent* lead = t.AddEvent("Lead", 0, 20);
    ZLEvent* tied = t.AddEvent("Tied", 0, 4, parent);
    t.Depend(lead, tied, t.Pages(0), true);
    EXPECT_EQ(Start(tied), 20);
    EXPECT_EQ(Start(parent), 10);
    EXPECT_EQ(End(parent), 24);

    // The start goes from 10 to 11, and Child and Grandchild are shifted by that same 1.
    t.Step([&] { parent->SetStart(t.Page(11), t.pages, true); });
    EXPECT_EQ(Start(child), 11);
    EXPECT_EQ(Start(grandchild), 11);
    // Tied gets its place from Lead's end at 20, so the parent's shift passes it by.
    EXPECT_EQ(Start(tied), 20);
    // The parent spans its children again once they moved.
    EXPECT_EQ(Start(parent), 11);
    // Shifting the parent's range as a whole would give 25. It is 24 because Tied stayed behind at
    // 20 to 24.
    EXPECT_EQ(End(parent), 24);

    t.manager.Undo();
    EXPECT_EQ(Start(child), 10);
    EXPECT_EQ(Start(grandchild), 10);
    EXPECT_EQ(Start(parent), 10);
    EXPECT_EQ(End(parent), 24);
}

TEST_F(Placement, MovingAnEventMovesSuccessorsAndParentsAndOneUndoRestoresEveryEvent)
{
    ZLEvent* project = t.AddEvent("Project", 0, 1);
    ZLEvent* design = t.AddEvent("Design", 0, 10, project);
    ZLEvent* build = t.AddEvent("Build", 0, 20, project);
    ZLEvent* launch = t.AddEvent("Launch", 0, 1);
    t.Depend(design, build, t.Pages(0), true);
    t.Depend(project, launch, t.Pages(2), true);
    EXPECT_EQ(Start(build), 10);
    EXPECT_EQ(Start(project), 0);
    EXPECT_EQ(End(project), 30);
    EXPECT_EQ(Start(launch), 32);

    const int stepsBefore = t.manager.GetUndoCount();
    // Design moves to 5-15, which pushes Build to 15-35. Project then spans 5-35, and Launch
    // follows at 35 + 2 = 37.
    t.Step([&] { design->SetStart(t.Page(5), t.pages, true); });
    EXPECT_EQ(t.manager.GetUndoCount(), stepsBefore + 1);
    EXPECT_EQ(Start(build), 15);
    EXPECT_EQ(Start(project), 5);
    EXPECT_EQ(End(project), 35);
    EXPECT_EQ(Start(launch), 37);

    t.manager.Undo();
    // Only the first entry spells out the tuple. It fixes the element type, and the braced entries
    // after it convert to that.
    for (auto [event, start, end] : {std::tuple{design, 0, 10}, {build, 10, 30}, {project, 0, 30}, {launch, 32, 33}}) {
        EXPECT_EQ(Start(event), start) << event->GetTitle();
        EXPECT_EQ(End(event), end) << event->GetTitle();
    }
    t.manager.Redo();
    EXPECT_EQ(Start(launch), 37);
    EXPECT_EQ(End(project), 35);
}

TEST_F(Placement, EndsBeforeTheStartNegativeSpansAndUnchangedStarts)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    KeyRecorder<ZLEvent, ZLEventKeys> keys(*event, {ZLEventKeys::RangeValues});

    // An end before the start is pulled up to the start, leaving an empty span at 10.
    event->SetEnd(t.Page(3), t.pages);
    EXPECT_EQ(Start(event), 10);
    EXPECT_EQ(End(event), 10);

    // Forgets what SetEnd reported, so the check below covers only the two calls that must change
    // nothing.
    keys.heard.clear();
    const int steps = t.manager.GetUndoCount();
    event->SetSpan(t.Pages(-1), t.pages);
    EXPECT_EQ(End(event), 10);
    event->SetStart(t.Page(10), t.pages, true);
    // A negative span counts as zero and the start is 10 already. An entry for either call would
    // make a later undo appear to do nothing.
    EXPECT_EQ(t.manager.GetUndoCount(), steps);
    EXPECT_TRUE(keys.heard.empty());

    // Same value in another precision is a change.
    const std::int64_t year = t.YearStart(2000);
    event->SetStart(t.dates->CreatePositionFromTimestamp(year, ZLDatePrecisionYear), t.dates, true);
    // Both positions come from the same timestamp, so only the precision tells them apart.
    event->SetStart(t.dates->CreatePositionFromTimestamp(year, ZLDatePrecisionDay), t.dates, true);
    EXPECT_EQ(event->GetRangeValue(EventTimeline::kDateId)->GetPosition()->GetPrecision(), ZLDatePrecisionDay);
    EXPECT_FALSE(keys.heard.empty());

    // Nothing happens on an axis the event has no place on, or without a position.
    auto stranger = ZLIntegerRangeProperty_Auto::Create(true, 0, FMLibrary::Guid::NewGuid(), "Other", 1, 1, 1);
    event->SetStart(stranger->CreatePositionFromTimestamp(1, 0), stranger.get(), true);
    event->SetStart(nullptr, t.pages, true);
    EXPECT_EQ(Start(event), 10);
}

TEST_F(Placement, DependencyListChangesAreUndoableAndNotify)
{
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 0, 1);
    // Built by hand so that the list changes themselves can be tested. Each end keeps its own
    // list, so both events have to be told about the link.
    auto dependency = ZLEventDependency_Auto::Create(a, b, t.pages, true, t.Pages(0));
    KeyRecorder<ZLEvent, ZLEventKeys> keys(*b, {ZLEventKeys::RangeValues});

    t.Step([&] {
        b->AddPredecessorDependency(dependency.get());
        a->AddSuccessorDependency(dependency.get());
    });
    EXPECT_EQ(Start(b), 10);
    EXPECT_FALSE(keys.heard.empty());
    EXPECT_TRUE(a->HasSuccessorChainTo(b, EventTimeline::kPagesId));
    EXPECT_FALSE(a->HasSuccessorChainTo(b, EventTimeline::kDateId));
    // A chain is followed from predecessor to successor, never back.
    EXPECT_FALSE(b->HasSuccessorChainTo(a, EventTimeline::kPagesId));
    EXPECT_FALSE(a->HasSuccessorChainTo(nullptr, EventTimeline::kPagesId));

    t.manager.Undo();
    EXPECT_TRUE(b->GetPredecessorDependencies(t.pages).empty());
    EXPECT_TRUE(a->GetSuccessorDependencies(t.pages).empty());
    EXPECT_EQ(Start(b), 0);
    t.manager.Redo();
    EXPECT_EQ(b->GetPredecessorDependencies(t.pages).size(), 1u);
    EXPECT_EQ(Start(b), 10);
    // The redo put the dependency back into both lists, and this test's local object dies before
    // the fixture's events. The last undo takes it out first.
    t.manager.Undo();
}

TEST_F(Placement, ChainsReachThroughSeveralSuccessors)
{
    ZLEvent* a = t.AddEvent("A", 0, 1);
    ZLEvent* b = t.AddEvent("B", 0, 1);
    ZLEvent* c = t.AddEvent("C", 0, 1);
    t.Depend(a, b, t.Pages(1), true);
    t.Depend(b, c, t.Pages(1), true);
    // B starts at 1 + 1 = 2 and ends at 3, so C starts at 3 + 1 = 4.
    EXPECT_EQ(Start(c), 4);
    EXPECT_TRUE(a->HasSuccessorChainTo(c, EventTimeline::kPagesId));
    a->SetStart(t.Page(10), t.pages, true);
    EXPECT_EQ(Start(c), 14);
}

// ---- Loop test of the timeline ----

TEST_F(Placement, DependenciesThatCouldNeverSettleAreRefused)
{
    const auto& R = EventTimeline::kPagesId;
    ZLEvent* e1 = t.AddEvent("E1", 0, 1);
    ZLEvent* e2 = t.AddEvent("E2", 0, 1);
    ZLEvent* e3 = t.AddEvent("E3", 0, 1);
    t.Depend(e1, e2, t.Pages(0), true);
    t.Depend(e2, e3, t.Pages(0), true);
    ZLTimeline& timeline = *t.timeline;

    EXPECT_FALSE(timeline.CanAddDependency(e1->GetId(), e1->GetId(), R));
    // E3 already follows E1 through E2, so this link would close the circle.
    EXPECT_FALSE(timeline.CanAddDependency(e3->GetId(), e1->GetId(), R));
    // A shortcut in the direction of the existing chain closes nothing.
    EXPECT_TRUE(timeline.CanAddDependency(e1->GetId(), e3->GetId(), R));
    // The test is per axis.
    EXPECT_TRUE(timeline.CanAddDependency(e3->GetId(), e1->GetId(), EventTimeline::kDateId));
    EXPECT_FALSE(timeline.CanAddDependency(FMLibrary::Guid::NewGuid(), e1->GetId(), R));
    EXPECT_FALSE(timeline.CanAddDependency(e1->GetId(), FMLibrary::Guid::NewGuid(), R));

    // Parent and child, either way, and further ancestors.
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    ZLEvent* child = t.AddEvent("Child", 0, 1, parent);
    ZLEvent* grandchild = t.AddEvent("Grandchild", 0, 1, child);
    // A parent's range comes from its children, so a link between the two would make each depend
    // on the other.
    EXPECT_FALSE(timeline.CanAddDependency(parent->GetId(), child->GetId(), R));
    EXPECT_FALSE(timeline.CanAddDependency(child->GetId(), parent->GetId(), R));
    EXPECT_FALSE(timeline.CanAddDependency(grandchild->GetId(), parent->GetId(), R));
    EXPECT_FALSE(timeline.CanAddDependency(parent->GetId(), grandchild->GetId(), R));

    // Siblings may depend on one another.
    ZLEvent* sibling = t.AddEvent("Sibling", 0, 1, parent);
    EXPECT_TRUE(timeline.CanAddDependency(child->GetId(), sibling->GetId(), R));
    EXPECT_TRUE(timeline.CanAddDependency(sibling->GetId(), grandchild->GetId(), R));

    // A successor chain that reaches into the predecessor's subtree re-spans the predecessor.
    t.Depend(e3, sibling, t.Pages(0), true);
    // Moving E1 would push E2, E3 and Sibling in turn. Parent would then span anew and move E1
    // again.
    EXPECT_FALSE(timeline.CanAddDependency(parent->GetId(), e1->GetId(), R));
}

TEST_F(Placement, LoopsThroughAParentAreRefusedAndAcceptedOnesSettle)
{
    const auto& R = EventTimeline::kPagesId;
    ZLTimeline& timeline = *t.timeline;
    // Inside carries the outside event along: Project moves Inside, Inside moves Outside.
    ZLEvent* project = t.AddEvent("Project", 0, 1);
    ZLEvent* inside = t.AddEvent("Inside", 0, 5, project);
    ZLEvent* outside = t.AddEvent("Outside", 0, 5);
    t.Depend(inside, outside, t.Pages(1), true);
    // Outside would place Project, whose move carries Inside along, and Inside places Outside
    // again.
    EXPECT_FALSE(timeline.CanAddDependency(outside->GetId(), project->GetId(), R));

    // Project re-spans when Inside moves, and Outside would move Inside again.
    ZLEvent* lead = t.AddEvent("Lead", 0, 1);
    t.Depend(project, lead, t.Pages(0), true);
    // Lead follows Project here. If Inside followed Lead, each move of Inside would come back to
    // it through Project and Lead.
    EXPECT_FALSE(timeline.CanAddDependency(lead->GetId(), inside->GetId(), R));

    // An event placed elsewhere may follow the project.
    ZLEvent* later = t.AddEvent("Later", 0, 1);
    ASSERT_TRUE(timeline.CanAddDependency(project->GetId(), later->GetId(), R));
    t.Depend(project, later, t.Pages(0), true);
    inside->SetStart(t.Page(3), t.pages, true);
    // Inside now runs from 3 to 8 and is Project's only child, so Project ends at 8 and Later
    // starts there.
    EXPECT_EQ(Start(later), 8);
}
