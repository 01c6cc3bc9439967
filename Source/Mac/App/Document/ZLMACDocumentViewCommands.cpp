/*
 * Carries out the document window's view commands. Menu, toolbar and control actions arrive as
 * methods taking an untyped sender, or by name through a static table of method pointers. An
 * action either calls a webkit method to drive the page or asks _bridge to act on the document,
 * and each use of _bridge is guarded because it can be null. View mode, inspector and filter bar
 * live in both places, so their actions update the page and the bridge together. The find actions
 * share _searchString, which find sets and the next and previous actions reuse.
 */
#include "App/Document/ZLMACDocument.h"

#include <cmath>
#include <map>

#include "App/Document/ZLMACGestureWebView.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Web/WebView.h"

namespace {

// The window's content below its toolbar, where the page is shown.
constexpr PlatformRect kWebViewFrame{{0, 0}, {1200, 760}};

}

// ---- Set-up once the page is built ----

void ZLMACDocument::setupViews()
{
    if (webView()) {
        // The page keeps drawing while the window is hidden, so exports and prints see it whole.
        webView()->setShouldUpdateWhileOffscreen(true);
        // Built on the first call only, so running set-up again keeps the existing gesture view
        // and just switches its gestures on once more.
        if (!_gestureWebView)
            _gestureWebView = std::make_unique<ZLMACGestureWebView>(*webView(), kWebViewFrame);
        _gestureWebView->setSendJavascriptGestures(true);
    }
    // These refreshes run even when there is no web view; only the gesture set-up above depends on
    // one.
    entityTypeListUpdateRequired();
    entityListUpdateRequired();
    updateInspectorTemplate();
    updateZoomSliderScaleFactor();
    updateInspectorEventData();
}

// ---- View mode ----

void ZLMACDocument::viewModeButtonSetClick(void* sender)
{
    // The cast from void* is unchecked, so the sender must really be a SegmentedControl; the test
    // below catches only null. Tag 1 picks the relationship view and tag 0 the timeline, while
    // another tag changes nothing.
    const auto* control = static_cast<const SegmentedControl*>(sender);
    if (!control)
        return;
    if (control->selectedTag() == 1)
        switchToRelationshipView(sender);
    else if (control->selectedTag() == 0)
        switchToTimelineView(sender);
}

void ZLMACDocument::switchToTimelineView(void*)
{
    // The page switches even without a bridge. When there is one, its flag is set as well, so that
    // both agree on the mode.
    webkitSwitchToTimelineView();
    if (_bridge)
        _bridge->setRelationshipViewMode(false);
}

void ZLMACDocument::switchToRelationshipView(void*)
{
    // Mirror of switchToTimelineView: page first, then the bridge's flag, which is true for this
    // mode.
    webkitSwitchToRelationshipView();
    if (_bridge)
        _bridge->setRelationshipViewMode(true);
}

// ---- Events, entities, tags ----

void ZLMACDocument::addEventClick(void*)
{
    webkitShowAddEventModal();
}

void ZLMACDocument::deleteClick(void*)
{
    if (_bridge)
        _bridge->deleteSelectedEvents();
}

void ZLMACDocument::editTemplateClick(void*)
{
    webkitShowEditTemplateModal();
}

void ZLMACDocument::manageEntitiesClick(void*)
{
    webkitShowManageEntitiesModal();
}

void ZLMACDocument::sortEntitiesClick(void*)
{
    if (_bridge)
        _bridge->sortEntitiesOfType_byCriteria(std::string(), "name");
}

void ZLMACDocument::sortEntitiesByName(void*)
{
    if (_bridge)
        _bridge->sortEntitiesByName();
}

void ZLMACDocument::sortEntitiesByAge(void*)
{
    if (_bridge)
        _bridge->sortEntitiesByAge();
}

void ZLMACDocument::sortEntitiesByFirstAppearance(void*)
{
    if (_bridge)
        _bridge->sortEntitiesByFirstAppearance();
}

void ZLMACDocument::sortEntitiesByFrequency(void*)
{
    if (_bridge)
        _bridge->sortEntitiesByFrequency();
}

void ZLMACDocument::tagManagerClick(void*)
{
    // The tag list is read from the bridge at the moment of the click and handed to the modal, so
    // without a bridge the modal is not opened at all.
    if (_bridge)
        webkitShowTagManagerModal(_bridge->tagListJson());
}

void ZLMACDocument::addEntityClick(void* sender)
{
    // The sender must be a MenuItem, as the cast cannot check it. Its representedObject tells the
    // modal what to add, so a call with a null sender does nothing.
    const auto* item = static_cast<const MenuItem*>(sender);
    if (item)
        webkitShowAddEntityModal(item->representedObject);
}

