/*
 * Drives a welcome window through the app fixture, as its page would, and checks what the page,
 * the user and the disk get to see. A test lays out its files first, then calls WelcomeWindow(),
 * since the lists are among the page's statements as soon as that returns. Results are read from
 * recorders shared by the whole test: the page's statements, the alerts shown and the log. They
 * keep growing, so a test clears them or compares against an earlier count. Answers to alerts are
 * queued before the call that asks, and app->pump() runs before the outcome is checked.
 */
#include <json/json.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/Document/ZLMACFileTypes.h"
#include "Library/FMStringUtilities.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Headless/ScriptedAlerts.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

// A single-quoted script string's content as the page reads it.
std::string ReadScriptString(const std::string& quoted)
{
    // Only \n is translated; after any other backslash the next character stands for itself. That
    // covers \", \' and \\, but \t would come out as a plain t.
    std::string text;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept, which also stops ++i
        // below from running past the text.
        if (quoted[i] != '\\' || i + 1 == quoted.size()) {
            text += quoted[i];
            continue;
        }
        const char next = quoted[++i];
        text += next == 'n' ? '\n' : next;
    }
    return text;
}

// The argument of "PREFIX'…');".
std::string Argument(const std::string& statement, const std::string& prefix)
{
    // A statement of another shape comes back whole in angle brackets, so the comparison that then
    // fails shows what was really sent.
    if (!statement.starts_with(prefix + "'") || !statement.ends_with("');"))
        return "<" + statement + ">";
    // The 4 is the opening quote plus the three closing characters. With prefix "f(" and statement
    // "f('ab');" this is substr(3, 8 - 2 - 4), which gives "ab".
    return statement.substr(prefix.size() + 1, statement.size() - prefix.size() - 4);
}

// Bad JSON is a non-fatal failure that prints the text and the parser's message; the caller goes
// on with whatever value was read.
Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream in(text);
    EXPECT_TRUE(Json::parseFromStream(builder, in, &value, &errors)) << text << ": " << errors;
    return value;
}

class ZLMACDocumentWelcomeTest : public AppTest {
protected:
    // Gives the path only; a test that needs the folder creates it.
    std::string CustomFolder() const { return app->appSupportFolder() + "/CustomTemplates"; }

    // May return null. ASSERT_TRUE works only in functions returning void, so the failure is noted
    // with EXPECT_TRUE here and each caller asserts on the result again before using it.
    std::shared_ptr<ZLMACDocument> WelcomeWindow()
    {
        std::shared_ptr<ZLMACDocument> window = app->newWindow();
        EXPECT_TRUE(window);
        if (window)
            app->makePageReady(*window);
        return window;
    }
};

TEST_F(ZLMACDocumentWelcomeTest, AWelcomePageGetsItsFourListsInOrder)
{
    fs::create_directories(PathFor("Resources/Templates"));
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // window is made. The apostrophe, line breaks and four-space indent are there to be changed on
    // the way to the page.
    std::ofstream(PathFor("Resources/Templates/Templates.json")) << "[\n    {\"name\": \"Joe's Plan\"}\n]\n";
    const std::string recent = WriteTimeline("Recent.zellzip", {"Survey"});
    app->controller().noteNewRecentDocumentURL(recent);

    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);
    const Names statements = Page(window).statements();
    // Fatal on a mismatch, because the fixed indexes 2 to 6 below would otherwise read the wrong
    // statement or run past the end.
    ASSERT_EQ(statements.size(), 7u);
    EXPECT_EQ(statements[2], "window.buildWelcome();");
    // The indent is gone, line breaks have become \n, and both kinds of quote carry a backslash,
    // so the list fits in one single-quoted string.
    EXPECT_EQ(statements[3], "window.welcomeScreen.setStandardTemplates('[\\n{\\\"name\\\": \\\"Joe\\'s Plan\\\"}\\n]\\n');");
    // Having no custom templates gives an empty JSON list, unlike the examples below.
    EXPECT_EQ(statements[4], "window.welcomeScreen.setCustomTemplates('[]');");
    // No example list among these resources: the page gets the platform's text for none.
    EXPECT_EQ(statements[5], "window.welcomeScreen.setExampleFiles('(null)');");

    // The recent files travel as Base64 instead of escaped text, so ReadScriptString() has no part
    // here.
    const std::string base64 = Argument(statements[6], "window.welcomeScreen.setRecentFiles(");
    const std::string json = FMLibrary::Base64Decode(base64);
    const Json::Value list = ParseJson(json);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["name"].asString(), "Recent");
    EXPECT_EQ(list[0]["url"].asString(), recent);
    EXPECT_TRUE(list[0]["downloaded"].asBool());
    EXPECT_EQ(list[0]["modified"].asString(), "");
    EXPECT_EQ(list[0]["icon"].asString(), "fa-file-o");
    // The styled writer's form.
    EXPECT_TRUE(json.starts_with("[\n   {\n      \"downloaded\" : true,")) << json;
}

