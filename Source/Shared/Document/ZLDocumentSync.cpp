// The document's way into the outside-project sync: opening and closing a project, the JSON
// of the sync panel and the user's actions on items, events and links. Each reaches the
// document's sync manager; those that may change anything run in one event group, so the hub
// sends the update and the sync notices when the group ends.

#include "Document/ZLDocument.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"

namespace {

const char* const kLastSyncProject = "LastSyncProject";
const char* const kUlyssesPath = "Ulysses";
// Id lists from the page are joined by commas.
const char* const kIdDelimiter = ",";
// The projects the user chose here (panel or command line), as a JSON array of paths. A path
// stored in a timeline is outside input: it opens by itself only when the user chose it before.
const char* const kSyncProjectAccess = "SyncProjectAccess";

// One form per project: absolute paths compared after "." and ".." and doubled or trailing
// separators are taken out.
std::string CanonicalProjectPath(const std::string& path)
{
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::vector<std::string> ProjectsWithAccess()
{
    std::vector<std::string> paths;
    const FMLibrary::FMData stored =
        gUserPreferenceDelegate ? gUserPreferenceDelegate->GetValue(kSyncProjectAccess) : FMLibrary::FMData();
    if (!stored.HasValue())
        return paths;
    Json::Value list;
    std::istringstream text(stored.GetString());
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    if (!Json::parseFromStream(builder, text, &list, nullptr) || !list.isArray())
        return paths;
    for (const Json::Value& entry : list) {
        if (entry.isString())
            paths.push_back(entry.asString());
    }
    return paths;
}

bool HasProjectAccess(const std::string& path)
{
    if (FMLibrary::EqualsIgnoreCase(path, kUlyssesPath))
        return true;
    const std::string canonical = CanonicalProjectPath(path);
    for (const std::string& allowed : ProjectsWithAccess()) {
        if (allowed == canonical)
            return true;
    }
    return false;
}

void RememberProjectAccess(const std::string& path)
{
    if (!gUserPreferenceDelegate || path.empty() || FMLibrary::EqualsIgnoreCase(path, kUlyssesPath) ||
        HasProjectAccess(path))
        return;
    Json::Value list(Json::arrayValue);
    for (const std::string& allowed : ProjectsWithAccess())
        list.append(allowed);
    list.append(CanonicalProjectPath(path));
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    gUserPreferenceDelegate->SetValue(kSyncProjectAccess, FMLibrary::FMData(Json::writeString(writer, list)));
}

// Item ids from the page: one text joined by ",", never read as Guids.
std::vector<std::string> ItemIds(const std::string& itemIds)
{
    return FMLibrary::SplitString(itemIds, kIdDelimiter);
}

std::vector<FMLibrary::Guid> EventIds(const std::string& eventIds)
{
    return FMLibrary::GuidsFromString(eventIds, kIdDelimiter);
}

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
    if (opened) {
        // The project the user chose may reopen later from the path the timeline keeps.
        const std::string projectPath = SyncManager->GetProject() ? SyncManager->GetProject()->GetPath() : path;
        RememberProjectAccess(projectPath.empty() ? path : projectPath);
        RememberProjectAccess(path);
    }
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
    // A path the user never chose here is treated as no choice at all: the window offers the
    // file panel, and nothing inside the named folder is touched.
    if (!last.HasValue() || !HasProjectAccess(last.GetString())) {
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

std::string ZLDocument::SyncFetchJsonTree() const
{
    if (SyncManager) {
        return FMLibrary::Base64Encode(WriteJson(SyncManager->BuildTreeJson()));
    }
    // Without a manager, the tree of a manager that never opened a project.
    Json::Value tree(Json::objectValue);
    for (const char* list : {"binderTree", "linkedEvents", "expandedItems"}) {
        tree[list] = Json::Value(Json::arrayValue);
    }
    for (const char* text : {"projectName", "projectType", "projectPath"}) {
        tree[text] = "";
    }
    return FMLibrary::Base64Encode(WriteJson(tree));
}

std::string ZLDocument::SyncFetchJsonRemoteProgress() const
{
    if (SyncManager) {
        return FMLibrary::Base64Encode(WriteJson(SyncManager->GetProgressJson()));
    }
    Json::Value progress(Json::objectValue);
    progress["show"] = false;
    progress["label"] = "";
    progress["progress"] = 1.0;
    return FMLibrary::Base64Encode(WriteJson(progress));
}

std::string ZLDocument::SyncFetchStatusForItemId(const std::string& itemId) const
{
    const Json::Value status = SyncManager ? SyncManager->BuildItemStatusJson(itemId) : Json::Value(Json::objectValue);
    return FMLibrary::Base64Encode(WriteJson(status));
}

std::string ZLDocument::SyncFetchJsonSettings() const
{
    if (!IsSyncProjectOpen() || SyncManager->IsSyncDataMissing()) {
        return {};
    }
    return FMLibrary::Base64Encode(WriteJson(SyncManager->BuildSettingsJson()));
}

bool ZLDocument::AreSyncSettingsConfigured() const
{
    return SyncManager && SyncManager->AreSettingsConfigured();
}

bool ZLDocument::SyncItemIdsIncludesSpecialItems(const std::vector<std::string>& itemIds) const
{
    return SyncManager && SyncManager->IncludesSpecialItems(itemIds);
}

std::vector<FMLibrary::Guid> ZLDocument::SyncEventIdsForItemIds(const std::vector<std::string>& itemIds) const
{
    // An item without a link answers the null Guid; without a project no item has one.
    if (!SyncManager) {
        return std::vector<FMLibrary::Guid>(itemIds.size());
    }
    return SyncManager->EventIdsForItemIds(itemIds);
}

// ---- Actions on items, events and links ----
// Each acts on the open project's items and links inside its event group; without a manager
// or a project each runs only its empty group.

void ZLDocument::UpdateSyncSettings(const std::string& settingsJson)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value settings;
    std::string errors;
    // Text that does not parse changes nothing.
    try {
        if (!reader->parse(settingsJson.data(), settingsJson.data() + settingsJson.size(), &settings, &errors)) {
            return;
        }
    } catch (const std::exception&) {
        return;
    }
    SyncManager->UpdateSettings(settings);
}

void ZLDocument::SyncExpandedItemsChanged(const std::string& itemIds, int tab)
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->SetExpandedItems(itemIds, tab);
    }
}

