// The timeline and entity side of the change tracking: the timeline and entity callbacks,
// the set updates that find added and removed events and entities, and the entity records.

#include "View/ZLViewManager.h"

#include <algorithm>
#include <functional>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;

namespace {

constexpr ZLEventKeys kEventKeys[] = {
    ZLEventKeys::Title,    ZLEventKeys::DisplayId,   ZLEventKeys::Tags,          ZLEventKeys::Color,
    ZLEventKeys::Priority, ZLEventKeys::Values,      ZLEventKeys::IsFaded,       ZLEventKeys::Parent,
    ZLEventKeys::Children, ZLEventKeys::RangeValues, ZLEventKeys::ExternalLinks, ZLEventKeys::Attachments,
    ZLEventKeys::Image,    ZLEventKeys::Relationships};

constexpr ZLEntityKeys kEntityKeys[] = {
    ZLEntityKeys::Name,      ZLEntityKeys::Color,       ZLEntityKeys::Icon,
    ZLEntityKeys::Relationships, ZLEntityKeys::EntityType, ZLEntityKeys::SortOrder,
    ZLEntityKeys::CreateEvent,   ZLEntityKeys::DestroyEvent, ZLEntityKeys::CreateRangePosition,
    ZLEntityKeys::DestroyRangePosition};

std::string EntityTypeIcon(const ZLEntity* entity)
{
    const ZLEntityType* type = entity->GetEntityType();
    return type ? type->GetIcon() : std::string();
}

std::string EntityTypeName(const ZLEntity* entity)
{
    const ZLEntityType* type = entity->GetEntityType();
    return type ? type->GetName() : std::string();
}

// An entity's effective start or end: its value, or 0 and no end at all.
void FillLifespanEnd(const ZLRangePosition* position, bool& has, std::int64_t& timestamp)
{
    has = position != nullptr;
    timestamp = position ? position->GetValue() : 0;
}

std::string RoleName(const ZLRelationship* relationship)
{
    const ZLRole* role = relationship->GetRole();
    return role ? role->GetName() : std::string();
}

}

// ---- Timeline ----

void ZLViewManager::ObservableChanged(ZLTimeline* observed, ZLTimelineKeys key)
{
    if (observed != timeline) {
        return;
    }
    switch (key) {
    case ZLTimelineKeys::CurrentFilter:
        currentFilter = timeline->GetCurrentFilter();
        UpdateFilters();
        RefreshFilterResults();
        break;
    case ZLTimelineKeys::Events:
        UpdateEventSet();
        break;
    case ZLTimelineKeys::Entities:
        UpdateEntitySet();
        entityListChanged = true;
        break;
    case ZLTimelineKeys::Bookmarks:
        UpdateBookmarks();
        break;
    case ZLTimelineKeys::Tags:
        tagListChanged = true;
        break;
    default:
        break;
    }
    updatePending = true;
}

// ---- Observation ----

void ZLViewManager::ObserveEvent(ZLEvent* event)
{
    event->AddObserver(this, kEventKeys);
    eventIdsByObject[event] = event->GetId();
}

void ZLViewManager::ObserveEntity(ZLEntity* entity)
{
    entity->AddObserver(this, kEntityKeys);
    entityIdsByObject[entity] = entity->GetId();
}

// ---- Set updates ----

void ZLViewManager::UpdateEventSet()
{
    if (batchDepth > 0) {
        eventSetUpdateDeferred = true;
        ++deferredEventSetUpdates;
        // Known at once: the renumbering belongs to the group (an undo's included) that
        // added or removed the events, which closes before the batch ends.
        displayIdsNeedRenumbering = true;
        return;
    }
    if (!timeline) {
        return;
    }
    CompareDeferredChildren();
    const std::map<Guid, ZLEvent*>& current = timeline->GetEvents();

    // Both maps are in Guid order, so one walk finds what went and what came. Gone: known but
    // no longer held, or held under the same Guid as another object.
    std::vector<std::pair<Guid, ZLEvent*>> gone;
    std::vector<std::pair<Guid, ZLEvent*>> added;
    auto known = knownEvents.begin();
    auto held = current.begin();
    while (known != knownEvents.end() || held != current.end()) {
        if (held == current.end() || (known != knownEvents.end() && known->first < held->first)) {
            gone.emplace_back(*known++);
        } else if (known == knownEvents.end() || held->first < known->first) {
            added.emplace_back(*held++);
        } else {
            if (known->second != held->second) {
                gone.emplace_back(*known);
                added.emplace_back(*held);
            }
            ++known;
            ++held;
        }
    }

    for (const auto& [id, event] : gone) {
        const ZLEvent* parent = nullptr;
        if (event) {
            event->RemoveObserver(this);
            eventIdsByObject.erase(event);
            parent = event->GetParent();
        } else {
            // Died before this update: its last known parent is the one that listed it.
            for (const auto& [parentId, children] : knownChildren) {
                if (children.count(id) != 0) {
                    parent = timeline->GetEvent(parentId);
                    break;
                }
            }
        }
        if (parent) {
            ZLEventUpdates& parentRecord = GetEventRecord(parent);
            parentRecord.childDeletes.insert(id);
            parentRecord.childUpdates.erase(id);
            // A parent that still lists a dead child never sends its own Children notice.
            parentRecord.childrenChanged = parentRecord.childrenChanged || !event;
        } else {
            pending.eventDeletes.insert(id);
        }
        // A change made before it went must not bring it back on the page.
        pending.eventUpdates.erase(id);
        pending.TakeDisplayIdUpdate(id, nullptr);
        knownChildren.erase(id);
        knownEvents.erase(id);
    }

    // The first build (a document opening) adds every event: room for all at once, and the
    // known events, in Guid order as added is, each appended at the end.
    const bool firstBuild = knownEvents.empty();
    if (firstBuild) {
        eventIdsByObject.reserve(eventIdsByObject.size() + added.size());
    }
    for (const auto& [id, event] : added) {
        if (firstBuild) {
            ObserveEvent(event);
            FillEventRecord(event);
            knownEvents.insert_or_assign(knownEvents.end(), id, event);
        } else {
            AddKnownEvent(id, event);
        }
    }
    NoteFilledBySetUpdate(added);

    std::vector<Guid> remaining;
    remaining.reserve(selection.size());
    for (const Guid& id : selection) {
        if (current.count(id) != 0) {
            remaining.push_back(id);
        }
    }
    if (remaining.size() < selection.size()) {
        SetSelectedEventIds(remaining);
    }
    displayIdsNeedRenumbering = true;
}

