/*
 * Sends requests to another application as x-callback-url links and pairs each answer with its
 * callback by request id. SendRequest builds the link and QueueOrOpen opens it or puts it in the
 * queue; ReceiveResponse later runs the callback through FinishRequest and lets
 * SendNextWaitingRequest use the freed place. ExpireRequests takes the same way out with a made-up
 * failure. requestCallbacks and requestSentTimes gain and lose their entries together, and the
 * size of the first is what the limit is checked against.
 */
#include "Sync/ZLXCallbackUrlDelegate.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"
#include "Library/ZLApplicationDelegate.h"

ZLXCallbackUrlDelegate* gXCallbackUrlDelegate = nullptr;

namespace {

const char* const kLogPrefix = "ZLXCallbackUrlDelegate::ReceiveResponse(): ";

// Looks for the word anywhere in the name, so "access-token" and "Access_Token" both count. Only
// ASCII letters are lowered, which keeps the result independent of the locale.
bool HoldsToken(const std::string& key)
{
    std::string lower = key;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return lower.find("token") != std::string::npos;
}

void LogFailure(const std::string& requestId, const std::string& action,
                const ZLXCallbackUrlDelegate::QueryParameters& query)
{
    if (!gApplicationDelegate)
        return;
    const std::string prefix = kLogPrefix;
    ZLApplicationDelegate::LogWithTime(prefix + "Callback failed: " + requestId);
    ZLApplicationDelegate::LogWithTime(prefix + "    action: " + action);
    ZLApplicationDelegate::LogWithTime(prefix + "    success: 0");
    ZLApplicationDelegate::LogWithTime(prefix + "    queryParts: {");
    // An answer may carry an access token; the log is no place for it.
    for (const auto& [key, value] : query)
        ZLApplicationDelegate::LogWithTime(prefix + "        " + key + " = " + (HoldsToken(key) ? "<hidden>" : value));
    ZLApplicationDelegate::LogWithTime(prefix + "    }\n");
}

// Letters, digits and "-", "_", ".", "~": a value made only of these cannot end its
// parameter or start another.
bool IsUrlSafe(const std::string& value)
{
    return std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~';
    });
}

bool IsItemKey(const std::string& key)
{
    return key == "id" || key == "sheet" || key == "group";
}

double SteadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}

ZLXCallbackUrlDelegate::ZLXCallbackUrlDelegate(int maxOpenRequests, std::string callbackUrlPrefix)
    : maxOpenRequests(maxOpenRequests)
    , callbackUrlPrefix(std::move(callbackUrlPrefix))
    , clock(SteadySeconds)
{
}

ZLXCallbackUrlDelegate::~ZLXCallbackUrlDelegate() = default;

void ZLXCallbackUrlDelegate::SetClock(std::function<double()> newClock)
{
    // An empty function brings the default back, so clock() can be called anywhere without a
    // check.
    clock = newClock ? std::move(newClock) : std::function<double()>(SteadySeconds);
}

std::string ZLXCallbackUrlDelegate::SendRequest(const std::string& scheme, const std::string& action,
                                                const RequestParameters& parameters, Callback callback)
{
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    std::string url = scheme + "://x-callback-url/" + action;
    char separator = '?';
    for (const auto& [key, value] : parameters) {
        url += separator;
        url += key + "=" + (IsItemKey(key) && IsUrlSafe(value) ? value : FMLibrary::PercentEncode(value));
        separator = '&';
    }
    // Still "?" when there were no parameters, so x-success then opens the query; otherwise "&".
    url += separator;
    url += "x-success=" + FMLibrary::PercentEncode(callbackUrlPrefix + requestId + "/success");
    url += "&x-error=" + FMLibrary::PercentEncode(callbackUrlPrefix + requestId + "/error");
    QueueOrOpen(url, requestId, std::move(callback));
    return requestId;
}

bool ZLXCallbackUrlDelegate::HasRoomForRequest() const
{
    // A negative limit cast to size_t would become huge and let everything through; raised to 0 it
    // makes every request wait.
    return requestCallbacks.size() < static_cast<std::size_t>(std::max(maxOpenRequests, 0));
}

