/*
 * Opens, converts, saves and closes timeline windows on real files in the fixture's folder, and
 * checks the results on disk. XML and version 1 files are turned into packages on opening, with
 * the original kept as a backup, while packages are opened as they stand. Most checks compare a
 * folder listing, the event titles read back from a file, or the alerts shown, so a stray or
 * missing file is noticed as well as wrong contents. The later tests cover modes and links on
 * saving, the save on close and quit, and the cleanup of working folders.
 */
#include <filesystem>
#include <fstream>

#include "App/Document/ZLMACDocumentController.h"
#include "App/Document/ZLMACFileTypes.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/PlatformError.h"
#include "Platform/NotificationCenter.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Support/FileModes.h"

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

class ZLMACDocumentTest : public AppTest {};

// Reads the file in binary, so that two results can be compared byte for byte. A file that cannot
// be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ZLMACDocumentTest, XmlAndVersion1FilesBecomePackagesBesideThemWithTheOriginalAsBackup)
{
    // The names in existing are taken before the file is opened; package and backup are the names
    // the conversion should then pick.
    struct Case {
        std::string name;
        Names existing;
        std::string package;
        std::string backup;
    };
    // The package and the backup are numbered independently, and the numbers start at 2. In the
    // first case Plan.zellzip and Plan 2.zellzip are taken, so the package is Plan 3.zellzip,
    // while the backup name is free and gets no number. The backup keeps the original extension,
    // including its capitals.
    const Case cases[] = {
        {"Plan.zell2", {"Plan.zellzip", "Plan 2.zellzip"}, "Plan 3.zellzip", "Plan Backup.zell2"},
        {"Plan.zell2", {"Plan Backup.zell2"}, "Plan.zellzip", "Plan Backup 2.zell2"},
        {"Plan.zellxml", {}, "Plan.zellzip", "Plan Backup.zellxml"},
        {"Plan.ZELL2", {"Plan Backup.ZELL2", "Plan Backup 2.ZELL2"}, "Plan.zellzip", "Plan Backup 3.ZELL2"},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " beside " + std::to_string(c.existing.size()) + " files");
        // Each case has its own folder, as files left by another case would shift the numbers.
        const std::string place = "case" + std::to_string(++number);
        fs::create_directories(PathFor(place));
        for (const std::string& name : c.existing)
            std::ofstream(PathFor(place + "/" + name)) << "taken";
        const std::string opened = c.name.ends_with(".zellxml") ? WriteVersion1Timeline(place + "/" + c.name)
                                                                : WriteTimeline(place + "/" + c.name, {"Survey", "Build"});
        // The titles are read before opening, because afterwards the file no longer has this name.
        // The check for an empty list keeps the later comparison from matching nothing with
        // nothing.
        const Names titles = EventTitles(opened);
        ASSERT_FALSE(titles.empty());

        std::shared_ptr<ZLMACDocument> window = app->openWindow(opened);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->fileURL(), PathFor(place + "/" + c.package));
        EXPECT_EQ(window->fileType(), kZLMACPackageType);
        EXPECT_FALSE(window->isDocumentEdited());
        // The original name is not in the expected list, since the file was renamed to the backup
        // and not copied. The first case ends with four files: the two that were there, the
        // package and the backup. Sorting puts the names in the order of the listing.
        Names expected = c.existing;
        expected.push_back(c.package);
        expected.push_back(c.backup);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(FolderListing(place), expected);
        EXPECT_EQ(EventTitles(PathFor(place + "/" + c.package)), titles);
        window->close();
    }
}

