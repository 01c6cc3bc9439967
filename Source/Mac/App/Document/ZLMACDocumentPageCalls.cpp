#include "App/Document/ZLMACDocument.h"

#include <cstdio>

#include "App/Document/ZLMACBridgeCalls.h"
#include "Bridge/ZLBRGDocumentBridge.h"

namespace {

// A flag as the page's statements take it: 1 or 0.
const char* Flag(bool value)
{
    return value ? "1" : "0";
}

// A double in fixed notation with six decimals, whatever the locale: 250 is "250.000000".
std::string Fixed(double value)
{
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    std::string text(buffer);
    for (char& character : text) {
        if (character == ',')
            character = '.';
    }
    return text;
}

}

// ---- Inspector content: only for a built timeline, and only with a text ----

void ZLMACDocument::updateWebKitInspectorTemplate(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate("window.mainApp.setInspectorTemplate('" + *json + "');");
}

void ZLMACDocument::updateWebKitInspectorEntities(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate("window.mainApp.setInspectorEntities('" + *json + "');");
}

void ZLMACDocument::updateWebKitInspectorTags(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate("window.mainApp.setInspectorTags('" + *json + "');");
}

void ZLMACDocument::updateWebKitInspectorData(const std::optional<std::string>& json)
{
    if (pageTakesInspector(json))
        evaluate("window.mainApp.setInspectorData('" + *json + "');");
}

void ZLMACDocument::webkitConfigureForMacDisplay()
{
    if (pageIsReady() && _webViewMainAppLoaded)
        evaluate("window.mainApp.setForMac();");
}

// ---- Views and panels: once the page is ready ----

void ZLMACDocument::webkitSwitchToTimelineView()
{
    if (pageIsReady())
        evaluate("window.mainApp.switchToTimelineView();");
}

void ZLMACDocument::webkitSwitchToRelationshipView()
{
    if (pageIsReady())
        evaluate("window.mainApp.switchToRelationshipView();");
}

void ZLMACDocument::webkitSetRelationshipViewTreeFlattened(bool flattened)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.setRelationshipViewTreeFlattened(") + Flag(flattened) + ");");
}

void ZLMACDocument::webkitSetRelationshipViewShowOffsets(bool showOffsets)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.setRelationshipViewShowOffsets(") + Flag(showOffsets) + ");");
}

void ZLMACDocument::webkitShowFilterBar(bool animated)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.showFilterBar(") + Flag(animated) + ");");
}

void ZLMACDocument::webkitHideFilterBar(bool animated)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.hideFilterBar(") + Flag(animated) + ");");
}

void ZLMACDocument::webkitShowInspector(bool animated)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.showInspector(") + Flag(animated) + ");");
}

void ZLMACDocument::webkitHideInspector(bool animated)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.hideInspector(") + Flag(animated) + ");");
}

void ZLMACDocument::webkitSetInspectorWidth(double width)
{
    if (pageIsReady())
        evaluate("window.mainApp.setInspectorWidthWhenOpen(" + Fixed(width) + ");");
}

// ---- The sync panel ----

void ZLMACDocument::updateWebKitSyncData(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.updateSyncData('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::updateWebKitSyncProgress(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.updateSyncRemoteProgress('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::webkitSetSyncBinderIsLoading()
{
    if (pageIsReady())
        evaluate("window.mainApp.setSyncBinderIsLoading();");
}

void ZLMACDocument::webkitEditSyncItemInBinder(const std::string& itemId)
{
    if (pageIsReady())
        evaluate("window.mainApp.editSyncItemInBinder('" + itemId + "');");
}

void ZLMACDocument::webkitUpdateSyncErrorMessage_inProgress(const std::string& message, bool inProgress)
{
    if (pageIsReady())
        evaluate("window.mainApp.updateSyncErrorMessage('" + message + "'," + (inProgress ? "true" : "false") + ");");
}

// ---- Restoring the saved panels, once per page load ----

void ZLMACDocument::restoreFilterPosition()
{
    if (!pageIsReady() || !_waitingFilterLoad)
        return;
    if (_bridge && ZLMACBridgeCalls::filterIsActive(*_bridge))
        webkitShowFilterBar(false);
    else
        webkitHideFilterBar(false);
    _waitingFilterLoad = false;
}

void ZLMACDocument::restoreInspectorPosition()
{
    if (!pageIsReady() || !_waitingInspectorLoad)
        return;
    if (_bridge) {
        webkitSetInspectorWidth(ZLMACBridgeCalls::inspectorWidth(*_bridge));
        if (ZLMACBridgeCalls::inspectorIsOpen(*_bridge))
            webkitShowInspector(false);
        else
            webkitHideInspector(false);
    }
    _waitingInspectorLoad = false;
}

void ZLMACDocument::restoreViewMode()
{
    if (!pageIsReady() || !_waitingViewModeLoad)
        return;
    if (_bridge && ZLMACBridgeCalls::isRelationshipViewMode(*_bridge))
        webkitSwitchToRelationshipView();
    else
        webkitSwitchToTimelineView();
    restoreRelationshipViewTreeFlattened();
    _waitingViewModeLoad = false;
}

void ZLMACDocument::restoreRelationshipViewTreeFlattened()
{
    if (!pageIsReady() || !_waitingViewModeLoad || !_bridge)
        return;
    webkitSetRelationshipViewTreeFlattened(ZLMACBridgeCalls::isRelationshipViewTreeFlattened(*_bridge));
    webkitSetRelationshipViewShowOffsets(ZLMACBridgeCalls::shouldRelationshipViewShowOffsets(*_bridge));
}
