/*
 * Extends the event timeline with a small template of entity types, roles and colours, and with
 * helpers that add entities and tie them to events. The helpers build an object, hand it over to
 * the timeline or its template, and return a plain pointer looked up by id. Those pointers own
 * nothing and are good while the timeline keeps the object.
 */
#pragma once

#include <memory>
#include <string>

#include "Shared/Model/EventFixture.h"

namespace ZellTest {

// The event timeline with entity types "Person" (roles "Lead" and "Guest") and "Place" (role
// "Setting"), and the named colours "Sky", "Sea" and "Sun" in that Guid order. "Sea" has the
// lowest sort order, so it is the template's default colour.
struct EntityTimeline : EventTimeline {
    // Fixed ids make lookups and orderings by Guid repeatable; within a group the last digit sets
    // the order.
    static inline const FMLibrary::Guid kPersonId{"a0000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kPlaceId{"a0000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kLeadId{"b0000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kGuestId{"b0000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kSettingId{"b0000000-0000-4000-8000-000000000003"};
    static inline const FMLibrary::Guid kSkyId{"c0000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kSeaId{"c0000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kSunId{"c0000000-0000-4000-8000-000000000003"};

    ZLEntityType* person = nullptr;
    ZLEntityType* place = nullptr;
    ZLRole* lead = nullptr;
    ZLRole* guest = nullptr;
    ZLRole* setting = nullptr;

    explicit EntityTimeline(std::vector<std::unique_ptr<ZLProperty>> properties = {})
        : EventTimeline(std::move(properties))
    {
        // The base constructor has already run, so the timeline exists here. Types must be added
        // before their roles can be fetched below.
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        person = AddType(kPersonId, "Person", "person", {{kLeadId, "Lead"}, {kGuestId, "Guest"}});
        place = AddType(kPlaceId, "Place", "map", {{kSettingId, "Setting"}});
        lead = person->GetRole(kLeadId);
        guest = person->GetRole(kGuestId);
        setting = place->GetRole(kSettingId);
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(2, kSkyId, "Sky", "lightBlue"));
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(1, kSeaId, "Sea", "darkBlue"));
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(3, kSunId, "Sun", "yellow"));
    }

    ZLEntityType* AddType(const FMLibrary::Guid& id, const std::string& name, const std::string& icon,
                          const std::vector<std::pair<FMLibrary::Guid, std::string>>& roles)
    {
        // The roles take the type's address before it is moved into the template. Moving the
        // unique_ptr leaves the object where it is, so their pointers stay valid.
        auto type = ZLEntityType_Auto::Create(true, 0, id, name, icon, "iconRed", {});
        for (const auto& [roleId, roleName] : roles)
            type->AddRole(ZLRole_Auto::Create(type.get(), false, false, true, true, true, 0, roleId, roleName, ""));
        timeline->GetMetaTemplate()->AddType(std::move(type));
        return timeline->GetMetaTemplate()->GetType(id);
    }

    // The default id is made anew for each call, so entities added without one do not collide.
    ZLEntity* AddEntity(const std::string& name, ZLEntityType* type, int sortOrder = 0,
                        const FMLibrary::Guid& id = FMLibrary::Guid::NewGuid())
    {
        // The entity takes over its type's icon; a null type is allowed and gives an empty icon.
        timeline->AddEntity(ZLEntity_Auto::Create(type, sortOrder, id, name, "", type ? type->GetIcon() : "", "",
                                                  nullptr, nullptr, nullptr, nullptr, {}));
        return timeline->GetEntity(id);
    }

    // The entity takes part in the event in the role, with the whole share.
    ZLRelationship* Relate(ZLEvent* event, ZLEntity* entity, ZLRole* role, float percentAllocated = 1.0f)
    {
        // Once attached, the relationship is found on the event under the entity's id, so both
        // event and entity must be non-null.
        ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(event, entity, role, percentAllocated));
        return event->GetRelationship(entity->GetId());
    }
};

}
