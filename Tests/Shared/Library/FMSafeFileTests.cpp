#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMDataDictionary.h"
#include "Library/FMSafeFile.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Support/AccessList.h"
#include "Support/ChildProcess.h"
#include "Support/OrdinaryUser.h"
#include "Support/TestServices.h"

using namespace FMLibrary;
namespace fs = std::filesystem;

namespace {

void Put(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string Contents(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

size_t EntryCount(const std::string& folder)
{
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A package of mode 0640 in "synced" under the folder, which a link in the folder names; the
// package's path first, the link's second.
std::pair<std::string, std::string> LinkedPackage(const std::string& folder)
{
    fs::create_directories(folder + "/synced");
    const std::string named = folder + "/synced/plan.zellzip";
    Put(named, "earlier");
    ::chmod(named.c_str(), 0640);
    const std::string link = folder + "/plan.zellzip";
    fs::create_symlink("synced/plan.zellzip", link);
    return {named, link};
}

// The writers that share the safe path, each answering success and the XML code.
struct Writer {
    const char* name;
    std::function<bool(const std::string&, const std::string&, int&)> write;
    // Whether a folder that takes no new files is written in place, or left as it was.
    bool writesInPlace = true;
};

std::string XmlText(const std::string& value)
{
    FMXmlDocument document;
    document.GetRoot()->AddChild("text", value);
    return document.ToString();
}

const std::vector<Writer>& Writers()
{
    static const std::vector<Writer> writers = {
        {"FMXmlDocument::SaveFile",
         [](const std::string& path, const std::string& value, int& code) {
             FMXmlDocument document;
             document.GetRoot()->AddChild("text", value);
             ErrorReport error;
             const bool saved = document.SaveFile(path, error);
             code = error.code;
             return saved;
         }},
        {"ZLFileSystemDelegate::WriteFile",
         [](const std::string& path, const std::string& value, int& code) {
             code = 0;
             const bool written = gFileSystemDelegate->WriteFile(path, XmlText(value));
             code = written ? 0 : 7;
             return written;
         }},
        // The same path for contents handed over a block at a time.
        {"WriteFileSafelyStreamed",
         [](const std::string& path, const std::string& value, int& code) {
             const std::string text = XmlText(value);
             const bool written = WriteFileSafelyStreamed(path, [&text](FMSafeSink& sink) {
                                      for (size_t at = 0; at < text.size(); at += 4096) {
                                          if (!sink.WriteAt(std::string_view(text).substr(at, 4096), at))
                                              return false;
                                      }
                                      return true;
                                  }) == FMSafeWriteResult::Written;
             code = written ? 0 : 7;
             return written;
         }},
        // A writer of whole files at the path it is given, itself writing safely, as the
        // package writer does.
        {"WriteFileSafelyWith",
         [](const std::string& path, const std::string& value, int& code) {
             const std::string text = XmlText(value);
             const bool written = WriteFileSafelyWith(path, [&text](const std::string& temporary) {
                                      return WriteFileSafely(temporary, text) == FMSafeWriteResult::Written;
                                  }) == FMSafeWriteResult::Written;
             code = written ? 0 : 7;
             return written;
         },
         false},
        // The same writer staged in a set, which the commit puts in place.
        {"FMSafeFileSet::StageWith",
         [](const std::string& path, const std::string& value, int& code) {
             const std::string text = XmlText(value);
             FMSafeFileSet set;
             const bool written = set.StageWith(path, [&text](const std::string& temporary) {
                                      return WriteFileSafely(temporary, text) == FMSafeWriteResult::Written;
                                  }) == FMSafeWriteResult::Written &&
                                  set.Commit();
             code = written ? 0 : 7;
             return written;
         },
         false},
        // A set of one file, as the project's and the web export's saves stage theirs.
        {"FMSafeFileSet",
         [](const std::string& path, const std::string& value, int& code) {
             FMSafeFileSet set;
             const bool written = set.Stage(path, XmlText(value)) == FMSafeWriteResult::Written && set.Commit();
             code = written ? 0 : 7;
             return written;
         },
         false},
    };
    return writers;
}

// Fails the given step from its nth call on (counting from 1) with the error.
void FailStep(FMSafeWriteStep failing, int from, int error)
{
    auto calls = std::make_shared<int>(0);
    SetSafeWriteFaultHook([=](FMSafeWriteStep step) {
        if (step != failing) {
            return 0;
        }
        return ++*calls >= from ? error : 0;
    });
}

struct HookReset {
    ~HookReset() { SetSafeWriteFaultHook(nullptr); }
};

}

TEST(FMSafeFile, AFailureAtAnyStepKeepsTheEarlierFileAndLeavesNothingBeside)
{
    const std::string large(300000, 'n');
    const std::string earlier = XmlText("earlier");
    struct Case {
        FMSafeWriteStep step;
        int from;
        int error;
    };
    // The second write fails part-way through the text, as a disk that fills up.
    const Case cases[] = {{FMSafeWriteStep::Write, 2, ENOSPC},
                          {FMSafeWriteStep::Write, 1, EIO},
                          {FMSafeWriteStep::Sync, 1, EIO},
                          {FMSafeWriteStep::Rename, 1, EXDEV},
                          {FMSafeWriteStep::CreateTemporary, 1, ENOSPC}};
    for (const Writer& writer : Writers()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + " step " + std::to_string(static_cast<int>(c.step)));
            const std::string folder = ZellTest::MakeTestFolder("safe-fail");
            const std::string path = folder + "/doc.xml";
            Put(path, earlier);
            HookReset reset;
            FailStep(c.step, c.from, c.error);
            int code = 0;
            EXPECT_FALSE(writer.write(path, large, code));
            EXPECT_EQ(code, 7);
            EXPECT_EQ(Contents(path), earlier);
            EXPECT_EQ(EntryCount(folder), 1u);
        }
    }
}

TEST(FMSafeFile, ContentsThatRunOutOfMemoryLeaveTheEarlierFileAndNothingBeside)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-throw");
    const std::string path = folder + "/doc.zellzip";
    Put(path, "earlier");
    const auto fill = [](FMSafeSink& sink) -> bool {
        sink.WriteAt("part of the new contents", 0);
        throw std::bad_alloc();
    };
    EXPECT_THROW((void)WriteFileSafelyStreamed(path, fill), std::bad_alloc);
    EXPECT_EQ(Contents(path), "earlier");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(FMSafeFile, AStopEndsAWriteShortOfItsRenameAndLeavesTheEarlierFileWhole)
{
    const std::string earlier = XmlText(std::string(100000, 'e'));
    std::atomic<int> stop{0};
    const struct StopReset {
        ~StopReset() { SetSafeWriteStopFlag(nullptr); }
    } stopReset;
    SetSafeWriteStopFlag(&stop);
    for (const Writer& writer : Writers()) {
        // Also a write in place, whose earlier bytes must come back despite the stop.
        for (const bool inPlace : {false, true}) {
            SCOPED_TRACE(std::string(writer.name) + (inPlace ? " in place" : ""));
            const std::string folder = ZellTest::MakeTestFolder("safe-stop");
            const std::string path = folder + "/doc.xml";
            Put(path, earlier);
            HookReset reset;
            stop = 0;
            // The stop comes as the second block goes out, as a signal comes part-way.
            SetSafeWriteFaultHook([&stop, inPlace, writes = 0](FMSafeWriteStep step) mutable {
                if (step == FMSafeWriteStep::CreateTemporary && inPlace) {
                    return EACCES;
                }
                if (step == FMSafeWriteStep::Write && ++writes == 2) {
                    stop = SIGINT;
                }
                return 0;
            });
            int code = 0;
            EXPECT_FALSE(writer.write(path, std::string(400000, 'n'), code));
            EXPECT_EQ(Contents(path), earlier);
            EXPECT_EQ(EntryCount(folder), 1u);
        }
    }

    // What a set staged before the stop still takes its place whole; a stage after it fails,
    // telling why.
    const std::string folder = ZellTest::MakeTestFolder("safe-stop-set");
    Put(folder + "/a.txt", "earlier a");
    stop = 0;
    FMSafeFileSet set;
    ASSERT_EQ(set.Stage(folder + "/a.txt", "new a"), FMSafeWriteResult::Written);
    ASSERT_EQ(set.Stage(folder + "/b.txt", "new b"), FMSafeWriteResult::Written);
    stop = SIGTERM;
    EXPECT_TRUE(set.Commit());
    EXPECT_EQ(Contents(folder + "/a.txt"), "new a");
    EXPECT_EQ(Contents(folder + "/b.txt"), "new b");
    EXPECT_NE(set.Stage(folder + "/a.txt", "later a"), FMSafeWriteResult::Written);
    EXPECT_EQ(set.GetError(), ECANCELED);
    EXPECT_EQ(Contents(folder + "/a.txt"), "new a");
    EXPECT_EQ(EntryCount(folder), 2u);
}

TEST(FMSafeFile, InAFolderThatTakesNoNewFilesTheFileIsWrittenInPlaceOrKeptWhole)
{
    const std::string earlier = XmlText(std::string(100000, 'e'));
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const std::string folder = ZellTest::MakeTestFolder("safe-locked");
        const std::string path = folder + "/doc.xml";
        HookReset reset;

        // The folder refuses the temporary file: the document is written into itself, or by
        // a writer of whole files kept as it was.
        Put(path, earlier);
        FailStep(FMSafeWriteStep::CreateTemporary, 1, EACCES);
        int code = 0;
        EXPECT_EQ(writer.write(path, "short", code), writer.writesInPlace);
        EXPECT_EQ(Contents(path), writer.writesInPlace ? XmlText("short") : earlier);

        // The disk fills part-way through a longer text: the earlier bytes come back.
        Put(path, earlier);
        SetSafeWriteFaultHook([calls = 0](FMSafeWriteStep step) mutable {
            if (step == FMSafeWriteStep::CreateTemporary) {
                return EACCES;
            }
            return step == FMSafeWriteStep::Write && ++calls >= 3 ? ENOSPC : 0;
        });
        EXPECT_FALSE(writer.write(path, std::string(400000, 'n'), code));
        EXPECT_EQ(code, 7);
        EXPECT_EQ(Contents(path), earlier);

        // No room for the longer text at all: nothing is touched.
        SetSafeWriteFaultHook([](FMSafeWriteStep step) {
            return step == FMSafeWriteStep::CreateTemporary ? EACCES
                                                            : (step == FMSafeWriteStep::Reserve ? ENOSPC : 0);
        });
        EXPECT_FALSE(writer.write(path, std::string(400000, 'n'), code));
        EXPECT_EQ(Contents(path), earlier);
        EXPECT_EQ(EntryCount(folder), 1u);
    }
}

