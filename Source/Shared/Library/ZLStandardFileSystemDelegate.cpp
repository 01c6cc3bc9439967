/*
 * Does the application's file work on '/'-separated paths through std::filesystem, passing error
 * codes so that failures come back as false, empty or zero. The path helpers work on the text
 * alone, while the folder getters make the folder they answer. Copies and moves refuse a
 * destination that is already taken. Downloads are queued by DownloadUrl and carried out, from
 * local files only, when the owner calls RunPendingDownloads.
 */
#include "Library/ZLStandardFileSystemDelegate.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Library/FMUserFolders.h"
#include "Library/FMZipArchive.h"
#include "Library/Guid.h"

namespace fs = std::filesystem;

namespace {

// The size check keeps the root: "/" stays "/", while "/a/b//" becomes "/a/b".
std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Position of the extension's dot in the last component, npos when it has none. A leading
// dot marks a hidden file, not an extension.
std::size_t ExtensionDot(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    // The dot must come after the first character of the last component and may not end it. In
    // "/a.b/c" the dot is at 2 and the component starts at 5, so there is no extension; ".bashrc"
    // and "name." have none either. For "a.tar.gz" the last dot, at 5, is the one answered.
    if (dot == std::string::npos || dot <= start || dot + 1 == path.size())
        return std::string::npos;
    return dot;
}

std::string ExpandLeadingTilde(const std::string& path)
{
    // Only "~" alone or followed by '/' is expanded. A form such as "~other/x" means another
    // user's home and is left as it is.
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    const char* home = std::getenv("HOME");
    return home ? std::string(home) + path.substr(1) : path;
}

// A download takes the destination's place only once it has arrived whole: a failed one
// leaves a file already there (an earlier copy of the same picture, say) as it was.
void ArriveAt(const std::string& source, const std::string& destination)
{
    if (source.empty())
        return;
    // The copy is gathered beside the destination, in the same folder, so the rename can put it in
    // place in one step.
    const std::string arriving = destination + ".download";
    std::error_code error;
    fs::copy_file(source, arriving, fs::copy_options::overwrite_existing, error);
    if (!error)
        fs::rename(arriving, destination, error);
    if (error)
        fs::remove(arriving, error);
}

// Whether the path is the folder or lies inside it, links resolved: a folder copied into
// itself would copy its own copy again until the path grew too long.
bool LiesWithin(const std::string& path, const std::string& folder)
{
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and tidies the rest, so a
    // destination that is not there yet can be compared too.
    const fs::path inner = fs::weakly_canonical(path, error);
    if (error)
        return false;
    const fs::path outer = fs::weakly_canonical(folder, error);
    if (error)
        return false;
    // Compared name by name, not by characters: "/a/bc" differs from "/a/b" in its last name and
    // lies outside, while "/a/b/c" matches all of "/a/b" and lies inside.
    const auto mismatch = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    // A trailing separator leaves an empty last element on the folder's side.
    return mismatch.first == outer.end() || (mismatch.first->empty() && std::next(mismatch.first) == outer.end());
}

// The names in the folder that the test accepts, sorted; none when the folder cannot be read.
template <typename Accepts>
std::vector<std::string> SortedNamesIn(const std::string& folder, Accepts accepts)
{
    std::vector<std::string> names;
    std::error_code error;
    // The error is tested before the iterator is used, and increment reports through the same
    // variable, so a folder that fails part-way ends the loop with the names gathered so far.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        if (accepts(name))
            names.push_back(std::move(name));
    }
    // The order in which a directory is read is unspecified; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string UserFolder(const char* variable, const char* fallbackBelowHome, const std::string& appName)
{
    const std::string base = FMLibrary::XdgUserFolder(variable, fallbackBelowHome);
    // An empty base must stay empty: joined with the name it would become a folder directly below
    // the root. The folder getters test for this emptiness and then make nothing.
    return base.empty() ? std::string() : base + "/" + appName;
}

// The folder's path once it exists, made private when missing; empty when it cannot be made.
std::string MadeFolder(const std::string& path)
{
    return FMLibrary::MakePrivateFolders(path) ? path : std::string();
}

// A named sub-folder (possibly several levels deep) of one of the application's folders;
// none when the application has no such folder.
std::string MadeSubfolder(const std::string& root, const std::string& name)
{
    return root.empty() ? std::string() : MadeFolder(root + "/" + name);
}

std::string LocalPathOfUrl(const std::string& url)
{
    const std::string scheme = "file://";
    if (url.compare(0, scheme.size(), scheme) == 0)
        return url.substr(scheme.size());
    return url.find("://") == std::string::npos ? url : std::string();
}

}