void ZLXCallbackUrlDelegate::QueueOrOpen(const std::string& url, const std::string& requestId, Callback callback)
{
    if (HasRoomForRequest()) {
        // Stored before OpenUrl, so an answer that arrives while the URL is being opened already
        // finds its callback.
        requestCallbacks[requestId] = std::move(callback);
        requestSentTimes[requestId] = clock();
        OpenUrl(url);
        return;
    }
    pendingRequests.push_back({url, requestId, std::move(callback)});
}

void ZLXCallbackUrlDelegate::SendNextWaitingRequest()
{
    if (pendingRequests.empty() || !HasRoomForRequest())
        return;
    PendingRequest next = std::move(pendingRequests.front());
    pendingRequests.pop_front();
    // Room was checked above, so this opens the request; without that check it would go to the
    // back of the queue and lose its turn.
    QueueOrOpen(next.url, next.requestId, std::move(next.callback));
}

void ZLXCallbackUrlDelegate::FinishRequest(const std::string& requestId, bool success, const QueryParameters& query)
{
    // An id that was cancelled, timed out or already answered has no entry here, and its late
    // answer is dropped.
    const auto found = requestCallbacks.find(requestId);
    if (found == requestCallbacks.end())
        return;
    // A copy runs: the callback may send requests that change the map. Its entry stays
    // meanwhile, so those requests count against the limit and wait.
    const Callback callback = found->second;
    if (callback)
        callback(requestId, success, query);
    // Erased by id and not through the iterator: the callback may have cancelled its own request,
    // which leaves the iterator invalid, while erasing a missing id does nothing.
    requestCallbacks.erase(requestId);
    requestSentTimes.erase(requestId);
}

void ZLXCallbackUrlDelegate::ReceiveResponse(const std::string& url)
{
    if (url.compare(0, callbackUrlPrefix.size(), callbackUrlPrefix) != 0)
        return;
    // The pieces after the scheme: "x-callback-url", the request id, the result word, then
    // the query's pieces.
    const std::size_t schemeEnd = callbackUrlPrefix.find("://");
    const std::string rest = url.substr(schemeEnd == std::string::npos ? 0 : schemeEnd + 3);
    const std::vector<std::string> pieces = FMLibrary::SplitString(rest, "/?");
    if (pieces.size() < 3)
        return;
    const std::string requestId = pieces[1];
    const std::string action = pieces[2];
    // Any result word but "success" counts as a failure.
    const bool success = FMLibrary::EqualsIgnoreCase(action, "success");
    const QueryParameters query = FMLibrary::ParseUrlQuery(rest);
    if (!success)
        LogFailure(requestId, action, query);

    FinishRequest(requestId, success, query);
    // Has to follow FinishRequest, since only the erased entry makes room for a waiting request.
    SendNextWaitingRequest();
}

void ZLXCallbackUrlDelegate::CancelRequest(const std::string& requestId)
{
    requestCallbacks.erase(requestId);
    requestSentTimes.erase(requestId);
    pendingRequests.remove_if([&](const PendingRequest& request) { return request.requestId == requestId; });
}

void ZLXCallbackUrlDelegate::ExpireRequests()
{
    const double now = clock();
    // The ids are gathered first because the callbacks run below may add and remove entries of the
    // map being walked.
    std::vector<std::string> expired;
    for (const auto& [requestId, sentAt] : requestSentTimes) {
        // A request sent at 100 with the default 60 seconds expires from 160 on, the exact moment
        // included.
        if (now - sentAt >= requestTimeout)
            expired.push_back(requestId);
    }
    for (const std::string& requestId : expired) {
        // A callback of an earlier one may have cancelled it meanwhile.
        if (!requestCallbacks.count(requestId))
            continue;
        FinishRequest(requestId, false, {{"errorCode", "timeout"}});
        SendNextWaitingRequest();
    }
}