TEST(FMSafeFile, ReadOnlyTargetsAreRefusedAndModeOwnerAndGroupAreKept)
{
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const std::string folder = ZellTest::MakeTestFolder("safe-modes");
        const std::string locked = folder + "/locked.xml";
        Put(locked, "earlier");
        fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read);
        int code = 0;
        EXPECT_FALSE(writer.write(locked, "new", code));
        EXPECT_EQ(code, 7);
        EXPECT_EQ(Contents(locked), "earlier");

        const std::string shared = folder + "/shared.xml";
        Put(shared, "earlier");
        ::chmod(shared.c_str(), 0640);
        // Giving the file away needs a superuser; without one only the mode is checked.
        const bool chowned = ::chown(shared.c_str(), 4321, 4322) == 0;
        ASSERT_TRUE(writer.write(shared, "new", code));
        struct stat status {};
        ASSERT_EQ(::stat(shared.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        if (chowned) {
            EXPECT_EQ(status.st_uid, 4321u);
            EXPECT_EQ(status.st_gid, 4322u);
        }
        EXPECT_EQ(Contents(shared), XmlText("new"));
    }
}

// A timeline of 0640 shared with one more user: with an access list, the mode's group bits are
// its mask, so the mode alone would come back as 0660 for the owning group.
TEST(FMSafeFile, TheAccessListAndOtherAttributesAreKeptOrTheFileIsLeftAsItWas)
{
    using ZellTest::AccessEntry;
    const std::string shared = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                          {AccessEntry::User, 6, 4321},
                                                          {AccessEntry::OwningGroup, 0},
                                                          {AccessEntry::Mask, 6},
                                                          {AccessEntry::Other, 0}});
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const std::string folder = ZellTest::MakeTestFolder("safe-attributes");
        const std::string path = folder + "/plan.xml";
        Put(path, XmlText("earlier"));
        ::chmod(path.c_str(), 0640);
        ASSERT_TRUE(ZellTest::SetAttribute(path, ZellTest::kAccessListAttribute, shared));
        ASSERT_TRUE(ZellTest::SetAttribute(path, "user.origin", "field notes"));
        struct stat before {};
        ASSERT_EQ(::stat(path.c_str(), &before), 0);

        int code = 0;
        ASSERT_TRUE(writer.write(path, "new", code));
        EXPECT_EQ(Contents(path), XmlText("new"));
        EXPECT_EQ(ZellTest::AttributeOf(path, ZellTest::kAccessListAttribute), shared);
        EXPECT_EQ(ZellTest::AttributeOf(path, "user.origin"), "field notes");
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

        // Without its access list the new file would let the owning group in: it is not made.
        HookReset reset;
        FailStep(FMSafeWriteStep::SetAccessList, 1, ENOSPC);
        EXPECT_FALSE(writer.write(path, "open to the group", code));
        EXPECT_EQ(code, 7);
        EXPECT_EQ(Contents(path), XmlText("new"));
        EXPECT_EQ(ZellTest::AttributeOf(path, ZellTest::kAccessListAttribute), shared);
        EXPECT_EQ(EntryCount(folder), 1u);
    }
}

// A folder's default access list is given to every file made in it, the new file beside a
// target too; a target without an access list of its own keeps having none.
TEST(FMSafeFile, AFolderGivesNoAccessListToTheNewFileOfATargetThatHadNone)
{
    using ZellTest::AccessEntry;
    for (const Writer& writer : Writers()) {
        SCOPED_TRACE(writer.name);
        const std::string folder = ZellTest::MakeTestFolder("safe-default-list");
        ASSERT_TRUE(ZellTest::SetAttribute(folder, ZellTest::kDefaultAccessListAttribute,
                                           ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                                      {AccessEntry::User, 6, 4321},
                                                                      {AccessEntry::OwningGroup, 4},
                                                                      {AccessEntry::Mask, 6},
                                                                      {AccessEntry::Other, 0}})));
        const std::string path = folder + "/plan.xml";
        Put(path, XmlText("earlier"));
        ASSERT_EQ(::removexattr(path.c_str(), ZellTest::kAccessListAttribute), 0) << std::strerror(errno);
        ::chmod(path.c_str(), 0640);

        int code = 0;
        ASSERT_TRUE(writer.write(path, "new", code));
        EXPECT_EQ(ZellTest::AttributeOf(path, ZellTest::kAccessListAttribute), "");
        struct stat after {};
        ASSERT_EQ(::stat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
    }
}

