#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

class CliAlerts;
class CliPanels;
class ZLMACApplicationDelegate;
class ZLMACDocument;
struct PlatformServices;

// What a verb works with once the application has started: the same windows, controller,
// alerts and panels as the menus use.
class ZLCliSession {
public:
    ZLCliSession(PlatformServices& services, ZLMACApplicationDelegate& delegate, CliAlerts& alerts, CliPanels& panels,
                 std::ostream& out, std::ostream& err, bool showProgress);

    PlatformServices& services() { return m_services; }
    ZLMACApplicationDelegate& delegate() { return m_delegate; }
    CliAlerts& alerts() { return m_alerts; }
    CliPanels& panels() { return m_panels; }
    std::ostream& out() { return m_out; }
    std::ostream& err() { return m_err; }

    // Opens the file in a window through the document controller, as the Open command does,
    // and lets its page become ready. A failure is presented and gives null; a file that is
    // not there is named with the system's reason ("FILE: No such file or directory").
    std::shared_ptr<ZLMACDocument> openTimeline(const std::string& path);
    // As openTimeline, for a verb that saves the timeline in place: a timeline that the save
    // would refuse (a read-only file) is refused here with the save's own error, before any
    // work is done on it or on another file for it.
    std::shared_ptr<ZLMACDocument> openTimelineToSave(const std::string& path);
    // Writes the message among the alerts ("zelltimeline: ..."), once; fail answers the exit
    // status of a failed step. Like every line on standard error, its control characters are
    // written as visible escapes ("\x1B"): text from the user's files reaches a terminal
    // only as text.
    void report(const std::string& message);
    int fail(const std::string& message);
    // A line of a list on standard error as it stands, without the program's name
    // ("Conflict: NAME", an indented path), its control characters made visible.
    void listLine(const std::string& line);
    // Runs the main loop until nothing is left to do now.
    void pump();
    // A test's stand-in for memory that runs out in the middle of a verb's work: from now on
    // every pump of the main loop throws std::bad_alloc.
    void failAllocations() { m_failAllocations = true; }
    // A line on standard error, only when it is a terminal.
    void progress(const std::string& line);
    // Runs the main loop until every download has ended and its completion has run, telling
    // how many are left on a terminal; a stop (ZLCliStopSignal) ends the wait.
    void waitForDownloads();

private:
    PlatformServices& m_services;
    ZLMACApplicationDelegate& m_delegate;
    CliAlerts& m_alerts;
    CliPanels& m_panels;
    std::ostream& m_out;
    std::ostream& m_err;
    bool m_showProgress;
    bool m_failAllocations = false;
};

// One command of the program ("open"). A verb reads its own arguments before anything
// starts, so a bad command line changes nothing; then it runs with the application started.
class ZLCliVerb {
public:
    virtual ~ZLCliVerb() = default;

    virtual std::string name() const = 0;
    // The verb's line of the usage: "open FILE...".
    virtual std::string synopsis() const = 0;
    // What the verb does, for the usage; lines after the first are indented by six blanks.
    virtual std::string summary() const = 0;
    // The rest of "VERB --help" after the synopsis and the summary: the options and what a
    // newcomer needs to know; empty for a verb without options.
    virtual std::string help() const { return std::string(); }
    // False, with what is wrong, for arguments the verb does not take.
    virtual bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) = 0;
    // Whether the run starts with an untitled window, as a launch without files does.
    virtual bool wantsUntitledWindow() const { return false; }
    // What the verb does, for a message that it could not ("not enough memory to TASK"):
    // "import data.csv into Plan.zellzip".
    virtual std::string task() const = 0;
    // 0 when it did what was asked, 1 when a step failed.
    virtual int run(ZLCliSession& session) = 0;
    // What its files are left as by a run that a signal stopped, as far as it got, for the
    // line that tells the stop: "Plan.zellzip is as it was".
    virtual std::string stoppedState() const = 0;
};

// Why the file at the path could not be written, in the system's words ("Permission denied",
// "No such file or directory"), for a write that failed.
std::string ZLCliWriteFailureReason(const std::string& path);

// The "name" of each entry of a JSON list of the welcome screen (templates, examples),
// in order; none for text that is not such a list.
std::vector<std::string> ZLCliListedNames(const std::string& json);
// The names joined for a message: "A, B and C"; "none" for no name.
std::string ZLCliJoinedNames(const std::vector<std::string>& names);

// The text broken at blanks into lines of at most width characters, each after the first
// indented by indent blanks; the first begins at the column start.
std::string ZLCliWrapped(const std::string& text, std::size_t indent, std::size_t start = 0, std::size_t width = 80);

// Every verb of the program, in the order the usage lists them.
std::vector<std::unique_ptr<ZLCliVerb>> ZLCliMakeVerbs();

// The verbs, one file each.
std::unique_ptr<ZLCliVerb> ZLCliMakeOpenVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeExportCsvVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeExportWebVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeImportCsvVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeAttachLinkedVerb();
std::unique_ptr<ZLCliVerb> ZLCliMakeSyncScrivenerVerb();
