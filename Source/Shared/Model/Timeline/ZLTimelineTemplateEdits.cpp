/*
 * Deletes and adds parts of a timeline's template and brings the events' values into line when a
 * property changes. Each delete first checks that the template or entity type holds exactly the
 * given object, then clears what refers to it from events, entities and dependencies, and removes
 * the object last. The steps must stay in that order, because the clearing still reads the
 * object's id or compares pointers with it. The remaining methods pass over the events and let
 * each one update itself.
 */
#include "Model/ZLTimeline.h"

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"

using FMLibrary::Guid;

// Every delete here first takes away, through the undoable setters, whatever refers to the
// item, and then removes the item itself (the stored object, with recording on), so an undo
// item that still names the item keeps it alive and one undo brings everything back.

namespace {

// Gives a list of its own rather than the timeline's map, so the loops that edit events do not
// walk the map itself. The pointers are borrowed; the events stay the timeline's.
std::vector<ZLEvent*> EventsOf(const ZLTimeline& timeline)
{
    std::vector<ZLEvent*> events;
    for (const auto& [id, event] : timeline.GetEvents())
        events.push_back(event);
    return events;
}

// Detaches every relationship in the role from every event.
void DetachRelationshipsInRole(const ZLTimeline& timeline, const ZLRole* role)
{
    for (ZLEvent* event : EventsOf(timeline)) {
        for (ZLRelationship* relationship : event->GetRelationshipsForRole(role))
            ZLTimeline::DetachRelationship(relationship);
    }
}

// The template's own object for the item's Guid is the item: a look-alike is not removed.
template <class Item, class Getter>
bool Holds(const ZLTemplate* metaTemplate, const Item* item, Getter getter)
{
    // The null tests come first because the getter is called on the template with the item's id.
    // Comparing pointers, not ids, is what tells the held object from a copy with the same Guid.
    return metaTemplate && item && (metaTemplate->*getter)(item->GetId()) == item;
}

}  // namespace

void ZLTimeline::DeleteEntityType(ZLEntityType* entityType)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!Holds(metaTemplate, entityType, &ZLTemplate::GetType))
        return;
    // The ids are gathered before anything is deleted, as DeleteEntity takes entities out of the
    // timeline while this loop would still be walking them.
    std::vector<Guid> entities;
    for (const auto& [id, entity] : GetEntitiesOfType(entityType))
        entities.push_back(id);
    for (const Guid& id : entities)
        DeleteEntity(id);
    // An event related to an entity of another type in one of these roles would keep a role
    // that is gone.
    for (const auto& [id, role] : entityType->GetRoles())
        DetachRelationshipsInRole(*this, role);
    metaTemplate->RemoveType(entityType);
}

void ZLTimeline::DeleteRole(ZLEntityType* entityType, ZLRole* role)
{
    // The role is checked against the given type by pointer, as Holds does for the template's
    // items; a role of another type leaves everything unchanged.
    if (!entityType || !role || entityType->GetRole(role->GetId()) != role)
        return;
    DetachRelationshipsInRole(*this, role);
    entityType->RemoveRole(role);
}

void ZLTimeline::DeleteNamedColor(ZLNamedColor* color)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!Holds(metaTemplate, color, &ZLTemplate::GetColor))
        return;
    // The first other colour in the template's order takes over. With colours A, B and C, deleting
    // A gives its events B, and deleting B gives them A.
    ZLNamedColor* replacement = nullptr;
    for (const auto& [id, other] : metaTemplate->GetColors()) {
        if (other != color) {
            replacement = other;
            break;
        }
    }
    // The last colour stays: every event needs one.
    if (!replacement)
        return;
    for (ZLEvent* event : EventsOf(*this)) {
        if (event->GetColor() == color)
            event->SetColor(replacement);
    }
    metaTemplate->RemoveColor(color);
}