TEST_F(ZLMACDocumentWelcomeTest, CustomTemplateNamesStayValidJsonOnTheirWayToThePage)
{
    fs::create_directories(CustomFolder());
    // A quote and a backslash need escaping both in JSON and in the script string. "Loud.XML" must
    // be listed despite its capitals, and "notes.txt" must not be.
    for (const char* name : {"Plan \"B\".xml", "a\\b.xml", "Loud.XML", "notes.txt"})
        std::ofstream(CustomFolder() + "/" + name) << "<x/>";
    // A directory with a fitting extension is not a template and must stay out of the list.
    fs::create_directories(CustomFolder() + "/folder.xml");

    // The list before any script escaping. Comparing it with the one read back from the page shows
    // that the escaping loses nothing.
    const Json::Value direct = ParseJson(app->delegate().customTemplatesJson());
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);
    const std::string argument = Argument(Page(window).statements()[4], "window.welcomeScreen.setCustomTemplates(");
    const Json::Value viaPage = ParseJson(ReadScriptString(argument));
    EXPECT_EQ(viaPage, direct);

    Names names;
    for (const Json::Value& entry : direct) {
        names.push_back(entry["name"].asString());
        EXPECT_EQ(entry["icon"].asString(), "fa-star");
    }
    // Directory order is unspecified, so the names are sorted. The order is by byte, which puts
    // capitals ahead of "a\b".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (Names{"Loud", "Plan \"B\"", "a\\b"}));
}

TEST_F(ZLMACDocumentWelcomeTest, AChosenTemplateTurnsTheWindowIntoANewUntitledTimeline)
{
    fs::create_directories(PathFor("Resources/Templates"));
    WriteTemplateFile("Resources/Templates/Plan.xml");
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);

    // Mode 0 looks among the standard templates and mode 1 in the custom folder; 2 is neither.
    // "../Templates/Plan" would lead back to the existing Plan.xml if it were simply joined to the
    // folder, so its refusal shows that the name itself is checked.
    const struct {
        int mode;
        std::string name;
    } refused[] = {{0, "Missing"}, {2, "Plan"}, {0, "../Templates/Plan"}, {1, "../../x"}, {1, ""}};
    for (const auto& c : refused) {
        window->chooseTemplateForMode_name_customize(c.mode, c.name, false);
        // A window has no bridge while it still shows the welcome screen; the tests here use that
        // to tell the two states apart.
        EXPECT_FALSE(window->bridge()) << c.mode << " " << c.name;
    }
    const Names lines = app->log().lines();
    // One line for each of the five refused cases. The custom name that climbs out of its folder
    // logs a second, more exact line, checked next.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error: ChooseTemplate could not find matching template"), 5);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Error: refused custom template name '../../x'"), 1);

    // A custom template that is not there fails in the bridge: still the welcome screen.
    window->chooseTemplateForMode_name_customize(1, "Gone", false);
    EXPECT_FALSE(window->bridge());
    EXPECT_TRUE(app->log().lines().back().starts_with("Error: ")) << app->log().lines().back();

    // Drops the welcome statements, so front() below is the first one sent for the new timeline.
    Page(window).clearStatements();
    window->chooseTemplateForMode_name_customize(0, "Plan", false);
    ASSERT_TRUE(window->bridge());
    // The timeline has no file of its own, so a save cannot land on the template. isRealFile() is
    // true all the same: it does not tell whether there is a URL.
    EXPECT_FALSE(window->fileURL());
    EXPECT_TRUE(window->isRealFile());
    EXPECT_EQ(Page(window).statements().front(), "window.buildApp(false);");
}

