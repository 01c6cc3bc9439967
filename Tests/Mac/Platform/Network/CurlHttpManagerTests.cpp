/*
 * Checks CurlHttpManager against a real socket on the loopback address. LoopbackServer takes one
 * connection on its own thread, keeps the request and sends a fixed answer, while Post sends a
 * request and turns the main loop until the callback has run. The tests then compare both ends:
 * the response the callback got and the bytes the server received.
 */
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "Platform/Headless/FakeClock.h"
#include "Platform/MainLoop.h"
#include "Platform/Network/CurlHttpManager.h"

namespace {

// A server on this machine that takes one request and sends the given answer.
class LoopbackServer {
public:
    // Port 0 lets the system pick a free port, which getsockname then reads back for url(). The
    // socket listens before the thread starts, so a client may connect as soon as the constructor
    // returns.
    explicit LoopbackServer(std::string answer)
        : m_answer(std::move(answer))
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        ::listen(m_socket, 1);
        m_thread = std::thread([this] { serve(); });
    }

    // The shutdown wakes a serve() still blocked in accept, without which the join would hang if
    // no client ever came. The socket is closed only after the thread that uses it has ended.
    ~LoopbackServer()
    {
        ::shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        ::close(m_socket);
    }

    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/report"; }
    // What the server received, once the answer went out.
    std::string received()
    {
        // Joining makes m_request complete and readable without a lock. An empty thread takes the
        // old one's place because the destructor joins again, and joining a thread that is not
        // joinable throws.
        m_thread.join();
        m_thread = std::thread([] {});
        return m_request;
    }

private:
    void serve()
    {
        const int connection = ::accept(m_socket, nullptr, nullptr);
        if (connection < 0)
            return;
        char buffer[4096];
        // A request may arrive in several pieces, so reading goes on until the blank line and as
        // many body bytes as Content-Length names have come. The 16 skips "Content-Length: "
        // itself; without that header the body counts as empty.
        while (true) {
            const std::size_t headerEnd = m_request.find("\r\n\r\n");
            if (headerEnd != std::string::npos) {
                const std::size_t lengthAt = m_request.find("Content-Length: ");
                const std::size_t length =
                    lengthAt == std::string::npos ? 0 : std::stoul(m_request.substr(lengthAt + 16));
                if (m_request.size() >= headerEnd + 4 + length)
                    break;
            }
            const ssize_t got = ::recv(connection, buffer, sizeof(buffer), 0);
            if (got <= 0)
                break;
            m_request.append(buffer, static_cast<std::size_t>(got));
        }
        ::send(connection, m_answer.data(), m_answer.size(), MSG_NOSIGNAL);
        ::close(connection);
    }

    std::string m_answer;
    std::string m_request;
    int m_socket = -1;
    int m_port = 0;
    std::thread m_thread;
};

struct Answer {
    bool arrived = false;
    ZLHttpResponse response;
};

// Gives up after 20 seconds with arrived still false, so callers check it before they read the
// response. The X-Bad value holds a line break that would start a header of its own if it were
// sent as it stands.
Answer Post(CurlHttpManager& http, MainLoop& loop, const std::string& url, const std::string& body)
{
    Answer answer;
    ZLHttpRequest request{url, "POST", {{"Content-Type", "text/plain"}, {"User-Agent", "PVCrashReporter"},
                                        {"X-Bad", "a\r\nInjected: yes"}}, body};
    http.Send(request, [&answer](const ZLHttpResponse& response) {
        answer.arrived = true;
        answer.response = response;
    });
    loop.runUntil([&answer] { return answer.arrived; }, 20);
    return answer;
}

TEST(CurlHttpManagerTest, APostReachesTheServerAndItsStatusComesBackOnTheMainLoop)
{
    FakeClock clock;
    MainLoop loop(clock);
    CurlHttpManager http(loop);
    LoopbackServer server("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nX-Reply: yes\r\n\r\nfail");
    const Answer answer = Post(http, loop, server.url(), "line one\nline two");
    ASSERT_TRUE(answer.arrived);
    EXPECT_EQ(answer.response.status, 500);
    EXPECT_EQ(answer.response.body, "fail");
    EXPECT_EQ(answer.response.headers.at("X-Reply"), "yes");

    const std::string received = server.received();
    EXPECT_TRUE(received.starts_with("POST /report HTTP/1.1\r\n")) << received;
    EXPECT_NE(received.find("User-Agent: PVCrashReporter\r\n"), std::string::npos);
    // "line one" and "line two" are 8 bytes each, and the line break between them makes 17.
    EXPECT_NE(received.find("Content-Length: 17\r\n"), std::string::npos);
    EXPECT_EQ(received.find("Injected"), std::string::npos);
    EXPECT_TRUE(received.ends_with("\r\n\r\nline one\nline two"));
}

TEST(CurlHttpManagerTest, NoServerOrAnotherSchemeEndsWithStatusZero)
{
    FakeClock clock;
    MainLoop loop(clock);
    CurlHttpManager http(loop);
    int port = 0;
    {
        LoopbackServer closed("");
        port = std::stoi(closed.url().substr(17));
    }
    for (const std::string& url : {"http://127.0.0.1:" + std::to_string(port) + "/", std::string("file:///etc/passwd")}) {
        SCOPED_TRACE(url);
        const Answer answer = Post(http, loop, url, "x");
        ASSERT_TRUE(answer.arrived);
        EXPECT_EQ(answer.response.status, 0);
        EXPECT_TRUE(answer.response.body.empty());
        // With no HTTP status to go by, the text has to carry the reason.
        EXPECT_FALSE(answer.response.text.empty());
    }
}

}
