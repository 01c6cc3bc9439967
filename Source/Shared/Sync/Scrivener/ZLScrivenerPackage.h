#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace FMLibrary {
class FMSafeFileSet;
}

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
// a link); or a link on the way, which could lead out of the package. When missing is given
// and the path is Missing, it receives the paths from the first missing component down.
enum class EntryState { Present, Missing, Linked };
EntryState InspectBelow(const std::string& package, std::string_view relative,
                        std::vector<std::string>* missing = nullptr);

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

// What tells one state of a file on disk from another, to tell whether another program wrote
// it: besides size and modification time (which a writer can put back) the inode change time,
// which no writer can set, and the file's identity, which a replace by rename changes. A link
// is stamped as itself, so one put in the file's place never passes for the file.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modified = -1;
    std::int64_t statusChanged = -1;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Folders a save made, taken away again (deepest first, and only while empty) when the set
// goes away, unless the save went through and kept them.
class MadeFolders {
public:
    MadeFolders() = default;
    ~MadeFolders();
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    void Add(const std::vector<std::string>& made);
    void Keep() { folders.clear(); }

private:
    std::vector<std::string> folders;
};

// Stages the backup of the project file's bytes in the set, to replace whatever file or link
// is at the backup's place (a link is never written through). The backup, new or replacing an
// earlier one, takes the access of the project file at projectFile (mode, access list and other
// attributes): it lets no one read the project's text whom the project file keeps out. Anything
// else at its place, a folder say, is left alone and no backup is staged; a backup that cannot
// be written leaves nothing.
enum class BackupResult { Written, Skipped, Failed };
BackupResult StageBackup(FMLibrary::FMSafeFileSet& files, std::string_view bytes, const std::string& backup,
                         const std::string& projectFile);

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
