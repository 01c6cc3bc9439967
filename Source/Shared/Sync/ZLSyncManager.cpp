#include "Sync/ZLSyncManager.h"

#include "Document/ZLDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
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

bool ZLSyncManager::OpenProject(const std::string& path, ErrorReport& error)
{
    if (path.empty()) {
        syncData = nullptr;
        return error.Fail(13, "No sync project selected");
    }
    projectPath = path;
    const std::string extension = FMLibrary::GetFileExtension(path);
    // Both kinds are recognised, but neither opens in this build: say so plainly rather than
    // calling a known kind unrecognised.
    if (FMLibrary::EqualsIgnoreCase(path, "Ulysses")) {
        syncData = nullptr;
        return error.Fail(16, "Zell Timeline cannot sync with Ulysses in this version.");
    }
    if (extension == "scriv" || extension == "scrivx") {
        syncData = nullptr;
        return error.Fail(16, "Zell Timeline cannot sync with Scrivener projects in this version.");
    }
    syncData = nullptr;
    return error.Fail(16, "Zell Timeline does not recognise the selected project file with extension ." + extension +
                              ".");
}

void ZLSyncManager::Refresh()
{
}

bool ZLSyncManager::CanClose() const
{
    return true;
}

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
