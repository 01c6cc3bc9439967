#include "Model/ZLRelationship.h"

#include <json/value.h>

#include <algorithm>
#include <iterator>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMXmlElement;

namespace {

// Fills the read relationship and files it with its entity, which finds its events through it.
template <class Holder>
Holder Finish(Holder relationship, ZLEvent* event, ZLEntity* entity, ZLRole* role, float percentAllocated)
{
    relationship->SetPercentAllocated(percentAllocated);
    relationship->SetEvent(event);
    relationship->SetEntity(entity);
    relationship->SetRole(role);
    // An entity takes part in an event once: the event keeps one relationship per entity, so a
    // second one read for the pair is dropped, unfiled, rather than left filed with the entity.
    if (!entity->AddRelationshipIfNew(relationship.get()))
        return nullptr;
    relationship->SetRecordUndo(true);
    return relationship;
}

// Empty without a type, so that a type-less entity plays no role.
ZLRole* RoleOfEntityType(const ZLEntity* entity, const FMLibrary::Guid& roleId)
{
    const ZLEntityType* type = entity->GetEntityType();
    return type != nullptr ? type->GetRole(roleId) : nullptr;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"entity", "percentAllocated", "role"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

namespace {

// The JSON reader over either owner of the new relationship.
template <class Holder>
Holder ReadJson(Holder relationship, const Json::Value& json, ZLTimeline* timeline, ZLEvent* event,
                ErrorReport& error)
{
    relationship->SetRecordUndo(false);
    // Every member found in one walk of the object; the others are kept for the writer.
    const Json::Value* members[std::size(kWrittenKeys)];
    if (ZLJsonMembers::FindEach(json, kWrittenKeys, members))
        relationship->KeepUnknownMembers(json, kWrittenKeys);
    const auto& [entityMember, percentMember, roleMember] = members;

    // The ids are read in place: a file's worth of relationships copies no text.
    std::string_view entityText;
    if (!ZLJsonMembers::ReadText(entityMember, entityText)) {
        error.code = 3;
        error.message = "relationship is missing entity";
        return nullptr;
    }
    ZLEntity* entity = timeline != nullptr ? timeline->GetEntity(FMLibrary::Guid(entityText)) : nullptr;
    if (entity == nullptr || event == nullptr) {
        error.code = 3;
        error.message = "relationship has invalid entity";
        return nullptr;
    }
    // A role the entity's type does not have drops the relationship quietly: the event
    // still opens, only without this tie.
    std::string_view roleText;
    if (!ZLJsonMembers::ReadText(roleMember, roleText))
        return nullptr;
    ZLRole* role = RoleOfEntityType(entity, FMLibrary::Guid(roleText));
    if (role == nullptr)
        return nullptr;
    double percentAllocated = 1.0;
    ZLJsonMembers::ReadDouble(percentMember, percentAllocated);
    return Finish(std::move(relationship), event, entity, role, static_cast<float>(percentAllocated));
}

}

std::unique_ptr<ZLRelationship> ZLRelationship::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                         ZLEvent* event, int, ErrorReport& error)
{
    return ReadJson(std::make_unique<ZLRelationship>(), json, timeline, event, error);
}

std::shared_ptr<ZLRelationship> ZLRelationship::SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                               ZLEvent* event, int, ErrorReport& error)
{
    return ReadJson(std::make_shared<ZLRelationship>(), json, timeline, event, error);
}

std::unique_ptr<ZLRelationship> ZLRelationship::FromXml(const FMXmlElement& element, ZLTimeline* timeline,
                                                        ZLEvent* event)
{
    const FMXmlElement* entityName = element.GetChild("Entity");
    const FMXmlElement* roleName = element.GetChild("Role");
    // Entities of two types may share a name: the role tells which one the file means.
    ZLEntity* entity = entityName != nullptr && timeline != nullptr
                           ? timeline->FindEntityByNameForRole(entityName->GetValue(),
                                                               roleName != nullptr ? roleName->GetValue() : "")
                           : nullptr;
    if (entity == nullptr || entity->GetEntityType() == nullptr || event == nullptr)
        return nullptr;
    ZLRole* role = roleName != nullptr ? entity->GetEntityType()->FindRoleByName(roleName->GetValue()) : nullptr;
    if (role == nullptr)
        return nullptr;
    const FMXmlElement* percentAllocated = element.GetChild("PercentAllocated");

    auto relationship = std::make_unique<ZLRelationship>();
    relationship->SetRecordUndo(false);
    return Finish(std::move(relationship), event, entity, role,
                  percentAllocated != nullptr ? percentAllocated->GetFloat() : 1.0f);
}

std::unique_ptr<FMXmlElement> ZLRelationship::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Relationship");
    element->AddChild("Entity", GetEntity() != nullptr ? GetEntity()->GetName() : std::string());
    element->AddChild("Role", GetRole() != nullptr ? GetRole()->GetName() : std::string());
    // The share is a float: its shortest text ("0.3") reads back as the same float.
    element->AddChild("PercentAllocated", FMLibrary::NumberText::FromFloat(GetPercentAllocated()));
    return element;
}

Json::Value ZLRelationship::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "entity") = (GetEntity() != nullptr ? GetEntity()->GetId() : FMLibrary::Guid()).ToString();
    Member(json, "role") = (GetRole() != nullptr ? GetRole()->GetId() : FMLibrary::Guid()).ToString();
    // The double of the share's shortest text, which the file writer writes as that text.
    Member(json, "percentAllocated") = FMLibrary::NumberText::FloatAsShortDouble(GetPercentAllocated());
    AddKeptMembers(json);
    return json;
}

namespace {

// The span between two points, earlier first, at the coarser of their precisions, written
// short and followed by the suffix.
std::string AgeText(ZLRangeProperty* rangeProperty, const ZLRangePosition* from, const ZLRangePosition* to,
                    const char* suffix)
{
    const auto span = rangeProperty->SpanBetweenAtCoarserPrecision(from, to);
    return rangeProperty->FormatSpanShort(span.get()) + suffix;
}

// The entity's age at the event's start; empty when the entity has no start, or the event no
// start on the range property, to count from.
std::string EntityAge(ZLEntity* entity, const ZLEvent* event, ZLRangeProperty* rangeProperty)
{
    if (rangeProperty == nullptr || event == nullptr)
        return {};
    const ZLRangeValue* value = event->GetRangeValue(rangeProperty->GetId());
    const ZLRangePosition* point = value != nullptr ? value->GetPosition() : nullptr;
    const ZLRangePosition* birth = entity->GetCreatePosition();
    if (point == nullptr || birth == nullptr)
        return {};
    const ZLRangePosition* death = entity->GetDestroyPosition();
    if (death != nullptr && point->GetValue() > death->GetValue())
        return AgeText(rangeProperty, death, point, " after death");
    if (point->GetValue() < birth->GetValue())
        return AgeText(rangeProperty, point, birth, " before birth");
    return AgeText(rangeProperty, birth, point, " old");
}

}

void ZLRelationship::ToUiJson(Json::Value& object, ZLRangeProperty* rangeProperty)
{
    if (!ZLRangeKinds::CanSetMembersOn(object) || GetEntity() == nullptr)
        return;
    object["entityId"] = GetEntity()->GetId().ToString();
    object["entityName"] = GetEntity()->GetName();
    const std::string age = EntityAge(GetEntity(), GetEvent(), rangeProperty);
    if (!age.empty())
        object["entityAge"] = age;
    object["percentAllocated"] = GetPercentAllocated();
}
