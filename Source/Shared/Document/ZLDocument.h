#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Document/Csv/ZLCsvImportReport.h"
#include "Document/ZLDocumentRecords.h"
#include "Library/FMDocument.h"
#include "Library/FMObserver.h"
#include "Library/FMFileLimits.h"
#include "Library/Guid.h"

class ZLCalendar;
class ZLDateRangeProperty;
class ZLEntity;
class ZLEntityType;
class ZLEvent;
class ZLExternalLink;
class ZLIntegerRangeProperty;
class ZLNamedColor;
class ZLProperty;
class ZLRangeProperty;
class ZLRole;
class ZLSyncManager;
class ZLTemplate;
class ZLTimeSpan;
class ZLTimeline;
class ZLUserPreferenceDelegate;
class ZLViewManager;
struct ErrorReport;
struct TemplateDisplay;
struct ZLCsvTable;
enum class ZLTemplateKeys : int;
enum class ZLPropertyKeys : int;
enum class ZLDateRangePropertyKeys : int;
enum class ZLIntegerRangePropertyKeys : int;
enum class ZLEntityTypeKeys : int;
enum class ZLRoleKeys : int;
enum class ZLNamedColorKeys : int;

namespace FMLibrary {
class FMXmlDocument;
}

namespace Json {
class FastWriter;
class Value;
}

