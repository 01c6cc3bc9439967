/*
 * Drives a document window through CSV export and import, web export, image export and printing,
 * and checks the files, alerts and page scripts that result. Dialogs are scripted: a test queues
 * the answer of a panel or alert, gives the window's command, pumps the application so that
 * deferred work runs, and then looks at the outcome. The base fixture supplies a ready window and
 * the import steps. Two others extend it, one with a small set of page files to export and a way
 * to make file writing fail, the other with a renderer for pictures and prints.
 */
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMSafeFile.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/BlankPageRenderer.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/ScriptedPanels.h"

// The bridge's document, to lower its import's row limit.
struct ZLBRGDocumentBridgeTestAccess {
    // Stands outside the unnamed namespace below, where a struct of this name would be a different
    // type. The web export tests use it too, to add events and attachments to the open document.
    static ZLBRGDocument& Document(ZLBRGDocumentBridge& bridge) { return *bridge.wrappedDoc; }
};

// Deriving from the document class lets this struct name its protected members. No object of it is
// ever made.
struct CsvRowLimitAccess : ZLDocument {
    static void Lower(ZLDocument& document, std::size_t limit)
    {
        // The pointer to member is formed through the derived struct, as access to a protected
        // member requires, but its type belongs to the base class, so it can be applied to a
        // document that is not a CsvRowLimitAccess.
        document.*(&CsvRowLimitAccess::CsvImportRowLimit) = limit;
    }
};

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// Reads the raw bytes. A file that cannot be opened gives an empty text, so comparing with
// expected contents also shows that the file exists.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A text without a line break is returned whole, because substr takes the not-found position as
// the rest.
std::string FirstLine(const std::string& path)
{
    const std::string text = ReadText(path);
    return text.substr(0, text.find_first_of("\r\n"));
}

class ZLMACDocumentImportExportTest : public AppTest {
protected:
    // The file is always Plan.zellzip, so a second call in one test would write over the first
    // one's timeline.
    std::shared_ptr<ZLMACDocument> OpenReady(const Names& titles)
    {
        auto window = app->openWindow(WriteTimeline("Plan.zellzip", titles));
        app->makePageReady(*window);
        return window;
    }

    void Write(const std::string& name, const std::string& text)
    {
        fs::create_directories(fs::path(PathFor(name)).parent_path());
        std::ofstream(PathFor(name), std::ios::binary) << text;
    }

    // The import of a new file as the user makes it: the window's command, the file chosen in
    // the panel, the page's first step and, when a mapping is given, its second.
    void Import(ZLMACDocument& window, FakePage& page, const std::string& name, const std::string& text,
                const std::optional<std::string>& mapping)
    {
        Write(name, text);
        // The panel's answer has to be queued before the command that opens the panel.
        app->panels().answerOpen({PathFor(name)});
        window.importClicked(nullptr);
        app->pump();
        EXPECT_TRUE(page.call("importCsvFirstModal", {ScriptValue(1), ScriptValue(true), ScriptValue(true)}));
        // No mapping means that the file is not expected to get past the first step.
        if (mapping) {
            EXPECT_TRUE(page.call("importCsvSecondModal",
                                  {ScriptValue(1), ScriptValue(*mapping), ScriptValue(false), ScriptValue(false)}));
        }
        app->pump();
    }
};

