/*
 * Turns the document's requests into script statements for the page and reads the page's answers
 * back. Statements are built as text and run through evaluate; answers return as text and are
 * parsed by ZLMACPageText. Inspector content needs pageTakesInspector, the CSV dialogs go out
 * without a test, and most other calls need pageIsReady. A call refused by its test is dropped
 * here and not queued, so the data must be sent again once the page is built. The restore methods
 * at the end bring back the saved panels and view mode, guarded by flags that loadMainDisplay and
 * initializeWebKit set.
 */
#include "App/Document/ZLMACDocument.h"

#include <cmath>
#include <string>

#include "App/Document/ZLMACPageText.h"
#include "Bridge/ZLBRGDocumentBridge.h"

using ZLMACPageText::Fixed;
using ZLMACPageText::Flag;
using ZLMACPageText::Quoted;
using ZLMACPageText::Word;

namespace {

// "window.mainApp.NAME('TEXT');" with the text quoted; an absent text is the empty one.
std::string TextCall(const char* name, const std::optional<std::string>& text)
{
    return std::string("window.mainApp.") + name + "('" + Quoted(text.value_or(std::string())) + "');";
}

std::string FlagCall(const char* name, bool flag)
{
    return std::string("window.mainApp.") + name + "(" + Flag(flag) + ");";
}

}

// ---- Inspector content: only for a built timeline, and only with a text ----

void ZLMACDocument::updateWebKitInspectorTemplate(const std::optional<std::string>& json)
{
    // Nothing is kept for later when the page refuses the text. initializeWebKit asks for fresh
    // inspector data after the build, which makes up for updates dropped before it.
    if (pageTakesInspector(json))
        evaluate(TextCall("setInspectorTemplate", json));
}

void ZLMACDocument::updateWebKitInspectorEntities(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate(TextCall("setInspectorEntities", json));
}

void ZLMACDocument::updateWebKitInspectorTags(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate(TextCall("setInspectorTags", json));
}

void ZLMACDocument::updateWebKitInspectorData(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate(TextCall("setInspectorData", json));
}

void ZLMACDocument::webkitConfigureForMacDisplay()
{
    // Readiness alone is not enough: window.mainApp has to be built first, so initializeWebKit
    // sets _webViewMainAppLoaded before it calls this.
    if (pageIsReady() && _webViewMainAppLoaded)
        evaluate("window.mainApp.setForMac();");
}

// ---- Views, lanes and details: once the page is ready ----

void ZLMACDocument::webkitSwitchToTimelineView()
{
    if (!pageIsReady())
        return;
    evaluate("window.mainApp.switchToTimelineView();");
    // The control follows only when the statement was sent, so it does not show a view the page
    // was never asked for. Segment 0 is the timeline, segment 1 the relationship view.
    _viewModeControl.setSelectedSegment(0);
}

void ZLMACDocument::webkitSwitchToRelationshipView()
{
    if (!pageIsReady())
        return;
    evaluate("window.mainApp.switchToRelationshipView();");
    _viewModeControl.setSelectedSegment(1);
}

void ZLMACDocument::webkitSetRelationshipViewTreeFlattened(bool flattened)
{
    if (pageIsReady())
        evaluate(FlagCall("setRelationshipViewTreeFlattened", flattened));
}

void ZLMACDocument::webkitSetRelationshipViewShowOffsets(bool showOffsets)
{
    if (pageIsReady())
        evaluate(FlagCall("setRelationshipViewShowOffsets", showOffsets));
}

// Defines a whole method that runs one fixed statement when the page is ready and otherwise does
// nothing. The uses below take no semicolon, and the macro is undefined after them so that it does
// not reach other code.
#define ZLMAC_PAGE_STATEMENT(method, statement)                                                                       \
    void ZLMACDocument::method()                                                                                      \
    {                                                                                                                 \
        if (pageIsReady())                                                                                            \
            evaluate(statement);                                                                                      \
    }

