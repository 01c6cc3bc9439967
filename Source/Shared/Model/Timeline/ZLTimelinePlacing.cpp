// Moving and resizing events on a range property. Which events move, and to where, is decided
// here; the events place themselves (their children, successors and parent follow through
// ZLEvent::SetStart, SetEnd and SetSpan), every step undoable.

#include "Model/ZLTimeline.h"

#include <memory>

#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Timeline/ZLTimelineOperations.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"

using FMLibrary::Guid;

namespace {

// Names the end of an event that a helper acts on, so that one set of helpers serves both the
// moves (start) and the resizes (end).
enum class Edge { Start, End };

// The event's range value on the range property when it has a start there; null otherwise.
const ZLRangeValue* PlacedValue(const ZLEvent* event, const ZLRangeProperty* rangeProperty)
{
    // The range property must not be null here; callers test it first. An event with a value but
    // no start counts as not placed, so it is skipped rather than given a first date.
    const ZLRangeValue* value = event->GetRangeValue(rangeProperty->GetId());
    return value && value->GetPosition() ? value : nullptr;
}

const ZLRangePosition* EdgeOf(const ZLRangeValue* value, Edge edge)
{
    // The value must not be null, but the result may be, so callers test the position before they
    // compute from it.
    return edge == Edge::Start ? value->GetPosition() : value->GetEndPosition();
}

void MoveEdge(ZLEvent* event, Edge edge, std::unique_ptr<ZLRangePosition> position, ZLRangeProperty* rangeProperty)
{
    if (edge == Edge::Start)
        event->SetStart(std::move(position), rangeProperty, true);
    else
        event->SetEnd(std::move(position), rangeProperty);
}

// Whether another listed Guid names an ancestor of the event, with which it moves. Guids are
// compared, not their texts, so the event listed twice is never its own ancestor.
bool ListedUnderAncestor(const ZLEvent* event, const std::vector<Guid>& listed)
{
    // With a parent and its child both listed and a shift of 3 days, the parent carries the child
    // along; shifting the child too would move it by 6 days. The test looks at the whole list, so
    // the order of the ids does not matter.
    for (const Guid& id : listed) {
        if (id != event->GetId() && event->IsSameOrDescendantOf(id))
            return true;
    }
    return false;
}

// Every listed event, each by itself, by a whole number of units.
void ShiftEdgesByValue(ZLTimeline& timeline, const std::string& eventIds, ZLRangeProperty* rangeProperty,
                       double amount, Edge edge)
{
    // Fractions are dropped before any event is touched: 2.9 shifts by 2 units and -2.9 by -2. An
    // infinite amount or NaN leaves all events as they are.
    std::int64_t units = 0;
    if (!rangeProperty || !ZLTimelineOperations::PageNumberToInt64(amount, units))
        return;
    // Unlike the shift by a span, this makes no check for listed ancestors or predecessors. Each
    // turn reads the event's position afresh, so it starts from wherever the earlier turns have
    // left the event.
    for (ZLEvent* event : ZLTimelineOperations::ListedEvents(timeline, eventIds)) {
        const ZLRangeValue* value = PlacedValue(event, rangeProperty);
        const ZLRangePosition* from = value ? EdgeOf(value, edge) : nullptr;
        if (!from)
            continue;
        const std::int64_t timestamp = ZLCalendarMath::SatAdd(from->GetValue(), units);
        MoveEdge(event, edge, rangeProperty->CreatePositionFromTimestamp(timestamp, 0), rangeProperty);
    }
}

// The listed events not listed under a listed ancestor, each edge by the span. Events placed by
// predecessors stay unless asked to move too.
void ShiftEdgesBySpan(ZLTimeline& timeline, const std::string& eventIds, const ZLRangeSpan* span,
                      ZLRangeProperty* rangeProperty, Edge edge, bool movePlacedByPredecessors)
{
    // The whole list is kept as Guids because each event is checked against all the others for a
    // listed ancestor. The range property is used unchecked below, so callers must pass one that
    // is not null.
    const std::vector<Guid> listed = ZLTimelineOperations::SplitGuidList(eventIds);
    for (const Guid& id : listed) {
        ZLEvent* event = timeline.GetEvent(id);
        if (!event)
            continue;
        if (!movePlacedByPredecessors && !event->GetPredecessorDependencies(rangeProperty).empty())
            continue;
        if (ListedUnderAncestor(event, listed))
            continue;
        const ZLRangeValue* value = PlacedValue(event, rangeProperty);
        const ZLRangePosition* from = value ? EdgeOf(value, edge) : nullptr;
        if (!from)
            continue;
        // AddSpan makes a new position from the present one, and the span is only borrowed, so one
        // span serves every event in the list.
        MoveEdge(event, edge, rangeProperty->AddSpan(from, span), rangeProperty);
    }
}

void ShiftEdgesByTimeSpan(ZLTimeline& timeline, const std::string& eventIds, const ZLTimeSpan& span,
                          ZLRangeProperty* rangeProperty, Edge edge)
{
    // The calendar span is wrapped as a date span below, which has a meaning on a date axis only;
    // on a range property of another type the call does nothing.
    if (!rangeProperty || rangeProperty->GetTypeName() != "date")
        return;
    std::unique_ptr<ZLDateRangeSpan> dateSpan = ZLDateRangeSpan_Auto::Create(span);
    // Passing true means that events with predecessors are shifted as well, unlike in the move by
    // a duration text.
    ShiftEdgesBySpan(timeline, eventIds, dateSpan.get(), rangeProperty, edge, true);
}

// Puts the edge at an absolute timestamp, whatever the event had before; an event without a start
// on this range property is not skipped, as it is by the shifts.
void MoveEdgeToTimestamp(ZLTimeline& timeline, const Guid& eventId, std::int64_t timestamp, int precision,
                         ZLRangeProperty* rangeProperty, Edge edge)
{
    ZLEvent* event = timeline.GetEvent(eventId);
    if (!event || !rangeProperty)
        return;
    MoveEdge(event, edge, rangeProperty->CreatePositionFromTimestamp(timestamp, precision), rangeProperty);
}

void MoveEdgeToPageTimestamp(ZLTimeline& timeline, const Guid& eventId, const Guid& rangePropertyId,
                             int precision, double timestamp, Edge edge)
{
    std::int64_t whole = 0;
    // A timestamp that is no finite number ends the call here. An unknown range property id
    // becomes null in the lookup below, and MoveEdgeToTimestamp then does nothing.
    if (!ZLTimelineOperations::PageNumberToInt64(timestamp, whole))
        return;
    MoveEdgeToTimestamp(timeline, eventId, whole, precision,
                        ZLTimelineOperations::FindRangeProperty(timeline, rangePropertyId), edge);
}

}  // namespace