// The document that owns one timeline: it loads it from a file or a template, saves,
// autosaves and backs it up, and runs every user operation inside an event group. When the
// outermost group ends, the update hub (EventGroupEnded) tells the user interface what the
// group changed through the notices below, each at most once per group. The notices are
// pure: the concrete document passes each on to its shell.
class ZLDocument : public FMLibrary::FMDocument,
                   public FMLibrary::FMObserver<ZLTemplate, ZLTemplateKeys>,
                   public FMLibrary::FMObserver<ZLProperty, ZLPropertyKeys>,
                   public FMLibrary::FMObserver<ZLDateRangeProperty, ZLDateRangePropertyKeys>,
                   public FMLibrary::FMObserver<ZLIntegerRangeProperty, ZLIntegerRangePropertyKeys>,
                   public FMLibrary::FMObserver<ZLEntityType, ZLEntityTypeKeys>,
                   public FMLibrary::FMObserver<ZLRole, ZLRoleKeys>,
                   public FMLibrary::FMObserver<ZLNamedColor, ZLNamedColorKeys>,
                   public FMLibrary::FMObserver<ZLUserPreferenceDelegate, std::string> {
public:
    // Loads the path (a template file when isTemplate, else a timeline file by its
    // extension). A failed load leaves the code and message in error and the document
    // without a timeline; the constructor itself never fails.
    ZLDocument(const std::string& path, bool isTemplate, ErrorReport& error);
    // A document with no timeline, loading nothing.
    ZLDocument();
    ~ZLDocument() override;

    // ---- Document base ----
    void FinishLoading() override;
    void SetFilePath(const std::string& path) override;
    std::string GetBackupPath() override;
    void EventGroupStarted() override;
    void EventGroupEnded() override;
    int WriteToPath(const std::string& path, ErrorReport& error) override;
    int WriteToFilePath(ErrorReport& error) override;
    int WriteAutosave(ErrorReport& error) override;
    int WriteBackup(ErrorReport& error) override;

    // ---- Notices to the shell ----
    virtual void SyncErrorUpdateRequired(const std::string& message, bool inProgress) = 0;
    // Two notices that nothing sends; they keep their places among the notices.
    virtual void ReservedNotice1() = 0;
    virtual void ReservedNotice2() = 0;
    // The Base64 text of the incremental update JSON.
    virtual void UpdateWebKitJsonData(const std::string& text) = 0;
    virtual void EntityListUpdateRequired() = 0;
    virtual void EntityTypeListUpdateRequired() = 0;
    virtual void TagListUpdateRequired() = 0;
    virtual void InspectorTemplateUpdateRequired() = 0;
    virtual void InspectorEventDataUpdateRequired() = 0;
    virtual void ManageEntitiesDataUpdateRequired() = 0;
    virtual void ZoomSliderScaleFactorUpdateRequired() = 0;
    virtual void SyncDataUpdateRequired() = 0;
    virtual void SyncProgressUpdateRequired() = 0;
    virtual void SyncDataIsLoading() = 0;
    virtual void SyncItemEditRequired(const std::string& itemId) = 0;

    // ---- Template and preference observation ----
    virtual void TemplateChanged(ZLTemplate* metaTemplate, ZLTemplateKeys key);
    virtual void PropertyChanged(ZLProperty* property, ZLPropertyKeys key);
    virtual void DateRangePropertyChanged(ZLDateRangeProperty* property, ZLDateRangePropertyKeys key);
    virtual void IntegerRangePropertyChanged(ZLIntegerRangeProperty* property, ZLIntegerRangePropertyKeys key);
    virtual void EntityTypeChanged(ZLEntityType* entityType, ZLEntityTypeKeys key);
    virtual void RoleChanged(ZLRole* role, ZLRoleKeys key);
    virtual void NamedColorChanged(ZLNamedColor* color, ZLNamedColorKeys key);
    virtual void PreferenceChanged(ZLUserPreferenceDelegate* store, std::string key);

    void ObservableChanged(ZLTemplate* object, ZLTemplateKeys key) override { TemplateChanged(object, key); }
    void ObservableChanged(ZLProperty* object, ZLPropertyKeys key) override { PropertyChanged(object, key); }
    void ObservableChanged(ZLDateRangeProperty* object, ZLDateRangePropertyKeys key) override
    {
        DateRangePropertyChanged(object, key);
    }
    void ObservableChanged(ZLIntegerRangeProperty* object, ZLIntegerRangePropertyKeys key) override
    {
        IntegerRangePropertyChanged(object, key);
    }
    void ObservableChanged(ZLEntityType* object, ZLEntityTypeKeys key) override { EntityTypeChanged(object, key); }
    void ObservableChanged(ZLRole* object, ZLRoleKeys key) override { RoleChanged(object, key); }
    void ObservableChanged(ZLNamedColor* object, ZLNamedColorKeys key) override { NamedColorChanged(object, key); }
    void ObservableChanged(ZLUserPreferenceDelegate* object, std::string key) override
    {
        PreferenceChanged(object, std::move(key));
    }
    // Template parts leave the template alive (undo keeps them), and the document stops
    // observing them first, so nothing is to be done when one dies.
    void ObservableDestroyed(ZLTemplate*) override {}
    void ObservableDestroyed(ZLProperty*) override {}
    void ObservableDestroyed(ZLDateRangeProperty*) override {}
    void ObservableDestroyed(ZLIntegerRangeProperty*) override {}
    void ObservableDestroyed(ZLEntityType*) override {}
    void ObservableDestroyed(ZLRole*) override {}
    void ObservableDestroyed(ZLNamedColor*) override {}
    void ObservableDestroyed(ZLUserPreferenceDelegate*) override {}

    // Bring one observed map in step with the template: stop observing parts that left it,
    // register with parts that joined it.
    void UpdateObservedProperties();
    void UpdateObservedRangeProperties();
    void UpdateObservedEntityTypes();
    void UpdateObservedRoles();
    void UpdateObservedNamedColors();
    void ObserveProperty(ZLProperty* property);
    void ObserveDateRangeProperty(ZLDateRangeProperty* property);
    void ObserveIntegerRangeProperty(ZLIntegerRangeProperty* property);
    void ObserveEntityType(ZLEntityType* entityType);
    void ObserveRole(ZLRole* role);
    void ObserveNamedColor(ZLNamedColor* color);
    // Recomputes every date text the page shows (the date order or the system's formats
    // changed), as one update cycle of its own.
    void UpdateEventDateStrings();
    // The range property the view should use as its axis: the one named "Date", else the
    // first in Guid order, never the one given as excluded; null when there is none.
    ZLRangeProperty* PreferredAxisRangeProperty(const ZLRangeProperty* excluded = nullptr) const;
    // Points the view at the preferred axis when its own left the template (a deletion, or
    // the undo of an addition) or is about to (leaving), so it never shows a range property
    // the template lost.
    void KeepAxisInTemplate(const ZLRangeProperty* leaving = nullptr);

    // ---- Hub requests ----
    // One empty event group, so that the hub sends whatever is pending.
    void FlushPendingUpdates();
    void SetInspectorTemplateUpdateRequired() { InspectorTemplateUpdatePending = true; }
    void SetSyncDataUpdateRequired() { SyncDataUpdatePending = true; }
    void SetSyncProgressUpdateRequired() { SyncProgressUpdatePending = true; }
    void SetSyncItemEditRequired(const std::string& itemId) { SyncItemToEdit = itemId; }
    void SetViewUpdateRequired();

    // ---- Onboarding suggestions ----
    // Neither registers undo: they mark the document modified instead.
    void AddSuggestion(const std::string& id);
    // ids: comma-separated; blanks around each id are ignored.
    void MarkSuggestionsComplete(const std::string& ids);

    // ---- Queries for the bridge ----
    double MinUnitScaleAllowed() const;
    double MaxUnitScaleAllowed() const;
    // One entry per entity type, by ascending sort order.
    std::vector<LaneMenuEntry> EntityTypesForLaneMenu() const;

    // ---- Loading ----
    // Kind of a timeline file by its extension (any letter case): 1 "zell2" (timeline XML),
    // 2 "zellxml" (version-1 XML), 0 anything else (zipped package).
    static int FileKindForPath(const std::string& path);
    bool Load(const std::string& path, bool isTemplate, ErrorReport& error);
    // The document's own folder in the cache, made when missing.
    std::string GetWorkingFolder() const;
    std::string TimelineJsonPath() const;
    bool LoadZipPackage(const std::string& path, ErrorReport& error);
    bool LoadTimelineJson(const std::string& jsonPath, const std::string& packagePath, ErrorReport& error);
    bool LoadXml(const std::string& path, ErrorReport& error);
    bool LoadVersion1Xml(const std::string& path, ErrorReport& error);
    bool LoadTemplateXmlText(const std::string& text, ErrorReport& error);
    bool LoadTimelineXmlText(const std::string& text, ErrorReport& error);

    // ---- Saving ----
    // 0 written, 2 failed (error tells why); the format follows the path's extension.
    int WriteTimelineFile(const std::string& path, ErrorReport& error);
    // 0 written, 1 nothing to autosave, 2 failed.
    int AutosaveIfNeeded(ErrorReport& error);
    void RemoveAutosaveFiles();
    // The timeline as XML text, for a host that saves from memory.
    struct Contents {
        int code = 0;
        std::string text;
    };
    Contents DocumentContentsToSave(const std::string& finalPath);

    // ---- Access ----
    ZLTimeline* GetTimeline() const { return Timeline.get(); }
    ZLViewManager* GetViewManager() const { return ViewManager.get(); }
    ZLSyncManager* GetSyncManager() const { return SyncManager.get(); }
    ZLTemplate* GetMetaTemplate() const;
    const FMLibrary::Guid& GetDocumentGuid() const { return DocumentGuid; }
    bool GetIsLoaded() const { return IsLoaded; }
    std::int64_t GetAttachmentSizeLimit() const { return AttachmentSizeLimit; }
    // Every JSON text the document hands out: compact, one line.
    std::string WriteJson(const Json::Value& value) const;

    // ---- Event operations ----
    // Each runs in one event group (one undo step, one update), except GetSelectedEventCount.
    // Id lists are Guid texts joined by ","; a null Guid means top level. Moves, resizes and
    // new events go along the view's axis unless a range property is named.
    // The new event, selected alone; none when the relationships text is no JSON object or
    // the start or duration does not read.
    ZLEvent* AddEvent(const std::string& title, const std::string& colorName, const std::string& parentId,
                      bool preserveParentRange, const std::string& startText, const std::string& durationText,
                      const std::string& relationshipsText);
    // A new parent at the first selected event's start, holding the whole selection.
    ZLEvent* EmbedSelectedEventsInNewParent(const std::string& title, const std::string& colorName,
                                            const std::string& parentId);
    void DeleteSelectedEvents();
    void SelectionChanged(const std::string& eventIds);
    int GetSelectedEventCount() const;
    void SetEventsParent(const std::string& eventIds, const std::string& parentId, bool preserveParentRange);
    void MoveEventsToParent(const std::string& eventIds, const std::string& parentId, bool preserveParentRange);
    void MoveEventsByValue(const std::string& eventIds, double amount);
    void ResizeEventsByValue(const std::string& eventIds, double amount);
    // Only on a date axis.
    void MoveEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span);
    void ResizeEventsByTimeSpan(const std::string& eventIds, const ZLTimeSpan& span);
    // A duration of the axis calendar, or on another axis the number the text begins with.
    void MoveSelectedEventsByDuration(const std::string& durationText);
    void MoveEventToTimestamp(const std::string& eventId, std::int64_t timestamp, int precision);
    void ResizeEventToEndTimestamp(const std::string& eventId, std::int64_t timestamp, int precision);
    void SetEventsTitle(const std::string& eventIds, const std::string& title);
    void SetEventsColor(const std::string& eventIds, const std::string& colorName);
    void SetEventsPriority(const std::string& eventIds, int priority);
    // The text as a string value, unconverted.
    void SetEventsValue(const std::string& eventIds, const std::string& value, const std::string& propertyId);
    // The text converted to the property's kind; the inspector's template is sent again.
    void SetEventsValueFromText(const std::string& eventIds, const std::string& value, const std::string& propertyId);
    void SetEventsStart(const std::string& eventIds, double value, int precision, const std::string& rangePropertyId);
    void SetEventsEnd(const std::string& eventIds, double value, int precision, const std::string& rangePropertyId);
    void SetEventsStartFromText(const std::string& eventIds, const std::string& text,
                                const std::string& rangePropertyId);
    void SetEventsEndFromText(const std::string& eventIds, const std::string& text, const std::string& rangePropertyId);
    void SetEventsDurationFromText(const std::string& eventIds, const std::string& text,
                                   const std::string& rangePropertyId);
    void FindAndReplace(const std::string& find, const std::string& replacement, bool titles, bool properties,
                        bool tags, bool entityNames, bool bookmarks);

    // ---- Dependency, relationship and tag operations ----
    // The listed events follow the predecessor on the range property. All or nothing: when
    // one of them would close a loop, none is added.
    void AddPredecessor(const std::string& eventIds, const std::string& predecessorId, const std::string& offsetText,
                        bool toStart, const std::string& rangePropertyId);
    // The given event follows each listed event; all or nothing as above.
    void AddSuccessor(const std::string& eventIds, const std::string& successorId, const std::string& offsetText,
                      bool toStart, const std::string& rangePropertyId);
    void RemovePredecessor(const std::string& eventIds, const std::string& predecessorId,
                           const std::string& rangePropertyId);
    void RemoveSuccessor(const std::string& eventIds, const std::string& successorId,
                         const std::string& rangePropertyId);
    // The old dependency gives way to the new one; when the new one is refused, the old stays.
    void EditPredecessor(const std::string& eventIds, const std::string& oldPredecessorId,
                         const std::string& newPredecessorId, const std::string& offsetText, bool toStart,
                         const std::string& rangePropertyId);
    void EditSuccessor(const std::string& eventIds, const std::string& oldSuccessorId,
                       const std::string& newSuccessorId, const std::string& offsetText, bool toStart,
                       const std::string& rangePropertyId);
    // The selected events end to end in start order on the axis; nothing when one of them
    // already follows a predecessor there.
    void MakeSelectedEventsConsecutive();
    // Chains the selected events in start order with dependencies that keep their gaps;
    // nothing when one has children or a link would close a loop.
    void MakeSelectedEventsDependent();
    void RemoveSelectedEventsDependencies();
    void AddRelationshipToEntity(const std::string& eventIds, const std::string& entityId, const std::string& roleId,
                                 double percentage);
    // The entity of that name (made when missing) in the role; nothing when the name belongs
    // to an entity of another type or the role is unknown.
    void AddRelationshipToNewEntity(const std::string& eventIds, const std::string& entityName,
                                    const std::string& roleId, double percentage);
    void RemoveRelationshipToEntity(const std::string& eventIds, const std::string& entityId);
    void RemoveRelationshipsForRole(const std::string& eventIds, const std::string& roleId);
    // The text split at "," with blanks and tabs trimmed from each piece.
    void AddTags(const std::string& eventIds, const std::string& tagsText);
    void RemoveTag(const std::string& eventIds, const std::string& tag);
    void SetEventsTags(const std::string& eventIds, const std::vector<std::string>& tags);
    void RemoveTagFromAllEvents(const std::string& tag);
    // Every event that has the second tag gets the first instead.
    void EditTagInAllEvents(const std::string& newTag, const std::string& oldTag);

    // ---- Links, attachments and images ----
    // Each call makes one new Guid shared by the records of every listed event (ids: Guid
    // texts joined by ","); an id that names no event is skipped.
    // The path stays where it is: the link keeps it as both its absolute and relative target.
    void AddExternalLink(const std::string& eventIds, const std::string& path, const std::string& description);
    // Copies the file once into the working folder as "<Guid>.<extension>"; false, with a line
    // on the standard output, when it is over the attachment size limit or cannot be copied.
    bool AddAttachment(const std::string& eventIds, const std::string& sourcePath, const std::string& title);
    // Copies the image as an attachment is copied, without the attachment limit (refused only
    // when no package could hold it and open again), and makes its thumbnail
    // "thumb_<copied name>"; an image that cannot be scaled is set all the same.
    bool SetImage(const std::string& eventIds, const std::string& sourcePath, const std::string& title);
    // The old link goes from each listed event and each gets a new one; one new Guid per call.
    void EditExternalLink(const std::string& eventIds, const std::string& linkId, const std::string& path,
                          const std::string& description);
    void RemoveExternalLink(const std::string& eventIds, const std::string& linkId);
    void RenameAttachment(const std::string& eventIds, const std::string& attachmentId, const std::string& title);
    void RemoveAttachment(const std::string& eventIds, const std::string& attachmentId);
    bool RemoveImageForEvents(const std::string& eventIds);

    // ---- Linked files into the document (Document/Events/ZLDocumentLinkedFiles.cpp) ----
    // A link names a local file only when its path is absolute once its scheme is removed;
    // others are left alone. A file taken in replaces its link; one that is not keeps it.
    // Each event's first image link, when a local file that is a picture (as a downloaded one
    // must be), becomes the event's image.
    bool ImportLinkedImagesForUpgrade();
    // Every link to a local file becomes an attachment; false when a file was not attached.
    bool AttachLocalExternallyLinkedFiles();
    // Fetches each event's first image link that is a web address into the cache's
    // "Downloads" (a new Guid name with the address's extension: 1 to 10 letters or digits,
    // else the address is not fetched); AttachDownloadedFiles runs when all have finished,
    // unless the document went first.
    void DownloadAndAttachRemoteImageFiles();
    // The downloads' (address, destination) pairs. Each event whose first image link is still
    // one of the addresses takes the next file fetched for that address, when it is a regular
    // file within the attachment limit that begins like an image: as its image, or as an
    // attachment when it has one. Every fetched file is removed afterwards.
    void AttachDownloadedFiles(const std::vector<std::pair<std::string, std::string>>& downloads);
    // The path of every link that is no web address.
    std::vector<std::string> AllExternalFilePaths() const;
    // Bytes in the local files those links name.
    std::int64_t ExternalFilesTotalSize() const;

    // ---- View settings in the user-interface state (Document/ViewSettings) ----
    // Saved with the timeline, never undone. Setters run in an event group and raise no
    // notice of their own; a getter of a key never stored stores its default and answers it.
    // A scale that is not a finite number above 0 changes nothing; otherwise it is stored and
    // given to the axis, which recomputes its ticks.
    void SetUnitScale(double unitScale);
    // x is kept unless it is the smallest 64-bit value; y is always stored.
    void SetScrollPosition(std::int64_t x, std::int64_t y);
    void SetRelationshipViewMode(bool on);
    void SetSideBarExpanded(bool expanded);
    void SetRelationshipEventColumnExpanded(bool expanded);
    void SetRelationshipViewFlattenTree(bool flattened);
    void SetRelationshipViewShowOffsets(bool shown);
    void SetInspectorOpen(bool open);
    // Widths that are not finite numbers are not stored.
    void SetInspectorWidth(double width);
    void SetSyncBinderWidth(double width);
    void SetLaneCollapsed(const std::string& entityId, bool collapsed);
    void SetNodeShowingMoreInfo(const std::string& eventId, const std::string& laneId, bool showing);
    void SetParentNodeExpanded(const std::string& eventId, const std::string& laneId, bool expanded);
    // Entity Guid texts joined by ","; the visible ones are turned on first.
    void SetColumnState(const std::string& visibleIds, const std::string& hiddenIds);
    void SetEntityColumnType(const std::string& entityTypeId);
    // Defaults: false, true, false, false, true, true.
    bool IsRelationshipViewMode();
    bool IsSideBarExpanded();
    bool IsRelationshipEventColumnExpanded();
    bool IsRelationshipViewTreeFlattened();
    bool ShouldRelationshipViewShowOffsets();
    bool IsInspectorOpen();
    // Default 350 (stored as the integer "350").
    double GetInspectorWidth();
    double GetSyncBinderWidth();
    std::string GetDisplaySkin() const;
    // "OriginX", "OriginY", "Width" and "Height", without an event group.
    void SetWindowFrame(int x, int y, int width, int height);
    // True, with the outs set, only when all four are stored.
    bool GetWindowFrame(int& x, int& y, int& width, int& height) const;

    // ---- Filters, search and export queries (Document/ViewSettings) ----
    // Turns the filter off and the lanes by type off; the filter keeps its items.
    void ShowAllEvents();
    void SetFilterIsActive(bool active);
    bool IsFilterActive() const;
    void SetCurrentFilterString(const std::string& conditions);
    void AddFilterItem(const std::string& logic, const std::string& scope, const std::string& value);
    void RemoveFilterItem(const std::string& itemId);
    std::uint32_t FilterItemCount() const;
    void SaveCurrentFilter(const std::string& name);
    void LoadSavedFilter(const std::string& name);
    void RemoveSavedFilter(const std::string& name);
    std::vector<std::string> SavedFilterNames() const;
    // Each answers {"scrollPosition", "selectEventId", "highlightString"} compact and in
    // Base64, or "" when nothing is found. PerformSearch first reads the text as a position of
    // the template's first range property (on an integer one only a whole number): a position
    // read whole jumps there (the null Guid, no highlight); anything else searches titles.
    std::string PerformSearch(const std::string& text);
    std::string FindNext(const std::string& text);
    std::string FindPrevious(const std::string& text);
    // The text read as a position of the template's first range property; 0 and not valid
    // when it does not read or there is no range property.
    std::int64_t TimestampForPositionString(const std::string& text, bool& valid) const;
    // The whole view as the page's update JSON (Base64), for image export and printing.
    std::string EntireJsonForExport(const std::string& skin, bool omitCollapsedLanes, double textSize);
    // The script of an exported web page; stores the relationship view's defaults it reads.
    std::string EntireJsonForWebExport();
    // The image, thumbnail and attachment files the exported page copies.
    std::vector<std::string> AttachedFileListForWebExport() const;

    // ---- Entities and bookmarks ----
    // Each runs in one event group. Ids are Guid texts; ids that name nothing are passed on to
    // the timeline, which ignores them. Entity edits tell the entity manager at once
    // (ManageEntitiesDataUpdateRequired), before any onboarding step is marked.
    void SetEntityName(const std::string& entityId, const std::string& name);
    void SetEntityNotes(const std::string& entityId, const std::string& notes);
    void SetEntityColor(const std::string& entityId, const std::string& color);
    // Ties the entity's start (end) to the event's start when addToStart, else to its end, plus
    // the offset text read on the template's first range property.
    void SetEntityCreateEvent(const std::string& entityId, const std::string& eventId, const std::string& offsetText,
                              bool addToStart);
    void SetEntityDestroyEvent(const std::string& entityId, const std::string& eventId,
                               const std::string& offsetText, bool addToStart);
    void RemoveEntityCreateEvent(const std::string& entityId);
    void RemoveEntityDestroyEvent(const std::string& entityId);
    // A date or number text on the template's first range property; an empty text clears it.
    void SetEntityCreatePosition(const std::string& entityId, const std::string& positionText);
    void SetEntityDestroyPosition(const std::string& entityId, const std::string& positionText);
    void DeleteEntity(const std::string& entityId);
    // A new entity with notes, colour and both ties (an event when its id is not null, else the
    // date text when it is not empty). Nothing at all when the name is taken or the type id
    // names no entity type.
    void AddEntity(const std::string& name, const std::string& entityTypeId, const std::string& notes,
                   const std::string& color, const std::string& createEventId, const std::string& createOffset,
                   bool createAddToStart, const std::string& createDate, const std::string& destroyEventId,
                   const std::string& destroyOffset, bool destroyAddToStart, const std::string& destroyDate);
    // A new entity of the type, optionally related in the role to the selected events, with a
    // create tie to the event when it exists, else at the date text when it is not empty.
    // Nothing at all when the name is taken or the type id names no entity type.
    void AddEntityForType(const std::string& name, const std::string& entityTypeId, bool addToSelectedEvents,
                          const std::string& roleId, const std::string& createEventId,
                          const std::string& createOffset, bool addToStart, const std::string& createDate);
    // A new entity of the type, also where entities of other types have the name, as the
    // imports make those a role names: they read a role's names within its type. Null, and
    // nothing done, when the type has an entity of that name or the id names no type.
    ZLEntity* AddEntityInType(const std::string& name, const std::string& entityTypeId);
    void AddBookmark(const std::string& name, std::int64_t timestamp, double unitScale);
    void RenameBookmark(const std::string& bookmarkId, const std::string& name);
    void RemoveBookmark(const std::string& bookmarkId);
    // Stored in the user-interface state "BookmarkSortByName" (saved, not undone).
    void SortBookmarksByName();
    void SortBookmarksByDate();

    // ---- CSV files (Document/Csv) ----
    // Every event as one line, in event Guid order: "EventID" (the display id), "Title", one
    // start, duration and end triple per range property in Guid order, "Parent", "Color",
    // "Tags", "Links" (several values joined by "|"), then a column per property and per role.
    // Date forms: 0 "%d %B %Y", 1 "%Y-%m-%d", 2 "%d/%m/%Y", 3 "%m/%d/%Y", any other none;
    // then the time in 24 or 12 hours. Only reads the model: no group, no undo, no notice.
    // False when the file could not be written whole; an earlier file at the path is kept.
    bool ExportCsv(const std::string& path, int dateForm, bool twentyFourHour, bool comma);
    // The import's first step: the file's column names and the template's display data as a
    // two-element JSON array, compact and in Base64; remembers path, delimiter and header
    // flag. Empty, remembering nothing, when the file does not read.
    std::string ImportCsvFirstModal(const std::string& path, bool comma, bool header);
    // The second step: imports the remembered file through the page's column mapping.
    void ImportCsvSecondModal(const std::string& mapping, bool commaSplit, bool pipeSplit);
    // The mapping is a JSON array of {"header": column name, "option": what the column holds}.
    // Rows become events on the view's axis with tags, links, values, entities (made when
    // missing) and parents, all in one event group: one undo step. The created events end up
    // selected. Nothing without a "Title" and a "Start" column, and nothing from a file of more
    // data rows than the limit, which the report names.
    void ImportCsv(const std::string& mapping, bool commaSplit, bool pipeSplit);
    // The most data rows one import takes: an import of that many rows of a dozen cells each
    // stays well within 3 GB.
    static constexpr std::size_t kCsvImportRowLimit = 200000;
    // What the last import step told: a first step whose file did not read leaves its error
    // here; a second step leaves its counts and what it left out.
    const ZLCsvImportReport& GetCsvImportReport() const { return CsvImportReport; }
    // The order of day and month that the user gives for the numeric dates of the next imports
    // (ZLDateFormatDelegate::DayMonthYear or MonthDayYear), over what their files show; 0 for
    // none given, which leaves out the dates that read both ways where no date of a file and
    // no chosen preference tells the order.
    void SetCsvDayMonthOrder(int order) { CsvDayMonthOrder = order; }
    int GetCsvDayMonthOrder() const { return CsvDayMonthOrder; }
    // The older fixed-header import of parsed rows (ZLTimeline::ImportCsvRows), in one event group.
    void ImportCsvRows(const std::vector<std::vector<std::string>>& rows, const std::vector<std::string>& columnNames);
    // A case-file export (comma-separated, fixed column names) on the case-file template: each
    // row makes an event, or updates the one an earlier import made from the row with the same
    // "MF_LINK", with its title, dates, colour, three values and entities in five roles. One
    // event group; the first row is data while the remembered header flag is clear.
    void ImportCaseFileCsv(const std::string& path);
    // Whether the template has what the case-file import fills: a Gregorian absolute date range
    // as its first range property, the properties "Disputed by who" (multi-line text), "%age"
    // (percentage) and "Event dates are..." (list), and the entity types "Issue", "Relevance",
    // "Impact Assessment", "Status-type" and "Impacted Party", each with a role of its name.
    bool HasCaseFileTemplate() const;

    // ---- Clipboard, paste and duplicate ----
    // Events travel as a styled JSON text {"data": [event items], "source": the unique id,
    // "type": "eventArray"}; a paste makes new events and matches everything else by name.
    // The text of the selected events with their children (no event group).
    std::string SelectionToClipboardJson();
    // Puts that text on the clipboard, also for an empty selection (no event group).
    void CopySelection();
    void CutSelection();
    bool CanPaste() const;
    void Paste();
    // Pastes the selection's text without touching the clipboard.
    void DuplicateSelection();
    // Selects exactly the new top-level events. False, changing nothing, for text that is no
    // JSON object, whose "type" is not "eventArray" or that has no "data" array.
    bool PasteEventsJson(const std::string& text);
    // The new event (under parentId, else under its own "parentId" when the text is from this
    // document) with its children; none when the item has no readable start and span on the
    // axis by the axis's name.
    ZLEvent* AddEventFromJson(const Json::Value& item, bool sameDocument, const FMLibrary::Guid& parentId);

    // ---- Lanes, entity order and to-dos ----
    // Lanes by the entity type of that exact name; a name of no type switches lanes off.
    // Both lane choices mark the onboarding steps of the type's name.
    void ChangeLanesToType(const std::string& entityTypeName);
    // One lane: the entity's (none for a Guid of no entity) under its own type, else under
    // the given type; nothing changes when neither is found.
    void ChangeLaneToSingleEntity(const std::string& entityId, const std::string& entityTypeId);
    // The lane entity type's Guid text; "" without one.
    std::string EntityLaneId() const;
    // An empty or null lane Guid takes the events out of every lane instead.
    void MoveEventsToLane(const std::string& eventIds, const std::string& laneId);
    void CopyEventsToLane(const std::string& eventIds, const std::string& laneId);
    // Out of every lane of the lane entity type; nothing without one.
    void RemoveEventsFromLanes(const std::string& eventIds);
    void MoveEntity(const std::string& entityId, const std::string& targetId);
    // Sends the inspector template, entity manager and entity type list notices at once.
    void MoveEntityType(const std::string& entityTypeName, const std::string& targetName);
    // A null type Guid sorts the lane entity type's entities; "age", "firstAppearance",
    // "frequency", anything else by name.
    void SortEntitiesOfType(const std::string& entityTypeId, const std::string& criteria);
    void SortEntitiesByName();
    void SortEntitiesByAge();
    void SortEntitiesByFirstAppearance();
    void SortEntitiesByFrequency();
    // To-do items are not undoable: each edit marks the document modified, found or not.
    void AddTodoItem(const std::string& text);
    void EditTodoItem(const std::string& id, const std::string& text);
    void MarkTodoItem(const std::string& id, bool complete);
    // ids: comma-separated.
    void DeleteTodoItems(const std::string& ids);
    void MoveTodoItem(const std::string& id, int index);
    // Only a real removal marks the document modified.
    void DeleteSuggestions(const std::string& ids);

    // ---- Sync entry points (Document/ZLDocumentSync.cpp) ----
    // Each reaches the sync manager; those that may change anything run in one event group.
    // Event id lists are Guid texts joined by ","; item id lists the project's own ids joined by
    // "," (never read as Guids). JSON answers are compact and in Base64. Without an open
    // project the queries answer as for no project and the actions change nothing.
    bool IsSyncProjectOpen() const;
    // The open project's unique id; "" without one.
    std::string OpenedSyncProjectId() const;
    // (description, patterns) of the project files a user may choose.
    std::vector<std::pair<std::string, std::string>> AllowedFileExtensionsForSync() const;
    // True when the project at the path is open. False with the error untouched while a project
    // is open; false with the manager's error when it does not open.
    bool LoadSyncProject(const std::string& path, ErrorReport& error);
    bool LoadUlyssesSyncProject(ErrorReport& error);
    // The project stored under the timeline's "LastSyncProject"; 13 when none is stored.
    bool LoadLastSyncProject(ErrorReport& error);
    bool CanCloseSyncProject() const;
    void CloseSyncProject();
    void RefreshSyncProject();
    // Removes the timeline's stored sync data of the project, unless it is the open one's.
    void ForgetSyncProject(const std::string& projectId);
    // [{"id", "name", "fullPath"}] of every project with a stored last path, in id order.
    std::string SyncFetchProjectListJson() const;
    std::string SyncFetchJsonTree() const;
    // {"show", "label", "progress"}; without a project nothing is in progress.
    std::string SyncFetchJsonRemoteProgress() const;
    std::string SyncFetchStatusForItemId(const std::string& itemId) const;
    // "" without an open project or its sync data.
    std::string SyncFetchJsonSettings() const;
    bool AreSyncSettingsConfigured() const;
    void UpdateSyncSettings(const std::string& settingsJson);
    void SyncExpandedItemsChanged(const std::string& itemIds, int tab);
    bool SyncItemIdsIncludesSpecialItems(const std::vector<std::string>& itemIds) const;
    // One Guid per item id, in order: the linked event's, the null Guid for an item without one.
    std::vector<FMLibrary::Guid> SyncEventIdsForItemIds(const std::vector<std::string>& itemIds) const;
    void CreateEventsFromSyncItems(const std::string& itemIds, const std::string& rangePosition,
                                   const std::string& laneId);
    void CreateSyncItemsForEvents(const std::string& eventIds, const std::string& parentItemId, int index);
    void CreateItemsInInboxForEvents(const std::string& eventIds);
    void MoveSyncItems(const std::string& itemIds, const std::string& parentItemId, int index);
    void LinkEventAndSyncItem(const std::string& eventId, const std::string& itemId);
    void UnlinkSyncItems(const std::string& itemIds);
    void UnlinkSyncEvents(const std::string& eventIds);
    // Only for the open project of that id (any letter case); the view updates in any case.
    void RemoveSyncLinkForProject(const std::string& eventIds, const std::string& projectId);
    void IgnoreSyncItems(const std::string& itemIds);
    void IgnoreSyncItemSubtrees(const std::string& itemIds);
    void UnignoreSyncItemSubtrees(const std::string& itemIds);
    void IgnoreSyncEvents(const std::string& eventIds);
    // The resolution ("unchanged", "merged", "keepItem", "keepEvent", "conflict") of one mapped
    // field of the item's link.
    void ChooseResolution(const std::string& itemId, const std::string& propertyKey,
                          const std::string& resolutionKey);
    void ChooseProjectValuesForSyncItems(const std::string& itemIds);
    void ChooseTimelineValuesForSyncItems(const std::string& itemIds);
    void UpdateSyncItems(const std::vector<std::string>& itemIds);
    void SyncUpdateAll();
    void SyncCreateNewItem(const std::string& name, const std::string& parentItemId);
    void SyncCreateNewFolder(const std::string& name, const std::string& parentItemId);
    void SyncRenameItem(const std::string& itemId, const std::string& name);
    void SyncMoveItemsToTrash(const std::string& itemIds);

    // ---- Inspector ----
    // The inspector's JSON of the selection (Base64), with the open outside project deciding
    // which linked items may be unlinked; {"enabled":false} without a loaded timeline.
    std::string InspectorEventJson() const;

    // ---- Entity lists, tag list and display settings ----
    // Entity type name -> its entities by sort order, every type (types sharing a name share
    // the key of the later one in Guid order); positions are formatted by the template's
    // first range property.
    std::map<std::string, std::vector<EntityListEntry>> BuildEntityLists() const;
    // The lists as one JSON object of arrays (Base64).
    std::string EntitiesByTypeJson() const;
    // The timeline's tags in byte order as a JSON array (Base64); the page has the list now.
    std::string TagListJson();
    bool TimelineContainsEvents() const;
    // Any event or entity.
    bool TimelineContainsData() const;
    // Applies the page's display settings as one undo step ("Display Settings") that
    // applies the earlier settings again.
    void SetDisplaySettingsJson(const std::string& text);
    // The next update carries the display template.
    void DisplaySettingsUpdated();

    // ---- Template editor ----
    // A snapshot of the template for the template editor; changes nothing.
    TemplateDisplay BuildTemplateDisplay() const;
    // BuildTemplateDisplay's object, compact and in Base64.
    std::string TemplateJsonForDisplay() const;
    // A new calendar from the editor's calendar object (the form TemplateJsonForDisplay
    // writes); null when the calendar readers would refuse it (no eras, months or weekdays,
    // no hours in a day, a month or era of no length).
    static std::unique_ptr<ZLCalendar> CalendarFromEditorJson(const Json::Value& calendar);
    // Brings the template into line with the editor's JSON text, carrying the consequences
    // into the timeline's data, as one undoable step. Text that is no JSON object changes
    // nothing.
    void UpdateTemplate(const std::string& text);

    // ---- Custom template file ----
    // Writes the editor's template object as a new, stand-alone template file (fresh Guids
    // throughout, named after the file) with the open timeline's information-panel columns.
    // Only a visible ".xml" file directly in the application's "CustomTemplates" folder is
    // written; any other path writes nothing and says so on the standard output. Nothing
    // is reported to the caller.
    void SaveCustomTemplate(const std::string& jsonText, const std::string& path);

