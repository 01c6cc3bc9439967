#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ZLBRGDocument;
class ZLBRGUndoManager;
class ZLCsvImportReport;
class ZLOBJDocumentProtocol;
struct PlatformError;

// One entry of the lane menu: an entity type and whether the lanes are grouped by it.
struct ZLBRGLaneMenuEntry {
    // The entity type's Guid text.
    std::string id;
    std::string name;
    bool selected = false;
};

// The facade through which the shell and the page reach one timeline document: it owns the
// document, turns platform values into the core's texts and numbers, runs one document
// operation per method and turns the result back. Texts cross as UTF-8; id lists as one text
// of ids joined by ","; errors as a PlatformError where the caller gives a place for one.
// Every other method reports nothing: a document operation that cannot be done changes
// nothing. Each operation runs in the document's own event group, so its notices reach the
// window before the method returns. Main thread only.
class ZLBRGDocumentBridge {
public:
    // Each loads the file completely, then lets the document send the window what loading
    // left pending (normally the first update) before it returns. Null on failure, with the
    // error in the domain "ZellTimeline": 101 for a timeline file, 102 for a template, the
    // fixed description and the core's message as the reason; nothing is sent to the window.
    // Paths are the file URLs' paths; a version-1 file may come through either URL form.
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_fileURL_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error);
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_version1FileURL_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& filePath, PlatformError* error);
    static std::shared_ptr<ZLBRGDocumentBridge> initWithDocument_templatePath_error(
        std::weak_ptr<ZLOBJDocumentProtocol> window, const std::string& templatePath, PlatformError* error);
    ~ZLBRGDocumentBridge();
    ZLBRGDocumentBridge(const ZLBRGDocumentBridge&) = delete;
    ZLBRGDocumentBridge& operator=(const ZLBRGDocumentBridge&) = delete;

    // ---- Saving ----
    // Takes the final path as the document's own, writes to the temporary path by the final
    // path's kind and counts the document as saved. On failure the error's domain is the
    // core's message and its code 101, without user information.
    bool saveToTemporaryFileURL_finalFileURL_error(const std::string& temporaryPath, const std::string& finalPath,
                                                   PlatformError* error);
    // The timeline as XML text; none on failure (with the error of a failed save).
    std::optional<std::string> documentContentsToSaveToFinalFileURL_error(const std::string& finalPath,
                                                                          PlatformError* error);
    // A numbered backup, written only when something changed since the document opened;
    // true also when there was nothing to write.
    bool saveBackup();

    // ---- Utilities ----
    // A new wrapper over the document's own undo stacks at each call.
    std::shared_ptr<ZLBRGUndoManager> undoManager();
    // The document's file name without its extension.
    std::string fileName();
    void setFilePath(const std::string& path);
    // Every external link of every event that is not a web address, in timeline order.
    std::vector<std::string> allExternalFilePaths();
    // Each event's first image link, in timeline order, that the linked-file commands would
    // take in: a web address when remote, else a local file that is there.
    std::vector<std::string> firstImageLinkPaths(bool remote);
    std::string displaySkin();
    bool isValidUtf8String(const std::string& text);
    // why, for a file that is not, as the file-system service tells it.
    bool isValidUtf8File(const std::string& path, std::string* why = nullptr);
    static std::string newGuidString();
    static std::string convertToBase64(const std::string& text);

    // ---- Events (ZLBRGDocumentBridgeEvents.cpp) ----
    // Ids: event Guid texts joined by ","; empty pieces are dropped, blanks are part of an id.
    // Moves and resizes go along the view's axis. An empty relationships text is no JSON and
    // creates nothing; "{}" is an event without relationships.
    void addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
        const std::string& title, const std::string& color, const std::string& parentId, bool preserveParentRange,
        const std::string& start, const std::string& duration, const std::string& relationships);
    void embedSelectedEventsInNewParentWithTitle_color_parentId(const std::string& title, const std::string& color,
                                                                const std::string& parentId);
    void setEvents_parent_preserveParentRange(const std::string& ids, const std::string& parentId,
                                              bool preserveParentRange);
    void moveEventsWithIds_toParent_preserveParentRange(const std::string& ids, const std::string& parentId,
                                                        bool preserveParentRange);
    void deleteSelectedEvents();
    // By the value cut toward zero to whole base units.
    void moveEventsWithIDs_byValue(const std::string& ids, double value);
    void resizeEventsWithIDs_byValue(const std::string& ids, double value);
    // The seven parts as given, not normalised; only on a date axis.
    void moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(const std::string& ids, std::int64_t years,
                                                                           std::int64_t months, std::int64_t weeks,
                                                                           std::int64_t days, std::int64_t hours,
                                                                           std::int64_t minutes,
                                                                           std::int64_t seconds);
    void resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(const std::string& ids,
                                                                             std::int64_t years, std::int64_t months,
                                                                             std::int64_t weeks, std::int64_t days,
                                                                             std::int64_t hours, std::int64_t minutes,
                                                                             std::int64_t seconds);
    void moveSelectedEventsByDuration(const std::string& duration);
    void moveEventWithID_toTimestamp_andPrecision(const std::string& eventId, std::int64_t timestamp, int precision);
    void resizeEventWithID_toEndTimestamp_andPrecision(const std::string& eventId, std::int64_t timestamp,
                                                       int precision);
    void moveEventsWithIDs_toLaneWithID(const std::string& ids, const std::string& laneId);
    void copyEventsWithIDs_toLaneWithID(const std::string& ids, const std::string& laneId);
    void setEvents_title(const std::string& ids, const std::string& title);
    void setEvents_color(const std::string& ids, const std::string& color);
    void setEvents_priority(const std::string& ids, int priority);
    // Stored as a string value, unconverted.
    void events_valueChangedTo_forProperty(const std::string& ids, const std::string& value,
                                           const std::string& propertyId);
    void events_rangePositionChangedToValue_precision_forRangeProperty(const std::string& ids, double value,
                                                                       int precision,
                                                                       const std::string& rangePropertyId);
    void events_endRangePositionChangedToValue_precision_forRangeProperty(const std::string& ids, double value,
                                                                          int precision,
                                                                          const std::string& rangePropertyId);
    void events_rangeSpanChanged_forRangeProperty(const std::string& ids, const std::string& span,
                                                  const std::string& rangePropertyId);
    // All or nothing: when one listed event would close a loop, none gets the dependency.
    void events_addPredecessor_withOffset_toStart_forRangeProperty(const std::string& ids,
                                                                   const std::string& predecessorId,
                                                                   const std::string& offset, bool toStart,
                                                                   const std::string& rangePropertyId);
    void events_addSuccessor_withOffset_toStart_forRangeProperty(const std::string& ids,
                                                                 const std::string& successorId,
                                                                 const std::string& offset, bool toStart,
                                                                 const std::string& rangePropertyId);
    void events_removePredecessor_forRangeProperty(const std::string& ids, const std::string& predecessorId,
                                                   const std::string& rangePropertyId);
    void events_removeSuccessor_forRangeProperty(const std::string& ids, const std::string& successorId,
                                                 const std::string& rangePropertyId);
    void events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(
        const std::string& ids, const std::string& oldPredecessorId, const std::string& newPredecessorId,
        const std::string& offset, bool toStart, const std::string& rangePropertyId);
    void events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(
        const std::string& ids, const std::string& oldSuccessorId, const std::string& newSuccessorId,
        const std::string& offset, bool toStart, const std::string& rangePropertyId);
    void makeSelectedEventsConsecutive();
    void makeSelectedEventsDependent();
    void removeSelectedEventsDependencies();
    // A new relationship starts with the share 1.0; an existing one takes the share given.
    void events_addRelationshipToEntity_forRole_percentAllocated(const std::string& ids, const std::string& entityId,
                                                                 const std::string& roleId, double percentage);
    void events_addRelationshipToNewEntity_forRole_percentAllocated(const std::string& ids,
                                                                    const std::string& entityName,
                                                                    const std::string& roleId, double percentage);
    void events_removeRelationshipToEntity(const std::string& ids, const std::string& entityId);
    void events_removeRelationshipsForRole(const std::string& ids, const std::string& roleId);
    // Tags joined by ","; each trimmed of blanks and tabs.
    void events_addTags(const std::string& ids, const std::string& tags);
    void events_removeTag(const std::string& ids, const std::string& tag);
    void removeTagFromAllEvents(const std::string& tag);
    // The second tag goes (in any letter case), the first takes its place.
    void editTagInAllEvents_newTag(const std::string& firstTag, const std::string& secondTag);
    void sortBookmarksByName();
    void sortBookmarksByDate();

    // ---- Entities, links, attachments and images (ZLBRGDocumentBridgeEntities.cpp) ----
    // The setters ending in "forEntityWithId" hand the entity id to the document first. Every
    // entity edit tells the window's entity manager at once, also for an id of no entity.
    void moveEntity_toPositionOfEntity(const std::string& entityId, const std::string& targetEntityId);
    void moveEntityType_toPositionOfEntityType(const std::string& entityTypeName, const std::string& targetName);
    // Nothing when an entity of exactly that name exists.
    void addEntityWithName_forTypeID_addToSelectedEvents_withRole_createEventId_createEventOffset_addToStart_orCreateDate(
        const std::string& name, const std::string& entityTypeId, bool addToSelectedEvents, const std::string& roleId,
        const std::string& createEventId, const std::string& createEventOffset, bool addToStart,
        const std::string& createDate);
    void
    addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        const std::string& name, const std::string& entityTypeId, const std::string& notes, const std::string& color,
        const std::string& createEventId, const std::string& createEventOffset, bool createAddToStart,
        const std::string& createDate, const std::string& destroyEventId, const std::string& destroyEventOffset,
        bool destroyAddToStart, const std::string& destroyDate);
    void setEntityName_forEntityWithId(const std::string& name, const std::string& entityId);
    void setEntityNotes_forEntityWithId(const std::string& notes, const std::string& entityId);
    void setEntityColor_forEntityWithId(const std::string& color, const std::string& entityId);
    // The offset counts from the event's start when fromStart, else from its end.
    void setCreateEvent_withOffset_fromStart_forEntityWithId(const std::string& eventId, const std::string& offset,
                                                             bool fromStart, const std::string& entityId);
    void setDestroyEvent_withOffset_fromStart_forEntityWithId(const std::string& eventId, const std::string& offset,
                                                              bool fromStart, const std::string& entityId);
    void removeCreateEventForEntityWithId(const std::string& entityId);
    void removeDestroyEventForEntityWithId(const std::string& entityId);
    // An empty position clears it.
    void setCreatePosition_forEntityWithId(const std::string& position, const std::string& entityId);
    void setDestroyPosition_forEntityWithId(const std::string& position, const std::string& entityId);
    void deleteEntityWithId(const std::string& entityId);
    // One new link id shared by every listed event.
    void events_addExternalLink_description(const std::string& ids, const std::string& path,
                                            const std::string& description);
    // NO when the file could not be copied; nothing changed then.
    bool events_setImage_title(const std::string& ids, const std::string& path, const std::string& title);
    // NO when the file is over 50 MiB or could not be copied; nothing changed then.
    bool events_addAttachment_title(const std::string& ids, const std::string& path, const std::string& title);
    // Only for the open sync project of that id (any letter case); the view updates in any case.
    void events_removeSyncLinkForProject(const std::string& ids, const std::string& projectId);
    // The old link goes from each event; the new one gets a new id.
    void events_editExternalLink_newPath_newDescription(const std::string& ids, const std::string& linkId,
                                                        const std::string& newPath,
                                                        const std::string& newDescription);
    void events_removeExternalLink(const std::string& ids, const std::string& linkId);
    // Always YES.
    bool removeImageForEvents(const std::string& ids);
    void events_renameAttachment_newTitle(const std::string& ids, const std::string& attachmentId,
                                          const std::string& newTitle);
    void events_removeAttachment(const std::string& ids, const std::string& attachmentId);
    // YES when every link to a local file became an attachment; NO when any file stayed a link.
    bool attachLocalExternallyLinkedFiles();
    void importLinkedImagesForUpgrade();
    // Returns before the downloads end; the files are attached later, as an undo step of their own.
    void downloadAndAttachRemoteImageFiles();

    // ---- Lanes, templates and the JSON for the page (ZLBRGDocumentBridgeLanes.cpp) ----
    // A name of no entity type ungroups the lanes.
    void changeLanesToType(const std::string& entityTypeName);
    void changeLaneToSingleEntity_forType(const std::string& entityId, const std::string& entityTypeId);
    // One entry per entity type, by the types' sort order.
    std::vector<ZLBRGLaneMenuEntry> entityTypesForLaneMenu();
    // The Guid text of the type that groups the lanes; "" when they are not grouped.
    std::string entityLaneId();
    void selectionChanged(const std::string& ids);
    int getSelectedEventCount();
    // Criteria "age", "firstAppearance", "frequency", anything else by name; an empty type id
    // sorts the lane type's entities.
    void sortEntitiesOfType_byCriteria(const std::string& entityTypeId, const std::string& criteria);
    void sortEntitiesByName();
    void sortEntitiesByAge();
    void sortEntitiesByFirstAppearance();
    void sortEntitiesByFrequency();
    // Base64 JSON texts for the page.
    std::string templateJsonForDisplay();
    void updateTemplate(const std::string& templateJson);
    void saveCustomTemplate_atPath(const std::string& templateJson, const std::string& path);
    std::string inspectorEventJson();
    std::string entitiesByTypeJson();
    std::string tagListJson();
    bool timelineContainsEvents();
    bool timelineContainsData();
    double minUnitScaleAllowed();
    double maxUnitScaleAllowed();
    void setDisplaySettingsJson(const std::string& displaySettingsJson);
    void displaySettingsUpdated();
    void updateEventDateStrings();

    // ---- View state and filters (ZLBRGDocumentBridgeView.cpp) ----
    // Saved with the timeline and never undone. A getter of a value never stored stores its
    // default and answers it.
    void setLaneForEntityId_isCollapsed(const std::string& laneEntityId, bool collapsed);
    // Entity Guid texts joined by ",".
    void setColumnStateForVisibleEntityIds_hiddenEntityIds(const std::string& visibleIds, const std::string& hiddenIds);
    void setEntityColumnType(const std::string& entityTypeId);
    void setNodeForEvent_inLane_isShowingMoreInfo(const std::string& eventId, const std::string& laneId,
                                                  bool showing);
    void setParentNodeForEvent_inLane_isExpanded(const std::string& eventId, const std::string& laneId,
                                                 bool expanded);
    void setUnitScale(double scale);
    // An x equal to the smallest 64-bit value stands for no horizontal position: only y is stored.
    void setScrollPosition_yPosition(std::int64_t x, std::int64_t y);
    // Defaults: NO, YES, NO, YES, 350.0, 350.0, NO, YES.
    bool isRelationshipViewMode();
    void setRelationshipViewMode(bool on);
    void setSideBarExpanded(bool expanded);
    bool isSideBarExpanded();
    void setRelationshipEventColumnExpanded(bool expanded);
    bool isRelationshipEventColumnExpanded();
    bool inspectorIsOpen();
    void setInspectorIsOpen(bool open);
    void setInspectorWidth(double width);
    double inspectorWidth();
    void setSyncBinderWidth(double width);
    double syncBinderWidth();
    void setRelationshipViewFlattenTree(bool flatten);
    bool isRelationshipViewTreeFlattened();
    void setRelationshipViewShowOffsets(bool show);
    bool shouldRelationshipViewShowOffsets();
    // The text read as a position of the template's first range property; 0 when it does not
    // read. The flag is written whenever the pointer is given.
    std::int64_t timestampForPositionString_stringIsValid(const std::string& positionText, bool* stringIsValid);
    void showAllEvents();
    bool filterIsActive();
    void setFilterIsActive(bool active);
    void setCurrentFilterString(const std::string& conditions);
    // Handed on in this order: logic, scope, value.
    void addFilterItemWithLogic_scope_value(const std::string& logic, const std::string& scope,
                                            const std::string& value);
    void removeFilterItemWithId(const std::string& filterItemId);
    // 0 without a current filter.
    int filterItemCount();
    void saveCurrentFilterWithName(const std::string& name);
    void loadSavedFilter(const std::string& name);
    void removeSavedFilter(const std::string& name);
    // In name order.
    std::vector<std::string> savedFilterNames();

    // ---- Bookmarks, edit services, CSV, to-dos and suggestions (ZLBRGDocumentBridgeEditing.cpp) ----
    // The timestamp cut toward zero to whole seconds (or units); one that is not a finite
    // number within the 64-bit range makes no bookmark.
    void addBookmarkWithName_timestamp_scale(const std::string& name, double timestamp, double scale);
    void removeBookmark(const std::string& bookmarkId);
    void renameBookmark_name(const std::string& bookmarkId, const std::string& name);
    void find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(const std::string& find,
                                                                                 const std::string& replacement,
                                                                                 bool titles, bool properties,
                                                                                 bool tags, bool entityNames,
                                                                                 bool bookmarks);
    // The document's own stacks, each step as one update of the page; nothing on an empty stack.
    bool canUndo();
    bool canRedo();
    void undo();
    void redo();
    void cutSelection();
    void copySelection();
    // Whether the clipboard holds copied events, from whichever document.
    bool canPaste();
    void paste();
    void duplicateSelection();
    // Base64 JSON {"scrollPosition", "selectEventId", "highlightString"} of the hit; "" for no
    // hit or an empty text. Next and previous step from the selection.
    std::string performSearchForString(const std::string& text);
    std::string findNextForString(const std::string& text);
    std::string findPreviousForString(const std::string& text);
    // The whole view's update JSON (Base64) for image export and printing.
    std::string entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(const std::string& skin,
                                                                                  double textSize,
                                                                                  bool omitCollapsedLanes);
    // The script of an exported web page (not Base64 as a whole).
    std::string entireJsonStringForWebExport();
    // The image, thumbnail and attachment files the exported page copies, in the document's order.
    std::vector<std::string> attachedFileListForWebExport();
    // Date form 0 "%d %B %Y", 1 "%Y-%m-%d", 2 "%d/%m/%Y", 3 "%m/%d/%Y"; NO when the file was
    // not written whole (an earlier file there is kept).
    bool exportCSV_dateform_timeform_delimiter(const std::string& path, int dateForm, bool twentyFourHour,
                                               bool comma);
    // Base64 JSON of the file's column names and the template; "" when the file does not read.
    std::string importCsvFirstModal_withComma_withHeader(const std::string& path, bool comma, bool header);
    // Imports the file the first step of this document read, through the page's mapping.
    void importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(const std::string& mapping,
                                                                          bool commaSplit, bool pipeSplit);
    // What the last import step told: the first step's reading error, or the second step's
    // counts and what it left out.
    const ZLCsvImportReport& csvImportReport();
    // The order of day and month the next imports read numeric dates in (ZLDocument's).
    void setCsvDayMonthOrder(int order);
    // How many events the timeline holds, so that a caller can tell what an operation added.
    std::size_t eventCount();
    void addTodoItem(const std::string& text);
    void editTodoItemWithId_newText(const std::string& todoId, const std::string& text);
    void markTodoItemWithId_complete(const std::string& todoId, bool complete);
    void deleteTodoItemsWithIds(const std::string& todoIds);
    void moveTodoItem_toIndex(const std::string& todoId, int index);
    // Onboarding step names joined by ",".
    void markSuggestionsWithIds(const std::string& suggestionIds);
    void deleteSuggestionsWithIds(const std::string& suggestionIds);

    // ---- Sync (ZLBRGDocumentBridgeSync.cpp) ----
    // The three loads answer YES when the project is open. Otherwise the error (domain
    // "ZellTimeline", the core's code, "Project could not be opened." and the core's message
    // as the reason) and stillLoading, YES only while the project is still being loaded
    // (codes 18 and 19). Both places may be null; stillLoading is written whenever given.
    bool isSyncProjectOpen();
    std::string openedSyncProjectId();
    bool loadLastSyncProject_isStillLoading(PlatformError* error, bool* stillLoading);
    bool loadSyncProject_error_isStillLoading(const std::string& path, PlatformError* error, bool* stillLoading);
    bool loadUlyssesSyncProject_isStillLoading(PlatformError* error, bool* stillLoading);
    void refreshSyncProject();
    bool canCloseSyncProject();
    void closeSyncProject();
    // Closes the project without writing what the sync changed in it: its files stay as they
    // were, for a sync whose timeline cannot be saved.
    void closeSyncProjectUnwritten();
    // Whether the project closed last could not write what the sync gave it, so that the
    // timeline must not take the values the sync wrote either.
    bool wasSyncProjectLeftUnsaved();
    // What the project's save asks just before its files take their places: a reason not to
    // write them (a file that must change with them no longer can), or empty. Cleared by null.
    void setSyncProjectCommitCheck(std::function<std::string()> check);
    void forgetSyncProject(const std::string& projectId);
    // The extensions of the project files a user may choose ("scriv", "scrivx").
    std::vector<std::string> allowedFileExtensionsForSync();
    // Base64 JSON texts for the sync panel.
    std::string syncFetchJsonTree();
    std::string syncFetchJsonRemoteProgress();
    std::string syncFetchStatusForItemId(const std::string& itemId);
    // The item's rows in conflict were shown to the user (its item status in the window), or
    // every item's (a run's conflict lines): the links record what each showed. The keys of
    // the item's rows in conflict that still show what was recorded, which a side taken for
    // every conflict may settle.
    void syncRecordConflictsShown(const std::string& itemId);
    void syncRecordAllConflictsShown();
    std::vector<std::string> syncShownConflictKeys(const std::string& itemId);
    // What the sync's value writes did since the last call, as Base64 JSON: "toTimeline" and
    // "toProject", the values changed on each side, and "refused", each value the project
    // would not hold ("itemId", "item", "field", "reason"). The record starts afresh.
    std::string syncTakeJsonWriteRecord();
    // "" without an open project.
    std::string syncFetchJsonSettings();
    std::string syncFetchProjectListJson();
    bool areSyncSettingsConfigured();
    // Plain JSON text, not Base64.
    void updateSyncSettings(const std::string& settingsJson);
    void syncExpandedItemsChanged_forTab(const std::string& itemIds, int tab);
    // Item ids are the outside project's own texts.
    bool syncItemIdsIncludesSpecialItems(const std::vector<std::string>& itemIds);
    void createEventsFromSyncItems_atRangePosition_inLane(const std::string& itemIds, const std::string& position,
                                                          const std::string& laneId);
    // A position for events made from items when no page tells where the view stands: the
    // start of the earliest event as the axis writes it, else the axis's zero; "" without an
    // axis.
    std::string syncDefaultRangePosition();
    void createSyncItemsForEvents_withParent_atIndex(const std::string& eventIds, const std::string& parentItemId,
                                                     int index);
    void createItemsInInboxForEvents(const std::string& eventIds);
    void moveSyncItems_toParent_atIndex(const std::string& itemIds, const std::string& parentItemId, int index);
    void linkEvent_andSyncItem(const std::string& eventId, const std::string& itemId);
    void unlinkSyncItems(const std::string& itemIds);
    void unlinkSyncEvents(const std::string& eventIds);
    // The document takes the three in the reverse order: item, field, resolution.
    void chooseResolution_forProperty_ofSyncItem(const std::string& resolution, const std::string& propertyKey,
                                                 const std::string& itemId);
    void ignoreSyncItems(const std::string& itemIds);
    void ignoreSyncItemSubtrees(const std::string& itemIds);
    void unignoreSyncItemSubtrees(const std::string& itemIds);
    void ignoreSyncEvents(const std::string& eventIds);
    void chooseProjectValuesForSyncItems(const std::string& itemIds);
    void chooseTimelineValuesForSyncItems(const std::string& itemIds);
    // One event Guid text per item id, in order; the null Guid's text for an item without a link.
    std::vector<std::string> syncEventIdsForItemIds(const std::vector<std::string>& itemIds);
    void updateSyncItems(const std::vector<std::string>& itemIds);
    void syncUpdateAll();
    void syncCreateNewItemWithName_parent(const std::string& name, const std::string& parentItemId);
    void syncCreateNewFolderWithName_parent(const std::string& name, const std::string& parentItemId);
    void syncRenameItem_toName(const std::string& itemId, const std::string& name);
    void syncMoveItemsToTrash(const std::string& itemIds);

private:
    friend struct ZLBRGDocumentBridgeTestAccess;

    ZLBRGDocumentBridge();
    static std::shared_ptr<ZLBRGDocumentBridge> Open(std::weak_ptr<ZLOBJDocumentProtocol> window,
                                                     const std::string& path, bool isTemplate, int failureCode,
                                                     const char* failureDescription, PlatformError* error);

    std::unique_ptr<ZLBRGDocument> wrappedDoc;
};
