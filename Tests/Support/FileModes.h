#pragma once

#include <sys/stat.h>

#include <string>

namespace ZellTest {

// Sets the process's file mode mask for one scope: 022, the common default of a user's
// session, unless told otherwise, so that a test of the modes the program gives what it makes
// sees what a user would get, whatever mask the test runs under.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask = 022) : m_before(::umask(mask)) {}
    ~ScopedUmask() { ::umask(m_before); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t m_before;
};

// The permission bits of what stands at the path, links not followed; 0 when nothing does.
inline mode_t PermissionsOf(const std::string& path)
{
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

}
