#include <filesystem>
#include <fstream>

#include "App/Document/ZLMACBridgeCalls.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/ScriptedPanels.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string FirstLine(const std::string& path)
{
    const std::string text = ReadText(path);
    return text.substr(0, text.find_first_of("\r\n"));
}

class ZLMACDocumentImportExportTest : public AppTest {
protected:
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
};

TEST_F(ZLMACDocumentImportExportTest, TheCsvDelimiterFollowsTheRadioChoiceNotTheExtension)
{
    auto window = OpenReady({"Survey", "Build"});
    struct Case {
        bool comma;
        std::string name;
        std::string header;
    };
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
    Write("latin1.csv", "Title,Start\nCaf\xe9,2020\n");
    Write("plain.csv", "Title,Start\nCaf\xc3\xa9,2020\n");
    FakePage& page = Page(window);

    page.clearStatements();
    app->panels().answerOpen({PathFor("latin1.csv")});
    window->importClicked(nullptr);
    app->pump();
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText, "Encoding Error");
    EXPECT_EQ(app->alerts().shown()[0].informativeText,
              "The file you have selected is not encoded as UTF-8. Please convert the file encoding to UTF-8 "
              "encoding before importing.");
    EXPECT_EQ(app->alerts().shown()[0].buttons, Names{"OK"});
    EXPECT_TRUE(page.statements().empty());
    EXPECT_EQ(app->panels().shown().back().allowedTypes, (Names{"csv", "txt", "tsv"}));
    EXPECT_FALSE(app->panels().shown().back().open.canChooseDirectories);

    app->panels().answerOpen({PathFor("plain.csv")});
    window->importClicked(nullptr);
    app->pump();
    EXPECT_EQ(page.statements(), Names{"window.mainApp.showImportCsvFirstModal();"});
    EXPECT_EQ(window->importCsvFileURL(), PathFor("plain.csv"));

    // The page's first dialog answers; the window reads the same file for the second.
    window->importCsvFirstModal_withHeader(true, true);
    ASSERT_EQ(page.statements().size(), 2u);
    const std::string second = page.statements()[1];
    EXPECT_TRUE(second.starts_with("window.mainApp.showImportCsvSecondModal('")) << second;
    EXPECT_GT(second.size(), std::string("window.mainApp.showImportCsvSecondModal('');").size());
    EXPECT_EQ(app->alerts().shown().size(), 1u);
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
    EXPECT_TRUE(app->alerts().shown().empty());
    EXPECT_TRUE(app->panels().shown().empty());
}

TEST_F(ZLMACDocumentImportExportTest, ACopyReplacesItsTargetWholeOrNotAtAll)
{
    Write("from/inner/a.txt", "new");
    Write("to/inner/old.txt", "old");
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("from"), PathFor("to"));
    EXPECT_EQ(ReadText(PathFor("to/inner/a.txt")), "new");
    EXPECT_FALSE(fs::exists(PathFor("to/inner/old.txt")));

    // A source that cannot be copied leaves the old item.
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("missing"), PathFor("to"));
    EXPECT_EQ(ReadText(PathFor("to/inner/a.txt")), "new");
    EXPECT_EQ(FolderListing(), (Names{"from", "to"}));

    Write("file.txt", "one");
    ZLMACDocument::copyItemAtPath_toOverwritePath(PathFor("file.txt"), PathFor("copy.txt"));
    EXPECT_EQ(ReadText(PathFor("copy.txt")), "one");
}

class ZLMACDocumentWebExportTest : public ZLMACDocumentImportExportTest {
protected:
    void SetUp() override
    {
        ZLMACDocumentImportExportTest::SetUp();
        for (const char* file : {"zelltimeline.html", "js/zelltimeline_bundle.js", "css/zelltimeline.css",
                                 "skins/dark/skin.css", "skins/light/skin.css", "images/a.png", "font-face/f.woff",
                                 "font-awesome-4.6.3/fa.css", "css/imgs/i.png"})
            Write(std::string("Resources/dist/") + file, file);
        if (!ZLMACBridgeCalls::hasWebExport<ZLBRGDocumentBridge>)
            GTEST_SKIP() << "the bridge does not give the web export's data yet";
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
        EXPECT_EQ(FolderListing("web/skins"), Names{"dark"});
    }
    // An earlier export is replaced without a question.
    EXPECT_TRUE(app->alerts().shown().empty());
}

TEST_F(ZLMACDocumentWebExportTest, AFolderOfOtherFilesIsUsedOnlyWhenTheUserAgrees)
{
    auto window = OpenReady({"Survey"});
    Write("mine/notes.txt", "keep");
    app->panels().answerOpen({PathFor("mine")});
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
