#include "Library/FMSafeFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Library/Guid.h"

namespace FMLibrary {

namespace {

// Large writes go out in pieces, so a disk that fills up part-way fails between two of them.
constexpr size_t kWriteChunk = 64 * 1024;

std::function<int(FMSafeWriteStep)>& FaultHook()
{
    static std::function<int(FMSafeWriteStep)> hook;
    return hook;
}

// True when a test made this step fail; errno then holds the error it asked for.
bool Faulted(FMSafeWriteStep step)
{
    const auto& hook = FaultHook();
    if (!hook) {
        return false;
    }
    const int error = hook(step);
    if (error == 0) {
        return false;
    }
    errno = error;
    return true;
}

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

// A name beside the target that no other writer uses; created exclusively.
int CreateTemporaryBeside(const std::string& target, std::string& temporary, mode_t mode)
{
    if (Faulted(FMSafeWriteStep::CreateTemporary)) {
        return -1;
    }
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Drawn from the Guid source, so that a fuzz run, whose Guids repeat, repeats its names.
        std::string candidate = target + ".saving-" + Guid::NewGuidString().substr(0, 13);
        const int descriptor = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (descriptor >= 0) {
            temporary = std::move(candidate);
            return descriptor;
        }
        if (errno != EEXIST) {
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

// The rename is only lasting once the folder's entry is on the disk as well.
void SyncFolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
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
    WriteAllAt(descriptor, earlier, 0);
    ::ftruncate(descriptor, static_cast<off_t>(earlier.size()));
    ::fsync(descriptor);
    FaultHook() = hook;
}

// For a folder that takes no new files: the file's own blocks are overwritten, so the space
// is reserved before the first byte changes and the earlier bytes are kept to put back.
FMSafeWriteResult WriteInPlace(const std::string& target, std::string_view bytes)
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
    if (bytes.size() > earlier.size()) {
        const int reserved = Faulted(FMSafeWriteStep::Reserve)
                                 ? errno
                                 : ::posix_fallocate(file.Get(), 0, static_cast<off_t>(bytes.size()));
        if (reserved != 0) {
            // A failed reservation may have grown the file; its earlier bytes are untouched.
            ::ftruncate(file.Get(), static_cast<off_t>(earlier.size()));
            return FMSafeWriteResult::CouldNotWrite;
        }
    }
    const bool written = WriteAllAt(file.Get(), bytes, 0) &&
                         ::ftruncate(file.Get(), static_cast<off_t>(bytes.size())) == 0 && Sync(file.Get());
    if (!written) {
        Restore(file.Get(), earlier);
        return FMSafeWriteResult::CouldNotWrite;
    }
    return file.Close() ? FMSafeWriteResult::Written : FMSafeWriteResult::CouldNotWrite;
}

}

FMSafeWriteResult WriteFileSafely(const std::string& path, std::string_view bytes)
{
    const std::string target = ResolveLink(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    // A pipe or a device is not replaced by a document, nor written into.
    if (exists && !S_ISREG(existing.st_mode)) {
        return FMSafeWriteResult::CouldNotOpen;
    }
    // Replacing by rename needs only the folder's permission: a read-only file (also one
    // that only a superuser could write) stays as it is.
    if (exists && (::access(target.c_str(), W_OK) != 0 || (existing.st_mode & 0222) == 0)) {
        return FMSafeWriteResult::CouldNotOpen;
    }

    const mode_t mode = exists ? (existing.st_mode & 07777) : 0666;
    std::string temporary;
    Descriptor file(CreateTemporaryBeside(target, temporary, mode));
    if (file.Get() < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) {
            return WriteInPlace(target, bytes);
        }
        return FMSafeWriteResult::CouldNotOpen;
    }
    if (exists) {
        // Owner and group where the process may (changing them can clear the mode's set-id
        // bits, so the mode comes after); the umask applied at creation, so the mode again.
        if (::fchown(file.Get(), existing.st_uid, existing.st_gid) != 0) {
            ::fchown(file.Get(), static_cast<uid_t>(-1), existing.st_gid);
        }
        ::fchmod(file.Get(), mode);
    }
    const bool written = WriteAllAt(file.Get(), bytes, 0) && Sync(file.Get());
    const bool closed = file.Close();
    if (!written || !closed || Faulted(FMSafeWriteStep::Rename) ||
        ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return FMSafeWriteResult::CouldNotWrite;
    }
    SyncFolderOf(target);
    return FMSafeWriteResult::Written;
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

}
