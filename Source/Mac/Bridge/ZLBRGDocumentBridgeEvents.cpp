// The event operations of the bridge: each hands its arguments on in the selector's order
// and runs one document operation, which is one undo step and one update of the page.

#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"
#include "Model/Calendar/ZLTimeSpan.h"

void ZLBRGDocumentBridge::addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
    const std::string& title, const std::string& color, const std::string& parentId, bool preserveParentRange,
    const std::string& start, const std::string& duration, const std::string& relationships)
{
    // Start, duration and relationships are all text at this point, so reading them is the
    // document's work. The flag sits between the parent id and the start, which keeps the two
    // strings on either side of it apart.
    wrappedDoc->AddEvent(title, color, parentId, preserveParentRange, start, duration, relationships);
}

// Takes no event ids: it works on the document's current selection, so the selection has to be
// right before the call. The parent id given here is for the new parent, not for the selected
// events.
void ZLBRGDocumentBridge::embedSelectedEventsInNewParentWithTitle_color_parentId(const std::string& title,
                                                                                 const std::string& color,
                                                                                 const std::string& parentId)
{
    wrappedDoc->EmbedSelectedEventsInNewParent(title, color, parentId);
}

// Has the same parameters as moveEventsWithIds_toParent below but reaches a different document
// operation. The two are not interchangeable, and merging them would drop one of those operations.
void ZLBRGDocumentBridge::setEvents_parent_preserveParentRange(const std::string& ids, const std::string& parentId,
                                                               bool preserveParentRange)
{
    wrappedDoc->SetEventsParent(ids, parentId, preserveParentRange);
}

void ZLBRGDocumentBridge::moveEventsWithIds_toParent_preserveParentRange(const std::string& ids,
                                                                         const std::string& parentId,
                                                                         bool preserveParentRange)
{
    wrappedDoc->MoveEventsToParent(ids, parentId, preserveParentRange);
}

void ZLBRGDocumentBridge::deleteSelectedEvents()
{
    wrappedDoc->DeleteSelectedEvents();
}

// ---- Moving and resizing ----

void ZLBRGDocumentBridge::moveEventsWithIDs_byValue(const std::string& ids, double value)
{
    // The distance is a single number, passed on without rounding or a range check. A shift in
    // calendar units goes through the years-to-seconds variant below instead.
    wrappedDoc->MoveEventsByValue(ids, value);
}

void ZLBRGDocumentBridge::resizeEventsWithIDs_byValue(const std::string& ids, double value)
{
    wrappedDoc->ResizeEventsByValue(ids, value);
}

void ZLBRGDocumentBridge::moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(
    const std::string& ids, std::int64_t years, std::int64_t months, std::int64_t weeks, std::int64_t days,
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds)
{
    // The seven counts go into the span from the largest unit to the smallest and stay separate,
    // because a month or a year has no fixed number of seconds. Arguments 0, 1, 0, 2, 0, 0, 0 mean
    // one month and two days. All seven share one type, so a changed order would compile and shift
    // the events by the wrong units.
    wrappedDoc->MoveEventsByTimeSpan(ids, ZLTimeSpan(years, months, weeks, days, hours, minutes, seconds));
}

void ZLBRGDocumentBridge::resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(
    const std::string& ids, std::int64_t years, std::int64_t months, std::int64_t weeks, std::int64_t days,
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds)
{
    // Builds the span just as the move does, in the same order, so both calls read the same seven
    // counts alike. The counts are signed and nothing here refuses a negative one.
    wrappedDoc->ResizeEventsByTimeSpan(ids, ZLTimeSpan(years, months, weeks, days, hours, minutes, seconds));
}

// Works on the selection and takes the distance as text, so it needs neither ids nor separate
// counts from the caller.
void ZLBRGDocumentBridge::moveSelectedEventsByDuration(const std::string& duration)
{
    wrappedDoc->MoveSelectedEventsByDuration(duration);
}

// Takes one event id rather than a list. The timestamp is already a 64-bit integer, so it needs
// none of the range checks that addBookmark makes on its double, and the precision travels beside
// it because a bare timestamp does not say how exactly it was meant.
void ZLBRGDocumentBridge::moveEventWithID_toTimestamp_andPrecision(const std::string& eventId,
                                                                   std::int64_t timestamp, int precision)
{
    wrappedDoc->MoveEventToTimestamp(eventId, timestamp, precision);
}

