#pragma once

#include <cstddef>
#include <functional>
#include <list>
#include <map>
#include <string>

// Talks to another application through x-callback-url requests: keeps each request's
// callback under its id, lets at most maxOpenRequests wait for an answer and holds the rest,
// and routes each answer that comes back under the own prefix to its callback. The platform
// subclass opens the URLs; the shell hands every answer of the own scheme to ReceiveResponse.
// Main thread only.
class ZLXCallbackUrlDelegate {
public:
    using QueryParameters = std::map<std::string, std::string>;
    // (request id, success, the answer's query parameters). May send further requests.
    using Callback = std::function<void(const std::string&, bool, const QueryParameters&)>;

    ZLXCallbackUrlDelegate(int maxOpenRequests, std::string callbackUrlPrefix);
    virtual ~ZLXCallbackUrlDelegate();
    ZLXCallbackUrlDelegate(const ZLXCallbackUrlDelegate&) = delete;
    ZLXCallbackUrlDelegate& operator=(const ZLXCallbackUrlDelegate&) = delete;

    // Opens the request in the other application.
    virtual void OpenUrl(const std::string& url) = 0;

    // Opens the request when fewer than maxOpenRequests wait for an answer, else queues it.
    void QueueOrOpen(const std::string& url, const std::string& requestId, Callback callback);
    // Runs the callback of the answer's request, then sends the oldest waiting request.
    // An answer that does not begin with the own prefix is not ours (any program can open a
    // URL of our scheme) and changes nothing.
    void ReceiveResponse(const std::string& url);
    // Forgets the request, sent or waiting; sends nothing in its place.
    void CancelRequest(const std::string& requestId);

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
};

// The process's callback-URL client, installed with the host services.
extern ZLXCallbackUrlDelegate* gXCallbackUrlDelegate;
