#include "Library/FMSaveLock.h"

#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "Library/FMSafeFileInternal.h"

namespace FMLibrary {

using namespace SafeFileInternal;

namespace {

// How long a save waits for another process's save of the same folder, and how often it looks.
constexpr auto kSaveLockWait = std::chrono::seconds(kSaveLockWaitSeconds);
constexpr auto kSaveLockPoll = std::chrono::milliseconds(20);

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

}

SafeFileInternal::SweepLock::SweepLock(const std::string& folder)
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

SafeFileInternal::SweepLock::~SweepLock()
{
    if (m_held) {
        Locks().LetGo(m_key);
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

}
