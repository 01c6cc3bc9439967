#include "Library/FMSafeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Library/Guid.h"

namespace FMLibrary {

namespace {

// Large writes go out in pieces, so a disk that fills up part-way fails between two of them.
constexpr size_t kWriteChunk = 64 * 1024;

// The names beside a target: "<target>.saving-" (a temporary) or "<target>.earlier-" (the
// earlier file kept during a commit), then the first characters of a Guid text.
constexpr std::string_view kSavingMark = ".saving-";
constexpr std::string_view kEarlierMark = ".earlier-";
constexpr size_t kNameSuffixLength = 13;

// A file's access list (ACL), kept as an extended attribute. With one, the mode's group bits
// are its mask, not the owning group's access.
constexpr const char* kAccessListAttribute = "system.posix_acl_access";

std::function<int(FMSafeWriteStep)>& FaultHook()
{
    static std::function<int(FMSafeWriteStep)> hook;
    return hook;
}

// Set by a signal handler while the process is asked to stop (SetSafeWriteStopFlag).
const std::atomic<int>*& StopFlag()
{
    static const std::atomic<int>* flag = nullptr;
    return flag;
}

// The access of the model that holds on this thread, if any.
thread_local const FMSafeAccessModel::Access* tAccessModel = nullptr;

// True when a test made this step fail, or a stop ends it; errno then holds the error.
bool Faulted(FMSafeWriteStep step)
{
    const auto& hook = FaultHook();
    int error = hook ? hook(step) : 0;
    const std::atomic<int>* stop = StopFlag();
    if (error == 0 && step != FMSafeWriteStep::Rename && stop != nullptr && stop->load() != 0) {
        error = ECANCELED;
    }
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}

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

bool WriteAllAt(int descriptor, std::string_view bytes, off_t offset)
{
    while (!bytes.empty()) {
        if (Faulted(FMSafeWriteStep::Write)) {
            return false;
        }
        const size_t length = std::min(bytes.size(), kWriteChunk);
        const ssize_t written = ::pwrite(descriptor, bytes.data(), length, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

bool Sync(int descriptor)
{
    return !Faulted(FMSafeWriteStep::Sync) && ::fsync(descriptor) == 0;
}

bool ReadAll(int descriptor, std::string& bytes)
{
    char chunk[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        bytes.append(chunk, static_cast<size_t>(count));
    }
}

bool SameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the entry at path is the file the descriptor holds (not a link to it).
bool Names(const std::string& path, int descriptor)
{
    struct stat named {};
    struct stat held {};
    return ::lstat(path.c_str(), &named) == 0 && ::fstat(descriptor, &held) == 0 && SameFile(named, held);
}

// A single safe write holds the file it makes beside its target under a lock (flock, exclusive)
// from the moment the file is made until it takes its place or goes, so that a sweep of the
// leftovers of stopped saves, in this process or another, which removes only what it can lock
// itself, never takes a file a save still needs. (A set's files are held by its writer's lock
// instead, at one descriptor however many there are.) Each lock is an open descriptor of its
// own, kept here by the file's path, so that it outlives the descriptor the write closes to
// learn of deferred errors.
class HeldFiles {
public:
    // Takes the descriptor, which holds the file at path locked.
    void Hold(const std::string& path, int lock)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto [entry, added] = m_locks.try_emplace(path, lock);
        if (!added) {
            ::close(entry->second);
            entry->second = lock;
        }
    }

    void LetGo(const std::string& path)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_locks.find(path);
        if (found != m_locks.end()) {
            ::close(found->second);
            m_locks.erase(found);
        }
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_locks;
};

HeldFiles& Held()
{
    static HeldFiles held;
    return held;
}

// Locks the file the descriptor holds, waiting for a sweep that looks at it, and holds it under
// path: false when path no longer names it (a sweep took it first). A file system without such
// locks leaves the file unlocked, and sweeps there leave every file.
bool HoldNew(const std::string& path, int descriptor)
{
    while (::flock(descriptor, LOCK_EX) != 0 && errno == EINTR) {
    }
    if (!Names(path, descriptor)) {
        return false;
    }
    const int lock = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (lock < 0) {
        return false;
    }
    Held().Hold(path, lock);
    return true;
}

// Removes a file a save made, while it still holds it, then lets its lock go.
void Discard(const std::string& path)
{
    ::unlink(path.c_str());
    Held().LetGo(path);
}

// How long a save waits for another process's save of the same folder, and how often it looks.
constexpr auto kSaveLockWait = std::chrono::seconds(kSaveLockWaitSeconds);
constexpr auto kSaveLockPoll = std::chrono::milliseconds(20);

// A folder by its identity: two spellings of one folder share its lock.
using FolderKey = std::pair<std::uint64_t, std::uint64_t>;

FolderKey KeyOf(const struct stat& status)
{
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

// The writers' locks this process holds, one descriptor per folder however many of its saves
// take it: a lock belongs to an open description, and a second description of the same process
// would wait for the first. A sweep holds its folder's lock alone, and the process's saves wait
// for it as for another process's.
class SaveLocks {
public:
    enum class Shared { Yes, Free, Busy };

    // Counts one more save holding the lock the process holds on the folder.
    Shared Share(const FolderKey& key)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_held.find(key);
        if (found == m_held.end()) {
            return Shared::Free;
        }
        if (found->second.sweeping) {
            return Shared::Busy;
        }
        ++found->second.holders;
        return Shared::Yes;
    }

    // Takes the descriptor, which holds the folder's lock, for the one save that took it.
    void Enter(const FolderKey& key, int descriptor)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_held.emplace(key, Held{descriptor, 1, false});
    }

    // Locks the folder for a sweep, without waiting: false when a save of this process or of
    // another holds it. The descriptor stays the caller's when false.
    bool EnterSweep(const FolderKey& key, int descriptor)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        if (m_held.find(key) != m_held.end() || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
            return false;
        }
        m_held.emplace(key, Held{descriptor, 1, true});
        return true;
    }

    void LetGo(const FolderKey& key)
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        const auto found = m_held.find(key);
        if (found != m_held.end() && --found->second.holders == 0) {
            ::close(found->second.descriptor);
            m_held.erase(found);
        }
    }

private:
    struct Held {
        int descriptor;
        int holders;
        bool sweeping;
    };