void ZLMACDocument::laneToolbarItemClick(void* sender)
{
    const auto* item = static_cast<const MenuItem*>(sender);
    if (!item || !_bridge)
        return;
    // The item's title is itself the value passed as the lane type, so changing the wording of
    // these menu items changes what the bridge is asked for. The toolbar menus are refreshed
    // afterwards because they must follow the new type.
    _bridge->changeLanesToType(item->title);
    updateEntityTypeToolbarMenus();
}

// ---- Inspector and filter bar ----

void ZLMACDocument::inspectorToolbarItemClick(void*)
{
    if (!_bridge)
        return;
    // The state is read once, before anything changes, and all three updates derive from it. If
    // the inspector is open, the page hides it, the bridge gets false and the button state becomes
    // 0; if closed, the page shows it, the bridge gets true and the state becomes 1.
    const bool open = _bridge->inspectorIsOpen();
    if (open)
        webkitHideInspector(true);
    else
        webkitShowInspector(true);
    _bridge->setInspectorIsOpen(!open);
    _inspectorButton.state = open ? 0 : 1;
}

void ZLMACDocument::closeInspector()
{
    // Unlike the toolbar toggle this can only close: when the bridge reports the inspector as
    // closed already, the page and the button are left alone.
    if (!_bridge || !_bridge->inspectorIsOpen())
        return;
    webkitHideInspector(true);
    _bridge->setInspectorIsOpen(false);
    _inspectorButton.state = 0;
}

void ZLMACDocument::filterToolbarItemClick(void*)
{
    if (!_bridge)
        return;
    // Works as the inspector toggle does: one reading of the old state decides the page call, the
    // bridge's new flag and the button, so the three cannot disagree within a click.
    const bool active = _bridge->filterIsActive();
    if (active)
        webkitHideFilterBar(true);
    else
        webkitShowFilterBar(true);
    _bridge->setFilterIsActive(!active);
    _filterButton.state = active ? 0 : 1;
}

void ZLMACDocument::notificationsToolbarItemClick(void*)
{
    // The bridge is only tested here, not used: notifications are shown only once a document is
    // loaded behind the window.
    if (_bridge)
        webkitShowNotifications();
}

void ZLMACDocument::displayToolbarItemClick(void*)
{
    webkitShowDisplaySettingsModal();
}

// ---- Zoom ----

void ZLMACDocument::activateSearchField(void*)
{
    if (mainWindow())
        mainWindow()->makeFirstResponder(&_searchField);
}

void ZLMACDocument::sendZoomSliderPosition()
{
    // The scale is exponential in the slider's distance from its maximum. At the maximum the
    // exponent is 0 and the scale equals _zoomSliderMinValue. As an example, with a minimum of 2,
    // a base of 1.1 and a slider maximum of 100, position 100 gives 2 and position 90 gives 2 *
    // 1.1^10, about 5.19.
    const double scale =
        _zoomSliderMinValue * std::pow(_zoomSliderSValue, _zoomSlider.maxValue - _zoomSlider.value);
    webkitSetUnitScale(scale);
}

void ZLMACDocument::zoomSliderChanged(void*)
{
    sendZoomSliderPosition();
}

void ZLMACDocument::zoomIn(void*)
{
    // Moving the slider by a fixed 10 changes the scale by the same factor wherever it stands:
    // with a base of 1.1 the scale is divided by about 2.59. The new position has to be sent
    // explicitly.
    _zoomSlider.value += 10;
    sendZoomSliderPosition();
}

void ZLMACDocument::zoomOut(void*)
{
    // Multiplies the scale by the factor that zoomIn divides it by, so one step each way returns
    // to the same scale.
    _zoomSlider.value -= 10;
    sendZoomSliderPosition();
}

void ZLMACDocument::zoomToFit(void*)
{
    webkitZoomToFit();
}

// ---- Find ----

void ZLMACDocument::find(void*)
{
    // The search field sends this; its text is what is searched for.
    _searchString = _searchField.stringValue();
    // Without a bridge the result is empty, which is handled like a search that found nothing.
    const std::string result =
        _bridge ? _bridge->performSearchForString(_searchString) : std::string();
    // An empty search text is not a failed search, so clearing the field stays silent.
    if (result.empty() && !_searchString.empty() && services().alerts)
        services().alerts->beep();
    // Sent even when empty, so the page also hears about a search without a match.
    webkitApplySearchResult(result);
}

