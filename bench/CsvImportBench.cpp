// Importing a CSV file of 10,000 rows through the document's two steps (integer axis; tags, two
// values, a role over 500 entities, links and parents), against a bare parse of the same text
// written here: the import should cost at most 100 times the parse, and 20,000 rows at most
// 2.2 times 10,000. The same import on a date axis is reported without a goal: the default
// calendar reads a date text in about 0.1 ms. The import's time includes the update the page
// receives when its event group ends. Ratios compare the fastest of the iterations, which a
// busy machine disturbs least.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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

// Twice the rows against the rows, both imported in every iteration.
void BM_CsvImportScaling(benchmark::State& state)
{
    const std::string templatePath = TemplatePath(false);
    const std::string small = WriteCsv(10000, false);
    const std::string large = WriteCsv(20000, false);
    double smallTime = 1e9;
    double largeTime = 1e9;
    for (auto _ : state) {
        smallTime = std::min(smallTime, TimedImport(templatePath, small));
        const double seconds = TimedImport(templatePath, large);
        largeTime = std::min(largeTime, seconds);
        state.SetIterationTime(seconds);
    }
    state.counters["scale"] = largeTime / smallTime;
}
BENCHMARK(BM_CsvImportScaling)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CsvImportDates(benchmark::State& state)
{
    RunImport(state, true);
}
BENCHMARK(BM_CsvImportDates)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}
