/*
 * Builds the JSON that the page shows for one event and, on request, for the whole tree below it.
 * Range values, property values and relationships are collected into objects keyed by template
 * item, each passing over entries whose item is missing. The event's dependencies are nested in
 * the range value they belong to. Everything is gathered in local values first and then stored in
 * the caller's object.
 */
#include "Model/ZLEvent.h"

#include <json/value.h>

#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLUiJsonList.h"
#include "Model/ZLValue.h"

using FMLibrary::Guid;

namespace {

// The member key of a template item: its Guid text, or its name for the clipboard, whose
// paste matches items by name in a timeline with other Guids. Names can collide; the later
// item in Guid order then takes the member.
template <class Item>
std::string KeyOf(const Item* item, bool keysByName)
{
    return keysByName ? item->GetName() : item->GetId().ToString();
}

}  // namespace

// The rangeProperty argument does not filter the range values; it is only handed on to the
// relationships and the children.
void ZLEvent::ToUiJson(Json::Value& out, ZLRangeProperty* rangeProperty, bool keysByName, bool withChildren,
                       bool valuesAsText)
{
    if (!out.isNull() && !out.isObject())
        return;

    Json::Value tags(Json::arrayValue);
    for (const std::string& tag : GetTags())
        tags.append(tag);

    Json::Value rangeValues(Json::objectValue);
    for (const auto& [id, value] : GetRangeValues()) {
        // The member's key comes from the range property, so a value without one cannot be stored.
        if (!value->GetRangeProperty())
            continue;
        Json::Value object(Json::objectValue);
        value->ToUiJson(object);
        // Dependencies are reached through the range values, so one on a range property for which
        // this event has no value does not appear. They are added after the value has filled the
        // object.
        object["predecessors"] = ToUiJsonList(GetPredecessorDependencies(id));
        object["successors"] = ToUiJsonList(GetSuccessorDependencies(id));
        rangeValues[KeyOf(value->GetRangeProperty(), keysByName)] = object;
    }

    Json::Value values(Json::objectValue);
    for (const auto& [id, value] : GetValues()) {
        if (!value->GetProperty())
            continue;
        Json::Value object(Json::objectValue);
        value->ToUiJson(object, valuesAsText);
        values[KeyOf(value->GetProperty(), keysByName)] = object;
    }

    // In entity-Guid order, grouped by role; roles with the same name share one list by name.
    Json::Value relationshipsPerRole(Json::objectValue);
    for (const auto& [id, relationship] : GetRelationships()) {
        if (!relationship->GetRole())
            continue;
        Json::Value object(Json::objectValue);
        relationship->ToUiJson(object, rangeProperty);
        // Access by key creates a null member for a role met for the first time, which is then
        // made an array. Two relationships of one role thus give one list of two entries, not a
        // second list replacing the first.
        Json::Value& list = relationshipsPerRole[KeyOf(relationship->GetRole(), keysByName)];
        if (list.isNull())
            list = Json::Value(Json::arrayValue);
        list.append(object);
    }

    out["eventId"] = GetId().ToString();
    // An event without a parent gets the empty Guid's text, so the member is present for top-level
    // events too.
    out["parentId"] = (GetParent() ? GetParent()->GetId() : Guid()).ToString();
    out["title"] = GetTitle();
    out["color"] = GetColor() ? GetColor()->GetName() : std::string();
    out["priority"] = GetPriority();
    out["tags"] = tags;
    out["rangeValues"] = rangeValues;
    out["values"] = values;
    out["relationshipsPerRole"] = relationshipsPerRole;
    out["externalLinks"] = ToUiJsonList(GetExternalLinks());
    out["attachments"] = ToUiJsonList(GetAttachments());
    // Set only when there is an image, so a reader must allow for the member being absent.
    if (ZLAttachment* image = GetImage()) {
        Json::Value object(Json::objectValue);
        image->ToUiJson(object);
        out["image"] = object;
    }
    // When children are asked for, an event that has none still gets an empty array; otherwise no
    // "children" member is set.
    if (withChildren) {
        Json::Value children(Json::arrayValue);
        for (const auto& [id, child] : GetChildren()) {
            Json::Value object(Json::objectValue);
            // Passing true carries the recursion down to the events without children, with the
            // same key and text choices at every level.
            child->ToUiJson(object, rangeProperty, keysByName, true, valuesAsText);
            children.append(object);
        }
        out["children"] = children;
    }
}
