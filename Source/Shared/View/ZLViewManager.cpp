/*
 * Turns the state of one timeline into the pending message for the page and keeps that message in
 * step while the model changes. The constructor reads the stored view state and records the
 * entities; choosing an axis then places the start pixel and records the events, and choosing a
 * lane type rebuilds the lanes. Model changes arrive through the observer callbacks. Between
 * BeginBatch and the outermost EndBatch set updates are only noted, and that last EndBatch runs
 * them in a fixed order: children, events, relationships, entities. The Guid maps and pointer maps
 * are shared by these steps and by the destruction callbacks.
 */
#include "View/ZLViewManager.h"

#include <json/json.h>

#include <algorithm>
#include <limits>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangeNumbers.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Model/Filter/ZLFilter.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

// ObserveTimeline registers for the keys listed here and no others, so a further key reaches
// ObservableChanged only once it is added to this list.
constexpr ZLTimelineKeys kTimelineKeys[] = {ZLTimelineKeys::Events, ZLTimelineKeys::Entities,
                                            ZLTimelineKeys::Bookmarks, ZLTimelineKeys::Tags,
                                            ZLTimelineKeys::CurrentFilter};

// The start of the event on the axis; false when it has no place there.
bool StartOn(const ZLEvent* event, const ZLRangeProperty* axis, std::int64_t& start)
{
    // An event may lack a value for this axis, or have a value without a position; both give false
    // and leave start untouched.
    const ZLRangeValue* value = event->GetRangeValue(axis->GetId());
    const ZLRangePosition* position = value ? value->GetPosition() : nullptr;
    if (!position) {
        return false;
    }
    start = position->GetValue();
    return true;
}

// The object's entry stays among the known ones, without its pointer, so that the next set
// update still reports it gone.
template <class Object>
void ForgetDeadObject(std::unordered_map<const Object*, Guid>& idsByObject, std::map<Guid, Object*>& known,
                      const Object* object)
{
    auto found = idsByObject.find(object);
    if (found == idsByObject.end()) {
        return;
    }
    auto entry = known.find(found->second);
    // The Guid may meanwhile belong to another object, so the entry is cleared only while it still
    // points at the dying one.
    if (entry != known.end() && entry->second == object) {
        entry->second = nullptr;
    }
    // The address can be reused by a new object, which must not inherit this Guid.
    idsByObject.erase(found);
}

}

// The timeline is used without a null check here, so callers must pass a live one. Only later,
// through ObservableDestroyed, can the member become null, which is why the other methods test it.
ZLViewManager::ZLViewManager(ZLTimeline* observedTimeline) : timeline(observedTimeline)
{
    currentFilter = timeline->GetCurrentFilter();
    FMData active = timeline->GetUIStateValue("FilterIsActive");
    if (active.HasValue()) {
        filterApplied = active.GetBool();
    }
    ReadDisplaySettings();
    ObserveTimeline();
    UpdateEntitySet();
    UpdateBookmarks();
    UpdateFilters();
}

ZLViewManager::~ZLViewManager()
{
    // Objects that died earlier are null in the known maps and are skipped, so RemoveObserver runs
    // on live ones only.
    ForEachKnownEvent([this](ZLEvent* event) { event->RemoveObserver(this); });
    ForEachKnownEntity([this](ZLEntity* entity) { entity->RemoveObserver(this); });
    if (timeline) {
        timeline->RemoveObserver(this);
    }
    timeline = nullptr;
}

void ZLViewManager::ObserveTimeline()
{
    for (ZLTimelineKeys key : kTimelineKeys) {
        timeline->AddObserver(this, key);
    }
}

void ZLViewManager::ObservableDestroyed(ZLEvent* event)
{
    ForgetDeadObject(eventIdsByObject, knownEvents, event);
}

void ZLViewManager::ObservableDestroyed(ZLEntity* entity)
{
    // The set holds raw pointers that EndBatch would pass to UpdateEntityRelationships, so a dying
    // entity has to leave it first.
    entitiesWithChangedRelationships.erase(entity);
    ForgetDeadObject(entityIdsByObject, knownEntities, entity);
}

void ZLViewManager::ObservableDestroyed(ZLTimeline* observed)
{
    if (observed == timeline) {
        timeline = nullptr;
    }
}

// ---- Batch ----

void ZLViewManager::BeginBatch()
{
    ++batchDepth;
}

void ZLViewManager::EndBatch()
{
    EndBatch({});
}

