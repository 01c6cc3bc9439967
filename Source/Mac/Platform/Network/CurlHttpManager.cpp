/*
 * Runs each HTTP request as a blocking libcurl call on its own thread and hands the result to
 * HandleResponse from a task on the main loop. A Transfer, shared by the manager's tables, the
 * worker and that task, carries the request in and the answer out. Cancelling only raises a flag
 * in it, which the progress callback reads. m_mutex guards the table of running requests and the
 * list of threads; finished threads are joined by a later SendRequest or by the destructor.
 */
#include "Platform/Network/CurlHttpManager.h"

#include <cctype>
#include <mutex>
#include <system_error>

#include <curl/curl.h>

#include "Platform/MainLoop.h"

namespace {

void PrepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

template <typename Value>
void Set(CURL* easy, CURLoption option, Value value)
{
    curl_easy_setopt(easy, option, value);
}

// A header name or value that would end the header line early is not sent.
bool IsHeaderSafe(const std::string& text)
{
    for (const char character : text) {
        if (character == '\r' || character == '\n' || character == '\0')
            return false;
    }
    return true;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    return text.substr(start);
}

}

// One request from sending to answer. The worker fills in the result before it posts its task, and
// the main loop reads it only in that task, so those fields need no lock. The two flags are atomic
// because other threads use them while the worker runs.
struct CurlHttpManager::Transfer {
    std::string requestId;
    ZLHttpRequest request;
    std::uint64_t maxBytes = 0;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};

    // Filled by the worker.
    int status = 0;
    std::string text;
    std::map<std::string, std::string> headers;
    std::string body;
    bool overLimit = false;
};

namespace {

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& body = *static_cast<std::pair<std::string*, std::uint64_t>*>(user);
    const std::size_t length = size * count;
    // The size held never passes the limit, so the subtraction cannot wrap. With a limit of 100
    // and 90 held, 10 more bytes fit; 11 give the answer 0, which libcurl takes as a write error
    // and ends the transfer.
    if (length > body.second - body.first->size())
        return 0;
    body.first->append(data, length);
    return length;
}

std::size_t WriteHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto& headers = *static_cast<std::map<std::string, std::string>*>(user);
    const std::string line(data, size * count);
    // The first colon splits the line, so a value may hold colons: "X-Time: 10:30" gives "X-Time"
    // and "10:30", with the line end trimmed off.
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos && colon > 0)
        headers[Trimmed(line.substr(0, colon))] = Trimmed(line.substr(colon + 1));
    else if (line.starts_with("HTTP/"))
        headers.clear();  // a new answer (after a 100 Continue): only its own headers count
    return size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // An answer of 1 makes libcurl abort. It keeps asking while no data moves, so a silent server
    // does not hold up a cancel.
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}

CurlHttpManager::CurlHttpManager(MainLoop& mainLoop, DownloadLimits limits)
    : m_mainLoop(mainLoop)
    , m_limits(limits)
{
    PrepareLibrary();
}

CurlHttpManager::~CurlHttpManager()
{
    std::vector<std::pair<std::shared_ptr<Transfer>, std::thread>> workers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& entry : m_running)
            entry.second->cancelled = true;
        // Workers still post their last task while they are being joined, so the main loop has to
        // outlive the manager. That task later finds m_alive gone and does nothing.
        workers = std::move(m_workers);
    }
    for (auto& worker : workers) {
        worker.first->cancelled = true;
        if (worker.second.joinable())
            worker.second.join();
    }
}

void CurlHttpManager::CancelRequest(const std::string& requestId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_running.find(requestId);
    if (found != m_running.end())
        found->second->cancelled = true;
}

void CurlHttpManager::SendRequestWithOption(const std::string& requestId, const ZLHttpRequest& request, int)
{
    SendRequest(requestId, request);
}

void CurlHttpManager::SendRequest(const std::string& requestId, const ZLHttpRequest& request)
{
    // Comes before the lock below, because it takes the same non-recursive mutex itself.
    joinFinishedWorkers();
    auto transfer = std::make_shared<Transfer>();
    transfer->requestId = requestId;
    transfer->request = request;
    transfer->maxBytes = m_limits.maxBytes;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running[requestId] = transfer;
    try {
        m_workers.emplace_back(transfer, std::thread([this, transfer] { run(transfer); }));
    } catch (const std::system_error&) {
        // No thread to be had: the request ends at once, as a failure.
        m_running.erase(requestId);
        std::weak_ptr<int> alive = m_alive;
        // Posted rather than called: the mutex is held here, and a handler that sent another
        // request would lock it again.
        m_mainLoop.post([this, alive, requestId] {
            if (alive.lock())
                HandleResponse(requestId, 0, "The request could not be started.", {}, {});
        });
    }
}

