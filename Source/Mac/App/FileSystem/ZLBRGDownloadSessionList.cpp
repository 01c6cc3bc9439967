/*
 * Maps request ids to shared download sessions behind one mutex. The cancel calls take entries out
 * under the lock and stop the transfers after releasing it, so an id is already gone when its
 * session is told to stop. An entry may hold a null session, which counts as present but has
 * nothing to cancel.
 */
#include "App/FileSystem/ZLBRGDownloadSessionList.h"

#include "Platform/Network/DownloadSession.h"

void ZLBRGDownloadSessionList::storeUrlSession_withRequestId(std::shared_ptr<DownloadSession> session,
                                                             const std::string& requestId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sessions[requestId] = std::move(session);
}

bool ZLBRGDownloadSessionList::clearUrlSessionWithRequestId(const std::string& requestId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.erase(requestId) > 0;
}

bool ZLBRGDownloadSessionList::hasUrlSessionWithRequestId(const std::string& requestId) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions.count(requestId) > 0;
}

void ZLBRGDownloadSessionList::cancelUrlSessionWithRequestId(const std::string& requestId)
{
    // Keeps the session alive past the locked block: std::mutex is not recursive, so a cancel run
    // under the lock could not call back into this list.
    std::shared_ptr<DownloadSession> session;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_sessions.find(requestId);
        if (found == m_sessions.end())
            return;
        session = std::move(found->second);
        m_sessions.erase(found);
    }
    if (session)
        session->cancel();
}

void ZLBRGDownloadSessionList::cancelAllUrlSessions()
{
    Sessions taken;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        taken.swap(m_sessions);
    }
    for (auto& [requestId, session] : taken) {
        if (session)
            session->cancel();
    }
}

ZLBRGDownloadSessionList::Sessions ZLBRGDownloadSessionList::sessionList() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sessions;
}
