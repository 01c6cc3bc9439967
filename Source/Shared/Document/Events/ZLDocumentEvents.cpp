// The page's edits of events: creating, wrapping in a new parent, deleting, selecting, moving
// and resizing on the view's axis, and setting fields. Every operation opens one event group
// before it does anything, so that one page call is one undo step and one update, and hands
// the model change itself to the timeline.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include "Document/Events/ZLDocumentIdLists.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMDataNumberText.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;

using ZLDocumentIdLists::ForEach;
using ZLDocumentIdLists::Parse;

namespace {

// Each edit takes the same path: the page's texts become Guids, lists or JSON, the timeline and,
// where it is needed, the view are checked for presence, and the timeline is then called. If one
// of them is missing, the model stays as it was and the page gets no error beyond a null or zero
// result. The view supplies the selection and the axis on which events are placed and moved, while
// the field setters take their property from the page and work without a view. Embedding and
// moving by duration text call other operations here, so groups nest: the outer one opens first
// and closes last.
const char* const kAddEventSteps = "pm_add_event,fiction_add_event,screenplay_add_event,generic_add_event";

// False for a null axis too, so callers can pass the view's axis without checking it first.
bool IsDateAxis(const ZLRangeProperty* axis)
{
    return axis && axis->GetTypeName() == "date";
}

}

// ---- Creating, wrapping and deleting ----

ZLEvent* ZLDocument::AddEvent(const std::string& title, const std::string& colorName, const std::string& parentId,
                              bool preserveParentRange, const std::string& startText,
                              const std::string& durationText, const std::string& relationshipsText)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return nullptr;
    }
    // Members name roles; anything but an object could only be a page fault, so it is
    // refused like text that is no JSON at all.
    Json::Value relationships;
    if (!ParseJsonText(relationshipsText, relationships) || !relationships.isObject()) {
        return nullptr;
    }
    // The two texts are read against the view's current axis, so the same start text can mean
    // different positions in different views. An empty relationships object is accepted and
    // relates the event to nothing.
    ZLEvent* event = Timeline->CreateEventFromText(title, colorName, Guid(parentId), preserveParentRange, startText,
                                                   durationText, relationships, ViewManager->GetRangeProperty(),
                                                   true);
    if (event) {
        // Only a created event takes over the selection; after a failure the previous selection
        // stands and no onboarding step is marked.
        ViewManager->SetSelectedEventIds({event->GetId()});
        MarkSuggestionsComplete(kAddEventSteps);
    }
    return event;
}

ZLEvent* ZLDocument::EmbedSelectedEventsInNewParent(const std::string& title, const std::string& colorName,
                                                    const std::string& parentId)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return nullptr;
    }
    // Taken as a copy, since the selection is replaced by the new parent at the end while this
    // list still names the children.
    const std::vector<Guid> selection = ViewManager->GetSelectedEventIds();
    if (selection.empty()) {
        return nullptr;
    }
    ZLRangeProperty* axis = ViewManager->GetRangeProperty();
    // The parent starts where the first selected event starts (not the earliest); spanning
    // its children then gives it its final range.
    ZLEvent* first = Timeline->GetEvent(selection.front());
    // Four things can be missing here: the event itself, the axis, the event's value on that axis,
    // or the position in that value. Each ends the call before anything is created, so no parent
    // is left without children. Only the first selected event is tested; the others may lack a
    // position.
    const ZLRangeValue* value = first && axis ? first->GetRangeValue(axis->GetId()) : nullptr;
    if (!value || !value->GetPosition()) {
        return nullptr;
    }
    // The position makes a round trip through text because creation takes text: the axis that
    // formats it here is also the one passed below to read it back.
    const std::string start = axis->FormatPosition(value->GetPosition());
    // The parent must exist before the children can be moved, because the next step needs its
    // Guid. It begins with the duration "0" and no relationships.
    ZLEvent* parent = Timeline->CreateEventFromText(title, colorName, Guid(parentId), false, start, "0",
                                                    Json::Value(Json::objectValue), axis, true);
    if (!parent) {
        return nullptr;
    }
    // The Guids are joined into text again because this operation takes lists in the page's form
    // and parses them itself. Passing false lets the parent's range follow its new children
    // instead of staying at zero length.
    SetEventsParent(FMLibrary::GuidsToString(selection), parent->GetId().ToString(), false);
    ViewManager->SetSelectedEventIds({parent->GetId()});
    return parent;
}

