#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "Library/FMSafeFile.h"

// What the safe write of one file, the staged set, the writer's lock and the sweep of their
// leftovers share. For their own files only.
namespace FMLibrary::SafeFileInternal {

// The names beside a target: "<target>.saving-" (a temporary) or "<target>.earlier-" (the
// earlier file kept during a commit), then the first characters of a Guid text.
inline constexpr std::string_view kSavingMark = ".saving-";
inline constexpr std::string_view kEarlierMark = ".earlier-";
inline constexpr size_t kNameSuffixLength = 13;

// True when a test made this step fail, or a stop ends it; errno then holds the error.
bool Faulted(FMSafeWriteStep step);
// Set by a signal handler while the process is asked to stop (SetSafeWriteStopFlag).
const std::atomic<int>*& StopFlag();

// Closes the descriptor it holds when it goes out of scope, unless closed before.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    int Get() const { return m_descriptor; }
    // Hands the descriptor over to the caller.
    int Release() { return std::exchange(m_descriptor, -1); }
    // A deferred write error shows when closing.
    bool Close() { return ::close(std::exchange(m_descriptor, -1)) == 0; }

private:
    int m_descriptor;
};

bool Sync(int descriptor);
bool SameFile(const struct stat& one, const struct stat& other);
// Removes a file a save made, while it still holds it, then lets its lock go.
void Discard(const std::string& path);
// The file a link names, so that the link stays a link; the path itself otherwise.
std::string ResolveLink(const std::string& path);
std::string FolderOf(const std::string& path);
// A rename is only lasting once the folder's entry is on the disk as well.
void SyncFolder(const std::string& folder);

// An extended attribute of a file, which its replacement gets too.
struct Attribute {
    std::string name;
    std::string value;
};
using Attributes = std::vector<Attribute>;

// The access a new file is given: its group, its mode and its extended attributes (the access
// list among them) and, for a file that replaces another, its owner.
struct Grant {
    bool takeOwner = false;
    uid_t owner = static_cast<uid_t>(-1);
    // -1: the group the file was made with.
    gid_t group = static_cast<gid_t>(-1);
    mode_t mode = 0600;
    Attributes attributes;
};

// The first half of a replace: the new contents whole in a flushed temporary file beside
// the target, nothing at the target touched. When the folder takes no new file, lockedFolder
// says so (a document may then be written in place).
struct Beside {
    FMSafeWriteResult result = FMSafeWriteResult::CouldNotOpen;
    // The entry the temporary file is to replace: for a document, the file a link names.
    std::string target;
    std::string temporary;
    bool lockedFolder = false;
    int error = 0;
    // Whether the files the write makes are given an access (a file stands at the target, or a
    // model's access holds), and that access, read once for every file the write makes.
    bool granted = false;
    Grant grant;
};

// Gives the new file its access; false, with errno telling why, when it cannot get the access list.
[[nodiscard]] bool GiveAccess(int descriptor, const Grant& grant);
// The target checked, then the new, empty temporary file beside it, made as the target is (or as
// the model that holds has it), and held locked when hold is set. The temporary's descriptor, or
// -1 with beside telling why.
int OpenBeside(const std::string& path, FMSafeTarget kind, Beside& beside, bool hold);
// The new contents that fill makes, whole and flushed in a temporary file beside the target.
Beside WriteBeside(const std::string& path, const std::function<bool(FMSafeSink&)>& fill, FMSafeTarget kind,
                   bool hold);

// A folder by its identity: two spellings of one folder share its lock.
using FolderKey = std::pair<std::uint64_t, std::uint64_t>;

// The writer's lock of a folder held by a sweep while it looks there.
class SweepLock {
public:
    explicit SweepLock(const std::string& folder);
    SweepLock(const SweepLock&) = delete;
    SweepLock& operator=(const SweepLock&) = delete;
    ~SweepLock();
    bool IsHeld() const { return m_held; }

private:
    FolderKey m_key;
    bool m_held = false;
};

}