private:
    // Makes the timeline the document's own after a reader built it, or drops it.
    void SetTimeline(std::unique_ptr<ZLTimeline> timeline);
    void DiscardTimeline();
    bool LoadTemplateXml(const FMLibrary::FMXmlDocument& xml, const std::string& path, ErrorReport& error);
    bool ReadTimelineXml(const FMLibrary::FMXmlDocument& xml, const std::string& path, ErrorReport& error);
    // Parses the text and reads it with the reader; finishes loading on success.
    bool LoadXmlText(const std::string& text, ErrorReport& error,
                     const std::function<bool(const FMLibrary::FMXmlDocument&, ErrorReport&)>& read);
    void AddTemplateSuggestions();
    void SetUpAxisAndLanes();
    // Lets the undo manager renumber the display ids, when the view asks for it, just before
    // each outermost group closes.
    void RenumberInClosingGroups();
    // Whether searches walk the events in display-id order (else by start).
    bool SearchesInDisplayOrder();
    // Takes in the file of each (event, link) pair whose link names a local file, through the
    // step (event id, path, title); a link taken in goes. False when one stayed.
    using TakeInStep = std::function<bool(const std::string&, const std::string&, const std::string&)>;
    bool TakeInLinkedFiles(const std::vector<std::pair<ZLEvent*, ZLExternalLink*>>& links, const TakeInStep& takeIn);
    void StopObservingTemplate();
    std::string AutosaveBasePath() const;
    // WriteTimelineFile in the format that the extension of formPath names.
    int WriteTimelineFileAs(const std::string& path, const std::string& formPath, ErrorReport& error);
    // "OpenDocuments/" and the document's Guid: the working folder below the cache.
    std::string WorkingFolderName() const;

