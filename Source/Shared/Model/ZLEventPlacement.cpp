// Where an event lies on each range property: its predecessor and successor lists, the
// placement after its predecessors and around its children, and the moves that carry a
// change on to successors, parent and children. Every step goes through the undoable setters,
// so one undo puts every moved event back.

#include "Model/ZLEvent.h"

#include <algorithm>
#include <set>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLProperty.h"
#include "Model/ZLValue.h"

namespace {

constexpr int kPercentageKind = 2;

const ZLEvent::DependencyList& ListFor(const std::map<FMLibrary::Guid, ZLEvent::DependencyList>& lists,
                                       const FMLibrary::Guid& rangePropertyId)
{
    static const ZLEvent::DependencyList empty;
    auto found = lists.find(rangePropertyId);
    return found == lists.end() ? empty : found->second;
}

FMLibrary::Guid IdOf(const ZLRangeProperty* rangeProperty)
{
    return rangeProperty ? rangeProperty->GetId() : FMLibrary::Guid();
}

FMLibrary::Guid RangePropertyIdOf(const ZLEventDependency* dependency)
{
    return IdOf(dependency->GetRangeProperty());
}

// The event's range value on the range property when it has a start there; null otherwise.
ZLRangeValue* PlacedValue(const ZLEvent& event, const ZLRangeProperty* rangeProperty)
{
    ZLRangeValue* value = rangeProperty ? event.GetRangeValue(rangeProperty->GetId()) : nullptr;
    return value && value->GetPosition() ? value : nullptr;
}

bool SamePoint(const ZLRangePosition* a, const ZLRangePosition* b)
{
    return a->GetValue() == b->GetValue() && a->GetPrecision() == b->GetPrecision();
}

}  // namespace

// ---- Lists ----

ZLEvent::DependencyList ZLEvent::GetPredecessorDependencies(const ZLRangeProperty* rangeProperty) const
{
    return GetPredecessorDependencies(IdOf(rangeProperty));
}

ZLEvent::DependencyList ZLEvent::GetPredecessorDependencies(const FMLibrary::Guid& rangePropertyId) const
{
    return ListFor(predecessorDependencies, rangePropertyId);
}

ZLEvent::DependencyList ZLEvent::GetSuccessorDependencies(const ZLRangeProperty* rangeProperty) const
{
    return GetSuccessorDependencies(IdOf(rangeProperty));
}

ZLEvent::DependencyList ZLEvent::GetSuccessorDependencies(const FMLibrary::Guid& rangePropertyId) const
{
    return ListFor(successorDependencies, rangePropertyId);
}

ZLEventDependency* ZLEvent::FindPredecessorDependency(const ZLRangeProperty* rangeProperty,
                                                      const ZLEvent* predecessor) const
{
    for (ZLEventDependency* dependency : ListFor(predecessorDependencies, IdOf(rangeProperty))) {
        if (dependency->GetPredecessor() == predecessor)
            return dependency;
    }
    return nullptr;
}

ZLEventDependency* ZLEvent::FindSuccessorDependency(const ZLRangeProperty* rangeProperty,
                                                    const ZLEvent* successor) const
{
    for (ZLEventDependency* dependency : ListFor(successorDependencies, IdOf(rangeProperty))) {
        if (dependency->GetSuccessor() == successor)
            return dependency;
    }
    return nullptr;
}

void ZLEvent::AddDependencyTo(std::map<FMLibrary::Guid, DependencyList>& lists, ZLEventDependency* dependency)
{
    lists[RangePropertyIdOf(dependency)].push_back(dependency);
}

bool ZLEvent::RemoveDependencyFrom(std::map<FMLibrary::Guid, DependencyList>& lists, ZLEventDependency* dependency)
{
    auto list = lists.find(RangePropertyIdOf(dependency));
    if (list == lists.end())
        return false;
    auto found = std::find(list->second.begin(), list->second.end(), dependency);
    if (found != list->second.end())
        list->second.erase(found);
    return true;
}

// The undo items hold the dependency's pointer only: the timeline's own undo items keep the
// dependency alive for as long as these can run.
void ZLEvent::AddPredecessorDependency(ZLEventDependency* dependency)
{
    if (!dependency)
        return;
    if (IsRecordingUndo())
        RegisterUndo([this, dependency] { RemovePredecessorDependency(dependency); }, "Event Dependency");
    AddDependencyTo(predecessorDependencies, dependency);
    ApplyDependencies(dependency->GetRangeProperty());
    NotifyObservers(ZLEventKeys::RangeValues);
}

