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

// What a title search found. The scroll position is always -1: the page scrolls by itself.
struct ZLSearchResult {
    bool found = false;
    std::int64_t scrollPosition = -1;
    FMLibrary::Guid eventId;
    std::string text;
};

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
    // EndBatch for a batch in which these events joined the timeline (a paste). When, by the
    // outermost end, they account for every change of the set of events the timeline reported,
    // they are recorded without comparing the whole set; otherwise the whole set is compared
    // as ever.
    void EndBatch(const std::vector<ZLEvent*>& joined);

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
    // Nothing unless forced, the type differs or a single lane is shown. Null means no lanes by type: only the lane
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
    // Everything, for an export or print view; clears nothing, so the next incremental
    // message repeats it. A skin or a size above 0 replaces the stored one for this message;
    // with rewritePaths every occurrence of the path becomes the replacement.
    std::string BuildFullUpdatesJson(const std::string& skin, bool omitCollapsedLanes, bool rewritePaths,
                                     const std::string& pathToReplace, double size, const std::string& replacement);
    void AddDisplayTemplateJson(Json::Value& object, const std::string& skin, double size);
    void AddTimelineListsJson(Json::Value& object) const;

    // ---- Calendar of a date axis ----
    // Stores the calendar object in the pending message; run when a date axis is set.
    void BuildCalendarJson();
    // The stored object, compact and in Base64; JSON null before any date axis.
    std::string GetCalendarJson() const;

    // ---- Display settings ----
    // From the UI state with defaults; stored names resolve as property, role, built-in.
    void ReadDisplaySettings();
    const ZLDisplaySettings& GetDisplaySettings() const { return displaySettings; }
    void BuildDisplaySettingsJson(Json::Value& object) const;
    // Styled JSON of the settings, shown entries only.
    std::string GetDisplaySettingsJson() const;
    // The page's JSON text; text that is no JSON object only empties the columns.
    void SetDisplaySettings(const std::string& text);
    void ParseDisplaySettingsJson(const Json::Value& object);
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
    ZLEventUpdates& UpdateEventDisplayId(const ZLEvent* event);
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
    void UpdateEventDependencies(ZLEventUpdates& record, const ZLEvent* event);
    // The entity's age at the event: after its end, before its start, or within its life.
    void SetRelationshipAges(ZLRelationshipUpdates& entry, const ZLRangePosition* start,
                             const ZLRangePosition* end, const ZLRangePosition* at) const;

    // ---- Entity records ----
    void UpdateEntityStart(const ZLEntity* entity);
    void UpdateEntityStop(const ZLEntity* entity);
    void UpdateEntityRelationships(const ZLEntity* entity);
    void UpdateEntityType(const ZLEntity* entity);

    // ---- View state in the UI state (no undo) ----
    bool IsLaneCollapsed(const FMLibrary::Guid& laneId) const;
    void SetLaneCollapsed(const FMLibrary::Guid& laneId, bool collapsed);
    bool IsEntityColumn(const FMLibrary::Guid& entityId) const;
    void SetEntityColumn(const FMLibrary::Guid& entityId, bool shown);
    void SetEntityColumnType(const FMLibrary::Guid& entityTypeId);
    void RefreshEntityColumnFlag(const ZLEntity* entity);
    void SetNodeShowingMoreInfo(const FMLibrary::Guid& eventId, const FMLibrary::Guid& laneId, bool showing);
    void SetParentNodeExpanded(const FMLibrary::Guid& eventId, const FMLibrary::Guid& laneId, bool expanded);
    bool IsFilterActive() const { return filterApplied; }
    void SetFilterActive(bool active);
    // Every known event's filter result, marked for the next update.
    void RefreshFilterResults();
    // One lane for the entity (the null Guid without one), never collapsed.
    void SetLaneToSingleEntity(const ZLEntity* entity, ZLEntityType* entityType);
    void RefreshUnitScales();
    void SetTimelineName(const std::string& name);
    void RefreshDateStrings();
    void RefreshEventColors();
    void RefreshEventRelationships();
    void RefreshEventValues();
    void RefreshEntityTypeNames();

    // ---- Search and selection ----
    // Title search in timeline order, within what an applied filter lets through.
    ZLSearchResult PerformSearch(const std::string& text, bool byDisplayId) const;
    // From the first selected event on, wrapping around.
    ZLSearchResult FindNext(const std::string& text, bool byDisplayId) const;
    ZLSearchResult FindPrevious(const std::string& text, bool byDisplayId) const;
    // Requests the list as the selection; the same Guids in another order, with no request
    // pending, change nothing.
    void SetSelectedEventIds(const std::vector<FMLibrary::Guid>& eventIds);
    const std::vector<FMLibrary::Guid>& GetSelectedEventIds() const { return selection; }

    // ---- Reading the pending state (the page's picture before it is written) ----
    const ZLTimelineUpdates& GetPendingUpdates() const { return pending; }
    ZLTimeline* GetTimeline() const { return timeline; }
    ZLFilter* GetCurrentFilter() const { return currentFilter; }

    // ---- Inspector JSON ----
    // Base64 of the compact JSON describing the committed selection for the inspector: the
    // first selected event's page form reduced to what all selected events share, with the
    // edits allowed. The open project id decides which linked items may be unlinked.
    std::string BuildInspectorJson(const std::string& openProjectId) const;

    // ---- Web export script ----
    // One line of script that loads the whole timeline into an exported page, with paths under
    // the working folder made relative to its "attachments". The inspector template (Base64)
    // is embedded only for the relationship view. Every text placed in the script is escaped
    // for a single-quoted string inside a script element.
    std::string BuildWebExportScript(const std::string& inspectorTemplate, bool relationshipViewMode,
                                     bool flattenTree, bool showOffsets, const std::string& workingFolder);

