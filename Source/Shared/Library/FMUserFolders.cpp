#include "Library/FMUserFolders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace FMLibrary {

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An XDG folder variable counts only when it holds an absolute path.
std::string AbsoluteFromEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? WithoutTrailingSeparators(value) : std::string();
}

std::string HomeFolder()
{
    std::string home = AbsoluteFromEnvironment("HOME");
    if (!home.empty())
        return home;
    // No usable $HOME (a service started without one): the account's own entry.
    std::vector<char> buffer(16384);
    passwd entry {};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return WithoutTrailingSeparators(found->pw_dir);
    return {};
}

bool IsFolder(const std::string& path, int& error)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        error = errno;
        return false;
    }
    error = S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    return error == 0;
}

}

std::string XdgUserFolder(const char* variable, const char* fallbackBelowHome)
{
    std::string base = AbsoluteFromEnvironment(variable);
    if (!base.empty())
        return base;
    const std::string home = HomeFolder();
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + fallbackBelowHome;
}

bool MakePrivateFolders(const std::string& path, int* error)
{
    int ignored = 0;
    int& reason = error != nullptr ? *error : ignored;
    reason = 0;
    const std::string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) {
        reason = ENOENT;
        return false;
    }
    // The folders missing from the deepest one up; only those are made, each private.
    std::vector<std::string> missing;
    for (std::string at = folder;;) {
        struct stat status {};
        if (::lstat(at.c_str(), &status) == 0 || errno != ENOENT)
            break;
        missing.push_back(at);
        const std::size_t slash = at.find_last_of('/');
        if (slash == std::string::npos || slash == 0)
            break;
        at.resize(slash);
    }
    for (auto made = missing.rbegin(); made != missing.rend(); ++made) {
        // Another process may make it meanwhile; what it made is taken as it is.
        if (::mkdir(made->c_str(), 0700) != 0 && errno != EEXIST) {
            reason = errno;
            return false;
        }
    }
    return IsFolder(folder, reason);
}

}
