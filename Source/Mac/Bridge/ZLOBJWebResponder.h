#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Web/ScriptValue.h"

class UserDefaults;
class ZLBRGDocumentBridge;
class ZLOBJDocumentViewProtocol;

// Whether a custom template's name can be a file name of its own in the custom-template
// folder: not empty, not "." or "..", without "/" or a zero byte. The page sends the names.
bool ZLOBJIsCustomTemplateName(const std::string& name);

// The page's script object, installed as "ApplicationInterface": each call of the page
// reaches one bridge operation or one window operation, by its script name or through the
// message entry. It keeps nothing of its own and never keeps the window or the bridge alive;
// without a bridge the bridge steps do nothing, without a window the window steps. The
// document id the page passes first is not read: each window has its own responder. Page
// values are outside input: every one is converted (ZLOBJScriptValues.h) and none becomes a
// path. Held by a shared pointer. Main thread only.
class ZLOBJWebResponder : public ScriptObject, public std::enable_shared_from_this<ZLOBJWebResponder> {
public:
    ZLOBJWebResponder(std::weak_ptr<ZLOBJDocumentViewProtocol> documentView, UserDefaults& defaults);
    ~ZLOBJWebResponder() override;

    std::shared_ptr<ZLBRGDocumentBridge> bridge() const { return m_bridge.lock(); }
    void setBridge(std::weak_ptr<ZLBRGDocumentBridge> bridge) { m_bridge = std::move(bridge); }
    std::shared_ptr<ZLOBJDocumentViewProtocol> documentView() const { return m_documentView.lock(); }
    void setDocumentView(std::weak_ptr<ZLOBJDocumentViewProtocol> view) { m_documentView = std::move(view); }
    UserDefaults& defaults() const { return m_defaults; }

    // Every method is visible to the page.
    static bool isSelectorExcludedFromWebScript(const std::string& selector);
    // The page's name for a method ("documentReadyForData:" is "readyForData"); none for a
    // method that the page calls by its default name (the selector, colons as "_").
    static std::optional<std::string> webScriptNameForSelector(const std::string& selector);
    // The default name of a selector: "interpretMessageFromScriptWithName_arguments_".
    static std::string DefaultScriptName(const std::string& selector);

    // The page calls a method by its script name (or default name); false for a name the
    // object does not offer. Missing arguments read as null.
    bool invoke(const std::string& scriptName, const std::vector<ScriptValue>& args) override;
    // The message entry: element 0 is the document id, the others the operation's arguments.
    // An empty list does nothing; a name it does not know, or a list shorter than the
    // operation takes, is logged as "Unknown Message received: <name>".
    void interpretMessageFromScriptWithName_arguments(
        const std::string& name, const std::vector<ScriptValue>& arguments);