void ZLMACDocument::findButtonSetClick(void* sender)
{
    const auto* control = static_cast<const SegmentedControl*>(sender);
    if (!control)
        return;
    // Tag 1 steps forward and tag 0 steps back; other tags are ignored.
    if (control->selectedTag() == 1)
        findNext(sender);
    else if (control->selectedTag() == 0)
        findPrevious(sender);
}

void ZLMACDocument::findNext(void*)
{
    // Steps through the text stored by the last find, not what the field holds now. Before a first
    // search, or after an empty one, it returns without a beep and without touching the page.
    if (_searchString.empty())
        return;
    const std::string result =
        _bridge ? _bridge->findNextForString(_searchString) : std::string();
    // The search text is known to be non-empty here, so an empty result alone means there was no
    // match.
    if (result.empty() && services().alerts)
        services().alerts->beep();
    webkitApplySearchResult(result);
}

void ZLMACDocument::findPrevious(void*)
{
    // Same rules as findNext, only in the other direction: the stored text is used, and an empty
    // one ends the call silently.
    if (_searchString.empty())
        return;
    const std::string result =
        _bridge ? _bridge->findPreviousForString(_searchString) : std::string();
    if (result.empty() && services().alerts)
        services().alerts->beep();
    webkitApplySearchResult(result);
}

void ZLMACDocument::findAndReplace(void*)
{
    webkitShowFindAndReplaceModal();
}

// ---- Selection, lanes, details ----

void ZLMACDocument::selectPreviousEvent(void*)
{
    webkitSelectPreviousEvent();
}

void ZLMACDocument::selectNextEvent(void*)
{
    webkitSelectNextEvent();
}

void ZLMACDocument::selectAllBefore(void*)
{
    webkitSelectAllBefore();
}

void ZLMACDocument::selectAllAfter(void*)
{
    webkitSelectAllAfter();
}

void ZLMACDocument::duplicate(void*)
{
    // In a read-only document the command does nothing and gives no message.
    if (!documentIsReadOnly() && _bridge)
        _bridge->duplicateSelection();
}

void ZLMACDocument::collapseAllLanes(void*)
{
    webkitCollapseAllLanes();
}

void ZLMACDocument::expandAllLanes(void*)
{
    webkitExpandAllLanes();
}

void ZLMACDocument::revealInTimeline(void*)
{
    webkitRevealInTimeline();
}

void ZLMACDocument::hideDetailsForSelectedEvent(void*)
{
    webkitHideEventDetails();
}

void ZLMACDocument::hideDetailsForAllEvents(void*)
{
    webkitHideDetailsForAllEvents();
}

void ZLMACDocument::showDetailsForSelectedEvent(void*)
{
    webkitShowEventDetails();
}

void ZLMACDocument::expandParentEvent(void*)
{
    webkitExpandSelectedParentEvents();
}

void ZLMACDocument::collapseParentEvent(void*)
{
    webkitCollapseSelectedParentEvents();
}

void ZLMACDocument::makeEventsConsecutive(void*)
{
    if (_bridge)
        _bridge->makeSelectedEventsConsecutive();
}

void ZLMACDocument::makeEventsDependent(void*)
{
    if (_bridge)
        _bridge->makeSelectedEventsDependent();
}

void ZLMACDocument::removeEventDependencies(void*)
{
    if (_bridge)
        _bridge->removeSelectedEventsDependencies();
}

void ZLMACDocument::embedEventsInNewParent(void*)
{
    // Only opens the modal; no event is changed by this call.
    webkitShowEmbedInNewParentModal();
}

void ZLMACDocument::moveEventsByDurationMenuItemClicked(void*)
{
    webkitShowShiftEventsByDurationModal();
}

void ZLMACDocument::addBookmarkClicked(void*)
{
    webkitShowAddBookmarkModal();
}

void ZLMACDocument::sortBookmarksByName(void*)
{
    if (_bridge)
        _bridge->sortBookmarksByName();
}

void ZLMACDocument::sortBookmarksByDate(void*)
{
    if (_bridge)
        _bridge->sortBookmarksByDate();
}

// ---- Actions by name ----

