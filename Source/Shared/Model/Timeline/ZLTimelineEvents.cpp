// Creating and deleting events, moving them under other events and setting their simple
// fields. Everything goes through the records' undoable steps; a record that leaves the model
// leaves through its owner's undoable removal, whose undo item keeps it alive for every other
// undo item that still refers to it.

#include "Model/ZLTimeline.h"

#include <json/value.h>

#include <memory>
#include <tuple>

#include "Library/FMData.h"
#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/Timeline/ZLTimelineOperations.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"

using FMLibrary::Guid;

namespace {

constexpr int kNewEventPriority = 500;

// The first named colour in Guid order: what an event gets when its colour name matches none.
ZLNamedColor* FirstColor(const ZLTemplate* metaTemplate)
{
    if (!metaTemplate || metaTemplate->GetColors().empty())
        return nullptr;
    return metaTemplate->GetColors().begin()->second;
}

ZLNamedColor* ColorNamed(const ZLTemplate* metaTemplate, const std::string& name)
{
    return metaTemplate ? metaTemplate->FindColorByName(name) : nullptr;
}

// The role a member of a new event's relationships names: a role, else an entity type's first.
ZLRole* RoleForMember(const ZLTemplate* metaTemplate, const Guid& id)
{
    if (!metaTemplate)
        return nullptr;
    if (ZLRole* role = metaTemplate->FindRoleById(id))
        return role;
    const ZLEntityType* type = metaTemplate->GetType(id);
    if (!type || type->GetRoles().empty())
        return nullptr;
    return type->GetRoles().begin()->second;
}

std::vector<Guid> ChildIds(const ZLEvent* event)
{
    std::vector<Guid> ids;
    for (const auto& [id, child] : event->GetChildren())
        ids.push_back(id);
    return ids;
}

std::vector<Guid> PredecessorIds(const ZLEvent* event, const ZLRangeProperty* rangeProperty)
{
    std::vector<Guid> ids;
    for (const ZLEventDependency* dependency : event->GetPredecessorDependencies(rangeProperty)) {
        if (dependency->GetPredecessor())
            ids.push_back(dependency->GetPredecessor()->GetId());
    }
    return ids;
}

// Takes the event out of its parent's children, when the parent files that very event.
void LeaveParentsChildren(ZLEvent* event)
{
    ZLEvent* parent = event->GetParent();
    if (parent && parent->GetChild(event->GetId()) == event)
        parent->RemoveChild(event);
}

}  // namespace

// ---- Creation ----

ZLEvent* ZLTimeline::CreateEventFromText(const std::string& title, const std::string& colorName,
                                         const Guid& parentId, bool preserveParentRange,
                                         const std::string& startText, const std::string& durationText,
                                         const Json::Value& relationships, ZLRangeProperty* rangeProperty,
                                         bool dropParentPredecessors)
{
    rangeProperty = ZLTimelineOperations::RangePropertyOrFirst(*this, rangeProperty);
    if (!rangeProperty)
        return nullptr;
    std::unique_ptr<ZLRangePosition> start = rangeProperty->ParsePosition(startText);
    if (!start)
        return nullptr;
    // A duration that was typed but cannot be read makes no event rather than a point in
    // time; a blank duration is a point.
    bool recognised = false;
    std::unique_ptr<ZLRangeSpan> span = rangeProperty->ParseSpanChecked(durationText, recognised);
    const bool blank = durationText.find_first_not_of(" \t\r\n") == std::string::npos;
    if (!span || (!recognised && !blank))
        return nullptr;
    return CreateEvent(title, colorName, parentId, preserveParentRange, std::move(start), std::move(span),
                       relationships, rangeProperty, dropParentPredecessors);
}

