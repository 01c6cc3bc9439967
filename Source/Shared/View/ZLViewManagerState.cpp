// The view state the page keeps per timeline in its UI state (collapsed lanes, entity
// columns, lane nodes, the filter switch), and the refreshes the document runs after a
// template or format change.

#include "View/ZLViewManager.h"

#include <algorithm>

#include "Library/FMData.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

// The flag stored for the Guid in a map-valued UI-state key, or the default when absent.
bool ReadGuidFlag(const ZLTimeline* timeline, const std::string& key, const Guid& id, bool absent)
{
    if (!timeline) {
        return absent;
    }
    // Kept in a local because map may refer into it and is used until the return.
    const FMData stored = timeline->GetUIStateValue(key);
    const auto& map = stored.GetMap();
    auto found = map.find(id.ToString());
    return found == map.end() ? absent : found->second.GetInt() != 0;
}

}

// A lane with no stored flag counts as open.
bool ZLViewManager::IsLaneCollapsed(const Guid& laneId) const
{
    return ReadGuidFlag(timeline, "CollapsedLanes", laneId, false);
}

// An entity with no stored flag counts as shown, so columns appear until they are switched off.
bool ZLViewManager::IsEntityColumn(const Guid& entityId) const
{
    return ReadGuidFlag(timeline, "EntityColumns", entityId, true);
}

namespace {

// Replaces one entry of a map-valued UI-state key and stores the whole map again.
void WriteGuidFlag(ZLTimeline* timeline, const std::string& key, const Guid& id, bool flag)
{
    if (!timeline) {
        return;
    }
    FMData::Map map = timeline->GetUIStateValue(key).GetMap();
    // A false flag is stored rather than the entry erased. For EntityColumns this matters, as a
    // missing entry reads back as true.
    map[id.ToString()] = FMData(flag);
    timeline->SetUIStateValue(key, FMData(map));
}

}

// Changes the stored state only; neither pending.lanes nor updatePending is touched here.
void ZLViewManager::SetLaneCollapsed(const Guid& laneId, bool collapsed)
{
    WriteGuidFlag(timeline, "CollapsedLanes", laneId, collapsed);
}

void ZLViewManager::SetEntityColumn(const Guid& entityId, bool shown)
{
    WriteGuidFlag(timeline, "EntityColumns", entityId, shown);
    // Runs after the flag is stored, because the refresh reads it back through IsEntityColumn. For
    // an entity the timeline does not hold, the flag is stored and no record is made.
    if (const ZLEntity* entity = timeline ? timeline->GetEntity(entityId) : nullptr) {
        RefreshEntityColumnFlag(entity);
    }
}

// Needs a non-null entity. The record is created if the entity has none yet, and only the column
// flag is marked as changed.
void ZLViewManager::RefreshEntityColumnFlag(const ZLEntity* entity)
{
    ZLEntityUpdates& record = GetEntityRecord(entity);
    record.visibleAsColumn = IsEntityColumn(entity->GetId());
    record.visibleAsColumnChanged = true;
    updatePending = true;
}

void ZLViewManager::SetEntityColumnType(const Guid& entityTypeId)
{
    if (!timeline) {
        return;
    }
    timeline->SetUIStateValue("IOS_EntityColumnType", FMData(entityTypeId.ToString()));
    const ZLTemplate* metaTemplate = timeline->GetMetaTemplate();
    const ZLEntityType* type = metaTemplate ? metaTemplate->GetType(entityTypeId) : nullptr;
    // A type the template does not know gives an empty name, which is still marked present so that
    // it replaces the earlier one.
    pending.columnTypeName = type ? type->GetName() : std::string();
    pending.columnTypeNamePresent = true;
    ForEachKnownEntity([this](const ZLEntity* entity) { RefreshEntityColumnFlag(entity); });
    updatePending = true;
}

void ZLViewManager::SetNodeShowingMoreInfo(const Guid& eventId, const Guid& laneId, bool showing)
{
    SetLaneNode("NodesShowingMoreInfoPerLaneGuid", eventId, laneId, showing);
}

void ZLViewManager::SetParentNodeExpanded(const Guid& eventId, const Guid& laneId, bool expanded)
{
    SetLaneNode("ExpandedParentNodesPerLaneGuid", eventId, laneId, expanded);
}

