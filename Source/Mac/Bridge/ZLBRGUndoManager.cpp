/*
 * Answers the platform's undo questions by forwarding them to one core undo manager, held by raw
 * pointer. Step names pass through ZLBRGPlatformString on their way out, and the menu titles are
 * built from the result. Undo and redo check for an available step before they touch the stacks.
 */
#include "Bridge/ZLBRGUndoManager.h"

#include "Bridge/ZLBRGText.h"
#include "Library/FMUndoManager.h"

std::shared_ptr<ZLBRGUndoManager> ZLBRGUndoManager::initWithUndoManager(FMLibrary::FMUndoManager* undoManager)
{
    if (!undoManager)
        return nullptr;
    // The constructor is private, so make_shared could not call it. The shared pointer owns the
    // wrapper alone, not undoManager.
    return std::shared_ptr<ZLBRGUndoManager>(new ZLBRGUndoManager(undoManager));
}

bool ZLBRGUndoManager::canUndo()
{
    return wrappedUndo->CanUndo();
}

bool ZLBRGUndoManager::canRedo()
{
    return wrappedUndo->CanRedo();
}

// The platform asks only after canUndo or canRedo said yes; a call on an empty stack anyway is
// ignored here rather than trusted to the core.
void ZLBRGUndoManager::undo()
{
    if (wrappedUndo->CanUndo())
        wrappedUndo->Undo();
}

void ZLBRGUndoManager::redo()
{
    if (wrappedUndo->CanRedo())
        wrappedUndo->Redo();
}

void ZLBRGUndoManager::undoNestedGroup()
{
    // Nesting gets no treatment of its own: this is the plain undo with the same empty-stack
    // check.
    undo();
}

bool ZLBRGUndoManager::isUndoing()
{
    return wrappedUndo->IsUndoing();
}

bool ZLBRGUndoManager::isRedoing()
{
    return wrappedUndo->IsRedoing();
}

std::string ZLBRGUndoManager::undoActionName()
{
    // A name that is not well-formed UTF-8 becomes "", which leaves the menu title as "Undo "
    // alone.
    return ZLBRGPlatformString(wrappedUndo->GetUndoName()).value_or("");
}

std::string ZLBRGUndoManager::redoActionName()
{
    return ZLBRGPlatformString(wrappedUndo->GetRedoName()).value_or("");
}

std::string ZLBRGUndoManager::undoMenuItemTitle()
{
    return undoMenuTitleForUndoActionName(undoActionName());
}

std::string ZLBRGUndoManager::redoMenuItemTitle()
{
    return redoMenuTitleForUndoActionName(redoActionName());
}

std::string ZLBRGUndoManager::undoMenuTitleForUndoActionName(const std::string& actionName)
{
    return "Undo " + actionName;
}

std::string ZLBRGUndoManager::redoMenuTitleForUndoActionName(const std::string& actionName)
{
    return "Redo " + actionName;
}

std::int64_t ZLBRGUndoManager::changeCount()
{
    // Redo steps are not part of this count.
    return static_cast<std::int64_t>(numberOfUndoActions());
}

std::uint64_t ZLBRGUndoManager::numberOfUndoActions()
{
    return static_cast<std::uint64_t>(wrappedUndo->GetUndoCount());
}

std::uint64_t ZLBRGUndoManager::numberOfRedoActions()
{
    return static_cast<std::uint64_t>(wrappedUndo->GetRedoCount());
}
