/*
 * Lays out the preference controls, fills them from the settings in force and writes each change
 * back. The constructor only sets titles and items; the first call of window() makes the window
 * and runs windowDidLoad, which reads the user defaults and the software updater into the
 * controls. From then on data flows the other way, as each action reads its control and stores the
 * value. The delegate, the updater and the single services may be null, and the methods skip the
 * step that needs the missing one.
 */
#include "App/Preferences/ZLMACPreferenceController.h"

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/FileSystem/AppFolders.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/FilePanels.h"
#include "Platform/Shell/SoftwareUpdater.h"
#include "Platform/Shell/Window.h"
#include "Platform/Shell/Workspace.h"
#include "Platform/UserDefaults.h"
#include "Platform/Web/WebView.h"

namespace {

// The layout's items: the skins the page draws, the text sizes the core accepts (80 to 150)
// and the four date orders as the date-format service reads their tags.
void BuildLayout(ZLMACPreferenceController& controller)
{
    // The theme is stored and found again by its title, so "Dark" and "Light" are stored values as
    // well as labels, and renaming one orphans the settings already saved. Text size and date
    // order go by tag.
    controller.defaultThemePopup.items = {{"Dark", 0}, {"Light", 1}};
    // Gives eight items, from "80%" with tag 80 to "150%" with tag 150.
    for (int size = 80; size <= 150; size += 10)
        controller.defaultFontSizePopup.items.push_back({std::to_string(size) + "%", size});
    controller.dateFormatPopup.items = {{"System Default", 0},
                                        {"Year Month Day", 1},
                                        {"Day Month Year", 2},
                                        {"Month Day Year", 3}};
    controller.automaticUpdateCheckbox.title = "Automatically check for updates";
    controller.automaticDownloadCheckbox.title = "Automatically download updates";
    controller.updateNowButton.title = "Check Now";
    controller.browseBackupLocationButton.title = "Show";
    controller.changeBackupLocationButton.title = "Change...";
    controller.backupLocationLabel.stringValue = "Backups:";
    controller.pasteDependencyCheckbox.title = "Pasted events keep their dependencies";
}

}

ZLMACPreferenceController::ZLMACPreferenceController(PlatformServices& services, ZLMACApplicationDelegate* delegate)
    : m_services(services)
    , m_delegate(delegate)
{
    BuildLayout(*this);
}

ZLMACPreferenceController::~ZLMACPreferenceController() = default;

Window& ZLMACPreferenceController::window()
{
    if (!m_window) {
        m_window = std::make_unique<Window>(m_services.application.get());
        m_window->setTitle("Preferences");
    }
    if (!m_windowLoaded) {
        // Set before windowDidLoad runs, so a call of window() from inside it would not load a
        // second time.
        m_windowLoaded = true;
        windowDidLoad();
    }
    return *m_window;
}

void ZLMACPreferenceController::showWindow(void* sender)
{
    window().makeKeyAndOrderFront(sender);
}

void ZLMACPreferenceController::windowDidLoad()
{
    SoftwareUpdater* updater = m_delegate ? m_delegate->softwareUpdater() : nullptr;
    const bool checks = updater && updater->automaticallyChecksForUpdates();
    automaticUpdateCheckbox.on = checks;
    // Automatic downloads depend on automatic checks: with checks off, or without an updater, the
    // box is shown disabled and without its tick, whatever the updater holds for it.
    automaticDownloadCheckbox.enabled = checks;
    automaticDownloadCheckbox.on = checks && updater->automaticallyDownloadsUpdates();

    if (const UserDefaults* defaults = m_services.userDefaults.get()) {
        defaultThemePopup.selectItemWithTitle(defaults->stringForKey("DefaultSkin").value_or(std::string()));
        defaultFontSizePopup.selectItemWithTag(static_cast<int>(defaults->integerForKey("DefaultFontSize")));
        dateFormatPopup.selectItemWithTag(static_cast<int>(defaults->integerForKey("PreferredDateOrder")));
        pasteDependencyCheckbox.on = defaults->boolForKey("PasteIncludesDependencies");
    }
    // Filled even without user defaults, because backupPath has a folder to fall back on.
    backupLocationField.stringValue = backupPath();
}

std::string ZLMACPreferenceController::backupPath() const
{
    // An empty setting counts as none, as for the core's backups: never the working folder.
    if (const UserDefaults* defaults = m_services.userDefaults.get()) {
        const std::optional<std::string> stored = defaults->stringForKey("BackupDirectory");
        if (stored && !stored->empty())
            return *stored;
    }
    // Asking creates the folder when it is missing, so merely opening the window can make it on
    // disk while no path is stored.
    return AppFolders().applicationSupportSubFolderWithName_createIfNeeded("Backup", true);
}

