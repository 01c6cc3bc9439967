/*
 * Answers where the application keeps its files and what a folder holds. Locations are passed on
 * to the file-system service in m_files, while listings read the directory themselves and ask the
 * service just for extensions. The path listing is built on the name listing, so both share one
 * filter, order and failure result. Without a service, locations come back empty and listings as
 * nullopt.
 */
#include "App/FileSystem/AppFolders.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <unistd.h>

#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"

namespace fs = std::filesystem;

// Takes the global pointer as it is at construction: a service installed later is not picked up,
// and null is allowed.
AppFolders::AppFolders()
    : m_files(gFileSystemDelegate)
{
}

AppFolders::AppFolders(ZLFileSystemDelegate& files)
    : m_files(&files)
{
}

std::string AppFolders::applicationSupportFolder() const
{
    return m_files ? m_files->GetAppSupportDirectory() : std::string();
}

std::string AppFolders::applicationSupportSubFolderWithName_createIfNeeded(const std::string& name,
                                                                           bool createIfNeeded) const
{
    return m_files ? m_files->GetAppSupportSubdirectory(name, createIfNeeded) : std::string();
}

std::string AppFolders::applicationCacheFolder() const
{
    return m_files ? m_files->GetCacheDirectory() : std::string();
}

std::string AppFolders::applicationCacheSubFolderWithName_createIfNeeded(const std::string& name,
                                                                         bool createIfNeeded) const
{
    return m_files ? m_files->GetCacheSubdirectory(name, createIfNeeded) : std::string();
}

std::optional<std::vector<std::string>> AppFolders::filenamesForContentsOfType_atPath(
    const std::optional<std::string>& type, const std::string& path) const
{
    if (!m_files)
        return std::nullopt;
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error)
        return std::nullopt;
    const std::string wanted = type ? FMLibrary::ToLower(*type) : std::string();
    std::vector<std::string> names;
    // A failed increment also makes the iterator equal to end, so the error test after the loop is
    // what keeps a partial list from being returned.
    for (fs::directory_iterator end; it != end; it.increment(error)) {
        std::string name = it->path().filename().string();
        // An empty type is not the same as no type: it keeps just the names whose extension is
        // empty.
        if (!type || FMLibrary::ToLower(m_files->GetExtension(name)) == wanted)
            names.push_back(std::move(name));
    }
    if (error)
        return std::nullopt;
    // Directory order is unspecified. This one goes by character code, so "B.txt" comes before
    // "a.txt".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<std::string>> AppFolders::pathsForContentsOfType_atPath(
    const std::optional<std::string>& type, const std::string& path) const
{
    std::optional<std::vector<std::string>> names = filenamesForContentsOfType_atPath(type, path);
    if (names) {
        const std::string prefix = !path.empty() && path.back() == '/' ? path : path + "/";
        for (std::string& name : *names)
            name = prefix + name;
    }
    return names;
}

bool AppFolders::pathHasReadWriteAccess(const std::string& path)
{
    return ::access(path.c_str(), R_OK | W_OK) == 0;
}

bool AppFolders::pathHasReadAccess(const std::string& path)
{
    return ::access(path.c_str(), R_OK) == 0;
}