protected:
    // Members, in the order the document's other operations expect.
    FMLibrary::Guid DocumentGuid;
    std::unique_ptr<ZLTimeline> Timeline;
    std::unique_ptr<ZLViewManager> ViewManager;
    std::unique_ptr<ZLSyncManager> SyncManager;
    ZLTemplate* ObservedTemplate = nullptr;
    std::map<FMLibrary::Guid, ZLProperty*> ObservedProperties;
    std::map<FMLibrary::Guid, ZLRangeProperty*> ObservedRangeProperties;
    std::map<FMLibrary::Guid, ZLEntityType*> ObservedEntityTypes;
    std::map<FMLibrary::Guid, ZLRole*> ObservedRoles;
    std::map<FMLibrary::Guid, ZLNamedColor*> ObservedNamedColors;
    bool InspectorTemplateUpdatePending = false;
    // The view whose batch the open event group holds, if any.
    ZLViewManager* BatchedViewManager = nullptr;
    bool SyncDataUpdatePending = false;
    bool SyncProgressUpdatePending = false;
    std::string SyncItemToEdit;
    bool IsLoaded = false;
    std::unique_ptr<Json::FastWriter> JsonWriter;
    std::string CsvImportPath;
    char CsvDelimiter = ',';
    bool CsvHasHeader = false;
    // The seed of each CSV import's random colours; the clock when empty. Tests fix it.
    std::function<std::uint64_t()> CsvImportSeed;
    int CsvDayMonthOrder = 0;
    // The most data rows one CSV import takes: a larger file is refused whole. Tests lower it.
    std::size_t CsvImportRowLimit = kCsvImportRowLimit;
    // Shown what each step of a CSV import read of its file. Tests count the rows.
    std::function<void(const ZLCsvTable&)> CsvRowsRead;
    ZLCsvImportReport CsvImportReport;
    std::vector<std::string> PendingDownloadRequests;
    std::int64_t AttachmentSizeLimit = 52428800;
    // A picture up to this size is always held by a package (its fixed budget); a larger one is
    // tried on the package writer first. Tests lower it with the archive limits.
    std::uint64_t PictureSizeAlwaysHeld = FMLibrary::FMZipLimits().minimumBudget;
    // Clipboard, paste and duplicate: how deep the pasted children run at the moment.
    int PasteDepth = 0;

private:
    // The preference registration is made once the constructor ran.
    bool observingPreferences = false;
    // The oldest backup, removed once the next backup is written.
    std::string backupToRemove;
};

// Orders events by their start on the range property (signed comparison), events without a
// start there last; a strict weak order for sorting, with no fixed order among equal starts.
bool EventPositionLess(const FMLibrary::Guid& rangePropertyId, const ZLEvent* a, const ZLEvent* b);