    std::mutex m_mutex;
    std::map<FolderKey, Held> m_held;
};

SaveLocks& Locks()
{
    static SaveLocks locks;
    return locks;
}

// The writer's lock of a folder held by a sweep while it looks there.
class SweepLock {
public:
    explicit SweepLock(const std::string& folder)
    {
        Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        struct stat status {};
        if (opened.Get() < 0 || ::fstat(opened.Get(), &status) != 0) {
            return;
        }
        m_key = KeyOf(status);
        m_held = Locks().EnterSweep(m_key, opened.Get());
        if (m_held) {
            opened.Release();
        }
    }
    SweepLock(const SweepLock&) = delete;
    SweepLock& operator=(const SweepLock&) = delete;
    ~SweepLock()
    {
        if (m_held) {
            Locks().LetGo(m_key);
        }
    }
    bool IsHeld() const { return m_held; }

private:
    FolderKey m_key;
    bool m_held = false;
};

// A name beside the target that no other writer uses; created exclusively, and held locked when
// hold is set (a set's files are held by its writer's lock).
int CreateTemporaryBeside(const std::string& target, std::string& temporary, mode_t mode, bool hold)
{
    if (Faulted(FMSafeWriteStep::CreateTemporary)) {
        return -1;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Drawn from the Guid source, so that a fuzz run, whose Guids repeat, repeats its names.
        std::string candidate =
            target + std::string(kSavingMark) + Guid::NewGuidString().substr(0, kNameSuffixLength);
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor < 0 && errno != EEXIST) {
            return -1;
        }
        if (descriptor < 0) {
            continue;
        }
        if (!hold || HoldNew(candidate, descriptor)) {
            temporary = std::move(candidate);
            return descriptor;
        }
        // Swept away before it was locked (or no descriptor was left for the lock): another name.
        const int failure = errno;
        if (Names(candidate, descriptor)) {
            ::unlink(candidate.c_str());
        }
        ::close(descriptor);
        if (failure == EMFILE || failure == ENFILE) {
            errno = failure;
            return -1;
        }
    }
    return -1;
}

// The file a link names, so that the link stays a link; the path itself otherwise.
std::string ResolveLink(const std::string& path)
{
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
        return path;
    }
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) {
        return path;
    }
    return resolved;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A rename is only lasting once the folder's entry is on the disk as well.