void ZLTimeline::MoveEventsByValue(const std::string& eventIds, ZLRangeProperty* rangeProperty, double amount)
{
    // The amount is added to the start's own timestamp value, so its unit is that of the range
    // property.
    ShiftEdgesByValue(*this, eventIds, rangeProperty, amount, Edge::Start);
}

void ZLTimeline::ResizeEventsByValue(const std::string& eventIds, ZLRangeProperty* rangeProperty, double amount)
{
    // Only the end is handed on; events that have no end position on the range property are passed
    // over.
    ShiftEdgesByValue(*this, eventIds, rangeProperty, amount, Edge::End);
}

void ZLTimeline::MoveEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span,
                                      ZLRangeProperty* rangeProperty)
{
    ShiftEdgesByTimeSpan(*this, eventIds, span, rangeProperty, Edge::Start);
}

void ZLTimeline::ResizeEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span,
                                        ZLRangeProperty* rangeProperty)
{
    ShiftEdgesByTimeSpan(*this, eventIds, span, rangeProperty, Edge::End);
}

void ZLTimeline::MoveEventsByDurationText(const std::string& eventIds, const std::string& text,
                                          ZLRangeProperty* rangeProperty)
{
    if (!rangeProperty)
        return;
    // The text is read once, before any event moves, so a text that is no duration changes nothing
    // at all instead of stopping halfway through the list.
    bool recognised = false;
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->ParseSpanChecked(text, recognised);
    if (!span || !recognised)
        return;
    // Passing false leaves events with predecessors on this range property where they are, even
    // when they are listed.
    ShiftEdgesBySpan(*this, eventIds, span.get(), rangeProperty, Edge::Start, false);
}

void ZLTimeline::MoveEventToTimestamp(const Guid& eventId, std::int64_t timestamp, int precision,
                                      ZLRangeProperty* rangeProperty)
{
    MoveEdgeToTimestamp(*this, eventId, timestamp, precision, rangeProperty, Edge::Start);
}

