/*
 * Holds the steps that finish a timeline after its records are read, along with event lookups,
 * lifespan ties, sync records and a test of the template's shape. The load steps build on each
 * other: PrepareEntities numbers the entities and links their ties to events, and
 * ObserveEntityLifespanEvents then has those events to follow. Much of the rest works on the
 * template's first range property and gives up, or falls back to Guid order, when there is none.
 * Events and entities are handed around as plain pointers, while the sync records are owned by a
 * map here.
 */
#include "Model/ZLTimeline.h"

#include <algorithm>

#include <json/value.h>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimelineSuggestion.h"
#include "Model/ZLTodoItem.h"
#include "Model/SyncRecords/ZLSyncData.h"

ZLTimeline::ZLTimeline() = default;

// Defined here, where the included headers complete the types the class header only
// forward-declares; the owning pointers to sync records and to-do items need them to delete.
ZLTimeline::~ZLTimeline() = default;

// ---- After a load ----

void ZLTimeline::ApplyFadingProperty()
{
    // Stays null without a template or a marked property. The events are still updated then, so a
    // flag from an earlier property does not linger.
    ZLProperty* fading = nullptr;
    if (const ZLTemplate* metaTemplate = GetMetaTemplate()) {
        for (const auto& [id, property] : metaTemplate->GetProperties()) {
            if (property->GetUseForFadingEvents())
                fading = property;
        }
    }
    for (const auto& [id, event] : GetEvents())
        event->UpdateFading(fading);
}

void ZLTimeline::PrepareEntities()
{
    // Starts from zero, so a second run does not add to the first run's total.
    entityColorCounter = 0;
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    if (metaTemplate == nullptr)
        return;
    for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
        std::vector<ZLEntity*> entities;
        for (const auto& [entityId, entity] : GetEntitiesOfType(entityType))
            entities.push_back(entity);
        // The total runs over all types: 3 entities of one type and 2 of another leave 5.
        entityColorCounter += static_cast<int>(entities.size());
        // Equal stored orders keep Guid order, so a file without orders numbers alike each time.
        std::stable_sort(entities.begin(), entities.end(), [](const ZLEntity* a, const ZLEntity* b) {
            return a->GetSortOrder() < b->GetSortOrder();
        });
        int number = 0;
        // Closes gaps and splits ties: stored orders 7, 2, 2 become 3, 1, 2, the two equal ones in
        // Guid order. The last number given is also the type's count, 0 for a type without
        // entities.
        for (ZLEntity* entity : entities)
            entity->SetSortOrder(++number);
        entityCountByType[typeId] = number;
        for (ZLEntity* entity : entities)
            ResolveLifespanTies(entity);
    }
}

void ZLTimeline::ResolveLifespanTies(ZLEntity* entity)
{
    // Either tie may be absent, and one that already has its event is left as it is.
    for (ZLEntityEventDependency* tie : {entity->GetCreateEvent(), entity->GetDestroyEvent()}) {
        if (tie != nullptr && tie->GetEvent() == nullptr)
            tie->ResolveEvent(this);
    }
}

void ZLTimeline::CollectEventTags()
{
    // Rebuilt from the events without a notice: this runs while the timeline is being read.
    tags.clear();
    // The list ends up in order of first use, not sorted. "Draft" on one event and "draft" on a
    // later one leave the single entry "Draft".
    for (const auto& [id, event] : GetEvents()) {
        for (const std::string& tag : event->GetTags()) {
            // Most tags are listed in their very spelling: a plain comparison finds those.
            const bool known = std::find(tags.begin(), tags.end(), tag) != tags.end() ||
                               std::any_of(tags.begin(), tags.end(), [&tag](const std::string& listed) {
                                   return FMLibrary::EqualsIgnoreCase(listed, tag);
                               });
            if (!known)
                tags.push_back(tag);
        }
    }
}

void ZLTimeline::ObserveEntityLifespanEvents()
{
    // Runs after PrepareEntities, because ties read from a file get their events there.
    for (const auto& [id, entity] : GetEntities())
        entity->ObserveLifespanEvents();
}

// ---- User-interface state ----

FMLibrary::FMData ZLTimeline::GetUIStateValue(const std::string& key) const
{
    return uiState.GetValue(key);
}

void ZLTimeline::SetUIStateValue(const std::string& key, const FMLibrary::FMData& value)
{
    // The dictionary takes the value before the key, the reverse of this method's order.
    uiState.SetValue(value, key);
}

// ---- Lookups ----

ZLEvent* ZLTimeline::FindFirstEventOfEntity(const ZLEntity* entity, const ZLRangeProperty* rangeProperty)
{
    if (entity == nullptr || rangeProperty == nullptr)
        return nullptr;
    const FMLibrary::Guid rangePropertyId = rangeProperty->GetId();
    ZLEvent* first = nullptr;
    std::int64_t firstStart = 0;
    for (const auto& [eventId, relationship] : entity->GetRelationships()) {
        ZLEvent* event = relationship->GetEvent();
        const ZLRangeValue* value = event != nullptr ? event->GetRangeValue(rangePropertyId) : nullptr;
        const ZLRangePosition* start = value != nullptr ? value->GetPosition() : nullptr;
        // An event without a place on the range property has no start to compare.
        if (start == nullptr)
            continue;
        // The null test, not firstStart, marks that nothing was found yet, since 0 and negative
        // values are real starts. The strict comparison keeps the earlier entry among equals:
        // starts 40, -5, -5 give the second event.
        if (first == nullptr || start->GetValue() < firstStart) {
            first = event;
            firstStart = start->GetValue();
        }
    }
    return first;
}

