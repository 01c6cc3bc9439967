/*
 * Calls a timeline window's sync menu handlers directly and compares the script statements its
 * page records, the panels put up and the log lines. A test scripts the panel's answer or sets the
 * selection record first, then calls a handler, then reads what reached the page. The binder
 * actions take their rows from that record, so it has to be set before a title is chosen.
 * Statements pile up until they are cleared, which is why exact comparisons are preceded by a
 * clear wherever earlier steps have sent some. The later tests open a copied Scrivener project and
 * also look into the core document behind the bridge.
 */
#include <algorithm>
#include <fstream>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/Bridge/BridgeFixture.h"
#include "Support/ScrivenerFixtures.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/Shell/Menu.h"

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// A timeline that never had a sync project, its page ready.
class ZLMACDocumentSyncMenusTest : public AppTest {
protected:
    // The base fixture comes first because it provides the app used on the next line. The
    // statements are cleared last, so that what opening the window and readying its page sent does
    // not count in a test. A failed assertion here skips the test body, but TearDown still runs,
    // possibly with a null window.
    void SetUp() override
    {
        AppTest::SetUp();
        window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
        ASSERT_TRUE(window && window->bridge());
        app->makePageReady(*window);
        Page(window).clearStatements();
    }

    void TearDown() override
    {
        // The window is let go while the base fixture is still up. Left to the member's own
        // destruction, it would be released after the base had been torn down.
        window.reset();
        AppTest::TearDown();
    }

    Names Statements() { return Page(window).statements(); }
    // The statements for the sync panel, without the timeline's own updates that an attempt
    // to load sends.
    Names SyncStatements()
    {
        Names sync;
        for (const std::string& statement : Statements()) {
            // The match is case-sensitive and anywhere in the statement, so both showSyncBinder
            // and hideSyncBinder pass. The order of sending is kept.
            if (statement.find("Sync") != std::string::npos)
                sync.push_back(statement);
        }
        return sync;
    }

    void ChooseFromBinder(const std::string& title)
    {
        // The window finds the action by the item's title, so a test passes the exact menu text.
        // The rows acted on come from the last selection record, not from the item.
        MenuItem item(title, "syncBinderContextMenuItemSelected:");
        window->syncBinderContextMenuItemSelected(&item);
    }

    std::shared_ptr<ZLMACDocument> window;
};

TEST_F(ZLMACDocumentSyncMenusTest, OpeningTheLastProjectOfANeverSyncedTimelineAsksForAProjectFile)
{
    // The answer is scripted before the click, because the handler has already finished with the
    // panel when it returns.
    app->panels().cancel();
    window->synchronizeLatestClicked(nullptr);
    ASSERT_EQ(app->panels().shown().size(), 1u);
    EXPECT_EQ(app->panels().shown()[0].open.allowedTypes, (Names{"scriv", "scrivx"}));
    EXPECT_FALSE(app->panels().shown()[0].open.allowsMultipleSelection);
    // Cancelled: nothing reaches the sync panel.
    EXPECT_TRUE(SyncStatements().empty());
}

TEST_F(ZLMACDocumentSyncMenusTest, AFileThatIsNoProjectShowsTheBinderWithTheError)
{
    // The extension is one the panel allows, so the failure comes from reading the contents and
    // not from the choice of file.
    const std::string notes = PathFor("notes.scriv");
    std::ofstream(notes) << "not a project";
    app->panels().answerOpen({notes});
    window->synchronizeOpenClicked(nullptr);
    // The bookmark is kept under the chosen path even though the project did not load.
    EXPECT_TRUE(app->defaults().objectForKey("SandboxBookmark:" + notes));
    ASSERT_EQ(SyncStatements().size(), 1u);
    const std::string shown = SyncStatements()[0];
    // The statement is checked from both ends. The leading 1 is the visible flag, and the quote
    // before the final false shows that the error argument is a quoted text. Without an error it
    // would read " null,false", which the last check rules out.
    EXPECT_TRUE(shown.starts_with("window.mainApp.showSyncBinder(1,")) << shown;
    EXPECT_TRUE(shown.ends_with("',false);")) << shown;
    EXPECT_EQ(shown.find(" null,false"), std::string::npos) << shown;
}

TEST_F(ZLMACDocumentSyncMenusTest, WithoutAnErrorTextTheBinderIsNeverShownLoading)
{
    // Both calls ask for the loading state. The first has no error text, so its statement ends in
    // false; the second has "Waiting" and keeps true. The width is written with six decimals, 250
    // becoming 250.000000.
    window->webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, 250, "VHJlZQ==", std::nullopt, true);
    window->webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, 250.5, "VHJlZQ==", "Waiting", true);
    EXPECT_EQ(Statements(), (Names{"window.mainApp.showSyncBinder(1,250.000000,'VHJlZQ==', null,false);",
                                   "window.mainApp.showSyncBinder(1,250.500000,'VHJlZQ==','Waiting',true);"}));
}

