// The page calls that edit the timeline: events, entities, bookmarks, the template, find and
// replace, undo and redo.

#include "Bridge/ZLOBJWebResponder.h"

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJScriptValues.h"

// Forwards timeline edits requested by the page to the document bridge. Each method calls bridge()
// and, if it gets a target, hands its arguments on; without a target the edit is dropped, and the
// void return gives the caller no sign of it. The leading integer is unnamed throughout because
// the target comes from this responder, not from that number. Creating an entity while relating it
// to events, deleting an entity and deleting a bookmark go through confirmThen first, and adding
// or editing an external link is followed by a call on the document view. Lists of ids, durations
// and offsets stay plain strings here, so splitting and parsing them is left to the receiver.
void ZLOBJWebResponder::document_addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
    std::int32_t, const std::string& title, const std::string& color, const std::string& parentId,
    bool preserveParentRange, const std::string& start, const std::string& duration, const std::string& relationships)
{
    if (auto target = bridge())
        target->addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
            title, color, parentId, preserveParentRange, start, duration, relationships);
}

// No event ids are passed, so which events get embedded is settled behind the bridge, not by the
// page's arguments.
void ZLOBJWebResponder::document_embedSelectedEventsInNewParentWithTitle_color_parentId(
    std::int32_t, const std::string& title, const std::string& color, const std::string& parentId)
{
    if (auto target = bridge())
        target->embedSelectedEventsInNewParentWithTitle_color_parentId(title, color, parentId);
}

// The bridge method has a different name here, duplicateSelection, so searching the bridge for
// this method's own name will not find it.
void ZLOBJWebResponder::duplicateSelectedEventsForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->duplicateSelection();
}

void ZLOBJWebResponder::deleteSelectedEventsForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->deleteSelectedEvents();
}

// The timestamp arrives as a double and goes through ZLOBJScriptTruncate before the bridge sees
// it, while the precision is handed on as received.
void ZLOBJWebResponder::document_moveEventWithID_toTimestamp_andPrecision(
    std::int32_t, const std::string& eventId, double timestamp, std::int32_t precision)
{
    if (auto target = bridge())
        target->moveEventWithID_toTimestamp_andPrecision(eventId, ZLOBJScriptTruncate(timestamp), precision);
}

// The amount is not truncated, unlike the timestamp of a single move: a value of 1.5 reaches the
// bridge as 1.5. The ids travel as one string and are not split here.
void ZLOBJWebResponder::document_moveEventsWithIDs_byValue(std::int32_t, const std::string& eventIds, double value)
{
    if (auto target = bridge())
        target->moveEventsWithIDs_byValue(eventIds, value);
}

// Each of the seven amounts is converted on its own and nothing is carried into a smaller unit
// here. A request for 1.5 days and 0 hours is not turned into 1 day and 12 hours; days and hours
// reach the bridge as separate arguments.
void ZLOBJWebResponder::document_moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(std::int32_t,
    const std::string& eventIds, double years, double months, double weeks, double days, double hours, double minutes,
    double seconds)
{
    if (auto target = bridge())
        target->moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(eventIds, ZLOBJScriptTruncate(years),
            ZLOBJScriptTruncate(months), ZLOBJScriptTruncate(weeks), ZLOBJScriptTruncate(days),
            ZLOBJScriptTruncate(hours), ZLOBJScriptTruncate(minutes), ZLOBJScriptTruncate(seconds));
}

// Takes the shift as text and leaves reading it to the bridge, and it passes no ids because the
// selection decides what moves.
void ZLOBJWebResponder::document_moveSelectedEventsByDuration(std::int32_t, const std::string& duration)
{
    if (auto target = bridge())
        target->moveSelectedEventsByDuration(duration);
}

// The end timestamp is already a 64-bit integer in this signature, so it needs no
// ZLOBJScriptTruncate step, unlike the double taken when moving a single event.
void ZLOBJWebResponder::document_resizeEventWithID_toEndTimestamp_andPrecision(
    std::int32_t, const std::string& eventId, std::int64_t endTimestamp, std::int32_t precision)
{
    if (auto target = bridge())
        target->resizeEventWithID_toEndTimestamp_andPrecision(eventId, endTimestamp, precision);
}

