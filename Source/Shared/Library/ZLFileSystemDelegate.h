#pragma once

#include <cstdint>
#include <iosfwd>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// The core's only way to the file system, the application's folders, archives, images and
// downloads. One instance lives for the whole process, installed with ZLInstallHostServices.
class ZLFileSystemDelegate {
public:
    using StringList = std::vector<std::string>;
    // (URL, destination path) pairs of one download request.
    using DownloadList = std::vector<std::pair<std::string, std::string>>;

    virtual ~ZLFileSystemDelegate() = default;

    // Names (not paths) of the folder's entries whose extension is one of the list (no dot).
    virtual StringList ListFilesWithExtensions(const std::string& folder, const StringList& extensions) = 0;
    // Names of the entries that match the whole pattern; "*" is the only wildcard.
    virtual StringList ListFilesMatching(const std::string& folder, const std::string& pattern) = 0;
    // Copies a file or a folder with its contents.
    virtual bool CopyFile(const std::string& source, const std::string& destination) = 0;
    virtual bool MoveFile(const std::string& source, const std::string& destination) = 0;
    virtual bool CopyDirectory(const std::string& source, const std::string& destination) = 0;
    // Copies every item into the folder (made when missing); keeps going after a failure.
    virtual bool CopyItemsToDirectory(const StringList& paths, const std::string& folder);
    // Removes a file or a folder with its contents.
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool RemoveDirectory(const std::string& path) = 0;
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // A regular file, or a link to one: no folder, pipe or device.
    virtual bool IsRegularFile(const std::string& path);
    // The application's own resource folder.
    virtual std::string GetBundlePath() = 0;
    virtual std::string GetBundleParentPath();
    virtual std::string GetAppSupportDirectory() = 0;
    virtual std::string GetAppSupportSubdirectory(const std::string& name, bool create) = 0;
    virtual std::string GetCacheDirectory() = 0;
    // The sub-folder exists afterwards.
    virtual std::string GetCacheSubdirectory(const std::string& name, bool create) = 0;
    // True when the folder exists afterwards.
    virtual bool CreateDirectories(const std::string& path) = 0;
    // Whole seconds since 1970-01-01 UTC.
    virtual std::int64_t GetModifiedTime(const std::string& path) = 0;
    virtual std::string GetExtension(const std::string& path) = 0;
    virtual std::string GetLastPathComponent(const std::string& path) = 0;
    virtual std::string GetParentPath(const std::string& path) = 0;
    virtual std::string GetParentPathWithoutExtension(const std::string& path) = 0;
    // The last component without its extension: "/a/b/My Template.xml" gives "My Template".
    virtual std::string GetFileNameWithoutExtension(const std::string& path) = 0;
    virtual std::string GetRelativePath(const std::string& baseFolder, const std::string& path) = 0;
    virtual std::string GetAbsolutePath(const std::string& baseFolder, const std::string& relativePath) = 0;
    // Binary streams; the caller tests their state.
    virtual std::ofstream OpenForWriting(const std::string& path) = 0;
    virtual std::ifstream OpenForReading(const std::string& path) = 0;
    // Size in bytes, 0 when the file cannot be read.
    virtual std::int64_t GetFileSize(const std::string& path);
    // The whole file; ok tells whether all of it could be read.
    virtual std::string ReadFile(const std::string& path, bool& ok);
    // Replaces the file as a whole or not at all; false when anything failed.
    virtual bool WriteFile(const std::string& path, const std::string& text);
    // As WriteFile; when it answers false, reason holds the system's words for why ("No space
    // left on device"), or stays empty when the system gave none.
    virtual bool WriteFileTellingWhy(const std::string& path, const std::string& text, std::string& reason);
    // Brackets writes outside the application's own folders.
    virtual bool BeginFileAccess(const std::string& path, std::string& token);
    virtual bool EndFileAccess(const std::string& token);
    virtual bool ZipDirectory(const std::string& folder, const std::string& archivePath) = 0;
    virtual bool ZipFiles(const StringList& paths, const std::string& archivePath) = 0;
    // As ZipFiles; when it answers false, problem holds a sentence for the user on why, or
    // stays empty when there is no more to say than that the archive was not written.
    virtual bool ZipFilesTellingWhy(const StringList& paths, const std::string& archivePath, std::string& problem);
    virtual bool UnzipFile(const std::string& archivePath, const std::string& destinationFolder) = 0;
    // As UnzipFile; when it answers false, reason holds the system's words for why the folder
    // could not take the files ("No space left on device"), or stays empty when the system gave
    // none (a damaged or refused archive).
    virtual bool UnzipFileTellingWhy(const std::string& archivePath, const std::string& destinationFolder,
                                     std::string& reason);
    // Scales the image down to fit both limits, in the format the target's extension names.
    virtual bool ConvertImage(const std::string& source, const std::string& target, int maxWidth, int maxHeight) = 0;
    // Starts the downloads and returns a new request id at once; the completion runs once, on
    // the main thread, after the last download of the request ended (successful or not).
    virtual std::string DownloadUrl(const DownloadList& downloads, std::function<void()> completion) = 0;
    // Stops the request's downloads; its completion is then never called.
    virtual void CancelDownload(const std::string& requestId) = 0;
    // Put before local file paths by the user interface.
    virtual std::string GetWebPathPrefix();

    // True for texts that begin with "http://" or "https://" in any letter case.
    static bool IsUrl(const std::string& text);
    // True when the file is a regular file of UTF-8 text to its last byte. For one that is not,
    // why tells what its bytes show, when more than a broken character (FMUtf8Check::Why).
    bool IsValidUtf8File(const std::string& path, std::string* why = nullptr);

    // Whole-name match where "*" stands for any run of bytes and every other byte for itself,
    // so that document names holding regex characters are matched literally.
    static bool MatchesNamePattern(const std::string& name, const std::string& pattern);
};

// The process's file-system service.
extern ZLFileSystemDelegate* gFileSystemDelegate;
