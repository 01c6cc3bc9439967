// The program keeps a user's timeline whole: a save in place notices another writer, a file it
// replaces keeps its mode and its link and a read-only one is left alone, linked files that are
// no safe picture stay links, a slow server holds up no other download, and a stop does not
// wait for one.
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLExternalLink.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Support/AccessList.h"
#include "Support/LoopbackServer.h"
#include "Support/OrdinaryUser.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::LoopbackServer;
using ZellTest::Names;
using ZellTest::ProgramRun;
using ZellTest::Route;

// A picture by its signature, which is all the import looks at in a binary file.
const std::string kPicture = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";

class ZLCliFileSafetyTest : public ZellTest::ZLCliEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        // The loopback server is never reached through a proxy of the environment.
        ::setenv("no_proxy", "*", 1);
    }

    // A timeline of one event per (title, linked path) in the place, written by the core.
    std::string WriteLinkedTimeline(const std::string& name, const std::vector<std::pair<std::string, std::string>>& events)
    {
        auto document = NewDocument();
        std::int64_t start = 0;
        for (const auto& [title, path] : events) {
            ZLEvent* event = ZellTest::AddEvent(*document, title, start += 86400);
            document->AddExternalLink(event->GetId().ToString(), path, title);
        }
        const std::string path = PathFor(name);
        ErrorReport error;
        EXPECT_EQ(document->WriteTimelineFile(path, error), 0) << error.message;
        return path;
    }

    // What each event of a saved timeline holds: "image", "link" or "nothing", by title.
    static std::map<std::string, std::string> Holdings(const std::string& timeline)
    {
        ErrorReport error;
        ZellTest::RecordingDocument document(timeline, false, error);
        std::map<std::string, std::string> holdings;
        EXPECT_TRUE(document.GetTimeline()) << error.message;
        if (!document.GetTimeline())
            return holdings;
        for (const ZLEvent* event : document.GetTimeline()->GetEventsSortedByStart()) {
            holdings[event->GetTitle()] = event->GetImage()                     ? "image"
                                          : !event->GetExternalLinks().empty() ? "link"
                                                                                 : "nothing";
        }
        return holdings;
    }

    // What a save of the file stopped part-way leaves beside it: its temporary, the temporary
    // of that which a writer of whole files makes, and the earlier file kept as a second name.
    static std::vector<std::string> PlantLeftovers(const std::string& file)
    {
        const std::vector<std::string> leftovers = {file + ".saving-0123ABCD-4567",
                                                    file + ".saving-0123ABCD-4567.saving-89ABCDEF-0123",
                                                    file + ".earlier-FEDCBA98-7654"};
        std::ofstream(leftovers[0]) << "half a save";
        std::ofstream(leftovers[1]) << "half a save";
        if (fs::exists(file))
            fs::create_hard_link(file, leftovers[2]);
        else
            std::ofstream(leftovers[2]) << "what a save replaced";
        return leftovers;
    }

    // Entries of names near those beside the file, the user's own: a folder among them.
    static std::vector<std::string> PlantNearNames(const std::string& file)
    {
        const std::vector<std::string> names = {file + ".saving-notes", file + ".earlier",
                                                file + ".saving-0123abcd-4567",
                                                file + ".earlier-0123ABCD-4567.notes"};
        for (const std::string& name : names)
            std::ofstream(name) << "someone's";
        fs::create_directories(file + ".saving-00000000-0000");
        std::vector<std::string> entries = names;
        entries.push_back(file + ".saving-00000000-0000");
        return entries;
    }

    static void ExpectGone(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            EXPECT_FALSE(fs::exists(fs::symlink_status(path))) << path;
    }

    static void ExpectKept(const std::vector<std::string>& paths)
    {
        for (const std::string& path : paths)
            EXPECT_TRUE(fs::exists(fs::symlink_status(path))) << path;
    }

    // Settings the program reads at start, in the test's home.
    void Settings(const std::map<std::string, std::int64_t>& values)
    {
        fs::create_directories(PathFor("home/.config/zelltimeline"));
        JsonFileUserDefaults defaults(SettingsPath());
        for (const auto& [key, value] : values)
            defaults.setObject_forKey(DefaultsValue(value), key);
    }

    // A text setting the program reads at start (a folder's path).
    void TextSetting(const std::string& key, const std::string& value)
    {
        fs::create_directories(PathFor("home/.config/zelltimeline"));
        JsonFileUserDefaults(SettingsPath()).setObject_forKey(value, key);
    }

    std::string SettingsPath() const { return PathFor("home/.config/zelltimeline/defaults.json"); }
};

