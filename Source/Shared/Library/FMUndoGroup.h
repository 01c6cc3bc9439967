#pragma once

#include <memory>
#include <vector>

#include "Library/FMUndoItem.h"

namespace FMLibrary {

// Items registered together, undone together from the last to the first.
class FMUndoGroup : public FMUndoItem {
public:
    FMUndoGroup() = default;
    explicit FMUndoGroup(FMUndoName name) : FMUndoItem(std::move(name)) {}

    void AddItem(std::unique_ptr<FMUndoItem> item) { items.push_back(std::move(item)); }

    // Runs the items last to first, destroying each after it ran: the group is empty afterwards.
    void Perform() override;
    // The single actions held, nested groups included.
    int Count() const override;
    // Answers true when nothing is left, also when the group was empty to begin with.
    bool RemoveContext(int context, int& removed) override;
    void Print(int indent) const override;

    const std::vector<std::unique_ptr<FMUndoItem>>& GetItems() const { return items; }

    // Drops the items that the context voids from a list of items (a group's or a stack's),
    // adding the dropped ones to removed.
    static void RemoveContextFromItems(std::vector<std::unique_ptr<FMUndoItem>>& list, int context, int& removed);

private:
    std::vector<std::unique_ptr<FMUndoItem>> items;
};

}
