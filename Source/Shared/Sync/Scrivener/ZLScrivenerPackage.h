#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// File work inside a Scrivener package: the lock file, the backup, the project file's
// identity on disk and the checks that keep paths made from project data inside the package.
namespace ZLScrivenerPackage {

// The Guid text form: 36 characters, hex digits and "-" at 8-4-4-4-12. Only such ids are
// used in paths.
bool IsGuidText(std::string_view text);

// Whether anything, a dangling link included, sits at the path; links are not followed.
bool PathEntryExists(const std::string& path);
// Whether a symbolic link sits at the path.
bool IsLink(const std::string& path);

// Creates the file in one step, refusing anything already there (a link included), and
// writes the bytes. False, with nothing left behind and errno telling why, when the file could
// not be made whole.
bool CreateExclusiveFile(const std::string& path, std::string_view bytes);

// How a path below the package stands, walked component by component without following
// links: every component there and none a link; some component missing (none of those there
// a link); or a link on the way, which could lead out of the package.
enum class EntryState { Present, Missing, Linked };
EntryState InspectBelow(const std::string& package, std::string_view relative);

// The entries of one folder below the package, listed once, so that the folders of many
// items are looked up without a walk of the disk each. Answers as InspectBelow would for an
// entry of the folder, as long as nothing changes the folder meanwhile.
class FolderListing {
public:
    // Lists package/relative when the walk there finds it present; otherwise nothing is listed.
    FolderListing(const std::string& package, std::string_view relative);
    bool IsListed() const { return listed; }
    // The state of the folder's entry of that name (Missing when nothing is listed).
    EntryState StateOf(const std::string& name) const;

private:
    bool listed = false;
    // Entry name to whether it is a link.
    std::unordered_map<std::string, bool> entries;
};

// Reads a whole regular file that is no link; false, with bytes empty, for anything else.
bool ReadPlainFile(const std::string& path, std::string& bytes);

// Size and modification time of a file, to tell whether another program wrote it. A link is
// stamped as itself, so one put in the file's place never passes for the file.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = -1;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Replaces the backup with the project file's bytes through the safe-save path. Only a file or
// a link at the backup's place is removed (a link is never written through); anything else
// there, a folder say, is left alone and no backup is written.
enum class BackupResult { Written, Skipped, Failed };
BackupResult WriteBackup(std::string_view bytes, const std::string& backup);

}

// Brackets one stretch of file work on the package with the file-system service's access
// calls, ended on every way out of the scope.
class ZLScrivenerFileAccess {
public:
    explicit ZLScrivenerFileAccess(const std::string& folder);
    ~ZLScrivenerFileAccess();
    ZLScrivenerFileAccess(const ZLScrivenerFileAccess&) = delete;
    ZLScrivenerFileAccess& operator=(const ZLScrivenerFileAccess&) = delete;

private:
    std::string token;
    bool begun = false;
};
