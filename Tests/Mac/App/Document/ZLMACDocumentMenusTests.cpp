/*
 * Checks what a timeline window offers in its context menus, filter menu, sheets and toolbar,
 * which commands it validates, and where its edit commands end up. A test opens a window through
 * the fixture and brings its page to the ready state. It then changes things through the window,
 * the bridge or the fake page and compares menu titles, enabled flags or the statements the page
 * received. Menus are compared as whole lists of titles, so order and separators count.
 */
#include <algorithm>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/Toolbar.h"
#include "Platform/Shell/Window.h"

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// Gives a separator as "-" whatever its own title is, so one list comparison covers the items,
// their order and the places of the separators.
Names Titles(const ZLMACDocument::MenuItems& items)
{
    Names titles;
    for (const auto& item : items)
        titles.push_back(item->isSeparatorItem ? "-" : item->title);
    return titles;
}

// The ids of a timeline file's events, in the order of their starts.
std::vector<std::string> EventIds(const std::string& path)
{
    // The file is opened as a document of its own, apart from any window, so the ids come from the
    // file and not from a window's state. They are in the text form that the bridge's
    // selectionChanged takes.
    ErrorReport error;
    ZellTest::RecordingDocument document(path, false, error);
    std::vector<std::string> ids;
    for (const ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart())
        ids.push_back(event->GetId().ToString());
    return ids;
}

// A text field of the page or of the toolbar that takes edit commands.
class TextField : public Responder {
public:
    // The window's commands are called cutBypass and the like, but a field is asked for the plain
    // selectors with their colon, so those are the names to match.
    bool respondsToSelector(const std::string& action) const override
    {
        return action == "cut:" || action == "copy:" || action == "paste:" || action == "selectAll:";
    }
    bool performSelector_withObject(const std::string& action, void*) override
    {
        received.push_back(action);
        return true;
    }
    // An empty answer means that the field does not validate the item at all, which is different
    // from false. The last test uses it to make the window pass over a field that has focus and
    // does respond to the command.
    std::optional<bool> validateMenuItem(MenuItem&) override
    {
        if (!validates)
            return std::nullopt;
        return true;
    }
    bool validates = true;
    Names received;
};

class ZLMACDocumentMenusTest : public AppTest {
protected:
    // Leaves the written file's path in the member, so that a test can read the event ids from it
    // afterwards.
    std::shared_ptr<ZLMACDocument> OpenReady(const Names& titles)
    {
        path = WriteTimeline("Plan.zellzip", titles);
        auto window = app->openWindow(path);
        app->makePageReady(*window);
        return window;
    }

    // Asks with a fresh item that carries just the action, so the answer cannot come from an
    // item's identity. value() throws on an empty answer, so an action the window leaves undecided
    // fails the test instead of counting as disabled.
    bool Enabled(ZLMACDocument& window, const std::string& action)
    {
        MenuItem item("Item", action);
        return window.validateUserInterfaceItem(item).value();
    }

    std::string path;
};

// A context menu has to be armed by a call on the window first, and fetching it uses the arming
// up. The two kinds are armed separately, so both can be pending at once.
TEST_F(ZLMACDocumentMenusTest, OnlyAnAnnouncedClickGetsAMenuAndTheSyncMenuGoesFirst)
{
    auto window = OpenReady({"Survey"});
    FakePage& page = Page(window);
    EXPECT_TRUE(page.contextMenu().empty());

    window->showDefaultContextMenu(7);
    EXPECT_EQ(Titles(page.contextMenu()),
              (Names{"Cut", "Copy", "Paste", "-", "Show Event Details", "Hide Event Details", "-",
                     "Expand Parent Event", "Collapse Parent Event", "-", "Make Events Consecutive",
                     "Make Events Dependent", "Remove Event Dependencies", "Embed in New Parent"}));
    // One click, one menu.
    EXPECT_TRUE(page.contextMenu().empty());

    // Both armed: the sync menu now, the timeline's on the next click.
    window->showDefaultContextMenu(0);
    // The menu is built from the fields below when the page asks for it, so they may be set after
    // arming as long as they are in place by then.
    window->armSyncBinderContextMenu();
    window->syncBinderItemIdsForContextMenu = {"1"};
    window->syncBinderIsEventsForContextMenu = true;
    window->syncBinderItemStatusForContextMenu = "syncStatusChangedEvent";
    EXPECT_EQ(Titles(page.contextMenu()), Names{"Reveal in Timeline"});
    EXPECT_EQ(Titles(page.contextMenu()).front(), "Cut");
    EXPECT_TRUE(page.contextMenu().empty());
    // The timeline's items travel the responder chain; the sync items go to the window.
    EXPECT_EQ(window->defaultContextMenuItems().front()->target, nullptr);
}

