#pragma once

#include <functional>
#include <memory>
#include <string>

class AlertPresenter;
class Clock;
class FilePanels;
class Locale;
class MainLoop;
class NotificationCenter;
class Pasteboard;
class PlatformApplication;
class PreviewPanel;
class SystemLog;
class UserDefaults;
class WebView;
class Workspace;
class ZLHttpManager;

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
    // Where the system leaves the program's crash logs; when empty,
    // ${XDG_STATE_HOME:-~/.local/state}/<executable>/DiagnosticReports.
    std::string crashLogFolder;

    std::unique_ptr<Clock> clock;
    // Runs on the clock above.
    std::unique_ptr<MainLoop> mainLoop;
    // Before the services that may write to it.
    std::unique_ptr<SystemLog> systemLog;
    std::unique_ptr<UserDefaults> userDefaults;
    std::unique_ptr<Pasteboard> pasteboard;
    std::unique_ptr<NotificationCenter> notificationCenter;
    std::unique_ptr<Locale> locale;

    // The shell's side of the platform: the running application, its alerts and panels, the
    // desktop, and the views that show the page (one new view per window).
    std::unique_ptr<PlatformApplication> application;
    std::unique_ptr<AlertPresenter> alerts;
    std::unique_ptr<FilePanels> panels;
    std::unique_ptr<Workspace> workspace;
    std::function<std::unique_ptr<WebView>()> makeWebView;
    // The one file preview panel, and the web requests of the shell (the crash report),
    // answered on the main loop.
    std::unique_ptr<PreviewPanel> previewPanel;
    std::unique_ptr<ZLHttpManager> httpManager;

    // What InstallHostServices made over the services above. Dropping it puts back the
    // host services that were installed before it.
    std::shared_ptr<void> installedHostServices;
};
