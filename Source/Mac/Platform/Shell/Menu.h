#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/UserInterfaceItem.h"

class Menu;

// One item of a menu: what it shows, the action it sends (the selector's text with its colons,
// "laneToolbarItemClick:"), its check state and whether it can be chosen. A separator is an
// item of its own.
class MenuItem : public ValidatedUserInterfaceItem {
public:
    static constexpr int StateOff = 0;
    static constexpr int StateOn = 1;
    static constexpr int StateMixed = -1;

    MenuItem() = default;
    MenuItem(std::string title, std::string action, std::string keyEquivalent = std::string());
    static std::shared_ptr<MenuItem> separatorItem();

    std::string itemAction() const override { return action; }

    std::string title;
    std::string action;
    std::string keyEquivalent;
    // The item's own value for its action ("0" for the lane menu's "None"), as text.
    std::string representedObject;
    // Where the action goes; null sends it along the responder chain.
    void* target = nullptr;
    int tag = 0;
    int state = StateOff;
    bool enabled = true;
    bool isSeparatorItem = false;
    std::shared_ptr<Menu> submenu;
};

// An ordered list of items.
class Menu {
public:
    explicit Menu(std::string title = std::string());

    const std::string& title() const { return m_title; }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return m_items; }
    std::size_t numberOfItems() const { return m_items.size(); }
    // Null for an index past the end.
    std::shared_ptr<MenuItem> itemAtIndex(std::size_t index) const;
    // The first item of that title; null when there is none.
    std::shared_ptr<MenuItem> itemWithTitle(const std::string& title) const;

    void addItem(std::shared_ptr<MenuItem> item);
    // An index past the end appends.
    void insertItem_atIndex(std::shared_ptr<MenuItem> item, std::size_t index);
    // An index past the end does nothing.
    void removeItemAtIndex(std::size_t index);
    void removeAllItems() { m_items.clear(); }

private:
    std::string m_title;
    std::vector<std::shared_ptr<MenuItem>> m_items;
};