void SyncFolder(const std::string& folder)
{
    Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0) {
        ::fsync(descriptor.Get());
    }
}

// Puts the earlier bytes back after a failed write in place; the space was reserved, so
// rewriting them needs no more of the disk than the file already holds.
void Restore(int descriptor, const std::string& earlier)
{
    const std::function<int(FMSafeWriteStep)> hook = std::exchange(FaultHook(), nullptr);
    const std::atomic<int>* stop = std::exchange(StopFlag(), nullptr);
    WriteAllAt(descriptor, earlier, 0);
    ::ftruncate(descriptor, static_cast<off_t>(earlier.size()));
    ::fsync(descriptor);
    FaultHook() = hook;
    StopFlag() = stop;
}

// Writes into the file a descriptor holds, at the offsets asked for.
class DescriptorSink : public FMSafeSink {
public:
    explicit DescriptorSink(int descriptor) : m_descriptor(descriptor) {}
    bool WriteAt(std::string_view bytes, std::uint64_t offset) override
    {
        return WriteAllAt(m_descriptor, bytes, static_cast<off_t>(offset));
    }

private:
    int m_descriptor;
};

// For a folder that takes no new files: the file's own blocks are overwritten, so the space
// is reserved before the first byte changes and the earlier bytes are kept to put back. The
// new contents are size bytes that fill writes from offset 0.
FMSafeWriteResult WriteInPlace(const std::string& target, std::uint64_t size,
                               const std::function<bool(FMSafeSink&)>& fill)
{
    Descriptor file(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    std::string earlier;
    if (!ReadAll(file.Get(), earlier)) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    if (size > earlier.size()) {
        const int reserved = Faulted(FMSafeWriteStep::Reserve)
                                 ? errno
                                 : ::posix_fallocate(file.Get(), 0, static_cast<off_t>(size));
        if (reserved != 0) {
            // A failed reservation may have grown the file; its earlier bytes are untouched.
            ::ftruncate(file.Get(), static_cast<off_t>(earlier.size()));
            return FMSafeWriteResult::CouldNotWrite;
        }
    }
    DescriptorSink sink(file.Get());
    const bool written = fill(sink) && ::ftruncate(file.Get(), static_cast<off_t>(size)) == 0 && Sync(file.Get());
    if (!written) {
        Restore(file.Get(), earlier);
        return FMSafeWriteResult::CouldNotWrite;
    }
    return file.Close() ? FMSafeWriteResult::Written : FMSafeWriteResult::CouldNotWrite;
}

// Streamed contents written in place: they go to an unnamed file of the system's temporary
// folder first, so that their size is known before the target's own blocks change, and are
// then copied over a block at a time.
FMSafeWriteResult WriteStreamInPlace(const std::string& target, const std::function<bool(FMSafeSink&)>& fill)
{
    std::FILE* staged = std::tmpfile();
    if (staged == nullptr) {
        return FMSafeWriteResult::CouldNotWrite;
    }
    const int descriptor = ::fileno(staged);
    DescriptorSink stagedSink(descriptor);
    struct stat status {};
    FMSafeWriteResult result = FMSafeWriteResult::CouldNotWrite;
    if (fill(stagedSink) && ::fstat(descriptor, &status) == 0) {
        const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
        result = WriteInPlace(target, size, [descriptor, size](FMSafeSink& sink) {
            std::string block(kWriteChunk, '\0');
            for (std::uint64_t offset = 0; offset < size;) {
                const ssize_t count = ::pread(descriptor, block.data(), block.size(), static_cast<off_t>(offset));
                if (count < 0 && errno == EINTR) {
                    continue;
                }
                if (count <= 0 || !sink.WriteAt(std::string_view(block.data(), static_cast<size_t>(count)), offset)) {
                    return false;
                }
                offset += static_cast<std::uint64_t>(count);
            }
            return true;
        });
    }
    std::fclose(staged);
    return result;
}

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

// A value the system hands out by its size first (a list of attribute names, an attribute's
// value), read whole; it may grow between the two calls, and is then asked for again.
template <typename Read>
bool ReadSized(const Read& read, std::string& value)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = read(nullptr, 0);
        if (size <= 0) {
            value.clear();
            return size == 0;
        }
        value.resize(static_cast<size_t>(size));
        const ssize_t got = read(value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) {
            return false;
        }
    }
    return false;
}

