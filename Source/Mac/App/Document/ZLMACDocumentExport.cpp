#include "App/Document/ZLMACDocument.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMSafeFile.h"
#include "Platform/Clock.h"
#include "Platform/MainLoop.h"
#include "Platform/SystemLog.h"
#include "Platform/Web/PageRenderer.h"
#include "Platform/Web/WebView.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"

namespace fs = std::filesystem;

namespace {

// A date text as a timeline timestamp; none when the text does not read.
std::optional<std::int64_t> TimestampForPositionText(ZLBRGDocumentBridge& bridge, const std::string& text)
{
    bool valid = false;
    const std::int64_t timestamp = bridge.timestampForPositionString_stringIsValid(text, &valid);
    if (!valid)
        return std::nullopt;
    return timestamp;
}

constexpr const char* kWebDataFile = "zelltimeline_data.js";

// The skin's folder among the page's skins. A name that is not one plain folder there (a path,
// "..", a skin this version does not ship) would reach outside the export, so it falls back.
std::string WebExportSkin(const std::string& skin, const fs::path& dist)
{
    std::error_code error;
    const fs::path name(skin);
    const bool onePlainComponent = !skin.empty() && skin != "." && skin != ".." && name.filename() == name
                                   && skin.find('/') == std::string::npos && skin.find('\\') == std::string::npos;
    if (onePlainComponent && fs::is_directory(dist / "skins" / name, error))
        return skin;
    return "dark";
}

// A folder the user already fills with other things is asked about first; an earlier export
// (it has its data file) is replaced without asking.
bool FolderHoldsOtherFiles(const fs::path& folder)
{
    std::error_code error;
    if (fs::exists(folder / kWebDataFile, error))
        return false;
    fs::directory_iterator entries(folder, error);
    return !error && entries != fs::directory_iterator();
}

// What one export made where nothing was before, so that a failed export takes it back and
// leaves no file or folder of its own behind. What it replaced stays replaced: each copy
// replaced its item whole.
class MadeItems {
public:
    // Called before the item is made.
    void note(const fs::path& path)
    {
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)))
            m_made.push_back(path);
    }
    // The latest first, so a folder goes after what was made in it.
    void removeAll()
    {
        std::error_code error;
        for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
            fs::remove_all(*made, error);
        m_made.clear();
    }

private:
    std::vector<fs::path> m_made;
};

// True when every file of the export is there: the data file written whole and each copy made.
// Stops at the first that is not, taking back what it made.
bool WriteWebExport(const fs::path& folder, const fs::path& dist, const std::string& skin, const std::string& json,
                    const std::vector<std::string>& attachments)
{
    MadeItems made;
    const auto fail = [&made] {
        made.removeAll();
        return false;
    };
    const auto makeFolder = [&made](const fs::path& path) {
        made.note(path);
        std::error_code error;
        fs::create_directories(path, error);
        return fs::is_directory(path, error);
    };
    // By the copy's own answer: after a failed copy the earlier export's item is still there.
    const auto copyOver = [&made](const fs::path& source, const fs::path& target) {
        made.note(target);
        return ZLMACDocument::copyItemAtPath_toOverwritePath(source.string(), target.string());
    };
    for (const char* sub : {"css", "js", "skins"}) {
        if (!makeFolder(folder / sub))
            return fail();
    }
    const std::string skinFolder = "skins/" + skin;
    for (const std::string& item : {std::string("zelltimeline.html"), std::string("images"), skinFolder,
                                    std::string("font-face"), std::string("font-awesome-4.6.3"),
                                    std::string("js/zelltimeline_bundle.js"), std::string("css/zelltimeline.css"),
                                    std::string("css/imgs")}) {
        if (!copyOver(dist / item, folder / item))
            return fail();
    }
    made.note(folder / kWebDataFile);
    if (FMLibrary::WriteFileSafely((folder / kWebDataFile).string(), json) != FMLibrary::FMSafeWriteResult::Written)
        return fail();
    if (attachments.empty())
        return true;
    if (!makeFolder(folder / "attachments"))
        return fail();
    for (const std::string& path : attachments) {
        const fs::path name = fs::path(path).filename();
        if (!name.empty() && !copyOver(path, folder / "attachments" / name))
            return fail();
    }
    return true;
}

}

