#include "App/Document/ZLMACDocument.h"

#include "App/Document/ZLMACFileTypes.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Platform/PlatformError.h"

void ZLMACDocument::webkitSetTemplateOptions()
{
    evaluate("window.buildWelcome();");
}

void ZLMACDocument::openTimelineAtPath(const std::string& path)
{
    _customizeOnOpen = false;
    const std::string type = ZLMACFileTypeForPath(path);
    // The window stands for the file before it reads it, so a file that is upgraded is saved
    // beside it.
    setFileURL(path);
    setFileType(type);
    setFileModificationDate(ModificationDateOfFile(path));

    PlatformError error;
    if (!readFromURL_ofType_error(path, type, &error)) {
        // The window stays a welcome window and no longer stands for the file, so nothing
        // chosen next in it can be saved over the file that did not read.
        setFileURL(std::nullopt);
        setFileType(std::string());
        setFileModificationDate(std::nullopt);
        presentError(error);
        return;
    }
    initializeWebKit();
}
