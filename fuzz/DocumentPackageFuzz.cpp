// Arbitrary bytes opened as a ".zellzip" document. Nothing may crash, nothing may appear
// outside the document's working folder, and the working folder goes with the document.
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Library/ErrorReport.h"
#include "Library/ZLFileSystemDelegate.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-document-package-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Every path below the scratch folder, except what lies inside the given folder.
std::set<std::string> PathsOutside(const fs::path& skipped)
{
    std::set<std::string> paths;
    std::error_code error;
    for (fs::recursive_directory_iterator it(kScratch, error), end; !error && it != end; it.increment(error)) {
        if (it->path() == skipped) {
            it.disable_recursion_pending();
            continue;
        }
        paths.insert(it->path().string());
    }
    return paths;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = kScratch + "/input.zellzip";
    Check(gFileSystemDelegate->WriteFile(path, std::string(reinterpret_cast<const char*>(data), size)));
    const std::set<std::string> before = PathsOutside({});

    ErrorReport error;
    std::string workingFolder;
    {
        ZellFuzz::QuietDocument document(path, false, error);
        workingFolder = document.GetWorkingFolder();
        Check((error.code == 0) == (document.GetTimeline() != nullptr));
        std::set<std::string> after = PathsOutside(workingFolder);
        after.erase(workingFolder);
        after.erase(fs::path(workingFolder).parent_path().string());
        for (const std::string& added : after) {
            Check(before.count(added) == 1);
        }
    }
    Check(!fs::exists(workingFolder));
    return 0;
}
