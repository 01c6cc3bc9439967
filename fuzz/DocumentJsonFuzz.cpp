// Arbitrary text as the "timeline.json" of a package, opened through the document. A text
// that opens must save, open again, and save to the same "timeline.json".
#include "FuzzFiles.h"
#include "FuzzDocument.h"
#include "FuzzInput.h"

#include "Library/ErrorReport.h"
#include "Library/FMZipArchive.h"
#include "Library/ZLFileSystemDelegate.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-document-json-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string SavedJson(ZellFuzz::QuietDocument& document, const std::string& path)
{
    ErrorReport error;
    Check(document.WriteTimelineFile(path, error) == 0);
    bool ok = false;
    std::string text = gFileSystemDelegate->ReadFile(document.TimelineJsonPath(), ok);
    Check(ok);
    return text;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    std::filesystem::create_directories(kScratch + "/Caches/OpenDocuments", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string json = kScratch + "/timeline.json";
    const std::string package = kScratch + "/input.zellzip";
    Check(gFileSystemDelegate->WriteFile(json, std::string(reinterpret_cast<const char*>(data), size)));
    Check(FMLibrary::WriteZipArchive({{json, "timeline.json"}}, package));

    ErrorReport error;
    ZellFuzz::QuietDocument document(package, false, error);
    if (error.code != 0) {
        Check(document.GetTimeline() == nullptr);
        return 0;
    }
    const std::string saved = kScratch + "/saved.zellzip";
    const std::string first = SavedJson(document, saved);

    ErrorReport reopenError;
    ZellFuzz::QuietDocument reopened(saved, false, reopenError);
    Check(reopenError.code == 0);
    Check(SavedJson(reopened, kScratch + "/again.zellzip") == first);
    return 0;
}
