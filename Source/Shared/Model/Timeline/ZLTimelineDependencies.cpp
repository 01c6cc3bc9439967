// Event dependencies: the loop test, and adding, changing and removing them. A dependency is listed by its successor
// (as a predecessor dependency), by its predecessor (as a successor dependency) and owned by
// the timeline's list; the three always change together, each through its undoable step, and
// the list's step comes last on removal so that its undo item keeps the dependency alive for
// the other two.

#include "Model/ZLTimeline.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Timeline/ZLTimelineOperations.h"
#include "Model/ZLDependencyOffset.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"

using FMLibrary::Guid;

namespace {

// Whether placing the start event (moved by a predecessor) can end up moving the target. A
// moved event re-places its successors (which move in turn) and re-spans its parent (which
// then re-places its own successors and parent, but carries no child along); an event that
// is moved carries its children without predecessors along.
bool PlacementReaches(const ZLEvent* start, const ZLEvent* target, const FMLibrary::Guid& rangePropertyId)
{
    std::map<const ZLEvent*, bool> reached;  // event -> reached as moved (not only re-spanned)
    std::vector<std::pair<const ZLEvent*, bool>> pending{{start, true}};
    while (!pending.empty()) {
        auto [event, moved] = pending.back();
        pending.pop_back();
        auto known = reached.find(event);
        if (known != reached.end() && (known->second || !moved))
            continue;
        reached[event] = moved;
        if (event == target)
            return true;
        for (const ZLEventDependency* dependency : event->GetSuccessorDependencies(rangePropertyId)) {
            if (dependency->GetSuccessor())
                pending.emplace_back(dependency->GetSuccessor(), true);
        }
        if (event->GetParent())
            pending.emplace_back(event->GetParent(), false);
        if (!moved)
            continue;
        for (const auto& [id, child] : event->GetChildren()) {
            if (child->GetPredecessorDependencies(rangePropertyId).empty())
                pending.emplace_back(child, true);
        }
    }
    return false;
}


// The offset text as a span of the range property; a range property answers every text with
// a span, and a zero one stands in should it ever not.
std::unique_ptr<ZLRangeSpan> ParseOffset(ZLRangeProperty* rangeProperty, const std::string& text)
{
    std::unique_ptr<ZLRangeSpan> offset = rangeProperty->ParseSpan(text);
    return offset ? std::move(offset) : ZLDependencyOffset::Zero(rangeProperty);
}

// Changes the existing dependency of the pair, or adds one when that closes no loop.
void Link(ZLTimeline& timeline, ZLEventDependency* existing, ZLEvent* predecessor, ZLEvent* successor,
          ZLRangeProperty* rangeProperty, const std::string& offsetText, bool toStart)
{
    if (existing) {
        // A change keeps the pair, so no loop test: the pair is already part of the graph.
        existing->SetAddToEnd(!toStart);
        existing->SetOffset(ParseOffset(rangeProperty, offsetText));
        successor->ApplyDependencies(rangeProperty);
        return;
    }
    if (!timeline.CanAddDependency(predecessor->GetId(), successor->GetId(), rangeProperty->GetId()))
        return;
    auto created = ZLEventDependency_Auto::Create(predecessor, successor, rangeProperty, !toStart,
                                                  ParseOffset(rangeProperty, offsetText));
    ZLEventDependency* dependency = created.get();
    successor->AddPredecessorDependency(dependency);
    predecessor->AddSuccessorDependency(dependency);
    timeline.AddEventDependency(std::move(created));
}

}  // namespace

bool ZLTimeline::CanAddDependency(const FMLibrary::Guid& predecessorId, const FMLibrary::Guid& successorId,
                                  const FMLibrary::Guid& rangePropertyId) const
{
    if (predecessorId == successorId)
        return false;
    const ZLEvent* successor = GetEvent(successorId);
    const ZLEvent* predecessor = GetEvent(predecessorId);
    if (!successor || !predecessor)
        return false;
    // A parent is placed by its children and carries them along: a tie between an event and
    // its own ancestor can never settle.
    if (predecessor->IsSameOrDescendantOf(successorId) || successor->IsSameOrDescendantOf(predecessorId))
        return false;
    // The predecessor's subtree and the successor chains are both covered here: a successor
    // chain that reaches a descendant of the predecessor re-spans the predecessor itself.
    return !PlacementReaches(successor, predecessor, rangePropertyId);
}

void ZLTimeline::AddPredecessor(const Guid& eventId, const Guid& rangePropertyId, const Guid& predecessorId,
                                const std::string& offsetText, bool toStart)
{
    ZLEvent* event = GetEvent(eventId);
    ZLEvent* predecessor = GetEvent(predecessorId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !predecessor || !rangeProperty)
        return;
    Link(*this, event->FindPredecessorDependency(rangeProperty, predecessor), predecessor, event, rangeProperty,
         offsetText, toStart);
}

void ZLTimeline::AddSuccessor(const Guid& eventId, const Guid& rangePropertyId, const Guid& successorId,
                              const std::string& offsetText, bool toStart)
{
    ZLEvent* event = GetEvent(eventId);
    ZLEvent* successor = GetEvent(successorId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !successor || !rangeProperty)
        return;
    Link(*this, event->FindSuccessorDependency(rangeProperty, successor), event, successor, rangeProperty,
         offsetText, toStart);
}

void ZLTimeline::RemovePredecessor(const Guid& eventId, const Guid& rangePropertyId, const Guid& predecessorId)
{
    ZLEvent* event = GetEvent(eventId);
    ZLEvent* predecessor = GetEvent(predecessorId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !predecessor || !rangeProperty)
        return;
    ZLEventDependency* dependency = event->FindPredecessorDependency(rangeProperty, predecessor);
    if (!dependency)
        return;
    predecessor->RemoveSuccessorDependency(dependency);
    event->RemovePredecessorDependency(dependency);
    RemoveEventDependency(dependency);
}

void ZLTimeline::RemoveSuccessor(const Guid& eventId, const Guid& rangePropertyId, const Guid& successorId)
{
    ZLEvent* event = GetEvent(eventId);
    ZLEvent* successor = GetEvent(successorId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !successor || !rangeProperty)
        return;
    ZLEventDependency* dependency = event->FindSuccessorDependency(rangeProperty, successor);
    if (!dependency)
        return;
    event->RemoveSuccessorDependency(dependency);
    successor->RemovePredecessorDependency(dependency);
    RemoveEventDependency(dependency);
}

void ZLTimeline::RemovePredecessors(const Guid& eventId, const Guid& rangePropertyId)
{
    ZLEvent* event = GetEvent(eventId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    const ZLRangeValue* value = event && rangeProperty ? event->GetRangeValue(rangePropertyId) : nullptr;
    if (!value || !value->GetPosition())
        return;
    // Where the predecessors put it; freed, the event stays there.
    std::unique_ptr<ZLRangePosition> start = rangeProperty->CreatePositionFromTimestamp(
        value->GetPosition()->GetValue(), value->GetPosition()->GetPrecision());
    std::vector<Guid> predecessorIds;
    for (const ZLEventDependency* dependency : event->GetPredecessorDependencies(rangePropertyId)) {
        if (dependency->GetPredecessor())
            predecessorIds.push_back(dependency->GetPredecessor()->GetId());
    }
    for (const Guid& predecessorId : predecessorIds)
        RemovePredecessor(eventId, rangePropertyId, predecessorId);
    event->SetStart(std::move(start), rangeProperty, true);
}
