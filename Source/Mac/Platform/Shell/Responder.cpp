/*
 * Default answers for an object in the responder chain, which handles and validates nothing until
 * a subclass overrides them, and a check that tries an action on a responder through a temporary
 * menu item.
 */
#include "Platform/Shell/Responder.h"

#include "Platform/Shell/Menu.h"

bool Responder::respondsToSelector(const std::string&) const
{
    return false;
}

bool Responder::performSelector_withObject(const std::string&, void*)
{
    return false;
}

std::optional<bool> Responder::validateMenuItem(MenuItem&)
{
    return std::nullopt;
}

std::optional<bool> Responder::validateToolbarItem(ToolbarItem&)
{
    return std::nullopt;
}

std::optional<bool> Responder::validateUserInterfaceItem(ValidatedUserInterfaceItem&)
{
    return std::nullopt;
}

bool ResponderValidatesAction(Responder* responder, const std::string& action)
{
    if (!responder || !responder->respondsToSelector(action))
        return false;
    MenuItem item("Fake", action, "");
    // Only a true answer settles it; a refusal, like no answer, still leaves the decision to the
    // general validation.
    if (responder->validateMenuItem(item).value_or(false))
        return true;
    return responder->validateUserInterfaceItem(item).value_or(false);
}
