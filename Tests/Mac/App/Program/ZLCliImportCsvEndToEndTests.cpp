/*
 * Runs the program's import-csv verb over small CSV and mapping files and checks its exit status,
 * its two output streams and the timeline it leaves. The fixture lays out one folder holding a
 * timeline of a single event and a plain mapping; a test adds its own files there, starts the
 * import through one helper, and then reads the timeline back by its bytes, by its event titles,
 * by opening it as a document or by exporting it again. The path of the timeline is shared state:
 * the helper imports into whatever it names at that moment. Most messages are compared word for
 * word, so a change of wording in the program shows up here.
 */
#include "Mac/App/Program/ZLCliProgramTest.h"

#include <algorithm>
#include <sstream>

#include "Library/FMData.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLValue.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "View/ZLViewManager.h"

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;

// import-csv as a user runs it: what it says, its status and the timeline file afterwards.
class ZLCliImportCsvTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // The base fixture is set up first, then the folder "import" is made, which the write helper
    // relies on. Every test starts from a timeline that already holds "Survey", so that title
    // turns up in the expected lists beside the imported ones.
    void SetUp() override
    {
        ZellTest::ZLCliEndToEndTest::SetUp();
        timeline = WriteTimeline(Place("import") + "/Plan.zellzip", {"Survey"});
        Write("map.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])");
    }

    // Places a file in the test's "import" folder and returns its full path, the form in which the
    // program is given it and names it in messages. Binary mode and the string's own length keep
    // CRLF line ends, byte-order marks and zero bytes exactly as the test wrote them. An existing
    // file of that name is overwritten.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = PathFor("import/" + name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Takes the CSV as a full path but the mapping as a bare name in the "import" folder. The
    // flags replace the default rather than add to it, so a test that passes its own must repeat
    // "--header" if it wants the first row read as headers. The setting applies to this one run.
    ProgramRun Import(const std::string& csv, const std::string& mapping, Names flags = {"--header"},
                      const ZellTest::ProgramSetting& setting = {})
    {
        Names arguments = {"import-csv", timeline, "--csv", csv, "--mapping", PathFor("import/" + mapping)};
        arguments.insert(arguments.end(), flags.begin(), flags.end());
        return Program(arguments, setting);
    }

    // Full path of the timeline that imports go into. A test may point it at another file between
    // runs, as the date order test does for each of its cases.
    std::string timeline;
};

