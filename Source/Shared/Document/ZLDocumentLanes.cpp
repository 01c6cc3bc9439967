// Lanes, the order of entities and entity types, to-do items and onboarding suggestions.

#include "Document/ZLDocument.h"

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

// The onboarding steps that choosing lanes of an entity type by this name completes.
const char* LaneSuggestionsFor(const std::string& entityTypeName)
{
    // The match is exact and minds case: "Person" completes one step, "Character" gives two in a
    // single comma-separated text, and "person" matches none of the three names.
    if (entityTypeName == "Employee") {
        return "pm_view_employee_tasks";
    }
    if (entityTypeName == "Character") {
        return "fiction_group_by_character,screenplay_group_by_character";
    }
    if (entityTypeName == "Person") {
        return "generic_group_by_person";
    }
    return "";
}

// A null lane takes the events out of every lane; any other goes to the timeline's step.
void PutEventsInLane(ZLDocument& document, const std::string& eventIds, const std::string& laneId,
                     void (ZLTimeline::*place)(const std::string&, const Guid&))
{
    // Held until the function returns, so the group that RemoveEventsFromLanes opens for itself
    // lies inside this one.
    auto group = document.OpenEventGroup();
    ZLTimeline* timeline = document.GetTimeline();
    const Guid lane(laneId);
    if (!timeline) {
        return;
    }
    // Removal goes through the document, not the timeline, because only the view manager knows
    // which entity type the lanes show now, and RemoveEventsFromLanes looks that up.
    if (lane.IsNull()) {
        document.RemoveEventsFromLanes(eventIds);
    } else {
        (timeline->*place)(eventIds, lane);
    }
}

// Sorts the entities of every type as one undo step; the entity manager is told at once.
void SortAllEntities(ZLDocument& document, void (ZLTimeline::*sort)())
{
    auto group = document.OpenEventGroup();
    if (ZLTimeline* timeline = document.GetTimeline()) {
        (timeline->*sort)();
        document.ManageEntitiesDataUpdateRequired();
    }
}

// To-do items are kept beside the model: an edit marks the document modified instead of
// registering undo, whether or not it found its item.
template <class Edit>
void EditTodoItems(ZLDocument& document, const Edit& edit)
{
    auto group = document.OpenEventGroup();
    // Without a timeline the edit is not run, and the document is not marked modified either.
    if (ZLTimeline* timeline = document.GetTimeline()) {
        edit(*timeline);
        document.SetViewUpdateRequired();
        document.SetModified();
    }
}

}  // namespace

// The name is looked up in the timeline's template. A name it does not have, or a timeline without
// a template, is not refused: the view manager then receives a null type, and the stored lane
// state becomes an empty text.
void ZLDocument::ChangeLanesToType(const std::string& entityTypeName)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return;
    }
    ZLTemplate* metaTemplate = Timeline->GetMetaTemplate();
    ZLEntityType* entityType = metaTemplate ? metaTemplate->FindEntityTypeByName(entityTypeName) : nullptr;
    ViewManager->SetLaneEntityType(entityType, false);
    // The view manager holds the type itself while the timeline's UI state holds its id as text.
    // Both are written here from the same lookup, so a change to one must be made to the other as
    // well.
    Timeline->SetUIStateValue("GroupByTypeGUID", FMData(entityType ? entityType->GetId().ToString() : std::string()));
    MarkSuggestionsComplete(LaneSuggestionsFor(entityTypeName));
}

// The entity's own type takes precedence over entityTypeId, which is consulted only when the
// entity is not found or has no type. An unknown entity with a known type id therefore still goes
// on, and the view manager gets a null entity together with that type.
void ZLDocument::ChangeLaneToSingleEntity(const std::string& entityId, const std::string& entityTypeId)
{
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager) {
        return;
    }
    const Guid entityGuid(entityId);
    const Guid typeGuid(entityTypeId);
    ZLEntity* entity = Timeline->GetEntity(entityGuid);
    ZLEntityType* entityType = entity ? entity->GetEntityType() : nullptr;
    if (!entityType && Timeline->GetMetaTemplate()) {
        entityType = Timeline->GetMetaTemplate()->GetType(typeGuid);
    }
    // Leaves before anything is changed, so the lanes shown so far and the stored state stay as
    // they were.
    if (!entityType) {
        return;
    }
    ViewManager->SetLaneToSingleEntity(entity, entityType);
    Timeline->SetUIStateValue("SingleLaneEntity", FMData(entityGuid.ToString()));
    MarkSuggestionsComplete(LaneSuggestionsFor(entityType->GetName()));
}

// Having no view manager, no lane type, or a lane type with a null id all give the same empty
// text, so the caller has one case to test and never sees a null id spelled out.
std::string ZLDocument::EntityLaneId() const
{
    const ZLEntityType* laneType = ViewManager ? ViewManager->GetLaneEntityType() : nullptr;
    return laneType && !laneType->GetId().IsNull() ? laneType->GetId().ToString() : std::string();
}