// The extended attributes of the file at target. False, with errno telling why, when its
// access list cannot be read: a new file without it could let more people in. Another
// attribute that cannot be read is left out; a file system without attributes has none. A
// file without any costs one call.
bool ReadAttributes(const std::string& target, Attributes& attributes)
{
    attributes.clear();
    std::string names;
    const char* path = target.c_str();
    if (!ReadSized([path](char* buffer, size_t size) { return ::listxattr(path, buffer, size); }, names)) {
        return errno == ENOTSUP;
    }
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find('\0', start), names.size());
        std::string name = names.substr(start, end - start);
        start = end + 1;
        std::string value;
        const char* key = name.c_str();
        const bool read =
            ReadSized([path, key](char* buffer, size_t size) { return ::getxattr(path, key, buffer, size); }, value);
        if (read) {
            attributes.push_back({std::move(name), std::move(value)});
        } else if (name == kAccessListAttribute && errno != ENODATA) {
            return false;
        }
    }
    return true;
}

// The earlier file's extended attributes on the new file. False, with errno telling why, when
// its access list cannot be set: the mode alone would let the owning group in. Others that the
// file system refuses (a "trusted." one without the right, one it does not keep) are left
// out. An access list the folder gave the new file goes when the earlier file had none.
bool TakeAttributes(int descriptor, const Attributes& attributes)
{
    bool accessList = false;
    for (const Attribute& attribute : attributes) {
        const bool access = attribute.name == kAccessListAttribute;
        accessList = accessList || access;
        if (access && Faulted(FMSafeWriteStep::SetAccessList)) {
            return false;
        }
        if (::fsetxattr(descriptor, attribute.name.c_str(), attribute.value.data(), attribute.value.size(), 0) != 0 &&
            access) {
            return false;
        }
    }
    return accessList || ::fremovexattr(descriptor, kAccessListAttribute) == 0 || errno == ENODATA ||
           errno == ENOTSUP;
}

// The entries of an access list as the system keeps it: a four-byte header, then per entry a
// tag and the permissions (two bytes each, least significant first) and an id (four bytes).
constexpr size_t kAccessListHeader = 4;
constexpr size_t kAccessListEntry = 8;
constexpr unsigned kAccessOwningGroup = 0x04;
constexpr unsigned kAccessMask = 0x10;

// The access list with its mask, or in a list without one the owning group's entry, allowing
// nothing: the list of a file that could not take the group the list was made for.
std::string WithoutGroupAccess(std::string value)
{
    size_t owningGroup = std::string::npos;
    size_t mask = std::string::npos;
    for (size_t at = kAccessListHeader; at + kAccessListEntry <= value.size(); at += kAccessListEntry) {
        const unsigned tag = static_cast<unsigned char>(value[at]) | static_cast<unsigned char>(value[at + 1]) << 8;
        if (tag == kAccessMask) {
            mask = at;
        } else if (tag == kAccessOwningGroup) {
            owningGroup = at;
        }
    }
    const size_t entry = mask != std::string::npos ? mask : owningGroup;
    if (entry != std::string::npos) {
        value[entry + 2] = '\0';
        value[entry + 3] = '\0';
    }
    return value;
}

// Gives the new file its access. Owner and group where the process may (changing them can clear
// the mode's set-id bits, so the mode comes after); a file that cannot take the group it is
// granted keeps the one it was made with, which the group's bits were never meant for, so it
// goes without them. Then the extended attributes, as setting an access list sets the mode's
// permission bits as the list has them, and last the mode, which with a list rewrites its mask
// as it already is and gives the set-id bits. False, with errno telling why, when the new file
// cannot get the access list.
[[nodiscard]] bool GiveAccess(int descriptor, const Grant& grant)
{
    const gid_t keepGroup = static_cast<gid_t>(-1);
    bool groupTaken = grant.group == keepGroup;
    if (!groupTaken) {
        groupTaken = (grant.takeOwner && ::fchown(descriptor, grant.owner, grant.group) == 0) ||
                     ::fchown(descriptor, static_cast<uid_t>(-1), grant.group) == 0;
    }
    mode_t mode = grant.mode;
    const Attributes* attributes = &grant.attributes;
    Attributes narrowed;
    if (!groupTaken) {
        mode &= ~static_cast<mode_t>(070);
        narrowed = grant.attributes;
        for (Attribute& attribute : narrowed) {
            if (attribute.name == kAccessListAttribute) {
                attribute.value = WithoutGroupAccess(std::move(attribute.value));
            }
        }
        attributes = &narrowed;
    }
    if (!TakeAttributes(descriptor, *attributes)) {
        return false;
    }
    ::fchmod(descriptor, mode);
    return true;
}