ZLEvent* ZLTimeline::CreateEvent(const std::string& title, const std::string& colorName, const Guid& parentId,
                                 bool preserveParentRange, std::unique_ptr<ZLRangePosition> start,
                                 std::unique_ptr<ZLRangeSpan> span, const Json::Value& relationships,
                                 ZLRangeProperty* rangeProperty, bool dropParentPredecessors)
{
    rangeProperty = ZLTimelineOperations::RangePropertyOrFirst(*this, rangeProperty);
    std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
    if (rangeProperty && start) {
        if (!span)
            span = rangeProperty->CreateSpanFromSeconds(0);
        if (auto value = rangeProperty->CreateValue(std::move(start), std::move(span), -1.0))
            rangeValues.push_back(std::move(value));
    }

    // Made before the parent is looked up: it gives the parent its first children.
    if (preserveParentRange)
        PreserveParentRange(parentId, nullptr);

    const ZLTemplate* metaTemplate = GetMetaTemplate();
    ZLNamedColor* color = ColorNamed(metaTemplate, colorName);
    if (!color)
        color = FirstColor(metaTemplate);
    ZLEvent* parent = parentId.IsNull() ? nullptr : GetEvent(parentId);
    auto created = ZLEvent_Auto::Create(color, false, parent, false, kNewEventPriority, Guid::NewGuid(), title, "",
                                        nullptr, {}, {}, std::move(rangeValues), {}, {}, {}, {});
    ZLEvent* event = created.get();
    AddEvent(std::move(created));

    if (parent) {
        if (dropParentPredecessors && rangeProperty) {
            for (const Guid& predecessorId : PredecessorIds(parent, rangeProperty))
                RemovePredecessor(parent->GetId(), rangeProperty->GetId(), predecessorId);
        }
        parent->AddChild(event);
    }

    if (!relationships.isObject())
        return event;
    // Member names come in their sorted order; an entity under two roles keeps the last.
    for (const std::string& name : relationships.getMemberNames()) {
        ZLRole* role = RoleForMember(metaTemplate, Guid(name));
        const Json::Value& entities = relationships[name];
        if (!role || !entities.isArray())
            continue;
        for (const Json::Value& element : entities) {
            ZLEntity* entity = element.isString() ? GetEntity(Guid(element.asString())) : nullptr;
            if (entity)
                AttachRelationship(ZLRelationship_Auto::Create(event, entity, role, 1.0f));
        }
    }
    return event;
}

void ZLTimeline::PreserveParentRange(const Guid& eventId, ZLRangeProperty* rangeProperty)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event || !event->GetChildren().empty())
        return;
    rangeProperty = ZLTimelineOperations::RangePropertyOrFirst(*this, rangeProperty);
    const ZLRangeValue* value = rangeProperty ? event->GetRangeValue(rangeProperty->GetId()) : nullptr;
    if (!value || !value->GetPosition() || !value->GetEndPosition())
        return;

    // Taken before the first child makes the event span it.
    const std::string title = event->GetTitle();
    const std::string colorName = event->GetColor() ? event->GetColor()->GetName() : std::string();
    const std::string startText = rangeProperty->FormatPosition(value->GetPosition());
    const std::string endText = rangeProperty->FormatPosition(value->GetEndPosition());
    const bool hasLength = value->GetPosition()->GetValue() != value->GetEndPosition()->GetValue();
    const Json::Value none(Json::objectValue);

    ZLEvent* startChild = CreateEventFromText("Start of " + title, colorName, eventId, false, startText, "0", none,
                                              rangeProperty, false);
    ZLEvent* endChild = hasLength ? CreateEventFromText("End of " + title, colorName, eventId, false, endText, "0",
                                                        none, rangeProperty, false)
                                  : nullptr;

    const Guid rangePropertyId = rangeProperty->GetId();
    if (startChild) {
        for (const ZLEventDependency* dependency : event->GetPredecessorDependencies(rangePropertyId)) {
            if (!dependency->GetPredecessor())
                continue;
            AddPredecessor(startChild->GetId(), rangePropertyId, dependency->GetPredecessor()->GetId(),
                           rangeProperty->FormatSpan(dependency->GetOffset()), !dependency->GetAddToEnd());
        }
    }
    std::vector<std::pair<Guid, Guid>> related;  // entity, role
    for (const auto& [entityId, relationship] : event->GetRelationships()) {
        if (relationship->GetRole())
            related.emplace_back(entityId, relationship->GetRole()->GetId());
    }
    for (const auto& [entityId, roleId] : related) {
        for (ZLEvent* child : {startChild, endChild}) {
            if (child)
                AddRelationship(child->GetId(), entityId, roleId, 1.0);
        }
    }
}

