#pragma once

#include "Platform/Shell/Workspace.h"

// The desktop on Linux: xdg-open, started with one argument and never through a shell.
class LinuxWorkspace : public Workspace {
public:
    bool openURL(const std::string& url) override;
    bool openFile(const std::string& path) override;
    // File managers differ in how they select a file; the folder that holds it is opened.
    bool activateFileViewerSelectingURLs(const std::vector<std::string>& paths) override;
};
