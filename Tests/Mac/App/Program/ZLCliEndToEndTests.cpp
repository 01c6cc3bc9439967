/*
 * Runs the zelltimeline program with real arguments and judges it by its exit status, its two
 * output streams and the files it leaves. A test prepares timelines, tables or Scrivener projects
 * in the fixture's folder, runs Program, then reads the files back with helpers such as
 * EventTitles, FolderListing and LinkValue. A command that succeeds prints the path of its result
 * on standard output, while messages go to standard error. Status 1 means that the work failed or
 * was refused, and 2 that the command line or the mapping file cannot be used. Whatever is
 * compared with an earlier state must be read before the run.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Support/ScrivenerFixtures.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::Names;
using ZellTest::ProgramRun;
using ZellTest::ZLCliEndToEndTest;

TEST_F(ZLCliEndToEndTest, OpenUpgradesXmlAndVersion1FilesToAPackageBesideThem)
{
    // One upgrade: the file to open, the names already taken beside it, and the names that the new
    // package and the renamed original should get.
    struct Case {
        std::string name;
        Names existing;
        std::string package;
        std::string backup;
    };
    // Package and backup look for a free name independently. With "Plan.zellzip" and "Plan
    // 2.zellzip" taken the package becomes "Plan 3.zellzip" while the backup keeps its plain name;
    // with only "Plan Backup.zell2" taken it is the other way round. A backup keeps the extension
    // of its original.
    const Case cases[] = {
        {"Plan.zell2", {"Plan.zellzip", "Plan 2.zellzip"}, "Plan 3.zellzip", "Plan Backup.zell2"},
        {"Plan.zell2", {"Plan Backup.zell2"}, "Plan.zellzip", "Plan Backup 2.zell2"},
        {"Plan.zellxml", {}, "Plan.zellzip", "Plan Backup.zellxml"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " in case " + std::to_string(number + 1));
        // Each case gets a folder of its own, so that names taken in one do not shift the
        // numbering in the next. The trace above adds 1 because the number is raised only here.
        const std::string place = Place("case" + std::to_string(++number));
        for (const std::string& name : c.existing)
            std::ofstream(PathFor(place + "/" + name)) << "taken";
        const std::string opened = c.name.ends_with(".zellxml") ? WriteVersion1Timeline(place + "/" + c.name)
                                                                : WriteTimeline(place + "/" + c.name, {"Survey", "Build"});
        // Read before the run, because afterwards the original no longer exists under this name:
        // it has become the backup.
        const Names titles = EventTitles(opened);

        const ProgramRun run = Program({"open", opened});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string package = PathFor(place + "/" + c.package);
        EXPECT_EQ(run.out, package + "\n");
        // The listing must match exactly, so it also proves that the original's name is gone and
        // no working file is left. It is compared in order, hence the sort.
        Names expected = c.existing;
        expected.push_back(c.package);
        expected.push_back(c.backup);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListing(place), expected);
        EXPECT_EQ(EventTitles(package), titles);
        // No terminal, no progress lines.
        EXPECT_EQ(run.err.find("Opening"), std::string::npos);

        // The package opens as it is.
        const ProgramRun again = Program({"open", package});
        // A package needs no upgrade, so a second run prints the same path and adds neither a
        // backup nor a numbered copy.
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_EQ(again.out, package + "\n");
        EXPECT_EQ(FolderListing(place), expected);
    }
}

TEST_F(ZLCliEndToEndTest, PackagesOfEveryNameChangeNothing)
{
    const std::string package = WriteTimeline(Place("packages") + "/Plan.zellzip", {"Survey"});
    // Copies of the same bytes differ only in name, so a different outcome could come only from
    // the extension: upper case and ".vornex" must both be taken as packages.
    fs::copy_file(package, PathFor("packages/Shouting.ZELLZIP"));
    fs::copy_file(package, PathFor("packages/Older.vornex"));
    const Names before = FolderListing("packages");
    // The leading "--" is accepted before the command, and one run takes several files and prints
    // their paths in the order given.
    const ProgramRun run = Program({"--", "open", PathFor("packages/Plan.zellzip"), PathFor("packages/Shouting.ZELLZIP"),
                             PathFor("packages/Older.vornex")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, PathFor("packages/Plan.zellzip") + "\n" + PathFor("packages/Shouting.ZELLZIP") + "\n"
                           + PathFor("packages/Older.vornex") + "\n");
    EXPECT_EQ(FolderListing("packages"), before);
}

TEST_F(ZLCliEndToEndTest, AFileThatDoesNotOpenFailsWithTheCoresReason)
{
    const std::string good = WriteTimeline(Place("files") + "/Good.zellzip", {"Survey"});
    std::ofstream(PathFor("files/Damaged.zellzip")) << "not a package";
    const std::string newer = WriteTimeline("files/Newer.zell2", {"Survey"});
    std::string text = ReadText(newer);
    // The 15 is the length of FileVersion="2", which is swapped for a text of equal length. If the
    // writer stopped producing that text, find would return npos and replace would throw, so the
    // case cannot quietly test an ordinary file.
    text.replace(text.find("FileVersion=\"2\""), 15, "FileVersion=\"3\"");
    std::ofstream(newer) << text;

    struct Case {
        std::string name;
        std::string reason;
    };
    const Case cases[] = {
        {"Missing.zellzip", ""},
        {"Damaged.zellzip", ""},
        {"Newer.zell2", "This file was created with a newer version of Zell Timeline. Please update to the latest version."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The failing file comes first on purpose: the run has to go on to the good one and print
        // its path, and still end with status 1.
        const ProgramRun run = Program({"open", PathFor("files/" + c.name), good});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, good + "\n");
        // A file that is not there is named with the system's reason, not the unpacking's.
        const std::string expected = c.name == "Missing.zellzip"
                                         ? "zelltimeline: " + PathFor("files/" + c.name) + ": No such file or directory\n"
                                         : "zelltimeline: The document could not be opened.\n  ";
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        if (c.name == "Missing.zellzip")
            EXPECT_EQ(run.err.find("decompress"), std::string::npos) << run.err;
    }
    // "Newer.zell2" has an extension that is normally upgraded, so the unchanged listing shows
    // that the version is refused before any backup or package is made.
    EXPECT_EQ(FolderListing("files"), (Names{"Damaged.zellzip", "Good.zellzip", "Newer.zell2"}));
}

TEST_F(ZLCliEndToEndTest, AnUpgradeThatCannotBeSavedFailsAndLeavesTheOriginal)
{
    const std::string opened = WriteTimeline(Place("upgrade") + "/Plan.zell2", {"Survey"});
    // Another instance seems to run, so the launch leaves the cache as it is, and the working
    // folders cannot be made there.
    const std::string cache = PathFor("home/.cache/zelltimeline");
    fs::create_directories(cache);
    // A plain file where a folder of this name is needed makes every attempt to create something
    // beneath it fail.
    std::ofstream(cache + "/OpenDocuments") << "in the way";
    const int lock = ::open((cache + "/InstanceLock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(lock, 0);
    // The lock goes when its descriptor is closed, so it is kept open until the program has ended.
    // Closed earlier, it would no longer stand for a running instance, and the launch could clear
    // the obstacle away.
    ASSERT_EQ(::flock(lock, LOCK_SH), 0);

    const ProgramRun run = Program({"open", opened});
    ::close(lock);
    EXPECT_EQ(run.status, 1);
    // The message names the package that was to be made, not the file that was opened.
    EXPECT_NE(run.err.find("could not be saved as \u201CPlan.zellzip\u201D."), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("has been upgraded"), std::string::npos) << run.err;
    // The original is neither renamed to a backup nor joined by a half-made package, so it can be
    // opened again as before.
    EXPECT_EQ(FolderListing("upgrade"), Names{"Plan.zell2"});
    EXPECT_EQ(EventTitles(opened), Names{"Survey"});
}

TEST_F(ZLCliEndToEndTest, TheCommandLineIsCheckedBeforeAnythingHappens)
{
    // The two texts are beginnings and not whole outputs, which leaves room for the version number
    // and the rest of the help.
    struct Case {
        Names arguments;
        int status;
        std::string out;
        std::string err;
    };
    // An option that is not known is reported with the command's name when it follows the command,
    // and without it when it comes before. "--help" wins even after a file name: "x" is never
    // opened and the status is 0.
    const Case cases[] = {
        {{}, 2, "", "zelltimeline: no command given\nTry 'zelltimeline --help' for more information.\n"},
        {{"frobnicate", "x"}, 2, "", "zelltimeline: unknown command 'frobnicate'\n"},
        {{"open"}, 2, "", "zelltimeline: open: no file given\n"},
        {{"open", "--bogus", "x.zellzip"}, 2, "", "zelltimeline: open: unrecognised option '--bogus'\n"},
        {{"--bogus", "open", "x.zellzip"}, 2, "", "zelltimeline: unrecognised option '--bogus'\n"},
        {{"--version"}, 0, "zelltimeline (Zell Timeline) ", ""},
        {{"--help"}, 0, "Usage: zelltimeline [--yes] COMMAND [ARGUMENT]...\n", ""},
        {{"open", "x", "--help"}, 0, "Usage: zelltimeline [--yes] open FILE...\n", ""},
    };
    for (const Case& c : cases) {
        // front() on an empty list is undefined, so the case without arguments needs a label of
        // its own.
        SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : c.arguments.front());
        const ProgramRun run = Program(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.starts_with(c.out)) << run.out;
        EXPECT_TRUE(run.err.starts_with(c.err)) << run.err;
    }
    // Nothing was set up: no settings, no folders.
    EXPECT_FALSE(fs::exists(PathFor("home/.config")));
    EXPECT_FALSE(fs::exists(PathFor("home/.cache")));
}

TEST_F(ZLCliEndToEndTest, EachCommandHasItsOwnHelp)
{
    for (const char* verb : {"open", "export-csv", "export-web", "import-csv", "attach-linked", "sync-scrivener", "new",
                             "example"}) {
        SCOPED_TRACE(verb);
        const ProgramRun run = Program({verb, "--help"});
        EXPECT_EQ(run.status, 0);
        // The space after the verb makes the match exact: help for a longer word that begins with
        // "new" would not pass for "new".
        EXPECT_TRUE(run.out.starts_with(std::string("Usage: zelltimeline [--yes] ") + verb + " ")) << run.out;
        // This word marks the general help, which must not be printed along with a command's own.
        EXPECT_EQ(run.out.find("Commands"), std::string::npos) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
    // The mapping file is documented whole: every option the import knows, by its exact text.
    const std::string import = Program({"import-csv", "--help"}).out;
    for (const char* text : {"\"Unique ID\"", "\"Title\"", "\"Start\"", "\"Duration\"", "\"End\"", "\"Parent\"",
                             "\"Color\"", "\"Tags\"", "\"Links\"", "\"Column A\"", "--header", "\"option\"", "\"header\"",
                             "\"Project\": properties \"Notes\"",
                             // How the dates read: a minus, time zones, ranges and the export's forms.
                             "\"-55\" is 55 BC", "year 0 is 1 BC", "keeps no time", "\"Between 47 and 50\"",
                             "forms 0 and 1 on every machine", "preferred date order"})
        EXPECT_NE(import.find(text), std::string::npos) << text;
    // The help for "new" names the shipped template, so adding or renaming one touches this text
    // as well as the messages checked further down.
    EXPECT_NE(Program({"new", "--help"}).out.find("\"Project\""), std::string::npos);
    // What an export cannot carry back through an import.
    const std::string exportHelp = Program({"export-csv", "--help"}).out;
    for (const char* text : {"a date's precision", "to the second", "a colour's value", "only its name",
                             "Forms 0 and 1 come back to the same dates", "preferred date order"})
        EXPECT_NE(exportHelp.find(text), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(PathFor("home/.config")));
}

// ---- Export and import verbs ----

TEST_F(ZLCliEndToEndTest, ExportCsvWritesTheHeaderWithTheChosenDelimiterAndReplacesOnlyWithYes)
{
    const std::string timeline = WriteTimeline(Place("csv") + "/Plan.zellzip", {"Survey", "Build"});
    const std::string out = PathFor("csv/events.tsv");
    // The delimiter comes from the option and not from the file name: without "--tab" even
    // "events.tsv" is written with commas.
    const ProgramRun run = Program({"export-csv", timeline, "--out", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\n");
    const std::string text = ReadText(out);
    EXPECT_TRUE(text.starts_with("\"EventID\",\"Title\",\"Start Date\",\"Duration\",\"End Date\",\"Parent\",\"Color\","
                                 "\"Tags\",\"Links\""))
        << text;
    EXPECT_NE(text.find("Survey"), std::string::npos);

    // The file is there: replaced only when the user says so.
    const ProgramRun refused = Program({"export-csv", timeline, "--out", out, "--tab"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadText(out), text);
    // The tabs in the header show that the file was really written anew, not just that the run
    // reported success.
    const ProgramRun replaced = Program({"--yes", "export-csv", timeline, "--out", out, "--tab", "--date", "1"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_TRUE(ReadText(out).starts_with("\"EventID\"\t\"Title\"\t"));

    // Success is the file written whole: a file or folder that refuses the export fails
    // with the system's reason and keeps what was there.
    const std::string kept = ReadText(out);
    // Mode bits do not stop root from writing, so this case needs an ordinary user.
    fs::permissions(out, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct Failure {
        std::string path;
        std::string reason;
    };
    for (const Failure& failure : {Failure{out, "Permission denied"},
                                   Failure{PathFor("csv/missing/events.csv"), "No such file or directory"}}) {
        SCOPED_TRACE(failure.path);
        // "--yes" is given so that only the system can refuse the write. Without it the first path
        // would fail earlier, at the question about replacing the file, and its reason would be a
        // different one.
        const ProgramRun failed = Program({"--yes", "export-csv", timeline, "--out", failure.path});
        EXPECT_EQ(failed.status, 1);
        EXPECT_TRUE(failed.out.empty()) << failed.out;
        EXPECT_NE(failed.err.find("zelltimeline: cannot write " + failure.path + ": " + failure.reason + "\n"),
                  std::string::npos)
            << failed.err;
    }
    EXPECT_EQ(ReadText(out), kept);
    // The missing parent folder is reported and not created on the user's behalf.
    EXPECT_FALSE(fs::exists(PathFor("csv/missing")));

    // A date form that does not exist and a missing "--out" are both usage errors, hence 2 where a
    // failed write gives 1.
    const ProgramRun bad = Program({"export-csv", timeline, "--out", out, "--date", "4"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(Program({"export-csv", timeline}).status, 2);
}

TEST_F(ZLCliEndToEndTest, ImportCsvChecksTheMappingAndTheEncodingThenSavesInPlace)
{
    const std::string place = Place("import");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    const std::string before = ReadText(timeline);
    std::ofstream(PathFor(place + "/rows.csv"), std::ios::binary) << "Name,When\nCaf\xc3\xa9 opening,2021-05-01\n";
    // A lone E9 byte is "é" in Latin-1 but not valid UTF-8, where it would have to be followed by
    // two continuation bytes; here a comma follows. The other table holds the same letter as the
    // UTF-8 pair C3 A9.
    std::ofstream(PathFor(place + "/latin1.csv"), std::ios::binary) << "Name,When\nCaf\xe9,2021-05-01\n";
    // The mapping names columns by their heading, so the runs that use it pass "--header" to have
    // the first row read as headings and not as an event.
    std::ofstream(PathFor(place + "/map.json")) << R"([{"option": "Title", "header": "Name"},
                                                       {"option": "Start", "header": "When"}])";
    std::ofstream(PathFor(place + "/notitle.json")) << R"([{"option": "Start", "header": "When"}])";
    std::ofstream(PathFor(place + "/broken.json")) << "[{";

    // A mapping without a title, one that is cut off and one that is not there all end with 2,
    // before the timeline is changed.
    for (const char* mapping : {"notitle.json", "broken.json", "missing.json"}) {
        SCOPED_TRACE(mapping);
        const ProgramRun run = Program({"import-csv", timeline, "--csv", PathFor(place + "/rows.csv"), "--mapping",
                                        PathFor(place + "/" + mapping)});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(ReadText(timeline), before);
    }

    // The mapping is the good one here, so only the encoding is left to fail the run. Bad data
    // gives 1, unlike the bad mappings above.
    const ProgramRun latin = Program({"import-csv", timeline, "--csv", PathFor(place + "/latin1.csv"), "--mapping",
                                      PathFor(place + "/map.json"), "--header"});
    EXPECT_EQ(latin.status, 1);
    EXPECT_NE(latin.err.find("Encoding Error"), std::string::npos) << latin.err;
    EXPECT_EQ(ReadText(timeline), before);

    const ProgramRun run = Program({"import-csv", timeline, "--csv", PathFor(place + "/rows.csv"), "--mapping",
                                    PathFor(place + "/map.json"), "--header"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, timeline + "\n");
    EXPECT_EQ(EventTitles(timeline), (Names{"Caf\xc3\xa9 opening", "Survey"}));
    // Five runs but one backup: the four that failed never got as far as saving, and only the
    // import that replaced the timeline kept a copy of the earlier file.
    const Names backups = FolderListing("home/.local/share/zelltimeline/Backup");
    ASSERT_EQ(backups.size(), 1u);
    // Only the two ends of the name are checked; what stands between them is left open.
    EXPECT_TRUE(backups.front().starts_with("Plan ")) << backups.front();
    EXPECT_TRUE(backups.front().ends_with("_AutoBackup1.zellzip")) << backups.front();
}

TEST_F(ZLCliEndToEndTest, ExportWebWritesThePageAndItsDataIntoTheFolder)
{
    const std::string timeline = WriteTimeline(Place("web") + "/Plan.zellzip", {"Survey"});
    // This folder does not exist yet, so the export has to make it, along with its subfolders.
    const std::string folder = PathFor("web/site");
    const ProgramRun run = Program({"export-web", timeline, "--out", folder});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, folder + "\n");
    for (const char* file : {"zelltimeline.html", "js/zelltimeline_bundle.js", "css/zelltimeline.css"})
        EXPECT_TRUE(fs::is_regular_file(folder + "/" + file)) << file;
    // The data is written as a script that defines a function, so the beginning is checked as code
    // and not as plain data.
    EXPECT_TRUE(ReadText(folder + "/zelltimeline_data.js").starts_with("function loadTimelineData() {"));
    // The timeline has no attachments, and no empty folder is made for them.
    EXPECT_FALSE(fs::exists(folder + "/attachments"));

    // A folder of other things is left alone unless the user agrees.
    std::ofstream(PathFor("web/other.txt")) << "mine";
    const ProgramRun refused = Program({"export-web", timeline, "--out", PathFor("web")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("holds other files"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(PathFor("web/zelltimeline.html")));

    // An export whose data file cannot be written is a failure, with the reason.
    const std::string blocked = PathFor("web/blocked");
    // A folder with the data file's name cannot be opened for writing, which gives a failure that
    // does not depend on permissions. As its name is one that the export itself uses, the run is
    // not stopped for holding other files and reaches the write without "--yes".
    fs::create_directories(blocked + "/zelltimeline_data.js");
    const ProgramRun failed = Program({"export-web", timeline, "--out", blocked});
    EXPECT_EQ(failed.status, 1);
    EXPECT_TRUE(failed.out.empty()) << failed.out;
    EXPECT_NE(failed.err.find("zelltimeline: cannot write into " + blocked + ": Is a directory\n"), std::string::npos)
        << failed.err;
}

TEST_F(ZLCliEndToEndTest, AttachLinkedTurnsLinksToLocalFilesIntoAttachmentsAndSaves)
{
    const std::string place = Place("linked");
    std::ofstream(PathFor(place + "/notes.txt")) << "notes";
    auto document = NewDocument();
    ZLEvent* event = ZellTest::AddEvent(*document, "Survey", 86400);
    // The link points to a file that really exists on this machine; its content is what the
    // command is to take into the timeline.
    document->AddExternalLink(event->GetId().ToString(), PathFor(place + "/notes.txt"), "Notes");
    const std::string timeline = PathFor(place + "/Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;

    const ProgramRun run = Program({"attach-linked", timeline, "--files"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, timeline + "\n");
    // The saved file is opened afresh, because the document built above still holds the link in
    // memory and would say nothing about what the run wrote.
    ZellTest::RecordingDocument saved(timeline, false, error);
    ASSERT_TRUE(saved.GetTimeline());
    const std::vector<ZLEvent*> events = saved.GetTimeline()->GetEventsSortedByStart();
    ASSERT_EQ(events.size(), 1u);
    // The link is turned into the attachment and not copied: one has appeared and the other is
    // gone.
    EXPECT_EQ(events[0]->GetAttachments().size(), 1u);
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
}

}

namespace {

// Finds a shipped resource from the test data folder, two levels up: with ZELL_TEST_DATA set to
// /src/Tests/Data the result is /src/Resources/ and the name. The ".." parts are removed by text
// alone, without looking at the disk. If the variable is not set the path is relative to the
// working folder, so callers should check that what they read is not empty.
std::string ShippedResource(const std::string& name)
{
    const char* data = std::getenv("ZELL_TEST_DATA");
    return (fs::path(data ? data : "") / "../../Resources" / name).lexically_normal().string();
}

}

TEST_F(ZLCliEndToEndTest, NewMakesATimelineFromAShippedTemplateAndReplacesOnlyWithYes)
{
    const std::string out = PathFor(Place("new") + "/Plan.zellzip");
    const ProgramRun run = Program({"new", "--template", "Project", "--out", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\n");
    // Opening prints the same path again, which shows that the template became a current package
    // and not a file still in need of an upgrade.
    const ProgramRun reopened = Program({"open", out});
    EXPECT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_EQ(reopened.out, out + "\n");

    // An existing file stays unless the user said yes.
    std::ofstream(out, std::ios::trunc) << "mine";
    // Both options are also accepted in the form with an equals sign. This run is refused because
    // the file exists, so the form has to be understood for the status to be 1 and not 2.
    const ProgramRun refused = Program({"new", "--template=Project", "--out=" + out});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(ReadText(out), "mine");
    // A name without the extension is asked about as the file it would become.
    const ProgramRun bare = Program({"new", "--template", "Project", "--out", PathFor("new/Plan")});
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find("\u201CPlan.zellzip\u201D already exists"), std::string::npos) << bare.err;
    EXPECT_EQ(ReadText(out), "mine");
    const ProgramRun replaced = Program({"--yes", "new", "--template", "Project", "--out", out});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(Program({"open", out}).status, 0);

    // An unknown name is told with the names there are.
    const ProgramRun unknown = Program({"new", "--template", "Nope", "--out", PathFor("new/Nope.zellzip")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.err, "zelltimeline: no template is named \"Nope\"; the templates are \"Project\"\n");
    EXPECT_FALSE(fs::exists(PathFor("new/Nope.zellzip")));
    // "--custom" searches the user's own templates, of which the test's home has none, so the
    // message says so where the other gives a list.
    const ProgramRun custom = Program({"new", "--custom", "--template", "Nope", "--out", PathFor("new/Nope.zellzip")});
    EXPECT_EQ(custom.status, 1);
    EXPECT_EQ(custom.err, "zelltimeline: no custom template is named \"Nope\"; there is none\n");
    EXPECT_FALSE(fs::exists(PathFor("new/Nope.zellzip")));

    // No output, no template, and one argument too many. The output of the last one exists, yet
    // the status is 2 and not 1: the command line is judged before the question about replacing
    // comes up.
    for (const Names& bad : {Names{"new", "--template", "Project"}, Names{"new", "--out", out},
                             Names{"new", "--template", "Project", "--out", out, "extra"}}) {
        EXPECT_EQ(Program(bad).status, 2);
    }
}

TEST_F(ZLCliEndToEndTest, ExampleCopiesAShippedExampleAndLeavesItAsItWas)
{
    const std::string shipped = ShippedResource("Examples/Lighthouse Restoration.zell2");
    const std::string before = ReadText(shipped);
    // Without this check a resource that was not found would read as empty both times, and the
    // comparison after the run would prove nothing.
    ASSERT_FALSE(before.empty());
    const std::string out = PathFor(Place("example") + "/Lighthouse.zellzip");
    const ProgramRun run = Program({"example", "Lighthouse Restoration.zell2", "--out", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, out + "\n");
    EXPECT_EQ(ReadText(shipped), before);
    EXPECT_EQ(EventTitles(out), EventTitles(shipped));
    // Opening a ".zell2" file upgrades it in place and leaves a backup beside it. Here the
    // upgraded copy goes to the chosen path instead, with no backup next to it.
    EXPECT_EQ(FolderListing("example"), Names{"Lighthouse.zellzip"});

    const ProgramRun missing = Program({"example", "Missing.zell2", "--out", PathFor("example/Missing.zellzip")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "zelltimeline: no example is named \"Missing.zell2\"; the examples are \"Lighthouse Restoration.zell2\"\n");
    EXPECT_FALSE(fs::exists(PathFor("example/Missing.zellzip")));
}

namespace {

// Identifiers of the "Novel" fixture project and of two of its binder items, titled "Chapter One"
// and "Scene". They must match the fixture's own, or the links made below would point at nothing
// in the project.
const char* const kNovelId = "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6";
const char* const kChapterOne = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
const char* const kScene = "8A3E4C6D-2F51-4C7D-9E9F-3A4B5C6D7E8F";

// Adds a timeline that is already linked to the project, so that a sync has earlier values to
// compare with.
class ZLCliSyncScrivenerTest : public ZLCliEndToEndTest {
protected:
    // A timeline whose "Opening scene" was synced with "Chapter One" when both were called
    // so and renamed since, and whose "Scene B" is linked to "Scene" with both sides changed.
    std::string WriteLinkedTimeline(const std::string& name, const std::string& openingTitle = "Opening scene")
    {
        auto document = NewDocument();
        ZLEvent* opening = ZellTest::AddEvent(*document, openingTitle, 86400);
        ZLEvent* scene = ZellTest::AddEvent(*document, "Scene B", 2 * 86400);
        ZLSyncData* data = document->GetTimeline()->GetSyncData(kNovelId, true);
        // Titles are the only field paired here, so each linked item can give at most one change
        // or one conflict.
        data->SetSettings(ZLSyncSettings::Create({{"Title", "title"}}, "", false));
        data->AddLink(kChapterOne, opening->GetId());
        // The stored value is what both sides held at the last sync, and it decides the direction.
        // For the first link the project still says "Chapter One" and only the event differs, so
        // the event's title goes to the project. For the second the stored value is "Scene A", the
        // event says "Scene B" and the project "Scene": both have moved, which is a conflict.
        // AddLink has to come first, since the link found is used without a check.
        data->FindLinkByItemId(kChapterOne)->SetSyncValue("Title", "Chapter One");
        data->AddLink(kScene, scene->GetId());
        data->FindLinkByItemId(kScene)->SetSyncValue("Title", "Scene A");
        const std::string path = PathFor(name);
        ErrorReport error;
        // ASSERT_EQ returns without a value and so cannot be used in a function that returns a
        // string. A failed write is recorded here, and the test goes on.
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }

    static std::string LinkValue(const std::string& timeline, const char* itemId)
    {
        // The qualified name is needed: this two-argument function hides the inherited one, so a
        // plain call would not find the version that takes the project's identifier.
        return ZLCliEndToEndTest::LinkValue(timeline, kNovelId, itemId);
    }
};

TEST_F(ZLCliSyncScrivenerTest, SyncWritesTheRenamedEventIntoTheProjectSavesTheTimelineAndNamesConflicts)
{
    const std::string timeline = WriteLinkedTimeline("Linked.zellzip");
    // The sync writes into the project, so each test works on its own copy and the fixture stays
    // the same for the others.
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "SyncProject");
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, package + "\n");
    EXPECT_NE(run.err.find("Conflict: Scene\n"), std::string::npos) << run.err;
    // What it did: the rename went to the project, the conflict nowhere.
    EXPECT_NE(run.err.find("zelltimeline: 6 binder items, 2 linked to events; 0 values written to the timeline, "
                           "1 to the project\n"),
              std::string::npos)
        << run.err;
    // After a successful write the stored value moves on to the new title, so the next run sees no
    // change. The conflict keeps its old value and will be reported again.
    EXPECT_EQ(LinkValue(timeline, kChapterOne), "Opening scene");
    EXPECT_EQ(LinkValue(timeline, kScene), "Scene A") << "a conflict is left as it was";
    // The program's own lock must be gone after the run, or the next run would take the project
    // for open elsewhere.
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
}

TEST_F(ZLCliSyncScrivenerTest, TheRenamedEventsTitleReachesTheProjectFile)
{
    const std::string timeline = WriteLinkedTimeline("Linked.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "WrittenBack");
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string project = ReadText(package + "/Novel.scrivx");
    EXPECT_NE(project.find("<Title>Opening scene</Title>"), std::string::npos);
    EXPECT_EQ(project.find("<Title>Chapter One</Title>"), std::string::npos);
    EXPECT_NE(project.find("<Title>Scene</Title>"), std::string::npos) << "the conflict stays as it was";
}

// A pager the user quit, or a "| head" that has its lines, takes the reader of the run's output
// away: the conflict is told before the save, into a pipe no one reads. The run still ends as it
// would have, both files saved and the project's lock gone, instead of the write ending it
// part-way with the lock left for the next run to refuse.
TEST_F(ZLCliSyncScrivenerTest, ARunWhoseOutputsReaderIsGoneEndsAsItWouldHave)
{
    const std::string timeline = WriteLinkedTimeline(Place("ReaderGone") + "/Linked.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "ReaderGone");
    // The last setting takes the reader of the output away. Nothing of what the run said can be
    // read back, so the checks that follow look at the status and the files.
    const ProgramRun run = Program({"sync-scrivener", timeline, package}, ZellTest::ProgramSetting{{}, 0, 0, true});
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
    EXPECT_EQ(FolderListing("ReaderGone"), Names{"Linked.zellzip"}) << "nothing is left beside the timeline";
    EXPECT_EQ(LinkValue(timeline, kChapterOne), "Opening scene");
    EXPECT_NE(ReadText(package + "/Novel.scrivx").find("<Title>Opening scene</Title>"), std::string::npos);

    // This run has a reader again. It would be refused if the lock had stayed, and its two zeros
    // show that both the title and the link's stored value were saved the first time. The conflict
    // is still there but counts as no written value.
    const ProgramRun next = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_NE(next.err.find("0 values written to the timeline, 0 to the project\n"), std::string::npos) << next.err;
}

TEST_F(ZLCliSyncScrivenerTest, AProjectThatCannotBeWrittenLeavesTheTimelineFileAsItWas)
{
    const std::string timeline = WriteLinkedTimeline("Linked.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "ReadOnlyProject");
    // The project opens and syncs, but its file refuses the write-back.
    fs::permissions(package + "/Novel.scrivx", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto projectBefore = ZellTest::FolderSnapshot(package);
    const std::string timelineBefore = ReadText(timeline);
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // The timeline may be saved only after the project has taken the change. If the link's stored
    // value became "Opening scene" while the project still said "Chapter One", the next sync would
    // see a change on the project's side alone and rename the event back.
    EXPECT_EQ(ReadText(timeline), timelineBefore) << "the quit path saved what the project lacks";
    EXPECT_EQ(LinkValue(timeline, kChapterOne), "Chapter One");
    EXPECT_EQ(ReadText(package + "/Novel.scrivx"), projectBefore.at("Novel.scrivx"));
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
    // Said once, and every line is the program's.
    const std::string saveFailed = "could not be saved";
    const std::size_t first = run.err.find(saveFailed);
    EXPECT_NE(first, std::string::npos) << run.err;
    // Searching on from just past the first match finds a second report of the same failure, which
    // would mean that closing the document tried to save once more.
    EXPECT_EQ(run.err.find(saveFailed, first + 1), std::string::npos) << run.err;
    // Every line must be the program's own message, an indented continuation of one, or a
    // conflict, so stray output from a library or an assertion would fail here.
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.starts_with("zelltimeline: ") || line.starts_with("  ") || line.starts_with("Conflict: "))
            << line;
}

TEST_F(ZLCliSyncScrivenerTest, ATimelineWithoutLinksSaysSoAndCreateEventsLinksEveryUnlinkedItem)
{
    const std::string timeline = WriteTimeline("Plain.zellzip", {"Survey"});
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Unlinked");
    const ProgramRun plain = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_NE(plain.err.find("zelltimeline: 6 binder items, 0 linked to events; 0 values written to the timeline, "
                             "0 to the project\n"),
              std::string::npos)
        << plain.err;
    // With nothing linked the run still succeeds, but it tells the user why nothing happened and
    // which option would change that.
    EXPECT_NE(plain.err.find("nothing was synced; --create-events makes an event from each unlinked item"),
              std::string::npos)
        << plain.err;
    EXPECT_EQ(EventTitles(timeline), Names{"Survey"}) << "nothing is created without the option";

    const ProgramRun created = Program({"sync-scrivener", timeline, package, "--create-events"});
    EXPECT_EQ(created.status, 0) << created.err;
    // Only two of the project's six binder items become events, so the counts differ even with
    // every eligible item linked.
    EXPECT_NE(created.err.find("zelltimeline: 6 binder items, 2 linked to events (2 events created)"), std::string::npos)
        << created.err;
    EXPECT_EQ(EventTitles(timeline), (Names{"Chapter One", "Scene", "Survey"}));
    // A new link stores the title it was made with, which gives the next sync a value to compare
    // both sides against.
    EXPECT_EQ(LinkValue(timeline, kChapterOne), "Chapter One");
    EXPECT_EQ(LinkValue(timeline, kScene), "Scene");

    // Linked items are not made again.
    const ProgramRun again = Program({"sync-scrivener", "--create-events", timeline, package});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("2 linked to events (0 events created)"), std::string::npos) << again.err;
    EXPECT_EQ(EventTitles(timeline).size(), 3u);
}

TEST_F(ZLCliSyncScrivenerTest, AValueTheProjectCannotHoldIsNamedAndFailsTheRun)
{
    // The escape ends after 01, because "t" is not a hexadecimal digit. The resulting control
    // character cannot be held in XML 1.0, the form of the project file.
    const std::string timeline = WriteLinkedTimeline("Linked.zellzip", "Bad\x01title");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Refused");
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("not written to the project: \"Chapter One\", Title: it holds a control character\n"),
              std::string::npos)
        << run.err;
    // Counted as it happened: nothing reached either side; the conflict is named with its field.
    EXPECT_NE(run.err.find("2 linked to events; 0 values written to the timeline, 0 to the project\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Conflict: Scene\n  field: Title\n"), std::string::npos) << run.err;
    // A refused value is not stored as synced, so the difference remains and the next run will try
    // it again. Stored as if written, the two titles would stay apart unnoticed.
    EXPECT_EQ(LinkValue(timeline, kChapterOne), "Chapter One");
    const std::string project = ReadText(package + "/Novel.scrivx");
    EXPECT_NE(project.find("<Title>Chapter One</Title>"), std::string::npos);
    EXPECT_EQ(project.find('\x01'), std::string::npos);
}

TEST_F(ZLCliSyncScrivenerTest, CreatedEventsCountWhatTheyWroteAndGiveNoItemALabel)
{
    const std::string timeline = WriteTimeline("Plain.zellzip", {"Survey"});
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Unlabelled");
    const ProgramRun run = Program({"sync-scrivener", timeline, package, "--create-events"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Chapter One's label became its event's colour; the unlabelled Scene stays so.
    EXPECT_NE(run.err.find("(2 events created); 1 value written to the timeline, 0 to the project\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("Conflict"), std::string::npos) << run.err;
    const std::string project = ReadText(package + "/Novel.scrivx");
    const std::size_t scene = project.find("<Title>Scene</Title>");
    ASSERT_NE(scene, std::string::npos);
    // The search covers only the text from Scene's title to the next closing tag, so that the
    // label Chapter One really has is not mistaken for Scene's. substr throws on a start of npos,
    // hence the ASSERT before it.
    EXPECT_EQ(project.substr(scene, project.find("</BinderItem>", scene) - scene).find("Label"), std::string::npos)
        << project;
}

TEST_F(ZLCliSyncScrivenerTest, AProjectThatDoesNotOpenChangesNeitherFile)
{
    const std::string timeline = WriteLinkedTimeline("Linked.zellzip");
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "LockedProject");
    // This stands for a lock held by another program. It is written before the snapshot, so the
    // comparison below also proves that the run did not remove a lock that was not its own.
    std::ofstream(package + "/Files/user.lock") << "app: Scrivener\n";
    const auto projectBefore = ZellTest::FolderSnapshot(package);
    const std::string timelineBefore = ReadText(timeline);
    const ProgramRun run = Program({"sync-scrivener", timeline, package});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty()) << run.out;
    // The window's line break is a line on the terminal; the lock file is named on one of its own.
    EXPECT_NE(run.err.find("zelltimeline: The selected project is currently open in another application.\n"
                           "  Once no program has it open, the lock file that says so may be removed:\n"
                           "  " + package + "/Files/user.lock\n"),
              std::string::npos)
        << run.err;
    // The message is shared with a window that uses markup for its line break, and none of that
    // may reach the terminal.
    EXPECT_EQ(run.err.find("<br"), std::string::npos) << run.err;
    EXPECT_EQ(ZellTest::FolderSnapshot(package), projectBefore);
    EXPECT_EQ(ReadText(timeline), timelineBefore);

    // Leaving out the project is a usage error, told apart by its status from a project that is
    // there but cannot be opened.
    const ProgramRun missing = Program({"sync-scrivener", timeline});
    EXPECT_EQ(missing.status, 2) << missing.err;
}

}