TEST_F(ZLMACDocumentImportExportTest, TheCsvDelimiterFollowsTheRadioChoiceNotTheExtension)
{
    auto window = OpenReady({"Survey", "Build"});
    struct Case {
        bool comma;
        std::string name;
        std::string header;
    };
    // Each name has the extension of the other delimiter, so a choice made by extension would fail
    // both cases.
    const Case cases[] = {
        {true, "events.tsv", "\"EventID\",\"Title\",\"Start Date\",\"Duration\",\"End Date\",\"Parent\",\"Color\",\"Tags\",\"Links\""},
        {false, "events.csv", "\"EventID\"\t\"Title\"\t\"Start Date\"\t\"Duration\"\t\"End Date\"\t\"Parent\"\t\"Color\"\t\"Tags\"\t\"Links\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->exportCSVAccessory().commaCellOn = c.comma;
        window->exportCSVAccessory().dateFormatIndex = 7;
        window->exportCSVAccessory().timeFormatIndex = 1;
        app->panels().answerSave(PathFor(c.name));
        window->exportToCsv(nullptr);
        app->pump();
        EXPECT_EQ(app->panels().shown().back().allowedTypes, (Names{"csv", "tsv", "txt"}));
        EXPECT_TRUE(FirstLine(PathFor(c.name)).starts_with(c.header)) << FirstLine(PathFor(c.name));
        EXPECT_EQ(window->exportDelimiter(), c.comma);
        // A date form out of range keeps the last one.
        EXPECT_EQ(window->exportDateFormat(), 0);
        EXPECT_TRUE(window->exportTimeFormat());
    }

    // Cancelled: nothing written.
    app->panels().cancel();
    window->exportToCsv(nullptr);
    app->pump();
    EXPECT_FALSE(fs::exists(PathFor("cancelled.csv")));
}

TEST_F(ZLMACDocumentImportExportTest, ACsvFileIsCheckedForUtf8BeforeThePageSeesIt)
{
    auto window = OpenReady({"Survey"});
    // Here the accented letter is two bytes, valid as UTF-8. In the Latin-1 case below it is the
    // single byte E9, followed by a comma that cannot continue a sequence.
    Write("plain.csv", "Title,Start\nCaf\xc3\xa9,2020\n");
    FakePage& page = Page(window);

    // Every byte is looked at: a zero byte, which the CSV reader would pass over, is no text.
    const std::string refusal = "The file you have selected is not encoded as UTF-8. Please convert the file encoding "
                                "to UTF-8 encoding before importing.";
    struct Case {
        const char* name;
        std::string text;
        std::string informativeText;
    };
    // Texts with zero bytes need their length, or the string would end at the first zero. In the
    // last one the header line takes 12 bytes and the A is byte 13, so the zero is byte 14 counted
    // from 1. It also holds a stray E9 later on, yet the message names the zero.
    const Case cases[] = {
        {"latin1.csv", "Title,Start\nCaf\xe9,2020\n", refusal},
        {"utf16.csv", std::string("T\0i\0t\0l\0e\0,\0S\0t\0a\0r\0t\0\n\0C\0a\0f\0\xe9\0", 32),
         refusal + " It may be UTF-16 text: every other byte is zero."},
        {"zero.csv", std::string("Title,Start\nA\0,2020\nCaf\xe9,2021\n", 30),
         refusal + " It holds a zero byte, at byte 14."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.name, c.text);
        // Emptied for each case, so that the check below sees only what this file caused to be
        // sent to the page.
        page.clearStatements();
        const std::size_t alertsBefore = app->alerts().shown().size();
        app->panels().answerOpen({PathFor(c.name)});
        window->importClicked(nullptr);
        app->pump();
        ASSERT_EQ(app->alerts().shown().size(), alertsBefore + 1);
        EXPECT_EQ(app->alerts().shown().back().messageText, "Encoding Error");
        EXPECT_EQ(app->alerts().shown().back().informativeText, c.informativeText);
        EXPECT_EQ(app->alerts().shown().back().buttons, Names{"OK"});
        EXPECT_TRUE(page.statements().empty());
        EXPECT_EQ(app->panels().shown().back().allowedTypes, (Names{"csv", "txt", "tsv"}));
        EXPECT_FALSE(app->panels().shown().back().open.canChooseDirectories);
    }
    const std::size_t alertsBefore = app->alerts().shown().size();

    app->panels().answerOpen({PathFor("plain.csv")});
    window->importClicked(nullptr);
    app->pump();
    // The page is asked to open its dialog but gets no file contents yet. The window remembers the
    // path until the page answers.
    EXPECT_EQ(page.statements(), Names{"window.mainApp.showImportCsvFirstModal();"});
    EXPECT_EQ(window->importCsvFileURL(), PathFor("plain.csv"));

    // The page's first dialog answers; the window reads the same file for the second.
    window->importCsvFirstModal_withHeader(true, true);
    ASSERT_EQ(page.statements().size(), 2u);
    const std::string second = page.statements()[1];
    EXPECT_TRUE(second.starts_with("window.mainApp.showImportCsvSecondModal('")) << second;
    // Longer than the call with an empty argument, which shows that something of the file was
    // passed.
    EXPECT_GT(second.size(), std::string("window.mainApp.showImportCsvSecondModal('');").size());
    EXPECT_EQ(app->alerts().shown().size(), alertsBefore);
}

TEST_F(ZLMACDocumentImportExportTest, TheImportsClosingAlertNamesWhatItLeftOut)
{
    auto window = OpenReady({"Survey"});
    FakePage& page = Page(window);
    const std::string mapping = R"([{"header": "Name", "option": "Title"}, {"header": "When", "option": "Start"}])";
    struct Case {
        const char* file;
        std::string text;
        bool reads;
        std::string message;
        std::string informativeText;
    };
    // In the partial file the header counts as row 1, so C is row 3 and the line without a title
    // is row 4, while the total of 3 counts the data rows alone. The last file never closes the
    // quote it opens in its header, so it fails before a mapping could be given.
    const Case cases[] = {
        {"all.csv", "Name,When\nA,2020\n", true, "", ""},
        {"partial.csv", "Name,When\nB,2020\nC,ongoing\n,2021\n", true, "1 of 3 rows imported.",
         "row 3: the start \"ongoing\" could not be read: "
             "it is no date in a form the import reads, such as \"5 March 1850\" or \"1850-03-05\"\nrow 4: the title is empty"},
        {"typo.csv", "Nmae,When\nD,2020\n", true, "No row of the file became an event.",
         "the file has no column \"Name\""},
        {"open.csv", "\"Name,When\nE,2020\n", false, "The file could not be read.",
         "Missing closing quote of the field that begins on line 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t alertsBefore = app->alerts().shown().size();
        Import(*window, page, c.file, c.text, c.reads ? std::optional(mapping) : std::nullopt);
        if (c.message.empty()) {
            EXPECT_EQ(app->alerts().shown().size(), alertsBefore) << "everything came through: no alert";
            continue;
        }
        ASSERT_EQ(app->alerts().shown().size(), alertsBefore + 1);
        EXPECT_EQ(app->alerts().shown().back().messageText, c.message);
        EXPECT_EQ(app->alerts().shown().back().informativeText, c.informativeText);
        EXPECT_EQ(app->alerts().shown().back().buttons, Names{"OK"});
    }
}

// An import that reads nothing is titled by its cause.
TEST_F(ZLMACDocumentImportExportTest, TheImportsClosingAlertNamesWhyNothingWasRead)
{
    auto window = OpenReady({"Survey"});
    FakePage& page = Page(window);
    // The limit is lowered so that a file of four rows is enough to pass it.
    CsvRowLimitAccess::Lower(ZLBRGDocumentBridgeTestAccess::Document(*window->bridge()), 2);
    const std::string mapping = R"([{"header": "Name", "option": "Title"}, {"header": "When", "option": "Start"}])";
    struct Case {
        const char* file;
        std::string text;
        std::string mapping;
        std::string message;
        std::string informativeText;
    };
    // The first mapping breaks off in the middle of its JSON, with a file that is fine; the second
    // mapping is sound and the file has 4 rows against a limit of 2.
    const Case cases[] = {
        {"mapping.csv", "Name,When\nA,2020\n", "[{\"header\": \"Name\",", "The column mapping could not be read.",
         "The column mapping is not valid JSON"},
        {"long.csv", "Name,When\nA,2020\nB,2021\nC,2022\nD,2023\n", mapping,
         "The file has too many rows to import at once.",
         "The file \"long.csv\" has more than 2 rows; at most 2 can be imported at once"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::size_t alertsBefore = app->alerts().shown().size();
        Import(*window, page, c.file, c.text, c.mapping);
        ASSERT_EQ(app->alerts().shown().size(), alertsBefore + 1);
        EXPECT_EQ(app->alerts().shown().back().messageText, c.message);
        EXPECT_EQ(app->alerts().shown().back().informativeText, c.informativeText);
    }
    // Only the event the timeline began with. In particular the long file does not leave its first
    // two rows behind.
    EXPECT_EQ(window->bridge()->eventCount(), 1u);
}

TEST_F(ZLMACDocumentImportExportTest, LinkedFileCommandsDoNothingOnTheWelcomeScreen)
{
    auto welcome = app->newWindow();
    welcome->attachLocalExternalLinks(nullptr);
    welcome->importLocalImageLinks(nullptr);
    welcome->downloadRemoteLinkedImages(nullptr);
    welcome->exportToWeb(nullptr);
    welcome->exportToCsv(nullptr);
    app->pump();
    // Neither an alert nor a panel: the commands have to stop before asking the user for a file.
    EXPECT_TRUE(app->alerts().shown().empty());
    EXPECT_TRUE(app->panels().shown().empty());
}

TEST_F(ZLMACDocumentImportExportTest, ACopyReplacesItsTargetWholeOrNotAtAll)
{
    Write("from/inner/a.txt", "new");
    Write("to/inner/old.txt", "old");
    // Both folders hold an inner folder, so merging instead of replacing would leave old.txt
    // beside the new file.
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("from"), PathFor("to"));
    EXPECT_EQ(ReadText(PathFor("to/inner/a.txt")), "new");
    EXPECT_FALSE(fs::exists(PathFor("to/inner/old.txt")));

    // A source that cannot be copied leaves the old item.
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("missing"), PathFor("to"));
    EXPECT_EQ(ReadText(PathFor("to/inner/a.txt")), "new");
    // Listed while only the two folders exist, so a half-made copy left beside the target would
    // show up.
    EXPECT_EQ(FolderListing(), (Names{"from", "to"}));

    Write("file.txt", "one");
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("file.txt"), PathFor("copy.txt"));
    EXPECT_EQ(ReadText(PathFor("copy.txt")), "one");
}

