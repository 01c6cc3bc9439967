// The program fails as a program should: a file past its reader's bounds, memory that runs
// out and a full disk each end in a message on standard error and exit status 1, with the
// user's files as they were and nothing on standard output, which scripts read; and what
// reaches the terminal from a user's file is text, never a control sequence.
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "Library/FMZipArchive.h"
#include "Mac/App/Program/ZLCliProgramTest.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;
using ZellTest::ProgramSetting;

class ZLCliFailuresTest : public ZellTest::ZLCliEndToEndTest {
protected:
    // Takes a name relative to the test's folder and returns the full path. A file already there
    // is replaced, which the first test uses to swap its timeline.json. The stream makes no
    // folders, so the one in the name must exist.
    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = PathFor(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(ZLCliFailuresTest, ATimelineWithATextPastItsBoundIsNotOpened)
{
    // A package of a few kilobytes whose one title unpacks to 17 MiB.
    const std::string timeline = WriteTimeline(Place("bounds") + "/Plan.zellzip", {"Long"});
    const std::string unpacked = PathFor("unpacked");
    ASSERT_EQ(FMLibrary::ExtractZipFile(timeline, unpacked), FMLibrary::FMUnzipResult::Unpacked);
    std::string json = ReadText(unpacked + "/timeline.json");
    // The quotes take part in the match, so the 6 characters replaced are the whole JSON value.
    // The new title has 17 << 20 = 17825792 bytes, over the 16 MiB (16777216) named in the
    // message. If the title were not found, replace would throw on the npos position and the test
    // would fail.
    json.replace(json.find("\"Long\""), 6, "\"" + std::string(std::size_t(17) << 20, 'x') + "\"");
    Write("unpacked/timeline.json", json);
    ASSERT_TRUE(FMLibrary::WriteZipArchive({{unpacked + "/timeline.json", "timeline.json"}}, timeline));
    fs::remove_all(unpacked);
    // A run of one letter packs very small. A package under 1 MiB shows that the refusal comes
    // from the unpacked text and not from the size of the file.
    ASSERT_LT(fs::file_size(timeline), 1u << 20);
    const std::string before = ReadText(timeline);

    const ProgramRun run = Program({"open", timeline});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zelltimeline: The document could not be opened.\n"
                       "  The timeline holds a text of 17 MiB; one text may hold at most 16 MiB\n");
    EXPECT_EQ(ReadText(timeline), before);
}

TEST_F(ZLCliFailuresTest, AVerbThatRunsOutOfMemorySaysSoAndLeavesTheFilesAsTheyWere)
{
    const std::string place = Place("memory");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    const std::string csv = Write(place + "/rows.csv", "Name,When\nDawn,2021-05-01\n");
    const std::string mapping =
        Write(place + "/map.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])");
    const std::string before = ReadText(timeline);
    // Taken once the inputs are on disk. Comparing the text reveals a changed timeline, and
    // comparing the listing reveals a file left behind, such as out.csv or New.zellzip.
    const Names listing = FolderListing(place);
    struct Case {
        Names arguments;
        std::string task;
    };
    // Each task is the end of the expected message, so its quoting has to match the verb: open
    // puts the path in quotes, import-csv and export-csv leave it bare.
    const Case cases[] = {
        {{"open", timeline}, "open \"" + timeline + "\""},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"},
         "import " + csv + " into " + timeline},
        {{"export-csv", timeline, "--out", PathFor(place + "/out.csv")}, "export " + timeline + " as CSV"},
        {{"new", "--template", "Project", "--out", PathFor(place + "/New.zellzip")},
         "make a timeline from the template \"Project\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const ProgramRun run = Program(c.arguments, ProgramSetting{{"ZELLTIMELINE_TEST_FAULT=out-of-memory"}});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "zelltimeline: not enough memory to " + c.task + "\n");
        // Checked after each case because the cases share one timeline: damage done by one verb
        // would otherwise be blamed on a later one.
        EXPECT_EQ(ReadText(timeline), before);
        EXPECT_EQ(FolderListing(place), listing);
    }
}

TEST_F(ZLCliFailuresTest, AVerbStoppedByASignalSaysSoAndLeavesNothingHalfWritten)
{
    const std::string place = Place("stopped");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    const std::string older = WriteTimeline(place + "/Older.zell2", {"Survey"});
    const std::string csv = Write(place + "/rows.csv", "Name,When\nDawn,2021-05-01\n");
    const std::string mapping =
        Write(place + "/map.json", R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])");
    const std::string out = PathFor(place + "/out.csv");
    const std::string site = PathFor(place + "/site");
    const std::string made = PathFor(place + "/New.zellzip");
    const std::string before = ReadText(timeline);
    const std::string olderBefore = ReadText(older);
    const Names listing = FolderListing(place);
    // The signal comes as a user's Ctrl-C (SIGINT), a kill (SIGTERM), a closed terminal or a
    // dropped ssh session (SIGHUP) or Ctrl-\ (SIGQUIT) would: before the verb runs, or part-way
    // through the first file it writes once started or once its timeline is open
    // (ZELLTIMELINE_TEST_FAULT).
    struct Case {
        Names arguments;
        const char* fault;
        // The expected last line, without the program's name before it and the full stop after it;
        // statusOf also reads the signal's name from its start.
        std::string line;
    };
    // new and export-csv name a file that was not there before and say it "was not written";
    // import-csv and attach-linked for the timeline, and export-web for its folder, say it "is as
    // it was".
    const Case cases[] = {
        {{"open", older}, "SIGINT@run-started/write", "stopped by SIGINT: \"" + older + "\" is as before this run"},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"}, "SIGTERM@run-started",
         "stopped by SIGTERM: " + timeline + " is as it was"},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"}, "SIGINT@timeline-opened/write",
         "stopped by SIGINT: " + timeline + " is as it was"},
        {{"attach-linked", timeline}, "SIGTERM@timeline-opened/write", "stopped by SIGTERM: " + timeline + " is as it was"},
        {{"export-csv", timeline, "--out", out}, "SIGINT@timeline-opened/write",
         "stopped by SIGINT: " + out + " was not written"},
        {{"export-web", timeline, "--out", site}, "SIGTERM@timeline-opened/write",
         "stopped by SIGTERM: " + site + " is as it was"},
        {{"new", "--template", "Project", "--out", made}, "SIGINT@run-started/write",
         "stopped by SIGINT: " + made + " was not written"},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"}, "SIGHUP@run-started",
         "stopped by SIGHUP: " + timeline + " is as it was"},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"}, "SIGHUP@timeline-opened/write",
         "stopped by SIGHUP: " + timeline + " is as it was"},
        {{"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"}, "SIGQUIT@timeline-opened/write",
         "stopped by SIGQUIT: " + timeline + " is as it was"},
        {{"export-web", timeline, "--out", site}, "SIGHUP@timeline-opened/write",
         "stopped by SIGHUP: " + site + " is as it was"},
        {{"export-web", timeline, "--out", site}, "SIGQUIT@timeline-opened/write",
         "stopped by SIGQUIT: " + site + " is as it was"},
        {{"attach-linked", timeline}, "SIGQUIT@timeline-opened/write", "stopped by SIGQUIT: " + timeline + " is as it was"},
    };
    // The status a shell gives a program that the signal ended.
    const auto statusOf = [](const std::string& line) {
        // A shell reports 128 plus the signal's number: SIGINT is 2, so 130, and SIGTERM is 15, so
        // 143. The first pair spells out its type because the list takes its element type from it.
        for (const auto& [name, status] : {std::pair<const char*, int>{"SIGHUP", 129}, {"SIGINT", 130},
                                           {"SIGQUIT", 131}, {"SIGTERM", 143}}) {
            if (line.starts_with(std::string("stopped by ") + name + ":"))
                return status;
        }
        // No exit status is -1, so a line with an unlisted signal fails the comparison instead of
        // passing by chance.
        return -1;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front() + " " + c.fault);
        const ProgramRun run =
            Program(c.arguments, ProgramSetting{{std::string("ZELLTIMELINE_TEST_FAULT=") + c.fault}});
        EXPECT_EQ(run.status, statusOf(c.line)) << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(run.err.ends_with("zelltimeline: " + c.line + ".\n")) << run.err;
        EXPECT_EQ(ReadText(timeline), before);
        EXPECT_EQ(ReadText(older), olderBefore);
        EXPECT_EQ(FolderListing(place), listing);
        // The working copies of the timelines it opened go with their windows.
        std::error_code error;
        // The cache folder may not have been made yet when the signal comes early. is_empty then
        // returns false and sets error, and the right side of || is read after the call, so a
        // missing folder passes as well as an empty one.
        EXPECT_TRUE(fs::is_empty(PathFor("home/.cache/zelltimeline/OpenDocuments"), error) || error);
    }
}

