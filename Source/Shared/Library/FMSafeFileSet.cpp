#include "Library/FMSafeFileSet.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Library/FMSafeFileInternal.h"
#include "Library/Guid.h"

namespace FMLibrary {

using namespace SafeFileInternal;

namespace {

// Runs its action when it goes out of scope, however the scope ends.
template <typename Action>
class AtScopeEnd {
public:
    explicit AtScopeEnd(Action action) : m_action(std::move(action)) {}
    AtScopeEnd(const AtScopeEnd&) = delete;
    AtScopeEnd& operator=(const AtScopeEnd&) = delete;
    ~AtScopeEnd() { m_action(); }

private:
    Action m_action;
};

// A second name for the file at the target, beside it, so that it can be put back after the
// target was replaced; the set's writer's lock keeps sweeps from it until the commit ends. kept
// is empty when nothing stands there; false when something does and no second name could be
// made for it.
bool KeepEarlier(const std::string& target, const std::string& temporary, std::string& kept)
{
    kept.clear();
    struct stat existing {};
    if (::lstat(target.c_str(), &existing) != 0) {
        return errno == ENOENT;
    }
    // The temporary's own suffix is unique in the folder; a leftover of that name gets another.
    const size_t mark = temporary.rfind(kSavingMark);
    std::string candidate = target + std::string(kEarlierMark) +
                            (mark == std::string::npos ? "" : temporary.substr(mark + kSavingMark.size()));
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (::link(target.c_str(), candidate.c_str()) == 0) {
            kept = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
        candidate = target + std::string(kEarlierMark) + Guid::NewGuidString().substr(0, kNameSuffixLength);
    }
    return false;
}

}

FMSafeFileSet::~FMSafeFileSet()
{
    Abandon();
}

FMSafeWriteResult FMSafeFileSet::Stage(const std::string& path, std::string_view bytes, FMSafeTarget target)
{
    return StageStreamed(path, [bytes](FMSafeSink& sink) { return sink.WriteAt(bytes, 0); }, target);
}

FMSafeWriteResult FMSafeFileSet::StageStreamed(const std::string& path, const std::function<bool(FMSafeSink&)>& fill,
                                               FMSafeTarget target)
{
    if (!HoldLock(path, target)) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    // However the stage ends (a fill may throw), a set left with no file lets its lock go.
    const AtScopeEnd unstaged{[this] { ReleaseLockIfEmpty(); }};
    Beside beside = WriteBeside(path, fill, target, false);
    if (beside.result != FMSafeWriteResult::Written) {
        error = beside.error;
        return beside.result;
    }
    entries.push_back({std::move(beside.target), std::move(beside.temporary)});
    return FMSafeWriteResult::Written;
}

FMSafeWriteResult FMSafeFileSet::StageWith(const std::string& path,
                                           const std::function<bool(const std::string&)>& write)
{
    error = 0;
    if (!HoldLock(path, FMSafeTarget::Document)) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    const AtScopeEnd unstaged{[this] { ReleaseLockIfEmpty(); }};
    Beside beside;
    {
        Descriptor created(OpenBeside(path, FMSafeTarget::Document, beside, false));
        if (created.Get() < 0) {
            error = beside.error;
            return FMSafeWriteResult::CouldNotOpen;
        }
    }
    bool written = false;
    try {
        written = write(beside.temporary);
    } catch (...) {
        Discard(beside.temporary);
        throw;
    }
    if (!written) {
        Discard(beside.temporary);
        return FMSafeWriteResult::CouldNotWrite;
    }
    // The writer may have put a file of its own in the temporary's place: it is made as the
    // target was, and is on the disk, before it waits for the commit.
    Descriptor file(::open(beside.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat made {};
    bool ready = file.Get() >= 0 && ::fstat(file.Get(), &made) == 0;
    if (ready && !S_ISREG(made.st_mode)) {
        errno = EINVAL;
        ready = false;
    }
    if (ready && beside.granted) {
        // A writer's own file may have been made wider: it is narrowed before it is widened.
        ready = ::fchmod(file.Get(), 0600) == 0 && GiveAccess(file.Get(), beside.grant);
    }
    ready = ready && Sync(file.Get()) && file.Close();
    if (!ready) {
        error = errno;
        Discard(beside.temporary);
        return FMSafeWriteResult::CouldNotWrite;
    }
    entries.push_back({std::move(beside.target), std::move(beside.temporary)});
    return FMSafeWriteResult::Written;
}

bool FMSafeFileSet::Commit()
{
    // How each target is put back: its earlier file under a second name (none when no file
    // stood there), made just before the target is replaced. The last target needs none, as
    // nothing is renamed after it.
    struct Earlier {
        bool restorable = false;
        std::string name;
    };
    std::vector<Earlier> earlier(entries.size());
    size_t renamed = 0;
    bool failed = false;
    for (; renamed < entries.size(); ++renamed) {
        Entry& entry = entries[renamed];
        if (renamed + 1 < entries.size()) {
            earlier[renamed].restorable = KeepEarlier(entry.target, entry.temporary, earlier[renamed].name);
        }
        if (Faulted(FMSafeWriteStep::Rename) || ::rename(entry.temporary.c_str(), entry.target.c_str()) != 0) {
            error = errno;
            failed = true;
            break;
        }
        entry.temporary.clear();
    }
    if (failed) {
        // Latest first, each replaced target gets its earlier file back and a new one goes; one
        // whose earlier file has no second name keeps the new bytes rather than lose both.
        for (size_t index = renamed; index-- > 0;) {
            Earlier& before = earlier[index];
            if (!before.restorable) {
                continue;
            }
            if (before.name.empty()) {
                ::unlink(entries[index].target.c_str());
            } else if (::rename(before.name.c_str(), entries[index].target.c_str()) == 0) {
                before.name.clear();
            }
        }
    }
    for (const Earlier& before : earlier) {
        if (!before.name.empty()) {
            Discard(before.name);
        }
    }
    std::vector<std::string> folders;
    for (size_t index = 0; index < entries.size(); ++index) {
        std::string folder = FolderOf(entries[index].target);
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    for (const std::string& folder : folders) {
        SyncFolder(folder);
    }
    Abandon();
    return !failed;
}

void FMSafeFileSet::Abandon()
{
    for (const Entry& entry : entries) {
        if (!entry.temporary.empty()) {
            Discard(entry.temporary);
        }
    }
    entries.clear();
    lock.Release();
}

void FMSafeFileSet::ReleaseLockIfEmpty()
{
    if (entries.empty()) {
        lock.Release();
    }
}

bool FMSafeFileSet::HoldLock(const std::string& path, FMSafeTarget target)
{
    if (lock.IsTaken()) {
        return true;
    }
    const std::string folder = !lockFolder.empty()                  ? lockFolder
                               : target == FMSafeTarget::Document ? SaveLockFolder(path)
                                                                   : FolderOf(path);
    error = lock.Take(folder);
    return error == 0;
}

}