TEST(FMSafeFile, AWriterOfWholeFilesIsAskedOnlyForATargetItMayReplaceAndItsFileTakesTheTargetsPlace)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-with");
    const auto package = LinkedPackage(folder);
    const std::string &named = package.first, &link = package.second;
    const std::string locked = folder + "/locked.zellzip";
    Put(locked, "earlier");
    ::chmod(locked.c_str(), 0444);
    fs::create_directories(folder + "/folder.zellzip");

    // A writer that makes a new file of its own and moves it over the path, as a writer that
    // knows nothing of the target would.
    std::vector<std::string> asked;
    const auto write = [&](const std::string& temporary) {
        asked.push_back(temporary);
        const std::string own = folder + "/own";
        Put(own, "new");
        ::chmod(own.c_str(), 0666);
        return ::rename(own.c_str(), temporary.c_str()) == 0;
    };
    struct Case {
        std::string path;
        FMSafeWriteResult result;
        int error;
    };
    const Case cases[] = {
        {locked, FMSafeWriteResult::CouldNotOpen, EACCES},
        {folder + "/folder.zellzip", FMSafeWriteResult::CouldNotOpen, EISDIR},
        {folder + "/missing/plan.zellzip", FMSafeWriteResult::CouldNotOpen, ENOENT},
        {link, FMSafeWriteResult::Written, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int error = -1;
        EXPECT_EQ(WriteFileSafelyWith(c.path, write, &error), c.result);
        EXPECT_EQ(error, c.error);
    }
    // Asked once, for a new file beside the file the link names.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].starts_with(named + ".saving-")) << asked[0];
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(named), "new");
    struct stat status {};
    ASSERT_EQ(::stat(named.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(Contents(locked), "earlier");
    EXPECT_EQ(EntryCount(folder), 4u);
    EXPECT_EQ(EntryCount(folder + "/synced"), 1u);

    // A writer that fails or throws leaves the earlier file and nothing beside it.
    int error = -1;
    EXPECT_EQ(WriteFileSafelyWith(link, [](const std::string& temporary) {
                  Put(temporary, "part");
                  return false;
              }, &error),
              FMSafeWriteResult::CouldNotWrite);
    EXPECT_EQ(error, 0);
    EXPECT_THROW((void)WriteFileSafelyWith(link, [](const std::string&) -> bool { throw std::bad_alloc(); }),
                 std::bad_alloc);
    EXPECT_EQ(Contents(named), "new");
    EXPECT_EQ(EntryCount(folder + "/synced"), 1u);
}

TEST(FMSafeFile, AWritersFileWaitsWholeBesideTheTargetUntilTheSetCommitsIt)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-stage-with");
    const auto package = LinkedPackage(folder);
    const std::string &named = package.first, &link = package.second;
    int asked = 0;
    const auto write = [&](const std::string& temporary) {
        ++asked;
        const std::string own = folder + "/own";
        Put(own, "new");
        ::chmod(own.c_str(), 0666);
        return ::rename(own.c_str(), temporary.c_str()) == 0;
    };
    const auto staged = [&] {
        for (const auto& entry : fs::directory_iterator(folder + "/synced")) {
            if (entry.path().string() != named)
                return entry.path().string();
        }
        return std::string();
    };

    // Staged, the new file is beside the file the link names, made as it is; the target
    // changes only with the commit, and a set given up or gone takes its file away.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        FMSafeFileSet set;
        ASSERT_EQ(set.StageWith(link, write), FMSafeWriteResult::Written);
        EXPECT_EQ(Contents(named), "earlier");
        const std::string waiting = staged();
        EXPECT_TRUE(waiting.starts_with(named + ".saving-")) << waiting;
        EXPECT_EQ(Contents(waiting), "new");
        struct stat status {};
        ASSERT_EQ(::stat(waiting.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        if (commit)
            EXPECT_TRUE(set.Commit());
    }
    EXPECT_EQ(Contents(named), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(EntryCount(folder + "/synced"), 1u);

    // A folder that takes no new files is refused before the writer is asked, never written in
    // place; a file that cannot be flushed goes with its reason.
    struct Case {
        FMSafeWriteStep step;
        int error;
        FMSafeWriteResult result;
        int asked;
    };
    const Case cases[] = {{FMSafeWriteStep::CreateTemporary, EACCES, FMSafeWriteResult::CouldNotOpen, 0},
                          {FMSafeWriteStep::Sync, ENOSPC, FMSafeWriteResult::CouldNotWrite, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        HookReset reset;
        FailStep(c.step, 1, c.error);
        asked = 0;
        FMSafeFileSet set;
        EXPECT_EQ(set.StageWith(link, write), c.result);
        EXPECT_EQ(set.GetError(), c.error);
        EXPECT_EQ(asked, c.asked);
        EXPECT_TRUE(set.IsEmpty());
        EXPECT_EQ(Contents(named), "new");
        EXPECT_EQ(EntryCount(folder + "/synced"), 1u);
    }
}

TEST(FMSafeFile, ASafeWriteTellsTheSystemsReasonOfTheStepThatFailed)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-reason");
    const std::string path = folder + "/doc.zellzip";
    Put(path, "earlier");
    const auto fill = [](FMSafeSink& sink) { return sink.WriteAt("new", 0); };
    // Each form by the error number it tells.
    const std::vector<std::pair<const char*, std::function<FMSafeWriteResult(int&)>>> forms = {
        {"WriteFileSafely", [&](int& error) { return WriteFileSafely(path, "new", &error); }},
        {"WriteFileSafelyStreamed", [&](int& error) { return WriteFileSafelyStreamed(path, fill, &error); }},
    };
    struct Case {
        FMSafeWriteStep step;
        int error;
        // What the streamed form tells: a refused write fails its fill, whose reason is the
        // fill's own to tell.
        int streamed;
    };
    const Case cases[] = {{FMSafeWriteStep::CreateTemporary, ENOSPC, ENOSPC},
                          {FMSafeWriteStep::Write, ENOSPC, 0},
                          {FMSafeWriteStep::Sync, EIO, EIO},
                          {FMSafeWriteStep::Rename, EXDEV, EXDEV}};
    for (const auto& [name, write] : forms) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(name) + " step " + std::to_string(static_cast<int>(c.step)));
            HookReset reset;
            FailStep(c.step, 1, c.error);
            int error = -1;
            EXPECT_NE(write(error), FMSafeWriteResult::Written);
            EXPECT_EQ(error, name == forms[0].first ? c.error : c.streamed);
            EXPECT_EQ(Contents(path), "earlier");
        }
    }
    errno = EBADF;
    int error = -1;
    EXPECT_EQ(WriteFileSafelyStreamed(path, [](FMSafeSink&) { return false; }, &error),
              FMSafeWriteResult::CouldNotWrite);
    EXPECT_EQ(error, 0) << "a fill that chose not to write leaves no system's reason";
    for (const auto& [name, write] : forms) {
        EXPECT_EQ(write(error), FMSafeWriteResult::Written) << name;
        EXPECT_EQ(error, 0);
    }
    EXPECT_EQ(Contents(path), "new");
    EXPECT_EQ(EntryCount(folder), 1u);
}

