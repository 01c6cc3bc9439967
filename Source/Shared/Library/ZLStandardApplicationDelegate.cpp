/*
 * Asks the system for the host name on each call, and keeps a bounded log in memory beside the
 * fixed name and version.
 */
#include "Library/ZLStandardApplicationDelegate.h"

#include <unistd.h>

#include <iostream>
#include <utility>

ZLStandardApplicationDelegate::ZLStandardApplicationDelegate(std::string appName, std::string version,
                                                             bool echoToStandardError)
    : m_appName(std::move(appName))
    , m_version(std::move(version))
    , m_echo(echoToStandardError)
{
}

std::string ZLStandardApplicationDelegate::GetHostName()
{
    char name[256] = {};
    // The last byte is held back and stays zero, so the name is terminated even if it fills the
    // rest.
    if (gethostname(name, sizeof(name) - 1) != 0)
        return {};
    return name;
}

std::string ZLStandardApplicationDelegate::GetAppName()
{
    return m_appName;
}

std::string ZLStandardApplicationDelegate::GetVersion()
{
    return m_version;
}

void ZLStandardApplicationDelegate::Log(const std::string& message)
{
    if (m_echo)
        std::cerr << message << '\n';
    m_lines.push_back(message);
    // Each call adds one line, so dropping one is enough.
    if (m_lines.size() > kKeptLines)
        m_lines.pop_front();
}