class ZLMACDocumentWebExportTest : public ZLMACDocumentImportExportTest {
protected:
    using Files = std::map<std::string, std::string>;

    void SetUp() override
    {
        ZLMACDocumentImportExportTest::SetUp();
        // Each file holds its own path as text, so a test can tell from the contents where a copy
        // came from. The light skin is there to be left out of the export.
        for (const char* file : {"zelltimeline.html", "js/zelltimeline_bundle.js", "css/zelltimeline.css",
                                 "skins/dark/skin.css", "skins/light/skin.css", "images/a.png", "font-face/f.woff",
                                 "font-awesome-4.6.3/fa.css", "css/imgs/i.png"})
            Write(std::string("Resources/dist/") + file, file);
    }

    void TearDown() override
    {
        // The hook outlives a test, and a failed ASSERT returns before the test clears it. Left
        // set, it would refer to locals that are gone.
        FMLibrary::SetSafeWriteFaultHook(nullptr);
        ZLMACDocumentImportExportTest::TearDown();
    }

    // A file of the text attached to the window's first event; the path of its copy in the
    // working folder.
    std::string Attach(ZLMACDocument& window, const std::string& name, const std::string& text)
    {
        Write(name, text);
        ZLBRGDocument& document = ZLBRGDocumentBridgeTestAccess::Document(*window.bridge());
        // The earliest event, so events added later in time do not change which one gets the
        // attachment.
        ZLEvent* event = document.GetTimeline()->GetEventsSortedByStart().front();
        EXPECT_TRUE(window.bridge()->events_addAttachment_title(event->GetId().ToString(), PathFor(name), name));
        // This is the copy the export reads. The file written above stays as it was when a test
        // removes or changes the copy.
        return event->GetAttachments().back()->GetFilePath();
    }

