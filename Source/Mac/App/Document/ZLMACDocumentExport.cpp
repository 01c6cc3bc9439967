#include "App/Document/ZLMACDocument.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <istream>
#include <optional>
#include <set>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMPictureCheck.h"
#include "Library/FMSafeFile.h"
#include "Library/FMSafeFileSet.h"
#include "Library/FMSafeWriteLeftovers.h"
#include "Library/FMSaveLock.h"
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

// Whether a browser would take the file for an SVG document, by its name as a server or the
// file system gives it.
bool NamedAsSvg(const fs::path& name)
{
    std::string extension = name.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension == ".svg" || extension == ".svgz";
}

// A file read a block at a time, each block written to a sink as it is read: a file of any
// size costs one block of memory, and what a reader of the stream judges is what is written.
class BlockCopy : public std::streambuf {
public:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    BlockCopy() = default;
    BlockCopy(const BlockCopy&) = delete;
    BlockCopy& operator=(const BlockCopy&) = delete;
    ~BlockCopy() override
    {
        if (m_source >= 0)
            ::close(m_source);
    }

    // Empty when the path is a regular file (or a link to one), now open; otherwise why not.
    // Opened without blocking: a pipe would wait for a writer.
    std::string open(const std::string& path)
    {
        m_source = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_source < 0)
            return std::error_code(errno, std::generic_category()).message();
        struct stat status {};
        if (::fstat(m_source, &status) != 0)
            return std::error_code(errno, std::generic_category()).message();
        return S_ISREG(status.st_mode) ? std::string() : "not a regular file";
    }

    // Where the blocks go, each at its offset in the file.
    void writeTo(FMLibrary::FMSafeSink& sink) { m_sink = &sink; }

    // Reads and writes what a reader of the stream left; true when the whole file was read
    // and written.
    bool copyRest()
    {
        while (underflow() != traits_type::eof())
            setg(egptr(), egptr(), egptr());
        return !failed();
    }

    // Whether a read or a write failed: the stream then ended early.
    bool failed() const { return m_readError != 0 || m_writeFailed; }

    // Why a read failed; empty when none did.
    std::string readProblem() const
    {
        return m_readError != 0 ? std::error_code(m_readError, std::generic_category()).message() : std::string();
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (failed() || m_sink == nullptr)
            return traits_type::eof();
        ssize_t count = 0;
        do {
            count = ::read(m_source, m_block.data(), m_block.size());
        } while (count < 0 && errno == EINTR);
        if (count < 0)
            m_readError = errno;
        if (count <= 0)
            return traits_type::eof();
        const std::string_view block(m_block.data(), static_cast<std::size_t>(count));
        if (!m_sink->WriteAt(block, m_offset)) {
            m_writeFailed = true;
            return traits_type::eof();
        }
        m_offset += block.size();
        setg(m_block.data(), m_block.data(), m_block.data() + block.size());
        return traits_type::to_int_type(*gptr());
    }

private:
    int m_source = -1;
    FMLibrary::FMSafeSink* m_sink = nullptr;
    std::uint64_t m_offset = 0;
    int m_readError = 0;
    bool m_writeFailed = false;
    std::vector<char> m_block = std::vector<char>(kBlockBytes);
};

// Writes the files of one web export into its folder through the system's safe write, so a
// file written over an earlier export's keeps that file's mode and links. The window's export
// puts each file in its place as it goes and writes what it can; a whole export (the
// program's) stages every file beside its place and puts them there together at the end, so a
// failure leaves an earlier export as it was and takes back the folders it made.
class WebExportWriter {
public:
    WebExportWriter(fs::path folder, bool whole, ZLMACDocument::WebExportReport& report)
        : m_folder(std::move(folder))
        , m_whole(whole)
        , m_report(report)
        , m_files(m_folder.string())
    {
    }

    // A whole export that failed does nothing more.
    bool stopped() const { return m_whole && !m_report.problem.empty(); }

