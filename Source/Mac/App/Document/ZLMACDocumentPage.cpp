/*
 * Loads the page into the document's web view, waits until it is ready and then builds the
 * timeline and keeps its data fresh. loadMainDisplay clears the readiness flags and requests the
 * template; three separate signals set them again, and checkWebViewReady acts once all three are
 * there. initializeWebKit then builds the app, restores the saved panels and sends the first data.
 * Later refreshes take JSON from the bridge and pass it to the page, and without a bridge they do
 * nothing. The file also tracks the export view's resource loads and fills the lane menus and zoom
 * factors.
 */
#include "App/Document/ZLMACDocument.h"

#include <cmath>
#include <utility>

#include "App/Document/ZLMACPageText.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/Menu.h"
#include "Platform/SystemLog.h"

namespace {

const char* const kUpgradedTitle = "Your timeline file has been upgraded.";
// The text announces "the next prompt", so the question in kImportImagesTitle has to follow this
// message directly, as it does in initializeWebKit.
const char* const kUpgradedText =
    "To improve sharing between devices, Zell Timeline now supports embedded images and file attachments.\n\n"
    "In the next prompt, you will be asked if you want to automatically import local image links.\n\n"
    "You can download and embed remote images or choose to embed other linked file types via the Attachments "
    "sub-menu under the File menu.\n\n"
    "Note: Your new file will be saved with the same name and a .zellzip file extension. A backup of your original "
    "file will be located alongside the new file.";
const char* const kImportImagesTitle = "Would you like to import locally linked image files into your timeline file?";
const char* const kImportImagesText = "By importing images, they will become part of your timeline file, making them "
                                      "available wherever you open the timeline (including iOS devices).";

}

// ---- Set-up ----

void ZLMACDocument::windowControllerWillLoadNib(Window*)
{
    // The view is made before the nib is loaded and gets its frame delegate at once, so that no
    // load signal is missed. It may be absent; later code tests for that.
    if (services().makeWebView)
        _webView = services().makeWebView();
    if (_webView)
        _webView->setFrameLoadDelegate(this);
}

void ZLMACDocument::windowControllerDidLoadNib(Window* window)
{
    PlatformDocument::windowControllerDidLoadNib(window);
    if (_webView) {
        _webView->setUIDelegate(this);
        _webView->setResourceLoadDelegate(this);
        _webView->setShouldPrintBackgrounds(true);
    }
    // The responder gets a weak reference, because the document owns the responder: a strong one
    // would keep both alive for ever. The user defaults are dereferenced without a test and must
    // exist by now.
    std::weak_ptr<ZLOBJDocumentViewProtocol> view = sharedSelf();
    _webResponder = std::make_shared<ZLOBJWebResponder>(view, *services().userDefaults);
    if (_bridge)
        _webResponder->setBridge(_bridge);
    observeNotifications();
    _cleanUpComplete = false;
    // With no bridge yet, the flag records that the links still have to be resolved later.
    if (_bridge)
        resolveExternalLinksForSandbox();
    else
        _shouldResolveExternalLinks = true;
    loadMainDisplay();
}

void ZLMACDocument::loadMainDisplay()
{
    // All flags are reset before the request goes out, so signals left from an earlier page cannot
    // count for the new one. The three waiting flags let each saved panel setting be restored once
    // for this load.
    _webViewLoaded = false;
    _webViewCleared = false;
    _webViewReady = false;
    _webViewMainAppLoaded = false;
    _waitingFilterLoad = true;
    _waitingInspectorLoad = true;
    _waitingViewModeLoad = true;
    if (_webView)
        _webView->loadRequest(FileURLForPath(services().resourcesFolder + "/dist/template.html"));
}

std::string ZLMACDocument::evaluate(const std::string& statement)
{
    // Without a web view the statement is dropped and the answer is an empty string, the same as
    // for a script that returns nothing readable as text.
    return _webView ? _webView->evaluateWebScript(statement) : std::string();
}

// ---- Readiness ----

