/*
 * Pins the exact text of the calls a document window makes on its page and the way it reads the
 * page's answers. ReadyWindow gives a window with a built page and an empty statement list. A test
 * then calls the window or its toolbar controls and compares what the fake page recorded, or
 * scripts answers and reads them back through Getters. One test stops short of the ready state to
 * show what is held back there. The last two drive the gesture view on a bare fake page, without a
 * window.
 */
#include <cmath>

#include "App/Document/ZLMACGestureWebView.h"
#include "App/Document/ZLMACPageText.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/Shell/Menu.h"

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// The statements without the inspector's tag list, which every document operation that ends
// an event group sends along.
Names WithoutTagUpdates(const Names& statements)
{
    Names kept;
    for (const std::string& statement : statements) {
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the whole text.
        if (statement.rfind("window.mainApp.setInspectorTags(", 0) != 0)
            kept.push_back(statement);
    }
    return kept;
}

class ZLMACDocumentPageCallsTest : public AppTest {
protected:
    // A timeline window whose page is built, its statements so far forgotten.
    std::shared_ptr<ZLMACDocument> ReadyWindow()
    {
        std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
        // A fatal GoogleTest assertion returns without a value and cannot be used in a function
        // that returns one. A failed open is therefore recorded here and null is returned, so
        // callers assert the window themselves before using it.
        EXPECT_TRUE(window);
        if (!window)
            return window;
        app->makePageReady(*window);
        // Building the page sends statements of its own. They are dropped so that a test can
        // compare the whole list with what it caused itself.
        Page(window).clearStatements();
        return window;
    }

    // Every getter once, as a list of texts.
    static Names Getters(ZLMACDocument& window)
    {
        // The texts show the types too: std::to_string writes a double with six decimals, an
        // integer without any and a bool as 0 or 1. A default thus reads "0.000000" for a pixel
        // but "0" for the lane and the focus.
        const PlatformPoint scroll = window.webkitRequestScrollPosition();
        const PlatformSize viewport = window.webkitRequestViewportSize();
        const PlatformRect bounds = window.getManageFilterDivBounds();
        // A value is known only by its place in this list, so adding or moving a getter changes
        // the expected lists of both tests that compare it.
        return {std::to_string(window.webkitRequestCenterTimestamp()),
                std::to_string(window.webkitRequestTopLaneInView()),
                std::to_string(window.webkitRequestUnitScale()),
                std::to_string(scroll.x) + "," + std::to_string(scroll.y),
                std::to_string(viewport.width) + "," + std::to_string(viewport.height),
                std::to_string(window.webkitRequestEarliestEventPixel()),
                std::to_string(window.webkitRequestLatestEventPixel()),
                std::to_string(window.webkitRequestPixelForTimestamp(-5)),
                std::to_string(window.webkitRequestTimelineHeight()),
                std::to_string(window.webkitRequestPhysicalScaleFactor()),
                std::to_string(window.webkitFormInputHasFocus()),
                std::to_string(bounds.origin.x) + "," + std::to_string(bounds.origin.y) + ","
                    + std::to_string(bounds.size.width) + "," + std::to_string(bounds.size.height)};
    }
};

TEST_F(ZLMACDocumentPageCallsTest, BeforeThePageIsReadyNothingIsEvaluatedAndGettersGiveTheirDefaults)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // Two of the three readiness events: still not ready.
    page.fireCleared();
    page.fireLoaded();
    // The event left out is the page's own ready call. Clearing the page already sends statements,
    // so the list is emptied before the calls under test.
    page.clearStatements();

    window->webkitSetUnitScale(250);
    window->webkitSwitchToRelationshipView();
    window->webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, 300, std::string("e30="), std::nullopt,
                                                                       true);
    window->webkitApplySearchResult("");
    // The unit scale is the one getter whose default is not zero. Scales that are allowed lie
    // above zero, so -1 stands apart from a real one.
    EXPECT_EQ(Getters(*window), (Names{"0.000000", "0", "-1.000000", "0.000000,0.000000", "0.000000,0.000000",
                                       "0.000000", "0.000000", "0.000000", "0.000000", "0.000000", "0",
                                       "0.000000,0.000000,0.000000,0.000000"}));
    EXPECT_TRUE(page.statements().empty());
    // The segment moves only with the page.
    EXPECT_NE(window->viewModeToolbarItem().selectedSegment(), 1);

    // The CSV dialogs have no gate.
    window->webkitShowImportCsvFirstModal();
    EXPECT_EQ(page.statements(), Names{"window.mainApp.showImportCsvFirstModal();"});
}

