/*
 * Keeps a toolbar's items in order and works out which are enabled. Validation runs from the
 * toolbar through its visible items to each item's target, whose answer sets the enabled flag.
 * Items are shared and may outlive the toolbar, so addItem sets their back pointer and the
 * toolbar's destructor clears it.
 */
#include "Platform/Shell/Toolbar.h"

#include <utility>

#include "Platform/Shell/ObjectDescription.h"
#include "Platform/Shell/Responder.h"

ToolbarItem::ToolbarItem(std::string itemIdentifier)
    : m_identifier(std::move(itemIdentifier))
{
}

ToolbarItem::~ToolbarItem() = default;

std::string ToolbarItem::action() const
{
    return m_action;
}

void ToolbarItem::setAction(const std::string& action)
{
    m_action = action;
}

Responder* ToolbarItem::target() const
{
    return m_target;
}

void ToolbarItem::setTarget(Responder* target)
{
    m_target = target;
}

std::string ToolbarItem::toolTip() const
{
    return m_toolTip;
}

void ToolbarItem::setToolTip(const std::string& toolTip)
{
    m_toolTip = toolTip;
}

PlatformSize ToolbarItem::minSize() const
{
    return m_minSize;
}

void ToolbarItem::validate()
{
    if (m_view)
        return;
    Responder* itemTarget = target();
    if (!itemTarget)
        return;
    // The target's toolbar validation wins even when it is false; respondsToSelector decides only
    // when there is no answer, though it is called either way as the argument of value_or.
    setEnabled(itemTarget->validateToolbarItem(*this).value_or(itemTarget->respondsToSelector(action())));
}

std::string ToolbarItem::description() const
{
    return DescribeObject(this);
}

Toolbar::Toolbar(std::string identifier)
    : m_identifier(std::move(identifier))
{
}

Toolbar::~Toolbar()
{
    // An item still held elsewhere would otherwise point to a destroyed toolbar.
    for (const std::shared_ptr<ToolbarItem>& item : m_items)
        item->m_toolbar = nullptr;
}

void Toolbar::addItem(std::shared_ptr<ToolbarItem> item)
{
    // An item already in a toolbar, this one included, is ignored, so none is listed twice.
    if (!item || item->m_toolbar)
        return;
    // Has to come before the move below, which leaves item null.
    item->m_toolbar = this;
    m_items.push_back(std::move(item));
}

ToolbarItem* Toolbar::itemWithIdentifier(const std::string& identifier) const
{
    for (const std::shared_ptr<ToolbarItem>& item : m_items) {
        if (item->itemIdentifier() == identifier)
            return item.get();
    }
    return nullptr;
}

std::vector<ToolbarItem*> Toolbar::visibleItems() const
{
    std::vector<ToolbarItem*> visible;
    if (!m_visible)
        return visible;
    for (const std::shared_ptr<ToolbarItem>& item : m_items)
        visible.push_back(item.get());
    return visible;
}

void Toolbar::validateVisibleItems()
{
    for (ToolbarItem* item : visibleItems())
        item->validate();
}
