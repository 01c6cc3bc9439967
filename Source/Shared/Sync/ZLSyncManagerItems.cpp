// The user's actions on outside items: items made from events (at a place or in the Inbox),
// events made from items, and items made, renamed, moved, trashed and deleted. Each follows
// the undoable action pattern; a creation registers its entries when the project reports the
// new item's id.
#include "Sync/ZLSyncManager.h"

#include <json/value.h>

#include "Document/ZLDocument.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

using FMLibrary::Guid;

namespace {
const char* const kCreateItemUndo = "Create Sync Item";
const char* const kRed = "Red";
constexpr ZLSyncStatus kUnlinkedItem = 1;
constexpr ZLSyncStatus kEventDeleted = 10;
constexpr ZLSyncStatus kNotComputed = 11;
}

// ---- Items made from events, events made from items ----

std::string ZLSyncManager::RedColorName() const
{
    // Templates name their colours "Red" or, as the built-in one does, "red": an event made
    // from an item is red either way, rather than the template's first colour.
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!metaTemplate || metaTemplate->FindColorByName(kRed))
        return kRed;
    for (const auto& [id, color] : metaTemplate->GetColors()) {
        if (FMLibrary::EqualsIgnoreCase(color->GetName(), kRed))
            return color->GetName();
    }
    return kRed;
}

void ZLSyncManager::CreateNewItemFromEvent(const Guid& eventId, const std::string& parentId, int index)
{
    ZLEvent* event = timeline ? timeline->GetEvent(eventId) : nullptr;
    if (!project || !syncData || !event)
        return;
    UnlinkEvent(eventId);
    project->CreateItemAt({{"Title", event->GetTitle()}}, parentId, index, [this, eventId](const std::string& newId) {
        RegisterSyncUndo(kCreateItemUndo, [this, newId] { DeleteSyncItem(newId); });
        LinkAndWriteValues(eventId, newId, false);
        if (document) {
            document->SetSyncDataUpdateRequired();
            document->SetViewUpdateRequired();
        }
    });
}

void ZLSyncManager::CreateItemInInbox(const Guid& eventId)
{
    // A project kind without an Inbox makes none, and then nothing happens.
    ZLSyncItem* inbox = project ? project->GetInboxItem() : nullptr;
    if (!inbox)
        return;
    const std::string inboxId = inbox->GetId();
    CreateNewItemFromEvent(eventId, inboxId, static_cast<int>(inbox->GetChildren().size()));
    // The Inbox folder itself never shows as an item waiting for a link.
    IgnoreSyncItem(inboxId);
}

void ZLSyncManager::CreateEventFromItem(const std::string& itemId, const std::string& positionText,
                                        const std::string& laneId)
{
    ZLSyncItem* item = project ? project->FindItem(itemId) : nullptr;
    if (!item || !document)
        return;
    const std::string currentId = item->GetId();
    const std::string itemTitle = item->GetTitle();
    RemoveLinkForItem(currentId);
    // The lane's entity, under the entity type the lanes are grouped by; with no grouping
    // there is no type to name, and the event is made without a relationship.
    std::string relationships = "{}";
    const Guid lane(laneId);
    const std::string laneType = document->EntityLaneId();
    if (!lane.IsNull() && !laneType.empty()) {
        Json::Value related(Json::objectValue);
        related[laneType].append(lane.ToString());
        relationships = document->WriteJson(related);
    }
    ZLEvent* created = document->AddEvent(itemTitle, RedColorName(), "", false, positionText, "0", relationships);
    if (!created)
        return;
    LinkAndWriteValues(created->GetId(), currentId, true);
    document->SetSyncDataUpdateRequired();
}

void ZLSyncManager::LinkAndWriteValues(const Guid& eventId, const std::string& itemId, bool preferItem)
{
    // Linking proposes each field's winner; the writes follow as entries of the same step,
    // after the link's own, so that undo takes the values back before the link.
    LinkEventAndItem(eventId, itemId, false, preferItem);
    ZLSyncLink* link = syncData ? syncData->FindLinkByItemId(CurrentItemId(itemId)) : nullptr;
    ZLSyncItem* item = project ? project->FindItem(itemId) : nullptr;
    ZLEvent* event = timeline ? timeline->GetEvent(eventId) : nullptr;
    if (!link || !item || !event || link->GetEventId() != eventId)
        return;
    WriteValues(event, item, link);
    ComputeLinkStatus(link);
}

// ---- Items made by name ----

void ZLSyncManager::CreateNewItemWithName(const std::string& name, const std::string& parentId)
{
    if (!project)
        return;
    project->CreateItem({{"Title", name}}, parentId, [this](const std::string& newId) { FinishNamedItem(newId); });
}

