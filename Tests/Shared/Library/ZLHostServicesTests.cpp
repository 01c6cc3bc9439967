/*
 * Exercises the host services that library code reaches through global pointers such as
 * gDateFormatDelegate and gClipboardDelegate. A test sets something up, through the global itself
 * or through the ZellTest helpers, and then reads the result back through the global. The services
 * are shared between the tests, so the fixture resets them after each one and no test may count on
 * what another has stored.
 */
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Library/FMData.h"
#include "Library/FMObserver.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLClipboardDelegate.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLHostServices.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Support/TestServices.h"

namespace {

class HostServices : public testing::Test {
protected:
    // Called even when an ASSERT has left the test early, so a failed test hands no preferences or
    // clipboard data on to the next.
    void TearDown() override { ZellTest::ResetTestServices(); }
};

class PreferenceWatcher : public FMLibrary::FMObserver<ZLUserPreferenceDelegate, std::string> {
public:
    void ObservableChanged(ZLUserPreferenceDelegate*, std::string key) override { heard.push_back(key); }
    void ObservableDestroyed(ZLUserPreferenceDelegate*) override {}
    std::vector<std::string> heard;
};

}

TEST_F(HostServices, PreferredDateOrderFollowsTheShortFormat)
{
    struct Case {
        const char* format;
        int order;
    };
    // Day, month, year gives 2 and year, month, day gives 1. Everything else here gives 3: month
    // first, but also a day with a month name, a year followed by the day, and no format at all.
    const Case cases[] = {
        {"%d/%m/%Y", 2}, {"%Y-%m-%d", 1}, {"%m/%d/%Y", 3}, {"%d %B", 3}, {"%Y/%d/%m", 3}, {"", 3},
    };
    for (const Case& c : cases) {
        ZellTest::TestDateFormat().SetShortDateFormat(c.format);
        EXPECT_EQ(gDateFormatDelegate->GetPreferredDateOrder(), c.order) << c.format;
    }
}

TEST_F(HostServices, StoredDateOrderWinsUnlessZero)
{
    ZellTest::TestDateFormat().SetShortDateFormat("%Y-%m-%d");
    gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData(2));
    EXPECT_EQ(gDateFormatDelegate->GetPreferredDateOrder(), 2);

    // Passed on unchanged, even when it names no order the formats know.
    gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData(7));
    EXPECT_EQ(gDateFormatDelegate->GetPreferredDateOrder(), 7);

    // Zero written as text and text that is no number both count as no choice, so the order falls
    // back to the 1 of the format set above.
    gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData("0"));
    EXPECT_EQ(gDateFormatDelegate->GetPreferredDateOrder(), 1);
    gUserPreferenceDelegate->SetValue("PreferredDateOrder", FMLibrary::FMData("day first"));
    EXPECT_EQ(gDateFormatDelegate->GetPreferredDateOrder(), 1);
}

TEST_F(HostServices, PreferencesStoreTextAndNotifyTheirOwnName)
{
    EXPECT_FALSE(gUserPreferenceDelegate->GetValue("BackupDirectory").HasValue());

    PreferenceWatcher watcher;
    gUserPreferenceDelegate->AddObserver(&watcher, "BackupDirectory");
    // Changed first, so a watcher told of every key would hear this name too and the list below
    // would not match.
    gUserPreferenceDelegate->SetValue("OnboardingStepsComplete", FMLibrary::FMData("a,b"));
    gUserPreferenceDelegate->SetValue("BackupDirectory", FMLibrary::FMData(12));
    gUserPreferenceDelegate->RemoveObserver(&watcher);

    EXPECT_EQ(watcher.heard, std::vector<std::string>{"BackupDirectory"});
    const FMLibrary::FMData stored = gUserPreferenceDelegate->GetValue("BackupDirectory");
    EXPECT_TRUE(stored.HasValue());
    EXPECT_EQ(stored.GetType(), "string");
    EXPECT_EQ(stored.GetString(), "12");
}

TEST_F(HostServices, ClipboardHoldsEventDataUntilReplaced)
{
    EXPECT_FALSE(gClipboardDelegate->HasEventData());
    EXPECT_EQ(gClipboardDelegate->GetEventData(), "");
    gClipboardDelegate->SetEventData("{\"events\":[]}");
    // Empty data still counts as held: HasEventData tells it from a clipboard that was never set,
    // which GetEventData answers with the same empty text.
    gClipboardDelegate->SetEventData("");
    EXPECT_TRUE(gClipboardDelegate->HasEventData());
    EXPECT_EQ(gClipboardDelegate->GetEventData(), "");
}

TEST_F(HostServices, ApplicationNameVersionAndTimedLog)
{
    ZLStandardApplicationDelegate mac("ZellTimeline2-Mac", "2.4.1", false);
    EXPECT_EQ(mac.GetAppNameAndVersion(), "ZellTimeline2-Mac-2.4.1");
    EXPECT_FALSE(gApplicationDelegate->GetHostName().empty());

    ZLApplicationDelegate::LogWithTime("document opened");
    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    // Must stop the test on failure, since back() on an empty list is undefined.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("[0-9]+: document opened"))) << lines.back();
}

TEST_F(HostServices, InstallingRefusesAnIncompleteSet)
{
    ZLFileSystemDelegate* const installed = gFileSystemDelegate;
    ZLHostServices partial;
    partial.fileSystem = installed;
    // One service out of the set is not enough: the call has to leave the installed pointers as
    // they were, neither replacing some nor setting the others to null.
    EXPECT_FALSE(ZLInstallHostServices(partial));
    EXPECT_EQ(gFileSystemDelegate, installed);
    EXPECT_NE(gUserPreferenceDelegate, nullptr);
}
