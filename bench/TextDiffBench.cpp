#include <benchmark/benchmark.h>

#include "Library/FMTextDiff.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

using FMLibrary::DiffEngine;
using FMLibrary::DiffToMarkup;

namespace {

// Two texts of 10,000 lines that differ in 10 lines spread over the whole text.
std::pair<std::string, std::string> FewChangedLines()
{
    std::string first, second;
    for (int i = 0; i < 10000; ++i) {
        std::string line = "Line " + std::to_string(i) + " of the synced note, with some ordinary words.\n";
        first += line;
        second += i % 1000 == 500 ? "Line " + std::to_string(i) + " was edited in the outside project.\n" : line;
    }
    return {first, second};
}

std::string RandomText(std::mt19937& random, size_t length)
{
    std::uniform_int_distribution<int> pick(0, 36);
    std::string text(length, ' ');
    for (char& c : text) {
        int value = pick(random);
        c = value < 26 ? static_cast<char>('a' + value) : value < 36 ? static_cast<char>('0' + value - 26) : '\n';
    }
    return text;
}

// The floor: the prefix and suffix trimming pass alone, which every diff does first.
size_t TrimmedLength(const std::string& first, const std::string& second)
{
    auto prefix = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
    size_t prefixLength = static_cast<size_t>(prefix.first - first.begin());
    auto suffix = std::mismatch(first.rbegin(), first.rend() - static_cast<ptrdiff_t>(prefixLength),
                                second.rbegin(), second.rend() - static_cast<ptrdiff_t>(prefixLength));
    size_t suffixLength = static_cast<size_t>(suffix.first - first.rbegin());
    return first.size() - prefixLength - suffixLength;
}

double SecondsPerRun(const std::string& first, const std::string& second)
{
    constexpr int kRuns = 200;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i)
        benchmark::DoNotOptimize(TrimmedLength(first, second));
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kRuns;
}

void BM_DiffToMarkupFewChangedLines(benchmark::State& state)
{
    auto [first, second] = FewChangedLines();
    double floor = SecondsPerRun(first, second);
    double total = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(DiffToMarkup(first, second));
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        total += elapsed.count();
    }
    state.counters["ratio"] = total / static_cast<double>(state.iterations()) / floor;
}
BENCHMARK(BM_DiffToMarkupFewChangedLines)->Unit(benchmark::kMillisecond);

// Diffs the texts once per iteration; deadline_ratio is the processor time of one run over
// the timeout.
void RunAgainstDeadline(benchmark::State& state, const std::string& first, const std::string& second)
{
    double processor = 0;
    for (auto _ : state) {
        double start = DiffEngine::ProcessorSeconds();
        benchmark::DoNotOptimize(DiffToMarkup(first, second));
        processor += DiffEngine::ProcessorSeconds() - start;
    }
    state.counters["deadline_ratio"] =
        processor / static_cast<double>(state.iterations()) / DiffEngine::kSettings.timeoutSeconds;
}

// Unrelated texts cannot be diffed finely in time; the deadline must bound the work.
void BM_DiffToMarkupUnrelated200KB(benchmark::State& state)
{
    std::mt19937 random(42);
    std::string first = RandomText(random, 200 * 1024);
    std::string second = RandomText(random, 200 * 1024);
    RunAgainstDeadline(state, first, second);
}
BENCHMARK(BM_DiffToMarkupUnrelated200KB)->Unit(benchmark::kMillisecond)->Iterations(3);

// A note of 200,000 blank lines against the same with other first and last lines: the
// half-match search finds its seed almost everywhere, and the deadline must bound it too.
void BM_DiffToMarkupRepetitive200KB(benchmark::State& state)
{
    std::string blank(200 * 1024, '\n');
    std::string first = "first" + blank + "last";
    std::string second = "start" + blank + "end";
    RunAgainstDeadline(state, first, second);
}
BENCHMARK(BM_DiffToMarkupRepetitive200KB)->Unit(benchmark::kMillisecond)->Iterations(3);

}