TEST_F(ZLMACDocumentSyncMenusTest, TheSelectionRecordDrivesTheBinderActions)
{
    // The ids are split at commas and empty pieces are dropped, so "a,,b," leaves a and b.
    window->changeSyncItemSelection_isBinderView_isEventsView_status("a,,b,", true, false, "syncStatusNewItem");
    EXPECT_EQ(window->syncBinderItemIdsForContextMenu, (Names{"a", "b"}));
    EXPECT_TRUE(window->syncBinderIsBinderForContextMenu);
    EXPECT_EQ(window->syncBinderItemStatusForContextMenu, "syncStatusNewItem");
    // Changing the selection does not ask for a context menu. The call that shows the menu,
    // further down, turns this flag on.
    EXPECT_FALSE(window->showContextMenuForSyncBinder());

    // Expanding and collapsing take the whole record, joined again as 'a,b', while renaming takes
    // its first id, 'a'.
    ChooseFromBinder("Expand All");
    ChooseFromBinder("Collapse All");
    ChooseFromBinder("Rename");
    EXPECT_EQ(Statements(), (Names{"window.mainApp.expandSyncItemInBinder('a,b');",
                                   "window.mainApp.collapseSyncItemInBinder('a,b');",
                                   "window.mainApp.editSyncItemInBinder('a');"}));

    // This replaces the earlier record, so the later actions work on e1 and e2 and no longer on a
    // and b.
    window->showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString("e1,e2", false, true,
                                                                                                 "", "r42");
    EXPECT_TRUE(window->showContextMenuForSyncBinder());
    EXPECT_EQ(window->syncBinderRangeStringForContextMenu, "r42");
    // The three binder statements are still recorded here and would spoil the exact comparison
    // below.
    Page(window).clearStatements();
    // Revealing passes both ids on, while the link popover opens for the first one, e1.
    window->synchronizeRevealEventsClicked(nullptr);
    window->synchronizeLinkToEventClicked(nullptr);
    EXPECT_EQ(Statements(), (Names{"window.mainApp.selectAndScrollToEvents('e1,e2');",
                                   "window.mainApp.showSyncLinkPopover('e1');"}));
}

TEST_F(ZLMACDocumentSyncMenusTest, AnEmptyRecordGivesTheSingleRowActionsNothingToWorkOn)
{
    // An empty string splits into no ids at all, not into one empty id. Actions that take the
    // first id must therefore check for an empty record before they index it.
    window->changeSyncItemSelection_isBinderView_isEventsView_status("", true, false, "");
    EXPECT_TRUE(window->syncBinderItemIdsForContextMenu.empty());
    for (const char* title : {"New Folder", "New Document", "Rename"})
        ChooseFromBinder(title);
    window->synchronizeShowStatusClicked(nullptr);
    window->synchronizeLinkToEventClicked(nullptr);
    EXPECT_TRUE(Statements().empty());
    // An empty log shows that the three titles were recognised and had no row to act on. An
    // unknown title would have left an error line.
    EXPECT_TRUE(app->log().lines().empty());
}

TEST_F(ZLMACDocumentSyncMenusTest, AnUnknownTitleIsLogged)
{
    ChooseFromBinder("Paint It Red");
    EXPECT_EQ(app->log().lines(),
              Names{"ERROR: Got to end of syncBinderContextMenuClicked without finding an action for title: Paint It Red"});
}

TEST_F(ZLMACDocumentSyncMenusTest, WithoutAProjectTheDialogsStayClosedAndClosingHidesTheBinder)
{
    window->showSyncSettingsClicked(nullptr);
    window->showSyncSettings();
    window->reloadSyncProject();
    // Other statements may be sent, so the loop rules out just the settings dialog. It also passes
    // when nothing was sent.
    for (const std::string& statement : Statements())
        EXPECT_FALSE(statement.starts_with("window.mainApp.showSyncSettingsModal(")) << statement;
    Page(window).clearStatements();
    // Closing sends the hide statement even though no project is open.
    window->synchronizeCloseClicked(nullptr);
    EXPECT_EQ(SyncStatements(), Names{"window.mainApp.hideSyncBinder(1);"});
}

