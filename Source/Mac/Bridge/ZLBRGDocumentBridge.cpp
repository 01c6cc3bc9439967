/*
 * Opens a timeline document behind a bridge object and answers simple questions about it. The
 * three public openers differ only in the template flag, the error code and the description they
 * pass to Open, which returns either a bridge with a loaded document or null. The query methods
 * rely on that and use the document without a check, while its timeline and view manager may be
 * absent and are tested. The text, file and Guid helpers do not touch the document at all.
 */
#include "Bridge/ZLBRGDocumentBridge.h"

#include <exception>
#include <utility>

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGText.h"
#include "Bridge/ZLBRGUndoManager.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLTimeline.h"
#include "Platform/PlatformError.h"
#include "View/ZLViewManager.h"

namespace {

const char* const kErrorDomain = "ZellTimeline";
const char* const kDocumentNotOpened = "The document could not be opened.";
const char* const kTemplateNotOpened = "The template could not be opened.";

}

ZLBRGDocumentBridge::ZLBRGDocumentBridge() = default;

ZLBRGDocumentBridge::~ZLBRGDocumentBridge()
{
    // Taken out first, so nothing reaches a half-gone bridge while the document goes.
    std::unique_ptr<ZLBRGDocument> document = std::move(wrappedDoc);
    // The move has left wrappedDoc null, so code reached from the document's destructor finds no
    // document in the bridge.
    document.reset();
}

std::shared_ptr<ZLBRGDocumentBridge> ZLBRGDocumentBridge::initWithDocument_fileURL_error(
    std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error)
{
    return Open(std::move(window), filePath, false, 101, kDocumentNotOpened, error);
}

std::shared_ptr<ZLBRGDocumentBridge> ZLBRGDocumentBridge::initWithDocument_version1FileURL_error(
    std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error)
{
    // The loader picks the version-1 reader by the extension, as for any other file.
    return Open(std::move(window), filePath, false, 101, kDocumentNotOpened, error);
}

std::shared_ptr<ZLBRGDocumentBridge> ZLBRGDocumentBridge::initWithDocument_templatePath_error(
    std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& templatePath, PlatformError* error)
{
    return Open(std::move(window), templatePath, true, 102, kTemplateNotOpened, error);
}

// A load can fail in two ways: the constructor throws and no document exists, or it returns with a
// code in the report. Both end in the same place, with the same kind of error for the caller.
std::shared_ptr<ZLBRGDocumentBridge> ZLBRGDocumentBridge::Open(std::weak_ptr<ZLOBJDocumentProtocol> window,
                                                               const std::string& path, bool isTemplate,
                                                               int failureCode, const char* failureDescription,
                                                               PlatformError* error)
{
    // The constructor is private, so std::make_shared could not call it; a static member can use
    // new.
    std::shared_ptr<ZLBRGDocumentBridge> bridge(new ZLBRGDocumentBridge());
    ErrorReport report;
    try {
        bridge->wrappedDoc = std::make_unique<ZLBRGDocument>(std::move(window), path, isTemplate, report);
    } catch (const std::exception& exception) {
        // Out of memory on a huge file, say: a failed open like any other.
        bridge->wrappedDoc.reset();
        // A code recorded before the exception was thrown stays, together with its message; the
        // exception's text is used only when the report is still empty.
        if (report.code == 0)
            report.Fail(failureCode, exception.what());
    }
    // The caller gets failureCode, not the report's own code. If loading a template leaves code 7
    // and a message, the error carries 102, the fixed description and that message as the reason.
    // A null error pointer is allowed, and then only the null result tells of the failure.
    if (!bridge->wrappedDoc || report.code != 0) {
        if (error) {
            *error = PlatformError{kErrorDomain,
                                   failureCode,
                                   {{kLocalizedDescriptionKey, failureDescription},
                                    {kLocalizedFailureReasonKey, ZLBRGPlatformString(report.message).value_or("")}}};
        }
        // The half-loaded document goes without a flush, so its pending updates are not sent.
        bridge->wrappedDoc.reset();
        return nullptr;
    }
    // This waits until loading has succeeded and the document is stored in the bridge.
    bridge->wrappedDoc->FlushPendingUpdates();
    return bridge;
}

std::shared_ptr<ZLBRGUndoManager> ZLBRGDocumentBridge::undoManager()
{
    return ZLBRGUndoManager::initWithUndoManager(wrappedDoc->GetUndoManager());
}

std::string ZLBRGDocumentBridge::fileName()
{
    return wrappedDoc->GetFileName();
}

void ZLBRGDocumentBridge::setFilePath(const std::string& path)
{
    wrappedDoc->SetFilePath(path);
}

// The document's own queries for these two come with its link and view-setting operations;
// until then the bridge reads the same from the timeline and the view manager.
std::vector<std::string> ZLBRGDocumentBridge::allExternalFilePaths()
{
    // A document without a timeline gives an empty list, not an error.
    const ZLTimeline* timeline = wrappedDoc->GetTimeline();
    return timeline ? timeline->GetExternalFilePaths() : std::vector<std::string>();
}

std::vector<std::string> ZLBRGDocumentBridge::firstImageLinkPaths(bool remote)
{
    std::vector<std::string> paths;
    if (const ZLTimeline* timeline = wrappedDoc->GetTimeline()) {
        // Each pair adds one path, in the order the timeline gives them. Nothing is merged, so a
        // path that two pairs share appears twice.
        for (const auto& [event, link] :
             remote ? timeline->GetFirstRemoteImageLinks() : timeline->GetFirstLocalImageLinks())
            paths.push_back(link->GetAbsolutePath());
    }
    return paths;
}

std::string ZLBRGDocumentBridge::displaySkin()
{
    const ZLViewManager* viewManager = wrappedDoc->GetViewManager();
    // The empty text stands for a document without a view manager.
    return viewManager ? viewManager->GetSkin() : std::string();
}

bool ZLBRGDocumentBridge::isValidUtf8String(const std::string& text)
{
    return FMLibrary::IsValidUtf8(text);
}

bool ZLBRGDocumentBridge::isValidUtf8File(const std::string& path, std::string* why)
{
    // Goes through the global file-system delegate, which must be set before this is called. The
    // pointer for the reason is passed on as given, and it is null by default.
    return gFileSystemDelegate->IsValidUtf8File(path, why);
}

std::string ZLBRGDocumentBridge::newGuidString()
{
    return FMLibrary::Guid::NewGuidString();
}

std::string ZLBRGDocumentBridge::convertToBase64(const std::string& text)
{
    return FMLibrary::Base64Encode(text);
}
