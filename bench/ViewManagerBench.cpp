// The view manager's share of editing a large timeline.
// Adding 1,000 events in one batch to a timeline of 10,000 events that a view manager
// watches, against the same additions to the same timeline without a manager (the floor,
// in the same run): recording the additions must cost at most three times the additions.
// One edit cycle (retitle one event, move another, commit the selection, write the message)
// on 10,000 events against the same cycle on 100 (the floor): at most twice as long, since
// a message carries only what changed.
#include <chrono>
#include <iterator>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "Model/Ranges/ZLRangeValue.h"
#include "View/ZLViewManager.h"

#include "../Tests/Support/ConditionTimeline.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

void AddEvents(ZellTest::ConditionTimeline& model, int count, int first)
{
    for (int i = 0; i < count; ++i) {
        ZLEvent* event = model.AddEvent("Event " + std::to_string(first + i));
        const std::int64_t start = model.Timestamp(1000 + (first + i) % 2000, 1 + i % 12, 1 + i % 28);
        model.SetDates(event, start, start + 86400);
    }
}

void BM_ViewManagerBatchAdd(benchmark::State& state)
{
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZellTest::ConditionTimeline bare;
        AddEvents(bare, 10000, 0);
        ZellTest::ConditionTimeline watched;
        AddEvents(watched, 10000, 0);
        auto view = std::make_unique<ZLViewManager>(watched.timeline.get());
        view->SetRangeProperty(watched.dates);
        benchmark::DoNotOptimize(view->BuildUpdatesJson());
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        AddEvents(bare, 1000, 10000);
        const auto middle = std::chrono::steady_clock::now();
        view->BeginBatch();
        AddEvents(watched, 1000, 10000);
        view->EndBatch();
        const auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));

        state.PauseTiming();
        if (view->GetPendingUpdates().eventUpdates.size() != 1000) {
            state.SkipWithError("the batch did not record every added event");
        }
        view.reset();
        state.ResumeTiming();
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_ViewManagerBatchAdd)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void RunEditCycles(ZellTest::ConditionTimeline& model, ZLViewManager& view, ZLEvent* retitled, ZLEvent* moved,
                   int cycles)
{
    ZLRangeValue* value = moved->GetRangeValue(model.dates->GetId());
    for (int i = 0; i < cycles; ++i) {
        retitled->SetTitle(i % 2 == 0 ? "Renamed" : "Event");
        value->SetPosition(model.dates->CreatePositionFromTimestamp(model.Timestamp(1500 + i % 100), 5));
        view.CommitSelection();
        benchmark::DoNotOptimize(view.BuildUpdatesJson());
    }
}

void BM_ViewManagerEditCycle(benchmark::State& state)
{
    constexpr int kCycles = 200;
    ZellTest::ConditionTimeline small;
    AddEvents(small, 100, 0);
    ZellTest::ConditionTimeline large;
    AddEvents(large, 10000, 0);
    ZLViewManager smallView(small.timeline.get());
    smallView.SetRangeProperty(small.dates);
    smallView.BuildUpdatesJson();
    ZLViewManager largeView(large.timeline.get());
    largeView.SetRangeProperty(large.dates);
    largeView.BuildUpdatesJson();
    auto pick = [](ZellTest::ConditionTimeline& model, std::size_t index) {
        auto entry = model.timeline->GetEvents().begin();
        std::advance(entry, index);
        return entry->second;
    };
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RunEditCycles(small, smallView, pick(small, 10), pick(small, 20), kCycles);
        const auto middle = std::chrono::steady_clock::now();
        RunEditCycles(large, largeView, pick(large, 1000), pick(large, 2000), kCycles);
        const auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}
BENCHMARK(BM_ViewManagerEditCycle)->UseManualTime()->Unit(benchmark::kMillisecond);

}
