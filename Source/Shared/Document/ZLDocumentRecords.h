#pragma once

#include <string>
#include <utility>

// One entity type of the lane menu; the shell turns it into a menu item. Not written as JSON.
struct LaneMenuEntry {
    LaneMenuEntry(std::string id, std::string name, bool selected, bool flag)
        : id(std::move(id)), name(std::move(name)), selected(selected), flag(flag)
    {
    }

    // The entity type's Guid text.
    std::string id;
    std::string name;
    // The lanes are grouped by this type now.
    bool selected = false;
    // Kept for the tablet edition's menu; always false here.
    bool flag = false;
    // The type's sort order, set after construction; the menu is sorted by it.
    int sortOrder = 0;
};
