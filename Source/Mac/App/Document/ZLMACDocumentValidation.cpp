/*
 * Decides which commands are enabled and routes the window's own commands to their methods.
 * validateUserInterfaceItem goes from broad conditions to narrow ones: timeline present,
 * read-only, dialog open, selection, sync state, view mode. The first refusal ends it, and what
 * passes is left to the base class. Editing commands are offered to the native target first and
 * then to the timeline, in validation and in action alike. Dispatch does not validate, so the
 * editing actions check again before they touch the bridge. The dialog callbacks at the end set
 * the flag these checks read.
 */
#include "App/Document/ZLMACDocument.h"

#include <functional>
#include <set>
#include <string>
#include <unordered_map>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/Toolbar.h"

namespace {

using Group = std::set<std::string>;

// These need a timeline and wait for an open dialog, but a read-only document does not turn them
// off.
const Group kFileCommands{"saveDocument:",     "saveDocumentAs:", "saveDocumentTo:", "saveDocumentToPDF:",
                          "duplicateDocument:", "renameDocument:", "moveDocument:",   "runPageLayout:",
                          "printDocument:"};
const Group kAddCommands{"addEventClick:", "addEntityClick:"};
const Group kLaneCommands{"laneToolbarItemClick:"};
// Kept apart from the inspector command below because a read-only document turns these off and
// leaves the inspector on.
const Group kPanelCommands{"deleteClick:", "editTemplateClick:", "filterToolbarItemClick:",
                           "notificationsToolbarItemClick:", "displayToolbarItemClick:"};
const Group kInspectorCommand{"inspectorToolbarItemClick:"};
// Still allowed in a read-only document. Five of them act on the selected event and are refused
// further on when nothing is selected.
const Group kViewCommands{"collapseAllLanes:",          "expandAllLanes:",
                          "revealInTimeline:",          "selectPreviousEvent:",
                          "selectNextEvent:",           "selectAllBefore:",
                          "selectAllAfter:",            "hideDetailsForSelectedEvent:",
                          "showDetailsForSelectedEvent:", "hideDetailsForAllEvents:",
                          "expandParentEvent:",         "collapseParentEvent:"};
const Group kImportExport{"importClicked:", "attachLocalExternalLinks:", "downloadRemoteLinkedImages:",
                          "importLocalImageLinks:", "exportToImage:", "exportToWeb:", "exportToCsv:"};
const Group kProjectCommands{"synchronizeLatestClicked:", "synchronizeOpenClicked:", "synchronizeUlyssesClicked:",
                             "synchronizeCloseClicked:",  "showSyncManagerClicked:", "showSyncSettingsClicked:",
                             "synchronizeAllClicked:"};
// The eleven item commands; the group adds the binder's own menu action.
const Group kSyncItemCommandsProper{"synchronizeSyncSelectionClicked:", "synchronizeShowStatusClicked:",
                                    "synchronizeLinkToEventClicked:",   "synchronizeCreateEventClicked:",
                                    "synchronizeRemoveLinkClicked:",    "synchronizeNewInboxItemClicked:",
                                    "synchronizeIgnoreItemClicked:",    "synchronizeIgnoreSubtreeClicked:",
                                    "synchronizeUnignoreSubtreeClicked:", "synchronizeMoveToTrashClicked:",
                                    "synchronizeRevealEventsClicked:"};
const Group kEventCommands{"makeEventsConsecutive:", "makeEventsDependent:", "removeEventDependencies:",
                           "embedEventsInNewParent:", "moveEventsByDurationMenuItemClicked:", "duplicate:"};
const Group kBookmarkCommands{"addBookmarkClicked:", "sortBookmarksByDate:", "sortBookmarksByName:"};
const Group kEntityCommands{"sortEntitiesByAge:",       "sortEntitiesByName:", "sortEntitiesByFirstAppearance:",
                            "sortEntitiesByFrequency:", "sortEntitiesClick:",  "tagManagerClick:",
                            "manageEntitiesClick:"};
const Group kFindCommands{"activateSearchField:", "find:", "findButtonSetClick:", "findNext:", "findPrevious:",
                          "findAndReplace:"};
const Group kZoomCommands{"zoomSliderChanged:", "zoomIn:", "zoomOut:", "zoomToFit:"};
const Group kModeCommands{"viewModeButtonSetClick:", "switchToRelationshipView:", "switchToTimelineView:"};
// Need a timeline, yet stay available while a dialog is open.
const Group kTipsCommands{"showGettingStartedTips:", "showSyncingTips:"};
// Left out of the general dialog check, but validateCustomUndo and validateCustomRedo test the
// dialog flag themselves, so both are still refused then.
const Group kUndoCommands{"undoBypass:", "redoBypass:"};

// The statuses for which syncing the selection and revealing events from the item side are
// allowed. Removing a link accepts these and the two deleted statuses.
const std::set<std::string> kLinkedStatuses{"syncStatusChangedEvent", "syncStatusChangedItem", "syncStatusChangedBoth",
                                            "syncStatusUnchanged"};

bool In(const Group& group, const std::string& action)
{
    return group.count(action) > 0;
}

// The binder's menu action is counted here for the timeline, read-only and open-project checks.
// The selection checks use the narrower group, so Expand All stays possible with no row selected.
bool IsSyncItemCommand(const std::string& action)
{
    return In(kSyncItemCommandsProper, action) || action == "syncBinderContextMenuItemSelected:";
}

// The window's own commands, each sent by a menu item as its sender.
using Action = void (ZLMACDocument::*)(void*);
// Maps an action name to the method that performs it. The map is built on first use and shared by
// all documents; a new window command needs an entry here to be both reported and dispatched.
const std::unordered_map<std::string, Action>& WindowActions()
{
    static const std::unordered_map<std::string, Action> actions{
        {"undoBypass:", &ZLMACDocument::undoBypass},
        {"redoBypass:", &ZLMACDocument::redoBypass},
        {"cutBypass:", &ZLMACDocument::cutBypass},
        {"copyBypass:", &ZLMACDocument::copyBypass},
        {"pasteBypass:", &ZLMACDocument::pasteBypass},
        {"selectAllBypass:", &ZLMACDocument::selectAllBypass},
        {"importClicked:", &ZLMACDocument::importClicked},
        {"attachLocalExternalLinks:", &ZLMACDocument::attachLocalExternalLinks},
        {"importLocalImageLinks:", &ZLMACDocument::importLocalImageLinks},
        {"downloadRemoteLinkedImages:", &ZLMACDocument::downloadRemoteLinkedImages},
        {"exportToWeb:", &ZLMACDocument::exportToWeb},
        {"exportToCsv:", &ZLMACDocument::exportToCsv},
        {"exportToImage:", &ZLMACDocument::exportToImage},
        {"exportImageToggleAllEvents:", &ZLMACDocument::exportImageToggleAllEvents},
        {"exportImageToggleCurrentWindow:", &ZLMACDocument::exportImageToggleCurrentWindow},
        {"exportImageToggleSpecifyRange:", &ZLMACDocument::exportImageToggleSpecifyRange},
        {"exportImageStartRangeChanged:", &ZLMACDocument::exportImageStartRangeChanged},
        {"exportImageEndRangeChanged:", &ZLMACDocument::exportImageEndRangeChanged},
        {"printDocument:", &ZLMACDocument::printDocument},
        {"saveFilterMenuAction:", &ZLMACDocument::saveFilterMenuAction},
        {"loadFilter:", &ZLMACDocument::loadFilter},
        {"removeFilter:", &ZLMACDocument::removeFilter},
        {"editTemplateClick:", &ZLMACDocument::editTemplateClick},
    };
    return actions;
}

}