    void makeFolder(const fs::path& relative)
    {
        if (stopped())
            return;
        const fs::path path = m_folder / relative;
        std::error_code error;
        const bool existed = fs::exists(fs::symlink_status(path, error));
        fs::create_directory(path, error);
        if (!fs::is_directory(path, error)) {
            fail(error ? error.message() : std::make_error_code(std::errc::not_a_directory).message());
            return;
        }
        if (!existed)
            m_made.push_back(path);
    }

    void writeFile(const fs::path& relative, std::string_view bytes)
    {
        if (stopped())
            return;
        placeStaged(m_files.Stage((m_folder / relative).string(), bytes));
    }

    // A file of the page or of the timeline, copied a block at a time: pictures have no size
    // limit, and a large one costs one block of memory. An attachment is named as an SVG only
    // when it is a picture that can do nothing but draw, as the document takes an event's
    // picture, judged on the very bytes copied.
    void copyFile(const fs::path& relative, const std::string& source, bool attachment = false)
    {
        if (stopped())
            return;
        BlockCopy copy;
        const std::string unreadable = copy.open(source);
        if (!unreadable.empty()) {
            fail("cannot read " + source + ": " + unreadable);
            return;
        }
        const bool judged = attachment && NamedAsSvg(relative);
        bool leftOut = false;
        const FMLibrary::FMSafeWriteResult staged =
            m_files.StageStreamed((m_folder / relative).string(), [&](FMLibrary::FMSafeSink& sink) {
                copy.writeTo(sink);
                std::istream stream(&copy);
                const bool picture =
                    !judged || FMLibrary::JudgePictureStream(stream) == FMLibrary::FMPictureVerdict::Picture;
                // A file cut short by a failure is judged on no more than a part.
                if (copy.failed())
                    return false;
                leftOut = !picture;
                return picture && copy.copyRest();
            });
        if (!copy.readProblem().empty()) {
            fail("cannot read " + source + ": " + copy.readProblem());
        } else if (leftOut) {
            m_report.leftOut.push_back(relative.string());
        } else {
            placeStaged(staged);
        }
    }

    // True when every file is in its place.
    bool finish()
    {
        if (m_whole && m_report.problem.empty() && !m_files.Commit())
            fail(SystemReason(m_files.GetError()));
        if (m_report.problem.empty())
            return true;
        if (m_whole) {
            m_files.Abandon();
            std::error_code error;
            for (auto made = m_made.rbegin(); made != m_made.rend(); ++made)
                fs::remove(*made, error);
        }
        return false;
    }

    // A file staged in full beside its place; the window's export puts it there at once.
    void placeStaged(FMLibrary::FMSafeWriteResult staged)
    {
        if (staged != FMLibrary::FMSafeWriteResult::Written) {
            fail(SystemReason(m_files.GetError()));
            return;
        }
        if (!m_whole && !m_files.Commit())
            fail(SystemReason(m_files.GetError()));
    }

    // The first failure is the one told.
    void fail(const std::string& problem)
    {
        if (m_report.problem.empty())
            m_report.problem = problem;
    }

    std::string SystemReason(int error) const
    {
        // The folder's writer's lock, which another export held past the wait.
        if (error == EBUSY) {
            return "another export into " + m_folder.string() + " is under way and did not end within " +
                   std::to_string(FMLibrary::kSaveLockWaitSeconds) + " seconds";
        }
        return error != 0 ? std::error_code(error, std::generic_category()).message() : "it could not be written whole";
    }

private:
    fs::path m_folder;
    bool m_whole;
    ZLMACDocument::WebExportReport& m_report;
    FMLibrary::FMSafeFileSet m_files;
    // Folders this export made, in the order made.
    std::vector<fs::path> m_made;
};

// One step of a web export: a folder to make (it has no source), or a file to copy into it.
struct WebExportStep {
    fs::path relative;
    std::string source;
    bool attachment = false;
};

