// The id maps that older files need while they are read, and the lookups of entities by name
// and type.

#include "Model/ZLTimeline.h"

#include <algorithm>

#include "Model/Template/ZLEntityType.h"
#include "Model/ZLEntity.h"

namespace {

// Returns a default-constructed Guid for an id that is not in the map. It uses find rather than
// the index operator, which would insert an entry for an unknown id and does not compile on a
// const map.
FMLibrary::Guid GuidUnder(const std::map<int, FMLibrary::Guid>& ids, int id)
{
    auto found = ids.find(id);
    return found == ids.end() ? FMLibrary::Guid() : found->second;
}

}  // namespace

FMLibrary::Guid ZLTimeline::GetEventGuidForVersion1Id(int id) const
{
    return GuidUnder(version1EventIds, id);
}

FMLibrary::Guid ZLTimeline::GetEventGuidForLegacyId(int id) const
{
    return GuidUnder(legacyEventIds, id);
}

FMLibrary::Guid ZLTimeline::GetTemplateGuidForLegacyId(int id) const
{
    return GuidUnder(legacyTemplateIds, id);
}

// A second call with the same id replaces the Guid filed earlier.
void ZLTimeline::SetEventGuidForLegacyId(int id, const FMLibrary::Guid& guid)
{
    legacyEventIds[id] = guid;
}

void ZLTimeline::SetTemplateGuidForLegacyId(int id, const FMLibrary::Guid& guid)
{
    legacyTemplateIds[id] = guid;
}

ZLEntity* ZLTimeline::FindEntityByName(const std::string& name) const
{
    // A filled index answers alone: a name missing from it gives null without a scan, so it has to
    // hold all entities that should be found. An empty index means that the entities themselves
    // are searched.
    if (!entitiesByNameWhileReading.empty()) {
        // Equal names keep the order they were filed in: the first is the first by Guid.
        auto found = entitiesByNameWhileReading.lower_bound(name);
        // lower_bound also stops at a greater key: looking for "Bo" among "Ann" and "Bob" lands on
        // "Bob", so the key has to be compared as well.
        return found != entitiesByNameWhileReading.end() && found->first == name ? found->second : nullptr;
    }
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetName() == name)
            return entity;
    }
    return nullptr;
}

// Types are compared by pointer, so a null type finds an entity that has none. This overload does
// not use the name index.
ZLEntity* ZLTimeline::FindEntityByName(const std::string& name, const ZLEntityType* entityType) const
{
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetEntityType() == entityType && entity->GetName() == name)
            return entity;
    }
    return nullptr;
}

// The role is a preference, not a condition. If no entity of that name plays the role, the first
// one with the name is returned, and null only when the name is unknown. Both branches follow this
// rule.
ZLEntity* ZLTimeline::FindEntityByNameForRole(const std::string& name, const std::string& roleName) const
{
    const auto playsRole = [&roleName](const ZLEntity* entity) {
        const ZLEntityType* type = entity->GetEntityType();
        return type != nullptr && type->FindRoleByName(roleName) != nullptr;
    };
    if (!entitiesByNameWhileReading.empty()) {
        const auto [from, to] = entitiesByNameWhileReading.equal_range(name);
        for (auto at = from; at != to; ++at) {
            if (playsRole(at->second))
                return at->second;
        }
        return from != to ? from->second : nullptr;
    }
    ZLEntity* first = nullptr;
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetName() != name)
            continue;
        if (playsRole(entity))
            return entity;
        // Remembers just the first namesake while the search for one with the role goes on.
        first = first ? first : entity;
    }
    return first;
}

std::map<FMLibrary::Guid, ZLEntity*> ZLTimeline::GetEntitiesOfType(
    const ZLEntityType* entityType) const
{
    std::map<FMLibrary::Guid, ZLEntity*> found;
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetEntityType() == entityType)
            found.emplace(id, entity);
    }
    return found;
}

// An entity enters the result once even if its type is listed twice, and an empty list of types
// gives an empty map. The pointers stay owned elsewhere.
std::map<FMLibrary::Guid, ZLEntity*> ZLTimeline::GetEntitiesOfTypes(
    const std::vector<ZLEntityType*>& entityTypes) const
{
    std::map<FMLibrary::Guid, ZLEntity*> found;
    for (const auto& [id, entity] : GetEntities()) {
        if (std::find(entityTypes.begin(), entityTypes.end(), entity->GetEntityType()) != entityTypes.end())
            found.emplace(id, entity);
    }
    return found;
}
