// The web export script of a 10,000-event timeline against the full update message it
// embeds (the floor, in the same run): at most 1.2 times as long, so the script adds no more
// than one pass over the Base64 text.
#include <string>

#include <benchmark/benchmark.h>

#include "View/ZLViewManager.h"

#include "../Tests/Support/ConditionTimeline.h"
#include "BenchFloor.h"

namespace {

void BM_WebExportScript(benchmark::State& state)
{
    ZellTest::ConditionTimeline model;
    for (int i = 0; i < 10000; ++i) {
        ZLEvent* event = model.AddEvent("Event " + std::to_string(i));
        const std::int64_t start = model.Timestamp(1000 + i % 2000, 1 + i % 12, 1 + i % 28);
        model.SetDates(event, start, start + 86400);
        model.Relate(event, i % 2 ? model.anna : model.paris, i % 2 ? model.participant : model.location);
    }
    ZLViewManager view(model.timeline.get());
    view.SetRangeProperty(model.dates);
    view.BuildUpdatesJson();
    const std::string folder = "/srv/exports/work";
    std::size_t fullSize = 0;
    std::size_t scriptSize = 0;
    const double ratio = ZellBench::RunAgainstBare(
        state,
        [&] {
            const std::string full = view.BuildFullUpdatesJson("", false, true, folder, 0, "attachments");
            fullSize = full.size();
            benchmark::DoNotOptimize(full.data());
        },
        [&] {
            const std::string script = view.BuildWebExportScript("", true, false, true, folder);
            scriptSize = script.size();
            benchmark::DoNotOptimize(script.data());
        });
    if (scriptSize < fullSize) {
        state.SkipWithError("the script does not carry the full message");
    }
    state.counters["ratio"] = ratio;
    state.counters["megabytes"] = static_cast<double>(scriptSize) / 1e6;
}
BENCHMARK(BM_WebExportScript)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}
