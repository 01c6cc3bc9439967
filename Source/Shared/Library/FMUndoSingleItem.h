#pragma once

#include <cstddef>
#include <memory>

#include "Library/FMUndoItem.h"

namespace FMLibrary {

// One recorded action. The context tells origins of changes apart: 0 for ordinary edits,
// other values for origins that later withdraw all of their items at once.
class FMUndoSingleItem : public FMUndoItem {
public:
    FMUndoSingleItem(FMUndoAction action, FMUndoName name, int context)
        : FMUndoItem(std::move(name)), action(std::move(action)), context(context) {}
    FMUndoSingleItem(FMUndoAction action, int context) : action(std::move(action)), context(context) {}

    static std::unique_ptr<FMUndoSingleItem> Create(FMUndoAction action, FMUndoName name, int context)
    {
        return std::make_unique<FMUndoSingleItem>(std::move(action), std::move(name), context);
    }
    static std::unique_ptr<FMUndoSingleItem> Create(FMUndoAction action, int context)
    {
        return std::make_unique<FMUndoSingleItem>(std::move(action), context);
    }

    // Calls the action; the item can be performed again.
    void Perform() override;
    int Count() const override { return 1; }
    // Answers whether the item belongs to the context; its holder does the counting.
    bool RemoveContext(int removeContext, int& removed) override;
    void Print(int indent) const override;

    int GetContext() const { return context; }

    // Setters create and drop these by the thousand inside one step; freed blocks are kept
    // for reuse on their thread, which spares the general allocator most of that traffic.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

private:
    FMUndoAction action;
    int context = 0;
};

}
