#include "App/Program/ZLCliProgram.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <ostream>
#include <utility>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/HostServices/InstallHostServices.h"
#include "App/Program/ZLCliVerb.h"
#include "Library/ErrorReport.h"
#include "Library/FMConsole.h"
#include "Library/FMSafeFile.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Platform/Documents/PlatformDocument.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPanels.h"
#include "Platform/Linux/LinuxPlatform.h"
#include "Platform/MainLoop.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/PlatformApplication.h"

#ifndef ZELL_BUNDLE_VERSION
#define ZELL_BUNDLE_VERSION "0"
#endif
#ifndef ZELL_SOURCE_RESOURCES
#define ZELL_SOURCE_RESOURCES ""
#endif

namespace fs = std::filesystem;

namespace {

const char* const kProgram = "zelltimeline";

struct CommandLine {
    bool help = false;
    bool version = false;
    bool yes = false;
    std::string verb;
    std::vector<std::string> verbArguments;
    std::string problem;
};

bool IsGlobalOption(const std::string& argument)
{
    return argument == "--help" || argument == "-h" || argument == "--version" || argument == "--yes"
           || argument == "-y";
}

void ApplyGlobalOption(const std::string& argument, CommandLine& line)
{
    if (argument == "--help" || argument == "-h")
        line.help = true;
    else if (argument == "--version")
        line.version = true;
    else
        line.yes = true;
}

// Global options may stand anywhere before "--"; the first other argument names the verb and
// the rest are the verb's.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments)
{
    CommandLine line;
    bool afterSeparator = false;
    for (const std::string& argument : arguments) {
        if (!afterSeparator && IsGlobalOption(argument)) {
            ApplyGlobalOption(argument, line);
            continue;
        }
        if (line.verb.empty()) {
            if (argument == "--") {
                afterSeparator = true;
                continue;
            }
            if (!afterSeparator && !argument.empty() && argument.front() == '-') {
                if (line.problem.empty())
                    line.problem = "unrecognised option '" + argument + "'";
                continue;
            }
            line.verb = argument;
            continue;
        }
        if (argument == "--")
            afterSeparator = true;
        line.verbArguments.push_back(argument);
    }
    return line;
}

const char* const kGlobalOptions =
    "  -y, --yes      answer the program's questions with their first button instead\n"
    "                 of the cautious second one. There are three: replace an\n"
    "                 existing output file (\"Replace\"), export into a folder that\n"
    "                 holds other files (\"Export\"), and import the linked pictures\n"
    "                 of an older timeline that is upgraded as it opens (\"OK\"). A\n"
    "                 timeline that another run or program changed since this run\n"
    "                 read it is never replaced: that save is refused, with or\n"
    "                 without --yes\n"
    "  -h, --help     show this help and exit (after a command: that command's help)\n"
    "      --version  show the version and exit\n\n"
    "Alerts and errors go to standard error. Exit status: 0 when everything worked,\n"
    "1 when a step failed, 2 for a bad command line, and 128 and the signal's number\n"
    "when a signal stopped it: 129 SIGHUP (its terminal was closed), 130 SIGINT\n"
    "(Ctrl-C), 131 SIGQUIT (Ctrl-\\) or 143 SIGTERM. A stopped run leaves no file\n"
    "half-written and no temporary file, gives up a project's lock, and its last line\n"
    "tells which signal stopped it and what its files are.\n";

void WriteUsage(std::ostream& out, const std::vector<std::unique_ptr<ZLCliVerb>>& verbs)
{
    out << "Usage: " << kProgram << " [--yes] COMMAND [ARGUMENT]...\n"
        << "Opens and changes timelines as the Zell Timeline window does, without showing one.\n\n"
        << "Commands (" << kProgram << " COMMAND --help tells more):\n";
    for (const auto& verb : verbs)
        out << "  " << verb->synopsis() << "\n      " << verb->summary() << "\n";
    out << "\nOptions:\n" << kGlobalOptions;
}

// The verb's own help: its synopsis, what it does, its options, then the global options.
void WriteVerbHelp(std::ostream& out, const ZLCliVerb& verb)
{
    std::string summary = verb.summary();
    for (std::size_t at = summary.find("\n      "); at != std::string::npos; at = summary.find("\n      ", at))
        summary.replace(at, 7, "\n");
    summary.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(summary.front())));
    out << "Usage: " << kProgram << " [--yes] " << verb.synopsis() << "\n" << summary << ".\n";
    const std::string help = verb.help();
    if (!help.empty())
        out << "\n" << help;
    out << "\nGlobal options:\n" << kGlobalOptions;
}