void ZLTimeline::ResizeEventToTimestamp(const Guid& eventId, std::int64_t timestamp, int precision,
                                        ZLRangeProperty* rangeProperty)
{
    MoveEdgeToTimestamp(*this, eventId, timestamp, precision, rangeProperty, Edge::End);
}

void ZLTimeline::SetEventStart(const Guid& eventId, const Guid& rangePropertyId, int precision, double timestamp)
{
    MoveEdgeToPageTimestamp(*this, eventId, rangePropertyId, precision, timestamp, Edge::Start);
}

void ZLTimeline::SetEventEnd(const Guid& eventId, const Guid& rangePropertyId, int precision, double timestamp)
{
    MoveEdgeToPageTimestamp(*this, eventId, rangePropertyId, precision, timestamp, Edge::End);
}

void ZLTimeline::SetEventStartFromText(const Guid& eventId, const Guid& rangePropertyId, const std::string& text)
{
    ZLEvent* event = GetEvent(eventId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !rangeProperty)
        return;
    // The event is touched only when the text could be read as a position; otherwise it keeps its
    // former start.
    if (std::unique_ptr<ZLRangePosition> start = rangeProperty->ParsePosition(text))
        event->SetStart(std::move(start), rangeProperty, true);
}

void ZLTimeline::SetEventEndFromText(const Guid& eventId, const Guid& rangePropertyId, const std::string& text)
{
    ZLEvent* event = GetEvent(eventId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !rangeProperty)
        return;
    // The end has a parser of its own, ParsePositionEnd, so the same text need not give the same
    // position here as it does for a start.
    if (std::unique_ptr<ZLRangePosition> end = rangeProperty->ParsePositionEnd(text))
        event->SetEnd(std::move(end), rangeProperty);
}

void ZLTimeline::SetEventDurationFromText(const Guid& eventId, const Guid& rangePropertyId, const std::string& text)
{
    ZLEvent* event = GetEvent(eventId);
    ZLRangeProperty* rangeProperty = ZLTimelineOperations::FindRangeProperty(*this, rangePropertyId);
    if (!event || !rangeProperty)
        return;
    // A range property reads every text as some span; one that is no duration changes nothing.
    bool recognised = false;
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->ParseSpanChecked(text, recognised);
    if (span && recognised)
        event->SetSpan(std::move(span), rangeProperty);
}

// Moves the whole timeline by one offset, in three steps: events that have a start of their own,
// entity dates that hang on no event, and bookmarks.
void ZLTimeline::ShiftAllDates(std::int64_t seconds, ZLRangeProperty* rangeProperty)
{
    if (!rangeProperty)
        return;
    // Events and entities are shifted by this span in the range property's own terms, while
    // bookmarks, which hold a bare timestamp, get the seconds added directly.
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->CreateSpanFromSeconds(seconds);
    const Guid rangePropertyId = rangeProperty->GetId();

    // Events placed by predecessors or children follow the free ones they hang on.
    for (const auto& [id, event] : GetEvents()) {
        // Shifting a derived event as well would add the offset to a place that already follows
        // from shifted events.
        if (event->IsPositionDerived(rangePropertyId))
            continue;
        if (const ZLRangeValue* value = PlacedValue(event, rangeProperty))
            event->SetStart(rangeProperty->AddSpan(value->GetPosition(), span.get()), rangeProperty, true);
    }
    // Dates given by a tie follow their event.
    for (const auto& [id, entity] : GetEntities()) {
        // The creation and destruction dates are judged separately: an entity tied to an event at
        // its creation can still have a free destruction date, which is shifted here.
        if (!entity->GetCreateEvent() && entity->GetCreatePosition())
            entity->SetCreateRangePosition(rangeProperty->AddSpan(entity->GetCreatePosition(), span.get()));
        if (!entity->GetDestroyEvent() && entity->GetDestroyPosition())
            entity->SetDestroyRangePosition(rangeProperty->AddSpan(entity->GetDestroyPosition(), span.get()));
    }
    for (const auto& [id, bookmark] : GetBookmarks())
        bookmark->SetTimestamp(ZLCalendarMath::SatAdd(bookmark->GetTimestamp(), seconds));
}