// The same status can give different menus. "syncStatusItemDeleted" gives Move to Trash with the
// binder flag, Show Item Status and Remove Link with neither flag, and a menu ending in Reveal in
// Timeline with the events flag.
TEST_F(ZLMACDocumentMenusTest, TheSyncMenuFollowsTheRowsStatusCountAndPlace)
{
    auto window = OpenReady({"Survey"});
    struct Case {
        // The table below fills these members by position. The two flags stand next to each other,
        // so swapping them would still compile.
        Names ids;
        bool binder;
        bool events;
        std::string status;
        Names titles;
    };
    // The last row pins the fallback: an unknown status gives an empty menu. The conflict row ends
    // in "-" because the titles are compared as built, without trimming a separator at the end.
    const Case cases[] = {
        {{"1", "2"}, true, false, "syncStatusItemDeleted", {"Move to Trash"}},
        {{"1"}, false, false, "syncStatusItemDeleted", {"Show Item Status", "Remove Link"}},
        {{"1"}, false, true, "syncStatusItemDeleted", {"Remove Link", "Ignore", "-", "Reveal in Timeline"}},
        {{"1", "2"}, false, true, "syncStatusNewEvent",
         {"Create new document in Inbox", "Ignore", "-", "Reveal in Timeline"}},
        {{"1"}, false, false, "syncStatusConflict", {"Show Item Status", "Keep project values", "Keep timeline values", "-"}},
        {{"1", "2"}, false, false, "syncStatusEventDeleted", {"Remove Link", "Create new document in Inbox"}},
        {{"1"}, true, false, "syncStatusNewItem",
         {"Show Item Status", "Link to Event...", "Create Event", "Ignore", "Ignore Entire Subtree", "Unignore Subtree",
          "-", "Expand All", "Collapse All", "-", "New Folder", "New Document", "Rename", "Move to Trash"}},
        {{"1", "2"}, false, false, "syncStatusUnchanged", {"Reveal Events in Timeline", "Sync Selection", "Remove Link"}},
        {{"1"}, false, false, "somethingElse", {}},
    };
    for (const Case& c : cases) {
        // Names the failing row by its status and number of ids, for example "syncStatusNewEvent
        // x2".
        SCOPED_TRACE(c.status + " x" + std::to_string(c.ids.size()));
        // Fetching the menu used up the arming of the row before, so it is renewed here. All four
        // fields are written each time so that nothing is left over from that row.
        window->armSyncBinderContextMenu();
        window->syncBinderItemIdsForContextMenu = c.ids;
        window->syncBinderIsBinderForContextMenu = c.binder;
        window->syncBinderIsEventsForContextMenu = c.events;
        window->syncBinderItemStatusForContextMenu = c.status;
        EXPECT_EQ(Titles(Page(window).contextMenu()), c.titles);
    }
}

// The window has just been opened and no filter was set up in it, so Save, Load and Delete are
// present but disabled.
TEST_F(ZLMACDocumentMenusTest, TheFilterMenuOffersSavingOnlyForAFilterWithConditions)
{
    auto window = OpenReady({"Survey"});
    window->showManageFiltersMenu();
    const std::shared_ptr<Menu>& menu = window->manageFiltersMenu();
    // This assertion and the one on the count stop the test before a null menu or a missing item
    // would be used by the lookups below.
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Manage Filters");
    ASSERT_EQ(menu->numberOfItems(), 4u);
    EXPECT_EQ(menu->itemAtIndex(0)->title, "Save...");
    EXPECT_EQ(menu->itemAtIndex(0)->action, "");
    EXPECT_FALSE(menu->itemAtIndex(0)->enabled);
    EXPECT_EQ(menu->itemAtIndex(1)->submenu->title(), "Load");
    EXPECT_FALSE(menu->itemAtIndex(1)->enabled);
    EXPECT_TRUE(menu->itemAtIndex(2)->isSeparatorItem);
    EXPECT_EQ(menu->itemAtIndex(3)->submenu->title(), "Delete");
    EXPECT_FALSE(menu->itemAtIndex(3)->enabled);
}

// A scripted answer is the index of a button and is set before the sheet it belongs to. Index 1 is
// Cancel and gives false, index 0 is the first button and gives true, hence {false, true}.
TEST_F(ZLMACDocumentMenusTest, SheetsAnswerYesOnlyForTheirFirstButton)
{
    auto window = OpenReady({"Survey"});
    std::vector<bool> answers;
    app->alerts().answer(1);
    window->confirmActionWithMessage_completionHandler("Delete?", [&](bool yes) { answers.push_back(yes); });
    app->alerts().answer(0);
    window->confirmActionWithTitle_informativeText_completionHandler("Delete?", "All of it",
                                                                     [&](bool yes) { answers.push_back(yes); });
    // The answers are compared after pumping, so a handler that runs later than the opening of its
    // sheet still counts. The list also pins that each handler ran once and in the order of the
    // sheets.
    app->pump();
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    ASSERT_EQ(app->alerts().shown().size(), 2u);
    EXPECT_EQ(app->alerts().shown()[0].buttons, (Names{"OK", "Cancel"}));
}

