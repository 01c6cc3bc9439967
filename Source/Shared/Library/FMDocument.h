#pragma once

#include <memory>
#include <string>

struct ErrorReport;

namespace FMLibrary {

class FMUndoManager;

// The base of a document: owns the undo manager, knows the file path and whether there are
// unsaved changes, wraps saving around the concrete document's writers and runs event groups.
// Documents are held by shared pointers.
class FMDocument : public std::enable_shared_from_this<FMDocument> {
public:
    // Brackets one user operation. Groups nest; only the outermost one opens the undo group
    // "Group" and reports a change of the modified state when it ends.
    class EventGroup {
    public:
        explicit EventGroup(FMDocument* document);
        explicit EventGroup(FMDocument& document) : EventGroup(&document) {}
        template <class Document>
        explicit EventGroup(const std::shared_ptr<Document>& document) : EventGroup(document.get()) {}
        EventGroup(const EventGroup&) = delete;
        EventGroup& operator=(const EventGroup&) = delete;
        ~EventGroup();

    private:
        FMDocument* document;
    };

    FMDocument();
    explicit FMDocument(const std::string& path);
    FMDocument(const FMDocument&) = delete;
    FMDocument& operator=(const FMDocument&) = delete;
    virtual ~FMDocument();

    // Run once the content is loaded or built: from here on changes are recorded for undo.
    virtual void FinishLoading();
    virtual void Hook() {}
    // Run by the document manager just before it lets go of the document.
    virtual bool Close() { return true; }
    virtual void SetFilePath(const std::string& path);
    virtual std::string GetBackupPath() = 0;
    virtual void BecameModified() {}
    virtual void BecameUnmodified() {}
    // The outermost event group began (its undo group is open) or ended. Overrides of the
    // end call this base.
    virtual void EventGroupStarted() {}
    virtual void EventGroupEnded();
    // The writers answer 0 on success, another number on failure with details in the report.
    virtual int WriteToPath(const std::string& path, ErrorReport& report) = 0;
    virtual int WriteToFilePath(ErrorReport& report) = 0;
    virtual int WriteAutosave(ErrorReport& report) = 0;
    virtual int WriteBackup(ErrorReport& report) = 0;

    FMUndoManager* GetUndoManager() const { return undoManager.get(); }
    std::string GetFilePath() const { return filePath; }
    // The file name of the path without its extension.
    std::string GetFileName() const;
    std::string GetUniqueId() const { return uniqueId; }
    void SetUniqueId(const std::string& id) { uniqueId = id; }
    bool IsUntitled() const { return untitled; }

    // Unsaved changes: undo steps since the save (also undone ones), lost history, or a
    // change that has no undo step.
    bool IsModified() const;
    bool NeedsAutosave() const;
    // For changes that have no undo step.
    void SetModified();

    // These answer 0 on success, 2 when the document has no file path, else the writer's answer.
    // The document takes the final path as its own and writes into the temporary one.
    int SaveAs(const std::string& temporaryPath, const std::string& finalPath, ErrorReport& report);
    int SaveToPath(const std::string& path, ErrorReport& report);
    int Save(ErrorReport& report);
    int Autosave(ErrorReport& report);
    int SaveBackup(ErrorReport& report);

    // Each runs inside an event group; without a step they do nothing.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;

    void BeginEventGroup();
    void EndEventGroup();
    [[nodiscard]] EventGroup OpenEventGroup() { return EventGroup(this); }
    int GetEventGroupDepth() const { return eventGroupDepth; }

private:
    // Passes on a writer's answer; on success the document counts as saved.
    int MarkSavedIfWritten(int result);

    std::unique_ptr<FMUndoManager> undoManager;
    std::string filePath;
    std::string uniqueId;
    bool untitled = true;
    bool modifiedAtGroupStart = false;
    bool changedSinceSave = false;
    bool changedSinceAutosave = false;
    int eventGroupDepth = 0;
};

}
