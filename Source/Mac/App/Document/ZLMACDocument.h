#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Bridge/ZLOBJDocumentProtocol.h"
#include "App/Document/ZLMACGestureWebView.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Platform/Clock.h"
#include "Platform/Documents/PlatformDocument.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Shell/PreviewPanel.h"
#include "Platform/Shell/Geometry.h"
#include "Platform/Shell/ToolbarControls.h"
#include "Platform/Web/WebView.h"

class Menu;
class MenuItem;
struct PlatformError;
class PageRenderer;
class ZLBRGDocumentBridge;
class ZLOBJWebResponder;
class Toolbar;
class ValidatedUserInterfaceItem;

// One document window: the welcome screen while it has no bridge, else one timeline. It reads
// every timeline file type (an XML or version-1 file is saved as a package beside it, the
// original kept as a backup), saves through its bridge, hosts the page, passes the document's
// notices on to it and answers the page's requests. Its methods are spread over one file per
// duty: ZLMACDocument.cpp (opening, saving, closing), ZLMACDocumentPage.cpp (the page and its
// readiness), ZLMACDocumentPageCalls.cpp (statements evaluated in the page),
// ZLMACDocumentWelcome.cpp (the welcome screen and opening timelines into it),
// ZLMACDocumentViewCommands.cpp (toolbar and view commands), ZLMACDocumentSheets.cpp (alert
// sheets), ZLMACDocumentSyncMenus.cpp (sync menus), ZLMACDocumentLinks.cpp (links,
// attachments and the preview panel), ZLMACDocumentContextMenus.cpp (context and saved-filter
// menus), ZLMACDocumentValidation.cpp (menu validation, edit commands, the window's actions),
// ZLMACDocumentImport.cpp (CSV and linked files), ZLMACDocumentExport.cpp (CSV and web
// export). Main thread only.
class ZLMACDocument : public PlatformDocument,
                      public ZLOBJDocumentProtocol,
                      public ZLOBJDocumentViewProtocol,
                      public WebFrameLoadDelegate,
                      public WebResourceLoadDelegate,
                      public WebUIDelegate,
                      public PreviewPanelController,
                      public PreviewPanelDataSource,
                      public PreviewPanelDelegate {
public:
    // The document of a window opened on a file (the controller reads the file next).
    explicit ZLMACDocument(PlatformServices& services);
    // A new untitled window; the type is not recorded.
    static std::shared_ptr<ZLMACDocument> initWithType_error(PlatformServices& services, const std::string& type,
                                                             PlatformError* error);
    ~ZLMACDocument() override;

    // ---- Class settings ----
    bool autosavesInPlace() const override { return true; }
    bool canAsynchronouslyWriteToURL_ofType_forSaveOperation(const std::string& path, const std::string& type,
                                                             SaveOperation operation) const;
    std::string windowNibName() const override { return "ZLDocument"; }
    std::string fileNameExtensionForType_saveOperation(const std::string& type, SaveOperation operation) const override;
    // The package and the XML file: the core writes both by the file's extension.
    std::vector<std::string> writableTypesForSaveOperation(SaveOperation operation) const override;

    // ---- What the window holds ----
    const std::shared_ptr<ZLBRGDocumentBridge>& bridge() const { return _bridge; }
    // Replaces the bridge; the old one goes, and its document with it.
    void setBridge(std::shared_ptr<ZLBRGDocumentBridge> bridge);
    const std::shared_ptr<ZLOBJWebResponder>& webResponder() const { return _webResponder; }
    void setWebResponder(std::shared_ptr<ZLOBJWebResponder> responder) { _webResponder = std::move(responder); }
    Window* mainWindow() const { return window(); }
    WebView* webView() const { return _webView.get(); }
    const std::optional<std::string>& savingURL() const { return _savingURL; }
    void setSavingURL(std::optional<std::string> path) { _savingURL = std::move(path); }
    std::optional<Clock::TimePoint> dateSinceLastSyncRefresh() const { return _dateSinceLastSyncRefresh; }
    void setDateSinceLastSyncRefresh(std::optional<Clock::TimePoint> date) { _dateSinceLastSyncRefresh = date; }
    bool isRealFile() override { return _isRealFile; }
    void setIsRealFile(bool isRealFile) override { _isRealFile = isRealFile; }
    bool isCleanedUp() const { return _cleanUpComplete; }

    // ---- Reading and saving ----
    // True exactly when the window has a bridge afterwards; the bridge's error otherwise.
    bool readFromURL_ofType_error(const std::string& path, const std::string& type, PlatformError* error) override;
    bool writeSafelyToURL_ofType_forSaveOperation_error(const std::string& path, const std::string& type,
                                                        SaveOperation operation, PlatformError* error) override;
    bool writeToURL_ofType_error(const std::string& path, const std::string& type, PlatformError* error) override;
    // Both the platform's edited mark and the bridge document's notice.
    void updateChangeCount(int changeType) override;
    // This platform keeps no old versions to browse, so a window is never read-only.
    bool documentIsReadOnly() const { return false; }

    // ---- Activation and notifications ----
    void windowDidBecomeMain(void* notification) override;
    void dateFormatChangeNotification(const void* notification);
    void appWillTerminate(const void* notification);

    // ---- Closing ----
    bool windowShouldClose(void* sender) override;
    void close() override;
    // Detaches the page, backs the timeline up, lets the bridge go and stops observing; once.
    void cleanup();

    // ---- The page ----
    void loadMainDisplay();
    // Builds the timeline application in the ready page.
    void initializeWebKit();
    void webView_didClearWindowObject_forFrame(WebView* sender, WebFrame* frame) override;
    void webView_didFinishLoadForFrame(WebView* sender, WebFrame* frame) override;
    void webView_didStartProvisionalLoadForFrame(WebView* sender, WebFrame* frame) override;
    std::string webView_identifierForInitialRequest_fromDataSource(WebView* sender, const std::string& url,
                                                                  void* dataSource) override;
    void webView_resource_didFinishLoadingFromDataSource(WebView* sender, const std::string& identifier,
                                                         void* dataSource) override;
    void webView_resource_didFailLoadingWithError_fromDataSource(WebView* sender, const std::string& identifier,
                                                                const PlatformError& error, void* dataSource) override;
    void showWebDebugInspector(void* sender);
    // Whether the page is loaded, cleared and ready, and whether the timeline is built in it.
    bool isPageReady() const { return _webViewLoaded && _webViewCleared && _webViewReady; }
    bool isMainAppLoaded() const { return _webViewMainAppLoaded; }
    // The update JSON waiting for the page; none when nothing waits.
    const std::optional<std::string>& waitingJsonData() const { return _waitingJsonData; }

    // ---- The page's requests ----
    void documentReadyForData() override;
    void javaScriptErrorOccurred(const std::string& error) override;
    void consoleLog(const std::string& message) override;
    void resolveExternalLinksForSandbox() override;
    void openTimelineAtPath(const std::string& path) override;
    void confirmActionWithTitle_informativeText_completionHandler(const std::string& title,
                                                                  const std::string& informativeText,
                                                                  std::function<void(bool)> handler) override;
    void confirmActionWithMessage_completionHandler(const std::string& message,
                                                    std::function<void(bool)> handler) override;
    void showMessageDialog(const std::string& message) override;
    void showMessageDialogWithTitle_informativeText(const std::string& title,
                                                    const std::string& informativeText) override;

    // ---- The document's notices ----
    void updateWebKitJsonData(const std::optional<std::string>& json) override;
    void entityListUpdateRequired() override;
    void tagListUpdateRequired() override;
    void entityTypeListUpdateRequired() override;
    void inspectorTemplateUpdateRequired() override;
    void inspectorEventDataUpdateRequired() override;
    void manageEntitiesDataUpdateRequired() override;
    void syncDataUpdateRequired() override;
    void syncProgressUpdateRequired() override;
    void syncDataIsLoading() override;
    void syncItemEditRequired(const std::string& itemId) override;
    void syncErrorUpdateRequired_inProgress(const std::string& message, bool inProgress) override;
    void zoomSliderScaleFactorUpdateRequired() override;

    void updateEntityData();
    void updateTagData();
    void updateInspectorTemplate();
    void updateInspectorEventData();
    void updateEntityTypeToolbarMenus();
    void updateZoomSliderScaleFactor();
    void updateSyncData();
    void updateSyncProgress();

    // ---- Statements evaluated in the page ----
    void updateWebKitInspectorTemplate(const std::optional<std::string>& json);
    void updateWebKitInspectorEntities(const std::optional<std::string>& json);
    void updateWebKitInspectorTags(const std::optional<std::string>& json);
    void updateWebKitInspectorData(const std::optional<std::string>& json);
    void webkitConfigureForMacDisplay();
    void webkitSwitchToTimelineView();
    void webkitSwitchToRelationshipView();
    void webkitSetRelationshipViewTreeFlattened(bool flattened);
    void webkitSetRelationshipViewShowOffsets(bool showOffsets);
    void webkitShowFilterBar(bool animated);
    void webkitHideFilterBar(bool animated);
    void webkitShowInspector(bool animated);
    void webkitHideInspector(bool animated);
    void webkitSetInspectorWidth(double width);
    void updateWebKitSyncData(const std::optional<std::string>& json);
    void updateWebKitSyncProgress(const std::optional<std::string>& json);
    void webkitSetSyncBinderIsLoading();
    void webkitEditSyncItemInBinder(const std::string& itemId);
    void webkitUpdateSyncErrorMessage_inProgress(const std::string& message, bool inProgress);
    void restoreFilterPosition();
    void restoreInspectorPosition();
    void restoreViewMode();
    void restoreRelationshipViewTreeFlattened();

    // ---- Welcome screen ----
    // Fills the welcome screen of a page that is ready without a timeline.
    void webkitSetTemplateOptions();

    // ---- Toolbar ----
    // The add-entity and lane pull-downs; each begins with its title item.
    Menu& addEntityMenu() { return *_addEntityMenu; }
    Menu& laneMenu() { return *_laneMenu; }
    // The zoom slider's range and the factors that map its positions to unit scales.
    double zoomSliderMinimum() const { return _zoomSlider.minValue; }
    double zoomSliderMaximum() const { return _zoomSlider.maxValue; }
    double zoomSliderSValue() const { return _zoomSliderSValue; }
    // The tool views' set-up once the page is built.
    void setupViews();
    void editTemplateClick(void* sender);
    // Opens the sync settings once a project needs them.
    void showSyncSettingsNow();

    // ---- Links, attachments and the preview panel (ZLMACDocumentLinks.cpp) ----
    // Open panels whose choice goes to the bridge; a failed attachment is reported 0.5 s on.
    void browseForImageForEvents_useCamera_usePhotoRoll(const std::string& eventIds, bool useCamera,
                                                        bool usePhotoRoll) override;
    void browseExternalLinkForEvents(const std::string& eventIds) override;
    void browseForAttachmentForEvents(const std::string& eventIds) override;
    void revealExternalLink(const std::string& link) override;
    // Only web, mail and file addresses open, and never a file that would run.
    void openExternalLink_isWebLink(const std::string& link, bool isWebLink) override;
    // Each stores the group (entries with "filepath" and "title") and toggles the panel.
    void quicklookExternalLinkGroup_atIndex(const ScriptValue& links, std::int32_t index) override;
    void quicklookAttachmentGroup_atIndex(const ScriptValue& attachments, std::int32_t index) override;
    bool acceptsPreviewPanelControl(PreviewPanel* panel) override;
    void beginPreviewPanelControl(PreviewPanel* panel) override;
    void endPreviewPanelControl(PreviewPanel* panel) override;
    // One item: the entry at the stored index (the first when the index lies outside).
    std::size_t numberOfPreviewItemsInPreviewPanel(PreviewPanel* panel) override;
    std::optional<std::string> previewPanel_previewItemAtIndex(PreviewPanel* panel, std::size_t index) override;
    // The arrow keys move through the group; every key-down counts as handled.
    bool previewPanel_handleEvent(PreviewPanel* panel, const PreviewPanelEvent& event) override;
    const ScriptValue& quickLookArray() const { return _quickLookArray; }
    std::int32_t quickLookIndex() const { return _quickLookIndex; }

    // ---- Sync menus and the binder's context menu (ZLMACDocumentSyncMenus.cpp) ----
    void synchronizeLatestClicked(void* sender);
    void synchronizeOpenClicked(void* sender);
    void synchronizeUlyssesClicked(void* sender);
    void synchronizeCloseClicked(void* sender);
    void showSyncManagerClicked(void* sender);
    void showSyncSettingsClicked(void* sender);
    void synchronizeAllClicked(void* sender);
    void synchronizeShowStatusClicked(void* sender);
    void synchronizeSyncSelectionClicked(void* sender);
    void synchronizeLinkToEventClicked(void* sender);
    void synchronizeCreateEventClicked(void* sender);
    void synchronizeRemoveLinkClicked(void* sender);
    void synchronizeNewInboxItemClicked(void* sender);
    void synchronizeIgnoreItemClicked(void* sender);
    void synchronizeIgnoreSubtreeClicked(void* sender);
    void synchronizeUnignoreSubtreeClicked(void* sender);
    void synchronizeMoveToTrashClicked(void* sender);
    void synchronizeRevealEventsClicked(void* sender);
    // Decided by the item's title; an unknown title is logged.
    void syncBinderContextMenuItemSelected(const MenuItem* sender);
    void updateSyncManager() override;
    void reloadSyncProject() override;
    void closeSyncProject() override;
    void showSyncSettings() override;
    void showSyncStatusForItem(const std::string& itemId) override;
    void changeSyncItemSelection_isBinderView_isEventsView_status(const std::string& itemIds, bool isBinderView,
                                                                  bool isEventsView,
                                                                  const std::string& status) override;
    void showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
        const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status,
        const std::string& centerRangeString) override;
    // ---- Page calls, welcome screen, toolbar and view commands ----
    // (ZLMACDocumentPageCalls.cpp) Views, lanes and details; gate R.
    void webkitZoomToFit();
    void webkitSetUnitScale(double unitScale);
    void webkitExpandAllLanes();
    void webkitCollapseAllLanes();
    void webkitRevealInTimeline();
    void webkitHideEventDetails();
    void webkitHideDetailsForAllEvents();
    void webkitShowEventDetails();
    void webkitExpandSelectedParentEvents();
    void webkitCollapseSelectedParentEvents();
    // The page's dialogs; gate R.
    void webkitShowAddEventModal();
    void webkitShowEmbedInNewParentModal();
    void webkitShowShiftEventsByDurationModal();
    void webkitShowAddEntityModal(const std::string& entityTypeId);
    void webkitShowManageEntitiesModal();
    void webkitShowEditTemplateModal();
    void webkitShowDisplaySettingsModal();
    void webkitShowExpressSettingsModal();
    void webkitShowPrintModal();
    void webkitShowExportImageModal();
    void webkitShowTagManagerModal(const std::optional<std::string>& tagListJson);
    void webkitShowFindAndReplaceModal();
    void webkitShowAddBookmarkModal();
    void webkitShowNotifications();
    void webkitShowSaveFilterModal();
    // The sync panel and its dialogs; gate R. Without an error text (none or empty) the
    // binder's still-loading place holds false.
    void webkitShowSyncSettingsModal(const std::optional<std::string>& json);
    void webkitShowSyncItemStatusModal(const std::optional<std::string>& json);
    void webkitShowSyncManagerModal(const std::optional<std::string>& json);
    void webkitUpdateSyncManagerModal(const std::optional<std::string>& json);
    void webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(bool show, double width,
                                                                   const std::optional<std::string>& json,
                                                                   const std::optional<std::string>& errorMessage,
                                                                   bool isLoading);
    void webkitHideSyncBinder(bool animated);
    // The selected rows: item ids in the binder, event ids in the list of events.
    // ---- Context menus, the filter menu, validation, import and export ----
    // (ZLMACDocumentContextMenus.cpp, ZLMACDocumentValidation.cpp, ZLMACDocumentImport.cpp,
    // ZLMACDocumentExport.cpp). Senders of menu actions are the MenuItem that was chosen.
    using MenuItems = std::vector<std::shared_ptr<MenuItem>>;
    void buildContextMenuItems();
    MenuItems webView_contextMenuItemsForElement_defaultMenuItems(WebView* sender,
                                                                  const std::map<std::string, std::string>& element,
                                                                  const MenuItems& defaultMenuItems) override;
    void showDefaultContextMenu(std::int32_t menuType) override;
    void showManageFiltersMenu() override;
    // The saved-filter menu last built; shown only where the platform pops menus up at a point.
    const std::shared_ptr<Menu>& manageFiltersMenu() const { return _manageFiltersMenu; }
    void saveFilterMenuAction(void* sender);
    void loadFilter(void* sender);
    void removeFilter(void* sender);
    const MenuItems& defaultContextMenuItems() const { return _defaultContextMenuItems; }
    // The rows the sync menu applies to, as the page last announced them.
    std::vector<std::string> syncBinderItemIdsForContextMenu;
    bool syncBinderIsBinderForContextMenu = false;
    bool syncBinderIsEventsForContextMenu = false;
    std::string syncBinderItemStatusForContextMenu;
    std::string syncBinderRangeStringForContextMenu;
    bool showContextMenuForSyncBinder() const { return _showContextMenuForSyncBinder; }
    void armSyncBinderContextMenu() { _showContextMenuForSyncBinder = true; }

    // The one validation of menu and toolbar items; it always answers.
    std::optional<bool> validateUserInterfaceItem(ValidatedUserInterfaceItem& item) override;
    bool validateCustomUndo();
    bool validateCustomRedo();
    bool validateCut();
    bool validateCopy();
    bool validatePaste();
    bool validateSelectAll();
    bool validateCustomCut();
    bool validateCustomCopy();
    bool validateCustomPaste();
    bool validateCustomSelectAll();
    bool validateFirstResponderForAction(const std::string& action);
    static bool validateResponder_forAction(Responder* responder, const std::string& action);
    void undoBypass(void* sender);
    void redoBypass(void* sender);
    void cutBypass(void* sender);
    void copyBypass(void* sender);
    void pasteBypass(void* sender);
    void selectAllBypass(void* sender);
    void modalOpened() override;
    void lastModalClosed() override;
    bool modalIsOpen() const { return _modalIsOpen; }
    // The toolkit's version, as the platform reports it; the notifications item needs 1404.
    double appKitVersionNumber() const { return _appKitVersionNumber; }
    void setAppKitVersionNumber(double version) { _appKitVersionNumber = version; }
    void setLaneToolbarItem(const ValidatedUserInterfaceItem* item) { _laneToolbarItem = item; }
    void setAddEntityToolbarItem(const ValidatedUserInterfaceItem* item) { _addEntityToolbarItem = item; }
    // (ZLMACDocumentToolbar.cpp) The window's toolbar; the window is its delegate, so its items
    // validate as the menus do.
    Toolbar& toolbar();
    bool respondsToSelector(const std::string& action) const override;
    bool performSelector_withObject(const std::string& action, void* sender) override;

    void importClicked(void* sender);
    // The CSV import's closing alert, when the import left something out or read nothing.
    void showCsvImportReport() override;
    void attachLocalExternalLinks(void* sender);
    void importLocalImageLinks(void* sender);
    void downloadRemoteLinkedImages(void* sender);
    // Replaces the target by a copy of the source, whole or not at all; true when the copy took
    // the target's place (the window's own command ignores the answer).
    static bool copyItemAtPath_toOverwritePath(const std::string& source, const std::string& target);

    // The export panels' accessory views, as the values of their controls.
    struct ExportCsvAccessory {
        bool commaCellOn = true;
        int dateFormatIndex = 0;
        int timeFormatIndex = 0;
    };
    ExportCsvAccessory& exportCSVAccessory() { return _exportCSVAccessory; }
    void exportToWeb(void* sender);
    void exportToCsv(void* sender);
    int exportDateFormat() const { return _exportDateFormat; }
    bool exportTimeFormat() const { return _exportTimeFormat; }
    bool exportDelimiter() const { return _exportDelimiter; }
    // Whether the last web or CSV export was written whole; none when its panel was cancelled
    // or nothing was exported yet. The window shows no export failure; the program reports it.
    std::optional<bool> lastExportWritten() const { return _lastExportWritten; }
    // What the last web export left out, and why it was not written whole.
    struct WebExportReport {
        // The SVG files ("attachments/NAME.svg") that were no picture a browser only draws.
        std::vector<std::string> leftOut;
        // The first failure, in the system's words; empty when none.
        std::string problem;
    };
    const WebExportReport& lastWebExport() const { return _lastWebExport; }
    // The window's web export writes what it can; the program's changes the folder whole or
    // not at all, so a failure leaves an earlier export as it was.
    void setWebExportWholeOrNothing(bool whole) { _webExportWholeOrNothing = whole; }

    // Image export and printing draw an off-screen page through the platform's renderer;
    // without one neither does anything.
    struct ExportImageAccessory {
        static constexpr int kDateRangeTag = 3;
        bool dateRangeCellEnabled = true;
        int selectedTag = 2;
        std::string startText;
        std::string endText;
        bool dateFieldsEnabled = false;
        std::string sizeLabel;
    };
    ExportImageAccessory& exportImageAccessory() { return _exportImageAccessory; }
    void setPageRenderer(std::shared_ptr<PageRenderer> renderer) { _pageRenderer = std::move(renderer); }
    void exportToImage(void* sender);
    void exportImageToggleAllEvents(void* sender);
    void exportImageToggleCurrentWindow(void* sender);
    void exportImageToggleSpecifyRange(void* sender);
    void exportImageStartRangeChanged(void* sender);
    void exportImageEndRangeChanged(void* sender);
    void updateExportImageCustomRange();
    void updateExportImageSizeLabel();
    void exportWebViewLoadFinished();
    void configureExportWebView_shouldAdjustHeight(bool configure, bool adjustHeight);
    void printDocument(void* sender);
    void printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(
        double x, double y, double width, double height, double unitScale, const std::string& skin, double size,
        bool omitCollapsed, bool adjustPageHeight) override;
    void capturePrintImageAndShowModal();
    WebView* exportWebView() const { return _exportWebView; }
    double exportWidth() const { return _exportWidth; }
    double exportHeight() const { return _exportHeight; }
    void setExportDimensions(double width, double height) { _exportWidth = width, _exportHeight = height; }

    void webkitExpandSyncItemInBinder(const std::string& itemId);
    void webkitCollapseSyncItemInBinder(const std::string& itemId);
    void webkitShowSyncLinkPopoverForItem(const std::string& itemId);
    // Selection and search; gate R.
    void webkitSelectAndScrollToEvents(const std::string& eventIds);
    void webkitApplySearchResult(const std::string& result);
    void webkitSelectAll();
    void webkitSelectNextEvent();
    void webkitSelectPreviousEvent();
    void webkitSelectAllBefore();
    void webkitSelectAllAfter();
    // Values the page gives; gate R. Before the page is ready: -1 for the unit scale, else 0,
    // false or the zero rectangle.
    double webkitRequestCenterTimestamp();
    int webkitRequestTopLaneInView();
    double webkitRequestUnitScale();
    PlatformPoint webkitRequestScrollPosition();
    PlatformSize webkitRequestViewportSize();
    double webkitRequestEarliestEventPixel();
    double webkitRequestLatestEventPixel();
    double webkitRequestPixelForTimestamp(std::int64_t timestamp);
    double webkitRequestTimelineHeight();
    double webkitRequestPhysicalScaleFactor();
    bool webkitFormInputHasFocus();
    PlatformRect getManageFilterDivBounds();
    // The CSV import's dialogs: no gate.
    void webkitShowImportCsvFirstModal();
    void webkitShowImportCsvSecondModal(const std::optional<std::string>& columnsJson);
    void importCsvFirstModal_withHeader(bool comma, bool header) override;
    const std::optional<std::string>& importCsvFileURL() const { return _importCsvFileURL; }
    void setImportCsvFileURL(std::optional<std::string> path) { _importCsvFileURL = std::move(path); }
    bool searchFieldHasFocus() const;
    // Moves the zoom slider to the unit scale, without sending its action.
    void updateZoomSlider(double unitScale) override;
    void displayFilterOnboarding() {}
    void hideFilterOnboarding() {}

    // (ZLMACDocumentWelcome.cpp) The welcome screen and opening timelines into it.
    void webkitSetCustomTemplateOptions();
    void webkitSetExampleFiles();
    void chooseTemplateForMode_name_customize(std::int32_t mode, const std::string& name, bool customize) override;
    void deleteCustomTemplateWithName(const std::string& name) override;
    void openExampleTimeline(const std::string& name) override;
    void showOpenFileDialog() override;
    // Offered to the page for another platform; nothing happens here.
    void renameTimeline(const std::string&) override {}
    void renameTimelineAtUrl_newName(const ScriptValue&, const std::string&) override {}
    void deleteFiles(const ScriptValue&) override {}
    void removeFilesFromDevice(const ScriptValue&) override {}
    void duplicateFiles(const ScriptValue&) override {}
    void setStorageLocationToICloud() override {}
    void setStorageLocationToLocalDevice() override {}
    void setDisplaySkin(const std::string&) override {}

    // (ZLMACDocumentViewCommands.cpp) The toolbar's controls and the window's web view.
    SegmentedControl& viewModeToolbarItem() { return _viewModeControl; }
    OnOffButton& inspectorToolbarItem() { return _inspectorButton; }
    OnOffButton& filterToolbarItem() { return _filterButton; }
    SearchField& searchToolbarItem() { return _searchField; }
    SliderControl& zoomToolbarItem() { return _zoomSlider; }
    const std::string& searchString() const { return _searchString; }
    // Made with the page's view; null without one.
    ZLMACGestureWebView* gestureWebView() const { return _gestureWebView.get(); }
    // Toolbar and menu actions; each takes its sender (a control, a menu item, or null).
    void viewModeButtonSetClick(void* sender);
    void switchToTimelineView(void* sender) override;
    void switchToRelationshipView(void* sender) override;
    void addEventClick(void* sender);
    void deleteClick(void* sender);
    void manageEntitiesClick(void* sender);
    void sortEntitiesClick(void* sender);
    void sortEntitiesByName(void* sender);
    void sortEntitiesByAge(void* sender);
    void sortEntitiesByFirstAppearance(void* sender);
    void sortEntitiesByFrequency(void* sender);
    void tagManagerClick(void* sender);
    void addEntityClick(void* sender);
    void laneToolbarItemClick(void* sender);
    void inspectorToolbarItemClick(void* sender);
    void closeInspector() override;
    void filterToolbarItemClick(void* sender) override;
    void notificationsToolbarItemClick(void* sender);
    void displayToolbarItemClick(void* sender);
    void activateSearchField(void* sender);
    void zoomSliderChanged(void* sender);
    void zoomIn(void* sender);
    void zoomOut(void* sender);
    void zoomToFit(void* sender);
    void find(void* sender);
    void findButtonSetClick(void* sender);
    void findNext(void* sender);
    void findPrevious(void* sender);
    void findAndReplace(void* sender);
    void selectPreviousEvent(void* sender);
    void selectNextEvent(void* sender);
    void selectAllBefore(void* sender);
    void selectAllAfter(void* sender);
    void duplicate(void* sender);
    void collapseAllLanes(void* sender);
    void expandAllLanes(void* sender);
    void revealInTimeline(void* sender);
    void hideDetailsForSelectedEvent(void* sender);
    void hideDetailsForAllEvents(void* sender);
    void showDetailsForSelectedEvent(void* sender);
    void expandParentEvent(void* sender);
    void collapseParentEvent(void* sender);
    void makeEventsConsecutive(void* sender);
    void makeEventsDependent(void* sender);
    void removeEventDependencies(void* sender);
    void embedEventsInNewParent(void* sender);
    void moveEventsByDurationMenuItemClicked(void* sender);
    void addBookmarkClicked(void* sender);
    void sortBookmarksByName(void* sender);
    void sortBookmarksByDate(void* sender);
    // The actions above by name ("zoomIn:"), for menus and key equivalents; the window's
    // action table asks them after its own.
    bool respondsToViewCommand(const std::string& action) const;
    bool performViewCommand(const std::string& action, void* sender);