TEST_F(ZLMACDocumentPageCallsTest, StatementsAreWrittenByteForByte)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // Numbers go out with six decimals. Flags are not uniform: the first argument of
    // showSyncBinder, the flattened flag and hideSyncBinder write 1 or 0, while the last argument
    // of showSyncBinder and updateSyncErrorMessage write true or false.
    window->webkitSetUnitScale(250);
    window->webkitSetInspectorWidth(300);
    window->webkitSetRelationshipViewTreeFlattened(true);
    // Both calls pass true for isLoading, yet only the one with an error message sends true.
    // Without a message the page gets null, with a space before it, and the last argument is
    // false.
    window->webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(true, 300, std::string("e30="), std::nullopt,
                                                                       true);
    window->webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(false, 0, std::string("e30="),
                                                                       std::string("Offline"), true);
    // The apostrophe gets a backslash, so that the message stays one string literal in the
    // statement.
    window->webkitUpdateSyncErrorMessage_inProgress("It's gone", false);
    // The same holds for an item id: both apostrophes are escaped, so the text arrives as a single
    // argument and the brackets and semicolons in it are plain characters.
    window->webkitEditSyncItemInBinder("x');alert(1);('");
    window->webkitShowAddEntityModal("0B6E3C5A-1F2B-4C3D-9E8F-0123456789AB");
    window->webkitSelectAndScrollToEvents("A,B");
    // The page's function names do not follow the window's. ByDuration is missing from this one,
    // the print call loses its Modal, and hiding the details becomes hideSelectedEventDetails, so
    // a rename on one side must not be carried over to the other.
    window->webkitShowShiftEventsByDurationModal();
    window->webkitShowPrintModal();
    window->webkitHideEventDetails();
    window->webkitHideSyncBinder(true);
    EXPECT_EQ(page.statements(),
              (Names{"window.mainApp.setUnitScale(250.000000);",
                     "window.mainApp.setInspectorWidthWhenOpen(300.000000);",
                     "window.mainApp.setRelationshipViewTreeFlattened(1);",
                     "window.mainApp.showSyncBinder(1,300.000000,'e30=', null,false);",
                     "window.mainApp.showSyncBinder(0,0.000000,'e30=','Offline',true);",
                     "window.mainApp.updateSyncErrorMessage('It\\'s gone',false);",
                     "window.mainApp.editSyncItemInBinder('x\\');alert(1);(\\'');",
                     "window.mainApp.showAddEntityModal('0B6E3C5A-1F2B-4C3D-9E8F-0123456789AB');",
                     "window.mainApp.selectAndScrollToEvents('A,B');", "window.mainApp.showShiftEventsModal();",
                     "window.mainApp.showPrint();", "window.mainApp.hideSelectedEventDetails();",
                     "window.mainApp.hideSyncBinder(1);"}));

    // Inspector content needs a text.
    page.clearStatements();
    window->updateWebKitInspectorData(std::nullopt);
    EXPECT_TRUE(page.statements().empty());
}