ZLMAC_PAGE_STATEMENT(webkitZoomToFit, "window.mainApp.zoomToFit();")
ZLMAC_PAGE_STATEMENT(webkitExpandAllLanes, "window.mainApp.expandAllLanes();")
ZLMAC_PAGE_STATEMENT(webkitCollapseAllLanes, "window.mainApp.collapseAllLanes();")
ZLMAC_PAGE_STATEMENT(webkitRevealInTimeline, "window.mainApp.revealInTimeline();")
ZLMAC_PAGE_STATEMENT(webkitHideEventDetails, "window.mainApp.hideSelectedEventDetails();")
ZLMAC_PAGE_STATEMENT(webkitHideDetailsForAllEvents, "window.mainApp.hideAllEventDetails();")
ZLMAC_PAGE_STATEMENT(webkitShowEventDetails, "window.mainApp.showSelectedEventDetails();")
ZLMAC_PAGE_STATEMENT(webkitExpandSelectedParentEvents, "window.mainApp.expandSelectedParentEvents();")
ZLMAC_PAGE_STATEMENT(webkitCollapseSelectedParentEvents, "window.mainApp.collapseSelectedParentEvents();")

ZLMAC_PAGE_STATEMENT(webkitShowAddEventModal, "window.mainApp.showAddEventModal();")
ZLMAC_PAGE_STATEMENT(webkitShowEmbedInNewParentModal, "window.mainApp.showEmbedInNewParentModal();")
ZLMAC_PAGE_STATEMENT(webkitShowShiftEventsByDurationModal, "window.mainApp.showShiftEventsModal();")
ZLMAC_PAGE_STATEMENT(webkitShowManageEntitiesModal, "window.mainApp.showManageEntitiesModal();")
ZLMAC_PAGE_STATEMENT(webkitShowEditTemplateModal, "window.mainApp.showEditTemplateModal();")
ZLMAC_PAGE_STATEMENT(webkitShowDisplaySettingsModal, "window.mainApp.showDisplaySettingsModal();")
ZLMAC_PAGE_STATEMENT(webkitShowExpressSettingsModal, "window.mainApp.showExpressSettingsModal();")
ZLMAC_PAGE_STATEMENT(webkitShowPrintModal, "window.mainApp.showPrint();")
ZLMAC_PAGE_STATEMENT(webkitShowExportImageModal, "window.mainApp.showExportImage();")
ZLMAC_PAGE_STATEMENT(webkitShowFindAndReplaceModal, "window.mainApp.showFindReplaceModal();")
ZLMAC_PAGE_STATEMENT(webkitShowAddBookmarkModal, "window.mainApp.showAddBookmarkModal();")
ZLMAC_PAGE_STATEMENT(webkitShowNotifications, "window.mainApp.showNotifications();")
ZLMAC_PAGE_STATEMENT(webkitShowSaveFilterModal, "window.mainApp.showSaveFilterModal();")

ZLMAC_PAGE_STATEMENT(webkitSetSyncBinderIsLoading, "window.mainApp.setSyncBinderIsLoading();")

ZLMAC_PAGE_STATEMENT(webkitSelectAll, "window.mainApp.selectAll();")
ZLMAC_PAGE_STATEMENT(webkitSelectNextEvent, "window.mainApp.selectNextEvent();")
ZLMAC_PAGE_STATEMENT(webkitSelectPreviousEvent, "window.mainApp.selectPreviousEvent();")
ZLMAC_PAGE_STATEMENT(webkitSelectAllBefore, "window.mainApp.selectAllBefore();")
ZLMAC_PAGE_STATEMENT(webkitSelectAllAfter, "window.mainApp.selectAllAfter();")

#undef ZLMAC_PAGE_STATEMENT

#define ZLMAC_PAGE_TEXT_STATEMENT(method, type, name)                                                                 \
    void ZLMACDocument::method(type text)                                                                             \
    {                                                                                                                 \
        if (pageIsReady())                                                                                            \
            evaluate(TextCall(name, text));                                                                           \
    }

