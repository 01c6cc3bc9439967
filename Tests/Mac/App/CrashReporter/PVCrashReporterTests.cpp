/*
 * Checks the path of a crash report from a log on disk to the user's answer: whether a check
 * offers a report, what the report holds, how it is posted and what is stored afterwards. A check
 * compares the logs' modification times with the time stored in the defaults, and the first check
 * only stores that time, so a test that wants a report checks once, writes a newer log and checks
 * again. Time comes from a clock the tests move themselves, and requests wait in memory until a
 * test delivers the answer.
 */
#include <chrono>
#include <filesystem>
#include <fstream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/CrashReporter/CrashReportCheck.h"
#include "App/CrashReporter/PVCrashReporter.h"
#include "Library/ZLHttpManagerMemory.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Clock.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/PlatformServices.h"
#include "Support/FileModes.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;

const char* const kEndpoint = "https://reports.example.org/crash";

class PVCrashReporterTest : public AppTest {
protected:
    // A crash log of the program, written the given seconds after the clock's time.
    std::string WriteCrashLog(const std::string& relative, const std::string& text, int secondsLater)
    {
        const fs::path path = fs::path(app->crashLogFolder()) / relative;
        fs::create_directories(path.parent_path());
        // The stream closes at the end of this statement. A write after the time is set below
        // would replace it with the real time of day.
        std::ofstream(path, std::ios::binary) << text;
        const auto when = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            app->clock().now().time_since_epoch() + std::chrono::seconds(secondsLater)));
        fs::last_write_time(path, std::chrono::file_clock::from_sys(when));
        return path.string();
    }

    // Gives 0 while no time is stored, which tests below use as the sign that no check took place.
    double LastReport() { return app->defaults().doubleForKey(PVCrashReporter::LastCrashReportDateKey); }

    // A report offered: the first check stores the time, a newer log follows.
    std::shared_ptr<PVCrashReporter> Offered()
    {
        EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));
        WriteCrashLog("zelltimeline_2026.crash", "Header\n\n**********\n\nThread 0 crashed", 600);
        return CheckForCrashReport(app->services(), kEndpoint);
    }
};

TEST_F(PVCrashReporterTest, TheFirstLaunchOnlyStoresTheTimeAsAFloat)
{
    WriteCrashLog("zelltimeline_old.crash", "old", 600);
    EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));
    const std::optional<DefaultsValue> stored = app->defaults().objectForKey(PVCrashReporter::LastCrashReportDateKey);
    ASSERT_TRUE(stored && std::holds_alternative<float>(*stored));
    // The time is stored as a float, which has 24 significant bits. Between 2^30 and 2^31 seconds
    // (the years 2004 to 2038) neighbouring floats lie 128 apart, so the stored time can be off by
    // up to 64. The log times in these tests differ from it by at least 300 seconds and stay clear
    // of that.
    EXPECT_NEAR(LastReport(), app->clock().secondsSince1970(), 128);
}

