// Saving an open version-2 Scrivener project of 2,000 binder items after sync changed one
// item's title and synopsis, against the bare XML library writing the same project file: the
// walk over every item, the backup, the project's own writer and the one synopsis file should
// cost at most twice that. Only the changed item's synopsis file may be written.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>
#include <tinyxml2.h>

#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"
#include "Library/ErrorReport.h"
#include "Library/Guid.h"
#include "Sync/Scrivener/ZLScrivenerProject.h"
#include "Sync/ZLSyncItem.h"

namespace {

namespace fs = std::filesystem;
using ZellBench::RunAgainstBare;

const std::string kScratch = "/tmp/zell-scrivener-save-bench";
const std::string kPackage = kScratch + "/Novel.scriv";
// Lies outside the package, so the bare writer never touches the project file that the project
// under test is saving.
const std::string kBareCopy = kScratch + "/bare.scrivx";

void InstallServicesOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ZellFuzz::InstallHostServicesIn(kScratch, "Zell Timeline");
}

// 20 chapters of 99 scenes under the Draft folder, then Research and Trash; every other scene
// has a synopsis file, and scenes carry a label, a status, a keyword and two custom fields.
// Answers the synopsis files.
std::vector<std::string> WriteProject()
{
    // Must come before the scratch directory is emptied and the package written; later calls skip
    // the install but still rebuild the package.
    InstallServicesOnce();
    std::error_code error;
    // Unlike a cached fixture, the package is written anew on each call, because the benchmark
    // changes it. Clearing the whole scratch directory also removes the bare copy; the next line
    // brings the directory back along with the package.
    fs::remove_all(kScratch, error);
    fs::create_directories(kPackage + "/Files/Data", error);
    std::vector<std::string> synopses;
    std::ostringstream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
         << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString()
         << "\" Type=\"DraftFolder\"><Title>Draft</Title><Children>\n";
    int made = 1;
    for (int chapter = 0; chapter < 20; ++chapter) {
        text << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString() << "\" Type=\"Folder\"><Title>Chapter "
             << chapter << "</Title><Children>\n";
        ++made;
        // The scene count is capped so that the two closing folders bring the total to 2,000: the
        // last chapter starts its scenes at made = 1902 and stops at 1998, after 96 of them.
        for (int scene = 0; scene < 99 && made < 1998; ++scene, ++made) {
            const std::string id = FMLibrary::Guid::NewGuidString();
            // The day is one digit after a fixed 0, so 1 + scene % 9 keeps it between 01 and 09:
            // scene 8 gives 2024-01-09 and scene 9 goes back to 2024-01-01. The field ids when and
            // mood, and the mood value 1, match the settings written near the end.
            text << "<BinderItem UUID=\"" << id << "\" Type=\"Text\" Created=\"2024-01-01 10:00:00 +0000\">"
                 << "<Title>Scene " << scene << "</Title><MetaData><LabelID>" << scene % 8 << "</LabelID><StatusID>"
                 << scene % 3 << "</StatusID><CustomMetaData><MetaDataItem><FieldID>when</FieldID><Value>2024-01-0"
                 << 1 + scene % 9 << " 10:00:00 +0000</Value></MetaDataItem><MetaDataItem><FieldID>mood</FieldID>"
                 << "<Value>1</Value></MetaDataItem></CustomMetaData></MetaData>"
                 << "<Keywords><KeywordID>1</KeywordID></Keywords></BinderItem>\n";
            // The first scene is written at made = 2, so the returned list is not empty and its
            // first entry belongs to scene 0 of chapter 0. The benchmark relies on both.
            if (made % 2 == 0) {
                fs::create_directories(kPackage + "/Files/Data/" + id, error);
                synopses.push_back(kPackage + "/Files/Data/" + id + "/synopsis.txt");
                std::ofstream(synopses.back(), std::ios::binary) << "What happens in scene " << scene << ".";
            }
        }
        text << "</Children></BinderItem>\n";
    }
    text << "</Children></BinderItem>\n"
         << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString()
         << "\" Type=\"ResearchFolder\"><Title>Research</Title></BinderItem>\n"
         << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString()
         << "\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem>\n"
         << "</Binder>\n<LabelSettings><Title>Label</Title><Labels>\n";
    for (int label = 0; label < 8; ++label)
        text << "<Label ID=\"" << label << "\" Color=\"0.5 0." << label << " 1\">Label " << label << "</Label>\n";
    text << "</Labels></LabelSettings>\n<StatusSettings><StatusItems><Status ID=\"0\">To Do</Status><Status ID=\"1\">"
            "Draft</Status><Status ID=\"2\">Done</Status></StatusItems></StatusSettings>\n"
            "<Keywords><Keyword ID=\"1\"><Title>Alice</Title></Keyword></Keywords>\n<CustomMetaDataSettings>"
            "<MetaDataField ID=\"when\" Type=\"Date\" Absolute=\"Yes\" DateType=\"Long\"><Title>When</Title></MetaDataField>"
            "<MetaDataField ID=\"mood\" Type=\"List\"><Title>Mood</Title><ListOptions><Option ID=\"1\">Calm</Option>"
            "</ListOptions></MetaDataField></CustomMetaDataSettings>\n<UserProjectData><ZellTimeline><UniqueSyncId>"
         << FMLibrary::Guid::NewGuidString()
         << "</UniqueSyncId><LastSyncDate>2024-01-01 00:00:00 +0000</LastSyncDate></ZellTimeline></UserProjectData>\n"
            "</ScrivenerProject>\n";
    // The stream is a temporary and closes here, so the caller can load the finished file straight
    // away.
    std::ofstream(kPackage + "/Novel.scrivx", std::ios::binary) << text.str();
    return synopses;
}

