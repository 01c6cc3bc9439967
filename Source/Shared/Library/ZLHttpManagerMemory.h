#pragma once

#include <map>
#include <string>
#include <vector>

#include "Library/ZLHttpManager.h"

// A request manager that answers from memory instead of the network: for tests and for
// working without a connection. Answers are given per URL; a URL without one answers 404.
// Requests are answered when DeliverPending runs (as the network would, later), or at once
// when SetAnswersAtOnce(true). A cancelled request still ends, as on the network, with
// status 0 and the text "cancelled".
class ZLHttpManagerMemory : public ZLHttpManager {
public:
    struct Answer {
        int status = 200;
        std::map<std::string, std::string> headers;
        std::string text;
        std::string body;
    };

    struct SentRequest {
        std::string requestId;
        ZLHttpRequest request;
        int option = 0;
        bool withOption = false;
        bool cancelled = false;
    };

    void SetAnswer(const std::string& url, Answer answer);
    // Progress values reported, in order, before the answer of a request made with an option.
    void SetProgressSteps(std::vector<int> steps);
    void SetAnswersAtOnce(bool atOnce);

    // Answers every waiting request, oldest first; answers the number answered.
    int DeliverPending();

    const std::vector<SentRequest>& GetSentRequests() const { return m_sent; }
    const std::vector<std::string>& GetCancelledAtPlatform() const { return m_cancelledAtPlatform; }

    void CancelRequest(const std::string& requestId) override;
    void SendRequest(const std::string& requestId, const ZLHttpRequest& request) override;
    void SendRequestWithOption(const std::string& requestId, const ZLHttpRequest& request, int option) override;

private:
    // Records the request, then answers it or keeps it waiting.
    void Take(SentRequest sent);
    void Reply(const SentRequest& sent);

    std::map<std::string, Answer> m_answers;
    std::vector<int> m_progressSteps;
    bool m_answersAtOnce = false;
    std::vector<SentRequest> m_sent;
    std::vector<SentRequest> m_waiting;
    std::vector<std::string> m_cancelledAtPlatform;
};
