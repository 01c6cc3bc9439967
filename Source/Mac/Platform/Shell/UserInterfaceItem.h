#pragma once

#include <string>

// What a responder validates: a menu item or a toolbar item. Both are judged by the action
// they would send, so one validation serves the menus and the toolbar.
class ValidatedUserInterfaceItem {
public:
    virtual ~ValidatedUserInterfaceItem() = default;

    // The selector's text with its colons ("saveDocument:"); empty when the item sends none.
    virtual std::string itemAction() const = 0;
};
