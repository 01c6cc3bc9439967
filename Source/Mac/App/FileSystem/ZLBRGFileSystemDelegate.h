#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Library/ZLStandardFileSystemDelegate.h"
#include "Platform/Network/DownloadLimits.h"

class DownloadSession;
class MainLoop;
class UserDefaults;
class ZLBRGDownloadSessionList;

// The platform's file-system service. Folders, listings, paths, copies, archives and safe
// writes are the standard service's; this adds pictures scaled through the image codec,
// downloads over http and https on worker threads with their completions back on the main
// loop, and log lines for the two failed attribute queries.
class ZLBRGFileSystemDelegate : public ZLStandardFileSystemDelegate {
public:
    // The program's own: the user's folders for the running executable's name, and the
    // executable's folder as bundle.
    explicit ZLBRGFileSystemDelegate(MainLoop& mainLoop);
    ZLBRGFileSystemDelegate(MainLoop& mainLoop, Folders folders);
    // Cancels every download and waits for the workers: no completion runs afterwards.
    ~ZLBRGFileSystemDelegate() override;

    // Both log a line through the installed application service when the item's attributes
    // cannot be read, and answer 0.
    std::int64_t GetModifiedTime(const std::string& path) override;
    std::int64_t GetFileSize(const std::string& path) override;
    // Scales the picture down to fit both limits, keeping its proportions, and writes it in
    // the format of the target's extension (bmp, gif, jpeg or jpg, png, tiff in any case).
    // False, writing nothing, for another extension, a source that is no readable picture,
    // one that fits already, or a failed write.
    bool ConvertImage(const std::string& source, const std::string& target, int maxWidth, int maxHeight) override;
    // Each pair's destination must lie inside the cache's "Downloads" folder, and each URL be
    // http or https; other pairs fail. A request without pairs completes at once.
    std::string DownloadUrl(const DownloadList& downloads, std::function<void()> completion) override;
    void CancelDownload(const std::string& requestId) override;

    ZLBRGDownloadSessionList& sessionList() { return *m_sessionList; }
    void setDownloadLimits(const DownloadLimits& limits) { m_limits = limits; }
    // The limits with what the settings change: "DownloadStallTimeout" (the seconds a transfer
    // may stay below the stall rate) and "DownloadRequestTimeout" (the seconds one request
    // may take), each when a positive whole number.
    static DownloadLimits DownloadLimitsFromDefaults(const UserDefaults& defaults);

private:
    void joinEndedSessions();

    MainLoop& m_mainLoop;
    std::shared_ptr<ZLBRGDownloadSessionList> m_sessionList;
    // Every session started and not yet joined, cancelled or not: their workers end before
    // this service does.
    std::vector<std::shared_ptr<DownloadSession>> m_started;
    DownloadLimits m_limits;
};
