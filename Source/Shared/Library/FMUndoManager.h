#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/FMUndoItem.h"

namespace FMLibrary {

class FMUndoGroup;

// Undo and redo stacks of named steps, with counters that tell the document whether it is
// modified, needs an autosave or has lost history. Created disabled: building a model
// registers nothing until the document enables it.
class FMUndoManager {
public:
    FMUndoManager();
    FMUndoManager(const FMUndoManager&) = delete;
    FMUndoManager& operator=(const FMUndoManager&) = delete;
    virtual ~FMUndoManager();

    void Enable() { enabled = true; }
    void Disable() { enabled = false; }
    bool IsEnabled() const { return enabled; }

    // Only the outermost group's name counts; inner groups only count depth.
    void BeginGroup(const std::string& name);
    // The outermost end registers the group as one step, unless it holds no single action.
    void EndGroup();
    // Runs just before the outermost group closes, the group an undo or a redo performs in
    // included, so that what follows from the group's changes joins the group's step. An
    // empty hook removes it.
    void SetClosingHook(std::function<void()> hook) { closingHook = std::move(hook); }
    // Runs the action just before the outermost group closes, ahead of the closing hook (at
    // once outside a group): an undo can finish what needs the whole step undone first.
    void RunBeforeClosing(std::function<void()> action);

    // Takes the item from its owner only when it stores it; otherwise the caller's owner keeps it.
    void RegisterItem(std::unique_ptr<FMUndoItem>& item);
    void RegisterUndo(FMUndoAction action, FMUndoName name, int context);

    // Both do nothing on an empty stack, and while an undo or redo is already running.
    void Undo();
    void Redo();

    // Withdraws every item of one origin from both stacks. Losing undo steps cuts the history.
    void RemoveItemsWithContext(int context);

    void MarkSaved();
    void MarkAutosaved();

    bool CanUndo() const { return !undoStack.empty(); }
    bool CanRedo() const { return !redoStack.empty(); }
    int GetUndoCount() const { return static_cast<int>(undoStack.size()); }
    int GetRedoCount() const { return static_cast<int>(redoStack.size()); }
    std::string GetUndoName() const;
    std::string GetRedoName() const;
    bool IsUndoing() const { return undoing; }
    bool IsRedoing() const { return redoing; }
    int GetGroupDepth() const { return groupDepth; }
    // Never reset; falls with each undone step, so it can go negative.
    int GetChangeCount() const { return changeCount; }
    int GetChangesSinceSave() const { return changesSinceSave; }
    int GetChangesSinceAutosave() const { return changesSinceAutosave; }
    bool IsHistoryCut() const { return historyCut; }
    bool IsHistoryCutSinceSave() const { return historyCutSinceSave; }
    bool IsHistoryCutSinceAutosave() const { return historyCutSinceAutosave; }

    // Debug dumps to standard output.
    virtual void PrintUndoStack() const;
    virtual void PrintRedoStack() const;

private:
    using Stack = std::vector<std::unique_ptr<FMUndoItem>>;

    void ClearRedoStack();
    // Runs the top step with its flag raised, so the inverse it registers goes to the other stack.
    void PerformTopStep(Stack& stack, bool& running);
    void CloseOpenGroup();
    // What runs before the outermost group closes: the queued actions, then the hook.
    void RunClosingActions();
    void MoveCounters(int step);
    static int RemoveFromStack(Stack& stack, int context);
    static void PrintStack(const Stack& stack);

    Stack undoStack;
    Stack redoStack;
    std::unique_ptr<FMUndoGroup> openGroup;
    std::function<void()> closingHook;
    std::vector<std::function<void()>> beforeClosing;
    bool runningClosingHook = false;
    bool enabled = false;
    bool undoing = false;
    bool redoing = false;
    int groupDepth = 0;
    int changeCount = 0;
    int changesSinceSave = 0;
    int changesSinceAutosave = 0;
    bool historyCutSinceSave = false;
    bool historyCutSinceAutosave = false;
    bool historyCut = false;
};

}
