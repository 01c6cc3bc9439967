// Lanes, entity order, the template and the JSON the window pushes into the page, and the
// view state the timeline keeps with itself.

#include "Bridge/ZLBRGDocumentBridge.h"

#include "Bridge/ZLBRGDocument.h"

void ZLBRGDocumentBridge::changeLanesToType(const std::string& entityTypeName)
{
    wrappedDoc->ChangeLanesToType(entityTypeName);
}

// The entity id comes first and the type id second, and the document takes them in the same order.
// Both are plain strings, so a swapped call would still compile.
void ZLBRGDocumentBridge::changeLaneToSingleEntity_forType(const std::string& entityId,
                                                           const std::string& entityTypeId)
{
    wrappedDoc->ChangeLaneToSingleEntity(entityId, entityTypeId);
}

std::vector<ZLBRGLaneMenuEntry> ZLBRGDocumentBridge::entityTypesForLaneMenu()
{
    std::vector<ZLBRGLaneMenuEntry> entries;
    // The braces fill the window's entry by position, so id, name and selected must stay in the
    // order its struct declares them. Entries keep the document's order, and an empty list gives
    // an empty vector.
    for (const LaneMenuEntry& entry : wrappedDoc->EntityTypesForLaneMenu())
        entries.push_back(ZLBRGLaneMenuEntry{entry.id, entry.name, entry.selected});
    return entries;
}

std::string ZLBRGDocumentBridge::entityLaneId()
{
    return wrappedDoc->EntityLaneId();
}

void ZLBRGDocumentBridge::selectionChanged(const std::string& ids)
{
    // The ids arrive as one string and are handed on unsplit, so taking them apart is left to the
    // document.
    wrappedDoc->SelectionChanged(ids);
}

int ZLBRGDocumentBridge::getSelectedEventCount()
{
    return wrappedDoc->GetSelectedEventCount();
}

void ZLBRGDocumentBridge::sortEntitiesOfType_byCriteria(const std::string& entityTypeId, const std::string& criteria)
{
    // The criteria is free text at this level: an unknown value is not caught here but passed on
    // with the type id.
    wrappedDoc->SortEntitiesOfType(entityTypeId, criteria);
}

void ZLBRGDocumentBridge::sortEntitiesByName()
{
    wrappedDoc->SortEntitiesByName();
}

void ZLBRGDocumentBridge::sortEntitiesByAge()
{
    wrappedDoc->SortEntitiesByAge();
}

void ZLBRGDocumentBridge::sortEntitiesByFirstAppearance()
{
    wrappedDoc->SortEntitiesByFirstAppearance();
}

void ZLBRGDocumentBridge::sortEntitiesByFrequency()
{
    wrappedDoc->SortEntitiesByFrequency();
}

// ---- Template and JSON for the page ----

std::string ZLBRGDocumentBridge::templateJsonForDisplay()
{
    // The document's text is returned as it is, with no encoding added at this level.
    return wrappedDoc->TemplateJsonForDisplay();
}

void ZLBRGDocumentBridge::updateTemplate(const std::string& templateJson)
{
    wrappedDoc->UpdateTemplate(templateJson);
}

void ZLBRGDocumentBridge::saveCustomTemplate_atPath(const std::string& templateJson, const std::string& path)
{
    // Nothing comes back from this call, so the caller gets no sign here of whether the file was
    // written. The template text goes first and the path second, both as strings.
    wrappedDoc->SaveCustomTemplate(templateJson, path);
}

std::string ZLBRGDocumentBridge::inspectorEventJson()
{
    return wrappedDoc->InspectorEventJson();
}

std::string ZLBRGDocumentBridge::entitiesByTypeJson()
{
    return wrappedDoc->EntitiesByTypeJson();
}

std::string ZLBRGDocumentBridge::tagListJson()
{
    return wrappedDoc->TagListJson();
}

bool ZLBRGDocumentBridge::timelineContainsEvents()
{
    return wrappedDoc->TimelineContainsEvents();
}

bool ZLBRGDocumentBridge::timelineContainsData()
{
    return wrappedDoc->TimelineContainsData();
}

double ZLBRGDocumentBridge::minUnitScaleAllowed()
{
    return wrappedDoc->MinUnitScaleAllowed();
}

double ZLBRGDocumentBridge::maxUnitScaleAllowed()
{
    return wrappedDoc->MaxUnitScaleAllowed();
}

// ---- View state ----

void ZLBRGDocumentBridge::setDisplaySettingsJson(const std::string& displaySettingsJson)
{
    // The settings text is passed on unparsed, so malformed JSON is not noticed at this level.
    wrappedDoc->SetDisplaySettingsJson(displaySettingsJson);
}

void ZLBRGDocumentBridge::displaySettingsUpdated()
{
    wrappedDoc->DisplaySettingsUpdated();
}

void ZLBRGDocumentBridge::updateEventDateStrings()
{
    wrappedDoc->UpdateEventDateStrings();
}
