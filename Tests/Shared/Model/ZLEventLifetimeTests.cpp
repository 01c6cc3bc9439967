// A document drops its timeline and its undo manager in either order while the manager still
// holds records that left the model: the sanitizers must find nothing.

#include <gtest/gtest.h>

#include "Shared/Model/EventFixture.h"

using ZellTest::EventTimeline;

namespace {

// Replaces an event's range value, removes a dependency and deletes an event, each an undo
// step that keeps the record alive in the manager.
void LeaveRecordsInTheManager(EventTimeline& t)
{
    ZLEvent* parent = t.AddEvent("Parent", 0, 1);
    ZLEvent* child = t.AddEvent("Child", 3, 4, parent);
    ZLEvent* lead = t.AddEvent("Lead", 0, 2);
    ZLEvent* gone = t.AddEvent("Gone", 0, 2);
    ZLEventDependency* dependency = t.Depend(lead, child, t.Pages(1), true);
    t.Depend(gone, parent, t.Pages(0), false);

    t.Step([&] { child->AddRangeValue(t.pages->CreateValueFromTimestamp(8, 2)); });
    t.Step([&] { t.Undepend(dependency); });
    t.Step([&] {
        t.Undepend(parent->GetPredecessorDependencies(t.pages).front());
        t.timeline->RemoveEvent(gone);
    });
    ASSERT_GE(t.manager.GetUndoCount(), 3);
    ASSERT_TRUE(t.timeline->GetEventDependencies().empty());
}

}

TEST(EventLifetime, TimelineGoesBeforeItsUndoManager)
{
    EventTimeline t;
    LeaveRecordsInTheManager(t);
    t.timeline.reset();
    // The manager goes with the fixture, dropping the records it kept.
}

TEST(EventLifetime, UndoManagerGoesBeforeItsTimeline)
{
    std::unique_ptr<ZLTimeline> survivor;
    {
        EventTimeline t;
        LeaveRecordsInTheManager(t);
        survivor = std::move(t.timeline);
    }
    survivor.reset();
}

TEST(EventLifetime, UndoneRecordsComeBackWhole)
{
    EventTimeline t;
    LeaveRecordsInTheManager(t);
    t.manager.Undo();
    t.manager.Undo();
    t.manager.Undo();
    ASSERT_EQ(t.timeline->GetEventDependencies().size(), 2u);
    ZLEvent* child = nullptr;
    for (ZLEventDependency* dependency : t.timeline->GetEventDependencies()) {
        if (dependency->GetSuccessor()->GetTitle() == "Child")
            child = dependency->GetSuccessor();
    }
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(EventTimeline::Start(child), 3);
    // The range value back in place is heard again.
    EXPECT_EQ(child->GetObservedIntegerRangeValues().size(), 1u);
    EXPECT_EQ(static_cast<ZLRangeValue*>(child->GetObservedIntegerRangeValues().front()),
              child->GetRangeValue(EventTimeline::kPagesId));
    t.timeline.reset();
}
