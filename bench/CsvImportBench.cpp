// Importing a CSV file through the document's two steps (integer axis; tags, two values, a role
// over 500 entities, links and parents), against a bare parse of the same text written here:
// 10,000 rows should cost at most 100 times the parse. The import grows with its rows alone:
// each doubling from 10,000 to 80,000 rows at most 2.2 times the time, and importing 100,000
// rows at a peak of at most 3 times what the same timeline holds when opened from its package.
// A million short rows are refused before anything changes, holding no more than one row
// past the limit, and as many rows as one import takes stay well within 3 GB. The same import
// on a date axis is reported without a goal: the default calendar reads a date text in about
// 0.1 ms. The import's time includes the update the page receives when its event group ends.
// Ratios compare the fastest of the iterations, which a busy machine disturbs least; memory is
// the process's resident size as the kernel counts it.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include "../fuzz/FuzzDocument.h"
#include "../fuzz/FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "BareCsv.h"
#include "BenchFloor.h"

namespace {

using BenchDocument = ZellFuzz::QuietDocument;

const std::string kScratch = "/tmp/zell-csv-import-bench";

const char* const kMapping =
    "[{\"header\":\"Id\",\"option\":\"Unique ID\"},{\"header\":\"Title\",\"option\":\"Title\"},"
    "{\"header\":\"Start\",\"option\":\"Start\"},{\"header\":\"Duration\",\"option\":\"Duration\"},"
    "{\"header\":\"Parent\",\"option\":\"Parent\"},{\"header\":\"Color\",\"option\":\"Color\"},"
    "{\"header\":\"Tags\",\"option\":\"Tags\"},{\"header\":\"Links\",\"option\":\"Links\"},"
    "{\"header\":\"Cost\",\"option\":\"Cost\"},{\"header\":\"Notes\",\"option\":\"Notes\"},"
    "{\"header\":\"Who\",\"option\":\"Participant\"}]";

void Prepare()
{
    static const bool prepared = [] {
        std::error_code error;
        std::filesystem::remove_all(kScratch, error);
        std::filesystem::create_directories(kScratch, error);
        ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
        return true;
    }();
    (void)prepared;
}

// A template of one axis, the properties "Cost" and "Notes", the type "Person" with its role
// "Participant", and the colours "Red" and "Blue".
std::string TemplatePath(bool dates)
{
    Prepare();
    const std::string path = kScratch + (dates ? "/dates.xml" : "/pages.xml");
    if (std::filesystem::exists(path)) {
        return path;
    }
    using FMLibrary::Guid;
    std::vector<std::unique_ptr<ZLRangeProperty>> axes;
    if (dates) {
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Date", "hour", "thousand", "year",
                                                        ZLCalendar::CreateDefault()));
    } else {
        axes.push_back(
            ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Pages", 0.025, 2500000.0, 2.5));
    }
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), "Cost",
                                                 ZLPropertyTypes.at("number"), "default", "tag", {}));
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 1, Guid::NewGuid(), "Notes",
                                                 ZLPropertyTypes.at("text"), "default", "tag", {}));
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    colors.push_back(ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "red"));
    colors.push_back(ZLNamedColor_Auto::Create(1, Guid::NewGuid(), "Blue", "midBlue"));
    std::vector<std::unique_ptr<ZLEntityType>> types;
    auto person = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "person", "iconRed", {});
    person->AddRole(
        ZLRole_Auto::Create(person.get(), false, false, true, true, false, 0, Guid::NewGuid(), "Participant", "circle"));
    types.push_back(std::move(person));
    auto metaTemplate = ZLTemplate_Auto::Create("Bench", "", std::move(types), std::move(colors),
                                                std::move(properties), std::move(axes));
    ErrorReport report;
    FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(path, report);
    return path;
}

// Groups of ten rows: a parent that spans exactly its nine children, so no placeholder is made.
std::string CsvText(int rows, bool dates)
{
    auto position = [dates](int value) {
        if (!dates) {
            return std::to_string(value);
        }
        // Days from 1 January 2000 as a date text the calendar reads.
        const int year = 2000 + value / 360;
        const int month = 1 + (value / 30) % 12;
        const int day = 1 + value % 28;
        return std::to_string(year) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
               (day < 10 ? "0" : "") + std::to_string(day);
    };
    std::string text = "Id,Title,Start,Duration,Parent,Color,Tags,Links,Cost,Notes,Who\n";
    for (int i = 0; i < rows; ++i) {
        const int group = i / 10;
        const int k = i % 10;
        const bool parent = k == 0;
        const int start = group * 100 + (parent ? 0 : (k - 1) * 10);
        const int length = parent ? 100 : 20;
        text += "r" + std::to_string(i) + ",Event " + std::to_string(i) + "," + position(start) + "," +
                std::to_string(length) + (dates ? " days" : "") + "," +
                (parent ? std::string() : "r" + std::to_string(group * 10)) + "," +
                (i % 3 == 0 ? "Red" : i % 3 == 1 ? "Blue" : "Green") + ",\"t" + std::to_string(i % 20) +
                ", common\",/files/doc" + std::to_string(i) + ".txt," + std::to_string(i) + ",note " +
                std::to_string(i) + ",Person " + std::to_string(i % 500) + "|Person " + std::to_string((i + 7) % 500) +
                "\n";
    }
    return text;
}