TEST_F(ZLMACDocumentSyncMenusTest, AChosenProjectShowsTheBinderReopensOnReloadAndTakesTheBinderActions)
{
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "MenusProject");
    app->panels().answerOpen({package});
    window->synchronizeOpenClicked(nullptr);
    ASSERT_TRUE(window->bridge()->isSyncProjectOpen());
    // The sync data notice may come first; the binder is shown once, without an error.
    const Names sync = SyncStatements();
    // The search runs over the stored copy because SyncStatements returns a new vector at each
    // call. Iterators from two calls would not belong together, and the result is still read
    // below.
    const auto shown = std::find_if(sync.begin(), sync.end(), [](const std::string& statement) {
        return statement.starts_with("window.mainApp.showSyncBinder(");
    });
    ASSERT_NE(shown, sync.end());
    EXPECT_TRUE(shown->starts_with("window.mainApp.showSyncBinder(1,")) << *shown;
    EXPECT_TRUE(shown->ends_with("', null,false);")) << *shown;

    // The user chose it: a reload after closing opens it again, with the tree and no binder anew.
    window->synchronizeCloseClicked(nullptr);
    ASSERT_FALSE(window->bridge()->isSyncProjectOpen());
    Page(window).clearStatements();
    window->reloadSyncProject();
    EXPECT_TRUE(window->bridge()->isSyncProjectOpen());
    for (const std::string& statement : SyncStatements())
        EXPECT_FALSE(statement.starts_with("window.mainApp.showSyncBinder(")) << statement;

    // "Keep timeline values" on the linked chapter gives it the event's title.
    const std::string chapter = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
    const std::string eventId = window->bridge()->syncEventIdsForItemIds({chapter})[0];
    // A default Guid in the answer means that the item has no linked event. The same value is
    // expected again once the link is removed.
    ASSERT_EQ(eventId, FMLibrary::Guid().ToString());
    ZLBRGDocument& document = ZLBRGDocumentBridgeTestAccess::Document(*window->bridge());
    // The timeline was written with the single event "Survey", so the front of the sorted list is
    // that event.
    const ZLEvent* survey = document.GetTimeline()->GetEventsSortedByStart().front();
    window->bridge()->linkEvent_andSyncItem(survey->GetId().ToString(), chapter);
    // The record has to name the chapter before the title is chosen. It stays in force, so
    // removing the link further down works on the same chapter.
    window->changeSyncItemSelection_isBinderView_isEventsView_status(chapter, true, false, "syncStatusConflict");
    ChooseFromBinder("Keep timeline values");
    const ZLSyncItem* item = document.GetSyncManager()->GetProject()->FindItem(chapter);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetTitle(), "Survey");
    window->synchronizeRemoveLinkClicked(nullptr);
    EXPECT_EQ(window->bridge()->syncEventIdsForItemIds({chapter})[0], FMLibrary::Guid().ToString());
    window->synchronizeCloseClicked(nullptr);
}


// The item status the window shows is what the user has seen: the link records the rows in
// conflict it showed, which a side taken later for every conflict may settle while they stand
// as shown; an edit since on either side makes the row one the user has not seen.
TEST_F(ZLMACDocumentSyncMenusTest, TheItemStatusShownRecordsTheConflictsTheUserHasSeen)
{
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "ShownProject");
    app->panels().answerOpen({package});
    window->synchronizeOpenClicked(nullptr);
    ASSERT_TRUE(window->bridge()->isSyncProjectOpen());
    const std::string chapter = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
    ZLBRGDocument& document = ZLBRGDocumentBridgeTestAccess::Document(*window->bridge());
    // The id is kept as a string, which stays usable when the event is edited later.
    const std::string survey = document.GetTimeline()->GetEventsSortedByStart().front()->GetId().ToString();
    // Linked without a preference, "Survey" and "Chapter One" are two titles in conflict, and
    // so are the event's colour and the item's label.
    window->bridge()->linkEvent_andSyncItem(survey, chapter);
    // Linking alone creates the conflicts but records none of them as seen.
    EXPECT_EQ(window->bridge()->syncShownConflictKeys(chapter), Names{});

    Page(window).clearStatements();
    window->showSyncStatusForItem(chapter);
    const Names statements = Statements();
    EXPECT_TRUE(std::any_of(statements.begin(), statements.end(), [](const std::string& statement) {
        return statement.find("showSyncItemStatusModal") != std::string::npos;
    }));
    EXPECT_EQ(window->bridge()->syncShownConflictKeys(chapter), (Names{"color", "title"}));

    // The title changed since: that row is no longer as the user saw it, the colour's still is.
    document.SetEventsTitle(survey, "Survey, revised");
    // The recorded keys shrink from color and title to color without a new showing, since the
    // title no longer matches what was shown. Showing the status again records the row in its
    // present form, and both keys are back.
    EXPECT_EQ(window->bridge()->syncShownConflictKeys(chapter), Names{"color"});
    window->showSyncStatusForItem(chapter);
    EXPECT_EQ(window->bridge()->syncShownConflictKeys(chapter), (Names{"color", "title"}));
    window->synchronizeCloseClicked(nullptr);
}

}
