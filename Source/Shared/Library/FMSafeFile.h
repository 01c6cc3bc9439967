#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace FMLibrary {

// How a safe write ended. The earlier file is intact unless the result is Written.
enum class FMSafeWriteResult {
    Written,
    // Nothing was touched: the target is read-only, not a regular file, cannot be opened, or
    // its access list cannot be given to a new file.
    CouldNotOpen,
    // The new bytes could not all be written and flushed; the earlier file is kept.
    CouldNotWrite,
};

// The one save path of the system: replaces the file at path with bytes so that the file
// holds either its earlier bytes or all the new ones, never a part. The new text goes to a
// temporary file beside the target, is flushed to the disk and then renamed over it; the
// target's mode and, where the process may, owner and group are kept, and a link keeps
// pointing at the file it names; so are its extended attributes, its access list (ACL) among
// them: a target whose access list the new file cannot get is left untouched, while other
// attributes that the file system refuses are left out. The new file (and every other file a
// safe write makes beside a target) is made for its owner alone and given that access before
// its first byte, so that at no moment does it let in anyone whom the earlier file kept out;
// one that cannot take the earlier file's group (the user is not in it) goes without the
// group's bits (with an access list, its mask). In a folder that takes no new files the file
// is written in place, with its space reserved first and its earlier bytes put back on any
// failure; so is another user's file in a folder with the sticky bit (a shared folder), which
// only the file's owner, the folder's owner or a superuser may replace. Read-only targets and
// paths that are not regular files (pipes, devices, folders) are refused untouched. error,
// when given, receives the system's error number of a failed step (0 for a write in place,
// which tells none).
FMSafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes, int* error = nullptr);

// Where a streamed safe write puts the new file's bytes, at any offset.
class FMSafeSink {
public:
    virtual ~FMSafeSink() = default;
    // False when the disk refuses them.
    virtual bool WriteAt(std::string_view bytes, std::uint64_t offset) = 0;
};

// As WriteFileSafely, for contents too large to hold in memory: fill writes them into the
// sink a block at a time and answers false to keep the earlier file (a failed write, or
// contents it decided not to write after all). error, when given, receives the system's error
// number of a failed step around the fill (making, flushing or renaming the new file); 0 when
// the fill answered false, which only it can tell the reason of, or a write in place failed.
FMSafeWriteResult WriteFileSafelyStreamed(const std::string& path, const std::function<bool(FMSafeSink&)>& fill,
                                          int* error = nullptr);

// As WriteFileSafely, for contents that a writer makes as a whole file at a path it is given
// (a package written by its own code): the path names a new file beside the target (beside
// the file a link names), made with the target's mode, owner, group and extended attributes,
// which the writer fills or replaces; answering false keeps the earlier file. It is a set of one
// file (FMSafeFileSet), under the writer's lock of that folder. The target is checked before the
// writer runs, so a read-only or irregular target, or another user's file in a folder with the
// sticky bit that the process may not replace (EPERM), costs no work. In a folder that takes no
// new files the write fails rather than going in place. error, when given, receives the system's error
// number of a failure that is not the writer's (0 for the writer's own).
FMSafeWriteResult WriteFileSafelyWith(const std::string& path, const std::function<bool(const std::string&)>& write,
                                      int* error = nullptr);

// Why a safe write of the user's file at path would be refused before any work (a read-only
// file, no regular file, or another user's file in a folder with the sticky bit that only its
// owner, the folder's owner or a superuser may replace: EPERM), as the system's error number;
// 0 when it would go on. For work that must not begin when its result cannot be replaced
// whole (WriteFileSafely and WriteFileSafelyStreamed would write the last case in place).
int SafeWriteRefusal(const std::string& path);

// Whether the user's file at path (the file a link names) is another user's in a folder with
// the sticky bit that only its owner, the folder's owner or a superuser may replace: the case
// SafeWriteRefusal answers EPERM for, which a caller may then explain in the user's terms.
bool IsKeptByStickyFolder(const std::string& path);

// What stands at a target that a safe write replaces.
enum class FMSafeTarget {
    // A user's file: a link keeps pointing at the file it names, which is replaced; a
    // read-only file is refused untouched.
    Document,
    // A file the system keeps for itself: whatever file or link stands at the path is replaced
    // as an entry (a link is never written through), read-only or not. Anything else there, a
    // folder say, is refused.
    OwnFile,
};