// The timestamp is the new end itself, not a length or a change in length as in the other resize
// calls. Passing a duration here would compile and be read as a point in time.
void ZLBRGDocumentBridge::resizeEventWithID_toEndTimestamp_andPrecision(const std::string& eventId,
                                                                        std::int64_t timestamp, int precision)
{
    wrappedDoc->ResizeEventToEndTimestamp(eventId, timestamp, precision);
}

void ZLBRGDocumentBridge::moveEventsWithIDs_toLaneWithID(const std::string& ids, const std::string& laneId)
{
    wrappedDoc->MoveEventsToLane(ids, laneId);
}

// Same arguments as the move to a lane, so the choice between moving and copying lies only in
// which of the two methods is called.
void ZLBRGDocumentBridge::copyEventsWithIDs_toLaneWithID(const std::string& ids, const std::string& laneId)
{
    wrappedDoc->CopyEventsToLane(ids, laneId);
}

// ---- Fields, range positions and spans ----

void ZLBRGDocumentBridge::setEvents_title(const std::string& ids, const std::string& title)
{
    wrappedDoc->SetEventsTitle(ids, title);
}

void ZLBRGDocumentBridge::setEvents_color(const std::string& ids, const std::string& color)
{
    wrappedDoc->SetEventsColor(ids, color);
}

void ZLBRGDocumentBridge::setEvents_priority(const std::string& ids, int priority)
{
    // The priority is not limited to a range here, so whatever integer the caller sends reaches
    // the document.
    wrappedDoc->SetEventsPriority(ids, priority);
}

void ZLBRGDocumentBridge::events_valueChangedTo_forProperty(const std::string& ids, const std::string& value,
                                                            const std::string& propertyId)
{
    // The value comes before the property id. Both are strings, so exchanging them would compile
    // and make the value the name of the property to set. The value is text whatever kind of
    // property it is meant for.
    wrappedDoc->SetEventsValue(ids, value, propertyId);
}

void ZLBRGDocumentBridge::events_rangePositionChangedToValue_precision_forRangeProperty(
    const std::string& ids, double value, int precision, const std::string& rangePropertyId)
{
    // The selector speaks only of a range position, but this is the start of the range; the end
    // has its own method below. The property id says which range property of the events is meant.
    wrappedDoc->SetEventsStart(ids, value, precision, rangePropertyId);
}

void ZLBRGDocumentBridge::events_endRangePositionChangedToValue_precision_forRangeProperty(
    const std::string& ids, double value, int precision, const std::string& rangePropertyId)
{
    // Differs from the start setter only in the operation it calls, so the two parameter lists
    // should be kept in step.
    wrappedDoc->SetEventsEnd(ids, value, precision, rangePropertyId);
}

void ZLBRGDocumentBridge::events_rangeSpanChanged_forRangeProperty(const std::string& ids, const std::string& span,
                                                                   const std::string& rangePropertyId)
{
    // The span is text that the document turns into a duration, in contrast to the start and end
    // setters, which take a number and a precision.
    wrappedDoc->SetEventsDurationFromText(ids, span, rangePropertyId);
}

// ---- Dependencies ----

void ZLBRGDocumentBridge::events_addPredecessor_withOffset_toStart_forRangeProperty(
    const std::string& ids, const std::string& predecessorId, const std::string& offset, bool toStart,
    const std::string& rangePropertyId)
{
    // The events in ids are the ones that come to depend on predecessorId. The successor call
    // below has the same shape with the direction turned round, so using the wrong one of the two
    // compiles and reverses the dependency.
    wrappedDoc->AddPredecessor(ids, predecessorId, offset, toStart, rangePropertyId);
}

void ZLBRGDocumentBridge::events_addSuccessor_withOffset_toStart_forRangeProperty(
    const std::string& ids, const std::string& successorId, const std::string& offset, bool toStart,
    const std::string& rangePropertyId)
{
    wrappedDoc->AddSuccessor(ids, successorId, offset, toStart, rangePropertyId);
}

// Needs no offset or start flag: the events, the predecessor and the range property are enough to
// say which dependency goes.
void ZLBRGDocumentBridge::events_removePredecessor_forRangeProperty(const std::string& ids,
                                                                    const std::string& predecessorId,
                                                                    const std::string& rangePropertyId)
{
    wrappedDoc->RemovePredecessor(ids, predecessorId, rangePropertyId);
}

void ZLBRGDocumentBridge::events_removeSuccessor_forRangeProperty(const std::string& ids,
                                                                  const std::string& successorId,
                                                                  const std::string& rangePropertyId)
{
    wrappedDoc->RemoveSuccessor(ids, successorId, rangePropertyId);
}