void CurlHttpManager::joinFinishedWorkers()
{
    std::vector<std::thread> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            // The flag is the worker's last act, so the join below waits only for the thread to
            // wind down.
            if (it->first->finished) {
                done.push_back(std::move(it->second));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::thread& thread : done)
        thread.join();
}

void CurlHttpManager::run(const std::shared_ptr<Transfer>& transfer)
{
    const ZLHttpRequest& request = transfer->request;
    CURL* easy = curl_easy_init();
    char errorText[CURL_ERROR_SIZE] = {0};
    curl_slist* headerList = nullptr;
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    std::pair<std::string*, std::uint64_t> body(&transfer->body, transfer->maxBytes);
    if (easy != nullptr) {
        Set(easy, CURLOPT_URL, request.url.c_str());
        Set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is delivered as the answer itself, for example as status 302 with its
        // headers.
        Set(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for its timeouts, which do not go together with several
        // threads.
        Set(easy, CURLOPT_NOSIGNAL, 1L);
        Set(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Set(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        Set(easy, CURLOPT_ERRORBUFFER, errorText);
        Set(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connectTimeout.count()));
        Set(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_limits.stallBytesPerSecond));
        Set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stallTimeout.count()));
        Set(easy, CURLOPT_TIMEOUT, static_cast<long>(m_limits.totalTimeout.count()));
        Set(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        Set(easy, CURLOPT_WRITEDATA, &body);
        Set(easy, CURLOPT_HEADERFUNCTION, &WriteHeader);
        Set(easy, CURLOPT_HEADERDATA, &transfer->headers);
        Set(easy, CURLOPT_NOPROGRESS, 0L);
        Set(easy, CURLOPT_XFERINFOFUNCTION, &Progress);
        Set(easy, CURLOPT_XFERINFODATA, &transfer->cancelled);
        // The body's length is libcurl's to send; a caller's own would only disagree with it.
        for (const auto& [name, value] : request.headers) {
            if (name.empty() || !IsHeaderSafe(name) || !IsHeaderSafe(value) || name.find(':') != std::string::npos)
                continue;
            if (name == "Content-Length")
                continue;
            if (name == "User-Agent") {
                Set(easy, CURLOPT_USERAGENT, value.c_str());
                continue;
            }
            headerList = curl_slist_append(headerList, (name + ": " + value).c_str());
        }
        // libcurl would otherwise ask the server to confirm before a large body.
        headerList = curl_slist_append(headerList, "Expect:");
        Set(easy, CURLOPT_HTTPHEADER, headerList);
        if (request.method == "POST") {
            Set(easy, CURLOPT_POST, 1L);
            // libcurl keeps only this pointer; the transfer holds the bytes until the call is
            // over. The size is given apart because a body may contain zero bytes.
            Set(easy, CURLOPT_POSTFIELDS, request.body.data());
            Set(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        } else {
            Set(easy, CURLOPT_HTTPGET, 1L);
        }
        // When cancelled before the start, result stays CURLE_FAILED_INIT and the text below
        // becomes "cancelled".
        if (!transfer->cancelled)
            result = curl_easy_perform(easy);
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(easy);
    }
    // The handle only pointed to this list, so the list is freed after the handle.
    curl_slist_free_all(headerList);

    // CURLE_OK means that an answer came, whatever its code: a 404 is delivered as status 404,
    // text "HTTP 404" and the server's body. A failed transfer drops the part of the body it had
    // received.
    if (result == CURLE_OK) {
        transfer->status = static_cast<int>(status);
        transfer->text = "HTTP " + std::to_string(status);
    } else {
        transfer->status = 0;
        transfer->body.clear();
        transfer->text = transfer->cancelled ? std::string("cancelled")
                         : errorText[0] != 0 ? std::string(errorText)
                                             : std::string(curl_easy_strerror(result));
    }

    std::weak_ptr<int> alive = m_alive;
    m_mainLoop.post([this, alive, transfer] {
        // This check holds only if the manager is destroyed on the main loop's thread; elsewhere
        // the destructor could run right after it.
        if (!alive.lock())
            return;
        {
            // The lock is released before the handler is called, so the handler may send or cancel
            // requests.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_running.erase(transfer->requestId);
        }
        HandleResponse(transfer->requestId, transfer->status, transfer->text, transfer->headers, transfer->body);
    });
    transfer->finished = true;
}
