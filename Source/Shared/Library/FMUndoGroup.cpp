#include "Library/FMUndoGroup.h"

#include <cstdio>

namespace FMLibrary {

void FMUndoGroup::Perform()
{
    while (!items.empty()) {
        // Keep the item owned while it runs: its action may hold the last reference to what it restores.
        std::unique_ptr<FMUndoItem> last = std::move(items.back());
        items.pop_back();
        last->Perform();
    }
}

int FMUndoGroup::Count() const
{
    int count = 0;
    for (const auto& item : items) {
        count += item->Count();
    }
    return count;
}

bool FMUndoGroup::RemoveContext(int context, int& removed)
{
    RemoveContextFromItems(items, context, removed);
    return items.empty();
}

void FMUndoGroup::RemoveContextFromItems(std::vector<std::unique_ptr<FMUndoItem>>& list, int context, int& removed)
{
    // One compacting pass, so withdrawing many items from a large group or stack stays linear.
    auto kept = list.begin();
    for (auto& item : list) {
        if (item->RemoveContext(context, removed)) {
            item.reset();
            ++removed;
        } else {
            *kept++ = std::move(item);
        }
    }
    list.erase(kept, list.end());
}

void FMUndoGroup::Print(int indent) const
{
    PrintIndent(indent);
    std::fputs("Undo Group {\n", stdout);
    for (const auto& item : items) {
        item->Print(indent + 1);
    }
    PrintIndent(indent);
    std::fputs("}\n", stdout);
}

}
