/*
 * Fills the page's welcome screen and turns a choice made there into the window's document. The
 * lists are sent as script text through evaluate. Choosing a template builds a new bridge, while
 * timelines and examples are read through readFromURL_ofType_error; in these cases
 * initializeWebKit runs only after loading has succeeded. Custom template names go through
 * customTemplatePath before a file is opened or removed, and callbacks that may run after the
 * window is gone hold it weakly.
 */
#include "App/Document/ZLMACDocument.h"

#include <filesystem>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACFileTypes.h"
#include "App/Document/ZLMACPageText.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/Documents/PlatformDocumentController.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/SystemLog.h"

namespace fs = std::filesystem;

namespace {

const char* const kTemplateNotFound = "Error: ChooseTemplate could not find matching template";
// How the platform writes a missing object into a text.
const char* const kMissingObjectText = "(null)";

ZLMACApplicationDelegate* ApplicationDelegateOf(PlatformServices& services)
{
    // Gives null when there is no application and also when its delegate is of another type, so
    // callers test the result before using it.
    return services.application ? dynamic_cast<ZLMACApplicationDelegate*>(services.application->delegate()) : nullptr;
}

std::string Welcome(const std::optional<std::string>& json)
{
    // Text that is present is escaped because callers place it between single quotes in a script.
    // An absent list becomes the literal text "(null)", so the page still receives a string.
    return json ? ZLMACPageText::EscapedWelcomeJson(*json) : std::string(kMissingObjectText);
}

bool IsRegularFile(const std::string& path)
{
    // With an error_code the check does not throw on a file system error; a missing path or a
    // folder simply counts as no regular file.
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}

// ---- The welcome screen's lists ----

void ZLMACDocument::webkitSetTemplateOptions()
{
    ZLMACApplicationDelegate* delegate = ApplicationDelegateOf(services());
    const std::optional<std::string> standard = delegate ? delegate->standardTemplatesJson() : std::nullopt;
    // Has to be sent first, since the scripts that follow call methods on window.welcomeScreen.
    evaluate("window.buildWelcome();");
    evaluate("window.welcomeScreen.setStandardTemplates('" + Welcome(standard) + "');");
    webkitSetCustomTemplateOptions();
    webkitSetExampleFiles();
    const std::string recent = delegate ? delegate->recentTimelinesJson() : std::string(kMissingObjectText);
    // Base64: nothing in it needs escaping.
    evaluate("window.welcomeScreen.setRecentFiles('" + recent + "');");
}

void ZLMACDocument::webkitSetCustomTemplateOptions()
{
    ZLMACApplicationDelegate* delegate = ApplicationDelegateOf(services());
    // Wrapped in an optional so that a missing delegate takes the same "(null)" path as the other
    // lists.
    const std::optional<std::string> custom =
        delegate ? std::optional<std::string>(delegate->customTemplatesJson()) : std::nullopt;
    evaluate("window.welcomeScreen.setCustomTemplates('" + Welcome(custom) + "');");
}

void ZLMACDocument::webkitSetExampleFiles()
{
    ZLMACApplicationDelegate* delegate = ApplicationDelegateOf(services());
    evaluate("window.welcomeScreen.setExampleFiles('"
             + Welcome(delegate ? delegate->exampleTimelinesJson() : std::nullopt) + "');");
}

// ---- Templates ----

std::optional<std::string> ZLMACDocument::customTemplatePath(const std::string& name, bool create)
{
    // The name becomes part of a file path, so it is checked before the folder is looked up. A
    // refused name, a missing file system delegate and an empty folder all end in nullopt.
    if (!ZLOBJIsCustomTemplateName(name)) {
        if (services().systemLog)
            services().systemLog->log("Error: refused custom template name '" + name + "'");
        return std::nullopt;
    }
    if (!gFileSystemDelegate)
        return std::nullopt;
    const std::string folder = gFileSystemDelegate->GetAppSupportSubdirectory("CustomTemplates", create);
    if (folder.empty())
        return std::nullopt;
    // For example, folder "/data/CustomTemplates" and name "Project" give
    // "/data/CustomTemplates/Project.xml". A returned path does not mean that the file exists.
    return (fs::path(folder) / (name + ".xml")).string();
}

void ZLMACDocument::chooseTemplateForMode_name_customize(std::int32_t mode, const std::string& name, bool customize)
{
    std::optional<std::string> path;
    // Mode 1 takes a custom template and mode 0 one from the resources folder. Only the latter is
    // checked for existence here; another mode leaves the path unset and ends in the log message
    // below.
    if (mode == 1) {
        path = customTemplatePath(name, true);
    } else if (mode == 0 && ZLOBJIsCustomTemplateName(name)) {
        const std::string resource = services().resourcesFolder + "/Templates/" + name + ".xml";
        if (IsRegularFile(resource))
            path = resource;
    }
    // Returning here comes before the window's flags and bridge are replaced, so an unknown
    // template leaves the current ones in place.
    if (!path) {
        if (services().systemLog)
            services().systemLog->log(kTemplateNotFound);
        return;
    }

    _customizeOnOpen = customize;
    _showUpgradeFileMessage = false;
    PlatformError error;
    std::weak_ptr<ZLOBJDocumentProtocol> window = sharedSelf();
    setBridge(ZLBRGDocumentBridge::initWithDocument_templatePath_error(window, *path, &error));
    // Done before the null check, so the responder follows _bridge even when loading failed and
    // does not keep an earlier one.
    if (_webResponder)
        _webResponder->setBridge(_bridge);
    setIsRealFile(true);
    if (!_bridge) {
        if (services().systemLog) {
            // The log line uses the description, or the error's domain if there is none, and adds
            // the reason in parentheses when given, as in "Error: Cannot open (Bad format)".
            const auto description = error.userInfo.find(kLocalizedDescriptionKey);
            const auto reason = error.userInfo.find(kLocalizedFailureReasonKey);
            services().systemLog->log(
                "Error: " + (description != error.userInfo.end() ? description->second : error.domain)
                + (reason != error.userInfo.end() ? " (" + reason->second + ")" : std::string()));
        }
        return;
    }
    // The undo manager comes from the bridge, so this must stay after the null check.
    _undoManager = _bridge->undoManager();
    initializeWebKit();
    entityTypeListUpdateRequired();
}

void ZLMACDocument::deleteCustomTemplateWithName(const std::string& name)
{
    // Checked before asking: a name that could reach outside the folder removes nothing.
    if (!customTemplatePath(name, false))
        return;
    // The answer may come after the window has closed. The callback then finds no document and
    // removes nothing.
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    confirmActionWithTitle_informativeText_completionHandler(
        "Are you sure you want to delete the custom template '" + name + "'?", std::string(),
        [weakSelf, name](bool confirmed) {
            auto self = weakSelf.lock();
            if (!confirmed || !self)
                return;
            if (const std::optional<std::string> path = self->customTemplatePath(name, true)) {
                // A failed removal is not reported and does not throw; the list is sent again
                // either way.
                std::error_code ignored;
                fs::remove(*path, ignored);
            }
            self->webkitSetCustomTemplateOptions();
        });
}

// ---- Opening timelines into the window ----

void ZLMACDocument::openTimelineAtPath(const std::string& path)
{
    // Clears a request left by an earlier template choice, which must not carry over to an
    // existing timeline.
    _customizeOnOpen = false;
    const std::string type = ZLMACFileTypeForPath(path);
    // The window stands for the file before it reads it, so a file that is upgraded is saved
    // beside it.
    setFileURL(path);
    setFileType(type);
    noteFileOnDisk(path);

    PlatformError error;
    if (!readFromURL_ofType_error(path, type, &error)) {
        // The window stays a welcome window and no longer stands for the file, so nothing
        // chosen next in it can be saved over the file that did not read.
        setFileURL(std::nullopt);
        setFileType(std::string());
        noteFileOnDisk(std::nullopt);
        presentError(error);
        return;
    }
    initializeWebKit();
}

void ZLMACDocument::openExampleTimeline(const std::string& name)
{
    _customizeOnOpen = false;
    const std::string resource = services().resourcesFolder + "/Examples/" + name;
    // The name is tested before the disk is touched. No extension is added, unlike for templates,
    // so the name must bring its own, and the file type is derived from it.
    if (!ZLOBJIsCustomTemplateName(name) || !IsRegularFile(resource)) {
        showMessageDialogWithTitle_informativeText("Not Available", "That example timeline is not currently available.");
        return;
    }
    // Read without a file of its own, so nothing is saved beside the example or renamed.
    setFileURL(std::nullopt);
    PlatformError error;
    // The result is kept rather than tested at once, because the file URL and type must be reset
    // after a failed read as well.
    const bool read = readFromURL_ofType_error(resource, ZLMACFileTypeForPath(name), &error);
    // The example becomes a new untitled package: saving it asks for a place.
    setFileURL(std::nullopt);
    setFileType(kZLMACPackageType);
    _showUpgradeFileMessage = false;
    if (!read) {
        presentError(error);
        return;
    }
    initializeWebKit();
    ZLMACApplicationDelegate* delegate = ApplicationDelegateOf(services());
    // Shown only after the example has loaded, and only when the delegate has a notice for that
    // name.
    if (const std::optional<std::string> notice = delegate ? delegate->licensedMaterialNoticeForExample(name) : std::nullopt)
        showMessageDialogWithTitle_informativeText("Licensed Material", *notice);
}

void ZLMACDocument::showOpenFileDialog()
{
    PlatformDocumentController* controller = documentController();
    if (!services().panels || !controller)
        return;
    OpenPanelOptions options;
    options.allowsMultipleSelection = true;
    options.allowedTypes = {"zellzip", "zell2", "zellxml", "vornex"};
    const std::optional<std::vector<std::string>> chosen = services().panels->runOpenPanel(options);
    // No result from the panel means nothing was chosen, so no document is opened.
    if (!chosen)
        return;
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    for (const std::string& path : *chosen) {
        // The controller reuses this window while it shows the welcome screen.
        controller->openDocumentWithContentsOfURL_display_completionHandler(
            path, true, [weakSelf](std::shared_ptr<PlatformDocument>, bool, const PlatformError* error) {
                // Each file reports separately, so one that fails does not stop the rest. The
                // error is shown in this window only if it still exists by then.
                auto self = weakSelf.lock();
                if (error && self)
                    self->presentError(*error);
            });
    }
}