ZLMAC_PAGE_TEXT_STATEMENT(webkitShowAddEntityModal, const std::string&, "showAddEntityModal")
ZLMAC_PAGE_TEXT_STATEMENT(webkitShowTagManagerModal, const std::optional<std::string>&, "showTagManagerModal")
ZLMAC_PAGE_TEXT_STATEMENT(webkitShowSyncSettingsModal, const std::optional<std::string>&, "showSyncSettingsModal")
ZLMAC_PAGE_TEXT_STATEMENT(webkitShowSyncItemStatusModal, const std::optional<std::string>&, "showSyncItemStatusModal")
ZLMAC_PAGE_TEXT_STATEMENT(webkitShowSyncManagerModal, const std::optional<std::string>&, "showSyncManagerModal")
ZLMAC_PAGE_TEXT_STATEMENT(webkitUpdateSyncManagerModal, const std::optional<std::string>&, "updateSyncManagerModal")
ZLMAC_PAGE_TEXT_STATEMENT(updateWebKitSyncData, const std::optional<std::string>&, "updateSyncData")
ZLMAC_PAGE_TEXT_STATEMENT(updateWebKitSyncProgress, const std::optional<std::string>&, "updateSyncRemoteProgress")
ZLMAC_PAGE_TEXT_STATEMENT(webkitExpandSyncItemInBinder, const std::string&, "expandSyncItemInBinder")
ZLMAC_PAGE_TEXT_STATEMENT(webkitCollapseSyncItemInBinder, const std::string&, "collapseSyncItemInBinder")
ZLMAC_PAGE_TEXT_STATEMENT(webkitEditSyncItemInBinder, const std::string&, "editSyncItemInBinder")
ZLMAC_PAGE_TEXT_STATEMENT(webkitShowSyncLinkPopoverForItem, const std::string&, "showSyncLinkPopover")
ZLMAC_PAGE_TEXT_STATEMENT(webkitSelectAndScrollToEvents, const std::string&, "selectAndScrollToEvents")
ZLMAC_PAGE_TEXT_STATEMENT(webkitApplySearchResult, const std::string&, "applySearchResult")

#undef ZLMAC_PAGE_TEXT_STATEMENT

void ZLMACDocument::webkitSetUnitScale(double unitScale)
{
    // Fixed writes the number straight into the script, without quotes, so the page receives a
    // number and not a string.
    if (pageIsReady())
        evaluate("window.mainApp.setUnitScale(" + Fixed(unitScale) + ");");
}

// ---- Filter bar and inspector ----

void ZLMACDocument::webkitShowFilterBar(bool animated)
{
    if (pageIsReady())
        evaluate(FlagCall("showFilterBar", animated));
}

void ZLMACDocument::webkitHideFilterBar(bool animated)
{
    if (pageIsReady())
        evaluate(FlagCall("hideFilterBar", animated));
}

void ZLMACDocument::webkitShowInspector(bool animated)
{
    if (pageIsReady())
        evaluate(FlagCall("showInspector", animated));
}

void ZLMACDocument::webkitHideInspector(bool animated)
{
    if (pageIsReady())
        evaluate(FlagCall("hideInspector", animated));
}

void ZLMACDocument::webkitSetInspectorWidth(double width)
{
    if (pageIsReady())
        evaluate("window.mainApp.setInspectorWidthWhenOpen(" + Fixed(width) + ");");
}

// ---- The sync panel ----

void ZLMACDocument::webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(
    bool show, double width, const std::optional<std::string>& json, const std::optional<std::string>& errorMessage,
    bool isLoading)
{
    if (!pageIsReady())
        return;
    // The shared front part of the call, up to and including the comma after the quoted JSON.
    // Absent JSON becomes an empty string literal. Both branches below have to supply the last two
    // arguments and the closing bracket.
    const std::string start = std::string("window.mainApp.showSyncBinder(") + Flag(show) + "," + Fixed(width) + ",'"
                              + Quoted(json.value_or(std::string())) + "',";
    // An empty message counts as none, and the page then gets null, which it can tell apart from a
    // text.
    if (errorMessage && !errorMessage->empty())
        evaluate(start + "'" + Quoted(*errorMessage) + "'," + Word(isLoading) + ");");
    else
        evaluate(start + " null,false);");
}

void ZLMACDocument::webkitHideSyncBinder(bool animated)
{
    if (pageIsReady())
        evaluate(FlagCall("hideSyncBinder", animated));
}

void ZLMACDocument::webkitUpdateSyncErrorMessage_inProgress(const std::string& message, bool inProgress)
{
    if (pageIsReady())
        evaluate("window.mainApp.updateSyncErrorMessage('" + Quoted(message) + "'," + Word(inProgress) + ");");
}

