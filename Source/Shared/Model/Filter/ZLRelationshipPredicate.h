#pragma once

#include "Library/Guid.h"
#include "Model/Filter/ZLPredicate.h"

// Is the event tied to an entity (in a role, when one is given), or, with the null entity,
// tied to no entity at all, to none of a type, or to none in a role?
class ZLRelationshipPredicate : public ZLPredicate {
public:
    // The entity comes first, although it is held last.
    ZLRelationshipPredicate(const FMLibrary::Guid& entityId, const FMLibrary::Guid& roleId,
                            const FMLibrary::Guid& entityTypeId);

    const FMLibrary::Guid& GetEntityId() const { return entityId; }
    const FMLibrary::Guid& GetRoleId() const { return roleId; }
    const FMLibrary::Guid& GetEntityTypeId() const { return entityTypeId; }

    // The role's name, else the entity type's, else "Entity"; a role or type the template
    // lost falls to the next of these.
    std::string GetFieldName(const ZLTimeline* timeline) const override;
    // The entity's name; "None" for the null entity and for one the timeline lost.
    std::string GetValueText(const ZLTimeline* timeline) const override;
    bool Matches(const ZLEvent& event, const ZLTimeline* timeline) const override;

private:
    FMLibrary::Guid roleId;
    FMLibrary::Guid entityTypeId;
    FMLibrary::Guid entityId;
};