// ---- Actions ----

bool ZLMACDocument::respondsToSelector(const std::string& action) const
{
    // Looks in the same three places as performSelector_withObject below: the table, the view
    // commands, then the base class. The two have to stay in step, or a command would be reported
    // that cannot be performed.
    return WindowActions().count(action) > 0 || respondsToViewCommand(action) ||
           PlatformDocument::respondsToSelector(action);
}

bool ZLMACDocument::performSelector_withObject(const std::string& action, void* sender)
{
    const auto found = WindowActions().find(action);
    if (found == WindowActions().end())
        return performViewCommand(action, sender) || PlatformDocument::performSelector_withObject(action, sender);
    (this->*found->second)(sender);
    // True means that the command was delivered. The method may still have done nothing, as
    // undoBypass does when there is nothing to undo.
    return true;
}

// ---- Validation ----

std::optional<bool> ZLMACDocument::validateUserInterfaceItem(ValidatedUserInterfaceItem& item)
{
    const bool readOnly = documentIsReadOnly();
    const std::string action = item.itemAction();
    // The pull-down has an empty action, so it is recognised by its address. The pointer is tested
    // first because it may not be set yet.
    const bool isAddItem = In(kAddCommands, action) || (_addEntityToolbarItem && &item == _addEntityToolbarItem);
    const bool isLaneItem = In(kLaneCommands, action) || (_laneToolbarItem && &item == _laneToolbarItem);

    // The titles never name the step to be undone.
    if (auto* menuItem = dynamic_cast<MenuItem*>(&item)) {
        if (action == "undoBypass:")
            menuItem->title = "Undo";
        else if (action == "redoBypass:")
            menuItem->title = "Redo";
    }

    // The four editing commands are answered before the timeline checks, because a native text
    // field may accept them with no timeline open or in a read-only document.
    if (action == "cutBypass:")
        return validateCut();
    if (action == "copyBypass:")
        return validateCopy();
    if (action == "pasteBypass:")
        return validatePaste();
    if (action == "selectAllBypass:")
        return validateSelectAll();

    // Gathers the commands that make no sense without a timeline. An action outside these groups
    // passes the bridge and dialog checks and is left to the later ones and the base class.
    const bool timelineCommand = In(kFileCommands, action) || isAddItem || isLaneItem || In(kPanelCommands, action)
                                 || In(kInspectorCommand, action) || In(kViewCommands, action)
                                 || In(kImportExport, action) || In(kProjectCommands, action)
                                 || IsSyncItemCommand(action) || In(kEventCommands, action)
                                 || In(kBookmarkCommands, action) || In(kEntityCommands, action)
                                 || In(kFindCommands, action) || In(kZoomCommands, action)
                                 || In(kModeCommands, action) || In(kTipsCommands, action)
                                 || In(kUndoCommands, action);
    if (!_bridge && timelineCommand)
        return false;

    // File, lane, inspector, view, zoom, mode and tips commands are absent from this list and so
    // remain available in a read-only document. Exports share a group with the imports and go off
    // with them.
    if (readOnly
        && (isAddItem || In(kPanelCommands, action) || In(kImportExport, action) || In(kProjectCommands, action)
            || IsSyncItemCommand(action) || In(kEventCommands, action) || In(kBookmarkCommands, action)
            || In(kEntityCommands, action) || In(kFindCommands, action) || In(kUndoCommands, action)))
        return false;

    // Without a bridge these take neutral values, so the checks below can use them with no further
    // null test.
    const int selectedCount = _bridge ? _bridge->getSelectedEventCount() : 0;
    const std::string entityLaneId = _bridge ? _bridge->entityLaneId() : std::string();
    const bool syncOpen = _bridge && _bridge->isSyncProjectOpen();

    if (_modalIsOpen && timelineCommand && !In(kTipsCommands, action) && !In(kUndoCommands, action))
        return false;

    // With nothing selected, commands that act on events are refused, the whole event group
    // included.
    if (selectedCount == 0
        && (action == "deleteClick:" || action == "revealInTimeline:" || action == "hideDetailsForSelectedEvent:"
            || action == "showDetailsForSelectedEvent:" || action == "expandParentEvent:"
            || action == "collapseParentEvent:" || In(kEventCommands, action)))
        return false;
    // Making events consecutive or dependent takes at least two: a count of 0 is refused above, 1
    // here, and 2 passes.
    if (selectedCount == 1 && (action == "makeEventsConsecutive:" || action == "makeEventsDependent:"))
        return false;

    // The sorting commands need an entity lane. The tag manager and entity manager are in the same
    // group but are not refused here.
    if (entityLaneId.empty()
        && (action == "sortEntitiesClick:" || action == "sortEntitiesByName:" || action == "sortEntitiesByAge:"
            || action == "sortEntitiesByFirstAppearance:" || action == "sortEntitiesByFrequency:"))
        return false;

    if (syncOpen) {
        const std::vector<std::string>& ids = syncBinderItemIdsForContextMenu;
        const std::string& status = syncBinderItemStatusForContextMenu;
        // One project at a time: the three load commands are off until the open project has been
        // closed.
        if (action == "synchronizeLatestClicked:" || action == "synchronizeUlyssesClicked:"
            || action == "synchronizeOpenClicked:")
            return false;
        // The item commands work on the recorded selection, so an empty one turns them all off.
        if (ids.empty() && In(kSyncItemCommandsProper, action))
            return false;
        // Both commands use just the first id, so they are refused when the selection holds more
        // than one.
        if (ids.size() >= 2
            && (action == "synchronizeLinkToEventClicked:" || action == "synchronizeShowStatusClicked:"))
            return false;
        // Special items in the selection rule out the item commands, except ignoring a subtree and
        // undoing that.
        if (In(kSyncItemCommandsProper, action) && action != "synchronizeIgnoreSubtreeClicked:"
            && action != "synchronizeUnignoreSubtreeClicked:" && _bridge->syncItemIdsIncludesSpecialItems(ids))
            return false;
        if (action == "synchronizeSyncSelectionClicked:" && !kLinkedStatuses.count(status))
            return false;
        // A link whose event or item has been deleted can still be removed. With
        // syncStatusItemDeleted, for example, syncing the selection is refused above, while this
        // check lets the removal through.
        if (action == "synchronizeRemoveLinkClicked:" && !kLinkedStatuses.count(status)
            && status != "syncStatusEventDeleted" && status != "syncStatusItemDeleted")
            return false;
        // In the events view the ids are already event ids, so no linked status is needed to find
        // the events.
        if (action == "synchronizeRevealEventsClicked:" && !syncBinderIsEventsForContextMenu
            && !kLinkedStatuses.count(status))
            return false;
        // Linking, creating an event and the two subtree commands are for items that are new or
        // ignored.
        if ((action == "synchronizeLinkToEventClicked:" || action == "synchronizeCreateEventClicked:"
             || action == "synchronizeIgnoreSubtreeClicked:" || action == "synchronizeUnignoreSubtreeClicked:")
            && status != "syncStatusNewItem" && status != "syncStatusIgnored")
            return false;
        // Also accepts a new event, since single entries can be ignored from either view.
        if (action == "synchronizeIgnoreItemClicked:" && status != "syncStatusNewItem"
            && status != "syncStatusNewEvent" && status != "syncStatusIgnored")
            return false;
        // Decided outright by the view: both commands take item ids, so they are on for items and
        // off for events. Neither the checks below nor the base class is asked.
        if (action == "synchronizeMoveToTrashClicked:" || action == "synchronizeShowStatusClicked:")
            return !syncBinderIsEventsForContextMenu;
        // Matches synchronizeNewInboxItemClicked, which does nothing for a selection of items. The
        // event must be new or have lost its item.
        if (action == "synchronizeNewInboxItemClicked:"
            && (!syncBinderIsEventsForContextMenu
                || (status != "syncStatusNewEvent" && status != "syncStatusItemDeleted")))
            return false;
        // The same question closeSyncProject asks, so the menu item is off exactly when the bridge
        // would refuse the close.
        if (action == "synchronizeCloseClicked:")
            return _bridge->canCloseSyncProject();
    } else if (action == "synchronizeCloseClicked:" || action == "showSyncSettingsClicked:"
               || action == "synchronizeAllClicked:" || IsSyncItemCommand(action)) {
        // With no project open there is nothing to close, set up or sync. The load commands and
        // the sync manager are not in this list and stay available.
        return false;
    }

    // The relationship view has no zoom; "zoom:" is named separately because the zoom group does
    // not contain it.
    if (_bridge && _bridge->isRelationshipViewMode()
        && (action == "zoom:" || In(kZoomCommands, action)))
        return false;

    // Stepping between matches needs a search text; the other find commands do not.
    if (searchString().empty() && (action == "findNext:" || action == "findPrevious:"))
        return false;

    // Undo and redo get their final answer from the same tests the actions use, so an enabled item
    // and a working command agree.
    if (action == "undoBypass:")
        return validateCustomUndo();
    if (action == "redoBypass:")
        return validateCustomRedo();

    // The notifications view needs a toolkit that can show it.
    if (action == "notificationsToolbarItemClick:" && static_cast<long>(_appKitVersionNumber) < 1404)
        return false;

    // No opinion from the base class counts as enabled, so an action that none of the checks above
    // refuses stays available.
    return PlatformDocument::validateUserInterfaceItem(item).value_or(true);
}