ZLStandardFileSystemDelegate::ZLStandardFileSystemDelegate(Folders folders)
    : m_folders(std::move(folders))
{
}

ZLStandardFileSystemDelegate::~ZLStandardFileSystemDelegate() = default;

ZLStandardFileSystemDelegate::Folders ZLStandardFileSystemDelegate::UserFolders(const std::string& appName)
{
    Folders folders;
    folders.appSupport = UserFolder("XDG_DATA_HOME", "/.local/share", appName);
    folders.cache = UserFolder("XDG_CACHE_HOME", "/.cache", appName);
    return folders;
}

ZLFileSystemDelegate::StringList ZLStandardFileSystemDelegate::ListFilesWithExtensions(const std::string& folder,
                                                                                       const StringList& extensions)
{
    return SortedNamesIn(folder, [&](const std::string& name) {
        // GetExtension leaves out the dot and the comparison heeds case, so the list must hold
        // "png", not ".png" or "PNG", to find "a.png". Sub-folders are tested by name like files.
        return std::find(extensions.begin(), extensions.end(), GetExtension(name)) != extensions.end();
    });
}

ZLFileSystemDelegate::StringList ZLStandardFileSystemDelegate::ListFilesMatching(const std::string& folder,
                                                                                 const std::string& pattern)
{
    return SortedNamesIn(folder, [&](const std::string& name) { return MatchesNamePattern(name, pattern); });
}

bool ZLStandardFileSystemDelegate::CopyFile(const std::string& source, const std::string& destination)
{
    std::error_code error;
    // symlink_status looks at the destination itself, so even a link that points nowhere counts as
    // taken. LiesWithin refuses, for example, to copy "/a" to "/a/b".
    if (!fs::exists(source, error) || fs::exists(fs::symlink_status(destination, error))
        || LiesWithin(destination, source))
        return false;
    // The recursive option lets this serve whole folders as well, which CopyDirectory relies on.
    fs::copy(source, destination, fs::copy_options::recursive, error);
    if (!error)
        return true;
    // Nothing was at the destination before: a copy that failed part-way is taken back whole.
    fs::remove_all(destination, error);
    return false;
}

bool ZLStandardFileSystemDelegate::MoveFile(const std::string& source, const std::string& destination)
{
    std::error_code error;
    // Neither side is followed if it is a link, so a link pointing nowhere can itself be moved.
    // The destination has to be tested first because a rename may replace an existing file without
    // a word.
    if (!fs::exists(fs::symlink_status(source, error)) || fs::exists(fs::symlink_status(destination, error)))
        return false;
    fs::rename(source, destination, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link)
        return false;
    // Another device: copy, and give up the source only once the copy is whole.
    fs::copy(source, destination, fs::copy_options::recursive, error);
    if (error) {
        fs::remove_all(destination, error);
        return false;
    }
    // The move counts as done once the copy is whole, so the outcome of this removal does not
    // change the answer.
    fs::remove_all(source, error);
    return true;
}

bool ZLStandardFileSystemDelegate::CopyDirectory(const std::string& source, const std::string& destination)
{
    return CopyFile(source, destination);
}

bool ZLStandardFileSystemDelegate::RemoveFile(const std::string& path)
{
    std::error_code error;
    // remove_all does not treat a missing path as an error, so this test is what makes it answer
    // false. A link is seen, and then removed, as itself; its target stays.
    if (!fs::exists(fs::symlink_status(path, error)))
        return false;
    fs::remove_all(path, error);
    return !error;
}

bool ZLStandardFileSystemDelegate::RemoveDirectory(const std::string& path)
{
    return RemoveFile(path);
}

