#include "Document/ZLDocument.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"
#include "View/ZLViewManager.h"

using FMLibrary::FMData;
using FMLibrary::Guid;

namespace {

const char* const kPreferredDateOrder = "PreferredDateOrder";

// Keeps one observed map in step with the template's current parts of that kind: parts that
// left stop being observed, parts that joined are registered, parts in both stay as they are.
template <class Part, class Stop, class Start>
void UpdateObserved(std::map<Guid, Part*>& observed, const std::map<Guid, Part*>& current, Stop stop, Start start)
{
    for (const auto& [id, part] : observed) {
        if (current.find(id) == current.end()) {
            stop(part);
        }
    }
    for (const auto& [id, part] : current) {
        if (observed.find(id) == observed.end()) {
            start(part);
        }
    }
    observed = current;
}

}

ZLDocument::ZLDocument()
    : DocumentGuid(Guid::NewGuid()), JsonWriter(NewCompactJsonWriter())
{
    IsLoaded = true;
    gUserPreferenceDelegate->AddObserver(this, kPreferredDateOrder);
    observingPreferences = true;
}

ZLDocument::ZLDocument(const std::string& path, bool isTemplate, ErrorReport& error)
    : DocumentGuid(Guid::NewGuid()), JsonWriter(NewCompactJsonWriter())
{
    IsLoaded = false;
    Load(path, isTemplate, error);
    InspectorTemplateUpdatePending = false;
    SyncDataUpdatePending = false;
    SyncItemToEdit.clear();
    IsLoaded = true;
    gUserPreferenceDelegate->AddObserver(this, kPreferredDateOrder);
    observingPreferences = true;
}

ZLDocument::~ZLDocument()
{
    StopObservingTemplate();
    if (SyncManager) {
        SyncManager->CloseProject();
    }
    ViewManager.reset();
    Timeline.reset();
    SyncManager.reset();
    if (observingPreferences) {
        gUserPreferenceDelegate->RemoveObserver(this);
    }
    for (const std::string& request : PendingDownloadRequests) {
        gFileSystemDelegate->CancelDownload(request);
    }
    // Asking for the folder without making it: a document that never made one removes nothing.
    std::string folder = gFileSystemDelegate->GetCacheSubdirectory(WorkingFolderName(), false);
    if (gFileSystemDelegate->DirectoryExists(folder)) {
        gFileSystemDelegate->RemoveDirectory(folder);
    }
    RemoveAutosaveFiles();
}

void ZLDocument::StopObservingTemplate()
{
    if (ObservedTemplate) {
        ObservedTemplate->RemoveObserver(this);
        ObservedTemplate = nullptr;
    }
    for (const auto& [id, property] : ObservedProperties) {
        property->RemoveObserver(this);
    }
    for (const auto& [id, rangeProperty] : ObservedRangeProperties) {
        if (auto* date = dynamic_cast<ZLDateRangeProperty*>(rangeProperty)) {
            date->RemoveObserver(this);
        } else if (auto* integer = dynamic_cast<ZLIntegerRangeProperty*>(rangeProperty)) {
            integer->RemoveObserver(this);
        }
    }
    for (const auto& [id, entityType] : ObservedEntityTypes) {
        entityType->RemoveObserver(this);
    }
    for (const auto& [id, role] : ObservedRoles) {
        role->RemoveObserver(this);
    }
    for (const auto& [id, color] : ObservedNamedColors) {
        color->RemoveObserver(this);
    }
    ObservedProperties.clear();
    ObservedRangeProperties.clear();
    ObservedEntityTypes.clear();
    ObservedRoles.clear();
    ObservedNamedColors.clear();
}

std::string ZLDocument::WriteJson(const Json::Value& value) const
{
    return JsonWriter->write(value);
}

ZLTemplate* ZLDocument::GetMetaTemplate() const
{
    return Timeline ? Timeline->GetMetaTemplate() : nullptr;
}

void ZLDocument::SetTimeline(std::unique_ptr<ZLTimeline> timeline)
{
    // The view manager and the template registrations refer to the timeline they were made
    // for: they go before it does.
    StopObservingTemplate();
    ViewManager.reset();
    SyncManager.reset();
    Timeline = std::move(timeline);
}

void ZLDocument::DiscardTimeline()
{
    SetTimeline(nullptr);
}

// ---- Document base ----

