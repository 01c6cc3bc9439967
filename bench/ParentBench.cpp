// One parent with many children: reading a "timeline.json" where one parent has 10,000,
// 20,000 and 40,000 children, and moving 1,000, 2,000 and 4,000 events into one parent of an
// open document and undoing it. Each doubling should cost about twice as much (the floor is
// the smaller size in the same run); the "ratio" counter is the largest cost of one doubling,
// at most 2.2. A parent that re-placed itself from all its children as each one joined would
// make every doubling cost four times as much.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/value.h>

#include "../fuzz/FuzzDocument.h"
#include "../fuzz/FuzzInput.h"
#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "View/ZLViewManager.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;
using BenchDocument = ZellFuzz::QuietDocument;
using Clock = std::chrono::steady_clock;

const std::string kScratch = "/tmp/zell-parent-bench";

const std::string& TemplatePath()
{
    static const std::string path = [] {
        std::error_code error;
        std::filesystem::remove_all(kScratch, error);
        std::filesystem::create_directories(kScratch, error);
        ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
        const std::string templatePath = kScratch + "/start.xml";
        ErrorReport report;
        FMLibrary::FMXmlDocument::Create(ZLTemplate::CreateDefault()->ToXml())->SaveFile(templatePath, report);
        return templatePath;
    }();
    return path;
}

// A timeline on the built-in template with the given number of top-level events, one day apart.
std::unique_ptr<ZLTimeline> TimelineOf(int count)
{
    TemplatePath();
    auto timeline = ZLTimeline::CreateNew();
    ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
    for (int i = 0; i < count; ++i) {
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
            rangeValues.push_back(rangeProperty->CreateValueFromTimestamp(63082281600 + std::int64_t(i) * 86400, 3600));
        }
        timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500,
                                                FMLibrary::Guid::NewGuid(), "Event " + std::to_string(i), "",
                                                nullptr, {}, {}, std::move(rangeValues), {}, {}, {}, {}));
    }
    return timeline;
}

// The "timeline.json" of one parent and its children.
Json::Value ParentFileOf(int children)
{
    Json::Value json = TimelineOf(children + 1)->ToJson();
    const Json::Value parentId = json["events"][0]["guid"];
    for (Json::ArrayIndex index = 1; index < json["events"].size(); ++index) {
        json["events"][index]["parent"] = parentId;
    }
    return json;
}

Clock::duration TimeRead(const Json::Value& json)
{
    const auto start = Clock::now();
    ErrorReport error;
    auto timeline = ZLTimeline::FromJson(json, "", "", error);
    const auto elapsed = Clock::now() - start;
    benchmark::DoNotOptimize(timeline.get());
    return elapsed;
}

// A document of the events plus one more, their parent to be.
std::unique_ptr<BenchDocument> DocumentOf(int events)
{
    ErrorReport error;
    auto document = std::make_unique<BenchDocument>(TemplatePath(), true, error);
    ZLTimeline& timeline = *document->GetTimeline();
    ZLRangeProperty* axis = document->GetViewManager()->GetRangeProperty();
    auto group = document->OpenEventGroup();
    for (int i = 0; i <= events; ++i) {
        timeline.CreateEvent("Event " + std::to_string(i), "", FMLibrary::Guid(), false,
                             axis->CreatePositionFromTimestamp(63082281600 + std::int64_t(i) * 86400, 5),
                             axis->CreateSpanFromCount(1, 5), Json::Value(Json::objectValue), axis, false);
    }
    return document;
}

// Moving every event but the first under the first, and undoing it.
Clock::duration TimeMoveAndUndo(BenchDocument& document)
{
    std::vector<FMLibrary::Guid> ids;
    for (const auto& [id, event] : document.GetTimeline()->GetEvents()) {
        ids.push_back(id);
    }
    const std::string parent = ids.front().ToString();
    ids.erase(ids.begin());
    const std::string children = FMLibrary::GuidsToString(ids);
    const auto start = Clock::now();
    document.SetEventsParent(children, parent, false);
    document.Undo();
    return Clock::now() - start;
}

void BM_ParentWithManyChildren(benchmark::State& state)
{
    const std::vector<int> readSizes = {10000, 20000, 40000};
    const std::vector<int> moveSizes = {1000, 2000, 4000};
    std::vector<Json::Value> files;
    for (int size : readSizes) {
        files.push_back(ParentFileOf(size));
    }
    std::vector<std::unique_ptr<BenchDocument>> documents;
    for (int size : moveSizes) {
        documents.push_back(DocumentOf(size));
    }
    // One untimed round first: the heap grows once to hold the largest timeline, and that
    // first touch of fresh pages would otherwise be charged to the largest read alone.
    for (const Json::Value& file : files) {
        TimeRead(file);
    }
    for (const auto& document : documents) {
        TimeMoveAndUndo(*document);
    }
    std::vector<double> readSeconds(readSizes.size(), 0.0);
    std::vector<double> moveSeconds(moveSizes.size(), 0.0);
    for (auto _ : state) {
        double iteration = 0;
        for (std::size_t i = 0; i < files.size(); ++i) {
            const double seconds = Seconds(TimeRead(files[i]));
            readSeconds[i] += seconds;
            iteration += seconds;
        }
        for (std::size_t i = 0; i < documents.size(); ++i) {
            const double seconds = Seconds(TimeMoveAndUndo(*documents[i]));
            moveSeconds[i] += seconds;
            iteration += seconds;
        }
        state.SetIterationTime(iteration);
    }
    double worst = 0;
    for (const std::vector<double>* series : {&readSeconds, &moveSeconds}) {
        const std::string name = series == &readSeconds ? "read_doubling_" : "move_doubling_";
        for (std::size_t i = 1; i < series->size(); ++i) {
            const double doubling = (*series)[i] / (*series)[i - 1];
            state.counters[name + std::to_string(i)] = doubling;
            worst = std::max(worst, doubling);
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["read_40k_ms"] = readSeconds.back() * 1000 / runs;
    state.counters["move_undo_4k_ms"] = moveSeconds.back() * 1000 / runs;
    state.counters["ratio"] = worst;
}
BENCHMARK(BM_ParentWithManyChildren)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}