protected:
    // In the form of the core's failed saves: "The timeline cannot be written: REASON".
    PlatformError replaceError(int number) const override;
    void windowControllerWillLoadNib(Window* window) override;
    void windowControllerDidLoadNib(Window* window) override;

private:
    std::shared_ptr<ZLMACDocument> sharedSelf();
    // Runs once each readiness event has come: builds the timeline or fills the welcome screen.
    void checkWebViewReady();
    bool isTopFrame(WebFrame* frame) const;
    // Gate R: loaded, cleared and ready.
    bool pageIsReady() const { return _webViewLoaded && _webViewCleared && _webViewReady; }
    // Gate I: gate R, a text, and the timeline built.
    bool pageTakesInspector(const std::optional<std::string>& text) const
    {
        return pageIsReady() && _webViewMainAppLoaded && text.has_value();
    }
    std::string evaluate(const std::string& statement);
    void upgradeToPackage();
    void observeNotifications();
    void stopObservingNotifications();
    // Links and sync loads.
    void browseForEvents(const std::string& eventIds, int kind);
    void takeChosenFile(const std::string& eventIds, const std::string& path, int kind);
    void releasePreviewPanel();
    void showSyncBinderAfterLoad(bool loaded, const PlatformError& error, bool stillLoading, bool checkSettings);

    std::shared_ptr<ZLBRGDocumentBridge> _bridge;
    std::shared_ptr<ZLOBJWebResponder> _webResponder;
    std::shared_ptr<void> _undoManager;
    std::unique_ptr<WebView> _webView;
    std::optional<std::string> _savingURL;
    std::optional<Clock::TimePoint> _dateSinceLastSyncRefresh;
    std::vector<NotificationCenter::Token> _observations;

    bool _isRealFile = false;
    bool _cleanUpComplete = false;
    bool _showUpgradeFileMessage = false;
    bool _customizeOnOpen = false;
    bool _shouldResolveExternalLinks = false;

    // Readiness of the page.
    bool _webViewLoaded = false;
    bool _webViewCleared = false;
    bool _webViewReady = false;
    bool _webViewMainAppLoaded = false;
    std::optional<std::string> _waitingJsonData;
    bool _waitingFilterLoad = false;
    bool _waitingInspectorLoad = false;
    bool _waitingViewModeLoad = false;

    bool _syncShowSettingsAfterOnboarding = false;
    bool _showDefaultContextMenu = false;
    bool _showContextMenuForSyncBinder = false;
    bool _syncUlyssesMayNeedSettingsWindow = false;
    bool _syncUlyssesHasShownSettingsWindow = false;

    // Resource loads of the export page still running, and when one last started or ended.
    std::vector<std::string> _pendingExportLoadRequests;
    double _lastExportLoadTime = 0;
    WebView* _exportWebView = nullptr;

    // The toolbar's controls.
    std::unique_ptr<Menu> _addEntityMenu;
    std::unique_ptr<Menu> _laneMenu;

    // Page calls, welcome screen, toolbar and view commands.
    std::unique_ptr<ZLMACGestureWebView> _gestureWebView;
    SegmentedControl _viewModeControl{{0, 1}};
    OnOffButton _inspectorButton;
    OnOffButton _filterButton;
    SearchField _searchField;
    SliderControl _zoomSlider{0, 100, 0};
    std::string _searchString;
    std::optional<std::string> _importCsvFileURL;
    // Sends the slider's position to the page as a unit scale.
    void sendZoomSliderPosition();
    // The custom template file of the name; none for a name that could reach outside the
    // folder (logged).
    std::optional<std::string> customTemplatePath(const std::string& name, bool create);
    double _zoomSliderMinValue = 0;
    double _zoomSliderMaxValue = 0;
    double _zoomSliderRange = 0;
    double _zoomSliderSValue = 0;

    // The group the preview panel shows; kept when the panel closes.
    ScriptValue _quickLookArray{Json::arrayValue};
    std::int32_t _quickLookIndex = 0;
    // Context menus, validation, import and export.
    MenuItems _defaultContextMenuItems, _syncBinderNewItemMenuItems, _syncBinderLinkedItemMenuItems,
        _syncBinderDeletedItemMenuItems, _syncBinderAllItemMenuItems, _syncBinderManyNewItemsMenuItems,
        _syncBinderManyLinkedItemsMenuItems, _syncBinderManyDeletedItemsMenuItems, _syncBinderManyAllItemsMenuItems,
        _syncBinderSpecialItemMenuItems, _syncBinderManySpecialItemsMenuItems, _syncBinderConflictItemMenuItems,
        _syncBinderManyNewEventsMenuItems, _syncBinderNewEventMenuItems, _syncBinderManyDeletedEventsMenuItems,
        _syncBinderDeletedEventMenuItems, _syncBinderAllEventsMenuItems;
    MenuItems syncContextMenuItems();
    std::shared_ptr<Menu> _manageFiltersMenu;
    bool _modalIsOpen = false;
    double _appKitVersionNumber = 2000;
    const ValidatedUserInterfaceItem* _laneToolbarItem = nullptr;
    const ValidatedUserInterfaceItem* _addEntityToolbarItem = nullptr;
    std::unique_ptr<Toolbar> _toolbar;
    void makeToolbar();
    ExportCsvAccessory _exportCSVAccessory;
    std::optional<std::string> _exportFileURL;
    std::optional<bool> _lastExportWritten;
    WebExportReport _lastWebExport;
    bool _webExportWholeOrNothing = false;
    int _exportDateFormat = 0;
    bool _exportTimeFormat = false;
    bool _exportDelimiter = false;
    bool pageFormInputHasFocus();
    std::unique_ptr<WebView> _exportWebViewOwner;
    std::shared_ptr<PageRenderer> _pageRenderer;
    ExportImageAccessory _exportImageAccessory;
    double _exportUnitScale = 0;
    double _exportScrollX = 0;
    double _exportScrollY = 0;
    double _exportWidth = 0;
    double _exportHeight = 0;
    std::string _exportSkin;
    double _exportTextSize = -1;
    bool _exportOmitCollapsed = false;
    // Makes the off-screen page of the export size and loads the page into it.
    void loadExportWebView(bool countLoads);
    bool waitForQuietExportPage();
};
