/*
 * Keeps the open documents as shared pointers and gives each a back pointer to the controller, set
 * when it joins the list and cleared when it leaves or the controller goes. Opening a file makes
 * its path absolute, looks for a document already on that file, and only when there is none makes,
 * reads, lists and shows a new one. The recent files are not held here: each use reads them from
 * the user defaults, and each change writes the whole list back.
 */
#include "Platform/Documents/PlatformDocumentController.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Platform/Documents/PlatformDocument.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/Window.h"
#include "Platform/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

// Resolves against the current directory and tidies the text alone: "docs/../a.txt" in "/home"
// gives "/home/a.txt". The file need not exist and links are not followed. When fs::absolute
// fails, it gives an empty path and the path as passed is tidied instead.
std::string AbsolutePath(const std::string& path)
{
    std::error_code ignored;
    const fs::path absolute = fs::absolute(path, ignored);
    return (absolute.empty() ? fs::path(path) : absolute).lexically_normal().string();
}

bool SameFile(const std::string& first, const std::string& second)
{
    std::error_code error;
    // Compares the files themselves, so two paths that meet through a link match. It cannot match
    // files that are gone; the comparison of texts below still finds a document whose file was
    // deleted.
    if (fs::equivalent(first, second, error))
        return true;
    return AbsolutePath(first) == AbsolutePath(second);
}

}

PlatformDocumentController::PlatformDocumentController(PlatformServices& services)
    : m_services(services)
{
}

PlatformDocumentController::~PlatformDocumentController()
{
    // Documents are shared and may outlive the controller, so none may keep a pointer to it.
    for (const auto& document : m_documents)
        document->setDocumentController(nullptr);
}

void PlatformDocumentController::addDocument(std::shared_ptr<PlatformDocument> document)
{
    // A document stands in the list at most once, so one removal is enough to take it out.
    if (!document || std::find(m_documents.begin(), m_documents.end(), document) != m_documents.end())
        return;
    document->setDocumentController(this);
    m_documents.push_back(std::move(document));
}

void PlatformDocumentController::removeDocument(PlatformDocument* document)
{
    const auto found = std::find_if(m_documents.begin(), m_documents.end(),
                                    [document](const auto& open) { return open.get() == document; });
    // An unknown pointer changes nothing, so removing a document twice does no harm.
    if (found == m_documents.end())
        return;
    // Kept until it has left the list: it may be the last owner.
    std::shared_ptr<PlatformDocument> leaving = *found;
    m_documents.erase(found);
    leaving->setDocumentController(nullptr);
}

std::shared_ptr<PlatformDocument> PlatformDocumentController::documentForURL(const std::string& path) const
{
    for (const auto& document : m_documents) {
        // An untitled document has no file and matches no path.
        if (document->fileURL() && SameFile(*document->fileURL(), path))
            return document;
    }
    return nullptr;
}

// Gives every file the default type without looking at its path and leaves the error untouched; a
// subclass that knows several types overrides it.
std::string PlatformDocumentController::typeForContentsOfURL_error(const std::string&, PlatformError*)
{
    return defaultType();
}

std::shared_ptr<PlatformDocument> PlatformDocumentController::makeDocumentWithContentsOfURL_ofType_error(
    const std::string& path, const std::string& type, PlatformError* error)
{
    std::shared_ptr<PlatformDocument> document = makeDocument();
    if (!document)
        return nullptr;
    // The document knows its file before it reads it, as a reader that converts the file
    // needs to know where it lies.
    document->setFileURL(path);
    document->setFileType(type);
    document->noteFileOnDisk(path);
    // A document that did not read was never shown: it is simply let go.
    return document->readFromURL_ofType_error(path, type, error) ? document : nullptr;
}