TEST_F(ZLMACDocumentWelcomeTest, DeletingACustomTemplateAsksFirstAndStaysInItsFolder)
{
    fs::create_directories(CustomFolder());
    std::ofstream(CustomFolder() + "/Ships.xml") << "<x/>";
    // Lies one level above the custom folder, exactly where "../Outside" would lead.
    std::ofstream(app->appSupportFolder() + "/Outside.xml") << "<x/>";
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);
    FakePage& page = Page(window);
    page.clearStatements();

    // The answer is an index into the alert's buttons: 0 is OK and 1 is Cancel, as the button list
    // below shows.
    app->alerts().answer(1);
    window->deleteCustomTemplateWithName("Ships");
    app->pump();
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText, "Are you sure you want to delete the custom template 'Ships'?");
    EXPECT_EQ(app->alerts().shown()[0].buttons, (Names{"OK", "Cancel"}));
    // After Cancel the template is still there and the page has been told nothing.
    EXPECT_TRUE(fs::exists(CustomFolder() + "/Ships.xml"));
    EXPECT_TRUE(page.statements().empty());

    window->deleteCustomTemplateWithName("../Outside");
    app->pump();
    // Still the one alert from before: the name is refused without a question, so no answer had to
    // be queued.
    EXPECT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_TRUE(fs::exists(app->appSupportFolder() + "/Outside.xml"));

    app->alerts().answer(0);
    window->deleteCustomTemplateWithName("Ships");
    app->pump();
    EXPECT_FALSE(fs::exists(CustomFolder() + "/Ships.xml"));
    // Once the file is gone the page gets a fresh list, empty now because "Ships" was the only
    // template.
    EXPECT_EQ(page.statements(), Names{"window.welcomeScreen.setCustomTemplates('[]');"});
}

TEST_F(ZLMACDocumentWelcomeTest, AnExampleOpensAsANewUntitledPackageAndStaysAsItWas)
{
    fs::create_directories(PathFor("Resources/Examples"));
    const std::string example = WriteTimeline("Resources/Examples/Harbour.zell2", {"Survey", "Build"});
    // Size and date are noted before anything is opened, to show at the end that the example was
    // not written to.
    const std::uintmax_t size = fs::file_size(example);
    const auto time = fs::last_write_time(example);

    std::shared_ptr<ZLMACDocument> missing = WelcomeWindow();
    ASSERT_TRUE(missing);
    missing->openExampleTimeline("Nowhere.zell2");
    app->pump();
    EXPECT_FALSE(missing->bridge());
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText, "Not Available");
    EXPECT_EQ(app->alerts().shown()[0].informativeText, "That example timeline is not currently available.");

    // The same window is used again: a failed example must leave a welcome screen from which
    // another can be opened.
    missing->openExampleTimeline("Harbour.zell2");
    app->pump();
    ASSERT_TRUE(missing->bridge());
    EXPECT_FALSE(missing->fileURL());
    // The example is a .zell2 file, yet the new timeline has the package type.
    EXPECT_EQ(missing->fileType(), kZLMACPackageType);
    // Not announced as an upgrade: it is a new timeline.
    EXPECT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(fs::file_size(example), size);
    EXPECT_EQ(fs::last_write_time(example), time);
    // No converted copy or other by-product may appear beside the example either.
    EXPECT_EQ(FolderListing("Resources/Examples"), Names{"Harbour.zell2"});
}