TEST(FMSafeFile, PipesAndDevicesAreRefusedWithoutBlocking)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-pipe");
    const std::string pipe = folder + "/pipe.xml";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string link = folder + "/link.xml";
    fs::create_symlink(pipe, link);

    for (const std::string& path : {pipe, link, std::string("/dev/zero"), std::string("/dev/null")}) {
        SCOPED_TRACE(path);
        ErrorReport loadError;
        EXPECT_EQ(FMXmlDocument::LoadFile(path, loadError), nullptr);
        EXPECT_EQ(loadError.code, 7);
        EXPECT_EQ(loadError.message, "Could not open file for reading: " + path);
        bool ok = true;
        EXPECT_EQ(gFileSystemDelegate->ReadFile(path, ok), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(gFileSystemDelegate->GetFileSize(path), 0);
        FMDataDictionary dictionary;
        EXPECT_FALSE(dictionary.ReadFile(path));
        for (const Writer& writer : Writers()) {
            int code = 0;
            EXPECT_FALSE(writer.write(path, "x", code)) << writer.name;
        }
        ErrorReport saveError;
        EXPECT_FALSE(FMXmlDocument().SaveFile(path, saveError));
        EXPECT_EQ(saveError.message, "Could not open file for writing: " + path);
    }
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(link));
}

TEST(FMSafeFile, WhatTheReaderWouldRefuseIsNotWrittenOverTheEarlierFile)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-depth");
    const std::string path = folder + "/doc.xml";
    for (int depth : {60, 98, 99, 150}) {
        SCOPED_TRACE(depth);
        Put(path, "earlier");
        FMXmlDocument document;
        FMXmlElement* element = document.GetRoot();
        for (int level = 1; level < depth; ++level) {
            element = element->AddChild("n");
        }
        ErrorReport error;
        const bool saved = document.SaveFile(path, error);
        ErrorReport loadError;
        const bool loaded = FMXmlDocument::LoadFile(path, loadError) != nullptr;
        // Whatever is written reads back; what would not read back is refused.
        EXPECT_EQ(saved, loaded);
        EXPECT_EQ(saved, depth < 99);
        if (!saved) {
            EXPECT_EQ(error.code, 7);
            EXPECT_EQ(Contents(path), "earlier");
        }
    }
}

TEST(FMSafeFile, AFileSetReplacesAllOfItsFilesOrNone)
{
    struct Case {
        FMSafeWriteStep step;
        int nth;  // the call that fails, counting from 1; 0 for none
        int error;
    };
    // Three files are staged (two there, one new) and renamed in that order.
    const Case cases[] = {{FMSafeWriteStep::Write, 0, 0},           {FMSafeWriteStep::CreateTemporary, 3, ENOSPC},
                          {FMSafeWriteStep::Write, 2, ENOSPC},      {FMSafeWriteStep::Sync, 3, EIO},
                          {FMSafeWriteStep::Rename, 1, EIO},        {FMSafeWriteStep::Rename, 2, EXDEV},
                          {FMSafeWriteStep::Rename, 3, EXDEV}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.step)) + " at " + std::to_string(c.nth));
        const std::string folder = ZellTest::MakeTestFolder("safe-set");
        fs::create_directories(folder + "/sub");
        const std::vector<std::string> paths = {folder + "/a.txt", folder + "/sub/b.txt", folder + "/sub/c.txt"};
        Put(paths[0], "earlier a");
        Put(paths[1], "earlier b");
        HookReset reset;
        SetSafeWriteFaultHook([c, calls = 0](FMSafeWriteStep step) mutable {
            return step == c.step && ++calls == c.nth ? c.error : 0;
        });
        bool committed = false;
        {
            FMSafeFileSet set;
            bool staged = true;
            for (const std::string& path : paths) {
                staged = staged && set.Stage(path, "new " + path.substr(path.size() - 5)) == FMSafeWriteResult::Written;
            }
            committed = staged && set.Commit();
            EXPECT_TRUE(set.IsEmpty() || !staged);
            if (c.nth != 0) {
                EXPECT_EQ(set.GetError(), c.error);
            }
        }
        EXPECT_EQ(committed, c.nth == 0);
        if (committed) {
            EXPECT_EQ(Contents(paths[0]), "new a.txt");
            EXPECT_EQ(Contents(paths[1]), "new b.txt");
            EXPECT_EQ(Contents(paths[2]), "new c.txt");
        } else {
            EXPECT_EQ(Contents(paths[0]), "earlier a");
            EXPECT_EQ(Contents(paths[1]), "earlier b");
            EXPECT_FALSE(fs::exists(paths[2]));
        }
        EXPECT_EQ(EntryCount(folder), 2u);
        EXPECT_EQ(EntryCount(folder + "/sub"), committed ? 2u : 1u);
    }
}

TEST(FMSafeFile, AnOwnFileReplacesTheEntryAtItsPlaceButNeverAFolder)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-own");
    const std::string victim = folder + "/victim.txt";
    Put(victim, "precious");
    const std::string link = folder + "/link.txt";
    fs::create_symlink(victim, link);
    const std::string locked = folder + "/locked.txt";
    Put(locked, "earlier");
    ::chmod(locked.c_str(), 0444);
    fs::create_directories(folder + "/folder.txt");

    FMSafeFileSet set;
    EXPECT_EQ(set.Stage(link, "own", FMSafeTarget::OwnFile), FMSafeWriteResult::Written);
    EXPECT_EQ(set.Stage(locked, "own", FMSafeTarget::OwnFile), FMSafeWriteResult::Written);
    EXPECT_EQ(set.Stage(folder + "/folder.txt", "own", FMSafeTarget::OwnFile), FMSafeWriteResult::CouldNotOpen);
    EXPECT_EQ(set.GetError(), EISDIR);
    // As a document, the read-only file is refused.
    EXPECT_EQ(set.Stage(locked, "document"), FMSafeWriteResult::CouldNotOpen);
    ASSERT_TRUE(set.Commit());
    EXPECT_EQ(Contents(victim), "precious");
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(Contents(link), "own");
    EXPECT_EQ(Contents(locked), "own");
    EXPECT_TRUE(fs::is_directory(folder + "/folder.txt"));
    EXPECT_EQ(EntryCount(folder), 4u);
}

