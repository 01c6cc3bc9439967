// Reading and writing a timeline's package JSON that carries one sync record of 20,000 links,
// against jsoncpp parsing and writing the same text bare: the sync records should cost at
// most twice the bare library.
#include <memory>
#include <mutex>
#include <string>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include "Library/ErrorReport.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLTimeline.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

// Also sets the size of the JSON, as each link adds its own id, texts and three values.
constexpr int kLinks = 20000;

void InstallServicesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZellFuzz::InstallHostServicesIn("/tmp/zell-sync-bench", "ZellSyncBench");
    });
}

// An empty timeline on the built-in template with one project's record: 20,000 links with
// their last-seen texts and three synced values, ignore lists, settings and expanded items.
const std::string& JsonText()
{
    // Built once and kept, so repeated calls of the benchmark read the same text, including the
    // GUIDs made for it.
    static const std::string text = [] {
        InstallServicesOnce();
        auto timeline = ZLTimeline::CreateNew();
        ZLSyncData* data = timeline->GetSyncData("5A1C7D0E-0000-4000-8000-000000000001", true);
        data->SetLastProjectPath("/Users/writer/Novel.scriv");
        data->SetSettings(ZLSyncSettings::Create({{"Label", "color"}, {"Title", "title"}, {"Status", "tags"}},
                                                 "yyyy-mm-dd", true));
        for (int i = 0; i < kLinks; ++i) {
            // Ids run from 100 to 20099, twenty to a chapter: i = 45 gives item 145 in Chapter 2.
            const std::string id = std::to_string(i + 100);
            data->AddLink(id, FMLibrary::Guid::NewGuid());
            // Takes the link just added, which relies on AddLink placing new links at the end.
            ZLSyncLink* link = data->GetLinks().back();
            link->SetLastItemName("Scene " + id);
            link->SetLastItemFullPath("Draft > Chapter " + std::to_string(i / 20) + " > Scene " + id);
            link->SetLastItemQuicklookPath("/Users/writer/Novel.scriv/Files/Data/" + id + "/content.rtf");
            link->SetSyncValue("Title", "Scene " + id);
            link->SetSyncValue("Label", "Red");
            link->SetSyncValue("Status", "First Draft");
            // Every tenth id goes on the ignore list, 2,000 in all, although the same ids are
            // linked.
            if (i % 10 == 0)
                data->SetItemIgnored(id, true);
        }
        // These are the first items of chapters 0, 1 and 2 (i = 0, 20 and 40), so they name items
        // that occur in the links.
        data->SetExpandedItems(0, {"100", "120", "140"});
        Json::StreamWriterBuilder builder;
        return Json::writeString(builder, timeline->ToJson());
    }();
    return text;
}

Json::Value ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    // newCharReader hands over ownership, so the unique_ptr frees the reader at the end of each
    // parse.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value json;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    return json;
}

void BM_SyncDataReadWriteJson(benchmark::State& state)
{
    const std::string& text = JsonText();
    Json::StreamWriterBuilder builder;
    // Our side does all the bare side does, parsing and writing, and builds the timeline and its
    // JSON in between. A ratio of 1 would mean that the model costs nothing, and 2 that it costs
    // as much as jsoncpp itself. Both sides use one builder, so the output format is the same.
    state.counters["ratio"] = ZellBench::RunAgainstBare(
        state, [&] { benchmark::DoNotOptimize(Json::writeString(builder, ParseJson(text))); },
        [&] {
            ErrorReport error;
            auto timeline = ZLTimeline::FromJson(ParseJson(text), "", "", error);
            benchmark::DoNotOptimize(Json::writeString(builder, timeline->ToJson()));
        });
    // The size of the input, to put the times in proportion.
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SyncDataReadWriteJson)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