std::vector<ZLEvent*> ZLTimeline::GetEventsSortedByStart() const
{
    std::vector<ZLEvent*> sorted;
    for (const auto& [id, event] : GetEvents())
        sorted.push_back(event);
    const ZLRangeProperty* rangeProperty = GetMetaTemplate() ? GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    if (rangeProperty == nullptr)
        return sorted;
    const FMLibrary::Guid rangePropertyId = rangeProperty->GetId();
    // Only this vector of pointers is reordered; the timeline's own events keep their Guid order.
    ZLEvent::SortByStart(sorted, rangePropertyId);
    return sorted;
}

// ---- Relationships and lifespan ties ----

void ZLTimeline::AttachRelationship(std::unique_ptr<ZLRelationship> relationship)
{
    if (!relationship || relationship->GetEvent() == nullptr || relationship->GetEntity() == nullptr)
        return;
    // Read before the move below, which empties the local pointer. The entity only gets a plain
    // pointer, while the event takes ownership, so the entity is served first, while the
    // relationship is still held here.
    ZLEvent* event = relationship->GetEvent();
    relationship->GetEntity()->AddRelationship(relationship.get());
    event->AddRelationship(std::move(relationship));
}

namespace {

// A tie of the event's start (or end) plus the offset text on the main range property; none
// when the entity, the event or the range property is missing.
std::unique_ptr<ZLEntityEventDependency> MakeTie(const ZLTimeline& timeline, ZLEntity* entity, ZLEvent* event,
                                                 const std::string& offsetText, bool fromStart)
{
    ZLRangeProperty* rangeProperty =
        timeline.GetMetaTemplate() ? timeline.GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    if (entity == nullptr || event == nullptr || rangeProperty == nullptr)
        return nullptr;
    // The flag goes in inverted: fromStart false passes true, which ties to the event's end.
    return ZLEntityEventDependency_Auto::Create(event, rangeProperty, !fromStart, rangeProperty->ParseSpan(offsetText));
}

}

void ZLTimeline::SetEntityCreateEvent(const FMLibrary::Guid& entityId, const FMLibrary::Guid& eventId,
                                      const std::string& offsetText, bool fromStart)
{
    ZLEntity* entity = GetEntity(entityId);
    // MakeTie returns a tie only for an entity that exists, so the entity needs no null test here.
    // Without a tie, the entity's present start and tie stay untouched.
    if (auto tie = MakeTie(*this, entity, GetEvent(eventId), offsetText, fromStart))
        entity->SetCreateEvent(std::move(tie));
}

void ZLTimeline::SetEntityDestroyEvent(const FMLibrary::Guid& entityId, const FMLibrary::Guid& eventId,
                                       const std::string& offsetText, bool fromStart)
{
    ZLEntity* entity = GetEntity(entityId);
    // As for the start: an unknown entity or event leaves the present end alone.
    if (auto tie = MakeTie(*this, entity, GetEvent(eventId), offsetText, fromStart))
        entity->SetDestroyEvent(std::move(tie));
}

// ---- Sync data ----

ZLSyncData* ZLTimeline::GetSyncData(const std::string& projectId, bool create)
{
    auto found = syncDataByProject.find(projectId);
    if (found != syncDataByProject.end())
        return found->second.get();
    if (!create)
        return nullptr;
    // The lookup above found nothing, so emplace inserts. The record lives on the heap, so the
    // returned pointer stays valid while other projects are added, until RemoveSyncData drops this
    // one.
    return syncDataByProject.emplace(projectId, ZLSyncData::Create(projectId)).first->second.get();
}

std::map<std::string, ZLSyncData*> ZLTimeline::GetAllSyncData() const
{
    std::map<std::string, ZLSyncData*> all;
    // The pointers are lent: the map is a copy, but the records still belong to the timeline.
    for (const auto& [projectId, record] : syncDataByProject)
        all.emplace(projectId, record.get());
    return all;
}

void ZLTimeline::RemoveSyncData(const std::string& projectId)
{
    // Destroys the record, so pointers from GetSyncData or GetAllSyncData to it must not be used
    // afterwards. An unknown id changes nothing.
    syncDataByProject.erase(projectId);
}

// ---- Template shape ----

bool ZLTimeline::UsesSimpleRowTemplate() const
{
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    if (metaTemplate == nullptr)
        return false;
    const auto& types = metaTemplate->GetTypes();
    // The size is tested first, so begin() is only dereferenced when there is a type.
    if (types.size() != 1 || types.begin()->second->GetName() != "Row")
        return false;
    const ZLRangeProperty* dates = metaTemplate->FindRangePropertyByName("Date");
    if (dates == nullptr || !dates->IsGregorian() || !dates->IsAbsolute())
        return false;
    // The limit of two together with both names leaves room for no other property: "Complete",
    // "Summary" and a third one fail. Further range properties beside "Date" do not matter.
    return metaTemplate->GetProperties().size() <= 2 && metaTemplate->FindPropertyByName("Complete") != nullptr &&
           metaTemplate->FindPropertyByName("Summary") != nullptr;
}