TEST_F(ZLMACDocumentPageCallsTest, GettersParseWhatThePageAnswers)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // Answers are looked up by the text of the statement, so these keys must match what the
    // getters evaluate, down to the -5 that Getters passes. Getters that get no answer here, such
    // as the earliest pixel, give zero.
    page.answer("window.mainApp.timelineView.centerTimestamp();", "86400.5");
    // The lane is a whole number: 12.9 is cut to 12 and not rounded to 13.
    page.answer("window.mainApp.timelineViewModel.lanes.models[0].id;", "12.9");
    page.answer("window.mainApp.getUnitScale();", "250");
    // The empty part between the two commas is skipped, so this still reads as x 10 and y 20.
    page.answer("window.mainApp.getScrollPosition();", "10,,20");
    // One number is not enough for a size, so width and height both stay 0 instead of the width
    // becoming 800.
    page.answer("window.mainApp.getViewportSizeForExport();", "800");
    page.answer("window.mainApp.pixelForTimestamp(-5);", "-3.5");
    page.answer("window.mainApp.formInputHasFocus();", "true");
    // The answer lists left and right, then the larger and the smaller y. That makes x 10, the
    // width 110 - 10 = 100, y 40 and the height 60 - 40 = 20.
    page.answer("window.mainApp.getBoundsForManageFilterButton();", "10 110 60 40");
    EXPECT_EQ(Getters(*window), (Names{"86400.500000", "12", "250.000000", "10.000000,20.000000",
                                       "0.000000,0.000000", "0.000000", "0.000000", "-3.500000", "0.000000",
                                       "0.000000", "1", "10.000000,40.000000,100.000000,20.000000"}));
    // An empty part is not skipped here as it was for the scroll position: the doubled space
    // spoils the answer and the result is the zero rectangle.
    page.answer("window.mainApp.getBoundsForManageFilterButton();", "10  110 60 40");
    EXPECT_EQ(window->getManageFilterDivBounds(), PlatformRect{});
}

TEST_F(ZLMACDocumentPageCallsTest, RestoresRunOncePerPageLoad)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // The build in ReadyWindow has already run these restores, so asking again sends nothing. The
    // toolbar states checked below must already agree with the bridge.
    window->restoreFilterPosition();
    window->restoreInspectorPosition();
    window->restoreViewMode();
    window->restoreRelationshipViewTreeFlattened();
    EXPECT_TRUE(page.statements().empty());
    EXPECT_EQ(window->viewModeToolbarItem().selectedSegment(), 0);
    EXPECT_EQ(window->filterToolbarItem().state, window->bridge()->filterIsActive() ? 1 : 0);
    EXPECT_EQ(window->inspectorToolbarItem().state, window->bridge()->inspectorIsOpen() ? 1 : 0);
}

TEST_F(ZLMACDocumentPageCallsTest, TheZoomSliderMapsUnitScalesLogarithmically)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // The limits come from the bridge, so the expected texts follow them. They have to be positive
    // and different, since the factor below divides by the minimum and takes a root of the ratio.
    const double minimum = window->bridge()->minUnitScaleAllowed();
    const double maximum = window->bridge()->maxUnitScaleAllowed();
    ASSERT_GT(minimum, 0);
    ASSERT_GT(maximum, minimum);
    SliderControl& slider = window->zoomToolbarItem();
    // A hundred slider steps of this factor lead from one limit to the other. With limits of 1 and
    // 10000 it would be about 1.0965, and position p would stand for 10000 / 1.0965^p: 10000 at 0,
    // 100 at 50 and 1 at 100.
    EXPECT_DOUBLE_EQ(window->zoomSliderSValue(), std::pow(maximum / minimum, 1.0 / 100));

    // The middle of the slider stands for the middle of the scales, without sending anything.
    window->updateZoomSlider(std::sqrt(minimum * maximum));
    // The position is worked out in floating point from a square root, so it is compared with a
    // tolerance.
    EXPECT_NEAR(slider.value, 50, 1e-9);
    EXPECT_TRUE(page.statements().empty());

    // Reads the newest statement at the moment it is called, so it has to come after the slider
    // action it checks.
    auto sentScale = [&] { return page.statements().back(); };
    // The slider runs against the unit scale: position 100 sends the smallest scale and position 0
    // the largest. Setting the value sends nothing by itself, so the action is called by hand.
    slider.value = 100;
    window->zoomSliderChanged(&slider);
    EXPECT_EQ(sentScale(), "window.mainApp.setUnitScale(" + ZLMACPageText::Fixed(minimum) + ");");
    slider.value = 0;
    window->zoomSliderChanged(&slider);
    EXPECT_EQ(sentScale(), "window.mainApp.setUnitScale(" + ZLMACPageText::Fixed(maximum) + ");");

    slider.value = 50;
    window->zoomSliderChanged(&slider);
    const std::string middle = sentScale();
    // Zooming in moves the slider by 10, from 50 to 60, and sends another scale. Zooming out
    // returns to 50 and must send the very same text as before, so the scale has to follow from
    // the position and not from the scale sent last.
    window->zoomIn(nullptr);
    EXPECT_EQ(slider.value, 60);
    EXPECT_NE(sentScale(), middle);
    window->zoomOut(nullptr);
    EXPECT_EQ(sentScale(), middle);
}

