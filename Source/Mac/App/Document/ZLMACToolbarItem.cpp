/*
 * Routes a toolbar item's action, target and tool tip to its view when it has one, and works out
 * whether the item is enabled. validate asks the toolbar's delegate first and turns to action()
 * and target() only without one, so it then judges the values the view holds. The toolkit version
 * given at construction affects only the minimum size.
 */
#include "App/Document/ZLMACToolbarItem.h"

#include <cmath>
#include <typeinfo>
#include <utility>

#include "Platform/Shell/Menu.h"
#include "Platform/Shell/ObjectDescription.h"
#include "Platform/Shell/Responder.h"
#include "Platform/Shell/Window.h"

ZLMACToolbarItem::ZLMACToolbarItem(std::string itemIdentifier, double toolkitVersion)
    : ToolbarItem(std::move(itemIdentifier))
    , m_toolkitVersion(toolkitVersion)
{
}

std::string ZLMACToolbarItem::action() const
{
    // A view without an action and target falls back to the item's own value, which setAction
    // changes only while there is no view.
    if (view() && view()->hasActionAndTarget())
        return view()->action;
    return ToolbarItem::action();
}

void ZLMACToolbarItem::setAction(const std::string& action)
{
    if (!view()) {
        ToolbarItem::setAction(action);
        return;
    }
    // With a plain view the new action is stored nowhere, not even on the item.
    if (view()->hasActionAndTarget())
        view()->action = action;
}

Responder* ZLMACToolbarItem::target() const
{
    if (view() && view()->hasActionAndTarget())
        return view()->target;
    return ToolbarItem::target();
}

void ZLMACToolbarItem::setTarget(Responder* target)
{
    if (!view()) {
        ToolbarItem::setTarget(target);
        return;
    }
    if (view()->hasActionAndTarget())
        view()->target = target;
}

std::string ZLMACToolbarItem::toolTip() const
{
    return view() ? view()->toolTip : ToolbarItem::toolTip();
}

void ZLMACToolbarItem::setToolTip(const std::string& toolTip)
{
    if (view())
        view()->toolTip = toolTip;
    else
        ToolbarItem::setToolTip(toolTip);
}

void ZLMACToolbarItem::validate()
{
    if (Responder* delegate = toolbar() ? toolbar()->delegate() : nullptr) {
        // An empty answer means the delegate has no opinion and leads to the next question; a
        // plain false is final and disables the item.
        std::optional<bool> enabled = delegate->validateToolbarItem(*this);
        if (!enabled)
            enabled = delegate->validateUserInterfaceItem(*this);
        setEnabled(enabled.value_or(true));
        return;
    }
    const std::string itemAction = action();
    // With neither delegate nor action there is nothing to look up, so the base class decides.
    if (itemAction.empty()) {
        ToolbarItem::validate();
        return;
    }
    // An explicit target is the only candidate: if it does not handle the action, the first
    // responder is not tried.
    Responder* handler = target();
    if (!handler && view() && view()->window) {
        // A window without a first responder of its own takes its keys itself.
        Window* window = view()->window;
        handler = window->firstResponder() ? window->firstResponder() : window;
    }
    // With no target and no view in a window there is no handler, and the item is disabled.
    setEnabled(handler && handler->respondsToSelector(itemAction));
}

PlatformSize ZLMACToolbarItem::minSize() const
{
    // Rounded down, so 1503.9 still counts as older than 1504 and keeps the base class's size.
    if (std::floor(m_toolkitVersion) < kFlatToolbarToolkitVersion)
        return ToolbarItem::minSize();
    const bool segmented = view() && view()->kind == ToolbarItemView::Kind::SegmentedControl;
    return segmented ? PlatformSize{84, 27} : PlatformSize{42, 27};
}

std::string ZLMACToolbarItem::description() const
{
    // Read through the overrides, so the text shows the action and target in effect, the view's
    // where it has them.
    const std::string itemAction = action();
    return ObjectDescription(this, typeid(ZLMACToolbarItem)) + " [target: " + DescribeObject(target())
           + ", action: " + (itemAction.empty() ? std::string("(null)") : itemAction) + ", label: " + label()
           + ", view: " + DescribeObject(view().get()) + ", menuFormRepresentation: "
           + DescribeObject(menuFormRepresentation().get()) + "]";
}
