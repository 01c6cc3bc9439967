/*
 * Drives ZLScrivenerProject against real package folders on disk: opening and its refusals, the
 * lock file, saving through staged files and renames, and the sweep of what a stopped save left
 * behind. A test resets the shared test services, builds or copies a package, opens it through
 * Create, changes labels, titles or synopses in memory, calls Save or Close, and then compares
 * file texts, logged lines or whole folder snapshots. The snapshots carry most of the proof, as a
 * refused or failed step has to leave the tree as it found it. The application's logged lines, the
 * safe-write fault hook and gFileSystemDelegate are shared by the whole process, so a test that
 * relies on one clears, scopes or restores it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMSafeFile.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Support/AccessList.h"
#include "Support/FileModes.h"
#include "Support/OrdinaryUser.h"
#include "Support/ScrivenerFixtures.h"
#include "Support/TestServices.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"

namespace fs = std::filesystem;
using ZellTest::FileText;
using ZellTest::FolderSnapshot;
using ZellTest::ScrivenerProjectText;
using ZellTest::WriteScrivenerPackage;

namespace {

// The exact text of a lock written by this program, final newline included. Whole file texts are
// compared with it, so a lock left by another program does not pass for ours.
const char* const kOwnLock = "app: Zell Timeline 2\nplatform: mac\n";

// Uses EXPECT because gtest's ASSERT macros return without a value and so do not fit a function
// that returns one. On a refused open the null pointer still reaches the caller, which has to
// assert on it before using it.
std::unique_ptr<ZLScrivenerProject> OpenProject(const std::string& path)
{
    ErrorReport error;
    auto project = ZLScrivenerProject::Create(nullptr, path, error);
    EXPECT_TRUE(project) << path << ": " << error.message;
    EXPECT_EQ(error.code, 0);
    return project;
}

void WriteText(const std::string& path, const std::string& text)
{
    // Makes the missing parents too, so writing "binder.autosave/keep.txt" turns the backup's own
    // place into a folder, which one test depends on. An existing file is truncated and rewritten
    // in place, keeping its identity, and the temporary stream is closed before the function
    // returns.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// The project file read back as a tree, for checking what a save wrote.
std::unique_ptr<FMLibrary::FMXmlDocument> ReadBack(const std::string& scrivx)
{
    ErrorReport error;
    auto document = FMLibrary::FMXmlDocument::LoadFile(scrivx, error);
    // A file that does not parse is recorded as a failure and comes back as null, so callers check
    // the pointer before they read from it.
    EXPECT_TRUE(document) << error.message;
    return document;
}

std::string OwnBlockText(const FMLibrary::FMXmlDocument& document, const char* child)
{
    const auto* block = document.GetRoot()->GetChild("UserProjectData");
    block = block ? block->GetChild("ZellTimeline") : nullptr;
    const auto* element = block ? block->GetChild(child) : nullptr;
    return element ? element->GetValue() : std::string("<none>");
}

std::string RootAttribute(const FMLibrary::FMXmlDocument& document, const char* name)
{
    const auto* attribute = document.GetRoot()->GetAttribute(name);
    return attribute ? attribute->GetValue() : std::string("<none>");
}

// For each reason to refuse a project, checks the error code and the full message, then that the
// attempt changed nothing on disk. A lock file left behind by a failed open would show up as an
// extra entry in the snapshot.
TEST(ScrivenerProjectTest, RefusedProjectsAreLeftByteForByteAsTheyWere)
{
    ZellTest::ResetTestServices();
    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    struct Case {
        const char* label;
        std::function<std::string()> make;  // gives the path to open
        int code;
        std::string message;
    };
    // The message ends in a colon because the path of the lock follows separately, in the details
    // of the error; the loop below checks that for code 15.
    const std::string locked =
        "The selected project is currently open in another application.<br />Once no program has it open, the lock "
        "file that says so may be removed:";
    const std::string invalid =
        "The selected project does not appear to be a valid Scrivener 2.0 project.<br />If the problem persists, "
        "please open and close the project in Scrivener.";
    // The lambdas run one at a time in the loop, so a package is built just before it is opened.
    // The codes fall into groups: 14 for a path that is gone, 15 for a lock, 16 for a wrong
    // extension or number of project files, 17 for a project file whose content is refused.
    const Case cases[] = {
        {"capital extension",
         [&] { return fs::path(WriteScrivenerPackage("Refused/caps", "X", valid)).parent_path().string() + "/X.SCRIV"; },
         16, "The selected project has an invalid file extension (SCRIV)."},
        {"no project file",
         [&] {
             const std::string package = WriteScrivenerPackage("Refused/none", "Novel", valid);
             fs::remove(package + "/Novel.scrivx");
             // Leaves something in the package besides the usual folders, so the snapshot would
             // also notice a refusal that cleaned up files it did not know.
             WriteText(package + "/notes.txt", "keep");
             return package;
         },
         16,
         "The selected project does not have an internal scrivx file.<br />Please try opening the project with "
         "Scrivener to resolve the issue."},
        {"two project files",
         [&] {
             const std::string package = WriteScrivenerPackage("Refused/two", "Novel", valid);
             // Neither name may match the package: with a Novel.scrivx present the choice would be
             // settled by name and the open would not be refused.
             fs::rename(package + "/Novel.scrivx", package + "/A.scrivx");
             WriteText(package + "/B.scrivx", valid);
             return package;
         },
         16,
         "The selected project has multiple scrivx files within.<br />Please try opening the project with "
         "Scrivener to resolve the issue."},
        {"someone's lock",
         [&] {
             const std::string package = WriteScrivenerPackage("Refused/locked", "Novel", valid);
             WriteText(package + "/Files/user.lock", "app: Scrivener\n");
             return package;
         },
         15, locked},
        {"a dangling link as lock",
         [&] {
             const std::string package = WriteScrivenerPackage("Refused/link", "Novel", valid);
             // The target does not exist, so a check that follows links would report no lock at
             // all. The link itself has to count as one, and nothing may be written through it:
             // elsewhere.txt would appear beside the package, inside the folder that is compared.
             fs::create_symlink(package + "/../elsewhere.txt", package + "/Files/user.lock");
             return package;
         },
         15, locked},
        {"other root",
         [&] { return WriteScrivenerPackage("Refused/other", "Novel", "<?xml version=\"1.0\"?>\n<Other><Binder/></Other>"); },
         17, invalid},
        {"no binder",
         [&] {
             return WriteScrivenerPackage("Refused/nobinder", "Novel",
                                          "<?xml version=\"1.0\"?>\n<ScrivenerProject Version=\"2.0\"><Labels/></ScrivenerProject>");
         },
         17, invalid},
        {"broken XML",
         [&] { return WriteScrivenerPackage("Refused/broken", "Novel", "<?xml version=\"1.0\"?>\n<ScrivenerProject><Binder>"); },
         17,
         "The selected project appears to be corrupt and could not be opened.<br />If the problem persists, please "
         "open and close the project in Scrivener."},
        {"missing package",
         [&] { return ZellTest::MakeTestFolder("Refused/missing") + "/Gone.scriv"; }, 14,
         "The selected project no longer exists at that location."},
        {"missing project file",
         [&] { return WriteScrivenerPackage("Refused/gonefile", "Novel", valid) + "/Other.scrivx"; }, 14,
         "The selected project no longer exists at that location."},
    };
    for (const Case& c : cases) {
        const std::string path = c.make();
        // Goes two levels up so that the snapshot takes in the package and its surroundings in
        // both path forms. For ".../Novel.scriv/Other.scrivx" that is the folder holding the
        // package, and for ".../Novel.scriv" the folder above that one.
        const std::string folder = fs::path(path).parent_path().parent_path().string();
        const auto before = FolderSnapshot(folder);
        ErrorReport error;
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, path, error)) << c.label;
        EXPECT_EQ(error.code, c.code) << c.label;
        EXPECT_EQ(error.message, c.message) << c.label;
        // A lock is named, as it is the user's way out where no other program can open the project.
        if (c.code == 15)
            EXPECT_EQ(error.details, std::vector<std::string>{path + "/Files/user.lock"}) << c.label;
        EXPECT_EQ(FolderSnapshot(folder), before) << c.label;
    }
}

// Covers the order of choice for the project file: the one named like the package first, otherwise
// the single one there is, and a path to the file itself is taken as it stands.
TEST(ScrivenerProjectTest, ThePackageNamesItsProjectFileOrHoldsOnlyOne)
{
    ZellTest::ResetTestServices();
    const std::string text = ScrivenerProjectText("Version=\"2.0\"");

    // Only a differently named project file: that one is used.
    const std::string copy = WriteScrivenerPackage("Choice/copy", "Novel", text);
    fs::rename(copy + "/Novel.scrivx", copy + "/Draft copy.scrivx");
    auto project = OpenProject(copy);
    ASSERT_TRUE(project);
    // The name comes from the package folder, so it stays "Novel" although the file inside is now
    // called "Draft copy.scrivx".
    EXPECT_EQ(project->GetName(), "Novel");
    EXPECT_EQ(project->GetPath(), copy);
    project->Close();

    // The package's own name wins over other candidates.
    const std::string named = WriteScrivenerPackage("Choice/named", "Novel", text);
    // Broken XML on purpose: had this candidate been picked, the open would fail as corrupt, so a
    // successful open proves which file was read.
    WriteText(named + "/Other.scrivx", "<?xml version=\"1.0\"?>\n<Broken");
    // The returned project is a temporary that is destroyed at the end of this statement, which
    // also takes its lock away.
    EXPECT_TRUE(OpenProject(named));

    // Opening the project file itself gives the package and its name.
    const std::string direct = WriteScrivenerPackage("Choice/direct", "Novel", text);
    project = OpenProject(direct + "/Novel.scrivx");
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetPath(), direct);
    EXPECT_EQ(project->GetName(), "Novel");
    // The lock goes into the package's Files folder even when the caller named the project file
    // and not the package.
    EXPECT_TRUE(fs::exists(direct + "/Files/user.lock"));
}

// Follows the lock through its whole life: written on opening, respected by a second opener,
// removed by the first Close or else by the destructor, and left alone once it belongs to somebody
// else.
TEST(ScrivenerProjectTest, TheProjectHoldsItsOwnLockWhileOpenAndOnlyRemovesThat)
{
    ZellTest::ResetTestServices();
    const std::string package = WriteScrivenerPackage("Lock/own", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    const std::string lock = package + "/Files/user.lock";
    {
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        EXPECT_EQ(FileText(lock), kOwnLock);
        EXPECT_TRUE(project->LockFileExists());

        // A second opener is refused while the lock stands, and leaves it alone.
        ErrorReport error;
        // The refusal also applies within one process, since it rests on the lock file and not on
        // a list of open projects. The failed attempt must not remove the first opener's lock on
        // its way out, which the text compared below would show.
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, package, error));
        EXPECT_EQ(error.code, 15);
        EXPECT_EQ(FileText(lock), kOwnLock);

        project->Close();
        EXPECT_FALSE(fs::exists(lock));
        // A second Close touches nothing.
        WriteText(lock, "someone else");
        project->Close();
        EXPECT_EQ(FileText(lock), "someone else");
    }
    // The other program's lock outlives our object.
    EXPECT_EQ(FileText(lock), "someone else");
    // Has to go before the project is opened again, or that open would be refused with code 15.
    fs::remove(lock);

    // Without Close, the destructor takes the lock away, and saves nothing.
    const std::string before = FileText(package + "/Novel.scrivx");
    {
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        // Creates a label, so the project now has an unsaved change. Leaving the scope without
        // Close must drop it, because the destructor gives up the lock but does not save.
        project->GetLabelId("Unsaved", true);
    }
    EXPECT_FALSE(fs::exists(lock));
    EXPECT_EQ(FileText(package + "/Novel.scrivx"), before);
    // Opening once more confirms that nothing of the earlier use still blocks the project.
    EXPECT_TRUE(OpenProject(package));
}

// With Files replaced by a link, a lock written by path would land in a folder outside the
// package. The open is refused instead, and the target folder has to stay empty.
TEST(ScrivenerProjectTest, NoLockIsWrittenThroughAFilesFolderThatLeavesThePackage)
{
    ZellTest::ResetTestServices();
    const std::string package = WriteScrivenerPackage("Lock/outside", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    const std::string outside = ZellTest::MakeTestFolder("Lock/outside-target");
    fs::remove_all(package + "/Files");
    fs::create_symlink(outside, package + "/Files");
    ErrorReport error;
    EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, package, error));
    EXPECT_EQ(error.code, 15);
    EXPECT_TRUE(fs::is_empty(outside));
}

// Opening, looking things up and closing must not mark the project as changed. A needless write
// would alter the modification data and the backup for nothing.
TEST(ScrivenerProjectTest, OpeningAndClosingAnUnchangedProjectLeavesEveryByte)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Unchanged/novel");
    const auto before = FolderSnapshot(package);
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    // Lookups without creating are no change.
    EXPECT_EQ(project->GetLabelId("Nothing", false), -1);
    // Save returns false when there was nothing to write as well as when writing failed, so a
    // false result alone does not mean an error.
    EXPECT_FALSE(project->Save());
    project->Close();
    EXPECT_EQ(FolderSnapshot(package), before);

    // A project missing its tables (made empty in memory) is still unchanged on disk.
    const std::string bare = WriteScrivenerPackage(
        "Unchanged/bare", "Bare",
        ScrivenerProjectText("Version=\"2.0\"",
                             "<UserProjectData><ZellTimeline><UniqueSyncId>X</UniqueSyncId></ZellTimeline></UserProjectData>\n"));
    // The UniqueSyncId in the text above matters: without an id a new one is made at opening and
    // has to be saved, so the project would count as changed.
    const auto bareBefore = FolderSnapshot(bare);
    project = OpenProject(bare);
    ASSERT_TRUE(project);
    project->Close();
    EXPECT_EQ(FolderSnapshot(bare), bareBefore);
}

// Looks at what a save adds besides the change itself: the version, creator, device, modification
// id and date on the root, the sync date in our own block, and a backup of the text that was
// replaced.
TEST(ScrivenerProjectTest, SavingAChangeWritesTheRootFactsTheVersionAndABackup)
{
    ZellTest::ResetTestServices();
    // The attributes go onto the root element, "written" is the Version expected after the save,
    // and "typed" says whether the format counts as 2.0 or later.
    struct Case {
        const char* attributes;
        const char* written;
        bool typed;
    };
    // A missing, unreadable or older version is written as 1.5, and a version of 2.0 or more keeps
    // its number with one decimal, so "3" comes back as "3.0".
    const Case cases[] = {
        {"", "1.5", false}, {"Version=\"1.0\"", "1.5", false}, {"Version=\"abc\"", "1.5", false},
        {"Version=\"3\"", "3.0", true}, {"Version=\"2.0\"", "2.0", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string package =
            WriteScrivenerPackage("Save/version" + std::to_string(index++), "Novel", ScrivenerProjectText(c.attributes));
        const std::string scrivx = package + "/Novel.scrivx";
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        EXPECT_EQ(project->GetFormatVersion() >= 2.0f, c.typed) << c.attributes;
        // Read before the save, as the backup must hold these bytes, from before the change, and
        // not the new ones.
        const std::string original = FileText(scrivx);
        project->GetStatusId("Revised", true);
        EXPECT_TRUE(project->Save()) << c.attributes;
        auto saved = ReadBack(scrivx);
        ASSERT_TRUE(saved);
        EXPECT_EQ(RootAttribute(*saved, "Version"), c.written);
        EXPECT_EQ(FileText(package + "/Files/binder.autosave"), original);
        EXPECT_EQ(RootAttribute(*saved, "Creator"), ZellTest::TestApplication().GetAppNameAndVersion());
        EXPECT_EQ(RootAttribute(*saved, "Device"), ZellTest::TestApplication().GetHostName());
        const std::string modId = RootAttribute(*saved, "ModID");
        // Parsing the id and printing it again gives the same text only if it was already in the
        // form Guid writes, so this checks the format without knowing the value.
        EXPECT_EQ(FMLibrary::Guid(modId).ToString(), modId);
        // The moment of the save is not known to the test, so just the century is checked; a
        // missing attribute would give "<n" here.
        EXPECT_EQ(RootAttribute(*saved, "Modified").substr(0, 2), "20");
        // Both dates come from the same save and have to be equal to the letter, not merely close.
        EXPECT_EQ(OwnBlockText(*saved, "LastSyncDate"), RootAttribute(*saved, "Modified"));

        // Nothing changed since: no second write. Another change: the backup is the first save.
        EXPECT_FALSE(project->Save());
        const std::string first = FileText(scrivx);
        project->GetKeywordId("Later", true);
        EXPECT_TRUE(project->Save());
        EXPECT_EQ(FileText(package + "/Files/binder.autosave"), first);
        // The id is new with each of the two saves, so a reader can tell them apart even where the
        // dates are the same.
        EXPECT_NE(RootAttribute(*ReadBack(scrivx), "ModID"), modId);
        project->Close();
    }
}

// Covers where the unique id comes from: UniqueSyncId if it has one, then the older ZellSyncName,
// then a freshly made one. The last sync date falls back to an older element in the same way.
TEST(ScrivenerProjectTest, TheOwnBlockGivesTheUniqueIdAndIsWrittenWithTheFirstSave)
{
    ZellTest::ResetTestServices();
    // No block at all: a new id, which must reach the disk, so opening counts as a change.
    const std::string package = WriteScrivenerPackage("Own/none", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    const std::string id = project->GetUniqueId();
    EXPECT_EQ(FMLibrary::Guid(id).ToString(), id);
    // A project that has not been synced yet reports the first moment of 1900, earlier than any
    // realistic change, instead of an error.
    EXPECT_EQ(project->GetLastSyncDate(), FMLibrary::DateTimeStamp(1900, 1, 1, 0, 0, 0));
    // No edit was made here, and still Close writes the file: the new id would otherwise be lost
    // and the next opening would make a different one.
    project->Close();
    auto saved = ReadBack(package + "/Novel.scrivx");
    ASSERT_TRUE(saved);
    EXPECT_EQ(OwnBlockText(*saved, "UniqueSyncId"), id);
    EXPECT_EQ(OwnBlockText(*saved, "ZellSyncDate"), "");
    EXPECT_EQ(OwnBlockText(*saved, "LastSyncDate"), RootAttribute(*saved, "Modified"));
    // The settings tables are in the saved file as well, so the first save stores the empty ones
    // made in memory along with our block.
    for (const char* table : {"LabelSettings", "StatusSettings", "Keywords", "CustomMetaDataSettings"})
        EXPECT_TRUE(saved->GetRoot()->GetChild(table)) << table;
    project = OpenProject(package);
    ASSERT_TRUE(project);
    // Proves that the id was read back from the file and not made anew.
    EXPECT_EQ(project->GetUniqueId(), id);
    project->Close();

    // An empty id beside the old name takes the name; dates fall back to the old element.
    const std::string named = WriteScrivenerPackage(
        "Own/named", "Novel",
        ScrivenerProjectText("Version=\"2.0\"", "<UserProjectData><ZellTimeline><UniqueSyncId></UniqueSyncId>"
                                                "<ZellSyncName>abc</ZellSyncName><LastSyncDate>never</LastSyncDate>"
                                                "<ZellSyncDate>2020-05-06 07:08:09 +0000</ZellSyncDate>"
                                                "</ZellTimeline></UserProjectData>\n"));
    project = OpenProject(named);
    ASSERT_TRUE(project);
    EXPECT_EQ(project->GetUniqueId(), "abc");
    // "never" is no date, so the LastSyncDate element is passed over although it is present, and
    // the value of ZellSyncDate is used.
    EXPECT_EQ(project->GetLastSyncDate(), FMLibrary::DateTimeStamp(2020, 5, 6, 7, 8, 9));
    project->Close();
    saved = ReadBack(named + "/Novel.scrivx");
    // The name is copied into the id and also kept where it was, so both elements hold "abc" after
    // the save.
    EXPECT_EQ(OwnBlockText(*saved, "UniqueSyncId"), "abc");
    EXPECT_EQ(OwnBlockText(*saved, "ZellSyncName"), "abc");

    // An id and a name of blanks alone are no id: a new one.
    const std::string blank = WriteScrivenerPackage(
        "Own/blank", "Novel",
        ScrivenerProjectText("Version=\"2.0\"", "<UserProjectData><ZellTimeline><UniqueSyncId>\n</UniqueSyncId>"
                                                "<ZellSyncName> </ZellSyncName></ZellTimeline></UserProjectData>\n"));
    project = OpenProject(blank);
    ASSERT_TRUE(project);
    // Neither the line break nor the space was accepted as an id; a blank id would fail this round
    // trip through Guid.
    EXPECT_EQ(FMLibrary::Guid(project->GetUniqueId()).ToString(), project->GetUniqueId());
}

// When the file on disk is no longer the one that was read, our change is given up in favour of
// theirs, on an explicit Save as well as on Close.
TEST(ScrivenerProjectTest, AFileAnotherProgramWroteIsNeverOverwritten)
{
    ZellTest::ResetTestServices();
    // Log lines pile up for the whole process; clearing them makes sure that the last line checked
    // below comes from this test.
    ZellTest::TestApplication().ClearLoggedLines();
    const std::string package = WriteScrivenerPackage("Conflict/other", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    const std::string scrivx = package + "/Novel.scrivx";
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    project->GetLabelId("Mine", true);
    // Valid XML with an extra element, so the refusal has to come from the file having changed and
    // not from it being unreadable.
    const std::string theirs = ScrivenerProjectText("Version=\"2.0\"", "<Theirs/>\n");
    WriteText(scrivx, theirs);
    EXPECT_FALSE(project->Save());
    EXPECT_EQ(FileText(scrivx), theirs);
    // The check comes before any writing: a backup made first would replace an earlier one for a
    // save that then does not happen.
    EXPECT_FALSE(fs::exists(package + "/Files/binder.autosave"));

    // Close tells the user, keeps their file and still gives up the lock.
    project->Close();
    EXPECT_EQ(FileText(scrivx), theirs);
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("The selected project could not be saved."), std::string::npos);
}

// When the lock cannot be deleted, the log has to name the file and the system's reason, because
// the project will look open to everybody until someone removes it by hand.
TEST(ScrivenerProjectTest, ALockThatCannotBeRemovedIsNamedWithTheSystemsReason)
{
    ZellTest::ResetTestServices();
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string advice =
        ".<br />Until it is removed, Scrivener and the next sync take the project to be open in another "
        "application: remove it by hand once no application has the project open.";
    // The two ways of closing differ in what may be said: Close has saved the title and says so,
    // while CloseUnwritten drops the change and must not claim a save.
    struct Case {
        const char* label;
        bool unwritten;
        std::string said;  // before the lock's path
        bool titleWritten;
    };
    const Case cases[] = {
        {"Close", false, "The project was saved, but its lock file ", true},
        {"CloseUnwritten", true, "The project's lock file ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string package = ZellTest::CopyScrivenerFixture("Items", std::string("LockLeft/") + c.label);
        const std::string files = package + "/Files";
        const std::string lock = files + "/user.lock";
        // The Files folder stops taking changes while the project is open: the ordinary user's
        // unlink of the lock is refused (a superuser's would pass).
        ZellTest::RunAsOrdinaryUser({package}, [&] {
            auto project = OpenProject(package);
            ASSERT_TRUE(project);
            project->SetItemTitle(project->FindItem(scene), "Renamed");
            // Set after opening, since taking the lock needs a writable Files folder. The project
            // file lies one level up in the package folder, which stays writable, so Close can
            // still save the title even though no backup can be placed in Files.
            fs::permissions(files, fs::perms(0555));
            ZellTest::TestApplication().ClearLoggedLines();
            if (c.unwritten)
                project->CloseUnwritten();
            else
                project->Close();
            const auto& lines = ZellTest::TestApplication().GetLoggedLines();
            ASSERT_FALSE(lines.empty());
            // The last line is compared in full. For Close it reads "The project was saved, but
            // its lock file", the lock's path, "could not be removed: Permission denied" and then
            // the advice.
            EXPECT_EQ(lines.back(), c.said + lock + " could not be removed: Permission denied" + advice);
            EXPECT_EQ(FileText(lock), kOwnLock);
            EXPECT_EQ(FileText(package + "/Items.scrivx").find("<Title>Renamed</Title>") != std::string::npos,
                      c.titleWritten);
            // The lock is left to the user: a second close neither writes nor reports again.
            ZellTest::TestApplication().ClearLoggedLines();
            // The lock could be deleted again from here on. That it still stands after the second
            // Close shows that the project gave it up for good with the first one and does not
            // come back to it later.
            fs::permissions(files, fs::perms(0755));
            project->Close();
            EXPECT_TRUE(ZellTest::TestApplication().GetLoggedLines().empty());
            EXPECT_EQ(FileText(lock), kOwnLock);
        });
    }
}

// Fails only the nth call of the step (counting from 1) with the error; the hook goes when
// the guard does.
struct FaultAt {
    // Installs the hook for the whole process, so two of these guards must not overlap: the later
    // one would replace the earlier, and whichever ends first would clear the hook for both.
    FaultAt(FMLibrary::FMSafeWriteStep failing, int nth, int error)
    {
        FMLibrary::SetSafeWriteFaultHook([=, calls = 0](FMLibrary::FMSafeWriteStep step) mutable {
            // The counter moves only when the step matches, thanks to the short circuit of &&.
            // With Write and 3, syncs and renames in between do not count, the third write fails,
            // and the fourth passes again because the count is equal to nth just once. Returning 0
            // lets the step go ahead.
            return step == failing && ++calls == nth ? error : 0;
        });
    }
    ~FaultAt() { FMLibrary::SetSafeWriteFaultHook({}); }
};

// A save touches several files, and this checks that they change together or not at all. The
// faults hit both halves of the work: staging the new files beside the old ones, and renaming them
// into place.
TEST(ScrivenerProjectTest, ASaveThatCannotBeWrittenChangesNoFileOfThePackage)
{
    ZellTest::ResetTestServices();
    using Step = FMLibrary::FMSafeWriteStep;
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    // This item has no synopsis file in the fixture, so saving one also needs a new folder, which
    // a failed save has to take away again.
    const std::string bare = "A1000000-0000-4000-8000-000000000005";
    struct Case {
        const char* label;
        Step step;
        int nth;
        int error;
        const char* reason;
    };
    // The save writes the project file, the scene's synopsis and the bare item's new one (in a
    // folder it makes) beside their places, then renames them in that order.
    const Case cases[] = {
        {"full disk at the project file", Step::Write, 1, ENOSPC, "The project file cannot be written: No space"},
        {"full disk at the new synopsis", Step::Write, 3, ENOSPC, "could not be written: No space left on device."},
        {"I/O error flushing a synopsis", Step::Sync, 2, EIO, "could not be written: Input/output error."},
        {"no new file beside a synopsis", Step::CreateTemporary, 2, EACCES, "could not be written: Permission denied."},
        {"the project file's rename", Step::Rename, 1, EIO, "could not take their places"},
        {"a synopsis after the project file", Step::Rename, 2, EXDEV, "could not take their places"},
        {"the last synopsis", Step::Rename, 3, EXDEV, "could not take their places"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string package = ZellTest::CopyScrivenerFixture("Items", "Unwritable/items");
        const std::string scrivx = package + "/Items.scrivx";
        // An earlier backup is planted so that a failing save which replaced or removed it would
        // be noticed.
        WriteText(package + "/Files/binder.autosave", "the other application's last backup");
        const std::string original = FileText(scrivx);
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
        project->SetItemProperty(project->FindItem(bare), "Synopsis", "New.");
        project->SetItemTitle(project->FindItem(bare), "Renamed");
        // Taken after opening, so our lock is part of it, and after the edits, which so far exist
        // in memory alone.
        const auto before = FolderSnapshot(package);
        {
            // The inner block limits the fault to this one Save; the guard clears the hook before
            // the retry below.
            FaultAt fault(c.step, c.nth, c.error);
            EXPECT_FALSE(project->Save());
        }
        EXPECT_NE(project->GetSaveFailure().find(c.reason), std::string::npos) << project->GetSaveFailure();
        // The rename cases are the hard ones. When the third rename fails, the project file and
        // the scene's synopsis already stand in their places, and both have to be put back to
        // their former content.
        EXPECT_EQ(FolderSnapshot(package), before);

        // The disk works again: the whole change is written, and the backup is the file read.
        EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
        EXPECT_NE(FileText(scrivx).find("<Title>Renamed</Title>"), std::string::npos);
        EXPECT_EQ(FileText(package + "/Files/Data/" + scene + "/synopsis.txt"), "Rewritten.");
        EXPECT_EQ(FileText(package + "/Files/Data/" + bare + "/synopsis.txt"), "New.");
        EXPECT_EQ(FileText(package + "/Files/binder.autosave"), original);
        // The two new entries are the bare item's folder and its synopsis.txt. The backup adds
        // none because one was planted before the snapshot, and any staged file left behind would
        // push the count higher.
        EXPECT_EQ(FolderSnapshot(package).size(), before.size() + 2) << "the new folder and synopsis only";
        project->Close();
    }
}

// A rename needs write permission on the folder, not on the file it replaces, so a save by
// renaming would get past a read-only project file. The refusal therefore depends on the file's
// own permissions being looked at first.
TEST(ScrivenerProjectTest, AReadOnlyProjectFileFailsTheSaveBeforeAnyByteIsWritten)
{
    ZellTest::ResetTestServices();
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string package = ZellTest::CopyScrivenerFixture("Items", "ReadOnly/items");
    const std::string scrivx = package + "/Items.scrivx";
    WriteText(package + "/Files/binder.autosave", "the other application's last backup");
    // A mode without write permission refuses even a superuser's save.
    fs::permissions(scrivx, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    // A synopsis is changed along with the title to show that it is not written on its own when
    // the project file has to be refused.
    project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
    project->SetItemTitle(project->FindItem(scene), "Renamed");
    const auto before = FolderSnapshot(package);
    EXPECT_FALSE(project->Save());
    EXPECT_EQ(project->GetSaveFailure(), "The project file cannot be written: Permission denied.");
    EXPECT_EQ(FolderSnapshot(package), before);
    project->Close();
}

// Here the project file itself is writable, but the package folder does not accept the staged file
// that has to be created next to it, so the save ends before anything is replaced.
TEST(ScrivenerProjectTest, AFolderThatTakesNoNewFilesFailsTheSaveBeforeAnyByteIsWritten)
{
    ZellTest::ResetTestServices();
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string package = ZellTest::CopyScrivenerFixture("Items", "ReadOnly/folder");
    // A superuser's writes pass the folder's permission: the save runs as the package's owner.
    ZellTest::RunAsOrdinaryUser({package}, [&] {
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        project->SetItemTitle(project->FindItem(scene), "Renamed");
        // Takes away just the write permission on the package folder. It happens after opening, so
        // the lock is already in place and the failure belongs to the save alone.
        fs::permissions(package, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        const auto before = FolderSnapshot(package);
        EXPECT_FALSE(project->Save());
        EXPECT_EQ(project->GetSaveFailure(), "The project file cannot be written: Permission denied.");
        EXPECT_EQ(FolderSnapshot(package), before);
        // Close still has the unsaved title to write and needs the folder writable for that.
        fs::permissions(package, fs::perms::owner_write, fs::perm_options::add);
        project->Close();
    });
}

// The backup is worth less than the user's change, so a failing backup is logged and the save
// still counts as a success. An earlier backup must survive the attempt.
TEST(ScrivenerProjectTest, ABackupThatCannotBeWrittenKeepsTheOldOneAndTheSaveGoesOn)
{
    ZellTest::ResetTestServices();
    using Step = FMLibrary::FMSafeWriteStep;
    // The project file is the first file written and renamed, the backup the second.
    const std::pair<Step, int> faults[] = {
        {Step::CreateTemporary, ENOSPC}, {Step::Write, ENOSPC}, {Step::Sync, EIO}, {Step::Rename, EIO}};
    for (const bool hadBackup : {true, false}) {
        // A fault at creation, writing or flushing stops the backup before it is ready, while one
        // at the rename comes when it is complete; neither may leave a staged file in the package.
        for (const auto& [step, error] : faults) {
            SCOPED_TRACE(static_cast<int>(step));
            SCOPED_TRACE(hadBackup ? "with an earlier backup" : "without an earlier backup");
            ZellTest::TestApplication().ClearLoggedLines();
            const std::string package =
                WriteScrivenerPackage("Failure/backup", "Novel", ScrivenerProjectText("Version=\"2.0\""));
            const std::string scrivx = package + "/Novel.scrivx";
            // "<missing>" is what FileText gives for a file that does not exist, so the same
            // comparison below also covers the case without an earlier backup.
            const std::string earlier = hadBackup ? "the other application's last backup" : "<missing>";
            if (hadBackup)
                WriteText(package + "/Files/binder.autosave", earlier);
            auto project = OpenProject(package);
            ASSERT_TRUE(project);
            project->GetLabelId("Change", true);
            const auto before = FolderSnapshot(package);
            {
                // No synopsis was changed, so the second call of a step belongs to the backup.
                // With changed synopses in the save, their files would come in between and the
                // number would have to be higher.
                FaultAt fault(step, 2, error);
                EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
            }
            EXPECT_NE(FileText(scrivx).find(">Change</Label>"), std::string::npos);
            EXPECT_EQ(FileText(package + "/Files/binder.autosave"), earlier);
            // The project file's content has changed, so the snapshots cannot be equal; the number
            // of entries is compared to show that no extra file was left.
            EXPECT_EQ(FolderSnapshot(package).size(), before.size()) << "nothing left beside";
            const auto& lines = ZellTest::TestApplication().GetLoggedLines();
            ASSERT_FALSE(lines.empty());
            // Only a backup that was there is said to be kept.
            EXPECT_NE(lines.back().find(hadBackup ? "without a new backup" : "without a backup"), std::string::npos)
                << lines.back();
            EXPECT_EQ(lines.back().find("keeps the earlier one") != std::string::npos, hadBackup) << lines.back();

            // The next save, its own file's stamp taken, writes the backup again.
            const std::string first = FileText(scrivx);
            // After a save with a failed backup, the project must know its own new file as the
            // current one. Otherwise this second save would take it for another application's
            // change and be refused.
            project->GetLabelId("Later", true);
            EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
            EXPECT_EQ(FileText(package + "/Files/binder.autosave"), first);
            project->Close();
        }
    }
}

// Size and modification time are not enough to recognise the file that was read. Both are made
// equal here, so the change has to be noticed by something else, such as the status time or the
// file's identity.
TEST(ScrivenerProjectTest, AnotherWriterIsNoticedWithTheSameSizeAndTheTimePutBack)
{
    ZellTest::ResetTestServices();
    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    // Both keep the size and put the modification time back to the nanosecond: one writes
    // the file in place, the other replaces it by a rename.
    for (const bool byRename : {false, true}) {
        SCOPED_TRACE(byRename ? "replaced by rename" : "written in place");
        const std::string package = WriteScrivenerPackage("Conflict/sametime", "Novel", valid);
        const std::string scrivx = package + "/Novel.scrivx";
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        project->GetLabelId("Mine", true);
        struct stat status {};
        // The times are taken before the other writer comes, with their nanoseconds, so they can
        // be put back exactly.
        ASSERT_EQ(::stat(scrivx.c_str(), &status), 0);
        std::string theirs = valid;
        // Five letters are replaced by five others, which keeps the size; the title "Draft"
        // becomes "DRAFT".
        theirs.replace(theirs.find("Draft"), 5, "DRAFT");
        const std::string written = byRename ? package + "/theirs.tmp" : scrivx;
        std::ofstream(written, std::ios::binary | std::ios::trunc) << theirs;
        const struct timespec times[2] = {status.st_atim, status.st_mtim};
        // This puts back the access and modification times but cannot set the status time, which
        // the system moves forward by itself. In the rename case it is done on the temporary file,
        // whose times go along with it to the new name.
        ASSERT_EQ(::utimensat(AT_FDCWD, written.c_str(), times, 0), 0);
        if (byRename)
            fs::rename(written, scrivx);
        // Confirms that the set-up is right: with a different size the test would pass without
        // proving its point.
        ASSERT_EQ(fs::file_size(scrivx), static_cast<std::uintmax_t>(status.st_size));

        EXPECT_FALSE(project->Save());
        EXPECT_EQ(project->GetSaveFailure(),
                  "Another application changed the project file after it was opened; its changes were kept.");
        EXPECT_EQ(FileText(scrivx), theirs);
        EXPECT_FALSE(fs::exists(package + "/Files/binder.autosave"));
        project->Close();
    }
}

// The backup goes into place by a rename, which replaces the link itself. Opening the path for
// writing would follow the link and overwrite a file outside the package.
TEST(ScrivenerProjectTest, TheBackupReplacesALinkInsteadOfWritingThroughIt)
{
    ZellTest::ResetTestServices();
    const std::string package = WriteScrivenerPackage("Backup/link", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    const std::string outside = ZellTest::MakeTestFolder("Backup/outside") + "/victim.txt";
    WriteText(outside, "precious");
    fs::create_symlink(outside, package + "/Files/binder.autosave");
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    const std::string original = FileText(package + "/Novel.scrivx");
    project->GetLabelId("Change", true);
    EXPECT_TRUE(project->Save());
    // The first check shows that nothing was written through the link, the next two that a regular
    // file with the earlier project text now stands in its place.
    EXPECT_EQ(FileText(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(package + "/Files/binder.autosave"));
    EXPECT_EQ(FileText(package + "/Files/binder.autosave"), original);
}

// The backup holds the project's earlier text: it lets no one read it whom the project file
// keeps out, taking that file's mode, access list and other attributes, whether it is new or
// replaces an earlier backup that was open to all.
TEST(ScrivenerProjectTest, TheBackupTakesTheProjectFilesAccessNewOrReplaced)
{
    ZellTest::ResetTestServices();
    // The mode of a new file depends on the process's umask, so the guard has to be a named object
    // that lives to the end of the test; a temporary would be gone after this line.
    const ZellTest::ScopedUmask mask;
    const std::string sharedWithOne = ZellTest::ReadableByOneOtherUser();
    // An empty access list means that none is set on the project file, and then none may turn up
    // on the backup either.
    struct Case {
        const char* what;
        mode_t mode;
        std::string accessList;
        bool earlierBackup;
    };
    const Case cases[] = {
        {"private, new", 0600, "", false},
        {"private, over an earlier backup", 0600, "", true},
        {"shared with the group", 0640, "", true},
        {"shared with one other user", 0640, sharedWithOne, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string package = WriteScrivenerPackage("Backup/access" + std::to_string(index++), "Novel",
                                                          ScrivenerProjectText("Version=\"2.0\""));
        const std::string scrivx = package + "/Novel.scrivx";
        const std::string backup = package + "/Files/binder.autosave";
        ::chmod(scrivx.c_str(), c.mode);
        // A freely chosen attribute, to show that attributes in general go along and not just the
        // ones that decide on access.
        ASSERT_TRUE(ZellTest::SetAttribute(scrivx, "user.origin", "field notes"));
        // Set after the mode, because chmod on a file that already has an access list changes the
        // mask inside that list, and the comparison below is exact.
        if (!c.accessList.empty())
            ASSERT_TRUE(ZellTest::SetAttribute(scrivx, ZellTest::kAccessListAttribute, c.accessList));
        if (c.earlierBackup) {
            // The earlier backup is readable by everybody. If the save kept the mode of the file
            // it replaces, a project with mode 0600 would end up with a backup of mode 0644 and
            // the check would fail.
            WriteText(backup, "the other application's last backup");
            ::chmod(backup.c_str(), 0644);
        }
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        const std::string original = FileText(scrivx);
        project->GetLabelId("Change", true);
        EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
        EXPECT_EQ(FileText(backup), original);
        EXPECT_EQ(ZellTest::PermissionsOf(backup), c.mode);
        EXPECT_EQ(ZellTest::AttributeOf(backup, ZellTest::kAccessListAttribute), c.accessList);
        EXPECT_EQ(ZellTest::AttributeOf(backup, "user.origin"), "field notes");
        // The project file itself kept its own.
        EXPECT_EQ(ZellTest::PermissionsOf(scrivx), c.mode);
        project->Close();
    }
}

// The conflict is found before anything is staged, so the synopses, which lie in files of their
// own and were not touched by the other program, stay unwritten too.
TEST(ScrivenerProjectTest, ARefusedSaveWritesNoSynopsisNoBackupAndNothingElse)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::CopyScrivenerFixture("Items", "Refused/items");
    const std::string scrivx = package + "/Items.scrivx";
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string bare = "A1000000-0000-4000-8000-000000000005";
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
    project->SetItemProperty(project->FindItem(bare), "Synopsis", "New.");
    project->SetItemTitle(project->FindItem(bare), "Renamed");
    // A comment after the root element keeps the file valid and its items the same, so the refusal
    // can only stem from the file being different from the one read.
    WriteText(scrivx, FileText(scrivx) + "<!-- theirs -->\n");
    auto before = FolderSnapshot(package);

    EXPECT_FALSE(project->Save());
    EXPECT_EQ(project->GetSaveFailure(),
              "Another application changed the project file after it was opened; its changes were kept.");
    EXPECT_EQ(FolderSnapshot(package), before);
    project->Close();
    // The snapshot is keyed by path relative to the package. The lock is the one entry Close may
    // take away; everything else has to be as before, so Close did not push the refused change
    // through.
    before.erase("Files/user.lock");
    EXPECT_EQ(FolderSnapshot(package), before);

    // Once the project file is the one read, the whole change is written, synopses included.
    project = OpenProject(package);
    ASSERT_TRUE(project);
    // The new object has read the other program's file and knows nothing of the edits made on the
    // old one, so they have to be made again.
    project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
    project->SetItemTitle(project->FindItem(bare), "Renamed");
    EXPECT_TRUE(project->Save());
    EXPECT_EQ(FileText(package + "/Files/Data/" + scene + "/synopsis.txt"), "Rewritten.");
    EXPECT_NE(FileText(scrivx).find("<Title>Renamed</Title>"), std::string::npos);
    // A successful save leaves no failure text, so a message from an earlier attempt cannot be
    // mistaken for a current one.
    EXPECT_EQ(project->GetSaveFailure(), "");
}

// The link leads to a perfectly valid project. Following it would open that one under the wrong
// package, and a later save would either change it or cut the link.
TEST(ScrivenerProjectTest, AProjectFileThatIsALinkIsRefusedAndNothingIsWritten)
{
    ZellTest::ResetTestServices();
    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    const std::string other = WriteScrivenerPackage("LinkedFile/other", "Other", valid);
    const std::string package = WriteScrivenerPackage("LinkedFile/hostile", "Novel", valid);
    fs::remove(package + "/Novel.scrivx");
    fs::create_symlink(other + "/Other.scrivx", package + "/Novel.scrivx");
    // Two levels up from the package lies the folder with both packages, so a change to the
    // project the link points to would be seen as well.
    const std::string folder = fs::path(package).parent_path().parent_path().string();
    const auto before = FolderSnapshot(folder);
    // The link is tried both as the file found inside the package and as the path given directly,
    // since the two reach the project file in different ways.
    for (const std::string& path : {package, package + "/Novel.scrivx"}) {
        ErrorReport error;
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, path, error)) << path;
        EXPECT_EQ(error.code, 17) << path;
        EXPECT_EQ(error.message,
                  "The selected project appears to be corrupt and could not be opened.<br />If the problem persists, "
                  "please open and close the project in Scrivener.");
        EXPECT_EQ(FolderSnapshot(folder), before) << path;
    }
}

TEST(ScrivenerProjectTest, AFolderAtTheBackupsPlaceIsKeptAndTheBackupSkipped)
{
    ZellTest::ResetTestServices();
    ZellTest::TestApplication().ClearLoggedLines();
    const std::string package =
        WriteScrivenerPackage("Backup/folder", "Novel", ScrivenerProjectText("Version=\"2.0\""));
    // Writing a file below the backup's name turns that name into a folder, which a file cannot
    // replace by a rename.
    WriteText(package + "/Files/binder.autosave/keep.txt", "someone's");
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    project->GetLabelId("Change", true);
    EXPECT_TRUE(project->Save());
    EXPECT_EQ(FileText(package + "/Files/binder.autosave/keep.txt"), "someone's");
    EXPECT_NE(FileText(package + "/Novel.scrivx").find(">Change</Label>"), std::string::npos);
    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    ASSERT_FALSE(lines.empty());
    // A folder is no earlier backup, so the line must say "without a backup" and not "without a
    // new backup".
    EXPECT_NE(lines.back().find("without a backup"), std::string::npos) << lines.back();
}

// The reasons share code 15 with a lock held by another program, so the message alone tells the
// user what is wrong with the Files folder.
TEST(ScrivenerProjectTest, WhyNoLockCouldBeTakenIsNamed)
{
    ZellTest::ResetTestServices();
    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    struct Case {
        const char* label;
        // Changes a freshly written, valid package, so that the broken Files folder is the single
        // reason for the refusal.
        std::function<void(const std::string& package)> spoil;
        std::string message;
    };
    const Case cases[] = {
        {"no Files folder", [](const std::string& package) { fs::remove_all(package + "/Files"); },
         "The selected project has no Files folder, so it cannot be synced.<br />Please try opening the project with "
         "Scrivener to resolve the issue."},
        {"Files is a link",
         [](const std::string& package) {
             fs::remove_all(package + "/Files");
             fs::create_symlink(ZellTest::MakeTestFolder("Lock/elsewhere"), package + "/Files");
         },
         "The selected project's Files folder is a link to another place, which the sync does not write through.<br />"
         "Please try opening the project with Scrivener to resolve the issue."},
        {"Files is a file",
         [](const std::string& package) {
             fs::remove_all(package + "/Files");
             WriteText(package + "/Files", "x");
         },
         "The selected project cannot be written to (Not a directory), so it cannot be synced.<br />Please make sure "
         "the project is not read-only."},
    };
    // The counter gives each case a folder of its own, so a spoiled package does not get into the
    // next case.
    int index = 0;
    for (const Case& c : cases) {
        const std::string package = WriteScrivenerPackage("Lock/why" + std::to_string(index++), "Novel", valid);
        c.spoil(package);
        ErrorReport error;
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, package, error)) << c.label;
        EXPECT_EQ(error.code, 15) << c.label;
        EXPECT_EQ(error.message, c.message) << c.label;
    }
}

// Saving rewrites the whole file, including the titles nobody changed. Those have to come out as
// the same bytes, and where that is not possible the file is left alone, although it could be
// opened.
TEST(ScrivenerProjectTest, UntouchedTitlesAndTheDoctypeComeBackByteForByteOrTheFileIsNotWritten)
{
    ZellTest::ResetTestServices();
    struct Case {
        std::string title;  // as it stands in the file
        bool keepable;
    };
    // Comments and CDATA inside a title can be kept as they are. The other three cannot: the byte
    // E9 begins a longer UTF-8 sequence that does not follow, and XML 1.0 allows the characters 0B
    // and 01 neither directly nor as a reference. The literal is split before "B" because the
    // compiler would read that letter as another digit of the escape.
    const Case cases[] = {
        {"a<!-- note -->b", true},
        {"x<![CDATA[1<2]]>y", true},
        {"Caf\xE9", false},
        {"A\x0B" "B", false},
        {"A&#x1;B", false},
    };
    const std::string doctype = "<!DOCTYPE ScrivenerProject SYSTEM \"scrivener.dtd\">";
    const std::string other = "C0000000-0000-4000-8000-000000000003";
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype +
            "\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
            "<BinderItem UUID=\"C0000000-0000-4000-8000-000000000001\" Type=\"DraftFolder\"><Title>Draft</Title>"
            "<Children><BinderItem UUID=\"C0000000-0000-4000-8000-000000000002\" Type=\"Text\"><Title>" +
            c.title + "</Title></BinderItem>"
            "<BinderItem UUID=\"" + other + "\" Type=\"Text\"><Title>Other</Title></BinderItem>"
            "</Children></BinderItem>\n</Binder>\n</ScrivenerProject>\n";
        const std::string package = WriteScrivenerPackage("Untouched/title" + std::to_string(index++), "Novel", text);
        const std::string scrivx = package + "/Novel.scrivx";
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        // Another item is renamed, so the save has a reason to write while the title under test
        // stays untouched.
        project->SetItemTitle(project->FindItem(other), "Renamed");
        const auto before = FolderSnapshot(package);
        EXPECT_EQ(project->Save(), c.keepable);
        const std::string written = FileText(scrivx);
        if (c.keepable) {
            const std::string start = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + doctype + "\n<ScrivenerProject";
            // Position 0 means that the declaration and the doctype stand at the very beginning,
            // with nothing added or moved in front of them.
            EXPECT_EQ(written.find(start), 0u);
            EXPECT_NE(written.find("<Title>" + c.title + "</Title>"), std::string::npos) << written;
            EXPECT_NE(written.find("<Title>Renamed</Title>"), std::string::npos);
        } else {
            // Written back, the repaired text would stand where the user's was.
            EXPECT_EQ(project->GetSaveFailure(), "The project file holds text that cannot be kept (a control character "
                                                 "or broken UTF-8), so it was not written back.");
            EXPECT_EQ(FolderSnapshot(package), before);
        }
    }
}

namespace {

// Replaces the first match alone. A text that is not found is recorded as a failure and the input
// comes back unchanged, so a fixture that no longer fits is noticed and does not quietly weaken a
// case.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}

// These files would lose or change something if they were read into the tree and written back, so
// they are refused at opening, before the user puts work into them. The message stays general, and
// the details name what was found.
TEST(ScrivenerProjectTest, AFileTheTreeWouldNotWriteBackAsReadIsRefusedAtOpenWithWhatWasFound)
{
    ZellTest::ResetTestServices();
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    // Cuts the declaration off by its length, so the fixture text has to begin with exactly the
    // string above; the cases then put other openings in front of the same body.
    const std::string body = valid.substr(declaration.size());
    const std::string byCo = Replaced(body, "<Title>Draft</Title>", "<Title>By &co;</Title>");
    struct Case {
        const char* label;
        std::string text;
        // Pieces of text that must occur somewhere in the details, in whichever entry and order.
        std::vector<std::string> named;
    };
    // The quoted ">" checks that the end of the subset is not taken from inside a string. The
    // entity "&co;" appears twice: once declared in the internal subset, where the subset is the
    // complaint, and once undeclared, where the entity itself is named.
    const Case cases[] = {
        {"internal subset",
         declaration + "<!DOCTYPE ScrivenerProject [ <!ENTITY co \"Company Name\"> ]>\n" + byCo,
         {"internal subset", "<!ENTITY co \"Company Name\">"}},
        {"subset with a quoted >",
         declaration + "<!DOCTYPE ScrivenerProject [ <!ENTITY gt2 \"a>b\"> ]>\n" + body, {"internal subset"}},
        {"undeclared entity", declaration + "<!DOCTYPE ScrivenerProject SYSTEM \"project.dtd\">\n" + byCo, {"&co;"}},
        {"entity in an attribute", declaration + Replaced(body, "Type=\"TrashFolder\"", "Type=\"&trash;\""), {"&trash;"}},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + Replaced(body, "Draft<", "Caf\xE9<"),
         {"ISO-8859-1"}},
        {"byte order mark", "\xEF\xBB\xBF" + valid, {"byte order mark"}},
        {"no declaration", body, {"declaration", "<ScrivenerProject Version=\"2.0\">"}},
        {"instruction after the root", valid + "<?xml-stylesheet href=\"a.css\"?>\n",
         {"processing instruction", "xml-stylesheet", "after the root element"}},
    };
    const std::string corrupt =
        "The selected project appears to be corrupt and could not be opened.<br />If the problem persists, please "
        "open and close the project in Scrivener.";
    int index = 0;
    for (const Case& c : cases) {
        const std::string package = WriteScrivenerPackage("Unkept/case" + std::to_string(index++), "Novel", c.text);
        const std::string folder = fs::path(package).parent_path().string();
        const auto before = FolderSnapshot(folder);
        ErrorReport error;
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, package, error)) << c.label;
        EXPECT_EQ(error.code, 17) << c.label;
        EXPECT_EQ(error.message, corrupt) << c.label;
        // The details are joined into one text, so a piece is found no matter which of the entries
        // holds it.
        std::string details;
        for (const std::string& detail : error.details)
            details += detail + "\n";
        for (const std::string& name : c.named)
            EXPECT_NE(details.find(name), std::string::npos) << c.label << " details: " << details;
        EXPECT_EQ(FolderSnapshot(folder), before) << c.label;
    }
}

// An XML reader turns a plain line break or tab inside an attribute into a space, so these have to
// be written back as references such as &#10;. Titles made of white space alone must not be
// dropped or trimmed either.
TEST(ScrivenerProjectTest, BlankTextAndAttributeLineBreaksComeBackAsRead)
{
    ZellTest::ResetTestServices();
    const std::string text =
        Replaced(Replaced(ScrivenerProjectText("Version=\"2.0\" Note=\"one&#10;two&#9;three&#13;four\""),
                          "<Title>Research</Title>", "<Title>   </Title>"),
                 "<Title>Trash</Title>", "<Title>\n\t</Title>");
    const std::string package = WriteScrivenerPackage("BlankText/novel", "Novel", text);
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    // The three spaces have to survive the reading already, since what is lost there could not be
    // written back later.
    EXPECT_EQ(project->FindItem("1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F0")->GetTitle(), "   ");
    // Renames a different item, so the file is written while the blank titles remain as they were
    // read.
    project->SetItemTitle(project->FindItem("0D8F8B0C-1A2B-4C3D-8E4F-5A6B7C8D9E0F"), "Renamed");
    ASSERT_TRUE(project->Save()) << project->GetSaveFailure();
    const std::string written = FileText(package + "/Novel.scrivx");
    EXPECT_NE(written.find("<Title>Renamed</Title>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Title>   </Title>"), std::string::npos) << written;
    EXPECT_NE(written.find("<Title>\n\t</Title>"), std::string::npos) << written;
    EXPECT_NE(written.find("Note=\"one&#10;two&#9;three&#13;four\""), std::string::npos) << written;
}

// One value the file cannot hold must not block the save. It is turned down when it is set, the
// item keeps its earlier value, and the other changes still go through.
TEST(ScrivenerProjectTest, AValueTheFileCannotHoldIsRefusedForThatItemAndTheRestIsSaved)
{
    ZellTest::ResetTestServices();
    ZellTest::TestApplication().ClearLoggedLines();
    const std::string package = ZellTest::CopyScrivenerFixture("Items", "Unholdable/items");
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string bare = "A1000000-0000-4000-8000-000000000005";
    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    // A control character, a broken UTF-8 sequence and the delete character 7F, each tried on the
    // title, on a custom property and on the synopsis, which is stored in a separate file.
    for (const std::string& bad : {std::string("A\x01" "B"), std::string("Caf\xE9"), std::string("x\x7F")}) {
        project->SetItemTitle(project->FindItem(scene), bad);
        project->SetItemProperty(project->FindItem(scene), "place", bad);
        project->SetItemProperty(project->FindItem(scene), "Synopsis", bad);
    }
    EXPECT_EQ(project->FindItem(scene)->GetTitle(), "Scene");
    EXPECT_EQ(project->FindItem(scene)->GetPropertyValue("place"), "Harbour");
    EXPECT_EQ(project->FindItem(scene)->GetPropertyValue("Synopsis"), "What happens.");
    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    ASSERT_FALSE(lines.empty());
    // The synopsis is set last in the loop, so the last line speaks of it. The item is called
    // "Scene" because its new title had been refused just before.
    EXPECT_EQ(lines.back(), "The Synopsis of the item \"Scene\" was not written: it holds a control character or "
                            "broken UTF-8, which the project file cannot hold.");
    project->SetItemTitle(project->FindItem(bare), "Renamed");
    EXPECT_TRUE(project->Save());
    EXPECT_NE(FileText(package + "/Items.scrivx").find("<Title>Renamed</Title>"), std::string::npos);
}

// Counts the access brackets the project opens and closes.
class CountingFileSystem final : public ZLStandardFileSystemDelegate {
public:
    using ZLStandardFileSystemDelegate::ZLStandardFileSystemDelegate;
    // Grants the access without asking the real delegate and hands out the path as token, so that
    // the caller has something to end. Each success counted here has to be matched by one call of
    // EndFileAccess.
    bool BeginFileAccess(const std::string& path, std::string& token) override
    {
        ++begun;
        token = path;
        return true;
    }
    bool EndFileAccess(const std::string&) override
    {
        ++ended;
        return true;
    }
    int begun = 0;
    int ended = 0;
};

// Compares the number of accesses begun and ended over two refused openings and one full cycle of
// opening, changing, saving and closing. The refusals matter most, as an early return is where an
// ending is easily forgotten.
TEST(ScrivenerProjectTest, EveryFileAccessIsEndedOnEveryWayOut)
{
    ZellTest::ResetTestServices();
    CountingFileSystem counting({ZellTest::TestFileSystem().GetBundlePath(), ZellTest::TestFileSystem().GetAppSupportDirectory(),
                                 ZellTest::TestFileSystem().GetCacheDirectory()});
    ZLFileSystemDelegate* installed = gFileSystemDelegate;
    // The project finds its file system through this global pointer, so the counting one has to be
    // in place before the first Create and must live as long as it is installed.
    gFileSystemDelegate = &counting;

    const std::string valid = ScrivenerProjectText("Version=\"2.0\"");
    const std::string broken = WriteScrivenerPackage("Access/broken", "Novel", "<?xml version=\"1.0\"?>\n<Broken");
    const std::string locked = WriteScrivenerPackage("Access/locked", "Novel", valid);
    WriteText(locked + "/Files/user.lock", "x");
    for (const std::string& path : {broken, locked}) {
        ErrorReport error;
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, path, error));
    }
    {
        auto project = OpenProject(ZellTest::CopyScrivenerFixture("Novel", "Access/novel"));
        ASSERT_TRUE(project);
        project->GetLabelId("New", true);
        project->Save();
        project->Close();
    }
    // Put back before the local object goes out of scope, as the global would otherwise point to
    // an object that no longer exists.
    gFileSystemDelegate = installed;
    // Without this, the comparison below would also hold if no access had been counted at all,
    // with 0 on both sides.
    EXPECT_GT(counting.begun, 0);
    EXPECT_EQ(counting.begun, counting.ended);
}

// Goes through the sync manager and not through Create, once with the package and once with its
// project file. The same package serves both rounds, so the second sees what the first one saved.
TEST(ScrivenerProjectTest, TheSyncManagerOpensBothPathFormsAndClosesWithTheLock)
{
    ZellTest::ResetTestServices();
    auto timeline = ZLTimeline::CreateNew();
    // The manager works with a plain pointer to the timeline, so the timeline is declared first
    // and is destroyed after it.
    ZLSyncManager manager(nullptr, timeline.get());
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Manager/novel");
    for (const std::string& path : {package, package + "/Novel.scrivx"}) {
        ErrorReport error;
        ASSERT_TRUE(manager.OpenProject(path, error)) << path << ": " << error.message;
        auto* project = dynamic_cast<ZLScrivenerProject*>(manager.GetProject());
        ASSERT_NE(project, nullptr);
        EXPECT_EQ(project->GetProjectKind(), 0);
        EXPECT_EQ(manager.GetProjectId(), "5D1F7E2A-3B4C-4D5E-8F60-718293A4B5C6");
        EXPECT_TRUE(fs::exists(package + "/Files/user.lock"));

        // A new label takes the template's colour of its name.
        ZLNamedColor* color = timeline->GetMetaTemplate()->GetDefaultColor();
        ASSERT_NE(color, nullptr);
        // In the first round this creates the label, in the second it finds the one that was
        // saved, so the colour is checked both fresh and after a trip through the file.
        const int label = project->GetLabelId(color->GetName(), true);
        // Written with six decimals and read back on the second opening.
        const FMLibrary::FMColor expected = manager.GetColorForName(color->GetName());
        const FMLibrary::FMColor made = project->GetLabelColor(label);
        // Six decimals shift a value by at most 0.0000005, well within the tolerance of 0.00001,
        // while a different colour would be far outside it.
        EXPECT_NEAR(made.red, expected.red, 1e-5);
        EXPECT_NEAR(made.green, expected.green, 1e-5);
        EXPECT_NEAR(made.blue, expected.blue, 1e-5);
        manager.CloseProject();
        EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
    }
}

// A save names its temporary files after the target plus ".saving-" or ".earlier-" and two groups
// of hexadecimal digits. Opening clears such files, but only beside files a save would write and
// only in the exact form, so that similar names of other people's files are kept.
TEST(ScrivenerProjectTest, OpeningRemovesWhatAStoppedSaveLeftBesideItsFilesAndNothingElse)
{
    ZellTest::ResetTestServices();
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    struct Case {
        const char* fixture;
        // The files a save of ours writes, relative to the package.
        std::vector<std::string> written;
        // Names beside them that are not ours.
        std::vector<std::string> someones;
    };
    const Case cases[] = {
        {"Items",
         {"Items.scrivx", "Files/binder.autosave", "Files/Data/" + scene + "/synopsis.txt"},
         {"Items.scrivx.earlier-notes", "Files/Data/" + scene + "/synopsis.txt.saving-draft",
          "Files/Data/" + scene + "/content.rtf.saving-0123ABCD-4567", "Items.scrivx.saving-0123abcd-4567"}},
        {"Old",
         {"Old.scrivx", "Files/binder.autosave", "Files/Docs/12_synopsis.txt", "Files/13_synopsis.txt"},
         {"Old.scrivx.earlier-notes", "Files/Docs/12_synopsis.txt.saving-draft",
          "Files/Docs/99_synopsis.txt.saving-0123ABCD-4567"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string package = ZellTest::CopyScrivenerFixture(c.fixture, std::string("Leftovers/") + c.fixture);
        const auto clean = FolderSnapshot(package);
        for (const std::string& name : c.someones)
            WriteText(package + "/" + name, "someone's");
        // Has the exact form of a staged name beside a file we do write, but it is a folder. The
        // sweep removes files, so it belongs to the things that have to remain.
        fs::create_directories(package + "/" + c.written.front() + ".saving-FEDCBA98-7654");
        // Taken after the foreign names and before our own leftovers are planted: this is what the
        // package must look like once the sweep is done.
        const auto kept = FolderSnapshot(package);
        for (const std::string& file : c.written) {
            // Both kinds are planted for each file: the unfinished new text, and the replaced one
            // that a save sets aside until it is through.
            WriteText(package + "/" + file + ".saving-0123ABCD-4567", "half a save");
            WriteText(package + "/" + file + ".earlier-89ABCDEF-0123", "what a save replaced");
        }
        const auto planted = FolderSnapshot(package);

        // While another application holds the project, its files are not ours to touch.
        WriteText(package + "/Files/user.lock", "app: Scrivener\n");
        ErrorReport error;
        // The refused opening has to stop at the lock, before the sweep, as the staged files could
        // belong to a save that is still running.
        EXPECT_FALSE(ZLScrivenerProject::Create(nullptr, package, error));
        fs::remove(package + "/Files/user.lock");
        EXPECT_EQ(FolderSnapshot(package), planted);

        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        auto opened = FolderSnapshot(package);
        // Our own lock is new since the snapshot and is no leftover, so it is taken out before the
        // comparison.
        opened.erase("Files/user.lock");
        EXPECT_EQ(opened, kept);
        // Checks the set-up: all the foreign names and the one folder were really added. For
        // "Items" that makes four names and one folder on top of the clean copy.
        EXPECT_EQ(kept.size(), clean.size() + c.someones.size() + 1);
        project->Close();
    }
}

// The files below the folder that a safe write names as its own.
std::vector<std::string> StagedFiles(const std::string& folder)
{
    // The pattern is tied to the end of the path and takes capital digits only, so a name such as
    // "synopsis.txt.saving-draft" does not count as ours.
    static const std::regex staged("\\.(saving|earlier)-[0-9A-F]{8}-[0-9A-F]{4}$");
    std::vector<std::string> names;
    for (const auto& entry : FolderSnapshot(folder)) {
        if (std::regex_search(entry.first, staged))
            names.push_back(entry.first);
    }
    return names;
}

// A save whose process ends at one of its steps, as a killed one does; opening the project
// again leaves none of its files, wherever it stopped.
TEST(ScrivenerProjectTest, NothingOfAStoppedSaveOutlivesTheNextOpen)
{
    ZellTest::ResetTestServices();
    using Step = FMLibrary::FMSafeWriteStep;
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string bare = "A1000000-0000-4000-8000-000000000005";
    // The save stages the project file, the two synopses and the backup, in this order, then
    // renames them in the same order.
    const std::pair<Step, int> stops[] = {{Step::Write, 2},  {Step::CreateTemporary, 4}, {Step::Rename, 2},
                                          {Step::Rename, 3}, {Step::Rename, 4}};
    for (const auto& [step, nth] : stops) {
        // Puts step and count into one number for the failure message, so a step numbered 3
        // stopped at its second call shows as 32.
        SCOPED_TRACE(static_cast<int>(step) * 10 + nth);
        const std::string package = ZellTest::CopyScrivenerFixture("Items", "Stopped/items");
        WriteText(package + "/Files/Data/" + scene + "/synopsis.txt.saving-draft", "someone's");
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
        project->SetItemProperty(project->FindItem(bare), "Synopsis", "New.");
        // The child gets a copy of the open project with its unsaved edits and does the saving, so
        // it can be ended in mid-save without ending the test.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int seen = 0;
            // The process ends just before the step is carried out. Leaving through _exit runs no
            // destructors, so the staged files stay as they would after a kill. The bindings are
            // copied into new captures because C++17 does not let a lambda capture them directly.
            FMLibrary::SetSafeWriteFaultHook([&seen, step = step, nth = nth](Step at) {
                if (at == step && ++seen == nth)
                    ::_exit(0);
                return 0;
            });
            project->Save();
            ::_exit(1);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Exit code 1 means that the save came to its end without reaching the chosen step, so the
        // case would have tested nothing.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save ended before the step";
        // Something must have been left behind, or the empty list expected after the next opening
        // would prove nothing.
        ASSERT_FALSE(StagedFiles(package).empty());
        // This process's lock goes with its project; the next open is ours again.
        project.reset();

        project = OpenProject(package);
        ASSERT_TRUE(project);
        EXPECT_EQ(StagedFiles(package), std::vector<std::string>());
        EXPECT_EQ(FileText(package + "/Files/Data/" + scene + "/synopsis.txt.saving-draft"), "someone's");
        project->Close();
    }
}

// A commit stopped once the project file took its place leaves the earlier file as a second
// name of the project file. Removing it changes the file's status time, which the next save
// must not take for another application's change.
TEST(ScrivenerProjectTest, AProjectWhoseEarlierFileWasSweptAtOpenSavesAndCloses)
{
    ZellTest::ResetTestServices();
    const std::string scene = "A1000000-0000-4000-8000-000000000003";
    const std::string package = ZellTest::CopyScrivenerFixture("Items", "Swept/items");
    const std::string earlier = package + "/Items.scrivx.earlier-89ABCDEF-0123";
    // The second name shares the file with the project file itself, as after a commit that stopped
    // halfway. Deleting it leaves the content and the modification time alone but moves the status
    // time of the shared file.
    fs::create_hard_link(package + "/Items.scrivx", earlier);

    auto project = OpenProject(package);
    ASSERT_TRUE(project);
    EXPECT_FALSE(fs::exists(earlier));
    project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten.");
    // The file's stamp therefore has to be taken after the sweep. One taken before it would differ
    // by now, and this save would be refused as a conflict.
    EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
    project->SetItemProperty(project->FindItem(scene), "Synopsis", "Rewritten at close.");
    // Saves the second change as part of closing, which also shows that the stamp was renewed
    // after the first save.
    project->Close();
    EXPECT_EQ(FileText(package + "/Files/Data/" + scene + "/synopsis.txt"), "Rewritten at close.");
    EXPECT_FALSE(fs::exists(package + "/Files/user.lock"));
}

// The user knows an item by the title in the project file, so a failure names that one and not the
// new title, which exists in memory alone as long as the save has not gone through.
TEST(ScrivenerProjectTest, ASynopsisThatCannotBeWrittenIsNamedByTheTitleTheProjectFileHolds)
{
    ZellTest::ResetTestServices();
    struct Case {
        const char* fixture;
        const char* title;
        const char* synopsis;
    };
    // The old format's file holds no UUIDs: the item is found there by its number.
    const Case cases[] = {
        {"Items", "Scene", "Files/Data/A1000000-0000-4000-8000-000000000003/synopsis.txt"},
        {"Old", "Twelve", "Files/Docs/12_synopsis.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string package = ZellTest::CopyScrivenerFixture(c.fixture, std::string("SynopsisName/") + c.fixture);
        const std::string synopsis = package + "/" + c.synopsis;
        auto project = OpenProject(package);
        ASSERT_TRUE(project);
        ZLSyncItem* item = nullptr;
        // Looks the item up by its title because that works for both fixtures, while the ids of
        // the old format are not written in its file.
        for (const auto& [id, candidate] : project->GetItemsById()) {
            if (candidate->GetTitle() == c.title)
                item = candidate;
        }
        ASSERT_NE(item, nullptr);
        // Each time the sync renames the item and gives it a synopsis that a folder in its
        // place refuses; the item is named as the file on disk has it.
        const std::pair<std::string, std::string> renames[] = {{"Renamed by the timeline", c.title},
                                                               {"Renamed again", "Renamed by the timeline"}};
        // In the first round of "Items" the failure names "Scene" though the item is already
        // called "Renamed by the timeline". The retry saves that title, so it is the one named in
        // the second round, when memory holds "Renamed again".
        for (const auto& [title, named] : renames) {
            project->SetItemTitle(item, title);
            project->SetItemProperty(item, "Synopsis", "New for " + title);
            fs::remove(synopsis);
            // A folder where the synopsis belongs makes the write impossible for a superuser too,
            // so no change of permissions or user is needed here.
            fs::create_directories(synopsis);
            EXPECT_FALSE(project->Save());
            EXPECT_EQ(project->GetSaveFailure(), "The synopsis of the item \"" + named + "\" could not be written.");
            // Works because the folder is still empty; it would fail if the save had left a file
            // inside.
            fs::remove(synopsis);
            // The same change goes through once the place is free, which also brings the title on
            // disk up to date for the next round.
            EXPECT_TRUE(project->Save()) << project->GetSaveFailure();
            EXPECT_EQ(FileText(synopsis), "New for " + title);
        }
        project->Close();
    }
}

}
