#include "App/Document/ZLMACDocument.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "App/Document/ZLMACFileTypes.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Library/FMSafeFile.h"
#include "Platform/FileOperations.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/Toolbar.h"

namespace fs = std::filesystem;

namespace {

// A sync project is refreshed on activation only when the last activation lies this far back.
constexpr auto kSyncRefreshInterval = std::chrono::seconds(5);

bool Exists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// "Plan.zellzip", then "Plan 2.zellzip", "Plan 3.zellzip"... the first name that is free.
std::string FreePackageName(const fs::path& folder, const std::string& base)
{
    std::string name = base + ".zellzip";
    for (int number = 2; Exists(folder / name); ++number)
        name = base + " " + std::to_string(number) + ".zellzip";
    return name;
}

// "Plan Backup.zell2", then "Plan Backup 2.zell2"... from the number given.
std::string FreeBackupName(const fs::path& folder, const std::string& base, const std::string& extension,
                           int firstNumber)
{
    auto nameFor = [&](int number) {
        std::string name = number < 2 ? base + " Backup" : base + " Backup " + std::to_string(number);
        return extension.empty() ? name : name + "." + extension;
    };
    int number = firstNumber;
    while (Exists(folder / nameFor(number)))
        number = number < 2 ? 2 : number + 1;
    return nameFor(number);
}

}

ZLMACDocument::ZLMACDocument(PlatformServices& services)
    : PlatformDocument(services)
    , _addEntityMenu(std::make_unique<Menu>("Add Entity"))
    , _laneMenu(std::make_unique<Menu>("Lane"))
{
    // The pull-downs show their first item as their title.
    _addEntityMenu->addItem(std::make_shared<MenuItem>("Add Entity", ""));
    _laneMenu->addItem(std::make_shared<MenuItem>("Lane", ""));
    buildContextMenuItems();
    makeToolbar();
}

std::shared_ptr<ZLMACDocument> ZLMACDocument::initWithType_error(PlatformServices& services, const std::string&,
                                                                 PlatformError*)
{
    auto document = std::make_shared<ZLMACDocument>(services);
    document->_cleanUpComplete = false;
    return document;
}

ZLMACDocument::~ZLMACDocument()
{
    cleanup();
}

std::shared_ptr<ZLMACDocument> ZLMACDocument::sharedSelf()
{
    return std::static_pointer_cast<ZLMACDocument>(weak_from_this().lock());
}

bool ZLMACDocument::canAsynchronouslyWriteToURL_ofType_forSaveOperation(const std::string&, const std::string&,
                                                                        SaveOperation) const
{
    return true;
}

std::string ZLMACDocument::fileNameExtensionForType_saveOperation(const std::string& type, SaveOperation) const
{
    return ZLMACExtensionForFileType(type);
}

std::vector<std::string> ZLMACDocument::writableTypesForSaveOperation(SaveOperation) const
{
    return {kZLMACPackageType, kZLMACXmlType};
}

void ZLMACDocument::setBridge(std::shared_ptr<ZLBRGDocumentBridge> bridge)
{
    // Swapped first, so the old bridge's document, as it goes, finds the window already
    // pointing at the new one.
    std::shared_ptr<ZLBRGDocumentBridge> old = std::exchange(_bridge, std::move(bridge));
    old.reset();
}

// ---- Reading ----

bool ZLMACDocument::readFromURL_ofType_error(const std::string& path, const std::string& type, PlatformError* error)
{
    _showUpgradeFileMessage = false;

    bool version1 = false;
    bool upgradeAfterwards = false;
    if (type == kZLMACPackageType) {
        // The file is read again into a window that shows it: the page is built anew.
        if (_bridge) {
            _webViewMainAppLoaded = false;
            initializeWebKit();
        }
    } else if (type == kZLMACXmlType) {
        upgradeAfterwards = true;
    } else if (type != kZLMACVornexType) {
        version1 = true;
        upgradeAfterwards = true;
    }

    std::weak_ptr<ZLOBJDocumentProtocol> window = sharedSelf();
    setBridge(version1 ? ZLBRGDocumentBridge::initWithDocument_version1FileURL_error(window, path, error)
                       : ZLBRGDocumentBridge::initWithDocument_fileURL_error(window, path, error));
    if (_webResponder)
        _webResponder->setBridge(_bridge);
    setIsRealFile(true);

    if (_bridge) {
        _undoManager = _bridge->undoManager();
        entityTypeListUpdateRequired();
        if (_shouldResolveExternalLinks)
            resolveExternalLinksForSandbox();
        if (upgradeAfterwards)
            _showUpgradeFileMessage = true;
        // The window's own file read whole: what a stopped save left beside it is no one's.
        if (fileURL() == path)
            removeLeftoversOfStoppedSaves();
    }
    if (_showUpgradeFileMessage)
        upgradeToPackage();
    return _bridge != nullptr;
}