int BadCommandLine(std::ostream& err, const std::string& problem)
{
    err << kProgram << ": " << problem << "\n"
        << "Try '" << kProgram << " --help' for more information.\n";
    return 2;
}

// A verb that failed leaves its timelines as they were on disk: its edits are dropped, as
// "Don't Save" drops them, so quitting does not save a half-done change in place.
void DropUnsavedEdits(PlatformDocumentController& controller)
{
    for (const auto& document : controller.documents())
        document->updateChangeCount(PlatformDocument::ChangeCleared);
}

// For as long as the program runs, the core's own lines (an inconsistency it noticed, work it
// left undone) are among the program's messages on standard error: standard output carries
// only what the verb prints, which scripts read.
class ConsoleToMessages {
public:
    explicit ConsoleToMessages(std::shared_ptr<CliMessages> messages)
        : m_previous(FMLibrary::SetConsoleWriter(
              [messages = std::move(messages)](const std::string& line) { messages->report(line); }))
    {
    }
    ConsoleToMessages(const ConsoleToMessages&) = delete;
    ConsoleToMessages& operator=(const ConsoleToMessages&) = delete;
    ~ConsoleToMessages() { FMLibrary::SetConsoleWriter(std::move(m_previous)); }

private:
    FMLibrary::FMConsoleWriter m_previous;
};

// Faults a test of the program asks for, in ZELLTIMELINE_TEST_FAULT (several joined by ","),
// that cannot be made on demand: "out-of-memory" (the verb's work throws std::bad_alloc),
// "disk-full" (every safe write fails as on a full disk), "timeline-rename" (once a sync has
// written its project, every new file fails to take its place with an I/O error,
// ZLCliRunReached) and a signal at a point of the run, "SIGINT@POINT", "SIGTERM@POINT",
// "SIGHUP@POINT" or "SIGQUIT@POINT" ("SIGINT@POINT/write": at the first block a safe write
// writes after it), as a user's Ctrl-C, a kill, a closed terminal or Ctrl-\ would come.
std::vector<std::string> TestFaults()
{
    const char* faults = std::getenv("ZELLTIMELINE_TEST_FAULT");
    std::vector<std::string> list;
    const std::string text = faults != nullptr ? faults : "";
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(',', start), text.size());
        list.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return list;
}

bool HasTestFault(const std::string& fault)
{
    const std::vector<std::string> faults = TestFaults();
    return std::find(faults.begin(), faults.end(), fault) != faults.end();
}

// The first stopping signal; the handler may run on any thread, and only sets it.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void NoteStopSignal(int signal)
{
    int none = 0;
    gStopSignal.compare_exchange_strong(none, signal);
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGHUP:
        return "SIGHUP";
    case SIGINT:
        return "SIGINT";
    case SIGQUIT:
        return "SIGQUIT";
    case SIGTERM:
        return "SIGTERM";
    default:
        return "a signal";
    }
}

// For as long as it lives, the signals that end a run from outside ask it to stop instead of
// ending the program at once, which would leave a project's lock and the files staged beside the
// user's behind; the safe writes stop with them. They are Ctrl-C's (SIGINT), a kill's (SIGTERM),
// a terminal's that was closed or an ssh session's that dropped (SIGHUP) and Ctrl-\'s (SIGQUIT,
// whose core dump would help no one here). A signal that the program was started with ignored
// (a job in the background of a shell, a run under nohup) stays ignored.
class StopOnSignals {
public:
    StopOnSignals()
    {
        struct sigaction action {};
        action.sa_handler = NoteStopSignal;
        sigemptyset(&action.sa_mask);
        // Calls under way go on: the run asks the flag between its steps.
        action.sa_flags = SA_RESTART;
        for (std::size_t index = 0; index < kSignals.size(); ++index) {
            m_installed[index] = ::sigaction(kSignals[index], nullptr, &m_previous[index]) == 0 &&
                                 m_previous[index].sa_handler != SIG_IGN &&
                                 ::sigaction(kSignals[index], &action, nullptr) == 0;
        }
        FMLibrary::SetSafeWriteStopFlag(&gStopSignal);
    }
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;
    ~StopOnSignals()
    {
        restore();
        FMLibrary::SetSafeWriteStopFlag(nullptr);
        gStopSignal = 0;
    }

