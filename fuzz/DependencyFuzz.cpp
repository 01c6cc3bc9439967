// Arbitrary JSON and XML into the readers of event dependencies and entity lifespan ties, on a
// small timeline of nested events. Nothing may throw or crash; every dependency a reader
// accepts must keep placement settling (moves of every event end), and every accepted record
// must write itself back.
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "View/Filter/ZLFilter.h"

#include "FuzzInput.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kEvents = 5;

// The two axes are built once (a calendar is costly to build); each input starts from the
// same events. Axis "Pages" is 10000000-..., "Date" 20000000-...
ZLTimeline* MakeTimeline()
{
    std::vector<std::unique_ptr<ZLRangeProperty>> axes;
    axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 0, FMLibrary::Guid("10000000-0000-4000-8000-000000000001"),
                                                       "Pages", 0.025, 2500000.0, 2.5));
    axes.push_back(ZLDateRangeProperty_Auto::Create(true, 1, FMLibrary::Guid("20000000-0000-4000-8000-000000000002"),
                                                    "Date", "second", "billion", "year", ZLCalendar::CreateDefault()));
    auto* timeline = new ZLTimeline();
    timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Fuzz", "", {}, {}, {}, std::move(axes)));
    return timeline;
}

ZLTimeline* shared = nullptr;

// Event n has the Guid "00000000-0000-4000-8000-00000000000n" and older-file number n; event 2
// is a child of 1 and 3 a child of 2. The timeline records no undo, so what goes is gone.
ZLTimeline& FreshTimeline()
{
    ZLTimeline& timeline = *shared;
    timeline.SetEventDependencies({});
    timeline.SetEvents({});
    ZLEvent* previous = nullptr;
    for (int n = 1; n <= kEvents; ++n) {
        std::vector<std::unique_ptr<ZLRangeValue>> values;
        for (const auto& [id, axis] : timeline.GetMetaTemplate()->GetRangeProperties())
            values.push_back(axis->CreateValueFromTimestamp(n * 10, n));
        const FMLibrary::Guid id("00000000-0000-4000-8000-00000000000" + std::to_string(n));
        auto event = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, id, "E" + std::to_string(n), "",
                                          nullptr, {}, {}, std::move(values), {}, {}, {}, {});
        ZLEvent* raw = event.get();
        timeline.AddEvent(std::move(event));
        timeline.SetEventGuidForLegacyId(n, id);
        if (previous && n <= 3) {
            raw->SetParent(previous);
            previous->AddChild(raw);
        }
        previous = raw;
    }
    return timeline;
}

template <typename Record>
void WriteBack(Record& record)
{
    record.ToJson("/tmp/zell-dependency-fuzz/Story.zellzip");
    record.ToXml("/tmp/zell-dependency-fuzz/Story.zellzip");
}

void Keep(ZLTimeline& timeline, std::unique_ptr<ZLEventDependency> dependency)
{
    if (!dependency)
        return;
    WriteBack(*dependency);
    Json::Value page(Json::objectValue);
    dependency->ToUiJson(page);
    timeline.AddEventDependency(std::move(dependency));
}

void Tie(ZLTimeline& timeline, std::unique_ptr<ZLEntityEventDependency> tie)
{
    if (!tie)
        return;
    tie->ResolveEvent(&timeline);
    tie->GetPosition();
    WriteBack(*tie);
}

// Every event moves on every axis; placement must come to rest each time.
void MoveEverything(ZLTimeline& timeline, std::int64_t amount)
{
    std::vector<ZLEvent*> events;
    for (const auto& [id, event] : timeline.GetEvents())
        events.push_back(event);
    for (ZLEvent* event : events) {
        for (const auto& [axisId, axis] : timeline.GetMetaTemplate()->GetRangeProperties()) {
            const ZLRangeValue* value = event->GetRangeValue(axisId);
            if (!value || !value->GetPosition())
                continue;
            event->SetStart(axis->CreatePositionFromTimestamp(value->GetPosition()->GetValue() + amount, 0), axis, true);
            event->SetSpan(axis->CreateSpanFromSeconds(amount < 0 ? -amount : amount), axis);
        }
    }
}

void ReadJson(ZLTimeline& timeline, const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    std::vector<Json::Value> items;
    if (json.isArray()) {
        for (Json::ArrayIndex i = 0; i < json.size() && i < 64; ++i)
            items.push_back(json[i]);
    } else {
        items.push_back(json);
    }
    ErrorReport error;
    for (const Json::Value& item : items) {
        Keep(timeline, ZLEventDependency::FromJson(item, &timeline, 2, error));
        Tie(timeline, ZLEntityEventDependency::FromJson(item, &timeline, 2, error));
    }
}

void ReadXml(ZLTimeline& timeline, const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    const FMLibrary::FMXmlElement& root = *document->GetRoot();
    std::vector<const FMLibrary::FMXmlElement*> items{&root};
    for (const auto& child : root.GetChildren()) {
        if (items.size() < 64)
            items.push_back(child.get());
    }
    ErrorReport error;
    for (const FMLibrary::FMXmlElement* item : items) {
        Keep(timeline, ZLEventDependency::FromXml(*item, &timeline, 2, error));
        Tie(timeline, ZLEntityEventDependency::FromXml(*item, &timeline, 2, error));
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices("/tmp/zell-dependency-fuzz", "ZellDependencyFuzz");
    shared = MakeTimeline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    ZLTimeline& timeline = FreshTimeline();
    if (data[0] % 2 == 0)
        ReadJson(timeline, text);
    else
        ReadXml(timeline, text);
    MoveEverything(timeline, static_cast<std::int64_t>(data[0]) - 100);
    return 0;
}