void ZLMACDocument::upgradeToPackage()
{
    // A file read without a place of its own (an example) becomes a new package, unsaved.
    if (!fileURL()) {
        setFileURL(std::nullopt);
        setFileType(kZLMACPackageType);
        return;
    }

    const fs::path original(*fileURL());
    const fs::path folder = original.parent_path();
    const std::string base = original.stem().string();
    std::string extension = original.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    const std::string packageName = FreePackageName(folder, base);
    const std::string originalName = displayName();

    // The package is the opened file in its new form: it lets no one in whom that file keeps
    // out (a private timeline's package is private too).
    const FMLibrary::FMSafeAccessModel access(original.string());
    saveToURL_ofType_forSaveOperation_completionHandler(
        (folder / packageName).string(), kZLMACPackageType, SaveOperation::SaveAs,
        [this, original, folder, base, extension, packageName, originalName](const PlatformError* error) {
            if (error) {
                // The timeline stays the opened file: the core's path goes back to it, and
                // the user learns why no package was written instead of hearing that it was.
                _showUpgradeFileMessage = false;
                if (_bridge)
                    _bridge->setFilePath(original.string());
                const auto reason = error->userInfo.find(kLocalizedFailureReasonKey);
                presentError(PlatformError{error->domain,
                                           error->code,
                                           {{kLocalizedDescriptionKey, "The document \u201C" + originalName
                                                                           + "\u201D could not be saved as \u201C"
                                                                           + packageName + "\u201D."},
                                            {kLocalizedFailureReasonKey, reason != error->userInfo.end()
                                                                             ? reason->second
                                                                             : error->domain}}});
                return;
            }
            // The backup never replaces a file: a name taken meanwhile moves on to the next.
            int number = 1;
            for (int attempt = 0; attempt < 100; ++attempt) {
                const std::string backupName = FreeBackupName(folder, base, extension, number);
                if (MoveItemWithoutReplacing(original.string(), (folder / backupName).string()) || errno != EEXIST)
                    break;
                number = number < 2 ? 2 : number + 1;
            }
        });
}

// ---- Saving ----

bool ZLMACDocument::writeSafelyToURL_ofType_forSaveOperation_error(const std::string& path, const std::string& type,
                                                                   SaveOperation operation, PlatformError* error)
{
    // The core writes by the final path's kind and takes it as its own: for a save in place
    // that is the file, for a save under a new name the new one.
    const bool newPlace = operation == SaveOperation::SaveAs || operation == SaveOperation::SaveTo || !fileURL();
    setSavingURL(newPlace ? path : *fileURL());
    const bool written = PlatformDocument::writeSafelyToURL_ofType_forSaveOperation_error(path, type, operation, error);
    // A copy leaves the document where it was.
    if (operation == SaveOperation::SaveTo && fileURL() && _bridge)
        _bridge->setFilePath(*fileURL());
    return written;
}

PlatformError ZLMACDocument::replaceError(int number) const
{
    // The message travels as the error's domain with the number 101, as every failed save of
    // the timeline does, so the window and the program tell it alike.
    return PlatformError{"The timeline cannot be written: " + std::string(std::strerror(number)), 101, {}};
}

bool ZLMACDocument::writeToURL_ofType_error(const std::string& path, const std::string&, PlatformError* error)
{
    if (!_bridge)
        return false;
    return _bridge->saveToTemporaryFileURL_finalFileURL_error(path, _savingURL.value_or(path), error);
}

void ZLMACDocument::updateChangeCount(int changeType)
{
    PlatformDocument::updateChangeCount(changeType);
}

// ---- Activation and notifications ----

void ZLMACDocument::windowDidBecomeMain(void*)
{
    const Clock::TimePoint now = services().clock->now();
    if (_bridge && _bridge->isSyncProjectOpen()) {
        if (!_dateSinceLastSyncRefresh || now - *_dateSinceLastSyncRefresh > kSyncRefreshInterval)
            _bridge->refreshSyncProject();
    }
    _dateSinceLastSyncRefresh = now;
}

void ZLMACDocument::dateFormatChangeNotification(const void*)
{
    if (_bridge)
        _bridge->updateEventDateStrings();
}

void ZLMACDocument::appWillTerminate(const void*)
{
    cleanup();
}

void ZLMACDocument::observeNotifications()
{
    if (!services().notificationCenter)
        return;
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    NotificationCenter& center = *services().notificationCenter;
    _observations.push_back(center.addObserver(PlatformApplication::WillTerminateNotification,
                                               [weakSelf](const std::string&, const void* sender) {
                                                   if (auto self = weakSelf.lock())
                                                       self->appWillTerminate(sender);
                                               }));
    _observations.push_back(center.addObserver("ZLDateFormatChangeNotification",
                                               [weakSelf](const std::string&, const void* sender) {
                                                   if (auto self = weakSelf.lock())
                                                       self->dateFormatChangeNotification(sender);
                                               }));
}

void ZLMACDocument::stopObservingNotifications()
{
    if (services().notificationCenter) {
        for (NotificationCenter::Token token : _observations)
            services().notificationCenter->removeObserver(token);
    }
    _observations.clear();
}

// ---- Closing ----

bool ZLMACDocument::windowShouldClose(void*)
{
    if (!_bridge || _bridge->canCloseSyncProject())
        return true;
    if (!services().alerts)
        return true;
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = "Zell Timeline is still updating Ulysses";
    alert.informativeText = "If you close the timeline before those updates are processed, your Ulysses project will "
                            "be left in an unknown state. Would you like to wait for the updates to finish?";
    alert.buttons = {"Wait", "Close anyway"};
    int choice = AlertPresenter::FirstButtonReturn;
    services().alerts->beginSheetModalForWindow_completionHandler(alert, mainWindow(),
                                                                  [&choice](int answer) { choice = answer; });
    return choice != AlertPresenter::FirstButtonReturn;
}

void ZLMACDocument::close()
{
    cleanup();
    PlatformDocument::close();
}

void ZLMACDocument::cleanup()
{
    if (_cleanUpComplete)
        return;
    if (_webView) {
        _webView->setResourceLoadDelegate(nullptr);
        _webView->setUIDelegate(nullptr);
        _webView->windowScriptObject_removeWebScriptKey("ApplicationInterface");
    }
    if (_bridge)
        _bridge->saveBackup();
    // Letting the bridge go deletes the document with its working folder and autosaves.
    setBridge(nullptr);
    if (_webResponder)
        _webResponder->setBridge({});
    _undoManager.reset();
    stopObservingNotifications();
    releasePreviewPanel();
    _cleanUpComplete = true;
}