// Each case is wrong in a different way, yet all must end alike: status 1, nothing on standard
// output, a message that names the CSV and gives the reason, and an unchanged timeline.
TEST_F(ZLCliImportCsvTest, AnImportThatAddsNoEventFailsSaysWhyAndLeavesTheFileAsItWas)
{
    Write("number.json", R"([{"option": "Title", "header": 1}, {"option": "Start", "header": "When"}])");
    // Both entries claim the column "Name". The later one wins, so the column is read as "Parent"
    // and no column is left for the title.
    Write("parent.json", R"([{"option": "Title", "header": "Name"}, {"option": "Parent", "header": "Name"},
                             {"option": "Start", "header": "When"}])");
    // The second entry claims "When" with an option that is no text, and it comes before the valid
    // "Start" entry for the same column. The expected reason shows that the unusable entry still
    // holds the column, which leaves the import without a start.
    Write("option.json", R"([{"option": "Title", "header": "Name"}, {"option": true, "header": "When"},
                             {"option": "Start", "header": "When"}])");
    struct Case {
        const char* name;
        std::string csv;
        std::string mapping;
        Names flags;
        // Each text must occur somewhere in standard error; their order and whatever stands
        // between them are not checked.
        Names reasons;
    };
    const Case cases[] = {
        {"a header the mapping does not name", Write("typo.csv", "Nmae,When\nA,2021-05-01\n"), "map.json",
         {"--header"}, {"the file has no column \"Name\""}},
        {"a header that is a number", Write("rows.csv", "Name,When\nA,2021-05-01\n"), "number.json", {"--header"},
         {"the mapping's entry 1 has a \"header\" that is not a text", "the mapping names no column for \"Title\""}},
        {"a title column that is also the parent", PathFor("import/rows.csv"), "parent.json", {"--header"},
         {"the column \"Name\" is read as \"Parent\", not as \"Title\""}},
        {"an option that is not a text", PathFor("import/rows.csv"), "option.json", {"--header"},
         {"the mapping's entry 2 has an \"option\" that is not a text",
          "the column \"When\" is read as nothing (an entry names it without an option), not as \"Start\""}},
        {"no --header for a mapping of headers", PathFor("import/rows.csv"), "map.json", {},
         {"the file has no column \"Name\"", "without --header the columns are named \"Column A\", \"Column B\""}},
        {"a quote left open", Write("open.csv", "Name,When\nA,2021-05-01\n\"B,2021-05-02\n"), "map.json",
         {"--header"}, {"Missing closing quote of the field that begins on line 3"}},
        {"no start that reads", Write("someday.csv", "Name,When\nA,someday\n"), "map.json", {"--header"},
         {"row 2: the start \"someday\" could not be read: "
             "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""}},
        {"a file saved with semicolons", Write("semicolons.csv", "Name;When\nA;2021-05-01\n"), "map.json",
         {"--header"},
         {"the file's cells are separated by semicolons (\"Name;When\"), which the import does not read: it "
          "reads cells separated by commas, or by tabs when tabs are chosen (--tab)"}},
        {"a file saved with semicolons, read for tabs", PathFor("import/semicolons.csv"), "map.json",
         {"--header", "--tab"}, {"it reads cells separated by tabs, as chosen (--tab)"}},
        {"a row after blank lines, named as a spreadsheet numbers it",
         Write("blank.csv", "Name,When\n\n\r\nA,someday\n"), "map.json", {"--header"},
         {"row 4: the start \"someday\" could not be read: "
             "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\""}},
    };
    // One snapshot serves all cases, since none of them may change the file; a case that did would
    // also make the ones after it fail.
    const std::string before = ReadText(timeline);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Import(c.csv, c.mapping, c.flags);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("zelltimeline: no row of " + c.csv + " became an event"), std::string::npos) << run.err;
        for (const std::string& reason : c.reasons)
            EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(timeline), before);
    }
    // The folder holds just what the fixture and this test wrote, so the failed runs left no
    // temporary or backup beside the timeline.
    EXPECT_EQ(FolderListing("import"), (Names{"Plan.zellzip", "blank.csv", "map.json", "number.json", "open.csv",
                                              "option.json", "parent.json", "rows.csv", "semicolons.csv", "someday.csv",
                                              "typo.csv"}));
}

// The file is checked to its last byte before anything is imported: a zero byte, which the
// CSV reader would pass over, makes it no text, and the user learns what the bytes show.
TEST_F(ZLCliImportCsvTest, AFileWithAZeroByteIsRefusedSayingWhatItMayBe)
{
    // The text is built with an explicit length, because a string made from a bare literal would
    // end at its first zero byte.
    struct Case {
        const char* name;
        std::string text;
        std::string cause;
    };
    // The lengths must match the literals: 19 characters of two bytes make 38, and the second text
    // has 40 bytes. The digits of the year stand in separate literals because "\0" followed
    // directly by "2" would be read as the one octal escape "\02". Bytes are counted from 1 in the
    // message: the header line takes 10 and the first row 13, so the zero that follows is byte 24.
    const Case cases[] = {
        {"utf16.csv", std::string("N\0a\0m\0e\0,\0W\0h\0e\0n\0\n\0C\0a\0f\0\xE9\0,\0" "2\0" "0\0" "2\0" "1\0", 38),
         "It may be UTF-16 text: every other byte is zero."},
        {"zero.csv", std::string("Name,When\nA,2021-05-01\n\0Caf\xE9,2021-05-02\n", 40),
         "It holds a zero byte, at byte 24."},
    };
    const std::string before = ReadText(timeline);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Import(Write(c.name, c.text), "map.json");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Encoding Error"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.cause), std::string::npos) << run.err;
        // The first row of "zero.csv" is sound and could have been imported, so the absence of a
        // count shows that the refusal came before the rows were taken in.
        EXPECT_EQ(run.err.find("imported"), std::string::npos) << run.err;
        EXPECT_EQ(ReadText(timeline), before);
    }
}