void ZLBRGDocumentBridge::events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(
    const std::string& ids, const std::string& oldPredecessorId, const std::string& newPredecessorId,
    const std::string& offset, bool toStart, const std::string& rangePropertyId)
{
    // The old id comes before the new one. Both are strings, so the reverse order would compile
    // and try to replace a dependency on the new event with one on the old. Offset and start flag
    // are sent with every edit, so a caller changing only the event must still supply them.
    wrappedDoc->EditPredecessor(ids, oldPredecessorId, newPredecessorId, offset, toStart, rangePropertyId);
}

// Mirrors the predecessor edit argument for argument, including old id before new id, so a change
// to one signature usually calls for the same change here.
void ZLBRGDocumentBridge::events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(
    const std::string& ids, const std::string& oldSuccessorId, const std::string& newSuccessorId,
    const std::string& offset, bool toStart, const std::string& rangePropertyId)
{
    wrappedDoc->EditSuccessor(ids, oldSuccessorId, newSuccessorId, offset, toStart, rangePropertyId);
}

void ZLBRGDocumentBridge::makeSelectedEventsConsecutive()
{
    wrappedDoc->MakeSelectedEventsConsecutive();
}

// Has the same empty parameter list as makeSelectedEventsConsecutive but a separate document
// operation. Like it, this depends entirely on what is selected at the time of the call.
void ZLBRGDocumentBridge::makeSelectedEventsDependent()
{
    wrappedDoc->MakeSelectedEventsDependent();
}

void ZLBRGDocumentBridge::removeSelectedEventsDependencies()
{
    wrappedDoc->RemoveSelectedEventsDependencies();
}

// ---- Relationships and tags ----

void ZLBRGDocumentBridge::events_addRelationshipToEntity_forRole_percentAllocated(const std::string& ids,
                                                                                  const std::string& entityId,
                                                                                  const std::string& roleId,
                                                                                  double percentage)
{
    // The percentage is neither clamped nor checked here, so values below 0 or above 100 go
    // through as given.
    wrappedDoc->AddRelationshipToEntity(ids, entityId, roleId, percentage);
}

// The second argument is a name, not an id, because the entity does not exist yet. Both kinds are
// strings, so an id passed here by mistake would be taken as the name of a new entity.
void ZLBRGDocumentBridge::events_addRelationshipToNewEntity_forRole_percentAllocated(const std::string& ids,
                                                                                     const std::string& entityName,
                                                                                     const std::string& roleId,
                                                                                     double percentage)
{
    wrappedDoc->AddRelationshipToNewEntity(ids, entityName, roleId, percentage);
}

void ZLBRGDocumentBridge::events_removeRelationshipToEntity(const std::string& ids, const std::string& entityId)
{
    wrappedDoc->RemoveRelationshipToEntity(ids, entityId);
}

// Selects by role instead of by entity, so one call can take away relationships to several
// entities that share the role.
void ZLBRGDocumentBridge::events_removeRelationshipsForRole(const std::string& ids, const std::string& roleId)
{
    wrappedDoc->RemoveRelationshipsForRole(ids, roleId);
}

// Takes the tags together in one string and passes it on unsplit, while events_removeTag takes a
// single tag.
void ZLBRGDocumentBridge::events_addTags(const std::string& ids, const std::string& tags)
{
    wrappedDoc->AddTags(ids, tags);
}

void ZLBRGDocumentBridge::events_removeTag(const std::string& ids, const std::string& tag)
{
    wrappedDoc->RemoveTag(ids, tag);
}

// Has no ids, so it is not limited to the selection or to a list of events; events_removeTag is
// the call for that.
void ZLBRGDocumentBridge::removeTagFromAllEvents(const std::string& tag)
{
    wrappedDoc->RemoveTagFromAllEvents(tag);
}

// The first tag is the one to look for and the second is its replacement. Exchanged, the call
// would still compile and search for the new tag instead.
void ZLBRGDocumentBridge::editTagInAllEvents_newTag(const std::string& firstTag, const std::string& secondTag)
{
    wrappedDoc->EditTagInAllEvents(firstTag, secondTag);
}

// ---- Bookmark order ----

void ZLBRGDocumentBridge::sortBookmarksByName()
{
    wrappedDoc->SortBookmarksByName();
}

// Takes no direction or other option, so the order, including how equal dates are placed, is
// decided entirely in the document.
void ZLBRGDocumentBridge::sortBookmarksByDate()
{
    wrappedDoc->SortBookmarksByDate();
}
