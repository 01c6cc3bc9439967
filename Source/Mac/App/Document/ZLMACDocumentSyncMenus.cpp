/*
 * Carries out the sync commands of the menus, the binder's context menu and the page. Commands go
 * to the bridge, and what it returns as JSON or an error goes to the page through the webkit
 * statements. The load commands meet in showSyncBinderAfterLoad, which shows the binder whether or
 * not the load worked. The page first records its selection in the syncBinder...ForContextMenu
 * fields; the item actions then read those fields instead of taking ids as arguments, and so does
 * menu validation. Without a bridge, commands that need one do nothing.
 */
#include "App/Document/ZLMACDocument.h"

#include "App/Application/ZLMACApplicationDelegate.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMStringCategories.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/SystemLog.h"

namespace {

// The sync layer's numbers for a last project that cannot be reopened: none chosen, moved
// away, not a project this system can use.
constexpr std::int64_t kNoProjectSelected = 13;
constexpr std::int64_t kProjectMissing = 14;
constexpr std::int64_t kNotAProject = 16;

std::vector<std::string> SplitIds(const std::string& ids)
{
    return FMLibrary::ExplodeOnStringChars(ids, ",");
}

// The ids a and b give "a,b", and an empty list gives an empty string. The comma depends on the
// text built so far, so empty ids at the start add none.
std::string Joined(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids) {
        if (!joined.empty())
            joined += ',';
        joined += id;
    }
    return joined;
}

// An error without a reason gives an empty string, which the binder statement treats as no error
// message.
std::string FailureReason(const PlatformError& error)
{
    const auto reason = error.userInfo.find(kLocalizedFailureReasonKey);
    return reason != error.userInfo.end() ? reason->second : std::string();
}

}

// ---- Showing the binder after a load ----

void ZLMACDocument::showSyncBinderAfterLoad(bool loaded, const PlatformError& error, bool stillLoading,
                                            bool checkSettings)
{
    if (!_bridge)
        return;
    const double width = _bridge->syncBinderWidth();
    // The tree is fetched before the outcome is looked at, because the page gets it after a failed
    // load too.
    const std::string tree = _bridge->syncFetchJsonTree();
    if (loaded) {
        webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, width, tree, std::nullopt, false);
        // The settings dialog follows the binder, and only for callers that ask for the check;
        // synchronizeLatestClicked does not.
        if (checkSettings && !_bridge->areSyncSettingsConfigured())
            showSyncSettingsNow();
        return;
    }
    // The binder statement passes stillLoading on only beside a non-empty reason; with an empty
    // one it writes null and false.
    webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, width, tree, FailureReason(error), stillLoading);
}

// ---- The load commands ----

void ZLMACDocument::synchronizeLatestClicked(void*)
{
    if (!_bridge)
        return;
    PlatformError error;
    bool stillLoading = false;
    const bool loaded = _bridge->loadLastSyncProject_isStillLoading(&error, &stillLoading);
    // Only synchronizeUlyssesClicked raises the first of these flags. Clearing both here keeps the
    // state of such a load from carrying over to this project.
    _syncUlyssesMayNeedSettingsWindow = false;
    _syncUlyssesHasShownSettingsWindow = false;
    // With no project to reopen, the user is asked to choose one instead of seeing an error. Code
    // 14 leads to the open panel, for example, while a code outside the three shows the binder
    // with its reason. The argument is ignored by the handler.
    if (!loaded && (error.code == kNoProjectSelected || error.code == kProjectMissing || error.code == kNotAProject)) {
        synchronizeOpenClicked(this);
        return;
    }
    showSyncBinderAfterLoad(loaded, error, stillLoading, false);
}

void ZLMACDocument::synchronizeOpenClicked(void*)
{
    FilePanels* panels = services().panels.get();
    if (!_bridge || !panels)
        return;
    OpenPanelOptions options;
    options.allowedTypes = _bridge->allowedFileExtensionsForSync();
    options.allowsMultipleSelection = false;
    _syncUlyssesMayNeedSettingsWindow = false;
    _syncUlyssesHasShownSettingsWindow = false;
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    // The panel waits its turn like the alert sheets do. Options and the panel pointer are
    // captured by value because this function's locals may be gone when the block runs.
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, panels, options](std::function<void()> done) {
        const std::optional<std::vector<std::string>> chosen = panels->runOpenPanel(options);
        auto self = weakSelf.lock();
        // The document and its bridge are looked at again here, since either may have gone since
        // the command was given. No value or an empty list means that nothing was chosen.
        if (self && self->_bridge && chosen && !chosen->empty()) {
            const std::string& path = chosen->front();
            if (self->services().application) {
                // Access to the file is recorded before the bridge is asked to load it. A delegate
                // of another type gives null from the cast, and the load goes on without the
                // record.
                if (auto* delegate = dynamic_cast<ZLMACApplicationDelegate*>(self->services().application->delegate()))
                    delegate->saveAccessToFileAtUrl(path);
            }
            PlatformError error;
            bool stillLoading = false;
            const bool loaded = self->_bridge->loadSyncProject_error_isStillLoading(path, &error, &stillLoading);
            self->showSyncBinderAfterLoad(loaded, error, stillLoading, true);
        }
        // Reached on every path through the block, also when nothing was chosen or the document is
        // gone; without it the activity would not end.
        done();
    });
}

