#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Library/FMSafeWriteTypes.h"
// The staged set, the writer's lock and the sweep each have their own header; they come with
// this one too, for the callers that use them beside the single write.
#include "Library/FMSafeFileSet.h"
#include "Library/FMSafeWriteLeftovers.h"
#include "Library/FMSaveLock.h"

namespace FMLibrary {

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

}
