#include "Document/ZLDocument.h"

#include <json/json.h>

#include <algorithm>
#include <cstdint>

#include "Document/ZLDocumentJson.h"
#include "Document/ZLOnboarding.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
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

}

ZLDocument::ZLDocument()
    : DocumentGuid(Guid::NewGuid()), JsonWriter(NewCompactJsonWriter())
{
    RenumberInClosingGroups();
    IsLoaded = true;
    gUserPreferenceDelegate->AddObserver(this, kPreferredDateOrder);
    observingPreferences = true;
}

ZLDocument::ZLDocument(const std::string& path, bool isTemplate, ErrorReport& error)
    : DocumentGuid(Guid::NewGuid()), JsonWriter(NewCompactJsonWriter())
{
    IsLoaded = false;
    RenumberInClosingGroups();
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
    GetUndoManager()->SetClosingHook(nullptr);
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
    BatchedViewManager = nullptr;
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
    // Stored ids that differ from the events' order (a hand edit, an older writer, a parent
    // loop or a shared Guid the reader broke up) are set right before the document counts as
    // opened: opening leaves nothing to undo and the document unmodified. Before the view
    // exists, so that it builds each event's record once, with the id it keeps.
    GetUndoManager()->Disable();
    Timeline->RenumberDisplayIds();
    GetUndoManager()->Enable();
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

void ZLDocument::RenumberInClosingGroups()
{
    // Renumbering goes into the group that is closing, so one undo takes back a move and the
    // display ids it caused; an undo's own renumbering goes with the undone step to the redo
    // stack, never onto the undo stack as a step of its own.
    GetUndoManager()->SetClosingHook([this] {
        if (ViewManager && IsLoaded && ViewManager->NeedsDisplayIdRenumbering()) {
            ViewManager->RenumberDisplayIds();
        }
    });
}

void ZLDocument::SetUpAxisAndLanes()
{
    ZLTemplate* metaTemplate = Timeline->GetMetaTemplate();
    if (!metaTemplate) {
        return;
    }
    if (ZLRangeProperty* axis = PreferredAxisRangeProperty()) {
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

// The view learns of added and removed events once per group: without the batch every event
// a group adds or removes (an undo of a large paste, a large delete) would have the view walk
// every event of the timeline again.
void ZLDocument::EventGroupStarted()
{
    if (ViewManager) {
        BatchedViewManager = ViewManager.get();
        BatchedViewManager->BeginBatch();
    }
}

void ZLDocument::EventGroupEnded()
{
    // A view replaced during the group (SetTimeline forgets the batched one) has no batch.
    if (BatchedViewManager) {
        BatchedViewManager->EndBatch();
        BatchedViewManager = nullptr;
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
        LaneMenuEntry entry(id.ToString(), entityType->GetName(), entityType == laneType);
        entry.sortOrder = entityType->GetSortOrder();
        entries.push_back(std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const LaneMenuEntry& a, const LaneMenuEntry& b) { return a.sortOrder < b.sortOrder; });
    return entries;
}

// ---- Event order ----

namespace {
// Null for an event without a start there.
const ZLRangePosition* StartOn(const Guid& rangePropertyId, const ZLEvent* event)
{
    const ZLRangeValue* value = event->GetRangeValue(rangePropertyId);
    return value ? value->GetPosition() : nullptr;
}
}

bool EventPositionLess(const Guid& rangePropertyId, const ZLEvent* a, const ZLEvent* b)
{
    const ZLRangePosition* startA = StartOn(rangePropertyId, a);
    const ZLRangePosition* startB = StartOn(rangePropertyId, b);
    // Events without a start come after every event with one, and tie among themselves.
    if (!startA || !startB) {
        return startA && !startB;
    }
    return startA->GetValue() < startB->GetValue();
}
