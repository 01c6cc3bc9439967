// Duplicating events through the clipboard text, against making the same events directly.
// Duplicating 1,000 selected events with two children each in a document of 10,000 events
// against as many ZLTimeline::CreateEvent calls, with a title and a tag set on each, in one
// event group and view batch (the floor, in the same run): at most three times as long, since
// the copy writes and reads every event once as text. And the same duplication of 100 such
// events in a document of 10,000 events against one of 1,000 (the floor): at most 1.5 times,
// since nothing of a paste walks the events it does not touch.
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
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;
using BenchDocument = ZellFuzz::QuietDocument;

const std::string kScratch = "/tmp/zell-duplicate-bench";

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

ZLEvent* MakeEvent(BenchDocument& document, int index, ZLEvent* parent)
{
    ZLRangeProperty* axis = document.GetViewManager()->GetRangeProperty();
    ZLTimeline& timeline = *document.GetTimeline();
    ZLEvent* event = timeline.CreateEvent("", "", parent ? parent->GetId() : FMLibrary::Guid(), false,
                                          axis->CreatePositionFromTimestamp(std::int64_t(index % 5000) * 86400, 5),
                                          axis->CreateSpanFromCount(1 + index % 3, 5), Json::Value(Json::objectValue),
                                          axis, true);
    event->SetTitle("Event " + std::to_string(index));
    timeline.AddTagToEvent(event->GetId(), index % 2 == 0 ? "even" : "odd");
    return event;
}

// A document of `total` events, of which `parents` top-level ones have two children each;
// those parents are selected.
std::unique_ptr<BenchDocument> MakeDocument(int total, int parents)
{
    ErrorReport error;
    auto document = std::make_unique<BenchDocument>(TemplatePath(), true, error);
    std::vector<FMLibrary::Guid> selection;
    {
        auto group = document->OpenEventGroup();
        document->GetViewManager()->BeginBatch();
        int made = 0;
        for (int i = 0; i < parents; ++i) {
            ZLEvent* parent = MakeEvent(*document, made++, nullptr);
            MakeEvent(*document, made++, parent);
            MakeEvent(*document, made++, parent);
            selection.push_back(parent->GetId());
        }
        while (made < total) {
            MakeEvent(*document, made++, nullptr);
        }
        document->GetViewManager()->EndBatch();
        document->GetViewManager()->SetSelectedEventIds(selection);
    }
    return document;
}

// Makes what duplicating the selected trees makes, directly: the parents with their children.
void CreateDirectly(BenchDocument& document, int parents)
{
    auto group = document.OpenEventGroup();
    document.GetViewManager()->BeginBatch();
    for (int i = 0; i < parents; ++i) {
        ZLEvent* parent = MakeEvent(document, 3 * i, nullptr);
        MakeEvent(document, 3 * i + 1, parent);
        MakeEvent(document, 3 * i + 2, parent);
    }
    document.GetViewManager()->EndBatch();
}

// Counts the events a duplicate failed to make, which would make its time meaningless.
void Duplicate(BenchDocument& document, std::size_t expectedEvents, std::size_t& missing)
{
    document.DuplicateSelection();
    missing += expectedEvents - std::min(expectedEvents, document.GetTimeline()->GetEvents().size());
}

// Takes the duplicate back and selects the copied events again, as before it.
void TakeBack(BenchDocument& document, const std::vector<FMLibrary::Guid>& selection)
{
    document.Undo();
    auto group = document.OpenEventGroup();
    document.GetViewManager()->SetSelectedEventIds(selection);
}

void BM_DuplicateAgainstCreate(benchmark::State& state)
{
    constexpr int kParents = 1000;
    auto floorDocument = MakeDocument(10000, kParents);
    auto document = MakeDocument(10000, kParents);
    const std::vector<FMLibrary::Guid> selection = document->GetViewManager()->GetSelectedEventIds();
    double ours = 0;
    double floor = 0;
    std::size_t missing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CreateDirectly(*floorDocument, kParents);
        const auto middle = std::chrono::steady_clock::now();
        Duplicate(*document, 10000 + 3 * kParents, missing);
        const auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));

        state.PauseTiming();
        floorDocument->Undo();
        TakeBack(*document, selection);
        state.ResumeTiming();
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    state.counters["missing"] = static_cast<double>(missing);
}
BENCHMARK(BM_DuplicateAgainstCreate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DuplicateLargeAgainstSmallDocument(benchmark::State& state)
{
    constexpr int kParents = 100;
    auto small = MakeDocument(1000, kParents);
    auto large = MakeDocument(10000, kParents);
    const std::vector<FMLibrary::Guid> smallSelection = small->GetViewManager()->GetSelectedEventIds();
    const std::vector<FMLibrary::Guid> largeSelection = large->GetViewManager()->GetSelectedEventIds();
    double ours = 0;
    double floor = 0;
    std::size_t missing = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Duplicate(*small, 1000 + 3 * kParents, missing);
        const auto middle = std::chrono::steady_clock::now();
        Duplicate(*large, 10000 + 3 * kParents, missing);
        const auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));

        state.PauseTiming();
        TakeBack(*small, smallSelection);
        TakeBack(*large, largeSelection);
        state.ResumeTiming();
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
    state.counters["missing"] = static_cast<double>(missing);
}
BENCHMARK(BM_DuplicateLargeAgainstSmallDocument)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}
