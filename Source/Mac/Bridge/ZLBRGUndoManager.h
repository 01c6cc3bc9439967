#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace FMLibrary {
class FMUndoManager;
}

// What the platform document asks of an undo manager, answered from the document's own
// stacks. It registers nothing: the core's setters do. Its undo and redo act on the stacks
// alone, without an event group, so the page is not updated by them; the window's Undo and
// Redo go through the bridge instead. Must not outlive the bridge's document.
class ZLBRGUndoManager {
public:
    // Null for a null manager.
    static std::shared_ptr<ZLBRGUndoManager> initWithUndoManager(FMLibrary::FMUndoManager* undoManager);

    bool canUndo();
    bool canRedo();
    // Each does nothing on an empty stack.
    void undo();
    void redo();
    void undoNestedGroup();
    bool isUndoing();
    bool isRedoing();
    // The top step's name ("Event Title", "Remove Event"); "" on an empty stack.
    std::string undoActionName();
    std::string redoActionName();
    // "Undo " and "Redo " followed by the name, the blank kept for an empty name.
    std::string undoMenuItemTitle();
    std::string redoMenuItemTitle();
    std::string undoMenuTitleForUndoActionName(const std::string& actionName);
    std::string redoMenuTitleForUndoActionName(const std::string& actionName);
    // The number of undo steps, as the platform counts changes.
    std::int64_t changeCount();
    std::uint64_t numberOfUndoActions();
    std::uint64_t numberOfRedoActions();

private:
    explicit ZLBRGUndoManager(FMLibrary::FMUndoManager* undoManager) : wrappedUndo(undoManager) {}

    FMLibrary::FMUndoManager* wrappedUndo;
};