// Mirrors the move by value: one string of ids and an untruncated double, so fractions are kept up
// to the bridge.
void ZLOBJWebResponder::document_resizeEventsWithIDs_byValue(std::int32_t, const std::string& eventIds, double value)
{
    if (auto target = bridge())
        target->resizeEventsWithIDs_byValue(eventIds, value);
}

// Uses the same unit order as the matching move, years down to seconds. All seven are doubles, so
// two swapped neighbours would still compile and resize by the wrong unit.
void ZLOBJWebResponder::document_resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(std::int32_t,
    const std::string& eventIds, double years, double months, double weeks, double days, double hours, double minutes,
    double seconds)
{
    if (auto target = bridge())
        target->resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(eventIds,
            ZLOBJScriptTruncate(years), ZLOBJScriptTruncate(months), ZLOBJScriptTruncate(weeks),
            ZLOBJScriptTruncate(days), ZLOBJScriptTruncate(hours), ZLOBJScriptTruncate(minutes),
            ZLOBJScriptTruncate(seconds));
}

void ZLOBJWebResponder::document_moveEventsWithIDs_toLaneWithID(
    std::int32_t, const std::string& eventIds, const std::string& laneId)
{
    if (auto target = bridge())
        target->moveEventsWithIDs_toLaneWithID(eventIds, laneId);
}

// Takes the same arguments as the move to a lane; the bridge method called is the sole difference
// between the two.
void ZLOBJWebResponder::document_copyEventsWithIDs_toLaneWithID(
    std::int32_t, const std::string& eventIds, const std::string& laneId)
{
    if (auto target = bridge())
        target->copyEventsWithIDs_toLaneWithID(eventIds, laneId);
}

// The preserveParentRange flag goes on unchanged, so what happens to the parent's range is decided
// by the bridge.
void ZLOBJWebResponder::document_moveEventsWithIds_toParent_preserveParentRange(
    std::int32_t, const std::string& eventIds, const std::string& parentId, bool preserveParentRange)
{
    if (auto target = bridge())
        target->moveEventsWithIds_toParent_preserveParentRange(eventIds, parentId, preserveParentRange);
}

// In the setEvents calls the ids come first and the new value second. Both are strings here, so
// the compiler would not catch a swap.
void ZLOBJWebResponder::document_setEvents_title(std::int32_t, const std::string& eventIds, const std::string& title)
{
    if (auto target = bridge())
        target->setEvents_title(eventIds, title);
}

void ZLOBJWebResponder::document_setEvents_color(std::int32_t, const std::string& eventIds, const std::string& color)
{
    if (auto target = bridge())
        target->setEvents_color(eventIds, color);
}

// The priority has no range check here; whatever integer the page sends is what the bridge gets.
void ZLOBJWebResponder::document_setEvents_priority(std::int32_t, const std::string& eventIds, std::int32_t priority)
{
    if (auto target = bridge())
        target->setEvents_priority(eventIds, priority);
}

// Takes the same three arguments as document_moveEventsWithIds_toParent_preserveParentRange but
// calls a different bridge method, so a change to one path does not reach the other.
void ZLOBJWebResponder::document_setEvents_parent_preserveParentRange(
    std::int32_t, const std::string& eventIds, const std::string& parentId, bool preserveParentRange)
{
    if (auto target = bridge())
        target->setEvents_parent_preserveParentRange(eventIds, parentId, preserveParentRange);
}

// Carries the new value as text whatever the property is, so any conversion to the property's own
// type has to happen past this point. The value comes before the property id.
void ZLOBJWebResponder::document_events_valueChangedTo_forProperty(
    std::int32_t, const std::string& eventIds, const std::string& value, const std::string& propertyId)
{
    if (auto target = bridge())
        target->events_valueChangedTo_forProperty(eventIds, value, propertyId);
}

// Value and precision are passed on together, and the double is not truncated, in contrast to the
// timestamp in document_moveEventWithID_toTimestamp_andPrecision.
void ZLOBJWebResponder::document_events_rangePositionChangedToValue_precision_forRangeProperty(
    std::int32_t, const std::string& eventIds, double value, std::int32_t precision, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_rangePositionChangedToValue_precision_forRangeProperty(
            eventIds, value, precision, rangePropertyId);
}

