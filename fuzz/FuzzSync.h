#pragma once

// What the targets that sync a timeline with a Scrivener project on disk share: their files,
// the calendar their judges reckon with (never the code's own), what a run works with (the
// document, the days of its date axis, the opening, closing and syncing of the project), and
// the run of one input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

#include <json/value.h>

#include "FuzzBytes.h"
#include "FuzzDocument.h"
#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLSyncProject.h"

namespace ZellFuzz {

// ---- Files ----

// A sync target's files under its scratch folder: the built-in template its documents start
// from, and the project folder that holds the package Novel.scriv.
struct SyncFiles {
    std::string scratch, templatePath, projectFolder, package;

    // Writes the project afresh: a package that holds only the given Novel.scrivx.
    void WriteProject(const std::string& scrivx) const
    {
        std::error_code error;
        std::filesystem::remove_all(projectFolder, error);
        std::filesystem::create_directories(package + "/Files", error);
        std::ofstream(package + "/Novel.scrivx", std::ios::binary) << scrivx;
    }
};

// Made once, from LLVMFuzzerInitialize: the scratch folder of the given name, the host
// services in it, and the built-in template saved there under the given file name.
inline SyncFiles MakeSyncFiles(const std::string& scratchName, const std::string& templateName)
{
    SyncFiles files;
    files.scratch = ScratchFolder(scratchName);
    files.templatePath = files.scratch + "/" + templateName;
    files.projectFolder = files.scratch + "/project";
    files.package = files.projectFolder + "/Novel.scriv";
    std::error_code error;
    std::filesystem::create_directories(files.scratch + "/Caches/OpenDocuments", error);
    InstallFuzzHostServices(files.scratch, "Zell Timeline");
    ErrorReport report;
    if (!FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(files.templatePath, report))
        __builtin_trap();
    return files;
}

// ---- Days of the proleptic Gregorian calendar ----

inline std::int64_t DaysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = static_cast<int>(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

inline void CivilFromDays(std::int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int doe = static_cast<int>(z - era * 146097);
    const int yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(yoe + era * 400) + (month <= 2);
}

inline const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

inline std::string Two(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

// ---- A run ----

// What a sync target's run works with: its document, made from the template, the document's
// date axis with the moments of 1 January 2000 and a day's length on it, and the project.
struct SyncRunBase {
    std::unique_ptr<QuietDocument> document;
    ZLRangeProperty* axis = nullptr;
    std::int64_t epoch = 0, dayLength = 86400;

    // A template that gives no document, or an axis that reads no such day, breaks the target.
    void MakeDocument(const std::string& templatePath)
    {
        ErrorReport report;
        document = std::make_unique<QuietDocument>(templatePath, true, report);
        if (report.code != 0 || !document->GetTimeline())
            __builtin_trap();
        axis = document->GetMetaTemplate()->GetFirstRangeProperty();
        const auto first = axis->ParseWholePosition("1 January 2000");
        const auto second = axis->ParseWholePosition("2 January 2000");
        if (!first || !second)
            __builtin_trap();
        epoch = first->GetValue();
        dayLength = second->GetValue() - epoch;
    }

    // The whole days from 1 January 2000 to the moment, rounded down.
    std::int64_t FloorDays(std::int64_t at) const
    {
        const std::int64_t offset = at - epoch;
        return offset / dayLength - (offset % dayLength < 0 ? 1 : 0);
    }
    std::int64_t TimeOfDay(std::int64_t at) const { return at - epoch - FloorDays(at) * dayLength; }

    ZLSyncManager& Manager() { return *document->GetSyncManager(); }
    ZLSyncProject* Project() { return Manager().GetProject(); }

    // Opens the project at the package and lets the document take it in; where it does not
    // open, says so on the standard error as the target and gives false.
    bool OpenProject(const std::string& package, const char* target)
    {
        ErrorReport error;
        if (!document->LoadSyncProject(package, error)) {
            std::fprintf(stderr, "%s: the project did not open: %s\n", target, error.message.c_str());
            return false;
        }
        document->FlushPendingUpdates();
        return true;
    }

    // Closes the project, which writes it; where it was left unsaved, says so and gives false.
    bool CloseProject(const char* target, int round)
    {
        document->CloseSyncProject();
        document->FlushPendingUpdates();
        if (!Manager().WasLastProjectLeftUnsaved())
            return true;
        std::fprintf(stderr, "%s: round %d: the project could not be written\n", target, round);
        return false;
    }

    // Syncs every item as "Sync all" does, the write record begun afresh, and gives the record;
    // shown() first marks the conflicts the user has now seen.
    template <typename Shown>
    Json::Value SyncAll(Shown shown)
    {
        Manager().TakeWriteRecordJson();
        document->SyncUpdateAll();
        document->FlushPendingUpdates();
        shown();
        return Manager().TakeWriteRecordJson();
    }
};

// ---- One input ----

// Drives a target's Run over the input's bytes; a Quiet thrown gives the input up quietly (a
// fault the session looks past).
template <typename Run, typename Quiet>
int RunSyncInput(const std::uint8_t* data, std::size_t size)
{
    // Every input starts from the same Guids and clock, so that a crash repeats alone.
    MakeRunsRepeatable();
    Bytes bytes(data, size);
    try {
        Run run(bytes);
        run.Go();
    } catch (const Quiet&) {
    }
    return 0;
}

}