void ZLViewManager::AddKnownEvent(const Guid& id, ZLEvent* event)
{
    ObserveEvent(event);
    FillEventRecord(event);
    knownEvents[id] = event;
}

void ZLViewManager::NoteFilledBySetUpdate(const std::vector<std::pair<Guid, ZLEvent*>>& filled)
{
    if (!collectFilledEvents) {
        return;
    }
    filledBySetUpdate.reserve(filledBySetUpdate.size() + filled.size());
    for (const auto& [id, event] : filled) {
        filledBySetUpdate.push_back(event);
    }
    std::sort(filledBySetUpdate.begin(), filledBySetUpdate.end(), std::less<>());
}

bool ZLViewManager::AddJoinedEvents()
{
    // The timeline reports each event it adds or removes once: as many reports as named
    // events, with the named ones all new and held, leave no other change unseen.
    if (!timeline || joinedEvents.empty() || joinedEvents.size() != deferredEventSetUpdates ||
        knownEvents.size() + joinedEvents.size() != timeline->GetEvents().size()) {
        return false;
    }
    // In Guid order, as UpdateEventSet adds what it finds.
    std::sort(joinedEvents.begin(), joinedEvents.end());
    for (std::size_t i = 0; i < joinedEvents.size(); ++i) {
        const auto& [id, event] = joinedEvents[i];
        if ((i > 0 && joinedEvents[i - 1].first == id) || timeline->GetEvent(id) != event ||
            knownEvents.count(id) != 0) {
            return false;
        }
    }
    for (const auto& [id, event] : joinedEvents) {
        AddKnownEvent(id, event);
    }
    NoteFilledBySetUpdate(joinedEvents);
    // Nothing went, so the selection keeps every event it had.
    displayIdsNeedRenumbering = true;
    return true;
}

void ZLViewManager::UpdateEntitySet()
{
    if (batchDepth > 0) {
        entitySetUpdateDeferred = true;
        return;
    }
    if (!timeline) {
        return;
    }
    const std::map<Guid, ZLEntity*>& current = timeline->GetEntities();
    bool resetLanes = false;

    for (const auto& [id, entity] : knownEntities) {
        auto held = current.find(id);
        if (held != current.end() && held->second == entity) {
            continue;
        }
        if (entity) {
            entity->RemoveObserver(this);
            entityIdsByObject.erase(entity);
        }
        pending.entityDeletes.insert(id);
        pending.entityUpdates.erase(id);
        knownEntityRelationships.erase(id);
        if (laneEntities.erase(id) != 0 && singleEntityLane) {
            resetLanes = true;
        }
    }

    for (const auto& [id, entity] : current) {
        auto known = knownEntities.find(id);
        if (known != knownEntities.end() && known->second == entity) {
            continue;
        }
        ObserveEntity(entity);
        FillNewEntityRecord(entity);
        if (!singleEntityLane && entity->GetEntityType() == laneEntityType) {
            pending.lanes[id] = IsLaneCollapsed(id);
            laneEntities.insert(id);
        }
    }
    knownEntities = current;

    if (resetLanes) {
        // Forced, so that a single lane shown without an entity type is reset as well.
        SetLaneEntityType(nullptr, true);
    } else if (!singleEntityLane) {
        SetLaneEntityType(laneEntityType, true);
    }
}

