// The view state the timeline keeps with itself (lanes, columns, nodes, scale, scroll, panels)
// and the current and saved filters.

#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"

// ---- Lanes, columns and nodes ----

void ZLBRGDocumentBridge::setLaneForEntityId_isCollapsed(const std::string& laneEntityId, bool collapsed)
{
    // The new state is given outright rather than toggled, so repeating a call asks for the same
    // state again.
    wrappedDoc->SetLaneCollapsed(laneEntityId, collapsed);
}

void ZLBRGDocumentBridge::setColumnStateForVisibleEntityIds_hiddenEntityIds(
    const std::string& visibleIds, const std::string& hiddenIds)
{
    // Visible and hidden ids travel as two separate strings, visible first. Swapping them would
    // compile and ask for the opposite columns.
    wrappedDoc->SetColumnState(visibleIds, hiddenIds);
}

void ZLBRGDocumentBridge::setEntityColumnType(const std::string& entityTypeId)
{
    wrappedDoc->SetEntityColumnType(entityTypeId);
}

void ZLBRGDocumentBridge::setNodeForEvent_inLane_isShowingMoreInfo(
    const std::string& eventId, const std::string& laneId, bool showing)
{
    // The lane id goes along with the event id, so the request is for the event's node in that
    // lane and not for the event as a whole.
    wrappedDoc->SetNodeShowingMoreInfo(eventId, laneId, showing);
}

void ZLBRGDocumentBridge::setParentNodeForEvent_inLane_isExpanded(
    const std::string& eventId, const std::string& laneId, bool expanded)
{
    // As with the extra info above, the state is addressed by event and lane together.
    wrappedDoc->SetParentNodeExpanded(eventId, laneId, expanded);
}

// ---- Scale, scroll position and panels ----

void ZLBRGDocumentBridge::setUnitScale(double scale)
{
    // The scale is not clamped here. The bridge offers the allowed minimum and maximum through
    // separate methods, which a caller can ask first.
    wrappedDoc->SetUnitScale(scale);
}

void ZLBRGDocumentBridge::setScrollPosition_yPosition(std::int64_t x, std::int64_t y)
{
    // Horizontal comes first, then vertical, both as 64-bit integers, so fractions of a position
    // are lost before this call.
    wrappedDoc->SetScrollPosition(x, y);
}

bool ZLBRGDocumentBridge::isRelationshipViewMode()
{
    return wrappedDoc->IsRelationshipViewMode();
}

void ZLBRGDocumentBridge::setRelationshipViewMode(bool on)
{
    wrappedDoc->SetRelationshipViewMode(on);
}

void ZLBRGDocumentBridge::setSideBarExpanded(bool expanded)
{
    wrappedDoc->SetSideBarExpanded(expanded);
}

bool ZLBRGDocumentBridge::isSideBarExpanded()
{
    return wrappedDoc->IsSideBarExpanded();
}

void ZLBRGDocumentBridge::setRelationshipEventColumnExpanded(bool expanded)
{
    wrappedDoc->SetRelationshipEventColumnExpanded(expanded);
}

bool ZLBRGDocumentBridge::isRelationshipEventColumnExpanded()
{
    return wrappedDoc->IsRelationshipEventColumnExpanded();
}

bool ZLBRGDocumentBridge::inspectorIsOpen()
{
    return wrappedDoc->IsInspectorOpen();
}

void ZLBRGDocumentBridge::setInspectorIsOpen(bool open)
{
    wrappedDoc->SetInspectorOpen(open);
}

void ZLBRGDocumentBridge::setInspectorWidth(double width)
{
    // The width is passed on as given, with no lower or upper limit applied here.
    wrappedDoc->SetInspectorWidth(width);
}

double ZLBRGDocumentBridge::inspectorWidth()
{
    return wrappedDoc->GetInspectorWidth();
}

void ZLBRGDocumentBridge::setSyncBinderWidth(double width)
{
    wrappedDoc->SetSyncBinderWidth(width);
}

double ZLBRGDocumentBridge::syncBinderWidth()
{
    return wrappedDoc->GetSyncBinderWidth();
}

void ZLBRGDocumentBridge::setRelationshipViewFlattenTree(bool flatten)
{
    wrappedDoc->SetRelationshipViewFlattenTree(flatten);
}

bool ZLBRGDocumentBridge::isRelationshipViewTreeFlattened()
{
    return wrappedDoc->IsRelationshipViewTreeFlattened();
}

void ZLBRGDocumentBridge::setRelationshipViewShowOffsets(bool show)
{
    wrappedDoc->SetRelationshipViewShowOffsets(show);
}

bool ZLBRGDocumentBridge::shouldRelationshipViewShowOffsets()
{
    return wrappedDoc->ShouldRelationshipViewShowOffsets();
}

std::int64_t ZLBRGDocumentBridge::timestampForPositionString_stringIsValid(
    const std::string& positionText, bool* stringIsValid)
{
    // The flag starts false, so it has a defined value even if the document does not set it.
    bool valid = false;
    const std::int64_t timestamp = wrappedDoc->TimestampForPositionString(positionText, valid);
    // The caller may pass null when it does not need to know whether the text was valid.
    if (stringIsValid)
        *stringIsValid = valid;
    // Text that is not valid gives 0 whatever the document returned. Since 0 is also a possible
    // timestamp, the flag is what separates them: 0 with true is a real position, 0 with false is
    // unreadable text.
    return valid ? timestamp : 0;
}

// ---- Filters ----

void ZLBRGDocumentBridge::showAllEvents()
{
    wrappedDoc->ShowAllEvents();
}

bool ZLBRGDocumentBridge::filterIsActive()
{
    return wrappedDoc->IsFilterActive();
}

void ZLBRGDocumentBridge::setFilterIsActive(bool active)
{
    wrappedDoc->SetFilterIsActive(active);
}

void ZLBRGDocumentBridge::setCurrentFilterString(const std::string& conditions)
{
    // The conditions are passed on as text and not parsed here, so this method has no way to
    // report a mistake in them.
    wrappedDoc->SetCurrentFilterString(conditions);
}

void ZLBRGDocumentBridge::addFilterItemWithLogic_scope_value(
    const std::string& logic, const std::string& scope, const std::string& value)
{
    // Logic, scope and value are all strings and must keep this order, which is the document's
    // own.
    wrappedDoc->AddFilterItem(logic, scope, value);
}

void ZLBRGDocumentBridge::removeFilterItemWithId(const std::string& filterItemId)
{
    // Items of the current filter are addressed by id, while the saved filters below are addressed
    // by name.
    wrappedDoc->RemoveFilterItem(filterItemId);
}

int ZLBRGDocumentBridge::filterItemCount()
{
    // The document's count is narrowed to the int the window expects, which holds as long as the
    // count fits in one.
    return static_cast<int>(wrappedDoc->FilterItemCount());
}

void ZLBRGDocumentBridge::saveCurrentFilterWithName(const std::string& name)
{
    // The name given here is the handle that loading and removing a saved filter take later.
    wrappedDoc->SaveCurrentFilter(name);
}

void ZLBRGDocumentBridge::loadSavedFilter(const std::string& name)
{
    wrappedDoc->LoadSavedFilter(name);
}

void ZLBRGDocumentBridge::removeSavedFilter(const std::string& name)
{
    wrappedDoc->RemoveSavedFilter(name);
}

std::vector<std::string> ZLBRGDocumentBridge::savedFilterNames()
{
    return wrappedDoc->SavedFilterNames();
}
