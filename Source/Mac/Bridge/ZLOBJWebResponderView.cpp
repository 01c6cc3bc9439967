// The page calls about the page itself, the welcome screen, the view state, filters, CSV
// import, printing and the files and links of events.

#include "Bridge/ZLOBJWebResponder.h"

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJScriptValues.h"
#include "Library/ZLApplicationDelegate.h"

// Nothing is kept here for later: if the page reports ready while documentView() is empty, the
// report is lost rather than delivered once a view appears.
void ZLOBJWebResponder::documentReadyForData(std::int32_t)
{
    if (auto view = documentView())
        view->documentReadyForData();
}

void ZLOBJWebResponder::javaScriptErrorOccurred(const std::string& error)
{
    if (auto view = documentView())
        view->javaScriptErrorOccurred(error);
}

void ZLOBJWebResponder::document_consoleLog(std::int32_t, const std::string& message)
{
    if (auto view = documentView())
        view->consoleLog(message);
}

void ZLOBJWebResponder::document_showMessageDialog(std::int32_t, const std::string& message)
{
    if (auto view = documentView())
        view->showMessageDialog(message);
}

// The background stays a ScriptValue, unconverted, so the view is the one that has to cope with a
// value of an unexpected kind.
void ZLOBJWebResponder::document_toolbarBackgroundChanged(std::int32_t, const ScriptValue& background)
{
    if (auto view = documentView())
        view->toolbarBackgroundChanged(background);
}

void ZLOBJWebResponder::modalOpenedForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->modalOpened();
}

void ZLOBJWebResponder::lastModalClosedForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->lastModalClosed();
}

void ZLOBJWebResponder::document_showDefaultContextMenu(std::int32_t, std::int32_t menuType)
{
    if (auto view = documentView())
        view->showDefaultContextMenu(menuType);
}

void ZLOBJWebResponder::document_chooseTemplateForMode_name_customize(
    std::int32_t, std::int32_t mode, const std::string& name, bool customize)
{
    if (auto view = documentView())
        view->chooseTemplateForMode_name_customize(mode, name, customize);
}

void ZLOBJWebResponder::document_chooseFileForMode_path(std::int32_t, std::int32_t mode, const std::string& path)
{
    auto view = documentView();
    if (!view)
        return;
    // Only mode 3 reaches openTimelineAtPath; every other number, such as 0, 2 or 4, falls to the
    // example branch, so a new mode lands there unless it is added here.
    if (mode == 3)
        view->openTimelineAtPath(path);
    else
        view->openExampleTimeline(path);
}

void ZLOBJWebResponder::openFileForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->showOpenFileDialog();
}

// Refuses a name before the view hears of it: ZLOBJIsCustomTemplateName decides, and the view is
// asked to delete only after it has said yes.
void ZLOBJWebResponder::document_deleteCustomTemplateWithName(std::int32_t, const std::string& name)
{
    // The window turns the name into a file name in the custom-template folder.
    if (!ZLOBJIsCustomTemplateName(name)) {
        // The delegate may be null, in which case only the log line is lost; the refusal below
        // holds either way. The message leaves the name itself out.
        if (gApplicationDelegate)
            gApplicationDelegate->Log("Custom template not deleted: its name is not a plain file name");
        // Leaving here is what keeps a refused name from the delete call; the page gets no answer
        // from this handler.
        return;
    }
    if (auto view = documentView())
        view->deleteCustomTemplateWithName(name);
}

void ZLOBJWebResponder::showWelcomeHelp()
{
    if (auto view = documentView())
        view->showWelcomeHelp();
}

// The files come as a ScriptValue, not as a string of ids; this handler, the removal from the
// device and the duplication hand it on unread, so the view has to know its shape.
void ZLOBJWebResponder::document_deleteFiles(std::int32_t, const ScriptValue& files)
{
    if (auto view = documentView())
        view->deleteFiles(files);
}