namespace {

using Action = void (ZLMACDocument::*)(void*);

// The two segmented controls send their own actions directly with themselves as sender, so
// they are not reachable by name (a menu item as sender would be read as a control).

const std::map<std::string, Action>& ViewCommands()
{
    // Built once, on first use. Keys are matched exactly, including the trailing colon, so
    // "zoomIn:" is found and "zoomIn" is not. A new action can be run by name only after it gets a
    // row here.
    static const std::map<std::string, Action> commands = {
        {"switchToTimelineView:", &ZLMACDocument::switchToTimelineView},
        {"switchToRelationshipView:", &ZLMACDocument::switchToRelationshipView},
        {"addEventClick:", &ZLMACDocument::addEventClick},
        {"deleteClick:", &ZLMACDocument::deleteClick},
        {"editTemplateClick:", &ZLMACDocument::editTemplateClick},
        {"manageEntitiesClick:", &ZLMACDocument::manageEntitiesClick},
        {"sortEntitiesClick:", &ZLMACDocument::sortEntitiesClick},
        {"sortEntitiesByName:", &ZLMACDocument::sortEntitiesByName},
        {"sortEntitiesByAge:", &ZLMACDocument::sortEntitiesByAge},
        {"sortEntitiesByFirstAppearance:", &ZLMACDocument::sortEntitiesByFirstAppearance},
        {"sortEntitiesByFrequency:", &ZLMACDocument::sortEntitiesByFrequency},
        {"tagManagerClick:", &ZLMACDocument::tagManagerClick},
        {"addEntityClick:", &ZLMACDocument::addEntityClick},
        {"laneToolbarItemClick:", &ZLMACDocument::laneToolbarItemClick},
        {"inspectorToolbarItemClick:", &ZLMACDocument::inspectorToolbarItemClick},
        {"filterToolbarItemClick:", &ZLMACDocument::filterToolbarItemClick},
        {"notificationsToolbarItemClick:", &ZLMACDocument::notificationsToolbarItemClick},
        {"displayToolbarItemClick:", &ZLMACDocument::displayToolbarItemClick},
        {"activateSearchField:", &ZLMACDocument::activateSearchField},
        {"zoomSliderChanged:", &ZLMACDocument::zoomSliderChanged},
        {"zoomIn:", &ZLMACDocument::zoomIn},
        {"zoomOut:", &ZLMACDocument::zoomOut},
        {"zoomToFit:", &ZLMACDocument::zoomToFit},
        {"find:", &ZLMACDocument::find},
        {"findNext:", &ZLMACDocument::findNext},
        {"findPrevious:", &ZLMACDocument::findPrevious},
        {"findAndReplace:", &ZLMACDocument::findAndReplace},
        {"selectPreviousEvent:", &ZLMACDocument::selectPreviousEvent},
        {"selectNextEvent:", &ZLMACDocument::selectNextEvent},
        {"selectAllBefore:", &ZLMACDocument::selectAllBefore},
        {"selectAllAfter:", &ZLMACDocument::selectAllAfter},
        {"duplicate:", &ZLMACDocument::duplicate},
        {"collapseAllLanes:", &ZLMACDocument::collapseAllLanes},
        {"expandAllLanes:", &ZLMACDocument::expandAllLanes},
        {"revealInTimeline:", &ZLMACDocument::revealInTimeline},
        {"hideDetailsForSelectedEvent:", &ZLMACDocument::hideDetailsForSelectedEvent},
        {"hideDetailsForAllEvents:", &ZLMACDocument::hideDetailsForAllEvents},
        {"showDetailsForSelectedEvent:", &ZLMACDocument::showDetailsForSelectedEvent},
        {"expandParentEvent:", &ZLMACDocument::expandParentEvent},
        {"collapseParentEvent:", &ZLMACDocument::collapseParentEvent},
        {"makeEventsConsecutive:", &ZLMACDocument::makeEventsConsecutive},
        {"makeEventsDependent:", &ZLMACDocument::makeEventsDependent},
        {"removeEventDependencies:", &ZLMACDocument::removeEventDependencies},
        {"embedEventsInNewParent:", &ZLMACDocument::embedEventsInNewParent},
        {"moveEventsByDurationMenuItemClicked:", &ZLMACDocument::moveEventsByDurationMenuItemClicked},
        {"addBookmarkClicked:", &ZLMACDocument::addBookmarkClicked},
        {"sortBookmarksByName:", &ZLMACDocument::sortBookmarksByName},
        {"sortBookmarksByDate:", &ZLMACDocument::sortBookmarksByDate},
    };
    return commands;
}

}

bool ZLMACDocument::respondsToViewCommand(const std::string& action) const
{
    // Reads the same table as performViewCommand, so the two agree on which names exist. It does
    // not tell whether the action would have an effect at the moment.
    return ViewCommands().contains(action);
}

bool ZLMACDocument::performViewCommand(const std::string& action, void* sender)
{
    const auto found = ViewCommands().find(action);
    // ViewCommands returns the same static map on each call, which makes comparing these two
    // iterators valid.
    if (found == ViewCommands().end())
        return false;
    (this->*(found->second))(sender);
    // True means the name was known and its method ran, not that something changed: "findNext:"
    // with no stored search text still returns true.
    return true;
}
