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
#include "Model/Filter/ZLFilter.h"

#include "FuzzFiles.h"
#include "FuzzInput.h"
#include "FuzzTimeline.h"

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-dependency-fuzz");

constexpr int kEvents = 5;
constexpr std::size_t kItems = 64;

// Built once per run; each input starts from the same events.
ZLTimeline* MakeTimeline()
{
    auto* timeline = new ZLTimeline();
    timeline->SetMetaTemplate(ZLTemplate_Auto::Create("Fuzz", "", {}, {}, {}, ZellFuzz::FuzzAxes()));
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
        ZLEvent* event = ZellFuzz::AddNumberedEvent(timeline, n);
        if (previous && n <= 3) {
            event->SetParent(previous);
            previous->AddChild(event);
        }
        previous = event;
    }
    return timeline;
}

template <typename Record>
void WriteBack(Record& record)
{
    record.ToJson(kScratch + "/Story.zellzip");
    record.ToXml(kScratch + "/Story.zellzip");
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

void ReadJson(ZLTimeline& timeline, const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ErrorReport error;
    for (const Json::Value& item : ZellFuzz::TopLevelItems(json, kItems)) {
        Keep(timeline, ZLEventDependency::FromJson(item, &timeline, 2, error));
        Tie(timeline, ZLEntityEventDependency::FromJson(item, &timeline, 2, error));
    }
}

void ReadXml(ZLTimeline& timeline, const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    ErrorReport error;
    for (const FMLibrary::FMXmlElement* item : ZellFuzz::TopLevelItems(*document->GetRoot(), kItems)) {
        Keep(timeline, ZLEventDependency::FromXml(*item, &timeline, 2, error));
        Tie(timeline, ZLEntityEventDependency::FromXml(*item, &timeline, 2, error));
    }
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellDependencyFuzz");
    shared = MakeTimeline();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    ZLTimeline& timeline = FreshTimeline();
    ZellFuzz::ReadJsonOrXml(
        data, size, [&](const std::string& text) { ReadJson(timeline, text); },
        [&](const std::string& text) { ReadXml(timeline, text); });
    ZellFuzz::MoveEverything(timeline, static_cast<std::int64_t>(data[0]) - 100);
    return 0;
}
