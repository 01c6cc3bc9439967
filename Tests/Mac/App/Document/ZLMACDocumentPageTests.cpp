/*
 * Follows a document window's page from its first load to the built timeline. Three things make
 * the page ready: the top frame's script object is cleared, the frame is loaded, and the page
 * makes its own ready call. The window builds the timeline when the last of them arrives. Tests
 * fire these one by one or leave them to makePageReady, then compare the recorded statements, the
 * script object, the log, the alerts or the stopped loads. Timeline data that comes too early
 * waits for the build, while refreshes of the panels are dropped.
 */
#include <algorithm>
#include <array>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/PlatformError.h"

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// The bridge answers the inspector's texts once it offers them.
template <class Bridge>
constexpr bool GivesInspectorTexts = requires(Bridge& bridge) {
    bridge.inspectorEventJson();
    bridge.entitiesByTypeJson();
    bridge.templateJsonForDisplay();
};
// The check is a template because a missing member then makes it false; written directly for the
// bridge it would not compile. The expected list of the build takes in the inspector's statements
// according to this constant.
constexpr bool kBridgeGivesInspectorTexts = GivesInspectorTexts<ZLBRGDocumentBridge>;

class ZLMACDocumentPageTest : public AppTest {
protected:
    static int Count(const Names& statements, const std::string& statement)
    {
        // Compares whole statements, so the same call with other arguments is not counted.
        return static_cast<int>(std::count(statements.begin(), statements.end(), statement));
    }

    // The statements from "window.buildApp(false);" on, the inspector's texts shown as "…".
    static Names FromBuild(const Names& statements)
    {
        Names from;
        // If the build is missing, find gives the end and the result is an empty list, which makes
        // the callers' checks fail.
        const auto build = std::find(statements.begin(), statements.end(), "window.buildApp(false);");
        for (auto statement = build; statement != statements.end(); ++statement) {
            std::string shown = *statement;
            // What follows these starts depends on the bridge's content, so only the call is kept.
            // A statement that begins with window.mainApp.setInspectorData(' is shown as that
            // start followed by …');
            for (const char* call : {"window.mainApp.setInspectorTemplate('", "window.mainApp.setInspectorData('",
                                     "window.mainApp.setInspectorEntities('"}) {
                if (shown.starts_with(call))
                    shown = std::string(call) + "…');";
            }
            from.push_back(shown);
        }
        return from;
    }
};