// What a set's commit leaves when its process ends between the two renames: the first
// target's earlier file and the second target's temporary.
TEST(FMSafeFile, TheLeftoversOfAStoppedCommitAreRemovedAndNothingElse)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-leftovers");
    fs::create_directories(folder + "/Files");
    const std::string project = folder + "/P.scrivx";
    const std::string synopsis = folder + "/Files/synopsis.txt";
    Put(project, "earlier project");
    Put(synopsis, "earlier synopsis");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int renames = 0;
        SetSafeWriteFaultHook([&renames](FMSafeWriteStep step) {
            if (step == FMSafeWriteStep::Rename && ++renames == 2) {
                ::_exit(0);
            }
            return 0;
        });
        FMSafeFileSet set;
        set.Stage(project, "new project");
        set.Stage(synopsis, "new synopsis");
        set.Commit();
        ::_exit(1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the commit ended before its second rename";
    ASSERT_EQ(EntryCount(folder), 3u) << "the first target's earlier file is beside it";
    ASSERT_EQ(EntryCount(folder + "/Files"), 2u) << "the second target's temporary is beside it";

    // Names near the write's own, a folder of its very form and another file's leftover.
    const std::vector<std::string> someones = {
        "P.scrivx.earlier-notes",         "P.scrivx.saving-1234",           "P.scrivx.saving-0123abcd-4567",
        "P.scrivx.saving-0123ABCD-45678", "P.scrivx.saving-0123ABCD_4567", "P.scrivxsaving-0123ABCD-4567",
        "Q.scrivx.saving-0123ABCD-4567",  "Files/synopsis.txt.saving-draft"};
    for (const std::string& name : someones)
        Put(folder + "/" + name, "someone's");
    fs::create_directories(folder + "/P.scrivx.earlier-89ABCDEF-0123");

    const std::vector<std::string> removed = RemoveSafeWriteLeftovers({project, synopsis, folder + "/Files/none.txt"});
    EXPECT_EQ(removed.size(), 2u);
    for (const std::string& path : removed)
        EXPECT_TRUE(path.starts_with(project + ".earlier-") || path.starts_with(synopsis + ".saving-")) << path;
    for (const std::string& name : someones)
        EXPECT_EQ(Contents(folder + "/" + name), "someone's") << name;
    EXPECT_TRUE(fs::is_directory(folder + "/P.scrivx.earlier-89ABCDEF-0123"));
    EXPECT_EQ(EntryCount(folder), 2u + 7u + 1u);
    EXPECT_EQ(EntryCount(folder + "/Files"), 2u);
    EXPECT_EQ(Contents(project), "new project");
    EXPECT_EQ(Contents(synopsis), "earlier synopsis");
}

// A timeline is replaced beside the file a link names, by a writer of whole files that writes
// its file safely in turn; its earlier file is kept as a second name during a commit.
TEST(FMSafeFile, ADocumentsLeftoversGoBesideTheFileALinkNamesNestedOnesToo)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-document-leftovers");
    fs::create_directories(folder + "/synced");
    const std::string named = folder + "/synced/t.zellzip";
    Put(named, "timeline");
    const std::string link = folder + "/t.zellzip";
    fs::create_symlink("synced/t.zellzip", link);
    const std::vector<std::string> leftovers = {
        "t.zellzip.saving-0123ABCD-4567", "t.zellzip.saving-0123ABCD-4567.saving-89ABCDEF-0123",
        "t.zellzip.saving-0123ABCD-4567.saving-89ABCDEF-0123.saving-FEDCBA98-7654", "t.zellzip.earlier-89ABCDEF-0123"};
    for (const std::string& name : leftovers)
        Put(folder + "/synced/" + name, "half a save");
    fs::remove(folder + "/synced/t.zellzip.earlier-89ABCDEF-0123");
    fs::create_hard_link(named, folder + "/synced/t.zellzip.earlier-89ABCDEF-0123");
    // Near names, the leftovers' forms beside the link itself, and a folder of the nested form.
    const std::vector<std::string> someones = {"synced/t.zellzip.saving-notes",
                                               "synced/t.zellzip.earlier",
                                               "synced/t.zellzip.saving-0123ABCD-4567.notes",
                                               "synced/t.zellzip.earlier-0123ABCD-4567.saving-89ABCDEF-0123",
                                               "synced/t.zellzip.saving-notes.saving-0123ABCD-4567",
                                               "t.zellzip.saving-0123ABCD-4567"};
    for (const std::string& name : someones)
        Put(folder + "/" + name, "someone's");
    fs::create_directories(folder + "/synced/t.zellzip.saving-0123ABCD-4567.saving-FEDCBA98-7654");

    const std::vector<std::string> removed = RemoveSafeWriteLeftovers({link}, FMSafeTarget::Document);
    EXPECT_EQ(removed.size(), leftovers.size());
    for (const std::string& name : leftovers)
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder + "/synced/" + name))) << name;
    for (const std::string& name : someones)
        EXPECT_EQ(Contents(folder + "/" + name), "someone's") << name;
    EXPECT_TRUE(fs::is_directory(folder + "/synced/t.zellzip.saving-0123ABCD-4567.saving-FEDCBA98-7654"));
    EXPECT_EQ(Contents(link), "timeline");
}

namespace {

// Every form of the safe write, and the set's form for a file the system keeps (a project's
// earlier text beside it), each writing "copy" at the path.
std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> CopyWriters()
{
    std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> forms;
    for (const Writer& writer : Writers()) {
        forms.emplace_back(writer.name, [&writer](const std::string& path) {
            int code = 0;
            return writer.write(path, "copy", code);
        });
    }
    forms.emplace_back("FMSafeFileSet for an own file", [](const std::string& path) {
        FMSafeFileSet set;
        return set.Stage(path, XmlText("copy"), FMSafeTarget::OwnFile) == FMSafeWriteResult::Written && set.Commit();
    });
    return forms;
}

mode_t ModeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

gid_t GroupOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_gid : static_cast<gid_t>(-1);
}

}

// A backup, an autosave or a project's earlier text is a copy of a user's file, and lets in no
// one whom the file keeps out, whatever an earlier copy at its path allowed.
TEST(FMSafeFile, ACopyTakesItsAccessFromItsModelAndNeverFromAnEarlierCopy)
{
    using ZellTest::AccessEntry;
    const std::string sharedWithOne = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                                 {AccessEntry::User, 6, 4321},
                                                                 {AccessEntry::OwningGroup, 0},
                                                                 {AccessEntry::Mask, 0},
                                                                 {AccessEntry::Other, 0}});
    const std::string openToOne = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                             {AccessEntry::User, 6, 4321},
                                                             {AccessEntry::OwningGroup, 6},
                                                             {AccessEntry::Mask, 6},
                                                             {AccessEntry::Other, 6}});
    struct Case {
        const char* name;
        // The model: none when 0, else its mode, access list and group.
        mode_t modelMode;
        std::string modelList;
        // The earlier copy at the path: none when 0.
        mode_t earlierMode;
        std::string earlierList;
        // The copy's mode, access list and group (the model's when 0).
        mode_t mode;
        std::string list;
    };
    const Case cases[] = {
        {"a private model shared with one user over a copy open to the group", 0600, sharedWithOne, 0644, "", 0600,
         sharedWithOne},
        {"an open model, no earlier copy", 0644, "", 0, "", 0644, ""},
        {"an earlier copy wider than the model, with a list of its own", 0640, "", 0666, openToOne, 0640, ""},
        {"a read-only model: the copy stays its owner's to replace", 0444, "", 0644, "", 0644, ""},
        {"a model that cannot be read", 0, "", 0664, openToOne, 0600, ""},
    };
    for (const auto& [form, write] : CopyWriters()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(form + ": " + c.name);
            const std::string folder = ZellTest::MakeTestFolder("safe-copy");
            const std::string model = folder + "/plan.zellzip";
            const std::string copy = folder + "/plan_AutoBackup1.zellzip";
            if (c.modelMode != 0) {
                Put(model, "timeline");
                ASSERT_EQ(::chown(model.c_str(), static_cast<uid_t>(-1), 4322), 0);
                ::chmod(model.c_str(), c.modelMode);
                if (!c.modelList.empty())
                    ASSERT_TRUE(ZellTest::SetAttribute(model, ZellTest::kAccessListAttribute, c.modelList));
                ASSERT_TRUE(ZellTest::SetAttribute(model, "user.origin", "field notes"));
            }
            if (c.earlierMode != 0) {
                Put(copy, "earlier copy");
                ::chmod(copy.c_str(), c.earlierMode);
                if (!c.earlierList.empty())
                    ASSERT_TRUE(ZellTest::SetAttribute(copy, ZellTest::kAccessListAttribute, c.earlierList));
            }
            {
                const FMSafeAccessModel access(model);
                ASSERT_TRUE(write(copy));
                // The next copy replaces this one.
                ASSERT_TRUE(write(copy));
            }
            EXPECT_EQ(Contents(copy), XmlText("copy"));
            EXPECT_EQ(ModeOf(copy), c.mode);
            EXPECT_EQ(ZellTest::AttributeOf(copy, ZellTest::kAccessListAttribute), c.list);
            EXPECT_EQ(ZellTest::AttributeOf(copy, "user.origin"), c.modelMode != 0 ? "field notes" : "");
            if (c.modelMode != 0)
                EXPECT_EQ(GroupOf(copy), 4322u);
            EXPECT_EQ(EntryCount(folder), c.modelMode != 0 ? 2u : 1u);
        }
    }
}

