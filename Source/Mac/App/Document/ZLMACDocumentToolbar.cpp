/*
 * Builds the window's toolbar from a fixed table, one item for each row and in the order of the
 * rows. makeToolbar has to run before toolbar() is used. It also keeps the two pull-down items for
 * validation, which cannot recognise them by an action, and makes the document the toolbar's
 * delegate.
 */
#include "App/Document/ZLMACDocument.h"

#include <memory>
#include <string>

#include "App/Document/ZLMACToolbarItem.h"
#include "Platform/Shell/Toolbar.h"

namespace {

// One row of the table. The view kind is read only when hasView is true; rows without a view carry
// Plain as a filler.
struct ToolbarItemLayout {
    const char* identifier;
    const char* label;
    // Empty for the two pull-downs, whose menu items carry the actions.
    const char* action;
    ToolbarItemView::Kind view;
    bool hasView;
};

// The window's toolbar, left to right.
constexpr ToolbarItemLayout kToolbarItems[] = {
    {"ViewMode", "View", "viewModeButtonSetClick:", ToolbarItemView::Kind::SegmentedControl, true},
    {"TimelineView", "Timeline", "switchToTimelineView:", ToolbarItemView::Kind::Plain, false},
    {"RelationshipView", "Relationships", "switchToRelationshipView:", ToolbarItemView::Kind::Plain, false},
    {"AddEvent", "Add Event", "addEventClick:", ToolbarItemView::Kind::Plain, false},
    {"Delete", "Delete", "deleteClick:", ToolbarItemView::Kind::Plain, false},
    {"AddEntity", "Add Entity", "", ToolbarItemView::Kind::Control, true},
    {"Lane", "Lanes", "", ToolbarItemView::Kind::Control, true},
    {"Display", "Display", "displayToolbarItemClick:", ToolbarItemView::Kind::Plain, false},
    {"Inspector", "Inspector", "inspectorToolbarItemClick:", ToolbarItemView::Kind::Control, true},
    {"Filter", "Filter", "filterToolbarItemClick:", ToolbarItemView::Kind::Control, true},
    {"Notifications", "Notifications", "notificationsToolbarItemClick:", ToolbarItemView::Kind::Plain, false},
    {"Search", "Search", "find:", ToolbarItemView::Kind::Control, true},
    {"Zoom", "Zoom", "zoomSliderChanged:", ToolbarItemView::Kind::Control, true},
};

}

Toolbar& ZLMACDocument::toolbar()
{
    // Dereferences the pointer without a check, so makeToolbar must have run.
    return *_toolbar;
}

void ZLMACDocument::makeToolbar()
{
    _toolbar = std::make_unique<Toolbar>("ZLMACDocumentToolbar");
    for (const ToolbarItemLayout& layout : kToolbarItems) {
        // The item gets the toolkit version as well as its identifier; validation consults the
        // same number for the notifications button.
        auto item = std::make_shared<ZLMACToolbarItem>(layout.identifier, _appKitVersionNumber);
        item->setLabel(layout.label);
        if (layout.hasView)
            item->setView(std::make_shared<ToolbarItemView>(layout.view));
        // No target: the action travels the responder chain to the key window's document.
        item->setAction(layout.action);
        // The item is moved into the toolbar, so everything that uses the local pointer has to
        // come before this line.
        _toolbar->addItem(std::move(item));
    }
    // The pull-downs send no action of their own: validation knows them by identity.
    _addEntityToolbarItem = _toolbar->itemWithIdentifier("AddEntity");
    // Validation compares addresses with these two items. Building the toolbar anew has to look
    // both up again, and changing either identifier in the table means changing it here.
    _laneToolbarItem = _toolbar->itemWithIdentifier("Lane");
    _toolbar->setDelegate(this);
}