// ---- Actions ----

void ZLMACPreferenceController::defaultThemeChanged(void*)
{
    // Without a selection the item is null and the stored skin stays as it was.
    const PopUpButton::Item* item = defaultThemePopup.selectedItem();
    if (item && m_services.userDefaults)
        m_services.userDefaults->setObject_forKey(DefaultsValue(item->title), "DefaultSkin");
}

void ZLMACPreferenceController::defaultFontSizeChanged(void*)
{
    const PopUpButton::Item* item = defaultFontSizePopup.selectedItem();
    // The tag is the percentage itself: choosing "110%" stores the number 110, which windowDidLoad
    // later uses to select the item.
    if (item && m_services.userDefaults)
        m_services.userDefaults->setObject_forKey(DefaultsValue(std::int64_t(item->tag)), "DefaultFontSize");
}

void ZLMACPreferenceController::dateFormatChanged(void*)
{
    const PopUpButton::Item* item = dateFormatPopup.selectedItem();
    if (!item)
        return;
    if (m_services.userDefaults)
        m_services.userDefaults->setObject_forKey(DefaultsValue(std::int64_t(item->tag)), "PreferredDateOrder");
    // Posted after the order is stored, so an observer that reads the setting gets the new one.
    if (m_services.notificationCenter)
        m_services.notificationCenter->post(DateFormatChangeNotification, this);
}

void ZLMACPreferenceController::pasteDependencyChanged(Button* sender)
{
    // A null sender means the controller's own checkbox, so the action can also be called from
    // code.
    const bool on = (sender ? sender : &pasteDependencyCheckbox)->on;
    if (m_services.userDefaults)
        m_services.userDefaults->setObject_forKey(DefaultsValue(on), "PasteIncludesDependencies");
}

void ZLMACPreferenceController::automaticUpdateCheckboxChanged(Button* sender)
{
    const bool on = (sender ? sender : &automaticUpdateCheckbox)->on;
    SoftwareUpdater* updater = m_delegate ? m_delegate->softwareUpdater() : nullptr;
    if (updater)
        updater->setAutomaticallyChecksForUpdates(on);
    // Only the enabled state follows the tick here; the download box keeps its own tick.
    automaticDownloadCheckbox.enabled = on;
    // Turning the checks on looks for an update at once instead of waiting for the next automatic
    // check. Turning them off starts nothing.
    if (on && updater)
        updater->checkForUpdatesInBackground();
}

void ZLMACPreferenceController::automaticDownloadCheckboxChanged(Button* sender)
{
    const bool on = (sender ? sender : &automaticDownloadCheckbox)->on;
    SoftwareUpdater* updater = m_delegate ? m_delegate->softwareUpdater() : nullptr;
    // Downloads are the updater's setting and are not kept in the user defaults, so without an
    // updater there is nowhere to store the choice.
    if (!updater)
        return;
    updater->setAutomaticallyDownloadsUpdates(on);
    if (on)
        updater->checkForUpdatesInBackground();
}

void ZLMACPreferenceController::backupPathChangeClicked(void*)
{
    FilePanels* panels = m_services.panels.get();
    if (!panels)
        return;
    OpenPanelOptions options;
    options.canChooseFiles = false;
    options.canChooseDirectories = true;
    options.allowsMultipleSelection = false;
    // The panel starts at the folder in force, which may be the default one that backupPath has
    // just made.
    options.directory = backupPath();
    const std::optional<std::vector<std::string>> chosen = panels->runOpenPanel(options);
    // A cancelled panel gives no value. An empty list is treated the same, so front() below has an
    // element to return.
    if (!chosen || chosen->empty())
        return;
    const std::string& path = chosen->front();
    // Access to the folder is saved before its path becomes the setting.
    if (m_delegate)
        m_delegate->saveAccessToFileAtUrl(path);
    if (m_services.userDefaults)
        m_services.userDefaults->setObject_forKey(DefaultsValue(path), "BackupDirectory");
    // Loading the window is the other place that fills this field, so the new path must be shown
    // from here.
    backupLocationField.stringValue = path;
}

void ZLMACPreferenceController::backupPathOpenClicked(void*)
{
    const std::string path = backupPath();
    if (path.empty() || !m_services.workspace)
        return;
    // The closing slash marks the path as a folder in the URL: "/home/a/Backup" becomes
    // "/home/a/Backup/", and a path that already ends in one is left alone.
    m_services.workspace->openURL(FileURLForPath(path.ends_with("/") ? path : path + "/"));
}
