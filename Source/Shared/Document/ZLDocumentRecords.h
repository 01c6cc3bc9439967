#pragma once

#include <string>
#include <utility>

namespace Json {
class Value;
}

// One entity type of the lane menu; the shell turns it into a menu item with the keys
// "selected", "id" and "name". Not written as JSON.
struct LaneMenuEntry {
    LaneMenuEntry(std::string id, std::string name, bool selected)
        : id(std::move(id)), name(std::move(name)), selected(selected)
    {
    }

    // The entity type's Guid text.
    std::string id;
    std::string name;
    // The lanes are grouped by this type now.
    bool selected = false;
    // The type's sort order, set after construction; the menu is sorted by it.
    int sortOrder = 0;
};

// One end of an entity's life tied to an event, as the entity list shows it. Without a tie
// the texts are empty and eventId is the null Guid's text.
struct EntityEventLinkDisplay {
    EntityEventLinkDisplay() = default;
    EntityEventLinkDisplay(std::string eventLabel, std::string offsetString, std::string baseString,
                           std::string eventId)
        : eventLabel(std::move(eventLabel)),
          offsetString(std::move(offsetString)),
          baseString(std::move(baseString)),
          eventId(std::move(eventId))
    {
    }
    // Sets "eventLabel", "offsetString", "baseString" and "eventId" on the object.
    void ToJson(Json::Value& object) const;

    // The event's display id, ". " and its title.
    std::string eventLabel;
    // The tie's offset, formatted by the template's first range property.
    std::string offsetString;
    // "start" or "end": the end of the event the tie counts from.
    std::string baseString;
    std::string eventId;
};

// One row of the entity list and the entity manager.
struct EntityListEntry {
    EntityListEntry() = default;
    EntityListEntry(std::string entityId, std::string name, std::string notes, std::string icon, std::string color,
                    bool hasCreation, bool hasDestruction, EntityEventLinkDisplay createEvent,
                    std::string createPosition, EntityEventLinkDisplay destroyEvent, std::string destroyPosition)
        : entityId(std::move(entityId)),
          name(std::move(name)),
          notes(std::move(notes)),
          color(std::move(color)),
          icon(std::move(icon)),
          hasCreation(hasCreation),
          hasDestruction(hasDestruction),
          createEvent(std::move(createEvent)),
          createPosition(std::move(createPosition)),
          destroyEvent(std::move(destroyEvent)),
          destroyPosition(std::move(destroyPosition))
    {
    }

    std::string entityId;
    std::string name;
    std::string notes;
    std::string color;
    // The icon of the entity's type.
    std::string icon;
    bool hasCreation = false;
    bool hasDestruction = false;
    EntityEventLinkDisplay createEvent;
    // The effective start and end, formatted; empty without one.
    std::string createPosition;
    EntityEventLinkDisplay destroyEvent;
    std::string destroyPosition;

    // Sets the entry's members on the object, the two ties as nested objects.
    void ToJson(Json::Value& object) const;
};
