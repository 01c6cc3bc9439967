#pragma once

#include <memory>
#include <string>

struct PlatformServices;

// The platform of the Linux program: the real clock, settings in the user's defaults file,
// a pasteboard inside the process, standard error as the log and the environment's locale.
std::unique_ptr<PlatformServices> MakeLinuxPlatformServices(const std::string& executableName,
                                                             const std::string& resourcesFolder);