// ---- Edit commands ----

bool ZLMACDocument::validateResponder_forAction(Responder* responder, const std::string& action)
{
    return ResponderValidatesAction(responder, action);
}

bool ZLMACDocument::validateFirstResponderForAction(const std::string& action)
{
    PlatformApplication* application = services().application.get();
    // Without an application the target is null, and that null is handed on to the responder check
    // like any other result.
    Responder* target = application ? application->targetForAction_to_from(action, nullptr, nullptr) : nullptr;
    return validateResponder_forAction(target, action);
}

bool ZLMACDocument::pageFormInputHasFocus()
{
    // The page answers as text, so the result is compared with "true". A page that is not ready
    // counts as having no focused input, and no statement is sent to it.
    return pageIsReady() && evaluate("window.mainApp.formInputHasFocus();") == "true";
}

bool ZLMACDocument::validateCut()
{
    // Enabled when either side can take the command. The native side is asked first, the order
    // cutBypass follows when it acts; copy and paste work the same way.
    return validateFirstResponderForAction("cut:") || validateCustomCut();
}

bool ZLMACDocument::validateCopy()
{
    return validateFirstResponderForAction("copy:") || validateCustomCopy();
}

bool ZLMACDocument::validatePaste()
{
    return validateFirstResponderForAction("paste:") || validateCustomPaste();
}