    // The window's web export into the folder of the test's, made when missing.
    void Export(ZLMACDocument& window, const std::string& folder)
    {
        fs::create_directories(PathFor(folder));
        app->panels().answerOpen({PathFor(folder)});
        window.exportToWeb(nullptr);
        app->pump();
    }

    // Every file below the folder with its contents, by its path there.
    Files FilesIn(const std::string& folder) const
    {
        Files files;
        for (const auto& entry : fs::recursive_directory_iterator(PathFor(folder))) {
            // Folders are passed over, so an empty one makes no difference when two listings are
            // compared.
            if (!entry.is_directory())
                files[fs::relative(entry.path(), PathFor(folder)).string()] = ReadText(entry.path().string());
        }
        return files;
    }
};

TEST_F(ZLMACDocumentWebExportTest, AWebExportCopiesThePageAndWritesTheData)
{
    auto window = OpenReady({"Survey"});
    fs::create_directories(PathFor("web"));
    for (int round = 0; round < 2; ++round) {
        app->panels().answerOpen({PathFor("web")});
        window->exportToWeb(nullptr);
        app->pump();
        EXPECT_TRUE(app->panels().shown().back().open.canChooseDirectories);
        EXPECT_FALSE(app->panels().shown().back().open.canChooseFiles);
        EXPECT_EQ(ReadText(PathFor("web/js/zelltimeline_bundle.js")), "js/zelltimeline_bundle.js");
        EXPECT_TRUE(ReadText(PathFor("web/zelltimeline_data.js")).starts_with("function loadTimelineData() {"));
        EXPECT_EQ(FolderListing("web"), (Names{"css", "font-awesome-4.6.3", "font-face", "images", "js", "skins",
                                               "zelltimeline.html", "zelltimeline_data.js"}));
        // Both skins are among the page files, but the export takes the dark one alone.
        EXPECT_EQ(FolderListing("web/skins"), Names{"dark"});
    }
    // An earlier export is replaced without a question.
    EXPECT_TRUE(app->alerts().shown().empty());
}