// Has the same signature as the method for the range position above, so the bridge method name
// alone makes this an edit of the end.
void ZLOBJWebResponder::document_events_endRangePositionChangedToValue_precision_forRangeProperty(
    std::int32_t, const std::string& eventIds, double value, std::int32_t precision, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_endRangePositionChangedToValue_precision_forRangeProperty(
            eventIds, value, precision, rangePropertyId);
}

void ZLOBJWebResponder::document_events_rangeSpanChanged_forRangeProperty(
    std::int32_t, const std::string& eventIds, const std::string& span, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_rangeSpanChanged_forRangeProperty(eventIds, span, rangePropertyId);
}

// The offset is text and toStart travels beside it as a separate flag, so both must be passed on
// for the dependency to be fully described.
void ZLOBJWebResponder::document_events_addPredecessor_withOffset_toStart_forRangeProperty(std::int32_t,
    const std::string& eventIds, const std::string& predecessorId, const std::string& offset, bool toStart,
    const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_addPredecessor_withOffset_toStart_forRangeProperty(
            eventIds, predecessorId, offset, toStart, rangePropertyId);
}

// Mirror of the predecessor call with the same argument order, the related event's id second; keep
// the two in step when changing either signature.
void ZLOBJWebResponder::document_events_addSuccessor_withOffset_toStart_forRangeProperty(std::int32_t,
    const std::string& eventIds, const std::string& successorId, const std::string& offset, bool toStart,
    const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_addSuccessor_withOffset_toStart_forRangeProperty(
            eventIds, successorId, offset, toStart, rangePropertyId);
}

void ZLOBJWebResponder::document_events_removePredecessor_forRangeProperty(
    std::int32_t, const std::string& eventIds, const std::string& predecessorId, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_removePredecessor_forRangeProperty(eventIds, predecessorId, rangePropertyId);
}

void ZLOBJWebResponder::document_events_removeSuccessor_forRangeProperty(
    std::int32_t, const std::string& eventIds, const std::string& successorId, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_removeSuccessor_forRangeProperty(eventIds, successorId, rangePropertyId);
}

// Two ids of the same type sit side by side: first the predecessor now linked, then the one to
// link instead. Swapping them would compile but ask the bridge to edit a different link.
void ZLOBJWebResponder::document_events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(std::int32_t,
    const std::string& eventIds, const std::string& predecessorId, const std::string& newPredecessorId,
    const std::string& offset, bool toStart, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(
            eventIds, predecessorId, newPredecessorId, offset, toStart, rangePropertyId);
}

// Follows the predecessor version, with the present successor first and its replacement second.
void ZLOBJWebResponder::document_events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(std::int32_t,
    const std::string& eventIds, const std::string& successorId, const std::string& newSuccessorId,
    const std::string& offset, bool toStart, const std::string& rangePropertyId)
{
    if (auto target = bridge())
        target->events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(
            eventIds, successorId, newSuccessorId, offset, toStart, rangePropertyId);
}

// Neither this nor the dependent variant below sends ids or an order, so both rest on the
// selection the bridge works with.
void ZLOBJWebResponder::makeSelectedEventsConsecutiveForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->makeSelectedEventsConsecutive();
}

void ZLOBJWebResponder::makeSelectedEventsDependentForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->makeSelectedEventsDependent();
}

// Runs without a prompt, since the entity is named by id and none is created. The percentage is
// not checked against any range here.
void ZLOBJWebResponder::document_events_addRelationshipToEntity_forRole_percentAllocated(std::int32_t,
    const std::string& eventIds, const std::string& entityId, const std::string& roleId, double percentAllocated)
{
    if (auto target = bridge())
        target->events_addRelationshipToEntity_forRole_percentAllocated(eventIds, entityId, roleId, percentAllocated);
}

// Differs from the call above in taking a name, not an id, and in asking first because a new
// entity will be created.
void ZLOBJWebResponder::document_events_addRelationshipToNewEntity_forRole_percentAllocated(std::int32_t,
    const std::string& eventIds, const std::string& entityName, const std::string& roleId, double percentAllocated)
{
    // The name is placed in the question as it is: for Anna the prompt ends with a new entity
    // called 'Anna'? The lambda captures copies of the strings, so it does not depend on the
    // caller's references still being valid when it runs.
    confirmThen("Are you sure you want to create a new entity called '" + entityName + "'?",
        [eventIds, entityName, roleId, percentAllocated](ZLOBJWebResponder& responder) {
            // The bridge is fetched inside the callback through the responder passed in, so the
            // check reflects the state when the action runs, not when the question was put.
            if (auto target = responder.bridge())
                target->events_addRelationshipToNewEntity_forRole_percentAllocated(
                    eventIds, entityName, roleId, percentAllocated);
        });
}