bool ZLMACDocument::isTopFrame(WebFrame* frame) const
{
    // "_top" names the outermost frame, so the test holds only for that frame. Signals from frames
    // nested in the page are ignored by the callers.
    return frame && frame->findFrameNamed("_top") == frame;
}

void ZLMACDocument::webView_didClearWindowObject_forFrame(WebView* sender, WebFrame* frame)
{
    if (!isTopFrame(frame) || !sender)
        return;
    // The object goes in before the two statements run, so that any script they start can already
    // find ApplicationInterface. If the page reports itself ready during them, _webViewCleared is
    // still false, and the check at the end of this method picks it up.
    sender->windowScriptObject_setValue_forKey(_webResponder, "ApplicationInterface");
    // The page passes this id in every call; each window has its own script object, so it is
    // never read.
    sender->evaluateWebScript("setTimelineDocumentId(1);");
    sender->evaluateWebScript("window.checkApplicationReady();");
    _webViewCleared = true;
    checkWebViewReady();
}

void ZLMACDocument::webView_didFinishLoadForFrame(WebView*, WebFrame* frame)
{
    if (!isTopFrame(frame))
        return;
    _webViewLoaded = true;
    checkWebViewReady();
}

void ZLMACDocument::documentReadyForData()
{
    _webViewReady = true;
    checkWebViewReady();
}

void ZLMACDocument::checkWebViewReady()
{
    // The signals may come in any order. Each one sets its flag and calls here, and only the call
    // that finds all three set goes on. Without a bridge there is no timeline to build, so the
    // page gets the template options instead.
    if (!_webViewCleared || !_webViewLoaded || !_webViewReady)
        return;
    if (_bridge)
        initializeWebKit();
    else
        webkitSetTemplateOptions();
}

// loadMainDisplay has to clear _webViewReady before its own request; with the flag still set, that
// load would be stopped here too.
void ZLMACDocument::webView_didStartProvisionalLoadForFrame(WebView* sender, WebFrame*)
{
    // Once the page is ready nothing navigates the view away from it.
    if (_webViewReady && sender)
        sender->stopLoading(this);
}

void ZLMACDocument::javaScriptErrorOccurred(const std::string& error)
{
    if (services().systemLog)
        services().systemLog->log("Javascript Error Occurred: " + error);
}

void ZLMACDocument::consoleLog(const std::string& message)
{
    if (services().systemLog)
        services().systemLog->log("Javascript Log: " + message);
}

void ZLMACDocument::showWebDebugInspector(void*) {}

void ZLMACDocument::resolveExternalLinksForSandbox()
{
    _shouldResolveExternalLinks = false;
}

// ---- Resource loads ----

std::string ZLMACDocument::webView_identifierForInitialRequest_fromDataSource(WebView* sender, const std::string&,
                                                                             void*)
{
    // Every request gets an identifier, but only those of the export view are kept as pending. The
    // same identifier comes back when the load ends and removes the entry; the time of the last
    // change is noted at both ends.
    std::string identifier = ZLBRGDocumentBridge::newGuidString();
    if (sender && sender == _exportWebView) {
        _pendingExportLoadRequests.push_back(identifier);
        _lastExportLoadTime = services().clock->millisecondsSince1970();
    }
    return identifier;
}

void ZLMACDocument::webView_resource_didFinishLoadingFromDataSource(WebView* sender, const std::string& identifier,
                                                                    void*)
{
    if (!sender || sender != _exportWebView)
        return;
    std::erase(_pendingExportLoadRequests, identifier);
    _lastExportLoadTime = services().clock->millisecondsSince1970();
}

void ZLMACDocument::webView_resource_didFailLoadingWithError_fromDataSource(WebView* sender,
                                                                           const std::string& identifier,
                                                                           const PlatformError&, void* dataSource)
{
    // A failed load counts as finished. Otherwise its identifier would stay in the pending list
    // and the export would look as if it were still loading.
    webView_resource_didFinishLoadingFromDataSource(sender, identifier, dataSource);
}

// ---- Building the timeline in the page ----