// ---- Deletion ----

void ZLTimeline::DeleteEvent(const Guid& eventId)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    for (const Guid& childId : ChildIds(event))
        DeleteEvent(childId);
    LeaveParentsChildren(event);

    std::vector<Guid> entityIds;
    for (const auto& [entityId, relationship] : event->GetRelationships())
        entityIds.push_back(entityId);
    for (const Guid& entityId : entityIds)
        RemoveRelationship(eventId, entityId);

    // Named by Ids first: a removal may end a dependency that the list still holds.
    std::vector<std::tuple<Guid, Guid, Guid>> dependencies;  // successor, range property, predecessor
    for (const ZLEventDependency* dependency : GetEventDependencies()) {
        const ZLEvent* predecessor = dependency->GetPredecessor();
        const ZLEvent* successor = dependency->GetSuccessor();
        if (!predecessor || !successor || !dependency->GetRangeProperty())
            continue;
        if (predecessor == event || successor == event)
            dependencies.emplace_back(successor->GetId(), dependency->GetRangeProperty()->GetId(),
                                      predecessor->GetId());
    }
    for (const auto& [successorId, rangePropertyId, predecessorId] : dependencies)
        RemovePredecessor(successorId, rangePropertyId, predecessorId);

    for (const auto& [id, entity] : GetEntities()) {
        const ZLEntityEventDependency* start = entity->GetCreateEvent();
        if (start && start->GetEvent() == event)
            entity->SetCreateEvent(nullptr);
        const ZLEntityEventDependency* end = entity->GetDestroyEvent();
        if (end && end->GetEvent() == event)
            entity->SetDestroyEvent(nullptr);
    }
    RemoveEvent(event);
}

// ---- Hierarchy ----

void ZLTimeline::SetEventParent(const Guid& eventId, const Guid& parentId, ZLRangeProperty* rangeProperty)
{
    rangeProperty = ZLTimelineOperations::RangePropertyOrFirst(*this, rangeProperty);
    if (eventId == parentId)
        return;
    ZLEvent* parent = GetEvent(parentId);
    if (!parent) {
        RemoveEventFromParent(eventId);
        return;
    }
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    // An event under its own descendant would be its own ancestor.
    if (parent->IsSameOrDescendantOf(eventId))
        return;
    LeaveParentsChildren(event);
    RemoveConflictingDependencies(event, parent, rangeProperty);
    parent->AddChild(event);
    event->SetParent(parent);
}

void ZLTimeline::RemoveEventFromParent(const Guid& eventId)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event || !event->GetParent())
        return;
    LeaveParentsChildren(event);
    event->SetParent(nullptr);
}

void ZLTimeline::RemoveConflictingDependencies(ZLEvent* event, ZLEvent* newParent, ZLRangeProperty* rangeProperty)
{
    if (!event || !newParent || !rangeProperty)
        return;
    for (const Guid& childId : ChildIds(event))
        RemoveConflictingDependencies(GetEvent(childId), newParent, rangeProperty);

    // A parent is placed by its children, so a predecessor of an event under it acts on it.
    // One that already lies under the parent re-spans it like the event itself does, and is
    // kept; of the others, those that the parent could not follow without a loop go.
    const Guid rangePropertyId = rangeProperty->GetId();
    for (const Guid& predecessorId : PredecessorIds(event, rangeProperty)) {
        const ZLEvent* predecessor = GetEvent(predecessorId);
        const bool keep = predecessor && predecessor != newParent && !newParent->IsSameOrDescendantOf(predecessorId) &&
                          (predecessor->IsSameOrDescendantOf(newParent->GetId()) ||
                           CanAddDependency(predecessorId, newParent->GetId(), rangePropertyId));
        if (!keep)
            RemovePredecessor(event->GetId(), rangePropertyId, predecessorId);
    }
}

