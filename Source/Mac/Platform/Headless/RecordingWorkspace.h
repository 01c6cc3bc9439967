#pragma once

#include <string>
#include <vector>

#include "Platform/Shell/Workspace.h"

// The desktop of a test: it starts nothing and keeps what it was asked to open or show.
class RecordingWorkspace : public Workspace {
public:
    bool openURL(const std::string& url) override;
    bool openFile(const std::string& path) override;
    bool activateFileViewerSelectingURLs(const std::vector<std::string>& paths) override;

    // Addresses and files opened, in order.
    const std::vector<std::string>& opened() const { return m_opened; }
    const std::vector<std::string>& revealed() const { return m_revealed; }

private:
    std::vector<std::string> m_opened;
    std::vector<std::string> m_revealed;
};
