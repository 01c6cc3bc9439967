// The outside-project sync: opening and closing a project, the JSON of the sync panel and the
// actions on items, events and links. Only the three loads report errors.

#include "Bridge/ZLBRGDocumentBridge.h"

#include <utility>

#include <json/value.h>

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGText.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"
#include "View/ZLViewManager.h"
#include "Platform/PlatformError.h"

namespace {

const char* const kErrorDomain = "ZellTimeline";
// This is the headline of the error for all three loads; the specific cause goes into the failure
// reason beside it.
const char* const kProjectNotOpened = "Project could not be opened.";

// Codes 18 and 19: the Ulysses library has not answered yet (or must be authorised or found
// first). The load is under way rather than failed.
bool IsStillLoading(int code)
{
    return code == 18 || code == 19;
}

// The end of every load: YES leaves both places alone but for the flag; NO fills them.
bool FinishLoad(bool opened, const ErrorReport& report, PlatformError* error, bool* stillLoading)
{
    // The flag is cleared before anything else, so a successful load cannot leave an old true
    // behind. Both out pointers are optional and tested before use.
    if (stillLoading)
        *stillLoading = false;
    if (opened)
        return true;
    if (error) {
        // The page shows the reason as markup: what the reader found goes on lines of its own,
        // escaped, since it may quote the project file.
        std::string reason = report.message;
        // The message opens the reason and each detail follows on its own line. A message "Bad
        // file" with the detail "a<b" becomes "Bad file<br />a&lt;b". With no details the reason
        // is the message alone.
        for (const std::string& detail : report.details) {
            reason += "<br />";
            // The break is added directly and the detail through the escaper. Escaping the joined
            // text instead would turn the breaks into visible characters.
            FMLibrary::AppendXmlEscaped(reason, detail);
        }
        *error = PlatformError{kErrorDomain,
                               report.code,
                               {{kLocalizedDescriptionKey, kProjectNotOpened},
                                {kLocalizedFailureReasonKey,
                                 ZLBRGPlatformString(reason).value_or(ZLBRGPlatformString(report.message).value_or(""))}}};
    }
    // This runs even when the caller passed no error pointer. Code 18 gives true and code 20 gives
    // false, while the method returns false in both cases, so a caller should look at the flag
    // before telling the user that the load failed.
    if (stillLoading)
        *stillLoading = IsStillLoading(report.code);
    return false;
}

}

// ---- Opening and closing ----

bool ZLBRGDocumentBridge::isSyncProjectOpen()
{
    return wrappedDoc->IsSyncProjectOpen();
}

std::string ZLBRGDocumentBridge::openedSyncProjectId()
{
    // When the conversion to a platform string yields nothing, the caller gets an empty id rather
    // than a missing value.
    return ZLBRGPlatformString(wrappedDoc->OpenedSyncProjectId()).value_or("");
}

bool ZLBRGDocumentBridge::loadLastSyncProject_isStillLoading(PlatformError* error, bool* stillLoading)
{
    ErrorReport report;
    // The load fills the report and FinishLoad turns it into the caller's error and flag. The
    // report is local to the call, so nothing from an earlier attempt can leak into this one.
    const bool opened = wrappedDoc->LoadLastSyncProject(report);
    return FinishLoad(opened, report, error, stillLoading);
}

bool ZLBRGDocumentBridge::loadSyncProject_error_isStillLoading(const std::string& path, PlatformError* error,
                                                               bool* stillLoading)
{
    ErrorReport report;
    // Same path as the last-project load, except that the caller names the project. The path is
    // not checked here; a bad one shows up as a false result with its reason in the report.
    const bool opened = wrappedDoc->LoadSyncProject(path, report);
    return FinishLoad(opened, report, error, stillLoading);
}

bool ZLBRGDocumentBridge::loadUlyssesSyncProject_isStillLoading(PlatformError* error, bool* stillLoading)
{
    ErrorReport report;
    // This is the load for which the still-loading codes matter most: a false result with the flag
    // set means the library's answer is still awaited, not that the attempt is over.
    const bool opened = wrappedDoc->LoadUlyssesSyncProject(report);
    return FinishLoad(opened, report, error, stillLoading);
}

