#include "Sync/ZLXCallbackUrlDelegate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/ZLApplicationDelegate.h"

ZLXCallbackUrlDelegate* gXCallbackUrlDelegate = nullptr;

namespace {

const char* const kLogPrefix = "ZLXCallbackUrlDelegate::ReceiveResponse(): ";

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
    for (const auto& [key, value] : query)
        ZLApplicationDelegate::LogWithTime(prefix + "        " + key + " = " + value);
    ZLApplicationDelegate::LogWithTime(prefix + "    }\n");
}

}

ZLXCallbackUrlDelegate::ZLXCallbackUrlDelegate(int maxOpenRequests, std::string callbackUrlPrefix)
    : maxOpenRequests(maxOpenRequests)
    , callbackUrlPrefix(std::move(callbackUrlPrefix))
{
}

ZLXCallbackUrlDelegate::~ZLXCallbackUrlDelegate() = default;

void ZLXCallbackUrlDelegate::QueueOrOpen(const std::string& url, const std::string& requestId, Callback callback)
{
    if (requestCallbacks.size() < static_cast<std::size_t>(std::max(maxOpenRequests, 0))) {
        requestCallbacks[requestId] = std::move(callback);
        OpenUrl(url);
        return;
    }
    pendingRequests.push_back({url, requestId, std::move(callback)});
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
    const bool success = FMLibrary::EqualsIgnoreCase(action, "success");
    const QueryParameters query = FMLibrary::ParseUrlQuery(rest);
    if (!success)
        LogFailure(requestId, action, query);

    if (const auto found = requestCallbacks.find(requestId); found != requestCallbacks.end()) {
        // A copy runs: the callback may send requests that change the map. Its entry stays
        // meanwhile, so those requests count against the limit and wait.
        const Callback callback = found->second;
        if (callback)
            callback(requestId, success, query);
        requestCallbacks.erase(requestId);
    }

    if (!pendingRequests.empty() && requestCallbacks.size() < static_cast<std::size_t>(std::max(maxOpenRequests, 0))) {
        PendingRequest next = std::move(pendingRequests.front());
        pendingRequests.pop_front();
        QueueOrOpen(next.url, next.requestId, std::move(next.callback));
    }
}

void ZLXCallbackUrlDelegate::CancelRequest(const std::string& requestId)
{
    requestCallbacks.erase(requestId);
    pendingRequests.remove_if([&](const PendingRequest& request) { return request.requestId == requestId; });
}