// Both steps into a new document made from the template; the document is made and dropped
// outside the time.
double TimedImport(const std::string& templatePath, const std::string& csvPath)
{
    ErrorReport report;
    auto document = std::make_unique<BenchDocument>(templatePath, true, report);
    const auto start = ZellBench::ThreadSeconds();
    document->ImportCsvFirstModal(csvPath, true, true);
    document->ImportCsvSecondModal(kMapping, false, true);
    const auto end = ZellBench::ThreadSeconds();
    benchmark::DoNotOptimize(document->GetTimeline()->GetEvents().size());
    return end - start;
}

double TimedBareParse(const std::string& text)
{
    const auto start = ZellBench::ThreadSeconds();
    auto rows = ZellBench::BareCsvParse(text);
    benchmark::DoNotOptimize(rows.data());
    return ZellBench::ThreadSeconds() - start;
}

std::string WriteCsv(int rows, bool dates)
{
    const std::string path = kScratch + "/rows-" + std::to_string(rows) + (dates ? "-dates" : "") + ".csv";
    gFileSystemDelegate->WriteFile(path, CsvText(rows, dates));
    return path;
}

void RunImport(benchmark::State& state, bool dates)
{
    const int rows = static_cast<int>(state.range(0));
    const std::string templatePath = TemplatePath(dates);
    const std::string csvPath = WriteCsv(rows, dates);
    const std::string text = CsvText(rows, dates);
    double ours = 1e9;
    double floor = 1e9;
    for (auto _ : state) {
        floor = std::min(floor, TimedBareParse(text));
        const double seconds = TimedImport(templatePath, csvPath);
        ours = std::min(ours, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["ratio"] = ours / floor;
    state.counters["rows"] = rows;
}

void BM_CsvImport(benchmark::State& state)
{
    RunImport(state, false);
}
BENCHMARK(BM_CsvImport)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CsvImportDates(benchmark::State& state)
{
    RunImport(state, true);
}
BENCHMARK(BM_CsvImportDates)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// 10,000, 20,000, 40,000 and 80,000 rows, all imported in every iteration; each size against
// the one before. Each import starts with the memory the ones before freed given back to the
// system: an import that finds pages a larger one faulted in skips most of its page faults,
// which on this kind of machine cost as much as the rest of the import, so without it only
// the largest import of each round would pay for its memory.
void BM_CsvImportScaling(benchmark::State& state)
{
    const std::string templatePath = TemplatePath(false);
    const std::vector<int> sizes = {10000, 20000, 40000, 80000};
    std::vector<std::string> paths;
    for (int rows : sizes) {
        paths.push_back(WriteCsv(rows, false));
    }
    std::vector<double> fastest(sizes.size(), 1e9);
    for (auto _ : state) {
        double total = 0;
        for (size_t i = 0; i < sizes.size(); ++i) {
            malloc_trim(0);
            const double seconds = TimedImport(templatePath, paths[i]);
            fastest[i] = std::min(fastest[i], seconds);
            total += seconds;
        }
        state.SetIterationTime(total);
    }
    for (size_t i = 1; i < sizes.size(); ++i) {
        state.counters["scale_" + std::to_string(sizes[i] / 1000) + "k"] = fastest[i] / fastest[i - 1];
    }
}
BENCHMARK(BM_CsvImportScaling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// ---- Memory ----

// Kilobytes of one line of the kernel's account of this process ("VmRSS:", "VmHWM:").
long StatusKilobytes(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) == 0) {
            return std::stol(line.substr(key.size()));
        }
    }
    return 0;
}

// Free memory the allocator kept goes back first, so that a step's growth shows in the count.
long ResidentKilobytesAfterTrim()
{
    malloc_trim(0);
    return StatusKilobytes("VmRSS:");
}

