#include "Model/Filter/ZLRelationshipPredicate.h"

#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLRelationship.h"
#include "Model/Filter/ZLPredicateLookups.h"

using FMLibrary::Guid;
using namespace ZLPredicateLookups;

ZLRelationshipPredicate::ZLRelationshipPredicate(const Guid& entityId, const Guid& roleId, const Guid& entityTypeId)
    : roleId(roleId), entityTypeId(entityTypeId), entityId(entityId)
{
}

std::string ZLRelationshipPredicate::GetFieldName(const ZLTimeline* timeline) const
{
    if (const ZLRole* role = FindRole(timeline, roleId))
        return role->GetName();
    if (const ZLEntityType* entityType = FindEntityType(timeline, entityTypeId))
        return entityType->GetName();
    return "Entity";
}

std::string ZLRelationshipPredicate::GetValueText(const ZLTimeline* timeline) const
{
    const ZLEntity* entity = FindEntity(timeline, entityId);
    return entity ? entity->GetName() : std::string("None");
}

bool ZLRelationshipPredicate::Matches(const ZLEvent& event, const ZLTimeline* timeline) const
{
    const auto& relationships = event.GetRelationships();
    if (entityId.IsNull()) {
        // The absence of a relationship: at all, with an entity of the type, or in the role.
        // A type or role the template lost can have no relationship left, so every event
        // lacks one.
        if (roleId.IsNull() && entityTypeId.IsNull())
            return relationships.empty();
        if (roleId.IsNull()) {
            const ZLEntityType* entityType = FindEntityType(timeline, entityTypeId);
            for (const auto& [id, relationship] : relationships) {
                const ZLEntity* entity = relationship->GetEntity();
                if (entityType && entity && entity->GetEntityType() == entityType)
                    return false;
            }
            return true;
        }
        const ZLRole* role = FindRole(timeline, roleId);
        for (const auto& [id, relationship] : relationships) {
            if (role && relationship->GetRole() == role)
                return false;
        }
        return true;
    }

    const ZLEntity* entity = FindEntity(timeline, entityId);
    if (!entity)
        return false;
    const ZLRelationship* relationship = event.GetRelationship(entityId);
    if (!relationship || relationship->GetEntity() != entity)
        return false;
    if (roleId.IsNull())
        return true;
    // The role counts among the roles of the entity's own type only; a role of another type
    // leaves a relationship without a role as the only one that matches.
    const ZLEntityType* entityType = entity->GetEntityType();
    const ZLRole* role = entityType ? entityType->GetRole(roleId) : nullptr;
    return relationship->GetRole() == role;
}
