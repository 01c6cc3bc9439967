/*
 * Handles the menu actions that bring outside files into the document, and replaces items on disk.
 * A CSV import picks a file, keeps its path in _importCsvFileURL, has the bridge check its
 * encoding and then asks the page for the first dialog; the stored path is read again when that
 * dialog is answered. The linked-file actions pass their work to the bridge and do nothing without
 * one. copyItemAtPath_toOverwritePath stands apart and works on the file system alone.
 */
#include "App/Document/ZLMACDocument.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <utility>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Document/Csv/ZLCsvImportReport.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/FilePanels.h"

namespace fs = std::filesystem;

namespace {

Alert MessageAlert(std::string message, std::string informativeText)
{
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = std::move(message);
    alert.informativeText = std::move(informativeText);
    alert.buttons = {"OK"};
    return alert;
}

// What the file's bytes show beyond that they are not UTF-8 (that it may be UTF-16) follows
// as a sentence of its own.
std::string EncodingErrorText(std::string why)
{
    std::string text = "The file you have selected is not encoded as UTF-8. Please convert the file encoding to "
                       "UTF-8 encoding before importing.";
    if (why.empty())
        return text;
    // toupper is undefined for negative values, hence the cast through unsigned char. A reason
    // such as "it may be UTF-16" ends up as " It may be UTF-16." after the general text.
    why.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(why.front())));
    return text + " " + why + ".";
}

}

// ---- CSV import ----

void ZLMACDocument::importClicked(void*)
{
    FilePanels* panels = services().panels.get();
    if (!panels)
        return;
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    // Each way out of the block calls done once, since that is what reports the activity as over.
    // When the alert is shown, its completion handler makes the call, so the activity lasts until
    // the sheet is closed.
    performActivityWithSynchronousWaiting_usingBlock(true, [weakSelf, panels](std::function<void()> done) {
        auto self = weakSelf.lock();
        if (!self) {
            done();
            return;
        }
        OpenPanelOptions options;
        options.canChooseFiles = true;
        options.canChooseDirectories = false;
        options.allowedTypes = {"csv", "txt", "tsv"};
        const auto chosen = panels->runOpenPanel(options);
        if (!chosen || chosen->empty()) {
            done();
            return;
        }
        self->_importCsvFileURL = chosen->front();
        // A file in another character set would import as garbage; it is refused before the
        // page sees it.
        std::string why;
        // Without a bridge the file cannot be checked and is refused too; why is then empty and
        // only the general text appears.
        if (!self->_bridge || !self->_bridge->isValidUtf8File(*self->_importCsvFileURL, &why)) {
            AlertPresenter* alerts = self->services().alerts.get();
            if (!alerts) {
                done();
                return;
            }
            alerts->beginSheetModalForWindow_completionHandler(MessageAlert("Encoding Error", EncodingErrorText(why)),
                                                               self->mainWindow(), [done](int) { done(); });
            return;
        }
        // The activity is ended first, so that the page's dialog does not open inside it.
        done();
        // The import dialogs are asked for whatever the page's state: the page shows them
        // once it can.
        self->evaluate("window.mainApp.showImportCsvFirstModal();");
    });
}

void ZLMACDocument::showCsvImportReport()
{
    if (!_bridge)
        return;
    const ZLCsvImportReport& report = _bridge->csvImportReport();
    const std::vector<std::string> details = report.Details();
    // Silent only when every row came in and there is nothing to add: 10 of 10 rows without
    // details shows no dialog, 9 of 10 does, and so does a file with 0 rows.
    if (details.empty() && report.importedCount > 0 && report.importedCount == report.rowCount)
        return;
    std::string title = report.Summary() + ".";
    // The two specific codes come before the general error test, and the empty import comes last,
    // so a failed read is not reported as a file without usable rows.
    if (report.error.code == ZLCsvImportReport::kMappingNotJson)
        title = "The column mapping could not be read.";
    else if (report.error.code == ZLCsvImportReport::kTooManyRows)
        title = "The file has too many rows to import at once.";
    else if (report.error.code != 0)
        title = "The file could not be read.";
    else if (report.importedCount == 0)
        title = "No row of the file became an event.";
    std::string informativeText;
    for (const std::string& line : details)
        informativeText += (informativeText.empty() ? "" : "\n") + line;
    showMessageDialogWithTitle_informativeText(title, informativeText);
}

// ---- Linked files ----

void ZLMACDocument::attachLocalExternalLinks(void*)
{
    if (!_bridge || _bridge->attachLocalExternallyLinkedFiles())
        return;
    showMessageDialog("Some files could not be imported and remain as external links.");
}

void ZLMACDocument::importLocalImageLinks(void*)
{
    if (_bridge)
        _bridge->importLinkedImagesForUpgrade();
}

void ZLMACDocument::downloadRemoteLinkedImages(void*)
{
    if (_bridge)
        _bridge->downloadAndAttachRemoteImageFiles();
}

bool ZLMACDocument::copyItemAtPath_toOverwritePath(const std::string& source, const std::string& target)
{
    // The copy goes to a name of its own beside the target and only then takes the target's
    // place, so a copy that fails leaves the old item as it was.
    std::error_code error;
    const fs::path targetPath(target);
    // symlink_status looks at the link itself, so a link whose target is gone still counts as an
    // item to copy.
    if (!fs::exists(fs::symlink_status(source, error)))
        return false;
    // For a target /a/Plan.x the working names are /a/.Plan.x.copying and /a/.Plan.x.replaced.
    // Staying in the target's folder lets the later steps be plain renames. Leftovers under either
    // name are removed before it is used.
    const fs::path temporary = targetPath.parent_path() / ("." + targetPath.filename().string() + ".copying");
    fs::remove_all(temporary, error);
    fs::copy(source, temporary, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error) {
        fs::remove_all(temporary, error);
        return false;
    }
    const fs::path old = targetPath.parent_path() / ("." + targetPath.filename().string() + ".replaced");
    fs::remove_all(old, error);
    const bool hadTarget = fs::exists(fs::symlink_status(targetPath, error));
    if (hadTarget) {
        // A folder with content cannot be renamed over, so the old item moves aside first and is
        // moved back if the second rename fails.
        fs::rename(targetPath, old, error);
        if (error) {
            fs::remove_all(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, targetPath, error);
    if (error) {
        if (hadTarget)
            fs::rename(old, targetPath, error);
        fs::remove_all(temporary, error);
        return false;
    }
    fs::remove_all(old, error);
    return true;
}