void ZLDocument::FinishLoading()
{
    FMDocument::FinishLoading();
    Timeline->SetUndoManager(GetUndoManager());
    ViewManager = std::make_unique<ZLViewManager>(Timeline.get());
    SyncManager = std::make_unique<ZLSyncManager>(this, Timeline.get());
    SetUpAxisAndLanes();

    ObservedTemplate = Timeline->GetMetaTemplate();
    if (ObservedTemplate) {
        ObservedTemplate->AddObserver(this, ZLTemplateKeys::Colors);
        ObservedTemplate->AddObserver(this, ZLTemplateKeys::Properties);
        ObservedTemplate->AddObserver(this, ZLTemplateKeys::RangeProperties);
        ObservedTemplate->AddObserver(this, ZLTemplateKeys::Types);
    }
    ViewManager->SetTimelineName(GetFileName());
    UpdateObservedProperties();
    UpdateObservedRangeProperties();
    UpdateObservedEntityTypes();
    UpdateObservedRoles();
    UpdateObservedNamedColors();
}

void ZLDocument::SetUpAxisAndLanes()
{
    ZLTemplate* metaTemplate = Timeline->GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    ZLRangeProperty* axis = metaTemplate->FindRangePropertyByName("Date");
    if (!axis && !metaTemplate->GetRangeProperties().empty()) {
        axis = metaTemplate->GetRangeProperties().begin()->second;
    }
    if (axis) {
        double unitScale = axis->GetDefaultUnitScale();
        FMData stored = Timeline->GetUIStateValue("UnitScale");
        if (stored.HasValue() && stored.GetDouble() > 0) {
            unitScale = stored.GetDouble();
        }
        axis->SetUnitScale(unitScale);
        ViewManager->SetRangeProperty(axis);
    }

    Guid laneTypeId;
    FMData byGuid = Timeline->GetUIStateValue("GroupByTypeGUID");
    FMData byLegacyId = Timeline->GetUIStateValue("GroupByTypeID");
    if (byGuid.HasValue()) {
        laneTypeId = Guid(byGuid.GetString());
    } else if (byLegacyId.HasValue()) {
        laneTypeId = Timeline->GetTemplateGuidForLegacyId(byLegacyId.GetInt());
    }
    ViewManager->SetLaneEntityType(laneTypeId.IsNull() ? nullptr : metaTemplate->GetType(laneTypeId), true);
}

void ZLDocument::SetFilePath(const std::string& path)
{
    FMDocument::SetFilePath(path);
    if (ViewManager) {
        ViewManager->SetTimelineName(GetFileName());
    }
}

// ---- The update hub ----

void ZLDocument::EventGroupEnded()
{
    // Renumbering goes into the group that is closing, so one undo takes back the move and
    // the display ids it caused.
    if (ViewManager && IsLoaded && ViewManager->NeedsDisplayIdRenumbering()) {
        ViewManager->RenumberDisplayIds();
    }
    FMDocument::EventGroupEnded();
    if (!ViewManager || !IsLoaded) {
        return;
    }

    // Read every flag before the first notice: the shell answers notices by asking for data,
    // which may clear them.
    const bool updatesPending = ViewManager->HasPendingUpdates();
    const bool selectionOrUpdates = ViewManager->CommitSelection();
    const bool entityListChanged = ViewManager->HasEntityListChanged();
    const bool tagListChanged = ViewManager->HasTagListChanged();
    ViewManager->ClearEntityListChanged();

    const bool projectOpen = SyncManager && SyncManager->IsProjectOpen();
    if (updatesPending && projectOpen) {
        SyncManager->MarkStatusesDirty();
    }
    if (SyncManager) {
        SyncManager->RefreshIfNeeded();
    }
    if (ViewManager->HasPendingUpdates()) {
        UpdateWebKitJsonData(ViewManager->BuildUpdatesJson());
    }
    if (selectionOrUpdates) {
        InspectorEventDataUpdateRequired();
    }
    if (InspectorTemplateUpdatePending) {
        InspectorTemplateUpdatePending = false;
        InspectorTemplateUpdateRequired();
    }
    if (entityListChanged) {
        EntityListUpdateRequired();
    }
    if (tagListChanged) {
        TagListUpdateRequired();
    }
    if (SyncManager && SyncManager->IsProjectOpen()) {
        if (SyncProgressUpdatePending) {
            SyncProgressUpdatePending = false;
            SyncProgressUpdateRequired();
        }
        if (SyncDataUpdatePending) {
            SyncDataUpdatePending = false;
            SyncDataUpdateRequired();
        }
        if (!SyncItemToEdit.empty()) {
            SyncItemEditRequired(SyncItemToEdit);
        }
    }
    SyncItemToEdit.clear();
    if (SyncManager) {
        SyncManager->RunBackgroundTask();
    }
}

