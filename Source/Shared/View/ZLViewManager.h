#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Library/FMObserver.h"
#include "Library/Guid.h"
#include "Model/ZLEntity_Auto.h"
#include "Model/ZLEvent_Auto.h"
#include "Model/ZLTimeline_Auto.h"
#include "View/ZLDisplaySettings.h"
#include "View/ZLTimelineUpdates.h"

class ZLEntity;
class ZLEntityType;
class ZLEvent;
class ZLFilter;
class ZLRangePosition;
class ZLRangeProperty;
class ZLTimeline;

// The view-side companion of one timeline document. It observes the timeline, every event
// and every entity in it, collects each change into the pending update message, and keeps
// the view state that is not part of the model: the axis, the lanes, the selection, the
// filter switch, the display settings and the flags from which the document decides which
// notices to send. Main thread only.
class ZLViewManager : public FMLibrary::FMObserver<ZLEvent, ZLEventKeys>,
                      public FMLibrary::FMObserver<ZLEntity, ZLEntityKeys>,
                      public FMLibrary::FMObserver<ZLTimeline, ZLTimelineKeys> {
public:
    // Reads the filter switch and the display settings from the timeline's UI state, starts
    // observing the timeline and records every entity. Events are recorded by the first
    // SetRangeProperty.
    explicit ZLViewManager(ZLTimeline* timeline);
    virtual ~ZLViewManager();

    ZLViewManager(const ZLViewManager&) = delete;
    ZLViewManager& operator=(const ZLViewManager&) = delete;

    // ---- Observer callbacks ----
    void ObservableChanged(ZLEvent* event, ZLEventKeys key) override;
    void ObservableChanged(ZLTimeline* timeline, ZLTimelineKeys key) override;
    void ObservableChanged(ZLEntity* entity, ZLEntityKeys key) override;
    // An object that dies is never touched again; the next set update still reports it gone.
    void ObservableDestroyed(ZLEvent* event) override;
    void ObservableDestroyed(ZLEntity* entity) override;
    void ObservableDestroyed(ZLTimeline* timeline) override;

    // ---- Batch: set updates wait for the outermost EndBatch ----
    void BeginBatch();
    void EndBatch();

    // ---- Flags read and cleared by the document's update hub ----
    void SetUpdatePending() { updatePending = true; }
    bool HasPendingUpdates() const { return updatePending || displayTemplateChanged; }
    // Takes a requested selection. Returns whether an update is pending or a selection was
    // requested, as they stood before the call.
    bool CommitSelection();
    bool NeedsDisplayIdRenumbering() const { return displayIdsNeedRenumbering; }
    void RenumberDisplayIds();
    bool HasEntityListChanged() const { return entityListChanged; }
    void ClearEntityListChanged() { entityListChanged = false; }
    bool HasTagListChanged() const { return tagListChanged; }
    void ClearTagListChanged() { tagListChanged = false; }
    std::string GetSkin() const { return displaySettings.skin; }

    // ---- Axis and lanes ----
    void SetRangeProperty(ZLRangeProperty* rangeProperty);
    ZLRangeProperty* GetRangeProperty() const { return rangeProperty; }
    // Nothing unless forced or the type differs. Null means no lanes by type: only the lane
    // of the null Guid, named "None".
    void SetLaneEntityType(ZLEntityType* entityType, bool force);
    ZLEntityType* GetLaneEntityType() const { return laneEntityType; }
    std::vector<ZLLaneNode> ReadShowMoreNodes() const;
    std::vector<ZLLaneNode> ReadExpandedParents() const;
    void UpdateBookmarks();
    void UpdateFilters();

    // ---- Update JSON (Base64 of compact JSON) ----
    // The incremental message; clears the pending message and the update flags.
    std::string BuildUpdatesJson();

    // ---- Display settings ----
    void ReadDisplaySettings();
    const ZLDisplaySettings& GetDisplaySettings() const { return displaySettings; }
    void SetDisplayTemplateChanged() { displayTemplateChanged = true; }

    // ---- Set updates and observation ----
    void UpdateEventSet();
    void UpdateEntitySet();
    void ObserveEvent(ZLEvent* event);
    void ObserveEntity(ZLEntity* entity);

    // ---- Event records ----
    // The record of the event, nested in the records of its ancestors (each marked as
    // having changed children); created on first use.
    ZLEventUpdates& GetEventRecord(const ZLEvent* event);
    void FillEventRecord(const ZLEvent* event);
    void FillDescendantRecords(const ZLEvent* event);
    void UpdateEventTitle(const ZLEvent* event);
    void UpdateEventDisplayId(const ZLEvent* event);
    void UpdateEventColor(const ZLEvent* event);
    void UpdateEventPriority(const ZLEvent* event);
    void UpdateEventFaded(const ZLEvent* event);
    void UpdateEventParent(const ZLEvent* event);
    void UpdateEventChildren(const ZLEvent* event);
    void UpdateEventValues(const ZLEvent* event);
    void UpdateEventDates(const ZLEvent* event);
    void UpdateEventRelationships(const ZLEvent* event);
    void UpdateEventTags(const ZLEvent* event);
    void UpdateEventLinks(const ZLEvent* event);
    void UpdateEventAttachments(const ZLEvent* event);
    void UpdateEventImage(const ZLEvent* event);
    void UpdateEventDependencies(const ZLEvent* event);
    // The entity's age at the event: after its end, before its start, or within its life.
    void SetRelationshipAges(ZLRelationshipUpdates& entry, const ZLRangePosition* start,
                             const ZLRangePosition* end, const ZLRangePosition* at) const;

    // ---- Entity records ----
    void UpdateEntityStart(const ZLEntity* entity);
    void UpdateEntityStop(const ZLEntity* entity);
    void UpdateEntityRelationships(const ZLEntity* entity);
    void UpdateEntityType(const ZLEntity* entity);

    // ---- View state in the UI state ----
    bool IsLaneCollapsed(const FMLibrary::Guid& laneId) const;
    bool IsEntityColumn(const FMLibrary::Guid& entityId) const;
    bool IsFilterActive() const { return filterApplied; }
    // Every known event's filter result, marked for the next update.
    void RefreshFilterResults();

    // ---- Selection ----
    // Requests the list as the selection; the same Guids in another order, with no request
    // pending, change nothing.
    void SetSelectedEventIds(const std::vector<FMLibrary::Guid>& eventIds);
    const std::vector<FMLibrary::Guid>& GetSelectedEventIds() const { return selection; }

    // ---- Reading the pending state (the page's picture before it is written) ----
    const ZLTimelineUpdates& GetPendingUpdates() const { return pending; }
    ZLTimeline* GetTimeline() const { return timeline; }
    ZLFilter* GetCurrentFilter() const { return currentFilter; }

private:
    ZLEntityUpdates& GetEntityRecord(const ZLEntity* entity);
    // The filter result of an event as the view shows it: 2 unless the filter is applied.
    int FilterResultOf(const ZLEvent* event) const;
    void FillEventDates(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventRelationships(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventValues(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventImage(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventLinks(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventAttachments(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventDependencies(ZLEventUpdates& record, const ZLEvent* event) const;
    void RememberChildren(const ZLEvent* event);
    void RefreshRelatedEvents(const ZLEntity* entity);
    void FillNewEntityRecord(ZLEntity* entity);
    void ComputeStartPixel(ZLRangeProperty* axis);
    void ObserveTimeline();
    std::vector<ZLLaneNode> ReadLaneNodes(const std::string& key, bool expandedParents) const;
    void StopObservingEvents();
    void StopObservingEntities();

    ZLTimelineUpdates pending;
    bool updatePending = true;
    bool selectionRequested = false;
    // Null for an event or entity that died before the next set update.
    std::map<FMLibrary::Guid, ZLEvent*> knownEvents;
    std::map<FMLibrary::Guid, ZLEntity*> knownEntities;
    std::map<FMLibrary::Guid, std::unordered_set<FMLibrary::Guid>> knownChildren;
    std::map<FMLibrary::Guid, std::unordered_set<FMLibrary::Guid>> knownEntityRelationships;
    std::vector<FMLibrary::Guid> selection;
    std::vector<FMLibrary::Guid> requestedSelection;
    std::unordered_set<FMLibrary::Guid> laneEntities;
    ZLEntityType* laneEntityType = nullptr;
    ZLRangeProperty* rangeProperty = nullptr;
    ZLDisplaySettings displaySettings;
    ZLTimeline* timeline = nullptr;
    ZLFilter* currentFilter = nullptr;
    bool filterApplied = false;
    bool singleEntityLane = false;
    bool displayIdsNeedRenumbering = false;
    bool displayTemplateChanged = true;
    bool entityListChanged = true;
    bool tagListChanged = true;
    std::int32_t batchDepth = 0;
    bool eventSetUpdateDeferred = false;
    bool entitySetUpdateDeferred = false;
    // Finds the Guid of an observed object from its pointer alone, once its fields are gone.
    std::unordered_map<const ZLEvent*, FMLibrary::Guid> eventIdsByObject;
    std::unordered_map<const ZLEntity*, FMLibrary::Guid> entityIdsByObject;
};