TEST(FMSafeFile, AModelHoldsOnlyWhileItLivesAndAnInnerOneGivesWayToTheOuter)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-copy-nested");
    const std::string open = folder + "/open.zellzip";
    const std::string closed = folder + "/closed.zellzip";
    const std::string copy = folder + "/copy.zellzip";
    Put(open, "open");
    ::chmod(open.c_str(), 0644);
    Put(closed, "closed");
    ::chmod(closed.c_str(), 0600);
    const auto modeAfterWrite = [&] {
        EXPECT_EQ(WriteFileSafely(copy, "copy"), FMSafeWriteResult::Written);
        return ModeOf(copy);
    };
    {
        const FMSafeAccessModel outer(open);
        EXPECT_EQ(modeAfterWrite(), 0644u);
        {
            const FMSafeAccessModel inner(closed);
            EXPECT_EQ(modeAfterWrite(), 0600u);
        }
        EXPECT_EQ(modeAfterWrite(), 0644u);
    }
    // Without a model, the file at the path keeps its own access.
    ::chmod(copy.c_str(), 0640);
    EXPECT_EQ(modeAfterWrite(), 0640u);
}

namespace {

ino_t InodeOf(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The account an ordinary user's part of a test runs as.
uid_t OrdinaryUser()
{
    const passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_uid : 65534;
}

}

// In a folder with the sticky bit, such as a folder all users share, a file is renamed over only
// by its owner, the folder's owner or a superuser: anyone else's new file would be refused its
// place once it was written whole.
TEST(FMSafeFile, AnotherUsersFileInAStickyFolderIsWrittenInPlaceOrRefusedBeforeAnyWork)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs files of two users, which only a superuser makes";
    const uid_t user = OrdinaryUser();
    struct Case {
        const char* name;
        uid_t folderOwner;
        uid_t fileOwner;
        bool replaceable;
    };
    const Case cases[] = {
        {"the superuser's file in the superuser's folder", 0, 0, false},
        {"the user's own file", 0, user, true},
        {"a file in the user's own folder", user, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string shared = ZellTest::MakeTestFolder("safe-sticky") + "/shared";
        fs::create_directories(shared);
        ASSERT_EQ(::chown(shared.c_str(), c.folderOwner, 0), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
        const std::string path = shared + "/plan.xml";
        const std::string earlier = XmlText("earlier");
        Put(path, earlier);
        ASSERT_EQ(::chown(path.c_str(), c.fileOwner, 0), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
        const ino_t before = InodeOf(path);

        EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({}, [&] {
            const int refusal = c.replaceable ? 0 : EPERM;
            EXPECT_EQ(SafeWriteRefusal(path), refusal);
            // The forms that cannot write in place refuse before anything is written.
            int asked = 0;
            const auto write = [&](const std::string& temporary) {
                ++asked;
                return WriteFileSafely(temporary, "new") == FMSafeWriteResult::Written;
            };
            const FMSafeWriteResult staged =
                c.replaceable ? FMSafeWriteResult::Written : FMSafeWriteResult::CouldNotOpen;
            {
                FMSafeFileSet set;
                EXPECT_EQ(set.Stage(path, "new"), staged);
                EXPECT_EQ(set.GetError(), refusal);
                EXPECT_EQ(set.StageWith(path, write), staged);
                EXPECT_EQ(set.GetError(), refusal);
            }
            int error = -1;
            EXPECT_EQ(WriteFileSafelyWith(path, write, &error), staged);
            EXPECT_EQ(error, refusal);
            if (!c.replaceable) {
                EXPECT_EQ(asked, 0);
                EXPECT_EQ(Contents(path), earlier);
                EXPECT_EQ(InodeOf(path), before);
            }
            EXPECT_EQ(EntryCount(shared), 1u);
            // The forms that can write in place do so; the others replace the file.
            ino_t at = InodeOf(path);
            EXPECT_EQ(WriteFileSafely(path, "in place"), FMSafeWriteResult::Written);
            EXPECT_EQ(Contents(path), "in place");
            EXPECT_EQ(InodeOf(path) == at, !c.replaceable);
            at = InodeOf(path);
            EXPECT_EQ(WriteFileSafelyStreamed(path, [](FMSafeSink& sink) { return sink.WriteAt("streamed", 0); }),
                      FMSafeWriteResult::Written);
            EXPECT_EQ(Contents(path), "streamed");
            EXPECT_EQ(InodeOf(path) == at, !c.replaceable);
            EXPECT_EQ(EntryCount(shared), 1u);
        }));
        // A superuser replaces any file there.
        const ino_t now = InodeOf(path);
        EXPECT_EQ(SafeWriteRefusal(path), 0);
        EXPECT_EQ(WriteFileSafely(path, "superuser's"), FMSafeWriteResult::Written);
        EXPECT_NE(InodeOf(path), now);
        EXPECT_EQ(Contents(path), "superuser's");
    }
}

// Every file a save makes beside its target, also the one a writer of whole files makes beside
// the file it was given, lets no one but its owner in until it has the earlier file's access,
// and has all of it before its first byte: a member of the group who opened it sooner would
// keep a way into the new file. A folder's default access list gives it nothing meanwhile.
TEST(FMSafeFile, ANewFileLetsOnlyItsOwnerInUntilItHasTheEarlierFilesAccess)
{
    using ZellTest::AccessEntry;
    // Mode 0660: the group's bits are the list's mask.
    const std::string shared = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                          {AccessEntry::User, 6, 4321},
                                                          {AccessEntry::OwningGroup, 6},
                                                          {AccessEntry::Mask, 6},
                                                          {AccessEntry::Other, 0}});
    const std::string folderDefault = ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                                                 {AccessEntry::User, 6, 4321},
                                                                 {AccessEntry::OwningGroup, 4},
                                                                 {AccessEntry::Mask, 6},
                                                                 {AccessEntry::Other, 4}});
    for (const bool inherits : {false, true}) {
        for (const Writer& writer : Writers()) {
            SCOPED_TRACE(std::string(writer.name) + (inherits ? " in a folder with a default list" : ""));
            const std::string folder = ZellTest::MakeTestFolder("safe-narrow");
            if (inherits)
                ASSERT_TRUE(ZellTest::SetAttribute(folder, ZellTest::kDefaultAccessListAttribute, folderDefault));
            const std::string path = folder + "/plan.xml";
            Put(path, XmlText("earlier"));
            ASSERT_EQ(::chown(path.c_str(), static_cast<uid_t>(-1), 4322), 0);
            ASSERT_TRUE(ZellTest::SetAttribute(path, ZellTest::kAccessListAttribute, shared));
            ASSERT_EQ(ModeOf(path), 0660u);

            // At every step, each new file either lets its owner alone in or is as the earlier
            // file is; at a write, all are.
            int ownerOnly = 0;
            int asEarlier = 0;
            std::vector<std::string> tooWide;
            HookReset reset;
            SetSafeWriteFaultHook([&](FMSafeWriteStep step) {
                for (const auto& entry : fs::directory_iterator(folder)) {
                    const std::string name = entry.path().string();
                    struct stat status {};
                    if (name == path || ::stat(name.c_str(), &status) != 0)
                        continue;
                    if (ZellTest::AttributeOf(name, ZellTest::kAccessListAttribute) == shared &&
                        (status.st_mode & 07777) == 0660 && status.st_gid == 4322) {
                        ++asEarlier;
                    } else if ((status.st_mode & 077) == 0 && step != FMSafeWriteStep::Write) {
                        ++ownerOnly;
                    } else {
                        std::ostringstream seen;
                        seen << name << " at step " << static_cast<int>(step) << ": mode " << std::oct
                             << (status.st_mode & 07777);
                        tooWide.push_back(seen.str());
                    }
                }
                return 0;
            });
            int code = 0;
            ASSERT_TRUE(writer.write(path, "new", code));
            EXPECT_TRUE(tooWide.empty()) << tooWide.front();
            EXPECT_GT(ownerOnly, 0);
            EXPECT_GT(asEarlier, 0);
            EXPECT_EQ(Contents(path), XmlText("new"));
            EXPECT_EQ(ModeOf(path), 0660u);
            EXPECT_EQ(ZellTest::AttributeOf(path, ZellTest::kAccessListAttribute), shared);
        }
    }
}