// What a file that replaces the earlier one is given: all of the earlier file's access.
Grant GrantOf(const struct stat& existing, Attributes attributes)
{
    Grant grant;
    grant.takeOwner = true;
    grant.owner = existing.st_uid;
    grant.group = existing.st_gid;
    grant.mode = existing.st_mode & 07777;
    grant.attributes = std::move(attributes);
    return grant;
}

// Whether the process may act on any user's files as their owner would (a superuser may).
bool MayActAsAnyOwner()
{
    __user_cap_header_struct header {};
    header.version = _LINUX_CAPABILITY_VERSION_3;
    __user_cap_data_struct capabilities[_LINUX_CAPABILITY_U32S_3] {};
    if (::syscall(SYS_capget, &header, capabilities) != 0) {
        return ::geteuid() == 0;
    }
    return (capabilities[CAP_TO_INDEX(CAP_FOWNER)].effective & CAP_TO_MASK(CAP_FOWNER)) != 0;
}

// In a folder with the sticky bit (a shared folder such as the system's temporary one) a file
// is renamed over only by its owner, the folder's owner or one who may act as any owner: for
// anyone else the folder takes no new file in its place. The folder is looked at only for a
// file that is not the process's own.
bool StickyFolderKeeps(const std::string& target, const struct stat& existing)
{
    const uid_t self = ::geteuid();
    if (existing.st_uid == self) {
        return false;
    }
    struct stat folder {};
    return ::stat(FolderOf(target).c_str(), &folder) == 0 && (folder.st_mode & S_ISVTX) != 0 &&
           folder.st_uid != self && !MayActAsAnyOwner();
}