// ---- Values the page gives ----

double ZLMACDocument::webkitRequestCenterTimestamp()
{
    // 0 stands for a page that is not ready, and a caller cannot tell it from a true 0. The other
    // requests for numbers below do the same, except the unit scale.
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.timelineView.centerTimestamp();")) : 0;
}

int ZLMACDocument::webkitRequestTopLaneInView()
{
    // Reads the id of the first lane in the page's list; 0 is the answer while the page is not
    // ready.
    return pageIsReady()
               ? ZLMACPageText::Integer32(evaluate("window.mainApp.timelineViewModel.lanes.models[0].id;"))
               : 0;
}

// A scale of 0 or less is not valid, so the value for a missing answer cannot be mistaken for a
// real one. updateZoomSlider ignores it as well.
double ZLMACDocument::webkitRequestUnitScale()
{
    // -1: the page gave no unit scale.
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.getUnitScale();")) : -1;
}

PlatformPoint ZLMACDocument::webkitRequestScrollPosition()
{
    return pageIsReady() ? ZLMACPageText::Pair(evaluate("window.mainApp.getScrollPosition();")) : PlatformPoint{};
}

PlatformSize ZLMACDocument::webkitRequestViewportSize()
{
    if (!pageIsReady())
        return {};
    // The page answers with two numbers, which Pair returns as a point; x is the width and y the
    // height.
    const PlatformPoint pair = ZLMACPageText::Pair(evaluate("window.mainApp.getViewportSizeForExport();"));
    return {pair.x, pair.y};
}

double ZLMACDocument::webkitRequestEarliestEventPixel()
{
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.getEarliestEventPixel();")) : 0;
}

double ZLMACDocument::webkitRequestLatestEventPixel()
{
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.getLatestEventPixel();")) : 0;
}

double ZLMACDocument::webkitRequestPixelForTimestamp(std::int64_t timestamp)
{
    if (!pageIsReady())
        return 0;
    // The timestamp is written as a whole decimal number. Script numbers hold integers exactly
    // only up to 2^53 - 1, so a larger one would be rounded in the page.
    return ZLMACPageText::Number(evaluate("window.mainApp.pixelForTimestamp(" + std::to_string(timestamp) + ");"));
}

double ZLMACDocument::webkitRequestTimelineHeight()
{
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.getTimelineHeightForExport();")) : 0;
}

double ZLMACDocument::webkitRequestPhysicalScaleFactor()
{
    return pageIsReady() ? ZLMACPageText::Number(evaluate("window.mainApp.getPhysicalScaleFactor();")) : 0;
}

bool ZLMACDocument::webkitFormInputHasFocus()
{
    // A page that is not ready counts as having no focused input.
    return pageIsReady() && ZLMACPageText::Truth(evaluate("window.mainApp.formInputHasFocus();"));
}

PlatformRect ZLMACDocument::getManageFilterDivBounds()
{
    return pageIsReady() ? ZLMACPageText::Bounds(evaluate("window.mainApp.getBoundsForManageFilterButton();"))
                         : PlatformRect{};
}

// ---- The CSV import's dialogs: shown whatever the page's state ----

void ZLMACDocument::webkitShowImportCsvFirstModal()
{
    // The same statement importClicked sends after its encoding check. It needs a web view but
    // does not wait for readiness.
    evaluate("window.mainApp.showImportCsvFirstModal();");
}

void ZLMACDocument::webkitShowImportCsvSecondModal(const std::optional<std::string>& columnsJson)
{
    evaluate(TextCall("showImportCsvSecondModal", columnsJson));
}

void ZLMACDocument::importCsvFirstModal_withHeader(bool comma, bool header)
{
    if (!_bridge)
        return;
    // Reads the path stored by importClicked, so that must have run first; with no file chosen,
    // the bridge gets an empty path. The flags come from the answers in the first dialog.
    const std::string columns =
        _bridge->importCsvFirstModal_withComma_withHeader(_importCsvFileURL.value_or(std::string()), comma, header);
    // Sent before the test below, so an empty result reaches the page as an empty text, and the
    // report follows after it.
    webkitShowImportCsvSecondModal(columns);
    // A file that did not read gets no mapping dialog; the user learns why instead.
    if (columns.empty())
        showCsvImportReport();
}