    // Once a stopped run has unwound, with its lock and staged files gone, a second signal
    // ends the program as it would have ended it.
    void restore()
    {
        for (std::size_t index = 0; index < kSignals.size(); ++index) {
            if (std::exchange(m_installed[index], false))
                ::sigaction(kSignals[index], &m_previous[index], nullptr);
        }
    }

private:
    static constexpr std::array<int, 4> kSignals = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};
    std::array<struct sigaction, kSignals.size()> m_previous {};
    std::array<bool, kSignals.size()> m_installed {};
};

// A test's signal at the point, when a fault names it.
void RaiseTestSignal(const std::string& point)
{
    for (const std::string& fault : TestFaults()) {
        const std::size_t at = fault.find('@');
        const std::string name = fault.substr(0, at);
        int signal = 0;
        for (const int candidate : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
            if (name == SignalName(candidate))
                signal = candidate;
        }
        std::string place = at == std::string::npos ? std::string() : fault.substr(at + 1);
        const bool whileWriting = place.ends_with("/write");
        if (whileWriting)
            place.resize(place.size() - 6);
        if (signal == 0 || place != point)
            continue;
        if (!whileWriting) {
            std::raise(signal);
            continue;
        }
        FMLibrary::SetSafeWriteFaultHook([signal, raised = false](FMLibrary::FMSafeWriteStep step) mutable {
            if (step == FMLibrary::FMSafeWriteStep::Write && !std::exchange(raised, true))
                std::raise(signal);
            return 0;
        });
    }
}

// Tells which signal stopped the run and what its files are left as; answers the exit status
// a shell gives a program that the signal ended (129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 143
// SIGTERM). The line may find no terminal left to write to, and is then lost.
int ReportStop(CliAlerts& alerts, const ZLCliVerb& verb)
{
    const int signal = ZLCliStopSignal();
    alerts.report(std::string("stopped by ") + SignalName(signal) + ": " + verb.stoppedState() + ".");
    return 128 + signal;
}

// The verb's run; memory that runs out is its failure, told as such, never the end of the
// program by a signal. What it changed is then dropped with the rest of a failed run's edits.
// A run that a signal stopped unwinds as from a failed step and is then told as stopped.
int RunVerb(ZLCliVerb& verb, ZLCliSession& session, MainLoop& mainLoop)
{
    ZLCliRunReached("run-started");
    int status = 1;
    try {
        if (ZLCliStopSignal() == 0)
            status = verb.run(session);
        mainLoop.runUntilIdle();
    } catch (const std::bad_alloc&) {
        status = session.fail("not enough memory to " + verb.task());
    }
    return ZLCliStopSignal() != 0 ? ReportStop(session.alerts(), verb) : status;
}

std::string ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

}

void ZLCliRunReached(const std::string& point)
{
    if (point == "project-written" && HasTestFault("timeline-rename")) {
        FMLibrary::SetSafeWriteFaultHook(
            [](FMLibrary::FMSafeWriteStep step) { return step == FMLibrary::FMSafeWriteStep::Rename ? EIO : 0; });
    }
    RaiseTestSignal(point);
}

int ZLCliStopSignal()
{
    return gStopSignal.load();
}

std::string ZLCliResourcesFolder()
{
    std::error_code error;
    const std::string folder = ProgramFolder();
    if (!folder.empty()) {
        for (const fs::path& candidate : {fs::path(folder) / "Resources", fs::path(folder) / "../share/zelltimeline"}) {
            if (fs::is_directory(candidate, error))
                return candidate.lexically_normal().string();
        }
    }
    return ZELL_SOURCE_RESOURCES;
}

std::vector<std::string> ZLCliShippedNames(const std::string& list)
{
    std::string text;
    bool opened = false;
    FMLibrary::ReadRegularFile((fs::path(ZLCliResourcesFolder()) / list).string(), text, opened);
    return ZLCliListedNames(text);
}