void ZLBRGDocumentBridge::refreshSyncProject()
{
    wrappedDoc->RefreshSyncProject();
}

bool ZLBRGDocumentBridge::canCloseSyncProject()
{
    // The close methods below do not ask this question themselves, so a caller that cares about
    // the answer must ask before closing.
    return wrappedDoc->CanCloseSyncProject();
}

void ZLBRGDocumentBridge::closeSyncProject()
{
    wrappedDoc->CloseSyncProject();
}

void ZLBRGDocumentBridge::closeSyncProjectUnwritten()
{
    // The project is told to close unwritten before the document closes it, because it is reached
    // through the manager while it is still open. Without a manager or a project that step is
    // skipped, and the document's close runs all the same.
    ZLSyncManager* manager = wrappedDoc->GetSyncManager();
    if (ZLSyncProject* project = manager ? manager->GetProject() : nullptr)
        project->CloseUnwritten();
    wrappedDoc->CloseSyncProject();
}

bool ZLBRGDocumentBridge::wasSyncProjectLeftUnsaved()
{
    const ZLSyncManager* manager = wrappedDoc->GetSyncManager();
    // Without a sync manager the answer is false, so false can also mean that there was nothing to
    // ask.
    return manager && manager->WasLastProjectLeftUnsaved();
}

void ZLBRGDocumentBridge::setSyncProjectCommitCheck(std::function<std::string()> check)
{
    // Without a manager the check is dropped, not kept for later, so it has to be set once a
    // manager exists. It is moved because the method owns its copy.
    if (ZLSyncManager* manager = wrappedDoc->GetSyncManager())
        manager->SetProjectCommitCheck(std::move(check));
}

void ZLBRGDocumentBridge::forgetSyncProject(const std::string& projectId)
{
    wrappedDoc->ForgetSyncProject(projectId);
}

std::vector<std::string> ZLBRGDocumentBridge::allowedFileExtensionsForSync()
{
    // "*.scriv;*.scrivx" gives "scriv" and "scrivx": the open panel wants bare extensions.
    std::vector<std::string> extensions;
    // The description half of each pair is not used. The patterns half may hold several patterns
    // separated by semicolons, and their extensions are all put into one flat list, in order and
    // with duplicates kept.
    for (const auto& [description, patterns] : wrappedDoc->AllowedFileExtensionsForSync()) {
        for (const std::string& pattern : FMLibrary::SplitString(patterns, ";")) {
            // The last dot counts, so "*.tar.gz" gives "gz" and not "tar.gz". A pattern without a
            // dot still adds an entry, an empty string, so the list has one entry for each
            // pattern.
            const std::size_t dot = pattern.rfind('.');
            extensions.push_back(dot == std::string::npos ? std::string() : pattern.substr(dot + 1));
        }
    }
    return extensions;
}

// ---- JSON for the sync panel ----

std::string ZLBRGDocumentBridge::syncFetchJsonTree()
{
    return wrappedDoc->SyncFetchJsonTree();
}

std::string ZLBRGDocumentBridge::syncFetchJsonRemoteProgress()
{
    return wrappedDoc->SyncFetchJsonRemoteProgress();
}

std::string ZLBRGDocumentBridge::syncFetchStatusForItemId(const std::string& itemId)
{
    return wrappedDoc->SyncFetchStatusForItemId(itemId);
}

void ZLBRGDocumentBridge::syncRecordConflictsShown(const std::string& itemId)
{
    // With no manager there is nowhere to record this, and the call does nothing.
    if (ZLSyncManager* manager = wrappedDoc->GetSyncManager())
        manager->RecordConflictsShown(itemId);
}

void ZLBRGDocumentBridge::syncRecordAllConflictsShown()
{
    // The manager's overload without an item id is used here, in place of one call per item.
    if (ZLSyncManager* manager = wrappedDoc->GetSyncManager())
        manager->RecordConflictsShown();
}

std::vector<std::string> ZLBRGDocumentBridge::syncShownConflictKeys(const std::string& itemId)
{
    ZLSyncManager* manager = wrappedDoc->GetSyncManager();
    // No manager gives an empty list, which the caller cannot tell from an item with no keys.
    return manager ? manager->ShownConflictKeys(itemId) : std::vector<std::string>();
}