// ---- Web export ----

void ZLMACDocument::exportToWeb(void*)
{
    FilePanels* panels = services().panels.get();
    if (!_bridge || !panels)
        return;
    // Taken when the command is chosen, as the timeline stands then.
    const std::optional<std::string> json = _bridge->entireJsonStringForWebExport();
    const std::vector<std::string> attachments = _bridge->attachedFileListForWebExport();
    const fs::path dist = fs::path(services().resourcesFolder) / "dist";
    const std::string skin = WebExportSkin(_bridge->displaySkin(), dist);
    _lastExportWritten.reset();
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [=](std::function<void()> done) {
        auto self = weakSelf.lock();
        OpenPanelOptions options;
        options.canChooseFiles = false;
        options.canChooseDirectories = true;
        const auto chosen = self ? panels->runOpenPanel(options) : std::nullopt;
        if (!self || !chosen || chosen->empty() || !json) {
            done();
            return;
        }
        const fs::path folder(chosen->front());
        auto write = [folder, dist, skin, json, attachments, weakSelf]() {
            const bool written = WriteWebExport(folder, dist, skin, *json, attachments);
            auto self = weakSelf.lock();
            if (self)
                self->_lastExportWritten = written;
            PlatformApplication* application = self ? self->services().application.get() : nullptr;
            if (auto* delegate = application ? dynamic_cast<ZLMACApplicationDelegate*>(application->delegate()) : nullptr)
                delegate->saveAccessToFileAtUrl(folder.string());
        };
        AlertPresenter* alerts = self->services().alerts.get();
        if (!FolderHoldsOtherFiles(folder) || !alerts) {
            write();
            done();
            return;
        }
        Alert alert;
        alert.messageText = "The folder \"" + folder.filename().string() + "\" already holds other files.";
        alert.informativeText = "The exported timeline's files will be added to it, replacing any of the same name.";
        alert.buttons = {"Export", "Cancel"};
        alerts->beginSheetModalForWindow_completionHandler(alert, self->mainWindow(), [write, done](int choice) {
            if (choice == AlertPresenter::FirstButtonReturn)
                write();
            done();
        });
    });
}

// ---- CSV export ----

void ZLMACDocument::exportToCsv(void*)
{
    FilePanels* panels = services().panels.get();
    if (!_bridge || !panels)
        return;
    _lastExportWritten.reset();
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, panels](std::function<void()> done) {
        auto self = weakSelf.lock();
        SavePanelOptions options;
        options.allowedTypes = {"csv", "tsv", "txt"};
        const auto chosen = self ? panels->runSavePanel(options) : std::nullopt;
        if (!chosen || !self->_bridge) {
            done();
            return;
        }
        self->_exportFileURL = *chosen;
        const ExportCsvAccessory& accessory = self->_exportCSVAccessory;
        if (accessory.dateFormatIndex >= 0 && accessory.dateFormatIndex <= 3)
            self->_exportDateFormat = accessory.dateFormatIndex;
        self->_exportTimeFormat = accessory.timeFormatIndex != 0;
        // The radio choice decides, whatever the extension says.
        self->_exportDelimiter = accessory.commaCellOn;
        self->_lastExportWritten = self->_bridge->exportCSV_dateform_timeform_delimiter(
            *chosen, self->_exportDateFormat, self->_exportTimeFormat, self->_exportDelimiter);
        done();
    });
}

// ---- Image export ----

namespace {

// The page's numbers: the leading number of the text, 0 when it has none.
double Number(const std::string& text)
{
    return std::strtod(text.c_str(), nullptr);
}

// Two numbers separated by a comma.
std::pair<double, double> NumberPair(const std::string& text)
{
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos)
        return {0, 0};
    return {Number(text.substr(0, comma)), Number(text.substr(comma + 1))};
}

