#include "Platform/Linux/LinuxWorkspace.h"

#include <filesystem>

#include "Platform/ProcessLauncher.h"

namespace {

// An absolute path never reads as an option of the opener.
bool OpenPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error || absolute.empty())
        return false;
    return LaunchDetachedProcess({"xdg-open", absolute.string()});
}

}

bool LinuxWorkspace::openURL(const std::string& url)
{
    // Only an address with a scheme: anything else could be taken for an option or a path.
    const auto colon = url.find(':');
    if (url.empty() || url.front() == '-' || colon == std::string::npos || colon == 0)
        return false;
    return LaunchDetachedProcess({"xdg-open", url});
}

bool LinuxWorkspace::openFile(const std::string& path)
{
    return OpenPath(path);
}

bool LinuxWorkspace::activateFileViewerSelectingURLs(const std::vector<std::string>& paths)
{
    if (paths.empty())
        return false;
    return OpenPath(std::filesystem::path(paths.front()).parent_path().string());
}