// The writer's lock of a folder: an advisory lock (flock) on the folder, which no save replaces. A
// save that checks its file before it commits (a timeline's) holds it from the check to the
// commit, and a set of staged files below the folder from its first stage to its end; a sweep of
// their leftovers takes it without waiting or leaves them, so staged files need no descriptor
// each. A process holds a folder's lock once however many of its saves take it, so a nested save
// never waits for its own process; another process's is waited for up to kSaveLockWaitSeconds,
// then Take fails with EBUSY. A folder that cannot be opened for reading, or whose file system has
// no such locks, gives no lock: its saves go on without it, and sweeps there remove nothing.
constexpr int kSaveLockWaitSeconds = 30;

class FMSaveLock {
public:
    FMSaveLock() = default;
    ~FMSaveLock() { Release(); }
    FMSaveLock(const FMSaveLock&) = delete;
    FMSaveLock& operator=(const FMSaveLock&) = delete;

    // 0 when this process holds the folder's lock now (or there is none to take), else the
    // system's error number: EBUSY when another process held it past the wait.
    int Take(const std::string& folder);
    void Release();
    // Whether the last Take succeeded and nothing released it since.
    bool IsTaken() const { return m_taken; }

private:
    bool m_taken = false;
    // The folder whose lock this process holds for it; none when there was none to take.
    bool m_locked = false;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

// The folder whose writer's lock guards the saves of the user's file at path: the folder of the
// file a link names, where its new file is written.
std::string SaveLockFolder(const std::string& path);

// Several files replaced together, for a save that must change all of them or none. Stage
// writes each file's new bytes in full into a temporary file beside it and flushes them,
// touching nothing at the target; Commit then renames them into place in the order they were
// staged and, when one cannot be renamed, puts back the earlier files of those already replaced
// (and takes away those that were new), so the targets hold all the new bytes or none. What was
// not committed is removed when the set is abandoned or goes away. From its first stage to its
// commit or abandon the set holds the writer's lock of lockFolder (when none is given, of the
// folder its first file is written in): sweeps of its targets' leftovers must name the same
// folder. A stage that cannot have the lock fails with its error. No folder that takes no new
// files is written in place here: a user's file that the process may not replace in a folder
// with the sticky bit is refused when staged, with EPERM.
class FMSafeFileSet {
public:
    explicit FMSafeFileSet(std::string lockFolder = {}) : lockFolder(std::move(lockFolder)) {}
    ~FMSafeFileSet();
    FMSafeFileSet(const FMSafeFileSet&) = delete;
    FMSafeFileSet& operator=(const FMSafeFileSet&) = delete;

    // Written when the bytes wait whole beside the target; otherwise nothing is left behind
    // and GetError tells why.
    FMSafeWriteResult Stage(const std::string& path, std::string_view bytes,
                            FMSafeTarget target = FMSafeTarget::Document);
    // As Stage, for contents too large to hold in memory: fill writes them into the sink a
    // block at a time and answers false to stage nothing (a failed write, or contents it
    // decided not to write after all).
    FMSafeWriteResult StageStreamed(const std::string& path, const std::function<bool(FMSafeSink&)>& fill,
                                    FMSafeTarget target = FMSafeTarget::Document);
    // As Stage, for a user's file whose contents a writer makes as a whole file at the path it
    // is given, as WriteFileSafelyWith has them made: the file waits beside the target, made
    // with its mode, owner and group. CouldNotOpen when the target is refused or no file can be
    // made beside it; CouldNotWrite when the writer answered false (GetError is then 0) or its
    // file could not be flushed.
    FMSafeWriteResult StageWith(const std::string& path, const std::function<bool(const std::string&)>& write);
    // True when every staged file took its place; false, with every target as it was, when
    // one could not. The set is empty afterwards either way.
    bool Commit();
    // Removes the staged files that were not committed.
    void Abandon();
    bool IsEmpty() const { return entries.empty(); }
    // The system's error number of the last step that failed.
    int GetError() const { return error; }

private:
    struct Entry {
        std::string target;
        std::string temporary;
    };
    // Takes the writer's lock before the first file is staged; false, with error set, when it
    // cannot be had.
    bool HoldLock(const std::string& path, FMSafeTarget target);
    void ReleaseLockIfEmpty();
    std::vector<Entry> entries;
    std::string lockFolder;
    FMSaveLock lock;
    int error = 0;
};

// A scoped guard for copies of a user's file (a backup or an autosave of a timeline, a
// project's earlier text): while it lives, the files that safe writes on this thread make, at
// their target or staged in a set, new or replacing an earlier copy, take their access from the
// model file instead of from what stands at their path, so that a copy lets no one in whom the
// file itself keeps out. The copy is the process's own and gets the model's permission bits
// (without set-id bits, and with the owner's write, which its owner could give itself anyway,
// so that the next copy can replace it), the model's group where the process may (without the
// group's bits when it may not: with an access list, its mask), and the model's access list
// (ACL) and other extended attributes as a safe write gives them. A folder that takes no new
// files fails such a write rather than having it go into the earlier copy, whose own access
// would stay. The model is read when the guard is made; one that cannot be read, or is no
// regular file, gives a file only its owner may read and write (0600). A guard made while
// another lives holds until it goes, and the other then holds again.
class FMSafeAccessModel {
public:
    explicit FMSafeAccessModel(const std::string& modelPath);
    ~FMSafeAccessModel();
    FMSafeAccessModel(const FMSafeAccessModel&) = delete;
    FMSafeAccessModel& operator=(const FMSafeAccessModel&) = delete;