void BM_ScrivenerSaveAfterOneChange(benchmark::State& state)
{
    const std::vector<std::string> synopses = WriteProject();
    // Runs parallel to synopses, index by index. The times are taken before the project is opened,
    // so a synopsis file rewritten by opening or closing would be counted as well as one rewritten
    // by a save.
    std::vector<fs::file_time_type> before;
    for (const std::string& file : synopses)
        before.push_back(fs::last_write_time(file));

    ErrorReport error;
    auto project = ZLScrivenerProject::Create(nullptr, kPackage, error);
    // Without a project there is nothing to time; the error text appears in the report in place of
    // a result.
    if (!project) {
        state.SkipWithError(error.message.c_str());
        return;
    }
    // The scene with the first synopsis file is the one sync changes.
    const std::string changedId = fs::path(synopses.front()).parent_path().filename().string();
    // Looked up once and used in all rounds, so this depends on Save keeping the item object
    // alive.
    ZLSyncItem* changed = project->FindItem(changedId);

    tinyxml2::XMLDocument bare(true, tinyxml2::PRESERVE_WHITESPACE);
    // Loaded before the first save, so the bare side keeps writing the project as it was
    // generated.
    bare.LoadFile((kPackage + "/Novel.scrivx").c_str());

    int round = 0;
    bool allSaved = true;
    state.counters["ratio"] = RunAgainstBare(
        state, [&bare] { bare.SaveFile(kBareCopy.c_str()); },
        [&] {
            // Counting up before use matters: the item is called Scene 0 on disk, so the first
            // round must already write Scene 1. A new number in each round gives each save a title
            // and a synopsis that differ from the previous ones.
            ++round;
            project->SetItemTitle(changed, "Scene " + std::to_string(round));
            project->SetItemProperty(changed, "Synopsis", "Changed " + std::to_string(round) + " times.");
            // Save stands on the left of && so that it still runs after an earlier failure. The
            // other way round, one failed save would turn the later rounds into cheap ones that
            // save nothing.
            allSaved = project->Save() && allSaved;
        });
    project->Close();

    int written = 0;
    // Counts files, not writes: a synopsis file saved in a hundred rounds still adds 1. With one
    // item changed the expected result is 1.
    for (size_t index = 0; index < synopses.size(); ++index)
        written += fs::last_write_time(synopses[index]) != before[index] ? 1 : 0;
    // Read after Close, so this counter depends on the item table outliving it.
    state.counters["items"] = static_cast<double>(project->GetItemsById().size());
    state.counters["synopsesWritten"] = written;
    state.counters["allSaved"] = allSaved ? 1 : 0;
}
BENCHMARK(BM_ScrivenerSaveAfterOneChange)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
