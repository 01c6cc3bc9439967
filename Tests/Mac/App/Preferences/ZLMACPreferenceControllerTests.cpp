/*
 * Drives the preference window through its controls and checks what reaches the stored defaults,
 * the updater and the open document windows. A test sets a control and then calls its action
 * itself, since these are separate steps here: the first changes only what the window shows, the
 * second stores it. Panels are scripted, so their answer must be queued before the action that
 * opens one. Settings that the window should show on opening are put in place before Show is
 * called.
 */
#include <filesystem>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Preferences/ZLMACPreferenceController.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingWorkspace.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Shell/SoftwareUpdater.h"
#include "Platform/Shell/Window.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;

class ZLMACPreferenceControllerTest : public AppTest {
protected:
    // The panel is shown first so that there is a controller to dereference. The reference stays
    // good for later calls because the delegate keeps one controller.
    ZLMACPreferenceController& Show()
    {
        app->delegate().showPreferencePanel(nullptr);
        return *app->delegate().preferenceController();
    }
};

TEST_F(ZLMACPreferenceControllerTest, AFreshAccountShowsTheRegisteredDefaultsAndMakesTheBackupFolder)
{
    const std::string backup = app->appSupportFolder() + "/Backup";
    // Checked before the window opens, so that finding the folder afterwards proves that opening
    // the window made it and not the launch.
    ASSERT_FALSE(fs::exists(backup));
    ZLMACPreferenceController& preferences = Show();
    EXPECT_TRUE(preferences.window().isVisible());
    EXPECT_EQ(preferences.defaultThemePopup.selectedItem()->title, "Dark");
    EXPECT_EQ(preferences.defaultFontSizePopup.selectedItem()->tag, 100);
    EXPECT_EQ(preferences.dateFormatPopup.selectedItem()->tag, 0);
    EXPECT_TRUE(preferences.pasteDependencyCheckbox.on);
    EXPECT_EQ(preferences.backupLocationField.stringValue, backup);
    EXPECT_TRUE(fs::is_directory(backup));
    // The same window every time.
    app->delegate().showPreferencePanel(nullptr);
    EXPECT_EQ(app->delegate().preferenceController(), &preferences);
}

TEST_F(ZLMACPreferenceControllerTest, EachControlStoresItsSettingAtOnce)
{
    ZLMACPreferenceController& preferences = Show();
    preferences.defaultThemePopup.selectItemWithTitle("Light");
    preferences.defaultThemeChanged(nullptr);
    // Sizes and date orders are chosen by tag, and the tag itself is what gets stored: 130 here
    // reads back as the integer 130. The theme is stored by its title.
    preferences.defaultFontSizePopup.selectItemWithTag(130);
    preferences.defaultFontSizeChanged(nullptr);
    // The box starts out on, as the first test shows, so turning it off is a real change.
    preferences.pasteDependencyCheckbox.on = false;
    preferences.pasteDependencyChanged(&preferences.pasteDependencyCheckbox);
    EXPECT_EQ(app->defaults().stringForKey("DefaultSkin"), "Light");
    EXPECT_EQ(app->defaults().integerForKey("DefaultFontSize"), 130);
    EXPECT_FALSE(app->defaults().boolForKey("PasteIncludesDependencies"));
}

TEST_F(ZLMACPreferenceControllerTest, ADateOrderIsStoredAndEveryOpenWindowShowsItsDatesAnew)
{
    std::vector<std::shared_ptr<ZLMACDocument>> windows;
    for (const char* name : {"One.zellzip", "Two.zellzip"}) {
        windows.push_back(app->openWindow(WriteTimeline(name, {"Survey"})));
        ASSERT_TRUE(windows.back());
        // A page must be ready before statements can be expected of it, and those from loading are
        // cleared so that whatever is found later comes from the date change.
        app->makePageReady(*windows.back());
        Page(windows.back()).clearStatements();
    }
    int notices = 0;
    app->notifications().addObserver(ZLMACPreferenceController::DateFormatChangeNotification,
                                     [&](const std::string&, const void*) { ++notices; });
    ZLMACPreferenceController& preferences = Show();
    preferences.dateFormatPopup.selectItemWithTag(2);
    preferences.dateFormatChanged(nullptr);
    EXPECT_EQ(app->defaults().integerForKey("PreferredDateOrder"), 2);
    // Two windows are open, yet the notice is posted once; both react to that single notice.
    EXPECT_EQ(notices, 1);
    for (const auto& window : windows)
        EXPECT_FALSE(Page(window).statements().empty());
}