// No one reads the program's questions, so none of them may replace another's work: a timeline
// that another program saved since the run read it is kept, and --yes changes nothing there.
TEST_F(ZLCliFileSafetyTest, ASaveInPlaceOverAnotherWritersChangeIsRefusedEvenWithYes)
{
    const std::string place = Place("writers");
    const std::string timeline = PathFor(place + "/Plan.zellzip");
    // Another program saves the timeline while this one waits for its download.
    Route picture(200, kPicture);
    picture.onRequest = [this, &timeline] {
        WriteTimeline("writers/Theirs.zellzip", {"Survey", "Theirs"});
        fs::rename(PathFor("writers/Theirs.zellzip"), timeline);
    };
    LoopbackServer server({{"/picture.png", picture}});
    ASSERT_TRUE(server.running());

    for (const Names& options : {Names{}, Names{"--yes"}}) {
        SCOPED_TRACE(options.empty() ? "plain" : "with --yes");
        WriteLinkedTimeline(place + "/Plan.zellzip", {{"Survey", server.url("/picture.png")}});
        Names arguments = options;
        arguments.insert(arguments.end(), {"attach-linked", timeline, "--remote"});
        const ProgramRun refused = Program(arguments);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.out, "");
        EXPECT_EQ(refused.err, "zelltimeline: The document \u201CPlan.zellzip\u201D could not be saved.\n"
                               "  The file has been changed by another application.\n")
            << "refused, asking nothing and suggesting nothing";
        EXPECT_EQ(EventTitles(timeline), (Names{"Survey", "Theirs"})) << "the other program's save stays";
        EXPECT_EQ(FolderListing("writers"), Names{"Plan.zellzip"});
    }
    EXPECT_EQ(server.paths().size(), 2u);
}

