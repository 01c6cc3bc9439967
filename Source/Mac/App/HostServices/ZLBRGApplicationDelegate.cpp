/*
 * Answers the core's questions about the application and its computer, and passes its messages to
 * the platform's log, which is held by reference and must outlive the delegate.
 */
#include "App/HostServices/ZLBRGApplicationDelegate.h"

#include <unistd.h>

#include "Platform/SystemLog.h"

#ifndef ZELL_BUNDLE_VERSION
#define ZELL_BUNDLE_VERSION ""
#endif

ZLBRGApplicationDelegate::ZLBRGApplicationDelegate(SystemLog& log)
    : m_log(log)
{
}

std::string ZLBRGApplicationDelegate::GetHostName()
{
    char name[256] = {};
    // One byte less than the zeroed buffer is offered, so a name that fills it still ends in a
    // zero.
    if (::gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

std::string ZLBRGApplicationDelegate::GetAppName()
{
    return "ZellTimeline2-Mac";
}

std::string ZLBRGApplicationDelegate::GetVersion()
{
    return ZELL_BUNDLE_VERSION;
}

void ZLBRGApplicationDelegate::Log(const std::string& message)
{
    m_log.log(message);
}