private:
    ZLEntityUpdates& GetEntityRecord(const ZLEntity* entity);
    // Records the events as UpdateEventSet records the ones it finds added, when they are
    // exactly what the timeline holds beyond the known events; false, changing nothing, if not.
    bool AddJoinedEvents();
    void AddKnownEvent(const FMLibrary::Guid& id, ZLEvent* event);
    // The filter result of an event as the view shows it: 2 unless the filter is applied.
    int FilterResultOf(const ZLEvent* event) const;
    void FillEventDates(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventRelationships(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventValues(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventImage(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventLinks(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventAttachments(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventDependencies(ZLEventUpdates& record, const ZLEvent* event) const;
    void FillEventDependencies(std::map<FMLibrary::Guid, bool>& dependencies, std::vector<FMLibrary::Guid>& successors,
                               const ZLEvent* event) const;
    // Records a display id change of a top-level event that has no record yet, when no filter
    // asks about it again, in its display id entry; false, changing nothing, otherwise.
    bool UpdateDisplayIdAlone(const ZLEvent* event);
    void RememberChildren(const ZLEvent* event);
    // Records the children the event no longer has and remembers the ones it has.
    void CompareChildren(const ZLEvent* event);
    void CompareDeferredChildren();
    // Refreshes what the entity's related events show of it, but for the events the running set
    // update filled.
    void RefreshRelatedEvents(const ZLEntity* entity);
    void FillNewEntityRecord(ZLEntity* entity);
    void FillEntityStart(ZLEntityUpdates& record, const ZLEntity* entity);
    void FillEntityStop(ZLEntityUpdates& record, const ZLEntity* entity);
    // Remembers the events a set update filled while a batch ends.
    void NoteFilledBySetUpdate(const std::vector<std::pair<FMLibrary::Guid, ZLEvent*>>& filled);
    void ComputeStartPixel(ZLRangeProperty* axis);
    void ObserveTimeline();
    std::vector<ZLLaneNode> ReadLaneNodes(const std::string& key, bool expandedParents) const;
    void SetLaneNode(const std::string& key, const FMLibrary::Guid& eventId, const FMLibrary::Guid& laneId, bool on);
    // The first match from the start (direction 0), after the selected event (1) or before
    // it going backwards (-1), wrapping around.
    ZLSearchResult Search(const std::string& text, bool byDisplayId, int direction) const;
    // Runs the step for every known event (entity) that is still alive.
    template <class Step>
    void ForEachKnownEvent(const Step& step) const
    {
        for (const auto& [id, event] : knownEvents) {
            if (event) {
                step(event);
            }
        }
    }
    template <class Step>
    void ForEachKnownEntity(const Step& step) const
    {
        for (const auto& [id, entity] : knownEntities) {
            if (entity) {
                step(entity);
            }
        }
    }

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
    // The set updates the open batch deferred (one per event added or removed), and the events
    // its inner batches named as joining, with their Guids read while they were alive.
    std::size_t deferredEventSetUpdates = 0;
    std::vector<std::pair<FMLibrary::Guid, ZLEvent*>> joinedEvents;
    // Events whose children changed during a batch, compared with the known children once,
    // when the batch ends: n children joining one parent cost n steps, not n squared.
    std::unordered_set<FMLibrary::Guid> childrenToCompare;
    bool entitySetUpdateDeferred = false;
    // Entities whose relationships changed in the open batch: each record is rebuilt once at
    // its end, since rebuilding one walks all of the entity's relationships.
    std::unordered_set<const ZLEntity*> entitiesWithChangedRelationships;
    // While a batch ends: the events whose records its set update filled from the model, in
    // address order. A new entity refreshes the records of its other related events only.
    bool collectFilledEvents = false;
    std::vector<const ZLEvent*> filledBySetUpdate;
    // Finds the Guid of an observed object from its pointer alone, once its fields are gone.
    std::unordered_map<const ZLEvent*, FMLibrary::Guid> eventIdsByObject;
    std::unordered_map<const ZLEntity*, FMLibrary::Guid> entityIdsByObject;
};
