/*
 * Checks the document base class through a small subclass whose writers touch no disk: they note
 * the path they were asked for and answer a chosen code. A change starts in the cell, reaches the
 * undo manager as a step, and is turned into a modified or unmodified notice once the outermost
 * event group closes. The tests follow that path through undo, redo, save, autosave and backup,
 * and compare the notices, the writes and the step names left behind. Loading has to finish before
 * a change is recorded, so nearly all of them start from LoadedDocument.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMDocument.h"
#include "Library/FMUndoManager.h"
#include "Support/UndoFixtures.h"
#include "Library/ErrorReport.h"

using namespace FMLibrary;

namespace {

using ZellTest::Cell;

// The least concrete document: it hands its manager to its model after loading, as the timeline
// document does, and records what the base asks of it.
class TestDocument final : public FMDocument {
public:
    TestDocument() = default;
    explicit TestDocument(const std::string& path) : FMDocument(path) {}

    void FinishLoading() override
    {
        // The base goes first because recording begins only once loading has finished; the cell
        // then gets the same manager the document counts its changes with.
        FMDocument::FinishLoading();
        cell.SetUndoManager(GetUndoManager());
    }
    // Built from the bare file name, so "/docs/My Timeline.zellzip" gives "/backup/My Timeline
    // 1.zellzip".
    std::string GetBackupPath() override { return "/backup/" + GetFileName() + " 1.zellzip"; }
    void BecameModified() override { notices.push_back("modified"); }
    void BecameUnmodified() override { notices.push_back("unmodified"); }
    void EventGroupEnded() override
    {
        ++groupsEnded;
        FMDocument::EventGroupEnded();
    }
    // The path is noted before the answer is chosen, so a write that is made to fail still shows
    // up in the list.
    int WriteToPath(const std::string& path, ErrorReport& report) override
    {
        writes.push_back(path);
        return Answer(report);
    }
    // No path is passed in, so the entry shows which path the document held at the moment of the
    // write.
    int WriteToFilePath(ErrorReport& report) override
    {
        writes.push_back(GetFilePath());
        return Answer(report);
    }
    int WriteAutosave(ErrorReport& report) override
    {
        writes.push_back("autosave");
        return Answer(report);
    }
    // A backup is only worth writing when the history holds a change.
    int WriteBackup(ErrorReport& report) override
    {
        // A change count of 0 rules out a backup only while the history is whole; once it has been
        // cut, the count no longer proves that nothing changed. The 1 is returned before failWith
        // is looked at, and neither the report nor the writes are touched.
        if (GetUndoManager()->GetChangeCount() == 0 && !GetUndoManager()->IsHistoryCut()) {
            return 1;
        }
        writes.push_back(GetBackupPath());
        return Answer(report);
    }

    // The group closes as the function returns, so the caller finds one finished step named
    // "Group" and the notice already sent.
    void Change(int value)
    {
        EventGroup group(this);
        cell.SetValue(value);
    }

    Cell cell;
    std::vector<std::string> notices;
    std::vector<std::string> writes;
    // Counts outermost groups: two nested ones add 1, and an end without a begin adds nothing.
    int groupsEnded = 0;
    // The code handed back by the writers; 0 means success.
    int failWith = 0;

private:
    // The report is filled in on failure alone, so after a success it keeps whatever it held
    // before.
    int Answer(ErrorReport& report)
    {
        if (failWith != 0) {
            report.code = failWith;
            report.message = "disk full";
        }
        return failWith;
    }
};

// An empty path picks the constructor without one, which yields an untitled document that is
// otherwise fully loaded.
std::shared_ptr<TestDocument> LoadedDocument(const std::string& path = "/docs/My Timeline.zellzip")
{
    auto document = path.empty() ? std::make_shared<TestDocument>() : std::make_shared<TestDocument>(path);
    document->FinishLoading();
    return document;
}

}

TEST(FMDocument, NewDocumentIsUntitledCleanAndCannotSave)
{
    TestDocument document;
    EXPECT_TRUE(document.IsUntitled());
    EXPECT_FALSE(document.IsModified());
    EXPECT_FALSE(document.NeedsAutosave());
    EXPECT_EQ(document.GetFilePath(), "");
    ErrorReport report;
    // The 2 comes back before a writer is reached, as the empty list and the untouched report
    // show. SaveToPath brings its own path and is turned down all the same.
    EXPECT_EQ(document.Save(report), 2);
    EXPECT_EQ(document.SaveToPath("/tmp/x.zellzip", report), 2);
    EXPECT_TRUE(document.writes.empty());
    EXPECT_EQ(report.code, 0);
    // Loading has not finished: nothing is recorded yet.
    document.cell.SetUndoManager(document.GetUndoManager());
    document.Change(1);
    EXPECT_FALSE(document.CanUndo());
    EXPECT_FALSE(document.IsModified());
}

TEST(FMDocument, PathNameAndIdentity)
{
    TestDocument document("/docs/My Timeline.v2.zellzip");
    EXPECT_FALSE(document.IsUntitled());
    EXPECT_EQ(document.GetFilePath(), "/docs/My Timeline.v2.zellzip");
    // Only the last extension is cut off; the ".v2" before it belongs to the name.
    EXPECT_EQ(document.GetFileName(), "My Timeline.v2");

    TestDocument other;
    EXPECT_EQ(document.GetUniqueId().size(), 36u);
    EXPECT_NE(document.GetUniqueId(), other.GetUniqueId());
    // The id is taken as given, whatever its length.
    other.SetUniqueId("0A");
    EXPECT_EQ(other.GetUniqueId(), "0A");
    // Setting a path is enough to end the untitled state; no save is involved.
    other.SetFilePath("/docs/b.zell2");
    EXPECT_FALSE(other.IsUntitled());
}

TEST(FMDocument, NestedEventGroupsMakeOneStepAndOneNotice)
{
    auto document = LoadedDocument();
    {
        FMDocument::EventGroup outer(document);
        {
            // The returned group has to be held in a variable, so that it stays open until the
            // inner braces close.
            auto inner = document->OpenEventGroup();
            document->cell.SetValue(5);
        }
        // The inner group has ended but the outer one is still open, so neither the notice nor the
        // undo step may exist yet.
        EXPECT_TRUE(document->notices.empty());
        EXPECT_FALSE(document->CanUndo());
    }
    EXPECT_EQ(document->notices, std::vector<std::string>{"modified"});
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), 1);
    EXPECT_EQ(document->GetUndoManager()->GetUndoName(), "Group");
    EXPECT_EQ(document->groupsEnded, 1);
}

TEST(FMDocument, EventGroupThatChangesNothingLeavesNoTrace)
{
    auto document = LoadedDocument();
    {
        FMDocument::EventGroup group(*document);
    }
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->notices.empty());
    EXPECT_FALSE(document->IsModified());
}

TEST(FMDocument, SaveChangeUndoFlipsTheModifiedStateBothWays)
{
    auto document = LoadedDocument();
    ErrorReport report;
    // The save fixes the point that changes are counted from: the change moves the count from 0 to
    // 1, the undo brings it back to 0, and each crossing sends one notice.
    EXPECT_EQ(document->Save(report), 0);
    document->Change(1);
    EXPECT_TRUE(document->IsModified());
    document->Undo();
    EXPECT_EQ(document->cell.value, 0);
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(document->notices, (std::vector<std::string>{"modified", "unmodified"}));
    // Undo runs inside groups of its own; a depth other than 0 here would swallow the notices of
    // later changes.
    EXPECT_EQ(document->GetEventGroupDepth(), 0);
    EXPECT_EQ(document->GetUndoManager()->GetGroupDepth(), 0);

    document->Redo();
    EXPECT_EQ(document->cell.value, 1);
    EXPECT_EQ(document->notices.back(), "modified");
    EXPECT_EQ(document->GetUndoManager()->GetUndoName(), "Group");
}

TEST(FMDocument, UndoPastASaveCountsAsModified)
{
    auto document = LoadedDocument();
    document->Change(1);
    ErrorReport report;
    ASSERT_EQ(document->Save(report), 0);
    EXPECT_FALSE(document->IsModified());
    document->Undo();
    // The distance from the save is signed: saved at 1 change, undone to 0, it is 0 - 1 = -1.
    // Testing for "greater than 0" would miss this state.
    EXPECT_EQ(document->GetUndoManager()->GetChangesSinceSave(), -1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->notices.back(), "modified");
}

TEST(FMDocument, SetModifiedWithoutUndoStep)
{
    auto document = LoadedDocument();
    {
        FMDocument::EventGroup group(document);
        document->SetModified();
    }
    EXPECT_EQ(document->notices, std::vector<std::string>{"modified"});
    EXPECT_FALSE(document->CanUndo());
    EXPECT_TRUE(document->NeedsAutosave());

    ErrorReport report;
    ASSERT_EQ(document->Save(report), 0);
    EXPECT_FALSE(document->IsModified());
    // Saving and autosaving clear separate marks, so a saved document still asks for its autosave
    // until that has run too.
    EXPECT_TRUE(document->NeedsAutosave());
    ASSERT_EQ(document->Autosave(report), 0);
    EXPECT_FALSE(document->NeedsAutosave());
    // The save itself never sends the unmodified notice.
    EXPECT_EQ(document->notices.size(), 1u);
}

TEST(FMDocument, AutosaveLeavesTheModifiedStateAlone)
{
    auto document = LoadedDocument("");
    document->Change(1);
    ErrorReport report;
    // An untitled document can be autosaved, since this needs no file path.
    EXPECT_EQ(document->Autosave(report), 0);
    EXPECT_TRUE(document->IsModified());
    EXPECT_FALSE(document->NeedsAutosave());
    EXPECT_EQ(document->writes, std::vector<std::string>{"autosave"});
}

TEST(FMDocument, WriterFailuresPassThroughAndChangeNothing)
{
    auto document = LoadedDocument();
    document->Change(1);
    document->failWith = 9;
    ErrorReport report;
    EXPECT_EQ(document->Save(report), 9);
    EXPECT_EQ(report.code, 9);
    EXPECT_EQ(document->SaveToPath("/tmp/t.zellzip", report), 9);
    EXPECT_EQ(document->Autosave(report), 9);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->NeedsAutosave());
    // The recorded change gets the backup past its early return of 1, so the writer's own failure
    // is what comes back.
    EXPECT_EQ(document->SaveBackup(report), 9);
}

TEST(FMDocument, SaveAsTakesTheFinalPathAndWritesTheTemporaryOne)
{
    auto document = LoadedDocument("");
    document->Change(1);
    ErrorReport report;
    EXPECT_EQ(document->SaveAs("/tmp/save-123/Plot.zellzip", "/docs/Plot.zellzip", report), 0);
    EXPECT_EQ(document->writes, std::vector<std::string>{"/tmp/save-123/Plot.zellzip"});
    EXPECT_EQ(document->GetFilePath(), "/docs/Plot.zellzip");
    EXPECT_FALSE(document->IsUntitled());
    EXPECT_FALSE(document->IsModified());
}

TEST(FMDocument, BackupAnswersTheWritersCode)
{
    auto document = LoadedDocument();
    ErrorReport report;
    EXPECT_EQ(document->SaveBackup(report), 1);
    EXPECT_TRUE(document->writes.empty());
    // The step is still there to be redone, but the change count is 0 again; the redo below lifts
    // it to 1 and the backup is written.
    document->Change(1);
    document->Undo();
    // The change count fell back to 0, but history without cut means no backup is needed.
    EXPECT_EQ(document->SaveBackup(report), 1);
    document->Redo();
    EXPECT_EQ(document->SaveBackup(report), 0);
    EXPECT_EQ(document->writes, std::vector<std::string>{"/backup/My Timeline 1.zellzip"});
}

TEST(FMDocument, LostHistoryCountsAsModifiedUntilSaved)
{
    auto document = LoadedDocument();
    {
        FMDocument::EventGroup group(document);
        // The action may be empty, as it is never run; what matters is the context 1, by which the
        // step is removed later.
        document->GetUndoManager()->RegisterUndo([] {}, "Sync Note", 1);
    }
    ErrorReport report;
    ASSERT_EQ(document->Save(report), 0);
    // Removing the step cuts the history, so the saved state can no longer be reached by counting.
    // The document stays modified until the next save sets a new starting point.
    document->GetUndoManager()->RemoveItemsWithContext(1);
    EXPECT_TRUE(document->IsModified());
    EXPECT_TRUE(document->NeedsAutosave());
    ASSERT_EQ(document->Save(report), 0);
    EXPECT_FALSE(document->IsModified());
}

TEST(FMDocument, UnbalancedEventGroupsAreReported)
{
    auto document = LoadedDocument();
    testing::internal::CaptureStdout();
    // The depth falls from 0 to -1. The message is printed, and the end is not passed on as a
    // finished group.
    document->EndEventGroup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FMDocument::EventGroup Count Error. Value < 0 after End\n");
    EXPECT_EQ(document->GetEventGroupDepth(), -1);
    EXPECT_EQ(document->groupsEnded, 0);

    testing::internal::CaptureStdout();
    // This begin only lifts the depth from -1 to 0, which is still not an open group, hence the
    // second message.
    document->BeginEventGroup();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "FMDocument::EventGroup Count Error. Value <= 0 after Begin\n");
    EXPECT_EQ(document->GetEventGroupDepth(), 0);
    // No undo group was opened: the change is a step of its own under its own label.
    document->cell.SetValue(3);
    EXPECT_EQ(document->GetUndoManager()->GetUndoName(), "Cell Value");

    // Balanced again from here on.
    document->Change(4);
    EXPECT_EQ(document->GetUndoManager()->GetUndoName(), "Group");
}

TEST(FMDocument, UndoAndRedoWithoutStepsRunNoEventGroup)
{
    auto document = LoadedDocument();
    document->Undo();
    document->Redo();
    // With nothing to undo or redo, both calls return without opening a group, so no notice can
    // come of them.
    EXPECT_EQ(document->groupsEnded, 0);
    EXPECT_FALSE(document->CanRedo());
}