void ZLViewManager::FillNewEntityRecord(ZLEntity* entity)
{
    ZLEntityUpdates& record = GetEntityRecord(entity);
    record.name = entity->GetName();
    record.color = entity->GetColor();
    record.icon = EntityTypeIcon(entity);
    record.typeName = EntityTypeName(entity);
    record.sortOrder = entity->GetSortOrder();
    record.visibleAsColumn = IsEntityColumn(entity->GetId());
    FillEntityStart(record, entity);
    FillEntityStop(record, entity);
    // Once for both ends of its life, and not for the events the running set update has just
    // filled, which show the entity as it is.
    RefreshRelatedEvents(entity);
    std::unordered_set<Guid>& related = knownEntityRelationships[entity->GetId()];
    related.clear();
    for (const auto& [eventId, relationship] : entity->GetRelationships()) {
        record.relationshipUpdates[eventId] = RoleName(relationship);
        related.insert(eventId);
    }
    record.MarkAll();
}

// ---- Entities ----

ZLEntityUpdates& ZLViewManager::GetEntityRecord(const ZLEntity* entity)
{
    ZLEntityUpdates& record = pending.entityUpdates[entity->GetId()];
    record.id = entity->GetId().ToString();
    return record;
}

void ZLViewManager::ObservableChanged(ZLEntity* entity, ZLEntityKeys key)
{
    switch (key) {
    case ZLEntityKeys::Name: {
        ZLEntityUpdates& record = GetEntityRecord(entity);
        record.name = entity->GetName();
        record.nameChanged = true;
        RefreshRelatedEvents(entity);
        break;
    }
    case ZLEntityKeys::Icon: {
        ZLEntityUpdates& record = GetEntityRecord(entity);
        record.icon = EntityTypeIcon(entity);
        record.iconChanged = true;
        break;
    }
    case ZLEntityKeys::Color: {
        ZLEntityUpdates& record = GetEntityRecord(entity);
        record.color = entity->GetColor();
        record.colorChanged = true;
        RefreshRelatedEvents(entity);
        break;
    }
    case ZLEntityKeys::EntityType:
        UpdateEntityType(entity);
        break;
    case ZLEntityKeys::SortOrder: {
        ZLEntityUpdates& record = GetEntityRecord(entity);
        record.sortOrder = entity->GetSortOrder();
        record.sortOrderChanged = true;
        RefreshRelatedEvents(entity);
        break;
    }
    case ZLEntityKeys::CreateRangePosition:
    case ZLEntityKeys::CreateEvent:
        UpdateEntityStart(entity);
        break;
    case ZLEntityKeys::DestroyRangePosition:
    case ZLEntityKeys::DestroyEvent:
        UpdateEntityStop(entity);
        break;
    case ZLEntityKeys::Relationships:
        if (batchDepth > 0) {
            entitiesWithChangedRelationships.insert(entity);
        } else {
            UpdateEntityRelationships(entity);
        }
        break;
    default:
        break;
    }
    entityListChanged = true;
    updatePending = true;
}

void ZLViewManager::RefreshRelatedEvents(const ZLEntity* entity)
{
    for (const auto& [eventId, relationship] : entity->GetRelationships()) {
        const ZLEvent* event = relationship->GetEvent();
        if (event && !std::binary_search(filledBySetUpdate.begin(), filledBySetUpdate.end(), event, std::less<>())) {
            UpdateEventRelationships(event);
        }
    }
}

void ZLViewManager::UpdateEntityType(const ZLEntity* entity)
{
    ZLEntityUpdates& record = GetEntityRecord(entity);
    record.typeName = EntityTypeName(entity);
    record.typeChanged = true;
}

void ZLViewManager::FillEntityStart(ZLEntityUpdates& record, const ZLEntity* entity)
{
    FillLifespanEnd(entity->GetCreatePosition(), record.hasStart, record.startTimestamp);
    record.startTimestampChanged = true;
    record.hasStartChanged = true;
}

void ZLViewManager::FillEntityStop(ZLEntityUpdates& record, const ZLEntity* entity)
{
    FillLifespanEnd(entity->GetDestroyPosition(), record.hasStop, record.stopTimestamp);
    record.stopTimestampChanged = true;
    record.hasStopChanged = true;
}

void ZLViewManager::UpdateEntityStart(const ZLEntity* entity)
{
    FillEntityStart(GetEntityRecord(entity), entity);
    RefreshRelatedEvents(entity);
}

void ZLViewManager::UpdateEntityStop(const ZLEntity* entity)
{
    FillEntityStop(GetEntityRecord(entity), entity);
    RefreshRelatedEvents(entity);
}

void ZLViewManager::UpdateEntityRelationships(const ZLEntity* entity)
{
    ZLEntityUpdates& record = GetEntityRecord(entity);
    std::unordered_set<Guid>& known = knownEntityRelationships[entity->GetId()];
    std::unordered_set<Guid> left = known;
    known.clear();
    for (const auto& [eventId, relationship] : entity->GetRelationships()) {
        record.relationshipUpdates[eventId] = RoleName(relationship);
        left.erase(eventId);
        known.insert(eventId);
    }
    record.relationshipDeletes.insert(left.begin(), left.end());
    record.relationshipsChanged = true;
}
