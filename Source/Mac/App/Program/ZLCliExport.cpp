/*
 * Exports a timeline from the command line by driving the document window's own export commands.
 * Each verb parses its options, opens the timeline through the session, sets the file panel's
 * answer in advance, starts the export, pumps the session and then reads the window's
 * lastExportWritten. That result has three states: true for written, false for failed and no value
 * for refused. Reported turns them into a message and an exit status. A stop signal is looked for
 * before the export starts and again when it has not been written, and then gives status 1.
 */
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliVerb.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPanels.h"

namespace fs = std::filesystem;

namespace {

std::string Absolute(const std::string& path)
{
    // Normalising works on the text alone: from the folder /home/a, "x/../out.csv" becomes
    // "/home/a/out.csv" whether or not x exists. When the working folder cannot be found, the path
    // is used as given.
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

bool Exists(const std::string& path)
{
    std::error_code error;
    // The link itself is looked at, not its target, so a link that leads nowhere still counts as
    // something in the way.
    return fs::exists(fs::symlink_status(path, error));
}

// The outermost of the folders down to folder that are not there yet; empty when it is there.
fs::path OutermostMissing(const fs::path& folder)
{
    fs::path missing;
    // With only /a there, /a/b/c gives /a/b: c and b are missing in turn, and /a ends the walk.
    for (fs::path at = folder; !at.empty() && !Exists(at.string()); at = at.parent_path()) {
        missing = at;
        // A root is its own parent, so without this the walk would never end.
        if (at == at.parent_path())
            break;
    }
    return missing;
}

// The folders from folder up to outermost, each while it is empty (what the failed export
// made in them is already gone).
void RemoveEmptyFolders(const fs::path& folder, const fs::path& outermost)
{
    // Empty means that every folder was there before, so none is taken back.
    if (outermost.empty())
        return;
    std::error_code error;
    // Removing fails on a folder that still holds something, which ends the climb. For /a/b/c with
    // /a/b as outermost, c and b go and /a is not touched. The check against outermost matters
    // because a folder above it may be empty too, and it was there before the export.
    for (fs::path at = folder; fs::remove(at, error); at = at.parent_path()) {
        if (at == outermost)
            break;
    }
}

// The verb's end by what the export answered: the path printed when it was written whole, the
// system's reason when not, and the refusal when the panel's question kept what was there.
int Reported(ZLCliSession& session, std::optional<bool> written, const std::string& path, const std::string& refusal)
{
    // An export that a stop cut short left the file as it was; the stop is told as such.
    if (ZLCliStopSignal() != 0 && !written.value_or(false))
        return 1;
    if (!written)
        return session.fail(refusal);
    if (!*written)
        return session.fail("cannot write " + path + ": " + ZLCliWriteFailureReason(path));
    // The path goes out only for a whole export, so a script can take it as the name of a finished
    // result.
    session.out() << path << '\n';
    return 0;
}

// export-csv FILE --out OUT: the window's "Export as CSV" with the panel and its options
// answered from the command line.
class ZLCliExportCsvVerb : public ZLCliVerb {
public:
    std::string name() const override { return "export-csv"; }
    std::string synopsis() const override { return "export-csv FILE --out OUT [--date 0-3] [--12h] [--tab]"; }
    std::string summary() const override
    {
        return "write the timeline's events as CSV: dates as \"1 January 2024\" (0), \"2024-01-31\" (1),\n"
               "      \"31/01/2024\" (2) or \"01/31/2024\" (3), times in 24 hours unless --12h, cells\n"
               "      separated by commas unless --tab (the extension does not choose); print OUT";
    }
    std::string help() const override
    {
        return "Options:\n"
               "  --out OUT   the CSV file to write (required); an existing one is replaced only\n"
               "              with --yes, and kept as it was when the export fails\n"
               "  --date N    the form of the dates: 0 \"1 January 2024\" (the default),\n"
               "              1 \"2024-01-31\", 2 \"31/01/2024\", 3 \"01/31/2024\"\n"
               "  --12h       times in 12 hours (\"3:05 PM\") instead of 24\n"
               "  --tab       cells separated by tabs instead of commas\n\n"
               "The first row names the columns: \"EventID\", \"Title\", \"Start Date\", \"Duration\",\n"
               "\"End Date\", \"Parent\", \"Color\", \"Tags\", \"Links\", then one column per property\n"
               "and role of the timeline's template. A file that cannot be written is named with\n"
               "the system's reason and the exit status is 1.\n\n"
               "A cell of several values (tags, links, the entities of a role) joins them with\n"
               "\"|\": import-csv takes them apart again only with --split-bars.\n\n"
               "import-csv reads such a file back. Forms 0 and 1 come back to the same dates on\n"
               "every machine; the numbers of forms 2 and 3 are read in the order the file shows\n"
               "(a day over 12, or a start and duration that give its \"End Date\"), else in the\n"
               "order import-csv --day-first or --month-first gives, or the preferred date order\n"
               "chosen (import-csv --help). Two things the columns cannot carry:\n"
               "  a date's precision  every date is written with its time, so a date of a year,\n"
               "                      a month or a day comes back as a moment, to the second\n"
               "  a colour's value    only its name is written; a timeline that lacks a colour\n"
               "                      of that name gets one of its own choosing\n";
    }

    std::string task() const override { return "export " + m_options.file + " as CSV"; }

    std::string stoppedState() const override
    {
        // m_written turns true only after the export has run, so a stop that comes earlier is told
        // as "was not written".
        return m_options.value("--out") + (m_written ? " was written before it" : " was not written");
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        // The first list holds the options that stand alone, the second those followed by a value.
        if (!m_options.parse(arguments, {"--12h", "--tab"}, {"--out", "--date"}, problem))
            return false;
        // An absent option reads as empty text, so a missing "--out" and one with an empty value
        // are refused alike.
        if (m_options.value("--out").empty()) {
            problem = "no output given (--out OUT)";
            return false;
        }
        const std::string date = m_options.value("--date");
        if (!date.empty()) {
            // Looking at one character keeps out "03", "-1" and "2x", which a number parser might
            // accept. For "2" the difference to '0' then gives form 2.
            if (date.size() != 1 || date[0] < '0' || date[0] > '3') {
                problem = "the date form must be 0, 1, 2 or 3";
                return false;
            }
            m_dateForm = date[0] - '0';
        }
        return true;
    }

    int run(ZLCliSession& session) override
    {
        // The panel's answer, the messages and the printed path all use this absolute form.
        const std::string out = Absolute(m_options.value("--out"));
        std::shared_ptr<ZLMACDocument> window = session.openTimeline(m_options.file);
        // A timeline that did not open, a window without a bridge and a stop all end here, before
        // any output is touched.
        if (!window || !window->bridge() || ZLCliStopSignal() != 0)
            return 1;
        session.progress("Exporting " + m_options.file + " as CSV ...");
        // A reference to the window's own options, so they must be set before exportToCsv starts.
        // All three are set each time, and none is left to the window's default.
        ZLMACDocument::ExportCsvAccessory& accessory = window->exportCSVAccessory();
        accessory.commaCellOn = !m_options.has("--tab");
        accessory.dateFormatIndex = m_dateForm;
        // The first time form is the 12-hour one.
        accessory.timeFormatIndex = m_options.has("--12h") ? 0 : 1;
        // The answer must be in place before the export asks its panel for a path. Pumping
        // afterwards lets pending work run before the result is read.
        session.panels().answerSave(out);
        window->exportToCsv(nullptr);
        session.pump();
        // For stoppedState a refusal and a failure are both "not written". Reported gets the
        // three-way result, because it words the two differently.
        m_written = window->lastExportWritten().value_or(false);
        return Reported(session, window->lastExportWritten(), out, out + " exists; not replaced (use --yes to replace it)");
    }

private:
    ZLCliOptions m_options;
    // From 0 to 3, in the order that the help lists; 0 when no "--date" is given.
    int m_dateForm = 0;
    bool m_written = false;
};

// export-web FILE --out DIR: the window's "Export for the Web" into the folder.
class ZLCliExportWebVerb : public ZLCliVerb {
public:
    std::string name() const override { return "export-web"; }
    std::string synopsis() const override { return "export-web FILE --out DIR"; }
    std::string summary() const override
    {
        return "write a copy of the timeline that opens in a browser into DIR (made when\n"
               "      missing; a folder holding other files is used only with --yes); print DIR";
    }
    std::string help() const override
    {
        return "Options:\n"
               "  --out DIR   the folder to write into (required): \"zelltimeline.html\" opens the\n"
               "              timeline, \"zelltimeline_data.js\" holds it, beside the page's own files\n"
               "              and an \"attachments\" folder for the events' images and attachments.\n"
               "              An earlier export there is replaced; a folder holding other files is\n"
               "              used only with --yes. An export that fails leaves the folder as it\n"
               "              was.\n"
               "An SVG picture or attachment that a browser could take for more than a picture\n"
               "(one that could run script) is left out of the export and named; the exit\n"
               "status is then 1.\n";
    }

    std::string task() const override { return "export " + m_options.file + " for the web"; }

    std::string stoppedState() const override
    {
        // "Is as it was" rests on two steps in run: the whole-or-nothing export, and the removal
        // of folders made for an export that failed.
        return m_options.value("--out") + (m_written ? " holds the export written before it" : " is as it was");
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        if (!m_options.parse(arguments, {}, {"--out"}, problem))
            return false;
        if (m_options.value("--out").empty()) {
            problem = "no output folder given (--out DIR)";
            return false;
        }
        return true;
    }

    int run(ZLCliSession& session) override
    {
        const std::string folder = Absolute(m_options.value("--out"));
        std::shared_ptr<ZLMACDocument> window = session.openTimeline(m_options.file);
        if (!window || !window->bridge() || ZLCliStopSignal() != 0)
            return 1;
        std::error_code error;
        // Anything at the path that is not a folder is refused before the export starts. A link to
        // a folder passes, while a link that leads nowhere is refused here too.
        if (Exists(folder) && !fs::is_directory(folder, error))
            return session.fail(folder + " is not a folder");
        // The folder panel may make a new folder; an export that fails takes it back.
        const fs::path made = OutermostMissing(folder);
        // Must come after the missing folders are worked out, since once they are made nothing
        // would be missing and a failed export could not tell which to take back. The folder is
        // tested first because create_directories also answers false for one that already exists.
        if (!fs::is_directory(folder, error) && !fs::create_directories(folder, error))
            return session.fail("cannot make " + folder + ": " + error.message());
        session.progress("Exporting " + m_options.file + " for the web ...");
        session.panels().answerOpen({folder});
        // A failed export leaves an earlier one in the folder as it was.
        window->setWebExportWholeOrNothing(true);
        window->exportToWeb(nullptr);
        session.pump();
        const std::optional<bool> written = window->lastExportWritten();
        m_written = written.value_or(false);
        // The report belongs to the window, which the shared pointer keeps alive until run
        // returns.
        const ZLMACDocument::WebExportReport& report = window->lastWebExport();
        // Only a failure takes the new folders back. A refusal, which has no value, concerns a
        // folder that already held files, so none was made for it.
        if (written && !*written) {
            RemoveEmptyFolders(folder, made);
            // After a stop the status is 1 without a failure message, as in Reported.
            return ZLCliStopSignal() != 0 ? 1 : session.fail("cannot write into " + folder + ": " + report.problem);
        }
        const int status = Reported(session, written, folder,
                                    folder + " holds other files; nothing exported (use --yes to export into it)");
        // Reported has already printed the folder or the refusal by now; only a whole export goes
        // on to the list of files left out.
        if (status != 0 || report.leftOut.empty())
            return status;
        session.report("Some SVG files were left out of the export: "
                       "a browser could take them for more than a picture.");
        for (const std::string& name : report.leftOut)
            session.listLine("  " + name);
        // The export stays in place and its path has been printed, but the status is 1 so that a
        // script notices the files left out.
        return 1;
    }

private:
    ZLCliOptions m_options;
    bool m_written = false;
};

}

// Gives the caller a fresh verb that it owns. Parsing leaves its results in the verb, so each
// command needs its own.
std::unique_ptr<ZLCliVerb> ZLCliMakeExportCsvVerb()
{
    return std::make_unique<ZLCliExportCsvVerb>();
}

std::unique_ptr<ZLCliVerb> ZLCliMakeExportWebVerb()
{
    return std::make_unique<ZLCliExportWebVerb>();
}
