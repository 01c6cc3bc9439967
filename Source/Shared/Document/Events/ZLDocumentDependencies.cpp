// The page's edits of dependencies between events: one pair at a time, all or nothing for a
// list, and chains of the selection in start order on the view's axis.

#include "Document/ZLDocument.h"

#include <algorithm>
#include <memory>

#include "Document/Events/ZLDocumentIdLists.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;
using ZLDocumentIdLists::ForEach;
using ZLDocumentIdLists::Parse;

namespace {

// Which end of the dependency the given event takes; each listed event takes the other.
enum class Given { Predecessor, Successor };

// Whether every listed event may be tied to the given one. A list is added whole or not at all.
bool CanTieAll(const ZLTimeline& timeline, const std::vector<Guid>& listed, const Guid& given, Given side,
               const Guid& rangePropertyId)
{
    return std::all_of(listed.begin(), listed.end(), [&](const Guid& id) {
        return side == Given::Predecessor ? timeline.CanAddDependency(given, id, rangePropertyId)
                                          : timeline.CanAddDependency(id, given, rangePropertyId);
    });
}

// Ties every listed event to the given one, or none of them; false when refused.
bool TieAll(ZLTimeline& timeline, const std::string& eventIds, const std::string& givenId,
            const std::string& offsetText, bool toStart, const std::string& rangePropertyId, Given side)
{
    const Guid given(givenId);
    const Guid rangeProperty(rangePropertyId);
    const std::vector<Guid> listed = Parse(eventIds);
    if (!CanTieAll(timeline, listed, given, side, rangeProperty)) {
        return false;
    }
    for (const Guid& id : listed) {
        if (side == Given::Predecessor) {
            timeline.AddPredecessor(id, rangeProperty, given, offsetText, toStart);
        } else {
            timeline.AddSuccessor(id, rangeProperty, given, offsetText, toStart);
        }
    }
    return true;
}

void UntieAll(ZLTimeline* timeline, const std::string& eventIds, const std::string& givenId,
              const std::string& rangePropertyId, Given side)
{
    const Guid given(givenId);
    const Guid rangeProperty(rangePropertyId);
    ForEach(timeline, eventIds, [&](ZLTimeline& each, const Guid& id) {
        if (side == Given::Predecessor) {
            each.RemovePredecessor(id, rangeProperty, given);
        } else {
            each.RemoveSuccessor(id, rangeProperty, given);
        }
    });
}

// The selected events that exist, sorted by their start on the axis.
std::vector<ZLEvent*> SortedByStart(const ZLTimeline& timeline, const std::vector<Guid>& selection,
                                    const Guid& axisId)
{
    std::vector<ZLEvent*> events;
    for (const Guid& id : selection) {
        if (ZLEvent* event = timeline.GetEvent(id)) {
            events.push_back(event);
        }
    }
    std::sort(events.begin(), events.end(),
              [&](const ZLEvent* a, const ZLEvent* b) { return EventPositionLess(axisId, a, b); });
    return events;
}

const ZLRangePosition* StartOf(const ZLEvent* event, const Guid& axisId)
{
    const ZLRangeValue* value = event->GetRangeValue(axisId);
    return value ? value->GetPosition() : nullptr;
}

const ZLRangePosition* EndOf(const ZLEvent* event, const Guid& axisId)
{
    const ZLRangeValue* value = event->GetRangeValue(axisId);
    return value ? value->GetEndPosition() : nullptr;
}

}

// ---- One dependency for each listed event ----

void ZLDocument::AddPredecessor(const std::string& eventIds, const std::string& predecessorId,
                                const std::string& offsetText, bool toStart, const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    if (Timeline && TieAll(*Timeline, eventIds, predecessorId, offsetText, toStart, rangePropertyId,
                           Given::Predecessor)) {
        SetViewUpdateRequired();
    }
}

void ZLDocument::AddSuccessor(const std::string& eventIds, const std::string& successorId,
                              const std::string& offsetText, bool toStart, const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    if (Timeline &&
        TieAll(*Timeline, eventIds, successorId, offsetText, toStart, rangePropertyId, Given::Successor)) {
        SetViewUpdateRequired();
    }
}

void ZLDocument::RemovePredecessor(const std::string& eventIds, const std::string& predecessorId,
                                   const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    UntieAll(Timeline.get(), eventIds, predecessorId, rangePropertyId, Given::Predecessor);
    SetViewUpdateRequired();
}

