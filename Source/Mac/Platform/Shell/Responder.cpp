#include "Platform/Shell/Responder.h"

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

std::optional<bool> Responder::validateUserInterfaceItem(MenuItem&)
{
    return std::nullopt;
}