TEST_F(PVCrashReporterTest, OnlyAStrictlyNewerLogOfTheProgramIsReportedAfterTheLastSeparator)
{
    EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));
    // Each of these four logs fails one condition alone: the place, the name, the extension or the
    // age.
    WriteCrashLog("sub/zelltimeline_x.crash", "in a sub-folder", 6000);
    WriteCrashLog("othertool_x.crash", "another program", 6000);
    WriteCrashLog("zelltimeline_x.txt", "not a crash log", 6000);
    WriteCrashLog("zelltimeline_early.crash", "before the last report", -600);
    EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));

    WriteCrashLog("zelltimeline_a.crash", "First part\n\n**********\n\nMiddle part\n\n**********\n\nThe last part", 600);
    WriteCrashLog("zelltimeline_b.crash", "older", 300);
    std::shared_ptr<PVCrashReporter> reporter = CheckForCrashReport(app->services(), kEndpoint);
    ASSERT_TRUE(reporter);
    EXPECT_TRUE(reporter->window().isVisible());
    const std::string report = reporter->reportText();
    EXPECT_TRUE(report.starts_with("Hardware Overview:")) << report;
    EXPECT_NE(report.find("\nCrash report sent by version: "), std::string::npos);
    // Only what follows the last row of asterisks is taken, so the text between the two separators
    // must not appear.
    EXPECT_NE(report.find("\n\nThe last part\n\n----------\n\nPreferences:\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("Middle part"), std::string::npos);
    EXPECT_TRUE(report.ends_with("\n\nConsole:\nN/A")) << report;
    EXPECT_TRUE(reporter->crashLogString().empty());
    EXPECT_EQ(FindNewestCrashReportFile("zelltimeline", app->crashLogFolder()),
              app->crashLogFolder() + "/zelltimeline_a.crash");
    // Nothing is sent before the user asks.
    EXPECT_TRUE(app->http().GetSentRequests().empty());
}

TEST_F(PVCrashReporterTest, AnAddressThatIsNotPrivateToTheUserMeansNoCheck)
{
    // An https address passes whatever its case, plain http only for the machine itself. Two
    // refused entries merely look local: one host begins with the loopback number but goes on, the
    // other has the local name before the @, where it is a user name and not the host.
    const std::pair<const char*, bool> cases[] = {
        {"https://reports.example.org/crash", true}, {"HTTPS://x.org", true},
        {"http://127.0.0.1:8080/c", true},           {"http://localhost/c", true},
        {"http://[::1]:9/c", true},                  {"http://reports.example.org/crash", false},
        {"http://127.0.0.1.example.org/", false},    {"http://localhost@evil.org/", false},
        {"ftp://x.org/", false},                     {"https://", false},
        {"https://x.org/a b", false},                {"", false},
    };
    for (const auto& [endpoint, allowed] : cases)
        EXPECT_EQ(CrashReportEndpointIsAllowed(endpoint), allowed) << endpoint;
    EXPECT_FALSE(CheckForCrashReport(app->services(), "http://reports.example.org/crash"));
    // A refused address leaves no time behind, so the first check with an allowed one still counts
    // as the first launch.
    EXPECT_EQ(LastReport(), 0);
}

TEST_F(PVCrashReporterTest, SendingPostsOneFormFieldWithoutSecretsAndCountsOnlyA2xxAnswer)
{
    app->defaults().setObject_forKey(DefaultsValue(std::string("u-token-1")), "UlyssesAuthorizationToken");
    app->defaults().setObject_forKey(DefaultsValue(std::string("s-token-2")), "SyncRefreshToken");
    app->defaults().setObject_forKey(DefaultsValue(std::string("pw-3")), "ProxyPassword");
    // Here the key itself gives away a folder's path, so leaving out the value alone would not be
    // enough.
    app->defaults().setObject_forKey(DefaultsValue(DefaultsBytes{'b', 'm', '4'}), "SandboxBookmark:/home/ann/Secret plans");
    app->defaults().setObject_forKey(DefaultsValue(std::string("Light")), "DefaultSkin");
    std::shared_ptr<PVCrashReporter> reporter = Offered();
    ASSERT_TRUE(reporter);
    // The user's text holds the multipart boundary. Left as it is, it could be taken for the end
    // of the field, so the body is expected to hold a replacement.
    reporter->setInformationText("I pressed 0xKhTmLbOuNdArY twice");
    const double before = LastReport();
    // Two hours are far more than the 128-second step of the stored float, so the new time is sure
    // to compare greater.
    app->clock().advance(std::chrono::hours(2));
    reporter->sendCrashReport(nullptr);
    EXPECT_FALSE(reporter->sendButton.enabled);
    EXPECT_TRUE(reporter->progressIndicator.animating);

    ASSERT_EQ(app->http().GetSentRequests().size(), 1u);
    const ZLHttpRequest& request = app->http().GetSentRequests()[0].request;
    EXPECT_EQ(request.url, kEndpoint);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.at("Content-Type"), "multipart/form-data; boundary=0xKhTmLbOuNdArY");
    EXPECT_EQ(request.headers.at("User-Agent"), "PVCrashReporter");
    EXPECT_EQ(request.headers.at("Content-Length"), std::to_string(request.body.size()));
    EXPECT_TRUE(request.body.starts_with(
        "--0xKhTmLbOuNdArY\r\nContent-Disposition: form-data; name=\"crashlog\"\r\n\r\nI pressed USED_TO_BE_KHTMLBOUNDARY twice"
        "\n\n----------\n\n"));
    EXPECT_TRUE(request.body.ends_with("\r\n--0xKhTmLbOuNdArY--\r\n"));
    EXPECT_NE(request.body.find("Light"), std::string::npos);
    for (const char* secret : {"u-token-1", "s-token-2", "pw-3", "SandboxBookmark", "Secret plans"})
        EXPECT_EQ(request.body.find(secret), std::string::npos) << secret;

    // The request is already waiting when its answer is set, and nothing reaches the reporter
    // until the delivery. 201 shows that 200 is not the only success.
    ZLHttpManagerMemory::Answer accepted;
    accepted.status = 201;
    app->http().SetAnswer(kEndpoint, accepted);
    app->http().DeliverPending();
    app->pump();
    EXPECT_TRUE(app->alerts().shown().empty());
    EXPECT_FALSE(reporter->window().isVisible());
    EXPECT_GT(LastReport(), before);
}