// The most the process held above where it started while the step ran, in megabytes.
template <class Step>
double PeakMegabytes(const Step& step)
{
    const long before = ResidentKilobytesAfterTrim();
    // Sets the high-water mark back to the present size.
    std::ofstream("/proc/self/clear_refs") << "5";
    step();
    return static_cast<double>(StatusKilobytes("VmHWM:") - before) / 1024.0;
}

// What the step's result holds once it is done, in megabytes.
template <class Step>
double HeldMegabytes(const Step& step)
{
    const long before = ResidentKilobytesAfterTrim();
    step();
    return static_cast<double>(ResidentKilobytesAfterTrim() - before) / 1024.0;
}

// The peak of both steps of an import into a new document, which is left with its result;
// the iteration's time is the import's.
double ImportPeakMegabytes(benchmark::State& state, std::unique_ptr<BenchDocument>& document,
                           const std::string& templatePath, const std::string& csvPath, const char* mapping)
{
    ErrorReport report;
    document = std::make_unique<BenchDocument>(templatePath, true, report);
    const auto start = ZellBench::ThreadSeconds();
    const double peak = PeakMegabytes([&] {
        document->ImportCsvFirstModal(csvPath, true, true);
        document->ImportCsvSecondModal(mapping, false, true);
    });
    state.SetIterationTime(ZellBench::ThreadSeconds() - start);
    return peak;
}

// The peak of importing 100,000 rows against the same timeline saved as a package and opened
// again, once the opened document sent the page its first update, as a window's does.
void BM_CsvImportMemory(benchmark::State& state)
{
    const int rows = 100000;
    const std::string templatePath = TemplatePath(false);
    const std::string csvPath = WriteCsv(rows, false);
    const std::string packagePath = kScratch + "/rows-" + std::to_string(rows) + ".zellzip";
    double importPeak = 0;
    double opened = 0;
    for (auto _ : state) {
        std::unique_ptr<BenchDocument> document;
        importPeak = ImportPeakMegabytes(state, document, templatePath, csvPath, kMapping);
        ErrorReport report;
        document->WriteToPath(packagePath, report);
        document.reset();
        opened = HeldMegabytes([&] {
            document = std::make_unique<BenchDocument>(packagePath, false, report);
            document->FlushPendingUpdates();
        });
        benchmark::DoNotOptimize(document->GetTimeline()->GetEvents().size());
    }
    state.counters["import_MB"] = importPeak;
    state.counters["opened_MB"] = opened;
    state.counters["ratio"] = opened > 0 ? importPeak / opened : 0;
}
BENCHMARK(BM_CsvImportMemory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A million rows of a title and a year (19 MB) are more than one import takes: refused, with
// the timeline as it was, at the peak of holding one row past the limit.
void BM_CsvImportMillion(benchmark::State& state)
{
    const int rows = 1000000;
    const std::string templatePath = TemplatePath(false);
    const std::string csvPath = kScratch + "/million.csv";
    {
        std::string text = "Title,Start\n";
        text.reserve(20 * static_cast<size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            text += "Event " + std::to_string(i) + "," + std::to_string(1000 + i % 1000) + "\n";
        }
        gFileSystemDelegate->WriteFile(csvPath, text);
    }
    const char* const mapping =
        "[{\"header\":\"Title\",\"option\":\"Title\"},{\"header\":\"Start\",\"option\":\"Start\"}]";
    double peak = 0;
    bool refused = false;
    for (auto _ : state) {
        std::unique_ptr<BenchDocument> document;
        peak = ImportPeakMegabytes(state, document, templatePath, csvPath, mapping);
        const std::string& message = document->GetCsvImportReport().error.message;
        refused = document->GetTimeline()->GetEvents().empty() &&
                  message.rfind("The file \"million.csv\" has more than ", 0) == 0;
    }
    state.counters["refused"] = refused ? 1 : 0;
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_CsvImportMillion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// As many rows as one import takes, of the dozen cells above: the peak must stay well within
// 3 GB.
void BM_CsvImportAtLimit(benchmark::State& state)
{
    const int rows = static_cast<int>(ZLDocument::kCsvImportRowLimit);
    const std::string templatePath = TemplatePath(false);
    const std::string csvPath = WriteCsv(rows, false);
    double peak = 0;
    size_t events = 0;
    for (auto _ : state) {
        std::unique_ptr<BenchDocument> document;
        peak = ImportPeakMegabytes(state, document, templatePath, csvPath, kMapping);
        events = document->GetTimeline()->GetEvents().size();
    }
    state.counters["events"] = static_cast<double>(events);
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_CsvImportAtLimit)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}
