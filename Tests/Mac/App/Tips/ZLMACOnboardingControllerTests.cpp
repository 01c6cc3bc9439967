/*
 * Drives the delegate's tips commands and checks which viewer address the page loads, which title
 * the window gets and when nothing loads. The fixture writes numbered pictures into a sequence's
 * folder, the command puts the folder name and picture count into the viewer's query, and the fake
 * page records the load.
 */
#include <filesystem>
#include <fstream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Tips/ZLMACOnboardingController.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Shell/Window.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

class ZLMACOnboardingControllerTest : public AppTest {
protected:
    void Pictures(const std::string& sequence, int count)
    {
        const std::string folder = PathFor("Resources/walkthrough-dist/" + sequence);
        fs::create_directories(folder);
        // Numbering starts at 1, so a count of 2 writes 1.png and 2.png. Each temporary stream
        // closes at the end of its statement, so the files are complete before a command counts
        // them.
        for (int i = 1; i <= count; ++i)
            std::ofstream(folder + "/" + std::to_string(i) + ".png") << "png";
        // This file must stay out of the page count: with two pictures the first test expects
        // pages=2, not 3.
        std::ofstream(folder + "/notes.txt") << "not a picture";
    }

    std::string Viewer() { return "file://" + PathFor("Resources/walkthrough-dist/Teardown.html"); }
};

TEST_F(ZLMACOnboardingControllerTest, TheFirstCommandShowsItsSequenceAndLaterOnesReuseTheWindow)
{
    Pictures("GettingStarted", 2);
    EXPECT_FALSE(app->delegate().onboardingController());
    ASSERT_TRUE(app->delegate().performSelector_withObject("showGettingStartedTips:", nullptr));
    ZLMACOnboardingController* tips = app->delegate().onboardingController();
    ASSERT_TRUE(tips);
    EXPECT_EQ(app->tipsPage().loads(), Names{Viewer() + "?folder=GettingStarted&pages=2"});
    EXPECT_EQ(tips->window().title(), "Getting Started Tips");
    EXPECT_TRUE(tips->window().isVisible());

    // A sequence without pictures still loads the viewer.
    app->delegate().showSyncingTips(nullptr);
    EXPECT_EQ(app->delegate().onboardingController(), tips);
    EXPECT_EQ(app->tipsPage().loads().back(), Viewer() + "?folder=Syncing&pages=0");
    EXPECT_EQ(tips->window().title(), "Syncing Tips");
}

TEST_F(ZLMACOnboardingControllerTest, NothingLoadsBeforeTheWindowOrWithoutASequence)
{
    ZLMACOnboardingController tips(app->services());
    EXPECT_EQ(tips.windowTitle(), "Tips");
    // Asking for a sequence while the window is not loaded must not load it as a side effect, so
    // there is no web view yet either.
    tips.showOnboardingSequence_windowTitle("NavigatingTips", "Navigating Tips");
    EXPECT_FALSE(tips.isWindowLoaded());
    EXPECT_FALSE(tips.webView());

    ZLMACOnboardingController empty(app->services());
    empty.showWindow(nullptr);
    EXPECT_TRUE(dynamic_cast<FakePage&>(*empty.webView()).loads().empty());
}

}
