// Entities, the links, images and attachments of events, and the events' sync links. The
// entity setters named "...forEntityWithId" take the entity id last; the document takes it first.

#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"

// The entity being moved comes first and the one whose position it takes comes second. Both are
// plain strings, so the compiler would not notice them changing places.
void ZLBRGDocumentBridge::moveEntity_toPositionOfEntity(const std::string& entityId,
                                                        const std::string& targetEntityId)
{
    wrappedDoc->MoveEntity(entityId, targetEntityId);
}

void ZLBRGDocumentBridge::moveEntityType_toPositionOfEntityType(const std::string& entityTypeName,
                                                                const std::string& targetName)
{
    wrappedDoc->MoveEntityType(entityTypeName, targetName);
}

void ZLBRGDocumentBridge::
    addEntityWithName_forTypeID_addToSelectedEvents_withRole_createEventId_createEventOffset_addToStart_orCreateDate(
        const std::string& name, const std::string& entityTypeId, bool addToSelectedEvents, const std::string& roleId,
        const std::string& createEventId, const std::string& createEventOffset, bool addToStart,
        const std::string& createDate)
{
    // An event with its offset and a plain date are both handed over, and no choice between them
    // is made here. The bridge passes on whichever the caller filled in, along with whatever it
    // left empty.
    wrappedDoc->AddEntityForType(name, entityTypeId, addToSelectedEvents, roleId, createEventId, createEventOffset,
                                 addToStart, createDate);
}

void ZLBRGDocumentBridge::
    addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        const std::string& name, const std::string& entityTypeId, const std::string& notes, const std::string& color,
        const std::string& createEventId, const std::string& createEventOffset, bool createAddToStart,
        const std::string& createDate, const std::string& destroyEventId, const std::string& destroyEventOffset,
        bool destroyAddToStart, const std::string& destroyDate)
{
    // After the four descriptive strings come two groups of the same shape, creation and then
    // destruction, each made of event id, offset, start flag and date. Since the groups have
    // identical types, exchanging them would still compile and would swap the beginning and the
    // end of the entity.
    wrappedDoc->AddEntity(name, entityTypeId, notes, color, createEventId, createEventOffset, createAddToStart,
                          createDate, destroyEventId, destroyEventOffset, destroyAddToStart, destroyDate);
}

// The two strings change places on the way through: a call with "Harbour" and "e7" becomes
// SetEntityName("e7", "Harbour"). Both have the same type, so keeping the selector's order would
// compile and look for an entity whose id is the new name.
void ZLBRGDocumentBridge::setEntityName_forEntityWithId(const std::string& name, const std::string& entityId)
{
    wrappedDoc->SetEntityName(entityId, name);
}

void ZLBRGDocumentBridge::setEntityNotes_forEntityWithId(const std::string& notes, const std::string& entityId)
{
    wrappedDoc->SetEntityNotes(entityId, notes);
}

void ZLBRGDocumentBridge::setEntityColor_forEntityWithId(const std::string& color, const std::string& entityId)
{
    wrappedDoc->SetEntityColor(entityId, color);
}

void ZLBRGDocumentBridge::setCreateEvent_withOffset_fromStart_forEntityWithId(const std::string& eventId,
                                                                              const std::string& offset,
                                                                              bool fromStart,
                                                                              const std::string& entityId)
{
    // Only the entity id moves, from last place to first; event id, offset and start flag keep
    // their order. With three strings in the call, a slip in the order gives no compile error.
    wrappedDoc->SetEntityCreateEvent(entityId, eventId, offset, fromStart);
}

void ZLBRGDocumentBridge::setDestroyEvent_withOffset_fromStart_forEntityWithId(const std::string& eventId,
                                                                               const std::string& offset,
                                                                               bool fromStart,
                                                                               const std::string& entityId)
{
    // Same shift of the id as in the create setter above. The two differ only in the document
    // operation they reach, so a change to the order of one most likely belongs in the other.
    wrappedDoc->SetEntityDestroyEvent(entityId, eventId, offset, fromStart);
}

// Needs only the entity, not the event it is tied to, so the caller does not have to look that
// event up first.
void ZLBRGDocumentBridge::removeCreateEventForEntityWithId(const std::string& entityId)
{
    wrappedDoc->RemoveEntityCreateEvent(entityId);
}

void ZLBRGDocumentBridge::removeDestroyEventForEntityWithId(const std::string& entityId)
{
    wrappedDoc->RemoveEntityDestroyEvent(entityId);
}

