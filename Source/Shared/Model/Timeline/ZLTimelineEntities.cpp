#include "Model/ZLTimeline.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLNamedColor.h"

using FMLibrary::Guid;

namespace {

// Puts the moved item at the target's place in an order of SortOrder numbers, shifting the
// items between by one; Item has GetSortOrder and the undoable SetSortOrder.
template <class Item>
void MoveInOrder(const std::vector<Item*>& items, Item* moved, Item* target)
{
    const int from = moved->GetSortOrder();
    const int to = target->GetSortOrder();
    if (to < from) {
        for (Item* item : items) {
            if (item->GetSortOrder() > to && item->GetSortOrder() < from)
                item->SetSortOrder(item->GetSortOrder() + 1);
        }
        moved->SetSortOrder(to);
        target->SetSortOrder(to + 1);
        return;
    }
    std::optional<int> vacated;
    for (Item* item : items) {
        const int order = item->GetSortOrder();
        if (item != moved && order > from && order <= to) {
            item->SetSortOrder(order - 1);
            vacated = std::max(vacated.value_or(order), order);
        }
    }
    if (vacated)
        moved->SetSortOrder(*vacated);
}

template <class Map>
auto ValuesOf(const Map& map)
{
    std::vector<typename Map::mapped_type> values;
    values.reserve(map.size());
    for (const auto& [key, value] : map)
        values.push_back(value);
    return values;
}

// What an entity is sorted by; none sorts after every entity that has one.
struct SortKey {
    ZLEntity* entity;
    std::optional<std::int64_t> measure;
};

std::optional<std::int64_t> ValueOf(const ZLRangePosition* position)
{
    return position ? std::optional<std::int64_t>(position->GetValue()) : std::nullopt;
}

// Measures are taken before sorting: an entity's effective start is worked out anew on every
// request and holds only until the next.
std::vector<SortKey> MeasureEntities(const std::map<Guid, ZLEntity*>& entities, const std::string& key,
                                     const ZLRangeProperty* firstAxis)
{
    std::vector<SortKey> keys;
    for (const auto& [id, entity] : entities) {
        SortKey sortKey{entity, std::nullopt};
        if (key == "age")
            sortKey.measure = ValueOf(entity->GetCreatePosition());
        else if (key == "firstAppearance")
            sortKey.measure = firstAxis ? ValueOf(entity->GetFirstEventPosition(firstAxis)) : std::nullopt;
        else if (key == "frequency")
            sortKey.measure = -static_cast<std::int64_t>(entity->GetRelationships().size());
        keys.push_back(sortKey);
    }
    return keys;
}

bool ComesFirst(const SortKey& a, const SortKey& b, bool byName)
{
    if (byName)
        return a.entity->GetName() < b.entity->GetName();
    if (a.measure.has_value() != b.measure.has_value())
        return a.measure.has_value();
    return a.measure.has_value() && *a.measure < *b.measure;
}

void SortAllEntities(ZLTimeline& timeline, const std::string& key)
{
    if (!timeline.GetMetaTemplate())
        return;
    std::vector<Guid> types;
    for (const auto& [id, entityType] : timeline.GetMetaTemplate()->GetTypes())
        types.push_back(id);
    for (const Guid& id : types)
        timeline.SortEntitiesOfType(id, key);
}

// The position the text names on the template's first range property; none for an empty text
// or one that does not read, which clears the stored position.
std::unique_ptr<ZLRangePosition> ParseEntityPosition(ZLRangeProperty* axis, const std::string& text)
{
    return text.empty() ? nullptr : axis->ParsePosition(text);
}

}  // namespace

ZLEntity* ZLTimeline::CreateEntity(const std::string& name, const Guid& entityTypeId)
{
    // Exact names: "Anna" and "anna" are two entities.
    return FindEntityByName(name) ? nullptr : CreateEntityInType(name, entityTypeId);
}

ZLEntity* ZLTimeline::CreateEntityInType(const std::string& name, const Guid& entityTypeId)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    ZLEntityType* entityType = metaTemplate ? metaTemplate->GetType(entityTypeId) : nullptr;
    if (!entityType || FindEntityByName(name, entityType))
        return nullptr;

    const int sortOrder = ++entityCountByType[entityTypeId];
    ++entityColorCounter;
    std::string color;
    const auto& colors = metaTemplate->GetColors();
    if (!colors.empty()) {
        const auto count = static_cast<std::int64_t>(colors.size());
        const std::int64_t index = ((entityColorCounter % count) + count) % count;
        color = std::next(colors.begin(), index)->second->GetColor();
    }

    auto entity = ZLEntity_Auto::Create(entityType, sortOrder, Guid::NewGuid(), name, "", entityType->GetIcon(), color,
                                        nullptr, nullptr, nullptr, nullptr, {});
    ZLEntity* created = entity.get();
    AddEntity(std::move(entity));
    return created;
}