// The window writes what it can: a page file or an attachment that cannot be copied leaves
// only its own part of the folder missing.
TEST_F(ZLMACDocumentWebExportTest, ACopyThatFailsLeavesOnlyItsOwnPartMissing)
{
    auto window = OpenReady({"Survey"});
    const std::string kept = Attach(*window, "kept.txt", "kept");
    const std::string lost = Attach(*window, "lost.txt", "lost");
    // Only the working copy goes. The event still refers to it, so the export meets an attachment
    // that it cannot read.
    fs::remove(lost);
    // A pipe among the page's pictures cannot be copied.
    ASSERT_EQ(::mkfifo(PathFor("Resources/dist/images/pipe").c_str(), 0600), 0);
    // An earlier data file, which has to be replaced although other parts of the export fail.
    Write("web/zelltimeline_data.js", "earlier");

    Export(*window, "web");
    // One missing part is enough for the export to count as not written, even though the rest of
    // it is there.
    EXPECT_EQ(window->lastExportWritten(), std::optional<bool>(false));
    EXPECT_TRUE(ReadText(PathFor("web/zelltimeline_data.js")).starts_with("function loadTimelineData() {"));
    EXPECT_EQ(ReadText(PathFor("web/images/a.png")), "images/a.png");
    EXPECT_FALSE(fs::exists(PathFor("web/images/pipe")));
    EXPECT_EQ(FolderListing("web"), (Names{"attachments", "css", "font-awesome-4.6.3", "font-face", "images", "js",
                                           "skins", "zelltimeline.html", "zelltimeline_data.js"}));
    EXPECT_EQ(FolderListing("web/attachments"), Names{fs::path(kept).filename().string()});
    EXPECT_EQ(ReadText(PathFor("web/attachments/" + fs::path(kept).filename().string())), "kept");
}