TEST_F(ZLMACDocumentPageTest, TheTimelineIsBuiltOnceOnTheLastOfTheThreeEventsInAnyOrder)
{
    const std::string package = WriteTimeline("Plan.zellzip", {"Survey"});
    // Has to start sorted, because next_permutation walks upwards and returns false after the last
    // order. Together with the check at the end of the loop this covers all six orders, the first
    // one included.
    std::array<int, 3> order = {0, 1, 2};
    do {
        SCOPED_TRACE(std::to_string(order[0]) + std::to_string(order[1]) + std::to_string(order[2]));
        std::shared_ptr<ZLMACDocument> window = app->openWindow(package);
        ASSERT_TRUE(window);
        FakePage& page = Page(window);
        // Two updates arrive before the page is ready (the first from the open): only the
        // second is applied.
        window->updateWebKitJsonData(std::string("U0VDT05E"));
        window->inspectorEventDataUpdateRequired();
        EXPECT_TRUE(page.statements().empty());

        for (std::size_t step = 0; step < order.size(); ++step) {
            // Looked at before each event is fired, so neither a single event nor a pair may build
            // the timeline.
            EXPECT_EQ(Count(page.statements(), "window.buildApp(false);"), 0);
            switch (order[step]) {
            case 0:
                page.fireCleared();
                break;
            case 1:
                page.fireLoaded();
                break;
            default:
                // As the script object passes the page's "readyForData" on: the page may call
                // it before the window object was cleared, through the object of a load before.
                window->documentReadyForData();
                break;
            }
        }
        EXPECT_EQ(Count(page.statements(), "window.buildApp(false);"), 1);
        // This statement and the next go with the clearing, which happens once in every order.
        EXPECT_EQ(Count(page.statements(), "setTimelineDocumentId(1);"), 1);
        EXPECT_EQ(Count(page.statements(), "window.checkApplicationReady();"), 1);
        EXPECT_TRUE(window->isMainAppLoaded());
        // The build has used the waiting data, so nothing is left to be applied a second time.
        EXPECT_FALSE(window->waitingJsonData());

        Names expected = {"window.buildApp(false);"};
        if (kBridgeGivesInspectorTexts)
            expected.push_back("window.mainApp.setInspectorTemplate('…');");
        // The order is part of the check: the filter bar, the inspector and the view are restored
        // first, and the data is loaded after them. The data is the second of the two early
        // updates.
        for (const char* statement :
             {"window.mainApp.setForMac();", "window.mainApp.hideFilterBar(0);",
              "window.mainApp.setInspectorWidthWhenOpen(350.000000);", "window.mainApp.showInspector(0);",
              "window.mainApp.switchToTimelineView();", "window.mainApp.setRelationshipViewTreeFlattened(0);",
              "window.mainApp.setRelationshipViewShowOffsets(1);", "window.mainApp.loadNewData('U0VDT05E');"})
            expected.push_back(statement);
        if (kBridgeGivesInspectorTexts) {
            expected.push_back("window.mainApp.setInspectorData('…');");
            expected.push_back("window.mainApp.setInspectorEntities('…');");
        }
        EXPECT_EQ(FromBuild(page.statements()), expected);

        // Ready now: updates go straight in.
        window->updateWebKitJsonData(std::string("VEhJUkQ="));
        EXPECT_EQ(page.statements().back(), "window.mainApp.loadNewData('VEhJUkQ=');");
        // The next round opens the same package again and needs a window whose page has not been
        // built yet.
        window->close();
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ZLMACDocumentPageTest, OnlyTheTopFrameCounts)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // The argument tells whether the event belongs to the top frame. With false neither event
    // counts, so the ready call below is the only one of the three in place, and no script object
    // is installed.
    page.fireCleared(false);
    page.fireLoaded(false);
    window->documentReadyForData();
    EXPECT_TRUE(page.statements().empty());
    EXPECT_FALSE(page.windowScriptObject_valueForKey("ApplicationInterface"));
    EXPECT_FALSE(window->isPageReady());

    // The earlier ready call still counts: clearing and loading the top frame complete the three
    // without a second one.
    page.fireCleared();
    page.fireLoaded();
    EXPECT_EQ(Count(page.statements(), "window.buildApp(false);"), 1);
}

TEST_F(ZLMACDocumentPageTest, TheWindowLoadsThePageAndInstallsItsScriptObject)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // Exactly one load is expected, of the template among the app's resources.
    EXPECT_EQ(page.loads(), Names{"file://" + PathFor("Resources/dist/template.html")});
    EXPECT_TRUE(page.shouldPrintBackgrounds());
    page.fireCleared();
    // The responder is cast to its base so that the page's pointer and the window's are compared
    // as the same type and must be one object.
    EXPECT_EQ(page.windowScriptObject_valueForKey("ApplicationInterface").get(),
              static_cast<ScriptObject*>(window->webResponder().get()));
    // Clearing alone sends these two, before the page is loaded or has made its ready call.
    EXPECT_EQ(page.statements(), (Names{"setTimelineDocumentId(1);", "window.checkApplicationReady();"}));

    // The page's calls reach the window and its log.
    EXPECT_TRUE(page.call("javaScriptErrorOccurred", {ScriptValue("boom")}));
    // Only the second argument reaches the log; the 1 does not appear in the line.
    EXPECT_TRUE(page.call("consoleLog", {ScriptValue(1), ScriptValue("hello")}));
    EXPECT_EQ(app->log().lines(), (Names{"Javascript Error Occurred: boom", "Javascript Log: hello"}));
}

TEST_F(ZLMACDocumentPageTest, OnceThePageIsReadyNothingNavigatesItAway)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // The page's own first load has to get through, so nothing is stopped before the page is
    // ready. Afterwards a load is stopped in the top frame and in a frame below it, which makes
    // two.
    page.startProvisionalLoad();
    EXPECT_EQ(page.stopCount(), 0);
    app->makePageReady(*window);
    page.startProvisionalLoad();
    page.startProvisionalLoad(false);
    EXPECT_EQ(page.stopCount(), 2);
}

