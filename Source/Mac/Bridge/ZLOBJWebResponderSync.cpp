// The page calls of the sync panel, the to-do list and the suggestions.

#include "Bridge/ZLOBJWebResponder.h"

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"

// The leading number is unnamed here and in the handlers below, so it never picks a document: the
// call goes to whatever documentView() returns, and is dropped without an answer when that is
// empty.
void ZLOBJWebResponder::reloadSyncProjectForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->reloadSyncProject();
}

void ZLOBJWebResponder::closeSyncProjectForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->closeSyncProject();
}

void ZLOBJWebResponder::showSyncSettingsForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->showSyncSettings();
}

// The settings stay JSON text on the way through; nothing is parsed here, so empty or malformed
// text reaches the bridge as it came. Opening the settings goes to the view, a change to them to
// the bridge.
void ZLOBJWebResponder::document_updateSyncSettings(std::int32_t, const std::string& settingsJson)
{
    if (auto target = bridge())
        target->updateSyncSettings(settingsJson);
}

void ZLOBJWebResponder::syncUpdateAllForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->syncUpdateAll();
}

// The ids, the position and the lane are all strings, so the compiler accepts them in a wrong
// order: keep items, range position, lane both here and in the bridge call.
void ZLOBJWebResponder::document_createEventsFromSyncItems_atRangePosition_inLane(
    std::int32_t, const std::string& itemIds, const std::string& rangePosition, const std::string& laneId)
{
    if (auto target = bridge())
        target->createEventsFromSyncItems_atRangePosition_inLane(itemIds, rangePosition, laneId);
}

// The index is passed on as the page gave it, signed and without a range check; a negative or too
// large one is for the bridge to settle.
void ZLOBJWebResponder::document_createSyncItemsForEvents_withParent_atIndex(
    std::int32_t, const std::string& eventIds, const std::string& parentItemId, std::int32_t index)
{
    if (auto target = bridge())
        target->createSyncItemsForEvents_withParent_atIndex(eventIds, parentItemId, index);
}

void ZLOBJWebResponder::document_moveSyncItems_toParent_atIndex(
    std::int32_t, const std::string& itemIds, const std::string& parentItemId, std::int32_t index)
{
    if (auto target = bridge())
        target->moveSyncItems_toParent_atIndex(itemIds, parentItemId, index);
}

void ZLOBJWebResponder::document_linkEvent_andSyncItem(
    std::int32_t, const std::string& eventId, const std::string& itemId)
{
    if (auto target = bridge())
        target->linkEvent_andSyncItem(eventId, itemId);
}

void ZLOBJWebResponder::document_unlinkSyncItems(std::int32_t, const std::string& itemIds)
{
    if (auto target = bridge())
        target->unlinkSyncItems(itemIds);
}

void ZLOBJWebResponder::document_ignoreSyncItems(std::int32_t, const std::string& itemIds)
{
    if (auto target = bridge())
        target->ignoreSyncItems(itemIds);
}

void ZLOBJWebResponder::document_ignoreSyncItemSubtrees(std::int32_t, const std::string& itemIds)
{
    if (auto target = bridge())
        target->ignoreSyncItemSubtrees(itemIds);
}

// The bridge names this one differently: trash on the page's side is syncMoveItemsToTrash there,
// so a search for the page's name does not lead to it.
void ZLOBJWebResponder::document_trashSyncItems(std::int32_t, const std::string& itemIds)
{
    if (auto target = bridge())
        target->syncMoveItemsToTrash(itemIds);
}

// Three strings in a row whose order only the names tell: resolution, property key, item id.
void ZLOBJWebResponder::document_chooseResolution_forProperty_ofSyncItem(
    std::int32_t, const std::string& resolution, const std::string& propertyKey, const std::string& itemId)
{
    if (auto target = bridge())
        target->chooseResolution_forProperty_ofSyncItem(resolution, propertyKey, itemId);
}

void ZLOBJWebResponder::document_renameSyncItem_toName(std::int32_t, const std::string& itemId, const std::string& name)
{
    if (auto target = bridge())
        target->syncRenameItem_toName(itemId, name);
}

// The tab travels as a bare number that this layer does not interpret, so a new tab needs no
// change here.
void ZLOBJWebResponder::document_syncExpandedItemsChanged_forTab(
    std::int32_t, const std::string& itemIds, std::int32_t tab)
{
    if (auto target = bridge())
        target->syncExpandedItemsChanged_forTab(itemIds, tab);
}

void ZLOBJWebResponder::showSyncStatusForDocument_andItem(std::int32_t, const std::string& itemId)
{
    if (auto view = documentView())
        view->showSyncStatusForItem(itemId);
}

// The two flags are independent: both true or both false reach the view as well, and as
// neighbouring bools they can be swapped without a compile error.
void ZLOBJWebResponder::document_changeSyncItemSelection_isBinderView_isEventsView_status(
    std::int32_t, const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status)
{
    if (auto view = documentView())
        view->changeSyncItemSelection_isBinderView_isEventsView_status(itemIds, isBinderView, isEventsView, status);
}

// Takes the same four values as the selection call above, in the same order, plus a range that
// stays text.
void ZLOBJWebResponder::document_showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
    std::int32_t, const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status,
    const std::string& centerRangeString)
{
    if (auto view = documentView())
        view->showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
            itemIds, isBinderView, isEventsView, status, centerRangeString);
}

// The width keeps its fraction, unlike the scroll position, which goes through ZLOBJScriptTruncate
// before it reaches the bridge.
void ZLOBJWebResponder::document_setSyncBinderWidth(std::int32_t, double width)
{
    if (auto target = bridge())
        target->setSyncBinderWidth(width);
}

void ZLOBJWebResponder::document_events_removeSyncLinkForProject(
    std::int32_t, const std::string& eventIds, const std::string& projectId)
{
    if (auto target = bridge())
        target->events_removeSyncLinkForProject(eventIds, projectId);
}

void ZLOBJWebResponder::document_addTodoItem(std::int32_t, const std::string& text)
{
    if (auto target = bridge())
        target->addTodoItem(text);
}

void ZLOBJWebResponder::document_editTodoItemWithId_newText(
    std::int32_t, const std::string& todoId, const std::string& newText)
{
    if (auto target = bridge())
        target->editTodoItemWithId_newText(todoId, newText);
}

// One call serves both directions: complete set to false is forwarded just like true, not ignored.
void ZLOBJWebResponder::document_markTodoItemWithId_complete(std::int32_t, const std::string& todoId, bool complete)
{
    if (auto target = bridge())
        target->markTodoItemWithId_complete(todoId, complete);
}

void ZLOBJWebResponder::document_deleteTodoItemsWithIds(std::int32_t, const std::string& todoIds)
{
    if (auto target = bridge())
        target->deleteTodoItemsWithIds(todoIds);
}

// As with moved sync items, the index goes on unaltered, so whether it counts before or after the
// item is taken out is decided by the bridge.
void ZLOBJWebResponder::document_moveTodoItem_toIndex(std::int32_t, const std::string& todoId, std::int32_t index)
{
    if (auto target = bridge())
        target->moveTodoItem_toIndex(todoId, index);
}

void ZLOBJWebResponder::document_markSuggestionsWithIds(std::int32_t, const std::string& suggestionIds)
{
    if (auto target = bridge())
        target->markSuggestionsWithIds(suggestionIds);
}

void ZLOBJWebResponder::document_deleteSuggestionsWithIds(std::int32_t, const std::string& suggestionIds)
{
    if (auto target = bridge())
        target->deleteSuggestionsWithIds(suggestionIds);
}
