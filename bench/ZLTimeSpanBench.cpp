// Parsing typed durations against the floor of the same nine searches over the same texts with
// patterns compiled beforehand, measured in the same run. A ratio near 1 shows the parser
// compiles nothing per call; compiling even one pattern per call would multiply it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "Model/Calendar/ZLTimeSpan.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<std::string>& Texts()
{
    static const std::vector<std::string> texts = {
        "3 days", "1y 2mo", "-2h", "90", "1 day 2 hours 30 min", "soon", "5m", "2 weeks 4d 12s",
    };
    return texts;
}

// Only the patterns that contain unit letters ignore case; the sign and bare-number patterns have
// no letters to fold.
std::vector<std::regex> FloorPatterns()
{
    const auto icase = std::regex::ECMAScript | std::regex::icase;
    // The lookahead keeps minutes out of the month pattern: "30 min" fails it because an i follows
    // the m, while "2mo" and "5m" both match.
    return {
        std::regex(R"(^\s*-)", std::regex::ECMAScript),   std::regex(R"(\b(\d+)\s*y)", icase),
        std::regex(R"(\b(\d+)\s*m(?!i)((o)||\b))", icase), std::regex(R"(\b(\d+)\s*w)", icase),
        std::regex(R"(\b(\d+)\s*d)", icase),              std::regex(R"(\b(\d+)\s*h)", icase),
        std::regex(R"(\b(\d+)\s*mi)", icase),             std::regex(R"(\b(\d+)\s*s)", icase),
        std::regex(R"(\b(\d+))", std::regex::ECMAScript),
    };
}

void BM_TimeSpanParse(benchmark::State& state)
{
    // Being static, the patterns are compiled on the first call, before any clock reading, so
    // neither side's total includes that cost.
    static const std::vector<std::regex> patterns = FloorPatterns();
    double parseSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const std::string& text : Texts()) {
            bool found = false;
            ZLTimeSpan span = ZLTimeSpan::Parse(text, found);
            benchmark::DoNotOptimize(span.seconds);
        }
        auto middle = Clock::now();
        for (const std::string& text : Texts()) {
            std::smatch match;
            // No early exit on a match: eight texts times nine patterns make 72 searches per
            // iteration.
            for (const std::regex& pattern : patterns) {
                bool matched = std::regex_search(text, match, pattern);
                benchmark::DoNotOptimize(matched);
            }
        }
        auto end = Clock::now();
        parseSeconds += std::chrono::duration<double>(middle - start).count();
        floorSeconds += std::chrono::duration<double>(end - middle).count();
    }
    // Both totals are divided by the number of texts handled, so 1,000 iterations count as 8,000
    // parses, and floor_ns is the cost of all nine searches on one text.
    const double parses = double(state.iterations()) * double(Texts().size());
    state.counters["parse_ns"] = parseSeconds / parses * 1e9;
    state.counters["floor_ns"] = floorSeconds / parses * 1e9;
    state.counters["ratio"] = parseSeconds / floorSeconds;
}
// Without manual time, the library's own time per iteration spans both passes; only the counters
// tell them apart.
BENCHMARK(BM_TimeSpanParse);

}