TEST_F(ZLMACPreferenceControllerTest, TheBackupFolderIsTheStoredOneOrChosenInAPanel)
{
    // A stored path without text counts as no choice, and the Backup folder in the support folder
    // is used in its place.
    app->defaults().setObject_forKey(DefaultsValue(std::string()), "BackupDirectory");
    ZLMACPreferenceController& preferences = Show();
    EXPECT_EQ(preferences.backupPath(), app->appSupportFolder() + "/Backup");

    // A cancelled panel must leave the stored value alone: the fallback folder it started in is
    // not written back as if it had been chosen.
    app->panels().cancel();
    preferences.backupPathChangeClicked(nullptr);
    EXPECT_EQ(app->panels().shown().back().open.directory, app->appSupportFolder() + "/Backup");
    EXPECT_TRUE(app->panels().shown().back().open.canChooseDirectories);
    EXPECT_FALSE(app->panels().shown().back().open.canChooseFiles);
    EXPECT_EQ(app->defaults().stringForKey("BackupDirectory"), "");

    const std::string chosen = PathFor("Backups");
    app->panels().answerOpen({chosen});
    preferences.backupPathChangeClicked(nullptr);
    EXPECT_EQ(app->defaults().stringForKey("BackupDirectory"), chosen);
    EXPECT_EQ(preferences.backupLocationField.stringValue, chosen);
    EXPECT_EQ(preferences.backupPath(), chosen);
    // Choosing a folder also stores a bookmark for it, under a key built from the prefix and the
    // path, so a change to either must keep the two in step.
    EXPECT_TRUE(app->defaults().objectForKey("SandboxBookmark:" + chosen));

    preferences.backupPathOpenClicked(nullptr);
    ASSERT_FALSE(app->workspace().opened().empty());
    // The folder is opened as a file URL, with a slash at its end.
    EXPECT_EQ(app->workspace().opened().back(), "file://" + chosen + "/");
}

TEST_F(ZLMACPreferenceControllerTest, TheDownloadBoxFollowsTheCheckBox)
{
    SoftwareUpdater& updater = *app->delegate().softwareUpdater();
    updater.setAutomaticallyChecksForUpdates(false);
    // Downloads are on while checks are off, so the box below has to show something other than the
    // stored setting: it is off and disabled as long as checks are off.
    updater.setAutomaticallyDownloadsUpdates(true);
    ZLMACPreferenceController& preferences = Show();
    EXPECT_FALSE(preferences.automaticUpdateCheckbox.on);
    EXPECT_FALSE(preferences.automaticDownloadCheckbox.enabled);
    EXPECT_FALSE(preferences.automaticDownloadCheckbox.on);

    // Later counts are compared with this one, so checks made during the launch do not matter.
    // Turning the box on adds exactly one, and turning it off adds none.
    const int checks = updater.backgroundCheckCount();
    preferences.automaticUpdateCheckbox.on = true;
    preferences.automaticUpdateCheckboxChanged(&preferences.automaticUpdateCheckbox);
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_TRUE(preferences.automaticDownloadCheckbox.enabled);
    EXPECT_EQ(updater.backgroundCheckCount(), checks + 1);

    preferences.automaticUpdateCheckbox.on = false;
    preferences.automaticUpdateCheckboxChanged(&preferences.automaticUpdateCheckbox);
    EXPECT_FALSE(preferences.automaticDownloadCheckbox.enabled);
    // Only the box is disabled; the stored download choice survives, ready for when checks are
    // turned on again.
    EXPECT_TRUE(updater.automaticallyDownloadsUpdates());
    EXPECT_EQ(updater.backgroundCheckCount(), checks + 1);
}

}