TEST_F(ZLMACDocumentWelcomeTest, AnExampleMarkedAsLicensedShowsItsNoticeInEitherForm)
{
    fs::create_directories(PathFor("Resources/Examples"));
    WriteTimeline("Resources/Examples/Archive.zell2", {"Letter"});
    WriteTimeline("Resources/Examples/Archive.zellzip", {"Letter"});
    WriteTimeline("Resources/Examples/Harbour.zell2", {"Survey"});
    // Only Archive.zell2 carries a notice in the list. Archive.zellzip has no entry of its own,
    // and Harbour.zell2 has one without a notice.
    std::ofstream(PathFor("Resources/Examples/Examples.json"))
        << R"([{"name": "Archive.zell2", "title": "Archive", "licensedMaterial": "Letters quoted by kind permission."},)"
        << R"( {"name": "Harbour.zell2", "title": "Harbour"}])";

    using Case = std::pair<const char*, bool>;
    // Each example gets a new window, since a window that has opened one no longer shows the
    // welcome screen.
    for (const auto& [example, licensed] : {Case{"Archive.zell2", true}, Case{"Archive.zellzip", true},
                                            Case{"Harbour.zell2", false}}) {
        std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
        ASSERT_TRUE(window);
        // Alerts pile up over the loop, so each round compares with the count at its start.
        const std::size_t before = app->alerts().shown().size();
        window->openExampleTimeline(example);
        app->pump();
        EXPECT_TRUE(window->bridge()) << example;
        ASSERT_EQ(app->alerts().shown().size(), before + (licensed ? 1 : 0)) << example;
        if (!licensed)
            continue;
        const Alert& sheet = app->alerts().shown().back();
        EXPECT_EQ(sheet.messageText, "Licensed Material");
        EXPECT_EQ(sheet.informativeText, "Letters quoted by kind permission.");
        EXPECT_EQ(sheet.buttons, Names{"OK"});
    }

    // The mark belongs to that file name only.
    ZLMACApplicationDelegate& delegate = app->delegate();
    // Each name departs from the listed one in a single way: letter case, another extension, none
    // at all, or one more added.
    for (const char* other : {"archive.zell2", "Archive.zellxml", "Archive", "Archive.zell2.zellzip"})
        EXPECT_EQ(delegate.licensedMaterialNoticeForExample(other), std::nullopt) << other;
}

TEST_F(ZLMACDocumentWelcomeTest, AFileOpenedHereNoticesAnotherWriterEvenWhenTheDateStaysTheSame)
{
    const std::string path = WriteTimeline("Plan.zellzip", {"Survey"});
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);
    window->openTimelineAtPath(path);
    app->pump();
    ASSERT_TRUE(window->bridge());

    // Another program rewrites the file with other bytes and puts its date back.
    const auto date = fs::last_write_time(path);
    std::ofstream(path, std::ios::trunc) << "another program's work";
    fs::last_write_time(path, date);

    // Marks the document as edited, so there is something to save.
    window->updateChangeCount(PlatformDocument::ChangeDone);
    const std::size_t before = app->alerts().shown().size();
    // Button 1 declines to overwrite; the completion then receives an error and the other
    // program's bytes stay.
    app->alerts().answer(1);
    bool failed = false;
    window->saveToURL_ofType_forSaveOperation_completionHandler(
        path, window->fileType(), PlatformDocument::SaveOperation::Save,
        [&](const PlatformError* error) { failed = error != nullptr; });
    app->pump();
    EXPECT_TRUE(failed);
    ASSERT_EQ(app->alerts().shown().size(), before + 1);
    EXPECT_EQ(app->alerts().shown()[before].messageText,
              "The file has been changed by another application. Save anyway?");
    std::ifstream file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), {}), "another program's work");
}

TEST_F(ZLMACDocumentWelcomeTest, AFileThatDoesNotReadLeavesTheWindowWithoutAFile)
{
    std::ofstream(PathFor("Broken.zellzip")) << "not a package";
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow();
    ASSERT_TRUE(window);
    window->openTimelineAtPath(PathFor("Broken.zellzip"));
    app->pump();
    EXPECT_FALSE(window->bridge());
    EXPECT_FALSE(window->fileURL());
    // The user is told exactly once, and the window stays on its welcome screen.
    EXPECT_EQ(app->alerts().shown().size(), 1u);
    // ZELL2 in capitals is the XML type.
    EXPECT_EQ(ZLMACFileTypeForPath("A.ZELL2"), kZLMACXmlType);
}

}