TEST_F(ZLCliFileSafetyTest, AFileTheProgramReplacesKeepsItsModeAndItsLinkAndAReadOnlyOneIsLeftAlone)
{
    const std::string place = Place("kept");
    Place("kept/synced");
    const std::string source = WriteTimeline(place + "/Source.zellzip", {"Survey"});
    const std::string csv = PathFor(place + "/rows.csv");
    std::ofstream(csv) << "Name,When\nDawn,2021-05-01\n";
    const std::string mapping = PathFor(place + "/map.json");
    std::ofstream(mapping) << R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])";

    // What a verb replaces: its earlier file (made at a name below the test's folder), the run
    // over the path given, and whether the file holds the new contents afterwards.
    struct Replaced {
        std::string extension;
        std::function<void(const std::string&)> make;
        std::function<ProgramRun(const std::string&)> run;
        std::function<bool(const std::string&)> replaced;
        // What a read-only file is refused with, for the path given.
        std::function<std::string(const std::string&)> refusal;
    };
    const Replaced verbs[] = {
        {".zellzip", [&](const std::string& name) { WriteTimeline(name, {"Survey"}); },
         [&](const std::string& path) { return Program({"import-csv", path, "--csv", csv, "--mapping", mapping, "--header"}); },
         [](const std::string& file) { return EventTitles(file) == Names{"Dawn", "Survey"}; },
         [](const std::string&) { return std::string("zelltimeline: The timeline cannot be written: Permission denied\n"); }},
        {".csv", [&](const std::string& name) { std::ofstream(PathFor(name)) << "earlier,export\n"; },
         [&](const std::string& path) { return Program({"--yes", "export-csv", source, "--out", path}); },
         [](const std::string& file) { return ReadText(file).starts_with("\"EventID\""); },
         [](const std::string& path) { return "zelltimeline: cannot write " + path + ": Permission denied\n"; }},
    };
    struct State {
        const char* name;
        fs::perms mode;
        // Reached through a link beside it to the file in a synced folder.
        bool linked;
        bool saved;
    };
    const State states[] = {
        {"ReadOnly", fs::perms(0444), false, false},
        {"Private", fs::perms(0600), false, true},
        {"Linked", fs::perms(0640), true, true},
    };
    for (const Replaced& verb : verbs) {
        for (const State& state : states) {
            const std::string name = state.name + verb.extension;
            SCOPED_TRACE(name);
            const std::string named = place + (state.linked ? "/synced/" : "/") + name;
            const std::string file = PathFor(named);
            verb.make(named);
            fs::permissions(file, state.mode);
            const std::string path = PathFor(place + "/" + name);
            if (state.linked)
                fs::create_symlink("synced/" + name, path);
            const std::string before = ReadText(file);

            const ProgramRun run = verb.run(path);
            if (state.saved) {
                EXPECT_EQ(run.status, 0) << run.err;
                EXPECT_EQ(run.out, path + "\n");
                EXPECT_TRUE(verb.replaced(file));
            } else {
                EXPECT_EQ(run.status, 1);
                EXPECT_EQ(run.out, "");
                EXPECT_NE(run.err.find(verb.refusal(path)), std::string::npos) << run.err;
                EXPECT_EQ(run.err.find("imported"), std::string::npos) << "refused before any work: " << run.err;
                EXPECT_TRUE(ReadText(file) == before) << "the earlier file stays byte for byte";
            }
            EXPECT_EQ(fs::status(file).permissions(), state.mode);
            EXPECT_EQ(fs::is_symlink(path), state.linked);
        }
    }
    EXPECT_EQ(FolderListing(place), (Names{"Linked.csv", "Linked.zellzip", "Private.csv", "Private.zellzip", "ReadOnly.csv",
                                           "ReadOnly.zellzip", "Source.zellzip", "map.json", "rows.csv", "synced"}));
    EXPECT_EQ(FolderListing(place + "/synced"), (Names{"Linked.csv", "Linked.zellzip"}));
}

