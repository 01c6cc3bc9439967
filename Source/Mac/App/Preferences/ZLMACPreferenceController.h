#pragma once

#include <memory>
#include <string>

#include "Platform/Shell/Controls.h"

class Window;
class ZLMACApplicationDelegate;
struct PlatformServices;

// The preferences window: the defaults new timelines start with (skin, text size), the date
// order, whether pasted events bring their dependencies, the backup folder and the updater's
// choices. Every control writes its setting at once; there is no confirm or cancel step. The
// delegate makes one on first use and shows the same window every time after. Main thread only.
class ZLMACPreferenceController {
public:
    static constexpr const char* DateFormatChangeNotification = "ZLDateFormatChangeNotification";

    // The window layout "ZLPreferenceWindow"; not loaded yet.
    ZLMACPreferenceController(PlatformServices& services, ZLMACApplicationDelegate* delegate);
    ~ZLMACPreferenceController();
    ZLMACPreferenceController(const ZLMACPreferenceController&) = delete;
    ZLMACPreferenceController& operator=(const ZLMACPreferenceController&) = delete;

    std::string windowNibName() const { return "ZLPreferenceWindow"; }
    Window& window();
    bool isWindowLoaded() const { return m_windowLoaded; }
    // Loads the window the first time (which fills the controls once) and brings it to front.
    void showWindow(void* sender);
    void windowDidLoad();

    // The backup folder in force: "BackupDirectory" when it holds a path, else the
    // Application Support sub-folder "Backup" (made when missing), as the core's backups use.
    std::string backupPath() const;

    // ---- Actions, each sent by its control ----
    void defaultThemeChanged(void* sender);
    void defaultFontSizeChanged(void* sender);
    // Stores the order and tells every open window to show its dates anew.
    void dateFormatChanged(void* sender);
    void pasteDependencyChanged(Button* sender);
    void automaticUpdateCheckboxChanged(Button* sender);
    void automaticDownloadCheckboxChanged(Button* sender);
    void backupPathChangeClicked(void* sender);
    void backupPathOpenClicked(void* sender);

    // ---- The window's controls ----
    Control automaticUpdateBox;
    Button automaticUpdateCheckbox;
    Button automaticDownloadCheckbox;
    Button updateNowButton;
    Button browseBackupLocationButton;
    Button changeBackupLocationButton;
    TextField backupLocationLabel;
    TextField backupLocationField;
    PopUpButton defaultThemePopup;
    PopUpButton defaultFontSizePopup;
    PopUpButton dateFormatPopup;
    Button pasteDependencyCheckbox;

private:
    PlatformServices& m_services;
    ZLMACApplicationDelegate* m_delegate;
    std::unique_ptr<Window> m_window;
    bool m_windowLoaded = false;
};
