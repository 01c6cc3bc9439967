/*
 * Connects a timeline with the one outside project open for it and keeps the status of every
 * project item current. OpenProject and AttachProject drop the earlier project and, once the new
 * one is open, go through FinishAttach, which fetches the sync data, notes the links as they
 * stand, builds the field map and has the statuses computed or marked for it. A full refresh
 * indexes the links, visits each item and judges the gathered date writes together at the end.
 * Closing goes through DropProject, during which the project can still report a failed save that
 * puts the links' recorded values back.
 */
#include "Sync/ZLSyncManager.h"

#include <unordered_map>

#include "Document/ZLDocument.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncDateWritePlan.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"
#include "Sync/ZLSyncProjectFactory.h"

namespace {
// Undo items of sync actions carry this context, so closing a project can drop them.
constexpr int kSyncUndoContext = 1;
constexpr int kUlyssesProjectKind = 1;
const char* const kLastSyncProject = "LastSyncProject";
const char* const kUlyssesPath = "Ulysses";
}

ZLSyncManager::ZLSyncManager(ZLDocument* document, ZLTimeline* timeline)
    : document(document), timeline(timeline), undoManager(document ? document->GetUndoManager() : nullptr)
{
    fileTypes.emplace_back("Scrivener Project", "*.scriv;*.scrivx");
}

ZLSyncManager::~ZLSyncManager()
{
    // The sync undo entries call back into this manager, so they have to be removed with the
    // project before the manager is gone.
    DropProject();
}

void ZLSyncManager::DropProject()
{
    if (project) {
        // No sync entry may outlive its project, whichever way the project goes.
        if (undoManager)
            undoManager->RemoveItemsWithContext(kSyncUndoContext);
        // Cleared before Close and not after it: ProjectNotSaved sets the flag when the closing
        // project could not write, and a later reset would erase that answer.
        lastProjectLeftUnsaved = false;
        project->Close();
    }
    project.reset();
    ++projectGeneration;
}

// Chooses the project type by the path alone: the Ulysses name first, then the extension. An empty
// path fails with code 13 and an unrecognised one with code 16.
bool ZLSyncManager::OpenProject(const std::string& path, ErrorReport& error)
{
    if (path.empty()) {
        syncData = nullptr;
        return error.Fail(13, "No sync project selected");
    }
    projectPath = path;
    if (FMLibrary::EqualsIgnoreCase(path, kUlyssesPath)) {
        // A Ulysses project still waiting for its answers is asked again, not replaced.
        if (!project || project->GetProjectKind() != kUlyssesProjectKind) {
            DropProject();
            project = ZLSyncProjectFactory::CreateUlyssesProject(this, error);
            if (!project) {
                syncData = nullptr;
                return false;
            }
        }
        project->Open(path, error);
        // Stored before the check below, so the path is remembered even while the project is still
        // waiting.
        StoreLastSyncProject(path);
        // IsOpen decides, not the result of Open. A project still waiting is kept although this
        // returns false, and FinishUlyssesOpen does the attaching later.
        if (!project->IsOpen())
            return false;
        FinishAttach(path);
        return true;
    }
    // The extension of the last path element only: a dotted folder above it is no extension.
    std::string lastElement = path;
    // Trailing separators would leave an empty last element: "/my.books/Novel.scriv/" is cut to
    // "/my.books/Novel.scriv", whose last element has the extension "scriv". The size test keeps a
    // lone "/" from becoming empty.
    while (lastElement.size() > 1 && (lastElement.back() == '/' || lastElement.back() == '\\'))
        lastElement.pop_back();
    const std::string extension = FMLibrary::GetFileExtension(FMLibrary::GetLastPathComponent(lastElement));
    if (extension == "scriv" || extension == "scrivx") {
        // The old project is closed before the new one is read, so a failed open leaves no project
        // behind.
        DropProject();
        syncData = nullptr;
        auto opened = ZLSyncProjectFactory::OpenScrivenerProject(this, path, error);
        if (!opened)
            return false;
        return AttachProject(std::move(opened));
    }
    syncData = nullptr;
    if (extension.empty())
        return error.Fail(16, "Zell Timeline does not recognise the selected project \"" +
                                  FMLibrary::GetLastPathComponent(lastElement) + "\", which has no extension.");
    return error.Fail(16, "Zell Timeline does not recognise the selected project file with extension ." + extension +
                              ".");
}

