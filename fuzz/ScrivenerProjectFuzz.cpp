// Arbitrary bytes as the ".scrivx" of a fresh package, opened as a Scrivener project. What
// opens takes a few edits (a label, a synopsis for every item, a title made of the input's
// first bytes), maybe sees its file written by another program (the input's last byte odd),
// maybe meets a failing disk at one step of one of the save's writes (the byte before odd),
// saves, closes and opens again with the same id and the change. Whatever the bytes,
// no file appears outside the package, no lock is left after Close or a refused open, a save
// the project refuses leaves every byte of the package as it was, and a save that went
// through is there whole: the label and every item's synopsis.
#include "FuzzFiles.h"
#include "FuzzInput.h"

#include "Library/ErrorReport.h"
#include "Library/FMSafeFile.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncItem.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-scrivener-project-fuzz");
const std::string kWork = kScratch + "/trial";
const std::string kPackage = kWork + "/Novel.scriv";
const std::string kOutside = kWork + "/Outside";

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Nothing beside the package in the work folder, nothing in the folder next to it, no lock.
void CheckNothingEscaped()
{
    std::error_code error;
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(kWork, error)) {
        (void)entry;
        ++entries;
    }
    Check(entries == 2);
    Check(fs::is_empty(kOutside, error));
    Check(!fs::exists(fs::symlink_status(kPackage + "/Files/user.lock", error)));
}

// Every entry below the package: file bytes, a link's target, or a mark for a folder.
std::map<std::string, std::string> PackageSnapshot()
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(kPackage, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().string();
        if (it->is_symlink(error))
            entries[name] = "link -> " + fs::read_symlink(it->path(), error).string();
        else if (it->is_directory(error))
            entries[name] = "<folder>";
        else {
            std::ifstream file(it->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(file), {});
        }
    }
    return entries;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::error_code error;
    fs::create_directories(kScratch + "/Caches", error);
    ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::error_code error;
    fs::remove_all(kWork, error);
    fs::create_directories(kPackage + "/Files", error);
    fs::create_directories(kOutside, error);
    std::ofstream(kPackage + "/Novel.scrivx", std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    ErrorReport openError;
    auto project = ZLScrivenerProject::Create(nullptr, kPackage, openError);
    if (!project) {
        Check(openError.code == 15 || openError.code == 17);
        CheckNothingEscaped();
        return 0;
    }
    const int label = project->GetLabelId("Fuzz label", true);
    for (const auto& [id, item] : project->GetItemsById()) {
        project->SetItemProperty(item, "Synopsis", "synopsis");
        project->ReadSynopsis(item);
    }
    if (!project->GetRootItems().empty())
        project->SetItemTitle(project->GetRootItems().front(),
                              std::string(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12)));
    if (size > 0 && data[size - 1] % 2 == 1)
        std::ofstream(kPackage + "/Novel.scrivx", std::ios::binary | std::ios::app) << "\n";
    // The byte before the last odd (a tab after the root, say): the nth call of one step of the
    // save's writes fails, as a full or failing disk would; the sum of the bytes picks which.
    if (size >= 2 && data[size - 2] % 2 == 1) {
        const FMLibrary::FMSafeWriteStep steps[] = {
            FMLibrary::FMSafeWriteStep::CreateTemporary, FMLibrary::FMSafeWriteStep::Write,
            FMLibrary::FMSafeWriteStep::Sync, FMLibrary::FMSafeWriteStep::Rename};
        unsigned pick = 0;
        for (std::size_t index = 0; index < size; ++index)
            pick += data[index];
        const FMLibrary::FMSafeWriteStep failing = steps[pick % 4];
        const int nth = 1 + static_cast<int>(pick / 4 % 5);
        FMLibrary::SetSafeWriteFaultHook([failing, nth, calls = 0](FMLibrary::FMSafeWriteStep step) mutable {
            return step == failing && ++calls == nth ? ENOSPC : 0;
        });
    }
    auto before = PackageSnapshot();
    const bool saved = project->Save();
    const bool refused = !project->GetSaveFailure().empty();
    FMLibrary::SetSafeWriteFaultHook({});
    if (refused)
        Check(PackageSnapshot() == before);
    const std::string uniqueId = project->GetUniqueId();
    // A save refused for a failing disk is made again by Close, on a disk that works.
    project->Close();
    const bool savedOnClose = refused && project->GetSaveFailure().empty();
    project.reset();
    CheckNothingEscaped();
    if (refused && !savedOnClose) {
        before.erase(kPackage + "/Files/user.lock");
        Check(PackageSnapshot() == before);
    }
    if (!saved && !savedOnClose)
        return 0;

    ErrorReport reopenError;
    auto reopened = ZLScrivenerProject::Create(nullptr, kPackage, reopenError);
    Check(reopened != nullptr);
    Check(reopened->GetUniqueId() == uniqueId);
    Check(label < 0 || reopened->GetLabelId("Fuzz label", false) == label);
    for (const auto& [id, item] : reopened->GetItemsById())
        Check(reopened->GetSynopsisPath(item, true).empty() || reopened->ReadSynopsis(item) == "synopsis");
    reopened->Close();
    reopened.reset();
    CheckNothingEscaped();
    return 0;
}
