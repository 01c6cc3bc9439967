/*
 * Gives the script side one interface to call, whatever window stands behind it. Each operation
 * has an empty body instead of being pure virtual, so a window overrides just what it supports and
 * a call to anything else falls through without effect. Nothing is returned to the caller: answers
 * come back through a handler argument where there is one. Values with a plain type arrive
 * converted, while file lists, versions, link groups and similar data stay as ScriptValue for the
 * override to take apart.
 */
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "Platform/Web/ScriptValue.h"

// The window as the page's script object sees it: the operations the page can ask of its
// document window (dialogs, panels, menus, file choices). Every operation does nothing
// unless the window overrides it; a few serve other platforms and no window here implements
// them. Texts arrive as UTF-8, id lists as one text of ids joined by ","; senders are the
// script object itself.
class ZLOBJDocumentViewProtocol {
public:
    // Virtual, so that deleting a window through a pointer to this interface runs the window's own
    // destructor.
    virtual ~ZLOBJDocumentViewProtocol() = default;

    virtual void closeTimeline() {}
    virtual void documentReadyForData() {}
    // The void casts keep the parameter names readable in the signature without unused-parameter
    // warnings from the empty body.
    virtual void javaScriptErrorOccurred(const std::string& error) { (void)error; }
    virtual void consoleLog(const std::string& message) { (void)message; }
    // The name joins the labels of a selector with underscores, one label for each parameter:
    // chooseTemplateForMode:name:customize: takes mode, name and customize in that order.
    virtual void chooseTemplateForMode_name_customize(std::int32_t mode, const std::string& name, bool customize)
    {
        (void)mode, (void)name, (void)customize;
    }
    virtual void deleteCustomTemplateWithName(const std::string& name) { (void)name; }
    virtual void openTimelineAtPath(const std::string& path) { (void)path; }
    virtual void openTimelineAtUrl(const std::string& url) { (void)url; }
    virtual void openExampleTimeline(const std::string& name) { (void)name; }
    virtual void showOpenFileDialog() {}
    // The override gets the script value as the page sent it and has to check its shape itself
    // before using it.
    virtual void deleteFiles(const ScriptValue& files) { (void)files; }
    virtual void removeFilesFromDevice(const ScriptValue& files) { (void)files; }
    virtual void duplicateFiles(const ScriptValue& files) { (void)files; }
    virtual void setStorageLocationToICloud() {}
    virtual void setStorageLocationToLocalDevice() {}
    virtual void setDisplaySkin(const std::string& skin) { (void)skin; }
    virtual void showAppSettings() {}
    virtual void renameTimelineAtUrl_newName(const ScriptValue& url, const std::string& name) { (void)url, (void)name; }
    virtual void renameTimeline(const std::string& name) { (void)name; }
    virtual void resolveConflictsKeepingVersions(const ScriptValue& versions) { (void)versions; }
    virtual void resolveConflictsCancelled() {}
    // The handler is taken by value, so an override can keep it until the user has answered. This
    // default drops it without calling it, so a caller must not count on an answer from every
    // window.
    virtual void confirmActionWithTitle_informativeText_completionHandler(const std::string& title,
                                                                          const std::string& informativeText,
                                                                          std::function<void(bool)> handler)
    {
        (void)title, (void)informativeText, (void)handler;
    }
    // Has a single text where the variant above has a title and a body; the handler goes
    // unanswered here as well.
    virtual void confirmActionWithMessage_completionHandler(const std::string& message,
                                                            std::function<void(bool)> handler)
    {
        (void)message, (void)handler;
    }
    virtual void showMessageDialog(const std::string& message) { (void)message; }
    virtual void showMessageDialogWithTitle_informativeText(const std::string& title, const std::string& informativeText)
    {
        (void)title, (void)informativeText;
    }
    virtual void toolbarBackgroundChanged(const ScriptValue& background) { (void)background; }
    virtual void showWelcomeHelp() {}
    virtual void showManageFiltersMenu() {}
    virtual void updateZoomSlider(double unitScale) { (void)unitScale; }
    virtual void importCsvFirstModal_withHeader(bool comma, bool header) { (void)comma, (void)header; }
    // After the page's second import step: tells the user what the import left out.
    virtual void showCsvImportReport() {}
    // Two events with ids a and b arrive as the one text "a,b", so an override has to split it.
    virtual void browseExternalLinkForEvents(const std::string& eventIds) { (void)eventIds; }
    // The index is signed and is not checked against links here; an override must check it before
    // using it to pick an item.
    virtual void quicklookExternalLinkGroup_atIndex(const ScriptValue& links, std::int32_t index)
    {
        (void)links, (void)index;
    }
    virtual void revealExternalLink(const std::string& link) { (void)link; }
    virtual void openExternalLink_isWebLink(const std::string& link, bool isWebLink) { (void)link, (void)isWebLink; }
    virtual void resolveExternalLinksForSandbox() {}
    virtual void browseForImageForEvents_useCamera_usePhotoRoll(const std::string& eventIds, bool useCamera,
                                                                bool usePhotoRoll)
    {
        (void)eventIds, (void)useCamera, (void)usePhotoRoll;
    }
    virtual void browseForAttachmentForEvents(const std::string& eventIds) { (void)eventIds; }
    virtual void quicklookAttachmentGroup_atIndex(const ScriptValue& attachments, std::int32_t index)
    {
        (void)attachments, (void)index;
    }
    virtual void updateSyncManager() {}
    virtual void reloadSyncProject() {}
    virtual void closeSyncProject() {}
    virtual void showSyncSettings() {}
    virtual void showSyncStatusForItem(const std::string& itemId) { (void)itemId; }
    // The two view flags are separate values, so the signature itself does not rule out both or
    // neither being set.
    virtual void changeSyncItemSelection_isBinderView_isEventsView_status(const std::string& itemIds,
                                                                          bool isBinderView, bool isEventsView,
                                                                          const std::string& status)
    {
        (void)itemIds, (void)isBinderView, (void)isEventsView, (void)status;
    }
    virtual void showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(
        const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status,
        const std::string& centerRangeString)
    {
        (void)itemIds, (void)isBinderView, (void)isEventsView, (void)status, (void)centerRangeString;
    }
    // The size after skin is a separate number, not part of the width and height of the printed
    // area.
    virtual void printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(
        double x, double y, double width, double height, double unitScale, const std::string& skin, double size,
        bool omitCollapsed, bool adjustPageHeight)
    {
        (void)x, (void)y, (void)width, (void)height, (void)unitScale, (void)skin, (void)size, (void)omitCollapsed,
            (void)adjustPageHeight;
    }
    virtual void showDefaultContextMenu(std::int32_t menuType) { (void)menuType; }
    // Seven doubles in a row: exchanging two of them still compiles, so overrides and callers must
    // keep to the order of the labels.
    virtual void setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(
        double earliestPixel, double latestPixel, double timelineHeight, double viewWidth, double viewHeight,
        double scrollX, double scrollY)
    {
        (void)earliestPixel, (void)latestPixel, (void)timelineHeight, (void)viewWidth, (void)viewHeight, (void)scrollX,
            (void)scrollY;
    }
    // The limits come in pairs by axis, both x values before both y values, not corner by corner.
    virtual void setScrollBounceLimitsMinX_maxX_minY_maxY(double minX, double maxX, double minY, double maxY)
    {
        (void)minX, (void)maxX, (void)minY, (void)maxY;
    }
    virtual void closeInspector() {}
    virtual void modalOpened() {}
    virtual void lastModalClosed() {}
    // The sender has no type here, so an override may cast it only if it knows what the caller
    // passed.
    virtual void switchToTimelineView(void* sender) { (void)sender; }
    virtual void switchToRelationshipView(void* sender) { (void)sender; }
    virtual void filterToolbarItemClick(void* sender) { (void)sender; }
    virtual void editModeActivated(void* sender) { (void)sender; }
    virtual void editModeDeactivated(void* sender) { (void)sender; }
};
