#pragma once

#include <string>

// The application's identity and its log. One instance lives for the whole process,
// installed with ZLInstallHostServices.
class ZLApplicationDelegate {
public:
    virtual ~ZLApplicationDelegate() = default;

    // The computer's local network name.
    virtual std::string GetHostName() = 0;
    // The application's fixed identifying name.
    virtual std::string GetAppName() = 0;
    virtual std::string GetVersion() = 0;
    // Name and version joined by "-".
    virtual std::string GetAppNameAndVersion();
    // Writes one line to the system log.
    virtual void Log(const std::string& message) = 0;

    // Logs the message prefixed by the whole milliseconds since the program started and ": ".
    static void LogWithTime(const std::string& message);
};

// The process's application service.
extern ZLApplicationDelegate* gApplicationDelegate;
