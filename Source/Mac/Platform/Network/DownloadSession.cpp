#include "Platform/Network/DownloadSession.h"

#include <cerrno>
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
    if (length > body.maxBytes - body.written)
        return 0;
    std::size_t done = 0;
    while (done < length) {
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
    cancel();
    if (m_worker.joinable())
        m_worker.join();
    if (m_multi != nullptr)
        curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

void DownloadSession::resume(TransferEnded transferEnded, Finished finished)
{
    if (m_worker.joinable() || m_ended)
        return;
    try {
        m_worker = std::thread([this, transferEnded, finished] { run(transferEnded, finished); });
    } catch (const std::system_error&) {
        // No thread to be had: every transfer fails at once, and the blocks still run.
        m_cancelled = true;
        run(transferEnded, finished);
    }
}

void DownloadSession::cancel()
{
    if (m_cancelled.exchange(true))
        return;
    if (m_multi != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(m_multi));
}

void DownloadSession::run(const TransferEnded& transferEnded, const Finished& finished)
{
    for (std::size_t i = 0; i < m_transfers.size(); ++i) {
        const bool arrived = fetch(m_transfers[i]);
        if (transferEnded)
            transferEnded(i, arrived);
    }
    if (finished)
        finished();
    m_ended = true;
}

bool DownloadSession::fetch(const Transfer& transfer)
{
    if (m_cancelled || m_multi == nullptr || transfer.destination.empty())
        return false;
    std::string temporary = TemporaryPattern(transfer.destination);
    Body body;
    body.file = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (body.file < 0)
        return false;
    // mkostemp makes the file private; a downloaded picture is an ordinary file.
    ::fchmod(body.file, 0644);
    body.maxBytes = m_limits.maxBytes;

    CURLM* multi = static_cast<CURLM*>(m_multi);
    CURL* easy = curl_easy_init();
    bool done = false;
    CURLcode result = CURLE_FAILED_INIT;
    long status = 0;
    if (easy != nullptr) {
        Set(easy, CURLOPT_URL, transfer.url.c_str());
        Set(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        Set(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        Set(easy, CURLOPT_FOLLOWLOCATION, 1L);
        Set(easy, CURLOPT_MAXREDIRS, m_limits.maxRedirects);
        Set(easy, CURLOPT_NOSIGNAL, 1L);
        Set(easy, CURLOPT_FAILONERROR, 1L);
        Set(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_limits.connectTimeout.count()));
        Set(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Set(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.stallTimeout.count()));
        Set(easy, CURLOPT_TIMEOUT, static_cast<long>(m_limits.totalTimeout.count()));
        Set(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_limits.maxBytes));
        Set(easy, CURLOPT_WRITEFUNCTION, &WriteBody);
        Set(easy, CURLOPT_WRITEDATA, &body);
        if (!m_userAgent.empty())
            Set(easy, CURLOPT_USERAGENT, m_userAgent.c_str());

        if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
            while (!m_cancelled) {
                int running = 0;
                if (curl_multi_perform(multi, &running) != CURLM_OK)
                    break;
                int queued = 0;
                while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                    if (message->msg == CURLMSG_DONE) {
                        done = true;
                        result = message->data.result;
                    }
                }
                if (done || running == 0)
                    break;
                // Woken early by cancel().
                curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            }
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            curl_multi_remove_handle(multi, easy);
        }
        curl_easy_cleanup(easy);
    }

    bool arrived = done && result == CURLE_OK && status >= 200 && status < 300;
    arrived = ::close(body.file) == 0 && arrived;
    if (arrived)
        arrived = ::rename(temporary.c_str(), transfer.destination.c_str()) == 0;
    if (!arrived)
        ::unlink(temporary.c_str());
    return arrived;
}