std::string Lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::string Format(const char* pattern, double first, double second)
{
    char text[128];
    std::snprintf(text, sizeof text, pattern, first, second);
    return text;
}

}

void ZLMACDocument::exportToImage(void*)
{
    FilePanels* panels = services().panels.get();
    if (!_bridge || !panels || !pageIsReady())
        return;
    // By default the picture shows what the window shows.
    _exportUnitScale = Number(evaluate("window.mainApp.getUnitScale();"));
    std::tie(_exportScrollX, _exportScrollY) = NumberPair(evaluate("window.mainApp.getScrollPosition();"));
    std::tie(_exportWidth, _exportHeight) = NumberPair(evaluate("window.mainApp.getViewportSizeForExport();"));
    ExportImageAccessory& accessory = _exportImageAccessory;
    accessory.dateRangeCellEnabled = !_bridge->isRelationshipViewMode();
    if (!accessory.dateRangeCellEnabled && accessory.selectedTag == ExportImageAccessory::kDateRangeTag)
        accessory.selectedTag = 2;
    accessory.startText = "1/1/2000";
    accessory.endText = "1/1/2010";
    accessory.dateFieldsEnabled = false;
    updateExportImageSizeLabel();

    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, panels](std::function<void()> done) {
        auto self = weakSelf.lock();
        SavePanelOptions options;
        options.allowedTypes = {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "pdf"};
        const auto chosen = self ? panels->runSavePanel(options) : std::nullopt;
        if (!chosen) {
            done();
            return;
        }
        if (self->_exportImageAccessory.selectedTag == ExportImageAccessory::kDateRangeTag)
            self->updateExportImageCustomRange();
        self->_exportFileURL = *chosen;
        self->loadExportWebView(true);
        self->exportWebViewLoadFinished();
        done();
    });
}

void ZLMACDocument::exportImageToggleAllEvents(void*)
{
    _exportImageAccessory.selectedTag = 1;
    _exportImageAccessory.dateFieldsEnabled = false;
    const double earliest = Number(evaluate("window.mainApp.getEarliestEventPixel();"));
    const double latest = Number(evaluate("window.mainApp.getLatestEventPixel();"));
    const double height = Number(evaluate("window.mainApp.getTimelineHeightForExport();"));
    const double scale = Number(evaluate("window.mainApp.getPhysicalScaleFactor();"));
    _exportScrollX = earliest;
    _exportScrollY = -120;
    _exportWidth = (latest - earliest) * scale;
    _exportHeight = height * scale;
    updateExportImageSizeLabel();
}

void ZLMACDocument::exportImageToggleCurrentWindow(void*)
{
    _exportImageAccessory.selectedTag = 2;
    _exportImageAccessory.dateFieldsEnabled = false;
    std::tie(_exportWidth, _exportHeight) = NumberPair(evaluate("window.mainApp.getViewportSizeForExport();"));
    std::tie(_exportScrollX, _exportScrollY) = NumberPair(evaluate("window.mainApp.getScrollPosition();"));
    updateExportImageSizeLabel();
}

void ZLMACDocument::exportImageToggleSpecifyRange(void*)
{
    if (!_exportImageAccessory.dateRangeCellEnabled)
        return;
    _exportImageAccessory.selectedTag = ExportImageAccessory::kDateRangeTag;
    _exportImageAccessory.dateFieldsEnabled = true;
    updateExportImageCustomRange();
}

void ZLMACDocument::exportImageStartRangeChanged(void*)
{
    updateExportImageCustomRange();
}

void ZLMACDocument::exportImageEndRangeChanged(void*)
{
    updateExportImageCustomRange();
}

