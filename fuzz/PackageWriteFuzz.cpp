// Arbitrary files packed into a package under arbitrary small limits. Whatever the writer
// writes, the reader opens under the same limits, to the very files it was given (less any
// that were not there); what the writer does not write leaves the earlier file as it was.
#include "FuzzBytes.h"
#include "FuzzFiles.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLStandardFileSystemDelegate.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path gScratch;
const std::string kEarlier = "earlier package";

using ZellFuzz::FileContents;
using ZellFuzz::FileTree;

constexpr auto Check = ZellFuzz::CheckProperty;

using ZellFuzz::Bytes;

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gScratch = ZellFuzz::ScratchFolder("zell-package-write-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::error_code error;
    fs::remove_all(gScratch, error);
    const fs::path in = gScratch / "in";
    fs::create_directories(in, error);
    Bytes bytes(data, size);

    // Small limits, so that every way past them is within reach of a short input.
    FMLibrary::FMZipLimits limits;
    limits.minimumBudget = 1024 * (1 + bytes.Next() % 64);
    limits.ratio = bytes.Next() % 201;
    limits.maxEntries = 1 + bytes.Next() % 8;

    // Up to eight items: a file of zeros, of one repeated byte or of the input's own bytes, or
    // a name with no file; names repeat now and then, as two files of one name in two folders.
    // Some files are their contents many times over, long enough to span several of the blocks
    // the writer deflates one by one.
    std::vector<std::string> paths;
    std::map<std::string, std::string> expected;
    for (int item = 0; item < 8 && !bytes.Empty(); ++item) {
        const std::uint8_t kind = bytes.Next();
        const std::string name = "f" + std::to_string(bytes.Next() % 6) + (kind & 0x40 ? ".png" : ".json");
        const fs::path folder = in / std::to_string(item);
        fs::create_directories(folder, error);
        const fs::path path = folder / name;
        paths.push_back(path.string());
        const std::size_t length = (std::size_t(bytes.Next()) << 8 | bytes.Next()) % 40000;
        const std::size_t copies = kind & 0x80 ? 24 : 1;
        std::string contents;
        switch (kind % 4) {
        case 0:
            contents.assign(length * copies, '\0');
            break;
        case 1:
            contents.assign(length * copies, static_cast<char>(bytes.Next()));
            break;
        case 2: {
            const std::string taken = bytes.Take(length);
            for (std::size_t copy = 0; copy < copies; ++copy)
                contents += taken;
            break;
        }
        default:
            continue;
        }
        std::ofstream(path, std::ios::binary) << contents;
        if (expected.count(name) == 0)
            expected[name] = contents;
    }

    const fs::path archive = gScratch / "Plan.zellzip";
    std::ofstream(archive, std::ios::binary) << kEarlier;
    ZLStandardFileSystemDelegate files(ZLStandardFileSystemDelegate::Folders{});
    files.SetArchiveLimits(limits);
    const bool whole = files.ZipFiles(paths, archive.string());

    const std::string written = FileContents(archive);
    if (written == kEarlier) {
        Check(!whole);
    } else {
        // Written: it opens again, holding every file that was there, each under its name.
        const fs::path out = gScratch / "out";
        Check(files.UnzipFile(archive.string(), out.string()));
        Check(FileTree(out) == expected);
    }
    // Nothing is left beside the archive.
    std::size_t beside = 0;
    for (fs::directory_iterator it(gScratch, error), end; !error && it != end; it.increment(error))
        ++beside;
    Check(beside == (written == kEarlier ? 2u : 3u));
    fs::remove_all(gScratch, error);
    return 0;
}