bool ZLStandardFileSystemDelegate::FileExists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool ZLStandardFileSystemDelegate::DirectoryExists(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

std::string ZLStandardFileSystemDelegate::GetBundlePath()
{
    return m_folders.bundle;
}

std::string ZLStandardFileSystemDelegate::GetAppSupportDirectory()
{
    return m_folders.appSupport.empty() ? std::string() : MadeFolder(m_folders.appSupport);
}

// The flag is ignored: the sub-folder is made when missing, whatever the caller passes.
std::string ZLStandardFileSystemDelegate::GetAppSupportSubdirectory(const std::string& name, bool)
{
    return MadeSubfolder(m_folders.appSupport, name);
}

std::string ZLStandardFileSystemDelegate::GetCacheDirectory()
{
    return m_folders.cache.empty() ? std::string() : MadeFolder(m_folders.cache);
}

std::string ZLStandardFileSystemDelegate::GetCacheSubdirectory(const std::string& name, bool)
{
    return MadeSubfolder(m_folders.cache, name);
}

bool ZLStandardFileSystemDelegate::CreateDirectories(const std::string& path)
{
    std::error_code error;
    fs::create_directories(path, error);
    // create_directories answers false for a folder that was already there, so success is judged
    // by what is at the path afterwards: an existing folder gives true, a file in the way gives
    // false.
    return fs::is_directory(path, error);
}

std::int64_t ZLStandardFileSystemDelegate::GetModifiedTime(const std::string& path)
{
    std::error_code error;
    const fs::file_time_type modified = fs::last_write_time(path, error);
    if (error)
        return 0;
    // The file clock may count from an epoch of its own, so the time is converted to the system
    // clock before whole seconds are taken. Zero is the answer for a time that cannot be read.
    const auto system = std::chrono::file_clock::to_sys(modified);
    return std::chrono::duration_cast<std::chrono::seconds>(system.time_since_epoch()).count();
}

std::string ZLStandardFileSystemDelegate::GetExtension(const std::string& path)
{
    const std::string trimmed = WithoutTrailingSeparators(path);
    const std::size_t dot = ExtensionDot(trimmed);
    return dot == std::string::npos ? std::string() : trimmed.substr(dot + 1);
}

std::string ZLStandardFileSystemDelegate::GetLastPathComponent(const std::string& path)
{
    const std::string trimmed = WithoutTrailingSeparators(path);
    const std::size_t slash = trimmed.rfind('/');
    // The root has no name after its slash and is answered as "/"; "/a/b/" gives "b".
    if (slash == std::string::npos || trimmed == "/")
        return trimmed;
    return trimmed.substr(slash + 1);
}

// "/a/b/" gives "/a", "/a" gives "/", and the root is its own parent. A bare name such as "a" has
// no parent and gives an empty string.
std::string ZLStandardFileSystemDelegate::GetParentPath(const std::string& path)
{
    const std::string trimmed = WithoutTrailingSeparators(path);
    const std::size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return {};
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

std::string ZLStandardFileSystemDelegate::GetParentPathWithoutExtension(const std::string& path)
{
    // The extension removed is the parent folder's, not the file's: "/x/pack.zip/a.txt" gives
    // "/x/pack".
    const std::string parent = GetParentPath(path);
    const std::size_t dot = ExtensionDot(parent);
    return dot == std::string::npos ? parent : parent.substr(0, dot);
}

std::string ZLStandardFileSystemDelegate::GetFileNameWithoutExtension(const std::string& path)
{
    const std::string name = GetLastPathComponent(path);
    // Only the last extension goes: "a.tar.gz" gives "a.tar", and ".bashrc" stays whole.
    const std::size_t dot = ExtensionDot(name);
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ZLStandardFileSystemDelegate::GetRelativePath(const std::string& baseFolder, const std::string& path)
{
    // Worked out from the text alone, without looking at the disk or resolving links: from "/a/b"
    // to "/a/c/d" is "../c/d". No relative path exists between an absolute and a relative one; the
    // result is then empty and the path is answered unchanged.
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(fs::path(baseFolder).lexically_normal());
    return relative.empty() ? path : WithoutTrailingSeparators(relative.string());
}

std::string ZLStandardFileSystemDelegate::GetAbsolutePath(const std::string& baseFolder, const std::string& relativePath)
{
    std::string base = baseFolder;
    const std::string scheme = "file://";
    for (std::size_t at = base.find(scheme); at != std::string::npos; at = base.find(scheme))
        base.erase(at, scheme.size());
    // Joined as text, so a second part that starts with '/' still lands below the base: "/a" and
    // "/b" give "/a/b", where joining with the path operator would give "/b". The tilde is
    // expanded after the join, and normalising then resolves "..": with HOME "/home/u", "~/docs"
    // and "../a.txt" give "/home/u/a.txt".
    const std::string joined = ExpandLeadingTilde(base + "/" + relativePath);
    return WithoutTrailingSeparators(fs::path(joined).lexically_normal().string());
}

std::ofstream ZLStandardFileSystemDelegate::OpenForWriting(const std::string& path)
{
    return std::ofstream(path, std::ios::out | std::ios::binary | std::ios::trunc);
}

std::ifstream ZLStandardFileSystemDelegate::OpenForReading(const std::string& path)
{
    // A folder opens as a stream here but has no size to read: refuse it up front.
    std::error_code error;
    if (fs::is_directory(path, error)) {
        std::ifstream refused;
        // Makes the stream test false, so the caller sees the same sign as for a file that did not
        // open.
        refused.setstate(std::ios::failbit);
        return refused;
    }
    return std::ifstream(path, std::ios::in | std::ios::binary);
}

bool ZLStandardFileSystemDelegate::ZipDirectory(const std::string& folder, const std::string& archivePath)
{
    if (!DirectoryExists(folder))
        return false;
    return FMLibrary::WriteZipArchive({{folder, std::string()}}, archivePath, m_archiveLimits);
}

bool ZLStandardFileSystemDelegate::ZipFiles(const StringList& paths, const std::string& archivePath)
{
    std::string problem;
    return ZipFilesTellingWhy(paths, archivePath, problem);
}

bool ZLStandardFileSystemDelegate::ZipFilesTellingWhy(const StringList& paths, const std::string& archivePath,
                                                      std::string& problem)
{
    // Cleared first, so that an earlier text does not outlive a success. It can also stay empty
    // after a failure, so callers must go by the returned value.
    problem.clear();
    std::vector<FMLibrary::FMZipSource> sources;
    for (const std::string& path : paths)
        sources.push_back({path, GetLastPathComponent(path)});
    int error = 0;
    const FMLibrary::FMZipWriteResult result =
        FMLibrary::WriteZipArchiveTellingHow(sources, archivePath, m_archiveLimits, &error);
    if (result == FMLibrary::FMZipWriteResult::TooLarge)
        problem = "The timeline's files are too large to be kept in one package that can be opened again. Remove "
                  "some attachments or images and save again.";
    // The system's reason, in the words every failed save of the timeline is told in.
    if (result == FMLibrary::FMZipWriteResult::CouldNotWrite && error != 0)
        problem = "The timeline cannot be written: " + std::string(std::strerror(error));
    return result == FMLibrary::FMZipWriteResult::Written;
}

bool ZLStandardFileSystemDelegate::UnzipFile(const std::string& archivePath, const std::string& destinationFolder)
{
    std::string reason;
    return UnzipFileTellingWhy(archivePath, destinationFolder, reason);
}

bool ZLStandardFileSystemDelegate::UnzipFileTellingWhy(const std::string& archivePath,
                                                       const std::string& destinationFolder, std::string& reason)
{
    reason.clear();
    int error = 0;
    const FMLibrary::FMUnzipResult result =
        FMLibrary::ExtractZipFile(archivePath, destinationFolder, m_archiveLimits, &error);
    // A reason is given only for a failed write with an error number from the system. Other
    // failures answer false with an empty reason.
    if (result == FMLibrary::FMUnzipResult::CouldNotWrite && error != 0)
        reason = std::strerror(error);
    return result == FMLibrary::FMUnzipResult::Unpacked;
}

bool ZLStandardFileSystemDelegate::ConvertImage(const std::string&, const std::string&, int, int)
{
    return false;
}

// Only queues the request: no file is copied and the completion is not called before
// RunPendingDownloads, so the caller holds the id before anything can happen under it.
std::string ZLStandardFileSystemDelegate::DownloadUrl(const DownloadList& downloads, std::function<void()> completion)
{
    std::string requestId = FMLibrary::Guid::NewGuidString();
    m_downloads.emplace_back(requestId, Download{downloads, std::move(completion)});
    return requestId;
}

void ZLStandardFileSystemDelegate::CancelDownload(const std::string& requestId)
{
    // The completion is dropped along with the request and is not called. An id that is unknown or
    // has already run matches nothing.
    std::erase_if(m_downloads, [&](const auto& entry) { return entry.first == requestId; });
}

int ZLStandardFileSystemDelegate::RunPendingDownloads()
{
    // Requests made by a completion wait for the next turn; one cancelled by a completion
    // does not run.
    std::vector<std::string> waiting;
    // Only the ids are noted, and each is looked up again below, because a completion may add or
    // cancel requests and so make iterators into m_downloads invalid.
    for (const auto& entry : m_downloads)
        waiting.push_back(entry.first);
    int finished = 0;
    for (const std::string& requestId : waiting) {
        const auto found = std::find_if(m_downloads.begin(), m_downloads.end(),
                                        [&](const auto& entry) { return entry.first == requestId; });
        if (found == m_downloads.end())
            continue;
        // Taken out of the list before the completion runs, so the completion is free to change
        // the list and the request cannot run a second time.
        Download download = std::move(found->second);
        m_downloads.erase(found);
        for (const auto& [url, destination] : download.files)
            ArriveAt(LocalPathOfUrl(url), destination);
        ++finished;
        // Called whatever became of the files, since ArriveAt reports nothing: a completion that
        // needs to know must look at the destination. The count likewise tells requests run, not
        // files that arrived.
        if (download.completion)
            download.completion();
    }
    return finished;
}