    // ---- Events, entities, bookmarks and edits ----
    void document_addEventWithTitle_color_parent_preserveParentRange_start_duration_relationships(
        std::int32_t documentId, const std::string& title, const std::string& color, const std::string& parentId,
        bool preserveParentRange, const std::string& start, const std::string& duration,
        const std::string& relationships);
    void document_embedSelectedEventsInNewParentWithTitle_color_parentId(
        std::int32_t documentId, const std::string& title, const std::string& color, const std::string& parentId);
    void duplicateSelectedEventsForDocument(std::int32_t documentId);
    void deleteSelectedEventsForDocument(std::int32_t documentId);
    // The number cut toward zero to a 64-bit timestamp, as are the seven parts of the span moves.
    void document_moveEventWithID_toTimestamp_andPrecision(
        std::int32_t documentId, const std::string& eventId, double timestamp, std::int32_t precision);
    void document_moveEventsWithIDs_byValue(std::int32_t documentId, const std::string& eventIds, double value);
    void document_moveEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(std::int32_t documentId,
        const std::string& eventIds, double years, double months, double weeks, double days, double hours,
        double minutes, double seconds);
    void document_moveSelectedEventsByDuration(std::int32_t documentId, const std::string& duration);
    void document_resizeEventWithID_toEndTimestamp_andPrecision(
        std::int32_t documentId, const std::string& eventId, std::int64_t endTimestamp, std::int32_t precision);
    void document_resizeEventsWithIDs_byValue(std::int32_t documentId, const std::string& eventIds, double value);
    void document_resizeEventsWithIDs_byYears_months_weeks_days_hours_minutes_seconds(std::int32_t documentId,
        const std::string& eventIds, double years, double months, double weeks, double days, double hours,
        double minutes, double seconds);
    void document_moveEventsWithIDs_toLaneWithID(
        std::int32_t documentId, const std::string& eventIds, const std::string& laneId);
    void document_copyEventsWithIDs_toLaneWithID(
        std::int32_t documentId, const std::string& eventIds, const std::string& laneId);
    void document_moveEventsWithIds_toParent_preserveParentRange(
        std::int32_t documentId, const std::string& eventIds, const std::string& parentId, bool preserveParentRange);
    void document_setEvents_title(std::int32_t documentId, const std::string& eventIds, const std::string& title);
    void document_setEvents_color(std::int32_t documentId, const std::string& eventIds, const std::string& color);
    void document_setEvents_priority(std::int32_t documentId, const std::string& eventIds, std::int32_t priority);
    void document_setEvents_parent_preserveParentRange(
        std::int32_t documentId, const std::string& eventIds, const std::string& parentId, bool preserveParentRange);
    void document_events_valueChangedTo_forProperty(
        std::int32_t documentId, const std::string& eventIds, const std::string& value, const std::string& propertyId);
    void document_events_rangePositionChangedToValue_precision_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, double value, std::int32_t precision, const std::string& rangePropertyId);
    void document_events_endRangePositionChangedToValue_precision_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, double value, std::int32_t precision, const std::string& rangePropertyId);
    void document_events_rangeSpanChanged_forRangeProperty(std::int32_t documentId, const std::string& eventIds,
        const std::string& span, const std::string& rangePropertyId);
    void document_events_addPredecessor_withOffset_toStart_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, const std::string& predecessorId, const std::string& offset, bool toStart,
        const std::string& rangePropertyId);
    void document_events_addSuccessor_withOffset_toStart_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, const std::string& successorId, const std::string& offset, bool toStart,
        const std::string& rangePropertyId);
    void document_events_removePredecessor_forRangeProperty(std::int32_t documentId, const std::string& eventIds,
        const std::string& predecessorId, const std::string& rangePropertyId);
    void document_events_removeSuccessor_forRangeProperty(std::int32_t documentId, const std::string& eventIds,
        const std::string& successorId, const std::string& rangePropertyId);
    void document_events_editPredecessor_changeToEvent_withOffset_toStart_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, const std::string& predecessorId, const std::string& newPredecessorId,
        const std::string& offset, bool toStart, const std::string& rangePropertyId);
    void document_events_editSuccessor_changeToEvent_withOffset_toStart_forRangeProperty(std::int32_t documentId,
        const std::string& eventIds, const std::string& successorId, const std::string& newSuccessorId,
        const std::string& offset, bool toStart, const std::string& rangePropertyId);
    void makeSelectedEventsConsecutiveForDocument(std::int32_t documentId);
    void makeSelectedEventsDependentForDocument(std::int32_t documentId);
    void document_events_addRelationshipToEntity_forRole_percentAllocated(std::int32_t documentId,
        const std::string& eventIds, const std::string& entityId, const std::string& roleId, double percentAllocated);
    // These three ask the window to confirm first; the answer reaches the bridge the responder
    // holds at that moment.
    void document_events_addRelationshipToNewEntity_forRole_percentAllocated(std::int32_t documentId,
        const std::string& eventIds, const std::string& entityName, const std::string& roleId, double percentAllocated);
    void document_events_removeRelationshipToEntity(
        std::int32_t documentId, const std::string& eventIds, const std::string& entityId);
    void document_events_removeRelationshipsForRole(
        std::int32_t documentId, const std::string& eventIds, const std::string& roleId);
    void document_events_addTags(std::int32_t documentId, const std::string& eventIds, const std::string& tags);
    void document_events_removeTag(std::int32_t documentId, const std::string& eventIds, const std::string& tag);
    void document_removeTagFromAllEvents(std::int32_t documentId, const std::string& tag);
    void document_editTagInAllEvents_newTag(std::int32_t documentId, const std::string& tag, const std::string& newTag);
    // Both link edits then let the window resolve its links again.
    void document_events_addExternalLink_description(std::int32_t documentId, const std::string& eventIds,
        const std::string& link, const std::string& linkDescription);
    void document_events_editExternalLink_newPath_newDescription(std::int32_t documentId, const std::string& eventIds,
        const std::string& linkId, const std::string& newPath, const std::string& newDescription);
    void document_events_removeExternalLink(
        std::int32_t documentId, const std::string& eventIds, const std::string& linkId);
    void document_removeImageForEvents(std::int32_t documentId, const std::string& eventIds);
    void document_events_renameAttachment_newTitle(std::int32_t documentId, const std::string& eventIds,
        const std::string& attachmentId, const std::string& newTitle);
    void document_events_removeAttachment(
        std::int32_t documentId, const std::string& eventIds, const std::string& attachmentId);
    // Never adds the new entity to the selected events.
    void document_addEntityWithName_type_createEventId_createEventOffset_addToStart_orCreateDate(
        std::int32_t documentId, const std::string& name, const std::string& entityTypeId,
        const std::string& createEventId, const std::string& createEventOffset, bool addToStart,
        const std::string& createDate);
    void
    document_addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        std::int32_t documentId, const std::string& name, const std::string& entityTypeId, const std::string& notes,
        const std::string& color, const std::string& createEventId, const std::string& createEventOffset,
        bool createAddToStart, const std::string& createDate, const std::string& destroyEventId,
        const std::string& destroyEventOffset, bool destroyAddToStart, const std::string& destroyDate);
    void document_setEntityName_forEntityWithId(
        std::int32_t documentId, const std::string& name, const std::string& entityId);
    void document_setEntityNotes_forEntityWithId(
        std::int32_t documentId, const std::string& notes, const std::string& entityId);
    void document_setEntityColor_forEntityWithId(
        std::int32_t documentId, const std::string& color, const std::string& entityId);
    void document_setCreateEvent_withOffset_fromStart_forEntityWithId(std::int32_t documentId,
        const std::string& eventId, const std::string& offset, bool fromStart, const std::string& entityId);
    void document_setDestroyEvent_withOffset_fromStart_forEntityWithId(std::int32_t documentId,
        const std::string& eventId, const std::string& offset, bool fromStart, const std::string& entityId);
    void document_removeCreateEventForEntityWithId(std::int32_t documentId, const std::string& entityId);
    void document_removeDestroyEventForEntityWithId(std::int32_t documentId, const std::string& entityId);
    void document_setCreatePosition_forEntityWithId(
        std::int32_t documentId, const std::string& position, const std::string& entityId);
    void document_setDestroyPosition_forEntityWithId(
        std::int32_t documentId, const std::string& position, const std::string& entityId);
    void document_deleteEntityWithId(std::int32_t documentId, const std::string& entityId);
    void document_moveEntity_toPositionOfEntity(
        std::int32_t documentId, const std::string& entityId, const std::string& targetEntityId);
    void document_moveEntityType_toPositionOfEntityType(
        std::int32_t documentId, const std::string& entityTypeName, const std::string& targetName);
    void document_sortEntitiesOfType(std::int32_t documentId, const std::string& entityTypeId);
    void document_sortEntitiesOfType_byCriteria(
        std::int32_t documentId, const std::string& entityTypeId, const std::string& criteria);
    void document_addBookmarkWithName_timestamp_andScale(
        std::int32_t documentId, const std::string& name, double timestamp, double scale);
    void document_removeBookmarkWithId(std::int32_t documentId, const std::string& bookmarkId);
    void document_renameBookmarkWithId_name(
        std::int32_t documentId, const std::string& bookmarkId, const std::string& name);
    // "name" or "date" exactly; any other text does nothing.
    void document_sortBookmarksByCriteria(std::int32_t documentId, const std::string& criteria);
    void document_updateTemplate(std::int32_t documentId, const std::string& templateJson);
    void document_find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(std::int32_t documentId,
        const std::string& find, const std::string& replacement, bool includeTitles, bool properties, bool tags,
        bool entityNames, bool bookmarks);
    void undoForDocument(std::int32_t documentId);
    void redoForDocument(std::int32_t documentId);

    // ---- Page life, welcome screen, view state, filters, files and links ----
    void documentReadyForData(std::int32_t documentId);
    void javaScriptErrorOccurred(const std::string& error);
    void document_consoleLog(std::int32_t documentId, const std::string& message);
    void document_showMessageDialog(std::int32_t documentId, const std::string& message);
    void document_toolbarBackgroundChanged(std::int32_t documentId, const ScriptValue& background);
    void modalOpenedForDocument(std::int32_t documentId);
    void lastModalClosedForDocument(std::int32_t documentId);
    void document_showDefaultContextMenu(std::int32_t documentId, std::int32_t menuType);
    void document_chooseTemplateForMode_name_customize(
        std::int32_t documentId, std::int32_t mode, const std::string& name, bool customize);
    // Mode 3 opens the timeline at the path; any other mode the example of that name.
    void document_chooseFileForMode_path(std::int32_t documentId, std::int32_t mode, const std::string& path);
    void openFileForDocument(std::int32_t documentId);
    void document_deleteCustomTemplateWithName(std::int32_t documentId, const std::string& name);
    // Writes "<name>.xml" in the application's "CustomTemplates" folder; a name that is no
    // plain file name writes nothing.
    void document_saveCustomTemplate_withName(
        std::int32_t documentId, const std::string& templateJson, const std::string& name);
    // Marks the sequence done in the defaults' "CompletedOnboardingWindows".
    void document_onboardingSequenceComplete(std::int32_t documentId, const std::string& name);
    void showWelcomeHelp();
    void document_deleteFiles(std::int32_t documentId, const ScriptValue& files);
    void document_removeFilesFromDevice(std::int32_t documentId, const ScriptValue& files);
    void document_duplicateFiles(std::int32_t documentId, const ScriptValue& files);
    void document_renameTimeline(std::int32_t documentId, const std::string& name);
    void document_renameTimelineAtUrl_newName(
        std::int32_t documentId, const ScriptValue& url, const std::string& newName);
    void setStorageLocationToICloudForDocument(std::int32_t documentId);
    void setStorageLocationToLocalDeviceForDocument(std::int32_t documentId);
    void document_setDisplaySkin(std::int32_t documentId, const std::string& skin);
    void closeTimelineForDocument(std::int32_t documentId);
    void showAppSettingsForDocument(std::int32_t documentId);
    // Stores the scale, then moves the window's zoom slider to it.
    void document_setUnitScale(std::int32_t documentId, double unitScale);
    // Both cut toward zero; an x that is no number stands for no horizontal position.
    void document_setScrollPosition_yPosition(std::int32_t documentId, double x, double y);
    void document_setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(
        std::int32_t documentId, double earliestPixel, double latestPixel, double timelineHeight, double viewWidth,
        double viewHeight, double scrollX, double scrollY);
    void document_setInspectorWidth(std::int32_t documentId, double width);
    void document_selectionChanged(std::int32_t documentId, const std::string& eventIds);
    void document_updateDisplaySettings(std::int32_t documentId, const std::string& settingsJson);
    void document_setLaneForEntityId_isCollapsed(
        std::int32_t documentId, const std::string& entityId, bool isCollapsed);
    void document_setColumnStateForVisibleEntityIds_hiddenEntityIds(
        std::int32_t documentId, const std::string& visibleEntityIds, const std::string& hiddenEntityIds);
    void document_setEntityColumnType(std::int32_t documentId, const std::string& entityTypeId);
    void document_setRelationshipViewFlattenTree(std::int32_t documentId, bool flatten);
    void document_setRelationshipViewShowOffsets(std::int32_t documentId, bool show);
    void document_setNodeForEvent_inLane_isShowingMoreInfo(
        std::int32_t documentId, const std::string& eventId, const std::string& laneId, bool isShowingMoreInfo);
    void document_setParentNodeForEvent_inLane_isExpanded(
        std::int32_t documentId, const std::string& eventId, const std::string& laneId, bool isExpanded);
    void document_setSideBarExpanded(std::int32_t documentId, bool expanded);
    void document_setRelationshipEventColumnExpanded(std::int32_t documentId, bool expanded);
    void document_groupByType(std::int32_t documentId, const std::string& entityTypeName);
    void document_showSingleLane_forType(
        std::int32_t documentId, const std::string& entityId, const std::string& entityTypeId);
    void switchToTimelineViewForDocument(std::int32_t documentId);
    void switchToRelationshipViewForDocument(std::int32_t documentId);
    void editModeActivatedForDocument(std::int32_t documentId);
    void editModeDeactivatedForDocument(std::int32_t documentId);
    void closeInspectorForDocument(std::int32_t documentId);
    // The page manages entities and bookmarks itself: nothing to do here.
    void document_manageEntitiesOfType(std::int32_t documentId, const std::string& entityTypeId);
    void manageBookmarksForDocument(std::int32_t documentId);
    // Reaches the bridge as logic, scope, value.
    void document_addFilterItemWithScope_andValue_forLogic(
        std::int32_t documentId, const std::string& scope, const std::string& value, const std::string& logic);
    void document_removeFilterItemWithId(std::int32_t documentId, const std::string& filterItemId);
    void document_saveFilterWithName(std::int32_t documentId, const std::string& name);
    void manageFiltersForDocument(std::int32_t documentId);
    void toggleFilterBarForDocument(std::int32_t documentId);
    void showAllEventsForDocument(std::int32_t documentId);
    void document_importCsvFirstModal_withHeader(std::int32_t documentId, bool comma, bool withHeader);
    void document_importCsvSecondModalWithJson_commaInternalDelimiter_pipeInternalDelimiter(std::int32_t documentId,
        const std::string& mappingJson, bool commaInternalDelimiter, bool pipeInternalDelimiter);
    void document_printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(std::int32_t documentId,
        double x, double y, double width, double height, double unitScale, const std::string& skin, double size,
        bool omitCollapsed, bool adjustPageHeight);
    void document_browseExternalLinkForEvents(std::int32_t documentId, const std::string& eventIds);
    void document_browseForImageForEvents_useCamera_usePhotoRoll(
        std::int32_t documentId, const std::string& eventIds, bool useCamera, bool usePhotoRoll);
    void document_browseForAttachmentForEvents(std::int32_t documentId, const std::string& eventIds);
    // The window previews the records' "filepath"s; text that is no JSON gives it null.
    void document_quicklookExternalLinkGroup_atIndex(
        std::int32_t documentId, const std::string& groupJson, std::int32_t index);
    void document_quicklookSingleFile_title(
        std::int32_t documentId, const std::string& filePath, const std::string& title);
    void document_revealExternalLink(std::int32_t documentId, const std::string& link);
    void document_openExternalLink_isWebLink(std::int32_t documentId, const std::string& link, bool isWebLink);

    // ---- Sync panel, to-dos and suggestions ----
    void reloadSyncProjectForDocument(std::int32_t documentId);
    void closeSyncProjectForDocument(std::int32_t documentId);
    void showSyncSettingsForDocument(std::int32_t documentId);
    void document_updateSyncSettings(std::int32_t documentId, const std::string& settingsJson);
    void syncUpdateAllForDocument(std::int32_t documentId);
    // The ids split at ",", empty pieces dropped.
    void document_updateSyncItems(std::int32_t documentId, const std::string& itemIds);
    void document_createEventsFromSyncItems_atRangePosition_inLane(std::int32_t documentId, const std::string& itemIds,
        const std::string& rangePosition, const std::string& laneId);
    void document_createSyncItemsForEvents_withParent_atIndex(
        std::int32_t documentId, const std::string& eventIds, const std::string& parentItemId, std::int32_t index);
    void document_moveSyncItems_toParent_atIndex(
        std::int32_t documentId, const std::string& itemIds, const std::string& parentItemId, std::int32_t index);
    void document_linkEvent_andSyncItem(std::int32_t documentId, const std::string& eventId, const std::string& itemId);
    void document_unlinkSyncItems(std::int32_t documentId, const std::string& itemIds);
    void document_ignoreSyncItems(std::int32_t documentId, const std::string& itemIds);
    void document_ignoreSyncItemSubtrees(std::int32_t documentId, const std::string& itemIds);
    void document_trashSyncItems(std::int32_t documentId, const std::string& itemIds);
    void document_chooseResolution_forProperty_ofSyncItem(std::int32_t documentId, const std::string& resolution,
        const std::string& propertyKey, const std::string& itemId);
    void document_renameSyncItem_toName(std::int32_t documentId, const std::string& itemId, const std::string& name);
    void document_syncExpandedItemsChanged_forTab(
        std::int32_t documentId, const std::string& itemIds, std::int32_t tab);
    void showSyncStatusForDocument_andItem(std::int32_t documentId, const std::string& itemId);
    void document_changeSyncItemSelection_isBinderView_isEventsView_status(std::int32_t documentId,
        const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status);
    void document_showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
        std::int32_t documentId, const std::string& itemIds, bool isBinderView, bool isEventsView,
        const std::string& status, const std::string& centerRangeString);
    void document_setSyncBinderWidth(std::int32_t documentId, double width);
    // Refused with a message for the open project; otherwise confirmed first, then the window
    // refreshes its project list.
    void document_forgetSyncProject(std::int32_t documentId, const std::string& projectId);
    void document_events_removeSyncLinkForProject(
        std::int32_t documentId, const std::string& eventIds, const std::string& projectId);
    void document_addTodoItem(std::int32_t documentId, const std::string& text);
    void document_editTodoItemWithId_newText(
        std::int32_t documentId, const std::string& todoId, const std::string& newText);
    void document_markTodoItemWithId_complete(std::int32_t documentId, const std::string& todoId, bool complete);
    void document_deleteTodoItemsWithIds(std::int32_t documentId, const std::string& todoIds);
    void document_moveTodoItem_toIndex(std::int32_t documentId, const std::string& todoId, std::int32_t index);
    void document_markSuggestionsWithIds(std::int32_t documentId, const std::string& suggestionIds);
    void document_deleteSuggestionsWithIds(std::int32_t documentId, const std::string& suggestionIds);

private:
    // Asks the window to confirm; on "OK" the step runs with this responder, which the
    // handler keeps alive until the answer.
    void confirmThen(const std::string& message, std::function<void(ZLOBJWebResponder&)> step);

    std::weak_ptr<ZLOBJDocumentViewProtocol> m_documentView;
    std::weak_ptr<ZLBRGDocumentBridge> m_bridge;
    UserDefaults& m_defaults;
};
