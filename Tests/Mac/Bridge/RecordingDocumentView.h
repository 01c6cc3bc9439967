/*
 * Turns each call on the document view protocol into one line of text, the method's name followed
 * by its arguments separated by single spaces, so a test can compare whole call sequences as
 * strings. Flags are written as YES or NO, while numbers, script values and senders go through the
 * private helpers at the end to get a stable form. Confirmations are also queued as handlers, and
 * nothing answers them until the test calls Answer.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <json/json.h>
#include <string>
#include <vector>

#include "Bridge/ZLOBJDocumentViewProtocol.h"

// A window that writes down every operation the page's script object asks of it, with its
// arguments, and keeps the confirmation handlers for the test to answer.
class RecordingDocumentView : public ZLOBJDocumentViewProtocol {
public:
    // Kept in order of arrival until TakeCalls empties it. Entries are plain text, so a test must
    // expect exactly the spacing and number form produced here.
    std::vector<std::string> calls;
    // Both kinds of confirmation share this queue, oldest first. TakeCalls does not touch it, so a
    // confirmation can still be answered after its call text was taken.
    std::vector<std::function<void(bool)>> handlers;
    // The sender the responder passes, once seen.
    void* lastSender = nullptr;

    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> taken;
        // Swapping with an empty vector returns the recorded calls and clears the member in one
        // step, so the next take holds only later calls.
        taken.swap(calls);
        return taken;
    }

    // Answers the oldest confirmation still open.
    void Answer(bool ok)
    {
        // With no confirmation open, answering does nothing, so a test that depends on an answer
        // should check the queue or the calls first.
        if (handlers.empty())
            return;
        // The handler is moved out and its slot erased before it runs, because it may ask for
        // another confirmation. That would append to the same vector, and a handler still running
        // from inside it could be moved away under its own feet.
        std::function<void(bool)> handler = std::move(handlers.front());
        handlers.erase(handlers.begin());
        // A handler passed in empty would make this call throw std::bad_function_call, as the
        // queue stores what it is given without a check.
        handler(ok);
    }

    void closeTimeline() override { calls.push_back("closeTimeline"); }
    void documentReadyForData() override { calls.push_back("documentReadyForData"); }
    void javaScriptErrorOccurred(const std::string& error) override
    {
        calls.push_back(std::string("javaScriptErrorOccurred ") + error);
    }
    void consoleLog(const std::string& message) override { calls.push_back(std::string("consoleLog ") + message); }
    void chooseTemplateForMode_name_customize(std::int32_t mode, const std::string& name, bool customize) override
    {
        // The mode goes through a double, which holds each 32-bit integer exactly, so no digits
        // are lost. Mode 1, name Plan and customize false give "1 Plan NO" after the method name;
        // an empty name leaves two spaces in a row.
        calls.push_back(std::string("chooseTemplateForMode_name_customize ") + Number(mode) + " " + name + " "
            + std::string(customize ? "YES" : "NO"));
    }
    void deleteCustomTemplateWithName(const std::string& name) override
    {
        calls.push_back(std::string("deleteCustomTemplateWithName ") + name);
    }
    void openTimelineAtPath(const std::string& path) override
    {
        calls.push_back(std::string("openTimelineAtPath ") + path);
    }
    void openTimelineAtUrl(const std::string& url) override
    {
        calls.push_back(std::string("openTimelineAtUrl ") + url);
    }
    void openExampleTimeline(const std::string& name) override
    {
        calls.push_back(std::string("openExampleTimeline ") + name);
    }
    void showOpenFileDialog() override { calls.push_back("showOpenFileDialog"); }
    // The list arrives as a script value and is written as JSON on one line, so the files a and b
    // appear as ["a","b"].
    void deleteFiles(const ScriptValue& files) override { calls.push_back(std::string("deleteFiles ") + JsonText(files)); }
    void removeFilesFromDevice(const ScriptValue& files) override
    {
        calls.push_back(std::string("removeFilesFromDevice ") + JsonText(files));
    }
    void duplicateFiles(const ScriptValue& files) override
    {
        calls.push_back(std::string("duplicateFiles ") + JsonText(files));
    }
    void setStorageLocationToICloud() override { calls.push_back("setStorageLocationToICloud"); }
    void setStorageLocationToLocalDevice() override { calls.push_back("setStorageLocationToLocalDevice"); }
    void setDisplaySkin(const std::string& skin) override { calls.push_back(std::string("setDisplaySkin ") + skin); }
    void showAppSettings() override { calls.push_back("showAppSettings"); }
    void renameTimelineAtUrl_newName(const ScriptValue& url, const std::string& name) override
    {
        // The address is a script value and the name a plain string, so only the first is written
        // as JSON: a string address a and the name b give "a" b, with quotes around the address
        // alone.
        calls.push_back(std::string("renameTimelineAtUrl_newName ") + JsonText(url) + " " + name);
    }
    void renameTimeline(const std::string& name) override { calls.push_back(std::string("renameTimeline ") + name); }
    void resolveConflictsKeepingVersions(const ScriptValue& versions) override
    {
        calls.push_back(std::string("resolveConflictsKeepingVersions ") + JsonText(versions));
    }
    void resolveConflictsCancelled() override { calls.push_back("resolveConflictsCancelled"); }
    void confirmActionWithTitle_informativeText_completionHandler(const std::string& title, const std::string& informativeText,
        std::function<void(bool)> handler) override
    {
        // Title and text are joined by one space, so "Delete?" with "Two files" ends in "Delete?
        // Two files".
        calls.push_back(
            std::string("confirmActionWithTitle_informativeText_completionHandler ") + title + " " + informativeText);
        // The entry in calls and the handler are added by the same call, so the n-th confirmation
        // ever asked belongs to the n-th handler until Answer removes the front one.
        handlers.push_back(std::move(handler));
    }
    void confirmActionWithMessage_completionHandler(const std::string& message, std::function<void(bool)> handler) override
    {
        calls.push_back(std::string("confirmActionWithMessage_completionHandler ") + message);
        // Goes into the same queue as the titled form, so Answer serves the two kinds strictly by
        // age.
        handlers.push_back(std::move(handler));
    }
    void showMessageDialog(const std::string& message) override
    {
        calls.push_back(std::string("showMessageDialog ") + message);
    }
    void showMessageDialogWithTitle_informativeText(const std::string& title, const std::string& informativeText) override
    {
        calls.push_back(std::string("showMessageDialogWithTitle_informativeText ") + title + " " + informativeText);
    }
    void toolbarBackgroundChanged(const ScriptValue& background) override
    {
        calls.push_back(std::string("toolbarBackgroundChanged ") + JsonText(background));
    }
    void showWelcomeHelp() override
    {
        calls.push_back("showWelcomeHelp");
    }
    void showManageFiltersMenu() override
    {
        calls.push_back("showManageFiltersMenu");
    }
    void updateZoomSlider(double unitScale) override
    {
        // A scale of 0.5 is recorded as "0.5" and a scale of 2 as "2", without the padding zeros
        // of std::to_string.
        calls.push_back(std::string("updateZoomSlider ") + Number(unitScale));
    }
    void importCsvFirstModal_withHeader(bool comma, bool header) override
    {
        // The comma flag comes first and the header flag second, so true and false are recorded as
        // "YES NO".
        calls.push_back(std::string("importCsvFirstModal_withHeader ") + std::string(comma ? "YES" : "NO") + " "
            + std::string(header ? "YES" : "NO"));
    }
    void browseExternalLinkForEvents(const std::string& eventIds) override
    {
        calls.push_back(std::string("browseExternalLinkForEvents ") + eventIds);
    }
    void quicklookExternalLinkGroup_atIndex(const ScriptValue& links, std::int32_t index) override
    {
        // The JSON list comes before the index, so two links a and b with index 1 end in ["a","b"]
        // 1. The index is recorded as passed and not checked against the list.
        calls.push_back(std::string("quicklookExternalLinkGroup_atIndex ") + JsonText(links) + " " + Number(index));
    }
    void revealExternalLink(const std::string& link) override
    {
        calls.push_back(std::string("revealExternalLink ") + link);
    }
    void openExternalLink_isWebLink(const std::string& link, bool isWebLink) override
    {
        calls.push_back(
            std::string("openExternalLink_isWebLink ") + link + " " + std::string(isWebLink ? "YES" : "NO"));
    }
    void resolveExternalLinksForSandbox() override
    {
        calls.push_back("resolveExternalLinksForSandbox");
    }
    void browseForImageForEvents_useCamera_usePhotoRoll(const std::string& eventIds, bool useCamera, bool usePhotoRoll) override
    {
        // The camera flag precedes the photo roll flag. The event ids are one string and are
        // written unchanged, with whatever separators the caller used.
        calls.push_back(std::string("browseForImageForEvents_useCamera_usePhotoRoll ") + eventIds + " "
            + std::string(useCamera ? "YES" : "NO") + " " + std::string(usePhotoRoll ? "YES" : "NO"));
    }
    void browseForAttachmentForEvents(const std::string& eventIds) override
    {
        calls.push_back(std::string("browseForAttachmentForEvents ") + eventIds);
    }
    void quicklookAttachmentGroup_atIndex(const ScriptValue& attachments, std::int32_t index) override
    {
        calls.push_back(std::string("quicklookAttachmentGroup_atIndex ") + JsonText(attachments) + " " + Number(index));
    }
    void updateSyncManager() override
    {
        calls.push_back("updateSyncManager");
    }
    void reloadSyncProject() override
    {
        calls.push_back("reloadSyncProject");
    }
    void closeSyncProject() override
    {
        calls.push_back("closeSyncProject");
    }
    void showSyncSettings() override
    {
        calls.push_back("showSyncSettings");
    }
    void showSyncStatusForItem(const std::string& itemId) override
    {
        calls.push_back(std::string("showSyncStatusForItem ") + itemId);
    }
    void changeSyncItemSelection_isBinderView_isEventsView_status(const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status) override
    {
        // The status is last, so an empty one leaves the entry with a trailing space that an
        // expected string has to contain.
        calls.push_back(std::string("changeSyncItemSelection_isBinderView_isEventsView_status ") + itemIds + " "
            + std::string(isBinderView ? "YES" : "NO") + " " + std::string(isEventsView ? "YES" : "NO") + " " + status);
    }
    void showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString(const std::string& itemIds, bool isBinderView, bool isEventsView, const std::string& status, const std::string& centerRangeString) override
    {
        // Same order as the selection change, with the center range added at the end as the
        // unchanged string.
        calls.push_back(
            std::string("showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString ")
            + itemIds + " " + std::string(isBinderView ? "YES" : "NO") + " " + std::string(isEventsView ? "YES" : "NO")
            + " " + status + " " + centerRangeString);
    }
    void printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight(double x, double y, double width, double height, double unitScale, const std::string& skin, double size, bool omitCollapsed, bool adjustPageHeight) override
    {
        // The nine values keep the parameter order, with the skin between the unit scale and the
        // size. For example, 0, 0, 800, 600, 2.5, Light, 12, false and true give "0 0 800 600 2.5
        // Light 12 NO YES".
        calls.push_back(std::string("printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight ")
            + Number(x) + " " + Number(y) + " " + Number(width) + " " + Number(height) + " " + Number(unitScale) + " "
            + skin + " " + Number(size) + " " + std::string(omitCollapsed ? "YES" : "NO") + " "
            + std::string(adjustPageHeight ? "YES" : "NO"));
    }
    void showDefaultContextMenu(std::int32_t menuType) override
    {
        calls.push_back(std::string("showDefaultContextMenu ") + Number(menuType));
    }
    void setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY(double earliestPixel, double latestPixel, double timelineHeight, double viewWidth, double viewHeight, double scrollX, double scrollY) override
    {
        // The seven numbers follow the order spelled out in the method name: pixel range, timeline
        // height, view size, then scroll position.
        calls.push_back(
            std::string(
                "setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY ")
            + Number(earliestPixel) + " " + Number(latestPixel) + " " + Number(timelineHeight) + " " + Number(viewWidth)
            + " " + Number(viewHeight) + " " + Number(scrollX) + " " + Number(scrollY));
    }
    void setScrollBounceLimitsMinX_maxX_minY_maxY(double minX, double maxX, double minY, double maxY) override
    {
        // Both x limits come before the y limits, so a range of -10 to 10 across and 0 to 5 down
        // reads "-10 10 0 5".
        calls.push_back(std::string("setScrollBounceLimitsMinX_maxX_minY_maxY ") + Number(minX) + " " + Number(maxX)
            + " " + Number(minY) + " " + Number(maxY));
    }
    void closeInspector() override
    {
        calls.push_back("closeInspector");
    }
    void modalOpened() override
    {
        calls.push_back("modalOpened");
    }
    void lastModalClosed() override
    {
        calls.push_back("lastModalClosed");
    }
    void switchToTimelineView(void* sender) override
    {
        // Only the fixed word from Sender enters the text; which object it was has to be checked
        // through lastSender.
        calls.push_back(std::string("switchToTimelineView ") + Sender(sender));
    }
    void switchToRelationshipView(void* sender) override
    {
        calls.push_back(std::string("switchToRelationshipView ") + Sender(sender));
    }
    void filterToolbarItemClick(void* sender) override
    {
        calls.push_back(std::string("filterToolbarItemClick ") + Sender(sender));
    }
    void editModeActivated(void* sender) override
    {
        calls.push_back(std::string("editModeActivated ") + Sender(sender));
    }
    void editModeDeactivated(void* sender) override
    {
        calls.push_back(std::string("editModeDeactivated ") + Sender(sender));
    }

private:
    static std::string JsonText(const ScriptValue& value)
    {
        Json::StreamWriterBuilder builder;
        // An empty indentation puts the JSON on one line without extra spaces, so each call stays
        // a single comparable string.
        builder["indentation"] = "";
        return Json::writeString(builder, value);
    }
    static std::string Number(double value)
    {
        // Handled first so that a NaN reads the same whatever its sign, which std::to_string may
        // otherwise print.
        if (std::isnan(value))
            return "nan";
        // std::to_string writes six decimals, so finer differences are lost: one third becomes
        // "0.333333".
        std::string text = std::to_string(value);
        // Removing zeros stops at the decimal point, which protects the zeros of whole numbers: 10
        // goes from "10.000000" to "10." and then to "10", while 2.5 goes from "2.500000" to
        // "2.5".
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.')
            text.pop_back();
        return text;
    }
    std::string Sender(void* sender)
    {
        // The pointer is kept here and a constant word returned, because an address differs
        // between runs. Each call overwrites the last sender, and a null one also reads "sender"
        // in the text.
        lastSender = sender;
        return "sender";
    }
};
