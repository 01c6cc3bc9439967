// The user's undoable sync actions: linking events with outside items, removing links,
// leaving items, subtrees and events out of sync, and choosing which side of a field wins.
#include "Sync/ZLSyncManager.h"

#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Sync/ZLSyncProject.h"

namespace {
// Every sync undo entry carries it, so that closing the project removes them all at once.
constexpr int kSyncUndoContext = 1;
}

void ZLSyncManager::RegisterSyncUndo(const std::string& undoName, std::function<void()> action)
{
    if (undoManager)
        undoManager->RegisterUndo(std::move(action), undoName, kSyncUndoContext);
}

std::string ZLSyncManager::CurrentItemId(const std::string& itemId) const
{
    return project ? project->GetCurrentItemId(itemId) : itemId;
}

void ZLSyncManager::IgnoreEvent(const FMLibrary::Guid& eventId)
{
    RunSyncAction("Ignore Event", &ZLSyncManager::UnignoreEvent, std::tuple(eventId), [&] {
        syncData->SetEventIgnored(eventId, true);
    });
}

void ZLSyncManager::UnignoreEvent(const FMLibrary::Guid& eventId)
{
    RunSyncAction("Ignore Event", &ZLSyncManager::IgnoreEvent, std::tuple(eventId), [&] {
        syncData->SetEventIgnored(eventId, false);
    });
}