std::string ZLBRGDocumentBridge::syncTakeJsonWriteRecord()
{
    ZLSyncManager* manager = wrappedDoc->GetSyncManager();
    // Without a manager the record is an empty JSON object rather than null, so the reader gets an
    // object to look into either way.
    const Json::Value record = manager ? manager->TakeWriteRecordJson() : Json::Value(Json::objectValue);
    // The record is written out by the document and then encoded in Base64, unlike the
    // neighbouring JSON methods, which hand back the document's string unchanged. The receiver has
    // to decode it before parsing.
    return FMLibrary::Base64Encode(wrappedDoc->WriteJson(record));
}

std::string ZLBRGDocumentBridge::syncFetchJsonSettings()
{
    return wrappedDoc->SyncFetchJsonSettings();
}

std::string ZLBRGDocumentBridge::syncFetchProjectListJson()
{
    return wrappedDoc->SyncFetchProjectListJson();
}

bool ZLBRGDocumentBridge::areSyncSettingsConfigured()
{
    return wrappedDoc->AreSyncSettingsConfigured();
}

void ZLBRGDocumentBridge::updateSyncSettings(const std::string& settingsJson)
{
    wrappedDoc->UpdateSyncSettings(settingsJson);
}

void ZLBRGDocumentBridge::syncExpandedItemsChanged_forTab(const std::string& itemIds, int tab)
{
    // The item ids stay in one string and the tab number is passed on without a range check.
    wrappedDoc->SyncExpandedItemsChanged(itemIds, tab);
}

// ---- Actions on items, events and links ----

bool ZLBRGDocumentBridge::syncItemIdsIncludesSpecialItems(const std::vector<std::string>& itemIds)
{
    // This takes the ids as a vector, while many of the actions below take them as one string.
    return wrappedDoc->SyncItemIdsIncludesSpecialItems(itemIds);
}

std::string ZLBRGDocumentBridge::syncDefaultRangePosition()
{
    const ZLViewManager* view = wrappedDoc->GetViewManager();
    const ZLTimeline* timeline = wrappedDoc->GetTimeline();
    ZLRangeProperty* axis = view ? view->GetRangeProperty() : nullptr;
    // The axis turns a position into text and the timeline supplies the events, so without either
    // there is no default to offer and the result is empty.
    if (!axis || !timeline)
        return std::string();
    // The earliest event that has a position on the current axis wins. If the first event has no
    // value for this axis and the second has one, the second's position is returned. Events
    // without a value or a position are passed over.
    for (const ZLEvent* event : timeline->GetEventsSortedByStart()) {
        const ZLRangeValue* value = event->GetRangeValue(axis->GetId());
        if (value && value->GetPosition())
            return axis->FormatPosition(value->GetPosition());
    }
    // With no placed event the default is timestamp 0 at day precision, written in the axis's own
    // format. The axis may give no position for it, and then the result is empty. The new position
    // is owned here and just lent to the formatter.
    const std::unique_ptr<ZLRangePosition> zero = axis->CreatePositionFromTimestamp(0, ZLDatePrecisionDay);
    return zero ? axis->FormatPosition(zero.get()) : std::string();
}

void ZLBRGDocumentBridge::createEventsFromSyncItems_atRangePosition_inLane(const std::string& itemIds,
                                                                          const std::string& position,
                                                                          const std::string& laneId)
{
    wrappedDoc->CreateEventsFromSyncItems(itemIds, position, laneId);
}

void ZLBRGDocumentBridge::createSyncItemsForEvents_withParent_atIndex(const std::string& eventIds,
                                                                     const std::string& parentItemId, int index)
{
    // The index is handed on as given, negative or too large included, so its limits are not
    // enforced at this level.
    wrappedDoc->CreateSyncItemsForEvents(eventIds, parentItemId, index);
}

void ZLBRGDocumentBridge::createItemsInInboxForEvents(const std::string& eventIds)
{
    wrappedDoc->CreateItemsInInboxForEvents(eventIds);
}