TEST_F(ZLMACDocumentMenusTest, ValidationFollowsTheBridgeTheSelectionAndThePagesDialogs)
{
    // The welcome screen offers no timeline command, the toolbar's lane item neither.
    auto welcome = app->newWindow();
    EXPECT_FALSE(Enabled(*welcome, "exportToCsv:"));
    EXPECT_FALSE(Enabled(*welcome, "showGettingStartedTips:"));
    // The item has no action, so the window can recognise it only by the pointer it is given.
    MenuItem lane("Lane", "");
    welcome->setLaneToolbarItem(&lane);
    EXPECT_FALSE(welcome->validateUserInterfaceItem(lane).value());
    // An open welcome window takes the next timeline opened, so it is closed to let OpenReady get
    // a window of its own.
    welcome->close();

    auto window = OpenReady({"Survey", "Build", "Open"});
    const std::vector<std::string> ids = EventIds(path);

    // The titles never name the step to be undone.
    MenuItem undo("Undo Add Event", "undoBypass:");
    MenuItem redo("Redo Add Event", "redoBypass:");
    // The answer is ignored here. Validation also rewrites the item's title, and that effect is
    // what the test looks at.
    window->validateUserInterfaceItem(undo);
    window->validateUserInterfaceItem(redo);
    EXPECT_EQ(undo.title, "Undo");
    EXPECT_EQ(redo.title, "Redo");

    EXPECT_TRUE(Enabled(*window, "exportToCsv:"));
    // With nothing selected, deleting and removing dependencies are refused. One event is enough
    // for both, but making events consecutive or dependent takes two, passed to the bridge as ids
    // joined by a comma.
    EXPECT_FALSE(Enabled(*window, "deleteClick:"));
    EXPECT_FALSE(Enabled(*window, "removeEventDependencies:"));
    window->bridge()->selectionChanged(ids[0]);
    EXPECT_TRUE(Enabled(*window, "deleteClick:"));
    EXPECT_FALSE(Enabled(*window, "makeEventsConsecutive:"));
    EXPECT_FALSE(Enabled(*window, "makeEventsDependent:"));
    EXPECT_TRUE(Enabled(*window, "removeEventDependencies:"));
    window->bridge()->selectionChanged(ids[0] + "," + ids[1]);
    EXPECT_TRUE(Enabled(*window, "makeEventsConsecutive:"));
    EXPECT_TRUE(Enabled(*window, "makeEventsDependent:"));

    // Without an open project only opening one is offered.
    EXPECT_TRUE(Enabled(*window, "synchronizeOpenClicked:"));
    EXPECT_FALSE(Enabled(*window, "synchronizeCloseClicked:"));
    EXPECT_FALSE(Enabled(*window, "synchronizeRevealEventsClicked:"));
    EXPECT_FALSE(Enabled(*window, "sortEntitiesByName:"));
    // No search has been made in this window, so there is no result to step to.
    EXPECT_FALSE(Enabled(*window, "findNext:"));

    // A dialog of the page spares only the tips and undo.
    window->modalOpened();
    EXPECT_TRUE(window->modalIsOpen());
    EXPECT_FALSE(Enabled(*window, "exportToCsv:"));
    EXPECT_FALSE(Enabled(*window, "zoomIn:"));
    EXPECT_TRUE(Enabled(*window, "showGettingStartedTips:"));
    EXPECT_FALSE(Enabled(*window, "copyBypass:"));
    window->lastModalClosed();
    EXPECT_TRUE(Enabled(*window, "zoomIn:"));

    // The limit is 1404 inclusive: 1403.9 is refused, so the number is not rounded up, and exactly
    // 1404.0 is accepted.
    window->setAppKitVersionNumber(1403.9);
    EXPECT_FALSE(Enabled(*window, "notificationsToolbarItemClick:"));
    window->setAppKitVersionNumber(1404.0);
    EXPECT_TRUE(Enabled(*window, "notificationsToolbarItemClick:"));

    // Toolbar items are known by identity.
    window->setLaneToolbarItem(&lane);
    // The welcome window refused this same item above, so the answer depends on the window as well
    // as on the item.
    EXPECT_TRUE(window->validateUserInterfaceItem(lane).value());
}