void ZLBRGDocumentBridge::setCreatePosition_forEntityWithId(const std::string& position, const std::string& entityId)
{
    // The position is text and travels as it was given; nothing here parses it or rejects an empty
    // one.
    wrappedDoc->SetEntityCreatePosition(entityId, position);
}

void ZLBRGDocumentBridge::setDestroyPosition_forEntityWithId(const std::string& position,
                                                             const std::string& entityId)
{
    wrappedDoc->SetEntityDestroyPosition(entityId, position);
}

void ZLBRGDocumentBridge::deleteEntityWithId(const std::string& entityId)
{
    wrappedDoc->DeleteEntity(entityId);
}

// ---- Links, images and attachments ----

void ZLBRGDocumentBridge::events_addExternalLink_description(const std::string& ids, const std::string& path,
                                                             const std::string& description)
{
    // Gives no result, unlike the image and attachment calls below, so the caller learns nothing
    // from this call about whether the link was added.
    wrappedDoc->AddExternalLink(ids, path, description);
}

bool ZLBRGDocumentBridge::events_setImage_title(const std::string& ids, const std::string& path,
                                                const std::string& title)
{
    // The bool has to reach the caller, because it is how a path that could not be used as an
    // image can be reported. addAttachment passes its result back for the same reason.
    return wrappedDoc->SetImage(ids, path, title);
}

bool ZLBRGDocumentBridge::events_addAttachment_title(const std::string& ids, const std::string& path,
                                                     const std::string& title)
{
    return wrappedDoc->AddAttachment(ids, path, title);
}

// The link is picked out by the events together with the link id, and the new path and description
// are sent as a pair. A caller changing only one of them therefore has to send the current value
// of the other as well.
void ZLBRGDocumentBridge::events_editExternalLink_newPath_newDescription(const std::string& ids,
                                                                         const std::string& linkId,
                                                                         const std::string& newPath,
                                                                         const std::string& newDescription)
{
    wrappedDoc->EditExternalLink(ids, linkId, newPath, newDescription);
}

void ZLBRGDocumentBridge::events_removeExternalLink(const std::string& ids, const std::string& linkId)
{
    wrappedDoc->RemoveExternalLink(ids, linkId);
}

// Takes no image id, only the events, whereas removing an attachment or a link also needs the id
// of the item.
bool ZLBRGDocumentBridge::removeImageForEvents(const std::string& ids)
{
    return wrappedDoc->RemoveImageForEvents(ids);
}

void ZLBRGDocumentBridge::events_renameAttachment_newTitle(const std::string& ids, const std::string& attachmentId,
                                                           const std::string& newTitle)
{
    wrappedDoc->RenameAttachment(ids, attachmentId, newTitle);
}

void ZLBRGDocumentBridge::events_removeAttachment(const std::string& ids, const std::string& attachmentId)
{
    wrappedDoc->RemoveAttachment(ids, attachmentId);
}

// ---- Linked files ----

bool ZLBRGDocumentBridge::attachLocalExternallyLinkedFiles()
{
    // The document walks only links to files that are there; one whose file has gone also
    // stays a link, and the caller must hear that it did.
    const bool attached = wrappedDoc->AttachLocalExternallyLinkedFiles();
    // The paths are read only after the attach call has returned, so the list shows what is still
    // linked. With three links of which one points to a missing file, attaching can succeed for
    // the other two, yet one path remains and the result is false. If attaching itself reports
    // false, the list is not read at all.
    return attached && wrappedDoc->AllExternalFilePaths().empty();
}

void ZLBRGDocumentBridge::importLinkedImagesForUpgrade()
{
    // The window asks nothing further of the upgrade: what was not imported stays a link.
    wrappedDoc->ImportLinkedImagesForUpgrade();
}

// Returns nothing and does not look for links left over, unlike attachLocalExternallyLinkedFiles,
// so the end of this call must not be taken as proof that every remote image is now attached.
void ZLBRGDocumentBridge::downloadAndAttachRemoteImageFiles()
{
    wrappedDoc->DownloadAndAttachRemoteImageFiles();
}

// ---- Sync links ----

void ZLBRGDocumentBridge::events_removeSyncLinkForProject(const std::string& ids, const std::string& projectId)
{
    // Narrowed by both arguments: the events in ids, and among their sync links those of the given
    // project.
    wrappedDoc->RemoveSyncLinkForProject(ids, projectId);
}
