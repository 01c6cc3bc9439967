/*
 * Opens files into document windows and decides whether all of them may close. Opening tries three
 * ways in order: a file that is already open goes to the base class, otherwise a window without a
 * bridge takes the file, and failing that the base class opens it. Creating documents relies on
 * the default type given here.
 */
#include "App/Document/ZLMACDocumentController.h"

#include <filesystem>

#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACFileTypes.h"
#include "Platform/Shell/Window.h"

ZLMACDocumentController::ZLMACDocumentController(PlatformServices& services)
    : PlatformDocumentController(services)
{
}

std::shared_ptr<PlatformDocument> ZLMACDocumentController::makeDocument()
{
    return ZLMACDocument::initWithType_error(services(), defaultType(), nullptr);
}

std::string ZLMACDocumentController::typeForContentsOfURL_error(const std::string& path, PlatformError*)
{
    return ZLMACFileTypeForPath(path);
}

std::string ZLMACDocumentController::defaultType() const
{
    return kZLMACPackageType;
}

void ZLMACDocumentController::openDocumentWithContentsOfURL_display_completionHandler(const std::string& path,
                                                                                      bool display,
                                                                                      OpenCompletion completionHandler)
{
    // Has to come before the search for an empty window, or a file already open would be loaded a
    // second time into that window.
    if (documentForURL(path)) {
        PlatformDocumentController::openDocumentWithContentsOfURL_display_completionHandler(path, display,
                                                                                            completionHandler);
        return;
    }
    for (const auto& document : documents()) {
        auto window = std::dynamic_pointer_cast<ZLMACDocument>(document);
        if (!window || window->bridge())
            continue;
        // This overload reports failure through the code instead of throwing and then returns an
        // empty path, in which case the path is used as given below. With /docs as the working
        // directory, old/../plan becomes /docs/plan; symbolic links are not resolved.
        std::error_code ignored;
        const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
        window->openTimelineAtPath(absolute.empty() ? path : absolute);
        // The bridge was missing before the load, so having one now shows that the timeline
        // opened; only then is the file noted as recent.
        if (window->bridge() && window->fileURL())
            noteNewRecentDocumentURL(*window->fileURL());
        if (completionHandler)
            completionHandler(window, true, nullptr);
        if (window->mainWindow())
            window->mainWindow()->makeKeyAndOrderFront(nullptr);
        return;
    }
    PlatformDocumentController::openDocumentWithContentsOfURL_display_completionHandler(path, display,
                                                                                        completionHandler);
}

void ZLMACDocumentController::removeDocument(PlatformDocument* document)
{
    PlatformDocumentController::removeDocument(document);
}

bool ZLMACDocumentController::canCloseAllDocuments()
{
    // A copy, so the loop stays valid if a closing window changes the controller's own list. If
    // the second of three windows refuses, the third is never asked; with no documents the answer
    // is yes.
    const std::vector<std::shared_ptr<PlatformDocument>> open = documents();
    for (const auto& document : open) {
        if (!document->windowShouldClose(document->window()))
            return false;
    }
    return true;
}
