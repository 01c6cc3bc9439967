// Dependencies between events: which ones placement can take without a loop.

#include "Model/ZLTimeline.h"

#include <map>
#include <vector>

#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"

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
