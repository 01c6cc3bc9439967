#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Talks to another application through x-callback-url requests: keeps each request's
// callback under its id, lets at most maxOpenRequests wait for an answer and holds the rest,
// and routes each answer that comes back under the own prefix to its callback. The platform
// subclass opens the URLs; the shell hands every answer of the own scheme to ReceiveResponse.
// Main thread only.
class ZLXCallbackUrlDelegate {
public:
    using QueryParameters = std::map<std::string, std::string>;
    // Written into the request in this order.
    using RequestParameters = std::vector<std::pair<std::string, std::string>>;
    // (request id, success, the answer's query parameters). May send further requests.
    using Callback = std::function<void(const std::string&, bool, const QueryParameters&)>;

    ZLXCallbackUrlDelegate(int maxOpenRequests, std::string callbackUrlPrefix);
    virtual ~ZLXCallbackUrlDelegate();
    ZLXCallbackUrlDelegate(const ZLXCallbackUrlDelegate&) = delete;
    ZLXCallbackUrlDelegate& operator=(const ZLXCallbackUrlDelegate&) = delete;

    // Opens the request in the other application.
    virtual void OpenUrl(const std::string& url) = 0;

    // Builds scheme://x-callback-url/action?parameters&x-success=...&x-error=... under a new
    // request id, sends or queues it, and answers the id. Every value is percent-encoded,
    // except an "id", "sheet" or "group" value made only of URL-safe characters, which the
    // other application reads as it is.
    std::string SendRequest(const std::string& scheme, const std::string& action,
                            const RequestParameters& parameters, Callback callback);
    // Opens the request when fewer than maxOpenRequests wait for an answer, else queues it.
    void QueueOrOpen(const std::string& url, const std::string& requestId, Callback callback);
    // Runs the callback of the answer's request, then sends the oldest waiting request.
    // An answer that does not begin with the own prefix is not ours (any program can open a
    // URL of our scheme) and changes nothing.
    void ReceiveResponse(const std::string& url);
    // Forgets the request, sent or waiting; sends nothing in its place.
    void CancelRequest(const std::string& requestId);

    // An application that never answers would otherwise hold every later request back.
    void SetRequestTimeout(double seconds) { requestTimeout = seconds; }
    // Seconds on any steady scale; the default reads the process's steady clock.
    void SetClock(std::function<double()> clock);
    // Forgets every request in flight for at least the time-out, runs its callback with
    // failure and {"errorCode": "timeout"}, and sends one waiting request in its place.
    void ExpireRequests();

    std::size_t GetOpenRequestCount() const { return requestCallbacks.size(); }
    std::size_t GetPendingRequestCount() const { return pendingRequests.size(); }
    const std::string& GetCallbackUrlPrefix() const { return callbackUrlPrefix; }

protected:
    struct PendingRequest {
        std::string url;
        std::string requestId;
        Callback callback;
    };

    int maxOpenRequests;
    // Requests not yet sent, oldest first.
    std::list<PendingRequest> pendingRequests;
    // One entry per request sent and not yet answered or cancelled.
    std::map<std::string, Callback> requestCallbacks;
    // Where answers come back ("zell://x-callback-url/").
    std::string callbackUrlPrefix;

private:
    bool HasRoomForRequest() const;
    void SendNextWaitingRequest();
    // Runs the stored callback (its entry kept meanwhile, so requests it sends wait), then
    // forgets the request.
    void FinishRequest(const std::string& requestId, bool success, const QueryParameters& query);

    // When each request in flight was opened, on the clock below.
    std::map<std::string, double> requestSentTimes;
    double requestTimeout = 60;
    std::function<double()> clock;
};

// The process's callback-URL client, installed with the host services.
extern ZLXCallbackUrlDelegate* gXCallbackUrlDelegate;