// The checks made before any work: false, with beside telling why, when the target is refused.
bool CheckTarget(const std::string& path, FMSafeTarget kind, Beside& beside, struct stat& existing, bool& regular)
{
    const bool document = kind == FMSafeTarget::Document;
    beside.target = document ? ResolveLink(path) : path;
    const std::string& target = beside.target;
    const bool exists = (document ? ::stat(target.c_str(), &existing) : ::lstat(target.c_str(), &existing)) == 0;
    if (!exists && errno != ENOENT) {
        beside.error = errno;
        return false;
    }
    regular = exists && S_ISREG(existing.st_mode);
    // A pipe or a device is not replaced by a document, nor written into; a folder is no
    // file of anyone's to replace.
    if (exists && !regular && (document || !S_ISLNK(existing.st_mode))) {
        beside.error = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    // Replacing by rename needs only the folder's permission: a read-only document (also one
    // that only a superuser could write) stays as it is.
    if (document && regular && (::access(target.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)) {
        beside.error = (existing.st_mode & 0222) == 0 ? EACCES : errno;
        return false;
    }
    // Known before any work rather than from a rename refused once all was written.
    if (document && regular && StickyFolderKeeps(target, existing)) {
        beside.error = EPERM;
        beside.lockedFolder = true;
        return false;
    }
    return true;
}

}

struct FMSafeAccessModel::Access {
    Grant grant;
};

namespace {

// CheckTarget, then the new, empty temporary file beside the target, made as the target is (or
// as the model that holds has it), and held locked when hold is set. The temporary's descriptor,
// or -1 with beside telling why.
int OpenBeside(const std::string& path, FMSafeTarget kind, Beside& beside, bool hold)
{
    struct stat existing {};
    bool regular = false;
    if (!CheckTarget(path, kind, beside, existing, regular)) {
        return -1;
    }
    const std::string& target = beside.target;
    if (tAccessModel != nullptr) {
        beside.granted = true;
        beside.grant = tAccessModel->grant;
    } else if (regular) {
        Attributes attributes;
        if (!ReadAttributes(target, attributes)) {
            beside.error = errno;
            return -1;
        }
        beside.granted = true;
        beside.grant = GrantOf(existing, std::move(attributes));
    }
    // Made for its owner alone, as whatever a folder's default access list would give it is
    // then masked too, and widened only to the access it is granted: no one who opens it
    // before then keeps a way into the new file that the earlier one did not give them. A file
    // new at the target is made as any new file there is.
    const int descriptor = CreateTemporaryBeside(target, beside.temporary, beside.granted ? 0600 : 0666, hold);
    if (descriptor < 0) {
        beside.error = errno;
        beside.lockedFolder = regular && (errno == EACCES || errno == EPERM);
        return -1;
    }
    if (beside.granted && !GiveAccess(descriptor, beside.grant)) {
        beside.error = errno;
        ::close(descriptor);
        Discard(beside.temporary);
        beside.temporary.clear();
        return -1;
    }
    return descriptor;
}

Beside WriteBeside(const std::string& path, const std::function<bool(FMSafeSink&)>& fill, FMSafeTarget kind,
                   bool hold)
{
    Beside beside;
    Descriptor file(OpenBeside(path, kind, beside, hold));
    if (file.Get() < 0) {
        return beside;
    }
    DescriptorSink sink(file.Get());
    bool filled = false;
    try {
        filled = fill(sink);
    } catch (...) {
        // Running out of memory while the contents are made: the caller tells of it, and no
        // half-written temporary stays beside the target.
        file.Close();
        Discard(beside.temporary);
        throw;
    }
    const bool written = filled && Sync(file.Get());
    const int failure = errno;
    // The lock stays held by a descriptor of its own.
    const bool closed = file.Close();
    if (!written || !closed) {
        beside.error = written ? errno : failure;
        Discard(beside.temporary);
        beside.temporary.clear();
        beside.result = FMSafeWriteResult::CouldNotWrite;
        return beside;
    }
    beside.result = FMSafeWriteResult::Written;
    return beside;
}

// The second half: the written temporary file takes the target's place for good. False, with
// errno telling why and the temporary gone, when it cannot.
bool TakePlace(const Beside& beside)
{
    if (Faulted(FMSafeWriteStep::Rename) || ::rename(beside.temporary.c_str(), beside.target.c_str()) != 0) {
        const int failure = errno;
        Discard(beside.temporary);
        errno = failure;
        return false;
    }
    // In its place the file is the user's: its lock has done its work.
    Held().LetGo(beside.temporary);
    SyncFolder(FolderOf(beside.target));
    return true;
}

// The safe write of both forms: fill puts the new contents into a temporary file beside the
// target, which then takes the target's place; inPlace writes them into the target itself
// when the folder takes no new files. error receives the system's number of a failed step
// beside the target (0 for one in place, which tells none).
FMSafeWriteResult Replace(const std::string& path, const std::function<bool(FMSafeSink&)>& fill,
                          const std::function<FMSafeWriteResult(const std::string&)>& inPlace, int& error)
{
    const Beside beside = WriteBeside(path, fill, FMSafeTarget::Document, true);
    error = beside.error;
    if (beside.result != FMSafeWriteResult::Written) {
        // A copy is never written into the earlier copy, whose access may be wider than the
        // model's.
        if (!beside.lockedFolder || tAccessModel != nullptr) {
            return beside.result;
        }
        error = 0;
        return inPlace(beside.target);
    }
    if (TakePlace(beside)) {
        return FMSafeWriteResult::Written;
    }
    error = errno;
    return FMSafeWriteResult::CouldNotWrite;
}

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

int FMSaveLock::Take(const std::string& folder)
{
    Release();
    Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    if (opened.Get() < 0 || ::fstat(opened.Get(), &status) != 0) {
        // Nothing to lock: no sweep can list the folder either (or the save fails on its own).
        m_taken = true;
        return 0;
    }
    const FolderKey key = KeyOf(status);
    const auto deadline = std::chrono::steady_clock::now() + kSaveLockWait;
    bool waiting = false;
    for (;;) {
        const SaveLocks::Shared shared = Locks().Share(key);
        if (shared == SaveLocks::Shared::Yes) {
            break;
        }
        if (shared == SaveLocks::Shared::Free) {
            if (::flock(opened.Get(), LOCK_EX | LOCK_NB) == 0) {
                Locks().Enter(key, opened.Release());
                break;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                // A file system without such locks: its sweeps take nothing either.
                m_taken = true;
                return 0;
            }
        }
        if (!waiting) {
            waiting = true;
            if (Faulted(FMSafeWriteStep::WaitForLock)) {
                return errno;
            }
        }
        // A stop asked for while the save waits ends the wait: nothing of it is written yet.
        if (const std::atomic<int>* stop = StopFlag(); stop != nullptr && stop->load() != 0) {
            return ECANCELED;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return EBUSY;
        }
        std::this_thread::sleep_for(kSaveLockPoll);
    }
    m_taken = true;
    m_locked = true;
    m_device = key.first;
    m_inode = key.second;
    return 0;
}

void FMSaveLock::Release()
{
    if (m_locked) {
        Locks().LetGo({m_device, m_inode});
    }
    m_taken = false;
    m_locked = false;
}

std::string SaveLockFolder(const std::string& path)
{
    return FolderOf(ResolveLink(path));
}

FMSafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes, int* error)
{
    const auto fill = [bytes](FMSafeSink& sink) { return sink.WriteAt(bytes, 0); };
    int number = 0;
    const FMSafeWriteResult result = Replace(
        path, fill, [&](const std::string& target) { return WriteInPlace(target, bytes.size(), fill); }, number);
    if (error != nullptr) {
        *error = result == FMSafeWriteResult::Written ? 0 : number;
    }
    return result;
}

FMSafeWriteResult WriteFileSafelyStreamed(const std::string& path, const std::function<bool(FMSafeSink&)>& fill,
                                          int* error)
{
    // What the fill's own false leaves in errno is no step's reason.
    bool refused = false;
    const auto told = [&](FMSafeSink& sink) {
        refused = !fill(sink);
        return !refused;
    };
    int number = 0;
    const FMSafeWriteResult result =
        Replace(path, told, [&](const std::string& target) { return WriteStreamInPlace(target, fill); }, number);
    if (error != nullptr) {
        *error = result == FMSafeWriteResult::Written || refused ? 0 : number;
    }
    return result;
}

FMSafeWriteResult WriteFileSafelyWith(const std::string& path, const std::function<bool(const std::string&)>& write,
                                      int* error)
{
    FMSafeFileSet set;
    FMSafeWriteResult result = set.StageWith(path, write);
    if (result == FMSafeWriteResult::Written && !set.Commit()) {
        result = FMSafeWriteResult::CouldNotWrite;
    }
    if (error != nullptr) {
        *error = result == FMSafeWriteResult::Written ? 0 : set.GetError();
    }
    return result;
}

int SafeWriteRefusal(const std::string& path)
{
    Beside beside;
    struct stat existing {};
    bool regular = false;
    return CheckTarget(path, FMSafeTarget::Document, beside, existing, regular) ? 0 : beside.error;
}

bool IsKeptByStickyFolder(const std::string& path)
{
    const std::string target = ResolveLink(path);
    struct stat existing {};
    return ::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && StickyFolderKeeps(target, existing);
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

bool ReadRegularFile(const std::string& path, std::string& bytes, bool& opened)
{
    bytes.clear();
    opened = false;
    // Without blocking: opening a pipe for reading would wait for a writer.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.Get() < 0 || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    opened = true;
    if (status.st_size > 0) {
        bytes.reserve(static_cast<size_t>(status.st_size));
    }
    // To the end rather than to the size, which a growing file does not give; a read error
    // is an error, not a shorter file.
    if (!ReadAll(file.Get(), bytes)) {
        bytes.clear();
        return false;
    }
    return true;
}

void SetSafeWriteFaultHook(std::function<int(FMSafeWriteStep)> hook)
{
    FaultHook() = std::move(hook);
}

void SetSafeWriteStopFlag(const std::atomic<int>* flag)
{
    StopFlag() = flag;
}

FMSafeAccessModel::FMSafeAccessModel(const std::string& modelPath)
    : m_access(std::make_unique<Access>()), m_previous(tAccessModel)
{
    Grant& grant = m_access->grant;
    struct stat model {};
    Attributes attributes;
    if (::stat(modelPath.c_str(), &model) == 0 && S_ISREG(model.st_mode) && ReadAttributes(modelPath, attributes)) {
        grant.group = model.st_gid;
        grant.mode = (model.st_mode & 0777) | S_IWUSR;
        grant.attributes = std::move(attributes);
    }
    tAccessModel = m_access.get();
}

FMSafeAccessModel::~FMSafeAccessModel()
{
    tAccessModel = m_previous;
}

namespace {

// "1A2B3C4D-5E6F": the part of a Guid text that ends every name the safe write gives its files.
bool IsNameSuffix(std::string_view text)
{
    if (text.size() != kNameSuffixLength) {
        return false;
    }
    for (size_t index = 0; index < text.size(); ++index) {
        const char character = text[index];
        const bool hex = (character >= '0' && character <= '9') || (character >= 'A' && character <= 'F');
        if (index == 8 ? character != '-' : !hex) {
            return false;
        }
    }
    return true;
}

// Takes the mark and suffix that a safe write gives the files beside its target off the end
// of name; answers the mark, or an empty one when name does not end so.
std::string_view TakeLeftoverMark(std::string_view& name)
{
    if (name.size() <= kNameSuffixLength || !IsNameSuffix(name.substr(name.size() - kNameSuffixLength))) {
        return {};
    }
    const std::string_view rest = name.substr(0, name.size() - kNameSuffixLength);
    for (const std::string_view mark : {kSavingMark, kEarlierMark}) {
        if (rest.size() > mark.size() && rest.ends_with(mark)) {
            name = rest.substr(0, rest.size() - mark.size());
            return mark;
        }
    }
    return {};
}

// Whether the entry is a leftover of a target among names: "<target><mark><suffix>", where the
// target may also be one of its temporaries, "<target>.saving-<suffix>", and so on.
bool IsLeftoverOf(std::string_view name, const std::set<std::string, std::less<>>& names)
{
    if (TakeLeftoverMark(name).empty()) {
        return false;
    }
    for (;;) {
        if (names.find(name) != names.end()) {
            return true;
        }
        if (TakeLeftoverMark(name) != kSavingMark) {
            return false;
        }
    }
}

}

namespace {

// Removes a leftover whose save is over. Only what a write makes there: a file, or the second
// name of a link it replaced; anything else of such a name is someone's. A live save holds each
// of its files locked, so a file goes only when it can be locked at once, and while it is; one
// this process may not open is left too. A link cannot be locked, and goes as it is.
bool RemoveIfOver(int folder, const std::string& name)
{
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return false;
    }
    if (S_ISLNK(status.st_mode)) {
        return ::unlinkat(folder, name.c_str(), 0) == 0;
    }
    if (!S_ISREG(status.st_mode)) {
        return false;
    }
    const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int descriptor = ::openat(folder, name.c_str(), O_RDONLY | flags);
    if (descriptor < 0 && errno == EACCES) {
        descriptor = ::openat(folder, name.c_str(), O_WRONLY | flags);
    }
    const Descriptor file(descriptor);
    struct stat locked {};
    return file.Get() >= 0 && ::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(file.Get(), &locked) == 0 &&
           ::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(locked, status) &&
           ::unlinkat(folder, name.c_str(), 0) == 0;
}

}

std::vector<std::string> RemoveSafeWriteLeftovers(const std::vector<std::string>& targets, FMSafeTarget kind,
                                                  const std::string& lockFolder)
{
    // The targets' names by folder: each folder is listed once, however many targets it holds.
    std::map<std::string, std::set<std::string, std::less<>>> namesByFolder;
    for (const std::string& path : targets) {
        const std::string target = kind == FMSafeTarget::Document ? ResolveLink(path) : path;
        const size_t slash = target.rfind('/');
        namesByFolder[FolderOf(target)].insert(slash == std::string::npos ? target : target.substr(slash + 1));
    }
    std::vector<std::string> removed;
    // One lock for all the targets, or each folder's own while it is looked at.
    std::optional<SweepLock> whole;
    if (!lockFolder.empty() && !whole.emplace(lockFolder).IsHeld()) {
        return removed;
    }
    for (const auto& [folder, names] : namesByFolder) {
        std::optional<SweepLock> own;
        if (lockFolder.empty() && !own.emplace(folder).IsHeld()) {
            continue;
        }
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) {
            continue;
        }
        std::vector<std::string> found;
        while (const dirent* entry = ::readdir(listing)) {
            if (IsLeftoverOf(entry->d_name, names)) {
                found.emplace_back(entry->d_name);
            }
        }
        for (const std::string& name : found) {
            if (RemoveIfOver(::dirfd(listing), name)) {
                removed.push_back(folder + "/" + name);
            }
        }
        ::closedir(listing);
    }
    return removed;
}

}
