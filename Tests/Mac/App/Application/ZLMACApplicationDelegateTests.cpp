/*
 * Runs the application headless and checks what its delegate does at launch, at quitting and for
 * the menu commands that reach it. The launch tests start applications themselves on one shared
 * home folder, because what matters there is how one run treats the folders left by another. The
 * remaining tests use an application made before each test, drive it through the delegate or the
 * menu actions, and read the results back from in-memory defaults, a workspace that records what
 * was opened, and recorded alerts.
 */
#include <filesystem>
#include <fstream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocumentController.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingWorkspace.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/Window.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using ZellTest::DocumentTest;
using Names = std::vector<std::string>;

// Launches are the subject here: each test makes its applications itself.
class LaunchTest : public DocumentTest {
protected:
    std::string Home() const { return PathFor("home"); }
    std::string Cache() const { return PathFor("home/.cache/zelltimeline"); }

    void MakeStaleWorkingFolders()
    {
        // Three of the files lie in folders a launch is expected to clear. The one under
        // Thumbnails is the control that must survive.
        for (const char* name : {"OpenDocuments/1234/timeline.json", "Downloads/p.png", "TempSaving/t.zellzip",
                                 "Thumbnails/keep.png"}) {
            fs::create_directories(fs::path(Cache() + "/" + name).parent_path());
            std::ofstream(Cache() + "/" + name) << "left";
        }
    }

    bool StaleFoldersLeft() const
    {
        // True as soon as one of the three folders remains. A false answer therefore proves that
        // all are gone, while a true one proves only that at least one was kept.
        return fs::exists(Cache() + "/OpenDocuments") || fs::exists(Cache() + "/Downloads")
               || fs::exists(Cache() + "/TempSaving");
    }

    std::unique_ptr<TestApp> Launch()
    {
        // Each launch gets the same home, so applications that live at the same time meet in one
        // cache folder.
        auto app = std::make_unique<TestApp>(PathFor("Resources"), Home());
        app->setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        return app;
    }
};

TEST_F(LaunchTest, ALaunchClearsTheLastRunsWorkingFoldersAndRegistersTheDefaults)
{
    MakeStaleWorkingFolders();
    std::unique_ptr<TestApp> app = Launch();
    EXPECT_TRUE(app->delegate().clearedWorkingFoldersAtLaunch());
    EXPECT_FALSE(StaleFoldersLeft());
    EXPECT_TRUE(fs::exists(Cache() + "/Thumbnails/keep.png"));

    MemoryUserDefaults& defaults = app->defaults();
    EXPECT_EQ(defaults.stringForKey("DefaultSkin"), "Dark");
    // The value is compared with its type, so the number has to be given as a 64-bit integer to
    // match.
    EXPECT_EQ(defaults.objectForKey("DefaultFontSize"), DefaultsValue(std::int64_t(100)));
    EXPECT_EQ(defaults.objectForKey("PasteIncludesDependencies"), DefaultsValue(true));
    // Registered only: none of them is stored.
    for (const char* key : {"DefaultSkin", "DefaultFontSize", "PasteIncludesDependencies"})
        EXPECT_EQ(defaults.storedValues().count(key), 0u) << key;
    EXPECT_EQ(defaults.objectForKey("WebKitDeveloperExtras"), DefaultsValue(false));
}

TEST_F(LaunchTest, ASecondRunningInstanceLeavesTheWorkingFoldersAlone)
{
    {
        // The first application starts before the leftovers are made. Its own launch would
        // otherwise clear them and leave the second nothing to spare.
        std::unique_ptr<TestApp> first = Launch();
        MakeStaleWorkingFolders();
        std::unique_ptr<TestApp> second = Launch();
        EXPECT_FALSE(second->delegate().clearedWorkingFoldersAtLaunch());
        EXPECT_TRUE(StaleFoldersLeft());
        // The first goes; the second still runs, so a third keeps out as well.
        first.reset();
        std::unique_ptr<TestApp> third = Launch();
        EXPECT_FALSE(third->delegate().clearedWorkingFoldersAtLaunch());
        EXPECT_TRUE(StaleFoldersLeft());
    }
    // The inner block has ended, so the second and third applications are destroyed and this
    // launch is the only one running.
    std::unique_ptr<TestApp> alone = Launch();
    EXPECT_TRUE(alone->delegate().clearedWorkingFoldersAtLaunch());
    EXPECT_FALSE(StaleFoldersLeft());
}

class ZLMACApplicationDelegateTest : public AppTest {};

