#include "App/Document/ZLMACDocument.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACBridgeCalls.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMSafeFile.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"

namespace fs = std::filesystem;

namespace {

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

void WriteWebExport(const fs::path& folder, const fs::path& dist, const std::string& skin, const std::string& json,
                    const std::vector<std::string>& attachments)
{
    std::error_code error;
    for (const char* sub : {"css", "js", "skins"})
        fs::create_directories(folder / sub, error);
    const std::string skinFolder = "skins/" + skin;
    for (const std::string& item : {std::string("zelltimeline.html"), std::string("images"), skinFolder,
                                    std::string("font-face"), std::string("font-awesome-4.6.3"),
                                    std::string("js/zelltimeline_bundle.js"), std::string("css/zelltimeline.css"),
                                    std::string("css/imgs")})
        ZLMACDocument::copyItemAtPath_toOverwritePath((dist / item).string(), (folder / item).string());
    FMLibrary::WriteFileSafely((folder / kWebDataFile).string(), json);
    if (attachments.empty())
        return;
    fs::create_directories(folder / "attachments", error);
    for (const std::string& path : attachments) {
        const fs::path name = fs::path(path).filename();
        if (!name.empty())
            ZLMACDocument::copyItemAtPath_toOverwritePath(path, (folder / "attachments" / name).string());
    }
}

}

// ---- Web export ----

void ZLMACDocument::exportToWeb(void*)
{
    FilePanels* panels = services().panels.get();
    if (!_bridge || !panels)
        return;
    // Taken when the command is chosen, as the timeline stands then.
    const std::optional<std::string> json = ZLMACBridgeCalls::entireJsonStringForWebExport(*_bridge);
    const std::vector<std::string> attachments = ZLMACBridgeCalls::attachedFileListForWebExport(*_bridge);
    const fs::path dist = fs::path(services().resourcesFolder) / "dist";
    const std::string skin = WebExportSkin(_bridge->displaySkin(), dist);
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
            WriteWebExport(folder, dist, skin, *json, attachments);
            auto self = weakSelf.lock();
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
        self->_bridge->exportCSV_dateform_timeform_delimiter(*chosen, self->_exportDateFormat,
                                                             self->_exportTimeFormat, self->_exportDelimiter);
        done();
    });
}
