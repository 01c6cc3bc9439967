/*
 * Finds a user folder from an environment variable, else below the home folder, which comes from
 * HOME or the account database.
 */
#include "Platform/Linux/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    // "/home/user//" becomes "/home/user", while "/" keeps its only character.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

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
    // A missing account gives 0 with found left null, so both are checked.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/')
        return WithoutTrailingSeparators(found->pw_dir);
    return {};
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
    // The fallback brings its own leading slash: a home of "/" is dropped to give "/.config", not
    // "//.config".
    return (home == "/" ? std::string() : home) + fallbackBelowHome;
}