void ZLOBJWebResponder::document_removeFilesFromDevice(std::int32_t, const ScriptValue& files)
{
    if (auto view = documentView())
        view->removeFilesFromDevice(files);
}

void ZLOBJWebResponder::document_duplicateFiles(std::int32_t, const ScriptValue& files)
{
    if (auto view = documentView())
        view->duplicateFiles(files);
}

void ZLOBJWebResponder::document_renameTimeline(std::int32_t, const std::string& name)
{
    if (auto view = documentView())
        view->renameTimeline(name);
}

// The url arrives as a ScriptValue while the new name is already text, so only the url is left for
// the view to interpret. Unlike document_renameTimeline, this call says which timeline is meant.
void ZLOBJWebResponder::document_renameTimelineAtUrl_newName(
    std::int32_t, const ScriptValue& url, const std::string& newName)
{
    if (auto view = documentView())
        view->renameTimelineAtUrl_newName(url, newName);
}

void ZLOBJWebResponder::setStorageLocationToICloudForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->setStorageLocationToICloud();
}

void ZLOBJWebResponder::setStorageLocationToLocalDeviceForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->setStorageLocationToLocalDevice();
}

void ZLOBJWebResponder::document_setDisplaySkin(std::int32_t, const std::string& skin)
{
    if (auto view = documentView())
        view->setDisplaySkin(skin);
}

void ZLOBJWebResponder::closeTimelineForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->closeTimeline();
}

void ZLOBJWebResponder::showAppSettingsForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->showAppSettings();
}

// The one scale goes to two places: the bridge gets the value, and the view's zoom slider is
// brought in line with it. Each is tested by itself, so a missing one does not hold back the
// other.
void ZLOBJWebResponder::document_setUnitScale(std::int32_t, double unitScale)
{
    if (auto target = bridge())
        target->setUnitScale(unitScale);
    if (auto view = documentView())
        view->updateZoomSlider(unitScale);
}

// The page reports doubles, and each axis goes separately through ZLOBJScriptTruncate, so what the
// bridge receives is that function's result and not the raw position.
void ZLOBJWebResponder::document_setScrollPosition_yPosition(std::int32_t, double x, double y)
{
    if (auto target = bridge())
        target->setScrollPosition_yPosition(ZLOBJScriptTruncate(x), ZLOBJScriptTruncate(y));
}

// Seven doubles that the compiler cannot tell apart: the order in the long name, in the parameter
// list and in the forwarded call has to stay the same. They reach the view as they came, unlike
// the scroll position handed to the bridge above.
void ZLOBJWebResponder::
    document_setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(
        std::int32_t, double earliestPixel, double latestPixel, double timelineHeight, double viewWidth,
        double viewHeight, double scrollX, double scrollY)
{
    if (auto view = documentView())
        view->setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(
            earliestPixel, latestPixel, timelineHeight, viewWidth, viewHeight, scrollX, scrollY);
}

void ZLOBJWebResponder::document_setInspectorWidth(std::int32_t, double width)
{
    if (auto target = bridge())
        target->setInspectorWidth(width);
}

void ZLOBJWebResponder::document_selectionChanged(std::int32_t, const std::string& eventIds)
{
    if (auto target = bridge())
        target->selectionChanged(eventIds);
}

void ZLOBJWebResponder::document_updateDisplaySettings(std::int32_t, const std::string& settingsJson)
{
    if (auto target = bridge())
        target->setDisplaySettingsJson(settingsJson);
}

void ZLOBJWebResponder::document_setLaneForEntityId_isCollapsed(
    std::int32_t, const std::string& entityId, bool isCollapsed)
{
    if (auto target = bridge())
        target->setLaneForEntityId_isCollapsed(entityId, isCollapsed);
}

