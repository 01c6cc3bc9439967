// Where an event lies on each range property: its predecessor and successor lists, the
// placement after its predecessors and around its children, and the moves that carry a
// change on to successors, parent and children. The rules are written once over a placement
// state; the live one goes through the undoable setters, so one undo puts every moved event
// back, and a preview runs the same rules over places kept aside.

#include "Model/ZLEvent.h"

#include <algorithm>
#include <optional>
#include <set>

#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLEventPlacementRules.h"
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

bool IsDateAxis(ZLRangeProperty* rangeProperty)
{
    return rangeProperty && rangeProperty->GetTypeName() == "date";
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

namespace {

// Places in the range values, changed through their undoable setters; observers hear of
// every change, and the parent's weighted percentages follow its children's lengths.
class LivePlacement final : public ZLEventPlacementState {
public:
    using ZLEventPlacementState::ZLEventPlacementState;

    Place GetPlace(const ZLEvent& event) const override
    {
        const ZLRangeValue* value = ValueOf(event);
        return value ? Place{value->GetPosition(), value->GetEndPosition()} : Place{};
    }
    void SetStart(ZLEvent& event, std::unique_ptr<ZLRangePosition> start) override
    {
        if (ZLRangeValue* value = ValueOf(event))
            value->SetPosition(std::move(start));
    }
    void SetEnd(ZLEvent& event, std::unique_ptr<ZLRangePosition> end) override
    {
        if (ZLRangeValue* value = ValueOf(event))
            value->SetEndPosition(std::move(end));
    }
    void SetSpan(ZLEvent& event, std::unique_ptr<ZLRangeSpan> span) override
    {
        if (ZLRangeValue* value = ValueOf(event))
            value->SetSpan(std::move(span));
    }
    void RangeChanged(ZLEvent& event) override { event.NotifyObservers(ZLEventKeys::RangeValues); }
    void ParentPlaced(ZLEvent& child, ZLEvent& parent) override
    {
        // A weighted percentage depends on the children's lengths.
        std::vector<ZLProperty*> percentages;
        for (const auto& [id, value] : child.GetValues()) {
            ZLProperty* property = value->GetProperty();
            if (property && property->GetType().kind == kPercentageKind && property->GetCalculateFromChildren())
                percentages.push_back(property);
        }
        for (ZLProperty* property : percentages)
            parent.RecalculateValue(property);
    }

private:
    ZLRangeValue* ValueOf(const ZLEvent& event) const
    {
        return GetRangeProperty() ? event.GetRangeValue(GetRangePropertyId()) : nullptr;
    }
};

}  // namespace

ZLEventPlacementState::ZLEventPlacementState(ZLRangeProperty* rangeProperty)
    : rangeProperty(rangeProperty), rangePropertyId(IdOf(rangeProperty))
{
}

ZLEventDependency* ZLEventPlacementRules::FindPlacingPredecessor(const State& state, const ZLEvent& event,
                                                                 std::unique_ptr<ZLRangePosition>& start)
{
    start.reset();
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    if (!rangeProperty)
        return nullptr;
    // The latest of the predecessors' points plus offsets; the earlier dependency wins a tie.
    // Read in place: nothing in the loop changes the list.
    ZLEventDependency* placing = nullptr;
    for (ZLEventDependency* dependency : ListFor(event.predecessorDependencies, state.GetRangePropertyId())) {
        const ZLEvent* predecessor = dependency->GetPredecessor();
        const State::Place place = predecessor ? state.GetPlace(*predecessor) : State::Place{};
        const ZLRangePosition* base = dependency->GetAddToEnd() ? place.end : place.start;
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
    // A successor keeps its own precision, and so its time of day. One dated to the day or finer
    // starts in that day (minute...) that holds the predecessors' point: a day event follows an
    // end at 19:15 on its day, and one after a range of years stays a day. A month or a year
    // keeps its precision where the place begins one (the 1st of a month), else it is dated to
    // the point, as it could not start there else.
    const ZLRangePosition* own = state.GetPlace(event).start;
    const int precision = own ? own->GetPrecision() : -1;
    if (start && IsDateAxis(rangeProperty) && precision != start->GetPrecision() &&
        precision >= ZLDatePrecisionYear && precision <= ZLDatePrecisionSecond && precision != ZLDatePrecisionWeek) {
        const std::unique_ptr<ZLRangeSpan> step = rangeProperty->CreateUnitSpan(precision);
        const std::unique_ptr<ZLRangePosition> period = rangeProperty->SnapPosition(start.get(), step.get());
        // A point that names a day, not a time, gives a successor with a time its day only: the
        // successor keeps its own time of day there, as a day moved along does.
        std::int64_t timeOfDay = 0;
        if (precision > ZLDatePrecisionDay && start->GetPrecision() <= ZLDatePrecisionDay) {
            const std::unique_ptr<ZLRangeSpan> day = rangeProperty->CreateUnitSpan(ZLDatePrecisionDay);
            const std::unique_ptr<ZLRangePosition> pointsDay = rangeProperty->SnapPosition(start.get(), day.get());
            const std::unique_ptr<ZLRangePosition> ownDay = rangeProperty->SnapPosition(own, day.get());
            if (pointsDay && ownDay && pointsDay->GetValue() == start->GetValue())
                timeOfDay = own->GetValue() - ownDay->GetValue();
        }
        if (period && (precision >= ZLDatePrecisionDay || period->GetValue() == start->GetValue()))
            start = rangeProperty->CreatePositionFromTimestamp(period->GetValue() + timeOfDay, precision);
    }
    return placing;
}

bool ZLEventPlacementRules::FindChildrenBounds(const State& state, const ZLEvent& event,
                                               std::unique_ptr<ZLRangePosition>& earliest,
                                               std::unique_ptr<ZLRangePosition>& latest)
{
    earliest.reset();
    latest.reset();
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    if (!rangeProperty)
        return false;
    // The first child in Guid order wins a tie. Copied, as placing this event may move the children.
    for (const auto& [id, child] : event.GetChildren()) {
        const State::Place place = state.GetPlace(*child);
        if (!place.start || !place.end)
            continue;
        if (!earliest || place.start->GetValue() < earliest->GetValue())
            earliest = rangeProperty->CopyPosition(place.start);
        if (!latest || place.end->GetValue() > latest->GetValue())
            latest = rangeProperty->CopyPosition(place.end);
    }
    return earliest && latest;
}

std::unique_ptr<ZLRangePosition> ZLEventPlacementRules::StartWithinParent(const State& state, const ZLEvent& event,
                                                                          std::unique_ptr<ZLRangePosition> position)
{
    // A child never starts before a parent that its predecessors place.
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    const ZLEvent* parent = event.GetParent();
    if (!position || !parent || ListFor(parent->predecessorDependencies, state.GetRangePropertyId()).empty())
        return position;
    const ZLRangePosition* parentStart = state.GetPlace(*parent).start;
    if (parentStart && position->GetValue() < parentStart->GetValue())
        return rangeProperty->CopyPosition(parentStart);
    return position;
}

void ZLEventPlacementRules::ApplyDependencies(State& state, ZLEvent& event)
{
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    if (!rangeProperty)
        return;
    std::unique_ptr<ZLRangePosition> placed;
    if (FindPlacingPredecessor(state, event, placed))
        SetStart(state, event, std::move(placed), true, true);

    std::unique_ptr<ZLRangePosition> earliest;
    std::unique_ptr<ZLRangePosition> latest;
    if (!FindChildrenBounds(state, event, earliest, latest))
        return;
    if (ListFor(event.predecessorDependencies, state.GetRangePropertyId()).empty())
        SetStart(state, event, std::move(earliest), false);
    const ZLRangePosition* own = state.GetPlace(event).start;
    if (!own)
        return;
    SetSpan(state, event, rangeProperty->SpanBetween(own, latest.get()));
}

void ZLEventPlacementRules::SetStart(State& state, ZLEvent& event, std::unique_ptr<ZLRangePosition> position,
                                     bool moveChildren, bool keepLength)
{
    const State::Place place = state.GetPlace(event);
    const ZLRangePosition* start = place.start;
    if (!position || !start)
        return;
    position = StartWithinParent(state, event, std::move(position));
    if (SamePoint(position.get(), start))
        return;

    // An event moved along keeps its length: a span of months and days, kept as it is, would
    // last another count of days in another month. A month's or a year's length is its months.
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    std::optional<std::int64_t> length;
    int endPrecision = -1;
    if (keepLength && place.end && IsDateAxis(rangeProperty) &&
        std::max(start->GetPrecision(), place.end->GetPrecision()) > ZLDatePrecisionMonth) {
        length = place.end->GetValue() - start->GetValue();
        endPrecision = place.end->GetPrecision();
    }
    std::unique_ptr<ZLRangeSpan> offset = MoveAlongOffset(state, start, *position);
    const int precision = position->GetPrecision();
    state.SetStart(event, std::move(position));
    if (length) {
        const State::Place moved = state.GetPlace(event);
        if (moved.start && moved.end && moved.end->GetValue() - moved.start->GetValue() != *length)
            state.SetEnd(event,
                         rangeProperty->CreatePositionFromTimestamp(moved.start->GetValue() + *length, endPrecision));
    }
    if (moveChildren && !event.GetChildren().empty() && offset)
        ShiftChildren(state, event, offset.get(), precision);
    FinishRangeChange(state, event);
}

void ZLEventPlacementRules::SetEnd(State& state, ZLEvent& event, std::unique_ptr<ZLRangePosition> position)
{
    const ZLRangePosition* start = state.GetPlace(event).start;
    if (!position || !start)
        return;
    if (position->GetValue() < start->GetValue())
        position = state.GetRangeProperty()->CopyPosition(start);
    state.SetEnd(event, std::move(position));
    FinishRangeChange(state, event);
}

void ZLEventPlacementRules::SetSpan(State& state, ZLEvent& event, std::unique_ptr<ZLRangeSpan> span)
{
    const ZLRangePosition* start = state.GetPlace(event).start;
    if (!span || !start)
        return;
    std::unique_ptr<ZLRangePosition> end = state.GetRangeProperty()->AddSpan(start, span.get());
    if (!end || end->GetValue() < start->GetValue())
        return;
    state.SetSpan(event, std::move(span));
    FinishRangeChange(state, event);
}

void ZLEventPlacementRules::FinishRangeChange(State& state, ZLEvent& event)
{
    PropagateRangeChange(state, event);
    state.RangeChanged(event);
}

void ZLEventPlacementRules::PropagateRangeChange(State& state, ZLEvent& event)
{
    for (ZLEventDependency* dependency : event.GetSuccessorDependencies(state.GetRangePropertyId())) {
        if (ZLEvent* successor = dependency->GetSuccessor())
            ApplyDependencies(state, *successor);
    }
    // A parent waiting for the end of a children batch is placed then, after all its children.
    ZLEvent* parent = event.GetParent();
    if (!parent || parent->IsWaitingForChildrenBatch())
        return;
    ApplyDependencies(state, *parent);
    state.ParentPlaced(event, *parent);
}

std::unique_ptr<ZLRangeSpan> ZLEventPlacementRules::MoveAlongOffset(const State& state, const ZLRangePosition* from,
                                                                    const ZLRangePosition& to)
{
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    if (!IsDateAxis(rangeProperty))
        return rangeProperty->SpanBetween(from, &to);
    // The move as the new start names it: whole days for a day (a time the old start had
    // is not part of it), the very time for a time, whole months or years for those. Never a
    // calendar span between two days, which would move a day of another month by another count.
    const int precision = to.GetPrecision();
    if (precision > ZLDatePrecisionDay)
        return rangeProperty->CreateSpanFromSeconds(to.GetValue() - from->GetValue());
    const int unit = precision == ZLDatePrecisionWeek ? ZLDatePrecisionDay : precision;
    const std::unique_ptr<ZLRangeSpan> step = rangeProperty->CreateUnitSpan(unit);
    const std::unique_ptr<ZLRangePosition> period = rangeProperty->SnapPosition(from, step.get());
    if (!period)
        return rangeProperty->SpanBetween(from, &to);
    if (unit == ZLDatePrecisionDay)
        return rangeProperty->CreateSpanFromSeconds(to.GetValue() - period->GetValue());
    return rangeProperty->SpanBetween(period.get(), &to);
}

std::unique_ptr<ZLRangePosition> ZLEventPlacementRules::MovedAlong(const State& state, const ZLRangePosition* start,
                                                                   const ZLRangeSpan* offset, int moverPrecision)
{
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    std::unique_ptr<ZLRangePosition> moved = rangeProperty->AddSpan(start, offset);
    if (!moved || !IsDateAxis(rangeProperty))
        return moved;
    // An event moved along keeps its own precision, and so its own time of day: a day gains
    // no time, a month under a month's move no day. Only one dated coarser than the move's
    // unit is dated to that unit (at the finest to the day), as it could not move by it else.
    int precision = start->GetPrecision();
    if (precision > ZLDatePrecisionDay)
        return rangeProperty->CreatePositionFromTimestamp(moved->GetValue(), precision);
    // Where the moved place begins a period of its own precision, it keeps it: a year moved by
    // 365 days onto the 1st of January stays a year.
    const std::unique_ptr<ZLRangeSpan> ownStep = rangeProperty->CreateUnitSpan(precision);
    const std::unique_ptr<ZLRangePosition> ownPeriod = rangeProperty->SnapPosition(moved.get(), ownStep.get());
    const bool beginsOwnPeriod = ownPeriod && ownPeriod->GetValue() == moved->GetValue();
    if (moverPrecision > precision && !beginsOwnPeriod)
        precision = std::min<int>(moverPrecision == ZLDatePrecisionWeek ? ZLDatePrecisionDay : moverPrecision,
                                  ZLDatePrecisionDay);
    const std::unique_ptr<ZLRangeSpan> step = rangeProperty->CreateUnitSpan(precision);
    std::unique_ptr<ZLRangePosition> period = rangeProperty->SnapPosition(moved.get(), step.get());
    if (!period)
        return moved;
    return rangeProperty->CreatePositionFromTimestamp(period->GetValue(), precision);
}

void ZLEventPlacementRules::ShiftChildren(State& state, ZLEvent& event, const ZLRangeSpan* offset,
                                          int moverPrecision)
{
    ZLRangeProperty* rangeProperty = state.GetRangeProperty();
    if (!offset || !rangeProperty)
        return;
    std::vector<ZLEvent*> children;
    children.reserve(event.GetChildren().size());
    for (const auto& [id, child] : event.GetChildren())
        children.push_back(child);
    for (ZLEvent* child : children) {
        if (!ListFor(child->predecessorDependencies, state.GetRangePropertyId()).empty())
            continue;
        const ZLRangePosition* start = state.GetPlace(*child).start;
        if (!start)
            continue;
        SetStart(state, *child, MovedAlong(state, start, offset, moverPrecision), true, true);
    }
}

// ---- The live form ----

ZLEventDependency* ZLEvent::FindPlacingPredecessor(ZLRangeProperty* rangeProperty,
                                                   std::unique_ptr<ZLRangePosition>& start) const
{
    return ZLEventPlacementRules::FindPlacingPredecessor(LivePlacement(rangeProperty), *this, start);
}

bool ZLEvent::FindChildrenBounds(ZLRangeProperty* rangeProperty, std::unique_ptr<ZLRangePosition>& earliest,
                                 std::unique_ptr<ZLRangePosition>& latest) const
{
    return ZLEventPlacementRules::FindChildrenBounds(LivePlacement(rangeProperty), *this, earliest, latest);
}

std::unique_ptr<ZLRangePosition> ZLEvent::StartWithinParent(std::unique_ptr<ZLRangePosition> position,
                                                            ZLRangeProperty* rangeProperty) const
{
    return ZLEventPlacementRules::StartWithinParent(LivePlacement(rangeProperty), *this, std::move(position));
}

void ZLEvent::ApplyDependencies(ZLRangeProperty* rangeProperty)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::ApplyDependencies(state, *this);
}

void ZLEvent::SetStart(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty, bool moveChildren)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::SetStart(state, *this, std::move(position), moveChildren);
}

void ZLEvent::SetEnd(std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::SetEnd(state, *this, std::move(position));
}

void ZLEvent::SetSpan(std::unique_ptr<ZLRangeSpan> span, ZLRangeProperty* rangeProperty)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::SetSpan(state, *this, std::move(span));
}

void ZLEvent::PropagateRangeChange(ZLRangeProperty* rangeProperty)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::PropagateRangeChange(state, *this);
}

void ZLEvent::ShiftChildren(const ZLRangeSpan* offset, ZLRangeProperty* rangeProperty)
{
    LivePlacement state(rangeProperty);
    ZLEventPlacementRules::ShiftChildren(state, *this, offset);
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
