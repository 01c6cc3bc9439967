// Arbitrary JSON and XML into the readers of entities and relationships, on a small timeline
// with two axes, two entity types and a few events. Every accepted entity joins the timeline and
// every accepted relationship its event; then the timeline runs its steps after a load, the page
// forms and lookups are asked on both axes, the events move and the type icons change. Nothing
// may throw or crash, and every accepted record must write itself back.
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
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

constexpr int kEvents = 4;
constexpr std::size_t kItems = 32;
const std::string kScratch = ZellFuzz::ScratchFolder("zell-entity-fuzz");
const std::string kPath = kScratch + "/Story.zellzip";

// The axes of FuzzAxes; type "Person" a0000000-...-1 with roles
// "Lead" b...-1 and "Guest" b...-2, type "Place" a...-2 with role "Setting" b...-3; colours
// c...-1 to c...-3. Built once per run.
ZLTimeline* MakeTimeline()
{
    using FMLibrary::Guid;
    std::vector<std::unique_ptr<ZLEntityType>> types;
    const char* roleNames[] = {"Lead", "Guest", "Setting"};
    for (int n = 1; n <= 2; ++n) {
        auto type = ZLEntityType_Auto::Create(true, n, Guid("a0000000-0000-4000-8000-00000000000" + std::to_string(n)),
                                              n == 1 ? "Person" : "Place", "person", "iconRed", {});
        for (int r = n == 1 ? 1 : 3; r <= (n == 1 ? 2 : 3); ++r)
            type->AddRole(ZLRole_Auto::Create(type.get(), false, false, true, true, true, r,
                                              Guid("b0000000-0000-4000-8000-00000000000" + std::to_string(r)),
                                              roleNames[r - 1], ""));
        types.push_back(std::move(type));
    }
    std::vector<std::unique_ptr<ZLNamedColor>> colours;
    const char* swatches[] = {"red", "mint", "denim"};
    for (int n = 1; n <= 3; ++n)
        colours.push_back(ZLNamedColor_Auto::Create(n, Guid("c0000000-0000-4000-8000-00000000000" + std::to_string(n)),
                                                    swatches[n - 1], swatches[n - 1]));
    auto* timeline = new ZLTimeline();
    timeline->SetMetaTemplate(
        ZLTemplate_Auto::Create("Fuzz", "", std::move(types), std::move(colours), {}, ZellFuzz::FuzzAxes()));
    return timeline;
}

ZLTimeline* shared = nullptr;

// Event n has the Guid "00000000-0000-4000-8000-00000000000n", older-file number n and the tags
// "Tag n" and "tag 1". Entities go first: they hold the events' relationships without owning them.
ZLTimeline& FreshTimeline()
{
    ZLTimeline& timeline = *shared;
    timeline.SetEntities({});
    timeline.SetEvents({});
    for (int n = 1; n <= kEvents; ++n)
        ZellFuzz::AddNumberedEvent(timeline, n, {"Tag " + std::to_string(n), "tag 1"});
    return timeline;
}

void KeepEntity(ZLTimeline& timeline, std::unique_ptr<ZLEntity> entity)
{
    if (!entity || timeline.GetEntity(entity->GetId()) != nullptr)
        return;
    entity->ToJson(kPath);
    entity->ToXml(kPath);
    timeline.AddEntity(std::move(entity));
}

// The reader refuses a second relationship of one entity in one event, so the event takes
// every one the reader gives.
void KeepRelationship(std::unique_ptr<ZLRelationship> relationship)
{
    if (!relationship)
        return;
    relationship->ToJson(kPath);
    relationship->ToXml(kPath);
    ZLEvent* event = relationship->GetEvent();
    event->AddRelationship(std::move(relationship));
}

ZLEvent* EventAt(ZLTimeline& timeline, std::size_t index)
{
    auto at = timeline.GetEvents().begin();
    std::advance(at, static_cast<std::ptrdiff_t>(index % timeline.GetEvents().size()));
    return at->second;
}

template <class Item, class ReadEntity, class ReadRelationship>
void ReadAll(ZLTimeline& timeline, const std::vector<Item>& items, ReadEntity readEntity,
             ReadRelationship readRelationship)
{
    for (const Item& item : items)
        KeepEntity(timeline, readEntity(item));
    for (std::size_t i = 0; i < items.size(); ++i)
        KeepRelationship(readRelationship(items[i], EventAt(timeline, i)));
}

void ReadJson(ZLTimeline& timeline, const std::string& text)
{
    Json::Value json;
    if (!ParseFuzzJson(text, json))
        return;
    ErrorReport error;
    ReadAll(
        timeline, ZellFuzz::TopLevelItems(json, kItems), [&](const Json::Value& item) { return ZLEntity::FromJson(item, &timeline, 2, error); },
        [&](const Json::Value& item, ZLEvent* event) {
            return ZLRelationship::FromJson(item, &timeline, event, 2, error);
        });
}

void ReadXml(ZLTimeline& timeline, const std::string& text)
{
    auto document = ParseFuzzXml(text);
    if (!document)
        return;
    ErrorReport error;
    ReadAll(
        timeline, ZellFuzz::TopLevelItems(*document->GetRoot(), kItems),
        [&](const FMLibrary::FMXmlElement* item) { return ZLEntity::FromXml(*item, &timeline, 2, error); },
        [&](const FMLibrary::FMXmlElement* item, ZLEvent* event) {
            return ZLRelationship::FromXml(*item, &timeline, event);
        });
}

// What the page and the entity lists ask of every entity and relationship, on both axes.
void AskEverything(ZLTimeline& timeline)
{
    for (const auto& [axisId, axis] : timeline.GetMetaTemplate()->GetRangeProperties()) {
        for (const auto& [entityId, entity] : timeline.GetEntities()) {
            entity->GetCreatePosition();
            entity->GetDestroyPosition();
            entity->GetFirstEventPosition(axis);
        }
        for (const auto& [eventId, event] : timeline.GetEvents()) {
            for (const auto& [entityId, relationship] : event->GetRelationships()) {
                Json::Value page(Json::objectValue);
                relationship->ToUiJson(page, axis);
            }
        }
    }
    timeline.GetEventsSortedByStart();
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(kScratch, "ZellEntityFuzz");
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
    timeline.ApplyFadingProperty();
    timeline.PrepareEntities();
    timeline.CollectEventTags();
    timeline.ObserveEntityLifespanEvents();
    AskEverything(timeline);
    ZellFuzz::MoveEverything(timeline, static_cast<std::int64_t>(data[0]) - 100);
    for (const auto& [id, type] : timeline.GetMetaTemplate()->GetTypes())
        type->SetIcon(data[0] % 3 == 0 ? "star" : "person");
    AskEverything(timeline);
    return 0;
}