// Visible ids come first, hidden ids second; nothing here checks that an id is in just one of the
// two.
void ZLOBJWebResponder::document_setColumnStateForVisibleEntityIds_hiddenEntityIds(
    std::int32_t, const std::string& visibleEntityIds, const std::string& hiddenEntityIds)
{
    if (auto target = bridge())
        target->setColumnStateForVisibleEntityIds_hiddenEntityIds(visibleEntityIds, hiddenEntityIds);
}

void ZLOBJWebResponder::document_setEntityColumnType(std::int32_t, const std::string& entityTypeId)
{
    if (auto target = bridge())
        target->setEntityColumnType(entityTypeId);
}

void ZLOBJWebResponder::document_setRelationshipViewFlattenTree(std::int32_t, bool flatten)
{
    if (auto target = bridge())
        target->setRelationshipViewFlattenTree(flatten);
}

void ZLOBJWebResponder::document_setRelationshipViewShowOffsets(std::int32_t, bool show)
{
    if (auto target = bridge())
        target->setRelationshipViewShowOffsets(show);
}

// The flag carries the new state, not a request to toggle, so sending the same call twice repeats
// the same value.
void ZLOBJWebResponder::document_setNodeForEvent_inLane_isShowingMoreInfo(
    std::int32_t, const std::string& eventId, const std::string& laneId, bool isShowingMoreInfo)
{
    if (auto target = bridge())
        target->setNodeForEvent_inLane_isShowingMoreInfo(eventId, laneId, isShowingMoreInfo);
}

void ZLOBJWebResponder::document_setParentNodeForEvent_inLane_isExpanded(
    std::int32_t, const std::string& eventId, const std::string& laneId, bool isExpanded)
{
    if (auto target = bridge())
        target->setParentNodeForEvent_inLane_isExpanded(eventId, laneId, isExpanded);
}

void ZLOBJWebResponder::document_setSideBarExpanded(std::int32_t, bool expanded)
{
    if (auto target = bridge())
        target->setSideBarExpanded(expanded);
}

void ZLOBJWebResponder::document_setRelationshipEventColumnExpanded(std::int32_t, bool expanded)
{
    if (auto target = bridge())
        target->setRelationshipEventColumnExpanded(expanded);
}

// This one takes the type's name, while document_showSingleLane_forType below takes a type id;
// both end in a lane change on the bridge, so the two kinds of string must not be mixed up.
void ZLOBJWebResponder::document_groupByType(std::int32_t, const std::string& entityTypeName)
{
    if (auto target = bridge())
        target->changeLanesToType(entityTypeName);
}

void ZLOBJWebResponder::document_showSingleLane_forType(
    std::int32_t, const std::string& entityId, const std::string& entityTypeId)
{
    if (auto target = bridge())
        target->changeLaneToSingleEntity_forType(entityId, entityTypeId);
}

// The responder passes itself along as the argument, as do the handlers for the relationship view,
// edit mode and the filter bar.
void ZLOBJWebResponder::switchToTimelineViewForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->switchToTimelineView(this);
}

void ZLOBJWebResponder::switchToRelationshipViewForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->switchToRelationshipView(this);
}

void ZLOBJWebResponder::editModeActivatedForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->editModeActivated(this);
}

void ZLOBJWebResponder::editModeDeactivatedForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->editModeDeactivated(this);
}

void ZLOBJWebResponder::closeInspectorForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->closeInspector();
}

// The page manages entities and bookmarks in its own panels: nothing reaches the window.
void ZLOBJWebResponder::document_manageEntitiesOfType(std::int32_t, const std::string&) { }

void ZLOBJWebResponder::manageBookmarksForDocument(std::int32_t) { }

// The order changes on the way: the page sends scope, value, logic, and the bridge takes logic,
// scope, value. So ("tag", "red", "and") arrives as ("and", "tag", "red"). All three are strings,
// so copying the parameter order into the call would compile and mix them up.
void ZLOBJWebResponder::document_addFilterItemWithScope_andValue_forLogic(
    std::int32_t, const std::string& scope, const std::string& value, const std::string& logic)
{
    if (auto target = bridge())
        target->addFilterItemWithLogic_scope_value(logic, scope, value);
}

