/*
 * Carries a document through saving, undo and event groups. The save calls run the concrete
 * document's writer under one out-of-memory guard and, on an answer of 0, mark the document as
 * saved in the undo manager and in the flag for changes without an undo step. Saving and
 * autosaving keep separate flags, and a backup touches neither. Undo and redo run inside an event
 * group, whose outermost level compares the modified state before and after and calls the matching
 * hook.
 */
#include "Library/FMDocument.h"

#include <new>

#include "Library/FMConsole.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/Guid.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

constexpr int kNoFilePath = 2;
// Equal to kNoFilePath, so the number alone does not tell the two apart; running out of memory
// also fills the report, while a missing path leaves it untouched.
constexpr int kNotWritten = 2;

// A writer that runs out of memory has failed as any other failed write: every file is
// written beside its target and put in place only once whole, so the target stays as it was.
template <typename Write>
int WriteWithinMemory(Write write, ErrorReport& report)
{
    try {
        return write();
    } catch (const std::bad_alloc&) {
        report.Fail(ErrorReport::kOutOfMemory, "not enough memory to save the document");
        return kNotWritten;
    }
}

}

FMDocument::EventGroup::EventGroup(FMDocument* document) : document(document)
{
    if (document) {
        document->BeginEventGroup();
    }
}

FMDocument::EventGroup::~EventGroup()
{
    if (document) {
        document->EndEventGroup();
    }
}

FMDocument::FMDocument() : undoManager(std::make_unique<FMUndoManager>()), uniqueId(Guid::NewGuidString())
{
}

FMDocument::FMDocument(const std::string& path) : FMDocument()
{
    untitled = false;
    // An override in a derived class cannot run from a base constructor, and the qualified call
    // shows that this class's version is meant.
    FMDocument::SetFilePath(path);
}

// Defined here because the header only forward-declares FMUndoManager, and unique_ptr needs the
// complete type to delete it.
FMDocument::~FMDocument() = default;

void FMDocument::FinishLoading()
{
    undoManager->Enable();
}

void FMDocument::SetFilePath(const std::string& path)
{
    filePath = path;
    untitled = false;
}

std::string FMDocument::GetFileName() const
{
    return FileNameWithoutExtension(filePath);
}

bool FMDocument::IsModified() const
{
    return undoManager->GetChangesSinceSave() != 0 || undoManager->IsHistoryCutSinceSave() || changedSinceSave;
}

bool FMDocument::NeedsAutosave() const
{
    return undoManager->GetChangesSinceAutosave() != 0 || undoManager->IsHistoryCutSinceAutosave() ||
           changedSinceAutosave;
}

void FMDocument::SetModified()
{
    changedSinceSave = true;
    changedSinceAutosave = true;
}

int FMDocument::SaveAs(const std::string& temporaryPath, const std::string& finalPath, ErrorReport& report)
{
    // SaveToPath refuses a document without a file path, so the final path has to be set before
    // the call.
    SetFilePath(finalPath);
    return SaveToPath(temporaryPath, report);
}

int FMDocument::SaveToPath(const std::string& path, ErrorReport& report)
{
    if (filePath.empty()) {
        return kNoFilePath;
    }
    return MarkSavedIfWritten(WriteWithinMemory([&] { return WriteToPath(path, report); }, report));
}

int FMDocument::Save(ErrorReport& report)
{
    if (filePath.empty()) {
        return kNoFilePath;
    }
    return MarkSavedIfWritten(WriteWithinMemory([&] { return WriteToFilePath(report); }, report));
}

int FMDocument::MarkSavedIfWritten(int result)
{
    if (result != 0) {
        return result;
    }
    undoManager->MarkSaved();
    changedSinceSave = false;
    return 0;
}

int FMDocument::Autosave(ErrorReport& report)
{
    // There is no check for a file path here, so an untitled document reaches its WriteAutosave
    // too.
    int result = WriteWithinMemory([&] { return WriteAutosave(report); }, report);
    if (result == 0) {
        undoManager->MarkAutosaved();
        changedSinceAutosave = false;
    }
    return result;
}

int FMDocument::SaveBackup(ErrorReport& report)
{
    return WriteWithinMemory([&] { return WriteBackup(report); }, report);
}

void FMDocument::Undo()
{
    if (!CanUndo()) {
        return;
    }
    // The group's destructor compares the modified state once the step is undone, so an undo that
    // changes it reaches BecameModified or BecameUnmodified as an edit does.
    EventGroup group(this);
    undoManager->Undo();
}

void FMDocument::Redo()
{
    if (!CanRedo()) {
        return;
    }
    EventGroup group(this);
    undoManager->Redo();
}

bool FMDocument::CanUndo() const
{
    return undoManager->CanUndo();
}

bool FMDocument::CanRedo() const
{
    return undoManager->CanRedo();
}

void FMDocument::BeginEventGroup()
{
    int before = eventGroupDepth;
    if (before == 0) {
        modifiedAtGroupStart = IsModified();
        undoManager->BeginGroup("Group");
    }
    // Raised before EventGroupStarted runs, so a group opened inside that hook nests at depth 2
    // instead of counting as another outermost one.
    ++eventGroupDepth;
    if (before == 0) {
        EventGroupStarted();
    }
    if (before < 0) {
        WriteConsoleLine("FMDocument::EventGroup Count Error. Value <= 0 after Begin");
    }
}

void FMDocument::EndEventGroup()
{
    --eventGroupDepth;
    if (eventGroupDepth == 0) {
        EventGroupEnded();
    }
    if (eventGroupDepth < 0) {
        WriteConsoleLine("FMDocument::EventGroup Count Error. Value < 0 after End");
    }
}

void FMDocument::EventGroupEnded()
{
    // Closed before the hooks below run, so whatever they do falls outside this undo group.
    undoManager->EndGroup();
    bool modified = IsModified();
    if (modified == modifiedAtGroupStart) {
        return;
    }
    if (modified) {
        BecameModified();
    } else {
        BecameUnmodified();
    }
}

}
