#pragma once

#include "Platform/Documents/PlatformDocumentController.h"

// The application's document controller: its documents are ZLMACDocument windows, types come
// from the file's extension, a file opened while a welcome window is up fills that window,
// and the application may quit only when every window agrees to close.
class ZLMACDocumentController : public PlatformDocumentController {
public:
    explicit ZLMACDocumentController(PlatformServices& services);

    std::shared_ptr<PlatformDocument> makeDocument() override;
    std::string typeForContentsOfURL_error(const std::string& path, PlatformError* error) override;
    std::string defaultType() const override;
    void openDocumentWithContentsOfURL_display_completionHandler(const std::string& path, bool display,
                                                                 OpenCompletion completionHandler) override;
    void removeDocument(PlatformDocument* document) override;
    // Asks every window, in order, whether it may close; NO at the first NO.
    bool canCloseAllDocuments() override;
};