// A user who is not in the earlier file's group cannot give the new file that group: the file
// keeps the user's own, which the group's bits were never meant for.
TEST(FMSafeFile, ANewFileThatCannotTakeTheEarlierFilesGroupGoesWithoutTheGroupsAccess)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of a group the ordinary user is not in, which only a superuser makes";
    using ZellTest::AccessEntry;
    const auto list = [](std::uint16_t mask) {
        return ZellTest::AccessListValue({{AccessEntry::Owner, 6},
                                          {AccessEntry::User, 6, 4321},
                                          {AccessEntry::OwningGroup, 6},
                                          {AccessEntry::Mask, mask},
                                          {AccessEntry::Other, 4}});
    };
    struct Case {
        std::string list;
        std::string expected;
    };
    const Case cases[] = {{"", ""}, {list(6), list(0)}};
    const uid_t user = OrdinaryUser();
    const std::string folder = ZellTest::MakeTestFolder("safe-foreign-group");
    ASSERT_EQ(::chown(folder.c_str(), user, static_cast<gid_t>(-1)), 0);
    const auto pathOf = [&](size_t writer, size_t c) {
        return folder + "/plan-" + std::to_string(writer) + "-" + std::to_string(c) + ".xml";
    };
    for (size_t writer = 0; writer < Writers().size(); ++writer) {
        for (size_t c = 0; c < std::size(cases); ++c) {
            const std::string path = pathOf(writer, c);
            Put(path, XmlText("earlier"));
            ASSERT_EQ(::chown(path.c_str(), user, 4322), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
            if (!cases[c].list.empty())
                ASSERT_TRUE(ZellTest::SetAttribute(path, ZellTest::kAccessListAttribute, cases[c].list));
        }
    }
    EXPECT_TRUE(ZellTest::RunAsOrdinaryUser({}, [&] {
        for (size_t writer = 0; writer < Writers().size(); ++writer) {
            for (size_t c = 0; c < std::size(cases); ++c) {
                SCOPED_TRACE(std::string(Writers()[writer].name) + (c == 0 ? "" : " with an access list"));
                const std::string path = pathOf(writer, c);
                int code = 0;
                ASSERT_TRUE(Writers()[writer].write(path, "new", code));
                EXPECT_EQ(Contents(path), XmlText("new"));
                EXPECT_NE(GroupOf(path), 4322u);
                EXPECT_EQ(ModeOf(path), 0604u);
                EXPECT_EQ(ZellTest::AttributeOf(path, ZellTest::kAccessListAttribute), cases[c].expected);
            }
        }
    }));
}

// A window opening a timeline, a web export starting or a project opening sweeps the leftovers of
// stopped saves beside its files, while another save of them may be under way: the files a live
// save holds are locked, and only those of stopped saves go.
TEST(FMSafeFile, ASweepLeavesWhatALiveSaveHoldsAndRemovesWhatAStoppedOneLeft)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-sweep-locked");
    const std::string path = folder + "/t.zellzip";
    Put(path, "timeline");
    const std::string live = path + ".saving-0123ABCD-4567";
    const std::string stopped = path + ".saving-89ABCDEF-0123";
    Put(live, "a save under way");
    Put(stopped, "half a save");
    const int held = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(RemoveSafeWriteLeftovers({path}, FMSafeTarget::Document), std::vector<std::string>{stopped});
    EXPECT_EQ(Contents(live), "a save under way");
    // Once the save is over, what it left goes.
    ::close(held);
    EXPECT_EQ(RemoveSafeWriteLeftovers({path}, FMSafeTarget::Document), std::vector<std::string>{live});
    EXPECT_EQ(EntryCount(folder), 1u);
}

// A staged save holds its files from their making to their commit: the one a writer of whole
// files writes safely over the file it was given too, and the earlier files a commit keeps to
// put the targets back.
TEST(FMSafeFile, ASweepBesideAStagedSetTakesNothingItNeeds)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-sweep-staged");
    const std::string project = folder + "/P.scrivx";
    const std::string timeline = folder + "/t.zellzip";
    const std::vector<std::string> targets = {project, timeline};
    const auto sweep = [&] { return RemoveSafeWriteLeftovers(targets, FMSafeTarget::Document); };
    std::vector<std::string> swept;
    const auto stage = [&](FMSafeFileSet& set) {
        Put(project, "earlier project");
        Put(timeline, "earlier timeline");
        ASSERT_EQ(set.Stage(project, "new project"), FMSafeWriteResult::Written);
        ASSERT_EQ(set.StageWith(timeline, [&](const std::string& temporary) {
                      const bool written = WriteFileSafely(temporary, "new timeline") == FMSafeWriteResult::Written;
                      const std::vector<std::string> during = sweep();
                      swept.insert(swept.end(), during.begin(), during.end());
                      return written;
                  }),
                  FMSafeWriteResult::Written);
        const std::vector<std::string> after = sweep();
        swept.insert(swept.end(), after.begin(), after.end());
    };
    HookReset reset;
    for (const bool fails : {true, false}) {
        SCOPED_TRACE(fails ? "the second rename fails" : "the commit goes through");
        FMSafeFileSet set;
        stage(set);
        // The project file is replaced first, its earlier file kept under a second name.
        SetSafeWriteFaultHook([&, renames = 0](FMSafeWriteStep step) mutable {
            if (step != FMSafeWriteStep::Rename || ++renames < 2)
                return 0;
            const std::vector<std::string> during = sweep();
            swept.insert(swept.end(), during.begin(), during.end());
            return fails ? EXDEV : 0;
        });
        EXPECT_EQ(set.Commit(), !fails);
        SetSafeWriteFaultHook(nullptr);
        EXPECT_TRUE(swept.empty()) << swept.front();
        EXPECT_EQ(Contents(project), fails ? "earlier project" : "new project");
        EXPECT_EQ(Contents(timeline), fails ? "earlier timeline" : "new timeline");
        EXPECT_EQ(EntryCount(folder), 2u);
    }
}