    // What the model grants, as a new file gets it.
    struct Access;

private:
    std::unique_ptr<Access> m_access;
    const Access* m_previous;
};

// Reads a whole regular file (or a link to one). False, with bytes empty, when the path is
// missing, is no regular file (a pipe or device is never opened for long or read without
// end), or a read fails. opened tells whether it got as far as reading.
bool ReadRegularFile(const std::string& path, std::string& bytes, bool& opened);

// The steps of a safe write at which a test can make the system call fail.
enum class FMSafeWriteStep {
    CreateTemporary,
    Reserve,
    Write,
    Sync,
    Rename,
    // Giving the new file the earlier one's access list (ACL).
    SetAccessList,
    // Waiting for a writer's lock that another process holds: an error ends the wait at once.
    WaitForLock,
};

// For tests of full disks and locked folders: the hook is asked before each step and
// answers 0 to let it run or an errno value to make it fail with that error. An empty
// hook removes it.
void SetSafeWriteFaultHook(std::function<int(FMSafeWriteStep)> hook);

// A stop the process was asked for (a signal, whose handler sets the flag): while the flag is
// not 0, every safe write fails at its next step short of a rename with ECANCELED, so that it
// leaves the earlier file as it was and takes its own files away, and the work around it
// unwinds through its failure paths. A rename still runs: it is quick, and it is what makes a
// write or a set's commit whole. Null removes the flag.
void SetSafeWriteStopFlag(const std::atomic<int>* flag);

// Removes what safe writes of the targets left beside them when they were stopped between
// their steps (a process killed, the power gone): their temporary files, those of a safe write
// of such a temporary (a writer of whole files may write its file safely), and the earlier
// files kept during a commit, which nothing reads again. Only files of exactly those names go;
// a user's "notes.txt.saving-draft" stays, as does a folder of any name. Each folder is listed
// once. A Document's are looked for beside the file a link names, where its writes go; an
// OwnFile's beside the entry itself. A sweep may run beside live saves, in this process or
// another: it looks at a folder only while it holds the writer's lock of lockFolder (of the
// folder itself when none is given), taken without waiting and held by no save of this process,
// so it takes nothing of a staged set; and it removes a file only while it holds the file's own
// lock (flock, exclusive), taken without waiting, which a single safe write holds on each file it
// makes beside its target until the file takes its place or goes. A file this process may not
// open is left. A link there (the earlier entry of an own file that was a link), which cannot be
// locked, goes as it is. A user's file whose leftovers may be all that is left of it (one that is
// gone, or does not read) is not swept. Answers the paths removed.
std::vector<std::string> RemoveSafeWriteLeftovers(const std::vector<std::string>& targets,
                                                  FMSafeTarget kind = FMSafeTarget::OwnFile,
                                                  const std::string& lockFolder = {});

}