// The program's export changes an earlier export whole or not at all: one that fails part way,
// on a full disk or a rename refused, leaves the earlier page, data file and attachments as
// they were, and a first export that fails leaves its folder empty.
TEST_F(ZLMACDocumentWebExportTest, AWholeExportThatFailsLeavesTheEarlierOneAsItWas)
{
    auto window = OpenReady({"Survey"});
    window->setWebExportWholeOrNothing(true);
    Attach(*window, "plan.txt", "first plan");
    Export(*window, "web");
    ASSERT_EQ(window->lastExportWritten(), std::optional<bool>(true));
    const Files earlier = FilesIn("web");

    // The next export has another event, another attachment and a page picture more.
    ZLBRGDocument& document = ZLBRGDocumentBridgeTestAccess::Document(*window->bridge());
    ZellTest::AddEvent(document, "Later", 3 * 86400);
    Attach(*window, "later.txt", "later plan");
    Write("Resources/dist/images/b.png", "images/b.png");
    struct Case {
        const char* what;
        FMLibrary::FMSafeWriteStep step;
        int passing;  // calls of the step that pass before the disk refuses
    };
    // The -1 stands for all calls but the last, whose number is known only after the dry run.
    const Case cases[] = {
        {"the disk fills while the files are staged", FMLibrary::FMSafeWriteStep::Write, 4},
        {"the disk fills at the last file", FMLibrary::FMSafeWriteStep::Write, -1},
        {"a rename is refused part way", FMLibrary::FMSafeWriteStep::Rename, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // How many calls the step makes in a whole export, counted on a dry run elsewhere.
        int calls = 0;
        // A hook that returns 0 lets the step go on, and an error number such as ENOSPC makes it
        // fail. This one only counts: the comparison adds 1 for the step in question and 0 for
        // others.
        FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
            calls += step == c.step;
            return 0;
        });
        Export(*window, "dry");
        // With 20 calls in a whole export, for example, 19 pass and the last is refused.
        const int passing = c.passing >= 0 ? c.passing : calls - 1;
        // Without this a fault set beyond the last call would never strike, and the export would
        // simply succeed.
        ASSERT_GT(calls, passing);
        int seen = 0;
        FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
            // The counter moves only on the step in question, because the comparison before it
            // cuts the rest short. With 4 passing, calls 0 to 3 go through and the fifth and all
            // later ones fail.
            return step == c.step && seen++ >= passing ? ENOSPC : 0;
        });
        Export(*window, "web");
        fs::create_directories(PathFor("fresh"));
        // Counting starts again, since the first export has already used up the calls that pass.
        seen = 0;
        Export(*window, "fresh");
        FMLibrary::SetSafeWriteFaultHook(nullptr);
        EXPECT_EQ(window->lastExportWritten(), std::optional<bool>(false));
        // The text belongs to ENOSPC, which the hook returns for the refused rename as well.
        EXPECT_EQ(window->lastWebExport().problem, "No space left on device");
        EXPECT_EQ(FilesIn("web"), earlier);
        EXPECT_EQ(FolderListing("fresh"), Names{});
    }
}

// A file is copied a block at a time, each block written before the next is read, so a large
// picture costs a block of memory rather than its size; an attachment named as an SVG is
// judged on the very bytes copied. Both show when the source's last bytes change as soon as
// its copy has begun: the copy ends with the new bytes, and an SVG that gained a script
// there is left out.
TEST_F(ZLMACDocumentWebExportTest, AFileIsCopiedABlockAtATimeAndJudgedOnTheBytesCopied)
{
    auto window = OpenReady({"Survey"});
    // 262144 bytes, which puts the end of each text a quarter of a megabyte behind its start.
    const std::string padding(4 * 64 * 1024, ' ');
    struct Case {
        const char* name;
        std::string text;
        std::string lastBytes;  // written over the text's end as its copy begins
        bool exported;
    };
    // The new bytes are as long as the ones they cover, so the file's size does not change: first
    // and later have 5 each, and the script with three spaces and the closing tag has 18, like
    // three g elements with theirs.
    const Case cases[] = {
        {"notes.txt", std::string(padding.size(), 'a') + "first", "later", true},
        {"drawing.svg", "<svg><!--" + padding + "--><g/><g/><g/></svg>", "<script/>   </svg>", false},
    };
    struct Source {
        std::string path;
        const Case* from;
        bool changed = false;
    };
    std::vector<Source> sources;
    for (const Case& c : cases)
        sources.push_back({Attach(*window, c.name, c.text), &c});
    // The safe write stages a copy beside its place under the place's name and ".saving-".
    const auto copyBegun = [this](const Source& source) {
        const std::string staged = fs::path(source.path).filename().string() + ".saving-";
        std::error_code error;
        // The early writes can come before the attachments folder exists. With the error code the
        // loop then runs over nothing instead of throwing.
        for (const auto& entry : fs::directory_iterator(PathFor("web/attachments"), error)) {
            if (entry.path().filename().string().starts_with(staged))
                return true;
        }
        return false;
    };
    FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
        for (Source& source : sources) {
            if (step != FMLibrary::FMSafeWriteStep::Write || source.changed || !copyBegun(source))
                continue;
            // Opened for reading and writing, the file keeps its contents; writing alone would
            // empty it.
            std::fstream file(source.path, std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(-static_cast<std::streamoff>(source.from->lastBytes.size()), std::ios::end);
            file << source.from->lastBytes;
            // Each source is changed once. The stream closes at the end of this round, so the
            // bytes are in the file before the copy goes on.
            source.changed = true;
        }
        return 0;
    });
    Export(*window, "web");
    FMLibrary::SetSafeWriteFaultHook(nullptr);
    // Leaving out a drawing with a script is no failure of the export.
    EXPECT_EQ(window->lastExportWritten(), std::optional<bool>(true));
    for (const Source& source : sources) {
        const Case& c = *source.from;
        SCOPED_TRACE(c.name);
        // If the hook never found the copy, the checks that follow would prove nothing.
        EXPECT_TRUE(source.changed);
        const std::string name = fs::path(source.path).filename().string();
        const std::string exported = PathFor("web/attachments/" + name);
        if (c.exported) {
            const std::string text = ReadText(exported);
            EXPECT_EQ(text.size(), c.text.size());
            EXPECT_TRUE(text.ends_with(c.lastBytes)) << text.substr(text.size() - c.lastBytes.size());
        } else {
            EXPECT_FALSE(fs::exists(exported));
            EXPECT_EQ(window->lastWebExport().leftOut, Names{"attachments/" + name});
        }
    }
    EXPECT_EQ(FolderListing("web/attachments").size(), 1u) << "nothing is left beside the exported files";
}

