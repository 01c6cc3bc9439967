/*
 * Keeps the process-wide document list and runs the save, save-as and close steps between the
 * host's delegate and the document. The static methods share the state of one instance. Save hands
 * an untitled document to SaveAs, which asks for a path, sets it and then writes. Close goes
 * through Save when the user wants the changes kept, and a save that does not succeed ends it
 * before the document is closed or unlisted.
 */
#include "Library/FMDocumentManager.h"

#include <algorithm>

#include "Library/FMDocument.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

FMDocumentManager& FMDocumentManager::Instance()
{
    // Built on the first call, so it is ready even for callers that run while other static objects
    // are being set up.
    static FMDocumentManager instance;
    return instance;
}

void FMDocumentManager::SetDelegate(FMDocumentManagerDelegate* delegate)
{
    // Held as a plain pointer and not owned: the delegate must outlive its registration, or be
    // replaced by null first.
    Instance().delegate = delegate;
}

std::shared_ptr<FMDocument> FMDocumentManager::GetCurrentDocument()
{
    return Instance().currentDocument;
}

void FMDocumentManager::SetCurrentDocument(std::shared_ptr<FMDocument> document)
{
    Instance().currentDocument = std::move(document);
}

void FMDocumentManager::AddDocument(std::shared_ptr<FMDocument> document)
{
    auto& documents = Instance().documents;
    // Compares shared pointers, so "listed" means the same object; two documents with one path are
    // both kept.
    if (!document || std::find(documents.begin(), documents.end(), document) != documents.end()) {
        return;
    }
    documents.push_back(std::move(document));
}

std::vector<std::shared_ptr<FMDocument>> FMDocumentManager::GetDocuments()
{
    // Returns a copy of the list, so a caller can close documents while walking it.
    return Instance().documents;
}

int FMDocumentManager::Open(std::shared_ptr<FMDocument>& result)
{
    FMDocumentManagerDelegate* delegate = Instance().delegate;
    if (!delegate) {
        return kFailed;
    }
    std::string path;
    if (delegate->ChooseFileToOpen(path) == kCancelled) {
        return kCancelled;
    }
    return OpenPath(path, result);
}

int FMDocumentManager::OpenPath(const std::string& /*path*/, std::shared_ptr<FMDocument>& result)
{
    result.reset();
    return kFailed;
}

int FMDocumentManager::Save(const std::shared_ptr<FMDocument>& document, ErrorReport& report)
{
    if (!document) {
        return kFailed;
    }
    if (document->IsUntitled()) {
        return SaveAs(document, report);
    }
    return document->Save(report);
}

int FMDocumentManager::SaveAs(const std::shared_ptr<FMDocument>& document, ErrorReport& report)
{
    FMDocumentManagerDelegate* delegate = Instance().delegate;
    if (!delegate || !document) {
        return kFailed;
    }
    std::string path;
    if (delegate->ChooseSavePath(path, report) == kCancelled) {
        return kCancelled;
    }
    // A chooser that answers success without a path must not leave the document titled but pathless.
    if (path.empty()) {
        return kFailed;
    }
    document->SetFilePath(path);
    return document->Save(report);
}

int FMDocumentManager::Close(const std::shared_ptr<FMDocument>& document)
{
    FMDocumentManagerDelegate* delegate = Instance().delegate;
    if (!delegate || !document) {
        return kFailed;
    }
    if (document->IsModified()) {
        int button = delegate->ShowAlert("Save File?",
                                         document->GetFileName() + " has unsaved changes. Do you wish to save?",
                                         "Save", "Don't Save", "Cancel");
        // Button 1, "Don't Save", matches neither branch and goes straight on to the closing
        // below.
        if (button == 0) {
            ErrorReport report;
            if (Save(document, report) != kSuccess) {
                return kFailed;
            }
        } else if (button == 2) {
            return kCancelled;
        }
    }
    document->Close();
    auto& documents = Instance().documents;
    auto found = std::find(documents.begin(), documents.end(), document);
    // A document that was not listed closes as well; there is only nothing to erase.
    if (found != documents.end()) {
        documents.erase(found);
    }
    return kSuccess;
}

}