void ZLTimeline::BeginChildrenBatch()
{
    ZLEvent::BeginChildrenBatch();
}

void ZLTimeline::EndChildrenBatch()
{
    if (!ZLEvent::EndChildrenBatch() || !IsRecordingUndo())
        return;
    // Performed first of the step's undo (or redo): a batch opens, and it closes as the undo's
    // group does, after every change of the step has been undone.
    RegisterUndo(
        [this] {
            ZLEvent::BeginChildrenBatch();
            if (FMLibrary::FMUndoManager* manager = GetUndoManager())
                manager->RunBeforeClosing([this] { EndChildrenBatch(); });
            else
                EndChildrenBatch();
        },
        "Children Batch");
}

void ZLTimeline::MoveEventsToParent(const std::string& eventIds, const Guid& parentId, bool preserveParentRange)
{
    SetEventsParent(ZLTimelineOperations::SplitGuidList(eventIds), parentId, preserveParentRange);
}

void ZLTimeline::SetEventsParent(const std::vector<Guid>& eventIds, const Guid& parentId, bool preserveParentRange)
{
    if (parentId.IsNull()) {
        for (const Guid& id : eventIds)
            RemoveEventFromParent(id);
        return;
    }
    ZLEvent* parent = GetEvent(parentId);
    if (!parent)
        return;
    if (preserveParentRange && parent->GetChildren().empty())
        PreserveParentRange(parentId, nullptr);
    BeginChildrenBatch();
    for (const Guid& id : eventIds) {
        if (parent->IsSameOrDescendantOf(id))
            continue;
        SetEventParent(id, parentId, nullptr);
    }
    EndChildrenBatch();
    // The parent now spans its children: its own predecessors on the main axis go.
    ZLRangeProperty* first = ZLTimelineOperations::RangePropertyOrFirst(*this, nullptr);
    if (!first)
        return;
    for (const Guid& predecessorId : PredecessorIds(parent, first))
        RemovePredecessor(parentId, first->GetId(), predecessorId);
}

// ---- Fields ----

void ZLTimeline::SetEventTitle(const Guid& eventId, const std::string& title)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->SetTitle(title);
}

void ZLTimeline::SetEventColor(const Guid& eventId, const std::string& colorName)
{
    ZLEvent* event = GetEvent(eventId);
    if (!event)
        return;
    // A name that no colour has keeps the event's colour; an event never ends up without one
    // while the template has colours.
    ZLNamedColor* color = ColorNamed(GetMetaTemplate(), colorName);
    if (!color && !event->GetColor())
        color = FirstColor(GetMetaTemplate());
    if (color)
        event->SetColor(color);
}

void ZLTimeline::SetEventPriority(const Guid& eventId, int priority)
{
    if (ZLEvent* event = GetEvent(eventId))
        event->SetPriority(priority);
}

namespace {

ZLProperty* PropertyWithId(const ZLTimeline& timeline, const Guid& propertyId)
{
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    return metaTemplate ? metaTemplate->GetProperty(propertyId) : nullptr;
}

}  // namespace

void ZLTimeline::SetEventValue(const Guid& eventId, const Guid& propertyId, const std::string& text)
{
    ZLEvent* event = GetEvent(eventId);
    ZLProperty* property = PropertyWithId(*this, propertyId);
    if (!event || !property)
        return;
    event->AddValue(ZLValue_Auto::Create(property, FMLibrary::FMData(text)));
}

void ZLTimeline::SetEventValueFromText(const Guid& eventId, const Guid& propertyId, const std::string& text)
{
    ZLEvent* event = GetEvent(eventId);
    ZLProperty* property = PropertyWithId(*this, propertyId);
    if (!event || !property)
        return;
    event->AddValue(ZLValue_Auto::Create(property, property->ValueFromText(FMLibrary::FMData(text), true)));
}