TEST_F(ZLMACDocumentPageCallsTest, FindSearchesTheFieldsTextAndStepsOnlyAfterASearch)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    // Without a search there is nothing to step through. The beep count of 0 further down covers
    // these two calls as well.
    window->findNext(nullptr);
    window->findPrevious(nullptr);
    EXPECT_TRUE(page.statements().empty());

    // Searching for an empty text sends an empty result without a beep, whereas a text that is not
    // found beeps. The tag updates are left out because find sends them along.
    window->find(&window->searchToolbarItem());
    EXPECT_EQ(WithoutTagUpdates(page.statements()), Names{"window.mainApp.applySearchResult('');"});
    EXPECT_EQ(app->alerts().beeps(), 0);

    window->searchToolbarItem().setStringValue("no such title");
    window->find(&window->searchToolbarItem());
    EXPECT_EQ(window->searchString(), "no such title");
    EXPECT_EQ(app->alerts().beeps(), 1);
    // Stepping after a search that found nothing beeps once more, and the last statement is still
    // an empty result.
    window->findNext(nullptr);
    EXPECT_EQ(app->alerts().beeps(), 2);
    EXPECT_EQ(page.statements().back(), "window.mainApp.applySearchResult('');");
}

TEST_F(ZLMACDocumentPageCallsTest, ToolbarActionsKeepTheirControlsInStep)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);

    // A control other than the window's own shows that the action reads its sender. The third
    // segment carries 7, which stands for no view, so choosing it sends nothing; the second
    // carries 1, the relationship view.
    SegmentedControl other({0, 1, 7});
    other.setSelectedSegment(2);
    window->viewModeButtonSetClick(&other);
    EXPECT_TRUE(page.statements().empty());
    other.setSelectedSegment(1);
    window->viewModeButtonSetClick(&other);
    EXPECT_EQ(WithoutTagUpdates(page.statements()), Names{"window.mainApp.switchToRelationshipView();"});
    // The window's own control has to follow, although the click came from another one.
    EXPECT_EQ(window->viewModeToolbarItem().selectedSegment(), 1);

    page.clearStatements();
    // Read before the click, since the state the inspector starts in decides which statement and
    // which new state to expect.
    const int inspector = window->inspectorToolbarItem().state;
    window->inspectorToolbarItemClick(nullptr);
    EXPECT_EQ(page.statements().back(),
              inspector ? "window.mainApp.hideInspector(1);" : "window.mainApp.showInspector(1);");
    EXPECT_EQ(window->inspectorToolbarItem().state, inspector ? 0 : 1);

    page.clearStatements();
    // Runs the actions by their names, as a menu item would. The view mode click is not among the
    // names the window responds to.
    EXPECT_TRUE(window->performSelector_withObject("zoomToFit:", nullptr));
    EXPECT_TRUE(window->performSelector_withObject("findAndReplace:", nullptr));
    EXPECT_FALSE(window->respondsToSelector("viewModeButtonSetClick:"));
    EXPECT_EQ(WithoutTagUpdates(page.statements()),
              (Names{"window.mainApp.zoomToFit();", "window.mainApp.showFindReplaceModal();"}));

    window->activateSearchField(nullptr);
    EXPECT_TRUE(window->searchFieldHasFocus());
}