void ZLDocument::FlushPendingUpdates()
{
    auto group = OpenEventGroup();
}

void ZLDocument::SetViewUpdateRequired()
{
    if (ViewManager) {
        ViewManager->SetUpdatePending();
    }
}

// ---- Onboarding suggestions ----

void ZLDocument::AddSuggestion(const std::string& id)
{
    auto group = OpenEventGroup();
    if (!Timeline || Timeline->HasSuggestion(id)) {
        return;
    }
    Timeline->AddSuggestion(id);
    if (ViewManager) {
        ViewManager->SetUpdatePending();
        SetModified();
    }
}

void ZLDocument::MarkSuggestionsComplete(const std::string& ids)
{
    auto group = OpenEventGroup();
    if (!Timeline) {
        return;
    }
    bool changed = false;
    for (const std::string& piece : FMLibrary::SplitString(ids, ",")) {
        std::string id = FMLibrary::TrimString(piece, " ");
        if (!Timeline->HasSuggestion(id) || Timeline->IsSuggestionComplete(id)) {
            continue;
        }
        Timeline->SetSuggestionComplete(id, true);
        MarkOnboardingStepComplete(id);
        changed = true;
    }
    if (changed && ViewManager) {
        ViewManager->SetUpdatePending();
        SetModified();
    }
}

// ---- Queries for the bridge ----

double ZLDocument::MinUnitScaleAllowed() const
{
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    return axis ? axis->GetMinUnitScale() : 0.0;
}

double ZLDocument::MaxUnitScaleAllowed() const
{
    ZLRangeProperty* axis = ViewManager ? ViewManager->GetRangeProperty() : nullptr;
    return axis ? axis->GetMaxUnitScale() : 0.0;
}

std::vector<LaneMenuEntry> ZLDocument::EntityTypesForLaneMenu() const
{
    std::vector<LaneMenuEntry> entries;
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return entries;
    }
    ZLEntityType* laneType = ViewManager ? ViewManager->GetLaneEntityType() : nullptr;
    for (const auto& [id, entityType] : metaTemplate->GetTypes()) {
        LaneMenuEntry entry(id.ToString(), entityType->GetName(), entityType == laneType, false);
        entry.sortOrder = entityType->GetSortOrder();
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LaneMenuEntry& a, const LaneMenuEntry& b) { return a.sortOrder < b.sortOrder; });
    return entries;
}

// ---- Template and preference observation ----

void ZLDocument::UpdateObservedProperties()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    UpdateObserved(
        ObservedProperties, metaTemplate->GetProperties(),
        [this](ZLProperty* property) { property->RemoveObserver(this); },
        [this](ZLProperty* property) { ObserveProperty(property); });
}

void ZLDocument::UpdateObservedRangeProperties()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    UpdateObserved(
        ObservedRangeProperties, metaTemplate->GetRangeProperties(),
        [this](ZLRangeProperty* rangeProperty) {
            if (rangeProperty->GetTypeName() == "date") {
                static_cast<ZLDateRangeProperty*>(rangeProperty)->RemoveObserver(this);
            } else if (rangeProperty->GetTypeName() == "integer") {
                static_cast<ZLIntegerRangeProperty*>(rangeProperty)->RemoveObserver(this);
            }
        },
        [this](ZLRangeProperty* rangeProperty) {
            if (rangeProperty->GetTypeName() == "date") {
                ObserveDateRangeProperty(static_cast<ZLDateRangeProperty*>(rangeProperty));
            } else if (rangeProperty->GetTypeName() == "integer") {
                ObserveIntegerRangeProperty(static_cast<ZLIntegerRangeProperty*>(rangeProperty));
            }
        });
}

void ZLDocument::UpdateObservedEntityTypes()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    UpdateObserved(
        ObservedEntityTypes, metaTemplate->GetTypes(),
        [this](ZLEntityType* entityType) { entityType->RemoveObserver(this); },
        [this](ZLEntityType* entityType) { ObserveEntityType(entityType); });
}

void ZLDocument::UpdateObservedRoles()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    std::map<Guid, ZLRole*> current;
    for (const auto& [typeId, entityType] : metaTemplate->GetTypes()) {
        current.insert(entityType->GetRoles().begin(), entityType->GetRoles().end());
    }
    UpdateObserved(
        ObservedRoles, current, [this](ZLRole* role) { role->RemoveObserver(this); },
        [this](ZLRole* role) { ObserveRole(role); });
}