void ZLBRGDocumentBridge::moveSyncItems_toParent_atIndex(const std::string& itemIds, const std::string& parentItemId,
                                                         int index)
{
    wrappedDoc->MoveSyncItems(itemIds, parentItemId, index);
}

void ZLBRGDocumentBridge::linkEvent_andSyncItem(const std::string& eventId, const std::string& itemId)
{
    // The event id goes first and the item id second. Both are strings, so the compiler would not
    // notice a swap.
    wrappedDoc->LinkEventAndSyncItem(eventId, itemId);
}

void ZLBRGDocumentBridge::unlinkSyncItems(const std::string& itemIds)
{
    wrappedDoc->UnlinkSyncItems(itemIds);
}

void ZLBRGDocumentBridge::unlinkSyncEvents(const std::string& eventIds)
{
    wrappedDoc->UnlinkSyncEvents(eventIds);
}

void ZLBRGDocumentBridge::chooseResolution_forProperty_ofSyncItem(const std::string& resolution,
                                                                  const std::string& propertyKey,
                                                                  const std::string& itemId)
{
    // The order of the arguments is turned round here: the window gives resolution, property,
    // item, and the document takes item, property, resolution. All three are strings, so copying
    // the incoming order would compile and send the wrong values.
    wrappedDoc->ChooseResolution(itemId, propertyKey, resolution);
}

void ZLBRGDocumentBridge::ignoreSyncItems(const std::string& itemIds)
{
    wrappedDoc->IgnoreSyncItems(itemIds);
}

void ZLBRGDocumentBridge::ignoreSyncItemSubtrees(const std::string& itemIds)
{
    wrappedDoc->IgnoreSyncItemSubtrees(itemIds);
}

void ZLBRGDocumentBridge::unignoreSyncItemSubtrees(const std::string& itemIds)
{
    wrappedDoc->UnignoreSyncItemSubtrees(itemIds);
}

void ZLBRGDocumentBridge::ignoreSyncEvents(const std::string& eventIds)
{
    wrappedDoc->IgnoreSyncEvents(eventIds);
}

void ZLBRGDocumentBridge::chooseProjectValuesForSyncItems(const std::string& itemIds)
{
    // This and the next method are a pair that take the same ids and differ in which side's values
    // are chosen, the project's or the timeline's.
    wrappedDoc->ChooseProjectValuesForSyncItems(itemIds);
}

void ZLBRGDocumentBridge::chooseTimelineValuesForSyncItems(const std::string& itemIds)
{
    wrappedDoc->ChooseTimelineValuesForSyncItems(itemIds);
}

std::vector<std::string> ZLBRGDocumentBridge::syncEventIdsForItemIds(const std::vector<std::string>& itemIds)
{
    std::vector<std::string> eventIds;
    // The document works with Guid values and the window with strings, so they are converted one
    // by one. The order and any repeats in the document's answer are kept.
    for (const FMLibrary::Guid& eventId : wrappedDoc->SyncEventIdsForItemIds(itemIds))
        eventIds.push_back(eventId.ToString());
    return eventIds;
}

void ZLBRGDocumentBridge::updateSyncItems(const std::vector<std::string>& itemIds)
{
    wrappedDoc->UpdateSyncItems(itemIds);
}

void ZLBRGDocumentBridge::syncUpdateAll()
{
    wrappedDoc->SyncUpdateAll();
}

void ZLBRGDocumentBridge::syncCreateNewItemWithName_parent(const std::string& name, const std::string& parentItemId)
{
    wrappedDoc->SyncCreateNewItem(name, parentItemId);
}

void ZLBRGDocumentBridge::syncCreateNewFolderWithName_parent(const std::string& name,
                                                             const std::string& parentItemId)
{
    // Files and folders go through separate document calls, so the kind of the new item is fixed
    // by the method called, not by an argument.
    wrappedDoc->SyncCreateNewFolder(name, parentItemId);
}

void ZLBRGDocumentBridge::syncRenameItem_toName(const std::string& itemId, const std::string& name)
{
    wrappedDoc->SyncRenameItem(itemId, name);
}

void ZLBRGDocumentBridge::syncMoveItemsToTrash(const std::string& itemIds)
{
    wrappedDoc->SyncMoveItemsToTrash(itemIds);
}
