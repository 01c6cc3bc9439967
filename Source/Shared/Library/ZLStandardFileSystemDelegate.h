#pragma once

#include <functional>
#include <utility>
#include <vector>
#include <string>

#include "Library/FMZipArchive.h"
#include "Library/ZLFileSystemDelegate.h"

// The file-system service over std::filesystem, for tests and for hosts without a platform
// layer of their own. The application's folders are given (UserFolders finds the user's own);
// each, its sub-folders and any missing folder above them are made the user's alone (0700)
// when asked for, while a folder already there keeps its mode.
// Downloads are taken from local paths or "file://" URLs and finish when RunPendingDownloads
// is called (the host's main loop turn); it neither reaches the network nor makes images.
// Archives are zip files, written through the one safe-save path.
class ZLStandardFileSystemDelegate : public ZLFileSystemDelegate {
public:
    struct Folders {
        std::string bundle;
        std::string appSupport;
        std::string cache;
    };

    // The user's application-support and cache folders of the application: appName below
    // $XDG_DATA_HOME and $XDG_CACHE_HOME, or below ~/.local/share and ~/.cache when those are
    // unset, empty or relative. The bundle is left for the caller to give.
    static Folders UserFolders(const std::string& appName);

    explicit ZLStandardFileSystemDelegate(Folders folders);
    ~ZLStandardFileSystemDelegate() override;

    StringList ListFilesWithExtensions(const std::string& folder, const StringList& extensions) override;
    StringList ListFilesMatching(const std::string& folder, const std::string& pattern) override;
    // Copies and moves never replace an existing destination.
    bool CopyFile(const std::string& source, const std::string& destination) override;
    bool MoveFile(const std::string& source, const std::string& destination) override;
    bool CopyDirectory(const std::string& source, const std::string& destination) override;
    bool RemoveFile(const std::string& path) override;
    bool RemoveDirectory(const std::string& path) override;
    bool FileExists(const std::string& path) override;
    bool DirectoryExists(const std::string& path) override;
    std::string GetBundlePath() override;
    std::string GetAppSupportDirectory() override;
    std::string GetAppSupportSubdirectory(const std::string& name, bool create) override;
    std::string GetCacheDirectory() override;
    std::string GetCacheSubdirectory(const std::string& name, bool create) override;
    bool CreateDirectories(const std::string& path) override;
    std::int64_t GetModifiedTime(const std::string& path) override;
    std::string GetExtension(const std::string& path) override;
    std::string GetLastPathComponent(const std::string& path) override;
    std::string GetParentPath(const std::string& path) override;
    std::string GetParentPathWithoutExtension(const std::string& path) override;
    std::string GetFileNameWithoutExtension(const std::string& path) override;
    std::string GetRelativePath(const std::string& baseFolder, const std::string& path) override;
    std::string GetAbsolutePath(const std::string& baseFolder, const std::string& relativePath) override;
    std::ofstream OpenForWriting(const std::string& path) override;
    std::ifstream OpenForReading(const std::string& path) override;
    // Archives are written through the safe-save path and only when their reader below would
    // open them again: two items of one name, an archive over the limits or a failed write
    // keep the earlier archive and answer false. A missing folder writes nothing.
    bool ZipDirectory(const std::string& folder, const std::string& archivePath) override;
    // Each file at the top level under its own name; a folder as its name and its contents.
    // An item that is not there is left out: the others are written and the answer is false.
    bool ZipFiles(const StringList& paths, const std::string& archivePath) override;
    bool ZipFilesTellingWhy(const StringList& paths, const std::string& archivePath, std::string& problem) override;
    // Refuses, writing nothing, an archive with an entry that would leave the folder or is a
    // link; false also for damaged archives and ones that would unpack to more than the
    // archive limits allow. What it unpacks is no more open to others than the archive.
    bool UnzipFile(const std::string& archivePath, const std::string& destinationFolder) override;
    bool UnzipFileTellingWhy(const std::string& archivePath, const std::string& destinationFolder,
                             std::string& reason) override;
    // The limits of both the writer and the reader; for tests of packages over them.
    void SetArchiveLimits(const FMLibrary::FMZipLimits& limits) { m_archiveLimits = limits; }
    // No image library here: answers false.
    bool ConvertImage(const std::string& source, const std::string& target, int maxWidth, int maxHeight) override;
    std::string DownloadUrl(const DownloadList& downloads, std::function<void()> completion) override;
    void CancelDownload(const std::string& requestId) override;

    // Performs the waiting downloads and runs their completions, oldest request first.
    // Answers the number of requests finished.
    int RunPendingDownloads();

private:
    struct Download {
        DownloadList files;
        std::function<void()> completion;
    };

    Folders m_folders;
    FMLibrary::FMZipLimits m_archiveLimits;
    // Waiting requests in the order in which they were made, with their ids.
    std::vector<std::pair<std::string, Download>> m_downloads;
};