TEST_F(ZLMACApplicationDelegateTest, TheApplicationMenuOffersTheUpdateCheck)
{
    std::shared_ptr<MenuItem> application = app->application().mainMenu().itemWithTitle("Zell Timeline 2");
    ASSERT_TRUE(application && application->submenu);
    const Menu& menu = *application->submenu;
    ASSERT_GE(menu.numberOfItems(), 3u);
    EXPECT_EQ(menu.itemAtIndex(0)->title, "About Zell Timeline 2");
    EXPECT_EQ(menu.itemAtIndex(1)->title, "Check For Updates...");
    EXPECT_EQ(menu.itemAtIndex(1)->action, "checkForUpdates:");
    // Without a target the action is left to whoever answers it, which the last line tries by
    // sending it with no target either.
    EXPECT_EQ(menu.itemAtIndex(1)->target, nullptr);
    EXPECT_TRUE(menu.itemAtIndex(2)->isSeparatorItem);
    EXPECT_TRUE(app->application().sendAction_to_from("checkForUpdates:", nullptr, nullptr));
}

TEST_F(ZLMACApplicationDelegateTest, QuittingClosesEveryWindowAfterCleaningUp)
{
    // The test holds both windows by shared pointers, so they can still be asked about their state
    // after the controller has let go of them.
    std::shared_ptr<ZLMACDocument> first = app->openWindow(WriteTimeline("A.zellzip", {"Survey"}));
    std::shared_ptr<ZLMACDocument> welcome = app->newWindow();
    ASSERT_TRUE(first && welcome);
    EXPECT_TRUE(app->delegate().applicationShouldOpenUntitledFile(nullptr));
    EXPECT_EQ(app->delegate().applicationShouldTerminate(nullptr),
              ApplicationDelegate::TerminateReply::TerminateNow);
    EXPECT_TRUE(app->quit());
    EXPECT_TRUE(app->application().isTerminated());
    EXPECT_TRUE(first->isCleanedUp() && welcome->isCleanedUp());
    EXPECT_TRUE(first->isClosed() && welcome->isClosed());
    EXPECT_TRUE(app->controller().documents().empty());
}

TEST_F(ZLMACApplicationDelegateTest, BookmarksCoverTheChosenFolderAndWhatLiesBelowIt)
{
    ZLMACApplicationDelegate& delegate = app->delegate();
    EXPECT_TRUE(delegate.saveAccessToFileAtUrl("/projects/harbour"));
    const std::string path = "/projects/harbour";
    EXPECT_EQ(delegate.sandboxBookmarkForDirectoryPath(path), DefaultsBytes(path.begin(), path.end()));
    EXPECT_TRUE(app->defaults().objectForKey("SandboxBookmark:/projects/harbour"));

    // The file lies two levels below the bookmarked folder, and the answer is the folder that
    // holds the bookmark, not the file's own parent.
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath("/projects/harbour/plans/Plan.zellzip"), "/projects/harbour");
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath("/projects/harbour"), "/projects/harbour");
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath("/projects/other/Plan.zellzip"), std::nullopt);
    // The application's own folders answer for what lies below them, though the test stores no
    // bookmark for either.
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath(app->appSupportFolder() + "/Backup/x.zellzip"),
              app->appSupportFolder());
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath(app->cacheFolder() + "/Downloads/p.png"), app->cacheFolder());

    // The root is never tested, even with a bookmark of its own.
    delegate.setSandboxBookmark_forDirectoryPath(DefaultsBytes{'/'}, "/");
    EXPECT_EQ(delegate.sandboxDirectoryForFilePath("/elsewhere/Plan.zellzip"), std::nullopt);

    delegate.setSandboxBookmark_forDirectoryPath(std::nullopt, path);
    EXPECT_FALSE(delegate.sandboxBookmarkForDirectoryPath(path));
    EXPECT_EQ(delegate.requestAccessToFileAtPath("/a/b"), "/a/b");
    EXPECT_TRUE(delegate.stopAccessToFileAtPath("/a/b"));
}

// A text field that takes copy when it holds a selection.
class Field : public Responder {
public:
    bool hasSelection = true;
    bool validatesUserInterfaceItems = false;
    int copies = 0;

    bool respondsToSelector(const std::string& action) const override { return action == "copy:"; }
    bool performSelector_withObject(const std::string& action, void*) override
    {
        if (action != "copy:")
            return false;
        ++copies;
        return true;
    }
    // The answer is a plain yes or no and never empty, so an empty selection counts as a refusal
    // and not as having no opinion.
    std::optional<bool> validateMenuItem(MenuItem& item) override { return item.action == "copy:" && hasSelection; }
    // Empty unless the switch is on, which stands for a responder that leaves this validation
    // unanswered.
    std::optional<bool> validateUserInterfaceItem(ValidatedUserInterfaceItem&) override
    {
        return validatesUserInterfaceItems ? std::optional<bool>(true) : std::nullopt;
    }
};