bool ZLMACDocument::validateSelectAll()
{
    PlatformApplication* application = services().application.get();
    Responder* target = application ? application->targetForAction_to_from("selectAll:", nullptr, nullptr) : nullptr;
    // The welcome page never selects all.
    if (target && target == static_cast<Responder*>(webView()) && !_bridge)
        return false;
    // The target looked up above is used again here, so the welcome page test and this check judge
    // the same responder.
    return validateResponder_forAction(target, "selectAll:") || validateCustomSelectAll();
}

bool ZLMACDocument::validateCustomUndo()
{
    // While the user types in a page input or the search field, the timeline's own undo is off.
    // The bridge is tested before canUndo is called on it, and the order of the operands keeps
    // that so.
    return !pageFormInputHasFocus() && !searchFieldHasFocus() && _bridge && !documentIsReadOnly()
           && !_modalIsOpen && _bridge->canUndo();
}

bool ZLMACDocument::validateCustomRedo()
{
    return !pageFormInputHasFocus() && !searchFieldHasFocus() && _bridge && !documentIsReadOnly()
           && !_modalIsOpen && _bridge->canRedo();
}

bool ZLMACDocument::validateCustomCut()
{
    // Cutting changes the timeline, so beyond what copying requires the document must be writable.
    return _bridge && !documentIsReadOnly() && _bridge->getSelectedEventCount() > 0 && !_modalIsOpen;
}