void ZLEvent::RemovePredecessorDependency(ZLEventDependency* dependency)
{
    if (!dependency || predecessorDependencies.count(RangePropertyIdOf(dependency)) == 0)
        return;
    if (IsRecordingUndo())
        RegisterUndo([this, dependency] { AddPredecessorDependency(dependency); }, "Event Dependency");
    RemoveDependencyFrom(predecessorDependencies, dependency);
    ApplyDependencies(dependency->GetRangeProperty());
    NotifyObservers(ZLEventKeys::RangeValues);
}

void ZLEvent::AddSuccessorDependency(ZLEventDependency* dependency)
{
    if (!dependency)
        return;
    if (IsRecordingUndo())
        RegisterUndo([this, dependency] { RemoveSuccessorDependency(dependency); }, "Event Dependency");
    AddDependencyTo(successorDependencies, dependency);
}

void ZLEvent::RemoveSuccessorDependency(ZLEventDependency* dependency)
{
    if (!dependency || successorDependencies.count(RangePropertyIdOf(dependency)) == 0)
        return;
    if (IsRecordingUndo())
        RegisterUndo([this, dependency] { AddSuccessorDependency(dependency); }, "Event Dependency");
    RemoveDependencyFrom(successorDependencies, dependency);
}

// ---- Placement ----

ZLEventDependency* ZLEvent::FindPlacingPredecessor(ZLRangeProperty* rangeProperty,
                                                   std::unique_ptr<ZLRangePosition>& start) const
{
    start.reset();
    if (!rangeProperty)
        return nullptr;
    const FMLibrary::Guid rangePropertyId = rangeProperty->GetId();
    // The latest of the predecessors' points plus offsets; the earlier dependency wins a tie.
    // Read in place: nothing in the loop changes the list.
    ZLEventDependency* placing = nullptr;
    for (ZLEventDependency* dependency : ListFor(predecessorDependencies, rangePropertyId)) {
        const ZLEvent* predecessor = dependency->GetPredecessor();
        const ZLRangeValue* value = predecessor ? predecessor->GetRangeValue(rangePropertyId) : nullptr;
        const ZLRangePosition* base =
            value ? (dependency->GetAddToEnd() ? value->GetEndPosition() : value->GetPosition()) : nullptr;
        if (!base)
            continue;
        std::unique_ptr<ZLRangePosition> candidate = dependency->GetOffset()
                                                         ? rangeProperty->AddSpan(base, dependency->GetOffset())
                                                         : rangeProperty->CopyPosition(base);
        if (candidate && (!start || candidate->GetValue() > start->GetValue())) {
            start = std::move(candidate);
            placing = dependency;
        }
    }
    return placing;
}

bool ZLEvent::FindChildrenBounds(ZLRangeProperty* rangeProperty, std::unique_ptr<ZLRangePosition>& earliest,
                                 std::unique_ptr<ZLRangePosition>& latest) const
{
    earliest.reset();
    latest.reset();
    if (!rangeProperty)
        return false;
    const FMLibrary::Guid rangePropertyId = rangeProperty->GetId();
    // The first child in Guid order wins a tie. Copied, as placing this event may move the children.
    for (const auto& [id, child] : GetChildren()) {
        const ZLRangeValue* value = child->GetRangeValue(rangePropertyId);
        if (!value || !value->GetPosition() || !value->GetEndPosition())
            continue;
        if (!earliest || value->GetPosition()->GetValue() < earliest->GetValue())
            earliest = rangeProperty->CopyPosition(value->GetPosition());
        if (!latest || value->GetEndPosition()->GetValue() > latest->GetValue())
            latest = rangeProperty->CopyPosition(value->GetEndPosition());
    }
    return earliest && latest;
}

std::unique_ptr<ZLRangePosition> ZLEvent::StartWithinParent(std::unique_ptr<ZLRangePosition> position,
                                                            ZLRangeProperty* rangeProperty) const
{
    // A child never starts before a parent that its predecessors place.
    ZLEvent* parent = GetParent();
    if (!position || !parent || ListFor(parent->predecessorDependencies, IdOf(rangeProperty)).empty())
        return position;
    const ZLRangeValue* parentValue = PlacedValue(*parent, rangeProperty);
    if (parentValue && position->GetValue() < parentValue->GetPosition()->GetValue())
        return rangeProperty->CopyPosition(parentValue->GetPosition());
    return position;
}

void ZLEvent::ApplyDependencies(ZLRangeProperty* rangeProperty)
{
    if (!rangeProperty)
        return;
    std::unique_ptr<ZLRangePosition> placed;
    if (FindPlacingPredecessor(rangeProperty, placed))
        SetStart(std::move(placed), rangeProperty, true);

    std::unique_ptr<ZLRangePosition> earliest;
    std::unique_ptr<ZLRangePosition> latest;
    if (!FindChildrenBounds(rangeProperty, earliest, latest))
        return;
    if (ListFor(predecessorDependencies, rangeProperty->GetId()).empty())
        SetStart(std::move(earliest), rangeProperty, false);
    const ZLRangeValue* own = PlacedValue(*this, rangeProperty);
    if (!own)
        return;
    SetSpan(rangeProperty->SpanBetween(own->GetPosition(), latest.get()), rangeProperty);
}

