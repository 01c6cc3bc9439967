#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Json {
class CharReader;
class StreamWriter;
class Value;
}

// A request as handed to the platform.
struct ZLHttpRequest {
    std::string url;
    std::string method;  // "GET" or "POST"
    std::map<std::string, std::string> headers;
    std::string body;  // empty for "GET"
};

// An answer as given to a raw-response callback.
struct ZLHttpResponse {
    std::string requestId;
    int status = 0;
    std::map<std::string, std::string> headers;
    std::string text;  // passed through from the platform (its status line or error text)
    std::string body;
};

// Talks JSON to a web service. Each request gets a new id under which the caller's callback
// waits; a subclass for the platform performs the request and reports back through
// HandleResponse (and HandleProgress), on the thread that owns the manager.
// A platform subclass must keep the server certificate checks on: never accept a certificate
// that the system does not trust, not even for a test server.
class ZLHttpManager {
public:
    using ResponseCallback = std::function<void(const ZLHttpResponse&)>;
    using CompletionCallback = std::function<void(bool succeeded)>;
    using ProgressCallback = std::function<void(int progress)>;
    using JsonCallback = std::function<void(bool parsed, const Json::Value& value)>;
    using TextCallback = std::function<void(bool succeeded, const std::string& body)>;

    ZLHttpManager();
    ZLHttpManager(const ZLHttpManager&) = delete;
    ZLHttpManager& operator=(const ZLHttpManager&) = delete;
    // Releases every waiting callback without calling it.
    virtual ~ZLHttpManager();

    // Stops the request at the platform; its answer, if one still comes, reaches no callback.
    virtual void CancelRequest(const std::string& requestId) = 0;
    // Performs the request and reports its end through HandleResponse, exactly once.
    virtual void SendRequest(const std::string& requestId, const ZLHttpRequest& request) = 0;
    // The same, for requests that also report progress through HandleProgress.
    virtual void SendRequestWithOption(const std::string& requestId, const ZLHttpRequest& request, int option) = 0;

    // Each answers the new request's id at once. Empty callbacks are not kept.
    std::string Send(const ZLHttpRequest& request, ResponseCallback callback);
    std::string Get(const std::string& url, int option, CompletionCallback completion, ProgressCallback progress);
    std::string GetJson(const std::string& url, JsonCallback callback);
    std::string GetText(const std::string& url, TextCallback callback);
    std::string PostJson(const std::string& url, const Json::Value& value, JsonCallback callback);

    // Marks the request as cancelled, so that its answer calls nothing, and tells the platform.
    void Cancel(const std::string& requestId);

    // Called by the platform when a request has ended: calls at most one callback of the id.
    void HandleResponse(const std::string& requestId, int status, const std::string& text,
                        const std::map<std::string, std::string>& headers, const std::string& body);
    // Called by the platform while a request runs.
    void HandleProgress(const std::string& requestId, int progress);

    // Whether any callback of the id is still waiting (progress callbacks included).
    bool IsWaiting(const std::string& requestId) const;

private:
    std::vector<std::string> m_cancelled;
    std::map<std::string, ResponseCallback> m_responseCallbacks;
    std::map<std::string, CompletionCallback> m_completionCallbacks;
    std::map<std::string, ProgressCallback> m_progressCallbacks;
    std::map<std::string, JsonCallback> m_jsonCallbacks;
    std::map<std::string, TextCallback> m_textCallbacks;
    std::unique_ptr<Json::StreamWriter> m_writer;
    std::unique_ptr<Json::CharReader> m_reader;
};
