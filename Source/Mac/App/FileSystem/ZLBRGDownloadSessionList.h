#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

class DownloadSession;

// The running downloads by request id. The main thread records and cancels requests while
// the sessions' worker threads look them up, so every call holds the list's lock.
class ZLBRGDownloadSessionList {
public:
    using Sessions = std::map<std::string, std::shared_ptr<DownloadSession>>;

    // Replaces any earlier entry of the id.
    void storeUrlSession_withRequestId(std::shared_ptr<DownloadSession> session, const std::string& requestId);
    // Removes the id's entry; answers whether there was one, so that test and removal are
    // one step for the thread that finishes a request.
    bool clearUrlSessionWithRequestId(const std::string& requestId);
    bool hasUrlSessionWithRequestId(const std::string& requestId) const;
    // Removes the entry first, then stops its transfers; an unknown id does nothing.
    void cancelUrlSessionWithRequestId(const std::string& requestId);
    // Cancels every request (the service is going).
    void cancelAllUrlSessions();
    // A snapshot of the entries.
    Sessions sessionList() const;

private:
    mutable std::mutex m_mutex;
    Sessions m_sessions;
};