void ZLDocument::DeleteSelectedEvents()
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return;
    }
    // This has to be a copy: the next line empties the view's selection, and the loop still needs
    // the Guids.
    const std::vector<Guid> selection = ViewManager->GetSelectedEventIds();
    // Cleared before the deletions, so that the view never has a selected Guid whose event has
    // just gone.
    ViewManager->SetSelectedEventIds({});
    // A child deleted with its selected parent is simply not found again.
    for (const Guid& id : selection) {
        Timeline->DeleteEvent(id);
    }
}

// ---- Selection ----

void ZLDocument::SelectionChanged(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        // The list replaces the whole selection rather than adding to it. An empty text parses to
        // an empty list and so deselects everything.
        ViewManager->SetSelectedEventIds(Parse(eventIds));
    }
}

// A pure query, so it opens no event group. Without a view the count is 0, the same as for an
// empty selection.
int ZLDocument::GetSelectedEventCount() const
{
    return ViewManager ? static_cast<int>(ViewManager->GetSelectedEventIds().size()) : 0;
}

// ---- Parents ----

void ZLDocument::SetEventsParent(const std::string& eventIds, const std::string& parentId, bool preserveParentRange)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->SetEventsParent(Parse(eventIds), Guid(parentId), preserveParentRange);
    }
}

void ZLDocument::MoveEventsToParent(const std::string& eventIds, const std::string& parentId,
                                    bool preserveParentRange)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        // The list goes on as the page's text, unlike in SetEventsParent, which parses it first;
        // the two timeline calls take different forms.
        Timeline->MoveEventsToParent(eventIds, Guid(parentId), preserveParentRange);
    }
}

// ---- Moving and resizing on the axis ----

void ZLDocument::MoveEventsByValue(const std::string& eventIds, double amount)
{
    auto group = OpenEventGroup();
    if (Timeline && ViewManager) {
        // The amount is counted in the axis's own units, and the axis may be of any type. The span
        // versions below are for dates alone.
        Timeline->MoveEventsByValue(eventIds, ViewManager->GetRangeProperty(), amount);
    }
}

void ZLDocument::ResizeEventsByValue(const std::string& eventIds, double amount)
{
    auto group = OpenEventGroup();
    if (Timeline && ViewManager) {
        Timeline->ResizeEventsByValue(eventIds, ViewManager->GetRangeProperty(), amount);
    }
}

void ZLDocument::MoveEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span)
{
    auto group = OpenEventGroup();
    // A time span has no meaning on an axis that does not count dates, so there the call does
    // nothing.
    if (Timeline && ViewManager && IsDateAxis(ViewManager->GetRangeProperty())) {
        Timeline->MoveEventsByTimeSpan(eventIds, span, ViewManager->GetRangeProperty());
    }
}

void ZLDocument::ResizeEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span)
{
    auto group = OpenEventGroup();
    if (Timeline && ViewManager && IsDateAxis(ViewManager->GetRangeProperty())) {
        Timeline->ResizeEventsByTimeSpan(eventIds, span, ViewManager->GetRangeProperty());
    }
}

void ZLDocument::MoveSelectedEventsByDuration(const std::string& durationText)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return;
    }
    // The selection is turned into list text once, since both branches below call operations that
    // take that form.
    const std::string ids = FMLibrary::GuidsToString(ViewManager->GetSelectedEventIds());
    ZLRangeProperty* axis = ViewManager->GetRangeProperty();
    // A date axis gets the whole text, units included, so "2 days" and "2 weeks" differ. On
    // another axis both would move the events by 2.
    if (IsDateAxis(axis)) {
        Timeline->MoveEventsByDurationText(ids, durationText, axis);
        return;
    }
    // Another axis counts plain units: the number the text begins with ("2.5 days" is 2.5).
    double amount = 0;
    // Text from which no number can be read moves nothing; the initial 0 is not used as an amount.
    if (FMLibrary::NumberText::ToDouble(durationText, amount)) {
        MoveEventsByValue(ids, amount);
    }
}

