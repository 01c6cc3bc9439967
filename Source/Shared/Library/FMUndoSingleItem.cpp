#include "Library/FMUndoSingleItem.h"

#include <cstdio>

namespace FMLibrary {

void FMUndoSingleItem::Perform()
{
    if (action) {
        action();
    }
}

bool FMUndoSingleItem::RemoveContext(int removeContext, int& /*removed*/)
{
    return removeContext == context;
}

void FMUndoSingleItem::Print(int indent) const
{
    PrintIndent(indent);
    std::printf("Single Item: %s[context: %d]\n", GetName().c_str(), context);
}

}
