#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZLBRGDocument;
class ZLOBJDocumentProtocol;
struct PlatformError;

// The facade through which the shell and the page reach one timeline document: it owns the
// document, turns platform values into the core's texts and numbers, runs one document
// operation per method and turns the result back. Texts cross as UTF-8; id lists as one text
// of ids joined by ","; errors as a PlatformError where the caller gives a place for one.
// Main thread only.
class ZLBRGDocumentBridge {
public:
    // Each loads the file completely, then lets the document send the window what loading
    // left pending (normally the first update) before it returns. Null on failure, with the
    // error in the domain "ZellTimeline": 101 for a timeline file, 102 for a template, the
    // fixed description and the core's message as the reason; nothing is sent to the window.
    // Paths are the file URLs' paths; a version-1 file may come through either URL form.
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_fileURL_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error);
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_version1FileURL_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error);
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_templatePath_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& templatePath, PlatformError* error);
    ~ZLBRGDocumentBridge();
    ZLBRGDocumentBridge(const ZLBRGDocumentBridge&) = delete;
    ZLBRGDocumentBridge& operator=(const ZLBRGDocumentBridge&) = delete;

    // ---- Saving ----
    // Takes the final path as the document's own, writes to the temporary path by the final
    // path's kind and counts the document as saved. On failure the error's domain is the
    // core's message and its code 101, without user information.
    bool saveToTemporaryFileURL_finalFileURL_error(const std::string& temporaryPath, const std::string& finalPath,
                                                   PlatformError* error);
    // The timeline as XML text; none on failure (with the error of a failed save).
    std::optional<std::string> documentContentsToSaveToFinalFileURL_error(const std::string& finalPath,
                                                                          PlatformError* error);
    // A numbered backup, written only when something changed since the document opened;
    // true also when there was nothing to write.
    bool saveBackup();

    // ---- Utilities ----
    // The document's file name without its extension.
    std::string fileName();
    void setFilePath(const std::string& path);
    // Every external link of every event that is not a web address, in timeline order.
    std::vector<std::string> allExternalFilePaths();
    std::string displaySkin();
    bool isValidUtf8String(const std::string& text);
    bool isValidUtf8File(const std::string& path);
    static std::string newGuidString();
    static std::string convertToBase64(const std::string& text);

private:
    ZLBRGDocumentBridge();
    static std::shared_ptr<ZLBRGDocumentBridge> Open(std::weak_ptr<ZLOBJDocumentProtocol> window,
                                                     const std::string& path, bool isTemplate, int failureCode,
                                                     const char* failureDescription, PlatformError* error);

    std::unique_ptr<ZLBRGDocument> wrappedDoc;
};
