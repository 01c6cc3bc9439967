/*
 * Notes each request and reports success, so callers go on as if the desktop had obeyed. Addresses
 * and files share one list; revealed paths have their own.
 */
#include "Platform/Headless/RecordingWorkspace.h"

bool RecordingWorkspace::openURL(const std::string& url)
{
    m_opened.push_back(url);
    return true;
}

bool RecordingWorkspace::openFile(const std::string& path)
{
    m_opened.push_back(path);
    return true;
}

bool RecordingWorkspace::activateFileViewerSelectingURLs(const std::vector<std::string>& paths)
{
    m_revealed.insert(m_revealed.end(), paths.begin(), paths.end());
    return true;
}
