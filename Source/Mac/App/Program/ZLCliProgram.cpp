#include "App/Program/ZLCliProgram.h"

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/HostServices/InstallHostServices.h"
#include "App/Program/ZLCliVerb.h"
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

void WriteUsage(std::ostream& out, const std::vector<std::unique_ptr<ZLCliVerb>>& verbs)
{
    out << "Usage: " << kProgram << " [--yes] COMMAND [ARGUMENT]...\n"
        << "Opens and changes timelines as the Zell Timeline window does, without showing one.\n\n"
        << "Commands:\n";
    for (const auto& verb : verbs)
        out << "  " << verb->synopsis() << "\n      " << verb->summary() << "\n";
    out << "\nOptions:\n"
        << "  -y, --yes      answer every question with its first button (replace, import)\n"
        << "                 instead of the cautious second one\n"
        << "  -h, --help     show this help and exit\n"
        << "      --version  show the version and exit\n\n"
        << "Alerts and errors go to standard error. Exit status: 0 when everything worked,\n"
        << "1 when a step failed, 2 for a bad command line.\n";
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

std::string ProgramFolder()
{
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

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

int ZLCliMain(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, bool showProgress)
{
    std::vector<std::unique_ptr<ZLCliVerb>> verbs = ZLCliMakeVerbs();
    const CommandLine line = ReadCommandLine(arguments);
    if (line.help) {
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

    ZLCliVerb* verb = nullptr;
    for (const auto& candidate : verbs) {
        if (candidate->name() == line.verb)
            verb = candidate.get();
    }
    if (!verb)
        return BadCommandLine(err, "unknown command '" + line.verb + "'");
    std::string problem;
    if (!verb->parseArguments(line.verbArguments, problem))
        return BadCommandLine(err, verb->name() + ": " + problem);

    std::unique_ptr<PlatformServices> services = MakeLinuxPlatformServices(kProgram, ZLCliResourcesFolder());
    auto alerts = std::make_unique<CliAlerts>(kProgram, line.yes, err);
    auto panels = std::make_unique<CliPanels>(*alerts);
    CliAlerts& cliAlerts = *alerts;
    CliPanels& cliPanels = *panels;
    services->panels = std::move(panels);
    services->alerts = std::move(alerts);
    if (!InstallHostServices(*services)) {
        err << kProgram << ": the platform's services could not be set up\n";
        return 1;
    }

    int status = 0;
    {
        ZLMACApplicationDelegate delegate(*services);
        services->application->finishLaunchingWithFiles({}, verb->wantsUntitledWindow());
        services->mainLoop->runUntilIdle();
        ZLCliSession session(*services, delegate, cliAlerts, cliPanels, out, err, showProgress);
        status = verb->run(session);
        services->mainLoop->runUntilIdle();
        if (status != 0 || cliAlerts.errorCount() > 0)
            DropUnsavedEdits(delegate.documentController());
        // Quit as the Quit command does: every window is asked, edited files are saved in
        // place, the windows clean up.
        if (!services->application->terminate(nullptr)) {
            err << kProgram << ": the timelines could not all be closed\n";
            status = 1;
        }
        services->mainLoop->runUntilIdle();
    }
    out.flush();
    if (cliAlerts.errorCount() > 0 && status == 0)
        status = 1;
    return status;
}
