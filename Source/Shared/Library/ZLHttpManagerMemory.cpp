/*
 * Plays the platform's part for the request manager: Take records a request and either answers it
 * at once or queues it until DeliverPending runs, and both ways end in Reply, which reports
 * through HandleProgress and HandleResponse. The answer is looked up when Reply runs, so one set
 * after a queued request was sent still counts.
 */
#include "Library/ZLHttpManagerMemory.h"

#include <utility>

void ZLHttpManagerMemory::SetAnswer(const std::string& url, Answer answer)
{
    m_answers[url] = std::move(answer);
}

void ZLHttpManagerMemory::SetProgressSteps(std::vector<int> steps)
{
    m_progressSteps = std::move(steps);
}

void ZLHttpManagerMemory::SetAnswersAtOnce(bool atOnce)
{
    m_answersAtOnce = atOnce;
}

int ZLHttpManagerMemory::DeliverPending()
{
    // Requests made by a callback wait for the next delivery.
    std::vector<SentRequest> waiting;
    // The queue is emptied before the first callback runs, so a callback may send again without
    // disturbing the loop below.
    waiting.swap(m_waiting);
    for (const SentRequest& sent : waiting)
        Reply(sent);
    return static_cast<int>(waiting.size());
}

void ZLHttpManagerMemory::CancelRequest(const std::string& requestId)
{
    m_cancelledAtPlatform.push_back(requestId);
    for (SentRequest& sent : m_waiting) {
        if (sent.requestId == requestId)
            sent.cancelled = true;
    }
}

void ZLHttpManagerMemory::SendRequest(const std::string& requestId, const ZLHttpRequest& request)
{
    Take(SentRequest{requestId, request, 0, false, false});
}

void ZLHttpManagerMemory::SendRequestWithOption(const std::string& requestId, const ZLHttpRequest& request,
                                                int option)
{
    Take(SentRequest{requestId, request, option, true, false});
}

void ZLHttpManagerMemory::Take(SentRequest sent)
{
    // This copy is made before any answer, so a later cancel marks only the waiting copy and
    // GetSentRequests still shows the request as not cancelled.
    m_sent.push_back(sent);
    if (m_answersAtOnce)
        Reply(sent);
    else
        m_waiting.push_back(std::move(sent));
}

void ZLHttpManagerMemory::Reply(const SentRequest& sent)
{
    if (sent.cancelled) {
        HandleResponse(sent.requestId, 0, "cancelled", {}, {});
        return;
    }
    if (sent.withOption) {
        for (int step : m_progressSteps)
            HandleProgress(sent.requestId, step);
    }
    const auto found = m_answers.find(sent.request.url);
    if (found == m_answers.end()) {
        HandleResponse(sent.requestId, 404, "not found", {}, {});
        return;
    }
    const Answer& answer = found->second;
    HandleResponse(sent.requestId, answer.status, answer.text, answer.headers, answer.body);
}
