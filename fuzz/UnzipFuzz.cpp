// Arbitrary bytes opened as a package: unpacked by the platform's file-system service into a
// fresh working folder two levels below a scratch folder. Nothing may crash, nothing may
// appear outside the working folder, the folder may hold only files and folders (no links),
// and what unpacked must pack and unpack again to the same files.
#include "App/FileSystem/ZLBRGFileSystemDelegate.h"
#include "FuzzFiles.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/MainLoop.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path gScratch;
FakeClock gClock;
MainLoop gMainLoop(gClock);

using ZellFuzz::FileContents;
using ZellFuzz::FileTree;

constexpr auto Check = ZellFuzz::CheckProperty;

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.insert(it->path().filename().string());
    return names;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    gScratch = ZellFuzz::ScratchFolder("zell-unzip-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::error_code error;
    fs::remove_all(gScratch, error);
    const fs::path outer = gScratch / "outer";
    const fs::path working = outer / "Working";
    fs::create_directories(working, error);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const fs::path package = gScratch / "Plan.zellzip";
    std::ofstream(package, std::ios::binary) << bytes;

    ZLBRGFileSystemDelegate files(gMainLoop, ZLStandardFileSystemDelegate::Folders{});
    const bool unpacked = files.UnzipFile(package.string(), working.string());

    Check(NamesIn(gScratch) == std::set<std::string>{"outer", "Plan.zellzip"});
    Check(NamesIn(outer) == std::set<std::string>{"Working"});
    Check(FileContents(package) == bytes);
    const auto tree = FileTree(working);
    if (!unpacked) {
        // A refused or damaged archive takes back what it wrote.
        Check(tree.empty());
    } else {
        const fs::path again = gScratch / "Again.zip";
        Check(files.ZipDirectory(working.string(), again.string()));
        const fs::path copy = gScratch / "Copy";
        Check(files.UnzipFile(again.string(), copy.string()));
        Check(FileTree(copy) == tree);
    }
    fs::remove_all(gScratch, error);
    return 0;
}