void ZLDocument::UpdateObservedNamedColors()
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    UpdateObserved(
        ObservedNamedColors, metaTemplate->GetColors(),
        [this](ZLNamedColor* color) { color->RemoveObserver(this); },
        [this](ZLNamedColor* color) { ObserveNamedColor(color); });
}

void ZLDocument::ObserveProperty(ZLProperty* property)
{
    for (ZLPropertyKeys key : {ZLPropertyKeys::Name, ZLPropertyKeys::Type, ZLPropertyKeys::SortOrder}) {
        property->AddObserver(this, key);
    }
}

void ZLDocument::ObserveDateRangeProperty(ZLDateRangeProperty* property)
{
    for (ZLDateRangePropertyKeys key :
         {ZLDateRangePropertyKeys::Name, ZLDateRangePropertyKeys::SortOrder, ZLDateRangePropertyKeys::Calendar}) {
        property->AddObserver(this, key);
    }
}

void ZLDocument::ObserveIntegerRangeProperty(ZLIntegerRangeProperty* property)
{
    for (ZLIntegerRangePropertyKeys key : {ZLIntegerRangePropertyKeys::Name, ZLIntegerRangePropertyKeys::SortOrder}) {
        property->AddObserver(this, key);
    }
}

void ZLDocument::ObserveEntityType(ZLEntityType* entityType)
{
    for (ZLEntityTypeKeys key : {ZLEntityTypeKeys::Name, ZLEntityTypeKeys::SortOrder, ZLEntityTypeKeys::Persistent,
                                 ZLEntityTypeKeys::Roles}) {
        entityType->AddObserver(this, key);
    }
}

void ZLDocument::ObserveRole(ZLRole* role)
{
    for (ZLRoleKeys key : {ZLRoleKeys::Name, ZLRoleKeys::AllowsMultipleForEvent, ZLRoleKeys::AllowsPercentAllocated,
                           ZLRoleKeys::SortOrder}) {
        role->AddObserver(this, key);
    }
}

void ZLDocument::ObserveNamedColor(ZLNamedColor* color)
{
    for (ZLNamedColorKeys key : {ZLNamedColorKeys::Name, ZLNamedColorKeys::Color, ZLNamedColorKeys::SortOrder}) {
        color->AddObserver(this, key);
    }
}

// What each change causes is the template editor's business; the registrations are kept in
// step here so that added and removed parts are observed from the start.
void ZLDocument::TemplateChanged(ZLTemplate*, ZLTemplateKeys key)
{
    switch (key) {
    case ZLTemplateKeys::Types:
        UpdateObservedEntityTypes();
        UpdateObservedRoles();
        break;
    case ZLTemplateKeys::Colors:
        UpdateObservedNamedColors();
        break;
    case ZLTemplateKeys::Properties:
        UpdateObservedProperties();
        break;
    case ZLTemplateKeys::RangeProperties:
        UpdateObservedRangeProperties();
        break;
    default:
        break;
    }
}

void ZLDocument::PropertyChanged(ZLProperty*, ZLPropertyKeys)
{
}

void ZLDocument::DateRangePropertyChanged(ZLDateRangeProperty*, ZLDateRangePropertyKeys)
{
}

void ZLDocument::IntegerRangePropertyChanged(ZLIntegerRangeProperty*, ZLIntegerRangePropertyKeys)
{
}

void ZLDocument::EntityTypeChanged(ZLEntityType*, ZLEntityTypeKeys key)
{
    if (key == ZLEntityTypeKeys::Roles) {
        UpdateObservedRoles();
    }
}

void ZLDocument::RoleChanged(ZLRole*, ZLRoleKeys)
{
}

void ZLDocument::NamedColorChanged(ZLNamedColor*, ZLNamedColorKeys)
{
}

void ZLDocument::PreferenceChanged(ZLUserPreferenceDelegate*, std::string)
{
}

// ---- Event order ----

namespace {
// An event without a value there sorts first rather than being read through a null pointer.
std::int64_t StartOn(const Guid& rangePropertyId, const ZLEvent* event)
{
    ZLRangeValue* value = event->GetRangeValue(rangePropertyId);
    ZLRangePosition* position = value ? value->GetPosition() : nullptr;
    return position ? position->GetValue() : INT64_MIN;
}
}

bool EventPositionLess(const Guid& rangePropertyId, const ZLEvent* a, const ZLEvent* b)
{
    return StartOn(rangePropertyId, a) < StartOn(rangePropertyId, b);
}
