/*
 * Checks how documents are opened, saved and closed, on real files in a folder of each test's own.
 * TextDocument can fail a write, refuse to close or run code in the middle of a read or write;
 * TextController makes such documents, and the fixture ties both to a headless platform whose
 * alerts and panels take scripted answers. Most tests open a file, mark an edit and save, directly
 * or by a stage and a later commit, then compare the file's text, the folder's listing, the alerts
 * shown and the edited state.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "Library/FMSafeFile.h"
#include "Platform/Documents/PlatformDocument.h"
#include "Platform/Documents/PlatformDocumentController.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/ScriptedAlerts.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/PlatformError.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/PlatformApplication.h"
#include "Platform/Shell/Window.h"
#include "Support/AccessList.h"
#include "Support/ChildProcess.h"
#include "Support/OrdinaryUser.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// A document of text: it writes its text, or a part of it and then fails.
class TextDocument : public PlatformDocument {
public:
    using PlatformDocument::PlatformDocument;

    std::string text = "new";
    // A failing write still puts the first character on disk, so a half-written file exists that
    // the save has to clear away.
    bool failWrite = false;
    bool mayClose = true;
    std::vector<std::string> reads;
    int writes = 0;
    // Whether a read of the document's own file sweeps what stopped saves left, as the
    // timeline's window does; what happens to the file while it is read.
    bool sweepsLeftovers = false;
    std::function<void()> whileReading;
    // What happens to the file while the new one is written beside it.
    std::function<void()> whileWriting;

    // The path is noted before anything can fail, so reads counts failed attempts too. The hook
    // runs before the sweep, so a change it makes to the file is already there when leftovers are
    // removed.
    bool readFromURL_ofType_error(const std::string& path, const std::string&, PlatformError* error) override
    {
        reads.push_back(path);
        if (whileReading)
            whileReading();
        if (fs::exists(path)) {
            if (sweepsLeftovers)
                removeLeftoversOfStoppedSaves();
            return true;
        }
        if (error)
            *error = PlatformError{"Test", 1, {{kLocalizedDescriptionKey, "Missing"}}};
        return false;
    }
    // The count goes up before the hook and the write, so writes staying at 0 proves that a save
    // was refused before the document was asked for its content. The temporary stream closes at
    // the end of its statement, so the bytes are in the file when this returns.
    bool writeToURL_ofType_error(const std::string& path, const std::string&, PlatformError* error) override
    {
        ++writes;
        if (whileWriting)
            whileWriting();
        std::ofstream(path) << (failWrite ? text.substr(0, 1) : text);
        if (!failWrite)
            return true;
        if (error)
            *error = PlatformError{"Disk full", 101, {}};
        return false;
    }
    // This is what the save panel offers as its allowed type, and what turns a chosen "Draft" into
    // "Draft.txt".
    std::string fileNameExtensionForType_saveOperation(const std::string&, SaveOperation) const override
    {
        return "txt";
    }
    bool windowShouldClose(void*) override { return mayClose; }
};

class TextController : public PlatformDocumentController {
public:
    using PlatformDocumentController::PlatformDocumentController;
    // The settings are copied when a document is made, so a test must set them on the controller
    // before it calls Open; a later change does not reach documents already open.
    std::shared_ptr<PlatformDocument> makeDocument() override
    {
        auto document = std::make_shared<TextDocument>(services());
        document->sweepsLeftovers = sweepsLeftovers;
        document->whileReading = whileReading;
        return document;
    }
    // Given to each document made.
    bool sweepsLeftovers = false;
    std::function<void()> whileReading;
    std::string defaultType() const override { return "text"; }
};

class PlatformDocumentTest : public ::testing::Test {
protected:
    // The folder is named after the running test, which keeps the tests' files apart. Whatever the
    // scripted alerts and panels report as a failure becomes a failure of the test.
    void SetUp() override
    {
        folder = ZellTest::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        platform.alerts().setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        platform.panels().setFailureHandler([](const std::string& message) { ADD_FAILURE() << message; });
        platform.application().setDocumentController(&controller);
    }

    std::string PathFor(const std::string& name) const { return folder + "/" + name; }
    // A missing file reads as empty text, the same as an empty one, so tests that care which it is
    // also compare the listing.
    std::string Read(const std::string& name) const
    {
        std::ifstream in(PathFor(name));
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Sorted because a directory is read in no fixed order. The sort goes by bytes, which puts
    // capitals before small letters: "ReadOnly.txt" comes before "elsewhere". Folders and links
    // are listed like files, so a leftover of a save shows up as an extra name.
    std::vector<std::string> Listing() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Relies on the completion handler having run by the time the call returns. The result is null
    // when the open failed, and it is the document already there when the file is open, so a test
    // that wants a fresh read closes the earlier document first.
    std::shared_ptr<TextDocument> Open(const std::string& name)
    {
        std::shared_ptr<PlatformDocument> opened;
        controller.openDocumentWithContentsOfURL_display_completionHandler(
            PathFor(name), true, [&](std::shared_ptr<PlatformDocument> document, bool, const PlatformError*) {
                opened = std::move(document);
            });
        return std::dynamic_pointer_cast<TextDocument>(opened);
    }

    std::string folder;
    // Declared before the controller, which takes its services, and so destroyed after it.
    HeadlessPlatform platform;
    TextController controller{platform.services()};
};

TEST_F(PlatformDocumentTest, ASaveReplacesTheFileWholeOrLeavesItAsItWas)
{
    std::ofstream(PathFor("Notes.txt")) << "old text";
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    document->updateChangeCount(PlatformDocument::ChangeDone);

    document->text = "the whole new text";
    document->failWrite = true;
    const PlatformError* failure = nullptr;
    // The error is copied inside the handler, as the pointer need not outlive the call. Afterwards
    // the pointer itself is only compared with null.
    PlatformError seen;
    document->saveToURL_ofType_forSaveOperation_completionHandler(
        PathFor("Notes.txt"), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* error) {
            failure = error;
            if (error)
                seen = *error;
        });
    EXPECT_NE(failure, nullptr);
    EXPECT_EQ(seen.domain, "Disk full");
    EXPECT_EQ(Read("Notes.txt"), "old text");
    // The failed write had put the one character "t" on disk; a single name in the folder shows
    // that it went elsewhere than into Notes.txt and was removed again.
    EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
    EXPECT_TRUE(document->isDocumentEdited());

    document->failWrite = false;
    // Works without a new change being marked, because the failed save left the document edited.
    EXPECT_TRUE(document->saveInPlaceIfEdited());
    EXPECT_EQ(Read("Notes.txt"), "the whole new text");
    EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
    EXPECT_FALSE(document->isDocumentEdited());
    // The document must take the date of the file it just wrote as its own, or its next save would
    // mistake that file for another writer's.
    EXPECT_EQ(document->fileModificationDate(), PlatformDocument::ModificationDateOfFile(PathFor("Notes.txt")));
}

TEST_F(PlatformDocumentTest, ASaveKeepsTheModeAndTheLinkOfTheFileItReplacesAndLeavesAReadOnlyOneAlone)
{
    struct Case {
        const char* name;
        fs::perms mode;
        // Reached through a link beside it to the file in another folder.
        bool linked;
        // Whether the save should go through: it does for the modes that let the owner write, 0600
        // and 0640, and not for 0444, with or without a link.
        bool saved;
    };
    const Case cases[] = {
        {"ReadOnly.txt", fs::perms(0444), false, false},
        {"Private.txt", fs::perms(0600), false, true},
        {"Linked.txt", fs::perms(0640), true, true},
        {"LinkedReadOnly.txt", fs::perms(0444), true, false},
    };
    fs::create_directories(PathFor("elsewhere"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string named = c.linked ? std::string("elsewhere/") + c.name : std::string(c.name);
        const std::string file = PathFor(named);
        // The text is written before the mode is set, because 0444 would keep an ordinary user
        // from writing it.
        std::ofstream(file) << "old text";
        fs::permissions(file, c.mode);
        // The link's target is relative and is resolved from the folder the link lies in:
        // Linked.txt points to "elsewhere/Linked.txt" below the same test folder.
        if (c.linked)
            fs::create_symlink(named, PathFor(c.name));
        std::shared_ptr<TextDocument> document = Open(c.name);
        ASSERT_TRUE(document);
        document->updateChangeCount(PlatformDocument::ChangeDone);
        document->text = "new text";

        std::optional<PlatformError> failure;
        document->saveToURL_ofType_forSaveOperation_completionHandler(
            PathFor(c.name), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* error) {
                if (error)
                    failure = *error;
            });
        // No error must mean saved and an error must mean refused; either way the text, the mode
        // and the link are checked below.
        EXPECT_EQ(!failure, c.saved);
        if (failure) {
            EXPECT_EQ(failure->userInfo[kLocalizedDescriptionKey],
                      std::string("The document \u201C") + c.name + "\u201D could not be saved.");
            EXPECT_EQ(failure->userInfo[kLocalizedFailureReasonKey], "Permission denied");
            // Refused before anything was written.
            EXPECT_EQ(document->writes, 0);
            EXPECT_TRUE(document->isDocumentEdited());
        }
        EXPECT_EQ(Read(named), c.saved ? "new text" : "old text");
        EXPECT_EQ(fs::status(file).permissions(), c.mode);
        // A new file renamed over the link's own name would turn the link into a plain file and
        // leave the old text in the other folder.
        EXPECT_EQ(fs::is_symlink(PathFor(c.name)), c.linked);
        document->close();
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Linked.txt", "LinkedReadOnly.txt", "Private.txt", "ReadOnly.txt",
                                                   "elsewhere"}));
    // The new file for a linked document could be left beside its target instead of beside the
    // link, so that folder is listed too.
    std::vector<std::string> elsewhere;
    for (const auto& entry : fs::directory_iterator(PathFor("elsewhere")))
        elsewhere.push_back(entry.path().filename().string());
    std::sort(elsewhere.begin(), elsewhere.end());
    EXPECT_EQ(elsewhere, (std::vector<std::string>{"Linked.txt", "LinkedReadOnly.txt"}));
}

TEST_F(PlatformDocumentTest, AFileTheUserMayNotWriteIsNotReplacedThroughAFolderTheyMay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user, which only a superuser makes";
    // The superuser's file, in a folder where everyone may add and rename files.
    fs::create_directories(PathFor("shared"));
    // The open folder would let anyone rename a new file over this one, so only the file's own
    // mode, 0644 and owned by the superuser, can stand in the way. A save that looked at the
    // folder alone would go through.
    fs::permissions(PathFor("shared"), fs::perms::all);
    std::ofstream(PathFor("shared/Theirs.txt")) << "old text";
    fs::permissions(PathFor("shared/Theirs.txt"), fs::perms(0644));
    std::shared_ptr<TextDocument> document = Open("shared/Theirs.txt");
    ASSERT_TRUE(document);
    document->text = "new text";

    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({}, [&] {
        std::optional<PlatformError> failure;
        document->saveToURL_ofType_forSaveOperation_completionHandler(
            PathFor("shared/Theirs.txt"), "text", PlatformDocument::SaveOperation::Save,
            [&](const PlatformError* error) {
                if (error)
                    failure = *error;
            });
        // An ASSERT returns only from the block it stands in; it guards the use of the optional
        // error in the next line.
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->userInfo[kLocalizedFailureReasonKey], "Permission denied");
        EXPECT_EQ(document->writes, 0);
    }));
    EXPECT_EQ(Read("shared/Theirs.txt"), "old text");
    struct stat status {};
    ASSERT_EQ(::stat(PathFor("shared/Theirs.txt").c_str(), &status), 0);
    // Had the file been replaced by the ordinary user, the new one would belong to that user.
    EXPECT_EQ(status.st_uid, 0u);
    EXPECT_EQ(std::distance(fs::directory_iterator(PathFor("shared")), fs::directory_iterator()), 1);
}

TEST_F(PlatformDocumentTest, ASaveInPlaceOverAnotherWritersChangeAsksFirst)
{
    std::ofstream(PathFor("Notes.txt")) << "old text";
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    document->text = "mine";
    // Each call marks a change first, so that every save starts from an edited document and the
    // edited state afterwards tells whether it went through.
    const auto save = [&](PlatformDocument::SaveOperation operation) {
        bool failed = false;
        document->updateChangeCount(PlatformDocument::ChangeDone);
        document->saveToURL_ofType_forSaveOperation_completionHandler(
            PathFor("Notes.txt"), "text", operation, [&](const PlatformError* error) { failed = error != nullptr; });
        return !failed;
    };
    // Nobody else wrote: no question.
    EXPECT_TRUE(save(PlatformDocument::SaveOperation::Save));
    EXPECT_TRUE(platform.alerts().shown().empty());

    // Another program writes the file: with a new size, with a new date alone, and with the
    // same size and its date put back to the nanosecond (a copy that keeps times, a sync client).
    const auto otherWriter = [&](const std::string& text, bool keepDate) {
        // The dates are read before the write, since the write itself sets a new modification
        // date.
        struct stat status {};
        ASSERT_EQ(::stat(PathFor("Notes.txt").c_str(), &status), 0);
        std::ofstream(PathFor("Notes.txt"), std::ios::trunc) << text;
        // The first entry is the access time and the second the modification time. Two whole
        // seconds are added rather than trusting the clock, as two quick writes might otherwise
        // get the same date.
        struct timespec times[2] = {status.st_atim, status.st_mtim};
        if (!keepDate)
            times[1].tv_sec += 2;
        ASSERT_EQ(::utimensat(AT_FDCWD, PathFor("Notes.txt").c_str(), times, 0), 0);
    };
    // The file holds "mine", 4 bytes, before each of these. "theirs, longer" changes the size;
    // "your" has 4 bytes and a new date; "ours" has 4 bytes and the old date, so neither size nor
    // modification date gives it away.
    const std::pair<const char*, bool> writes[] = {{"theirs, longer", false}, {"your", false}, {"ours", true}};
    for (const auto operation : {PlatformDocument::SaveOperation::Save, PlatformDocument::SaveOperation::AutosaveInPlace}) {
        SCOPED_TRACE(static_cast<int>(operation));
        for (const auto& [text, keepDate] : writes) {
            SCOPED_TRACE(text);
            otherWriter(text, keepDate);
            const std::string theirs = Read("Notes.txt");
            // The list of alerts shown grows through the whole test, so each round counts from
            // where it began.
            const std::size_t before = platform.alerts().shown().size();
            // Answer 1 keeps the other program's file and makes the save fail; answer 0, further
            // down, saves over it.
            platform.alerts().answer(1);
            EXPECT_FALSE(save(operation));
            ASSERT_EQ(platform.alerts().shown().size(), before + 1);
            EXPECT_EQ(platform.alerts().shown()[before].messageText,
                      "The file has been changed by another application. Save anyway?");
            EXPECT_EQ(Read("Notes.txt"), theirs);
            EXPECT_TRUE(document->isDocumentEdited());
            EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});

            // Asked again, the user saves over it; the next save has nothing to ask.
            platform.alerts().answer(0);
            EXPECT_TRUE(save(operation));
            EXPECT_EQ(Read("Notes.txt"), "mine");
            EXPECT_FALSE(document->isDocumentEdited());
            // Saving over the change makes the new file the document's own, so this round adds two
            // alerts in all, one for each scripted answer.
            EXPECT_TRUE(save(operation));
            EXPECT_EQ(platform.alerts().shown().size(), before + 2);
        }
    }

    // A file that is gone holds nobody's work, and a copy elsewhere is no save in place.
    fs::remove(PathFor("Notes.txt"));
    EXPECT_TRUE(save(PlatformDocument::SaveOperation::Save));
    otherWriter("theirs again", false);
    // Notes.txt has just been changed by the other writer, yet SaveTo writes only the copy and so
    // has nothing to ask. The null handler is allowed here.
    document->saveToURL_ofType_forSaveOperation_completionHandler(PathFor("Copy.txt"), "text",
                                                                  PlatformDocument::SaveOperation::SaveTo, nullptr);
    EXPECT_EQ(Read("Copy.txt"), "mine");
    // No scripted answer is left over, so every alert that was planned did come.
    EXPECT_EQ(platform.alerts().pendingAnswers(), 0u);
}

TEST_F(PlatformDocumentTest, AStagedSaveWaitsBesideTheFileAndChangesItOnlyWithItsCommit)
{
    std::ofstream(PathFor("Notes.txt")) << "old text";
    ::chmod(PathFor("Notes.txt").c_str(), 0640);
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    document->updateChangeCount(PlatformDocument::ChangeDone);
    document->text = "new text";
    const std::vector<std::string> alone = {"Notes.txt"};

    // Given up, or the document closed meanwhile: the file, and the edits, stay as they were.
    ASSERT_TRUE(document->stageSaveInPlace(nullptr));
    EXPECT_EQ(Read("Notes.txt"), "old text");
    // The second name is the finished new file, which waits beside the old one until it is
    // committed or abandoned.
    EXPECT_EQ(Listing().size(), 2u);
    document->abandonStagedSave();
    EXPECT_EQ(Listing(), alone);
    EXPECT_TRUE(document->isDocumentEdited());
    PlatformError error;
    // The abandoned stage is gone for good: a commit needs a new stage before it, and without one
    // it returns false and leaves the file alone.
    EXPECT_FALSE(document->commitStagedSave(&error)) << "nothing is staged";
    EXPECT_EQ(Read("Notes.txt"), "old text");

    // A writer that fails gives its own error and leaves nothing.
    document->failWrite = true;
    EXPECT_FALSE(document->stageSaveInPlace(&error));
    EXPECT_EQ(error.domain, "Disk full");
    // The one character written before the failure went into the staged file, which a failed stage
    // removes by itself, with no call to abandonStagedSave.
    EXPECT_EQ(Listing(), alone);
    document->failWrite = false;

    // Committed, the new file takes the place with the earlier one's mode; the document counts
    // as saved, and the file as its own.
    ASSERT_TRUE(document->stageSaveInPlace(&error));
    EXPECT_EQ(Read("Notes.txt"), "old text");
    EXPECT_TRUE(document->commitStagedSave(&error));
    EXPECT_EQ(Read("Notes.txt"), "new text");
    EXPECT_EQ(Listing(), alone);
    EXPECT_FALSE(document->isDocumentEdited());
    // The commit must note the new file as the one the document knows. Otherwise the next save
    // would ask about the document's own work.
    EXPECT_FALSE(document->fileChangedOnDisk());
    EXPECT_EQ(fs::status(PathFor("Notes.txt")).permissions(), fs::perms(0640));

    // Over another writer's change the user is asked first; keeping it stages nothing.
    std::ofstream(PathFor("Notes.txt"), std::ios::trunc) << "theirs, longer";
    document->text = "mine";
    platform.alerts().answer(1);
    EXPECT_FALSE(document->stageSaveInPlace(&error));
    EXPECT_EQ(platform.alerts().shown().size(), 1u);
    EXPECT_EQ(error.userInfo[kLocalizedFailureReasonKey], "The file has been changed by another application.");
    EXPECT_EQ(Listing(), alone);

    platform.alerts().answer(0);
    ASSERT_TRUE(document->stageSaveInPlace(&error));
    // The user agreed to save over the change, but closing before the commit drops the staged
    // file, so the other writer's text stays.
    document->close();
    EXPECT_EQ(Listing(), alone);
    EXPECT_EQ(Read("Notes.txt"), "theirs, longer");
}

// Another program writes the file after a save in place checked it: the save finds it so just
// before its new file would take the place, and keeps the other program's work.
TEST_F(PlatformDocumentTest, ASaveInPlaceFindsTheFileAsItCheckedItJustBeforeItsCommit)
{
    // The file is replaced by a rename, so Notes.txt becomes a different file in one step and
    // theirs.txt is gone from the folder. The listing therefore holds one name again by the time
    // it is checked.
    const auto otherWriter = [&] {
        const std::string theirs = PathFor("theirs.txt");
        std::ofstream(theirs) << "theirs";
        fs::rename(theirs, PathFor("Notes.txt"));
    };
    struct Case {
        const char* name;
        // Writes the document with the other program's write at the step, true when saved.
        std::function<bool(TextDocument&, PlatformError&)> save;
    };
    const Case cases[] = {
        {"a save, while its new file is written",
         [&](TextDocument& document, PlatformError& error) {
             // The hook runs inside writeToURL, after the save has checked the file and before the
             // new one takes its place.
             document.whileWriting = otherWriter;
             bool saved = false;
             document.saveToURL_ofType_forSaveOperation_completionHandler(
                 PathFor("Notes.txt"), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* failed) {
                     saved = failed == nullptr;
                     if (failed)
                         error = *failed;
                 });
             return saved;
         }},
        {"a staged save, between its stage and its commit",
         [&](TextDocument& document, PlatformError& error) {
             if (!document.stageSaveInPlace(&error))
                 return false;
             otherWriter();
             // The refusal can be learned before the commit is tried, and the commit then has to
             // fail for the same change.
             EXPECT_TRUE(document.stagedSaveRefusal());
             return document.commitStagedSave(&error);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(PathFor("Notes.txt"), std::ios::trunc) << "old text";
        std::shared_ptr<TextDocument> document = Open("Notes.txt");
        ASSERT_TRUE(document);
        document->updateChangeCount(PlatformDocument::ChangeDone);
        document->text = "mine";
        PlatformError error;
        EXPECT_FALSE(c.save(*document, error));
        EXPECT_EQ(error.userInfo[kLocalizedFailureReasonKey], "The file has been changed by another application.");
        EXPECT_EQ(Read("Notes.txt"), "theirs");
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
        // Without the close, the next round's Open would hand back this document with its old
        // knowledge of the file, instead of reading the file again.
        document->close();
    }
}

// Another process's save of the file (or of a file beside it) holds the folder's writer's lock
// from its check to its commit: a save waits for it, never asking meanwhile, and then checks the
// file as that save left it. A wait that runs out fails, naming the file; a save of this process
// never waits for its own.
TEST_F(PlatformDocumentTest, ASaveWaitsForAnotherProcessesSaveOfItsFileAndThenChecksIt)
{
    std::ofstream(PathFor("Notes.txt")) << "old text";
    std::ofstream(PathFor("Other.txt")) << "other";
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    std::shared_ptr<TextDocument> other = Open("Other.txt");
    ASSERT_TRUE(document && other);
    document->text = "mine";
    // Saves each document to its own file, so the same helper serves Notes.txt and the file beside
    // it.
    const auto save = [&](TextDocument& saved, PlatformError& error) {
        bool done = false;
        saved.updateChangeCount(PlatformDocument::ChangeDone);
        saved.saveToURL_ofType_forSaveOperation_completionHandler(
            saved.fileURL().value(), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* failed) {
                done = failed == nullptr;
                if (failed)
                    error = *failed;
            });
        return done;
    };
    int waits = 0;
    // A nonzero result from the hook stands for the error of that step. EBUSY at WaitForLock
    // therefore ends the wait at once as if its time had run out, and the test need not sit
    // through 30 seconds.
    FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
        waits += step == FMLibrary::FMSafeWriteStep::WaitForLock;
        return step == FMLibrary::FMSafeWriteStep::WaitForLock ? EBUSY : 0;
    });
    // The hook refers to locals of this test, so it must be taken away even when an ASSERT returns
    // early; a destructor does that on every way out.
    struct HookReset {
        ~HookReset() { FMLibrary::SetSafeWriteFaultHook(nullptr); }
    } reset;

    // A staged save of this process holds the lock: a save of another file beside it goes on.
    ASSERT_TRUE(document->stageSaveInPlace(nullptr));
    PlatformError error;
    EXPECT_TRUE(save(*other, error));
    document->abandonStagedSave();
    // The staged save was still open when the other file was saved, so both came under the lock of
    // one process without a wait.
    EXPECT_EQ(waits, 0);

    // Takes the lock in a process of its own, since a second save in this process would not wait.
    // It says 'h' once the lock is held, then keeps it until it is told to go on, and writes the
    // file while still holding it.
    ZellTest::ChildProcess otherSave([&](ZellTest::ChildProcess& self) {
        FMLibrary::FMSaveLock lock;
        EXPECT_EQ(lock.Take(folder), 0);
        self.Tell('h');
        // The other save's commit, once this one is waiting.
        self.Await();
        EXPECT_EQ(FMLibrary::WriteFileSafely(PathFor("Notes.txt"), "theirs"), FMLibrary::FMSafeWriteResult::Written);
    });
    // Hearing 'h' before going on makes sure the lock is taken by then; otherwise the saves below
    // might slip in first and never wait.
    ASSERT_EQ(otherSave.Hear(), 'h');
    const int writes = document->writes;
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "saved");
        // Cleared so that the staged round cannot pass on the message left by the round before.
        error = PlatformError();
        EXPECT_FALSE(staged ? document->stageSaveInPlace(&error) : save(*document, error));
        EXPECT_EQ(error.userInfo[kLocalizedFailureReasonKey],
                  std::string(std::strerror(EBUSY)) + "\nAnother save of \u201CNotes.txt\u201D, or of another file "
                  "in its folder, is under way and did not end within 30 seconds: save again once it has ended.");
    }
    // One wait for the plain save and one for the staged one. The lock comes before the writing,
    // so the document's write count has not moved either.
    EXPECT_EQ(waits, 2);
    EXPECT_TRUE(platform.alerts().shown().empty());
    EXPECT_EQ(document->writes, writes);

    // The other save ends while this one waits: its file is another writer's change.
    FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
        // Now the hook tells the other process to commit and returns 0, so the real wait goes on
        // until that process lets the lock go. The file then read under the lock is the other
        // save's.
        if (step == FMLibrary::FMSafeWriteStep::WaitForLock) {
            ++waits;
            otherSave.Say('c');
        }
        return 0;
    });
    platform.alerts().answer(1);
    EXPECT_FALSE(save(*document, error));
    // Two waits from the loop above and one from this save.
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(otherSave.Finish());
    ASSERT_EQ(platform.alerts().shown().size(), 1u);
    EXPECT_EQ(platform.alerts().shown()[0].messageText, "The file has been changed by another application. Save anyway?");
    EXPECT_EQ(Read("Notes.txt"), "theirs");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"Notes.txt", "Other.txt"}));
}

// The question over another writer's change is asked before the folder's writer's lock is taken,
// so that no save of another process in the folder waits on an open question and fails; under
// the lock the file is looked at again, and a save that ended meanwhile is asked about in turn.
TEST_F(PlatformDocumentTest, TheQuestionOverAnotherWritersChangeComesBeforeTheWritersLock)
{
    std::ofstream(PathFor("Notes.txt")) << "old text";
    for (const bool staged : {false, true}) {
        SCOPED_TRACE(staged ? "staged" : "saved");
        std::shared_ptr<TextDocument> document = Open("Notes.txt");
        ASSERT_TRUE(document);
        document->updateChangeCount(PlatformDocument::ChangeDone);
        document->text = "mine";
        // Changed after the open and before the save, so the first question is already due when
        // the save begins, with the lock still held elsewhere.
        std::ofstream(PathFor("Notes.txt"), std::ios::trunc) << "theirs, longer";

        // Another process's save holds the lock, and commits once this one waits for it.
        ZellTest::ChildProcess otherSave([&](ZellTest::ChildProcess& self) {
            FMLibrary::FMSaveLock lock;
            EXPECT_EQ(lock.Take(folder), 0);
            self.Tell('h');
            self.Await();
            EXPECT_EQ(FMLibrary::WriteFileSafely(PathFor("Notes.txt"), "theirs again"),
                      FMLibrary::FMSafeWriteResult::Written);
        });
        ASSERT_EQ(otherSave.Hear(), 'h');
        const std::size_t before = platform.alerts().shown().size();
        // Holds, for each wait on the lock, how many questions this round had asked by then.
        // Asking only under the lock would give 0 here, and asking a second time before it would
        // give 2.
        std::vector<std::size_t> askedAtWaits;
        FMLibrary::SetSafeWriteFaultHook([&](FMLibrary::FMSafeWriteStep step) {
            if (step == FMLibrary::FMSafeWriteStep::WaitForLock) {
                askedAtWaits.push_back(platform.alerts().shown().size() - before);
                otherSave.Say('c');
            }
            return 0;
        });
        // Set up anew in each round, because the hook refers to that round's child process and
        // list, which end with the round.
        struct HookReset {
            ~HookReset() { FMLibrary::SetSafeWriteFaultHook(nullptr); }
        } reset;
        // Saving over the first change; then, asked about the save that ended meanwhile, keeping it.
        platform.alerts().answer(0);
        // Answers are used up in order: the 0 before this agrees to save over "theirs, longer",
        // and this 1 declines to save over "theirs again".
        platform.alerts().answer(1);
        PlatformError error;
        bool saved = false;
        if (staged) {
            saved = document->stageSaveInPlace(&error);
        } else {
            document->saveToURL_ofType_forSaveOperation_completionHandler(
                PathFor("Notes.txt"), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* failed) {
                    saved = failed == nullptr;
                    if (failed)
                        error = *failed;
                });
        }
        EXPECT_TRUE(otherSave.Finish());
        EXPECT_FALSE(saved);
        EXPECT_EQ(askedAtWaits, std::vector<std::size_t>{1}) << "asked once before the wait, and never under the lock";
        // The first yes holds only for the change it was asked about; the save that ended during
        // the wait needs a question of its own.
        ASSERT_EQ(platform.alerts().shown().size(), before + 2);
        for (std::size_t index = before; index < before + 2; ++index)
            EXPECT_EQ(platform.alerts().shown()[index].messageText,
                      "The file has been changed by another application. Save anyway?");
        EXPECT_EQ(error.userInfo[kLocalizedFailureReasonKey], "The file has been changed by another application.");
        EXPECT_EQ(Read("Notes.txt"), "theirs again");
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
        document->close();
    }
}

TEST_F(PlatformDocumentTest, AStagedSaveInAFolderThatTakesNoNewFileIsRefusedWithoutWritingInPlace)
{
    fs::create_directories(PathFor("shared"));
    std::ofstream(PathFor("shared/Notes.txt")) << "old text";
    // Anyone may write this file, so writing straight into it would work. The stage needs a new
    // name in the folder instead, and being refused there must not lead it to fall back on the
    // file itself.
    fs::permissions(PathFor("shared/Notes.txt"), fs::perms(0666));
    std::shared_ptr<TextDocument> document = Open("shared/Notes.txt");
    ASSERT_TRUE(document);
    document->text = "new text";

    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({}, [&] {
        PlatformError error;
        EXPECT_FALSE(document->stageSaveInPlace(&error));
        EXPECT_EQ(error.userInfo[kLocalizedFailureReasonKey], "Permission denied");
        EXPECT_EQ(document->writes, 0);
    }));
    EXPECT_EQ(Read("shared/Notes.txt"), "old text");
    EXPECT_EQ(std::distance(fs::directory_iterator(PathFor("shared")), fs::directory_iterator()), 1);
}

// With an access list the mode's group bits are its mask: a new file without the list would let
// the owning group in.
TEST_F(PlatformDocumentTest, ASaveWhoseNewFileCannotGetTheAccessListFailsWithTheSystemsReason)
{
    using ZellTest::AccessEntry;
    std::ofstream(PathFor("Shared.txt")) << "old text";
    ::chmod(PathFor("Shared.txt").c_str(), 0640);
    // User 4321 may read and write and the owning group may do nothing, but the mask 6 shows as
    // the group bits of the mode, which then reads 0660. A new file given that mode alone would
    // let the group read and write.
    const std::string shared = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                          {AccessEntry::User, 6, 4321},
                                                          {AccessEntry::OwningGroup, 0},
                                                          {AccessEntry::Mask, 6},
                                                          {AccessEntry::Other, 0}});
    ASSERT_TRUE(ZellTest::SetAttribute(PathFor("Shared.txt"), ZellTest::kAccessListAttribute, shared));
    std::shared_ptr<TextDocument> document = Open("Shared.txt");
    ASSERT_TRUE(document);
    document->updateChangeCount(PlatformDocument::ChangeDone);
    document->text = "new text";

    // Only the step that gives the new file its list fails, as on a file system without such
    // lists; the rest of the save runs as usual.
    FMLibrary::SetSafeWriteFaultHook([](FMLibrary::FMSafeWriteStep step) {
        return step == FMLibrary::FMSafeWriteStep::SetAccessList ? ENOTSUP : 0;
    });
    std::optional<PlatformError> failure;
    document->saveToURL_ofType_forSaveOperation_completionHandler(
        PathFor("Shared.txt"), "text", PlatformDocument::SaveOperation::Save, [&](const PlatformError* error) {
            if (error)
                failure = *error;
        });
    FMLibrary::SetSafeWriteFaultHook(nullptr);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->userInfo[kLocalizedDescriptionKey], "The document \u201CShared.txt\u201D could not be saved.");
    EXPECT_EQ(failure->userInfo[kLocalizedFailureReasonKey], std::strerror(ENOTSUP));
    // The list is set before the document writes, so the text never lies in a file with wider
    // access than the old one.
    EXPECT_EQ(document->writes, 0);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(Read("Shared.txt"), "old text");
    EXPECT_EQ(ZellTest::AttributeOf(PathFor("Shared.txt"), ZellTest::kAccessListAttribute), shared);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Shared.txt"});
}

// A save stopped in its commit keeps the earlier file as a second name of the file: removing it
// changes the file's status time, which is no other writer's change.
TEST_F(PlatformDocumentTest, WhatAStoppedSaveLeftGoesOnceTheFileIsReadAndIsNoOtherWritersChange)
{
    // Set before the first Open, because each document copies it when it is made.
    controller.sweepsLeftovers = true;
    // Leaves what a stopped save would: a second name for the same file, and a half-written new
    // file. Both names are the file's own followed by ".earlier-" or ".saving-" and two groups of
    // hex digits, and the sweep is expected to know them by that form.
    const auto plant = [&] {
        fs::create_hard_link(PathFor("Notes.txt"), PathFor("Notes.txt.earlier-0123ABCD-4567"));
        std::ofstream(PathFor("Notes.txt.saving-89ABCDEF-0123")) << "half a save";
    };
    const auto save = [&](const std::shared_ptr<TextDocument>& document) {
        bool failed = false;
        document->updateChangeCount(PlatformDocument::ChangeDone);
        document->saveToURL_ofType_forSaveOperation_completionHandler(
            PathFor("Notes.txt"), "text", PlatformDocument::SaveOperation::Save,
            [&](const PlatformError* error) { failed = error != nullptr; });
        return !failed;
    };
    std::ofstream(PathFor("Notes.txt")) << "old text";
    plant();
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
    document->text = "mine";
    // Removing the second name altered the file's status time after the open began, yet the save
    // goes through without a question.
    EXPECT_TRUE(save(document));
    EXPECT_TRUE(platform.alerts().shown().empty());
    EXPECT_EQ(Read("Notes.txt"), "mine");
    document->close();

    // Another program that wrote the file while it was read is still noticed.
    plant();
    // This runs before the sweep in the same read and takes the file from the 4 bytes of "mine" to
    // 14. The sweep must excuse only the change it made itself and not take this one for its own.
    controller.whileReading = [&] { std::ofstream(PathFor("Notes.txt"), std::ios::trunc) << "theirs, longer"; };
    document = Open("Notes.txt");
    ASSERT_TRUE(document);
    EXPECT_EQ(Listing(), std::vector<std::string>{"Notes.txt"});
    platform.alerts().answer(1);
    EXPECT_FALSE(save(document));
    // The count covers the whole test, so the one alert also shows that the earlier save asked
    // nothing.
    ASSERT_EQ(platform.alerts().shown().size(), 1u);
    EXPECT_EQ(platform.alerts().shown()[0].messageText, "The file has been changed by another application. Save anyway?");
    EXPECT_EQ(Read("Notes.txt"), "theirs, longer");
}

TEST_F(PlatformDocumentTest, SaveAsAsksForAPlaceAndTheDocumentThenStandsForTheNewFile)
{
    std::shared_ptr<PlatformDocument> untitled = controller.openUntitledDocumentAndDisplay_error(true, nullptr);
    ASSERT_TRUE(untitled);
    EXPECT_EQ(untitled->displayName(), "Untitled");
    untitled->updateChangeCount(PlatformDocument::ChangeDone);

    // A cancelled panel leaves the document without a file, so the next saveDocument asks again
    // instead of failing.
    platform.panels().cancel();
    untitled->saveDocument(nullptr);
    EXPECT_FALSE(untitled->fileURL());

    platform.panels().answerSave(PathFor("Draft"));
    untitled->saveDocument(nullptr);
    // One panel was cancelled and one answered; the second, at index 1, is the one looked at
    // below.
    ASSERT_EQ(platform.panels().shown().size(), 2u);
    EXPECT_TRUE(platform.panels().shown()[1].isSavePanel);
    EXPECT_EQ(platform.panels().shown()[1].allowedTypes, std::vector<std::string>{"txt"});
    EXPECT_EQ(untitled->fileURL(), PathFor("Draft.txt"));
    EXPECT_EQ(untitled->window()->title(), "Draft.txt");
    EXPECT_EQ(Read("Draft.txt"), "new");
    EXPECT_FALSE(untitled->isDocumentEdited());
    EXPECT_EQ(controller.recentDocumentURLs(), std::vector<std::string>{PathFor("Draft.txt")});
}

TEST_F(PlatformDocumentTest, TheChangeCountFollowsDoneUndoneRedoneAndCleared)
{
    TextDocument document(platform.services());
    // The count runs 1, 0, 1, 2, then 0 when cleared, then -1. Undoing past the saved state also
    // differs from the file, so anything but 0 counts as edited.
    const std::pair<int, bool> steps[] = {
        {PlatformDocument::ChangeDone, true},    {PlatformDocument::ChangeUndone, false},
        {PlatformDocument::ChangeRedone, true},  {PlatformDocument::ChangeDone, true},
        {PlatformDocument::ChangeCleared, false}, {PlatformDocument::ChangeUndone, true},
    };
    for (const auto& [change, edited] : steps) {
        document.updateChangeCount(change);
        EXPECT_EQ(document.isDocumentEdited(), edited) << change;
    }
}

TEST_F(PlatformDocumentTest, ActivitiesRunOneAfterAnother)
{
    auto document = std::make_shared<TextDocument>(platform.services());
    std::vector<std::string> events;
    // Keeps the first activity's end call beyond its block, which leaves that activity running
    // while others are started.
    std::function<void()> endFirst;
    document->performActivityWithSynchronousWaiting_usingBlock(true, [&](std::function<void()> done) {
        events.push_back("first");
        endFirst = done;
        // Started from inside: waits for the first to end.
        document->performActivityWithSynchronousWaiting_usingBlock(true, [&](std::function<void()> inner) {
            events.push_back("nested");
            inner();
        });
    });
    document->performActivityWithSynchronousWaiting_usingBlock(true, [&](std::function<void()> done) {
        events.push_back("second");
        done();
    });
    // The nested and the second activity were both started by now, and both wait because the first
    // has not called its end.
    EXPECT_EQ(events, std::vector<std::string>{"first"});
    endFirst();
    // The waiting ones run inside this call, in the order they were started. The nested one came
    // first, as it was started while the first block still ran.
    EXPECT_EQ(events, (std::vector<std::string>{"first", "nested", "second"}));
    // Ending twice changes nothing.
    endFirst();
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(PlatformDocumentTest, TheRecentListKeepsTheTenNewestFirstWithoutRepeats)
{
    for (int number = 1; number <= 12; ++number)
        controller.noteNewRecentDocumentURL(PathFor("file" + std::to_string(number) + ".txt"));
    // The folder "sub" is never made, so the path has to be tidied as text. It then names
    // file5.txt, which moves to the front instead of being listed twice.
    controller.noteNewRecentDocumentURL(PathFor("sub/../file5.txt"));
    std::vector<std::string> expected = {PathFor("file5.txt")};
    // Twelve files noted and ten kept leaves 12 down to 3. With 5 moved to the front, the list is
    // 5, 12, 11, 10, 9, 8, 7, 6, 4, 3.
    for (int number = 12; number >= 3; --number) {
        if (number != 5)
            expected.push_back(PathFor("file" + std::to_string(number) + ".txt"));
    }
    expected.resize(10);
    EXPECT_EQ(controller.recentDocumentURLs(), expected);
    controller.clearRecentDocuments(nullptr);
    EXPECT_TRUE(controller.recentDocumentURLs().empty());
}

TEST_F(PlatformDocumentTest, TheControllerFindsAnOpenFileByAnyPathAndLetsAFailedOneGo)
{
    std::ofstream(PathFor("Notes.txt")) << "text";
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->reads, std::vector<std::string>{PathFor("Notes.txt")});
    EXPECT_EQ(controller.documentForURL(folder + "/./Notes.txt"), document);
    EXPECT_EQ(Open("./Notes.txt"), document);
    // Both other spellings of the path led to the open document, so the file was not read a second
    // time.
    EXPECT_EQ(document->reads.size(), 1u);

    bool called = false;
    controller.openDocumentWithContentsOfURL_display_completionHandler(
        PathFor("Missing.txt"), true, [&](std::shared_ptr<PlatformDocument> opened, bool, const PlatformError* error) {
            called = true;
            EXPECT_FALSE(opened);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->userInfo.at(kLocalizedDescriptionKey), "Missing");
        });
    EXPECT_TRUE(called);
    // The document made for the missing file is not kept; only Notes.txt is still open.
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST_F(PlatformDocumentTest, TheCloseButtonAsksTheDocumentAndSavesItFirst)
{
    std::ofstream(PathFor("Notes.txt")) << "old";
    std::shared_ptr<TextDocument> document = Open("Notes.txt");
    ASSERT_TRUE(document);
    document->updateChangeCount(PlatformDocument::ChangeDone);
    EXPECT_TRUE(document->window()->isKeyWindow());

    // The document's refusal ends the close before any save, although there are unsaved edits.
    document->mayClose = false;
    document->window()->performClose(nullptr);
    EXPECT_FALSE(document->isClosed());

    // A save that fails keeps the window open and says why.
    document->mayClose = true;
    document->failWrite = true;
    document->window()->performClose(nullptr);
    EXPECT_FALSE(document->isClosed());
    ASSERT_EQ(platform.alerts().shown().size(), 1u);
    // The error carries no description of its own, and the alert shows its domain, "Disk full".
    EXPECT_EQ(platform.alerts().shown()[0].messageText, "Disk full");

    document->failWrite = false;
    // With the write working, the same click saves the edits and closes. The document then leaves
    // the controller's list, and no window stays key.
    document->window()->performClose(nullptr);
    EXPECT_TRUE(document->isClosed());
    EXPECT_EQ(Read("Notes.txt"), "new");
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_EQ(platform.application().keyWindow(), nullptr);
}

}
