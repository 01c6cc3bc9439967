/*
 * Runs real downloads against a loopback server and checks which files arrive, when the completion
 * runs and what a cancel or a time limit does. Workers fetch the files and post the completion to
 * the main loop, where it runs only when a test turns that loop. Eventually() waits without
 * turning it and RunUntilCompleted() does turn it; choosing between them lets a test act while a
 * completion is still waiting. Each test reads the shared completion counter and the downloads
 * folder for its result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App/FileSystem/ZLBRGDownloadSessionList.h"
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/MainLoop.h"
#include "Support/LoopbackServer.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::LoopbackServer;
using ZellTest::Route;

// Waits, without the main loop, for something a worker or the server does.
template <typename Condition>
bool Eventually(Condition condition)
{
    // Measured on the real steady clock, not the fixture's FakeClock, because workers and server
    // run in real time. The limit only keeps a broken test from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

class BrgDownloadTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the environment is changed before any of
    // its downloads has started a thread.
    static void SetUpTestSuite()
    {
        // The loopback server is never reached through a proxy of the environment.
        ::setenv("no_proxy", "*", 1);
    }

    void SetUp() override
    {
        // Named after the running test, so that tests do not find each other's files.
        folder = ZellTest::MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        files = std::make_unique<ZLBRGFileSystemDelegate>(
            loop, ZLStandardFileSystemDelegate::Folders{folder + "/Bundle", folder + "/Data", folder + "/Cache"});
        // Lies inside the cache folder. Several tests write or link into it directly, so it has to
        // exist from the start.
        downloads = files->GetCacheSubdirectory("Downloads", true);
    }

    // Starts the request; its completion counts its runs and notes its thread.
    std::string Download(const ZLFileSystemDelegate::DownloadList& pairs)
    {
        return files->DownloadUrl(pairs, [this] {
            ++completions;
            completionThread = std::this_thread::get_id();
            // Records which files exist at the very moment of completion. Looking later could not
            // show that the transfers had ended first.
            completionSaw = {fs::exists(downloads + "/first.png"), fs::exists(downloads + "/second.png")};
        });
    }

    bool RunUntilCompleted(double seconds = 30.0)
    {
        // True at once if an earlier request has completed, so a test that downloads repeatedly
        // sets completions back to 0 each time.
        return loop.runUntil([this] { return completions > 0; }, seconds);
    }

    // Destroying the service joins its workers; whatever they posted then runs.
    void EndService()
    {
        // The order matters: draining the loop first would miss what a worker posts while it is
        // being joined.
        files.reset();
        loop.runUntilIdle();
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    // Lists everything in the folder, so a partial or temporary file left behind makes a
    // comparison fail. Sorted because directory order is unspecified.
    std::vector<std::string> DownloadsFolder() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(downloads))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The declaration order is needed: the loop uses the clock and the service uses the loop, and
    // members are destroyed in reverse, so each goes before what it depends on.
    FakeClock clock{FakeClock::RealNow()};
    MainLoop loop{clock};
    std::string folder;
    std::string downloads;
    std::unique_ptr<ZLBRGFileSystemDelegate> files;
    int completions = 0;
    std::thread::id completionThread;
    std::pair<bool, bool> completionSaw;
};

TEST_F(BrgDownloadTest, AFailedTransferLeavesNoFileAndTheCompletionFollowsBothOnce)
{
    // There is no route for /missing.png, so the first of the two transfers fails.
    LoopbackServer server({{"/second.png", {200, "second body"}}});
    ASSERT_TRUE(server.running());
    const std::string requestId =
        Download({{server.url("/missing.png"), downloads + "/first.png"}, {server.url("/second.png"), downloads + "/second.png"}});
    EXPECT_FALSE(requestId.empty());
    EXPECT_TRUE(files->sessionList().hasUrlSessionWithRequestId(requestId));

    ASSERT_TRUE(RunUntilCompleted());
    // The completion runs on the thread that turns the loop, not on a worker.
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    // The failed file is absent and the good one already in place: one failure neither stops the
    // other transfer nor holds back the completion.
    EXPECT_EQ(completionSaw, std::make_pair(false, true));
    EXPECT_EQ(Contents(downloads + "/second.png"), "second body");
    // Both transfers run at once, so the server may see them in either order.
    std::vector<std::string> paths = server.paths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"/missing.png", "/second.png"}));
    // The id is gone, and nothing else is left behind.
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    EXPECT_EQ(DownloadsFolder(), std::vector<std::string>{"second.png"});
    // Once the workers are joined and the loop is drained, a second completion would have been
    // counted.
    EndService();
    EXPECT_EQ(completions, 1);
}

TEST_F(BrgDownloadTest, OnlyAWhole2xxAnswerOverHttpReplacesTheDestination)
{
    // Both large answers hold 5000 bytes against the limit of 4096 set below. One can be turned
    // down by its announced length, the other only by counting what comes in.
    LoopbackServer server({
        {"/picture", {200, "picture"}},
        {"/moved", {302, "", "Location: /picture\r\n"}},
        {"/to-file", {302, "", "Location: file:///etc/hostname\r\n"}},
        {"/server-error", {500, "error page"}},
        {"/not-modified", {304, ""}},
        {"/large", {200, std::string(5000, 'x')}},
        {"/large-unannounced", {200, std::string(5000, 'x'), "", false}},
    });
    ASSERT_TRUE(server.running());
    DownloadLimits limits;
    limits.maxBytes = 4096;
    files->setDownloadLimits(limits);
    const struct {
        std::string url;
        bool arrives;
    } cases[] = {
        {server.url("/picture"), true},
        {server.url("/moved"), true},
        {server.url("/to-file"), false},
        {server.url("/server-error"), false},
        {server.url("/not-modified"), false},
        {server.url("/large"), false},
        {server.url("/large-unannounced"), false},
        {"file:///etc/hostname", false},
        {"ftp://127.0.0.1/picture", false},
    };
    for (const auto& c : cases) {
        const std::string destination = downloads + "/link.png";
        // An earlier file is already there, so a failure has to leave it whole and not merely
        // avoid making a new one.
        std::ofstream(destination) << "earlier";
        completions = 0;
        Download({{c.url, destination}});
        ASSERT_TRUE(RunUntilCompleted()) << c.url;
        EXPECT_EQ(Contents(destination), c.arrives ? "picture" : "earlier") << c.url;
        EXPECT_EQ(DownloadsFolder(), std::vector<std::string>{"link.png"}) << c.url;
    }
}

TEST_F(BrgDownloadTest, DestinationsOutsideTheDownloadsFolderAreRefused)
{
    LoopbackServer server({{"/picture", {200, "picture"}}});
    ASSERT_TRUE(server.running());
    fs::create_directories(folder + "/elsewhere");
    // The link sits inside the folder but leads out of it, so comparing path text alone would let
    // the third destination through.
    fs::create_symlink(folder + "/elsewhere", downloads + "/link");
    const std::string refused[] = {
        folder + "/outside.png",
        downloads + "/../outside.png",
        downloads + "/link/outside.png",
        downloads,
        "relative.png",
    };
    for (const std::string& destination : refused) {
        completions = 0;
        Download({{server.url("/picture"), destination}});
        // A refused destination still ends in a completion, so the caller is not left waiting.
        ASSERT_TRUE(RunUntilCompleted()) << destination;
    }
    // The server was never asked: the refusal comes before any connection is made.
    EXPECT_TRUE(server.paths().empty());
    EXPECT_FALSE(fs::exists(folder + "/outside.png"));
    // This is where the destination with ".." would have ended up, since the downloads folder lies
    // directly in the cache.
    EXPECT_FALSE(fs::exists(folder + "/Cache/outside.png"));
    EXPECT_TRUE(fs::is_empty(folder + "/elsewhere"));
    // The folder itself was one of the destinations and must not have been replaced by a file.
    EXPECT_TRUE(fs::is_directory(downloads));
}

TEST_F(BrgDownloadTest, ARequestWithoutPairsCompletesAtOnce)
{
    const std::string requestId = Download({});
    // Even with nothing to fetch, the completion waits for the loop, so the caller has the id
    // before it runs and can still cancel.
    EXPECT_TRUE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    EXPECT_EQ(loop.runPending(), 1u);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));

    // Cancelled before the loop turns, it never completes.
    const std::string cancelled = Download({});
    files->CancelDownload(cancelled);
    loop.runUntilIdle();
    // Still 1, from the first request.
    EXPECT_EQ(completions, 1);
}

TEST_F(BrgDownloadTest, ACancelledRequestStopsAndNeverCompletes)
{
    LoopbackServer server({{"/slow", {200, std::string(2000, 's'), "", true, true}}, {"/second.png", {200, "second"}}});
    ASSERT_TRUE(server.running());
    // One at a time, so the second transfer is one that has not begun.
    DownloadLimits limits;
    limits.parallelTransfers = 1;
    files->setDownloadLimits(limits);
    const std::string requestId =
        Download({{server.url("/slow"), downloads + "/first.png"}, {server.url("/second.png"), downloads + "/second.png"}});
    // Waits until the first request has reached the server, so the cancel hits a transfer under
    // way and not one still queued.
    ASSERT_TRUE(Eventually([&] { return !server.paths().empty(); }));

    files->CancelDownload(requestId);
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    // Cancelling an id that is already gone must do nothing.
    files->CancelDownload(requestId);
    // The running transfer is cut short, not waited out.
    ASSERT_TRUE(Eventually([&] { return server.clientLeft(); }));
    // Joining the workers and draining the loop makes the zero below final: nothing can be posted
    // after it.
    EndService();
    EXPECT_EQ(completions, 0);
    // The second transfer was still queued behind the first, and the cancel kept it from reaching
    // the server.
    EXPECT_EQ(server.paths(), std::vector<std::string>{"/slow"});
    EXPECT_TRUE(DownloadsFolder().empty());
}

TEST_F(BrgDownloadTest, ACancelAfterTheLastTransferStillWinsOverTheWaitingCompletion)
{
    LoopbackServer server({{"/second.png", {200, "second"}}});
    ASSERT_TRUE(server.running());
    const std::string requestId = Download({{server.url("/second.png"), downloads + "/second.png"}});
    // The worker has posted the completion, but the main loop has not turned yet.
    ASSERT_TRUE(Eventually([&] { return loop.hasPendingTasks(); }));
    files->CancelDownload(requestId);
    loop.runUntilIdle();
    EXPECT_EQ(completions, 0);
    // A cancel takes back the completion, not a file that has already arrived.
    EXPECT_EQ(Contents(downloads + "/second.png"), "second");
}

TEST_F(BrgDownloadTest, AStalledAnswerTimesOut)
{
    // Headers, then nothing of the announced body.
    LoopbackServer server({{"/stalled", {200, "", "", true, true}}});
    ASSERT_TRUE(server.running());
    DownloadLimits limits;
    limits.stallTimeout = std::chrono::seconds(1);
    files->setDownloadLimits(limits);
    Download({{server.url("/stalled"), downloads + "/first.png"}});
    ASSERT_TRUE(RunUntilCompleted());
    // The server sees the connection close a moment after the client gave up.
    EXPECT_TRUE(Eventually([&] { return server.clientLeft(); }));
    // Giving up on a stalled answer leaves no partial file.
    EXPECT_TRUE(DownloadsFolder().empty());
}

TEST_F(BrgDownloadTest, RequestsRunSideBySideAndGoingAwayCancelsThemAll)
{
    LoopbackServer server({{"/slow", {200, std::string(2000, 's'), "", true, true}}});
    ASSERT_TRUE(server.running());
    const std::string first = Download({{server.url("/slow"), downloads + "/first.png"}});
    // Has no pairs, so its completion is posted at once and is already waiting when the service
    // goes away.
    const std::string second = Download({});
    EXPECT_NE(first, second);
    // Makes sure the first request is really under way, so the service is destroyed with one
    // transfer running and one completion waiting.
    ASSERT_TRUE(Eventually([&] { return !server.paths().empty(); }));
    EndService();
    // Neither completes: the service cancels every request as it goes, also one whose
    // completion already waits on the loop.
    EXPECT_EQ(completions, 0);
}

TEST_F(BrgDownloadTest, ADrippingServerHoldsUpNoOtherTransferAndEndsAsAStall)
{
    // A byte every tenth of a second: always moving, far below the stall rate.
    LoopbackServer server({{"/drip.png", Route::Drip(std::string(100000, 'd'), std::chrono::milliseconds(100))},
                           {"/silent.png", Route::Silent()},
                           {"/good.png", {200, "good"}}});
    ASSERT_TRUE(server.running());
    DownloadLimits limits;
    limits.stallTimeout = std::chrono::seconds(1);
    files->setDownloadLimits(limits);
    // The good picture comes last: it is fetched beside the others, not after them.
    Download({{server.url("/drip.png"), downloads + "/first.png"},
              {server.url("/silent.png"), downloads + "/silent.png"},
              {server.url("/good.png"), downloads + "/second.png"}});
    // Waits for the good file while the completion is still outstanding, to catch the moment when
    // the other two are in progress.
    ASSERT_TRUE(Eventually([&] { return fs::exists(downloads + "/second.png"); }));
    EXPECT_FALSE(server.clientLeft()) << "the slow servers are still being waited for";
    ASSERT_TRUE(RunUntilCompleted());
    // The completion came after the stalled transfers were given up, and neither of them left
    // anything in the folder.
    EXPECT_EQ(completionSaw, std::make_pair(false, true));
    EXPECT_EQ(DownloadsFolder(), std::vector<std::string>{"second.png"});
    EXPECT_TRUE(Eventually([&] { return server.clientLeft(); }));
}

TEST_F(BrgDownloadTest, TheWholeRequestEndsAtItsDeadlineKeepingWhatArrived)
{
    LoopbackServer server({{"/drip.png", Route::Drip(std::string(100000, 'd'), std::chrono::milliseconds(100))},
                           {"/good.png", {200, "good"}}});
    ASSERT_TRUE(server.running());
    // The stall rule alone would take half a minute; the request's own time ends it first.
    DownloadLimits limits;
    limits.stallTimeout = std::chrono::seconds(30);
    // One second for the request as a whole, however well its transfers are moving.
    limits.requestTimeout = std::chrono::seconds(1);
    files->setDownloadLimits(limits);
    Download({{server.url("/drip.png"), downloads + "/first.png"}, {server.url("/good.png"), downloads + "/second.png"}});
    // Ten seconds is well under the stall time of thirty, so completing within it shows that the
    // request's own limit ended the transfer.
    ASSERT_TRUE(RunUntilCompleted(10.0));
    // The deadline cuts off what is unfinished and keeps the file that had already arrived.
    EXPECT_EQ(completionSaw, std::make_pair(false, true));
    EXPECT_EQ(Contents(downloads + "/second.png"), "good");
    EXPECT_EQ(DownloadsFolder(), std::vector<std::string>{"second.png"});
}

TEST_F(BrgDownloadTest, TheSettingsShortenTheStallAndTheRequestTime)
{
    MemoryUserDefaults defaults;
    // With nothing stored, the built-in limits apply: thirty seconds below 1024 bytes a second
    // count as a stall.
    EXPECT_EQ(ZLBRGFileSystemDelegate::DownloadLimitsFromDefaults(defaults).stallTimeout, std::chrono::seconds(30));
    EXPECT_EQ(ZLBRGFileSystemDelegate::DownloadLimitsFromDefaults(defaults).stallBytesPerSecond, 1024u);
    defaults.setObject_forKey(DefaultsValue(std::int64_t(2)), "DownloadStallTimeout");
    // A negative time is not usable, so the built-in request time stays in force, while the valid
    // 2 stored beside it still takes effect.
    defaults.setObject_forKey(DefaultsValue(std::int64_t(-5)), "DownloadRequestTimeout");
    const DownloadLimits limits = ZLBRGFileSystemDelegate::DownloadLimitsFromDefaults(defaults);
    EXPECT_EQ(limits.stallTimeout, std::chrono::seconds(2));
    EXPECT_EQ(limits.requestTimeout, DownloadLimits().requestTimeout);
}

}
