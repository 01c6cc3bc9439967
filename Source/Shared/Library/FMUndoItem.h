#pragma once

#include <functional>
#include <string>

namespace FMLibrary {

// The recorded inverse of one change: usually a setter bound to its record and the old value.
using FMUndoAction = std::function<void()>;

// Anything that can sit on the undo or redo stack.
class FMUndoItem {
public:
    FMUndoItem() = default;
    explicit FMUndoItem(std::string name) : name(std::move(name)) {}
    FMUndoItem(const FMUndoItem&) = delete;
    FMUndoItem& operator=(const FMUndoItem&) = delete;
    virtual ~FMUndoItem() = default;

    // Carries out the recorded action(s).
    virtual void Perform() = 0;
    // The number of single actions held.
    virtual int Count() const = 0;
    // Drops what was recorded under the context, adding the dropped items to removed.
    // Answers true when the item itself is void and its holder must remove it.
    virtual bool RemoveContext(int context, int& removed) = 0;
    // Debug dump to standard output, indented by that many tabs.
    virtual void Print(int indent) const = 0;

    std::string GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }

protected:
    static void PrintIndent(int indent);

private:
    std::string name;
};

}