bool ZLSyncManager::AttachProject(std::unique_ptr<ZLSyncProject> newProject)
{
    // A null newProject closes whatever is open, and the method then returns false.
    if (newProject.get() != project.get()) {
        DropProject();
        project = std::move(newProject);
    }
    // Cleared before the open check, so a project that is still loading has no sync data;
    // IsSyncDataMissing reports just that state.
    syncData = nullptr;
    if (!project || !project->IsOpen())
        return false;
    // The project's own path wins; without one the path last asked for stays, and the project's
    // name serves when there is none either.
    if (!project->GetPath().empty())
        projectPath = project->GetPath();
    else if (projectPath.empty())
        projectPath = project->GetName();
    FinishAttach(projectPath);
    StoreLastSyncProject(projectPath);
    return true;
}

// Needs an open project and a timeline, because AttachSyncData does nothing without them and the
// sync data is used here unchecked. The order matters: the links are noted first, then the field
// map is built, then the statuses are computed from it.
void ZLSyncManager::FinishAttach(const std::string& path)
{
    AttachSyncData();
    linksAtOpen.clear();
    // Taken before any status is computed, since comparing a pair can itself record new
    // last-synced values in its link. Where several links name one item, emplace keeps the first.
    for (const ZLSyncLink* link : syncData->GetLinks())
        linksAtOpen.emplace(link->GetItemId(), OpenedLink{link->GetEventId().ToString(), link->GetSyncValues(),
                                                          link->GetItemLeftEmpty()});
    syncData->SetLastProjectPath(path);
    RebuildFieldMap();
    settingsConfigured = true;
    if (syncData->GetSettings() == nullptr) {
        settingsConfigured = false;
        syncData->SetSettings(project->CreateDefaultSettings());
        // Without stored settings the first rebuild gave an empty map, so it is built again from
        // the defaults.
        RebuildFieldMap();
    }
    // Inside a user action the hub recomputes once when the action ends, which attaching also
    // asks for through its view update; computing now as well would do the work twice.
    if (document && document->GetEventGroupDepth() > 0 && document->GetIsLoaded() && document->GetViewManager())
        statusesDirty = true;
    else
        RefreshAllItemStatuses();
}

void ZLSyncManager::StoreLastSyncProject(const std::string& path)
{
    if (timeline)
        timeline->SetUIStateValue(kLastSyncProject, FMLibrary::FMData(path));
}

void ZLSyncManager::AttachSyncData()
{
    if (project && timeline)
        syncData = timeline->GetSyncData(project->GetUniqueId(), true);
}

void ZLSyncManager::FinishUlyssesOpen()
{
    if (!project)
        return;
    ErrorReport error;
    if (!project->Open(kUlyssesPath, error)) {
        // Errors 18 and 19 are passed on as still in progress, any other code as a plain error.
        ReportSyncError(error.message, error.code == 18 || error.code == 19);
        return;
    }
    FinishAttach(kUlyssesPath);
}

void ZLSyncManager::Refresh()
{
    if (project)
        project->Refresh();
}

bool ZLSyncManager::CanClose() const
{
    return !project || project->CanClose();
}

bool ZLSyncManager::IsProjectOpen() const
{
    return project && project->IsOpen();
}

std::string ZLSyncManager::GetProjectId() const
{
    return project ? project->GetUniqueId() : std::string();
}

// Gives the key under which the start of the timeline's first range property is mapped. Without a
// timeline, meta template or range property it is empty, which callers must not take for a key.
std::string ZLSyncManager::StartKey() const
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    return axis ? "Start_" + axis->GetId().ToString() : std::string();
}

std::string ZLSyncManager::EndKey() const
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    return axis ? "End_" + axis->GetId().ToString() : std::string();
}

// Copies a stored mapping only if its key still means something in this timeline and the project
// can map the field. The stored settings stay as they are, so a mapping whose property was deleted
// merely drops out of the active map. Statuses are marked for recomputing, not recomputed here.
void ZLSyncManager::RebuildFieldMap()
{
    activeFieldMap.clear();
    if (!syncData || !syncData->GetSettings())
        return;
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    for (const auto& [field, key] : syncData->GetSettings()->GetMappedProperties()) {
        bool valid = false;
        for (const std::string& word : {std::string("title"), std::string("color"), std::string("tags"), startKey,
                                        endKey}) {
            // Without a date axis the start and end keys are empty, and an empty mapped key would
            // then match them, so empty words are passed over. Letter case does not count: "Title"
            // matches "title".
            valid = valid || (!word.empty() && FMLibrary::EqualsIgnoreCase(key, word));
        }
        if (!valid && metaTemplate) {
            // Any other key has to be the Guid of a property or role that the meta template still
            // has.
            const FMLibrary::Guid guid(key);
            valid = !guid.IsNull() && (metaTemplate->GetProperty(guid) || metaTemplate->FindRoleById(guid));
        }
        if (valid && project && project->IsMappableField(field))
            activeFieldMap[field] = key;
    }
    statusesDirty = true;
}

