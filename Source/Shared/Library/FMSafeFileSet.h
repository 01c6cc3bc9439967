#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Library/FMSafeWriteTypes.h"
#include "Library/FMSaveLock.h"

namespace FMLibrary {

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

}
