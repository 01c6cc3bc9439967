#include "Platform/FileOperations.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

bool MoveItemWithoutReplacing(const std::string& source, const std::string& destination)
{
    if (source.empty() || destination.empty())
        return false;
    // The kernel checks and renames in one step, so a file that appears at the target
    // meanwhile is never replaced.
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without that rename: a hard link fails on an existing target just as well.
    if (::link(source.c_str(), destination.c_str()) != 0)
        return false;
    if (::unlink(source.c_str()) != 0) {
        const int saved = errno;
        ::unlink(destination.c_str());
        errno = saved;
        return false;
    }
    return true;
}