bool ZLMACDocument::validateCustomCopy()
{
    // Copying changes nothing, so a read-only timeline may copy.
    return _bridge && _bridge->getSelectedEventCount() > 0 && !_modalIsOpen;
}

bool ZLMACDocument::validateCustomPaste()
{
    // No selection is needed; the bridge decides whether there is something to paste.
    return _bridge && !documentIsReadOnly() && !_modalIsOpen && _bridge->canPaste();
}

bool ZLMACDocument::validateCustomSelectAll()
{
    // Selecting changes no data and needs no earlier selection, so a read-only timeline allows it.
    return _bridge && !_modalIsOpen;
}

void ZLMACDocument::undoBypass(void*)
{
    // Checked again because performSelector_withObject calls this without validating. The check
    // also guarantees a bridge for the next line.
    if (!documentIsReadOnly() && validateCustomUndo())
        _bridge->undo();
}

void ZLMACDocument::redoBypass(void*)
{
    if (!documentIsReadOnly() && validateCustomRedo())
        _bridge->redo();
}

namespace {

// Offers the command to the native editing that would receive it; true when it took it.
bool SendToNativeTarget(PlatformApplication* application, const std::string& action, void* sender)
{
    Responder* target = application ? application->targetForAction_to_from(action, nullptr, sender) : nullptr;
    // A target that exists but does not validate the action is passed over, so the caller goes on
    // to the timeline.
    if (!target || !ZLMACDocument::validateResponder_forAction(target, action))
        return false;
    // The target's own answer is returned: false means that it did not take the command, and the
    // timeline gets its turn.
    return target->performSelector_withObject(action, sender);
}

}

