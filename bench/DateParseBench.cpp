// Parsing typical typed dates on the default calendar, against the bare std::regex_search calls
// such a parse needs, on the calendar's own pre-compiled patterns, in the same run. Also
// counts the patterns compiled while parsing: the parser must compile none.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLDateParseState.h"

namespace {

using Clock = std::chrono::steady_clock;

// The patterns are borrowed from the calendar, so a sample must not outlive it.
struct Sample {
    std::string text;
    // The searches a parse of the text runs, stage by stage.
    std::vector<const std::regex*> searches;
};

// The lists are kept by hand and nothing here checks them against the parser: one search too few
// lowers the floor and raises the ratio. They differ by text: the first has a time with a colon
// and so no timeHours, and the third, without a month name, goes on to the number and word
// patterns.
std::vector<Sample> Samples(const ZLCalendarParsePatterns& p)
{
    return {
        {"12 March 2020 14:30",
         {&p.eraAfterDigits, &p.timeAmPm, &p.timeColon, &p.monthAnyName, &p.numberPair, &p.weekdayAnyName,
          &p.nonBlankRun}},
        {"Monday 12 Mar 2020",
         {&p.eraAfterDigits, &p.timeAmPm, &p.timeColon, &p.timeHours, &p.monthAnyName, &p.numberPair,
          &p.weekdayAnyName, &p.nonBlankRun}},
        {"3.5 billion BC",
         {&p.eraAfterDigits, &p.timeAmPm, &p.timeColon, &p.timeHours, &p.monthAnyName, &p.threeNumbers,
          &p.trailingWord, &p.leadingWord, &p.bigYear, &p.weekdayAnyName, &p.nonBlankRun}},
    };
}

void BM_ParseTypicalDates(benchmark::State& state)
{
    const std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
    const std::vector<Sample> samples = Samples(*calendar->GetParsePatterns());
    // Read after the calendar is made, so that the patterns compiled for it are not counted
    // against the parses.
    const std::size_t compiledBefore = ZLCalendarPatternText::CompiledPatternCount();

    double parseSeconds = 0;
    double floorSeconds = 0;
    // One match object serves every search, so its storage can be reused instead of being
    // allocated anew each time.
    std::smatch match;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const Sample& sample : samples) {
            for (const std::regex* pattern : sample.searches) {
                bool found = std::regex_search(sample.text, match, *pattern);
                benchmark::DoNotOptimize(found);
            }
        }
        // Both sides are summed over all iterations and divided at the end, so the ratio is one of
        // totals: 30 ms of parsing over 20 ms of searches gives 1.5. The time the library itself
        // reports covers both.
        floorSeconds += std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        for (const Sample& sample : samples) {
            ZLDateParseState parsed = calendar->Parse(sample.text, static_cast<int>(sample.text.size()), true);
            benchmark::DoNotOptimize(parsed.valid);
        }
        parseSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }

    const std::size_t compiled = ZLCalendarPatternText::CompiledPatternCount() - compiledBefore;
    state.counters["compilations"] = static_cast<double>(compiled);
    state.counters["ratio"] = floorSeconds > 0 ? parseSeconds / floorSeconds : 0;
    // A single compilation in any iteration marks the whole run as failed.
    if (compiled != 0) {
        state.SkipWithError("patterns were compiled during a parse");
    }
}
BENCHMARK(BM_ParseTypicalDates)->Unit(benchmark::kMicrosecond);

}
