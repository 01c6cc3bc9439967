/*
 * Drives the open, save and close flows of FMDocumentManager with a document that writes nothing
 * to disk and a delegate that answers dialogues from preset fields. A test sets the button, the
 * chooser answer or the write result, makes a call, and then reads the recorded alerts, paths and
 * counters. Closing a modified document runs through the alert, a save if chosen, and then the
 * document's own Close; a cancel or failure before that leaves it listed. The manager outlives
 * each test, so the fixture installs the delegate and clears the state afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMDocument.h"
#include "Library/FMDocumentManager.h"
#include "Library/FMUndoManager.h"
#include "Library/ErrorReport.h"

using namespace FMLibrary;

namespace {

class TestDocument final : public FMDocument {
public:
    TestDocument() { FinishLoading(); }
    explicit TestDocument(const std::string& path) : FMDocument(path) { FinishLoading(); }

    bool Close() override
    {
        ++closes;
        return true;
    }
    std::string GetBackupPath() override { return ""; }
    int WriteToPath(const std::string&, ErrorReport&) override { return 0; }
    int WriteToFilePath(ErrorReport& report) override
    {
        // Recorded before the result is returned, so failed attempts show up too.
        saved.push_back(GetFilePath());
        report.code = failWith;
        return failWith;
    }
    int WriteAutosave(ErrorReport&) override { return 0; }
    int WriteBackup(ErrorReport&) override { return 0; }

    int closes = 0;
    int failWith = 0;
    std::vector<std::string> saved;
};

// Answers the dialogues from a script and remembers what was asked.
class ScriptedDelegate final : public FMDocumentManagerDelegate {
public:
    int ShowAlert(const std::string& title, const std::string& message, const std::string& first,
                  const std::string& second, const std::string& third) override
    {
        // Joined into one string so that a single comparison covers title, message and all three
        // button labels.
        alerts.push_back(title + "|" + message + "|" + first + "|" + second + "|" + third);
        return button;
    }
    int ChooseFileToOpen(std::string& path) override
    {
        // The path is filled in even when the answer is a cancel, so the manager has to go by the
        // return value.
        path = chosenPath;
        return chooserAnswer;
    }
    int ChooseSavePath(std::string& path, ErrorReport&) override
    {
        ++savePanels;
        path = chosenPath;
        return chooserAnswer;
    }

    // Index of the pressed button: 0 is Save, 1 is Don't Save, 2 is Cancel.
    int button = 0;
    // 0 means a path was chosen, 1 that the user cancelled.
    int chooserAnswer = 0;
    std::string chosenPath = "/docs/Chosen.zellzip";
    std::vector<std::string> alerts;
    int savePanels = 0;
};

std::shared_ptr<TestDocument> ModifiedDocument(const std::string& path)
{
    // An empty path selects the constructor without one, which gives an untitled document.
    auto document = path.empty() ? std::make_shared<TestDocument>() : std::make_shared<TestDocument>(path);
    document->SetModified();
    return document;
}

struct DocumentManagerTest : testing::Test {
    DocumentManagerTest() { FMDocumentManager::SetDelegate(&host); }
    ~DocumentManagerTest() override
    {
        // The manager lives for the whole process: leave it empty for the next test.
        host.button = 1;
        // Button 1 declines the save, so documents a test left modified close without a write or a
        // save panel.
        for (auto& document : FMDocumentManager::GetDocuments()) {
            FMDocumentManager::Close(document);
        }
        // Closing does not reset the current document, so it is cleared separately. The delegate
        // goes last because the manager was given the address of a fixture member that is about to
        // be destroyed.
        FMDocumentManager::SetCurrentDocument(nullptr);
        FMDocumentManager::SetDelegate(nullptr);
    }
    ScriptedDelegate host;
};

}

TEST_F(DocumentManagerTest, ClosingACleanDocumentAsksNothing)
{
    auto listed = std::make_shared<TestDocument>("/docs/a.zellzip");
    auto unlisted = std::make_shared<TestDocument>("/docs/b.zellzip");
    FMDocumentManager::AddDocument(listed);
    // Adding the same document twice leaves one entry.
    FMDocumentManager::AddDocument(listed);
    ASSERT_EQ(FMDocumentManager::GetDocuments().size(), 1u);

    EXPECT_EQ(FMDocumentManager::Close(listed), 0);
    // A document that was never added can be closed too, and its own Close still runs.
    EXPECT_EQ(FMDocumentManager::Close(unlisted), 0);
    EXPECT_TRUE(host.alerts.empty());
    EXPECT_EQ(listed->closes, 1);
    EXPECT_EQ(unlisted->closes, 1);
    EXPECT_TRUE(FMDocumentManager::GetDocuments().empty());
}

TEST_F(DocumentManagerTest, CloseAsksWithTheExactTextsAndFollowsTheButton)
{
    // Three documents, so that removing the middle one shows that the others keep their order.
    auto first = ModifiedDocument("/docs/First.zellzip");
    auto second = ModifiedDocument("/docs/Second.zellzip");
    auto third = ModifiedDocument("/docs/Third.zellzip");
    for (auto& document : {first, second, third}) {
        FMDocumentManager::AddDocument(document);
    }

    host.button = 2;  // Cancel
    // Result 1 stands for the user's cancel; a save that did not complete gives 2.
    EXPECT_EQ(FMDocumentManager::Close(second), 1);
    ASSERT_EQ(host.alerts.size(), 1u);
    // The name in the message is the file name without folder and extension:
    // "/docs/Second.zellzip" becomes "Second".
    EXPECT_EQ(host.alerts[0], "Save File?|Second has unsaved changes. Do you wish to save?|Save|Don't Save|Cancel");
    EXPECT_EQ(second->closes, 0);
    EXPECT_EQ(FMDocumentManager::GetDocuments().size(), 3u);

    host.button = 1;  // Don't Save
    EXPECT_EQ(FMDocumentManager::Close(second), 0);
    EXPECT_TRUE(second->saved.empty());
    EXPECT_EQ(FMDocumentManager::GetDocuments(), (std::vector<std::shared_ptr<FMDocument>>{first, third}));

    host.button = 0;  // Save
    EXPECT_EQ(FMDocumentManager::Close(first), 0);
    EXPECT_EQ(first->saved, std::vector<std::string>{"/docs/First.zellzip"});
    // The test document's write does not touch the modified flag, so the save path around it has
    // to clear it.
    EXPECT_FALSE(first->IsModified());
    EXPECT_EQ(FMDocumentManager::GetDocuments(), (std::vector<std::shared_ptr<FMDocument>>{third}));
}

TEST_F(DocumentManagerTest, CancelledOrFailedSaveKeepsTheDocumentOpen)
{
    auto untitled = ModifiedDocument("");
    auto failing = ModifiedDocument("/docs/Full.zellzip");
    failing->failWith = 9;
    FMDocumentManager::AddDocument(untitled);
    FMDocumentManager::AddDocument(failing);
    host.button = 0;
    host.chooserAnswer = 1;

    // Save is pressed both times. The first attempt ends at the cancelled chooser, the second at
    // the write error 9, and Close reports both as 2 without passing the original code on.
    EXPECT_EQ(FMDocumentManager::Close(untitled), 2);
    EXPECT_EQ(host.savePanels, 1);
    EXPECT_TRUE(untitled->IsUntitled());
    EXPECT_EQ(FMDocumentManager::Close(failing), 2);
    EXPECT_EQ(untitled->closes + failing->closes, 0);
    EXPECT_EQ(FMDocumentManager::GetDocuments().size(), 2u);
    failing->failWith = 0;
}

TEST_F(DocumentManagerTest, SaveOfAnUntitledDocumentGoesThroughSaveAs)
{
    auto document = ModifiedDocument("");
    ErrorReport report;
    EXPECT_EQ(FMDocumentManager::Save(document, report), 0);
    EXPECT_EQ(host.savePanels, 1);
    EXPECT_EQ(document->GetFilePath(), "/docs/Chosen.zellzip");
    // The document records its path at the moment of writing, so this shows that the new path is
    // set before the write.
    EXPECT_EQ(document->saved, std::vector<std::string>{"/docs/Chosen.zellzip"});

    // Titled now: the next save writes without asking.
    EXPECT_EQ(FMDocumentManager::Save(document, report), 0);
    EXPECT_EQ(host.savePanels, 1);

    host.chooserAnswer = 1;
    // SaveAs asks even for a titled document, and hands the cancel back as 1, where Close turns it
    // into 2.
    EXPECT_EQ(FMDocumentManager::SaveAs(document, report), 1);
    EXPECT_EQ(document->GetFilePath(), "/docs/Chosen.zellzip");

    // A chooser that claims success without a path changes nothing.
    host.chooserAnswer = 0;
    host.chosenPath.clear();
    EXPECT_EQ(FMDocumentManager::SaveAs(document, report), 2);
    EXPECT_EQ(document->GetFilePath(), "/docs/Chosen.zellzip");
}

TEST_F(DocumentManagerTest, OpenNeverCreatesADocument)
{
    // The result starts out non-null so that a reset can be told from an untouched argument.
    // Failure clears it, while a cancel leaves it alone.
    auto stale = std::shared_ptr<FMDocument>(std::make_shared<TestDocument>());
    std::shared_ptr<FMDocument> result = stale;
    EXPECT_EQ(FMDocumentManager::Open(result), 2);
    EXPECT_EQ(result, nullptr);

    host.chooserAnswer = 1;
    result = stale;
    EXPECT_EQ(FMDocumentManager::Open(result), 1);
    EXPECT_EQ(result, stale);
}

TEST_F(DocumentManagerTest, WithoutADelegateEveryDialogueFails)
{
    FMDocumentManager::SetDelegate(nullptr);
    auto document = ModifiedDocument("");
    FMDocumentManager::AddDocument(document);
    ErrorReport report;
    std::shared_ptr<FMDocument> result;
    EXPECT_EQ(FMDocumentManager::Open(result), 2);
    EXPECT_EQ(FMDocumentManager::SaveAs(document, report), 2);
    EXPECT_EQ(FMDocumentManager::Save(document, report), 2);
    // The alert cannot be shown, so the close fails before it reaches the document, and unsaved
    // changes are not dropped.
    EXPECT_EQ(FMDocumentManager::Close(document), 2);
    EXPECT_EQ(document->closes, 0);
    EXPECT_EQ(FMDocumentManager::GetDocuments().size(), 1u);
    // Needed for the teardown: without a delegate this modified document could not be closed and
    // would stay listed for the next test.
    FMDocumentManager::SetDelegate(&host);
}

TEST_F(DocumentManagerTest, CurrentDocumentIsIndependentOfTheList)
{
    auto document = std::make_shared<TestDocument>("/docs/a.zellzip");
    FMDocumentManager::SetCurrentDocument(document);
    FMDocumentManager::AddDocument(document);
    EXPECT_EQ(FMDocumentManager::Close(document), 0);
    // The manager keeps its own reference to the current document, so closing only takes it off
    // the list.
    EXPECT_EQ(FMDocumentManager::GetCurrentDocument(), document);
}