std::vector<ZLCliTemplateFields> ZLCliShippedTemplateFields()
{
    std::vector<ZLCliTemplateFields> templates;
    for (const std::string& name : ZLCliShippedNames("Templates/Templates.json")) {
        ErrorReport error;
        const auto document =
            FMLibrary::FMXmlDocument::LoadFile((fs::path(ZLCliResourcesFolder()) / "Templates" / (name + ".xml")).string(), error);
        const FMLibrary::FMXmlElement* root = document ? document->GetRoot() : nullptr;
        if (!root)
            continue;
        ZLCliTemplateFields fields{name, {}, {}};
        auto nameOf = [](const FMLibrary::FMXmlElement* element) {
            const FMLibrary::FMXmlElement* child = element->GetChild("Name");
            return child ? child->GetValue() : std::string();
        };
        if (const FMLibrary::FMXmlElement* properties = root->GetChild("Properties")) {
            for (const FMLibrary::FMXmlElement* property : properties->GetChildren("Property"))
                fields.properties.push_back(nameOf(property));
        }
        if (const FMLibrary::FMXmlElement* types = root->GetChild("Types")) {
            for (const FMLibrary::FMXmlElement* type : types->GetChildren("Type")) {
                if (const FMLibrary::FMXmlElement* roles = type->GetChild("Roles")) {
                    for (const FMLibrary::FMXmlElement* role : roles->GetChildren("Role"))
                        fields.roles.push_back(nameOf(role));
                }
            }
        }
        templates.push_back(std::move(fields));
    }
    return templates;
}

int ZLCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    std::vector<std::unique_ptr<ZLCliVerb>> verbs = ZLCliMakeVerbs();
    const CommandLine line = ReadCommandLine(arguments);
    ZLCliVerb* verb = nullptr;
    for (const auto& candidate : verbs) {
        if (candidate->name() == line.verb)
            verb = candidate.get();
    }
    if (line.help) {
        if (verb)
            WriteVerbHelp(out, *verb);
        else
            WriteUsage(out, verbs);
        return 0;
    }
    if (line.version) {
        out << kProgram << " (Zell Timeline) " << ZELL_BUNDLE_VERSION << "\n";
        return 0;
    }
    if (!line.problem.empty())
        return BadCommandLine(err, line.problem);
    if (line.verb.empty())
        return BadCommandLine(err, "no command given");

    if (!verb)
        return BadCommandLine(err, "unknown command '" + line.verb + "'");
    std::string problem;
    if (!verb->parseArguments(line.verbArguments, problem))
        return BadCommandLine(err, verb->name() + ": " + problem);

    StopOnSignals stopOnSignals;
    std::unique_ptr<PlatformServices> services =
        MakeLinuxPlatformServices(kProgram, ZLCliResourcesFolder(), line.yes, err);
    // The Linux platform makes its alerts and panels as these.
    CliAlerts& cliAlerts = static_cast<CliAlerts&>(*services->alerts);
    CliPanels& cliPanels = static_cast<CliPanels&>(*services->panels);
    const ConsoleToMessages console(cliAlerts.messages());
    if (HasTestFault("disk-full")) {
        FMLibrary::SetSafeWriteFaultHook(
            [](FMLibrary::FMSafeWriteStep step) { return step == FMLibrary::FMSafeWriteStep::Write ? ENOSPC : 0; });
    }
    if (!InstallHostServices(*services)) {
        cliAlerts.report("the platform's services could not be set up");
        return 1;
    }

    int status = 0;
    try {
        ZLMACApplicationDelegate delegate(*services);
        services->application->finishLaunchingWithFiles({}, verb->wantsUntitledWindow());
        services->mainLoop->runUntilIdle();
        ZLCliSession session(*services, delegate, cliAlerts, cliPanels, out, err, showProgress);
        if (HasTestFault("out-of-memory"))
            session.failAllocations();
        status = RunVerb(*verb, session, *services->mainLoop);
        const bool stopped = ZLCliStopSignal() != 0;
        if (stopped)
            stopOnSignals.restore();
        if (status != 0 || cliAlerts.errorCount() > 0)
            DropUnsavedEdits(delegate.documentController());
        // Quit as the Quit command does: every window is asked, edited files are saved in
        // place, the windows clean up.
        if (!services->application->terminate(nullptr)) {
            cliAlerts.report("the timelines could not all be closed");
            status = stopped ? status : 1;
        }
        services->mainLoop->runUntilIdle();
        // Stopped as the windows closed: what the verb did is done, and nothing was saved since.
        if (!stopped && ZLCliStopSignal() != 0)
            status = ReportStop(cliAlerts, *verb);
    } catch (const std::bad_alloc&) {
        // In starting or quitting. Every save is safe: a file is written whole or left as it was.
        cliAlerts.report("not enough memory to " + verb->task());
        status = 1;
    }
    out.flush();
    if (cliAlerts.errorCount() > 0 && status == 0)
        status = 1;
    return status;
}
