#pragma once

#include <deque>
#include <string>

#include "Library/ZLApplicationDelegate.h"

// The application service on a POSIX host: the host name from the system, name and version
// as given. Log lines go to standard error when asked, and the latest are kept for reading.
class ZLStandardApplicationDelegate : public ZLApplicationDelegate {
public:
    ZLStandardApplicationDelegate(std::string appName, std::string version, bool echoToStandardError);

    std::string GetHostName() override;
    std::string GetAppName() override;
    std::string GetVersion() override;
    void Log(const std::string& message) override;

    // The latest log lines, oldest first (at most kKeptLines).
    const std::deque<std::string>& GetLoggedLines() const { return m_lines; }
    void ClearLoggedLines() { m_lines.clear(); }

    static constexpr std::size_t kKeptLines = 200;

private:
    std::string m_appName;
    std::string m_version;
    bool m_echo;
    std::deque<std::string> m_lines;
};