void ZLMACDocument::updateExportImageCustomRange()
{
    if (!_bridge)
        return;
    ExportImageAccessory& accessory = _exportImageAccessory;
    const std::optional<std::int64_t> start = TimestampForPositionText(*_bridge, accessory.startText);
    const std::optional<std::int64_t> end = TimestampForPositionText(*_bridge, accessory.endText);
    if (!start)
        accessory.startText.clear();
    if (!end)
        accessory.endText.clear();
    // An empty or reversed range keeps the last size and position.
    if (!start || !end || *start >= *end)
        return;
    _exportScrollX = Number(evaluate("window.mainApp.pixelForTimestamp(" + std::to_string(*start) + ");"));
    const double endPixel = Number(evaluate("window.mainApp.pixelForTimestamp(" + std::to_string(*end) + ");"));
    const double scale = Number(evaluate("window.mainApp.getPhysicalScaleFactor();"));
    _exportWidth = (endPixel - _exportScrollX) * scale;
    _exportScrollY = -120;
    _exportHeight = Number(evaluate("window.mainApp.getTimelineHeightForExport();")) * scale;
    updateExportImageSizeLabel();
}

void ZLMACDocument::updateExportImageSizeLabel()
{
    _exportImageAccessory.sizeLabel = std::to_string(static_cast<long long>(_exportWidth)) + " x "
                                      + std::to_string(static_cast<long long>(_exportHeight)) + " pixels";
}

void ZLMACDocument::loadExportWebView(bool countLoads)
{
    _exportWebView = nullptr;
    _exportWebViewOwner = services().makeWebView ? services().makeWebView() : nullptr;
    _exportWebView = _exportWebViewOwner.get();
    _pendingExportLoadRequests.clear();
    _lastExportLoadTime = 0;
    if (!_exportWebView)
        return;
    if (countLoads)
        _exportWebView->setResourceLoadDelegate(this);
    _exportWebView->setShouldPrintBackgrounds(true);
    _exportWebView->loadRequest(FileURLForPath(services().resourcesFolder + "/dist/template.html"));
    services().mainLoop->runPending();
}

bool ZLMACDocument::waitForQuietExportPage()
{
    // Loads that never end must not hold the window: after 30 seconds the export gives up.
    Clock& clock = *services().clock;
    const double start = clock.millisecondsSince1970();
    auto quiet = [this, &clock] {
        return _pendingExportLoadRequests.empty()
               && (_lastExportLoadTime == 0 || clock.millisecondsSince1970() - _lastExportLoadTime >= 500);
    };
    for (int pass = 0; pass < 30 && !quiet(); ++pass) {
        if (clock.millisecondsSince1970() - start >= 30000)
            break;
        services().mainLoop->runUntil(quiet, 1.0);
    }
    return quiet();
}

void ZLMACDocument::exportWebViewLoadFinished()
{
    _exportSkin.clear();
    _exportTextSize = -1;
    _exportOmitCollapsed = false;
    WebView* view = _exportWebView;
    if (!view || !_exportFileURL)
        return;
    configureExportWebView_shouldAdjustHeight(true, false);
    SystemLog* log = services().systemLog.get();
    if (!waitForQuietExportPage()) {
        if (log)
            log->log("Image export: the page did not finish loading; nothing was written to " + *_exportFileURL);
        _exportWebViewOwner.reset();
        _exportWebView = nullptr;
        return;
    }
    const std::string extension = Lowercase(fs::path(*_exportFileURL).extension().string());
    std::optional<std::string> data;
    if (_pageRenderer) {
        if (extension == ".pdf") {
            data = _pageRenderer->pdfData(*view, _exportWidth, _exportHeight);
        } else {
            const std::optional<ImageFormat> format =
                extension.empty() ? std::nullopt : ImageCodec::formatForExtension(extension.substr(1));
            data = _pageRenderer->imageData(*view, static_cast<int>(_exportWidth), static_cast<int>(_exportHeight),
                                            format.value_or(ImageFormat::Png));
        }
    }
    if (!data || FMLibrary::WriteFileSafely(*_exportFileURL, *data) != FMLibrary::FMSafeWriteResult::Written) {
        if (log)
            log->log("Image export: nothing could be written to " + *_exportFileURL);
    }
    _exportWebViewOwner.reset();
    _exportWebView = nullptr;
}

