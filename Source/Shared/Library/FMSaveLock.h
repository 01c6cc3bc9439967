#pragma once

#include <cstdint>
#include <string>

namespace FMLibrary {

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

}