void ZLDocument::CreateEventsFromSyncItems(const std::string& itemIds, const std::string& position,
                                           const std::string& laneId)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : ItemIds(itemIds)) {
        SyncManager->CreateEventFromItem(itemId, position, laneId);
    }
}

void ZLDocument::CreateSyncItemsForEvents(const std::string& eventIds, const std::string& parentId, int index)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    // The items land one after the other, in the order of the list.
    for (const FMLibrary::Guid& eventId : EventIds(eventIds)) {
        SyncManager->CreateNewItemFromEvent(eventId, parentId, index++);
    }
    SetViewUpdateRequired();
}

void ZLDocument::CreateItemsInInboxForEvents(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const FMLibrary::Guid& eventId : EventIds(eventIds)) {
        SyncManager->CreateItemInInbox(eventId);
    }
    SetViewUpdateRequired();
}

void ZLDocument::MoveSyncItems(const std::string& itemIds, const std::string& parentId, int index)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : ItemIds(itemIds)) {
        SyncManager->MoveSyncItem(itemId, parentId, index++);
    }
}

void ZLDocument::LinkEventAndSyncItem(const std::string& eventId, const std::string& itemId)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    SyncManager->LinkEventAndItem(FMLibrary::Guid(eventId), itemId, false, false);
    SetViewUpdateRequired();
}

void ZLDocument::UnlinkSyncItems(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : FMLibrary::SplitString(itemIds, kIdDelimiter)) {
        SyncManager->RemoveLinkForItem(itemId);
    }
    SetViewUpdateRequired();
}

void ZLDocument::UnlinkSyncEvents(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const FMLibrary::Guid& eventId : FMLibrary::GuidsFromString(eventIds, kIdDelimiter)) {
        SyncManager->UnlinkEvent(eventId);
    }
    SetViewUpdateRequired();
}

void ZLDocument::RemoveSyncLinkForProject(const std::string& eventIds, const std::string& projectId)
{
    auto group = OpenEventGroup();
    // Only the open project's links can go; the view is refreshed whichever project was named.
    if (IsSyncProjectOpen() && FMLibrary::EqualsIgnoreCase(projectId, SyncManager->GetProjectId())) {
        for (const FMLibrary::Guid& eventId : FMLibrary::GuidsFromString(eventIds, kIdDelimiter)) {
            SyncManager->UnlinkEvent(eventId);
        }
    }
    SetViewUpdateRequired();
}

void ZLDocument::IgnoreSyncItems(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : FMLibrary::SplitString(itemIds, kIdDelimiter)) {
        SyncManager->IgnoreSyncItem(itemId);
    }
}

void ZLDocument::IgnoreSyncItemSubtrees(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : FMLibrary::SplitString(itemIds, kIdDelimiter)) {
        SyncManager->IgnoreSyncItemSubtree(itemId);
    }
}

void ZLDocument::UnignoreSyncItemSubtrees(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : FMLibrary::SplitString(itemIds, kIdDelimiter)) {
        SyncManager->UnignoreSyncItemSubtree(itemId);
    }
}

void ZLDocument::IgnoreSyncEvents(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const FMLibrary::Guid& eventId : FMLibrary::GuidsFromString(eventIds, kIdDelimiter)) {
        SyncManager->IgnoreEvent(eventId);
    }
}

void ZLDocument::ChooseResolution(const std::string& itemId, const std::string& propertyKey,
                                  const std::string& resolutionKey)
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->ChooseResolutionByKey(itemId, propertyKey, resolutionKey);
    }
}

void ZLDocument::ChooseProjectValuesForSyncItems(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : ItemIds(itemIds)) {
        SyncManager->ChooseProjectValues(itemId);
    }
}

void ZLDocument::ChooseTimelineValuesForSyncItems(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : ItemIds(itemIds)) {
        SyncManager->ChooseTimelineValues(itemId);
    }
}

void ZLDocument::UpdateSyncItems(const std::vector<std::string>& itemIds)
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->UpdateSyncItems(itemIds);
    }
}

void ZLDocument::SyncUpdateAll()
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->UpdateAllLinks();
    }
}

void ZLDocument::SyncCreateNewItem(const std::string& name, const std::string& parentId)
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->CreateNewItemWithName(name, parentId);
    }
}

void ZLDocument::SyncCreateNewFolder(const std::string& name, const std::string& parentId)
{
    auto group = OpenEventGroup();
    if (SyncManager) {
        SyncManager->CreateNewFolderWithName(name, parentId);
    }
}

void ZLDocument::SyncRenameItem(const std::string& itemId, const std::string& name)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    SyncManager->RenameSyncItem(itemId, name);
    SetViewUpdateRequired();
}

void ZLDocument::SyncMoveItemsToTrash(const std::string& itemIds)
{
    auto group = OpenEventGroup();
    if (!SyncManager) {
        return;
    }
    for (const std::string& itemId : ItemIds(itemIds)) {
        SyncManager->MoveSyncItemToTrash(itemId);
    }
}
