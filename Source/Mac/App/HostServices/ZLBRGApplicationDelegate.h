#pragma once

#include "Library/ZLApplicationDelegate.h"

class SystemLog;

// The application's name and build number, the computer's name, and the system log.
class ZLBRGApplicationDelegate : public ZLApplicationDelegate {
public:
    explicit ZLBRGApplicationDelegate(SystemLog& log);

    std::string GetHostName() override;
    // Always "ZellTimeline2-Mac": the sync and crash services know the application by it.
    std::string GetAppName() override;
    // The build number given to the build (ZELL_BUNDLE_VERSION).
    std::string GetVersion() override;
    // Writes the text as it is: a "%" in it is printed, never read as a conversion.
    void Log(const std::string& message) override;

private:
    SystemLog& m_log;
};
