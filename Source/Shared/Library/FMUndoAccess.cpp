#include "Library/FMUndoAccess.h"

#include "Library/FMUndoManager.h"
#include "Library/FMUndoSingleItem.h"

namespace FMLibrary {

void FMUndoAccess::RegisterUndo(FMUndoAction action, std::string name)
{
    // A disabled manager would drop the item anyway; spare the allocation.
    if (!undoManager || !undoManager->IsEnabled()) {
        return;
    }
    std::unique_ptr<FMUndoItem> item = FMUndoSingleItem::Create(std::move(action), std::move(name), 0);
    undoManager->RegisterItem(item);
}

}
