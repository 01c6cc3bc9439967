#include "App/HostServices/ZLBRGXCallbackUrlDelegate.h"

#include <utility>

#include "Platform/ProcessLauncher.h"

namespace {

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}

ZLBRGXCallbackUrlDelegate::ZLBRGXCallbackUrlDelegate()
    : ZLBRGXCallbackUrlDelegate(LaunchDetachedProcess)
{
}

ZLBRGXCallbackUrlDelegate::ZLBRGXCallbackUrlDelegate(Launcher launcher)
    : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/")
    , m_launcher(std::move(launcher))
{
}

bool ZLBRGXCallbackUrlDelegate::HasScheme(const std::string& text)
{
    if (text.empty() || !IsLetter(text.front()))
        return false;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == ':')
            return true;
        if (!IsSchemeCharacter(text[i]))
            return false;
    }
    return false;
}

void ZLBRGXCallbackUrlDelegate::OpenUrl(const std::string& url)
{
    if (!HasScheme(url) || url.find('\0') != std::string::npos || !m_launcher)
        return;
    m_launcher({"xdg-open", url});
}