// ---- Related ----

bool ZLMACDocument::searchFieldHasFocus() const
{
    const Window* window = mainWindow();
    // Compares addresses: the first responder must be this document's own search field. The window
    // must also be the key window, since a window in the background can keep a first responder
    // without receiving keys.
    return window && window->isKeyWindow() && window->firstResponder() == &_searchField;
}

// Reverses the mapping prepared by updateZoomSliderScaleFactor, which must have found valid limits
// before this can move the slider.
void ZLMACDocument::updateZoomSlider(double unitScale)
{
    // Scales the mapping cannot place (no factors yet, none given) leave the slider where it is.
    if (!(_zoomSliderMinValue > 0) || !(_zoomSliderSValue > 0) || _zoomSliderSValue == 1 || !(unitScale > 0))
        return;
    // Counts how many slider steps the scale lies above the minimum and goes down from the top by
    // that many. With a minimum of 1, a factor of 2 and a slider from 0 to 10, scale 8 is log 8 /
    // log 2 = 3 steps, so the position is 7. The smallest scale sits at the slider's maximum and
    // the largest, 1024, at 0.
    const double position =
        _zoomSlider.maxValue - std::log(unitScale / _zoomSliderMinValue) / std::log(_zoomSliderSValue);
    // Keeps an infinite or undefined result, as from an infinite scale, out of the slider.
    if (std::isfinite(position))
        _zoomSlider.value = position;
}

// ---- Restoring the saved panels, once per page load ----

void ZLMACDocument::restoreFilterPosition()
{
    // Leaves the waiting flag set when the page is not ready, so that a later call can still do
    // the work. After one success, further calls return here and do not undo what the user has
    // changed since.
    if (!pageIsReady() || !_waitingFilterLoad)
        return;
    // Without a bridge the filter counts as inactive: the bar is hidden and the button switched
    // off.
    const bool active = _bridge && _bridge->filterIsActive();
    if (active)
        webkitShowFilterBar(false);
    else
        webkitHideFilterBar(false);
    _filterButton.state = active ? 1 : 0;
    _waitingFilterLoad = false;
}

void ZLMACDocument::restoreInspectorPosition()
{
    if (!pageIsReady() || !_waitingInspectorLoad)
        return;
    if (_bridge) {
        // The width goes first, so that the inspector opens at its saved size. The panels are
        // shown or hidden with animated set to false, since this is the starting state and not a
        // change made by the user.
        webkitSetInspectorWidth(_bridge->inspectorWidth());
        const bool open = _bridge->inspectorIsOpen();
        if (open)
            webkitShowInspector(false);
        else
            webkitHideInspector(false);
        _inspectorButton.state = open ? 1 : 0;
    }
    // Cleared even without a bridge, in which case nothing was sent and the button kept its state.
    _waitingInspectorLoad = false;
}

void ZLMACDocument::restoreViewMode()
{
    if (!pageIsReady() || !_waitingViewModeLoad)
        return;
    // The timeline is the default, used when there is no bridge or no saved relationship view.
    // Both calls also set the view control to match.
    if (_bridge && _bridge->isRelationshipViewMode())
        webkitSwitchToRelationshipView();
    else
        webkitSwitchToTimelineView();
    // Must come before the flag is cleared: the method called here tests _waitingViewModeLoad
    // itself and would return without sending anything. The two settings are sent in timeline view
    // as well, so they are in place when the user switches.
    restoreRelationshipViewTreeFlattened();
    _waitingViewModeLoad = false;
}

void ZLMACDocument::restoreRelationshipViewTreeFlattened()
{
    // Has no flag of its own and leaves the shared one alone, so restoreViewMode stays in charge
    // of ending the restore.
    if (!pageIsReady() || !_waitingViewModeLoad || !_bridge)
        return;
    webkitSetRelationshipViewTreeFlattened(_bridge->isRelationshipViewTreeFlattened());
    webkitSetRelationshipViewShowOffsets(_bridge->shouldRelationshipViewShowOffsets());
}