ZLNamedColor* ZLTimeline::AddNamedColor(const std::string& name, const std::string& color)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate)
        return nullptr;
    // The first argument is the number of colours before the new one is added, so in a palette of
    // five the new colour gets 5.
    auto created = ZLNamedColor_Auto::Create(static_cast<int>(metaTemplate->GetColors().size()), Guid::NewGuid(), name,
                                             color);
    // Taken before the move, which empties the unique pointer. The template owns the colour
    // afterwards and the caller only borrows it.
    ZLNamedColor* added = created.get();
    metaTemplate->AddColor(std::move(created));
    return added;
}

void ZLTimeline::DeleteProperty(ZLProperty* property)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!Holds(metaTemplate, property, &ZLTemplate::GetProperty))
        return;
    // By the property's Guid: a value of another property with the same name stays.
    for (ZLEvent* event : EventsOf(*this)) {
        if (ZLValue* value = event->GetValue(property->GetId()))
            event->RemoveValue(value);
    }
    metaTemplate->RemoveProperty(property);
}

void ZLTimeline::DeleteRangeProperty(ZLRangeProperty* rangeProperty)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!Holds(metaTemplate, rangeProperty, &ZLTemplate::GetRangeProperty))
        return;
    // Collected first, because RemoveEventDependency below changes the dependencies that this loop
    // reads.
    std::vector<ZLEventDependency*> dependencies;
    for (ZLEventDependency* dependency : GetEventDependencies()) {
        if (dependency->GetRangeProperty() == rangeProperty)
            dependencies.push_back(dependency);
    }
    for (ZLEventDependency* dependency : dependencies) {
        // Both events let go of the dependency before the timeline drops it, so neither is left
        // listing one that is gone. Either side may be null.
        if (dependency->GetPredecessor())
            dependency->GetPredecessor()->RemoveSuccessorDependency(dependency);
        if (dependency->GetSuccessor())
            dependency->GetSuccessor()->RemovePredecessorDependency(dependency);
        RemoveEventDependency(dependency);
    }
    // An entity can refer to the range property in four ways, through the tie or the fixed
    // position at its creation and at its destruction; each is cleared only if it uses this one.
    for (const auto& [id, entity] : GetEntities()) {
        if (entity->GetCreateEvent() && entity->GetCreateEvent()->GetRangeProperty() == rangeProperty)
            entity->SetCreateEvent(nullptr);
        if (entity->GetDestroyEvent() && entity->GetDestroyEvent()->GetRangeProperty() == rangeProperty)
            entity->SetDestroyEvent(nullptr);
        if (entity->GetCreateRangePosition() && entity->GetCreateRangePosition()->GetRangeProperty() == rangeProperty)
            entity->SetCreateRangePosition(std::shared_ptr<ZLRangePosition>());
        if (entity->GetDestroyRangePosition() &&
            entity->GetDestroyRangePosition()->GetRangeProperty() == rangeProperty)
            entity->SetDestroyRangePosition(std::shared_ptr<ZLRangePosition>());
    }
    for (ZLEvent* event : EventsOf(*this)) {
        if (ZLRangeValue* value = event->GetRangeValue(rangeProperty->GetId()))
            event->RemoveRangeValue(value);
    }
    metaTemplate->RemoveRangeProperty(rangeProperty);
}

void ZLTimeline::ConvertValuesForPropertyType(ZLProperty* property, int formerKind)
{
    // Each event gets the kind the property had before the change, so the property must already
    // carry its new type when this is called.
    for (ZLEvent* event : EventsOf(*this))
        event->ConvertValueForPropertyType(property, formerKind);
}

void ZLTimeline::RecalculateParentValues(ZLProperty* property)
{
    for (ZLEvent* event : EventsOf(*this)) {
        // Events without children are left alone, since they have nothing to derive a value from.
        if (!event->GetChildren().empty())
            event->RecalculateValue(property);
    }
}

void ZLTimeline::UpdateEventFading(ZLProperty* property)
{
    for (ZLEvent* event : EventsOf(*this))
        event->UpdateFading(property);
}