void ZLDocument::MoveEventToTimestamp(const std::string& eventId, std::int64_t timestamp, int precision)
{
    auto group = OpenEventGroup();
    if (Timeline && ViewManager) {
        // Takes one Guid, not a list. The axis is passed on without the date test that the span
        // operations make.
        Timeline->MoveEventToTimestamp(Guid(eventId), timestamp, precision, ViewManager->GetRangeProperty());
    }
}

void ZLDocument::ResizeEventToEndTimestamp(const std::string& eventId, std::int64_t timestamp, int precision)
{
    auto group = OpenEventGroup();
    if (Timeline && ViewManager) {
        Timeline->ResizeEventToTimestamp(Guid(eventId), timestamp, precision, ViewManager->GetRangeProperty());
    }
}

// ---- Fields of the listed events ----

void ZLDocument::SetEventsTitle(const std::string& eventIds, const std::string& title)
{
    auto group = OpenEventGroup();
    // The step captures its arguments by reference, here and in the setters below. That holds
    // because ForEach runs every step before it returns; a step kept for later would outlive them.
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventTitle(id, title); });
}

void ZLDocument::SetEventsColor(const std::string& eventIds, const std::string& colorName)
{
    auto group = OpenEventGroup();
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventColor(id, colorName); });
}

void ZLDocument::SetEventsPriority(const std::string& eventIds, int priority)
{
    auto group = OpenEventGroup();
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventPriority(id, priority); });
}

void ZLDocument::SetEventsValue(const std::string& eventIds, const std::string& value, const std::string& propertyId)
{
    auto group = OpenEventGroup();
    // Read once outside the loop, as it is the same for every listed event.
    const Guid property(propertyId);
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventValue(id, property, value); });
}

void ZLDocument::SetEventsValueFromText(const std::string& eventIds, const std::string& value,
                                        const std::string& propertyId)
{
    auto group = OpenEventGroup();
    const Guid property(propertyId);
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventValueFromText(id, property, value); });
    // A list property may have gained an option the inspector must offer.
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::SetEventsStart(const std::string& eventIds, double value, int precision,
                                const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    const Guid rangeProperty(rangePropertyId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        // The timeline takes the precision before the value, the reverse of this method's own
        // order. Both are numbers, so swapping them would still compile and silently convert each
        // to the other's type.
        timeline.SetEventStart(id, rangeProperty, precision, value);
    });
}

void ZLDocument::SetEventsEnd(const std::string& eventIds, double value, int precision,
                              const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    const Guid rangeProperty(rangePropertyId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        // Precision comes before value here too, as for the start.
        timeline.SetEventEnd(id, rangeProperty, precision, value);
    });
}

void ZLDocument::SetEventsStartFromText(const std::string& eventIds, const std::string& text,
                                        const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    const Guid rangeProperty(rangePropertyId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        timeline.SetEventStartFromText(id, rangeProperty, text);
    });
}

void ZLDocument::SetEventsEndFromText(const std::string& eventIds, const std::string& text,
                                      const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    const Guid rangeProperty(rangePropertyId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        timeline.SetEventEndFromText(id, rangeProperty, text);
    });
}

void ZLDocument::SetEventsDurationFromText(const std::string& eventIds, const std::string& text,
                                           const std::string& rangePropertyId)
{
    auto group = OpenEventGroup();
    const Guid rangeProperty(rangePropertyId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        // The text is read anew for each event, so the timeline can apply it to that event's own
        // range.
        timeline.SetEventDurationFromText(id, rangeProperty, text);
    });
}

void ZLDocument::FindAndReplace(const std::string& find, const std::string& replacement, bool titles,
                                bool properties, bool tags, bool entityNames, bool bookmarks)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    // Needs only the timeline, so the replacement still happens without a view. The five switches
    // are passed in the order they arrive, and as all are bools, a mix-up would compile.
    Timeline->FindAndReplace(find, replacement, titles, properties, tags, entityNames, bookmarks);
    // The view does not observe bookmark names; renamed ones must be sorted again.
    if (bookmarks && ViewManager) {
        // Must follow the replacement, or the view would sort by the old names. It runs whenever
        // bookmarks were searched, whether or not one was renamed.
        ViewManager->UpdateBookmarks();
    }
}