// What was imported is told only once it is saved; a save that fails is all there is to say.
TEST_F(ZLCliImportCsvTest, AnImportThatCannotBeSavedSaysOnlyWhy)
{
    // The row is a good one; the same text imports as "1 of 1 row" in another test. The failure
    // can therefore only come from the fault set for the run.
    const std::string csv = Write("rows.csv", "Name,When\nDawn,2021-05-01\n");
    const std::string before = ReadText(timeline);
    const ProgramRun run = Import(csv, "map.json", {"--header"}, {{"ZELLTIMELINE_TEST_FAULT=disk-full"}});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("imported"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("zelltimeline: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(timeline), before);
}

// A Duration cell gives the length it writes and a yes/no cell what a tick column means, or
// the cell is named: "90" is no number of seconds, "maybe" no "No".
TEST_F(ZLCliImportCsvTest, DurationAndYesNoCellsGiveWhatTheySayOrAreNamed)
{
    // Two columns beyond title and start are mapped, so a cell that does not read costs the event
    // only that value and not the whole row.
    Write("cells.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"},
                            {"option": "Duration", "header": "Length"}, {"option": "Complete", "header": "Done"}])");
    // "1.5 hours" and "1:30" must come to the same length, and "x" and a check mark to the same
    // "Yes". Rows are numbered with the header as row 1, so "Wait", with its two unreadable cells,
    // is row 4.
    const std::string csv = Write("cells.csv", "Name,When,Length,Done\n"
                                               "Talk,2021-05-01 09:00,1.5 hours,x\n"
                                               "Walk,2021-05-02 09:00,1:30,\u2713\n"
                                               "Wait,2021-05-03 09:00,90,maybe\n");
    const ProgramRun run = Import(csv, "cells.json");
    EXPECT_EQ(run.status, 0) << run.err;
    // The whole text is compared: all three rows count as imported although two cells of the last
    // were left out, and each of those is named by its row, its property and its content.
    EXPECT_EQ(run.err, "zelltimeline: 3 of 3 rows imported; row 4, Duration: '90' gives no unit for \"90\" "
                       "(\"90 minutes\", \"90 seconds\"); row 4, Complete: 'maybe' is neither yes nor no\n");
    // Each event's length and "Complete" as the timeline shows them.
    ErrorReport error;
    // The saved file is opened anew, so the values checked are those that were written, not what
    // the run held in memory.
    ZellTest::RecordingDocument document(timeline, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    ZLRangeProperty* axis = document.GetViewManager()->GetRangeProperty();
    Names shown;
    for (const ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
        // A property without a value comes back as null, which is shown as "unset". That tells a
        // refused "maybe" apart from a value read as "No".
        const ZLValue* complete = event->FindValueByPropertyName("Complete");
        shown.push_back(event->GetTitle() + " " + axis->FormatSpan(event->GetRangeValue(axis->GetId())->GetSpan()) +
                        " " + (complete ? complete->GetDisplayText().GetString() : "unset"));
    }
    // The events come in order of their start. "Wait" has a length of 0 because its "90" was
    // refused; had it been taken as seconds or minutes, the length would show it.
    EXPECT_EQ(shown, (Names{"Survey 86400 seconds unset", "Talk 1 hour, 30 minutes Yes", "Walk 1 hour, 30 minutes Yes",
                            "Wait 0 seconds unset"}));
}

// Both helps tell how such cells are read, and how cells of several values come back.
TEST_F(ZLCliImportCsvTest, TheHelpsSayHowDurationsYesNoAndSeveralValuesAreRead)
{
    // Some of the expected texts contain the line break of the printed help, so wrapping a
    // paragraph differently fails here even when its words stay the same.
    const std::string import = Program({"import-csv", "--help"}).out;
    for (const char* text : {"\"1.5 hours\", \"2h30m\"", "\"1:30\" is an hour and a half", "\"\u2713\"", "\"checked\"",
                             "only unit is minutes (\"15m\", \"30 m\"); months are\n\"mo\", \"mon\" or \"month\"",
                             // How the order of day and month is chosen, and the preference set.
                             "  --day-first ", "  --month-first ", "The order is never guessed",
                             "\"PreferredDateOrder\" in $XDG_CONFIG_HOME/zelltimeline/defaults.json",
                             "2 for day first, 3 for month first"})
        EXPECT_NE(import.find(text), std::string::npos) << text;
    const std::string usage = Program({"--help"}).out;
    for (const char* text : {"[--day-first | --month-first]", "--day-first or\n      --month-first gives"})
        EXPECT_NE(usage.find(text), std::string::npos) << text;
    const std::string exportHelp = Program({"export-csv", "--help"}).out;
    for (const char* text : {"(tags, links, the entities of a role)", "only with --split-bars"})
        EXPECT_NE(exportHelp.find(text), std::string::npos) << text;
}

// A file whose numeric dates read both ways and show no order, imported on a machine of the C
// locale with no date order chosen: its rows are named, never imported at a guessed date. The
// order comes from --day-first or --month-first for the run, or from the chosen preference.
TEST_F(ZLCliImportCsvTest, AnOrderTheFileCannotShowIsAskedForNeverGuessed)
{
    // Neither "02/01/2024" nor "05/03/2024" has a number over 12, so no row gives the order away.
    // "2024-04-05" reads in one way only and must come in whatever is chosen.
    const std::string csv = Write("uk.csv", "Name,When\nTreaty,02/01/2024\nPact,05/03/2024\nLater,2024-04-05\n");
    struct Case {
        const char* name;
        Names flags;
        // Value stored as "PreferredDateOrder" before the run; 0 stands for no order chosen.
        int preference;
        int status;
        // What standard error holds, and the exported start of each event titled in the file.
        Names said;
        // The number of entries matters as well: two mean that the rows with ambiguous dates came
        // in, one that only "Later" did.
        Names starts;
    };
    const std::string untold = "the dates of the column \"When\" that read both ways are left out with their rows, "
                               "as no date of the file shows its order and no date order is chosen: give the order "
                               "with --day-first or --month-first, or choose the preferred date order";
    // Day first makes 02/01/2024 the 2nd of January and 05/03/2024 the 5th of March; month first
    // makes them the 1st of February and the 3rd of May. The third case sets flag and preference
    // against each other to show that the flag wins. Giving both flags is an error of usage, hence
    // status 2 rather than 1.
    const Case cases[] = {
        {"nothing tells the order", {"--header"}, 0, 0,
         {"zelltimeline: 1 of 3 rows imported; " + untold,
          "row 2: the start \"02/01/2024\" reads both day first and month first, and the file does not show which: "
          "give --day-first or --month-first; row 3: the start \"05/03/2024\" reads both"},
         {"\"Later\",\"2024-04-05 00:00:00\""}},
        {"--day-first", {"--header", "--day-first"}, 0, 0,
         {"zelltimeline: 3 of 3 rows imported; the dates of the column \"When\" that read both ways are read day "
          "first, as --day-first gives\n"},
         {"\"Treaty\",\"2024-01-02 00:00:00\"", "\"Pact\",\"2024-03-05 00:00:00\""}},
        {"--month-first over a day-first preference", {"--header", "--month-first"}, ZLDateFormatDelegate::DayMonthYear,
         0, {"zelltimeline: 3 of 3 rows imported"},
         {"\"Treaty\",\"2024-02-01 00:00:00\"", "\"Pact\",\"2024-05-03 00:00:00\""}},
        {"a day-first preference chosen", {"--header"}, ZLDateFormatDelegate::DayMonthYear, 0,
         {"are read day first, the preferred order"},
         {"\"Treaty\",\"2024-01-02 00:00:00\"", "\"Pact\",\"2024-03-05 00:00:00\""}},
        {"both", {"--header", "--day-first", "--month-first"}, 0, 2,
         {"zelltimeline: import-csv: --day-first and --month-first cannot both be given"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The preference is written for every case, 0 included, so that none inherits the order of
        // the case before it.
        JsonFileUserDefaults(PathFor("home/.config/zelltimeline/defaults.json"))
            .setObject_forKey(std::int64_t(c.preference), "PreferredDateOrder");
        // Each case gets an empty timeline under the same name. Without that, "Treaty" imported by
        // one case would still be there when a later one checks its export. Setting the member is
        // what directs the import to the copy.
        timeline = WriteTimeline("import/Copy.zellzip", {});
        const ProgramRun run = Import(csv, "map.json", c.flags);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const std::string& said : c.said)
            EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        // A refused command line imported nothing, so there are no dates to look up.
        if (c.status != 0)
            continue;
        const std::string out = PathFor("import/uk-out.csv");
        // The export goes to the same file in each case, and --yes lets it replace the one from
        // before. Date form 1 writes the year first, so the expected dates can be read in one way
        // only.
        ASSERT_EQ(Program({"--yes", "export-csv", timeline, "--out", out, "--date", "1"}).status, 0);
        const std::string exported = ReadText(out);
        for (const std::string& start : c.starts)
            EXPECT_NE(exported.find(start), std::string::npos) << start << "\n" << exported;
        // Checks the absence too: where only "Later" is expected, finding "Treaty" would mean that
        // its date had been guessed.
        EXPECT_EQ(exported.find("Treaty") != std::string::npos, c.starts.size() == 2) << exported;
    }
}

TEST_F(ZLCliImportCsvTest, SomeRowsImportedAreCountedAndWhatWasLeftOutIsNamed)
{
    // The mapping is partly wrong on purpose: the file has no column "Ende", and "Link" is no
    // option the import knows. Neither stops the import as long as title and start are found.
    Write("more.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"},
                           {"option": "End", "header": "Until"}, {"option": "Duration", "header": "Ende"},
                           {"option": "Link", "header": "Files"}])");
    // Saved by a spreadsheet as "CSV UTF-8": a byte-order mark, and dates as historians write them.
    const std::string csv = Write("history.csv", "\xEF\xBB\xBFName,When,Until,Files\r\n"
                                                 "Conquest,1068-09,,a.txt\r\n"
                                                 "Siege,circa 1367-04,ongoing,\r\n"
                                                 "Later,ongoing,,\r\n");
    // "Name" is found only if the byte-order mark before it is not taken as part of the first
    // header.
    const ProgramRun run = Import(csv, "more.json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, timeline + "\n");
    // What concerns the whole file comes first, then rows left out, then single cells, which is
    // why row 4 stands before row 3. The same word "ongoing" has two effects: as a start it costs
    // "Later" its row, as an end it only turns "Siege" into a moment.
    EXPECT_EQ(run.err, "zelltimeline: 2 of 3 rows imported; the file has no column \"Ende\"; the mapping option "
                       "\"Link\" is no field, property or role; row 4: the start \"ongoing\" could not be read: "
                           "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\"; "
                       "row 3, End: 'ongoing' is no date: the timeline keeps no open end, so the event is a "
                       "moment; write the day it ends\n");
    EXPECT_EQ(EventTitles(timeline), (Names{"Conquest", "Siege", "Survey"}));

    // A second import into the same timeline adds to it: the events of the first stay, and the
    // count covers only this file. The noun follows the total, so it is "1 row" here.
    const ProgramRun all = Import(Write("all.csv", "Name,When\nDawn,2021-05-01\n"), "map.json");
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.err, "zelltimeline: 1 of 1 row imported\n");
    EXPECT_EQ(EventTitles(timeline), (Names{"Conquest", "Dawn", "Siege", "Survey"}));
}