// The package an XML timeline becomes is that timeline in its new form: as private as the file
// was, under a mask that would make a new file readable by everyone.
TEST_F(ZLMACDocumentTest, APackageMadeFromAnXmlTimelineIsNoMoreOpenThanTheTimelineWas)
{
    // Under mask 022 an ordinary new file comes out as 0644. The cases 0600 and 0640 would
    // therefore show a package that was created without taking over the timeline's mode.
    const ZellTest::ScopedUmask mask(022);
    for (const mode_t mode : {mode_t(0600), mode_t(0640), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        // The mode is written in decimal here, so 0600 gives the folder "mode384". It only has to
        // differ between the cases.
        const std::string place = "mode" + std::to_string(mode);
        fs::create_directories(PathFor(place));
        const std::string opened = WriteTimeline(place + "/Plan.zell2", {"Survey"});
        // The mode is set explicitly because the mask affects just the creation of a file.
        ASSERT_EQ(::chmod(opened.c_str(), mode), 0);
        std::shared_ptr<ZLMACDocument> window = app->openWindow(opened);
        ASSERT_TRUE(window);
        ASSERT_EQ(window->fileURL(), PathFor(place + "/Plan.zellzip"));
        EXPECT_EQ(ZellTest::PermissionsOf(PathFor(place + "/Plan.zellzip")), mode);
        EXPECT_EQ(ZellTest::PermissionsOf(PathFor(place + "/Plan Backup.zell2")), mode);
        window->close();
    }
}

TEST_F(ZLMACDocumentTest, PackagesOpenAsTheyAre)
{
    const std::string package = WriteTimeline("Plan.zellzip", {"Survey"});
    // The copies have the same contents under other names, so any difference in opening can come
    // only from the extension.
    fs::copy_file(package, PathFor("Shouting.ZELLZIP"));
    fs::copy_file(package, PathFor("Older.vornex"));
    // The listing is taken once and compared after each opening, which would reveal a backup or a
    // second package.
    const Names before = FolderListing();
    for (const char* name : {"Plan.zellzip", "Shouting.ZELLZIP", "Older.vornex"}) {
        SCOPED_TRACE(name);
        std::shared_ptr<ZLMACDocument> window = app->openWindow(PathFor(name));
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->bridge());
        EXPECT_TRUE(window->isRealFile());
        EXPECT_EQ(window->fileURL(), PathFor(name));
        EXPECT_EQ(FolderListing(), before);
    }
    // The most recently opened file comes first, the reverse of the order in the loop.
    EXPECT_EQ(app->controller().recentDocumentURLs(),
              (Names{PathFor("Older.vornex"), PathFor("Shouting.ZELLZIP"), PathFor("Plan.zellzip")}));
}

TEST_F(ZLMACDocumentTest, AFileThatDoesNotOpenShowsTheCoresReasonAndOpensNoWindow)
{
    std::ofstream(PathFor("Damaged.zellzip")) << "not a package";
    const std::string newer = WriteTimeline("Newer.zell2", {"Survey"});
    {
        std::ifstream in(newer);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The searched text is 15 characters long, twelve up to the equals sign and three for the
        // quoted digit, which is the length replaced below. The assertion comes first because
        // replacing at npos would throw.
        const std::size_t version = text.find("FileVersion=\"2\"");
        ASSERT_NE(version, std::string::npos);
        text.replace(version, 15, "FileVersion=\"3\"");
        std::ofstream(newer) << text;
    }
    const Names before = FolderListing();
    // Newer.zell2 has to stay last, as the check after the loop reads its reason from the last
    // alert.
    for (const char* name : {"Missing.zellzip", "Damaged.zellzip", "Newer.zell2"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(app->openWindow(PathFor(name)));
        ASSERT_FALSE(app->alerts().shown().empty());
        const Alert& alert = app->alerts().shown().back();
        EXPECT_EQ(alert.messageText, "The document could not be opened.");
        // The three files fail for different reasons, so the loop asks just for some reason; the
        // exact text is checked for the newer version.
        EXPECT_FALSE(alert.informativeText.empty());
        EXPECT_TRUE(app->controller().documents().empty());
    }
    EXPECT_EQ(app->alerts().shown().back().informativeText,
              "This file was created with a newer version of Zell Timeline. Please update to the latest version.");
    // A failed opening leaves the folder as it was, so even the XML file gets neither a package
    // nor a backup.
    EXPECT_EQ(FolderListing(), before);
}

TEST_F(ZLMACDocumentTest, AnUpgradeThatCannotBeSavedKeepsTheOriginalAndSaysWhy)
{
    const std::string opened = WriteTimeline("Plan.zell2", {"Survey"});
    // The working folders cannot be made, so no package can be written.
    fs::remove_all(app->cacheFolder() + "/OpenDocuments");
    // A plain file now has the folder's name, so no directory can be created beneath it.
    std::ofstream(app->cacheFolder() + "/OpenDocuments") << "in the way";

    std::shared_ptr<ZLMACDocument> window = app->openWindow(opened);
    ASSERT_TRUE(window);
    // The window still opens, on the original file. The listing shows that the original was not
    // renamed to a backup before the package existed.
    EXPECT_EQ(window->fileURL(), opened);
    EXPECT_EQ(FolderListing(), Names{"Plan.zell2"});
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText,
              "The document \u201CPlan.zell2\u201D could not be saved as \u201CPlan.zellzip\u201D.");
    EXPECT_FALSE(app->alerts().shown()[0].informativeText.empty());

    // The page then says nothing about an upgrade.
    app->makePageReady(*window);
    EXPECT_EQ(app->alerts().shown().size(), 1u);
}