TEST_F(ZLMACDocumentPageCallsTest, SetupTurnsGesturesOn)
{
    std::shared_ptr<ZLMACDocument> window = ReadyWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(window->gestureWebView());
    EXPECT_TRUE(window->gestureWebView()->sendJavascriptGestures());
    EXPECT_TRUE(window->webView()->shouldUpdateWhileOffscreen());
}

TEST(ZLMACGestureWebViewTest, GesturesGoToThePageOnlyWhenAsked)
{
    FakePage page;
    ZLMACGestureWebView view(page, {{0, 0}, {800, 600}}, 1265.2);
    EXPECT_TRUE(view.isFlipped());
    // A new view starts with gestures off, and then the page gets no statement, whatever the
    // handlers return.
    EXPECT_FALSE(view.sendJavascriptGestures());
    EXPECT_TRUE(view.scrollWheel({1, 2, {3, 4}}));
    EXPECT_FALSE(view.magnifyWithEvent({0.5, {10, 590}}));
    EXPECT_TRUE(view.beginGestureWithEvent({}));
    EXPECT_TRUE(page.statements().empty());

    view.setSendJavascriptGestures(true);
    EXPECT_TRUE(view.beginGestureWithEvent({}));
    // Both deltas are multiplied by 4, so 1 and -2 become 4 and -8, while the position goes out
    // unchanged as 3 and 4.
    EXPECT_FALSE(view.scrollWheel({1, -2, {3, 4}}));
    // The factor is 1 plus the magnification, so 0.25 gives 1.25. The two large values are
    // replaced by a step of 0.1 in their direction: -1.5 gives 0.9 and 1.5 gives 1.1. The y of 590
    // is turned over in the view's height of 600 and sent as 10.
    for (const double magnification : {-1.5, 1.5, 0.25})
        EXPECT_FALSE(view.magnifyWithEvent({magnification, {10, 590}}));
    // A swipe sends no statement, so the list below ends with the last zoom.
    EXPECT_FALSE(view.swipeWithEvent({}));
    EXPECT_EQ(page.statements(),
              (Names{"window.mainApp.timelineView.nativeGestureStarted();",
                     "window.mainApp.mouseWheelWorkaround(4.000000,-8.000000,3.000000,4.000000);",
                     "window.mainApp.timelineView.zoomWithMagnification('0.900000','10.000000','10.000000');",
                     "window.mainApp.timelineView.zoomWithMagnification('1.100000','10.000000','10.000000');",
                     "window.mainApp.timelineView.zoomWithMagnification('1.250000','10.000000','10.000000');"}));

    // The answer to a drop follows the single flag the drag carries.
    EXPECT_FALSE(view.performDragOperation({false}));
    EXPECT_TRUE(view.performDragOperation({true}));
}

TEST(ZLMACGestureWebViewTest, TheScrollWorkaroundEndsWithToolkit1265RoundedDown)
{
    using Case = std::pair<double, bool>;
    // The version is rounded down before it is compared: 1265.9 counts as 1265 and still gets the
    // workaround, 1266.0 does not. Comparing the raw number with 1265 would already leave out
    // 1265.2.
    for (const auto& [version, workaround] : {Case{1265.2, true}, Case{1265.9, true}, Case{1266.0, false},
                                              Case{1100.0, true}}) {
        // A new page for each version keeps the count of statements at 0 or 1.
        FakePage page;
        ZLMACGestureWebView view(page, {{0, 0}, {800, 600}}, version);
        view.setSendJavascriptGestures(true);
        // The result is the opposite of the workaround: false where the statement was sent for the
        // event, true where the view sent nothing.
        EXPECT_EQ(view.scrollWheel({1, 1, {0, 0}}), !workaround) << version;
        EXPECT_EQ(page.statements().size(), workaround ? 1u : 0u) << version;
    }
}

}
