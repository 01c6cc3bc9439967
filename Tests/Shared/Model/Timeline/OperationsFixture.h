#pragma once

#include "Shared/Model/EventFixture.h"

namespace ZellTest {

// The event timeline with colours, two entity types with roles, and entities. Person's roles
// are Actor (lowest Guid, several per event) and Lead (one per event); Place's one role,
// Location, holds one entity per event. Sort orders run against Guid order, so a test sees
// which of the two an operation follows.
struct OperationsTimeline : EventTimeline {
    static inline const FMLibrary::Guid kRedId{"50000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kBlueId{"50000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kPersonId{"40000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kPlaceId{"40000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kActorId{"30000000-0000-4000-8000-000000000001"};
    static inline const FMLibrary::Guid kLeadId{"30000000-0000-4000-8000-000000000002"};
    static inline const FMLibrary::Guid kLocationId{"30000000-0000-4000-8000-000000000003"};

    ZLEntityType* person = nullptr;
    ZLEntityType* place = nullptr;
    ZLRole* actor = nullptr;
    ZLRole* lead = nullptr;
    ZLRole* location = nullptr;
    ZLNamedColor* red = nullptr;
    ZLNamedColor* blue = nullptr;

    explicit OperationsTimeline(std::vector<std::unique_ptr<ZLProperty>> properties = {})
        : EventTimeline(std::move(properties))
    {
        ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
        metaTemplate->SetRecordUndo(false);
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(2, kRedId, "Red", "red"));
        metaTemplate->AddColor(ZLNamedColor_Auto::Create(1, kBlueId, "Blue", "blue"));
        red = metaTemplate->GetColor(kRedId);
        blue = metaTemplate->GetColor(kBlueId);
        person = AddType(kPersonId, "Person");
        actor = AddRole(person, kActorId, "Actor", true, 2);
        lead = AddRole(person, kLeadId, "Lead", false, 1);
        place = AddType(kPlaceId, "Place");
        location = AddRole(place, kLocationId, "Location", false, 1);
        metaTemplate->SetRecordUndo(true);
    }

    ZLEntityType* AddType(const FMLibrary::Guid& id, const std::string& name)
    {
        timeline->GetMetaTemplate()->AddType(ZLEntityType_Auto::Create(false, 1, id, name, "", "", {}));
        return timeline->GetMetaTemplate()->GetType(id);
    }

    static ZLRole* AddRole(ZLEntityType* type, const FMLibrary::Guid& id, const std::string& name, bool several,
                           int sortOrder)
    {
        type->SetRecordUndo(false);
        type->AddRole(ZLRole_Auto::Create(type, false, false, several, true, true, sortOrder, id, name, ""));
        type->SetRecordUndo(true);
        return type->GetRole(id);
    }

    ZLEntity* AddEntity(const std::string& name, ZLEntityType* type)
    {
        auto created = ZLEntity_Auto::Create(type, 0, FMLibrary::Guid::NewGuid(), name, "", "", "", nullptr, nullptr,
                                             nullptr, nullptr, {});
        ZLEntity* entity = created.get();
        timeline->AddEntity(std::move(created));
        return entity;
    }

    // The event's relationship with the entity, checked to be filed on the entity's side too.
    static ZLRelationship* Related(const ZLEvent* event, const ZLEntity* entity)
    {
        ZLRelationship* relationship = event->GetRelationship(entity->GetId());
        EXPECT_EQ(entity->GetRelationship(event->GetId()), relationship);
        return relationship;
    }

    static std::string List(std::initializer_list<const ZLEvent*> events)
    {
        std::string text;
        for (const ZLEvent* event : events)
            text += event->GetId().ToString() + ",";
        return text;
    }
};

}
