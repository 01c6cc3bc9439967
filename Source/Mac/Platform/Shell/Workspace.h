#pragma once

#include <string>
#include <vector>

// The desktop around the program: opens addresses and files with the user's default
// applications and shows files in the file manager. False when nothing could be started.
class Workspace {
public:
    virtual ~Workspace() = default;

    virtual bool openURL(const std::string& url) = 0;
    virtual bool openFile(const std::string& path) = 0;
    virtual bool activateFileViewerSelectingURLs(const std::vector<std::string>& paths) = 0;
};