TEST_F(ZLMACDocumentTest, AFileReadWithoutAPlaceBecomesANewUnsavedPackage)
{
    const std::string xml = WriteTimeline("Example.zell2", {"Survey"});
    std::shared_ptr<ZLMACDocument> window = app->newWindow();
    ASSERT_TRUE(window);
    PlatformError error;
    // The window is asked to read directly and is given no place of its own. The contents are
    // taken in and the type becomes a package, but nothing is converted on disk and the source
    // keeps its name.
    EXPECT_TRUE(window->readFromURL_ofType_error(xml, kZLMACXmlType, &error));
    EXPECT_FALSE(window->fileURL());
    EXPECT_EQ(window->fileType(), kZLMACPackageType);
    EXPECT_EQ(FolderListing(), Names{"Example.zell2"});
}

TEST_F(ZLMACDocumentTest, AFileOpenedWhileAWelcomeWindowIsUpFillsIt)
{
    const std::string package = WriteTimeline("Plan.zellzip", {"Survey"});
    std::shared_ptr<ZLMACDocument> welcome = app->newWindow();
    ASSERT_TRUE(welcome);
    // A welcome window is one without a bridge, and having none is what lets an opened file fill
    // it.
    EXPECT_FALSE(welcome->bridge());

    // The same pointer comes back, so the existing window was filled and no second one was made.
    EXPECT_EQ(app->openWindow(package), welcome);
    EXPECT_TRUE(welcome->bridge());
    EXPECT_EQ(welcome->fileURL(), package);
    EXPECT_EQ(app->controller().documents().size(), 1u);
    EXPECT_TRUE(welcome->mainWindow()->isKeyWindow());

    // Asked again, the same window comes forward.
    EXPECT_EQ(app->openWindow(PathFor("./Plan.zellzip")), welcome);
    EXPECT_EQ(app->controller().documents().size(), 1u);
    EXPECT_EQ(app->controller().recentDocumentURLs(), Names{package});
}

TEST_F(ZLMACDocumentTest, SaveAsHandsTheCoreTheNewPlace)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey", "Build"}));
    ASSERT_TRUE(window);

    // The core writes by the new name's kind: XML for ".zell2", though the window was a package.
    app->panels().answerSave(PathFor("Copy.zell2"));
    window->saveDocumentAs(nullptr);
    ASSERT_EQ(app->panels().shown().size(), 1u);
    EXPECT_EQ(app->panels().shown()[0].allowedTypes, (Names{"zellzip", "zell2"}));
    EXPECT_EQ(window->fileURL(), PathFor("Copy.zell2"));
    EXPECT_EQ(window->fileType(), kZLMACXmlType);
    std::ifstream copy(PathFor("Copy.zell2"));
    // The string has exactly the five bytes that are read. In a shorter file the remaining zero
    // bytes would make the comparison fail.
    std::string head(5, '\0');
    copy.read(head.data(), 5);
    EXPECT_EQ(head, "<?xml");
    EXPECT_EQ(EventTitles(PathFor("Copy.zell2")), (Names{"Build", "Survey"}));

    // A name without a known extension gets the window's own.
    app->panels().answerSave(PathFor("Third"));
    window->saveDocumentAs(nullptr);
    EXPECT_EQ(window->fileURL(), PathFor("Third.zell2"));
    EXPECT_EQ(EventTitles(PathFor("Third.zell2")), (Names{"Build", "Survey"}));
    EXPECT_EQ(FolderListing(), (Names{"Copy.zell2", "Plan.zellzip", "Third.zell2"}));
}

