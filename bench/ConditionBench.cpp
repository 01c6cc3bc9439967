// Condition text from the page or from a file, tokenized and compiled against a timeline.
// Both must cost in proportion to the text's length, with no pattern compiled per call: the
// ratio to the floor (splitting the same text into words at its blanks, in the same run)
// must stay the same from 30 KB to 300 KB, and within about 10 for the tokenizer.
#include <chrono>
#include <deque>
#include <string>

#include <benchmark/benchmark.h>

#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"

#include "../Tests/Support/ConditionTimeline.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

std::string ConditionText(size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "Tag: travel AND NOT (Color: Red OR Title: sketch) OR Person: Anna AND Cost: >= 20 OR ";
    return text;
}

// The floor: one pass that copies each blank-separated word into a list.
std::deque<std::string> Words(const std::string& text)
{
    std::deque<std::string> words;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            words.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return words;
}

template <class Ours>
void RunAgainstWords(benchmark::State& state, const std::string& text, const Ours& ourStep)
{
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Words(text));
        const auto middle = std::chrono::steady_clock::now();
        ourStep();
        const auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["ratio"] = floor > 0 ? ours / floor : 0;
}

void BM_ConditionTokenize(benchmark::State& state)
{
    const std::string text = ConditionText(static_cast<size_t>(state.range(0)));
    RunAgainstWords(state, text, [&text] { benchmark::DoNotOptimize(TokenizeConditions(text)); });
}
BENCHMARK(BM_ConditionTokenize)->Arg(30 * 1024)->Arg(300 * 1024)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ConditionCompile(benchmark::State& state)
{
    static ZellTest::ConditionTimeline fixture;
    const std::string text = ConditionText(static_cast<size_t>(state.range(0)));
    RunAgainstWords(state, text, [&text] {
        benchmark::DoNotOptimize(CompileConditions(text, fixture.timeline.get()));
    });
}
BENCHMARK(BM_ConditionCompile)->Arg(30 * 1024)->Arg(300 * 1024)->UseManualTime()->Unit(benchmark::kMillisecond);

}
