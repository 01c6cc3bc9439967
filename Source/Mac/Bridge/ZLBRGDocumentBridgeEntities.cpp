// Entities, the links, images and attachments of events, and the events' sync links. The
// entity setters named "...forEntityWithId" take the entity id last; the document takes it first.

#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"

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
    wrappedDoc->AddEntity(name, entityTypeId, notes, color, createEventId, createEventOffset, createAddToStart,
                          createDate, destroyEventId, destroyEventOffset, destroyAddToStart, destroyDate);
}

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
    wrappedDoc->SetEntityCreateEvent(entityId, eventId, offset, fromStart);
}

void ZLBRGDocumentBridge::setDestroyEvent_withOffset_fromStart_forEntityWithId(const std::string& eventId,
                                                                               const std::string& offset,
                                                                               bool fromStart,
                                                                               const std::string& entityId)
{
    wrappedDoc->SetEntityDestroyEvent(entityId, eventId, offset, fromStart);
}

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
    wrappedDoc->AddExternalLink(ids, path, description);
}

bool ZLBRGDocumentBridge::events_setImage_title(const std::string& ids, const std::string& path,
                                                const std::string& title)
{
    return wrappedDoc->SetImage(ids, path, title);
}

bool ZLBRGDocumentBridge::events_addAttachment_title(const std::string& ids, const std::string& path,
                                                     const std::string& title)
{
    return wrappedDoc->AddAttachment(ids, path, title);
}

// ---- Sync links ----

void ZLBRGDocumentBridge::events_removeSyncLinkForProject(const std::string& ids, const std::string& projectId)
{
    wrappedDoc->RemoveSyncLinkForProject(ids, projectId);
}