void ZLDocument::RemoveSuccessor(const std::string& eventIds, const std::string& successorId,
                                 const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    UntieAll(Timeline.get(), eventIds, successorId, rangePropertyId, Given::Successor);
    SetViewUpdateRequired();
}

// The new dependency is checked before the old one goes, so a refused edit keeps the old one.
// The old dependency ends at the listed event, so no loop test that starts from that event can
// pass through it: checking with it still in place answers as if it were gone.
void ZLDocument::EditPredecessor(const std::string& eventIds, const std::string& oldPredecessorId,
                                 const std::string& newPredecessorId, const std::string& offsetText, bool toStart,
                                 const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    if (Timeline && CanTieAll(*Timeline, Parse(eventIds), Guid(newPredecessorId), Given::Predecessor,
                              Guid(rangePropertyId))) {
        RemovePredecessor(eventIds, oldPredecessorId, rangePropertyId);
        AddPredecessor(eventIds, newPredecessorId, offsetText, toStart, rangePropertyId);
    }
}

void ZLDocument::EditSuccessor(const std::string& eventIds, const std::string& oldSuccessorId,
                               const std::string& newSuccessorId, const std::string& offsetText, bool toStart,
                               const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    if (Timeline && CanTieAll(*Timeline, Parse(eventIds), Guid(newSuccessorId), Given::Successor,
                              Guid(rangePropertyId))) {
        RemoveSuccessor(eventIds, oldSuccessorId, rangePropertyId);
        AddSuccessor(eventIds, newSuccessorId, offsetText, toStart, rangePropertyId);
    }
}

// ---- Chains of the selection ----

void ZLDocument::MakeSelectedEventsConsecutive()
{
    auto group = OpenEventGroup();
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    if (!Timeline || !axis) {
        return;
    }
    const Guid axisId = axis->GetId();
    const std::vector<ZLEvent*> events = SortedByStart(*Timeline, ViewManager->GetSelectedEventIds(), axisId);
    // An event that follows a predecessor is placed by it and cannot be moved into a chain.
    if (std::any_of(events.begin(), events.end(),
                    [&](const ZLEvent* event) { return !event->GetPredecessorDependencies(axisId).empty(); })) {
        return;
    }
    for (size_t i = 1; i < events.size(); ++i) {
        // Read after the previous event was itself moved. The timestamp goes over whole, so
        // dates far from zero keep every second.
        if (const ZLRangePosition* end = EndOf(events[i - 1], axisId)) {
            Timeline->MoveEventToTimestamp(events[i]->GetId(), end->GetValue(), end->GetPrecision(), axis);
        }
    }
}

void ZLDocument::MakeSelectedEventsDependent()
{
    auto group = OpenEventGroup();
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    if (!Timeline || !axis) {
        return;
    }
    const Guid axisId = axis->GetId();
    const std::vector<ZLEvent*> events = SortedByStart(*Timeline, ViewManager->GetSelectedEventIds(), axisId);
    if (std::any_of(events.begin(), events.end(), [](const ZLEvent* event) { return !event->GetChildren().empty(); })) {
        return;
    }
    for (size_t i = 1; i < events.size(); ++i) {
        if (!Timeline->CanAddDependency(events[i - 1]->GetId(), events[i]->GetId(), axisId)) {
            return;
        }
    }
    // Each later event follows the earlier one's end by the gap it already has, so nothing moves.
    for (size_t i = 1; i < events.size(); ++i) {
        const ZLRangePosition* end = EndOf(events[i - 1], axisId);
        const ZLRangePosition* start = StartOf(events[i], axisId);
        if (!end || !start) {
            continue;
        }
        std::unique_ptr<ZLRangeSpan> gap = axis->SpanBetween(end, start);
        Timeline->AddPredecessor(events[i]->GetId(), axisId, events[i - 1]->GetId(), axis->FormatSpan(gap.get()),
                                 false);
    }
}

void ZLDocument::RemoveSelectedEventsDependencies()
{
    auto group = OpenEventGroup();
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    if (!Timeline || !axis) {
        return;
    }
    for (const Guid& id : ViewManager->GetSelectedEventIds()) {
        Timeline->RemovePredecessors(id, axis->GetId());
    }
}