// An inner end only adds its events to the list; the outermost one uses them. With two nested
// batches, the inner EndBatch({a}) lowers the depth from 2 to 1 and returns, then EndBatch({b})
// reaches 0 and works with both a and b. Each call needs its own BeginBatch.
void ZLViewManager::EndBatch(const std::vector<ZLEvent*>& joined)
{
    for (ZLEvent* event : joined) {
        joinedEvents.emplace_back(event->GetId(), event);
    }
    --batchDepth;
    if (batchDepth != 0) {
        return;
    }
    // Each deferred update runs once; a later batch defers it again when it needs to. The
    // children are compared first, while the events that went are still known.
    CompareDeferredChildren();
    // Nothing changes the model from here to the end, so the events the set update fills stay
    // as it filled them: new entities need not refresh them again.
    collectFilledEvents = true;
    if (eventSetUpdateDeferred) {
        eventSetUpdateDeferred = false;
        if (!AddJoinedEvents()) {
            UpdateEventSet();
        }
    }
    collectFilledEvents = false;
    // Reset even when no set update was deferred, so that counts and events of this batch never
    // mix with those of the next.
    deferredEventSetUpdates = 0;
    joinedEvents.clear();
    // Before the entity set: an entity that left during the batch keeps no record.
    std::unordered_set<const ZLEntity*> changed;
    // The loop walks a local set and the member is already empty, so an entity noted again during
    // the loop cannot disturb the iteration.
    changed.swap(entitiesWithChangedRelationships);
    for (const ZLEntity* entity : changed) {
        UpdateEntityRelationships(entity);
    }
    if (entitySetUpdateDeferred) {
        entitySetUpdateDeferred = false;
        UpdateEntitySet();
    }
    // Swapping with an empty vector also frees its memory, which clear() would keep. The list must
    // not outlive the batch, because its events may die afterwards.
    std::vector<const ZLEvent*>().swap(filledBySetUpdate);
}

// ---- Flags ----

bool ZLViewManager::CommitSelection()
{
    if (selectionRequested) {
        selection = requestedSelection;
    }
    // Worked out before the request is cleared. Only the selection request is used up here;
    // updatePending stays as it was.
    const bool result = updatePending || selectionRequested;
    selectionRequested = false;
    return result;
}

void ZLViewManager::RenumberDisplayIds()
{
    if (timeline) {
        timeline->RenumberDisplayIds();
    }
    displayIdsNeedRenumbering = false;
}

// ---- Axis ----

void ZLViewManager::SetRangeProperty(ZLRangeProperty* axis)
{
    rangeProperty = axis;
    // A null axis is still stored, but the pending message keeps what it had.
    if (!axis || !timeline) {
        return;
    }
    ComputeStartPixel(axis);
    RefreshUnitScales();
    pending.positiveOnly = axis->GetTypeName() == "hierarchy";
    pending.positiveOnlyPresent = true;
    if (axis->GetTypeName() == "date") {
        BuildCalendarJson();
    }
    pending.timelineType = axis->GetTypeName();
    pending.timelineTypePresent = true;
    pending.showMoreNodes = ReadShowMoreNodes();
    pending.expandedParents = ReadExpandedParents();
    UpdateEventSet();
}

// Picks the pixel the page opens at. A stored scroll position wins if some event lies on the axis,
// pulled back into the span of event starts; next comes the first event's start; without events a
// date axis uses its calendar and other axes use 1.
void ZLViewManager::ComputeStartPixel(ZLRangeProperty* axis)
{
    // The first and last events by their start on this axis; events without a place on it
    // take no part.
    const ZLEvent* first = nullptr;
    const ZLEvent* last = nullptr;
    std::int64_t firstStart = 0;
    std::int64_t lastStart = 0;
    for (const auto& [id, event] : timeline->GetEvents()) {
        std::int64_t start = 0;
        if (!StartOn(event, axis, start)) {
            continue;
        }
        // The null test accepts the first event found whatever its start: one at 700 is not below
        // the initial 0 and would otherwise be missed. On equal starts the event met first stays.
        if (!first || start < firstStart) {
            first = event;
            firstStart = start;
        }
        if (!last || start > lastStart) {
            last = event;
            lastStart = start;
        }
    }

    FMData stored = timeline->GetUIStateValue("ScrollPosition");
    if (stored.HasValue()) {
        pending.startPixel = stored.GetInt64();
        pending.startPixelPresent = first != nullptr;
        const double scale = axis->GetUnitScale();
        if (first && ZLRangeNumbers::IsUsableScale(scale)) {
            // A pixel times the scale is a position on the axis. With scale 10 and starts from 500
            // to 2000, a stored 30 means 300 and becomes 50, 250 means 2500 and becomes 200, and
            // 120 means 1200 and stays.
            const double t = scale * static_cast<double>(pending.startPixel);
            if (pending.startPixel == std::numeric_limits<std::int64_t>::min() ||
                static_cast<double>(firstStart) > t) {
                pending.startPixel = ZLRangeNumbers::ClampToInt64(static_cast<double>(firstStart) / scale);
            }
            if (t > static_cast<double>(lastStart)) {
                pending.startPixel = ZLRangeNumbers::ClampToInt64(static_cast<double>(lastStart) / scale);
            }
        }
    }
    if (pending.startPixelPresent) {
        return;
    }
    pending.startPixelPresent = true;
    if (first) {
        // No null checks are needed: StartOn accepted this event only because it has a value with
        // a position on this axis.
        pending.startPixel = axis->PositionToUnits(first->GetRangeValue(axis->GetId())->GetPosition());
        return;
    }
    auto* dateAxis = dynamic_cast<ZLDateRangeProperty*>(axis);
    if (axis->GetTypeName() != "date" || !dateAxis) {
        pending.startPixel = 1;
        return;
    }
    // An empty date axis opens at the present for an absolute calendar and at the calendar's zero
    // date for other types; if no position can be made, pixel 1 is used.
    std::unique_ptr<ZLRangePosition> origin =
        dateAxis->Calendar().GetCalendarType() == ZLCalendarType::Absolute
            ? dateAxis->CreatePositionForNow()
            : dateAxis->CreatePositionFromTimestamp(dateAxis->Calendar().GetZeroDateTS(), 0);
    pending.startPixel = origin ? axis->PositionToUnits(origin.get()) : 1;
}

