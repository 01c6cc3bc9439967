// The user's undoable sync actions: linking events with outside items, removing links,
// leaving items, subtrees and events out of sync, and choosing which side of a field wins.
#include "Sync/ZLSyncManager.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include <json/value.h>

#include "Document/ZLDocument.h"
#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

namespace {
// Every sync undo entry carries it, so that closing the project removes them all at once.
constexpr int kSyncUndoContext = 1;
}

void ZLSyncManager::RegisterSyncUndo(const std::string& undoName, std::function<void()> action)
{
    if (!undoManager)
        return;
    // An entry left in a group still open when its project closed must not run against the
    // next project.
    undoManager->RegisterUndo(
        [this, generation = projectGeneration, action = std::move(action)] {
            if (generation == projectGeneration)
                action();
        },
        undoName, kSyncUndoContext);
}

std::string ZLSyncManager::CurrentItemId(const std::string& itemId) const
{
    return project ? project->GetCurrentItemId(itemId) : itemId;
}

ZLSyncItem* ZLSyncManager::LocateSyncItem(const std::string& itemId, std::string& parentId, int& index) const
{
    return project ? project->GetItemLocation(CurrentItemId(itemId), parentId, index) : nullptr;
}

// ---- Links ----

void ZLSyncManager::LinkEventAndItem(const FMLibrary::Guid& eventId, const std::string& itemId, bool writeValues,
                                     bool preferItem)
{
    if (!project || !syncData)
        return;
    const std::string id = CurrentItemId(itemId);
    ZLEvent* event = timeline ? timeline->GetEvent(eventId) : nullptr;
    ZLSyncItem* item = project->FindItem(id);
    const bool bothExist = event && item;
    // The links this one replaces go first, each with its own entry, so that undo (which
    // replays the step last to first) removes the new link before it gives them back.
    if (bothExist) {
        RemoveLinkForItem(id);
        UnlinkEvent(eventId);
    }
    RunSyncAction("Link Sync Item", &ZLSyncManager::RemoveLinkOfItemAndEvent, std::tuple(eventId, id), [&] {
        if (bothExist) {
            syncData->AddLink(id, eventId);
            // The value writing links with the flag off and writes after this step's link
            // entry, so that undo takes the values back before the link; the flag itself
            // writes nothing here.
            (void)writeValues;
            if (ZLSyncLink* link = syncData->FindLinkByItemId(id))
                ComputeNewLinkStatus(link, preferItem);
        }
        if (document)
            document->SetViewUpdateRequired();
    });
}

void ZLSyncManager::RemoveLink(ZLSyncLink* link)
{
    if (!link)
        return;
    // Copies: the link is gone once the change has run.
    const FMLibrary::Guid eventId = link->GetEventId();
    const std::string itemId = link->GetItemId();
    RunSyncAction("Unlink Sync Item", &ZLSyncManager::LinkEventAndItem, std::tuple(eventId, itemId, false, true), [&] {
        syncData->RemoveLinkByItemId(itemId);
        if (ZLSyncItem* item = project->FindItem(itemId))
            SetUnlinkedStatus(item);
        if (document)
            document->SetViewUpdateRequired();
    });
}

void ZLSyncManager::UnlinkEvent(const FMLibrary::Guid& eventId)
{
    if (project && syncData)
        RemoveLink(syncData->FindLinkByEventId(eventId));
}

void ZLSyncManager::RemoveLinkForItem(const std::string& itemId)
{
    if (project && syncData)
        RemoveLink(syncData->FindLinkByItemId(CurrentItemId(itemId)));
}

void ZLSyncManager::RemoveLinkOfItemAndEvent(const FMLibrary::Guid& eventId, const std::string& itemId)
{
    if (!project || !syncData)
        return;
    ZLSyncLink* link = syncData->FindLinkByItemId(CurrentItemId(itemId));
    if (link && link->GetEventId() == eventId)
        RemoveLink(link);
}

