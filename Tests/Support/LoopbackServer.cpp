/*
 * Answers HTTP requests on a loopback socket: one thread accepts, and each connection gets its own
 * thread that reads a request, records its path and plays the matching route. All of them wait in
 * poll on their own socket and on a stop pipe, so one byte written to that pipe wakes them
 * together. The byte is never read, so later waits see it too.
 */
#include "Support/LoopbackServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ZellTest {

LoopbackServer::LoopbackServer(std::map<std::string, Route> routes)
    : m_routes(std::move(routes))
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is still zero, so bind picks a free one and getsockname reads it
    // back. If a step fails, m_port stays 0 and no thread starts.
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_listener, 16) != 0
        || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0
        || ::pipe2(m_stop, O_CLOEXEC) != 0)
        return;
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

LoopbackServer::~LoopbackServer()
{
    if (m_thread.joinable()) {
        const char stop = 0;
        (void)!::write(m_stop[1], &stop, 1);
        m_thread.join();
    }
    for (std::thread& connection : m_connections)
        connection.join();
    // Descriptors close last, when no thread can still be polling them; -1 marks one that was
    // never opened.
    for (int descriptor : {m_listener, m_stop[0], m_stop[1]}) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

std::vector<std::string> LoopbackServer::paths() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paths;
}

// Waits for the descriptor to be readable; false when the server is stopping.
bool LoopbackServer::waitFor(int descriptor)
{
    pollfd watched[2] = {{descriptor, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
    while (::poll(watched, 2, -1) < 0) {
    }
    // Stopping wins when both descriptors are ready.
    return watched[1].revents == 0;
}

void LoopbackServer::serve()
{
    while (waitFor(m_listener)) {
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        // Only this thread adds to the list; the destructor joins after it ended.
        m_connections.emplace_back([this, client] {
            answer(client);
            ::close(client);
        });
    }
}

void LoopbackServer::send(int client, const std::string& bytes)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL makes a write to a closed connection return an error instead of raising
        // SIGPIPE, which would end the test process.
        const ssize_t wrote = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0)
            return;
        sent += std::size_t(wrote);
    }
}

void LoopbackServer::holdUntilClientLeaves(int client)
{
    char buffer[4096];
    while (waitFor(client)) {
        // Bytes the client still sends are dropped; only a closed or failed connection counts as
        // leaving, not a server stop.
        if (::recv(client, buffer, sizeof buffer, 0) <= 0) {
            m_clientLeft = true;
            return;
        }
    }
}

void LoopbackServer::answer(int client)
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
    // In "GET /a.png HTTP/1.1" the first space is at 3 and the next at 10, so six characters from
    // 4 give "/a.png".
    const std::size_t start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Recorded before the answer, so a client that has its answer finds its path listed.
        m_paths.push_back(path);
    }
    const auto found = m_routes.find(path);
    const Route route = found == m_routes.end() ? Route{404, "<html>Not Found</html>"} : found->second;
    if (route.onRequest)
        route.onRequest();
    if (route.silent) {
        holdUntilClientLeaves(client);
        return;
    }
    std::string head = "HTTP/1.1 " + std::to_string(route.status) + " Answer\r\nConnection: close\r\n" + route.headers;
    // A stalled 10-byte body is announced as 1010 bytes and only 5 are sent, which keeps the
    // client waiting for more.
    if (route.announceLength)
        head += "Content-Length: " + std::to_string(route.body.size() + (route.stall ? 1000 : 0)) + "\r\n";
    head += "\r\n";
    if (route.drip.count() > 0) {
        send(client, head);
        for (char byte : route.body) {
            // This poll is also the pause before each byte: the interval is its timeout, and a
            // stop cuts it short.
            pollfd watched[2] = {{client, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(watched, 2, static_cast<int>(route.drip.count())) < 0 || watched[1].revents != 0)
                return;
            // A client that left shows as a readable end of its stream.
            if (watched[0].revents != 0 && ::recv(client, buffer, sizeof buffer, 0) <= 0) {
                m_clientLeft = true;
                return;
            }
            send(client, std::string(1, byte));
        }
        return;
    }
    send(client, head + (route.stall ? route.body.substr(0, route.body.size() / 2) : route.body));
    if (route.stall)
        holdUntilClientLeaves(client);
}

}
