/*
 * Indents the items' debug dumps with tabs; zero or less writes none.
 */
#include "Library/FMUndoItem.h"

#include <cstdio>

namespace FMLibrary {

void FMUndoItem::PrintIndent(int indent)
{
    for (int i = 0; i < indent; ++i) {
        std::fputc('\t', stdout);
    }
}

}
