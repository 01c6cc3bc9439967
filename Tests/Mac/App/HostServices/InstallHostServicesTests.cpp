/*
 * Checks that InstallHostServices puts a full set of services behind the global delegate pointers
 * and that the set is withdrawn when its platform is destroyed. Sets can lie on top of each other,
 * and the test services that were there at the start must return once the last set is gone. An
 * incomplete platform must leave the globals as they were.
 */
#include <gtest/gtest.h>

#include <memory>

#include "App/HostServices/InstallHostServices.h"
#include "Library/FMData.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/MemoryPasteboard.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Locale.h"
#include "Platform/PlatformServices.h"
#include "Support/TestServices.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

TEST(InstallHostServicesTest, InstallsOverThePlatformAndPutsBackWhatWasThereBefore)
{
    // Kept for the comparison at the end; both pointers belong to the test services.
    ZLFileSystemDelegate* const testFileSystem = gFileSystemDelegate;
    ZLApplicationDelegate* const testApplication = gApplicationDelegate;
    const std::string folder = ZellTest::MakeTestFolder("InstallHostServices");

    // Held by pointer so that the test can choose when each platform, and the services installed
    // over it, goes away.
    auto first = std::make_unique<HeadlessPlatform>();
    first->services().resourcesFolder = folder + "/Resources";
    first->services().appSupportFolder = folder + "/Data";
    first->services().cacheFolder = folder + "/Cache";
    ASSERT_TRUE(InstallHostServices(first->services()));
    ZLFileSystemDelegate* const firstFileSystem = gFileSystemDelegate;
    EXPECT_NE(firstFileSystem, testFileSystem);
    EXPECT_EQ(gFileSystemDelegate->GetBundlePath(), folder + "/Resources");
    EXPECT_EQ(gFileSystemDelegate->GetAppSupportDirectory(), folder + "/Data");
    EXPECT_EQ(gApplicationDelegate->GetAppName(), "ZellTimeline2-Mac");

    // Every service works over the platform's own.
    gApplicationDelegate->Log("line");
    EXPECT_EQ(first->log().lines(), (std::vector<std::string>{"line"}));
    gClipboardDelegate->SetEventData("[]");
    EXPECT_EQ(first->pasteboard().changeCount(), 1);
    // The value passes through the preference service into the platform's defaults, where it is
    // found as text under the same key.
    gUserPreferenceDelegate->SetValue("DefaultSkin", FMLibrary::FMData("Light"));
    EXPECT_EQ(first->defaults().stringForKey("DefaultSkin"), "Light");
    EXPECT_EQ(gDateFormatDelegate->GetShortDateFormat(), "%m/%d/%Y");
    ASSERT_NE(gXCallbackUrlDelegate, nullptr);
    EXPECT_EQ(gXCallbackUrlDelegate->GetCallbackUrlPrefix(), "zell://x-callback-url/");

    // A second set over the first; dropping the first keeps the second in use.
    auto second = std::make_unique<HeadlessPlatform>();
    ASSERT_TRUE(InstallHostServices(second->services()));
    ZLFileSystemDelegate* const secondFileSystem = gFileSystemDelegate;
    // Dropped out of order: the first set is no longer in use, so removing it must not touch the
    // globals.
    first.reset();
    EXPECT_EQ(gFileSystemDelegate, secondFileSystem);

    // The second set was installed over the first, which no longer exists. Putting back the
    // pointers it found would leave them dangling, so the test services must return instead.
    second.reset();
    EXPECT_EQ(gFileSystemDelegate, testFileSystem);
    EXPECT_EQ(gApplicationDelegate, testApplication);
    EXPECT_EQ(gXCallbackUrlDelegate, nullptr);
}

TEST(InstallHostServicesTest, RefusesAPlatformWithoutAllItsServices)
{
    ZLFileSystemDelegate* const before = gFileSystemDelegate;
    HeadlessPlatform platform;
    // One missing service is enough for a refusal, and the unchanged pointer shows that the file
    // service was not swapped in before the check failed.
    platform.services().locale.reset();
    EXPECT_FALSE(InstallHostServices(platform.services()));
    EXPECT_EQ(gFileSystemDelegate, before);
}

}
