/*
 * Does the disk work for a Scrivener package with plain POSIX calls that detect or refuse symbolic
 * links. InspectBelow is the base: it walks a relative path from the package down, and
 * FolderListing runs it once before reading a folder and then answers from memory.
 * CreateExclusiveFile and ReadPlainFile refuse a link only at the last component, so callers
 * inspect the folders above first. During a save, StampOf tells whether the project file was
 * touched, while MadeFolders and StageBackup keep their effects reversible until the caller
 * commits.
 */
#include "Sync/Scrivener/ZLScrivenerPackage.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Library/FMSafeFile.h"
#include "Library/FMSafeFileSet.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"

namespace ZLScrivenerPackage {

bool IsGuidText(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 13, 18 and 23, 36 characters in
        // all.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : FMLibrary::HexDigitValue(text[i]) < 0)
            return false;
    }
    return true;
}

bool PathEntryExists(const std::string& path)
{
    struct stat info;
    // A failed lstat for another reason, such as a parent that may not be searched, also reads as
    // nothing there.
    return lstat(path.c_str(), &info) == 0;
}

bool IsLink(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

bool CreateExclusiveFile(const std::string& path, std::string_view bytes)
{
    // O_EXCL makes the check and the creation one step: of two programs racing for the lock, one
    // gets EEXIST, which LockProblem reports as a locked project.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    size_t written = 0;
    // write may take fewer bytes than asked: if 20 of 35 go out, the next round sends the other 15
    // from offset 20.
    while (written < bytes.size()) {
        const ssize_t step = write(file, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            break;
        written += static_cast<size_t>(step);
    }
    // close can be the first call to report a failed write, so its result counts too.
    const bool closed = close(file) == 0;
    if (written == bytes.size() && closed)
        return true;
    // A half-written file is still ours: take it away rather than leave a lock nobody owns.
    const int failure = errno;
    unlink(path.c_str());
    // unlink may have changed errno, which LockProblem reads to explain the failure.
    errno = failure;
    return false;
}

EntryState InspectBelow(const std::string& package, std::string_view relative, std::vector<std::string>* missing)
{
    std::string path = package;
    bool found = true;
    size_t start = 0;
    // For "Files/Data" the rounds take "Files" (start becomes 6), then "Data" (start becomes 11,
    // past the size of 10). An empty path yields Present without looking at the disk.
    while (start <= relative.size()) {
        const size_t slash = std::min(relative.find('/', start), relative.size());
        const std::string_view component = relative.substr(start, slash - start);
        start = slash + 1;
        if (component.empty() || component == ".")
            continue;
        // Relative paths are made here from fixed names and checked ids; a climbing one is a
        // fault that must not reach the disk.
        if (component == "..")
            return EntryState::Linked;
        path += "/";
        path += component;
        struct stat info;
        // After the first missing component the disk is not asked again; later ones are only
        // collected, parents before children, the order MadeFolders needs.
        if (found && lstat(path.c_str(), &info) != 0) {
            if (!missing)
                return EntryState::Missing;
            found = false;
        }
        if (!found) {
            missing->push_back(path);
            continue;
        }
        if (S_ISLNK(info.st_mode))
            return EntryState::Linked;
    }
    return found ? EntryState::Present : EntryState::Missing;
}

FolderListing::FolderListing(const std::string& package, std::string_view relative)
{
    if (InspectBelow(package, relative) != EntryState::Present)
        return;
    const std::string folder = package + "/" + std::string(relative);
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        bool link = entry->d_type == DT_LNK;
        if (entry->d_type == DT_UNKNOWN) {
            // Not every file system tells the kind: ask for this entry alone.
            struct stat info;
            // An entry that vanished since readdir is left out, so StateOf calls it Missing.
            if (lstat((folder + "/" + name).c_str(), &info) != 0)
                continue;
            link = S_ISLNK(info.st_mode);
        }
        entries.emplace(name, link);
    }
    closedir(listing);
    listed = true;
}

EntryState FolderListing::StateOf(const std::string& name) const
{
    const auto found = entries.find(name);
    if (found == entries.end())
        return EntryState::Missing;
    return found->second ? EntryState::Linked : EntryState::Present;
}

bool ReadPlainFile(const std::string& path, std::string& bytes)
{
    bytes.clear();
    // Without blocking, so a pipe put in a file's place is never waited on.
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0)
        return false;
    struct stat info;
    // Checking the open descriptor, not the path, ensures that the file judged is the one read.
    bool ok = fstat(file, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        // The size is only a hint; the loop reads to the end even if the file has grown.
        bytes.reserve(static_cast<size_t>(info.st_size));
        char chunk[65536];
        for (;;) {
            const ssize_t count = read(file, chunk, sizeof chunk);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0) {
                ok = count == 0;
                break;
            }
            bytes.append(chunk, static_cast<size_t>(count));
        }
    }
    close(file);
    if (!ok)
        bytes.clear();
    return ok;
}

FileStamp StampOf(const std::string& path)
{
    struct stat info;
    // The default stamp has size -1, which matches no existing file, though two absent files
    // compare equal.
    if (lstat(path.c_str(), &info) != 0)
        return {};
    constexpr std::int64_t kNanoseconds = 1000000000;
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * kNanoseconds + info.st_mtim.tv_nsec,
            static_cast<std::int64_t>(info.st_ctim.tv_sec) * kNanoseconds + info.st_ctim.tv_nsec,
            static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

MadeFolders::~MadeFolders()
{
    // Children were added after their parents, so going backwards empties a parent before its
    // turn; rmdir refuses a folder that still holds something.
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        rmdir(folder->c_str());
}

void MadeFolders::Add(const std::vector<std::string>& made)
{
    folders.insert(folders.end(), made.begin(), made.end());
}

BackupResult StageBackup(FMLibrary::FMSafeFileSet& files, std::string_view bytes, const std::string& backup,
                         const std::string& projectFile)
{
    struct stat info;
    // A folder (or a pipe, a device) there is someone's, and is never removed.
    if (lstat(backup.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
        return BackupResult::Skipped;
    const FMLibrary::FMSafeAccessModel access(projectFile);
    // Written here means staged only: the earlier backup stays until the caller commits this set,
    // after the project file's own commit.
    return files.Stage(backup, bytes, FMLibrary::FMSafeTarget::OwnFile) == FMLibrary::FMSafeWriteResult::Written
               ? BackupResult::Written
               : BackupResult::Failed;
}

}

ZLScrivenerFileAccess::ZLScrivenerFileAccess(const std::string& folder)
{
    if (gFileSystemDelegate)
        begun = gFileSystemDelegate->BeginFileAccess(folder, token);
}

ZLScrivenerFileAccess::~ZLScrivenerFileAccess()
{
    // Without a service, or when access was not begun, there is no token to hand back.
    if (begun)
        gFileSystemDelegate->EndFileAccess(token);
}