// Files written over an earlier export's keep its mode, and a link stays a link to the file it
// names, whichever way the export runs.
TEST_F(ZLMACDocumentWebExportTest, FilesWrittenOverAnEarlierExportKeepTheirModeAndLinks)
{
    auto window = OpenReady({"Survey"});
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "whole" : "what it can");
        const std::string folder = whole ? "whole" : "window";
        window->setWebExportWholeOrNothing(whole);
        Export(*window, folder);
        fs::permissions(PathFor(folder + "/zelltimeline.html"), fs::perms(0640));
        Write(folder + "-elsewhere/style.css", "old style");
        // A link cannot be made where a file already stands.
        fs::remove(PathFor(folder + "/css/zelltimeline.css"));
        fs::create_symlink(PathFor(folder + "-elsewhere/style.css"), PathFor(folder + "/css/zelltimeline.css"));

        Export(*window, folder);
        EXPECT_EQ(window->lastExportWritten(), std::optional<bool>(true));
        EXPECT_EQ(fs::status(PathFor(folder + "/zelltimeline.html")).permissions(), fs::perms(0640));
        EXPECT_TRUE(fs::is_symlink(PathFor(folder + "/css/zelltimeline.css")));
        // The new contents arrive in the file outside the export folder, through the link.
        EXPECT_EQ(ReadText(PathFor(folder + "-elsewhere/style.css")), "css/zelltimeline.css");
    }
}

TEST_F(ZLMACDocumentWebExportTest, AFolderOfOtherFilesIsUsedOnlyWhenTheUserAgrees)
{
    auto window = OpenReady({"Survey"});
    Write("mine/notes.txt", "keep");
    app->panels().answerOpen({PathFor("mine")});
    // Answer 1 declines and leaves the folder untouched, answer 0 agrees.
    app->alerts().answer(1);
    window->exportToWeb(nullptr);
    app->pump();
    EXPECT_EQ(FolderListing("mine"), Names{"notes.txt"});

    app->panels().answerOpen({PathFor("mine")});
    app->alerts().answer(0);
    window->exportToWeb(nullptr);
    app->pump();
    EXPECT_TRUE(fs::exists(PathFor("mine/zelltimeline_data.js")));
    EXPECT_EQ(ReadText(PathFor("mine/notes.txt")), "keep");
}

}

namespace {

// Image export and printing on the headless renderer: blank pictures of the asked size.
class ZLMACDocumentImageExportTest : public ZLMACDocumentImportExportTest {
protected:
    std::shared_ptr<ZLMACDocument> OpenForExport()
    {
        auto window = OpenReady({"Survey"});
        renderer = std::make_shared<BlankPageRenderer>();
        // The fixture keeps its own hold on the renderer, so a test can read the print jobs.
        window->setPageRenderer(renderer);
        FakePage& page = Page(window);
        page.answer("window.mainApp.getUnitScale();", "2.5");
        page.answer("window.mainApp.getScrollPosition();", "10,20");
        // The fractions show how the size is cut: the label further down expects 1234 x 600, where
        // rounding would give 1235.
        page.answer("window.mainApp.getViewportSizeForExport();", "1234.9,600.2");
        return window;
    }