// The stored value maps each lane's Guid text to a list of event Guid texts. The whole map is
// read, one lane's list is edited and everything is written back, so the other lanes keep their
// nodes.
void ZLViewManager::SetLaneNode(const std::string& key, const Guid& eventId, const Guid& laneId, bool on)
{
    if (!timeline) {
        return;
    }
    FMData::Map map = timeline->GetUIStateValue(key).GetMap();
    FMData::List nodes = map[laneId.ToString()].GetArray();
    const std::string eventText = eventId.ToString();
    auto found = std::find_if(nodes.begin(), nodes.end(),
                              [&eventText](const FMData& item) { return item.GetString() == eventText; });
    // Switching the same node on twice leaves one entry, and switching off a node that is not
    // listed changes nothing.
    if (on && found == nodes.end()) {
        nodes.emplace_back(eventText);
    } else if (!on && found != nodes.end()) {
        nodes.erase(found);
    }
    // The list was edited as a copy and has to be put back into the map before the map is stored.
    map[laneId.ToString()] = FMData(nodes);
    timeline->SetUIStateValue(key, FMData(map));
}

void ZLViewManager::SetFilterActive(bool active)
{
    if (timeline) {
        timeline->SetUIStateValue("FilterIsActive", FMData(active));
    }
    // Set before the two refreshes so that they work with the new switch. It changes even without
    // a timeline, when there is nowhere to store it.
    filterApplied = active;
    UpdateFilters();
    RefreshFilterResults();
    updatePending = true;
}

void ZLViewManager::SetLaneToSingleEntity(const ZLEntity* entity, ZLEntityType* entityType)
{
    // While this is set, UpdateEntitySet adds no lanes for new entities, and it resets the lanes
    // when the entity shown here is removed.
    singleEntityLane = true;
    laneEntityType = entityType;
    laneEntities.clear();
    pending.lanes.clear();
    // Without an entity the single lane is filed under a default Guid. It starts open whatever
    // collapsed state is stored.
    const Guid laneId = entity ? entity->GetId() : Guid();
    pending.lanes[laneId] = false;
    laneEntities.insert(laneId);
    pending.laneTypeName = entityType ? entityType->GetName() : std::string("None");
    pending.laneTypeNamePresent = true;
    pending.showMoreNodes = ReadShowMoreNodes();
    pending.expandedParents = ReadExpandedParents();
    updatePending = true;
}

// Does not raise updatePending itself; the scales wait in pending for the next message that is
// built.
void ZLViewManager::RefreshUnitScales()
{
    if (!rangeProperty) {
        return;
    }
    pending.unitScale = rangeProperty->GetUnitScale();
    pending.unitScalePresent = true;
    pending.minUnitScale = rangeProperty->GetMinUnitScale();
    pending.minUnitScalePresent = true;
    pending.maxUnitScale = rangeProperty->GetMaxUnitScale();
    pending.maxUnitScalePresent = true;
}

void ZLViewManager::SetTimelineName(const std::string& name)
{
    // pending.name doubles as the last name set, so setting the same name again causes no update.
    if (name == pending.name) {
        return;
    }
    pending.name = name;
    pending.namePresent = true;
    updatePending = true;
}

void ZLViewManager::RefreshDateStrings()
{
    const ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (ZLRangeProperty* first = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr) {
        // The formats are refreshed before the loop below builds the event strings, so that those
        // strings can follow the new formats.
        first->RefreshFormats();
    }
    SetRangeProperty(rangeProperty);
    ForEachKnownEvent([this](const ZLEvent* event) {
        ZLEventUpdates& record = GetEventRecord(event);
        // A scratch record takes everything FillEventDates writes. Only the two strings are copied
        // over, so other fields and change flags in the event's real record stay as they were.
        ZLEventUpdates dates;
        FillEventDates(dates, event);
        record.dateString = dates.dateString;
        record.dateStringChanged = true;
        record.durationString = dates.durationString;
        record.durationStringChanged = true;
    });
    updatePending = true;
}

void ZLViewManager::RefreshEventColors()
{
    ForEachKnownEvent([this](const ZLEvent* event) { UpdateEventColor(event); });
}

// Runs for the known events the same update that RefreshRelatedEvents runs when an entity's name,
// color or sort order changes.
void ZLViewManager::RefreshEventRelationships()
{
    ForEachKnownEvent([this](const ZLEvent* event) { UpdateEventRelationships(event); });
}

void ZLViewManager::RefreshEventValues()
{
    ForEachKnownEvent([this](const ZLEvent* event) { UpdateEventValues(event); });
}

// Each known entity's type name is read again from its type and marked as changed; the icon is not
// sent again by this.
void ZLViewManager::RefreshEntityTypeNames()
{
    ForEachKnownEntity([this](const ZLEntity* entity) { UpdateEntityType(entity); });
}
