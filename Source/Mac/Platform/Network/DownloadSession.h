#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/Network/DownloadLimits.h"

// One request's transfers, run one after the other on a worker thread of the session's own
// (libcurl). Only http and https are fetched, also after redirects; an answer outside 2xx,
// one over the limits or a cancelled one fails. A file arrives whole or not at all: the body
// goes to a temporary file beside the destination and replaces it only once complete.
class DownloadSession {
public:
    struct Transfer {
        std::string url;
        std::string destination;
    };
    // On the worker thread, after each transfer in order (arrived or not), then once more
    // through finished when the last has ended.
    using TransferEnded = std::function<void(std::size_t index, bool arrived)>;
    using Finished = std::function<void()>;

    DownloadSession(std::vector<Transfer> transfers, DownloadLimits limits, std::string userAgent);
    // Cancels and waits for the worker.
    ~DownloadSession();
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    // Starts the worker; a session starts once.
    void resume(TransferEnded transferEnded, Finished finished);
    // Any thread, at once: stops the running transfer and fails the ones not begun (their
    // blocks still run). Cancelling twice does nothing more.
    void cancel();
    // Whether the worker has run every block and finished.
    bool hasEnded() const { return m_ended; }

private:
    void run(const TransferEnded& transferEnded, const Finished& finished);
    bool fetch(const Transfer& transfer);

    std::vector<Transfer> m_transfers;
    DownloadLimits m_limits;
    std::string m_userAgent;
    // libcurl's multi handle: its wake-up is what lets another thread cut a transfer short.
    void* m_multi;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_ended{false};
    std::thread m_worker;
};