// A history file as history sites write its dates: years alone, approximate or between two
// years, with their era or a minus, days, and an end written as a range. Every row comes in at
// its years, and nothing is named.
TEST_F(ZLCliImportCsvTest, AHistoryFileImportsEveryRowAtItsYears)
{
    // The end column is empty in all rows but the last, which must not be reported as a fault of
    // those rows.
    Write("years.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"},
                            {"option": "End", "header": "Until"}])");
    const std::string csv = Write("years.csv", "Name,When,Until\n"
                                               "Conquest,43,\n"
                                               "Boudica,61,\n"
                                               "Vesuvius,c. 79,\n"
                                               "Londinium,Between 47 and 50,\n"
                                               "Caesar,55 BC,\n"
                                               "Caesar again,-55,\n"
                                               "Wedmore,c. 886,\n"
                                               "Alfred,26 oct 899,\n"
                                               "Revolt,13 jun 1381,Between 25 jun 1381 and 26 jun 1381\n");
    const ProgramRun run = Import(csv, "years.json");
    EXPECT_EQ(run.status, 0) << run.err;
    // The exact match rules out any remark after the count, such as one about an approximate date.
    EXPECT_EQ(run.err, "zelltimeline: 9 of 9 rows imported\n");
    const std::string out = PathFor("import/years-out.csv");
    ASSERT_EQ(Program({"export-csv", timeline, "--out", out, "--date", "1"}).status, 0);
    const std::string exported = ReadText(out);
    // An approximate year is taken as the year itself, and "Between 47 and 50" starts at its
    // earlier year. "55 BC" and "-55" must give the same start, so a minus sign counts as the era
    // and the year is not shifted by one.
    for (const char* row : {"\"Conquest\",\"0043-01-01 00:00:00\"", "\"Boudica\",\"0061-01-01 00:00:00\"",
                            "\"Vesuvius\",\"0079-01-01 00:00:00\"", "\"Londinium\",\"0047-01-01 00:00:00\"",
                            "\"Caesar\",\"0055-01-01 00:00:00 BC\"", "\"Caesar again\",\"0055-01-01 00:00:00 BC\"",
                            "\"Wedmore\",\"0886-01-01 00:00:00\"", "\"Alfred\",\"0899-10-26 00:00:00\"",
                            "\"Revolt\",\"1381-06-13 00:00:00\""})
        EXPECT_NE(exported.find(row), std::string::npos) << row << "\n" << exported;
    // An end given as a range reaches to its later day, and that day belongs to the event in full:
    // the 26th of June ends at midnight as the 27th begins.
    EXPECT_NE(exported.find("\"1381-06-27 00:00:00\""), std::string::npos) << exported;
}

