/*
 * Builds the right-click menus of a document window and its saved-filter menu. The item lists are
 * built up front by buildContextMenuItems; a click then only picks among them, so that method has
 * to run before the first menu is asked for. A flag raised beforehand decides whether the click
 * gets the timeline list or one put together from the sync state: the ids, the status and whether
 * the click was on events or the binder. The filter menu is instead built anew on every call, from
 * the names the bridge holds at that moment, and its items lead back to the load and remove
 * handlers.
 */
#include "App/Document/ZLMACDocument.h"

#include <initializer_list>
#include <utility>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Platform/Shell/Menu.h"

namespace {

// Holds bare pointers and owns no text. The specs here point at string literals, which live as
// long as the program, so they can be copied freely between lists.
struct ItemSpec {
    const char* title;
    const char* action;
};

// A null title stands for a separator.
constexpr ItemSpec kSeparator{nullptr, nullptr};

// Turns specs into menu items in the order given, with one target for the whole list; separators
// get no target. Only the title is tested for null, so a spec with a title needs an action as
// well.
ZLMACDocument::MenuItems MakeItems(std::initializer_list<ItemSpec> specs, void* target)
{
    ZLMACDocument::MenuItems items;
    for (const ItemSpec& spec : specs) {
        if (!spec.title) {
            items.push_back(MenuItem::separatorItem());
            continue;
        }
        auto item = std::make_shared<MenuItem>(spec.title, spec.action, "");
        item->target = target;
        items.push_back(std::move(item));
    }
    return items;
}

// Copies the shared pointers, not the items behind them. A menu put together this way shares its
// items with the stored lists, so changing an item's title or state in one menu would show in
// every later one.
void Append(ZLMACDocument::MenuItems& menu, const ZLMACDocument::MenuItems& items)
{
    menu.insert(menu.end(), items.begin(), items.end());
}

// Compares the text, not the pointers, because the left side is a std::string. The match is exact,
// and an empty status matches none of the names passed in this file.
bool IsOneOf(const std::string& status, std::initializer_list<const char*> statuses)
{
    for (const char* candidate : statuses) {
        if (status == candidate)
            return true;
    }
    return false;
}

}

