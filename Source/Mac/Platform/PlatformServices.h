#pragma once

#include <memory>
#include <string>

class Clock;
class Locale;
class MainLoop;
class NotificationCenter;
class Pasteboard;
class SystemLog;
class UserDefaults;

// The platform objects one program, or one headless test application, runs on. Made by
// MakeLinuxPlatformServices or HeadlessPlatform; InstallHostServices then builds the core's
// host services over them. Members are destroyed in reverse order, so the host services go
// first and the clock last.
struct PlatformServices {
    PlatformServices();
    ~PlatformServices();
    PlatformServices(const PlatformServices&) = delete;
    PlatformServices& operator=(const PlatformServices&) = delete;

    // Names the per-user folders and the defaults file.
    std::string executableName;
    // The application's resources (the page, the templates, the examples): its bundle.
    std::string resourcesFolder;
    // The per-user data and cache folders; when empty, the user's XDG folders for the
    // executable's name.
    std::string appSupportFolder;
    std::string cacheFolder;

    std::unique_ptr<Clock> clock;
    // Runs on the clock above.
    std::unique_ptr<MainLoop> mainLoop;
    // Before the services that may write to it.
    std::unique_ptr<SystemLog> systemLog;
    std::unique_ptr<UserDefaults> userDefaults;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<NotificationCenter> notificationCenter;
    std::unique_ptr<Locale> locale;

    // What InstallHostServices made over the services above. Dropping it puts back the
    // host services that were installed before it.
    std::shared_ptr<void> installedHostServices;
};