void ZLMACDocument::synchronizeUlyssesClicked(void*)
{
    if (!_bridge)
        return;
    PlatformError error;
    bool stillLoading = false;
    const bool loaded = _bridge->loadUlyssesSyncProject_isStillLoading(&error, &stillLoading);
    // The reverse of the other two load commands: the first flag is raised, and the second is
    // cleared so that this load starts as one whose settings window has not been shown.
    _syncUlyssesMayNeedSettingsWindow = true;
    _syncUlyssesHasShownSettingsWindow = false;
    showSyncBinderAfterLoad(loaded, error, stillLoading, true);
}

// ---- The other menu commands and page calls ----

void ZLMACDocument::synchronizeCloseClicked(void*)
{
    closeSyncProject();
}

void ZLMACDocument::closeSyncProject()
{
    // A project still sending its changes stays open, silently: the menu item is off then.
    if (!_bridge || !_bridge->canCloseSyncProject())
        return;
    // The project is closed first and the panel hidden after, so a refusal above leaves the panel
    // on screen.
    _bridge->closeSyncProject();
    webkitHideSyncBinder(true);
}

void ZLMACDocument::reloadSyncProject()
{
    if (!_bridge)
        return;
    PlatformError error;
    bool stillLoading = false;
    // A reload refreshes the data the page holds and does not send the statement that shows the
    // binder, unlike the load commands.
    if (_bridge->loadLastSyncProject_isStillLoading(&error, &stillLoading)) {
        updateWebKitSyncData(_bridge->syncFetchJsonTree());
        if (!_bridge->areSyncSettingsConfigured()) {
            const std::string settings = _bridge->syncFetchJsonSettings();
            if (!settings.empty())
                webkitShowSyncSettingsModal(settings);
        }
        return;
    }
    // Codes 13 and 16 leave the page as it is. A missing project, code 14, goes on to the message
    // below, as other failures do.
    if (error.code == kNoProjectSelected || error.code == kNotAProject)
        return;
    webkitUpdateSyncErrorMessage_inProgress(FailureReason(error), stillLoading);
}

void ZLMACDocument::showSyncManagerClicked(void*)
{
    if (!_bridge)
        return;
    const std::string projects = _bridge->syncFetchProjectListJson();
    // An empty string means there is no list to show, so no dialog opens.
    if (!projects.empty())
        webkitShowSyncManagerModal(projects);
}

void ZLMACDocument::updateSyncManager()
{
    if (!_bridge)
        return;
    // The same fetch as in showSyncManagerClicked, but sent to the page as an update of the
    // dialog.
    const std::string projects = _bridge->syncFetchProjectListJson();
    if (!projects.empty())
        webkitUpdateSyncManagerModal(projects);
}

void ZLMACDocument::showSyncSettingsClicked(void*)
{
    showSyncSettingsNow();
}

void ZLMACDocument::showSyncSettingsNow()
{
    if (!_bridge)
        return;
    const std::string settings = _bridge->syncFetchJsonSettings();
    // Empty settings open no dialog. The menu command, the page call and the check after a load
    // all come through here, so the rule holds for the three of them.
    if (!settings.empty())
        webkitShowSyncSettingsModal(settings);
}

void ZLMACDocument::showSyncSettings()
{
    showSyncSettingsNow();
}

void ZLMACDocument::synchronizeAllClicked(void*)
{
    if (_bridge)
        _bridge->syncUpdateAll();
}

void ZLMACDocument::showSyncStatusForItem(const std::string& itemId)
{
    if (!_bridge)
        return;
    const std::string status = _bridge->syncFetchStatusForItemId(itemId);
    // Leaving here also skips the record below: conflicts count as shown only when a status was
    // handed to the page.
    if (status.empty())
        return;
    webkitShowSyncItemStatusModal(status);
    // The user has seen the item's conflicts as they stand: a side taken later for every
    // conflict may settle them.
    _bridge->syncRecordConflictsShown(itemId);
}

// ---- The selection record ----

void ZLMACDocument::changeSyncItemSelection_isBinderView_isEventsView_status(const std::string& itemIds,
                                                                             bool isBinderView, bool isEventsView,
                                                                             const std::string& status)
{
    // These four fields describe one selection and have to change together. The events flag
    // decides whether the ids are read as event ids or item ids, and validation judges the
    // commands by the status.
    syncBinderItemIdsForContextMenu = SplitIds(itemIds);
    syncBinderIsBinderForContextMenu = isBinderView;
    syncBinderIsEventsForContextMenu = isEventsView;
    syncBinderItemStatusForContextMenu = status;
}

void ZLMACDocument::showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
    const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status,
    const std::string& centerRangeString)
{
    _showContextMenuForSyncBinder = true;
    changeSyncItemSelection_isBinderView_isEventsView_status(itemIds, isBinderView, isEventsView, status);
    // Only this call sets the range; a plain selection change leaves the previous one in place.
    // synchronizeCreateEventClicked uses it as the position for the new events.
    syncBinderRangeStringForContextMenu = centerRangeString;
}

