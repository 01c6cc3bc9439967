// A case-file export of 10,000 rows imported into an empty timeline on the case-file template,
// then the same file again, when every row updates the event the first run made: each run
// against a bare parse of the same text, and the second at most twice the first, which holds
// only while a row finds its earlier event without a walk over every event.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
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

// TemplatePath() deletes this folder with all its contents and makes it anew, so nothing worth
// keeping may be put here, and two runs of the bench at once would remove each other's files.
const std::string kScratch = "/tmp/zell-case-file-bench";

// Builds the template on the first call and hands back the same path afterwards: the lambda
// initialises a static, so its body runs once per process. It has to run before anything else is
// written under kScratch, because it empties that folder and installs the host services.
std::string TemplatePath()
{
    static const std::string path = [] {
        std::error_code error;
        std::filesystem::remove_all(kScratch, error);
        std::filesystem::create_directories(kScratch, error);
        ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
        using FMLibrary::Guid;
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Date", "hour", "thousand", "year",
                                                        ZLCalendar::CreateDefault()));
        std::vector<std::unique_ptr<ZLProperty>> properties;
        int order = 0;
        // The running order numbers the properties 0, 1 and 2 as listed. It starts again at 0 for
        // the entity types below, which are numbered 0 to 4 on their own.
        for (const auto& [name, kind] : {std::pair("Disputed by who", "multitext"),
                                         std::pair("%age", "percentage"), std::pair("Event dates are...", "list")}) {
            properties.push_back(ZLProperty_Auto::Create(false, false, false, order++, Guid::NewGuid(), name,
                                                         ZLPropertyTypes.at(kind), "default", "tag", {}));
        }
        std::vector<std::unique_ptr<ZLNamedColor>> colors;
        colors.push_back(ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "red"));
        colors.push_back(ZLNamedColor_Auto::Create(1, Guid::NewGuid(), "Blue", "midBlue"));
        std::vector<std::unique_ptr<ZLEntityType>> types;
        order = 0;
        for (const char* name : {"Issue", "Relevance", "Impact Assessment", "Status-type", "Impacted Party"}) {
            auto type = ZLEntityType_Auto::Create(false, order++, Guid::NewGuid(), name, "tag", "iconRed", {});
            // The role is given the bare address of its type. Moving the unique_ptr into the list
            // afterwards leaves the object where it is, so that address stays good.
            type->AddRole(
                ZLRole_Auto::Create(type.get(), false, false, true, true, false, 0, Guid::NewGuid(), name, "circle"));
            types.push_back(std::move(type));
        }
        auto metaTemplate = ZLTemplate_Auto::Create("Case file", "", std::move(types), std::move(colors),
                                                    std::move(properties), std::move(axes));
        const std::string templatePath = kScratch + "/case.xml";
        ErrorReport report;
        FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(templatePath, report);
        return templatePath;
    }();
    return path;
}