TEST_F(ZLCliFailuresTest, TextFromTheUsersFilesReachesStandardErrorAsTextOnly)
{
    const std::string place = Place("text");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    // A start that sets the terminal's title and colour, a column name holding a zero byte,
    // and a name the import relates in roles of two types, an entity of each.
    const std::string csv = Write(place + "/rows.csv", std::string("Name,When,Where,Who\n"
                                                                   "Dawn,2021-05-01,Lab,\n"
                                                                   "Dusk,2021-05-02,,Lab\n"
                                                                   "Noon,someday\x1B]0;owned\x07\x1B[31m,,\n"));
    const std::string mapping = Write(place + "/map.json", R"([{"option": "Title", "header": "Name"},
                                                               {"option": "Start", "header": "When"},
                                                               {"option": "Place", "header": "Where"},
                                                               {"option": "Observer", "header": "Who"},
                                                               {"option": "Notes", "header": "Re\u0000marks"}])");
    const ProgramRun run = Program({"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"});
    // A start that cannot be read and a column that is missing are told of on standard error but
    // do not fail the import.
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, timeline + "\n");
    // The search takes a char, so '\0' is looked for like the other two bytes; given as a C string
    // it would be an empty text, which find reports at once.
    for (const char control : {'\x1B', '\x07', '\0'})
        EXPECT_EQ(run.err.find(control), std::string::npos) << int(control) << " in " << run.err;
    // The header counts as row 1, which makes Noon row 4. The doubled backslashes expect the four
    // visible characters \x1B where the file has one byte.
    EXPECT_NE(run.err.find("row 4: the start \"someday\\x1B]0;owned\\x07\\x1B[31m\" could not be read"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("the file has no column \"Re\\x00marks\""), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Could not add entity/relationship"), std::string::npos) << run.err;
}

TEST_F(ZLCliFailuresTest, AWebExportThatFailsTakesBackWhatItMade)
{
    const std::string place = Place("web");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    const Names listing = FolderListing(place);
    // Neither new nor site exists yet, so whatever the export makes of either level has to be gone
    // again after it fails.
    const std::string folder = PathFor(place + "/new/site");
    const ProgramSetting diskFull{{"ZELLTIMELINE_TEST_FAULT=disk-full"}};
    const ProgramRun run = Program({"export-web", timeline, "--out", folder}, diskFull);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("zelltimeline: cannot write into " + folder + ": "), std::string::npos) << run.err;
    EXPECT_EQ(FolderListing(place), listing);

    // Into an earlier export that a failure stops, only what the earlier one left stays.
    const std::string earlier = PathFor(place + "/earlier");
    ASSERT_EQ(Program({"export-web", timeline, "--out", earlier}).status, 0);
    // Gaps in the earlier export give the second run something to make anew; if it put back skins
    // or the page and left them there when stopped, the listing would differ.
    fs::remove_all(earlier + "/skins");
    fs::remove(earlier + "/zelltimeline.html");
    // Read after the removals, as the state to return to is the thinned folder and not the
    // complete export.
    const Names left = FolderListing(place + "/earlier");
    const ProgramRun again = Program({"export-web", timeline, "--out", earlier}, diskFull);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(FolderListing(place + "/earlier"), left);
}

}