void ZLSyncManager::CreateNewFolderWithName(const std::string& name, const std::string& parentId)
{
    if (!project)
        return;
    project->CreateFolder({{"Title", name}}, parentId, [this](const std::string& newId) { FinishNamedItem(newId); });
}

void ZLSyncManager::FinishNamedItem(const std::string& newId)
{
    if (ZLSyncItem* item = project ? project->FindItem(newId) : nullptr)
        SetUnlinkedStatus(item);
    RegisterSyncUndo(kCreateItemUndo, [this, newId] { DeleteSyncItem(newId); });
    if (document) {
        document->SetSyncDataUpdateRequired();
        // The page starts editing the new title when the event group ends.
        document->SetSyncItemEditRequired(newId);
    }
}

// ---- Renaming, moving, trashing and deleting ----

void ZLSyncManager::RenameSyncItem(const std::string& itemId, const std::string& name)
{
    ZLSyncItem* item = project ? project->FindItem(itemId) : nullptr;
    if (!item)
        return;
    const std::string id = item->GetId();
    RunSyncAction("Sync Item Title", &ZLSyncManager::RenameSyncItem, std::tuple(id, item->GetTitle()), [&] {
        project->SetItemTitle(item, name);
        project->WriteItemChanges(item);
        if (ZLSyncLink* link = syncData->FindLinkByItemId(id))
            ComputeLinkStatus(link);
    });
}

void ZLSyncManager::MoveSyncItem(const std::string& itemId, const std::string& parentId, int index)
{
    std::string oldParentId;
    int oldIndex = -1;
    ZLSyncItem* item = LocateSyncItem(itemId, oldParentId, oldIndex);
    if (!item)
        return;
    const std::string id = item->GetId();
    RunSyncAction("Move Sync Item", &ZLSyncManager::MoveSyncItem, std::tuple(id, oldParentId, oldIndex),
                  [&] { project->MoveItem(id, parentId, index); });
}

void ZLSyncManager::MoveSyncItemToTrash(const std::string& itemId)
{
    std::string oldParentId;
    int oldIndex = -1;
    ZLSyncItem* item = LocateSyncItem(itemId, oldParentId, oldIndex);
    if (!item)
        return;
    const std::string id = item->GetId();
    // An item that nothing links to any more is left out of sync while it lies in the trash;
    // a linked one keeps its link.
    const ZLSyncStatus status = item->GetStatus().status;
    if (status == kEventDeleted) {
        if (ZLSyncLink* link = syncData ? syncData->FindLinkByItemId(id) : nullptr)
            DropLinkOfDeletedEvent(id, link->GetEventId());
        RemoveLinkForItem(id);
        IgnoreSyncItem(id);
    } else if (status == kUnlinkedItem || status == kNotComputed) {
        IgnoreSyncItem(id);
    }
    RunSyncAction("Trash Sync Item", &ZLSyncManager::RestoreSyncItemFromTrash, std::tuple(id, oldParentId, oldIndex),
                  [&] { project->MoveItemToTrash(id); });
}

void ZLSyncManager::RestoreSyncItemFromTrash(const std::string& itemId, const std::string& parentId, int index)
{
    if (!project)
        return;
    const std::string id = CurrentItemId(itemId);
    RunSyncAction("Trash Sync Item", &ZLSyncManager::MoveSyncItemToTrash, std::tuple(id),
                  [&] { project->RestoreFromTrash(id, parentId, index); });
}

void ZLSyncManager::DeleteSyncItem(const std::string& itemId)
{
    std::string parentId;
    int index = -1;
    ZLSyncItem* item = LocateSyncItem(itemId, parentId, index);
    if (!item)
        return;
    const std::string id = item->GetId();
    // Links to the item stay: it shows as deleted until the undo brings it back.
    RunSyncAction("Delete Sync Item", &ZLSyncManager::RestoreSyncItem,
                  std::tuple(id, static_cast<int>(item->GetBinderId()), parentId, index, item->GetTitle(),
                             item->GetType(), item->GetProperties()),
                  [&] {
                      project->DeleteItem(id);
                      statusesDirty = true;
                  });
}

void ZLSyncManager::RestoreSyncItem(const std::string& itemId, int binderId, const std::string& parentId, int index,
                                    const std::string& title, const std::string& type,
                                    const std::map<std::string, std::string>& properties)
{
    if (!project)
        return;
    const std::string id = CurrentItemId(itemId);
    std::map<std::string, std::string> restored = properties;
    restored["Title"] = title;
    RunSyncAction(kCreateItemUndo, &ZLSyncManager::DeleteSyncItem, std::tuple(id), [&] {
        project->RestoreItem(id, binderId, parentId, index, type, restored);
        statusesDirty = true;
    });
}