TEST_F(ZLMACDocumentTest, TheWindowsSaveKeepsTheTimelinesModeAndLinkAndLeavesAReadOnlyOneAlone)
{
    struct Case {
        const char* name;
        fs::perms mode;
        // Reached through a link beside it to the file in a synced folder.
        bool linked;
        // Tells whether the save should reach the file; if not, an alert is expected and the bytes
        // must stay the same.
        bool saved;
    };
    const Case cases[] = {
        {"ReadOnly.zellzip", fs::perms(0444), false, false},
        {"Private.zellzip", fs::perms(0600), false, true},
        {"Linked.zellzip", fs::perms(0640), true, true},
    };
    fs::create_directories(PathFor("synced"));
    std::size_t alerts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For the linked case the file is synced/Linked.zellzip and the link beside that folder is
        // Linked.zellzip. The link's target is relative and resolves from the folder the link is
        // in.
        const std::string named = c.linked ? std::string("synced/") + c.name : std::string(c.name);
        const std::string file = WriteTimeline(named, {"Survey"});
        fs::permissions(file, c.mode);
        if (c.linked)
            fs::create_symlink(named, PathFor(c.name));
        const std::string before = ReadBytes(file);
        std::shared_ptr<ZLMACDocument> window = app->openWindow(PathFor(c.name));
        ASSERT_TRUE(window);
        ASSERT_EQ(window->fileURL(), PathFor(c.name));
        // The added event makes a successful save visible in the titles that are read back.
        window->bridge()->addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
            "Build", "", "", false, "3 March 2020", "2 days", "{}");
        window->saveDocument(nullptr);

        if (c.saved) {
            EXPECT_EQ(EventTitles(file), (Names{"Build", "Survey"}));
            EXPECT_FALSE(window->isDocumentEdited());
        } else {
            // The alerts pile up over the cases, so the count is compared with the one kept from
            // the case before.
            ASSERT_EQ(app->alerts().shown().size(), alerts + 1);
            EXPECT_EQ(app->alerts().shown().back().messageText, "The timeline cannot be written: Permission denied");
            EXPECT_TRUE(ReadBytes(file) == before) << "the earlier file stays byte for byte";
            EXPECT_TRUE(window->isDocumentEdited());
            // A refused save leaves the window marked as edited, so the mark is cleared by hand
            // before the window is closed.
            window->updateChangeCount(PlatformDocument::ChangeCleared);
        }
        alerts = app->alerts().shown().size();
        // The status call follows a link and gives the mode of the file itself, while is_symlink
        // looks at the name. Together they show that the save wrote through the link and did not
        // put a new file in its place.
        EXPECT_EQ(fs::status(file).permissions(), c.mode);
        EXPECT_EQ(fs::is_symlink(PathFor(c.name)), c.linked);
        window->close();
    }
    EXPECT_EQ(alerts, 1u);
    EXPECT_EQ(FolderListing(), (Names{"Linked.zellzip", "Private.zellzip", "ReadOnly.zellzip", "synced"}));
    // The synced folder holds just the timeline, so the save left no temporary file beside it.
    EXPECT_EQ(FolderListing("synced"), Names{"Linked.zellzip"});
}

TEST_F(ZLMACDocumentTest, AnEditedWindowIsSavedInPlaceBeforeItClosesAndWhenTheApplicationQuits)
{
    const std::string first = WriteTimeline("First.zellzip", {"Survey"});
    const std::string second = WriteTimeline("Second.zellzip", {"Build"});
    // The files are dated two days back, so that a save shows as a later time however coarse the
    // file system's clock is.
    const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(first, longAgo);
    fs::last_write_time(second, longAgo);

    std::shared_ptr<ZLMACDocument> closing = app->openWindow(first);
    std::shared_ptr<ZLMACDocument> quitting = app->openWindow(second);
    ASSERT_TRUE(closing && quitting);
    // The windows are only marked as edited. The mark alone is enough to cause a save, and the
    // titles stay as they were written.
    closing->updateChangeCount(PlatformDocument::ChangeDone);
    quitting->updateChangeCount(PlatformDocument::ChangeDone);
    EXPECT_TRUE(closing->isDocumentEdited());

    closing->performClose(nullptr);
    EXPECT_TRUE(closing->isClosed());
    EXPECT_TRUE(closing->isCleanedUp());
    EXPECT_GT(fs::last_write_time(first), longAgo);
    // Closing one window must not save the other; the second file is written when the application
    // quits.
    EXPECT_EQ(fs::last_write_time(second), longAgo);

    EXPECT_TRUE(app->quit());
    EXPECT_GT(fs::last_write_time(second), longAgo);
    EXPECT_TRUE(quitting->isCleanedUp());
    EXPECT_TRUE(app->controller().documents().empty());
    EXPECT_EQ(EventTitles(second), Names{"Build"});
}

