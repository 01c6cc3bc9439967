#pragma once

#include <iosfwd>
#include <memory>
#include <string>

struct PlatformServices;

// The platform of the Linux program: the real clock, settings in the user's defaults file,
// a pasteboard inside the process and the environment's locale; alerts that never wait and
// take the first button when answerYes is set (CliAlerts), with the log's lines among their
// messages, all written to messages; panels answered by the program's options (CliPanels),
// xdg-open as the desktop, pages that show nothing (CliPage), a preview panel as data and
// web requests over libcurl.
std::unique_ptr<PlatformServices> MakeLinuxPlatformServices(const std::string& executableName,
                                                             const std::string& resourcesFolder, bool answerYes,
                                                             std::ostream& messages);
