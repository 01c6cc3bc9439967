// 100,000 named tasks over four levels added to the Ulysses task queue and run one at a time,
// against a bare deque of functions doing the same work: the levels, the duplicate-name check
// and the progress counts should cost at most three times the bare queue.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BenchFloor.h"
#include "Sync/Ulysses/ZLUlyssesBackgroundQueue.h"

namespace {

constexpr int kTasks = 100000;
const int kLevels[] = {3, 4, 5, 6};

const std::vector<std::string>& TaskNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int i = 0; i < kTasks; ++i)
            made.push_back("F3A1C2D4-0000-4000-8000-" + std::to_string(100000000000 + i));
        return made;
    }();
    return names;
}

void BM_UlyssesQueue(benchmark::State& state)
{
    const std::vector<std::string>& names = TaskNames();
    long sum = 0;
    const double ratio = ZellBench::RunAgainstBare(
        state,
        [&] {
            std::deque<std::function<void()>> bare;
            for (int i = 0; i < kTasks; ++i)
                bare.push_back([&sum, i] { sum += i; });
            while (!bare.empty()) {
                bare.front()();
                bare.pop_front();
            }
        },
        [&] {
            ZLUlyssesBackgroundQueue queue;
            int progressCalls = 0;
            queue.SetProgressHandler([&](int, bool, int, int) { ++progressCalls; });
            for (int i = 0; i < kTasks; ++i)
                queue.AddTask(kLevels[i % 4], names[i], [&sum, i] { sum += i; });
            while (queue.HasTasks())
                queue.RunNextTask();
            benchmark::DoNotOptimize(progressCalls);
        });
    benchmark::DoNotOptimize(sum);
    state.counters["ratio"] = ratio;
}
BENCHMARK(BM_UlyssesQueue)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

}