void ZLSyncManager::RefreshIfNeeded()
{
    if (project && statusesDirty)
        RefreshAllItemStatuses();
}

struct ZLSyncManager::LinkIndex {
    std::unordered_map<std::string, ZLSyncLink*> byItemId;
};

// Without an index the sync data is searched, so it must not be null then; with one, only the
// index is consulted.
ZLSyncLink* ZLSyncManager::FindLink(const std::string& itemId, LinkIndex* index) const
{
    if (!index)
        return syncData->FindLinkByItemId(itemId);
    auto found = index->byItemId.find(itemId);
    return found == index->byItemId.end() ? nullptr : found->second;
}

void ZLSyncManager::RefreshAllItemStatuses()
{
    if (project && syncData) {
        // One look-up per item instead of a walk over every link.
        LinkIndex index;
        // emplace leaves a key that is already there alone, so the first link wins when two name
        // the same item.
        for (ZLSyncLink* link : syncData->GetLinks())
            index.byItemId.emplace(link->GetItemId(), link);
        // The items first, so that nothing a refresh does to the project's look-up can
        // disturb the walk; far cheaper than copying the look-up itself.
        std::vector<ZLSyncItem*> items;
        items.reserve(project->GetItemsById().size());
        for (const auto& [id, item] : project->GetItemsById())
            items.push_back(item);
        // The date rows that would write the items' dates into their events are judged
        // together once all are known: one may move what another's event shows, or place it.
        DateWritePlan plan;
        gatheringDateWrites = &plan;
        for (ZLSyncItem* item : items)
            RefreshItemStatus(item, &index);
        // The pointer leads to a local, so it must be null again before this block ends; otherwise
        // a later refresh of a single item would gather into a plan that no longer exists.
        gatheringDateWrites = nullptr;
        JudgeGatheredDateWrites(plan);
    }
    // Cleared even when there was no project or sync data to compute from, and the document is
    // asked to update either way.
    statusesDirty = false;
    if (document) {
        document->SetSyncDataUpdateRequired();
        document->SetViewUpdateRequired();
    }
}

void ZLSyncManager::RefreshItemStatus(ZLSyncItem* item)
{
    RefreshItemStatus(item, nullptr);
}

// Brings one item's status up to date. Special items are settled first and never looked up among
// the links; the others are compared with their event if a link is found and get the unlinked
// status if not.
void ZLSyncManager::RefreshItemStatus(ZLSyncItem* item, LinkIndex* index)
{
    if (!project || !syncData || !item)
        return;
    if (project->IsSpecialItem(item->GetId())) {
        SetUnlinkedStatus(item);
        return;
    }
    ZLSyncLink* link = FindLink(item->GetId(), index);
    // Links of version-1 files name the binder number; version-2 items all carry -1.
    if (!link && item->GetBinderId() >= 0) {
        // An item with binder number 42 looks for a link stored under "42". The link found is
        // given the item's own id, so the next refresh finds it at the first attempt.
        const std::string number = std::to_string(item->GetBinderId());
        link = FindLink(number, index);
        if (link) {
            link->SetItemId(item->GetId());
            // No other item carries that binder number, so the index need not find a second link of it.
            if (index) {
                index->byItemId.erase(number);
                index->byItemId.emplace(item->GetId(), link);
            }
        }
    }
    if (!link) {
        SetUnlinkedStatus(item);
        return;
    }
    // These copies live in the link, so they can still be read once the item itself has gone from
    // the project.
    link->SetLastItemName(item->GetTitle());
    link->SetLastItemFullPath(item->GetFullTitlePath());
    link->SetLastItemQuicklookPath(project->GetItemFullPath(item));
    link->SetLastItemOpenPath(project->GetItemOpenUrl(item));
    ComputeLinkStatus(link);
}