// ---- Leaving items and events out of sync ----

void ZLSyncManager::IgnoreSyncItem(const std::string& itemId)
{
    if (!project || !syncData)
        return;
    const std::string id = CurrentItemId(itemId);
    ZLSyncItem* item = project->FindItem(id);
    // Ignoring twice would make the undo of the second clear what the first set.
    if (!item || syncData->IsItemIdIgnored(id))
        return;
    RunSyncAction("Ignore Sync Item", &ZLSyncManager::UnignoreSyncItem, std::tuple(id), [&] {
        RemoveLinkForItem(id);
        syncData->SetItemIgnored(id, true);
        SetUnlinkedStatus(item);
    });
}

void ZLSyncManager::UnignoreSyncItem(const std::string& itemId)
{
    if (!project || !syncData)
        return;
    const std::string id = CurrentItemId(itemId);
    if (!syncData->IsItemIdIgnored(id))
        return;
    RunSyncAction("Ignore Sync Item", &ZLSyncManager::IgnoreSyncItem, std::tuple(id), [&] {
        syncData->SetItemIgnored(id, false);
        // Undo gives a removed link back before this runs: such an item is compared again.
        if (ZLSyncItem* item = project->FindItem(id))
            RefreshItemStatus(item);
    });
}

void ZLSyncManager::IgnoreSyncItemSubtree(const std::string& itemId)
{
    if (!project || !syncData)
        return;
    const std::string id = CurrentItemId(itemId);
    ZLSyncItem* item = project->FindItem(id);
    if (!item || syncData->IsSubtreeIgnored(id))
        return;
    // Links inside the subtree stay: unignoring it brings them back to life.
    RunSyncAction("Ignore Sync Item Subtree", &ZLSyncManager::UnignoreSyncItemSubtree, std::tuple(id), [&] {
        syncData->SetSubtreeIgnored(id, true);
        RefreshItemSubtree(item);
    });
}

void ZLSyncManager::UnignoreSyncItemSubtree(const std::string& itemId)
{
    if (!project || !syncData)
        return;
    const std::string id = CurrentItemId(itemId);
    // The sync data follows a remapped id, so the flag sits under one of the two.
    const std::string stored = syncData->IsSubtreeIgnored(itemId) ? itemId : id;
    if (!syncData->IsSubtreeIgnored(stored))
        return;
    RunSyncAction("Unignore Sync Item Subtree", &ZLSyncManager::IgnoreSyncItemSubtree, std::tuple(id), [&] {
        syncData->SetSubtreeIgnored(stored, false);
        RefreshItemSubtree(project->FindItem(id));
    });
}

void ZLSyncManager::IgnoreEvent(const FMLibrary::Guid& eventId)
{
    if (!project || !syncData || !timeline || !timeline->GetEvent(eventId) || syncData->IsEventIgnored(eventId))
        return;
    RunSyncAction("Ignore Event", &ZLSyncManager::UnignoreEvent, std::tuple(eventId), [&] {
        UnlinkEvent(eventId);
        syncData->SetEventIgnored(eventId, true);
    });
}

void ZLSyncManager::UnignoreEvent(const FMLibrary::Guid& eventId)
{
    if (!project || !syncData || !syncData->IsEventIgnored(eventId))
        return;
    RunSyncAction("Ignore Event", &ZLSyncManager::IgnoreEvent, std::tuple(eventId),
                  [&] { syncData->SetEventIgnored(eventId, false); });
}

// ---- Choosing the side of a field ----

void ZLSyncManager::ChooseResolutionByKey(const std::string& itemId, const std::string& fieldKey,
                                          const std::string& resolutionKey)
{
    ChooseResolution(itemId, fieldKey, SyncResolutionFromKey(resolutionKey));
}

