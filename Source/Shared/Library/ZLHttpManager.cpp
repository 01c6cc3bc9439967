/*
 * Pairs each outgoing web request with its callback through a freshly made id. The sending methods
 * store the callback in the table for its kind, hand the request to the platform and return the
 * id. The platform's answer comes back through HandleResponse, which empties the tables for that
 * id and calls what it found; HandleProgress may run many times before that. Cancel only marks a
 * waiting id, and the mark is used up when the answer arrives. The tables and the list of
 * cancelled ids are shared without a lock here, so calls must not overlap on different threads.
 */
#include "Library/ZLHttpManager.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include <json/json.h>

#include "Library/Guid.h"

namespace {

// Takes the id's callback out of its table, so that a callback may safely start new
// requests or answer its own id again.
template <typename Callback>
Callback TakeCallback(std::map<std::string, Callback>& table, const std::string& requestId)
{
    const auto found = table.find(requestId);
    // An unknown id, or one sent without a callback, yields an empty callback, which
    // HandleResponse skips.
    if (found == table.end())
        return Callback();
    // Moved out before the erase, which destroys the table's entry.
    Callback callback = std::move(found->second);
    table.erase(found);
    return callback;
}

}

ZLHttpManager::ZLHttpManager()
{
    Json::StreamWriterBuilder writer;
    // Empty indentation makes JsonCpp write the value on one line, without padding.
    writer["indentation"] = "";
    // The builder hands over a new object that the caller must own. Writer and reader are made
    // once and reused by every request.
    m_writer.reset(writer.newStreamWriter());
    Json::CharReaderBuilder reader;
    reader["collectComments"] = true;
    m_reader.reset(reader.newCharReader());
}

ZLHttpManager::~ZLHttpManager() = default;

std::string ZLHttpManager::Send(const ZLHttpRequest& request, ResponseCallback callback)
{
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    // Kept before the platform sees the request: a platform that answers at once (a malformed
    // URL, a cached page) must still find the callback.
    if (callback)
        m_responseCallbacks[requestId] = std::move(callback);
    SendRequest(requestId, request);
    return requestId;
}

std::string ZLHttpManager::Get(const std::string& url, int option, CompletionCallback completion,
                               ProgressCallback progress)
{
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    // Both callbacks share the id, but only the completion reports the end; the progress entry is
    // simply dropped then.
    if (completion)
        m_completionCallbacks[requestId] = std::move(completion);
    if (progress)
        m_progressCallbacks[requestId] = std::move(progress);
    SendRequestWithOption(requestId, ZLHttpRequest{url, "GET", {}, {}}, option);
    return requestId;
}

std::string ZLHttpManager::GetJson(const std::string& url, JsonCallback callback)
{
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    if (callback)
        m_jsonCallbacks[requestId] = std::move(callback);
    SendRequest(requestId, ZLHttpRequest{url, "GET", {{"Accept", "application/jsonrequest"}}, {}});
    return requestId;
}

std::string ZLHttpManager::GetText(const std::string& url, TextCallback callback)
{
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    if (callback)
        m_textCallbacks[requestId] = std::move(callback);
    SendRequest(requestId, ZLHttpRequest{url, "GET", {}, {}});
    return requestId;
}

std::string ZLHttpManager::PostJson(const std::string& url, const Json::Value& value, JsonCallback callback)
{
    std::ostringstream text;
    // The body is written first because Content-Length below is its size in bytes: {"a":1} gives
    // "7".
    m_writer->write(value, &text);
    ZLHttpRequest request{url, "POST", {}, text.str()};
    request.headers["Accept"] = "application/jsonrequest";
    request.headers["Content-Encoding"] = "identity";
    request.headers["Content-Type"] = "application/jsonrequest";
    request.headers["Content-Length"] = std::to_string(request.body.size());

    const std::string requestId = FMLibrary::Guid::NewGuidString();
    if (callback)
        m_jsonCallbacks[requestId] = std::move(callback);
    SendRequest(requestId, request);
    return requestId;
}

void ZLHttpManager::Cancel(const std::string& requestId)
{
    // Only a request that still waits will be answered; remembering any other id would keep
    // it in the list for good.
    m_progressCallbacks.erase(requestId);
    // The progress entry has to be gone by now, since IsWaiting counts that table too. The search
    // keeps a second Cancel from adding a second mark, of which the answer would remove only one.
    if (IsWaiting(requestId)
        && std::find(m_cancelled.begin(), m_cancelled.end(), requestId) == m_cancelled.end())
        m_cancelled.push_back(requestId);
    // Called after marking, so a platform that answers from inside this call already finds the
    // request cancelled.
    CancelRequest(requestId);
}

void ZLHttpManager::HandleResponse(const std::string& requestId, int status, const std::string& text,
                                   const std::map<std::string, std::string>& headers, const std::string& body)
{
    // All tables are emptied before the cancelled test, so a cancelled request leaves no callback
    // behind either.
    ResponseCallback response = TakeCallback(m_responseCallbacks, requestId);
    CompletionCallback completion = TakeCallback(m_completionCallbacks, requestId);
    JsonCallback json = TakeCallback(m_jsonCallbacks, requestId);
    TextCallback textCallback = TakeCallback(m_textCallbacks, requestId);
    // The request has ended: later progress notes for it mean nothing.
    m_progressCallbacks.erase(requestId);

    const auto cancelled = std::find(m_cancelled.begin(), m_cancelled.end(), requestId);
    if (cancelled != m_cancelled.end()) {
        // The mark goes with the answer it suppressed, and no callback runs.
        m_cancelled.erase(cancelled);
        return;
    }

    // Only 200 counts as success; a 204, for example, reports false.
    const bool succeeded = status == 200;
    // Each sending method fills just one of these four tables for its id, so at most one branch
    // has a callback.
    if (response) {
        response(ZLHttpResponse{requestId, status, headers, text, body});
    } else if (completion) {
        completion(succeeded);
    } else if (json) {
        Json::Value value;
        std::string errors;
        bool parsed = false;
        // JsonCpp can throw instead of returning false, for example on nesting beyond its stack
        // limit; both count as a failed parse.
        try {
            parsed = m_reader->parse(body.data(), body.data() + body.size(), &value, &errors);
        } catch (const std::exception&) {
            parsed = false;
        }
        // A failed parse may leave the value half filled, so the callback gets a null value
        // instead.
        if (!parsed)
            value = Json::Value();
        // The flag tells whether the body parsed, not whether the request succeeded: a 404 with a
        // valid JSON body still gives true.
        json(parsed, value);
    } else if (textCallback) {
        // The body is passed on for any status, so an error page arrives together with false.
        textCallback(succeeded, body);
    }
}

void ZLHttpManager::HandleProgress(const std::string& requestId, int progress)
{
    // Progress for an ended, cancelled or unknown id finds no entry and is ignored.
    const auto found = m_progressCallbacks.find(requestId);
    if (found == m_progressCallbacks.end())
        return;
    // A copy, so that a callback that cancels or ends its own request stays alive while it runs.
    const ProgressCallback callback = found->second;
    callback(progress);
}

bool ZLHttpManager::IsWaiting(const std::string& requestId) const
{
    // An id waits as long as any table holds it, so a request sent without callbacks never counts
    // as waiting.
    return m_responseCallbacks.count(requestId) || m_completionCallbacks.count(requestId)
           || m_progressCallbacks.count(requestId) || m_jsonCallbacks.count(requestId)
           || m_textCallbacks.count(requestId);
}
