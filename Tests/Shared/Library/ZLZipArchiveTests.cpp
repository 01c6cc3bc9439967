/*
 * Packs and unpacks zip archives on the real disk, through gFileSystemDelegate and, where a test
 * needs the exact result, error number or limits, through the FMLibrary functions directly. The
 * helpers list archives with minizip and craft ones with false sizes, checksums, names or modes,
 * so the reader is also tested on input that the writer did not make. Each test works in a named
 * test folder. The fault hook, the archive limits and the environment are shared by the process,
 * so a test that changes them has to put them back. The last test covers the user folders instead
 * of archives.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include "Library/FMSafeFile.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Support/FileModes.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;
using namespace FMLibrary;

namespace {

// Makes missing parent folders and replaces an earlier file. The stream closes when the function
// returns, so the contents can be read right after the call.
void PutFile(const std::string& path, const std::string& contents)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << contents;
}

// A file that cannot be opened reads as empty text, so comparing with an empty string does not
// prove that the file is there.
std::string Contents(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Every item below the folder by its relative path: a file's bytes, "<folder>" or "<link>".
std::map<std::string, std::string> TreeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    // A folder that was never made gives the same empty map as an empty one. Tests for nothing
    // written accept both.
    if (!fs::exists(folder))
        return tree;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = fs::relative(it->path(), folder).string();
        // The link has to be asked for first: is_directory follows links, so a link to a folder
        // would otherwise be listed as a folder.
        if (it->is_symlink())
            tree[name] = "<link>";
        else if (it->is_directory())
            tree[name] = "<folder>";
        else
            tree[name] = Contents(it->path().string());
    }
    return tree;
}

// The entry names of an archive in their stored order.
std::vector<std::string> EntryNames(const std::string& archive)
{
    std::vector<std::string> names;
    unzFile file = unzOpen64(archive.c_str());
    // An archive that cannot be opened gives the same empty list as one without entries.
    if (file == nullptr)
        return names;
    for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
        // Names are expected to stay below 1024 bytes, which leaves room for the closing zero.
        char name[1024] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(file, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(file);
    return names;
}

// An entry as another program could have written it, names and attributes unchecked.
struct Crafted {
    Crafted(std::string name, std::string data, unsigned long unixMode = S_IFREG | 0644,
            std::optional<std::uint64_t> claimedSize = std::nullopt, std::optional<uLong> claimedCrc = std::nullopt)
        : name(std::move(name)), data(std::move(data)), unixMode(unixMode), claimedSize(claimedSize),
          claimedCrc(claimedCrc)
    {
    }

    std::string name;
    std::string data;
    // Holds the file type bits as well as the permissions, so an entry can pose as a link, a
    // folder, a pipe or a device.
    unsigned long unixMode;
    // Stores raw deflated data under a size or checksum that the data does not have.
    std::optional<std::uint64_t> claimedSize;
    // Takes effect only together with claimedSize, which alone makes Craft write the entry raw. To
    // fake just the checksum, give the true size as well.
    std::optional<uLong> claimedCrc;
};

// Returns nothing because ASSERT needs a void function. A failed ASSERT leaves this helper but not
// the test that called it, which goes on with whatever archive there is.
void Craft(const std::string& path, const std::vector<Crafted>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const Crafted& entry : entries) {
        zip_fileinfo info{};
        // Zip dates have no day 0, so the day must be set; the month counts from 0 and stays
        // January.
        info.tmz_date.tm_mday = 1;
        info.tmz_date.tm_year = 2020;
        // Zip keeps the Unix mode in the upper 16 bits of the external attributes. A plain file
        // with 0644 is 0x81A4 and becomes 0x81A40000. The 3 in the version passed below marks the
        // entry as made on Unix, which is what gives these bits their meaning.
        info.external_fa = entry.unixMode << 16;
        const bool raw = entry.claimedSize.has_value();
        ASSERT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION, raw ? 1 : 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, (3 << 8) | 20, 0, 0),
                  ZIP_OK);
        std::string data = entry.data;
        // Zip checksums cover the data before deflating. This true value is used for a raw entry
        // that lies about its size but not about its checksum.
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
        if (raw) {
            // Room for the worst case and a little more, so that a single deflate call with
            // Z_FINISH can take everything; the string is cut to the real length afterwards.
            data.assign(compressBound(entry.data.size()) + 64, '\0');
            z_stream stream{};
            // Negative window bits leave out the zlib header and trailer, because a zip entry
            // holds the bare deflate stream.
            deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(entry.data.data()));
            stream.avail_in = static_cast<uInt>(entry.data.size());
            stream.next_out = reinterpret_cast<Bytef*>(data.data());
            stream.avail_out = static_cast<uInt>(data.size());
            deflate(&stream, Z_FINISH);
            data.resize(stream.total_out);
            deflateEnd(&stream);
        }
        // For a raw entry these bytes are already deflated and go in as they are; otherwise
        // minizip deflates them here.
        zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size()));
        // A raw entry is closed with the size and checksum handed in, and minizip does not compare
        // them with the data. That is where the false claims get into the archive.
        if (raw)
            zipCloseFileInZipRaw64(zip, *entry.claimedSize, entry.claimedCrc.value_or(crc));
        else
            zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

// Looks at a link itself, not at its target. The status starts zeroed, so a path that does not
// exist gives 0.
std::int64_t ModifiedTime(const std::string& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mtime;
}

void SetModifiedTime(const std::string& path, std::int64_t seconds)
{
    // The file clock may count from another epoch than Unix time, so the seconds are converted and
    // not used as they are.
    fs::last_write_time(path, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds))));
}

mode_t Permissions(const std::string& path)
{
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // Drops the file type and keeps the permission bits with setuid, setgid and sticky: 0100640
    // becomes 0640.
    return status.st_mode & 07777;
}

// Names beside the archive other than the ones expected: a temporary file left behind.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A folder is listed in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Clears the hook however the test ends. Left in place after a failed ASSERT, it would go on
// failing the writes of later tests.
struct HookReset {
    ~HookReset() { SetSafeWriteFaultHook(nullptr); }
};

}

TEST(ZLZipArchive, FoldersRoundTripWithTheirFilesTimesAndPermissions)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-round-trip");
    const std::string source = root + "/source";
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    const std::string binary("\0\x01\xff\r\n\x1a zip", 9);
    PutFile(source + "/timeline.json", "{\n   \"a\" : 1\n}\n");
    PutFile(source + "/empty", "");
    PutFile(source + "/bytes.bin", binary);
    PutFile(source + "/Bilder/Zeitstrahl \xc3\xa4 (1).png", std::string(200000, 'p'));
    PutFile(source + "/Bilder/tief/unten.txt", "deep");
    // An empty folder has no file whose path could bring it back, so it needs an entry of its own
    // to survive the round trip.
    fs::create_directories(source + "/leer");
    // An even second, which fits the two-second steps of the date field in a zip entry.
    SetModifiedTime(source + "/bytes.bin", 1600000000);
    fs::permissions(source + "/empty", fs::perms(0640));

    const std::string archive = root + "/Plan.zellzip";
    ASSERT_TRUE(files.ZipDirectory(source, archive));
    // Entries are named below the folder, which is no entry itself.
    const std::vector<std::string> names = EntryNames(archive);
    // A folder's entry ends in a slash. In byte order its capital B comes before the small letters
    // that start the other top-level names.
    EXPECT_EQ(names.front(), "Bilder/");
    EXPECT_EQ(std::count(names.begin(), names.end(), "timeline.json"), 1);

    // Neither of these two folders exists yet, so unpacking has to make both levels.
    const std::string unpacked = root + "/unpacked/Working";
    ASSERT_TRUE(files.UnzipFile(archive, unpacked));
    EXPECT_EQ(TreeOf(unpacked), TreeOf(source));
    EXPECT_EQ(ModifiedTime(unpacked + "/bytes.bin"), 1600000000);
    EXPECT_EQ(Permissions(unpacked + "/empty"), 0640u);

    // Unpacking again replaces the files and keeps what else the folder holds.
    PutFile(unpacked + "/timeline.json", "edited");
    PutFile(unpacked + "/attached.png", "mine");
    ASSERT_TRUE(files.UnzipFile(archive, unpacked));
    EXPECT_EQ(Contents(unpacked + "/timeline.json"), Contents(source + "/timeline.json"));
    EXPECT_EQ(Contents(unpacked + "/attached.png"), "mine");

    // A package of nothing opens as an empty folder.
    ASSERT_TRUE(files.ZipFiles({}, root + "/empty.zellzip"));
    EXPECT_TRUE(files.UnzipFile(root + "/empty.zellzip", root + "/from-empty"));
    EXPECT_TRUE(TreeOf(root + "/from-empty").empty());
}

TEST(ZLZipArchive, ZipFilesPutsEachItemAtTheTopLevelInListOrder)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-files");
    PutFile(root + "/package/photo.png", "png");
    PutFile(root + "/elsewhere/notes.txt", "notes");
    PutFile(root + "/Anhang/a.txt", "a");
    PutFile(root + "/package/timeline.json", "{}");

    const std::string archive = root + "/Plan.zellzip";
    // Each item is stored under the last part of its path, wherever it lies, so files from
    // different folders end up side by side. The slash after Anhang must not turn that last part
    // into an empty name.
    ASSERT_TRUE(files.ZipFiles({root + "/package/photo.png", root + "/elsewhere/notes.txt", root + "/Anhang/",
                                root + "/package/photo.png", root + "/package/timeline.json"},
                               archive));
    // The same file listed twice goes in once.
    EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"photo.png", "notes.txt", "Anhang/", "Anhang/a.txt",
                                                             "timeline.json"}));
    ASSERT_TRUE(files.UnzipFile(archive, root + "/out"));
    EXPECT_EQ(TreeOf(root + "/out"), (std::map<std::string, std::string>{{"photo.png", "png"},
                                                                          {"notes.txt", "notes"},
                                                                          {"Anhang", "<folder>"},
                                                                          {"Anhang/a.txt", "a"},
                                                                          {"timeline.json", "{}"}}));
}

// Files are deflated in blocks of 256 KiB, several at once: files of every size around the
// blocks come back whole, and a pattern that repeats across the blocks' edges deflates as
// small as in one piece (each block is deflated after the bytes before it).
TEST(ZLZipArchive, FilesLongerThanABlockRoundTripAndStaySmall)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-blocks");
    constexpr std::size_t kBlock = 256 * 1024;
    std::string noise;
    std::uint32_t seed = 12345;
    // A fixed seed gives the same bytes on every run. The bytes hardly deflate by themselves, but
    // 20000 of them fit into deflate's window of 32 KiB, so a second copy can be written as
    // references to the first.
    for (std::size_t i = 0; i < 20000; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noise += static_cast<char>(seed >> 24);
    }
    // The copies do not line up with the blocks: 13 of them make 260000 bytes, so a block of
    // 262144 ends 2144 bytes into the fourteenth. The next block starts in the middle of a copy.
    auto repeated = [&noise](std::size_t size) {
        std::string text;
        while (text.size() < size)
            text += noise;
        text.resize(size);
        return text;
    };
    // Goes on from the seed the noise ended with, so this is new noise, without copies that
    // deflate could refer to. It tests a block that hardly shrinks, followed by a block of a
    // single byte.
    std::string random;
    for (std::size_t i = 0; i < kBlock + 1; ++i) {
        seed = seed * 1664525u + 1013904223u;
        random += static_cast<char>(seed >> 24);
    }
    // The sizes lie on both sides of the block's edge and on it, where a miscounted last block
    // would lose bytes or add an empty block. The longest is 9 * 262144 + 17 = 2359313 bytes.
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"one byte short of a block", repeated(kBlock - 1)},
        {"a block", repeated(kBlock)},
        {"a byte past a block", repeated(kBlock + 1)},
        {"four blocks", repeated(4 * kBlock)},
        {"nine blocks and a little", repeated(9 * kBlock + 17)},
        {"noise past a block", random},
    };
    std::vector<std::string> paths;
    std::map<std::string, std::string> expected;
    for (const auto& c : cases) {
        paths.push_back(root + "/in/" + c.name);
        PutFile(paths.back(), c.contents);
        expected[c.name] = c.contents;
    }
    const std::string archive = root + "/Plan.zellzip";
    ASSERT_TRUE(files.ZipFiles(paths, archive));
    ASSERT_TRUE(files.UnzipFile(archive, root + "/out"));
    EXPECT_EQ(TreeOf(root + "/out"), expected);

    // The repeated noise deflates to about one copy of it, as one stream would make it.
    unzFile file = unzOpen64(archive.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(unzLocateFile(file, "nine blocks and a little", 1), UNZ_OK);
    unz_file_info64 info{};
    ASSERT_EQ(unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0), UNZ_OK);
    unzClose(file);
    const std::string whole = repeated(9 * kBlock + 17);
    // Passed in as the room in the buffer, and set by compress2 to the length it really used.
    uLongf wholeSize = compressBound(whole.size());
    std::string deflated(wholeSize, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &wholeSize,
                        reinterpret_cast<const Bytef*>(whole.data()), whole.size(), Z_DEFAULT_COMPRESSION),
              Z_OK);
    // The 1024 bytes allow for the joints between the blocks. If each block started without the
    // bytes before it, the eight full blocks after the first would each have to store the 20000
    // bytes of noise again, about 160000 bytes in all.
    EXPECT_LT(info.compressed_size, wholeSize + 1024);
    EXPECT_EQ(info.uncompressed_size, whole.size());
}

TEST(ZLZipArchive, AnArchiveThatCannotBeWrittenWholeKeepsTheEarlierOne)
{
    HookReset reset;
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-keeps");
    PutFile(root + "/in/timeline.json", std::string(300000, 'j'));
    PutFile(root + "/other/timeline.json", "same name");
    const std::string archive = root + "/out/Plan.zellzip";
    PutFile(archive, "earlier package");

    // Two items of one name, or a folder that is not there: nothing is written.
    EXPECT_FALSE(files.ZipFiles({root + "/in/timeline.json", root + "/other/timeline.json"}, archive));
    EXPECT_FALSE(files.ZipDirectory(root + "/missing", archive));
    EXPECT_EQ(Contents(archive), "earlier package");

    // The disk fills or the rename fails: the earlier file stays and nothing is left beside it.
    for (const FMSafeWriteStep failing : {FMSafeWriteStep::CreateTemporary, FMSafeWriteStep::Write,
                                          FMSafeWriteStep::Sync, FMSafeWriteStep::Rename}) {
        // The hook is asked at each step and answers with the error to fail with, or 0 to let the
        // step go on. It is kept beyond this statement, so it holds its own copy of the step.
        SetSafeWriteFaultHook([failing](FMSafeWriteStep step) { return step == failing ? ENOSPC : 0; });
        EXPECT_FALSE(files.ZipFiles({root + "/in/timeline.json"}, archive));
        EXPECT_FALSE(files.ZipDirectory(root + "/in", archive));
        EXPECT_EQ(Contents(archive), "earlier package");
        EXPECT_EQ(NamesIn(root + "/out"), std::vector<std::string>{"Plan.zellzip"});
    }
    // Cleared here and not just by reset at the end: the last hook fails each rename, so the
    // refusals below would prove nothing and the good writes could not succeed.
    SetSafeWriteFaultHook(nullptr);

    // A target in a folder that does not exist, or a folder, is not written either.
    EXPECT_FALSE(files.ZipFiles({root + "/in/timeline.json"}, root + "/nowhere/Plan.zellzip"));
    EXPECT_FALSE(files.ZipFiles({root + "/in/timeline.json"}, root + "/in"));
    EXPECT_TRUE(files.ZipDirectory(root + "/in", archive));
    EXPECT_EQ(EntryNames(archive), std::vector<std::string>{"timeline.json"});

    // An archive written into the folder it packs does not hold its own earlier copy.
    EXPECT_TRUE(files.ZipDirectory(root + "/in", root + "/in/self.zip"));
    // The second run is the one that counts, for now self.zip already lies in the folder being
    // packed.
    EXPECT_TRUE(files.ZipDirectory(root + "/in", root + "/in/self.zip"));
    EXPECT_EQ(EntryNames(root + "/in/self.zip"), std::vector<std::string>{"timeline.json"});
}

TEST(ZLZipArchive, AnArchiveThatCannotBeWrittenTellsTheSystemsReason)
{
    HookReset reset;
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-reason");
    PutFile(root + "/in/timeline.json", std::string(300000, 'j'));
    const std::string archive = root + "/out/Plan.zellzip";
    PutFile(archive, "earlier package");
    struct Case {
        const char* what;
        FMSafeWriteStep step;
        int error;
        std::string path;
    };
    const Case cases[] = {
        {"a full disk", FMSafeWriteStep::Write, ENOSPC, archive},
        {"a file past the size limit", FMSafeWriteStep::Write, EFBIG, archive},
        {"no room for the new file", FMSafeWriteStep::CreateTemporary, ENOSPC, archive},
        {"a flush that fails", FMSafeWriteStep::Sync, EIO, archive},
        {"a rename that fails", FMSafeWriteStep::Rename, ENOSPC, archive},
        {"a folder that is not there", FMSafeWriteStep::Write, 0, root + "/nowhere/Plan.zellzip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetSafeWriteFaultHook([c](FMSafeWriteStep step) { return step == c.step ? c.error : 0; });
        // An error of 0 makes the hook let each step pass. The last case then fails by itself,
        // because the folder is missing, and the system calls that ENOENT.
        const int expected = c.error != 0 ? c.error : ENOENT;
        int error = 0;
        // Each item pairs a path on the disk with the name it gets in the archive. The same
        // failure is then run through the delegate, which turns the number into a sentence.
        EXPECT_EQ(WriteZipArchiveTellingHow({{root + "/in/timeline.json", "timeline.json"}}, c.path, {}, &error),
                  FMZipWriteResult::CouldNotWrite);
        EXPECT_EQ(error, expected);
        std::string problem;
        EXPECT_FALSE(files.ZipFilesTellingWhy({root + "/in/timeline.json"}, c.path, problem));
        EXPECT_EQ(problem, "The timeline cannot be written: " + std::string(std::strerror(expected)));
        EXPECT_EQ(Contents(archive), "earlier package");
        EXPECT_EQ(NamesIn(root + "/out"), std::vector<std::string>{"Plan.zellzip"});
    }
    SetSafeWriteFaultHook(nullptr);

    // Written, or refused by its own rules, the archive tells no system's reason.
    int error = -1;
    EXPECT_EQ(WriteZipArchiveTellingHow({{root + "/in/timeline.json", "timeline.json"}}, archive, {}, &error),
              FMZipWriteResult::Written);
    EXPECT_EQ(error, 0);
    FMZipLimits few;
    few.maxEntries = 0;
    // Set to a value that no call reports, so the 0 expected below must have been written by this
    // call.
    error = -1;
    EXPECT_EQ(WriteZipArchiveTellingHow({{root + "/in/timeline.json", "timeline.json"}}, archive, few, &error),
              FMZipWriteResult::TooLarge);
    EXPECT_EQ(error, 0);
}

// What an archive file unpacks to grants no one more than the archive does, however open its
// entries were when written: a private timeline's working copy is private. The owner keeps
// reading and writing its files and entering its folders; an archive in memory, which has no
// mode, leaves the entries' own.
TEST(ZLZipArchive, WhatAnArchiveFileUnpacksToIsNoMoreOpenThanTheArchive)
{
    // The process's own umask would cut the modes as well, so it is held fixed while they are
    // compared. In the last row it is what turns 0666 into 0644.
    const ZellTest::ScopedUmask mask;
    const std::string root = ZellTest::MakeTestFolder("zip-modes");
    const std::string archive = root + "/Plan.zellzip";
    Craft(archive, {{"open.txt", "o", S_IFREG | 0666},
                    {"shared.txt", "s", S_IFREG | 0644},
                    {"read-only.txt", "r", S_IFREG | 0444},
                    {"tool.sh", "t", S_IFREG | 0755},
                    {"Bilder/", "", S_IFDIR | 0777},
                    {"Bilder/photo.png", "p", S_IFREG | 0644}});
    // An executable keeps its owner's execute bit, and those who may read it may run it.
    const struct {
        mode_t archive;
        // The row for 0640 shows the rule: open.txt comes down from 0666 to 0640, and tool.sh from
        // 0755 to 0750, since the group may read the archive and so may run the tool, while others
        // get nothing. In the row for 0400 the owner still gets 0600, and read-only.txt becomes
        // writable for its owner too.
        mode_t open, shared, readOnly, executable, folder;
    } cases[] = {
        {0600, 0600, 0600, 0600, 0700, 0700},
        {0640, 0640, 0640, 0640, 0750, 0750},
        {0644, 0644, 0644, 0644, 0755, 0755},
        {0400, 0600, 0600, 0600, 0700, 0700},
        {0666, 0644, 0644, 0644, 0755, 0755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        fs::permissions(archive, fs::perms(c.archive));
        // A new folder for each row, so that no mode is left over from the row before. The number
        // is decimal: 0600 gives out-384.
        const std::string out = root + "/out-" + std::to_string(c.archive);
        ASSERT_EQ(ExtractZipFile(archive, out), FMUnzipResult::Unpacked);
        EXPECT_EQ(Permissions(out + "/open.txt"), c.open);
        EXPECT_EQ(Permissions(out + "/shared.txt"), c.shared);
        EXPECT_EQ(Permissions(out + "/read-only.txt"), c.readOnly);
        EXPECT_EQ(Permissions(out + "/tool.sh"), c.executable);
        EXPECT_EQ(Permissions(out + "/Bilder"), c.folder);
        EXPECT_EQ(Permissions(out + "/Bilder/photo.png"), c.shared);
    }
    // The file is private again, but its bytes carry no mode along: shared.txt keeps its 0644
    // here, where the first row gave it 0600.
    fs::permissions(archive, fs::perms(0600));
    ASSERT_EQ(ExtractZipArchive(Contents(archive), root + "/in-memory"), FMUnzipResult::Unpacked);
    EXPECT_EQ(Permissions(root + "/in-memory/shared.txt"), 0644u);
}

// A folder that cannot take what the archive holds tells the system's reason, and the archive
// is taken back whole; a refused or damaged archive tells none.
TEST(ZLZipArchive, AFolderThatCannotTakeTheArchiveTellsTheSystemsReason)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("unzip-reason");
    // A name another system allows (255 characters of three bytes each) is too long here.
    std::string longName;
    // 200 characters of three bytes make 600 bytes, while common Linux file systems allow 255
    // bytes for a name.
    for (int i = 0; i < 200; ++i)
        longName += "\xE6\x97\xA5";
    const struct {
        const char* what;
        // The first entry of each case can be written without trouble. The second one fails, so
        // there is something to take back.
        std::vector<Crafted> entries;
        int error;
    } cases[] = {
        {"a name too long for the disk", {{"timeline.json", "{}"}, {longName + ".png", "p"}}, ENAMETOOLONG},
        {"a file where a folder must go", {{"timeline.json", "{}"}, {"taken/photo.png", "p"}}, ENOTDIR},
        {"a folder where a file must go", {{"timeline.json", "{}"}, {"folder", "p"}}, EISDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string working = root + "/Working";
        // Built anew for each case: the file taken stands where one entry needs a folder, and the
        // folder stands where another needs a file.
        fs::remove_all(working);
        PutFile(working + "/taken", "a file");
        fs::create_directories(working + "/folder");
        Craft(root + "/Plan.zellzip", c.entries);
        int error = 0;
        EXPECT_EQ(ExtractZipFile(root + "/Plan.zellzip", working, {}, &error), FMUnzipResult::CouldNotWrite);
        EXPECT_EQ(error, c.error);
        // What was there before stays, and timeline.json, which came before the failing entry, is
        // gone again.
        EXPECT_EQ(NamesIn(working), (std::vector<std::string>{"folder", "taken"}));
        std::string reason;
        EXPECT_FALSE(files.UnzipFileTellingWhy(root + "/Plan.zellzip", working, reason));
        // The bare text of the system, without the sentence that ZipFilesTellingWhy puts before
        // it.
        EXPECT_EQ(reason, std::strerror(c.error));
    }
    Craft(root + "/clash.zip", {{"a", "file"}, {"a/b.txt", "inside"}});
    PutFile(root + "/plain.zip", "not an archive");
    for (const char* refused : {"/clash.zip", "/plain.zip", "/missing.zip"}) {
        // Both start with a value that must not survive: the calls have to set the error to 0 and
        // empty the reason, even for an archive that does not exist.
        int error = -1;
        EXPECT_NE(ExtractZipFile(root + refused, root + "/refused", {}, &error), FMUnzipResult::Unpacked);
        EXPECT_EQ(error, 0) << refused;
        std::string reason = "stale";
        EXPECT_FALSE(files.UnzipFileTellingWhy(root + refused, root + "/refused", reason));
        EXPECT_EQ(reason, "") << refused;
    }
}

TEST(ZLZipArchive, AnItemThatIsNotThereIsLeftOutAndTheOthersAreWritten)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-missing");
    PutFile(root + "/in/photo.png", "png");
    PutFile(root + "/in/timeline.json", "{}");
    const std::string archive = root + "/Plan.zellzip";
    PutFile(archive, "earlier package");

    // False does not mean here that nothing was written. The archive replaces the earlier one and
    // lacks just the missing item, unlike an archive refused for its names or limits, which leaves
    // the earlier file alone.
    EXPECT_FALSE(files.ZipFiles({root + "/in/photo.png", root + "/in/missing.png", root + "/in/timeline.json"}, archive));
    EXPECT_EQ(EntryNames(archive), (std::vector<std::string>{"photo.png", "timeline.json"}));
    ASSERT_TRUE(files.UnzipFile(archive, root + "/out"));
    EXPECT_EQ(TreeOf(root + "/out"), (std::map<std::string, std::string>{{"photo.png", "png"}, {"timeline.json", "{}"}}));
}

TEST(ZLZipArchive, AnArchiveItsReaderWouldRefuseIsNeverWritten)
{
    ZLStandardFileSystemDelegate& files = ZellTest::TestFileSystem();
    const std::string root = ZellTest::MakeTestFolder("zip-limits");
    // Zeros deflate a thousandfold: 3 MB of them are far past a hundred times their archive.
    PutFile(root + "/in/zeros.bin", std::string(3 << 20, '\0'));
    PutFile(root + "/in/a.txt", "a");
    PutFile(root + "/in/b.txt", "b");
    PutFile(root + "/in/timeline.json", "{}");
    const std::string archive = root + "/Plan.zellzip";
    PutFile(archive, "earlier package");

    // The limits belong to the file system that the tests share, so they go back to the defaults
    // even when an ASSERT ends the test early.
    struct LimitsReset {
        ~LimitsReset() { ZellTest::TestFileSystem().SetArchiveLimits(FMZipLimits()); }
    } reset;
    FMZipLimits small;
    // This floor of 1 MiB decides the case: 3 MiB of zeros deflate to about 3 KB, and a hundred
    // times that is just some 300 KB.
    small.minimumBudget = 1 << 20;
    FMZipLimits few;
    few.maxEntries = 2;
    struct Case {
        const char* what;
        FMZipLimits limits;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"unpacks too far", small, {root + "/in/zeros.bin", root + "/in/timeline.json"}},
        {"too many entries", few, {root + "/in/a.txt", root + "/in/b.txt", root + "/in/timeline.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.SetArchiveLimits(c.limits);
        std::string problem;
        EXPECT_FALSE(files.ZipFilesTellingWhy(c.items, archive, problem));
        // Only the part of the message that tells the reason is compared, so the rest of the
        // wording may change.
        EXPECT_NE(problem.find("too large"), std::string::npos) << problem;
        EXPECT_EQ(Contents(archive), "earlier package");
        EXPECT_EQ(NamesIn(root), (std::vector<std::string>{"Plan.zellzip", "in"}));
        // The whole folder breaks either limit: it holds the zeros, and its four files are more
        // than the two entries allowed.
        EXPECT_FALSE(files.ZipDirectory(root + "/in", archive));
        EXPECT_EQ(Contents(archive), "earlier package");
    }

    // Within the limits, what is written opens again under the same limits.
    files.SetArchiveLimits(small);
    ASSERT_TRUE(files.ZipFiles({root + "/in/a.txt", root + "/in/timeline.json"}, archive));
    EXPECT_TRUE(files.UnzipFile(archive, root + "/out"));
    files.SetArchiveLimits(FMZipLimits());
    // The default limits take the zeros: their budget is a gigabyte.
    ASSERT_TRUE(files.ZipFiles({root + "/in/zeros.bin", root + "/in/timeline.json"}, archive));
    EXPECT_TRUE(files.UnzipFile(archive, root + "/zeros"));
    EXPECT_EQ(fs::file_size(root + "/zeros/zeros.bin"), std::uintmax_t(3 << 20));
}

TEST(ZLZipArchive, AnEntryThatWouldLeaveTheFolderRefusesTheWholeArchive)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-unsafe");
    const struct {
        const char* what;
        // For a link the data is the path it points to, which is how zip archives store links.
        Crafted entry;
    } cases[] = {
        {"parent", {"../outside.txt", "x"}},
        {"parent inside a path", {"a/../../outside.txt", "x"}},
        {"parent alone", {"..", "x"}},
        {"absolute", {(root + "/outside.txt").c_str(), "x"}},
        {"backslash", {"..\\outside.txt", "x"}},
        {"backslash inside", {"a\\b.txt", "x"}},
        {"drive", {"C:/outside.txt", "x"}},
        {"drive relative", {"c:outside.txt", "x"}},
        {"link to a file", {"link", "/etc/passwd", S_IFLNK | 0777}},
        {"link to a parent", {"sub", "..", S_IFLNK | 0777}},
        {"pipe", {"pipe", "", S_IFIFO | 0644}},
        {"device", {"device", "", S_IFCHR | 0644}},
        {"file named like the folder itself", {".", "x"}},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        const std::string archive = root + "/unsafe.zip";
        // Each case starts with an empty Working inside a box of its own, so that a file which
        // climbs out lands where it is noticed.
        fs::remove_all(root + "/box");
        fs::create_directories(root + "/box/Working");
        // A harmless entry first: refusing means that it is not written either.
        Craft(archive, {{"good.txt", "good"}, {"folder/", "", S_IFDIR | 0755}, one.entry, {"late.txt", "late"}});
        EXPECT_FALSE(files.UnzipFile(archive, root + "/box/Working"));
        EXPECT_TRUE(TreeOf(root + "/box/Working").empty());
        // The parent cases would leave outside.txt in the box, one level above Working, and the
        // absolute name would leave it in root. Both levels are therefore listed in full.
        EXPECT_EQ(NamesIn(root), (std::vector<std::string>{"box", "unsafe.zip"}));
        EXPECT_EQ(NamesIn(root + "/box"), std::vector<std::string>{"Working"});
    }

    // A name cannot be a file and a folder of the same archive.
    Craft(root + "/clash.zip", {{"a", "file"}, {"a/b.txt", "inside"}});
    // The archive itself is sound, so the result is Refused and not NotAnArchive. The file a,
    // which could have been written first, must be missing too.
    EXPECT_EQ(ExtractZipFile(root + "/clash.zip", root + "/clash"), FMUnzipResult::Refused);
    EXPECT_FALSE(fs::exists(root + "/clash/a"));

    // Harmless spellings stay inside and are written where they point.
    Craft(root + "/spelled.zip", {{"./a//b.txt", "b"}, {"./", ""}});
    // The first name comes down to a/b.txt. The second ends in a slash and so means the folder
    // itself, which is harmless, unlike the file named by a single dot above.
    ASSERT_TRUE(files.UnzipFile(root + "/spelled.zip", root + "/spelled"));
    EXPECT_EQ(Contents(root + "/spelled/a/b.txt"), "b");
}

TEST(ZLZipArchive, LinksAlreadyInTheFolderCarryNoWriteOutsideIt)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-planted");
    const std::string outside = root + "/outside";
    const std::string working = root + "/Working";
    PutFile(outside + "/secret.txt", "secret");
    PutFile(outside + "/linked.txt", "linked");
    PutFile(outside + "/hard.txt", "hard");
    fs::create_directories(working);
    // With this link in place, sub/secret.txt has a harmless name and would still end up in the
    // outside folder. Checking the names in the archive is not enough; the folders on the disk
    // have to be checked as well.
    fs::create_directory_symlink(outside, working + "/sub");
    fs::create_symlink(outside + "/linked.txt", working + "/linked.txt");
    // A hard link does not show as a link: it is a second name for the same file. Writing into it
    // would change the outside file, so the name has to be given to a new file.
    fs::create_hard_link(outside + "/hard.txt", working + "/hard.txt");

    Craft(root + "/through-folder.zip", {{"sub/secret.txt", "overwritten"}});
    EXPECT_FALSE(files.UnzipFile(root + "/through-folder.zip", working));

    // A link or another name of an outside file is replaced in the folder, not written through.
    Craft(root + "/over-files.zip", {{"linked.txt", "new link"}, {"hard.txt", "new hard"}});
    EXPECT_TRUE(files.UnzipFile(root + "/over-files.zip", working));
    EXPECT_EQ(Contents(working + "/linked.txt"), "new link");
    EXPECT_FALSE(fs::is_symlink(working + "/linked.txt"));
    EXPECT_EQ(Contents(working + "/hard.txt"), "new hard");
    // Covers both archives: the three outside files keep their bytes and no fourth has appeared.
    EXPECT_EQ(TreeOf(outside), (std::map<std::string, std::string>{
                                   {"secret.txt", "secret"}, {"linked.txt", "linked"}, {"hard.txt", "hard"}}));
}

TEST(ZLZipArchive, ArchivesThatInflateTooFarOrAreDamagedLeaveNothing)
{
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string root = ZellTest::MakeTestFolder("zip-bomb");
    const std::string zeros(8 << 20, '\0');
    Craft(root + "/bomb.zip", {{"first.txt", "first"}, {"zeros.bin", zeros}});
    bool ok = false;
    const std::string bomb = files.ReadFile(root + "/bomb.zip", ok);
    // Makes sure that 8 MiB of zeros really became a small archive; without that ratio the
    // refusals below would test nothing.
    ASSERT_LT(bomb.size(), 100000u);

    // Within the default budget it unpacks; with a budget of 1 MB it is refused before writing.
    FMZipLimits small;
    small.minimumBudget = 1 << 20;
    EXPECT_EQ(ExtractZipArchive(bomb, root + "/small", small), FMUnzipResult::TooLarge);
    EXPECT_TRUE(TreeOf(root + "/small").empty());
    FMZipLimits few;
    // The archive holds two entries, one more than this allows, and is refused for their number
    // whatever their size.
    few.maxEntries = 1;
    EXPECT_EQ(ExtractZipArchive(bomb, root + "/few", few), FMUnzipResult::TooLarge);
    ASSERT_TRUE(files.UnzipFile(root + "/bomb.zip", root + "/default"));
    EXPECT_EQ(fs::file_size(root + "/default/zeros.bin"), zeros.size());

    // An entry that claims a small size inflates no further and fails its checksum: the files
    // written before it are taken back.
    Craft(root + "/liar.zip", {{"first.txt", "first"}, {"dir/liar.bin", zeros, S_IFREG | 0644, 10}});
    // The claimed sizes, 5 and 10 bytes, fit the budget of 1 MiB easily, so the archive gets past
    // the limits and is found damaged while unpacking. That is why the result is not TooLarge,
    // though the data would inflate to 8 MiB.
    EXPECT_EQ(ExtractZipFile(root + "/liar.zip", root + "/liar", small), FMUnzipResult::NotAnArchive);
    EXPECT_TRUE(TreeOf(root + "/liar").empty());
    // One that claims more than it holds.
    Craft(root + "/short.zip", {{"first.txt", "first"}, {"short.bin", "abc", S_IFREG | 0644, 1000}});
    // Craft stores the true checksum here, so the size alone gives the entry away: 3 bytes where
    // 1000 are claimed.
    EXPECT_EQ(ExtractZipFile(root + "/short.zip", root + "/short"), FMUnzipResult::NotAnArchive);
    EXPECT_TRUE(TreeOf(root + "/short").empty());

    // A wrong checksum, a cut archive, no archive at all.
    Craft(root + "/crc.zip", {{"first.txt", "first"}, {"crc.txt", "checked", S_IFREG | 0644, 7, 12345}});
    // The 7 is the true length of the data, so the checksum is the one thing wrong.
    EXPECT_EQ(ExtractZipFile(root + "/crc.zip", root + "/crc"), FMUnzipResult::NotAnArchive);
    EXPECT_TRUE(TreeOf(root + "/crc").empty());
    const std::string damaged = files.ReadFile(root + "/crc.zip", ok);
    // A zip file is read from its end, where a record of at least 22 bytes tells the place of the
    // entry list. Cutting off 10 bytes breaks that record, though the entries before it are whole.
    EXPECT_EQ(ExtractZipArchive(damaged.substr(0, damaged.size() - 10), root + "/cut"), FMUnzipResult::NotAnArchive);
    EXPECT_EQ(ExtractZipArchive("not an archive", root + "/none"), FMUnzipResult::NotAnArchive);
    EXPECT_FALSE(files.UnzipFile(root + "/missing.zip", root + "/none"));
    // The path exists but is a folder, which has to fail like a missing file.
    EXPECT_FALSE(files.UnzipFile(root, root + "/none"));
    EXPECT_FALSE(fs::exists(root + "/cut/first.txt"));
}

TEST(ZLZipArchive, UserFoldersFollowTheXdgVariablesWhenTheyAreAbsolute)
{
    struct Saved {
        const char* name;
        // Empty when the variable was not set at all. That differs from a variable set to empty
        // text, and the two are put back in different ways.
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        // The text is copied at once, because the setenv calls below may make the pointer from
        // getenv invalid.
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }

    ::setenv("HOME", "/home/ada", 1);
    ::setenv("XDG_DATA_HOME", "/data/ada/", 1);
    ::setenv("XDG_CACHE_HOME", "/fast/cache", 1);
    // The slash at the end of the data folder must not be doubled in the result.
    auto folders = ZLStandardFileSystemDelegate::UserFolders("ZellTimeline");
    EXPECT_EQ(folders.appSupport, "/data/ada/ZellTimeline");
    EXPECT_EQ(folders.cache, "/fast/cache/ZellTimeline");

    // Empty and relative values are ignored.
    ::setenv("XDG_DATA_HOME", "", 1);
    ::setenv("XDG_CACHE_HOME", "relative/cache", 1);
    folders = ZLStandardFileSystemDelegate::UserFolders("ZellTimeline");
    EXPECT_EQ(folders.appSupport, "/home/ada/.local/share/ZellTimeline");
    EXPECT_EQ(folders.cache, "/home/ada/.cache/ZellTimeline");
    ::unsetenv("XDG_DATA_HOME");
    // A variable that is not set counts like an empty one and falls back to the folder below HOME.
    EXPECT_EQ(ZLStandardFileSystemDelegate::UserFolders("Z").appSupport, "/home/ada/.local/share/Z");

    // The checks above are EXPECT and not ASSERT, so a failed one cannot skip this loop and leave
    // later tests with a false HOME.
    for (const Saved& one : saved) {
        if (one.value)
            ::setenv(one.name, one.value->c_str(), 1);
        else
            ::unsetenv(one.name);
    }

    // The folders are made on first use; a service without them answers no path, never one
    // at the top of the disk.
    const std::string root = ZellTest::MakeTestFolder("zip-user-folders");
    // From here on the folders are handed in, so the results no longer depend on the environment.
    ZLStandardFileSystemDelegate::Folders given;
    given.appSupport = root + "/share/Zell";
    given.cache = root + "/cache/Zell";
    ZLStandardFileSystemDelegate made(given);
    EXPECT_EQ(made.GetAppSupportDirectory(), given.appSupport);
    EXPECT_EQ(made.GetCacheSubdirectory("OpenDocuments/ABC", true), given.cache + "/OpenDocuments/ABC");
    // The answer alone would not show that anything was made. Here each level down to ABC, the
    // cache folder included, has to be on the disk.
    EXPECT_TRUE(fs::is_directory(given.cache + "/OpenDocuments/ABC"));
    ZLStandardFileSystemDelegate none(ZLStandardFileSystemDelegate::Folders{});
    EXPECT_EQ(none.GetAppSupportSubdirectory("Backup", true), "");
    EXPECT_EQ(none.GetCacheDirectory(), "");
    PutFile(root + "/blocked", "a file where a folder should be");
    // No folder can be made below a plain file. The answer must then be empty, so that a caller
    // does not go on with a path that cannot be used.
    given.cache = root + "/blocked";
    ZLStandardFileSystemDelegate blocked(given);
    EXPECT_EQ(blocked.GetCacheSubdirectory("OpenDocuments", true), "");
}
