#pragma once

// The timing every benchmark shares with the floor it measures in the same run.

#include <benchmark/benchmark.h>

#include <chrono>

namespace ZellBench {

inline double Seconds(std::chrono::steady_clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

// Runs the bare library's step and ours once per iteration; the manual time is ours alone.
// Answers our time over the library's.
template <class Bare, class Ours>
double RunAgainstBare(benchmark::State& state, const Bare& bareStep, const Ours& ourStep)
{
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bareStep();
        auto middle = std::chrono::steady_clock::now();
        ourStep();
        auto end = std::chrono::steady_clock::now();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    return floor > 0 ? ours / floor : 0;
}

}