// Another process (a sync writing the project and its timeline) has its files staged while
// this one opens the timeline and sweeps.
TEST(FMSafeFile, ASweepLeavesTheFilesAnotherProcessHasStagedAndTheyCommit)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-sweep-process");
    const std::string timeline = folder + "/t.zellzip";
    Put(timeline, "earlier timeline");
    int staged[2] = {-1, -1};
    int go[2] = {-1, -1};
    ASSERT_EQ(::pipe(staged), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FMSafeFileSet set;
        const bool ready = set.StageWith(timeline, [](const std::string& temporary) {
            return WriteFileSafely(temporary, "new timeline") == FMSafeWriteResult::Written;
        }) == FMSafeWriteResult::Written;
        char signal = ready ? 'y' : 'n';
        const bool told = ::write(staged[1], &signal, 1) == 1;
        const bool waited = ::read(go[0], &signal, 1) == 1;
        ::_exit(ready && told && waited && set.Commit() ? 0 : 1);
    }
    char signal = 0;
    ASSERT_EQ(::read(staged[0], &signal, 1), 1);
    ASSERT_EQ(signal, 'y');
    EXPECT_EQ(EntryCount(folder), 2u) << "the staged file waits beside the timeline";
    EXPECT_EQ(RemoveSafeWriteLeftovers({timeline}, FMSafeTarget::Document), std::vector<std::string>{});
    EXPECT_EQ(EntryCount(folder), 2u);
    ASSERT_EQ(::write(go[1], &signal, 1), 1);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's commit went through";
    for (const int end : {staged[0], staged[1], go[0], go[1]})
        ::close(end);
    EXPECT_EQ(Contents(timeline), "new timeline");
    EXPECT_EQ(EntryCount(folder), 1u);
}

// Saves of the files in one folder take turns across processes, never within one: a nested save
// of this process goes on at once, another process's save is waited for, and a wait that runs
// out fails with the reason and touches nothing. A sweep leaves the folder to the save there.
TEST(FMSafeFile, AWritersLockIsWaitedForAcrossProcessesAndNeverWithinOne)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-writers-lock");
    const std::string path = folder + "/t.zellzip";
    Put(path, "earlier");
    const auto writeNew = [&](int* error) {
        return WriteFileSafelyWith(
            path, [](const std::string& temporary) { return WriteFileSafely(temporary, "new") == FMSafeWriteResult::Written; },
            error);
    };
    {
        FMSaveLock outer;
        FMSaveLock inner;
        ASSERT_EQ(outer.Take(folder), 0);
        ASSERT_EQ(inner.Take(SaveLockFolder(path)), 0);
        EXPECT_EQ(writeNew(nullptr), FMSafeWriteResult::Written);
    }
    EXPECT_EQ(Contents(path), "new");

    Put(path, "earlier");
    ZellTest::ChildProcess other([&](ZellTest::ChildProcess& self) {
        FMSaveLock lock;
        EXPECT_EQ(lock.Take(folder), 0);
        self.Tell('h');
        self.Await();
    });
    ASSERT_EQ(other.Hear(), 'h');
    HookReset reset;
    int waits = 0;
    SetSafeWriteFaultHook([&](FMSafeWriteStep step) {
        waits += step == FMSafeWriteStep::WaitForLock;
        return step == FMSafeWriteStep::WaitForLock ? EBUSY : 0;
    });
    FMSaveLock waiting;
    EXPECT_EQ(waiting.Take(folder), EBUSY);
    EXPECT_FALSE(waiting.IsTaken());
    int error = 0;
    EXPECT_EQ(writeNew(&error), FMSafeWriteResult::CouldNotOpen);
    EXPECT_EQ(error, EBUSY);
    EXPECT_EQ(waits, 2);
    EXPECT_EQ(Contents(path), "earlier");
    EXPECT_EQ(EntryCount(folder), 1u);
    const std::string staged = path + ".saving-0123ABCD-4567";
    Put(staged, "a file the other save has staged");
    EXPECT_EQ(RemoveSafeWriteLeftovers({path}, FMSafeTarget::Document), std::vector<std::string>{});

    // Once the other process's save ends, the one that waited goes on.
    SetSafeWriteFaultHook([&](FMSafeWriteStep step) {
        if (step == FMSafeWriteStep::WaitForLock) {
            ++waits;
            other.Say('g');
        }
        return 0;
    });
    EXPECT_EQ(waiting.Take(folder), 0);
    EXPECT_EQ(waits, 3);
    EXPECT_TRUE(other.Finish());
    waiting.Release();
    EXPECT_EQ(RemoveSafeWriteLeftovers({path}, FMSafeTarget::Document), std::vector<std::string>{staged});
}

// A set holds its folder's writer's lock, one descriptor however many files it stages: a
// project's synopses, each in a folder of its own, under a low limit of open files. A sweep
// naming that folder takes none of them meanwhile.
TEST(FMSafeFile, ASetOfThousandsOfFilesHoldsAFixedNumberOfDescriptors)
{
    const std::string folder = ZellTest::MakeTestFolder("safe-set-many");
    constexpr int kFiles = 2000;
    std::vector<std::string> targets;
    for (int index = 0; index < kFiles; ++index) {
        const std::string item = folder + "/Data/" + std::to_string(index);
        fs::create_directories(item);
        targets.push_back(item + "/synopsis.txt");
        Put(targets.back(), "earlier " + std::to_string(index));
    }
    ZellTest::ChildProcess save([&](ZellTest::ChildProcess& self) {
        ZellTest::LimitOpenFiles(256);
        FMSafeFileSet set(folder);
        for (int index = 0; index < kFiles; ++index) {
            ASSERT_EQ(set.Stage(targets[index], "new " + std::to_string(index)), FMSafeWriteResult::Written)
                << index << ": " << std::strerror(set.GetError());
        }
        self.Tell('s');
        self.Await();
        EXPECT_TRUE(set.Commit()) << std::strerror(set.GetError());
    });
    ASSERT_EQ(save.Hear(), 's');
    EXPECT_EQ(RemoveSafeWriteLeftovers(targets, FMSafeTarget::OwnFile, folder), std::vector<std::string>{});
    save.Say('c');
    EXPECT_TRUE(save.Finish());
    for (int index = 0; index < kFiles; ++index) {
        EXPECT_EQ(Contents(targets[index]), "new " + std::to_string(index));
        EXPECT_EQ(EntryCount(fs::path(targets[index]).parent_path().string()), 1u) << index;
    }

    // What saves stopped beside every one of them left goes in one sweep, under the same limit.
    for (const std::string& target : targets)
        Put(target + ".saving-0123ABCD-4567", "half a save");
    ZellTest::ChildProcess sweep([&](ZellTest::ChildProcess&) {
        ZellTest::LimitOpenFiles(256);
        EXPECT_EQ(RemoveSafeWriteLeftovers(targets, FMSafeTarget::OwnFile, folder).size(), targets.size());
    });
    EXPECT_TRUE(sweep.Finish());
    for (const std::string& target : targets)
        EXPECT_FALSE(fs::exists(target + ".saving-0123ABCD-4567")) << target;
}
