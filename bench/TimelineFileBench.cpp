// Reading a whole timeline of 10,000 events and 1,000 entities from its package JSON and from
// its XML file, against the bare libraries' parse of the same text: building the model from
// "timeline.json" should cost at most 1.5 times jsoncpp's parse, and from the XML file at most
// twice tinyxml2's parse (each destroying the timeline after its time is taken). Parents and
// entity look-ups must not make a load quadratic.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>
#include <tinyxml2.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "../fuzz/FuzzInput.h"
#include "BenchFloor.h"

namespace {

using ZellBench::Seconds;

constexpr int kEvents = 10000;
constexpr int kEntities = 1000;

void InstallServicesOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        ZellFuzz::InstallHostServicesIn("/tmp/zell-timeline-bench", "ZellTimelineBench");
    });
}

// Events one day apart on the built-in template's date axis, each related to one of the
// entities; every tenth event is the parent of the nine after it.
std::unique_ptr<ZLTimeline> MakeTimeline()
{
    InstallServicesOnce();
    auto timeline = ZLTimeline::CreateNew();
    ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
    ZLEntityType* person = metaTemplate->FindEntityTypeByName("Person");
    ZLRole* participant = person->FindRoleByName("Participant");
    auto* dates = dynamic_cast<ZLDateRangeProperty*>(metaTemplate->FindRangePropertyByName("Date"));
    std::vector<ZLEntity*> entities;
    for (int i = 0; i < kEntities; ++i) {
        const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
        timeline->AddEntity(ZLEntity_Auto::Create(person, i, id, "Person " + std::to_string(i), "Notes", "person",
                                                  "mono", nullptr, nullptr, nullptr, nullptr, {}));
        entities.push_back(timeline->GetEntity(id));
    }
    ZLEvent* parent = nullptr;
    for (int i = 0; i < kEvents; ++i) {
        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        rangeValues.push_back(dates->CreateValueFromTimestamp(63082281600 + std::int64_t(i) * 86400, 3600));
        const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
        timeline->AddEvent(ZLEvent_Auto::Create(metaTemplate->GetDefaultColor(), false, nullptr, false, 500, id,
                                                "Event " + std::to_string(i), "", nullptr, {}, {},
                                                std::move(rangeValues), {}, {"tag" + std::to_string(i % 50)}, {}, {}));
        ZLEvent* event = timeline->GetEvent(id);
        ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(event, entities[i % kEntities], participant, 1.0f));
        if (i % 10 == 0) {
            parent = event;
        } else {
            event->SetParent(parent);
            parent->AddChild(event);
        }
    }
    timeline->CollectEventTags();
    return timeline;
}

const std::string& JsonText()
{
    static const std::string text = [] {
        Json::StreamWriterBuilder builder;
        return Json::writeString(builder, MakeTimeline()->ToJson());
    }();
    return text;
}

const std::string& XmlText()
{
    static const std::string text = MakeTimeline()->ToXmlDocument()->ToString();
    return text;
}

Json::Value ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value json;
    std::string errors;
    reader->parse(text.data(), text.data() + text.size(), &json, &errors);
    return json;
}

// The bare step and ours in turn; ours gives the timeline it read, destroyed after its time
// is taken: closing a document is not part of opening it.
template <class Bare, class Ours>
double RunAgainstBareKeepingResult(benchmark::State& state, const Bare& bareStep, const Ours& ourStep)
{
    double ours = 0;
    double floor = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        bareStep();
        auto middle = std::chrono::steady_clock::now();
        auto result = ourStep();
        auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(result.get());
        result.reset();
        floor += Seconds(middle - start);
        ours += Seconds(end - middle);
        state.SetIterationTime(Seconds(end - middle));
    }
    return floor > 0 ? ours / floor : 0;
}

void BM_TimelineReadJson(benchmark::State& state)
{
    const std::string& text = JsonText();
    state.counters["ratio"] = RunAgainstBareKeepingResult(
        state, [&text] { benchmark::DoNotOptimize(ParseJson(text)); },
        [&text] {
            ErrorReport error;
            return ZLTimeline::FromJson(ParseJson(text), "", "", error);
        });
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TimelineReadJson)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TimelineReadXml(benchmark::State& state)
{
    const std::string& text = XmlText();
    state.counters["ratio"] = RunAgainstBareKeepingResult(
        state,
        [&text] {
            tinyxml2::XMLDocument bare(true, tinyxml2::PRESERVE_WHITESPACE);
            bare.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(bare.RootElement());
        },
        [&text] {
            ErrorReport error;
            auto document = FMLibrary::FMXmlDocument::Parse(text, error);
            return ZLTimeline::FromXmlDocument(*document, "", "", error);
        });
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TimelineReadXml)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

}
