#pragma once

#include <memory>
#include <string>

struct PlatformServices;

// The platform of the Linux program: the real clock, settings in the user's defaults file,
// a pasteboard inside the process, standard error as the log and the environment's locale;
// alerts on standard error that never wait (CliAlerts), panels answered by the program's
// options (CliPanels), xdg-open as the desktop, pages that show nothing (CliPage), a preview
// panel as data and web requests over libcurl.
std::unique_ptr<PlatformServices> MakeLinuxPlatformServices(const std::string& executableName,
                                                             const std::string& resourcesFolder);
