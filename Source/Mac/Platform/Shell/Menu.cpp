/*
 * Builds menu items and keeps a menu's ordered list of them, sharing ownership with whoever else
 * holds an item. Null items are refused on the way in, and indexes are checked against the size
 * before use.
 */
#include "Platform/Shell/Menu.h"

#include <utility>

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title(std::move(title))
    , action(std::move(action))
    , keyEquivalent(std::move(keyEquivalent))
{
}

std::shared_ptr<MenuItem> MenuItem::separatorItem()
{
    auto item = std::make_shared<MenuItem>();
    item->isSeparatorItem = true;
    item->enabled = false;
    return item;
}

Menu::Menu(std::string title)
    : m_title(std::move(title))
{
}

std::shared_ptr<MenuItem> Menu::itemAtIndex(std::size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

std::shared_ptr<MenuItem> Menu::itemWithTitle(const std::string& title) const
{
    for (const auto& item : m_items) {
        // Separators are passed over, so a search for an empty title does not stop at one.
        if (item && !item->isSeparatorItem && item->title == title)
            return item;
    }
    return nullptr;
}

void Menu::addItem(std::shared_ptr<MenuItem> item)
{
    if (item)
        m_items.push_back(std::move(item));
}

void Menu::insertItem_atIndex(std::shared_ptr<MenuItem> item, std::size_t index)
{
    if (!item)
        return;
    if (index >= m_items.size()) {
        m_items.push_back(std::move(item));
        return;
    }
    // The index is below the size here: with three items, 1 puts the new item second and moves two
    // back, while 3 was appended above.
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Menu::removeItemAtIndex(std::size_t index)
{
    if (index < m_items.size())
        m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
}
