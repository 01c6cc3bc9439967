#pragma once

#include <string>

#include "Library/FMUndoItem.h"

namespace FMLibrary {

class FMUndoManager;

// How a model record reaches the document's undo manager. Records are never deleted through
// this base, so its destructor is protected and not virtual.
class FMUndoAccess {
public:
    // Records override it to hand the manager on to the records they own.
    virtual void SetUndoManager(FMUndoManager* manager) { undoManager = manager; }
    // Registers the action with context 0; without a manager the action is dropped.
    virtual void RegisterUndo(FMUndoAction action, FMUndoName name);

    FMUndoManager* GetUndoManager() const { return undoManager; }

protected:
    FMUndoAccess() = default;
    FMUndoAccess(const FMUndoAccess&) = default;
    FMUndoAccess& operator=(const FMUndoAccess&) = default;
    ~FMUndoAccess() = default;

private:
    FMUndoManager* undoManager = nullptr;
};

}