    std::shared_ptr<BlankPageRenderer> renderer;
};

TEST_F(ZLMACDocumentImageExportTest, AnImageExportConfiguresTheOffScreenPageAndWritesByExtension)
{
    auto window = OpenForExport();
    struct Case {
        std::string name;
        std::optional<ImageFormat> format;
    };
    // The upper-case name shows that the extension's case does not matter. A PDF has no picture
    // format to compare here, so it is recognised by its first bytes.
    const Case cases[] = {{"OUT.PDF", std::nullopt}, {"a.jpg", ImageFormat::Jpeg}, {"b.jpeg", ImageFormat::Jpeg},
                          {"c.png", ImageFormat::Png}, {"d.bmp", ImageFormat::Bmp}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->panels().answerSave(PathFor(c.name));
        window->exportToImage(nullptr);
        app->pump();
        EXPECT_EQ(window->exportImageAccessory().sizeLabel, "1234 x 600 pixels");
        const std::string data = ReadText(PathFor(c.name));
        if (c.format)
            EXPECT_EQ(ImageCodec::formatOf(data), c.format);
        else
            EXPECT_TRUE(data.starts_with("%PDF-")) << data.substr(0, 8);
    }
    EXPECT_EQ(app->panels().shown().back().allowedTypes, (Names{"png", "jpg", "jpeg", "gif", "bmp", "tiff", "pdf"}));
    // The off-screen page goes once the picture is written.
    EXPECT_EQ(app->exportPage(*window), nullptr);
}

TEST_F(ZLMACDocumentImageExportTest, PrintingConfiguresTheOffScreenPageAndPrintsItASecondLater)
{
    auto window = OpenForExport();
    window->printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(5, 6, 700, 500, 1.5, "dark",
                                                                                          100, true, false);
    FakePage* page = app->exportPage(*window);
    ASSERT_NE(page, nullptr);
    const Names& statements = page->statements();
    ASSERT_GE(statements.size(), 11u);
    // Rendering is held before the data is loaded and released at index 8, once template, entities
    // and scale are set. Scroll position and size follow the release.
    EXPECT_EQ(Names(statements.begin(), statements.begin() + 4),
              (Names{"window.buildApp();", "window.mainApp.timelineView.holdRendering();", "window.mainApp.setForMac();",
                     "window.mainApp.setForExport();"}));
    EXPECT_TRUE(statements[4].starts_with("window.mainApp.loadNewData('"));
    EXPECT_TRUE(statements[5].starts_with("window.mainApp.setInspectorTemplate('"));
    EXPECT_TRUE(statements[6].starts_with("window.mainApp.setInspectorEntities('"));
    EXPECT_EQ(statements[7], "window.mainApp.setUnitScale(1.500000);");
    EXPECT_EQ(statements[8], "window.mainApp.timelineView.releaseRendering();");
    EXPECT_EQ(statements[9], "window.mainApp.setScrollPosition(5.000000,6.000000);");
    EXPECT_EQ(statements[10], "window.mainApp.setDocumentSize(700.000000,500.000000);");

    app->pump();
    // Work already due has run, but the clock has not moved, so no print may exist yet.
    EXPECT_TRUE(renderer->printJobs().empty());
    app->clock().advance(std::chrono::seconds(1));
    app->pump();
    ASSERT_EQ(renderer->printJobs().size(), 1u);
    const PageRenderer::PrintSettings& settings = renderer->printJobs()[0].settings;
    EXPECT_TRUE(settings.automaticPagination);
    EXPECT_FALSE(settings.centred);
    EXPECT_EQ(settings.topMargin, 18);
    EXPECT_EQ(settings.bottomMargin, 18);
    // The print keeps its page until the next one.
    EXPECT_EQ(app->exportPage(*window), page);
}

}
