// The table of page calls: each script name with its responder method, the routes that offer
// it and how its arguments are read.

#include "Bridge/ZLOBJPageCalls.h"

#include <string>

#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Library/ZLApplicationDelegate.h"

namespace {

// Writes to the application's log. The delegate is a global that can be unset, and a line logged
// while it is unset is dropped. In this table the second handlers of consoleLog and markTodo are
// what use it.
void Log(const std::string& line)
{
    if (gApplicationDelegate)
        gApplicationDelegate->Log(line);
}

}

// Gives an undefined script value for an index past the end, so a handler may ask for an argument
// the page left out. With two values, Value(1) gives the second and Value(2) gives undefined. The
// result is a reference into m_values or to a shared object, so it must not be kept beyond the
// life of these arguments.
const ScriptValue& ZLOBJPageArgs::Value(std::size_t index) const
{
    // Static because the function returns a reference: a plain local would be gone by the time the
    // caller read it. All misses share this one object, and const keeps one caller from changing
    // it for the next.
    static const ScriptValue undefined;
    return index < m_values.size() ? m_values[index] : undefined;
}

// Each row holds the script name, the responder method as a selector, the message form, a count,
// the handler and a second handler. In Same rows the count is the highest index read plus one,
// except for showWelcomeHelp, which has 1 and reads nothing. None rows have 0 and Accepted rows 1,
// whatever their handler reads. Own rows are the ones with a second handler, and their count fits
// that one. Argument 0 is normally the document number. Neighbouring arguments often share a type,
// so a wrong order still compiles.
const ZLOBJPageCall kZLOBJPageCalls[] = {
    { "addEvent", "document:addEventWithTitle:color:parent:preserveParentRange:start:duration:relationships:",
        ZLOBJMessageForm::Same, 8,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Title, colour and parent are at 1 to 3, and the flag at 4 splits the texts in two.
            // Start (5) and duration (6) are passed as text, unlike the timestamp of
            // moveEventWithIdToTimestamp, which is read as a number with a precision beside it.
            responder.document_addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Flag(4), args.Text(5), args.Text(6),
                args.Text(7));
        },
        nullptr },
    { "embedSelectedEventsInNewParentEvent",
        "document:embedSelectedEventsInNewParentWithTitle:color:parentId:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The parent id comes last, after the title and colour of the new event. The events to
            // embed are not listed, in contrast to the rows that carry an id text at 1.
            responder.document_embedSelectedEventsInNewParentWithTitle_color_parentId(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "duplicateSelectedEvents", "duplicateSelectedEventsForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The document number is all that the page supplies; the events concerned are not
            // named in the call.
            responder.duplicateSelectedEventsForDocument(args.Int(0));
        },
        nullptr },
    { "removeSelectedEvents", "deleteSelectedEventsForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The script name says remove and the selector says delete. The two columns cannot be
            // derived from each other, so renaming one side leaves the other to be edited by hand.
            responder.deleteSelectedEventsForDocument(args.Int(0));
        },
        nullptr },
    { "moveEventWithIdToTimestamp", "document:moveEventWithID:toTimestamp:andPrecision:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The target position takes two arguments, the timestamp at 2 as a number and its
            // precision at 3 as a whole number.
            responder.document_moveEventWithID_toTimestamp_andPrecision(
                args.Int(0), args.Text(1), args.Number(2), args.Int(3));
        },
        nullptr },
    { "moveEventsWithIdsByValue", "document:moveEventsWithIDs:byValue:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // All ids travel in the one text at 1 and share the one value at 2, so the count stays
            // 3 however many events are moved.
            responder.document_moveEventsWithIDs_byValue(args.Int(0), args.Text(1), args.Number(2));
        },
        nullptr },
    { "moveEventsWithIdsBySpan",
        "document:moveEventsWithIDs:byYears:months:weeks:days:hours:minutes:seconds:", ZLOBJMessageForm::Same, 9,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Seven numbers follow the ids, from years at 2 down to seconds at 8. A shift of one
            // week and two days has 1 at index 4, 2 at index 5 and 0 elsewhere. They are all read
            // the same way, so position alone tells the units apart.
            responder.document_moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(args.Int(0),
                args.Text(1), args.Number(2), args.Number(3), args.Number(4), args.Number(5), args.Number(6),
                args.Number(7), args.Number(8));
        },
        nullptr },
    { "moveSelectedEventsByDuration", "document:moveSelectedEventsByDuration:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The duration is a text here, where moveEventsWithIdsByValue reads a number. No ids
            // are sent, which moves the amount up to index 1.
            responder.document_moveSelectedEventsByDuration(args.Int(0), args.Text(1));
        },
        nullptr },
    { "resizeEventWithIdToEndTimestamp",
        "document:resizeEventWithID:toEndTimestamp:andPrecision:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The end timestamp is read with Int64, while moveEventWithIdToTimestamp reads its
            // timestamp with Number. Keep each accessor as it is when copying a row: C++ converts
            // between the two silently, so a mix-up would not stop the build.
            responder.document_resizeEventWithID_toEndTimestamp_andPrecision(
                args.Int(0), args.Text(1), args.Int64(2), args.Int(3));
        },
        nullptr },
    { "resizeEventsWithIdsByValue", "document:resizeEventsWithIDs:byValue:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Has the argument layout of moveEventsWithIdsByValue; what differs is the method that
            // receives it.
            responder.document_resizeEventsWithIDs_byValue(args.Int(0), args.Text(1), args.Number(2));
        },
        nullptr },
    { "resizeEventsWithIdsBySpan",
        "document:resizeEventsWithIDs:byYears:months:weeks:days:hours:minutes:seconds:", ZLOBJMessageForm::Same, 9,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The units sit at the same indexes as in moveEventsWithIdsBySpan, years at 2 to
            // seconds at 8, so one span layout fits both calls. A change of order in one row has
            // to be made in the other and in the page.
            responder.document_resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(args.Int(0),
                args.Text(1), args.Number(2), args.Number(3), args.Number(4), args.Number(5), args.Number(6),
                args.Number(7), args.Number(8));
        },
        nullptr },
    { "moveEventsWithIdsToLane", "document:moveEventsWithIDs:toLaneWithID:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Event ids come first and the target lane second. Both are texts, so an exchange
            // would compile and pass a lane id as an event.
            responder.document_moveEventsWithIDs_toLaneWithID(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "copyEventsWithIdsToLane", "document:copyEventsWithIDs:toLaneWithID:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Copying takes the same arguments as moving; the script name alone decides which of
            // the two happens.
            responder.document_copyEventsWithIDs_toLaneWithID(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "moveEventsWithIdsToParent", "document:moveEventsWithIds:toParent:preserveParentRange:", ZLOBJMessageForm::Same,
        4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The selector and method write "Ids" here, while the lane rows above write "IDs".
            // Case counts in both places, so the spelling has to be kept. The flag at 3 tells
            // whether the parent's range is preserved.
            responder.document_moveEventsWithIds_toParent_preserveParentRange(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3));
        },
        nullptr },
    { "setSelectedEventsTitle", "document:setEvents:title:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The script name speaks of the selected events, yet the page names them itself in the
            // text at 1. The new title follows at 2.
            responder.document_setEvents_title(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setSelectedEventsColor", "document:setEvents:color:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setEvents_color(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setSelectedEventsPriority", "document:setEvents:priority:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Priority is read as a whole number, where the title and colour rows pass text at the
            // same index.
            responder.document_setEvents_priority(args.Int(0), args.Text(1), args.Int(2));
        },
        nullptr },
    { "setSelectedEventsParent", "document:setEvents:parent:preserveParentRange:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The arguments match moveEventsWithIdsToParent one for one, but they go to a
            // different responder method, so the two rows are not interchangeable.
            responder.document_setEvents_parent_preserveParentRange(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3));
        },
        nullptr },
    { "selectedEventsValueChanged", "document:events:valueChangedTo:forProperty:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // One row covers many properties: the new value is at 2 and the name of the property
            // at 3. Setting property p to v therefore sends the ids, then v, then p. The value is
            // passed as text whatever the property is.
            responder.document_events_valueChangedTo_forProperty(args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsRangePositionChanged",
        "document:events:rangePositionChangedToValue:precision:forRangeProperty:", ZLOBJMessageForm::Same, 5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // A position is a value at 2 with its precision at 3. The range property it applies to
            // comes last, at 4, which makes the count 5.
            responder.document_events_rangePositionChangedToValue_precision_forRangeProperty(
                args.Int(0), args.Text(1), args.Number(2), args.Int(3), args.Text(4));
        },
        nullptr },
    { "selectedEventsRangeEndPositionChanged",
        "document:events:endRangePositionChangedToValue:precision:forRangeProperty:", ZLOBJMessageForm::Same, 5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Uses the layout of the row above, index for index; the method name alone marks this
            // as the end position.
            responder.document_events_endRangePositionChangedToValue_precision_forRangeProperty(
                args.Int(0), args.Text(1), args.Number(2), args.Int(3), args.Text(4));
        },
        nullptr },
    { "selectedEventsRangeSpanChanged", "document:events:rangeSpanChanged:forRangeProperty:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // A span is one text without a precision, so the range property moves up from index 4
            // to 3 and the count drops to 4 compared with the position rows.
            responder.document_events_rangeSpanChanged_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsAddPredecessor",
        "document:events:addPredecessor:withOffset:toStart:forRangeProperty:", ZLOBJMessageForm::Same, 6,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The predecessor is at 2, its offset at 3 as text, the flag at 4 tells whether the
            // link goes to the start, and the range property closes the list at 5.
            responder.document_events_addPredecessor_withOffset_toStart_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Flag(4), args.Text(5));
        },
        nullptr },
    { "selectedEventsAddSuccessor",
        "document:events:addSuccessor:withOffset:toStart:forRangeProperty:", ZLOBJMessageForm::Same, 6,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Mirrors the predecessor row, with the successor at 2. A change to the layout of one
            // should be made in the other too, as the page sends both in the same order.
            responder.document_events_addSuccessor_withOffset_toStart_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Flag(4), args.Text(5));
        },
        nullptr },
    { "selectedEventsRemovePredecessor", "document:events:removePredecessor:forRangeProperty:", ZLOBJMessageForm::Same,
        4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Removal names the predecessor and the range property but not the offset or the start
            // flag, so the property is at 3 here and not at 5 as in the add row.
            responder.document_events_removePredecessor_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsRemoveSuccessor", "document:events:removeSuccessor:forRangeProperty:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // As with predecessors, the event to unlink is at 2 and the range property at 3.
            responder.document_events_removeSuccessor_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsEditPredecessor",
        "document:events:editPredecessor:changeToEvent:withOffset:toStart:forRangeProperty:", ZLOBJMessageForm::Same, 7,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Two event ids are needed, the present predecessor at 2 and the event to change to at
            // 3. That pushes the rest one place back from the add row: offset 4, start flag 5 and
            // range property 6, against 3, 4 and 5 there.
            responder.document_events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Text(4), args.Flag(5), args.Text(6));
        },
        nullptr },
    { "selectedEventsEditSuccessor",
        "document:events:editSuccessor:changeToEvent:withOffset:toStart:forRangeProperty:", ZLOBJMessageForm::Same, 7,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Present successor at 2, replacement at 3. If the two were exchanged, the call would
            // look up the new event as the one to be replaced.
            responder.document_events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Text(4), args.Flag(5), args.Text(6));
        },
        nullptr },
    { "makeSelectedEventsConsecutive", "makeSelectedEventsConsecutiveForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // No ids and no order are passed along with the document number, so nothing in the
            // call says which event comes first.
            responder.makeSelectedEventsConsecutiveForDocument(args.Int(0));
        },
        nullptr },
    { "makeSelectedEventsDependent", "makeSelectedEventsDependentForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.makeSelectedEventsDependentForDocument(args.Int(0));
        },
        nullptr },
    { "selectedEventsAddRelationship",
        "document:events:addRelationshipToEntity:forRole:percentAllocated:", ZLOBJMessageForm::Same, 5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The entity is at 2 and the role at 3, both as text. The percentage at 4 is read with
            // Number, not with Int as the priority is.
            responder.document_events_addRelationshipToEntity_forRole_percentAllocated(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Number(4));
        },
        nullptr },
    { "selectedEventsAddRelationshipToNewEntity",
        "document:events:addRelationshipToNewEntity:forRole:percentAllocated:", ZLOBJMessageForm::Same, 5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The layout is that of the row above, but the text at 2 stands for an entity still to
            // be made. The separate script name is what tells the two meanings of that text apart.
            responder.document_events_addRelationshipToNewEntity_forRole_percentAllocated(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Number(4));
        },
        nullptr },
    { "selectedEventsRemoveRelationship", "document:events:removeRelationshipToEntity:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The entity alone is named; neither role nor percentage is sent for a removal.
            responder.document_events_removeRelationshipToEntity(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "selectedEventsRemoveRelationshipsForRole", "document:events:removeRelationshipsForRole:", ZLOBJMessageForm::Same,
        3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Here the text at 2 is a role, where the row above has an entity in the same place.
            // Both are texts, so calling the wrong method would go unnoticed by the compiler.
            responder.document_events_removeRelationshipsForRole(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "selectedEventsCreateNewEntityForRole", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "selectedEventsAddTags", "document:events:addTags:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The tags are handed on as one text and are not split here, so the count stays 3 for
            // one tag or several.
            responder.document_events_addTags(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "selectedEventsRemoveTag", "document:events:removeTag:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_events_removeTag(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "removeTagFromAllEvents", "document:removeTagFromAllEvents:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // No event ids are sent, because the call is meant for all events of the document; the
            // tag therefore sits at 1 and not at 2 as in the row above.
            responder.document_removeTagFromAllEvents(args.Int(0), args.Text(1));
        },
        nullptr },
    { "editTagInAllEvents", "document:editTagInAllEvents:newTag:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The present tag comes first and its replacement second.
            responder.document_editTagInAllEvents_newTag(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "selectedEventsAddExternalLink", "document:events:addExternalLink:description:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The link is at 2 and its description at 3; the ids at 1 let one call add the same
            // link to several events.
            responder.document_events_addExternalLink_description(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsEditExternalLink",
        "document:events:editExternalLink:newPath:newDescription:", ZLOBJMessageForm::Same, 5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The present link at 2 says which one to edit. The new path (3) and new description
            // (4) are both passed on each call, also when just one of them has changed.
            responder.document_events_editExternalLink_newPath_newDescription(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Text(4));
        },
        nullptr },
    { "selectedEventsRemoveExternalLink", "document:events:removeExternalLink:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_events_removeExternalLink(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "selectedEventsRemoveImage", "document:removeImageForEvents:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The event ids are enough to name an image, so there is no argument 2. Links and
            // attachments need one to say which of them is meant.
            responder.document_removeImageForEvents(args.Int(0), args.Text(1));
        },
        nullptr },
    { "selectedEventsRenameAttachment", "document:events:renameAttachment:newTitle:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The attachment is at 2 and its new title at 3; the title at 3 is not what identifies
            // it.
            responder.document_events_renameAttachment_newTitle(args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "selectedEventsRemoveAttachment", "document:events:removeAttachment:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_events_removeAttachment(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "addEntity", "document:addEntityWithName:type:createEventId:createEventOffset:addToStart:orCreateDate:",
        ZLOBJMessageForm::Same, 7,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The creation point can be given in two ways: by an event id, offset and start flag
            // at 3 to 5, or by a date at 6. The handler passes both on unexamined and leaves the
            // choice between them to the responder.
            responder.document_addEntityWithName_type_createEventId_createEventOffset_addToStart_orCreateDate(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Text(4), args.Flag(5), args.Text(6));
        },
        nullptr },
    { "addCompleteEntity",
        "document:addEntityWithName:type:notes:color:createEventId:createEventOffset:createAddToStart:orCreateDate:"
        "destroyEventId:destroyEventOffset:destroyAddToStart:orDestroyDate:",
        ZLOBJMessageForm::Same, 13,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The longest argument list in the table. Name, type, notes and colour are at 1 to 4,
            // then come two groups of four: creation at 5 to 8 and destruction at 9 to 12. Each
            // group holds event id, offset, start flag and date, so the flags at 7 and 11 lie
            // exactly four apart. A new argument before a group shifts all later indexes and the
            // count of 13.
            responder
                .document_addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
                    args.Int(0), args.Text(1), args.Text(2), args.Text(3), args.Text(4), args.Text(5), args.Text(6),
                    args.Flag(7), args.Text(8), args.Text(9), args.Text(10), args.Flag(11), args.Text(12));
        },
        nullptr },
    { "setEntityName", "document:setEntityName:forEntityWithId:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The new value comes before the entity id, the reverse of the event rows, which start
            // with the ids. The other setters for entities keep this order too.
            responder.document_setEntityName_forEntityWithId(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setEntityNotes", "document:setEntityNotes:forEntityWithId:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setEntityNotes_forEntityWithId(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setEntityColor", "document:setEntityColor:forEntityWithId:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setEntityColor_forEntityWithId(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setEntityCreateEvent", "document:setCreateEvent:withOffset:fromStart:forEntityWithId:", ZLOBJMessageForm::Same,
        5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The entity id is last, at 4, behind the event, its offset and the flag for measuring
            // from the start.
            responder.document_setCreateEvent_withOffset_fromStart_forEntityWithId(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3), args.Text(4));
        },
        nullptr },
    { "setEntityDestroyEvent", "document:setDestroyEvent:withOffset:fromStart:forEntityWithId:", ZLOBJMessageForm::Same,
        5,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The same indexes as for the creation event; the event at 1 is the one that ends the
            // entity.
            responder.document_setDestroyEvent_withOffset_fromStart_forEntityWithId(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3), args.Text(4));
        },
        nullptr },
    { "removeEntityCreateEvent", "document:removeCreateEventForEntityWithId:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Removing the creation event has a script name of its own, so the page need not send
            // the setter an empty event id to get this.
            responder.document_removeCreateEventForEntityWithId(args.Int(0), args.Text(1));
        },
        nullptr },
    { "removeEntityDestroyEvent", "document:removeDestroyEventForEntityWithId:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_removeDestroyEventForEntityWithId(args.Int(0), args.Text(1));
        },
        nullptr },
    { "setEntityCreatePosition", "document:setCreatePosition:forEntityWithId:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The position is one text, not the pair of value and precision that the range rows
            // for events send.
            responder.document_setCreatePosition_forEntityWithId(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setEntityDestroyPosition", "document:setDestroyPosition:forEntityWithId:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setDestroyPosition_forEntityWithId(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "removeEntity", "document:deleteEntityWithId:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The page says remove and the responder method says delete, as with
            // removeSelectedEvents.
            responder.document_deleteEntityWithId(args.Int(0), args.Text(1));
        },
        nullptr },
    { "moveEntityToPositionOfEntity", "document:moveEntity:toPositionOfEntity:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The new place is given by another entity and not by an index: the entity at 1 goes
            // to the position held by the one at 2.
            responder.document_moveEntity_toPositionOfEntity(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "moveEntityTypeToPositionOfEntityType", "document:moveEntityType:toPositionOfEntityType:", ZLOBJMessageForm::Same,
        3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Works by neighbour like the entity row above, but both texts are entity types, not
            // entity ids.
            responder.document_moveEntityType_toPositionOfEntityType(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "sortEntitiesOfType", "document:sortEntitiesOfType:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // No criterion is sent, so the sort order is up to the responder. The next row has a
            // name of its own for the case where the page chooses.
            responder.document_sortEntitiesOfType(args.Int(0), args.Text(1));
        },
        nullptr },
    { "sortEntitiesOfTypeByCriteria", "document:sortEntitiesOfType:byCriteria:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The type stays at 1 as in the row above and the criterion is added at 2.
            responder.document_sortEntitiesOfType_byCriteria(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "addBookmark", "document:addBookmarkWithName:timestamp:andScale:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Timestamp and scale are both read as numbers, at 2 and 3, so their order is all that
            // keeps them apart.
            responder.document_addBookmarkWithName_timestamp_andScale(
                args.Int(0), args.Text(1), args.Number(2), args.Number(3));
        },
        nullptr },
    { "removeBookmark", "document:removeBookmarkWithId:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_removeBookmarkWithId(args.Int(0), args.Text(1));
        },
        nullptr },
    { "renameBookmark", "document:renameBookmarkWithId:name:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The id comes first and the new name second. setEntityName has them the other way
            // round, so the indexes cannot be copied from there.
            responder.document_renameBookmarkWithId_name(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "sortBookmarksByCriteria", "document:sortBookmarksByCriteria:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_sortBookmarksByCriteria(args.Int(0), args.Text(1));
        },
        nullptr },
    { "updateTemplate", "document:updateTemplate:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The template goes through as a single text and is not parsed here.
            responder.document_updateTemplate(args.Int(0), args.Text(1));
        },
        nullptr },
    { "findAndReplace",
        "document:find:andReplaceWith:includeTitles:properties:tags:entityNames:bookmarks:", ZLOBJMessageForm::Same, 8,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The text to find is at 1 and its replacement at 2. Five flags at 3 to 7 then choose
            // titles, properties, tags, entity names and bookmarks in that order. Replacing in
            // titles and tags alone sends true, false, true, false, false.
            responder.document_find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(args.Int(0),
                args.Text(1), args.Text(2), args.Flag(3), args.Flag(4), args.Flag(5), args.Flag(6), args.Flag(7));
        },
        nullptr },
    { "undo", "undoForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) { responder.undoForDocument(args.Int(0)); },
        nullptr },
    { "redo", "redoForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) { responder.redoForDocument(args.Int(0)); },
        nullptr },
    { "readyForData", "documentReadyForData:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) { responder.documentReadyForData(args.Int(0)); },
        nullptr },
    { "javaScriptErrorOccurred", "javaScriptErrorOccurred:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Argument 0 is the error text here, not a document number, so the call does not say
            // which document the error came from. It is the one handler in the table that reads
            // index 0 as text.
            responder.javaScriptErrorOccurred(args.Text(0));
        },
        nullptr },
    { "consoleLog", "document:consoleLog:", ZLOBJMessageForm::Own, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // This handler gives the document number and message to the responder. The row's
            // second handler does neither: it leaves the responder unused, ignores the number and
            // writes the message to the application log behind a fixed prefix.
            responder.document_consoleLog(args.Int(0), args.Text(1));
        },
        [](ZLOBJWebResponder&, const ZLOBJPageArgs& args) { Log("Javascript Log: " + args.Text(1)); } },
    { "showMessageDialog", "document:showMessageDialog:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_showMessageDialog(args.Int(0), args.Text(1));
        },
        nullptr },
    { "toolbarBackgroundChanged", "document:toolbarBackgroundChanged:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Value hands over the raw script value, because the view's toolbarBackgroundChanged
            // takes a ScriptValue and not a text.
            responder.document_toolbarBackgroundChanged(args.Int(0), args.Value(1));
        },
        nullptr },
    { "modalOpened", "modalOpenedForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) { responder.modalOpenedForDocument(args.Int(0)); },
        nullptr },
    { "lastModalClosed", "lastModalClosedForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.lastModalClosedForDocument(args.Int(0));
        },
        nullptr },
    { "showDefaultContextMenu", "document:showDefaultContextMenu:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The count of this None row is 0 although indexes 0 and 1 are read. In such rows the
            // count does not describe the handler, so it should not be raised to match.
            responder.document_showDefaultContextMenu(args.Int(0), args.Int(1));
        },
        nullptr },
    { "chooseTemplate", "document:chooseTemplateForMode:name:customize:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The mode at 1 is a whole number, the name at 2 a text, and the flag at 3 asks for
            // customizing.
            responder.document_chooseTemplateForMode_name_customize(
                args.Int(0), args.Int(1), args.Text(2), args.Flag(3));
        },
        nullptr },
    { "chooseFile", "document:chooseFileForMode:path:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The mode is at 1 as in chooseTemplate, but the text at 2 is a path and no flag
            // follows.
            responder.document_chooseFileForMode_path(args.Int(0), args.Int(1), args.Text(2));
        },
        nullptr },
    { "openFile", "openFileForDocument:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) { responder.openFileForDocument(args.Int(0)); },
        nullptr },
    { "deleteCustomTemplate", "document:deleteCustomTemplateWithName:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_deleteCustomTemplateWithName(args.Int(0), args.Text(1));
        },
        nullptr },
    { "saveCustomTemplate", "document:saveCustomTemplate:withName:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The template itself comes at 1 and its name at 2, whereas deleteCustomTemplate has
            // the name at 1.
            responder.document_saveCustomTemplate_withName(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "onboardingSequenceComplete", "document:onboardingSequenceComplete:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_onboardingSequenceComplete(args.Int(0), args.Text(1));
        },
        nullptr },
    { "showWelcomeHelp", "showWelcomeHelp", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs&) { responder.showWelcomeHelp(); }, nullptr },
    { "deleteFiles", "document:deleteFiles:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The list of files is passed as the raw script value, matching the view's
            // deleteFiles. The two rows below do the same, so none of the three checks or converts
            // the list here.
            responder.document_deleteFiles(args.Int(0), args.Value(1));
        },
        nullptr },
    { "removeFilesFromDevice", "document:removeFilesFromDevice:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_removeFilesFromDevice(args.Int(0), args.Value(1));
        },
        nullptr },
    { "duplicateFiles", "document:duplicateFiles:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_duplicateFiles(args.Int(0), args.Value(1));
        },
        nullptr },
    { "renameTimeline", "document:renameTimeline:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // No file is named, since the document number already says which timeline is meant;
            // the new name is the sole other argument.
            responder.document_renameTimeline(args.Int(0), args.Text(1));
        },
        nullptr },
    { "renameTimelineAtUrl", "document:renameTimelineAtUrl:newName:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Names its target by URL, in contrast to the row above. The URL stays a raw script
            // value while the name is read as text, the same pair of types that the view's
            // renameTimelineAtUrl_newName takes.
            responder.document_renameTimelineAtUrl_newName(args.Int(0), args.Value(1), args.Text(2));
        },
        nullptr },
    { "setStorageLocationToICloud", "setStorageLocationToICloudForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Each storage place has its own script name instead of a shared one with a flag, so a
            // further place would need a further row.
            responder.setStorageLocationToICloudForDocument(args.Int(0));
        },
        nullptr },
    { "setStorageLocationToLocalDevice", "setStorageLocationToLocalDeviceForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.setStorageLocationToLocalDeviceForDocument(args.Int(0));
        },
        nullptr },
    { "setDisplaySkin", "document:setDisplaySkin:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setDisplaySkin(args.Int(0), args.Text(1));
        },
        nullptr },
    { "closeTimeline", "closeTimelineForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.closeTimelineForDocument(args.Int(0));
        },
        nullptr },
    { "showAppSettings", "showAppSettingsForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.showAppSettingsForDocument(args.Int(0));
        },
        nullptr },
    { "resolveConflicts", nullptr, ZLOBJMessageForm::Own, 2, nullptr,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // There is no responder method for this, so the handler asks for the document view and
            // calls it directly. Without a view the request is dropped. The versions go through as
            // a raw script value, and the document number at 0 is not consulted.
            if (auto view = responder.documentView())
                view->resolveConflictsKeepingVersions(args.Value(1));
        } },
    { "resolveConflictsCancelled", nullptr, ZLOBJMessageForm::Own, 1, nullptr,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs&) {
            // Takes the same direct way to the view and the same silent exit without one. Nothing
            // is read from the arguments, though the count is 1 for the document number.
            if (auto view = responder.documentView())
                view->resolveConflictsCancelled();
        } },
    { "setUnitScale", "document:setUnitScale:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setUnitScale(args.Int(0), args.Number(1));
        },
        nullptr },
    { "setScrollPosition", "document:setScrollPosition:yPosition:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The horizontal position is at 1 and the vertical one at 2.
            responder.document_setScrollPosition_yPosition(args.Int(0), args.Number(1), args.Number(2));
        },
        nullptr },
    { "setScrollDimensions",
        "document:setScrollDimensionsAsEarliestPixel:latestPixel:timelineHeight:viewWidth:viewHeight:scrollX:scrollY:",
        ZLOBJMessageForm::Same, 8,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Seven numbers at 1 to 7: earliest and latest pixel, timeline height, view width and
            // height, then scroll x and y. The view's method of the same labels takes them in this
            // order without the document number, so its first parameter matches index 1 here.
            responder
                .document_setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(
                    args.Int(0), args.Number(1), args.Number(2), args.Number(3), args.Number(4), args.Number(5),
                    args.Number(6), args.Number(7));
        },
        nullptr },
    { "setInspectorWidth", "document:setInspectorWidth:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setInspectorWidth(args.Int(0), args.Number(1));
        },
        nullptr },
    { "selectionChanged", "document:selectionChanged:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The selection travels as one text, so the count is 2 whether nothing, one event or
            // many are selected.
            responder.document_selectionChanged(args.Int(0), args.Text(1));
        },
        nullptr },
    { "updateDisplaySettings", "document:updateDisplaySettings:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_updateDisplaySettings(args.Int(0), args.Text(1));
        },
        nullptr },
    { "setLaneCollapsedState", "document:setLaneForEntityId:isCollapsed:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The script name speaks of a lane, but the id at 1 is that of an entity. True at 2
            // means collapsed, the opposite sense of setParentExpandedState, where true means
            // expanded.
            responder.document_setLaneForEntityId_isCollapsed(args.Int(0), args.Text(1), args.Flag(2));
        },
        nullptr },
    { "setEntityColumnsState", "document:setColumnStateForVisibleEntityIds:hiddenEntityIds:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Visible ids come first and hidden ids second. Both are plain texts, so exchanging
            // them would compile and show what should be hidden.
            responder.document_setColumnStateForVisibleEntityIds_hiddenEntityIds(
                args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "setEntityColumnType", "document:setEntityColumnType:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setEntityColumnType(args.Int(0), args.Text(1));
        },
        nullptr },
    { "setRelationshipViewFlattenTree", "document:setRelationshipViewFlattenTree:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setRelationshipViewFlattenTree(args.Int(0), args.Flag(1));
        },
        nullptr },
    { "setRelationshipViewShowOffsets", "document:setRelationshipViewShowOffsets:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setRelationshipViewShowOffsets(args.Int(0), args.Flag(1));
        },
        nullptr },
    { "setEventNodeShowMoreState", "document:setNodeForEvent:inLane:isShowingMoreInfo:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The state belongs to an event within one lane, so both ids are needed: the event at
            // 1 and the lane at 2.
            responder.document_setNodeForEvent_inLane_isShowingMoreInfo(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3));
        },
        nullptr },
    { "setParentExpandedState", "document:setParentNodeForEvent:inLane:isExpanded:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Addresses a node by event and lane like the row above. True means expanded here,
            // which matters when copying from setLaneCollapsedState.
            responder.document_setParentNodeForEvent_inLane_isExpanded(
                args.Int(0), args.Text(1), args.Text(2), args.Flag(3));
        },
        nullptr },
    { "setSideBarExpanded", "document:setSideBarExpanded:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setSideBarExpanded(args.Int(0), args.Flag(1));
        },
        nullptr },
    { "setRelationshipEventColumnExpanded", "document:setRelationshipEventColumnExpanded:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setRelationshipEventColumnExpanded(args.Int(0), args.Flag(1));
        },
        nullptr },
    { "groupByType", "document:groupByType:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The grouping type is a text, not a numeric mode as in chooseTemplate.
            responder.document_groupByType(args.Int(0), args.Text(1));
        },
        nullptr },
    { "showSingleLane", "document:showSingleLane:forType:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The lane is at 1 and the type it belongs to at 2.
            responder.document_showSingleLane_forType(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "switchToTimelineView", "switchToTimelineViewForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The view's method of this name wants a sender, but the page supplies none: the
            // document number is all that comes from the script.
            responder.switchToTimelineViewForDocument(args.Int(0));
        },
        nullptr },
    { "switchToRelationshipView", "switchToRelationshipViewForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.switchToRelationshipViewForDocument(args.Int(0));
        },
        nullptr },
    { "editModeActivated", "editModeActivatedForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // On and off are two script names and not one name with a flag, unlike
            // setSideBarExpanded.
            responder.editModeActivatedForDocument(args.Int(0));
        },
        nullptr },
    { "editModeDeactivated", "editModeDeactivatedForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.editModeDeactivatedForDocument(args.Int(0));
        },
        nullptr },
    { "closeInspector", "closeInspectorForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.closeInspectorForDocument(args.Int(0));
        },
        nullptr },
    { "manageEntitiesOfType", "document:manageEntitiesOfType:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The type narrows what is managed; manageBookmarks below has nothing to narrow and
            // takes the document number alone.
            responder.document_manageEntitiesOfType(args.Int(0), args.Text(1));
        },
        nullptr },
    { "manageBookmarks", "manageBookmarksForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.manageBookmarksForDocument(args.Int(0));
        },
        nullptr },
    { "toolbarItemClick", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "toolbarItemStateChange", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "toolbarItemTextInput", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "toolbarItemSliderChange", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "addFilterItem", "document:addFilterItemWithScope:andValue:forLogic:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Scope at 1, value at 2 and logic at 3 are all texts, so a wrong order shows up when
            // the page is used and not when the code is built.
            responder.document_addFilterItemWithScope_andValue_forLogic(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "removeFilterItemWithId", "document:removeFilterItemWithId:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_removeFilterItemWithId(args.Int(0), args.Text(1));
        },
        nullptr },
    { "saveFilterWithName", "document:saveFilterWithName:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_saveFilterWithName(args.Int(0), args.Text(1));
        },
        nullptr },
    { "manageFilters", "manageFiltersForDocument:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // In this Accepted row the count of 1 happens to agree with what the handler reads,
            // which is the document number alone.
            responder.manageFiltersForDocument(args.Int(0));
        },
        nullptr },
    { "toggleFilterBar", "toggleFilterBarForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // No target state is sent, so the page cannot ask for shown or hidden through this
            // call as it can with setSideBarExpanded.
            responder.toggleFilterBarForDocument(args.Int(0));
        },
        nullptr },
    { "showAllEvents", "showAllEventsForDocument:", ZLOBJMessageForm::Same, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.showAllEventsForDocument(args.Int(0));
        },
        nullptr },
    { "loadSavedFilter", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "deleteSavedFilter", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "importCsvFirstModal", "document:importCsvFirstModal:withHeader:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The comma flag is at 1 and the header flag at 2, while the count is 1: as in other
            // Accepted rows, it does not cover the handler's reads.
            responder.document_importCsvFirstModal_withHeader(args.Int(0), args.Flag(1), args.Flag(2));
        },
        nullptr },
    { "importCsvSecondModal", "document:importCsvSecondModalWithJson:commaInternalDelimiter:pipeInternalDelimiter:",
        ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The JSON goes on as unparsed text. The comma and pipe flags at 2 and 3 are read
            // apart from each other, so the page can send both, one or neither.
            responder.document_importCsvSecondModalWithJson_commaInternalDelimiter_pipeInternalDelimiter(
                args.Int(0), args.Text(1), args.Flag(2), args.Flag(3));
        },
        nullptr },
    { "printWithSettings", "document:printWithX:y:width:height:unitScale:skin:size:omitCollapsed:adjustPageHeight:",
        ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The area to print is at 1 to 4 as x, y, width and height, followed by the unit scale
            // at 5. The skin at 6 is a text between numbers, size at 7 is a number again, and the
            // flags for omitting collapsed items and adjusting the page height are at 8 and 9. Ten
            // arguments are read against a count of 1.
            responder.document_printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(args.Int(0),
                args.Number(1), args.Number(2), args.Number(3), args.Number(4), args.Number(5), args.Text(6),
                args.Number(7), args.Flag(8), args.Flag(9));
        },
        nullptr },
    { "exportCsv", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "exportImage", nullptr, ZLOBJMessageForm::Accepted, 1, nullptr, nullptr },
    { "selectedEventsBrowseExternalLink", "document:browseExternalLinkForEvents:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_browseExternalLinkForEvents(args.Int(0), args.Text(1));
        },
        nullptr },
    { "selectedEventsBrowseForImage",
        "document:browseForImageForEvents:useCamera:usePhotoRoll:", ZLOBJMessageForm::Same, 4,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Camera (2) and photo roll (3) are separate flags; the handler passes them on without
            // settling what happens when both are set.
            responder.document_browseForImageForEvents_useCamera_usePhotoRoll(
                args.Int(0), args.Text(1), args.Flag(2), args.Flag(3));
        },
        nullptr },
    { "selectedEventsBrowseForAttachment", "document:browseForAttachmentForEvents:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_browseForAttachmentForEvents(args.Int(0), args.Text(1));
        },
        nullptr },
    { "quicklookExternalLinkGroup", "document:quicklookExternalLinkGroup:atIndex:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The group is read as text, whereas deleteFiles hands on its list as a raw value. The
            // index at 2 goes on unchecked.
            responder.document_quicklookExternalLinkGroup_atIndex(args.Int(0), args.Text(1), args.Int(2));
        },
        nullptr },
    { "quicklookSingleFile", "document:quicklookSingleFile:title:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // With a single file there is no index; the argument at 2 is its title and is read as
            // text.
            responder.document_quicklookSingleFile_title(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "revealExternalLink", "document:revealExternalLink:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_revealExternalLink(args.Int(0), args.Text(1));
        },
        nullptr },
    { "openExternalLink", "document:openExternalLink:isWebLink:", ZLOBJMessageForm::Own, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // This handler reads the web-link flag at 2, beyond the count of 2, which covers
            // indexes 0 and 1. The count fits the second handler below.
            responder.document_openExternalLink_isWebLink(args.Int(0), args.Text(1), args.Flag(2));
        },
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The flag is fixed to false and argument 2 is not looked at, so on this route a link
            // is passed on as not being a web link even if the page adds a third argument.
            responder.document_openExternalLink_isWebLink(args.Int(0), args.Text(1), false);
        } },
    { "reloadSyncBinder", "reloadSyncProjectForDocument:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The page calls it a binder where the responder says project; the close row below has
            // the same pair of words.
            responder.reloadSyncProjectForDocument(args.Int(0));
        },
        nullptr },
    { "closeSyncBinder", "closeSyncProjectForDocument:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.closeSyncProjectForDocument(args.Int(0));
        },
        nullptr },
    { "showSyncSettings", "showSyncSettingsForDocument:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.showSyncSettingsForDocument(args.Int(0));
        },
        nullptr },
    { "updateSyncSettings", "document:updateSyncSettings:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The settings arrive as one text and are handed on unparsed.
            responder.document_updateSyncSettings(args.Int(0), args.Text(1));
        },
        nullptr },
    { "syncUpdateAll", "syncUpdateAllForDocument:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.syncUpdateAllForDocument(args.Int(0));
        },
        nullptr },
    { "updateSyncItems", "document:updateSyncItems:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Names the items to update in the text at 1, where syncUpdateAll above needs the
            // document number alone.
            responder.document_updateSyncItems(args.Int(0), args.Text(1));
        },
        nullptr },
    { "createEventsFromSyncItems", "document:createEventsFromSyncItems:atRangePosition:inLane:", ZLOBJMessageForm::None,
        0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The place for the new events is a range position at 2 and a lane at 3. The position
            // is a single text with no precision beside it.
            responder.document_createEventsFromSyncItems_atRangePosition_inLane(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "createSyncItemsFromEvents", "document:createSyncItemsForEvents:withParent:atIndex:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The parent at 2 and the index at 3 say where the new items go. The index is read as
            // a signed whole number and is not checked here, so a negative one reaches the
            // responder as it is.
            responder.document_createSyncItemsForEvents_withParent_atIndex(
                args.Int(0), args.Text(1), args.Text(2), args.Int(3));
        },
        nullptr },
    { "moveSyncItemsToParent", "document:moveSyncItems:toParent:atIndex:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Parent and index are at 2 and 3 as in the row above, but the ids at 1 are those of
            // sync items, not of events.
            responder.document_moveSyncItems_toParent_atIndex(args.Int(0), args.Text(1), args.Text(2), args.Int(3));
        },
        nullptr },
    { "linkEventAndSyncItem", "document:linkEvent:andSyncItem:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The event id comes first and the sync item id second, the order in the script name.
            responder.document_linkEvent_andSyncItem(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "unlinkSyncItems", "document:unlinkSyncItems:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Unlinking names the sync items alone; the events on the other side of the links are
            // not sent.
            responder.document_unlinkSyncItems(args.Int(0), args.Text(1));
        },
        nullptr },
    { "ignoreSyncItems", "document:ignoreSyncItems:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_ignoreSyncItems(args.Int(0), args.Text(1));
        },
        nullptr },
    { "ignoreSyncItemSubtrees", "document:ignoreSyncItemSubtrees:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Ignoring whole subtrees has its own script name, so the ids at 1 are sent just as
            // for single items and no flag is needed.
            responder.document_ignoreSyncItemSubtrees(args.Int(0), args.Text(1));
        },
        nullptr },
    { "trashSyncItems", "document:trashSyncItems:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_trashSyncItems(args.Int(0), args.Text(1));
        },
        nullptr },
    { "chooseSyncItemResolution", "document:chooseResolution:forProperty:ofSyncItem:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The sync item is last, at 3, behind the resolution and the property it settles.
            // renameSyncItem below has the item at 1.
            responder.document_chooseResolution_forProperty_ofSyncItem(
                args.Int(0), args.Text(1), args.Text(2), args.Text(3));
        },
        nullptr },
    { "renameSyncItem", "document:renameSyncItem:toName:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_renameSyncItem_toName(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "expandedSyncItemsChanged", "document:syncExpandedItemsChanged:forTab:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The tab at 2 is a whole number, so the page reports the expanded items of one tab at
            // a time.
            responder.document_syncExpandedItemsChanged_forTab(args.Int(0), args.Text(1), args.Int(2));
        },
        nullptr },
    { "showSyncItemStatus", "showSyncStatusForDocument:andItem:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The selector does not begin with "document:" although two arguments are passed. The
            // method name follows it, with the document in its first label and the item in its
            // second.
            responder.showSyncStatusForDocument_andItem(args.Int(0), args.Text(1));
        },
        nullptr },
    { "changeSyncItemSelection",
        "document:changeSyncItemSelection:isBinderView:isEventsView:status:", ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The flags for the binder and events views are next to each other at 2 and 3, and the
            // status text follows at 4. Exchanging the flags would compile and report the
            // selection for the wrong view.
            responder.document_changeSyncItemSelection_isBinderView_isEventsView_status(
                args.Int(0), args.Text(1), args.Flag(2), args.Flag(3), args.Text(4));
        },
        nullptr },
    { "showSyncContextMenu",
        "document:showSyncBinderContextMenuForItems:isBinderView:isEventsView:status:centerRangeString:",
        ZLOBJMessageForm::None, 0,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Indexes 0 to 4 match changeSyncItemSelection; the centre range is added at 5 as a
            // text and is not parsed here.
            responder.document_showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
                args.Int(0), args.Text(1), args.Flag(2), args.Flag(3), args.Text(4), args.Text(5));
        },
        nullptr },
    { "setSyncBinderWidth", "document:setSyncBinderWidth:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_setSyncBinderWidth(args.Int(0), args.Number(1));
        },
        nullptr },
    { "forgetSyncProject", "document:forgetSyncProject:", ZLOBJMessageForm::Accepted, 1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_forgetSyncProject(args.Int(0), args.Text(1));
        },
        nullptr },
    { "selectedEventsRemoveSyncLinkForProject", "document:events:removeSyncLinkForProject:", ZLOBJMessageForm::Accepted,
        1,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The event ids are at 1 and the project at 2, so a link to one project can be removed
            // from several events in one call.
            responder.document_events_removeSyncLinkForProject(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "addTodo", "document:addTodoItem:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_addTodoItem(args.Int(0), args.Text(1));
        },
        nullptr },
    { "editTodo", "document:editTodoItemWithId:newText:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The id of the item comes first and the new text second.
            responder.document_editTodoItemWithId_newText(args.Int(0), args.Text(1), args.Text(2));
        },
        nullptr },
    { "markTodo", "document:markTodoItemWithId:complete:", ZLOBJMessageForm::Own, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Passes the change on without logging it; the second handler makes the same call
            // after writing a log line.
            responder.document_markTodoItemWithId_complete(args.Int(0), args.Text(1), args.Flag(2));
        },
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // Logged before the call, so the request is on record whatever the call then does. For
            // document 3, item a and a true flag the line ends in "documentId = 3, itemId = a,
            // complete = 1".
            Log("markTodo: received: documentId = " + std::to_string(args.Int(0)) + ", itemId = " + args.Text(1)
                + ", complete = " + (args.Flag(2) ? "1" : "0"));
            // The same call as in the first handler. A change to the arguments has to be made in
            // both, or the two routes would mark items differently.
            responder.document_markTodoItemWithId_complete(args.Int(0), args.Text(1), args.Flag(2));
        } },
    { "deleteTodos", "document:deleteTodoItemsWithIds:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_deleteTodoItemsWithIds(args.Int(0), args.Text(1));
        },
        nullptr },
    { "moveTodo", "document:moveTodoItem:toIndex:", ZLOBJMessageForm::Same, 3,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The target is an index, while entities are moved to the position of another entity.
            // It is passed on without a range check.
            responder.document_moveTodoItem_toIndex(args.Int(0), args.Text(1), args.Int(2));
        },
        nullptr },
    { "markSuggestions", "document:markSuggestionsWithIds:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            // The ids are one text, so several suggestions can be marked in one call with the
            // count still 2.
            responder.document_markSuggestionsWithIds(args.Int(0), args.Text(1));
        },
        nullptr },
    { "deleteSuggestions", "document:deleteSuggestionsWithIds:", ZLOBJMessageForm::Same, 2,
        [](ZLOBJWebResponder& responder, const ZLOBJPageArgs& args) {
            responder.document_deleteSuggestionsWithIds(args.Int(0), args.Text(1));
        },
        nullptr },
};

// Worked out from the array, so a new row is counted without a further edit. The sizeof division
// needs the full definition, as it is here; code that sees just a declaration without a bound has
// to use this constant.
const std::size_t kZLOBJPageCallCount = sizeof(kZLOBJPageCalls) / sizeof(kZLOBJPageCalls[0]);
