/*
 * Checks the application's name, version and host name, and that log text reaches the system log
 * unchanged.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "App/HostServices/ZLBRGApplicationDelegate.h"
#include "Platform/Headless/RecordingSystemLog.h"

namespace {

TEST(ZLBRGApplicationDelegateTest, NamesTheApplicationAndLogsTextAsItIs)
{
    RecordingSystemLog log;
    ZLBRGApplicationDelegate application(log);
    EXPECT_EQ(application.GetAppName(), "ZellTimeline2-Mac");
    EXPECT_FALSE(application.GetVersion().empty());
    EXPECT_EQ(application.GetAppNameAndVersion(), "ZellTimeline2-Mac-" + application.GetVersion());

    char host[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated.
    ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
    EXPECT_EQ(application.GetHostName(), host);

    // Would be altered if used as a printf format.
    application.Log("%d %s %n 100%");
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"%d %s %n 100%"}));
}

}
