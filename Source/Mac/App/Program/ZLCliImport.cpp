/*
 * Runs two command-line verbs, import-csv and attach-linked, by driving a document window through
 * the commands its menus and dialogs use. Each verb stores its options while parsing; its run then
 * opens the timeline, calls the window's commands, pumps the session so that their callbacks can
 * run, and saves in place. The stop signal is looked at after the opening and after each command,
 * so a stop seen there ends the run before the save. The flag m_saved changes only after a
 * successful save, and the text about a stopped run is worded from it. The import registers its
 * dialog answers before it starts the command, and judges the result by how many events the
 * document gained.
 */
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliVerb.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Document/Csv/ZLCsvImportReport.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPage.h"
#include "Platform/Linux/CliPanels.h"
#include "Platform/PlatformError.h"

namespace fs = std::filesystem;

namespace {

// Makes the path independent of the working directory and folds "." and ".." by text alone,
// without looking at the disk: "data/../in.csv" under /home/u becomes "/home/u/in.csv". When the
// working directory cannot be had, the error code is set instead of an exception thrown, and the
// path comes back as given.
std::string Absolute(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Saves the window in place as the Save command does; false, with the failure presented,
// when it did not save. A save that a stop cut short is told as the stop.
bool SaveInPlace(ZLCliSession& session, ZLMACDocument& window)
{
    // Starts as false, so that a handler that has not run by the end of the pump counts as a
    // failed save.
    bool saved = false;
    // The handler writes to a local of this call, so it has to run no later than the pump below.
    window.saveToURL_ofType_forSaveOperation_completionHandler(
        *window.fileURL(), window.fileType(), PlatformDocument::SaveOperation::Save,
        [&](const PlatformError* error) {
            if (error && ZLCliStopSignal() == 0)
                session.alerts().presentError(*error);
            // Any error makes the result false, also one that was not presented because of a stop;
            // callers can return 1 on false without a message of their own.
            saved = !error;
        });
    session.pump();
    return saved;
}

// Empty when the file can be read; else the system's reason ("No such file or directory").
std::string WhyUnreadable(const std::string& path)
{
    // The reason is taken from errno directly after the failed call, before another call can
    // change it.
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return std::strerror(errno);
    char byte = 0;
    // Opening is not proof enough: a directory opens read-only without error, and only the read
    // fails. An empty file gives 0 bytes, which is not below 0, so it counts as readable.
    const bool readable = ::read(file, &byte, 1) >= 0;
    // Kept before the close, which may set errno itself.
    const int readError = errno;
    ::close(file);
    return readable ? std::string() : std::strerror(readError);
}

// The report's lines, each after "; ", to follow its summary as one message.
std::string JoinedDetails(const ZLCsvImportReport& report)
{
    // Two lines "a" and "b" give "; a; b", and a report without lines gives an empty text, so
    // callers can append the result without testing it.
    std::string text;
    for (const std::string& line : report.Details())
        text += "; " + line;
    return text;
}

// The mapping of CSV columns to event fields, as the page's second import dialog answers it:
// a list of {"option": field, "header": column}. Without a title and a start no event could
// be made, so such a mapping is refused before anything changes. namesHeaders tells whether
// some entry names a column by a header text rather than by its letters ("Column A").
bool ReadMapping(const std::string& path, std::string& text, bool& namesHeaders, std::string& problem)
{
    // Opened as binary so that the bytes reach the caller unchanged. On every false return the
    // problem is set; the text may already be filled by then, so it counts only when the result is
    // true.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        problem = "cannot read the mapping " + path;
        return false;
    }
    std::ostringstream bytes;
    bytes << file.rdbuf();
    // The raw text is what the import later receives. The parsed value below serves the checks
    // alone and is dropped at the end.
    text = bytes.str();
    Json::Value mapping;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream input(text);
    bool parsed = false;
    // The JSON library reports ordinary syntax errors through its result, but throws on some
    // input, such as lists nested too deeply. Both ways end in the same refusal.
    try {
        parsed = Json::parseFromStream(builder, input, &mapping, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    // The array test also refuses an empty file and a lone object such as {"option": "Title"},
    // which must stand inside a list.
    if (!parsed || !mapping.isArray()) {
        problem = "the mapping " + path + " is not a JSON list of {\"option\", \"header\"} entries";
        return false;
    }
    bool title = false;
    bool start = false;
    // Reset here because the loop only ever turns it on; without this a true value passed in by
    // the caller would survive.
    namesHeaders = false;
    for (const Json::Value& entry : mapping) {
        // Odd entries are passed over, not refused, so one of them does not spoil a usable
        // mapping. The object test has to come first, since looking up a key in a number or a text
        // is an error in the library. A missing key reads as null, which is not a string.
        if (!entry.isObject() || !entry["option"].isString())
            continue;
        // The comparison is exact, so "title" does not count. Once found, the flag stays true
        // through the later entries, and their order does not matter.
        title = title || entry["option"].asString() == "Title";
        start = start || entry["option"].asString() == "Start";
        const Json::Value& header = entry["header"];
        // "Name" turns this on and "Column B" does not; "column b" does, because case counts. An
        // entry whose header is missing or not a text leaves it as it is.
        namesHeaders = namesHeaders || (header.isString() && !header.asString().starts_with("Column "));
    }
    if (!title || !start) {
        problem = "the mapping " + path + " maps no column to \"Title\" and \"Start\"";
        return false;
    }
    return true;
}

// import-csv FILE --csv IN --mapping MAP.json: the window's "Import CSV" with the file panel
// and both of the page's import dialogs answered from the command line; then saved in place.
class ZLCliImportCsvVerb : public ZLCliVerb {
public:
    std::string name() const override { return "import-csv"; }
    std::string synopsis() const override
    {
        return "import-csv FILE --csv IN --mapping MAP.json [--tab] [--header] [--split-commas] [--split-bars] "
               "[--day-first | --month-first]";
    }
    std::string summary() const override
    {
        return "add the rows of the UTF-8 file IN as events, its columns mapped to fields by\n"
               "      MAP.json ([{\"option\": \"Title\", \"header\": \"Name\"}, ...]; \"Title\" and \"Start\" are\n"
               "      needed), and save the timeline in place; print its path. Dates such as\n"
               "      \"01/02/2024\" are read in the order the file shows, --day-first or\n"
               "      --month-first gives, or the preferred date order chosen in defaults.json\n"
               "      (import-csv --help); where none tells it, their rows are named, not imported";
    }
    std::string help() const override
    {
        // The fixed part describes rules that the import itself carries out elsewhere, so a change
        // to the date, duration or colour reading has to be matched here by hand.
        std::string text =
            "Options:\n"
            "  --csv IN          the file to import, UTF-8 text (required)\n"
            "  --mapping MAP     the JSON file that says what each column holds (required)\n"
            "  --header          the first row names the columns and is not imported; without\n"
            "                    it every row is imported and the columns are named by position\n"
            "  --tab             cells are separated by tabs instead of commas\n"
            "  --split-commas    a cell of \"Links\" or of a role holds several values separated\n"
            "                    by \",\" (tags are always separated by \",\")\n"
            "  --split-bars      ... separated by \"|\"; both may be given\n"
            "  --day-first       numeric dates that read both ways (\"01/02/2024\") are day\n"
            "                    first (1 February), whatever the file shows\n"
            "  --month-first     ... month first (2 January); one of the two at most\n\n"
            "The mapping is a JSON list with one entry per column that is imported:\n\n"
            "  [{\"option\": \"Title\", \"header\": \"Name\"},\n"
            "   {\"option\": \"Start\", \"header\": \"Column B\"},\n"
            "   {\"option\": \"Place\", \"header\": \"Where\"}]\n\n"
            "\"header\" names the column: with --header, the text of its first cell, exactly\n"
            "(letter case and blanks count); without --header, or for a column whose first cell\n"
            "is empty, \"Column \" and its letters as a spreadsheet counts them: \"Column A\" is\n"
            "the first, \"Column Z\" the 26th, \"Column AA\" the 27th.\n\n"
            "\"option\" says what the column holds, written exactly as here:\n"
            "  \"Title\"      the event's title (required)\n"
            "  \"Start\"      where the event starts, as the timeline writes its dates\n"
            "               (\"2024-01-31\", \"31 January 2024\", \"1066\") (required)\n"
            "  \"Duration\"   how long it lasts (\"3 days\"); none is a moment\n"
            "  \"End\"        where it ends; used only when no column is \"Duration\"\n"
            "  \"Unique ID\"  a key by which another row's \"Parent\" may name this row's event\n"
            "  \"Parent\"     the title or unique ID of another event of the same file\n"
            "  \"Color\"      a colour of the template, by its name in any letter case; a\n"
            "               \"#rrggbb\" value or a colour name of web pages (\"blue\",\n"
            "               \"darkgray\") adds the palette colour nearest to it, and any other\n"
            "               name one of the program's choosing, which is named\n"
            "  \"Tags\"       tags, separated by \",\"\n"
            "  \"Links\"      paths of files or addresses the event links to; one that starts\n"
            "               with \"www.\" is that web page, and \"mailto:\" and \"tel:\"\n"
            "               addresses stay addresses\n"
            "Any other option that names a property of the timeline's template fills that\n"
            "property; one that names a role relates the event, in that role, to the entities\n"
            "the cell names (made when missing). A yes/no property takes \"yes\", \"y\", \"x\",\n"
            "\"\u2713\", \"\u2714\", \"done\", \"checked\", \"true\", \"on\" and \"1\" as yes, and \"no\", \"n\",\n"
            "\"false\", \"off\" and \"0\" as no, in any letter case; another text sets nothing.\n"
            "A \"Duration\" is read whole: each number with its unit (\"1.5 hours\", \"2h30m\",\n"
            "\"1 year 6 months\") or a clock (\"1:30\" is an hour and a half); a number without\n"
            "its unit, or a word that does not read, gives no length. Such cells are named.\n"
            "An \"m\" that is the cell's only unit is minutes (\"15m\", \"30 m\"); months are\n"
            "\"mo\", \"mon\" or \"month\". An \"m\" between years and seconds (\"1y 6m 30s\")\n"
            "may be either, and its cell is named.\n"
            "An option that names nothing is ignored. A column holds one option: of several\n"
            "entries that name it, the option that comes\n"
            "first in character order (\"Parent\" before \"Title\") takes it.\n\n"
            "A \"Start\" or \"End\" cell is read whole, or its row or cell is named, never read\n"
            "in part: a day (\"2024-01-31\", \"31 January 2024\", \"Jan 31st, 2024 1:45 p.m.\"),\n"
            "an ISO 8601 date and time (\"2024-01-31T13:45:00Z\"), a month (\"January 2024\",\n"
            "\"2024-01\", \"01/2024\") or a year (\"1066\", \"43\"). The timeline keeps no time\n"
            "zones: a time is taken as written, its zone (\"Z\", \"UTC\", \"GMT\", or an offset\n"
            "such as \"+02:00\" after a \"T\", a time with seconds or a blank) and any\n"
            "fraction of a second left aside. A \"Start\" cell that writes a range (\"2024-01-31\n"
            "09:00-17:00\", \"5th-6th May 2024\", \"1 May 2024 - 3 May 2024\") gives the event's\n"
            "start and end. A time beside a year or a month alone (\"1850 12:30\") names no\n"
            "day, and is named. An era may stand before or after the year\n"
            "(\"55 BC\", \"AD 43\", \"500 BCE\", \"44 B.C.\", \"44 CE\"). A minus before the year\n"
            "counts it before the era, as history files do: \"-55\" is 55 BC and \"-0043-03-15\"\n"
            "is 15 March 43 BC (not as ISO 8601 counts, where year 0 is 1 BC and -0043 is\n"
            "44 BC). \"c. 79\", \"ca. 1850\", \"circa 1850\" and \"1850?\" are that year;\n"
            "\"Between 47 and 50\" starts with 47 in a \"Start\" column and ends with 50 in an\n"
            "\"End\" column. A cell with anything more (\"Q1 2024\", \"Spring 1850\") is named.\n\n"
            "The numeric dates of a \"Start\" or \"End\" column (\"01/02/2024\") are all read in\n"
            "one order: the one --day-first or --month-first gives; else day first or month\n"
            "first as a day over 12 in the column shows it (\"31/01/2024\"), else as the other\n"
            "date column shows it, else as a date column the mapping leaves out shows it, or\n"
            "the one order in which each row's start and duration give that column's date;\n"
            "else as the preferred date order you chose has it. The order is never guessed:\n"
            "where none of these tells it, each row whose date reads both ways is named and\n"
            "not imported, and you give the order with --day-first or --month-first. The\n"
            "preferred date order is the window's Preferences choice, kept as\n"
            "\"PreferredDateOrder\" in $XDG_CONFIG_HOME/zelltimeline/defaults.json\n"
            "(~/.config): 2 for day first, 3 for month first, as in\n"
            "  {\"PreferredDateOrder\": {\"type\": \"integer\", \"value\": 2}}\n"
            "Without it, the order the system's date format has is no choice and tells none.\n"
            "So a file of export-csv comes back to the same dates:\n"
            "forms 0 and 1 on every machine, forms 2 and 3 in the order its \"End Date\"\n"
            "column shows, else in the one given or chosen.\n"
            "A year of one or two digits beside a day and a month (\"12/25/99\", \"5-Mar-21\")\n"
            "and a bare number of five or more digits (\"18500301\") are no dates: write the\n"
            "year in full, or with its era.\n\n"
            "A row with text past the header's last column (a cell holding the separator\n"
            "without its quotes) is skipped, and a file whose cells are separated by \";\"\n"
            "is named as such.\n\n"
            "A row without a title, or whose start does not read, is skipped. Once the\n"
            "timeline is saved, standard error tells how many rows became events and names\n"
            "every row skipped (by its row number in a spreadsheet), each cell that could not\n"
            "be read or was too long to keep, the order a column's dates were read in where\n"
            "they read both ways, each mapped column the file lacks or another option takes,\n"
            "each mapping entry whose option or header is not a text, and each option that\n"
            "names nothing. When no row becomes an event, or the timeline cannot be saved,\n"
            "the timeline is left as it was, standard error says why and the exit status\n"
            "is 1.\n";
        // Looked up when the help is asked for, so the names follow the shipped templates. With no
        // templates the heading is left out, the loop adds nothing, and the help ends with the
        // fixed text.
        const std::vector<ZLCliTemplateFields> templates = ZLCliShippedTemplateFields();
        if (!templates.empty())
            text += "\nThe shipped templates (zelltimeline new --help) name these:\n";
        for (const ZLCliTemplateFields& shipped : templates) {
            text += "  " + ZLCliWrapped("\"" + shipped.name + "\": properties " + ZLCliJoinedNames(shipped.properties)
                                            + "; roles " + ZLCliJoinedNames(shipped.roles),
                                        4, 2)
                    + "\n";
        }
        return text;
    }

    // Worded to follow "to" as well, because run builds "not enough memory to import IN into FILE"
    // from it.
    std::string task() const override { return "import " + m_options.value("--csv") + " into " + m_options.file; }

    std::string stoppedState() const override
    {
        // Before the save only the open window has changed, not the file, so the file can be
        // described as untouched until m_saved is true.
        return m_options.file + (m_saved ? " was saved with the import before it" : " is as it was");
    }

    // Checks the options first and reads the mapping last, so a mistyped option is told before any
    // file is touched, and a bad mapping before the timeline is opened. The CSV file itself is
    // first tried in run.
    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        // The first list holds the switches that stand alone, the second the options that take a
        // value. An option new to this verb has to be added to one of them.
        if (!m_options.parse(arguments,
                             {"--tab", "--header", "--split-commas", "--split-bars", "--day-first", "--month-first"},
                             {"--csv", "--mapping"}, problem))
            return false;
        // Refused here because run tests --day-first first and would otherwise quietly let it win.
        if (m_options.has("--day-first") && m_options.has("--month-first")) {
            problem = "--day-first and --month-first cannot both be given";
            return false;
        }
        // An empty value is treated like a missing option.
        if (m_options.value("--csv").empty()) {
            problem = "no CSV file given (--csv IN)";
            return false;
        }
        if (m_options.value("--mapping").empty()) {
            problem = "no mapping given (--mapping MAP.json)";
            return false;
        }
        return ReadMapping(m_options.value("--mapping"), m_mapping, m_mappingNamesHeaders, problem);
    }

    int run(ZLCliSession& session) override
    {
        const std::string csv = m_options.value("--csv");
        // Tried before the timeline is opened, so that an unreadable file is told with the
        // system's reason and no window is needed.
        const std::string unreadable = WhyUnreadable(csv);
        if (!unreadable.empty())
            return session.fail("cannot read " + csv + ": " + unreadable);
        std::shared_ptr<ZLMACDocument> window = session.openTimelineToSave(m_options.file);
        // The bridge and the file URL are dereferenced further down without another test, so this
        // line has to keep both conditions. Nothing has been changed yet, so leaving here needs no
        // undoing.
        if (!window || !window->bridge() || !window->fileURL() || ZLCliStopSignal() != 0)
            return 1;
        // Only this kind of page can have its dialogs answered from code; the cast gives null for
        // another kind, and the import could then not go on.
        auto* page = dynamic_cast<CliPage*>(window->webView());
        if (!page)
            return 1;
        session.progress("Importing " + csv + " ...");
        // The window keeps its bridge for as long as it is open.
        const std::shared_ptr<ZLBRGDocumentBridge> bridge = window->bridge();
        // Taken before the import because the timeline may already hold events: 12 before and 20
        // after means that 8 were gained.
        const std::size_t eventsBefore = bridge->eventCount();
        // Has to be set before the import starts reading dates. Parsing has ruled out both
        // switches together, and 0 means that the command line gives no order.
        bridge->setCsvDayMonthOrder(m_options.has("--day-first")     ? ZLDateFormatDelegate::DayMonthYear
                                    : m_options.has("--month-first") ? ZLDateFormatDelegate::MonthDayYear
                                                                     : 0);
        // Becomes true once the mapping has been handed over. The second answer refers to this
        // local, so it has to outlive the pump that runs the answers.
        bool mapped = false;
        // Comma is the default, and --tab is the one switch that changes it.
        const bool comma = !m_options.has("--tab");
        const bool header = m_options.has("--header");
        // The answers are held by the page, which comes from the window. A shared pointer in them
        // could keep the window alive through its own page, so each answer locks a weak one when
        // it runs.
        std::weak_ptr<ZLMACDocument> weakWindow = window;
        // The text stops at the opening bracket so that it fits the call whatever its arguments
        // are; the full statement is passed to the answer. This one stands in for the choice of
        // separator and header row.
        page->answerDialog("window.mainApp.showImportCsvFirstModal(", [weakWindow, comma, header](const std::string&) {
            if (auto window = weakWindow.lock())
                window->importCsvFirstModal_withHeader(comma, header);
        });
        const bool splitCommas = m_options.has("--split-commas");
        const bool splitBars = m_options.has("--split-bars");
        const std::string mapping = m_mapping;
        page->answerDialog("window.mainApp.showImportCsvSecondModal(",
                           [weakWindow, mapping, splitCommas, splitBars, &mapped](const std::string& statement) {
                               // Each early return leaves mapped false, and the failure message
                               // further down then stays short. The bridge is fetched again from
                               // the locked window, not captured.
                               auto window = weakWindow.lock();
                               // The page shows no mapping dialog for a file that did not read.
                               if (!window || !window->bridge()
                                   || statement == "window.mainApp.showImportCsvSecondModal('');")
                                   return;
                               // Passes the mapping text exactly as it was read from the file; its
                               // entries are interpreted on the other side of this call.
                               window->bridge()->importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(
                                   mapping, splitCommas, splitBars);
                               window->resolveExternalLinksForSandbox();
                               mapped = true;
                           });
        // Answered before the click, so that the file panel finds its file waiting. The path is
        // made absolute so that it does not depend on the working directory when it is used.
        session.panels().answerOpen({Absolute(csv)});
        window->importClicked(nullptr);
        // The panel and both dialog answers get their turn here, so the event count and the report
        // are meaningful only after this line.
        session.pump();
        // The window may already hold new events at this point, but without a save they never
        // reach the file, and m_saved is still false.
        if (ZLCliStopSignal() != 0)
            return 1;
        // What the document gained, not whether the dialogs were answered. Without the mapping
        // dialog the window has already said why the file did not read.
        const std::size_t eventsAfter = bridge->eventCount();
        // The counts are unsigned, so a plain subtraction would wrap: with 5 before and 3 after it
        // would give a huge number instead of 0, and the run would go on to save.
        const std::size_t imported = eventsAfter > eventsBefore ? eventsAfter - eventsBefore : 0;
        const ZLCsvImportReport& report = bridge->csvImportReport();
        // An import that stopped part way is not saved: the file stays as it was.
        if (report.error.code == ErrorReport::kOutOfMemory)
            return session.fail("not enough memory to " + task());
        // Nothing is saved in this case, so the exit status of a failed import goes with an
        // unchanged file.
        if (imported == 0) {
            std::string message = "no row of " + csv + " became an event";
            if (mapped) {
                message += JoinedDetails(report);
                // Without a header row the columns are known by their letters alone, so an entry
                // such as "Name" finds none. The hint is added only when the mapping has such an
                // entry and --header is absent.
                if (!header && m_mappingNamesHeaders)
                    message += "; without --header the columns are named \"Column A\", \"Column B\", ...";
            }
            return session.fail(message);
        }
        // Rows count as imported once they are in the file: a save that fails (a timeline past
        // what one may hold, a file that may not be written) is all there is to say.
        if (!SaveInPlace(session, *window))
            return 1;
        // Set before the report and the output, so that a stop during either is already described
        // as coming after the save.
        m_saved = true;
        // The rows that became events: a parent's range may have made more events than rows.
        session.report(report.Summary() + JoinedDetails(report));
        // The path goes to the output stream by itself, apart from the report, so a script can
        // read the output as a path.
        session.out() << *window->fileURL() << '\n';
        return 0;
    }

private:
    ZLCliOptions m_options;
    // The raw JSON text, filled by parseArguments and handed to the bridge in run.
    std::string m_mapping;
    // True when some entry names a column by its header text; used only for the hint about
    // --header.
    bool m_mappingNamesHeaders = false;
    bool m_saved = false;
};

// attach-linked FILE: the window's three linked-file commands; then saved in place.
class ZLCliAttachLinkedVerb : public ZLCliVerb {
public:
    std::string name() const override { return "attach-linked"; }
    std::string synopsis() const override { return "attach-linked FILE [--files] [--images] [--remote]"; }
    std::string summary() const override
    {
        return "turn links to local files into attachments (--files), local linked pictures into\n"
               "      event images (--images) and linked web pictures into attachments (--remote;\n"
               "      waits for the downloads); all three when none is named; save in place";
    }
    std::string help() const override
    {
        return "Options (all three when none is given):\n"
               "  --files   copy each linked local file into the timeline as an attachment\n"
               "            and drop its link\n"
               "  --images  make each event's first linked local picture its image\n"
               "  --remote  download linked web pictures and attach them (waits for the\n"
               "            downloads)\n\n"
               "The timeline is then saved in place with what was attached. A link that stays a\n"
               "link is named on standard error, and the exit status is then 1.\n";
    }

    // Names the work for messages about the run, so it is worded as a command without a subject.
    std::string task() const override { return "attach the linked files of " + m_options.file; }

    std::string stoppedState() const override
    {
        // All the commands share a single save at the end, so a stop between two of them leaves
        // the file untouched even when the first had finished.
        return m_options.file + (m_saved ? " was saved with what was attached before it" : " is as it was");
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        // The empty list means that no option of this verb takes a value.
        if (!m_options.parse(arguments, {"--files", "--images", "--remote"}, {}, problem))
            return false;
        // Filling in all three here lets run test each switch by itself, with no special case for
        // a bare command.
        if (m_options.flags.empty())
            m_options.flags = {"--files", "--images", "--remote"};
        return true;
    }

    // Runs the chosen commands one after another on the same open window, collects the links each
    // one left, and saves once. Links left over do not prevent the save, but they make the exit
    // status 1.
    int run(ZLCliSession& session) override
    {
        std::shared_ptr<ZLMACDocument> window = session.openTimelineToSave(m_options.file);
        if (!window || !window->bridge() || !window->fileURL() || ZLCliStopSignal() != 0)
            return 1;
        // What each command left a link, each once, in the order found: a local file by its
        // path, a web picture by its address.
        std::vector<std::string> left;
        const auto note = [&left](const std::vector<std::string>& paths) {
            for (std::string path : paths) {
                if (path.starts_with("file://"))
                    path.erase(0, 7);
                // A plain search keeps the order in which the links were found, which a sorted set
                // would lose.
                if (std::find(left.begin(), left.end(), path) == left.end())
                    left.push_back(path);
            }
        };
        // The window says so itself after its own command; the others say nothing there.
        bool told = false;
        if (m_options.has("--files")) {
            session.progress("Attaching linked files ...");
            window->attachLocalExternalLinks(nullptr);
            session.pump();
            if (ZLCliStopSignal() != 0)
                return 1;
            // Asked only after the pump, when the links still present are those that the command
            // did not turn into attachments.
            note(window->bridge()->allExternalFilePaths());
            // Has to be read before the next commands add to the list. Read later, a picture left
            // by --images would count as already told, and the general message below would be
            // missing.
            told = !left.empty();
        }
        if (m_options.has("--images")) {
            session.progress("Importing linked images ...");
            window->importLocalImageLinks(nullptr);
            session.pump();
            if (ZLCliStopSignal() != 0)
                return 1;
            // The argument false asks for local pictures; the download step below passes true for
            // web ones.
            note(window->bridge()->firstImageLinkPaths(false));
        }
        if (m_options.has("--remote")) {
            session.progress("Downloading linked images ...");
            window->downloadRemoteLinkedImages(nullptr);
            // Takes the place of the pump used by the other two commands, since downloads need to
            // be waited for.
            session.waitForDownloads();
            if (ZLCliStopSignal() != 0)
                return 1;
            // A download still running when the program stopped waiting, or one that failed,
            // left its link; what did arrive is attached and saved below.
            note(window->bridge()->firstImageLinkPaths(true));
        }
        // Reached with links left over as well, so that what was attached is kept.
        if (!SaveInPlace(session, *window))
            return 1;
        m_saved = true;
        session.out() << *window->fileURL() << '\n';
        // The path is already printed by now, so a script gets it whether or not links remain.
        if (left.empty())
            return 0;
        // Skipped when the window gave its own message after --files; the paths below are listed
        // in either case.
        if (!told)
            session.report("Some files could not be imported and remain as external links.");
        for (const std::string& path : left)
            session.listLine("  " + path);
        // The file is saved, yet the status is 1, so that a caller can tell a complete run from
        // one that left links.
        return 1;
    }

private:
    ZLCliOptions m_options;
    bool m_saved = false;
};

}

// The class is local to this file, so this function is how the rest of the program obtains the
// verb. Each call makes a new one with empty options, owned by the caller.
std::unique_ptr<ZLCliVerb> ZLCliMakeImportCsvVerb()
{
    return std::make_unique<ZLCliImportCsvVerb>();
}

// Hands out the second verb the same way, as its base type and owned by the caller.
std::unique_ptr<ZLCliVerb> ZLCliMakeAttachLinkedVerb()
{
    return std::make_unique<ZLCliAttachLinkedVerb>();
}