void ZLMACDocument::cutBypass(void* sender)
{
    if (SendToNativeTarget(services().application.get(), "cut:", sender))
        return;
    // Reached only when no native target took the command. The check includes the bridge, so the
    // call below cannot meet a null one.
    if (validateCustomCut())
        _bridge->cutSelection();
}

void ZLMACDocument::copyBypass(void* sender)
{
    if (SendToNativeTarget(services().application.get(), "copy:", sender))
        return;
    // Asks for less than cutting does: this still copies the selected events when the document is
    // read-only.
    if (validateCustomCopy())
        _bridge->copySelection();
}

void ZLMACDocument::pasteBypass(void* sender)
{
    if (SendToNativeTarget(services().application.get(), "paste:", sender))
        return;
    // The custom check is repeated because validatePaste may have enabled the command for a native
    // target alone.
    if (validateCustomPaste())
        _bridge->paste();
}

void ZLMACDocument::selectAllBypass(void* sender)
{
    // Unlike cut, copy and paste, this asks for the focus first. The native target gets the
    // command only while a field is being edited; otherwise the page's own selectAll handles it.
    const bool fieldHasFocus = pageFormInputHasFocus() || searchFieldHasFocus();
    if (fieldHasFocus && SendToNativeTarget(services().application.get(), "selectAll:", sender))
        return;
    if (validateSelectAll() && pageIsReady())
        evaluate("window.mainApp.selectAll();");
}

// ---- The page's modal dialogs ----

void ZLMACDocument::modalOpened()
{
    // While it is set the timeline's commands wait for the dialog (the validation reads it),
    // and trackpad gestures stay away from the timeline behind it.
    _modalIsOpen = true;
    // Comes after the flag is set, because validation reads the flag; the other order would leave
    // the buttons in their old state.
    _toolbar->validateVisibleItems();
    // The gesture view may be absent, and then there is nothing to switch off.
    if (_gestureWebView)
        _gestureWebView->setSendJavascriptGestures(false);
}

void ZLMACDocument::lastModalClosed()
{
    // The flag is a single boolean and not a count, so this must be called when the last dialog
    // closes, not after each one; otherwise commands would return while another dialog is still
    // open.
    _modalIsOpen = false;
    _toolbar->validateVisibleItems();
    if (_gestureWebView)
        _gestureWebView->setSendJavascriptGestures(true);
}
