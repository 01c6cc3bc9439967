#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZellTest {

// How the loopback server answers one path.
struct Route {
    Route(int status = 200, std::string body = {}, std::string headers = {}, bool announceLength = true,
          bool stall = false)
        : status(status), body(std::move(body)), headers(std::move(headers)), announceLength(announceLength),
          stall(stall)
    {
    }

    // A server that sends the whole body a byte at a time, one byte every interval.
    static Route Drip(std::string body, std::chrono::milliseconds interval)
    {
        Route route(200, std::move(body));
        route.drip = interval;
        return route;
    }
    // A server that takes the request and never answers.
    static Route Silent()
    {
        Route route;
        route.silent = true;
        return route;
    }

    int status;
    std::string body;
    std::string headers;
    bool announceLength;
    // Sends half the body of a longer announced one, then waits for the client to leave.
    bool stall;
    std::chrono::milliseconds drip{0};
    bool silent = false;
    // Runs on the server's thread when the request has arrived, before the answer.
    std::function<void()> onRequest;
};

// A tiny HTTP server on 127.0.0.1, each connection on a thread of its own, so downloads are
// tested without the network and one slow answer holds up no other. Unknown paths answer 404.
class LoopbackServer {
public:
    explicit LoopbackServer(std::map<std::string, Route> routes);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool running() const { return m_port != 0; }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    // The paths asked for, in the order the requests arrived.
    std::vector<std::string> paths() const;
    // Whether a client left a held answer (stalled, dripping or silent) before its end.
    bool clientLeft() const { return m_clientLeft; }

private:
    bool waitFor(int descriptor);
    void serve();
    void answer(int client);
    void send(int client, const std::string& bytes);
    // Holds the connection until the client leaves or the server stops.
    void holdUntilClientLeaves(int client);

    std::map<std::string, Route> m_routes;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths;
    std::vector<std::thread> m_connections;
    std::atomic<bool> m_clientLeft{false};
    std::thread m_thread;
};

}
