#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Network/DownloadLimits.h"

// One request's transfers, run side by side (a few at a time) on a worker thread of the
// session's own (libcurl), so one slow server holds up nobody else. Only http and https are
// fetched, also after redirects; an answer outside 2xx, one over the limits, a stalled one,
// one still running when the request's time is up, or a cancelled one fails. A file arrives
// whole or not at all: the body goes to a temporary file beside the destination and replaces
// it only once complete.
class DownloadSession {
public:
    struct Transfer {
        std::string url;
        std::string destination;
    };
    // On the worker thread, after each transfer (arrived or not) in the order they end, then
    // once more through finished when the last has ended.
    using TransferEnded = std::function<void(std::size_t index, bool arrived)>;
    using Finished = std::function<void()>;

    DownloadSession(std::vector<Transfer> transfers, DownloadLimits limits, std::string userAgent);
    // Cancels and waits for the worker.
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // Starts the worker; a session starts once.
    void resume(TransferEnded transferEnded, Finished finished);
    // Any thread, at once: stops the running transfers and fails the ones not begun (their
    // blocks still run). Cancelling twice does nothing more.
    void cancel();
    // Whether the worker has run every block and finished.
    bool hasEnded() const { return m_ended; }

private:
    struct Running;

    void run(const TransferEnded& transferEnded, const Finished& finished);
    // Sets up the transfer and adds it to the multi handle; null when it cannot start.
    std::unique_ptr<Running> start(std::size_t index);
    // Takes the transfer off the multi handle; whether its file arrived.
    bool end(Running& running, bool done, int result);

    std::vector<Transfer> m_transfers;
    DownloadLimits m_limits;
    std::string m_userAgent;
    // libcurl's multi handle: its wake-up is what lets another thread cut a transfer short.
    void* m_multi;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};
    std::thread m_worker;
};
