#include "Library/FMSafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "Library/FMSafeFileInternal.h"
#include "Library/Guid.h"

namespace FMLibrary {

using namespace SafeFileInternal;

struct FMSafeAccessModel::Access {
    Grant grant;
};

namespace {

// Large writes go out in pieces, so a disk that fills up part-way fails between two of them.
constexpr size_t kWriteChunk = 64 * 1024;

// A file's access list (ACL), kept as an extended attribute. With one, the mode's group bits
// are its mask, not the owning group's access.
constexpr const char* kAccessListAttribute = "system.posix_acl_access";

std::function<int(FMSafeWriteStep)>& FaultHook()
{
    static std::function<int(FMSafeWriteStep)> hook;
    return hook;
}

// The access of the model that holds on this thread, if any.
thread_local const FMSafeAccessModel::Access* tAccessModel = nullptr;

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

// The steps the staged set, the writer's lock and the sweep share with the single write.
namespace SafeFileInternal {

const std::atomic<int>*& StopFlag()
{
    static const std::atomic<int>* flag = nullptr;
    return flag;
}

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

bool Sync(int descriptor)
{
    return !Faulted(FMSafeWriteStep::Sync) && ::fsync(descriptor) == 0;
}

bool SameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

void Discard(const std::string& path)
{
    ::unlink(path.c_str());
    Held().LetGo(path);
}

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

void SyncFolder(const std::string& folder)
{
    Descriptor descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (descriptor.Get() >= 0) {
        ::fsync(descriptor.Get());
    }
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

}

namespace {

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

}
