/*
 * Checks how the two kinds of dependency record their changes for undo. Records are built through
 * Create without an undo manager, then given the probe's, and from there each setter called is
 * expected to leave a step with its own key and label. The span held as an offset follows its
 * owner's manager, and undo has to bring back the same span object.
 */
#include <gtest/gtest.h>

#include "Model/ZLAttachment.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/ZLExternalLink.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::ExpectRecorded;
using ZellTest::UndoProbe;

namespace {

// Gives an event with a fresh id and a title; the remaining links and lists are null or empty.
std::unique_ptr<ZLEvent> MakeEvent(const char* title)
{
    return ZLEvent_Auto::Create(nullptr, false, nullptr, false, 0, Guid::NewGuid(), title, "", nullptr, {}, {}, {}, {},
                                {}, {}, {});
}

}

TEST(DependencyRecords, CreateRegistersNothingAndSettersRecordEveryCall)
{
    // Declared first and so destroyed last: the records below hold a pointer to its manager.
    UndoProbe probe;
    auto before = MakeEvent("Before");
    auto after = MakeEvent("After");
    auto axis = ZLIntegerRangeProperty_Auto::Create(false, 0, Guid::NewGuid(), "Axis", 1, 1, 1);
    auto dependency = ZLEventDependency_Auto::Create(before.get(), after.get(), axis.get(), true,
                                                     ZLIntegerRangeSpan_Auto::Create(3));
    dependency->SetUndoManager(&probe.manager);
    // Neither building the dependency with an offset nor handing over the manager may count as a
    // change to undo.
    EXPECT_EQ(probe.manager.GetUndoCount(), 0);
    EXPECT_EQ(dependency->GetPredecessor(), before.get());
    EXPECT_EQ(dependency->GetSuccessor(), after.get());
    EXPECT_EQ(dependency->GetRangeProperty(), axis.get());
    EXPECT_TRUE(dependency->GetAddToEnd());
    ASSERT_NE(dependency->GetOffset(), nullptr);
    // The offset is held as a ZLRangeSpan, so reading the number needs the cast to the integer
    // span.
    EXPECT_EQ(static_cast<ZLIntegerRangeSpan*>(dependency->GetOffset())->GetValue(), 3);

    using K = ZLEventDependencyKeys;
    // The setters get the value already held and must record a step all the same; skipping equal
    // values would break these checks.
    ExpectRecorded(probe, *dependency, K::Predecessor, "EventDependency Predecessor",
                   [&] { dependency->SetPredecessor(before.get()); });
    ExpectRecorded(probe, *dependency, K::Successor, "EventDependency Successor",
                   [&] { dependency->SetSuccessor(after.get()); });
    ExpectRecorded(probe, *dependency, K::RangeProperty, "EventDependency RangeProperty",
                   [&] { dependency->SetRangeProperty(axis.get()); });
    ExpectRecorded(probe, *dependency, K::AddToEnd, "EventDependency AddToEnd", [&] { dependency->SetAddToEnd(true); });

    auto tie = ZLEntityEventDependency_Auto::Create(before.get(), axis.get(), false, nullptr);
    tie->SetUndoManager(&probe.manager);
    EXPECT_EQ(tie->GetOffset(), nullptr);
    EXPECT_EQ(tie->GetResultingPosition(), nullptr);
    // The event was given directly, so no id is waiting to be resolved.
    EXPECT_TRUE(tie->GetPendingEventId().IsNull());
    using E = ZLEntityEventDependencyKeys;
    ExpectRecorded(probe, *tie, E::Event, "EntityEventDependency Event", [&] { tie->SetEvent(after.get()); });
    ExpectRecorded(probe, *tie, E::RangeProperty, "EntityEventDependency RangeProperty",
                   [&] { tie->SetRangeProperty(nullptr); });
    ExpectRecorded(probe, *tie, E::AddToEnd, "EntityEventDependency AddToEnd", [&] { tie->SetAddToEnd(false); });
    ExpectRecorded(probe, *tie, E::Offset, "EntityEventDependency Offset",
                   [&] { tie->SetOffset(ZLIntegerRangeSpan_Auto::Create(1)); });
}

TEST(DependencyRecords, OffsetGetsTheManagerAndUndoRestoresTheSameSpan)
{
    UndoProbe probe;
    auto dependency = ZLEventDependency_Auto::Create(nullptr, nullptr, nullptr, false, ZLIntegerRangeSpan_Auto::Create(3));
    // Kept to compare addresses after the undo. An equal copy would not do, as pointers to the
    // span would then go stale.
    ZLRangeSpan* original = dependency->GetOffset();

    // A manager given after the offset was set reaches it; a span set afterwards gets it at once.
    dependency->SetUndoManager(&probe.manager);
    EXPECT_EQ(original->GetUndoManager(), &probe.manager);

    ExpectRecorded(probe, *dependency, ZLEventDependencyKeys::Offset, "EventDependency Offset",
                   [&] { dependency->SetOffset(nullptr); });
    EXPECT_EQ(dependency->GetOffset(), nullptr);
    probe.manager.Undo();
    EXPECT_EQ(dependency->GetOffset(), original);

    dependency->SetOffset(ZLIntegerRangeSpan_Auto::Create(8));
    // The manager was set long before this span existed, so SetOffset itself must pass it on.
    EXPECT_EQ(dependency->GetOffset()->GetUndoManager(), &probe.manager);
}