// Pads to two digits for dates: 7 becomes "07" and 12 stays "12". Meant for 0 to 99; the callers
// pass months 1 to 12 and days 1 to 28.
std::string TwoDigits(int value)
{
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// Every row a link of its own, dates with times, a colour, the three values and entities in
// three of the roles, drawn from a few hundred names.
std::string CaseFileText(int rows)
{
    // The fifteen columns must stay in the order in which the loop below writes its fields, since
    // a row carries no names of its own.
    std::string text =
        "AF_DESCRIPTION_T,AF_FROM_DATE_D,AF_FROM_TIME_D,MF_LINK,AF_TO_DATE_D,AF_TO_TIME_D,AF_COLOUR_T,"
        "AF_DISPUTED_BY_K,AF_COMPLETENESS_OF_ARGUMENT_N,AF_CHRONO_DATES_EXACT_K,AF_ISSUES_K,AF_RELEVANCE_K,"
        "AF_IMPACT_ASSESSMENT_K,AF_STATUS_K,AF_IMPACTED_PARTY_K\n";
    for (int i = 0; i < rows; ++i) {
        // Each month has 28 days, so every date exists in every month, and a year takes 12 * 28 =
        // 336 rows. Row 335 falls on 2000-12-28, row 336 on 2001-01-01 and the last of 10,000 on
        // 2029-10-04.
        const std::string date =
            std::to_string(2000 + i / 336) + "-" + TwoDigits(1 + (i / 28) % 12) + "-" + TwoDigits(1 + i % 28);
        // No value holds a comma, quote or line break, so nothing needs quoting; semicolons part
        // the names within a field. Row 299 gets "Issue 299;Issue 0" as the numbers wrap, and row
        // 0 names "Party 0" twice. The impact assessment and the impacted party stay empty in
        // every row.
        text += "Row " + std::to_string(i) + "," + date + ",09:00:00,https://cases.example/" + std::to_string(i) +
                "," + date + ",17:30:00," + (i % 2 ? "Blue" : "Red") + ",Party " + std::to_string(i % 7) +
                ";Party " + std::to_string(i % 11) + ",0." + std::to_string(i % 100) + "," +
                (i % 3 ? "Exact" : "Approximate") + ",Issue " + std::to_string(i % 300) + ";Issue " +
                std::to_string((i + 1) % 300) + ",Relevance " + std::to_string(i % 5) + ",,Status " +
                std::to_string(i % 4) + ",\n";
    }
    return text;
}

// The result is computed before the parsed rows are destroyed, so freeing them is not in the time.
double TimedBareParse(const std::string& text)
{
    const auto start = ZellBench::ThreadSeconds();
    auto rows = ZellBench::BareCsvParse(text);
    benchmark::DoNotOptimize(rows.data());
    return ZellBench::ThreadSeconds() - start;
}

// The import changes the document it is given, so what is measured depends on the calls before it:
// on a fresh document the rows make events, on the same document again they update them.
double TimedImport(BenchDocument& document, const std::string& path)
{
    const auto start = ZellBench::ThreadSeconds();
    document.ImportCaseFileCsv(path);
    return ZellBench::ThreadSeconds() - start;
}

// Ratios compare the fastest of the iterations, which a busy machine disturbs least.
void BM_CaseFileImport(benchmark::State& state)
{
    // This comes first because it clears the folder that both CSV files are then written to.
    const std::string templatePath = TemplatePath();
    const std::string text = CaseFileText(10000);
    const std::string path = kScratch + "/case.csv";
    gFileSystemDelegate->WriteFile(path, text);
    const std::string flagPath = kScratch + "/flag.csv";
    gFileSystemDelegate->WriteFile(flagPath, "x\n");
    double floor = 1e9;
    double first = 1e9;
    double second = 1e9;
    for (auto _ : state) {
        ErrorReport report;
        // A new document for each iteration, or the first import would meet the events of the
        // iteration before.
        BenchDocument document(templatePath, true, report);
        // The header flag is what the CSV import's first step remembers.
        document.ImportCsvFirstModal(flagPath, true, true);
        // The floor is measured again beside each pair of imports, so that both sides see the
        // machine in a similar state.
        floor = std::min(floor, TimedBareParse(text));
        const double firstRun = TimedImport(document, path);
        const double secondRun = TimedImport(document, path);
        benchmark::DoNotOptimize(document.GetTimeline()->GetEvents().size());
        first = std::min(first, firstRun);
        second = std::min(second, secondRun);
        // Only the two imports count; making the document, the flag step and the bare parse are
        // left out.
        state.SetIterationTime(firstRun + secondRun);
    }
    state.counters["first_ratio"] = first / floor;
    state.counters["second_ratio"] = second / floor;
    // The two minima may come from different iterations. With a fastest first run of 0.4 s and
    // second of 0.6 s this is 1.5, within the goal of 2.
    state.counters["second_over_first"] = second / first;
}
BENCHMARK(BM_CaseFileImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}
