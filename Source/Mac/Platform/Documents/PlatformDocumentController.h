#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/Responder.h"

class PlatformDocument;
struct PlatformError;
struct PlatformServices;

// Keeps the open documents, opens files into new documents (or brings forward the one that
// shows the file), makes untitled ones and keeps the list of recent files, newest first, at
// most ten, in the user defaults. Subclasses name the document class and the types. Main
// thread only.
class PlatformDocumentController : public Responder {
public:
    using OpenCompletion = std::function<void(std::shared_ptr<PlatformDocument> document, bool documentWasAlreadyOpen,
                                              const PlatformError* error)>;
    static constexpr std::size_t MaximumRecentDocumentCount = 10;
    // The user-defaults key of the recent list.
    static constexpr const char* RecentDocumentsKey = "RecentDocuments";

    explicit PlatformDocumentController(PlatformServices& services);
    ~PlatformDocumentController() override;
    PlatformDocumentController(const PlatformDocumentController&) = delete;
    PlatformDocumentController& operator=(const PlatformDocumentController&) = delete;

    PlatformServices& services() const { return m_services; }

    // ---- Open documents ----
    // In the order they were opened.
    const std::vector<std::shared_ptr<PlatformDocument>>& documents() const { return m_documents; }
    void addDocument(std::shared_ptr<PlatformDocument> document);
    virtual void removeDocument(PlatformDocument* document);
    // The open document whose file is the path (the same file, by any path); null when none.
    std::shared_ptr<PlatformDocument> documentForURL(const std::string& path) const;

    // ---- Making documents ----
    // A new document of the application's class, not yet read or shown.
    virtual std::shared_ptr<PlatformDocument> makeDocument() = 0;
    // The type of a file by its name; the default type for a name the application does not know.
    virtual std::string typeForContentsOfURL_error(const std::string& path, PlatformError* error);
    virtual std::string defaultType() const { return std::string(); }
    // Sets the document's file, type and modification date, then reads it; null on failure.
    std::shared_ptr<PlatformDocument> makeDocumentWithContentsOfURL_ofType_error(const std::string& path,
                                                                                 const std::string& type,
                                                                                 PlatformError* error);
    // Opens the file in a new document, shown when display is set, or brings forward the
    // document that already shows it. The handler gets the document or the error.
    virtual void openDocumentWithContentsOfURL_display_completionHandler(const std::string& path, bool display,
                                                                         OpenCompletion completionHandler);
    std::shared_ptr<PlatformDocument> openUntitledDocumentAndDisplay_error(bool display, PlatformError* error);

    // ---- Recent files ----
    std::vector<std::string> recentDocumentURLs() const;
    // Moves the path to the front of the list, dropping the oldest past ten.
    void noteNewRecentDocumentURL(const std::string& path);
    void clearRecentDocuments(void* sender);

    // ---- Quitting ----
    // Whether every document agrees to close; the default asks nobody.
    virtual bool canCloseAllDocuments();
    // Saves every edited document that has a file, in place; false at the first failure
    // (presented by its document).
    bool saveEditedDocumentsInPlace();
    // Closes every document, newest first.
    void closeAllDocuments();

private:
    PlatformServices& m_services;
    std::vector<std::shared_ptr<PlatformDocument>> m_documents;
};