// Passes an entity and no role, while the next method passes a role and no entity; neither can
// single out one role of one entity.
void ZLOBJWebResponder::document_events_removeRelationshipToEntity(
    std::int32_t, const std::string& eventIds, const std::string& entityId)
{
    if (auto target = bridge())
        target->events_removeRelationshipToEntity(eventIds, entityId);
}

void ZLOBJWebResponder::document_events_removeRelationshipsForRole(
    std::int32_t, const std::string& eventIds, const std::string& roleId)
{
    if (auto target = bridge())
        target->events_removeRelationshipsForRole(eventIds, roleId);
}

// Several tags arrive in one string and are passed on unsplit, whereas the removal below takes a
// single tag.
void ZLOBJWebResponder::document_events_addTags(std::int32_t, const std::string& eventIds, const std::string& tags)
{
    if (auto target = bridge())
        target->events_addTags(eventIds, tags);
}

void ZLOBJWebResponder::document_events_removeTag(std::int32_t, const std::string& eventIds, const std::string& tag)
{
    if (auto target = bridge())
        target->events_removeTag(eventIds, tag);
}

// There is no list of ids, as the change is meant for all events rather than a chosen set, and no
// confirmation is asked for here.
void ZLOBJWebResponder::document_removeTagFromAllEvents(std::int32_t, const std::string& tag)
{
    if (auto target = bridge())
        target->removeTagFromAllEvents(tag);
}

void ZLOBJWebResponder::document_editTagInAllEvents_newTag(
    std::int32_t, const std::string& tag, const std::string& newTag)
{
    if (auto target = bridge())
        target->editTagInAllEvents_newTag(tag, newTag);
}

void ZLOBJWebResponder::document_events_addExternalLink_description(
    std::int32_t, const std::string& eventIds, const std::string& link, const std::string& linkDescription)
{
    if (auto target = bridge())
        target->events_addExternalLink_description(eventIds, link, linkDescription);
    // Comes after the bridge call so that the link just handed over can be taken into account. It
    // has its own check and depends on the document view alone, not on whether a bridge was found.
    if (auto view = documentView())
        view->resolveExternalLinksForSandbox();
}

void ZLOBJWebResponder::document_events_editExternalLink_newPath_newDescription(std::int32_t,
    const std::string& eventIds, const std::string& linkId, const std::string& newPath,
    const std::string& newDescription)
{
    if (auto target = bridge())
        target->events_editExternalLink_newPath_newDescription(eventIds, linkId, newPath, newDescription);
    // An edit can change the path, so the links are resolved again, after the new path has gone to
    // the bridge.
    if (auto view = documentView())
        view->resolveExternalLinksForSandbox();
}

// Unlike adding and editing, removal makes no follow-up call to the document view.
void ZLOBJWebResponder::document_events_removeExternalLink(
    std::int32_t, const std::string& eventIds, const std::string& linkId)
{
    if (auto target = bridge())
        target->events_removeExternalLink(eventIds, linkId);
}

void ZLOBJWebResponder::document_removeImageForEvents(std::int32_t, const std::string& eventIds)
{
    if (auto target = bridge())
        target->removeImageForEvents(eventIds);
}

void ZLOBJWebResponder::document_events_renameAttachment_newTitle(
    std::int32_t, const std::string& eventIds, const std::string& attachmentId, const std::string& newTitle)
{
    if (auto target = bridge())
        target->events_renameAttachment_newTitle(eventIds, attachmentId, newTitle);
}

void ZLOBJWebResponder::document_events_removeAttachment(
    std::int32_t, const std::string& eventIds, const std::string& attachmentId)
{
    if (auto target = bridge())
        target->events_removeAttachment(eventIds, attachmentId);
}