// Assigns each list whole instead of adding to it, so a second call replaces the items and leaves
// no duplicates.
void ZLMACDocument::buildContextMenuItems()
{
    // The timeline's items travel the responder chain, so a focused text field can take Cut,
    // Copy and Paste; the sync items go to the window itself.
    _defaultContextMenuItems = MakeItems({{"Cut", "cutBypass:"},
                                          {"Copy", "copyBypass:"},
                                          {"Paste", "pasteBypass:"},
                                          kSeparator,
                                          {"Show Event Details", "showDetailsForSelectedEvent:"},
                                          {"Hide Event Details", "hideDetailsForSelectedEvent:"},
                                          kSeparator,
                                          {"Expand Parent Event", "expandParentEvent:"},
                                          {"Collapse Parent Event", "collapseParentEvent:"},
                                          kSeparator,
                                          {"Make Events Consecutive", "makeEventsConsecutive:"},
                                          {"Make Events Dependent", "makeEventsDependent:"},
                                          {"Remove Event Dependencies", "removeEventDependencies:"},
                                          {"Embed in New Parent", "embedEventsInNewParent:"}},
                                         nullptr);
    // The target travels as a void pointer, which may only be cast back to the type it was made
    // from. Converting to Responder first fixes that type; passing the bare document pointer could
    // give a different address if Responder is not its first base.
    void* self = static_cast<Responder*>(this);
    const ItemSpec status{"Show Item Status", "synchronizeShowStatusClicked:"};
    const ItemSpec createEvent{"Create Event", "synchronizeCreateEventClicked:"};
    const ItemSpec ignore{"Ignore", "synchronizeIgnoreItemClicked:"};
    const ItemSpec ignoreSubtree{"Ignore Entire Subtree", "synchronizeIgnoreSubtreeClicked:"};
    const ItemSpec unignoreSubtree{"Unignore Subtree", "synchronizeUnignoreSubtreeClicked:"};
    const ItemSpec syncSelection{"Sync Selection", "synchronizeSyncSelectionClicked:"};
    const ItemSpec removeLink{"Remove Link", "synchronizeRemoveLinkClicked:"};
    const ItemSpec newInbox{"Create new document in Inbox", "synchronizeNewInboxItemClicked:"};
    const ItemSpec moveToTrash{"Move to Trash", "synchronizeMoveToTrashClicked:"};
    // The specs that use syncBinderContextMenuItemSelected: share action and target, and differ in
    // their title alone. Whatever handles that action has just the title to tell Expand All from
    // New Folder, so a title can't be reworded here on its own.
    const ItemSpec expandAll{"Expand All", "syncBinderContextMenuItemSelected:"};
    const ItemSpec collapseAll{"Collapse All", "syncBinderContextMenuItemSelected:"};
    const ItemSpec newFolder{"New Folder", "syncBinderContextMenuItemSelected:"};
    const ItemSpec newDocument{"New Document", "syncBinderContextMenuItemSelected:"};

    _syncBinderNewItemMenuItems = MakeItems({status,
                                             {"Link to Event...", "synchronizeLinkToEventClicked:"},
                                             createEvent,
                                             ignore,
                                             ignoreSubtree,
                                             unignoreSubtree},
                                            self);
    _syncBinderLinkedItemMenuItems = MakeItems(
        {status, {"Reveal Event in Timeline", "synchronizeRevealEventsClicked:"}, syncSelection, removeLink}, self);
    _syncBinderDeletedItemMenuItems = MakeItems({status, removeLink}, self);
    _syncBinderAllItemMenuItems = MakeItems({expandAll,
                                             collapseAll,
                                             kSeparator,
                                             newFolder,
                                             newDocument,
                                             {"Rename", "syncBinderContextMenuItemSelected:"},
                                             moveToTrash},
                                            self);
    // The lists for several new or linked items leave out Show Item Status, and for new items Link
    // to Event as well; the remaining entries match the single-item lists, apart from the plural
    // in Reveal Events.
    _syncBinderManyNewItemsMenuItems = MakeItems({createEvent, ignore, ignoreSubtree, unignoreSubtree}, self);
    _syncBinderManyLinkedItemsMenuItems = MakeItems(
        {{"Reveal Events in Timeline", "synchronizeRevealEventsClicked:"}, syncSelection, removeLink}, self);
    _syncBinderManyDeletedItemsMenuItems = MakeItems({removeLink, newInbox}, self);
    _syncBinderManyAllItemsMenuItems = MakeItems({moveToTrash}, self);
    _syncBinderSpecialItemMenuItems = MakeItems(
        {ignoreSubtree, unignoreSubtree, kSeparator, expandAll, collapseAll, kSeparator, newFolder, newDocument}, self);
    _syncBinderManySpecialItemsMenuItems = MakeItems({ignoreSubtree, unignoreSubtree}, self);
    _syncBinderConflictItemMenuItems = MakeItems({status,
                                                  {"Keep project values", "syncBinderContextMenuItemSelected:"},
                                                  {"Keep timeline values", "syncBinderContextMenuItemSelected:"}},
                                                 self);
    _syncBinderManyNewEventsMenuItems = MakeItems({newInbox, ignore}, self);
    _syncBinderNewEventMenuItems = MakeItems({newInbox, ignore}, self);
    _syncBinderManyDeletedEventsMenuItems = MakeItems({removeLink, ignore}, self);
    _syncBinderDeletedEventMenuItems = MakeItems({removeLink, ignore}, self);
    _syncBinderAllEventsMenuItems = MakeItems({{"Reveal in Timeline", "synchronizeRevealEventsClicked:"}}, self);
}

// The element and the view's default items are ignored; the choice rests on the two flags alone.
// With both raised, the first call returns the sync menu, the second the timeline menu and a third
// an empty one.
ZLMACDocument::MenuItems ZLMACDocument::webView_contextMenuItemsForElement_defaultMenuItems(
    WebView*, const std::map<std::string, std::string>&, const MenuItems&)
{
    // Each flag serves one click; the sync flag is taken first and the default one waits.
    if (_showContextMenuForSyncBinder) {
        _showContextMenuForSyncBinder = false;
        return syncContextMenuItems();
    }
    if (_showDefaultContextMenu) {
        _showDefaultContextMenu = false;
        return _defaultContextMenuItems;
    }
    // A click the page did not announce gets no menu, never the view's own items.
    return {};
}

