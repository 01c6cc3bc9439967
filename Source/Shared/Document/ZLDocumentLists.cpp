// The lists and small answers the page asks for outside the update stream: entities by type,
// the tag list, whether the timeline holds anything, and the display settings as one undo step.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include <algorithm>

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;

namespace {

// A tie of one end of an entity's life, formatted by the range property (none formats
// nothing).
EntityEventLinkDisplay LinkDisplay(const ZLEntityEventDependency* tie, ZLRangeProperty* rangeProperty)
{
    const ZLEvent* event = tie ? tie->GetEvent() : nullptr;
    // Worked out before the branch because both returns need it. Without a tie, or with a tie that
    // has no event, the page receives the text of a null id.
    std::string eventId = (event ? event->GetId() : Guid()).ToString();
    if (!tie) {
        return EntityEventLinkDisplay("", "", "", std::move(eventId));
    }
    // Display id "12" and title "Launch" give the label "12. Launch". A tie without an event has
    // an empty label but keeps its offset and its base, which says whether the offset counts from
    // the event's end or its start.
    return EntityEventLinkDisplay(event ? event->GetDisplayId() + ". " + event->GetTitle() : std::string(),
                                  rangeProperty ? rangeProperty->FormatSpan(tie->GetOffset()) : std::string(),
                                  tie->GetAddToEnd() ? "end" : "start", std::move(eventId));
}

std::string FormatPosition(ZLRangeProperty* rangeProperty, const ZLRangePosition* position)
{
    // A missing range property and a missing position both give empty text, so callers can pass an
    // entity's position without checking it first.
    return rangeProperty && position ? rangeProperty->FormatPosition(position) : std::string();
}

}  // namespace

void EntityEventLinkDisplay::ToJson(Json::Value& object) const
{
    object["eventLabel"] = eventLabel;
    object["offsetString"] = offsetString;
    object["baseString"] = baseString;
    object["eventId"] = eventId;
}

// The two ties are written as nested objects even when the entity has none; their label, offset
// and base are then empty. A reader should test hasCreation and hasDestruction, not the presence
// of createEvent or destroyEvent.
void EntityListEntry::ToJson(Json::Value& object) const
{
    object["entityId"] = entityId;
    object["name"] = name;
    object["notes"] = notes;
    object["color"] = color;
    object["icon"] = icon;
    object["hasCreation"] = hasCreation;
    object["hasDestruction"] = hasDestruction;
    Json::Value create(Json::objectValue);
    createEvent.ToJson(create);
    object["createEvent"] = create;
    object["createPosition"] = createPosition;
    Json::Value destroy(Json::objectValue);
    destroyEvent.ToJson(destroy);
    object["destroyEvent"] = destroy;
    object["destroyPosition"] = destroyPosition;
}

// Gives one list per entity type of the template, in the entities' own sort order, and an empty
// map without a template. Types without entities are kept with an empty list.
std::map<std::string, std::vector<EntityListEntry>> ZLDocument::BuildEntityLists() const
{
    std::map<std::string, std::vector<EntityListEntry>> lists;
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return lists;
    }
    // Entity lists show every position on the template's first range property, whatever the axis.
    ZLRangeProperty* rangeProperty = metaTemplate->GetFirstRangeProperty();
    for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
        std::vector<ZLEntity*> entities;
        for (const auto& [id, entity] : Timeline->GetEntitiesOfType(entityType)) {
            entities.push_back(entity);
        }
        // The pointers were copied out first so that they can be ordered by sort order instead of
        // by the container they came from. Entities that share a sort order may come out in any
        // sequence, as std::sort is not stable.
        std::sort(entities.begin(), entities.end(),
                  [](const ZLEntity* a, const ZLEntity* b) { return a->GetSortOrder() < b->GetSortOrder(); });
        std::vector<EntityListEntry> list;
        list.reserve(entities.size());
        for (const ZLEntity* entity : entities) {
            list.emplace_back(entity->GetId().ToString(), entity->GetName(), entity->GetNotes(), entityType->GetIcon(),
                              entity->GetColor(), entity->GetCreateEvent() != nullptr,
                              entity->GetDestroyEvent() != nullptr,
                              LinkDisplay(entity->GetCreateEvent(), rangeProperty),
                              FormatPosition(rangeProperty, entity->GetCreatePosition()),
                              LinkDisplay(entity->GetDestroyEvent(), rangeProperty),
                              FormatPosition(rangeProperty, entity->GetDestroyPosition()));
        }
        // The key is the type's name, not its id, so names have to be unique within the template:
        // a later type of the same name would replace the earlier list.
        lists[entityType->GetName()] = std::move(list);
    }
    return lists;
}

std::string ZLDocument::EntitiesByTypeJson() const
{
    Json::Value root(Json::objectValue);
    for (const auto& [name, entries] : BuildEntityLists()) {
        // Made an array before anything is appended, so a type without entities is written as []
        // and not as null. The reference points into root, so the entries land there directly.
        Json::Value& list = root[name] = Json::Value(Json::arrayValue);
        for (const EntityListEntry& entry : entries) {
            Json::Value object(Json::objectValue);
            entry.ToJson(object);
            list.append(object);
        }
    }
    return FMLibrary::Base64Encode(WriteJson(root));
}

// Not const, because asking for the list also clears the view manager's mark that the tags have
// changed. Call it only when the answer will be used. Without a timeline the answer is an empty
// array.
std::string ZLDocument::TagListJson()
{
    std::vector<std::string> tags;
    if (Timeline) {
        tags = Timeline->GetTags();
    }
    // Sorts the local list only. The order is by character code, so "Zebra" comes before "apple".
    std::sort(tags.begin(), tags.end());
    Json::Value list(Json::arrayValue);
    for (const std::string& tag : tags) {
        list.append(tag);
    }
    if (ViewManager) {
        ViewManager->ClearTagListChanged();
    }
    return FMLibrary::Base64Encode(WriteJson(list));
}

bool ZLDocument::TimelineContainsEvents() const
{
    return Timeline && !Timeline->GetEvents().empty();
}

// Entities count here as well: a timeline with one entity and no events gives true, while
// TimelineContainsEvents gives false.
bool ZLDocument::TimelineContainsData() const
{
    return Timeline && (!Timeline->GetEvents().empty() || !Timeline->GetEntities().empty());
}

void ZLDocument::SetDisplaySettingsJson(const std::string& text)
{
    auto group = OpenEventGroup();
    if (!ViewManager) {
        return;
    }
    // Undoing applies the earlier settings through this same operation, which registers the
    // opposite step for redo.
    const std::string earlier = ViewManager->GetDisplaySettingsJson();
    GetUndoManager()->RegisterUndo([this, earlier]() { SetDisplaySettingsJson(earlier); }, "Display Settings", 0);
    ViewManager->SetDisplaySettings(text);
}

// Only flags the display template as changed. No settings are altered here, so no undo step is
// registered, unlike in SetDisplaySettingsJson.
void ZLDocument::DisplaySettingsUpdated()
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetDisplayTemplateChanged();
    }
}
