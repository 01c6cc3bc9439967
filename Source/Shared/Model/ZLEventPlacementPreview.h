#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class ZLEvent;
class ZLRangePosition;
class ZLRangeProperty;

// Where every event would stand on a range property if one event's start were set (its
// children moving along, as ZLEvent::SetStart with moveChildren does) and then its end (as
// ZLEvent::SetEnd does), or several events' in turn. The same placement rules run over places
// kept aside: nothing is set, nothing is recorded for undo, no observer hears of it and no
// value is recalculated. Only the events the changes reach (children, successors, parents) are
// looked at. Inside an open children batch, a parent waiting for its end stays put, as it does
// live until then.
class ZLEventPlacementPreview {
public:
    // An event whose start or end would differ from now, with both as they would be.
    struct Move {
        ZLEvent* event = nullptr;
        std::unique_ptr<ZLRangePosition> start;
        // Null only where the event's range value has no span.
        std::unique_ptr<ZLRangePosition> end;
    };

    // One event's new edges; a null start or end leaves that edge as the rules place it.
    struct Change {
        ZLEvent* event = nullptr;
        std::unique_ptr<ZLRangePosition> start;
        std::unique_ptr<ZLRangePosition> end;
    };

    // Settled, the event is then placed again by its predecessors and children, as it is at
    // the latest when the timeline opens. The event and the range property must outlive the
    // preview.
    ZLEventPlacementPreview(ZLEvent& event, ZLRangeProperty* rangeProperty, std::unique_ptr<ZLRangePosition> start,
                            std::unique_ptr<ZLRangePosition> end, bool settled = false);
    // The changes made one after another in the order given, each as the one-event preview makes
    // it, over the places the earlier ones left; settled, each changed event is then placed again
    // in the same order. A later change may move an event an earlier one set: what the same
    // changes made live in that order would leave.
    ZLEventPlacementPreview(std::vector<Change> changes, ZLRangeProperty* rangeProperty, bool settled = false);
    ~ZLEventPlacementPreview();
    ZLEventPlacementPreview(ZLEventPlacementPreview&&) noexcept;
    ZLEventPlacementPreview& operator=(ZLEventPlacementPreview&&) noexcept;

    // In the order the rules first moved them, the event itself included; empty when the
    // change would move nothing.
    const std::vector<Move>& GetMoves() const { return moves; }
    // Null when the event would stay where it is.
    const Move* FindMove(const ZLEvent* event) const;
    // Where the event would start and end: its move, else where it stands now; null where it
    // has no place on the range property. Read the timeline's events only while they stay put.
    const ZLRangePosition* GetStart(const ZLEvent* event) const;
    const ZLRangePosition* GetEnd(const ZLEvent* event) const;

private:
    ZLRangeProperty* rangeProperty = nullptr;
    std::vector<Move> moves;
    std::unordered_map<const ZLEvent*, std::size_t> moveIndex;
};
