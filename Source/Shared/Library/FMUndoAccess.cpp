/*
 * Hands undo actions to the manager by move, since an FMUndoName cannot be copied.
 */
#include "Library/FMUndoAccess.h"

#include "Library/FMUndoManager.h"

namespace FMLibrary {

void FMUndoAccess::RegisterUndo(FMUndoAction action, FMUndoName name)
{
    if (!undoManager) {
        return;
    }
    undoManager->RegisterUndo(std::move(action), std::move(name), 0);
}

}
