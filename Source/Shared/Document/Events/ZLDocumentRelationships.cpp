// The page's edits of the events' relationships with entities and of their tags.

#include "Document/ZLDocument.h"

#include <map>

#include "Document/Events/ZLDocumentIdLists.h"
#include "Library/FMStringUtilities.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;
using ZLDocumentIdLists::ForEach;

namespace {

// The onboarding steps that relating an event to an entity of the type (by its exact name)
// completes; none for other types.
std::string AssignmentSteps(const ZLEntityType* entityType)
{
    // Built once, on the first call, and then shared. A value can hold several steps joined by
    // ",": "Character" gives two, one for each kind of template that has such a step.
    static const std::map<std::string, std::string> steps = {
        {"Employee", "pm_assign_task"},
        {"Character", "fiction_assign_character,screenplay_assign_character"},
        {"Person", "generic_assign_person"},
        {"Arc", "fiction_divide_arcs,screenplay_divide_arcs"},
        {"Category", "generic_divide_category"},
    };
    if (!entityType) {
        return {};
    }
    auto found = steps.find(entityType->GetName());
    // An unlisted type gives the empty text, as a null type does, which the caller takes as
    // nothing to mark.
    return found == steps.end() ? std::string() : found->second;
}

}

// ---- Relationships ----

void ZLDocument::AddRelationshipToEntity(const std::string& eventIds, const std::string& entityId,
                                         const std::string& roleId, double percentage)
{
    auto group = OpenEventGroup();
    const Guid entity(entityId);
    const Guid role(roleId);
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        timeline.AddRelationship(id, entity, role, percentage);
    });
    // Looked up once after the loop, because the steps depend on the entity's type and not on the
    // events. An unknown entity, or no timeline, marks nothing.
    if (const ZLEntity* found = Timeline ? Timeline->GetEntity(entity) : nullptr) {
        const std::string steps = AssignmentSteps(found->GetEntityType());
        if (!steps.empty()) {
            MarkSuggestionsComplete(steps);
        }
    }
}

void ZLDocument::AddRelationshipToNewEntity(const std::string& eventIds, const std::string& entityName,
                                            const std::string& roleId, double percentage)
{
    auto group = OpenEventGroup();
    ZLTemplate* metaTemplate = GetMetaTemplate();
    // Without the role there is no entity type to find or make the entity in.
    const ZLRole* role = metaTemplate ? metaTemplate->FindRoleById(Guid(roleId)) : nullptr;
    // Both are needed below: the type decides where the entity is made or looked for, and the role
    // is what each relationship is given.
    if (!role || !role->GetType()) {
        return;
    }
    // The search is by name alone, across all types, so a match may belong to a type the role does
    // not accept.
    ZLEntity* entity = Timeline->FindEntityByName(entityName);
    if (!entity) {
        entity = Timeline->CreateEntity(entityName, role->GetType()->GetId());
    } else if (entity->GetEntityType() != role->GetType()) {
        // An entity of that name with another type stops the call: no second entity of the same
        // name is made, and none is related through a role of the wrong type. For example, with a
        // "Character" role and the name of an existing "Arc", nothing changes. Types are compared
        // by pointer, so both must come from the same template object.
        return;
    }
    // Reached with null only when creation failed; an entity that was found has already passed the
    // type check.
    if (!entity) {
        return;
    }
    const Guid entityId = entity->GetId();
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        timeline.AddRelationship(id, entityId, role->GetId(), percentage);
    });
}

void ZLDocument::RemoveRelationshipToEntity(const std::string& eventIds, const std::string& entityId)
{
    auto group = OpenEventGroup();
    const Guid entity(entityId);
    // No role is passed, only the event and the entity; removal by role is the next method.
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.RemoveRelationship(id, entity); });
}

void ZLDocument::RemoveRelationshipsForRole(const std::string& eventIds, const std::string& roleId)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->RemoveRelationshipsForRole(eventIds, Guid(roleId));
    }
}

// ---- Tags ----

void ZLDocument::AddTags(const std::string& eventIds, const std::string& tagsText)
{
    auto group = OpenEventGroup();
    // Splitting drops empty pieces; a piece of blanks alone still trims to the empty tag.
    std::vector<std::string> tags;
    // For example, " red,\tblue,, " splits into " red", "\tblue" and " ", which trim to "red",
    // "blue" and the empty tag. Only blanks and tabs are trimmed, so a line break at either end
    // stays in the tag.
    for (const std::string& piece : FMLibrary::SplitString(tagsText, ",")) {
        tags.push_back(FMLibrary::TrimString(piece, " \t"));
    }
    // The text is split once above and the result reused, so each event gets the same tags in the
    // same order.
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) {
        for (const std::string& tag : tags) {
            timeline.AddTagToEvent(id, tag);
        }
    });
}

void ZLDocument::RemoveTag(const std::string& eventIds, const std::string& tag)
{
    auto group = OpenEventGroup();
    ForEach(Timeline.get(), eventIds,
            [&](ZLTimeline& timeline, const Guid& id) { timeline.RemoveTagFromEvent(id, tag); });
}

void ZLDocument::SetEventsTags(const std::string& eventIds, const std::vector<std::string>& tags)
{
    auto group = OpenEventGroup();
    // The tags arrive already separated and are passed on untouched: no trimming, and a comma
    // inside one does not split it, unlike in AddTags.
    ForEach(Timeline.get(), eventIds, [&](ZLTimeline& timeline, const Guid& id) { timeline.SetEventTags(id, tags); });
}

void ZLDocument::RemoveTagFromAllEvents(const std::string& tag)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        Timeline->RemoveTagFromAllEvents(tag);
    }
}

void ZLDocument::EditTagInAllEvents(const std::string& newTag, const std::string& oldTag)
{
    auto group = OpenEventGroup();
    if (Timeline) {
        // The new name comes first and the old one second. Both are strings, so a caller that
        // swaps them compiles and renames in the wrong direction.
        Timeline->RenameTag(newTag, oldTag);
    }
}