// Works from the state left for the last click and tries the cases in order: special items, then
// events, then binder or linked items by status. The first two return at once, so their menus
// never mix with the entries further down.
ZLMACDocument::MenuItems ZLMACDocument::syncContextMenuItems()
{
    MenuItems menu;
    const std::vector<std::string>& ids = syncBinderItemIdsForContextMenu;
    // An empty id list counts as single: zero or one id gives the single lists, two or more the
    // lists for many.
    const bool single = ids.size() < 2;
    const std::string& status = syncBinderItemStatusForContextMenu;

    // Without a bridge the question can't be asked, and the selection is treated as an ordinary
    // one. When the answer is yes, status and the other flags play no part.
    if (_bridge && _bridge->syncItemIdsIncludesSpecialItems(ids)) {
        Append(menu, single ? _syncBinderSpecialItemMenuItems : _syncBinderManySpecialItemsMenuItems);
        return menu;
    }

    if (syncBinderIsEventsForContextMenu) {
        if (status == "syncStatusItemDeleted")
            Append(menu, single ? _syncBinderDeletedEventMenuItems : _syncBinderManyDeletedEventsMenuItems);
        else if (status == "syncStatusNewEvent")
            Append(menu, single ? _syncBinderNewEventMenuItems : _syncBinderManyNewEventsMenuItems);
        // A status other than the two above adds nothing, and the menu then holds just the reveal
        // entry with no separator on top. For two new events it reads: new document in Inbox,
        // Ignore, separator, Reveal in Timeline.
        if (!menu.empty())
            menu.push_back(MenuItem::separatorItem());
        Append(menu, _syncBinderAllEventsMenuItems);
        return menu;
    }

    if (status == "syncStatusConflict") {
        Append(menu, _syncBinderConflictItemMenuItems);
        menu.push_back(MenuItem::separatorItem());
    }
    // Ignored items share the list of new ones, which offers both Ignore and Unignore Subtree.
    if (IsOneOf(status, {"syncStatusNewItem", "syncStatusIgnored"}))
        Append(menu, single ? _syncBinderNewItemMenuItems : _syncBinderManyNewItemsMenuItems);
    else if (IsOneOf(status, {"syncStatusChangedEvent", "syncStatusChangedItem", "syncStatusChangedBoth",
                              "syncStatusUnchanged"}))
        Append(menu, single ? _syncBinderLinkedItemMenuItems : _syncBinderManyLinkedItemsMenuItems);
    else if (status == "syncStatusItemDeleted" && single)
        Append(menu, _syncBinderDeletedItemMenuItems);
    else if (status == "syncStatusEventDeleted")
        Append(menu, single ? _syncBinderDeletedItemMenuItems : _syncBinderManyDeletedItemsMenuItems);

    // The general binder entries come after those for the status. One unchanged item gives four
    // linked entries, a separator and the seven general ones, twelve in all; two such items give
    // three, a separator and Move to Trash, five in all.
    if (syncBinderIsBinderForContextMenu) {
        if (!menu.empty())
            menu.push_back(MenuItem::separatorItem());
        Append(menu, single ? _syncBinderAllItemMenuItems : _syncBinderManyAllItemsMenuItems);
    }
    return menu;
}

void ZLMACDocument::showDefaultContextMenu(std::int32_t)
{
    // Whatever kind the page names, the timeline's own menu is the one it shows.
    _showDefaultContextMenu = true;
}

// ---- The saved-filter menu ----

void ZLMACDocument::showManageFiltersMenu()
{
    // Read once, so both submenus show the same names in the same order. Without a bridge the list
    // is empty, which disables Load and Delete as well as Save.
    const std::vector<std::string> names = _bridge ? _bridge->savedFilterNames()
                                                   : std::vector<std::string>();
    auto menu = std::make_shared<Menu>("Manage Filters");
    auto save = std::make_shared<MenuItem>("Save...", "", "");
    // An item without an action shows disabled: a filter without conditions has nothing to save.
    if (_bridge && _bridge->filterItemCount() > 0) {
        save->action = "saveFilterMenuAction:";
        save->target = static_cast<Responder*>(this);
    } else {
        save->enabled = false;
    }
    auto load = std::make_shared<MenuItem>("Load", "", "");
    load->submenu = std::make_shared<Menu>("Load");
    auto remove = std::make_shared<MenuItem>("Delete", "", "");
    remove->submenu = std::make_shared<Menu>("Delete");
    load->enabled = remove->enabled = !names.empty();
    for (const std::string& name : names) {
        // The title is the filter's name and the only thing that carries it to loadFilter and
        // removeFilter. Decorating or shortening it here would make them pass the wrong name to
        // the bridge.
        auto loadItem = std::make_shared<MenuItem>(name, "loadFilter:", "");
        loadItem->target = static_cast<Responder*>(this);
        load->submenu->addItem(std::move(loadItem));
        auto removeItem = std::make_shared<MenuItem>(name, "removeFilter:", "");
        removeItem->target = static_cast<Responder*>(this);
        remove->submenu->addItem(std::move(removeItem));
    }
    menu->addItem(save);
    menu->addItem(load);
    menu->addItem(MenuItem::separatorItem());
    menu->addItem(remove);
    // The page is asked where its button is so the menu could hang below it; this platform
    // has no menu that pops up at a point, so the menu is kept and nothing is shown.
    if (pageIsReady())
        evaluate("window.mainApp.getBoundsForManageFilterButton();");
    _manageFiltersMenu = std::move(menu);
}

// Saves nothing itself: it asks the page to open its dialog, and does nothing while the page isn't
// ready.
void ZLMACDocument::saveFilterMenuAction(void*)
{
    if (pageIsReady())
        evaluate("window.mainApp.showSaveFilterModal();");
}

void ZLMACDocument::loadFilter(void* sender)
{
    // The cast from void is unchecked, so the sender must really be a MenuItem; a null one is
    // ignored.
    auto* item = static_cast<MenuItem*>(sender);
    if (_bridge && item)
        _bridge->loadSavedFilter(item->title);
}

void ZLMACDocument::removeFilter(void* sender)
{
    auto* item = static_cast<MenuItem*>(sender);
    if (_bridge && item)
        _bridge->removeSavedFilter(item->title);
}