// ---- The item actions ----

void ZLMACDocument::synchronizeShowStatusClicked(void*)
{
    // Status is shown for one item, so the first id is taken; validation turns the command off for
    // two or more.
    if (!syncBinderItemIdsForContextMenu.empty())
        showSyncStatusForItem(syncBinderItemIdsForContextMenu.front());
}

void ZLMACDocument::synchronizeSyncSelectionClicked(void*)
{
    // This call takes the ids as a list, where most of the other item actions join them with
    // commas.
    if (_bridge)
        _bridge->updateSyncItems(syncBinderItemIdsForContextMenu);
}

void ZLMACDocument::synchronizeLinkToEventClicked(void*)
{
    if (!syncBinderItemIdsForContextMenu.empty())
        webkitShowSyncLinkPopoverForItem(syncBinderItemIdsForContextMenu.front());
}

void ZLMACDocument::synchronizeCreateEventClicked(void*)
{
    if (_bridge)
        _bridge->createEventsFromSyncItems_atRangePosition_inLane(Joined(syncBinderItemIdsForContextMenu),
                                                                  syncBinderRangeStringForContextMenu, "");
}

void ZLMACDocument::synchronizeRemoveLinkClicked(void*)
{
    if (!_bridge)
        return;
    // Event ids and item ids go to different bridge calls, so the flag recorded with the selection
    // has to be checked before the ids are used.
    if (syncBinderIsEventsForContextMenu)
        _bridge->unlinkSyncEvents(Joined(syncBinderItemIdsForContextMenu));
    else
        _bridge->unlinkSyncItems(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeNewInboxItemClicked(void*)
{
    // The bridge call expects event ids, so a selection of items is left alone.
    if (_bridge && syncBinderIsEventsForContextMenu)
        _bridge->createItemsInInboxForEvents(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeIgnoreItemClicked(void*)
{
    if (!_bridge)
        return;
    if (syncBinderIsEventsForContextMenu)
        _bridge->ignoreSyncEvents(Joined(syncBinderItemIdsForContextMenu));
    else
        _bridge->ignoreSyncItems(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeIgnoreSubtreeClicked(void*)
{
    // Subtrees belong to items; a selection made in the events view is ignored here and in the
    // reverse command below.
    if (_bridge && !syncBinderIsEventsForContextMenu)
        _bridge->ignoreSyncItemSubtrees(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeUnignoreSubtreeClicked(void*)
{
    if (_bridge && !syncBinderIsEventsForContextMenu)
        _bridge->unignoreSyncItemSubtrees(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeMoveToTrashClicked(void*)
{
    if (_bridge)
        _bridge->syncMoveItemsToTrash(Joined(syncBinderItemIdsForContextMenu));
}

void ZLMACDocument::synchronizeRevealEventsClicked(void*)
{
    // Event ids can go straight to the page, so this path needs no bridge. Item ids are first
    // turned into the ids of their events.
    if (syncBinderIsEventsForContextMenu) {
        webkitSelectAndScrollToEvents(Joined(syncBinderItemIdsForContextMenu));
        return;
    }
    if (_bridge)
        webkitSelectAndScrollToEvents(Joined(_bridge->syncEventIdsForItemIds(syncBinderItemIdsForContextMenu)));
}

void ZLMACDocument::syncBinderContextMenuItemSelected(const MenuItem* sender)
{
    // The title alone picks the action, so the strings below must match the menu's titles exactly;
    // renaming a menu item means changing both. A null sender gives an empty title, which matches
    // no branch and ends in the log.
    const std::string title = sender ? sender->title : std::string();
    const std::vector<std::string>& ids = syncBinderItemIdsForContextMenu;
    if (title == "Expand All") {
        webkitExpandSyncItemInBinder(Joined(ids));
    } else if (title == "Collapse All") {
        webkitCollapseSyncItemInBinder(Joined(ids));
    } else if (title == "New Folder" || title == "New Document" || title == "Rename") {
        // A click on an empty part of the binder selects nothing: there is no row to act on.
        if (ids.empty() || !_bridge)
            return;
        // The first selected id becomes the parent of the new folder or document. Rename changes
        // nothing in the project here; it asks the page to start editing that row.
        if (title == "New Folder")
            _bridge->syncCreateNewFolderWithName_parent("New Folder", ids.front());
        else if (title == "New Document")
            _bridge->syncCreateNewItemWithName_parent("Untitled", ids.front());
        else
            webkitEditSyncItemInBinder(ids.front());
    } else if (title == "Keep project values") {
        // The two conflict choices act on the whole selection. A known title without a bridge ends
        // in its own branch, so it is not logged as unknown.
        if (_bridge)
            _bridge->chooseProjectValuesForSyncItems(Joined(ids));
    } else if (title == "Keep timeline values") {
        if (_bridge)
            _bridge->chooseTimelineValuesForSyncItems(Joined(ids));
    } else if (SystemLog* log = services().systemLog.get()) {
        log->log("ERROR: Got to end of syncBinderContextMenuClicked without finding an action for title: " + title);
    }
}
