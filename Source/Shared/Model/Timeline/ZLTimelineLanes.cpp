// Relationships between events and entities, and the lanes of the timeline view, where each
// lane is an entity and an event lies in it through its type's first role. Relationships are
// attached and detached on both sides at once, each side through its undoable step; the event
// owns a relationship, so its side goes last on detaching and its undo item keeps the
// relationship alive for the entity's.

#include "Model/ZLTimeline.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Timeline/ZLTimelineOperations.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLRelationship.h"

using FMLibrary::Guid;

namespace {

ZLRole* RoleWithId(const ZLTimeline& timeline, const Guid& roleId)
{
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    return metaTemplate ? metaTemplate->FindRoleById(roleId) : nullptr;
}

// The lane role of an entity: its type's first role in Guid order.
ZLRole* LaneRole(const ZLEntity* entity)
{
    const ZLEntityType* type = entity ? entity->GetEntityType() : nullptr;
    if (!type || type->GetRoles().empty())
        return nullptr;
    return type->GetRoles().begin()->second;
}

void DetachRelationshipsInRole(ZLEvent* event, const ZLRole* role)
{
    for (ZLRelationship* relationship : event->GetRelationshipsForRole(role))
        ZLTimeline::DetachRelationship(relationship);
}

void Relate(ZLEvent* event, ZLEntity* entity, ZLRole* role)
{
    ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(event, entity, role, 1.0f));
}

// A percentage from the page is stored only when it is a finite number, held within the
// stored float's range.
bool PagePercentage(double percentage, float& out)
{
    if (!std::isfinite(percentage))
        return false;
    constexpr double kLimit = std::numeric_limits<float>::max();
    out = static_cast<float>(std::clamp(percentage, -kLimit, kLimit));
    return true;
}

}  // namespace

void ZLTimeline::DetachRelationship(ZLRelationship* relationship)
{
    ZLEvent* event = relationship ? relationship->GetEvent() : nullptr;
    ZLEntity* entity = relationship ? relationship->GetEntity() : nullptr;
    if (!event || !entity)
        return;
    // The generated removals take whatever is filed under the key; each side gives up only this
    // very relationship. The event's side may destroy it, so it goes last.
    if (entity->GetRelationship(event->GetId()) == relationship)
        entity->RemoveRelationship(relationship);
    if (event->GetRelationship(entity->GetId()) == relationship)
        event->RemoveRelationship(relationship);
}

void ZLTimeline::AddRelationship(const Guid& eventId, const Guid& entityId, const Guid& roleId, double percentage)
{
    ZLRole* role = RoleWithId(*this, roleId);
    ZLEvent* event = GetEvent(eventId);
    if (!role || !event)
        return;
    if (entityId.IsNull()) {
        // No entity clears a role that holds one entity per event.
        if (!role->AllowsMultipleForEvent())
            DetachRelationshipsInRole(event, role);
        return;
    }
    ZLEntity* entity = GetEntity(entityId);
    if (!entity)
        return;
    if (ZLRelationship* existing = event->GetRelationship(entityId)) {
        if (existing->GetRole() == role) {
            float stored = 0.0f;
            if (PagePercentage(percentage, stored))
                existing->SetPercentAllocated(stored);
            return;
        }
        DetachRelationship(existing);
    }
    if (!role->AllowsMultipleForEvent())
        DetachRelationshipsInRole(event, role);
    Relate(event, entity, role);
}

void ZLTimeline::RemoveRelationship(const Guid& eventId, const Guid& entityId)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event || !GetEntity(entityId))
        return;
    if (ZLRelationship* relationship = event->GetRelationship(entityId))
        DetachRelationship(relationship);
}

void ZLTimeline::AddEventsToLane(const std::string& eventIds, const Guid& laneEntityId)
{
    ZLEntity* lane = GetEntity(laneEntityId);
    ZLRole* role = LaneRole(lane);
    if (!role)
        return;
    for (ZLEvent* event : ZLTimelineOperations::ListedEvents(*this, eventIds)) {
        if (ZLRelationship* existing = event->GetRelationship(laneEntityId))
            DetachRelationship(existing);
        Relate(event, lane, role);
    }
}

void ZLTimeline::CopyEventsToLane(const std::string& eventIds, const Guid& laneEntityId)
{
    ZLEntity* lane = GetEntity(laneEntityId);
    ZLRole* role = LaneRole(lane);
    if (!role)
        return;
    for (ZLEvent* event : ZLTimelineOperations::ListedEvents(*this, eventIds)) {
        if (event->GetRelationship(laneEntityId))
            continue;
        if (!role->AllowsMultipleForEvent())
            DetachRelationshipsInRole(event, role);
        Relate(event, lane, role);
    }
}

void ZLTimeline::RemoveEventsFromLanesOfType(const std::string& eventIds, const Guid& entityTypeId)
{
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    const ZLEntityType* type = metaTemplate ? metaTemplate->GetType(entityTypeId) : nullptr;
    if (!type)
        return;
    for (ZLEvent* event : ZLTimelineOperations::ListedEvents(*this, eventIds)) {
        for (const auto& [id, role] : type->GetRoles())
            DetachRelationshipsInRole(event, role);
    }
}

void ZLTimeline::RemoveRelationshipsForRole(const std::string& eventIds, const Guid& roleId)
{
    const ZLRole* role = RoleWithId(*this, roleId);
    if (!role)
        return;
    for (ZLEvent* event : ZLTimelineOperations::ListedEvents(*this, eventIds))
        DetachRelationshipsInRole(event, role);
}

void ZLTimeline::RemoveAllRelationshipsOfEntity(const Guid& entityId)
{
    ZLEntity* entity = GetEntity(entityId);
    if (!entity)
        return;
    while (!entity->GetRelationships().empty()) {
        const auto& [eventId, first] = *entity->GetRelationships().begin();
        const Guid key = eventId;
        ZLRelationship* relationship = first;
        DetachRelationship(relationship);
        // One filed under another event than its own cannot be detached: stop rather than spin.
        auto left = entity->GetRelationships().find(key);
        if (left != entity->GetRelationships().end() && left->second == relationship)
            break;
    }
}