TEST_F(ZLMACDocumentPageTest, AWelcomePageIsFilledAndThenTakesTheTimelineOpenedIntoIt)
{
    std::shared_ptr<ZLMACDocument> welcome = app->newWindow();
    ASSERT_TRUE(welcome);
    FakePage& page = Page(welcome);
    // Called on a window without a timeline and before its page is ready. The exact count of seven
    // statements pins what the page gets in the end.
    welcome->inspectorEventDataUpdateRequired();
    app->makePageReady(*welcome);
    const Names filled = page.statements();
    // Also guards the iterator arithmetic below, which needs at least three statements.
    ASSERT_EQ(filled.size(), 7u);
    EXPECT_EQ(Names(filled.begin(), filled.begin() + 3),
              (Names{"setTimelineDocumentId(1);", "window.checkApplicationReady();", "window.buildWelcome();"}));
    EXPECT_TRUE(filled.back().starts_with("window.welcomeScreen.setRecentFiles('"));

    // The open gives back the welcome window itself, so the page reference stays good and its list
    // goes on growing.
    ASSERT_EQ(app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"})), welcome);
    const Names built = FromBuild(page.statements());
    ASSERT_FALSE(built.empty());
    EXPECT_EQ(Count(built, "window.buildApp(false);"), 1);
    // The update of the open waited for the timeline to be built.
    EXPECT_EQ(std::count_if(built.begin(), built.end(),
                            [](const std::string& statement) {
                                return statement.starts_with("window.mainApp.loadNewData('");
                            }),
              1);
    // The script object has to follow to the bridge of the opened timeline, or the page's calls
    // would not reach it.
    EXPECT_EQ(welcome->webResponder()->bridge(), welcome->bridge());
}

TEST_F(ZLMACDocumentPageTest, AnUpgradedFileIsAnnouncedOnceThePageIsBuiltAndNotAfterTheNextRead)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zell2", {"Survey"}));
    ASSERT_TRUE(window);
    EXPECT_TRUE(app->alerts().shown().empty());
    // Set before the page is made ready, since both alerts come up during that step.
    app->alerts().answer(1);
    app->makePageReady(*window);

    const std::vector<Alert>& shown = app->alerts().shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].messageText, "Your timeline file has been upgraded.");
    EXPECT_EQ(shown[0].informativeText,
              "To improve sharing between devices, Zell Timeline now supports embedded images and file "
              "attachments.\n\nIn the next prompt, you will be asked if you want to automatically import local "
              "image links.\n\nYou can download and embed remote images or choose to embed other linked file types "
              "via the Attachments sub-menu under the File menu.\n\nNote: Your new file will be saved with the same "
              "name and a .zellzip file extension. A backup of your original file will be located alongside the new "
              "file.");
    EXPECT_EQ(shown[0].buttons, Names{"OK"});
    EXPECT_EQ(shown[1].messageText, "Would you like to import locally linked image files into your timeline file?");
    EXPECT_EQ(shown[1].buttons, (Names{"OK", "Cancel"}));

    // Reading the package again into the window rebuilds the page without a word.
    PlatformError error;
    ASSERT_TRUE(window->readFromURL_ofType_error(*window->fileURL(), window->fileType(), &error));
    EXPECT_EQ(app->alerts().shown().size(), 2u);
    // One build comes from makePageReady and one from the second read.
    EXPECT_EQ(Count(Page(window).statements(), "window.buildApp(false);"), 2);
}

TEST_F(ZLMACDocumentPageTest, ARefreshBeforeThePageIsReadyIsDroppedAndAnUpdateWaits)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    // The open itself has left data waiting. The refreshes below are not kept in that way.
    EXPECT_TRUE(window->waitingJsonData());
    window->tagListUpdateRequired();
    window->syncDataIsLoading();
    window->syncItemEditRequired("item");
    window->updateWebKitInspectorData(std::string("e30="));
    EXPECT_TRUE(Page(window).statements().empty());

    // The panels' statements need the page loaded, cleared and ready, nothing more.
    FakePage& page = Page(window);
    page.fireLoaded();
    window->documentReadyForData();
    // The page is loaded and ready but not yet cleared, so this call is dropped as well.
    window->syncItemEditRequired("item");
    EXPECT_TRUE(page.statements().empty());
    // The last of the three events also builds the timeline, so the checks from here on look at
    // the newest statement and not at the whole list.
    page.fireCleared();
    window->syncItemEditRequired("item");
    EXPECT_EQ(page.statements().back(), "window.mainApp.editSyncItemInBinder('item');");
    window->syncErrorUpdateRequired_inProgress("Offline", true);
    EXPECT_EQ(page.statements().back(), "window.mainApp.updateSyncErrorMessage('Offline',true);");
    // A missing text sends nothing, so the newest statement is still the one from before.
    window->updateWebKitInspectorData(std::nullopt);
    EXPECT_EQ(page.statements().back(), "window.mainApp.updateSyncErrorMessage('Offline',true);");
}

}
