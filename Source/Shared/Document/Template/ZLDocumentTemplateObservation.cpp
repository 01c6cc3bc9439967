#include "Document/ZLDocument.h"

#include <map>

#include "Library/Guid.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

// The document observes its template and every part of it: the page shows template data in
// several places (the inspector, the entity-type list, the zoom slider, every date text), and
// each change tells the shell which of them to fetch again.

using FMLibrary::Guid;

namespace {

// Keeps one observed map in step with the template's current parts of that kind: parts that
// left stop being observed, parts that joined are registered, parts in both stay as they are.
// A part is the object, not its id: one put in the place of another of the same id (as an
// undo of a change of the template puts the earlier one back) is registered, and the one it
// replaced, which the undo history may keep alive past the document, is let go.
template <class Part, class Stop, class Start>
void UpdateObserved(std::map<Guid, Part*>& observed, const std::map<Guid, Part*>& current, Stop stop, Start start)
{
    for (const auto& [id, part] : observed) {
        const auto now = current.find(id);
        if (now == current.end() || now->second != part) {
            stop(part);
        }
    }
    for (const auto& [id, part] : current) {
        const auto before = observed.find(id);
        if (before == observed.end() || before->second != part) {
            start(part);
        }
    }
    observed = current;
}

}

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

// ---- Change notices ----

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
        KeepAxisInTemplate();
        break;
    default:
        break;
    }
    InspectorTemplateUpdatePending = true;
    // While the constructor runs, the shell's side of the document does not exist yet.
    if (IsLoaded) {
        EntityTypeListUpdateRequired();
        ZoomSliderScaleFactorUpdateRequired();
    }
}

void ZLDocument::PropertyChanged(ZLProperty*, ZLPropertyKeys)
{
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::DateRangePropertyChanged(ZLDateRangeProperty*, ZLDateRangePropertyKeys)
{
    // Whichever date range property changed: its calendar may be the axis's, and a renamed or
    // reordered one changes nothing on the axis that applying it again would not keep.
    if (ViewManager) {
        ViewManager->SetRangeProperty(ViewManager->GetRangeProperty());
        ViewManager->RefreshDateStrings();
    }
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::IntegerRangePropertyChanged(ZLIntegerRangeProperty*, ZLIntegerRangePropertyKeys)
{
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::EntityTypeChanged(ZLEntityType*, ZLEntityTypeKeys key)
{
    if (key == ZLEntityTypeKeys::Roles) {
        UpdateObservedRoles();
    }
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::RoleChanged(ZLRole*, ZLRoleKeys)
{
    InspectorTemplateUpdatePending = true;
}

void ZLDocument::NamedColorChanged(ZLNamedColor*, ZLNamedColorKeys)
{
    InspectorTemplateUpdatePending = true;
}

// The document registers for the date order only, so the key is not looked at.
void ZLDocument::PreferenceChanged(ZLUserPreferenceDelegate*, std::string)
{
    if (ViewManager && Timeline) {
        UpdateEventDateStrings();
    }
}

void ZLDocument::UpdateEventDateStrings()
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->RefreshDateStrings();
    }
    // Once now, for the inspector's own date fields, and once more with the update when the
    // group ends.
    if (IsLoaded) {
        InspectorTemplateUpdateRequired();
    }
    InspectorTemplateUpdatePending = true;
}

// ---- The view's axis ----

ZLRangeProperty* ZLDocument::PreferredAxisRangeProperty(const ZLRangeProperty* excluded) const
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return nullptr;
    }
    ZLRangeProperty* first = nullptr;
    for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
        if (rangeProperty == excluded) {
            continue;
        }
        if (rangeProperty->GetName() == "Date") {
            return rangeProperty;
        }
        if (!first) {
            first = rangeProperty;
        }
    }
    return first;
}

void ZLDocument::KeepAxisInTemplate(const ZLRangeProperty* leaving)
{
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!ViewManager || !metaTemplate) {
        return;
    }
    ZLRangeProperty* axis = ViewManager->GetRangeProperty();
    if (axis && axis != leaving && metaTemplate->GetRangeProperty(axis->GetId()) == axis) {
        return;
    }
    ZLRangeProperty* replacement = PreferredAxisRangeProperty(axis);
    if (replacement == axis) {
        return;
    }
    // A range property never shown yet has no view scale of its own.
    if (replacement && replacement->GetUnitScale() <= 0) {
        replacement->SetUnitScale(replacement->GetDefaultUnitScale());
    }
    ViewManager->SetRangeProperty(replacement);
}
