#pragma once

#include <memory>
#include <optional>
#include <string>

class PVCrashReporter;
class SystemLog;
struct PlatformServices;

// The start-up check for a crash since the last report, and what the report is made of. The
// crash logs of the program are the files "<executable>_*.crash" in the platform's crash log
// folder (services.crashLogFolder). Main thread only.

// The check with no version key.
std::shared_ptr<PVCrashReporter> CheckForCrashReport(PlatformServices& services, const std::string& endpoint);
// A crash report window, shown, when a crash log is strictly newer than the last report;
// null otherwise. The first check ever only stores the time. An endpoint that is not https
// (or http to this machine) means no check: a report travels nowhere else in the clear.
std::shared_ptr<PVCrashReporter> CheckForCrashReportWithVersionKey(PlatformServices& services,
                                                                   const std::string& endpoint,
                                                                   const std::optional<std::string>& versionKey);

// Whether reports may go to the address: https, or http to a loopback host.
bool CrashReportEndpointIsAllowed(const std::string& endpoint);
// services.crashLogFolder, else ${XDG_STATE_HOME:-~/.local/state}/<executable>/DiagnosticReports.
std::string CrashLogFolder(const PlatformServices& services);

// The newest crash log of the executable below the folder (relative paths beginning with
// "<executable>_" and ending in ".crash"); the first met wins a tie.
std::optional<std::string> FindNewestCrashReportFile(const std::string& executable, const std::string& folder);
// The kernel, processor and memory of this machine, from uname and the kernel's own files.
std::optional<std::string> GetHardwareDescription();
// The "Logs" folder in the application's data folder; its path even when it is missing and
// create is off. None when the data folder is unknown or a file stands in the way.
std::optional<std::string> GetApplicationLogsFolder(bool create, SystemLog* log = nullptr);
// Standard error goes to "Console.log" in the logs folder, the previous one kept as
// "Console.log.bak".
void RedirectConsoleToLogFile();