void ZLSyncManager::ChooseResolution(const std::string& itemId, const std::string& fieldKey,
                                     ZLSyncResolution resolution)
{
    if (!project || !syncData)
        return;
    ZLSyncItem* item = project->FindItem(CurrentItemId(itemId));
    if (!item || !syncData->FindLinkByItemId(item->GetId()))
        return;
    // Only a row the comparison made: a key from the page names no new field.
    auto& fields = item->GetStatus().fields;
    auto row = fields.find(fieldKey);
    if (row == fields.end())
        return;
    const std::string id = item->GetId();
    const ZLSyncResolution previous = row->second.resolution;
    RunSyncAction("Choose Sync Option", &ZLSyncManager::ChooseResolution, std::tuple(id, fieldKey, previous), [&] {
        row->second.resolution = resolution;
        // A row set back to conflict (its undo) is a conflict again.
        row->second.status = resolution == 4 ? 6 : 5;
        bool conflict = false;
        for (const auto& [key, field] : fields)
            conflict = conflict || field.resolution == 4;
        item->GetStatus().status = conflict ? 6 : 5;
    });
}

// ---- Rows a choice releases ----

std::map<std::string, std::set<std::string>> ZLSyncManager::RowsChoicesMayRelease() const
{
    std::map<std::string, std::set<std::string>> rows;
    if (!project || !syncData)
        return rows;
    bool chosen = false;
    for (const ZLSyncLink* link : syncData->GetLinks()) {
        const ZLSyncItem* item = project->FindItem(link->GetItemId());
        if (!item)
            continue;
        const ZLSyncItemStatus& status = item->GetStatus();
        bool itemChosen = false;
        std::set<std::string> inConflict;
        for (const auto& [key, row] : status.fields) {
            // A chosen side is the row the panel marks as changed on both sides, with a side.
            itemChosen = itemChosen || (row.status == 5 && (row.resolution == 2 || row.resolution == 3));
            if (row.status == 6)
                inConflict.insert(key);
        }
        chosen = chosen || itemChosen;
        // An item with a side chosen is judged again too: what its choice left unwritten (a
        // side the chosen one does not give) is then written its own way.
        if (itemChosen || !inConflict.empty())
            rows[item->GetId()] = std::move(inConflict);
    }
    if (!chosen) {
        // Without a choice, only a date row in conflict may be settled by the run's other writes
        // (a chapter brought to its item's dates by its scenes'): the rows of its item that
        // waited with it are then written in the same run too.
        const ZLRangeProperty* axis =
            timeline && timeline->GetMetaTemplate() ? timeline->GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
        const std::string dateKey = axis ? axis->GetId().ToString() : std::string();
        std::erase_if(rows, [&dateKey](const auto& entry) { return dateKey.empty() || !entry.second.count(dateKey); });
    }
    return rows;
}

void ZLSyncManager::WriteReleasedRows(std::map<std::string, std::set<std::string>> rows)
{
    // Each pass may release more: a row that a released one held.
    while (!rows.empty() && project && syncData) {
        RefreshAllItemStatuses();
        std::vector<ZLSyncLink*> links;
        for (auto entry = rows.begin(); entry != rows.end();) {
            ZLSyncItem* item = project->FindItem(entry->first);
            ZLSyncLink* link = item ? syncData->FindLinkByItemId(item->GetId()) : nullptr;
            const ZLSyncStatus status = link ? item->GetStatus().status : 6;
            if (status == 6) {
                ++entry;
                continue;
            }
            if (status == 3 || status == 4 || status == 5 || status == 7) {
                for (const std::string& key : entry->second) {
                    const auto row = item->GetStatus().fields.find(key);
                    if (row == item->GetStatus().fields.end())
                        continue;
                    const int now = row->second.status;
                    writeRecord.released.push_back(WriteRecord::Released{
                        item->GetId(), item->GetTitle(), row->second.displayName,
                        now == 3 ? "timeline" : now == 4 ? "project" : "both"});
                }
                links.push_back(link);
            }
            entry = rows.erase(entry);
        }
        if (links.empty())
            break;
        UpdateLinks(links);
    }
}
