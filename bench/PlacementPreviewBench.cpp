// A preview of a new start reads only the events the change reaches. The same part (a parent
// with ten children, each with a child of its own, and a chain of ten successors) is previewed
// in a timeline of 1,000 and of 100,000 other events; the floor is the smaller timeline in the
// same run, and the "ratio" counter, the larger over it, stays near 1 (at most 1.5). A preview
// that copied or walked the whole timeline would cost a hundred times as much. "to_live" is the
// preview against making the same change and undoing it.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/value.h>

#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"
#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLEventPlacementPreview.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

namespace {

using ZellBench::Seconds;
using Clock = std::chrono::steady_clock;

const std::string kScratch = "/tmp/zell-placement-preview-bench";
constexpr std::int64_t kFirstDay = 63082281600;

void InstallServices()
{
    static const bool installed = [] {
        std::error_code error;
        std::filesystem::remove_all(kScratch, error);
        std::filesystem::create_directories(kScratch, error);
        ZellFuzz::InstallFuzzHostServices(kScratch, "Zell Timeline");
        return true;
    }();
    (void)installed;
}

// A timeline on the built-in template, recording undo, with the part to move and many others.
struct PartTimeline {
    FMLibrary::FMUndoManager manager;
    std::unique_ptr<ZLTimeline> timeline;
    ZLRangeProperty* axis = nullptr;
    ZLEvent* part = nullptr;

    explicit PartTimeline(int others)
    {
        InstallServices();
        timeline = ZLTimeline::CreateNew();
        axis = timeline->GetMetaTemplate()->GetRangeProperties().begin()->second;
        for (int i = 0; i < others; ++i)
            Add("Other " + std::to_string(i), i, nullptr);
        part = Add("Part", 0, nullptr);
        for (int i = 0; i < 10; ++i)
            Add("Grandchild", i, Add("Child", i, part));
        ZLEvent* previous = part;
        for (int i = 0; i < 10; ++i) {
            ZLEvent* next = Add("Next", 0, nullptr);
            auto dependency = ZLEventDependency_Auto::Create(previous, next, axis, true, axis->CreateSpanFromCount(1, 5));
            next->AddPredecessorDependency(dependency.get());
            previous->AddSuccessorDependency(dependency.get());
            timeline->AddEventDependency(std::move(dependency));
            previous = next;
        }
        timeline->SetRecordUndo(true);
        timeline->SetUndoManager(&manager);
        manager.Enable();
    }

    ZLEvent* Add(const std::string& title, int day, ZLEvent* parent)
    {
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        for (const auto& [id, rangeProperty] : timeline->GetMetaTemplate()->GetRangeProperties()) {
            rangeValues.push_back(rangeProperty->CreateValue(
                rangeProperty->CreatePositionFromTimestamp(kFirstDay + std::int64_t(day) * 86400, 5),
                rangeProperty->CreateSpanFromCount(1, 5), -1.0));
        }
        auto created = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, FMLibrary::Guid::NewGuid(), title, "",
                                            nullptr, {}, {}, std::move(rangeValues), {}, {}, {}, {});
        ZLEvent* event = created.get();
        timeline->AddEvent(std::move(created));
        if (parent) {
            event->SetParent(parent);
            parent->AddChild(event);
        }
        return event;
    }

    std::unique_ptr<ZLRangePosition> NewStart() const
    {
        return axis->CreatePositionFromTimestamp(kFirstDay + 3 * 86400, 5);
    }
};

constexpr int kPreviewsPerRound = 200;

double TimePreviews(PartTimeline& part)
{
    const auto start = Clock::now();
    for (int i = 0; i < kPreviewsPerRound; ++i) {
        ZLEventPlacementPreview preview(*part.part, part.axis, part.NewStart(), nullptr);
        benchmark::DoNotOptimize(preview.GetMoves().data());
    }
    return Seconds(Clock::now() - start);
}

double TimeLiveMoves(PartTimeline& part)
{
    const auto start = Clock::now();
    for (int i = 0; i < kPreviewsPerRound; ++i) {
        part.manager.BeginGroup("Move");
        part.part->SetStart(part.NewStart(), part.axis, true);
        part.manager.EndGroup();
        part.manager.Undo();
    }
    return Seconds(Clock::now() - start);
}

void BM_PlacementPreviewReadsOnlyWhatMoves(benchmark::State& state)
{
    PartTimeline small(1000);
    PartTimeline large(100000);
    // One untimed round first, so that no first touch of fresh memory is charged to either.
    TimePreviews(small);
    TimePreviews(large);
    TimeLiveMoves(large);
    double floor = 0;
    double ours = 0;
    double live = 0;
    for (auto _ : state) {
        floor += TimePreviews(small);
        const double seconds = TimePreviews(large);
        ours += seconds;
        live += TimeLiveMoves(large);
        state.SetIterationTime(seconds);
    }
    state.counters["preview_us"] = ours * 1e6 / (double(state.iterations()) * kPreviewsPerRound);
    state.counters["to_live"] = live > 0 ? ours / live : 0;
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_PlacementPreviewReadsOnlyWhatMoves)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}
