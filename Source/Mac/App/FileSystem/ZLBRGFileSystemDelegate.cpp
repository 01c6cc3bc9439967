#include "App/FileSystem/ZLBRGFileSystemDelegate.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "App/FileSystem/ZLBRGDownloadSessionList.h"
#include "Library/Guid.h"
#include "Library/ZLApplicationDelegate.h"
#include "Platform/Image/ImageCodec.h"
#include "Platform/MainLoop.h"
#include "Platform/Network/DownloadSession.h"
#include "Platform/UserDefaults.h"

namespace fs = std::filesystem;

namespace {

void Log(const std::string& line)
{
    if (gApplicationDelegate != nullptr)
        gApplicationDelegate->Log(line);
}

// The running program's file, links resolved; empty when the system does not say.
fs::path ExecutablePath()
{
    std::error_code error;
    fs::path path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
}

ZLStandardFileSystemDelegate::Folders ProgramFolders()
{
    const fs::path executable = ExecutablePath();
    ZLStandardFileSystemDelegate::Folders folders = ZLStandardFileSystemDelegate::UserFolders(
        executable.empty() ? std::string("zelltimeline") : executable.filename().string());
    folders.bundle = executable.parent_path().string();
    return folders;
}

// Whether the path lies strictly inside the folder once links and ".." are resolved: a
// download never lands anywhere else, whatever the destination text says.
bool LiesInside(const std::string& path, const std::string& folder)
{
    if (folder.empty() || path.empty() || path.front() != '/')
        return false;
    std::error_code error;
    const fs::path inner = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    auto innerPart = inner.begin();
    for (const fs::path& part : outer) {
        if (part.empty())
            continue;
        if (innerPart == inner.end() || *innerPart != part)
            return false;
        ++innerPart;
    }
    return innerPart != inner.end() && !innerPart->empty();
}

}

ZLBRGFileSystemDelegate::ZLBRGFileSystemDelegate(MainLoop& mainLoop)
    : ZLBRGFileSystemDelegate(mainLoop, ProgramFolders())
{
}

ZLBRGFileSystemDelegate::ZLBRGFileSystemDelegate(MainLoop& mainLoop, Folders folders)
    : ZLStandardFileSystemDelegate(std::move(folders))
    , m_mainLoop(mainLoop)
    , m_sessionList(std::make_shared<ZLBRGDownloadSessionList>())
{
}

ZLBRGFileSystemDelegate::~ZLBRGFileSystemDelegate()
{
    m_sessionList->cancelAllUrlSessions();
    // Dropping the sessions joins their workers, which by now only run their last blocks.
    m_started.clear();
}

std::int64_t ZLBRGFileSystemDelegate::GetModifiedTime(const std::string& path)
{
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error) {
        Log("ZLBrgFileSystemDelegate: could not get lastModifiedTimestamp");
        return 0;
    }
    // Whole seconds, the fraction cut off.
    const auto system = std::chrono::file_clock::to_sys(modified);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::int64_t ZLBRGFileSystemDelegate::GetFileSize(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        Log("ZLBrgFileSystemDelegate: could not get fileSize");
        return 0;
    }
    return static_cast<std::int64_t>(size);
}

bool ZLBRGFileSystemDelegate::ConvertImage(const std::string& source, const std::string& target, int maxWidth,
                                           int maxHeight)
{
    const std::optional<ImageFormat> format = ImageCodec::formatForExtension(GetExtension(target));
    if (!format || maxWidth <= 0 || maxHeight <= 0)
        return false;
    const std::unique_ptr<RasterImage> image = ImageCodec::loadFile(source);
    if (!image)
        return false;
    const int width = image->width();
    const int height = image->height();
    // A picture that fits already serves as its own thumbnail.
    if (width <= maxWidth && height <= maxHeight)
        return false;
    const float factor = static_cast<float>(
        std::min(static_cast<double>(maxWidth) / width, static_cast<double>(maxHeight) / height));
    // A sliver keeps at least one pixel across.
    const auto side = [factor](int length) {
        return static_cast<int>(std::max(1L, std::lround(length * static_cast<double>(factor))));
    };
    const std::unique_ptr<RasterImage> scaled = image->scaled(side(width), side(height));
    if (!scaled)
        return false;
    const std::optional<std::string> encoded = ImageCodec::encode(*scaled, *format);
    return encoded && WriteFile(target, *encoded);
}

std::string ZLBRGFileSystemDelegate::DownloadUrl(const DownloadList& downloads, std::function<void()> completion)
{
    joinEndedSessions();
    const std::string requestId = FMLibrary::Guid::NewGuidString();
    const std::shared_ptr<ZLBRGDownloadSessionList> list = m_sessionList;

    if (downloads.empty()) {
        // Nothing to wait for: the completion follows at once, so the id does not stay
        // registered for ever.
        list->storeUrlSession_withRequestId(nullptr, requestId);
        m_mainLoop.post([list, requestId, completion = std::move(completion)] {
            if (list->clearUrlSessionWithRequestId(requestId) && completion)
                completion();
        });
        return requestId;
    }

    const std::string downloadsFolder = GetCacheSubdirectory("Downloads", true);
    std::vector<DownloadSession::Transfer> transfers;
    for (const auto& [url, destination] : downloads) {
        // A refused pair has no destination: its transfer fails and is counted like any other.
        const bool allowed = IsUrl(url) && LiesInside(destination, downloadsFolder);
        transfers.push_back({url, allowed ? destination : std::string()});
    }
    const std::string userAgent = gApplicationDelegate ? gApplicationDelegate->GetAppNameAndVersion() : std::string();
    auto session = std::make_shared<DownloadSession>(std::move(transfers), m_limits, userAgent);

    // Recorded before the first transfer starts, so the last one always finds its id.
    list->storeUrlSession_withRequestId(session, requestId);
    m_started.push_back(session);
    MainLoop& mainLoop = m_mainLoop;
    session->resume(nullptr, [list, &mainLoop, requestId, completion = std::move(completion)]() mutable {
        if (!list->hasUrlSessionWithRequestId(requestId))
            return;
        // The id is taken on the main thread, where cancelling happens too: a request
        // cancelled after this post still never completes.
        mainLoop.post([list, requestId, completion = std::move(completion)] {
            if (list->clearUrlSessionWithRequestId(requestId) && completion)
                completion();
        });
    });
    return requestId;
}

DownloadLimits ZLBRGFileSystemDelegate::DownloadLimitsFromDefaults(const UserDefaults& defaults)
{
    DownloadLimits limits;
    const auto seconds = [&defaults](const char* key, std::chrono::seconds& value) {
        const std::int64_t stored = defaults.integerForKey(key);
        if (stored > 0)
            value = std::chrono::seconds(stored);
    };
    seconds("DownloadStallTimeout", limits.stallTimeout);
    seconds("DownloadRequestTimeout", limits.requestTimeout);
    return limits;
}

void ZLBRGFileSystemDelegate::CancelDownload(const std::string& requestId)
{
    m_sessionList->cancelUrlSessionWithRequestId(requestId);
}

void ZLBRGFileSystemDelegate::joinEndedSessions()
{
    std::erase_if(m_started, [](const std::shared_ptr<DownloadSession>& session) { return session->hasEnded(); });
}