void ZLOBJWebResponder::document_addEntityWithName_type_createEventId_createEventOffset_addToStart_orCreateDate(
    std::int32_t, const std::string& name, const std::string& entityTypeId, const std::string& createEventId,
    const std::string& createEventOffset, bool addToStart, const std::string& createDate)
{
    // This bridge method also covers adding the entity to the selected events with a role. The
    // page call has no such arguments, so false and an empty role fill those two places; they must
    // stay between the type id and the create event id.
    if (auto target = bridge())
        target
            ->addEntityWithName_forTypeID_addToSelectedEvents_withRole_createEventId_createEventOffset_addToStart_orCreateDate(
                name, entityTypeId, false, std::string(), createEventId, createEventOffset, addToStart, createDate);
}

// Describes both ends of an entity's life in two groups of four: event id, offset, add-to-start
// flag and date, first for creation and then for destruction. The groups have identical types, so
// exchanging them would compile.
void ZLOBJWebResponder::
    document_addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        std::int32_t, const std::string& name, const std::string& entityTypeId, const std::string& notes,
        const std::string& color, const std::string& createEventId, const std::string& createEventOffset,
        bool createAddToStart, const std::string& createDate, const std::string& destroyEventId,
        const std::string& destroyEventOffset, bool destroyAddToStart, const std::string& destroyDate)
{
    if (auto target = bridge())
        target
            ->addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
                name, entityTypeId, notes, color, createEventId, createEventOffset, createAddToStart, createDate,
                destroyEventId, destroyEventOffset, destroyAddToStart, destroyDate);
}

// The entity setters take the value first and the entity id last, the reverse of the event
// setters, where the ids lead. Both are strings, so copying a call from one family to the other
// needs care.
void ZLOBJWebResponder::document_setEntityName_forEntityWithId(
    std::int32_t, const std::string& name, const std::string& entityId)
{
    if (auto target = bridge())
        target->setEntityName_forEntityWithId(name, entityId);
}

void ZLOBJWebResponder::document_setEntityNotes_forEntityWithId(
    std::int32_t, const std::string& notes, const std::string& entityId)
{
    if (auto target = bridge())
        target->setEntityNotes_forEntityWithId(notes, entityId);
}

void ZLOBJWebResponder::document_setEntityColor_forEntityWithId(
    std::int32_t, const std::string& color, const std::string& entityId)
{
    if (auto target = bridge())
        target->setEntityColor_forEntityWithId(color, entityId);
}

// Ties the creation to an event by offset, with fromStart passed along to qualify it;
// document_setCreatePosition_forEntityWithId takes a position directly instead.
void ZLOBJWebResponder::document_setCreateEvent_withOffset_fromStart_forEntityWithId(
    std::int32_t, const std::string& eventId, const std::string& offset, bool fromStart, const std::string& entityId)
{
    if (auto target = bridge())
        target->setCreateEvent_withOffset_fromStart_forEntityWithId(eventId, offset, fromStart, entityId);
}

void ZLOBJWebResponder::document_setDestroyEvent_withOffset_fromStart_forEntityWithId(
    std::int32_t, const std::string& eventId, const std::string& offset, bool fromStart, const std::string& entityId)
{
    if (auto target = bridge())
        target->setDestroyEvent_withOffset_fromStart_forEntityWithId(eventId, offset, fromStart, entityId);
}

void ZLOBJWebResponder::document_removeCreateEventForEntityWithId(std::int32_t, const std::string& entityId)
{
    if (auto target = bridge())
        target->removeCreateEventForEntityWithId(entityId);
}

void ZLOBJWebResponder::document_removeDestroyEventForEntityWithId(std::int32_t, const std::string& entityId)
{
    if (auto target = bridge())
        target->removeDestroyEventForEntityWithId(entityId);
}

// The position is text and is not parsed or checked here.
void ZLOBJWebResponder::document_setCreatePosition_forEntityWithId(
    std::int32_t, const std::string& position, const std::string& entityId)
{
    if (auto target = bridge())
        target->setCreatePosition_forEntityWithId(position, entityId);
}

void ZLOBJWebResponder::document_setDestroyPosition_forEntityWithId(
    std::int32_t, const std::string& position, const std::string& entityId)
{
    if (auto target = bridge())
        target->setDestroyPosition_forEntityWithId(position, entityId);
}