// A timeline of 0640 shared with one more user: with an access list the mode's group bits are
// its mask, so the mode alone would open the file to the owning group.
TEST_F(ZLCliFileSafetyTest, ASavedTimelineKeepsItsAccessListAndItsOtherAttributes)
{
    using ZellTest::AccessEntry;
    const std::string place = Place("shared");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    const std::string csv = PathFor(place + "/rows.csv");
    std::ofstream(csv) << "Name,When\nDawn,2021-05-01\n";
    const std::string mapping = PathFor(place + "/map.json");
    std::ofstream(mapping) << R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])";
    ::chmod(timeline.c_str(), 0640);
    const std::string shared = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                          {AccessEntry::User, 6, 4321},
                                                          {AccessEntry::OwningGroup, 0},
                                                          {AccessEntry::Mask, 6},
                                                          {AccessEntry::Other, 0}});
    ASSERT_TRUE(ZellTest::SetAttribute(timeline, ZellTest::kAccessListAttribute, shared));
    ASSERT_TRUE(ZellTest::SetAttribute(timeline, "user.origin", "field notes"));
    struct stat before {};
    ASSERT_EQ(::stat(timeline.c_str(), &before), 0);

    const ProgramRun run = Program({"import-csv", timeline, "--csv", csv, "--mapping", mapping, "--header"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(EventTitles(timeline), (Names{"Dawn", "Survey"}));
    EXPECT_EQ(ZellTest::AttributeOf(timeline, ZellTest::kAccessListAttribute), shared);
    EXPECT_EQ(ZellTest::AttributeOf(timeline, "user.origin"), "field notes");
    struct stat after {};
    ASSERT_EQ(::stat(timeline.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(FolderListing(place), (Names{"Plan.zellzip", "map.json", "rows.csv"}));
}

TEST_F(ZLCliFileSafetyTest, OpeningATimelineRemovesWhatAStoppedSaveLeftBesideItAndNothingElse)
{
    const std::string place = Place("stopped");
    Place("stopped/synced");
    const std::string csv = PathFor(place + "/rows.csv");
    std::ofstream(csv) << "Name,When\nDawn,2021-05-01\n";
    const std::string mapping = PathFor(place + "/map.json");
    std::ofstream(mapping) << R"([{"option": "Title", "header": "Name"}, {"option": "Start", "header": "When"}])";
    // A verb that only reads the timeline, and one that saves it in place: removing the earlier
    // file, a second name of the timeline, is no other writer's change to ask about.
    struct Opening {
        const char* name;
        std::function<ProgramRun(const std::string&)> run;
    };
    const Opening verbs[] = {
        {"Read", [&](const std::string& path) { return Program({"export-csv", path, "--out", csv + ".out"}); }},
        {"Saved",
         [&](const std::string& path) {
             return Program({"import-csv", path, "--csv", csv, "--mapping", mapping, "--header"});
         }},
    };
    for (const Opening& verb : verbs) {
        SCOPED_TRACE(verb.name);
        // Reached through a link: the saves went beside the file it names.
        const std::string name = std::string(verb.name) + ".zellzip";
        const std::string file = WriteTimeline(place + "/synced/" + name, {"Survey"});
        const std::string link = PathFor(place + "/" + name);
        fs::create_symlink("synced/" + name, link);
        const std::vector<std::string> leftovers = PlantLeftovers(file);
        const std::vector<std::string> someones = PlantNearNames(file);

        const ProgramRun run = verb.run(link);
        EXPECT_EQ(run.status, 0) << run.err;
        ExpectGone(leftovers);
        ExpectKept(someones);
        EXPECT_TRUE(fs::is_symlink(link));
    }
    EXPECT_EQ(EventTitles(PathFor(place + "/Saved.zellzip")), (Names{"Dawn", "Survey"}));

    // A timeline that does not read may have nothing else of it left beside it.
    const std::string broken = PathFor(place + "/Broken.zellzip");
    std::ofstream(broken) << "not a timeline";
    const std::vector<std::string> leftovers = PlantLeftovers(broken);
    EXPECT_EQ(Program({"export-csv", broken, "--out", csv + ".out"}).status, 1);
    ExpectKept(leftovers);
}

TEST_F(ZLCliFileSafetyTest, AWebExportRemovesWhatAStoppedExportLeftBesideItsFilesAndNothingElse)
{
    const std::string timeline = WriteTimeline(Place("published") + "/Plan.zellzip", {"Survey"});
    const std::string site = PathFor("published/site");
    ASSERT_EQ(Program({"export-web", timeline, "--out", site}).status, 0);
    std::vector<std::string> leftovers;
    std::vector<std::string> someones;
    for (const char* file : {"zelltimeline_data.js", "zelltimeline.html", "css/zelltimeline.css"}) {
        const std::vector<std::string> left = PlantLeftovers(site + "/" + file);
        leftovers.insert(leftovers.end(), left.begin(), left.end());
        const std::vector<std::string> near = PlantNearNames(site + "/" + file);
        someones.insert(someones.end(), near.begin(), near.end());
    }
    // A stopped save of a file that no export writes.
    const std::vector<std::string> others = PlantLeftovers(site + "/notes.txt");
    someones.insert(someones.end(), others.begin(), others.end());

    const ProgramRun run = Program({"export-web", timeline, "--out", site});
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectGone(leftovers);
    ExpectKept(someones);

    // A first export stopped before its data file took its place: only the temporary is there.
    const std::string first = PathFor("published/first");
    fs::create_directories(first);
    const std::vector<std::string> stopped = PlantLeftovers(first + "/zelltimeline_data.js");
    EXPECT_EQ(Program({"--yes", "export-web", timeline, "--out", first}).status, 0);
    ExpectGone(stopped);
    EXPECT_TRUE(ReadText(first + "/zelltimeline_data.js").starts_with("function loadTimelineData() {"));
}

TEST_F(ZLCliFileSafetyTest, APictureOfAnySizeIsTakenAndWhatIsNoSafePictureStaysALinkAndIsNamed)
{
    const std::string drawn = "<!-- Created with a drawing program -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>";
    const std::string scripted = "<svg xmlns=\"http://www.w3.org/2000/svg\" onload=\"alert(document.domain)\"/>";
    const std::string entities =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg>&e;</svg>";
    LoopbackServer server({{"/drawn.svg", {200, drawn}},
                           {"/scripted.svg", {200, "<svg><script>alert(document.domain)</script></svg>"}},
                           {"/entities.svg", {200, entities}}});
    ASSERT_TRUE(server.running());
    const std::string place = Place("pictures");
    const std::string big = PathFor(place + "/big.png");
    const std::string page = PathFor(place + "/login.png");
    const std::string local = PathFor(place + "/drawn.svg");
    const std::string localScripted = PathFor(place + "/scripted.svg");
    // Over the attachment limit without taking the disk's room: a picture's signature, then a hole.
    std::ofstream(big, std::ios::binary) << kPicture;
    fs::resize_file(big, 60u << 20);
    std::ofstream(page, std::ios::binary) << "<!DOCTYPE html><html>Sign in</html>";
    std::ofstream(local, std::ios::binary) << drawn;
    std::ofstream(localScripted, std::ios::binary) << scripted;
    const std::string timeline = WriteLinkedTimeline(place + "/Plan.zellzip",
                                                     {{"Big", big},
                                                      {"Page", page},
                                                      {"Drawn", local},
                                                      {"Scripted", localScripted},
                                                      {"Web drawn", server.url("/drawn.svg")},
                                                      {"Web scripted", server.url("/scripted.svg")},
                                                      {"Web entities", server.url("/entities.svg")}});

    const ProgramRun run = Program({"attach-linked", timeline, "--images", "--remote"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, timeline + "\n");
    EXPECT_NE(run.err.find("zelltimeline: Some files could not be imported and remain as external links.\n"),
              std::string::npos)
        << run.err;
    for (const std::string& left : {page, localScripted, server.url("/scripted.svg"), server.url("/entities.svg")})
        EXPECT_NE(run.err.find("  " + left + "\n"), std::string::npos) << left << "\n" << run.err;
    for (const std::string& taken : {big, local, server.url("/drawn.svg")})
        EXPECT_EQ(run.err.find("  " + taken + "\n"), std::string::npos) << taken << "\n" << run.err;
    // The package opens again, holding the pictures and the links.
    EXPECT_EQ(Holdings(timeline), (std::map<std::string, std::string>{{"Big", "image"},
                                                                      {"Page", "link"},
                                                                      {"Drawn", "image"},
                                                                      {"Scripted", "link"},
                                                                      {"Web drawn", "image"},
                                                                      {"Web scripted", "link"},
                                                                      {"Web entities", "link"}}));
    EXPECT_LT(fs::file_size(timeline), std::uintmax_t(1) << 20);
}

// The window, or another run, may change a preference while a run works: the run writes only
// what it changed itself, so the other change stays.
TEST_F(ZLCliFileSafetyTest, APreferenceChangedWhileARunWorksStays)
{
    Settings({{"PreferredDateOrder", 1}});
    TextSetting("BackupDirectory", PathFor(Place("Backups")));
    Route picture(200, kPicture);
    // The preferences window is used while the run waits for its download.
    picture.onRequest = [this] {
        JsonFileUserDefaults window(SettingsPath());
        window.setObject_forKey(std::int64_t(2), "PreferredDateOrder");
        window.removeObjectForKey("BackupDirectory");
    };
    LoopbackServer server({{"/picture.png", picture}});
    ASSERT_TRUE(server.running());
    const std::string timeline = WriteLinkedTimeline(Place("settings") + "/Plan.zellzip", {{"Survey", server.url("/picture.png")}});

    const ProgramRun run = Program({"attach-linked", timeline, "--remote"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Holdings(timeline), (std::map<std::string, std::string>{{"Survey", "image"}}));
    const JsonFileUserDefaults after(SettingsPath());
    EXPECT_EQ(after.integerForKey("PreferredDateOrder"), 2);
    EXPECT_FALSE(after.objectForKey("BackupDirectory").has_value());
    // What the run changed itself is there too.
    EXPECT_EQ(after.objectForKey("RecentDocuments"), DefaultsValue(DefaultsList{DefaultsValue(timeline)}));
}

// A backup that cannot be written does not undo the save it follows: the run ends with status 0,
// and standard error tells, with the system's reason, that there is no new backup to count on.
TEST_F(ZLCliFileSafetyTest, ASaveWhoseBackupCannotBeWrittenSucceedsAndSaysWhy)
{
    const std::string place = Place("unbacked");
    const std::string timeline = WriteTimeline(place + "/Plan.zellzip", {"Survey"});
    std::ofstream(PathFor(place + "/rows.csv")) << "Name,When\nDawn,2021-05-01\n";
    std::ofstream(PathFor(place + "/map.json")) << R"([{"option": "Title", "header": "Name"},
                                                       {"option": "Start", "header": "When"}])";
    const std::string backups = PathFor(Place("Backups"));
    TextSetting("BackupDirectory", backups);
    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({PathFor(place), backups, PathFor("home")}, [&] {
        fs::permissions(backups, fs::perms(0555));
        const ProgramRun run = Program({"import-csv", timeline, "--csv", PathFor(place + "/rows.csv"), "--mapping",
                                        PathFor(place + "/map.json"), "--header"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, timeline + "\n");
        EXPECT_NE(run.err.find("zelltimeline: The timeline was saved without a new backup: Permission denied\n"),
                  std::string::npos)
            << run.err;
    }));
    EXPECT_EQ(EventTitles(timeline), (Names{"Dawn", "Survey"}));
    EXPECT_TRUE(fs::is_empty(backups));
}

TEST_F(ZLCliFileSafetyTest, ASlowServerHoldsUpNoOtherDownloadAndWhatArrivedIsSaved)
{
    LoopbackServer server({{"/drip.png", Route::Drip(std::string(100000, 'd'), std::chrono::milliseconds(100))},
                           {"/silent.png", Route::Silent()},
                           {"/good.png", {200, kPicture}}});
    ASSERT_TRUE(server.running());
    // A transfer below the stall rate for a second has stalled (half a minute unless set).
    Settings({{"DownloadStallTimeout", 1}});
    const std::string timeline = WriteLinkedTimeline(Place("slow") + "/Plan.zellzip", {{"Drip", server.url("/drip.png")},
                                                                                     {"Silent", server.url("/silent.png")},
                                                                                     {"Good", server.url("/good.png")}});
    const ProgramRun run = Program({"attach-linked", timeline, "--remote"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, timeline + "\n");
    // The message, then each link left, in the timeline's order.
    EXPECT_TRUE(run.err.starts_with("zelltimeline: Some files could not be imported and remain as external links.\n"))
        << run.err;
    for (const char* left : {"/drip.png", "/silent.png"})
        EXPECT_NE(run.err.find("\n  " + server.url(left) + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("good.png"), std::string::npos) << run.err;
    EXPECT_EQ(Holdings(timeline),
              (std::map<std::string, std::string>{{"Drip", "link"}, {"Good", "image"}, {"Silent", "link"}}));
}

TEST_F(ZLCliFileSafetyTest, AStopEndsTheWaitForDownloadsAndLeavesTheTimelineAsItWas)
{
    // A server that never answers, with no stall or request time that would end the wait first:
    // the user's Ctrl-C comes while the program waits for it.
    Route silent = Route::Silent();
    silent.onRequest = [this] { ::kill(RunningProgram(), SIGINT); };
    LoopbackServer server({{"/silent.png", silent}});
    ASSERT_TRUE(server.running());
    Settings({{"DownloadStallTimeout", 3600}, {"DownloadRequestTimeout", 3600}});
    const std::string place = Place("stopped");
    const std::string timeline = WriteLinkedTimeline(place + "/Plan.zellzip", {{"Silent", server.url("/silent.png")}});
    const std::string before = ReadText(timeline);
    const ProgramRun run = Program({"attach-linked", timeline, "--remote"});
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zelltimeline: stopped by SIGINT: " + timeline + " is as it was.\n");
    EXPECT_EQ(ReadText(timeline), before);
    EXPECT_EQ(FolderListing(place), Names{"Plan.zellzip"});
}

}
