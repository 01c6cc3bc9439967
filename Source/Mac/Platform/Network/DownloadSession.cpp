/*
 * Downloads a list of files on one worker thread, several at a time, through libcurl's multi
 * interface. run starts transfers up to the parallel limit, drives them, reports each one once as
 * arrived or not, and then calls the finished block. A body streams into a temporary file beside
 * its destination, and end renames it into place only after a complete 2xx answer, so a failed
 * download leaves the destination as it was. cancel sets a flag and wakes the worker, which does
 * the clearing up itself.
 */
#include "Platform/Network/DownloadSession.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void PrepareLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Body {
    int file = -1;
    std::uint64_t written = 0;
    std::uint64_t maxBytes = 0;
};

// Answers fewer bytes than given to stop the transfer: a body over the limit (also one that
// announced no length) or a full disk.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
    Body& body = *static_cast<Body*>(user);
    const std::size_t length = size * count;
    // written never passes the limit, so the subtraction cannot wrap. With 90 of 100 bytes
    // written, a block of 10 still fits and one of 11 stops the transfer.
    if (length > body.maxBytes - body.written)
        return 0;
    std::size_t done = 0;
    while (done < length) {
        // write may take only part of the block; the rest is offered again from where it stopped.
        const ssize_t wrote = ::write(body.file, data + done, length - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return 0;
        done += static_cast<std::size_t>(wrote);
    }
    body.written += length;
    return length;
}

// A hidden file beside the destination, so that the finished body is renamed into place on
// the same file system.
std::string TemporaryPattern(const std::string& destination)
{
    // "/a/b.png" gives "/a/.b.png.download-XXXXXX", and a bare "b.png" gives
    // "./.b.png.download-XXXXXX".
    const std::size_t slash = destination.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : destination.substr(0, slash);
    const std::string name = slash == std::string::npos ? destination : destination.substr(slash + 1);
    return folder + "/." + name + ".download-XXXXXX";
}

template <typename Value>
void Set(CURL* easy, CURLoption option, Value value)
{
    curl_easy_setopt(easy, option, value);
}

}

DownloadSession::DownloadSession(std::vector<Transfer> transfers, DownloadLimits limits, std::string userAgent)
    : m_transfers(std::move(transfers))
    , m_limits(limits)
    , m_userAgent(std::move(userAgent))
{
    PrepareLibrary();
    m_multi = curl_multi_init();
}

DownloadSession::~DownloadSession()
{
    // The worker uses the multi handle until it is joined, so the handle is freed last. The
    // session must not be destroyed from its own blocks on the worker, which would then be joining
    // itself.
    cancel();
    if (m_worker.joinable())
        m_worker.join();
    if (m_multi != nullptr)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void DownloadSession::resume(TransferEnded transferEnded, Finished finished)
{
    // A session runs once: a second call finds the thread or, after a run without one, m_ended.
    if (m_worker.joinable() || m_ended)
        return;
    try {
        m_worker = std::thread([this, transferEnded, finished] { run(transferEnded, finished); });
    } catch (const std::system_error&) {
        // No thread to be had: every transfer fails at once, and the blocks still run.
        m_cancelled = true;
        // With the flag set, the first turn of run reports each transfer as failed and then calls
        // finished, here on the caller's thread.
        run(transferEnded, finished);
    }
}

void DownloadSession::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    // The wake-up may come from another thread, unlike libcurl's other calls on this handle, which
    // stay with the worker while it runs.
    if (m_multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

// One transfer on its way: its handle, the file its body goes to and its place in the list.
struct DownloadSession::Running {
    std::size_t index = 0;
    CURL* easy = nullptr;
    // libcurl holds a pointer to this member, so a Running stays at one heap address and only its
    // unique_ptr is moved.
    Body body;
    std::string temporary;
};

void DownloadSession::run(const TransferEnded& transferEnded, const Finished& finished)
{
    const auto report = [&transferEnded](std::size_t index, bool arrived) {
        if (transferEnded)
            transferEnded(index, arrived);
    };
    CURLM* multi = static_cast<CURLM*>(m_multi);
    const auto deadline = std::chrono::steady_clock::now() + m_limits.requestTimeout;
    const std::size_t parallel = std::max<std::size_t>(1, m_limits.parallelTransfers);
    std::vector<std::unique_ptr<Running>> running;
    std::size_t next = 0;
    for (;;) {
        const bool expired = std::chrono::steady_clock::now() >= deadline;
        // Cancelled or out of time: what runs is cut short, what waits never starts.
        if (m_cancelled || expired) {
            for (const std::unique_ptr<Running>& transfer : running)
                report(transfer->index, end(*transfer, false, CURLE_ABORTED_BY_CALLBACK));
            running.clear();
            for (; next < m_transfers.size(); ++next)
                report(next, false);
            break;
        }
        // With 10 transfers and a limit of 4, indexes 0 to 3 start now and 4 when one of them
        // ends. A transfer that cannot start is reported at once and takes no place.
        while (running.size() < parallel && next < m_transfers.size()) {
            std::unique_ptr<Running> transfer = start(next);
            if (transfer)
                running.push_back(std::move(transfer));
            else
                report(next, false);
            ++next;
        }
        if (running.empty())
            break;

        int active = 0;
        if (curl_multi_perform(multi, &active) != CURLM_OK) {
            // Going round again with the flag set lets the branch above close and report
            // everything that is left.
            m_cancelled = true;
            continue;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = std::find_if(running.begin(), running.end(), [message](const auto& transfer) {
                return transfer->easy == message->easy_handle;
            });
            if (found == running.end())
                continue;
            const std::unique_ptr<Running> transfer = std::move(*found);
            running.erase(found);
            // The result is read before end removes the handle, because the message does not
            // outlive that removal.
            report(transfer->index, end(*transfer, true, message->data.result));
        }
        // A place came free: the next transfer starts at once (or the request has ended).
        if (running.empty() || (running.size() < parallel && next < m_transfers.size()))
            continue;
        // Woken early by cancel(); never past the request's deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Waits for socket activity for at most 1000 ms; with 250 ms left it waits up to 250, and
        // a negative rest becomes 0.
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::clamp<long long>(left.count(), 0, 1000)), nullptr);
    }
    if (finished)
        finished();
    m_ended = true;
}