void ZLMACDocument::initializeWebKit()
{
    _waitingFilterLoad = true;
    _waitingInspectorLoad = true;
    _waitingViewModeLoad = true;
    evaluate("window.buildApp(false);");
    setupViews();
    // Set only after the app is built, and before the updates below: webkitConfigureForMacDisplay
    // tests this flag and would send nothing if it came later.
    _webViewMainAppLoaded = true;
    inspectorTemplateUpdateRequired();
    updateZoomSliderScaleFactor();
    webkitConfigureForMacDisplay();
    restoreFilterPosition();
    restoreInspectorPosition();
    restoreViewMode();
    if (_waitingJsonData) {
        // The stored text is taken out before it is sent. If the page still cannot take it,
        // updateWebKitJsonData stores it again, and clearing the member afterwards would lose it.
        std::optional<std::string> waiting = std::exchange(_waitingJsonData, std::nullopt);
        updateWebKitJsonData(waiting);
    }
    inspectorEventDataUpdateRequired();
    entityListUpdateRequired();

    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    if (_customizeOnOpen && services().mainLoop) {
        // Posted with no delay instead of called directly, so the template editor opens from the
        // main loop and not in the middle of this set-up.
        services().mainLoop->postAfter(Clock::Duration::zero(), [weakSelf] {
            if (auto self = weakSelf.lock())
                self->editTemplateClick(self.get());
        });
    }
    if (_showUpgradeFileMessage) {
        showMessageDialogWithTitle_informativeText(kUpgradedTitle, kUpgradedText);
        confirmActionWithTitle_informativeText_completionHandler(kImportImagesTitle, kImportImagesText,
                                                                 [weakSelf](bool confirmed) {
                                                                     auto self = weakSelf.lock();
                                                                     if (confirmed && self && self->_bridge)
                                                                         self->_bridge->importLinkedImagesForUpgrade();
                                                                 });
    }
}

void ZLMACDocument::updateWebKitJsonData(const std::optional<std::string>& json)
{
    // An absent text must fail this test, since the next line dereferences it. A refused text is
    // kept until initializeWebKit runs.
    if (pageTakesInspector(json)) {
        evaluate("window.mainApp.loadNewData('" + ZLMACPageText::Quoted(*json) + "');");
        return;
    }
    // Only the latest update waits: it holds everything the earlier ones did.
    _waitingJsonData = json;
}

// ---- Refreshes ----

void ZLMACDocument::entityListUpdateRequired()
{
    updateEntityData();
}

void ZLMACDocument::manageEntitiesDataUpdateRequired()
{
    updateEntityData();
}

void ZLMACDocument::tagListUpdateRequired()
{
    updateTagData();
}

void ZLMACDocument::inspectorTemplateUpdateRequired()
{
    updateInspectorTemplate();
}

void ZLMACDocument::inspectorEventDataUpdateRequired()
{
    updateInspectorEventData();
}

void ZLMACDocument::entityTypeListUpdateRequired()
{
    updateEntityTypeToolbarMenus();
}

void ZLMACDocument::zoomSliderScaleFactorUpdateRequired()
{
    updateZoomSliderScaleFactor();
}

void ZLMACDocument::syncDataUpdateRequired()
{
    updateSyncData();
}

void ZLMACDocument::syncProgressUpdateRequired()
{
    updateSyncProgress();
}

void ZLMACDocument::syncDataIsLoading()
{
    webkitSetSyncBinderIsLoading();
}

void ZLMACDocument::syncItemEditRequired(const std::string& itemId)
{
    webkitEditSyncItemInBinder(itemId);
}

void ZLMACDocument::syncErrorUpdateRequired_inProgress(const std::string& message, bool inProgress)
{
    webkitUpdateSyncErrorMessage_inProgress(message, inProgress);
}

void ZLMACDocument::updateEntityData()
{
    if (_bridge)
        updateWebKitInspectorEntities(_bridge->entitiesByTypeJson());
}

void ZLMACDocument::updateTagData()
{
    if (_bridge)
        updateWebKitInspectorTags(_bridge->tagListJson());
}