// The steps for a folder of the page: the folder, then each file below it. A folder that
// cannot be listed is told through the writer.
void ListFolder(WebExportWriter& writer, const fs::path& source, const fs::path& relative,
                std::vector<WebExportStep>& steps)
{
    steps.push_back({relative, std::string()});
    std::error_code error;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator entry(source, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(*entry);
    if (error) {
        writer.fail("cannot read " + source.string() + ": " + error.message());
        return;
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::directory_entry& entry : entries) {
        const fs::path name = entry.path().filename();
        if (entry.is_directory(error))
            ListFolder(writer, entry.path(), relative / name, steps);
        else
            steps.push_back({relative / name, entry.path().string()});
    }
}

// The page's files and the timeline's attachments, in the order written.
std::vector<WebExportStep> WebExportSteps(WebExportWriter& writer, const fs::path& dist, const std::string& skin,
                                          const std::vector<std::string>& attachments)
{
    std::vector<WebExportStep> steps;
    for (const char* sub : {"css", "js", "skins"})
        steps.push_back({sub, std::string()});
    const std::string skinFolder = "skins/" + skin;
    for (const std::string& item : {std::string("zelltimeline.html"), std::string("images"), skinFolder,
                                    std::string("font-face"), std::string("font-awesome-4.6.3"),
                                    std::string("js/zelltimeline_bundle.js"), std::string("css/zelltimeline.css"),
                                    std::string("css/imgs")}) {
        std::error_code error;
        if (fs::is_directory(dist / item, error))
            ListFolder(writer, dist / item, item, steps);
        else
            steps.push_back({item, (dist / item).string()});
    }
    if (attachments.empty())
        return steps;
    steps.push_back({"attachments", std::string()});
    // Files of one name overwrite each other (an image two events share is listed twice): the
    // last one listed is the one kept.
    std::set<std::string> taken;
    std::vector<WebExportStep> files;
    for (auto path = attachments.rbegin(); path != attachments.rend(); ++path) {
        const std::string name = fs::path(*path).filename().string();
        if (!name.empty() && taken.insert(name).second)
            files.push_back({fs::path("attachments") / name, *path, true});
    }
    steps.insert(steps.end(), files.rbegin(), files.rend());
    return steps;
}

// The page's files, the timeline's attachments, and last the data file, which makes the
// folder's page show the new timeline. True when every file is in its place; the report
// tells the rest.
bool WriteWebExport(const fs::path& folder, const fs::path& dist, const std::string& skin, const std::string& json,
                    const std::vector<std::string>& attachments, bool whole, ZLMACDocument::WebExportReport& report)
{
    WebExportWriter writer(folder, whole, report);
    const std::vector<WebExportStep> steps = WebExportSteps(writer, dist, skin, attachments);
    // The folder is one the user publishes: what an export stopped part-way left beside the
    // files this one writes goes first.
    std::vector<std::string> targets = {(folder / kWebDataFile).string()};
    for (const WebExportStep& step : steps) {
        if (!step.source.empty())
            targets.push_back((folder / step.relative).string());
    }
    FMLibrary::RemoveSafeWriteLeftovers(targets, FMLibrary::FMSafeTarget::Document, folder.string());
    for (const WebExportStep& step : steps) {
        if (step.source.empty())
            writer.makeFolder(step.relative);
        else
            writer.copyFile(step.relative, step.source, step.attachment);
    }
    writer.writeFile(kWebDataFile, json);
    return writer.finish();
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
    _lastWebExport = WebExportReport();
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
        const bool whole = self->_webExportWholeOrNothing;
        auto write = [folder, dist, skin, json, attachments, whole, weakSelf]() {
            WebExportReport report;
            const bool written = WriteWebExport(folder, dist, skin, *json, attachments, whole, report);
            auto self = weakSelf.lock();
            if (self) {
                self->_lastExportWritten = written;
                self->_lastWebExport = std::move(report);
            }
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