void ZLMACDocument::configureExportWebView_shouldAdjustHeight(bool configure, bool adjustHeight)
{
    WebView* view = _exportWebView;
    if (!view || !_bridge)
        return;
    if (configure) {
        const std::string json = _bridge->entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(
            _exportSkin, _exportTextSize, _exportOmitCollapsed);
        view->evaluateWebScript("window.buildApp();");
        view->evaluateWebScript("window.mainApp.timelineView.holdRendering();");
        view->evaluateWebScript("window.mainApp.setForMac();");
        view->evaluateWebScript("window.mainApp.setForExport();");
        // Base64 texts: nothing to escape between the quotes.
        view->evaluateWebScript("window.mainApp.loadNewData('" + json + "');");
        view->evaluateWebScript("window.mainApp.setInspectorTemplate('" + _bridge->templateJsonForDisplay() + "');");
        view->evaluateWebScript("window.mainApp.setInspectorEntities('" + _bridge->entitiesByTypeJson() + "');");
    }
    char scale[64];
    std::snprintf(scale, sizeof scale, "window.mainApp.setUnitScale(%f);", _exportUnitScale);
    view->evaluateWebScript(scale);
    if (_bridge->isRelationshipViewMode()) {
        view->evaluateWebScript("window.mainApp.switchToRelationshipView();");
        view->evaluateWebScript(std::string("window.mainApp.setRelationshipViewTreeFlattened(")
                                + (_bridge->isRelationshipViewTreeFlattened() ? "1" : "0") + ");");
        view->evaluateWebScript(std::string("window.mainApp.setRelationshipViewShowOffsets(")
                                + (_bridge->shouldRelationshipViewShowOffsets() ? "1" : "0") + ");");
    }
    view->evaluateWebScript("window.mainApp.timelineView.releaseRendering();");
    view->evaluateWebScript(Format("window.mainApp.setScrollPosition(%f,%f);", _exportScrollX, _exportScrollY));
    view->evaluateWebScript(Format("window.mainApp.setDocumentSize(%f,%f);", _exportWidth, _exportHeight));
    if (adjustHeight) {
        const double height = Number(view->evaluateWebScript("window.mainApp.getTimelineHeightForExport();"));
        _exportHeight = height * _exportTextSize / 100;
        view->evaluateWebScript(Format("window.mainApp.setDocumentSize(%f,%f);", _exportWidth, _exportHeight));
    }
}

// ---- Printing ----

void ZLMACDocument::printDocument(void*)
{
    if (pageIsReady())
        evaluate("window.mainApp.showPrint();");
}

void ZLMACDocument::printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(
    double x, double y, double width, double height, double unitScale, const std::string& skin, double size,
    bool omitCollapsed, bool adjustPageHeight)
{
    if (!_bridge)
        return;
    _exportUnitScale = unitScale;
    _exportScrollX = x;
    _exportScrollY = y;
    _exportWidth = width;
    _exportHeight = height;
    _exportSkin = skin;
    _exportTextSize = size;
    _exportOmitCollapsed = omitCollapsed;
    loadExportWebView(false);
    configureExportWebView_shouldAdjustHeight(true, adjustPageHeight);
    // The page draws for a moment before it is printed.
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    services().mainLoop->postAfter(std::chrono::seconds(1), [weakSelf] {
        if (auto self = weakSelf.lock())
            self->capturePrintImageAndShowModal();
    });
}

void ZLMACDocument::capturePrintImageAndShowModal()
{
    if (!_pageRenderer || !_exportWebView)
        return;
    PageRenderer::PrintSettings settings = _pageRenderer->printSettings();
    settings.automaticPagination = true;
    settings.centred = false;
    settings.topMargin = settings.imageableY;
    settings.leftMargin = settings.imageableX;
    settings.bottomMargin = static_cast<long long>(settings.paperHeight - settings.imageableHeight - settings.imageableY);
    settings.rightMargin = static_cast<long long>(settings.paperWidth - settings.imageableWidth - settings.imageableX);
    _pageRenderer->runPrintOperation(*_exportWebView, settings);
}
