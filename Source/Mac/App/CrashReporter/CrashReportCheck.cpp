/*
 * Looks at launch for a crash log newer than the last report date and, when there is one, builds a
 * report and hands it to a PVCrashReporter. The endpoint is checked before any file is read, and
 * the first start only stores a date to compare with later. The report joins hardware details, the
 * last section of the log, the settings that are not private and the previous run's console
 * output. That output exists because RedirectConsoleToLogFile moves the old console log aside, so
 * it has to run before the check.
 */
#include "App/CrashReporter/CrashReportCheck.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/utsname.h>

#include "App/CrashReporter/PVCrashReporter.h"
#include "App/FileSystem/AppFolders.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUserFolders.h"
#include "Platform/Clock.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Platform/PlatformServices.h"
#include "Platform/SystemLog.h"
#include "Platform/UserDefaults.h"

#ifndef ZELL_BUNDLE_VERSION
#define ZELL_BUNDLE_VERSION ""
#endif

namespace fs = std::filesystem;

namespace {

const char* const kSectionSeparator = "\n\n**********\n\n";
// Stands in the report in place of the log, so an unreadable log does not stop the rest from being
// offered.
const char* const kUnreadableReport = "*** Couldn't read Report ***";
// Only the end of an oversized log is read: that is where the crash is told.
constexpr std::uintmax_t kMaxCrashLogBytes = 8u << 20;

std::string Lowered(std::string text)
{
    for (char& character : text)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    return text;
}

// Settings that hold an access right: they never leave the machine in a report.
bool IsPrivateSetting(const std::string& key)
{
    // The words match anywhere in the key, in this letter case: "SyncPasswordHint" is withheld
    // like "Password". A new setting that holds an access right needs one of these words in its
    // key or a test of its own. The last prefix must stay equal to
    // ZLMACApplicationDelegate::SandboxBookmarkPrefix.
    return key == "UlyssesAuthorizationToken" || key.find("Token") != std::string::npos
           || key.find("Password") != std::string::npos || key.find("Secret") != std::string::npos
           || key.starts_with("SandboxBookmark:");
}

std::string PreferencesText(const PlatformServices& services)
{
    // Only this kind of store can list its values; with any other the report's preferences part
    // stays empty.
    const auto* defaults = dynamic_cast<const MemoryUserDefaults*>(services.userDefaults.get());
    if (!defaults)
        return std::string();
    DefaultsDictionary shown;
    for (const auto& [key, value] : defaults->storedValues()) {
        if (!IsPrivateSetting(key))
            shown.emplace(key, value);
    }
    return JsonFileUserDefaults::Encode(shown);
}

std::optional<std::string> ReadFile(const fs::path& path, std::uintmax_t maxBytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    // Skips to the last maxBytes of the file. With the limit of 8388608 bytes, a log of 10000000
    // is read from offset 1611392. When the size cannot be told, reading starts at the beginning.
    if (!error && size > maxBytes)
        file.seekg(static_cast<std::streamoff>(size - maxBytes));
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        return std::nullopt;
    return text.str();
}

std::string CrashLogSection(const std::string& path)
{
    const std::optional<std::string> text = ReadFile(path, kMaxCrashLogBytes);
    if (!text || !FMLibrary::IsValidUtf8(*text))
        return kUnreadableReport;
    // A log can hold several sections, and the last is the one wanted: of "A", separator, "B" only
    // "B" is returned. A log without a separator is returned whole.
    const std::size_t last = text->rfind(kSectionSeparator);
    return last == std::string::npos ? *text : text->substr(last + std::string(kSectionSeparator).size());
}

std::optional<double> ModificationSeconds(const fs::path& path)
{
    std::error_code error;
    const fs::file_time_type written = fs::last_write_time(path, error);
    if (error)
        return std::nullopt;
    // The file clock may count from another epoch than the system clock. Converted, the result is
    // in seconds since 1970 and can be compared with the stored report date.
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::duration<double>(system.time_since_epoch()).count();
}

std::string ConsoleText()
{
    const std::optional<std::string> logs = GetApplicationLogsFolder(true);
    if (!logs)
        return "N/A";
    // Reads the ".bak" file because the current Console.log belongs to this run, while the crash
    // happened in an earlier one.
    const std::optional<std::string> text = ReadFile(fs::path(*logs) / "Console.log.bak", kMaxCrashLogBytes);
    return text ? *text : std::string("N/A");
}

// The little this program knows of itself in the place of a bundle's information.
std::optional<std::string> BundleInformation(const PlatformServices& services, const std::string& key)
{
    if (key == "CFBundleVersion")
        return std::string(ZELL_BUNDLE_VERSION);
    if (key == "CFBundleExecutable")
        return services.executableName;
    if (key == "CFBundleName")
        return std::string("Zell Timeline 2");
    return std::nullopt;
}

bool IsLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    if (!host.starts_with("127."))
        return false;
    for (const char character : host) {
        if (!std::isdigit(static_cast<unsigned char>(character)) && character != '.')
            return false;
    }
    return true;
}

}

