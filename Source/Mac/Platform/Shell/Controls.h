#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The few controls that the tool windows (preferences, crash report) show, as plain values: a
// window layout is a set of these, and the controller reads and writes them as the user would
// see them change.

struct Control {
    bool enabled = true;
};

// A push button or a check box.
struct Button : Control {
    std::string title;
    bool on = false;
};

struct TextField : Control {
    std::string stringValue;
};

// Editable text with a selection (a byte range of the UTF-8 text).
struct TextView : Control {
    std::string string;
    std::size_t selectionStart = 0;
    std::size_t selectionLength = 0;
};

struct ProgressIndicator : Control {
    bool animating = false;
};

// A pop-up menu whose items are told apart by title or by tag.
struct PopUpButton : Control {
    struct Item {
        std::string title;
        int tag = 0;
    };
    std::vector<Item> items;
    // Past the end when nothing is selected.
    std::size_t selectedIndex = 0;

    const Item* selectedItem() const { return selectedIndex < items.size() ? &items[selectedIndex] : nullptr; }
    // Each leaves the selection alone when no item matches.
    bool selectItemWithTitle(const std::string& title)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].title == title)
                return (selectedIndex = i), true;
        }
        return false;
    }
    bool selectItemWithTag(int tag)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i].tag == tag)
                return (selectedIndex = i), true;
        }
        return false;
    }
};
