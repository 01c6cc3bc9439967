#include "Sync/ZLSyncManager.h"

#include "Document/ZLDocument.h"
#include "Library/FMUndoManager.h"

namespace {
// Undo items of sync actions carry this context, so closing a project can drop them.
constexpr int kSyncUndoContext = 1;
}

ZLSyncManager::ZLSyncManager(ZLDocument* document, ZLTimeline* timeline)
    : document(document), timeline(timeline), undoManager(document ? document->GetUndoManager() : nullptr)
{
    fileTypes.emplace_back("Scrivener Project", "*.scriv;*.scrivx");
}

ZLSyncManager::~ZLSyncManager() = default;

bool ZLSyncManager::IsProjectOpen() const
{
    return false;
}

std::string ZLSyncManager::GetProjectId() const
{
    return {};
}

void ZLSyncManager::RefreshIfNeeded()
{
    // Statuses belong to a project's items; without a project there is nothing to compute.
}

void ZLSyncManager::RunBackgroundTask()
{
}

void ZLSyncManager::RebuildFieldMap()
{
    activeFieldMap.clear();
}

void ZLSyncManager::CloseProject()
{
    if (undoManager) {
        undoManager->RemoveItemsWithContext(kSyncUndoContext);
    }
    syncData = nullptr;
    activeFieldMap.clear();
    statusesDirty = false;
}