void ZLTimeline::SetEntityName(const Guid& entityId, const std::string& name)
{
    if (ZLEntity* entity = GetEntity(entityId))
        entity->SetName(name);
}

void ZLTimeline::SetEntityNotes(const Guid& entityId, const std::string& notes)
{
    if (ZLEntity* entity = GetEntity(entityId))
        entity->SetNotes(notes);
}

void ZLTimeline::SetEntityColor(const Guid& entityId, const std::string& color)
{
    if (ZLEntity* entity = GetEntity(entityId))
        entity->SetColor(color);
}

void ZLTimeline::MoveEntity(const Guid& entityId, const Guid& targetId)
{
    ZLEntity* moved = GetEntity(entityId);
    ZLEntity* target = targetId.IsNull() ? nullptr : GetEntity(targetId);
    if (!moved || !target)
        return;
    MoveInOrder(ValuesOf(GetEntitiesOfType(moved->GetEntityType())), moved, target);
}

void ZLTimeline::MoveEntityType(const std::string& name, const std::string& targetName)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    ZLEntityType* moved = metaTemplate ? metaTemplate->FindEntityTypeByName(name) : nullptr;
    ZLEntityType* target = metaTemplate ? metaTemplate->FindEntityTypeByName(targetName) : nullptr;
    if (!moved || !target)
        return;
    MoveInOrder(ValuesOf(metaTemplate->GetTypes()), moved, target);
}

void ZLTimeline::SortEntitiesOfType(const Guid& entityTypeId, const std::string& key)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    ZLEntityType* entityType = metaTemplate ? metaTemplate->GetType(entityTypeId) : nullptr;
    if (!entityType)
        return;
    std::vector<SortKey> keys =
        MeasureEntities(GetEntitiesOfType(entityType), key, metaTemplate->GetFirstRangeProperty());
    const bool byName = key != "age" && key != "firstAppearance" && key != "frequency";
    // Equal entities keep Guid order, so sorting twice changes nothing.
    std::stable_sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) { return ComesFirst(a, b, byName); });
    // Numbered from 0; the count per type stays, so the next new entity follows the old count.
    int order = 0;
    for (const SortKey& sorted : keys)
        sorted.entity->SetSortOrder(order++);
}

void ZLTimeline::SortEntitiesByName()
{
    SortAllEntities(*this, "name");
}

void ZLTimeline::SortEntitiesByAge()
{
    SortAllEntities(*this, "age");
}

void ZLTimeline::SortEntitiesByFirstAppearance()
{
    SortAllEntities(*this, "firstAppearance");
}

void ZLTimeline::SortEntitiesByFrequency()
{
    SortAllEntities(*this, "frequency");
}

void ZLTimeline::RemoveEntityCreateEvent(const Guid& entityId)
{
    if (ZLEntity* entity = GetEntity(entityId))
        entity->SetCreateEvent(nullptr);
}

void ZLTimeline::RemoveEntityDestroyEvent(const Guid& entityId)
{
    if (ZLEntity* entity = GetEntity(entityId))
        entity->SetDestroyEvent(nullptr);
}

void ZLTimeline::SetEntityCreatePosition(const Guid& entityId, const std::string& text)
{
    ZLEntity* entity = GetEntity(entityId);
    ZLRangeProperty* axis = GetMetaTemplate() ? GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    if (!entity || !axis)
        return;
    // The start tie, if any, stays and still decides the effective start.
    entity->SetCreateRangePosition(std::shared_ptr<ZLRangePosition>(ParseEntityPosition(axis, text)));
}

void ZLTimeline::SetEntityDestroyPosition(const Guid& entityId, const std::string& text)
{
    ZLEntity* entity = GetEntity(entityId);
    ZLRangeProperty* axis = GetMetaTemplate() ? GetMetaTemplate()->GetFirstRangeProperty() : nullptr;
    if (!entity || !axis)
        return;
    // Read as a plain position too, not as the end of the period the text names.
    entity->SetDestroyRangePosition(std::shared_ptr<ZLRangePosition>(ParseEntityPosition(axis, text)));
}

void ZLTimeline::DeleteEntity(const Guid& entityId)
{
    ZLEntity* entity = GetEntity(entityId);
    if (!entity)
        return;
    // The relationships point at the entity: they go first. The count per type stays, and
    // the other entities keep their places.
    RemoveAllRelationshipsOfEntity(entityId);
    RemoveEntity(entity);
}