TEST_F(ZLMACDocumentMenusTest, APageDialogDisablesTheToolbarAndKeepsGesturesFromTheTimelineUntilItCloses)
{
    auto window = OpenReady({"Survey"});
    FakePage& page = Page(window);
    Toolbar& toolbar = window->toolbar();
    ZLMACGestureWebView* gestures = window->gestureWebView();
    ASSERT_TRUE(gestures);
    // An identifier missing from the toolbar counts as not enabled. A check for true therefore
    // also proves that the item is there, while a check for false cannot tell the two cases apart.
    auto enabled = [&](const std::string& identifier) {
        const ToolbarItem* item = toolbar.itemWithIdentifier(identifier);
        return item && item->isEnabled();
    };

    // Goes through the page's script object and not straight to the window's modalOpened, so the
    // way from a page call to the toolbar is covered. The test asks for no validation here: the
    // call itself must refresh the items.
    EXPECT_TRUE(page.call("modalOpened"));
    for (const ToolbarItem* item : toolbar.visibleItems())
        EXPECT_FALSE(item->isEnabled()) << item->itemIdentifier();
    // Drops what the page received up to now, so that a statement seen below can come only from
    // the two gestures.
    page.clearStatements();
    gestures->beginGestureWithEvent({});
    gestures->magnifyWithEvent({0.5, {10, 590}});
    // The streamed front() is evaluated only when the check fails, and then there is at least one
    // statement to show.
    EXPECT_TRUE(page.statements().empty()) << page.statements().front();

    EXPECT_TRUE(page.call("lastModalClosed"));
    // The pull-downs send no action of their own and are known by identity.
    for (const char* identifier : {"AddEvent", "AddEntity", "Lane", "Inspector", "Search", "Zoom", "ViewMode"})
        EXPECT_TRUE(enabled(identifier)) << identifier;
    EXPECT_FALSE(enabled("Delete")) << "nothing is selected";
    // The gesture that was held back under the dialog now gets through. A magnification of 0.5 is
    // sent as the factor 1 + 0.5, written 1.500000; the position after it is left open.
    gestures->magnifyWithEvent({0.5, {10, 590}});
    ASSERT_EQ(page.statements().size(), 1u);
    EXPECT_TRUE(page.statements()[0].starts_with("window.mainApp.timelineView.zoomWithMagnification('1.500000',"));

    // The welcome screen has no timeline to command.
    auto welcome = app->newWindow();
    // Validation is asked for explicitly, because nothing in this test has made the new window
    // refresh its toolbar.
    welcome->toolbar().validateVisibleItems();
    for (const ToolbarItem* item : welcome->toolbar().visibleItems())
        EXPECT_FALSE(item->isEnabled()) << item->itemIdentifier();
}

TEST_F(ZLMACDocumentMenusTest, EditCommandsGoToAFocusedFieldFirstAndThenToTheTimeline)
{
    auto window = OpenReady({"Survey", "Build"});
    const std::vector<std::string> ids = EventIds(path);
    // The focus checks below need this window to be the key window, so the test stops at the
    // assertion if it is not.
    window->mainWindow()->makeKeyAndOrderFront(nullptr);
    ASSERT_EQ(app->application().keyWindow(), window->mainWindow());

    window->bridge()->selectionChanged(ids[0]);
    EXPECT_TRUE(Enabled(*window, "copyBypass:"));
    // With no field in focus the copy goes to the timeline, which shows in the bridge having
    // something to paste.
    window->copyBypass(nullptr);
    EXPECT_TRUE(window->bridge()->canPaste());

    TextField field;
    // Links the field to the window, so that the responder chain goes on from the one to the
    // other.
    field.setNextResponder(window->mainWindow());
    window->mainWindow()->makeFirstResponder(&field);
    window->cutBypass(nullptr);
    EXPECT_EQ(field.received, Names{"cut:"});
    EXPECT_EQ(EventIds(path).size(), 2u);

    // A field that validates nothing is passed over: the timeline cuts.
    field.validates = false;
    window->cutBypass(nullptr);
    EXPECT_EQ(field.received, Names{"cut:"});
    // The timeline's cut empties the selection and can be undone. One undo leaves nothing more to
    // undo, so the cut is a single step, and neither the copy nor the field's own cut recorded
    // one.
    EXPECT_EQ(window->bridge()->getSelectedEventCount(), 0);
    EXPECT_TRUE(window->bridge()->canUndo());
    window->undoBypass(nullptr);
    EXPECT_FALSE(window->bridge()->canUndo());
    // The field is a local declared after the window and is destroyed before it, so it must not
    // stay first responder. Dropping the focus also sets up the next case.
    window->mainWindow()->makeFirstResponder(nullptr);

    // Select All goes to the page when no field has focus.
    Page(window).clearStatements();
    window->selectAllBypass(nullptr);
    EXPECT_EQ(Page(window).statements().back(), "window.mainApp.selectAll();");
}

}
