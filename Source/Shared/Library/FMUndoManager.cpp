#include "Library/FMUndoManager.h"

#include <cstdio>

#include "Library/FMUndoGroup.h"
#include "Library/FMUndoSingleItem.h"

namespace FMLibrary {

FMUndoManager::FMUndoManager() = default;

FMUndoManager::~FMUndoManager()
{
    // The open group first, then redo, then undo: later steps may hold what earlier ones restore.
    openGroup.reset();
    ClearRedoStack();
    while (!undoStack.empty()) {
        undoStack.pop_back();
    }
}

void FMUndoManager::BeginGroup(const std::string& name)
{
    if (!enabled) {
        return;
    }
    if (groupDepth == 0) {
        openGroup = std::make_unique<FMUndoGroup>(name);
    }
    ++groupDepth;
}

void FMUndoManager::EndGroup()
{
    if (!enabled) {
        return;
    }
    if (groupDepth == 1) {
        RunClosingActions();
    }
    --groupDepth;
    if (groupDepth == 0 && openGroup && openGroup->Count() != 0) {
        std::unique_ptr<FMUndoItem> group = std::move(openGroup);
        RegisterItem(group);
    }
    if (groupDepth < 0) {
        groupDepth = 0;
    }
}

void FMUndoManager::RunBeforeClosing(std::function<void()> action)
{
    if (!enabled || groupDepth == 0) {
        action();
        return;
    }
    beforeClosing.push_back(std::move(action));
}

void FMUndoManager::RunClosingActions()
{
    if (runningClosingHook) {
        return;
    }
    runningClosingHook = true;
    // An action may queue another; each runs once, in the order queued.
    while (!beforeClosing.empty()) {
        std::vector<std::function<void()>> actions;
        actions.swap(beforeClosing);
        for (std::function<void()>& action : actions) {
            action();
        }
    }
    if (closingHook) {
        closingHook();
    }
    runningClosingHook = false;
}

void FMUndoManager::RegisterItem(std::unique_ptr<FMUndoItem>& item)
{
    if (!enabled || !item) {
        return;
    }
    if (groupDepth > 0) {
        if (!openGroup) {
            // Cannot happen while the depth is kept by BeginGroup; never lose the change if it does.
            openGroup = std::make_unique<FMUndoGroup>();
        }
        openGroup->AddItem(std::move(item));
    } else if (undoing) {
        redoStack.push_back(std::move(item));
        MoveCounters(-1);
    } else {
        undoStack.push_back(std::move(item));
        MoveCounters(+1);
    }
    if (!undoing && !redoing) {
        ClearRedoStack();
    }
}

void FMUndoManager::RegisterUndo(FMUndoAction action, FMUndoName name, int context)
{
    if (!enabled) {
        return;
    }
    std::unique_ptr<FMUndoItem> item = FMUndoSingleItem::Create(std::move(action), std::move(name), context);
    RegisterItem(item);
}

void FMUndoManager::Undo()
{
    // A nested undo or redo would discard the inverse step being collected.
    if (undoing || redoing) {
        return;
    }
    CloseOpenGroup();
    if (undoStack.empty()) {
        return;
    }
    PerformTopStep(undoStack, undoing);
}

void FMUndoManager::Redo()
{
    if (undoing || redoing) {
        return;
    }
    CloseOpenGroup();
    if (redoStack.empty()) {
        return;
    }
    PerformTopStep(redoStack, redoing);
}

void FMUndoManager::CloseOpenGroup()
{
    // Changes already collected in an open group become a step of their own, so an undo
    // or redo asked for inside the group never drops them from the history. (A new step
    // empties the redo stack, as any change does.)
    if (groupDepth > 0) {
        RunClosingActions();
    }
    if (groupDepth > 0 && openGroup && openGroup->Count() != 0) {
        groupDepth = 0;
        std::unique_ptr<FMUndoItem> group = std::move(openGroup);
        RegisterItem(group);
    }
}

void FMUndoManager::PerformTopStep(Stack& stack, bool& running)
{
    running = true;
    groupDepth = 0;
    openGroup.reset();
    FMUndoItem* step = stack.back().get();
    BeginGroup(step->GetName());
    step->Perform();
    EndGroup();
    // The step normally is still on top; look it up in case its actions changed the stack.
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->get() == step) {
            stack.erase(std::next(it).base());
            break;
        }
    }
    running = false;
}

int FMUndoManager::RemoveFromStack(Stack& stack, int context)
{
    int removed = 0;
    FMUndoGroup::RemoveContextFromItems(stack, context, removed);
    return removed;
}

void FMUndoManager::RemoveItemsWithContext(int context)
{
    int removedFromUndo = RemoveFromStack(undoStack, context);
    RemoveFromStack(redoStack, context);
    // Steps that redo can no longer reach were never part of the saved state: no cut for those.
    if (removedFromUndo > 0) {
        historyCutSinceSave = true;
        historyCutSinceAutosave = true;
        historyCut = true;
    }
}

void FMUndoManager::MarkSaved()
{
    changesSinceSave = 0;
    historyCutSinceSave = false;
}

void FMUndoManager::MarkAutosaved()
{
    changesSinceAutosave = 0;
    historyCutSinceAutosave = false;
}

std::string FMUndoManager::GetUndoName() const
{
    return undoStack.empty() ? std::string() : undoStack.back()->GetName();
}

std::string FMUndoManager::GetRedoName() const
{
    return redoStack.empty() ? std::string() : redoStack.back()->GetName();
}

void FMUndoManager::ClearRedoStack()
{
    while (!redoStack.empty()) {
        redoStack.pop_back();
    }
}

void FMUndoManager::MoveCounters(int step)
{
    changeCount += step;
    changesSinceSave += step;
    changesSinceAutosave += step;
}

void FMUndoManager::PrintStack(const Stack& stack)
{
    for (std::size_t index = 0; index < stack.size(); ++index) {
        std::printf("\t\t\tStack Index %zu:\n", index);
        stack[index]->Print(4);
    }
}

void FMUndoManager::PrintUndoStack() const
{
    std::fputs("\t\tUndo Stack {\n", stdout);
    PrintStack(undoStack);
    std::fputs("\t\t}\n\n", stdout);
    std::fputs("\t\t AND CURRENT GROUP:\n", stdout);
    if (openGroup) {
        openGroup->Print(3);
    } else {
        std::fputs("\t\t\tNULL", stdout);
    }
    std::fputs("\n\n", stdout);
}

void FMUndoManager::PrintRedoStack() const
{
    std::fputs("\t\tRedo Stack {\n", stdout);
    PrintStack(redoStack);
    std::fputs("\t\t}\n", stdout);
}

}
