#pragma once

#include <string>

#include "App/Document/ZLMACGestureWebView.h"
#include "Platform/Shell/Toolbar.h"

// The document window's toolbar item. An item that shows a control hands its action, target
// and tool tip to that control, and every item, with a view or without, asks the toolbar's
// delegate (the window) whether it is enabled, so toolbar and menus follow one decision.
// Main thread only.
class ZLMACToolbarItem : public ToolbarItem {
public:
    // From this toolkit version on, items have the sizes of the flatter toolbar.
    static constexpr int kFlatToolbarToolkitVersion = 1504;

    explicit ZLMACToolbarItem(std::string itemIdentifier,
                              double toolkitVersion = ZLMACGestureWebView::kPlatformToolkitVersion);

    // With a view: the view's, and set on the view only when it has an action and target
    // (a plain view drops them). Without one: the item's own.
    std::string action() const override;
    void setAction(const std::string& action) override;
    Responder* target() const override;
    void setTarget(Responder* target) override;
    // With a view: the view's tool tip.
    std::string toolTip() const override;
    void setToolTip(const std::string& toolTip) override;

    // Enabled as the toolbar's delegate decides (its toolbar validation, else its general
    // validation, else enabled). Without a delegate, an item with an action is enabled when
    // its target, or with none the first responder of its view's window, handles it.
    void validate() override;
    // On flat toolbars 84 x 27 for a segmented control and 42 x 27 for any other item.
    PlatformSize minSize() const override;
    // "<ZLMACToolbarItem: %p> [target: %@, action: %@, label: %@, view: %@, menuFormRepresentation: %@]"
    std::string description() const override;

private:
    double m_toolkitVersion;
};