// A parent whose range reaches beyond its child's keeps it through two events of its own: the
// summary counts the file's rows, not the events they made.
TEST_F(ZLCliImportCsvTest, TheSummaryCountsTheRowsNotTheEventsTheyMade)
{
    // "Whole" runs from the 1st to the 30th of May and its child "Part" only from the 10th to the
    // 12th. Two rows thus make four events, "Start of Whole" and "End of Whole" among them, which
    // with "Survey" gives five titles but a count of 2.
    Write("parents.json", R"([{"option": "Unique ID", "header": "Id"}, {"option": "Title", "header": "Name"},
                              {"option": "Start", "header": "From"}, {"option": "End", "header": "To"},
                              {"option": "Parent", "header": "Up"}])");
    const std::string csv = Write("parents.csv", "Id,Name,From,To,Up\n"
                                                 "p,Whole,2021-05-01,2021-05-30,\n"
                                                 "c,Part,2021-05-10,2021-05-12,p\n");
    const ProgramRun run = Import(csv, "parents.json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "zelltimeline: 2 of 2 rows imported\n");
    EXPECT_EQ(EventTitles(timeline), (Names{"End of Whole", "Part", "Start of Whole", "Survey", "Whole"}));
}

// The program's own export, at every date form, imported back under a day-first and under a
// month-first preference, gives every event its dates again: the dates of one column are read
// in the one order its days over 12 show.
TEST_F(ZLCliImportCsvTest, TheExportAtEveryDateFormComesBackUnderEitherDatePreference)
{
    Write("history.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"},
                              {"option": "End", "header": "Until"}])");
    // Both columns mix days over 12, such as the 23rd and 26th of August, with dates that could be
    // read either way, such as the 7th of February. Without the former nothing in an export with
    // numeric dates would show the order.
    const std::string history = Write("history.csv", "Name,When,Until\n"
                                                     "Coronation,1305-08-23,1305-08-26\n"
                                                     "Treaty,1992-02-07,1992-02-08\n"
                                                     "Landing,1969-07-20 20:17:00,1969-07-21\n"
                                                     "Founding,1066-12-10,1066-12-11\n"
                                                     "Survey,March 1850,April 1850\n");
    ASSERT_EQ(Import(history, "history.json").status, 0);
    Write("back.json", R"([{"option": "Title", "header": "Title"}, {"option": "Start", "header": "Start Date"},
                           {"option": "End", "header": "End Date"}])");
    // As a user maps the export: its start and duration, its "End Date" left out.
    Write("spans.json", R"([{"option": "Title", "header": "Title"}, {"option": "Start", "header": "Start Date"},
                            {"option": "Duration", "header": "Duration"}])");
    // Title, start and end of each exported row, sorted.
    const auto dates = [this](const std::string& file) {
        // Always exports in date form 1, whatever form is under test, so that results are compared
        // in one notation. The file is reused by each call, hence --yes.
        const std::string out = PathFor("import/dates.csv");
        const ProgramRun run = Program({"--yes", "export-csv", file, "--out", out, "--date", "1"});
        EXPECT_EQ(run.status, 0) << run.err;
        std::istringstream lines(ReadText(out));
        Names rows;
        std::string line;
        // Drops the header line.
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::vector<std::string> cells;
            // Splits at the three characters that part two quoted cells, and steps past them to
            // the next. In "7","Treaty" the separator is found at index 2 and the next cell begins
            // at 5. The first cell keeps its opening quote and the last its closing one, which
            // does not matter for the inner cells used. It holds only while no cell contains that
            // sequence or a line break.
            for (std::size_t at = 0, next = 0; next != std::string::npos; at = next + 3) {
                next = line.find("\",\"", at);
                cells.push_back(line.substr(at, next == std::string::npos ? next : next - at));
            }
            // Cells 1, 2 and 4 are title, start and end; at() throws if a row has fewer cells,
            // instead of reading past the end.
            rows.push_back(cells.at(1) + " " + cells.at(2) + " " + cells.at(4));
        }
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    // Taken from the original timeline before any round trip, as the measure for every copy.
    const Names expected = dates(timeline);
    // Five imported events and the fixture's own "Survey", which shares its title with one of
    // them. The check keeps a list that came out short or empty from serving as the measure.
    ASSERT_EQ(expected.size(), 6u);
    for (int form = 0; form < 4; ++form) {
        const std::string exported = PathFor("import/form" + std::to_string(form) + ".csv");
        ASSERT_EQ(Program({"export-csv", timeline, "--out", exported, "--date", std::to_string(form)}).status, 0);
        for (const int preference : {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear}) {
            for (const char* mapping : {"back.json", "spans.json"}) {
                SCOPED_TRACE("--date " + std::to_string(form) + ", preference " + std::to_string(preference) + ", " +
                             mapping);
                JsonFileUserDefaults(PathFor("home/.config/zelltimeline/defaults.json"))
                    .setObject_forKey(std::int64_t(preference), "PreferredDateOrder");
                // A new empty copy for each combination, so that it ends up with exactly the
                // exported events.
                const std::string copy = WriteTimeline("import/Copy.zellzip", {});
                // Calls the program directly because the import helper would write into the
                // original timeline, which the next date form still has to export unchanged.
                const ProgramRun run = Program({"import-csv", copy, "--csv", exported, "--mapping",
                                                PathFor(std::string("import/") + mapping), "--header"});
                EXPECT_EQ(run.status, 0) << run.err;
                // With "spans.json" the end was not imported but follows from start and duration,
                // and must still come out equal.
                EXPECT_EQ(dates(copy), expected);
            }
        }
    }
}

TEST_F(ZLCliImportCsvTest, ACsvFileThatCannotBeReadIsNamedWithTheSystemsReason)
{
    const std::string before = ReadText(timeline);
    struct Case {
        std::string csv;
        std::string reason;
    };
    // A folder is the less obvious case: Linux lets one be opened for reading and reports the
    // error only when it is read, so a check of the opening alone would miss it.
    const Case cases[] = {
        {PathFor("import/missing.csv"), "No such file or directory"},
        {PathFor("import"), "Is a directory"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Import(c.csv, "map.json");
        EXPECT_EQ(run.status, 1);
        // Nothing may stand beside this one line, neither a count of rows nor advice about the
        // mapping.
        EXPECT_EQ(run.err, "zelltimeline: cannot read " + c.csv + ": " + c.reason + "\n");
        EXPECT_EQ(ReadText(timeline), before);
    }
}

}
