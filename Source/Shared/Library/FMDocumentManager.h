#pragma once

#include <memory>
#include <string>
#include <vector>

struct ErrorReport;

namespace FMLibrary {

class FMDocument;

// The host's dialogues. Button indexes count from 0; the choosers answer 1 when cancelled.
class FMDocumentManagerDelegate {
public:
    virtual ~FMDocumentManagerDelegate() = default;
    virtual int ShowAlert(const std::string& title, const std::string& message, const std::string& firstButton,
                          const std::string& secondButton, const std::string& thirdButton) = 0;
    // Hosts may offer these; the manager itself does not ask for them.
    virtual void ShowMessage(const std::string& /*title*/, const std::string& /*message*/) {}
    virtual int ChooseFolder(std::string& /*path*/) { return 1; }
    virtual int ChooseFileToOpen(std::string& path) = 0;
    virtual int ChooseSavePath(std::string& path, ErrorReport& report) = 0;
};

// The process-wide list of open documents, with the save, save-as and close dialogues for a
// host that has no document handling of its own. Answers: 0 success, 1 cancelled by the
// user, 2 failure (no delegate, no document, or the save failed).
class FMDocumentManager {
public:
    static constexpr int kSuccess = 0;
    static constexpr int kCancelled = 1;
    static constexpr int kFailed = 2;

    static void SetDelegate(FMDocumentManagerDelegate* delegate);

    static std::shared_ptr<FMDocument> GetCurrentDocument();
    static void SetCurrentDocument(std::shared_ptr<FMDocument> document);

    // The host lists the documents it opened; a document already listed is not added twice.
    static void AddDocument(std::shared_ptr<FMDocument> document);
    static std::vector<std::shared_ptr<FMDocument>> GetDocuments();

    // The manager creates no documents: opening always ends with an empty result and 2.
    static int Open(std::shared_ptr<FMDocument>& result);
    static int OpenPath(const std::string& path, std::shared_ptr<FMDocument>& result);

    static int Save(const std::shared_ptr<FMDocument>& document, ErrorReport& report);
    static int SaveAs(const std::shared_ptr<FMDocument>& document, ErrorReport& report);
    // Asks to save unsaved changes first; a cancelled or failed save keeps the document open.
    static int Close(const std::shared_ptr<FMDocument>& document);

private:
    FMDocumentManager() = default;
    static FMDocumentManager& Instance();

    FMDocumentManagerDelegate* delegate = nullptr;
    std::vector<std::shared_ptr<FMDocument>> documents;
    std::shared_ptr<FMDocument> currentDocument;
};

}
