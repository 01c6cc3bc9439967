#pragma once

#include <optional>
#include <string>

class MenuItem;
class ToolbarItem;
class ValidatedUserInterfaceItem;

// Something an action ("copy:", "saveDocument:") can be sent to. Actions travel from the
// key window's first responder along nextResponder until one responds; the application then
// tries its delegate and the document controller. Senders are passed as void*.
class Responder {
public:
    virtual ~Responder() = default;

    // Whether the object itself handles the action.
    virtual bool respondsToSelector(const std::string& action) const;
    // Runs the action; false, doing nothing, when the object does not handle it.
    virtual bool performSelector_withObject(const std::string& action, void* sender);
    // The object's answer to a menu item's or a toolbar item's validation; none when it does
    // not validate that kind of item (so the caller may ask validateUserInterfaceItem next).
    virtual std::optional<bool> validateMenuItem(MenuItem& item);
    virtual std::optional<bool> validateToolbarItem(ToolbarItem& item);
    virtual std::optional<bool> validateUserInterfaceItem(ValidatedUserInterfaceItem& item);

    Responder* nextResponder() const { return m_nextResponder; }
    void setNextResponder(Responder* next) { m_nextResponder = next; }

private:
    Responder* m_nextResponder = nullptr;
};

// Whether the responder would take the action from a menu item: it handles the action, and
// its menu validation, or failing that its general validation, accepts a throw-away item
// titled "Fake". A responder that validates nothing does not take it.
bool ResponderValidatesAction(Responder* responder, const std::string& action);
