#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Shell/Geometry.h"
#include "Platform/Shell/UserInterfaceItem.h"

class MenuItem;
class Responder;
class Toolbar;
class Window;

// The view a toolbar item shows in place of an image. A control (a button, a segmented
// control, a slider, the search field) sends its own action to its own target; a plain view
// has neither.
struct ToolbarItemView {
    enum class Kind { Plain, Control, SegmentedControl };

    explicit ToolbarItemView(Kind kind = Kind::Plain)
        : kind(kind)
    {
    }

    Kind kind;
    std::string action;
    Responder* target = nullptr;
    std::string toolTip;
    // The window the view is shown in; null while it is in none.
    Window* window = nullptr;

    bool hasActionAndTarget() const { return kind != Kind::Plain; }
};

// One item of a window's toolbar: an image with a label, or a view. It sends its action to
// its target (none: along the responder chain) and validates as a menu item does, by that
// action. Main thread only.
class ToolbarItem : public ValidatedUserInterfaceItem {
public:
    explicit ToolbarItem(std::string itemIdentifier);
    ~ToolbarItem() override;
    ToolbarItem(const ToolbarItem&) = delete;
    ToolbarItem& operator=(const ToolbarItem&) = delete;

    const std::string& itemIdentifier() const { return m_identifier; }
    // The toolbar that holds the item; null before it is added.
    Toolbar* toolbar() const { return m_toolbar; }

    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }
    virtual std::string action() const;
    virtual void setAction(const std::string& action);
    virtual Responder* target() const;
    virtual void setTarget(Responder* target);
    virtual std::string toolTip() const;
    virtual void setToolTip(const std::string& toolTip);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    const std::shared_ptr<ToolbarItemView>& view() const { return m_view; }
    void setView(std::shared_ptr<ToolbarItemView> view) { m_view = std::move(view); }
    // What the item shows when the toolbar shows text only, or in its overflow menu.
    const std::shared_ptr<MenuItem>& menuFormRepresentation() const { return m_menuForm; }
    void setMenuFormRepresentation(std::shared_ptr<MenuItem> item) { m_menuForm = std::move(item); }
    virtual PlatformSize minSize() const;
    void setMinSize(PlatformSize size) { m_minSize = size; }

    // The standard validation: an item with a view is left as it is; one with a target is
    // enabled by the target's toolbar validation, or else when the target handles the action.
    virtual void validate();
    virtual std::string description() const;

    std::string itemAction() const override { return action(); }

private:
    friend class Toolbar;

    std::string m_identifier;
    Toolbar* m_toolbar = nullptr;
    std::string m_label;
    std::string m_action;
    Responder* m_target = nullptr;
    std::string m_toolTip;
    bool m_enabled = true;
    std::shared_ptr<ToolbarItemView> m_view;
    std::shared_ptr<MenuItem> m_menuForm;
    PlatformSize m_minSize;
};

// A window's toolbar: its items in order and the object that decides which are enabled (the
// window's document). It owns its items. Main thread only.
class Toolbar {
public:
    explicit Toolbar(std::string identifier);
    ~Toolbar();
    Toolbar(const Toolbar&) = delete;
    Toolbar& operator=(const Toolbar&) = delete;

    const std::string& identifier() const { return m_identifier; }
    // Not owned; null when there is none.
    Responder* delegate() const { return m_delegate; }
    void setDelegate(Responder* delegate) { m_delegate = delegate; }

    const std::vector<std::shared_ptr<ToolbarItem>>& items() const { return m_items; }
    // An item belongs to one toolbar at a time.
    void addItem(std::shared_ptr<ToolbarItem> item);
    // The item with that identifier; null when there is none.
    ToolbarItem* itemWithIdentifier(const std::string& identifier) const;

    bool isVisible() const { return m_visible; }
    void setVisible(bool visible) { m_visible = visible; }
    // Every item while the toolbar is shown, none while it is hidden.
    std::vector<ToolbarItem*> visibleItems() const;
    // Asks each visible item to validate itself, as the platform does after each event.
    void validateVisibleItems();

private:
    std::string m_identifier;
    Responder* m_delegate = nullptr;
    std::vector<std::shared_ptr<ToolbarItem>> m_items;
    bool m_visible = true;
};