// Accepts https to any host, and plain http only to this same machine, so a report does not cross
// a network unencrypted.
bool CrashReportEndpointIsAllowed(const std::string& endpoint)
{
    const std::size_t schemeEnd = endpoint.find("://");
    if (schemeEnd == std::string::npos)
        return false;
    const std::string scheme = Lowered(endpoint.substr(0, schemeEnd));
    std::string authority = endpoint.substr(schemeEnd + 3);
    // The authority ends at the first slash, question mark or hash, so those in the rest of the
    // address play no part in the host test.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // Text before an "@" is user information and not the host; such an address is refused instead
    // of being taken apart.
    if (authority.empty() || authority.find('@') != std::string::npos)
        return false;
    // Spaces and control characters are refused in the whole endpoint, not just in the host.
    for (const char character : endpoint) {
        if (static_cast<unsigned char>(character) <= 0x20 || character == 0x7F)
            return false;
    }
    if (scheme == "https")
        return true;
    if (scheme != "http")
        return false;
    // The host without its port; an IPv6 address keeps its brackets.
    std::string host = authority;
    // "[::1]:8080" gives "[::1]", where cutting at the first colon would leave only "[". When the
    // closing bracket is missing, find gives npos, npos + 1 wraps to 0 and the host becomes empty,
    // which is no loopback host.
    if (host.starts_with("[")) {
        host = host.substr(0, host.find(']') + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return IsLoopbackHost(Lowered(host));
}

// A folder named in the services wins; otherwise it is derived from the user's state folder and
// the executable's name. Empty means that neither way gave one, and FindNewestCrashReportFile then
// finds nothing.
std::string CrashLogFolder(const PlatformServices& services)
{
    if (!services.crashLogFolder.empty())
        return services.crashLogFolder;
    const std::string state = FMLibrary::XdgUserFolder("XDG_STATE_HOME", "/.local/state");
    if (state.empty() || services.executableName.empty())
        return std::string();
    return state + "/" + services.executableName + "/DiagnosticReports";
}

std::shared_ptr<PVCrashReporter> CheckForCrashReport(PlatformServices& services, const std::string& endpoint)
{
    return CheckForCrashReportWithVersionKey(services, endpoint, std::nullopt);
}

std::shared_ptr<PVCrashReporter> CheckForCrashReportWithVersionKey(PlatformServices& services,
                                                                   const std::string& endpoint,
                                                                   const std::optional<std::string>& versionKey)
{
    // These are the things the check cannot do without, tested first so that a user who set no
    // endpoint has no files looked at.
    if (endpoint.empty() || !services.userDefaults || !services.clock)
        return nullptr;
    if (!CrashReportEndpointIsAllowed(endpoint)) {
        if (services.systemLog)
            services.systemLog->log("** PVCrashReporter: the crash report address must use https; no check made.");
        return nullptr;
    }
    // The check runs as a launch step, so a failure inside it is logged and ends the check, not
    // the launch.
    try {
        UserDefaults& defaults = *services.userDefaults;
        const double lastReport = defaults.doubleForKey(PVCrashReporter::LastCrashReportDateKey);
        // Zero stands for no date yet. Storing the present time means that logs already lying in
        // the folder are not offered at the next start; this is the only place where this function
        // writes the date.
        if (lastReport == 0) {
            // The first start never offers a report.
            defaults.setObject_forKey(DefaultsValue(static_cast<float>(services.clock->secondsSince1970())),
                                      PVCrashReporter::LastCrashReportDateKey);
            return nullptr;
        }
        const std::optional<std::string> crashLog =
            FindNewestCrashReportFile(services.executableName, CrashLogFolder(services));
        if (!crashLog)
            return nullptr;
        const std::optional<double> written = ModificationSeconds(*crashLog);
        // Only a log strictly newer than the stored date is offered. One whose time cannot be read
        // counts as nothing to report.
        if (!written || !(lastReport < *written))
            return nullptr;

        std::string version = ZELL_BUNDLE_VERSION;
        if (versionKey) {
            const std::optional<std::string> extra = BundleInformation(services, *versionKey);
            // With version "7" and an extra value of "beta" the line reads "7 (beta)". A key that
            // BundleInformation does not know adds nothing.
            if (extra && !extra->empty())
                version += " (" + *extra + ")";
        }

        const std::string report = GetHardwareDescription().value_or(std::string()) + "\n"
                                   + "\nCrash report sent by version: " + version + "\n\n" + CrashLogSection(*crashLog)
                                   + "\n\n----------\n\nPreferences:\n" + PreferencesText(services)
                                   + "\n\nConsole:\n" + ConsoleText();
        return PVCrashReporter::initWithCrashLogString_cgiPath(services, report, endpoint);
    } catch (const std::exception& exception) {
        if (services.systemLog)
            services.systemLog->log(std::string("** PVCrashReporter: Error during check for crash: ") + exception.what()
                                    + ".");
        return nullptr;
    }
}

std::optional<std::string> FindNewestCrashReportFile(const std::string& executable, const std::string& folder)
{
    if (executable.empty() || folder.empty())
        return std::nullopt;
    // The underscore belongs to the prefix, so the logs of a program called "zell2" are not taken
    // for those of "zell".
    const std::string prefix = executable + "_";
    std::error_code error;
    // A folder that does not exist sets the error here, the ordinary case when nothing has crashed
    // yet.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    if (error)
        return std::nullopt;
    std::optional<std::string> newest;
    std::optional<fs::file_time_type> newestTime;
    for (fs::recursive_directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        // The name is tested relative to the folder, subfolders included: "zell_1.crash" and
        // "zell_old/1.crash" match for "zell", but "old/zell_1.crash" does not.
        const std::string relative = it->path().lexically_relative(folder).string();
        if (!relative.starts_with(prefix) || !relative.ends_with(".crash"))
            continue;
        std::error_code timeError;
        const fs::file_time_type written = fs::last_write_time(it->path(), timeError);
        // A file that vanished or cannot be queried is passed over, and the search goes on with
        // the others.
        if (timeError)
            continue;
        // Of two files with the same time, the one met first is kept.
        if (!newestTime || written > *newestTime) {
            newestTime = written;
            newest = (fs::path(folder) / relative).string();
        }
    }
    return newest;
}

// Only a failing uname gives none. Details missing from the two /proc files just leave their lines
// out.
std::optional<std::string> GetHardwareDescription()
{
    utsname system {};
    if (::uname(&system) != 0)
        return std::nullopt;
    std::string processor;
    int processors = 0;
    if (std::ifstream cpu("/proc/cpuinfo"); cpu) {
        for (std::string line; std::getline(cpu, line);) {
            // Each logical processor has its own "processor" line, so these are counted, while the
            // model name is taken from the first entry that has one.
            if (line.starts_with("processor"))
                ++processors;
            else if (processor.empty() && line.starts_with("model name") && line.find(':') != std::string::npos)
                processor = FMLibrary::TrimString(line.substr(line.find(':') + 1), " \t");
        }
    }
    std::string memory;
    if (std::ifstream meminfo("/proc/meminfo"); meminfo) {
        for (std::string line; std::getline(meminfo, line);) {
            if (line.starts_with("MemTotal:")) {
                // "MemTotal:" is 9 characters long, so "MemTotal:   16384 kB" gives "16384 kB".
                memory = FMLibrary::TrimString(line.substr(9), " \t");
                break;
            }
        }
    }
    std::string text = "Hardware Overview:\n";
    text += std::string("  System: ") + system.sysname + " " + system.release + "\n";
    text += std::string("  Machine: ") + system.machine + "\n";
    if (!processor.empty())
        text += "  Processor Name: " + processor + "\n";
    if (processors > 0)
        text += "  Number of Processors: " + std::to_string(processors) + "\n";
    if (!memory.empty())
        text += "  Memory: " + memory + "\n";
    return text;
}

// Without create, the path is returned even when the folder does not exist yet, so a caller that
// passes false cannot take the result as proof that it is there. Something other than a folder in
// its place gives none.
std::optional<std::string> GetApplicationLogsFolder(bool create, SystemLog* log)
{
    const std::string support = AppFolders().applicationSupportFolder();
    if (support.empty())
        return std::nullopt;
    const fs::path logs = fs::path(support) / "Logs";
    std::error_code error;
    const fs::file_status status = fs::status(logs, error);
    if (fs::exists(status)) {
        if (fs::is_directory(status))
            return logs.string();
        if (log)
            log->log("Non-directory file already exists at '" + logs.string() + "'.");
        return std::nullopt;
    }
    if (create && !FMLibrary::MakePrivateFolders(logs.string())) {
        if (log)
            log->log("Failed to create directory '" + logs.string() + "'.");
        return std::nullopt;
    }
    return logs.string();
}

// Call this once per run: a second call would move this run's own log over the previous run's,
// which ConsoleText needs for the crash report.
void RedirectConsoleToLogFile()
{
    const std::optional<std::string> logs = GetApplicationLogsFolder(true);
    if (!logs)
        return;
    const fs::path current = fs::path(*logs) / "Console.log";
    const fs::path previous = fs::path(*logs) / "Console.log.bak";
    std::error_code error;
    // The order keeps one earlier log: the older copy goes, the last run's log takes its name, and
    // only then is a new Console.log opened. On a first start there is nothing to rename.
    fs::remove(previous, error);
    if (fs::exists(current, error))
        fs::rename(current, previous, error);
    // Standard error stays where it was when the file cannot be opened.
    (void)std::freopen(current.c_str(), "a", stderr);
}