void ZLDocument::MoveEventsToLane(const std::string& eventIds, const std::string& laneId)
{
    PutEventsInLane(*this, eventIds, laneId, &ZLTimeline::AddEventsToLane);
}

// Differs from MoveEventsToLane only in the timeline step it passes. With a null lane id the two
// do the same: the events leave their lanes and nothing is copied.
void ZLDocument::CopyEventsToLane(const std::string& eventIds, const std::string& laneId)
{
    PutEventsInLane(*this, eventIds, laneId, &ZLTimeline::CopyEventsToLane);
}

// The outcome depends on the view as well as on the ids: only the entity type now used for lanes
// is handed to the timeline, so the same call acts on another type once the lanes change.
void ZLDocument::RemoveEventsFromLanes(const std::string& eventIds)
{
    auto group = OpenEventGroup();
    // Without lanes by an entity type there is no lane to leave.
    const ZLEntityType* laneType = ViewManager ? ViewManager->GetLaneEntityType() : nullptr;
    if (!Timeline || !laneType) {
        return;
    }
    Timeline->RemoveEventsFromLanesOfType(eventIds, laneType->GetId());
}

void ZLDocument::MoveEntity(const std::string& entityId, const std::string& targetId)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->MoveEntity(Guid(entityId), Guid(targetId));
    }
}

// Types are addressed by name here, whereas MoveEntity takes ids. The timeline is reordered before
// the view, inspector, entity manager and type list are told to refresh. The view manager may be
// absent; the other three are told regardless.
void ZLDocument::MoveEntityType(const std::string& entityTypeName, const std::string& targetName)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    Timeline->MoveEntityType(entityTypeName, targetName);
    if (ViewManager) {
        ViewManager->SetUpdatePending();
    }
    InspectorTemplateUpdateRequired();
    ManageEntitiesDataUpdateRequired();
    EntityTypeListUpdateRequired();
}

void ZLDocument::SortEntitiesOfType(const std::string& entityTypeId, const std::string& criteria)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    Guid typeGuid(entityTypeId);
    // A null type id stands for the type the lanes show now. Without such lanes nothing is sorted
    // and the entity manager is not told; with a real id the view manager is not consulted at all.
    if (typeGuid.IsNull()) {
        const ZLEntityType* laneType = ViewManager ? ViewManager->GetLaneEntityType() : nullptr;
        if (!laneType) {
            return;
        }
        typeGuid = laneType->GetId();
    }
    Timeline->SortEntitiesOfType(typeGuid, criteria);
    ManageEntitiesDataUpdateRequired();
}

void ZLDocument::SortEntitiesByName()
{
    // The four sorts over all types differ just in the timeline method passed here. Unlike
    // SortEntitiesOfType they need neither a type nor a view manager.
    SortAllEntities(*this, &ZLTimeline::SortEntitiesByName);
}

void ZLDocument::SortEntitiesByAge()
{
    SortAllEntities(*this, &ZLTimeline::SortEntitiesByAge);
}

void ZLDocument::SortEntitiesByFirstAppearance()
{
    SortAllEntities(*this, &ZLTimeline::SortEntitiesByFirstAppearance);
}

void ZLDocument::SortEntitiesByFrequency()
{
    SortAllEntities(*this, &ZLTimeline::SortEntitiesByFrequency);
}

// ---- To-do items and suggestions ----

void ZLDocument::AddTodoItem(const std::string& text)
{
    EditTodoItems(*this, [&](ZLTimeline& timeline) { timeline.AddTodoItem(text); });
}

void ZLDocument::EditTodoItem(const std::string& id, const std::string& text)
{
    EditTodoItems(*this, [&](ZLTimeline& timeline) { timeline.SetTodoItemText(id, text); });
}

void ZLDocument::MarkTodoItem(const std::string& id, bool complete)
{
    EditTodoItems(*this, [&](ZLTimeline& timeline) { timeline.SetTodoItemComplete(id, complete); });
}

void ZLDocument::DeleteTodoItems(const std::string& ids)
{
    // The whole list is handled inside one edit, so "a,b" removes two items but marks the view and
    // the document once.
    EditTodoItems(*this, [&](ZLTimeline& timeline) {
        for (const std::string& id : FMLibrary::SplitString(ids, ",")) {
            timeline.RemoveTodoItem(id);
        }
    });
}

void ZLDocument::MoveTodoItem(const std::string& id, int index)
{
    EditTodoItems(*this, [&](ZLTimeline& timeline) { timeline.MoveTodoItem(id, index); });
}

void ZLDocument::DeleteSuggestions(const std::string& ids)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    // Set only when an id was really present. In contrast to the to-do items, a list that matches
    // no suggestion leaves the document unmodified.
    bool removed = false;
    for (const std::string& id : FMLibrary::SplitString(ids, ",")) {
        if (Timeline->HasSuggestion(id)) {
            Timeline->RemoveSuggestion(id);
            removed = true;
        }
    }
    if (removed && ViewManager) {
        ViewManager->SetUpdatePending();
        SetModified();
    }
}
