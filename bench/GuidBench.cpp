// Guid as a map key against the bare 16-byte array it wraps, measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <random>
#include <vector>

#include "Library/Guid.h"

using FMLibrary::Guid;

namespace {

using Clock = std::chrono::steady_clock;
using RawKey = std::array<uint8_t, 16>;

constexpr size_t kEntries = 100000;
constexpr size_t kLookupsPerRound = 10000;

// Copies the 16 bytes out of the Guid, so a raw key holds the same content as the Guid it is
// compared with.
RawKey RawOf(const Guid& guid)
{
    RawKey raw;
    std::copy(guid.Bytes(), guid.Bytes() + 16, raw.begin());
    return raw;
}

// Both maps hold the same keys and values, and both probe lists the same keys in the same order,
// so the timed lookups differ only in key type.
struct LookupFixture {
    std::map<Guid, int> guidMap;
    std::map<RawKey, int> rawMap;
    std::vector<Guid> guidProbes;
    std::vector<RawKey> rawProbes;

    LookupFixture()
    {
        std::vector<Guid> keys;
        keys.reserve(kEntries);
        for (size_t i = 0; i < kEntries; ++i) {
            keys.push_back(Guid::NewGuid());
            guidMap.emplace(keys.back(), int(i));
            rawMap.emplace(RawOf(keys.back()), int(i));
        }
        // The fixed seed repeats the permutation, not the keys, which are new in each run.
        // Shuffling keeps the probes from following insertion order.
        std::mt19937 random(7);
        std::shuffle(keys.begin(), keys.end(), random);
        // Needs kLookupsPerRound to be no larger than kEntries; here the first 10,000 of 100,000
        // shuffled keys are taken.
        for (size_t i = 0; i < kLookupsPerRound; ++i) {
            guidProbes.push_back(keys[i]);
            rawProbes.push_back(RawOf(keys[i]));
        }
    }
};

template <typename Map, typename Probes>
double TimeLookups(const Map& map, const Probes& probes)
{
    auto start = Clock::now();
    long sum = 0;
    for (const auto& key : probes) {
        // The result is dereferenced without a check against end(), so each probe must be a key of
        // the map, as the fixture ensures.
        auto it = map.find(key);
        sum += it->second;
    }
    benchmark::DoNotOptimize(sum);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_GuidMapLookup(benchmark::State& state)
{
    // Static, so the maps are built once even when the benchmark library calls this function again
    // to settle the iteration count.
    static const LookupFixture fixture;
    double guidSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        guidSeconds += TimeLookups(fixture.guidMap, fixture.guidProbes);
        rawSeconds += TimeLookups(fixture.rawMap, fixture.rawProbes);
    }
    // With one iteration, 0.002 seconds over 10,000 lookups gives 200 ns.
    double lookups = double(state.iterations()) * kLookupsPerRound;
    state.counters["guid_ns"] = guidSeconds / lookups * 1e9;
    state.counters["array_ns"] = rawSeconds / lookups * 1e9;
    state.counters["ratio"] = guidSeconds / rawSeconds;
}
BENCHMARK(BM_GuidMapLookup)->Unit(benchmark::kMillisecond);

void BM_GuidCopy(benchmark::State& state)
{
    std::vector<Guid> guids;
    std::vector<RawKey> raws;
    for (int i = 0; i < 1000; ++i) {
        guids.push_back(Guid::NewGuid());
        raws.push_back(RawOf(guids.back()));
    }
    double guidSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        // Each timed span includes the vector's allocation; both copies are destroyed after the
        // last clock reading, so neither sum includes that.
        std::vector<Guid> guidCopy(guids);
        benchmark::DoNotOptimize(guidCopy.data());
        auto middle = Clock::now();
        std::vector<RawKey> rawCopy(raws);
        benchmark::DoNotOptimize(rawCopy.data());
        auto end = Clock::now();
        guidSeconds += std::chrono::duration<double>(middle - start).count();
        rawSeconds += std::chrono::duration<double>(end - middle).count();
    }
    state.counters["ratio"] = guidSeconds / rawSeconds;
}
BENCHMARK(BM_GuidCopy);

}