TEST_F(ZLMACDocumentTest, CleanupRunsOnceFromTheQuitNoticeCloseAndTheEnd)
{
    std::shared_ptr<ZLMACDocument> window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(window);
    app->makePageReady(*window);
    // The reference is used again after the cleanup, which works because the window is still held
    // until the reset at the end.
    FakePage& page = Page(window);
    EXPECT_TRUE(page.windowScriptObject_valueForKey("ApplicationInterface"));
    const std::string workingFolders = app->cacheFolder() + "/OpenDocuments";
    EXPECT_FALSE(fs::is_empty(workingFolders));

    // The notice is posted without a real quit, so the cleanup can be observed while the window
    // still exists. It drops the bridge, takes the script object from the page and empties the
    // working folders.
    app->notifications().post(PlatformApplication::WillTerminateNotification);
    EXPECT_TRUE(window->isCleanedUp());
    EXPECT_FALSE(window->bridge());
    EXPECT_FALSE(page.windowScriptObject_valueForKey("ApplicationInterface"));
    EXPECT_TRUE(fs::is_empty(workingFolders));

    // Closing and letting go find nothing more to do.
    window->close();
    EXPECT_TRUE(app->controller().documents().empty());
    window.reset();
    EXPECT_TRUE(fs::is_empty(workingFolders));
}

TEST_F(ZLMACDocumentTest, AWindowWithoutPendingSyncUpdatesMayAlwaysClose)
{
    // Covers a window without a bridge as well as one with a timeline. Neither may ask the user
    // anything, hence the check for no alerts.
    std::shared_ptr<ZLMACDocument> welcome = app->newWindow();
    std::shared_ptr<ZLMACDocument> timeline = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey"}));
    ASSERT_TRUE(welcome && timeline);
    EXPECT_TRUE(welcome->windowShouldClose(welcome->mainWindow()));
    EXPECT_TRUE(timeline->windowShouldClose(timeline->mainWindow()));
    EXPECT_TRUE(app->controller().canCloseAllDocuments());
    EXPECT_TRUE(app->alerts().shown().empty());
}

TEST_F(ZLMACDocumentTest, WritingWithoutABridgeFailsWithoutAnError)
{
    std::shared_ptr<ZLMACDocument> welcome = app->newWindow();
    // The error is filled in beforehand, so that an unchanged domain proves the failed write left
    // it alone. A caller therefore has to go by the returned false and not by the error.
    PlatformError error{"untouched", 7, {}};
    EXPECT_FALSE(welcome->writeToURL_ofType_error(PathFor("x.zellzip"), kZLMACPackageType, &error));
    EXPECT_EQ(error.domain, "untouched");
    EXPECT_FALSE(fs::exists(PathFor("x.zellzip")));
}

// Needs no fixture, as the type is worked out from the path text and these files do not exist.
TEST(ZLMACFileTypes, TheExtensionNamesTheTypeInAnyCase)
{
    EXPECT_EQ(ZLMACFileTypeForPath("/a/Plan.ZELL2"), kZLMACXmlType);
    EXPECT_EQ(ZLMACFileTypeForPath("/a/Plan.zellxml"), kZLMACVersion1Type);
    EXPECT_EQ(ZLMACFileTypeForPath("/a/Plan.Vornex"), kZLMACVornexType);
    EXPECT_EQ(ZLMACFileTypeForPath("/a/Plan.zellzip"), kZLMACPackageType);
    EXPECT_EQ(ZLMACFileTypeForPath("/a/Plan"), kZLMACPackageType);
    // The ".zell2" belongs to a folder and does not count. The file's own ".txt" is not a known
    // extension, so the answer is the package type, the same as for a name with no extension.
    EXPECT_EQ(ZLMACFileTypeForPath("/a/b.zell2/Plan.txt"), kZLMACPackageType);
}

}