TEST_F(PVCrashReporterTest, AnErrorAnswerOrNoAnswerShowsTheFailure)
{
    for (const int status : {500, 0}) {
        SCOPED_TRACE(status);
        // Without this the second round would find the time of the first one, and its first check
        // would not be a first launch.
        app->defaults().removeObjectForKey(PVCrashReporter::LastCrashReportDateKey);
        std::shared_ptr<PVCrashReporter> reporter = Offered();
        ASSERT_TRUE(reporter);
        ZLHttpManagerMemory::Answer answer;
        answer.status = status;
        answer.text = status == 0 ? "Could not connect to server" : "";
        app->http().SetAnswer(kEndpoint, answer);
        const std::size_t alerts = app->alerts().shown().size();
        reporter->sendCrashReport(nullptr);
        app->http().DeliverPending();
        app->pump();
        ASSERT_EQ(app->alerts().shown().size(), alerts + 1);
        EXPECT_EQ(app->alerts().shown().back().messageText, "Could not submit crash report.");
        EXPECT_FALSE(reporter->window().isVisible());
        fs::remove_all(app->crashLogFolder());
    }
}

TEST_F(PVCrashReporterTest, IgnoringOrClosingStoresTheTimeSoTheCrashIsOfferedOnce)
{
    std::shared_ptr<PVCrashReporter> reporter = Offered();
    ASSERT_TRUE(reporter);
    // The log is dated 600 seconds after the first check. An hour later the stored time lies 3000
    // seconds past the log, beyond any rounding, so the same log is no longer newer.
    app->clock().advance(std::chrono::hours(1));
    reporter->window().performClose(nullptr);
    EXPECT_FALSE(reporter->window().isVisible());
    EXPECT_NEAR(LastReport(), app->clock().secondsSince1970(), 128);
    EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));

    WriteCrashLog("zelltimeline_later.crash", "again", 600);
    std::shared_ptr<PVCrashReporter> again = CheckForCrashReport(app->services(), kEndpoint);
    ASSERT_TRUE(again);
    app->clock().advance(std::chrono::hours(1));
    again->ignoreCrashReport(nullptr);
    EXPECT_FALSE(again->window().isVisible());
    EXPECT_FALSE(CheckForCrashReport(app->services(), kEndpoint));
}

TEST_F(PVCrashReporterTest, TheDelegateChecksOnlyTheAddressTheUserSet)
{
    // No address is set yet, so not even the time is stored.
    app->delegate().checkForCrashReport();
    EXPECT_EQ(LastReport(), 0);
    app->defaults().setObject_forKey(DefaultsValue(std::string(kEndpoint)), ZLMACApplicationDelegate::CrashReportEndpointKey);
    app->delegate().checkForCrashReport();
    EXPECT_NE(LastReport(), 0);
    WriteCrashLog("zelltimeline_1.crash", "crash", 600);
    app->delegate().checkForCrashReport();
    EXPECT_TRUE(app->delegate().crashReporter());
}

TEST_F(PVCrashReporterTest, TheLogsFolderIsMadeOnRequestAndAFileInItsWayIsRefused)
{
    const std::string logs = app->appSupportFolder() + "/Logs";
    EXPECT_EQ(GetApplicationLogsFolder(false), logs);
    EXPECT_FALSE(fs::exists(logs));
    {
        const ZellTest::ScopedUmask mask;
        EXPECT_EQ(GetApplicationLogsFolder(true), logs);
    }
    EXPECT_TRUE(fs::is_directory(logs));
    // The console's log tells what the user did: it is theirs alone.
    EXPECT_EQ(ZellTest::PermissionsOf(logs), 0700u);
    // The folder has to be empty for this to succeed, and the file then takes its very path.
    fs::remove(logs);
    std::ofstream(logs) << "in the way";
    EXPECT_FALSE(GetApplicationLogsFolder(true));
    const std::optional<std::string> hardware = GetHardwareDescription();
    ASSERT_TRUE(hardware);
    EXPECT_NE(hardware->find("Linux"), std::string::npos);
}

}