void ZLSyncManager::RefreshItemSubtree(ZLSyncItem* item)
{
    if (!item)
        return;
    // An explicit stack rather than recursion: no depth of an outside tree can exhaust ours.
    std::vector<ZLSyncItem*> pending{item};
    while (!pending.empty()) {
        ZLSyncItem* next = pending.back();
        pending.pop_back();
        RefreshItemStatus(next);
        // GetChildren returns a new vector on each call, so one copy is kept: rbegin and rend must
        // come from the same vector.
        const std::vector<ZLSyncItem*> children = next->GetChildren();
        // Pushed in reverse so that the first child is popped next: for children A and B, A and
        // everything below it is refreshed before B.
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    if (document)
        document->SetViewUpdateRequired();
}

ZLSyncStatus ZLSyncManager::SetUnlinkedStatus(ZLSyncItem* item)
{
    const bool ignored = (project && project->IsSpecialItem(item->GetId())) ||
                         (syncData && syncData->IsItemIgnored(*item));
    ZLSyncItemStatus& record = item->GetStatus();
    record.itemId = item->GetId();
    // Not being loaded outranks being ignored: an ignored item whose content has not arrived gets
    // 0, and 8 only once it is loaded.
    record.status = !item->IsLoaded() ? 0 : ignored ? 8 : 1;
    BuildItemOnlyRows(item);
    return record.status;
}

void ZLSyncManager::RunBackgroundTask()
{
    if (project)
        project->RunBackgroundTask();
}

void ZLSyncManager::ReportSyncError(const std::string& message, bool inProgress)
{
    if (document)
        document->SyncErrorUpdateRequired(message, inProgress);
}

// Compares each link with the copy FinishAttach made and restores its values and left-empty marks
// where they differ. The message is reported even if no link had to change.
void ZLSyncManager::ProjectNotSaved(const std::string& message)
{
    lastProjectLeftUnsaved = true;
    bool reverted = false;
    const OpenedLink none;
    for (ZLSyncLink* link : syncData ? syncData->GetLinks() : std::vector<ZLSyncLink*>()) {
        const auto opened = linksAtOpen.find(link->GetItemId());
        // The event must match as well as the item. An item linked with one event at opening and
        // with another now counts as newly linked, so its recorded values are emptied.
        const bool same = opened != linksAtOpen.end() && opened->second.eventId == link->GetEventId().ToString();
        const OpenedLink& wanted = same ? opened->second : none;
        if (link->GetSyncValues() == wanted.values && link->GetItemLeftEmpty() == wanted.itemLeftEmpty)
            continue;
        // The keys are taken from a copy, so the loop does not walk a container while removing
        // from it.
        const std::map<std::string, std::string> stale = link->GetSyncValues();
        for (const auto& [key, value] : stale)
            link->RemoveSyncValue(key);
        // All current values were removed first, so keys added since opening vanish too: Title "B"
        // and Notes "x" go back to Title "A" alone if that was all the link held.
        for (const auto& [key, value] : wanted.values)
            link->SetSyncValue(key, value);
        const std::set<std::string> staleMarks = link->GetItemLeftEmpty();
        for (const std::string& key : staleMarks)
            link->SetItemLeftEmpty(key, false);
        for (const std::string& key : wanted.itemLeftEmpty)
            link->SetItemLeftEmpty(key, true);
        reverted = true;
    }
    if (reverted) {
        statusesDirty = true;
        // No undo entry holds these values any more; the timeline must still be saved again.
        if (document) {
            document->SetModified();
            document->SetSyncDataUpdateRequired();
        }
    }
    ReportSyncError(message, false);
}

void ZLSyncManager::RequestSyncDataUpdate()
{
    if (document)
        document->SetSyncDataUpdateRequired();
}

void ZLSyncManager::RequestSyncProgressUpdate()
{
    if (document)
        document->SetSyncProgressUpdateRequired();
}

FMLibrary::FMDocument::EventGroup ZLSyncManager::OpenEventGroup()
{
    return FMLibrary::FMDocument::EventGroup(document);
}

void ZLSyncManager::CloseProject()
{
    if (undoManager) {
        // Done here as well because DropProject removes these entries only when it holds a
        // project.
        undoManager->RemoveItemsWithContext(kSyncUndoContext);
    }
    // The sync data pointer is cleared only after this call, because closing can lead to
    // ProjectNotSaved, which restores the link values through it.
    DropProject();
    syncData = nullptr;
    activeFieldMap.clear();
    // A failed save during the close may have set this again, and no project is left to recompute.
    statusesDirty = false;
    writeRecord = WriteRecord();
}
