#pragma once

#include <functional>
#include <memory>
#include <string>

namespace FMLibrary {

// The recorded inverse of one change: usually a setter bound to its record and the old value.
using FMUndoAction = std::function<void()>;

// The name of an undo step. Setters name their steps with text literals, registered by the
// thousand and hardly ever read, so a literal is kept as its pointer and any other text is
// copied. The literal form only takes constants: a pointer into a buffer that may not outlive
// the step does not compile (wrap it in std::string).
class FMUndoName {
public:
    FMUndoName() = default;
    consteval FMUndoName(const char* literal) : literal(literal) {}
    FMUndoName(std::string text) : owned(std::make_unique<std::string>(std::move(text))) {}
    FMUndoName(FMUndoName&&) noexcept = default;
    FMUndoName& operator=(FMUndoName&&) noexcept = default;

    std::string ToString() const
    {
        if (literal) {
            return literal;
        }
        return owned ? *owned : std::string();
    }

private:
    const char* literal = nullptr;
    std::unique_ptr<std::string> owned;
};

// Anything that can sit on the undo or redo stack.
class FMUndoItem {
public:
    FMUndoItem() = default;
    explicit FMUndoItem(FMUndoName name) : name(std::move(name)) {}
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

    std::string GetName() const { return name.ToString(); }
    void SetName(const std::string& newName) { name = FMUndoName(newName); }

protected:
    static void PrintIndent(int indent);

private:
    FMUndoName name;
};

}
