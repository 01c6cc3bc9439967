// The document's way into the outside-project sync: opening and closing a project, the JSON
// of the sync panel and the user's actions on items, events and links. Each reaches the
// document's sync manager; those that may change anything run in one event group, so the hub
// sends the update and the sync notices when the group ends.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"

namespace {

const char* const kLastSyncProject = "LastSyncProject";
const char* const kUlyssesPath = "Ulysses";

}

// ---- Opening and closing ----

bool ZLDocument::IsSyncProjectOpen() const
{
    return SyncManager && SyncManager->IsProjectOpen();
}

std::string ZLDocument::OpenedSyncProjectId() const
{
    return SyncManager ? SyncManager->GetProjectId() : std::string();
}

std::vector<std::pair<std::string, std::string>> ZLDocument::AllowedFileExtensionsForSync() const
{
    return SyncManager ? SyncManager->GetFileTypes() : std::vector<std::pair<std::string, std::string>>();
}

bool ZLDocument::LoadSyncProject(const std::string& path, ErrorReport& error)
{
    auto group = OpenEventGroup();
    // One project at a time: the open one stays, and the caller learns nothing new.
    if (!SyncManager || IsSyncProjectOpen()) {
        return false;
    }
    const bool opened = SyncManager->OpenProject(path, error);
    SetViewUpdateRequired();
    return opened;
}

bool ZLDocument::LoadUlyssesSyncProject(ErrorReport& error)
{
    auto group = OpenEventGroup();
    if (IsSyncProjectOpen()) {
        return false;
    }
    return LoadSyncProject(kUlyssesPath, error);
}

bool ZLDocument::LoadLastSyncProject(ErrorReport& error)
{
    auto group = OpenEventGroup();
    if (!Timeline || IsSyncProjectOpen()) {
        return false;
    }
    const FMLibrary::FMData last = Timeline->GetUIStateValue(kLastSyncProject);
    if (!last.HasValue()) {
        SetViewUpdateRequired();
        return error.Fail(13, "There is no project currently selected");
    }
    return LoadSyncProject(last.GetString(), error);
}

bool ZLDocument::CanCloseSyncProject() const
{
    return !SyncManager || SyncManager->CanClose();
}

void ZLDocument::CloseSyncProject()
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    SyncManager->CloseProject();
    SetViewUpdateRequired();
}

void ZLDocument::RefreshSyncProject()
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->Refresh();
    }
}

void ZLDocument::ForgetSyncProject(const std::string& projectId)
{
    // The open project's data is in use; forgetting it would leave the manager without its links.
    if (!Timeline || FMLibrary::EqualsIgnoreCase(projectId, OpenedSyncProjectId())) {
        return;
    }
    Timeline->RemoveSyncData(projectId);
}

// ---- JSON of the sync panel ----

std::string ZLDocument::SyncFetchProjectListJson() const
{
    Json::Value projects(Json::arrayValue);
    if (Timeline) {
        for (const auto& [projectId, syncData] : Timeline->GetAllSyncData()) {
            const std::string& path = syncData->GetLastProjectPath();
            if (path.empty()) {
                continue;
            }
            Json::Value project(Json::objectValue);
            project["id"] = projectId;
            project["name"] = FMLibrary::FileNameWithoutExtension(path);
            project["fullPath"] = path;
            projects.append(project);
        }
    }
    return FMLibrary::Base64Encode(WriteJson(projects));
}

// No project kind opens in this version, so the panel's answers below are those for no
// open project.

std::string ZLDocument::SyncFetchJsonTree() const
{
    return FMLibrary::Base64Encode(WriteJson(Json::Value(Json::objectValue)));
}

std::string ZLDocument::SyncFetchJsonRemoteProgress() const
{
    Json::Value progress(Json::objectValue);
    progress["show"] = false;
    progress["label"] = "";
    progress["progress"] = 1.0;
    return FMLibrary::Base64Encode(WriteJson(progress));
}

std::string ZLDocument::SyncFetchStatusForItemId(const std::string&) const
{
    return FMLibrary::Base64Encode(WriteJson(Json::Value(Json::objectValue)));
}

std::string ZLDocument::SyncFetchJsonSettings() const
{
    return {};
}

bool ZLDocument::AreSyncSettingsConfigured() const
{
    return SyncManager && SyncManager->IsSettingsConfigured();
}

bool ZLDocument::SyncItemIdsIncludesSpecialItems(const std::vector<std::string>&) const
{
    return false;
}

std::vector<FMLibrary::Guid> ZLDocument::SyncEventIdsForItemIds(const std::vector<std::string>& itemIds) const
{
    // An item without a link answers the null Guid; without a project no item has one.
    return std::vector<FMLibrary::Guid>(itemIds.size());
}

// ---- Actions on items, events and links ----
// Each acts on the open project's items and links inside its event group. No project kind
// opens in this version, so there is never anything to act on: each runs its empty group.

void ZLDocument::UpdateSyncSettings(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncExpandedItemsChanged(const std::string&, int)
{
    auto group = OpenEventGroup();
}

void ZLDocument::CreateEventsFromSyncItems(const std::string&, const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::CreateSyncItemsForEvents(const std::string&, const std::string&, int)
{
    auto group = OpenEventGroup();
}

void ZLDocument::CreateItemsInInboxForEvents(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::MoveSyncItems(const std::string&, const std::string&, int)
{
    auto group = OpenEventGroup();
}

void ZLDocument::LinkEventAndSyncItem(const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::UnlinkSyncItems(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::UnlinkSyncEvents(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::RemoveSyncLinkForProject(const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
    // Only the open project's links could go; the view is refreshed whichever project was named.
    SetViewUpdateRequired();
}

void ZLDocument::IgnoreSyncItems(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::IgnoreSyncItemSubtrees(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::UnignoreSyncItemSubtrees(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::IgnoreSyncEvents(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::ChooseResolution(const std::string&, const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::ChooseProjectValuesForSyncItems(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::ChooseTimelineValuesForSyncItems(const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::UpdateSyncItems(const std::vector<std::string>&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncUpdateAll()
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncCreateNewItem(const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncCreateNewFolder(const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncRenameItem(const std::string&, const std::string&)
{
    auto group = OpenEventGroup();
}

void ZLDocument::SyncMoveItemsToTrash(const std::string&)
{
    auto group = OpenEventGroup();
}