void ZLOBJWebResponder::document_removeFilterItemWithId(std::int32_t, const std::string& filterItemId)
{
    if (auto target = bridge())
        target->removeFilterItemWithId(filterItemId);
}

// Sends only the name: what gets saved is the bridge's current filter, not conditions the page
// passes along.
void ZLOBJWebResponder::document_saveFilterWithName(std::int32_t, const std::string& name)
{
    if (auto target = bridge())
        target->saveCurrentFilterWithName(name);
}

void ZLOBJWebResponder::manageFiltersForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->showManageFiltersMenu();
}

void ZLOBJWebResponder::toggleFilterBarForDocument(std::int32_t)
{
    if (auto view = documentView())
        view->filterToolbarItemClick(this);
}

void ZLOBJWebResponder::showAllEventsForDocument(std::int32_t)
{
    if (auto target = bridge())
        target->showAllEvents();
}

void ZLOBJWebResponder::document_importCsvFirstModal_withHeader(std::int32_t, bool comma, bool withHeader)
{
    if (auto view = documentView())
        view->importCsvFirstModal_withHeader(comma, withHeader);
}

// Runs in two halves: the bridge takes the column mapping and imports first, and the view's
// follow-up starts once that call has returned.
void ZLOBJWebResponder::document_importCsvSecondModalWithJson_commaInternalDelimiter_pipeInternalDelimiter(
    std::int32_t, const std::string& mappingJson, bool commaInternalDelimiter, bool pipeInternalDelimiter)
{
    if (auto target = bridge())
        target->importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(
            mappingJson, commaInternalDelimiter, pipeInternalDelimiter);
    // Tested apart from the bridge: these two steps run whenever there is a view, and are skipped
    // together when there is none.
    if (auto view = documentView()) {
        // Comes before the report, so the report is shown once the call to resolve the links has
        // returned.
        view->resolveExternalLinksForSandbox();
        view->showCsvImportReport();
    }
}

// The doubles come as x, y, width, height and unitScale before the skin, and size after it; the
// two bools close the list. Within the group of five a swap would go unnoticed by the compiler.
void ZLOBJWebResponder::document_printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(
    std::int32_t, double x, double y, double width, double height, double unitScale, const std::string& skin,
    double size, bool omitCollapsed, bool adjustPageHeight)
{
    if (auto view = documentView())
        view->printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(
            x, y, width, height, unitScale, skin, size, omitCollapsed, adjustPageHeight);
}

void ZLOBJWebResponder::document_browseExternalLinkForEvents(std::int32_t, const std::string& eventIds)
{
    if (auto view = documentView())
        view->browseExternalLinkForEvents(eventIds);
}

// The two flags are not made exclusive here: both, one or neither may be set, and the view settles
// what that means.
void ZLOBJWebResponder::document_browseForImageForEvents_useCamera_usePhotoRoll(
    std::int32_t, const std::string& eventIds, bool useCamera, bool usePhotoRoll)
{
    if (auto view = documentView())
        view->browseForImageForEvents_useCamera_usePhotoRoll(eventIds, useCamera, usePhotoRoll);
}

void ZLOBJWebResponder::document_browseForAttachmentForEvents(std::int32_t, const std::string& eventIds)
{
    if (auto view = documentView())
        view->browseForAttachmentForEvents(eventIds);
}

void ZLOBJWebResponder::document_revealExternalLink(std::int32_t, const std::string& link)
{
    if (auto view = documentView())
        view->revealExternalLink(link);
}

// Whether the link is a web link is told by the page, not worked out from the text here; the flag
// and the link go on as a pair.
void ZLOBJWebResponder::document_openExternalLink_isWebLink(std::int32_t, const std::string& link, bool isWebLink)
{
    if (auto view = documentView())
        view->openExternalLink_isWebLink(link, isWebLink);
}
