/*
 * Builds timelines in memory, writes each to a package, runs the program's export-web verb on it
 * in a process of its own and checks the folder that comes out. One test has a headless browser
 * load the page and searches the markup it dumps; the other two read the exported attachments, the
 * exit status and the printed text. Those two note the name of each attachment's stored copy as it
 * is added, because the exported files are looked up under that name.
 */
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Mac/App/AppFixture.h"
#include "Mac/App/Program/ZLCliProgramTest.h"
#include "Platform/ProcessLauncher.h"

namespace fs = std::filesystem;

namespace {

const char* const kBrowser = "chromium-headless-shell";

// The program's full path when it is on the PATH.
std::optional<std::string> FindOnPath(const std::string& program)
{
    // A null pointer must not reach the stream's text, so an unset PATH counts as empty; the loop
    // then runs zero times and the result is nullopt.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // By the convention for PATH, an empty entry means the current folder: "/usr/bin::/opt"
        // tries /usr/bin, then ".", then /opt.
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

// The text as the browser writes it in a page's markup.
std::string AsInMarkup(const std::string& text)
{
    std::string markup;
    // Writing into a second string keeps an added & from being escaped again: "b & c" gives "b
    // &amp; c" and not "b &amp;amp; c". Quotes stay bare, as a browser writes them in text, and
    // the bytes of é or « match no case and pass unchanged.
    for (const char character : text) {
        if (character == '&')
            markup += "&amp;";
        else if (character == '<')
            markup += "&lt;";
        else if (character == '>')
            markup += "&gt;";
        else
            markup += character;
    }
    return markup;
}

// What a user does with an exported timeline: open its page in a browser. The browser runs
// the page's scripts; its dump of the page after load shows what the user would see.
class ZLCliExportWebPageTest : public ZellTest::TimelineFilesTest {};

TEST_F(ZLCliExportWebPageTest, TheExportedPageListsEveryEventWithItsChildrenInABrowser)
{
    const std::optional<std::string> browser = FindOnPath(kBrowser);
    if (!browser)
        GTEST_SKIP() << kBrowser << " (Debian's package of that name) is not installed, so the exported page is not "
                     << "opened in a browser here.";

    // The order matters, since the parent links below go by index. If the page took the fifth
    // title as markup, it would become a bold element and its escaped form would be missing from
    // the dump.
    const std::vector<std::string> titles = {"Restoration", "Survey of the tower", "Stone from the quarry",
                                             "Café at the harbour's end", "<b>Not markup</b> & more",
                                             "Lamp lit — «again»"};
    auto document = NewDocument();
    std::vector<ZLEvent*> events;
    std::int64_t start = 0;
    for (const std::string& title : titles)
        events.push_back(AddEvent(*document, title, start += 86400));
    // Two levels below the first event: its children, and a grandchild.
    document->SetEventsParent(events[1]->GetId().ToString() + "," + events[3]->GetId().ToString(),
                              events[0]->GetId().ToString(), false);
    document->SetEventsParent(events[2]->GetId().ToString(), events[1]->GetId().ToString(), false);
    ASSERT_EQ(events[2]->GetParent(), events[1]);
    const std::string timeline = PathFor("Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;

    // The program with its user folders in the test's folder.
    const std::string home = PathFor("home");
    fs::create_directories(home);
    const std::string site = PathFor("site");
    std::string printed;
    // env sets the variables for the child alone and leaves the test's own environment untouched.
    // Under LC_ALL=C the titles with é and « must still come through, so the export cannot lean on
    // the locale for its encoding.
    ASSERT_TRUE(RunProcessForOutput({"env", "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                                     "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
                                     "LC_ALL=C", ZELLTIMELINE_PROGRAM, "export-web", timeline, "--out", site},
                                    printed));
    ASSERT_TRUE(fs::is_regular_file(site + "/zelltimeline.html"));

    std::string dom;
    // A profile inside the test's folder keeps the run apart from the user's own browser data.
    // Chromium refuses to run as root with its sandbox on, so --no-sandbox lets the test run there
    // too. The page is loaded from disk, with no server.
    ASSERT_TRUE(RunProcessForOutput({*browser, "--no-sandbox", "--disable-gpu", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update",
                                     "--disable-sync", "--user-data-dir=" + PathFor("browser-profile"),
                                     "--log-level=3", "--timeout=20000", "--dump-dom", "file://" + site + "/zelltimeline.html"},
                                    dom, 1 << 22));
    for (const std::string& title : titles)
        EXPECT_NE(dom.find(AsInMarkup(title)), std::string::npos) << title << " is not in the page:\n" << dom;
    // Each event once, the grandchild inside its parent's list inside the first event's.
    std::size_t items = 0;
    for (std::size_t at = dom.find("<li class=\"event\">"); at != std::string::npos;
         at = dom.find("<li class=\"event\">", at + 1))
        ++items;
    // The title search above passes on one hit or several. A child listed both under its parent
    // and at the top would make seven items here for six titles.
    EXPECT_EQ(items, titles.size());
    // The list opens directly before this item, so the item is the first in a list of its own.
    EXPECT_NE(dom.find("<ul><li class=\"event\"><span class=\"title\">Stone from the quarry"), std::string::npos)
        << dom;
}

// An exported SVG is a document of the site's own: one that is more than a drawing is left out
// of the export and named, whichever way it came into the timeline.
class ZLCliExportWebSvgTest : public ZellTest::ZLCliEndToEndTest {};

using ZellTest::ProgramRun;

TEST_F(ZLCliExportWebSvgTest, AnSvgAttachmentThatCouldRunScriptIsLeftOutAndNamed)
{
    const std::string place = Place("svg");
    // In framed.svg the script sits escaped in an iframe's srcdoc attribute. In japanese.SVG, ESC
    // ( B is a switch of character set in ISO-2022-JP and yields no character, so a decoder sees
    // the comment end there and the script after it becomes live, while the raw bytes look like
    // one long comment. Its upper-case ending also tests the match on names. notes.txt holds a
    // script too, but its name is not that of an SVG.
    const std::map<std::string, std::string> files = {
        {"drawing.svg", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>\n"},
        {"framed.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><foreignObject><iframe "
                       "xmlns=\"http://www.w3.org/1999/xhtml\" srcdoc=\"&lt;script&gt;x()&lt;/script&gt;\"/>"
                       "</foreignObject></svg>"},
        {"japanese.SVG", "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><svg><!-- -\x1B(B-> <script>x()</script> "
                         "--></svg>"},
        {"notes.txt", "<svg><script>x()</script></svg>"},
    };
    auto document = NewDocument();
    ZLEvent* event = ZellTest::AddEvent(*document, "Survey", 86400);
    std::map<std::string, std::string> copies;
    for (const auto& [name, text] : files) {
        const std::string path = PathFor(place + "/" + name);
        // The unnamed stream closes at the end of the statement, so the text is written out before
        // AddAttachment is given the path.
        std::ofstream(path, std::ios::binary) << text;
        ASSERT_TRUE(document->AddAttachment(event->GetId().ToString(), path, name));
        // back() is taken as the attachment just added, so its stored name has to be read before
        // the next one goes in.
        copies[name] = fs::path(event->GetAttachments().back()->GetFilePath()).filename().string();
    }
    const std::string timeline = PathFor(place + "/Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;

    const std::string site = PathFor(place + "/site");
    const ProgramRun run = Program({"export-web", timeline, "--out", site});
    // Leaving a file out gives status 1, although the export is made and its folder is still
    // printed on standard output.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, site + "\n");
    const std::string told = "zelltimeline: Some SVG files were left out of the export: a browser could take them "
                             "for more than a picture.\n";
    EXPECT_NE(run.err.find(told), std::string::npos) << run.err;
    for (const char* left : {"framed.svg", "japanese.SVG"}) {
        EXPECT_NE(run.err.find("\n  attachments/" + copies[left] + "\n"), std::string::npos) << left << run.err;
        EXPECT_FALSE(fs::exists(site + "/attachments/" + copies[left])) << left;
    }
    for (const char* kept : {"drawing.svg", "notes.txt"})
        EXPECT_EQ(ReadText(site + "/attachments/" + copies[kept]), files.at(kept)) << kept;
    EXPECT_TRUE(fs::is_regular_file(site + "/zelltimeline_data.js"));
}

}

namespace {

// An export of a timeline with thousands of attachments, under a limit of open files far below
// that: every file waits whole beside its place until all go in together, held by one lock.
class ZLCliExportWebFilesTest : public ZellTest::ZLCliEndToEndTest {};

TEST_F(ZLCliExportWebFilesTest, ThousandsOfAttachmentsAreExportedUnderALowLimitOfOpenFiles)
{
    constexpr int kAttachments = 2000;
    const std::string place = Place("many");
    auto document = NewDocument();
    ZLEvent* event = ZellTest::AddEvent(*document, "Survey", 86400);
    std::vector<std::string> copies;
    {
        const FMLibrary::FMDocument::EventGroup group(*document);
        for (int number = 0; number < kAttachments; ++number) {
            const std::string path = PathFor(place + "/note" + std::to_string(number) + ".txt");
            std::ofstream(path, std::ios::binary) << "note " << number;
            ASSERT_TRUE(document->AddAttachment(event->GetId().ToString(), path, "Note"));
            copies.push_back(fs::path(event->GetAttachments().back()->GetFilePath()).filename().string());
        }
    }
    const std::string timeline = PathFor(place + "/Plan.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->WriteTimelineFile(timeline, error), 0) << error.message;

    const std::string site = PathFor(place + "/site");
    // The program may hold 256 files open against 2000 attachments, so keeping each one open until
    // the end would fail.
    const ProgramRun run = Program({"export-web", timeline, "--out", site}, ZellTest::ProgramSetting{{}, 0, 256});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, site + "\n");
    // Each file holds its own number, so contents that ended up under another name are noticed:
    // copies[7] has to read "note 7".
    for (int number = 0; number < kAttachments; ++number)
        EXPECT_EQ(ReadText(site + "/attachments/" + copies[number]), "note " + std::to_string(number)) << number;
    EXPECT_TRUE(fs::is_regular_file(site + "/zelltimeline_data.js"));
}

}