std::unique_ptr<DownloadSession::Running> DownloadSession::start(std::size_t index)
{
    const Transfer& transfer = m_transfers[index];
    if (m_multi == nullptr || transfer.destination.empty())
        return nullptr;
    auto running = std::make_unique<Running>();
    running->index = index;
    running->temporary = TemporaryPattern(transfer.destination);
    // mkostemp writes the chosen name over the X's in this string, which end later renames or
    // deletes.
    running->body.file = ::mkostemp(running->temporary.data(), O_CLOEXEC);
    if (running->body.file < 0)
        return nullptr;
    // mkostemp makes the file private; a downloaded picture is an ordinary file.
    ::fchmod(running->body.file, 0644);
    running->body.maxBytes = m_limits.maxBytes;

    CURL* easy = curl_easy_init();
    if (easy != nullptr) {
        Set(easy, CURLOPT_URL, transfer.url.c_str());
        Set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Set(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Set(easy, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
        Set(easy, CURLOPT_NOSIGNAL, 1L);
        // A status of 400 or more becomes a failed transfer instead of an error page in the file.
        Set(easy, CURLOPT_FAILONERROR, 1L);
        Set(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connectTimeout.count()));
        Set(easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_limits.stallBytesPerSecond));
        Set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stallTimeout.count()));
        Set(easy, CURLOPT_TIMEOUT, static_cast<long>(m_limits.totalTimeout.count()));
        // Refuses a body whose announced length is too large before it is fetched; WriteBody
        // catches the others.
        Set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBytes));
        Set(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        Set(easy, CURLOPT_WRITEDATA, &running->body);
        if (!m_userAgent.empty())
            Set(easy, CURLOPT_USERAGENT, m_userAgent.c_str());
        if (curl_multi_add_handle(static_cast<CURLM*>(m_multi), easy) != CURLM_OK) {
            curl_easy_cleanup(easy);
            easy = nullptr;
        }
    }
    running->easy = easy;
    if (easy == nullptr) {
        // The null handle makes end skip the libcurl steps and just close and delete the temporary
        // file.
        end(*running, false, CURLE_FAILED_INIT);
        return nullptr;
    }
    return running;
}

bool DownloadSession::end(Running& running, bool done, int result)
{
    long status = 0;
    if (running.easy != nullptr) {
        curl_easy_getinfo(running.easy, CURLINFO_RESPONSE_CODE, &status);
        curl_multi_remove_handle(static_cast<CURLM*>(m_multi), running.easy);
        curl_easy_cleanup(running.easy);
        running.easy = nullptr;
    }
    // A 304 can end as CURLE_OK without bringing a file, so only 200 to 299 count.
    bool arrived = done && result == CURLE_OK && status >= 200 && status < 300;
    // close stands first so that it runs after a failure too; its own error counts, since a late
    // write error can surface there.
    arrived = ::close(running.body.file) == 0 && arrived;
    // rename replaces an existing destination in one step, so a reader finds either the old file
    // or the whole new one.
    if (arrived)
        arrived = ::rename(running.temporary.c_str(), m_transfers[running.index].destination.c_str()) == 0;
    if (!arrived)
        ::unlink(running.temporary.c_str());
    return arrived;
}
