/*
 * Keeps one descriptor open for the object's lifetime, first trying an exclusive lock on it and
 * later turning that into a shared one.
 */
#include "Platform/Linux/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "Library/FMUserFolders.h"

InstanceLock::~InstanceLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool InstanceLock::tryLockExclusive(const std::string& path)
{
    if (m_descriptor < 0) {
        FMLibrary::MakePrivateFolders(std::filesystem::path(path).parent_path().string());
        m_descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_descriptor < 0)
            return false;
    }
    return ::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0;
}

void InstanceLock::holdShared()
{
    if (m_descriptor < 0)
        return;
    // flock converts the lock this descriptor already holds; a signal that interrupts the wait
    // starts it again.
    while (::flock(m_descriptor, LOCK_SH) != 0 && errno == EINTR) {
    }
}