void ZLEvent::SetStart(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty, bool moveChildren)
{
    ZLRangeValue* value = PlacedValue(*this, rangeProperty);
    if (!position || !value)
        return;
    position = StartWithinParent(std::move(position), rangeProperty);
    if (SamePoint(position.get(), value->GetPosition()))
        return;

    std::unique_ptr<ZLRangeSpan> offset = rangeProperty->SpanBetween(value->GetPosition(), position.get());
    value->SetPosition(std::move(position));
    if (moveChildren && !GetChildren().empty() && offset)
        ShiftChildren(offset.get(), rangeProperty);
    FinishRangeChange(rangeProperty);
}

void ZLEvent::SetEnd(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty)
{
    ZLRangeValue* value = PlacedValue(*this, rangeProperty);
    if (!position || !value)
        return;
    if (position->GetValue() < value->GetPosition()->GetValue())
        position = rangeProperty->CopyPosition(value->GetPosition());
    value->SetEndPosition(std::move(position));
    FinishRangeChange(rangeProperty);
}

void ZLEvent::SetSpan(std::unique_ptr<ZLRangeSpan> span, ZLRangeProperty* rangeProperty)
{
    ZLRangeValue* value = PlacedValue(*this, rangeProperty);
    if (!span || !value)
        return;
    std::unique_ptr<ZLRangePosition> end = rangeProperty->AddSpan(value->GetPosition(), span.get());
    if (!end || end->GetValue() < value->GetPosition()->GetValue())
        return;
    value->SetSpan(std::move(span));
    FinishRangeChange(rangeProperty);
}

void ZLEvent::FinishRangeChange(ZLRangeProperty* rangeProperty)
{
    PropagateRangeChange(rangeProperty);
    NotifyObservers(ZLEventKeys::RangeValues);
}

void ZLEvent::PropagateRangeChange(ZLRangeProperty* rangeProperty)
{
    for (ZLEventDependency* dependency : GetSuccessorDependencies(rangeProperty->GetId())) {
        if (ZLEvent* successor = dependency->GetSuccessor())
            successor->ApplyDependencies(rangeProperty);
    }
    // A parent waiting for the end of a children batch is placed then, after all its children.
    ZLEvent* parent = GetParent();
    if (!parent || parent->IsWaitingForChildrenBatch())
        return;
    parent->ApplyDependencies(rangeProperty);
    // A weighted percentage depends on the children's lengths.
    std::vector<ZLProperty*> percentages;
    for (const auto& [id, value] : GetValues()) {
        ZLProperty* property = value->GetProperty();
        if (property && property->GetType().kind == kPercentageKind && property->GetCalculateFromChildren())
            percentages.push_back(property);
    }
    for (ZLProperty* property : percentages)
        parent->RecalculateValue(property);
}

void ZLEvent::ShiftChildren(const ZLRangeSpan* offset, ZLRangeProperty* rangeProperty)
{
    if (!offset || !rangeProperty)
        return;
    const FMLibrary::Guid rangePropertyId = rangeProperty->GetId();
    std::vector<ZLEvent*> children;
    children.reserve(GetChildren().size());
    for (const auto& [id, child] : GetChildren())
        children.push_back(child);
    for (ZLEvent* child : children) {
        if (!ListFor(child->predecessorDependencies, rangePropertyId).empty())
            continue;
        const ZLRangeValue* value = PlacedValue(*child, rangeProperty);
        if (!value)
            continue;
        child->SetStart(rangeProperty->AddSpan(value->GetPosition(), offset), rangeProperty, true);
    }
}

bool ZLEvent::IsPositionDerived(const FMLibrary::Guid& rangePropertyId) const
{
    return !ListFor(predecessorDependencies, rangePropertyId).empty() || !GetChildren().empty();
}

bool ZLEvent::HasSuccessorChainTo(const ZLEvent* event, const FMLibrary::Guid& rangePropertyId) const
{
    if (!event)
        return false;
    // Depth first; each event is searched once, so a shared downstream part costs no more.
    std::set<const ZLEvent*> searched;
    std::vector<const ZLEvent*> pending{this};
    while (!pending.empty()) {
        const ZLEvent* current = pending.back();
        pending.pop_back();
        if (!searched.insert(current).second)
            continue;
        const DependencyList& successors = ListFor(current->successorDependencies, rangePropertyId);
        for (auto it = successors.rbegin(); it != successors.rend(); ++it) {
            const ZLEvent* successor = (*it)->GetSuccessor();
            if (successor == event)
                return true;
            if (successor)
                pending.push_back(successor);
        }
    }
    return false;
}
