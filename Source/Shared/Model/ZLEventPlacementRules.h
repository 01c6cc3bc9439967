#pragma once

// The placement rules of events, written once over where the events stand: the live form
// (ZLEvent's setters) keeps places in the range values, through the undoable setters, and
// tells observers; a preview (ZLEventPlacementPreview) keeps them aside and changes nothing.
// Only the model's placement files include this.

#include <memory>

#include "Library/Guid.h"
#include "Model/Ranges/ZLRangePosition.h"

class ZLEvent;
class ZLEventDependency;
class ZLRangeProperty;
class ZLRangeSpan;

// Where events stand on one range property while the rules run, and what a change does
// besides moving them. The setters behave as the range value's own: a position or span of
// the other kind is refused, and the end follows as start plus span.
class ZLEventPlacementState {
public:
    // Where an event stands; a null start where it has no place on the range property. The
    // state keeps owning both.
    struct Place {
        const ZLRangePosition* start = nullptr;
        const ZLRangePosition* end = nullptr;
    };

    explicit ZLEventPlacementState(ZLRangeProperty* rangeProperty);
    virtual ~ZLEventPlacementState() = default;
    ZLEventPlacementState(const ZLEventPlacementState&) = delete;
    ZLEventPlacementState& operator=(const ZLEventPlacementState&) = delete;

    // May be null; then no event has a place.
    ZLRangeProperty* GetRangeProperty() const { return rangeProperty; }
    // Read once: the rules look events up by it in their innermost loops.
    const FMLibrary::Guid& GetRangePropertyId() const { return rangePropertyId; }
    virtual Place GetPlace(const ZLEvent& event) const = 0;
    // Each only on an event that has a start.
    virtual void SetStart(ZLEvent& event, std::unique_ptr<ZLRangePosition> start) = 0;
    virtual void SetEnd(ZLEvent& event, std::unique_ptr<ZLRangePosition> end) = 0;
    virtual void SetSpan(ZLEvent& event, std::unique_ptr<ZLRangeSpan> span) = 0;
    // The event's change has been carried on to its successors and parent.
    virtual void RangeChanged(ZLEvent& event) = 0;
    // The parent has been placed anew after its child changed.
    virtual void ParentPlaced(ZLEvent& child, ZLEvent& parent) = 0;

private:
    ZLRangeProperty* rangeProperty;
    FMLibrary::Guid rangePropertyId;
};

// Both null, or the same value at the same precision.
inline bool SamePoint(const ZLRangePosition* a, const ZLRangePosition* b)
{
    if (!a || !b)
        return a == b;
    return a->GetValue() == b->GetValue() && a->GetPrecision() == b->GetPrecision();
}

// The rules ZLEvent documents for its placement members, over a state.
class ZLEventPlacementRules {
public:
    using State = ZLEventPlacementState;

    static ZLEventDependency* FindPlacingPredecessor(const State& state, const ZLEvent& event,
                                                     std::unique_ptr<ZLRangePosition>& start);
    static bool FindChildrenBounds(const State& state, const ZLEvent& event,
                                   std::unique_ptr<ZLRangePosition>& earliest,
                                   std::unique_ptr<ZLRangePosition>& latest);
    static std::unique_ptr<ZLRangePosition> StartWithinParent(const State& state, const ZLEvent& event,
                                                              std::unique_ptr<ZLRangePosition> position);
    static void ApplyDependencies(State& state, ZLEvent& event);
    // keepLength: the event is moved along (by its predecessors or its parent), and lasts as long
    // after as before; else its span stays.
    static void SetStart(State& state, ZLEvent& event, std::unique_ptr<ZLRangePosition> position,
                         bool moveChildren, bool keepLength = false);
    static void SetEnd(State& state, ZLEvent& event, std::unique_ptr<ZLRangePosition> position);
    static void SetSpan(State& state, ZLEvent& event, std::unique_ptr<ZLRangeSpan> span);
    static void PropagateRangeChange(State& state, ZLEvent& event);
    // Each child moved along by the offset (MovedAlong); the mover's precision is that of the
    // start that moved, -1 where there is none.
    static void ShiftChildren(State& state, ZLEvent& event, const ZLRangeSpan* offset, int moverPrecision = -1);
    // How far a start moved from one position to the other, as the children it carries along
    // move: by the new start's unit (whole days for a day, whole months for a month), never by a
    // calendar span between the two.
    static std::unique_ptr<ZLRangeSpan> MoveAlongOffset(const State& state, const ZLRangePosition* from,
                                                        const ZLRangePosition& to);
    // A start moved along by the offset, at its own precision (one coarser than the mover's,
    // at the mover's, at the finest the day's).
    static std::unique_ptr<ZLRangePosition> MovedAlong(const State& state, const ZLRangePosition* start,
                                                       const ZLRangeSpan* offset, int moverPrecision);

private:
    // Re-places successors and parent, then the state hears of the change.
    static void FinishRangeChange(State& state, ZLEvent& event);
};