void ZLOBJWebResponder::document_deleteEntityWithId(std::int32_t, const std::string& entityId)
{
    // The id is captured by value, and the deletion sits wholly inside the callback, so nothing
    // reaches the bridge unless confirmThen runs it.
    confirmThen("Are you sure you want to delete this entity?", [entityId](ZLOBJWebResponder& responder) {
        if (auto target = responder.bridge())
            target->deleteEntityWithId(entityId);
    });
}

// The entity to move comes first and the one whose place it takes second; reversed, the other
// entity would be moved.
void ZLOBJWebResponder::document_moveEntity_toPositionOfEntity(
    std::int32_t, const std::string& entityId, const std::string& targetEntityId)
{
    if (auto target = bridge())
        target->moveEntity_toPositionOfEntity(entityId, targetEntityId);
}

// Here the parameters are called names, while the sorting calls below take a type id, so check
// which of the two a caller holds.
void ZLOBJWebResponder::document_moveEntityType_toPositionOfEntityType(
    std::int32_t, const std::string& entityTypeName, const std::string& targetName)
{
    if (auto target = bridge())
        target->moveEntityType_toPositionOfEntityType(entityTypeName, targetName);
}

void ZLOBJWebResponder::document_sortEntitiesOfType(std::int32_t, const std::string& entityTypeId)
{
    // A shorthand with a fixed criterion: it makes the same bridge call as the next method does
    // when given "name".
    if (auto target = bridge())
        target->sortEntitiesOfType_byCriteria(entityTypeId, "name");
}

// The criterion is passed on unchecked, so unlike the bookmark sort, which values are accepted is
// up to the bridge.
void ZLOBJWebResponder::document_sortEntitiesOfType_byCriteria(
    std::int32_t, const std::string& entityTypeId, const std::string& criteria)
{
    if (auto target = bridge())
        target->sortEntitiesOfType_byCriteria(entityTypeId, criteria);
}

// The timestamp and scale stay doubles with no truncation, and the bridge method's name lacks the
// "and" found in this one.
void ZLOBJWebResponder::document_addBookmarkWithName_timestamp_andScale(
    std::int32_t, const std::string& name, double timestamp, double scale)
{
    if (auto target = bridge())
        target->addBookmarkWithName_timestamp_scale(name, timestamp, scale);
}

void ZLOBJWebResponder::document_removeBookmarkWithId(std::int32_t, const std::string& bookmarkId)
{
    // Follows the same pattern as deleting an entity: a copied id, and a bridge looked up again
    // when the callback runs.
    confirmThen("Are you sure you want to delete this bookmark?", [bookmarkId](ZLOBJWebResponder& responder) {
        if (auto target = responder.bridge())
            target->removeBookmark(bookmarkId);
    });
}

void ZLOBJWebResponder::document_renameBookmarkWithId_name(
    std::int32_t, const std::string& bookmarkId, const std::string& name)
{
    if (auto target = bridge())
        target->renameBookmark_name(bookmarkId, name);
}

void ZLOBJWebResponder::document_sortBookmarksByCriteria(std::int32_t, const std::string& criteria)
{
    // Fetched once up front because two different bridge calls may follow.
    auto target = bridge();
    if (!target)
        return;
    // The comparison is exact and case-sensitive, and there is no fallback: "date" sorts by date,
    // while "Date" or an empty string leaves the order alone without any report.
    if (criteria == "name")
        target->sortBookmarksByName();
    else if (criteria == "date")
        target->sortBookmarksByDate();
}

// The template goes through as JSON text; it is neither parsed nor validated at this level.
void ZLOBJWebResponder::document_updateTemplate(std::int32_t, const std::string& templateJson)
{
    if (auto target = bridge())
        target->updateTemplate(templateJson);
}

// The five flags are adjacent booleans, so their order is the whole contract: true, false, false,
// false, true selects titles and bookmarks. An empty search string is not filtered out here.
void ZLOBJWebResponder::document_find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(std::int32_t,
    const std::string& find, const std::string& replacement, bool includeTitles, bool properties, bool tags,
    bool entityNames, bool bookmarks)
{
    if (auto target = bridge())
        target->find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(
            find, replacement, includeTitles, properties, tags, entityNames, bookmarks);
}

// Undo and redo keep no history in this class; each is a single request to the bridge, made
// without checking whether there is a step to take.
void ZLOBJWebResponder::undoForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->undo();
}

void ZLOBJWebResponder::redoForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->redo();
}