void PlatformDocumentController::openDocumentWithContentsOfURL_display_completionHandler(const std::string& path,
                                                                                         bool display,
                                                                                         OpenCompletion completionHandler)
{
    const std::string absolute = AbsolutePath(path);
    // Looked up before anything is read, so that one file does not end up in two documents with
    // separate edits.
    if (std::shared_ptr<PlatformDocument> open = documentForURL(absolute)) {
        if (display)
            open->showWindows();
        if (completionHandler)
            completionHandler(open, true, nullptr);
        return;
    }

    PlatformError error;
    const std::string type = typeForContentsOfURL_error(absolute, &error);
    // The new document is not in the list yet. When reading fails, the open documents and the
    // recent files stay as they were.
    std::shared_ptr<PlatformDocument> document = makeDocumentWithContentsOfURL_ofType_error(absolute, type, &error);
    if (!document) {
        // The error lives only until this method returns; a handler that needs it later must copy
        // it.
        if (completionHandler)
            completionHandler(nullptr, false, &error);
        return;
    }
    addDocument(document);
    // The path is asked of the document again, as reading may have given it another file than the
    // one opened, or none.
    if (document->fileURL())
        noteNewRecentDocumentURL(*document->fileURL());
    // The document joined the list first, so code that runs while its windows are made can already
    // find it there.
    document->makeWindowControllers();
    if (display)
        document->showWindows();
    if (completionHandler)
        completionHandler(document, false, nullptr);
}

std::shared_ptr<PlatformDocument> PlatformDocumentController::openUntitledDocumentAndDisplay_error(bool display,
                                                                                                   PlatformError*)
{
    std::shared_ptr<PlatformDocument> document = makeDocument();
    if (!document)
        return nullptr;
    document->setFileType(defaultType());
    // Listed before its windows are made, as for an opened file, but with no file there is nothing
    // to note as recent.
    addDocument(document);
    document->makeWindowControllers();
    if (display)
        document->showWindows();
    return document;
}

std::vector<std::string> PlatformDocumentController::recentDocumentURLs() const
{
    std::vector<std::string> paths;
    if (!m_services.userDefaults)
        return paths;
    // Held in a local variable because the list pointer below points into it.
    const std::optional<DefaultsValue> stored = m_services.userDefaults->objectForKey(RecentDocumentsKey);
    const auto* list = stored ? std::get_if<DefaultsList>(&*stored) : nullptr;
    if (!list)
        return paths;
    for (const DefaultsValue& entry : *list) {
        // Entries that are not text, empty paths and those past the tenth are passed over, so an
        // odd stored value gives a shorter list and not a failure.
        const auto* path = std::get_if<std::string>(&entry);
        if (path && !path->empty() && paths.size() < MaximumRecentDocumentCount)
            paths.push_back(*path);
    }
    return paths;
}

void PlatformDocumentController::noteNewRecentDocumentURL(const std::string& path)
{
    if (!m_services.userDefaults || path.empty())
        return;
    const std::string absolute = AbsolutePath(path);
    // The new path goes first and is skipped when it turns up among the earlier ones: with A, B, C
    // stored, noting C stores C, A, B. With ten other paths stored, the new one counts as the
    // first of ten and the last of them drops out.
    DefaultsList list{DefaultsValue(absolute)};
    for (const std::string& earlier : recentDocumentURLs()) {
        if (earlier != absolute && list.size() < MaximumRecentDocumentCount)
            list.emplace_back(earlier);
    }
    m_services.userDefaults->setObject_forKey(DefaultsValue(std::move(list)), RecentDocumentsKey);
}

void PlatformDocumentController::clearRecentDocuments(void*)
{
    if (m_services.userDefaults)
        m_services.userDefaults->removeObjectForKey(RecentDocumentsKey);
}

bool PlatformDocumentController::canCloseAllDocuments()
{
    return true;
}

bool PlatformDocumentController::saveEditedDocumentsInPlace()
{
    // A copy: saving may not change the list, but a presented error must not see it move.
    const std::vector<std::shared_ptr<PlatformDocument>> open = m_documents;
    // Documents saved before a failure stay saved; those after it are not tried.
    for (const auto& document : open) {
        if (!document->saveInPlaceIfEdited())
            return false;
    }
    return true;
}

void PlatformDocumentController::closeAllDocuments()
{
    // A copy again: a close that leads to removeDocument() would erase from the very list being
    // walked. The copy also keeps each document alive until its close() has returned.
    const std::vector<std::shared_ptr<PlatformDocument>> open = m_documents;
    for (auto document = open.rbegin(); document != open.rend(); ++document)
        (*document)->close();
}
