// Records that the timeline's operations take out of the model live on in undo items that
// refer to them. Deleting, removing and undoing in turn, then ending the timeline before or
// after its undo manager, must touch no record that is gone (run under the sanitizers).

#include <gtest/gtest.h>

#include "Shared/Model/Timeline/OperationsFixture.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using ZellTest::OperationsTimeline;

namespace {

class OperationsLifetime : public ::testing::TestWithParam<bool> {};

// Each step undone, redone and undone again, so that both stacks hold removed records.
template <class Action>
void StepBackAndForth(OperationsTimeline& t, Action&& action)
{
    t.Step(action);
    t.manager.Undo();
    t.manager.Redo();
    t.manager.Undo();
}

}

TEST_P(OperationsLifetime, RemovedRecordsOutliveEveryUndoItemInEitherEndingOrder)
{
    const bool managerEndsFirst = GetParam();
    std::unique_ptr<ZLTimeline> outliving;
    {
        OperationsTimeline t;
        ZLTimeline& timeline = *t.timeline;
        ZLEntity* ann = t.AddEntity("Ann", t.person);
        ZLEvent* before = t.AddEvent("Before", 0, 5);
        ZLEvent* parent = t.AddEvent("P", 10, 10);
        ZLEvent* first = t.AddEvent("K1", 10, 2, parent);
        ZLEvent* second = t.AddEvent("K2", 14, 2, parent);
        ZLEvent* after = t.AddEvent("After", 40, 5);
        const Guid pagesId = EventTimeline::kPagesId;
        timeline.AddPredecessor(parent->GetId(), pagesId, before->GetId(), "1", false);
        timeline.AddPredecessor(after->GetId(), pagesId, first->GetId(), "0", false);
        timeline.AddPredecessor(after->GetId(), pagesId, before->GetId(), "0", true);
        timeline.AddRelationship(parent->GetId(), ann->GetId(), OperationsTimeline::kActorId, 1.0);
        timeline.AddRelationship(second->GetId(), ann->GetId(), OperationsTimeline::kActorId, 1.0);
        timeline.AddRelationship(after->GetId(), ann->GetId(), OperationsTimeline::kLeadId, 1.0);
        timeline.SetEntityCreateEvent(ann->GetId(), first->GetId(), "0", true);
        timeline.SetEntityDestroyEvent(ann->GetId(), parent->GetId(), "0", false);

        StepBackAndForth(t, [&] { timeline.DeleteEvent(parent->GetId()); });
        EXPECT_EQ(timeline.GetEvents().size(), 5u);
        StepBackAndForth(t, [&] { timeline.RemovePredecessors(after->GetId(), pagesId); });
        EXPECT_EQ(after->GetPredecessorDependencies(t.pages).size(), 2u);
        StepBackAndForth(t, [&] { timeline.RemoveAllRelationshipsOfEntity(ann->GetId()); });
        EXPECT_EQ(ann->GetRelationships().size(), 3u);

        // Leave removed records on both stacks: the deletion done, the rest undone.
        t.Step([&] { timeline.RemoveAllRelationshipsOfEntity(ann->GetId()); });
        t.Step([&] { timeline.DeleteEvent(parent->GetId()); });
        t.Step([&] { timeline.DeleteEvent(after->GetId()); });
        t.manager.Undo();

        if (managerEndsFirst)
            outliving = std::move(t.timeline);
    }
    outliving.reset();
}

INSTANTIATE_TEST_SUITE_P(EndingOrders, OperationsLifetime, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("ManagerFirst") : std::string("TimelineFirst");
                         });
