#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "App/FileSystem/ZLBRGDownloadSessionList.h"
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/MainLoop.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// How the loopback server answers one path.
struct Route {
    Route(int status = 200, std::string body = {}, std::string headers = {}, bool announceLength = true,
          bool stall = false)
        : status(status), body(std::move(body)), headers(std::move(headers)), announceLength(announceLength),
          stall(stall)
    {
    }

    int status;
    std::string body;
    std::string headers;
    bool announceLength;
    // Sends half the body of a longer announced one, then waits for the client to leave.
    bool stall;
};

// A tiny HTTP server on 127.0.0.1 in a thread of its own, one connection at a time, so the
// downloads are tested without the network. Unknown paths answer 404.
class LoopbackServer {
public:
    explicit LoopbackServer(std::map<std::string, Route> routes)
        : m_routes(std::move(routes))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
            || ::listen(m_listener, 8) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
            || ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~LoopbackServer()
    {
        if (m_thread.joinable()) {
            const char stop = 0;
            (void)!::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int descriptor : {m_listener, m_stop[0], m_stop[1]}) {
            if (descriptor >= 0)
                ::close(descriptor);
        }
    }

    bool running() const { return m_port != 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::vector<std::string> paths() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_paths;
    }
    // Whether a client left a stalled answer before its end.
    bool clientLeft() const { return m_clientLeft; }

private:
    // Waits for the descriptor to be readable; false when the server is stopping.
    bool waitFor(int descriptor)
    {
        pollfd watched[2] = {{descriptor, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
        while (::poll(watched, 2, -1) < 0) {
        }
        return watched[1].revents == 0;
    }

    void serve()
    {
        while (waitFor(m_listener)) {
            const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            answer(client);
            ::close(client);
        }
    }

    void send(int client, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t wrote = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += std::size_t(wrote);
        }
    }

    void answer(int client)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            if (!waitFor(client))
                return;
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                return;
            request.append(buffer, std::size_t(got));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_paths.push_back(path);
        }
        const auto found = m_routes.find(path);
        const Route route = found == m_routes.end() ? Route{404, "<html>Not Found</html>"} : found->second;
        std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Answer\r\nConnection: close\r\n" + route.headers;
        if (route.announceLength)
            head += "Content-Length: " + std::to_string(route.body.size() + (route.stall ? 1000 : 0)) + "\r\n";
        send(client, head + "\r\n" + (route.stall ? route.body.substr(0, route.body.size() / 2) : route.body));
        if (!route.stall)
            return;
        // Hold the answer open until the client gives up on it.
        while (waitFor(client)) {
            if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
                m_clientLeft = true;
                return;
            }
        }
    }

    std::map<std::string, Route> m_routes;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::atomic<bool> m_clientLeft{false};
    std::thread m_thread;
};

// Waits, without the main loop, for something a worker or the server does.
template <typename Condition>
bool Eventually(Condition condition)
{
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
    static void SetUpTestSuite()
    {
        // The loopback server is never reached through a proxy of the environment.
        ::setenv("no_proxy", "*", 1);
    }

    void SetUp() override
    {
        folder = ZellTest::MakeTestFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
        files = std::make_unique<ZLBRGFileSystemDelegate>(
            loop, ZLStandardFileSystemDelegate::Folders{folder + "/Bundle", folder + "/Data", folder + "/Cache"});
        downloads = files->GetCacheSubdirectory("Downloads", true);
    }

    // Starts the request; its completion counts its runs and notes its thread.
    std::string Download(const ZLFileSystemDelegate::DownloadList& pairs)
    {
        return files->DownloadUrl(pairs, [this] {
            ++completions;
            completionThread = std::this_thread::get_id();
            completionSaw = {fs::exists(downloads + "/first.png"), fs::exists(downloads + "/second.png")};
        });
    }

    bool RunUntilCompleted() { return loop.runUntil([this] { return completions > 0; }, 30.0); }

    // Destroying the service joins its workers; whatever they posted then runs.
    void EndService()
    {
        files.reset();
        loop.runUntilIdle();
    }

    static std::string Contents(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }

    std::vector<std::string> DownloadsFolder() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(downloads))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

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
    LoopbackServer server({{"/second.png", {200, "second body"}}});
    ASSERT_TRUE(server.running());
    const std::string requestId =
        Download({{server.url("/missing.png"), downloads + "/first.png"}, {server.url("/second.png"), downloads + "/second.png"}});
    EXPECT_FALSE(requestId.empty());
    EXPECT_TRUE(files->sessionList().hasUrlSessionWithRequestId(requestId));

    ASSERT_TRUE(RunUntilCompleted());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_EQ(completionSaw, std::make_pair(false, true));
    EXPECT_EQ(Contents(downloads + "/second.png"), "second body");
    EXPECT_EQ(server.paths(), (std::vector<std::string>{"/missing.png", "/second.png"}));
    // The id is gone, and nothing else is left behind.
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    EXPECT_EQ(DownloadsFolder(), std::vector<std::string>{"second.png"});
    EndService();
    EXPECT_EQ(completions, 1);
}

TEST_F(BrgDownloadTest, OnlyAWhole2xxAnswerOverHttpReplacesTheDestination)
{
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
        ASSERT_TRUE(RunUntilCompleted()) << destination;
    }
    EXPECT_TRUE(server.paths().empty());
    EXPECT_FALSE(fs::exists(folder + "/outside.png"));
    EXPECT_FALSE(fs::exists(folder + "/Cache/outside.png"));
    EXPECT_TRUE(fs::is_empty(folder + "/elsewhere"));
    EXPECT_TRUE(fs::is_directory(downloads));
}

TEST_F(BrgDownloadTest, ARequestWithoutPairsCompletesAtOnce)
{
    const std::string requestId = Download({});
    EXPECT_TRUE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    EXPECT_EQ(loop.runPending(), 1u);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));

    // Cancelled before the loop turns, it never completes.
    const std::string cancelled = Download({});
    files->CancelDownload(cancelled);
    loop.runUntilIdle();
    EXPECT_EQ(completions, 1);
}

TEST_F(BrgDownloadTest, ACancelledRequestStopsAndNeverCompletes)
{
    LoopbackServer server({{"/slow", {200, std::string(2000, 's'), "", true, true}}, {"/second.png", {200, "second"}}});
    ASSERT_TRUE(server.running());
    const std::string requestId =
        Download({{server.url("/slow"), downloads + "/first.png"}, {server.url("/second.png"), downloads + "/second.png"}});
    ASSERT_TRUE(Eventually([&] { return !server.paths().empty(); }));

    files->CancelDownload(requestId);
    EXPECT_FALSE(files->sessionList().hasUrlSessionWithRequestId(requestId));
    files->CancelDownload(requestId);
    // The running transfer is cut short, not waited out.
    ASSERT_TRUE(Eventually([&] { return server.clientLeft(); }));
    EndService();
    EXPECT_EQ(completions, 0);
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
    EXPECT_TRUE(DownloadsFolder().empty());
}

TEST_F(BrgDownloadTest, RequestsRunSideBySideAndGoingAwayCancelsThemAll)
{
    LoopbackServer server({{"/slow", {200, std::string(2000, 's'), "", true, true}}});
    ASSERT_TRUE(server.running());
    const std::string first = Download({{server.url("/slow"), downloads + "/first.png"}});
    const std::string second = Download({});
    EXPECT_NE(first, second);
    ASSERT_TRUE(Eventually([&] { return !server.paths().empty(); }));
    EndService();
    // Neither completes: the service cancels every request as it goes, also one whose
    // completion already waits on the loop.
    EXPECT_EQ(completions, 0);
}

}
