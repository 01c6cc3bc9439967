// Opening a generated version-2 Scrivener project of 2,000 binder items, 1,000 of them with
// a synopsis file, against the bare XML library parsing the same project file and reading
// those files: the project's checks, lock, tables, item tree and synopsis lookups should cost
// at most twice that.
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

namespace {

namespace fs = std::filesystem;
using ZellBench::RunAgainstBare;

// The host services are installed in this directory too, so Project() deletes only kPackage inside
// it and leaves the rest in place.
const std::string kScratch = "/tmp/zell-scrivener-bench";
const std::string kPackage = kScratch + "/Novel.scriv";

// Holds paths, not contents, so the bare side of the comparison has to read the same files from
// disk again in each round, as the project does.
struct GeneratedProject {
    std::string projectFile;
    std::vector<std::string> synopsisFiles;
};

// The plain static flag has no lock, so this must be called from one thread. It is set before the
// install call, so a second call returns at once.
void InstallServicesOnce()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ZellFuzz::InstallHostServicesIn(kScratch, "Zell Timeline");
}

// 20 chapters of 99 scenes under the Draft folder, then Research and Trash; every other
// scene has a synopsis file. Labels, statuses, keywords and custom fields as a real project
// carries them.
const GeneratedProject& Project()
{
    // The lambda runs on the first call only. The benchmark library may call the benchmark
    // function several times while it settles on an iteration count, and those calls then share
    // one package on disk instead of writing 2,000 items again.
    static const GeneratedProject project = [] {
        InstallServicesOnce();
        std::error_code error;
        fs::remove_all(kPackage, error);
        fs::create_directories(kPackage + "/Files/Data", error);
        GeneratedProject generated;
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\">\n<Binder>\n"
             << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString() << "\" Type=\"DraftFolder\"><Title>Draft</Title><Children>\n";
        // Counts the binder items written so far and starts at 1 because the Draft folder is
        // already in the text.
        int made = 1;
        for (int chapter = 0; chapter < 20; ++chapter) {
            text << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString() << "\" Type=\"Folder\"><Title>Chapter "
                 << chapter << "</Title><Children>\n";
            ++made;
            // The cap at 1998 leaves room for Research and Trash. After 19 chapters made is 1 + 19
            // * 100 = 1901, the last folder makes it 1902, and its loop stops after 96 scenes
            // instead of 99. That gives 1998 items, and 2,000 with the two closing folders.
            for (int scene = 0; scene < 99 && made < 1998; ++scene, ++made) {
                // The same id goes into the UUID attribute and the name of the data folder, which
                // is what ties a synopsis file to its item.
                const std::string id = FMLibrary::Guid::NewGuidString();
                // Labels and statuses cycle through the ids declared further down, 0 to 7 and 0 to
                // 2: scene 13 gets label 5 and status 1. Changing either modulus means changing
                // those tables too.
                text << "<BinderItem UUID=\"" << id << "\" Type=\"Text\" Created=\"2024-01-01 10:00:00 +0000\">"
                     << "<Title>Scene " << scene << "</Title><MetaData><LabelID>" << scene % 8 << "</LabelID><StatusID>"
                     << scene % 3 << "</StatusID></MetaData><Keywords><KeywordID>1</KeywordID></Keywords></BinderItem>\n";
                // Scenes begin at an even count in each chapter, so the even scene numbers get a
                // file: 50 in each of the first 19 chapters and 48 in the last, 998 together.
                if (made % 2 == 0) {
                    const std::string file = kPackage + "/Files/Data/" + id + "/synopsis.txt";
                    // An ofstream does not create missing directories, so the item's folder has to
                    // exist before the file is opened.
                    fs::create_directories(kPackage + "/Files/Data/" + id, error);
                    std::ofstream(file, std::ios::binary) << "What happens in scene " << scene << " of chapter " << chapter << ".";
                    generated.synopsisFiles.push_back(file);
                }
            }
            text << "</Children></BinderItem>\n";
        }
        // Closes the Draft folder first, so that Research and Trash become its siblings at the top
        // of the binder and not its children.
        text << "</Children></BinderItem>\n"
             << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString() << "\" Type=\"ResearchFolder\"><Title>Research</Title></BinderItem>\n"
             << "<BinderItem UUID=\"" << FMLibrary::Guid::NewGuidString() << "\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem>\n"
             << "</Binder>\n<LabelSettings><Title>Label</Title><Labels>\n";
        for (int label = 0; label < 8; ++label)
            text << "<Label ID=\"" << label << "\" Color=\"0.5 0." << label << " 1\">Label " << label << "</Label>\n";
        text << "</Labels></LabelSettings>\n<StatusSettings><StatusItems><Status ID=\"0\">To Do</Status><Status ID=\"1\">"
                "Draft</Status><Status ID=\"2\">Done</Status></StatusItems></StatusSettings>\n"
                "<Keywords><Keyword ID=\"1\"><Title>Alice</Title></Keyword></Keywords>\n<CustomMetaDataSettings>"
                "<MetaDataField ID=\"when\" Type=\"Date\" Absolute=\"Yes\" DateType=\"LongTime\"><Title>When</Title></MetaDataField>"
                "<MetaDataField ID=\"mood\" Type=\"List\"><Title>Mood</Title><ListOptions><Option ID=\"1\">Calm</Option></ListOptions></MetaDataField>"
                "</CustomMetaDataSettings>\n<UserProjectData><ZellTimeline><UniqueSyncId>"
             << FMLibrary::Guid::NewGuidString()
             << "</UniqueSyncId><LastSyncDate>2024-01-01 00:00:00 +0000</LastSyncDate></ZellTimeline></UserProjectData>\n"
                "</ScrivenerProject>\n";
        generated.projectFile = kPackage + "/Novel.scrivx";
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete on disk before the first round opens it.
        std::ofstream(generated.projectFile, std::ios::binary) << text.str();
        return generated;
    }();
    return project;
}

// A missing or empty file gives an empty string and no exception.
std::string ReadWhole(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void BM_ScrivenerOpen(benchmark::State& state)
{
    // Fetched before the timed rounds, so that generating the package is not part of either side's
    // time.
    const GeneratedProject& project = Project();
    size_t items = 0;
    state.counters["ratio"] = RunAgainstBare(
        state,
        [&project] {
            const std::string text = ReadWhole(project.projectFile);
            // A new document in each round, so that building the whole tree is paid for each time,
            // as it is when the project is opened.
            tinyxml2::XMLDocument bare(true, tinyxml2::PRESERVE_WHITESPACE);
            bare.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(bare.RootElement());
            for (const std::string& file : project.synopsisFiles) {
                std::string synopsis = ReadWhole(file);
                benchmark::DoNotOptimize(synopsis.data());
            }
        },
        [&items] {
            ErrorReport error;
            auto opened = ZLScrivenerProject::Create(nullptr, kPackage, error);
            // A failed open leaves items as it was, so an items counter of 0 in the report means
            // that no open succeeded and the ratio says nothing.
            if (!opened)
                return;
            items = opened->GetItemsById().size();
            // The close is inside the measured round and comes before the next round opens the
            // same package.
            opened->Close();
        });
    state.counters["items"] = static_cast<double>(items);
    state.counters["synopses"] = static_cast<double>(project.synopsisFiles.size());
}
// With manual time the library reports what is passed to SetIterationTime, not the duration of the
// whole loop, which would mix the two sides.
BENCHMARK(BM_ScrivenerOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