// ---- Lanes ----

void ZLViewManager::SetLaneEntityType(ZLEntityType* entityType, bool force)
{
    // A single lane of the same type still gives way to all of the type's lanes.
    if (!force && entityType == laneEntityType && !singleEntityLane) {
        return;
    }
    singleEntityLane = false;
    laneEntityType = entityType;
    laneEntities.clear();
    pending.lanes.clear();
    for (const auto& [id, entity] : knownEntities) {
        // Entities that died since the last set update are null here and get no lane.
        if (entity && entity->GetEntityType() == entityType) {
            pending.lanes[id] = IsLaneCollapsed(id);
            laneEntities.insert(id);
        }
    }
    // The lane of the null Guid is added whatever the type, so three matching entities give four
    // lanes. It is left out of laneEntities, which holds entity Guids only.
    pending.lanes[Guid()] = IsLaneCollapsed(Guid());
    pending.laneTypeName = entityType ? entityType->GetName() : std::string("None");
    pending.laneTypeNamePresent = true;
    pending.showMoreNodes = ReadShowMoreNodes();
    pending.expandedParents = ReadExpandedParents();
    updatePending = true;
}

std::vector<ZLLaneNode> ZLViewManager::ReadShowMoreNodes() const
{
    return ReadLaneNodes("NodesShowingMoreInfoPerLaneGuid", false);
}

std::vector<ZLLaneNode> ZLViewManager::ReadExpandedParents() const
{
    return ReadLaneNodes("ExpandedParentNodesPerLaneGuid", true);
}

std::vector<ZLLaneNode> ZLViewManager::ReadLaneNodes(const std::string& key, bool expandedParents) const
{
    std::vector<ZLLaneNode> nodes;
    if (!timeline) {
        return nodes;
    }
    const FMData stored = timeline->GetUIStateValue(key);
    // The stored map leads from a lane's Guid text to an array of node Guid texts. A list holding
    // a nested array or map is skipped whole, while the other lanes are still read.
    for (const auto& [laneText, list] : stored.GetMap()) {
        const bool isTextArray =
            list.GetType() == "array" && std::all_of(list.GetArray().begin(), list.GetArray().end(),
                                                     [](const FMData& item) {
                                                         return item.GetType() != "array" && item.GetType() != "map";
                                                     });
        if (!isTextArray) {
            continue;
        }
        const Guid laneId(laneText);
        for (const FMData& item : list.GetArray()) {
            const Guid nodeId(item.GetString());
            // An expanded parent must still exist and have children; nodes showing more info are
            // passed on without looking them up.
            if (expandedParents) {
                const ZLEvent* event = timeline->GetEvent(nodeId);
                if (!event || event->GetChildren().empty()) {
                    continue;
                }
            }
            nodes.push_back({laneId, nodeId});
        }
    }
    return nodes;
}

// ---- Bookmarks and filters ----

void ZLViewManager::UpdateBookmarks()
{
    pending.bookmarks.clear();
    if (timeline) {
        for (const auto& [id, bookmark] : timeline->GetBookmarks()) {
            pending.bookmarks.push_back(
                {bookmark->GetId(), bookmark->GetName(), bookmark->GetTimestamp(), bookmark->GetUnitScale()});
        }
        const bool byName = timeline->GetUIStateValue("BookmarkSortByName").GetBool();
        // std::sort promises no order among equal keys, so bookmarks with the same name or
        // timestamp may come out either way round.
        std::sort(pending.bookmarks.begin(), pending.bookmarks.end(),
                  [byName](const ZLBookmarkUpdates& a, const ZLBookmarkUpdates& b) {
                      return byName ? a.name < b.name : a.timestamp < b.timestamp;
                  });
    }
    // Set for an empty list too, since losing the last bookmark is also a change.
    pending.bookmarksChanged = true;
    updatePending = true;
}

// Rebuilds the whole list from the current filter; without one the list is empty but still marked
// as changed. Unlike UpdateBookmarks it leaves updatePending alone, so raising that is up to the
// caller.
void ZLViewManager::UpdateFilters()
{
    pending.filters.clear();
    if (currentFilter) {
        for (const ZLFilterItem& item : currentFilter->GetItems()) {
            pending.filters.push_back({item.scope, item.negate, item.value, item.logic, item.id.ToString()});
        }
    }
    pending.filtersChanged = true;
}
