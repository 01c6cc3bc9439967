#include "Library/FMUndoAccess.h"

#include "Library/FMUndoManager.h"

namespace FMLibrary {

void FMUndoAccess::RegisterUndo(FMUndoAction action, std::string name)
{
    if (!undoManager) {
        return;
    }
    undoManager->RegisterUndo(std::move(action), std::move(name), 0);
}

}