void ZLMACDocument::updateInspectorTemplate()
{
    if (_bridge)
        updateWebKitInspectorTemplate(_bridge->templateJsonForDisplay());
}

void ZLMACDocument::updateInspectorEventData()
{
    if (_bridge)
        updateWebKitInspectorData(_bridge->inspectorEventJson());
}

void ZLMACDocument::updateSyncData()
{
    if (!_bridge)
        return;
    updateWebKitSyncData(_bridge->syncFetchJsonTree());
    // A sync the user started may need its settings: the window opens them once by itself.
    if (!_syncUlyssesMayNeedSettingsWindow || _syncUlyssesHasShownSettingsWindow || !_bridge)
        return;
    if (_bridge->isSyncProjectOpen() && !_bridge->areSyncSettingsConfigured()) {
        // Set before the window opens, so that another sync refresh arriving meanwhile does not
        // open it a second time.
        _syncUlyssesHasShownSettingsWindow = true;
        showSyncSettingsNow();
    }
}

void ZLMACDocument::updateSyncProgress()
{
    if (_bridge)
        updateWebKitSyncProgress(_bridge->syncFetchJsonRemoteProgress());
}

void ZLMACDocument::updateEntityTypeToolbarMenus()
{
    if (!_bridge)
        return;
    const std::vector<ZLBRGLaneMenuEntry> entries = _bridge->entityTypesForLaneMenu();

    Menu& addEntity = *_addEntityMenu;
    // The first item of this menu stays. Removing index 1 again and again works because the items
    // behind it move up each time.
    while (addEntity.numberOfItems() > 1)
        addEntity.removeItemAtIndex(1);
    Menu& lanes = *_laneMenu;
    while (lanes.numberOfItems() > 2)
        lanes.removeItemAtIndex(2);
    // The lane menu keeps two items, its first one and "None". "None" is added here only when the
    // first item stands alone, and later refreshes reuse it.
    if (lanes.numberOfItems() == 1) {
        auto none = std::make_shared<MenuItem>("None", "laneToolbarItemClick:", "0");
        none->representedObject = "0";
        lanes.addItem(none);
    }
    std::shared_ptr<MenuItem> none = lanes.itemAtIndex(1);

    bool anySelected = false;
    int number = 1;
    for (const auto& entry : entries) {
        auto entityItem = std::make_shared<MenuItem>(entry.name, "addEntityClick:", "");
        entityItem->representedObject = entry.id;
        addEntity.addItem(entityItem);
        // The entries are numbered from "1" in the bridge's order, next to the "0" of "None". The
        // type's id travels in representedObject, so two types of the same name remain distinct.
        auto laneItem = std::make_shared<MenuItem>(entry.name, "laneToolbarItemClick:", std::to_string(number++));
        laneItem->representedObject = entry.id;
        if (entry.selected) {
            laneItem->state = MenuItem::StateOn;
            anySelected = true;
        }
        lanes.addItem(laneItem);
    }
    // "None" is ticked exactly when no entry is selected. It has to be set on each refresh because
    // the item itself is kept from the last one.
    if (none)
        none->state = anySelected ? MenuItem::StateOff : MenuItem::StateOn;
}

void ZLMACDocument::updateZoomSliderScaleFactor()
{
    if (!_bridge)
        return;
    const double minimum = _bridge->minUnitScaleAllowed();
    const double maximum = _bridge->maxUnitScaleAllowed();
    const double range = _zoomSlider.maxValue - _zoomSlider.minValue;
    // Limits that give no scale (zero, negative, or an empty slider) keep the factors as they were.
    if (!(minimum > 0) || !(maximum > 0) || !(range > 0))
        return;
    _zoomSliderMinValue = minimum;
    _zoomSliderMaxValue = maximum;
    _zoomSliderRange = range;
    // The factor by which the scale changes for each slider unit. With limits 1 and 1024 and a
    // slider from 0 to 10 it is 1024^(1/10) = 2, so one step doubles or halves the scale. Equal
    // limits give 1, which updateZoomSlider refuses because its logarithm is 0.
    _zoomSliderSValue = std::pow(maximum / minimum, 1.0 / range);
}
