#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Library/ZLHttpManager.h"
#include "Platform/Network/DownloadLimits.h"

class MainLoop;

// Web requests of the program over libcurl: each runs on a worker thread of its own and its
// answer comes back through HandleResponse on the main loop. Only http and https are spoken
// and redirects are not followed, so a request goes exactly where it was addressed; the
// server's certificate is always checked. A failure before any answer ends with status 0 and
// libcurl's error text. Cancelling stops the transfer; its end still comes, with status 0.
class CurlHttpManager : public ZLHttpManager {
public:
    explicit CurlHttpManager(MainLoop& mainLoop, DownloadLimits limits = DownloadLimits());
    // Stops every transfer and waits for the workers; answers not yet delivered are dropped.
    ~CurlHttpManager() override;

    void CancelRequest(const std::string& requestId) override;
    void SendRequest(const std::string& requestId, const ZLHttpRequest& request) override;
    void SendRequestWithOption(const std::string& requestId, const ZLHttpRequest& request, int option) override;

private:
    struct Transfer;

    void run(const std::shared_ptr<Transfer>& transfer);
    void joinFinishedWorkers();

    MainLoop& m_mainLoop;
    DownloadLimits m_limits;
    // Answers posted to the main loop reach the manager only while this lives.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<Transfer>> m_running;
    std::vector<std::pair<std::shared_ptr<Transfer>, std::thread>> m_workers;
};