TEST_F(ZLMACApplicationDelegateTest, AnEditCommandWithoutAWindowGoesToWhatWouldTakeItWhenItValidates)
{
    std::shared_ptr<ZLMACDocument> window = app->newWindow();
    ASSERT_TRUE(window && window->mainWindow()->isKeyWindow());
    Field field;
    field.setNextResponder(window->mainWindow());
    window->mainWindow()->makeFirstResponder(&field);

    app->delegate().copyBypass(nullptr);
    EXPECT_EQ(field.copies, 1);
    // With no selection the menu-item validation refuses and the general one gives no answer, so
    // the count stays at 1.
    field.hasSelection = false;
    app->delegate().copyBypass(nullptr);
    EXPECT_EQ(field.copies, 1);
    // A NO from the menu-item validation leaves the decision to the general one.
    field.validatesUserInterfaceItems = true;
    app->delegate().copyBypass(nullptr);
    EXPECT_EQ(field.copies, 2);
    // Nobody takes paste: nothing happens.
    app->delegate().pasteBypass(nullptr);
    EXPECT_FALSE(app->delegate().validateResponder_forAction(nullptr, "copy:"));
    EXPECT_FALSE(app->delegate().validateResponder_forAction(&field, "paste:"));
    // The field is a local declared after the window and is destroyed before it, so the window
    // must stop pointing to it first.
    window->mainWindow()->makeFirstResponder(nullptr);
}

TEST_F(ZLMACApplicationDelegateTest, TheSupportCommandOpensTheHelpSiteOnlyWhenOneIsSet)
{
    ZLMACApplicationDelegate& delegate = app->delegate();
    // The command is taken by a handler even though no address is set, and the check below covers
    // this call as well: nothing was opened.
    EXPECT_TRUE(app->application().sendAction_to_from("openSupportSite:", nullptr, nullptr));
    // No address of our own, and nothing that is not a web address.
    app->defaults().setObject_forKey(DefaultsValue(std::string("file:///bin/sh")),
                                     ZLMACApplicationDelegate::HelpSiteAddressKey);
    delegate.openSupportSite(nullptr);
    EXPECT_TRUE(app->workspace().opened().empty());

    app->defaults().setObject_forKey(DefaultsValue(std::string("https://help.example.org/")),
                                     ZLMACApplicationDelegate::HelpSiteAddressKey);
    delegate.openSupportSite(nullptr);
    EXPECT_EQ(app->workspace().opened(), Names{"https://help.example.org/collection/1-desktop"});
}

TEST_F(ZLMACApplicationDelegateTest, TheManualIsCopiedAfreshAndOpenedOrTheAlertNamesTheSupportPage)
{
    ZLMACApplicationDelegate& delegate = app->delegate();
    const std::string copy = app->appSupportFolder() + "/Manual/Zell Timeline 2 User Manual.pdf";
    const std::string failure = "Could not open user manual. Please access the User Manual at ";

    // The program ships no manual.
    app->defaults().setObject_forKey(DefaultsValue(std::string("https://www.example.org")),
                                     ZLMACApplicationDelegate::SupportSiteAddressKey);
    // No manual lies in the resources yet, so the command ends in the alert. The support address
    // was set without a trailing slash, and the expected text has one added before its path.
    EXPECT_TRUE(app->application().sendAction_to_from("openUserManual:", nullptr, nullptr));
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText, "Error");
    EXPECT_EQ(app->alerts().shown()[0].informativeText, failure + "https://www.example.org/support/");
    EXPECT_EQ(app->alerts().shown()[0].buttons, Names{"OK"});
    EXPECT_TRUE(app->workspace().opened().empty());

    // Two different texts in turn show that an existing copy is overwritten rather than opened
    // again as it is.
    for (const char* text : {"first edition", "second edition"}) {
        std::ofstream(PathFor("Resources/Zell Timeline 2 User Manual.pdf")) << text;
        delegate.openUserManual(nullptr);
        std::ifstream in(copy);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), text);
    }
    // The copy is what gets opened, not the file among the resources, and the alert count still
    // stands at the one from the missing manual.
    EXPECT_EQ(app->workspace().opened(), (Names{copy, copy}));
    EXPECT_EQ(app->alerts().shown().size(), 1u);
}

}
