/*
 * Checks the file system delegate against real files: reading and saving, listing by name,
 * copying, taking paths apart, telling UTF-8 text from other bytes, and queued downloads. Each
 * test that needs files works in a folder from MakeTestFolder, and the exact listings count on
 * that folder starting empty. Files are mostly set up and inspected with the standard library, so
 * that the delegate does not vouch for itself. Two tests alter state of the whole process, a fault
 * hook in one and a size limit with its signal in the other, and put it back before they end.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Library/FMSafeFile.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;

namespace {

// The stream closes when the function returns, so the bytes have reached the file before the next
// statement of a test reads it. Binary mode keeps line ends and zero bytes as they are.
void PutFile(const std::string& path, const std::string& contents)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << contents;
}

// A file that is missing also comes back as an empty string, so tests that expect no file ask
// fs::exists instead.
std::string Contents(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Directory iteration has no defined order, so the names are sorted to compare with a fixed list.
// Sorting is by byte, which puts "Attachments" before "notes.txt". Only the top level is listed.
std::vector<std::string> EntriesOf(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}

TEST(ZLFileSystemDelegate, ReadFileReportsMissingEmptyAndWholeFiles)
{
    const std::string folder = ZellTest::MakeTestFolder("read");
    // Starts as true so that the first call has to set it to false. The returned text cannot tell
    // a missing file from an empty one; only this flag does.
    bool ok = true;
    EXPECT_EQ(gFileSystemDelegate->ReadFile(folder + "/missing", ok), "");
    EXPECT_FALSE(ok);

    PutFile(folder + "/empty", "");
    EXPECT_EQ(gFileSystemDelegate->ReadFile(folder + "/empty", ok), "");
    EXPECT_TRUE(ok);

    // The length is spelled out because a plain literal would end at the zero byte and leave just
    // "a".
    const std::string bytes("a\0b\xff\n", 5);
    PutFile(folder + "/bytes", bytes);
    EXPECT_EQ(gFileSystemDelegate->ReadFile(folder + "/bytes", ok), bytes);
    EXPECT_TRUE(ok);
    EXPECT_EQ(gFileSystemDelegate->GetFileSize(folder + "/bytes"), 5);
    // A missing file and an empty one both have size 0, so the size alone does not prove that a
    // file exists.
    EXPECT_EQ(gFileSystemDelegate->GetFileSize(folder + "/missing"), 0);

    // A folder is not a file that can be read.
    EXPECT_EQ(gFileSystemDelegate->ReadFile(folder, ok), "");
    EXPECT_FALSE(ok);
}

TEST(ZLFileSystemDelegate, ReadFileReportsAShortReadAsFailure)
{
    // Kernel attribute files claim a size of a whole page but hold a few bytes.
    const std::string path = "/sys/devices/system/cpu/online";
    // With an error code, fs::exists reports trouble as false instead of throwing, and the test is
    // skipped on systems without this file.
    std::error_code error;
    if (!fs::exists(path, error))
        GTEST_SKIP() << "no attribute file to read short";
    bool ok = true;
    // The few bytes that were read are dropped too, so a caller never takes a part of a file for
    // the whole.
    EXPECT_EQ(gFileSystemDelegate->ReadFile(path, ok), "");
    EXPECT_FALSE(ok);
}

TEST(ZLFileSystemDelegate, WriteFileReplacesTheFileAndLeavesNothingBehind)
{
    const std::string folder = ZellTest::MakeTestFolder("write");
    const std::string path = folder + "/timeline.zell2";
    EXPECT_TRUE(gFileSystemDelegate->WriteFile(path, "first"));
    EXPECT_TRUE(gFileSystemDelegate->WriteFile(path, "second, longer"));
    EXPECT_EQ(Contents(path), "second, longer");
    // An exact listing also catches a temporary file left beside the target, which a look at the
    // target alone would miss.
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"timeline.zell2"});

    // Saving does not create folders that are missing on the way; it answers false.
    EXPECT_FALSE(gFileSystemDelegate->WriteFile(folder + "/no such folder/file", "x"));
}

TEST(ZLFileSystemDelegate, WriteFileOnAFullDiskAnswersFalseAndKeepsTheEarlierFile)
{
    const std::string folder = ZellTest::MakeTestFolder("full");
    const std::string path = folder + "/timeline.zell2";
    PutFile(path, "the good version");

    // Every write ends as a write to a full disk does.
    FMLibrary::SetSafeWriteFaultHook(
        [](FMLibrary::FMSafeWriteStep step) { return step == FMLibrary::FMSafeWriteStep::Write ? ENOSPC : 0; });
    // The hook is asked at each step of a save and answers with an error number, or 0 to let the
    // step go ahead. Only the Write step is made to fail here.
    EXPECT_FALSE(gFileSystemDelegate->WriteFile(path, "the new version"));
    // A text of 1 MiB fails in the same way as the short one above.
    EXPECT_FALSE(gFileSystemDelegate->WriteFile(path, std::string(1 << 20, 'x')));
    // The hook belongs to the whole process, so later saves would fail as well if it stayed. The
    // checks before this line are EXPECT, which carry on after a failure, so the reset is reached.
    FMLibrary::SetSafeWriteFaultHook(nullptr);
    EXPECT_EQ(Contents(path), "the good version");
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"timeline.zell2"});
}

TEST(ZLFileSystemDelegate, WriteFileCutShortKeepsTheEarlierFile)
{
    // A file-size limit makes the write fail part-way, as a disk that fills up mid-save.
    const std::string folder = ZellTest::MakeTestFolder("limit");
    const std::string path = folder + "/timeline.zell2";
    // The earlier file is 3000 bytes, under the 4096-byte limit set below, while the new text of
    // 1,048,576 bytes is far over it.
    const std::string good(3000, 'g');
    PutFile(path, good);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
    // soft one again without special rights.
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead, and that is what the delegate has to
    // handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The answer is kept and checked only after the limit and the handler are back, so nothing but
    // this save runs under the limit.
    const bool written = gFileSystemDelegate->WriteFile(path, std::string(1 << 20, 'n'));
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(path), good);
    EXPECT_EQ(EntriesOf(folder), std::vector<std::string>{"timeline.zell2"});
}

TEST(ZLFileSystemDelegate, WriteFileKeepsALinkAndThePermissions)
{
    const std::string folder = ZellTest::MakeTestFolder("link");
    const std::string target = folder + "/real.zell2";
    const std::string link = folder + "/link.zell2";
    PutFile(target, "old");
    // Mode 0640 differs from the 0644 that a new file gets under the common umask, so a save that
    // forgot to carry the mode over would show.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(target, link);

    ASSERT_TRUE(gFileSystemDelegate->WriteFile(link, "new"));
    // Renaming a new file over the path as given would replace the link with a plain file and
    // leave the target old. The link must be followed first.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ZLFileSystemDelegate, NamePatternsHaveOnlyTheStarAsWildcard)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    };
    // The pattern has to cover the whole name, so an empty pattern matches only an empty name. For
    // "abcbd" against "a*bd" the first "b" is followed by "c", so the star must give way and try
    // the later "b". "aab" would match "a+b" as a regular expression but does not here, where the
    // plus is an ordinary character.
    const Case cases[] = {
        {"abc", "a*c", true},       {"ac", "a*c", true},         {"ab", "a*c", false},
        {"", "*", true},            {"", "", true},              {"a", "", false},
        {"abcbd", "a*bd", true},    {"aXbXc", "a*b*c", true},    {"axb", "a.b", false},
        {"a.b", "a.b", true},       {"Plan (v1)", "Plan (v1)", true}, {"Planv1", "Plan (v1)", false},
        {"x[1", "x[*", true},       {"a+b", "a+*", true},        {"aab", "a+b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZLFileSystemDelegate::MatchesNamePattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

TEST(ZLFileSystemDelegate, ListingsMatchNamesLiterallyAndExtensionsExactly)
{
    const std::string folder = ZellTest::MakeTestFolder("list");
    for (const char* name : {"Plan (v1).zell2", "Plan (v1) Backup.zell2", "Planv1.zell2", "a.b", "axb", "notes.ZELL2"})
        PutFile(folder + "/" + name, "x");
    fs::create_directory(folder + "/Project.scriv");

    using List = std::vector<std::string>;
    // The result is expected in byte order: after the common "Plan (v1)" a space (0x20) sorts
    // before a dot (0x2E), so the Backup file comes first.
    EXPECT_EQ(gFileSystemDelegate->ListFilesMatching(folder, "Plan (v1)*"),
              (List{"Plan (v1) Backup.zell2", "Plan (v1).zell2"}));
    EXPECT_EQ(gFileSystemDelegate->ListFilesMatching(folder, "a.b"), List{"a.b"});
    // An unclosed bracket is an ordinary character that no name here contains, so the list is
    // empty rather than an error.
    EXPECT_EQ(gFileSystemDelegate->ListFilesMatching(folder, "Plan [v1*"), List{});
    EXPECT_EQ(gFileSystemDelegate->ListFilesMatching(folder + "/missing", "*"), List{});

    // Project.scriv is a folder and is listed all the same, while notes.ZELL2 is left out because
    // letter case counts in the extension.
    EXPECT_EQ(gFileSystemDelegate->ListFilesWithExtensions(folder, {"zell2", "scriv"}),
              (List{"Plan (v1) Backup.zell2", "Plan (v1).zell2", "Planv1.zell2", "Project.scriv"}));
}

TEST(ZLFileSystemDelegate, CopyItemsToDirectoryTriesEveryItem)
{
    const std::string folder = ZellTest::MakeTestFolder("copy");
    PutFile(folder + "/one.txt", "1");
    fs::create_directories(folder + "/pictures/inner");
    PutFile(folder + "/pictures/inner/p.png", "p");

    // With nothing to copy, nothing can fail, so the answer is true.
    EXPECT_TRUE(gFileSystemDelegate->CopyItemsToDirectory({}, folder));

    // Neither "target" nor "made" exists yet; the copy has to create both.
    const std::string target = folder + "/target/made";
    // The missing item stands between two good ones, so finding the pictures folder copied shows
    // that the work went on after the failure. The answer is false as soon as one item fails, even
    // though the others have arrived.
    EXPECT_FALSE(gFileSystemDelegate->CopyItemsToDirectory(
        {folder + "/one.txt", folder + "/missing.txt", folder + "/pictures"}, target));
    EXPECT_EQ(Contents(target + "/one.txt"), "1");
    EXPECT_EQ(Contents(target + "/pictures/inner/p.png"), "p");
    EXPECT_FALSE(fs::exists(target + "/missing.txt"));

    // An existing item is never overwritten by a copy.
    PutFile(folder + "/one.txt", "changed");
    EXPECT_FALSE(gFileSystemDelegate->CopyItemsToDirectory({folder + "/one.txt"}, target));
    EXPECT_EQ(Contents(target + "/one.txt"), "1");
}

TEST(ZLStandardFileSystemDelegate, AFolderIsNeverCopiedIntoItself)
{
    const std::string folder = ZellTest::MakeTestFolder("into-itself");
    PutFile(folder + "/notes.txt", "n");
    fs::create_directories(folder + "/Attachments");
    // A second way to reach the same folder, kept outside it so that the listing below is not
    // disturbed.
    fs::create_directory_symlink(folder, ZellTest::MakeTestFolder("into-itself-link") + "/link");

    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    EXPECT_FALSE(files.CopyDirectory(folder, folder + "/Attachments/copy"));
    EXPECT_FALSE(files.CopyItemsToDirectory({folder}, folder + "/Attachments"));
    // This source leads back to the folder through ".." and a link, so comparing the two paths as
    // text would not notice that the target lies inside it. It relies on MakeTestFolder placing
    // both folders side by side.
    EXPECT_FALSE(files.CopyDirectory(folder + "/../into-itself-link/link", folder + "/Attachments/copy"));
    // The refusal has to come before anything is created, or a half-made copy would show up here
    // or in Attachments.
    EXPECT_EQ(EntriesOf(folder), (std::vector<std::string>{"Attachments", "notes.txt"}));
    EXPECT_TRUE(fs::is_empty(folder + "/Attachments"));

    // A folder beside it whose name merely begins alike is no part of it.
    fs::remove_all(folder + "-beside");
    // "into-itself-beside" begins with the text "into-itself", so a bare prefix test would refuse
    // it. Only whole path components decide. Any copy from an earlier run is removed first because
    // this folder is not made by MakeTestFolder.
    EXPECT_TRUE(files.CopyDirectory(folder, folder + "-beside"));
    EXPECT_EQ(Contents(folder + "-beside/notes.txt"), "n");
}

TEST(ZLFileSystemDelegate, UrlsAndUtf8Files)
{
    // The scheme may be in any letter case, but it must open the string and be http or https.
    EXPECT_TRUE(ZLFileSystemDelegate::IsUrl("HTTPS://example.org"));
    EXPECT_TRUE(ZLFileSystemDelegate::IsUrl("http://example.org"));
    EXPECT_FALSE(ZLFileSystemDelegate::IsUrl("ftp://example.org"));
    EXPECT_FALSE(ZLFileSystemDelegate::IsUrl("file:///tmp/x"));
    EXPECT_FALSE(ZLFileSystemDelegate::IsUrl("see http://example.org"));

    const std::string folder = ZellTest::MakeTestFolder("utf8");
    PutFile(folder + "/good.csv", "caf\xc3\xa9");
    // E9 is an accented e in Latin-1. In UTF-8 it opens a three-byte character, and the two bytes
    // that should follow are not there.
    PutFile(folder + "/bad.csv", "caf\xe9");
    EXPECT_TRUE(gFileSystemDelegate->IsValidUtf8File(folder + "/good.csv"));
    EXPECT_FALSE(gFileSystemDelegate->IsValidUtf8File(folder + "/bad.csv"));
    EXPECT_FALSE(gFileSystemDelegate->IsValidUtf8File(folder + "/missing.csv"));

    // Every byte is looked at: a zero byte is no text, however far into the file, and the
    // answer tells UTF-16 text from a stray zero byte.
    struct Zero {
        const char* name;
        std::string text;
        std::string why;
    };
    // The lengths are given because the texts hold zero bytes: ten UTF-16 characters make 20
    // bytes. In the second text the zero follows 70,000 letters and is reported as byte 70001, so
    // the count starts at one.
    const Zero zeros[] = {
        {"utf16.csv", std::string("T\0i\0t\0l\0e\0\n\0C\0a\0f\0\xE9\0", 20),
         "it may be UTF-16 text: every other byte is zero"},
        {"stray.csv", std::string(70000, 'a') + std::string("\0caf\xE9", 5), "it holds a zero byte, at byte 70001"},
    };
    for (const Zero& zero : zeros) {
        PutFile(folder + "/" + zero.name, zero.text);
        // Filled beforehand to prove that the call replaces old text and does not add to it.
        std::string why = "earlier";
        EXPECT_FALSE(gFileSystemDelegate->IsValidUtf8File(folder + "/" + zero.name, &why)) << zero.name;
        EXPECT_EQ(why, zero.why) << zero.name;
    }

    // The file is read a block at a time: a character cut by a block's end is still whole,
    // and a broken one there is still broken, wherever the cut falls within it.
    struct Cut {
        std::string tail;
        bool valid;
    };
    // The literal "\xc3" "A" is split because A is a hex digit and would otherwise be read as part
    // of the escape. The invalid tails are characters broken off too early, and at the end two
    // continuation bytes with no lead byte.
    const Cut cuts[] = {{"\xc3\xa9", true},  {"\xe2\x82\xac", true}, {"\xf0\x9f\x98\x80", true},
                        {"\xc3" "A", false}, {"\xe2\x82" "A", false}, {"\xf0\x9f\x98", false},
                        {"\x82\xac", false}};
    for (const Cut& cut : cuts) {
        // With blocks of 65,536 bytes, a four-byte character after 65533 letters has three bytes
        // in the first block and one in the second. 65534 splits it two and two, 65535 one and
        // three, and 65536 starts it right on the boundary. The last value puts its first byte at
        // the end of the second block.
        for (std::size_t before : {65533u, 65534u, 65535u, 65536u, 2u * 65536u - 1u}) {
            PutFile(folder + "/cut.csv", std::string(before, 'a') + cut.tail + "z");
            EXPECT_EQ(gFileSystemDelegate->IsValidUtf8File(folder + "/cut.csv"), cut.valid) << before;
        }
    }
}

TEST(ZLStandardFileSystemDelegate, PathPieces)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    EXPECT_EQ(files.GetLastPathComponent("/a/b.c"), "b.c");
    // A slash at the end does not count as an empty last piece.
    EXPECT_EQ(files.GetLastPathComponent("/a/b/"), "b");
    EXPECT_EQ(files.GetLastPathComponent("name"), "name");
    EXPECT_EQ(files.GetParentPath("/a/b"), "/a");
    EXPECT_EQ(files.GetParentPath("/a"), "/");
    EXPECT_EQ(files.GetParentPath("a"), "");
    EXPECT_EQ(files.GetExtension("/a/b.tar.gz"), "gz");
    // A dot at the start of a name makes no extension, and a dot in a folder's name, as in the
    // next case, does not count either.
    EXPECT_EQ(files.GetExtension("/a/.hidden"), "");
    EXPECT_EQ(files.GetExtension("/a.b/c"), "");
    EXPECT_EQ(files.GetParentPathWithoutExtension("/x/Project.scriv/Files"), "/x/Project");
    // Only the last extension is removed, so "c.tar.gz" keeps its "tar".
    EXPECT_EQ(files.GetFileNameWithoutExtension("/a/b/c.tar.gz"), "c.tar");
    EXPECT_EQ(files.GetFileNameWithoutExtension("/a/b/My Template.xml"), "My Template");
    EXPECT_EQ(files.GetFileNameWithoutExtension("/a/b/c"), "c");
    EXPECT_EQ(files.GetFileNameWithoutExtension("/a.b/.hidden"), ".hidden");
    EXPECT_EQ(files.GetRelativePath("/a/b", "/a/b/c/d"), "c/d");
    EXPECT_EQ(files.GetRelativePath("/a/b", "/a/x"), "../x");
    // The base loses its file scheme, and the joined path /base/dir/../x/./y is then reduced: ".."
    // cancels "dir" and "." disappears.
    EXPECT_EQ(files.GetAbsolutePath("file:///base/dir", "../x/./y"), "/base/x/y");
    EXPECT_EQ(files.GetAbsolutePath("/base/", "y/"), "/base/y");
    const char* home = std::getenv("HOME");
    // Without a home folder in the environment there is nothing to compare the tilde with, so the
    // check is left out.
    if (home && *home) {
        EXPECT_EQ(files.GetAbsolutePath("~/docs", "a"), fs::path(std::string(home) + "/docs/a").lexically_normal().string());
    }
    // The bundle's place differs from machine to machine, so only the relation between the two
    // answers is checked.
    EXPECT_EQ(files.GetBundleParentPath(), files.GetParentPath(files.GetBundlePath()));
}

TEST(ZLStandardFileSystemDelegate, FoldersAndTimes)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string cache = files.GetCacheSubdirectory("OpenDocuments", false);
    // The folder has to exist by the time its path is handed out, so callers can write there
    // without creating it.
    EXPECT_TRUE(files.DirectoryExists(cache));
    EXPECT_EQ(files.GetParentPath(cache), files.GetCacheDirectory());
    EXPECT_TRUE(files.DirectoryExists(files.GetAppSupportSubdirectory("Backup", false)));

    const std::string folder = ZellTest::MakeTestFolder("times");
    const std::string path = folder + "/f";
    PutFile(path, "x");
    // A whole number of seconds loses nothing when the delegate reports seconds. It is converted
    // because last_write_time takes the file clock, whose starting point need not be that of
    // system time.
    const auto stamp = std::chrono::sys_seconds(std::chrono::seconds(1600000000));
    fs::last_write_time(path, std::chrono::file_clock::from_sys(stamp));
    EXPECT_EQ(files.GetModifiedTime(path), 1600000000);
    EXPECT_EQ(files.GetModifiedTime(folder + "/missing"), 0);
    EXPECT_TRUE(files.FileExists(path));
    EXPECT_FALSE(files.DirectoryExists(path));

    EXPECT_TRUE(files.MoveFile(path, folder + "/g"));
    EXPECT_FALSE(files.FileExists(path));
    EXPECT_TRUE(files.RemoveFile(folder + "/g"));
    // Removing a file that is already gone counts as a failure.
    EXPECT_FALSE(files.RemoveFile(folder + "/g"));
    std::string token;
    // The file was moved away above, yet access still begins: this delegate hands the path back as
    // the token without needing the file.
    EXPECT_TRUE(files.BeginFileAccess(path, token));
    EXPECT_EQ(token, path);
    EXPECT_TRUE(files.EndFileAccess(token));
}

TEST(ZLStandardFileSystemDelegate, DownloadsFinishOnTheMainLoopTurnAndCancelSilently)
{
    ZLStandardFileSystemDelegate& files = ZellTest::TestFileSystem();
    const std::string folder = ZellTest::MakeTestFolder("downloads");
    PutFile(folder + "/remote.png", "image");

    int firstDone = 0;
    int secondDone = 0;
    const std::string first = files.DownloadUrl({{"file://" + folder + "/remote.png", folder + "/a.png"},
                                                 {"file://" + folder + "/missing.png", folder + "/b.png"}},
                                                [&] { ++firstDone; });
    const std::string second = files.DownloadUrl({{"file://" + folder + "/remote.png", folder + "/c.png"}},
                                                 [&] { ++secondDone; });
    EXPECT_NE(first, second);
    // DownloadUrl only queues the work. Even a local source is not finished, nor its callback run,
    // before RunPendingDownloads is called.
    EXPECT_EQ(firstDone, 0);

    files.CancelDownload(second);
    // The count is of downloads, not files: two were queued, one was cancelled, and the remaining
    // one holds two files. Its callback runs once although one of its sources is missing, so being
    // done does not mean that every file arrived.
    EXPECT_EQ(files.RunPendingDownloads(), 1);
    EXPECT_EQ(firstDone, 1);
    EXPECT_EQ(secondDone, 0);
    EXPECT_EQ(Contents(folder + "/a.png"), "image");
    EXPECT_FALSE(fs::exists(folder + "/b.png"));
    EXPECT_FALSE(fs::exists(folder + "/c.png"));
    // A finished download leaves the queue, so a second turn finds nothing and the callback does
    // not run again. The callbacks refer to local counters, so none may stay queued past the end
    // of the test.
    EXPECT_EQ(files.RunPendingDownloads(), 0);
    EXPECT_EQ(firstDone, 1);
}

TEST(ZLStandardFileSystemDelegate, AFailedDownloadLeavesTheFileAlreadyThere)
{
    ZLStandardFileSystemDelegate& files = ZellTest::TestFileSystem();
    const std::string folder = ZellTest::MakeTestFolder("redownload");
    PutFile(folder + "/remote.png", "new image");
    PutFile(folder + "/a.png", "earlier image");
    PutFile(folder + "/b.png", "kept image");

    // The callback may be null. The first file replaces an existing one, and the second has no
    // source, so both outcomes meet in one download.
    files.DownloadUrl({{"file://" + folder + "/remote.png", folder + "/a.png"},
                       {"file://" + folder + "/gone.png", folder + "/b.png"}},
                      nullptr);
    EXPECT_EQ(files.RunPendingDownloads(), 1);
    EXPECT_EQ(Contents(folder + "/a.png"), "new image");
    EXPECT_EQ(Contents(folder + "/b.png"), "kept image");
    // The exact listing shows that neither the replacement nor the failed file left a partial file
    // in the folder.
    EXPECT_EQ(EntriesOf(folder), (std::vector<std::string>{"a.png", "b.png", "remote.png"}));
}
