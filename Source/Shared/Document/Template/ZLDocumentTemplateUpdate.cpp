/*
 * Applies the template editor's edited JSON to the template of the open timeline. UpdateTemplate
 * parses the text inside an event group and hands it to one TemplateUpdate, which works through
 * properties, range properties, entity types with their roles, and colours. For each list that is
 * present it first deletes the live items whose ids the list does not hold, then updates or makes
 * the others, with the array position as sort order. Flags set on the way choose which view
 * refreshes follow, and at the end the shell is told to fetch the template data again.
 */
#include "Document/ZLDocument.h"

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "Document/Template/ZLTemplateEditorItems.h"
#include "Document/Template/ZLTemplateDisplay.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLRangeNumbers.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "Sync/ZLSyncManager.h"
#include "View/ZLViewManager.h"

// The template editor sends back the template view it was shown, edited. Its object is page
// input: a member of another JSON type than expected reads as missing, an element that is no
// object is skipped (it still takes its place in the numbering), and a list that is missing
// or no array leaves every item of its kind as it is.

using FMLibrary::Guid;
using ZLJsonMembers::BoolOrFalse;
using ZLJsonMembers::StringOrEmpty;

namespace {

// Both constants are the starting limits of a new integer range property. The lower one is also a
// floor for both ends, while the upper one is only a default: a maximum of 5000000 from the editor
// is kept.
constexpr double kLeastNewIntegerScale = 0.025;
constexpr double kGreatestNewIntegerScale = 2500000;

// An id that no live item has makes the callers' lookups return null, which they take as a request
// for a new item.
Guid IdOf(const Json::Value& object, const char* key)
{
    return Guid(StringOrEmpty(object, key));
}

// The member when it is an array, else null.
const Json::Value* ArrayMember(const Json::Value& object, const char* key)
{
    // Keeps a missing list apart from an empty one. Null leaves the items of that kind alone,
    // while an empty array names no survivors and so asks for all of them to go.
    const Json::Value* member = ZLJsonMembers::Find(object, key);
    return member && member->isArray() ? member : nullptr;
}

// Runs the step on each element that is an object, with its array position: an element of
// another type is skipped but keeps its place in the numbering.
template <class Step>
void ForEachObject(const Json::Value& elements, const Step& step)
{
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        if (elements[i].isObject()) {
            step(elements[i], static_cast<int>(i));
        }
    }
}

// The ids that the delete steps keep. It covers every element, including those a later update step
// skips, so a property whose type is unknown is left unchanged and not deleted.
std::set<Guid> IdsOf(const Json::Value& elements, const char* key)
{
    std::set<Guid> ids;
    for (const Json::Value& element : elements) {
        ids.insert(IdOf(element, key));
    }
    return ids;
}

// The editor's options of a list property; its own new options carry ids beginning with
// "temp", which become new Guids.
ZLPropertyOptionList OptionsOf(const Json::Value& element)
{
    ZLPropertyOptionList options;
    const Json::Value* array = ArrayMember(element, "options");
    if (!array) {
        // An empty result is applied too: a list property whose element has no options array ends
        // up without options.
        return options;
    }
    for (const Json::Value& option : *array) {
        std::string uuid = StringOrEmpty(option, "uuid");
        // Other ids are kept as they came, so an existing option stays the same option when it is
        // only renamed.
        if (FMLibrary::StartsWithIgnoreCase(uuid, "temp")) {
            uuid = Guid::NewGuidString();
        }
        options.emplace_back(std::move(uuid), StringOrEmpty(option, "name"));
    }
    return options;
}

// A finite JSON number; anything else leaves the value as it is.
void ReadNumber(const Json::Value& object, const char* key, double& value)
{
    // Read into a local first, so that the caller's value is replaced only after the number has
    // passed the finite test.
    double read = 0;
    if (ZLJsonMembers::ReadDouble(object, key, read) && std::isfinite(read)) {
        value = read;
    }
}

// A scale of an existing integer range property: a JSON number, or a text that starts with a decimal
// number. False for anything else, and for a scale the view could not divide by.
bool ReadScale(const Json::Value& object, const char* key, double& scale)
{
    double value = 0;
    // A number is tried first and text second, so 2.5 and "2.5" give the same scale. Both ways
    // then pass the same usability test, and the caller's scale is written only after it.
    if (!ZLJsonMembers::ReadDouble(object, key, value)) {
        std::string text;
        if (!ZLJsonMembers::ReadString(object, key, text) || !FMLibrary::NumberText::ToDouble(text, value)) {
            return false;
        }
    }
    if (!ZLRangeNumbers::IsUsableScale(value)) {
        return false;
    }
    scale = value;
    return true;
}

// The smaller unit first, by the calendar's own zoom scale of each word.
void OrderUnitWords(const ZLCalendar* calendar, std::string& minimum, std::string& maximum)
{
    // Without a calendar the words cannot be compared and stay in the order given, as do two words
    // of equal scale.
    if (calendar && calendar->UnitScaleForUnit(minimum) > calendar->UnitScaleForUnit(maximum)) {
        std::swap(minimum, maximum);
    }
}

// Compares two calendars by the JSON of their display data, so a difference that the display
// leaves out, such as the notes, does not count as a change.
bool ShowsAlike(const ZLCalendar& first, const ZLCalendar& second)
{
    Json::Value firstShown;
    Json::Value secondShown;
    CalendarDisplay::Of(first).ToJson(firstShown);
    CalendarDisplay::Of(second).ToJson(secondShown);
    return firstShown == secondShown;
}

// Calls the setter only for a new value, so an unchanged field adds no undoable operation. The
// result says whether the setter ran, and callers collect it to decide on follow-up work.
template <class Setter, class Value, class Record>
bool SetIfDifferent(Record& record, const Value& current, const Value& wanted, Setter setter)
{
    if (current == wanted) {
        return false;
    }
    (record.*setter)(wanted);
    return true;
}

// One run of the editor's template against the live template. Every change goes through an
// undoable model operation inside the document's open event group.
class TemplateUpdate {
public:
    // The event count is taken once, before anything changes, and every range property of the run
    // is judged by it. The view manager may be null, so each use tests it first.
    TemplateUpdate(ZLDocument& document, ZLTimeline& timeline, ZLTemplate& metaTemplate)
        : document(document), timeline(timeline), metaTemplate(metaTemplate),
          viewManager(document.GetViewManager()),
          eventCount(timeline.GetEvents().size())
    {
    }

    void Run(const Json::Value& editor)
    {
        // Deleting has to come before updating here and in the other lists. New items get fresh
        // Guids that the editor's list does not hold, so a delete step run afterwards would remove
        // what was just made.
        if (const Json::Value* properties = ArrayMember(editor, "properties")) {
            DeleteProperties(*properties);
            UpdateProperties(*properties);
        }
        if (const Json::Value* rangeProperties = ArrayMember(editor, "rangeProperties")) {
            DeleteRangeProperties(*rangeProperties);
            UpdateRangeProperties(*rangeProperties);
        }
        // With no events a date range property may have been given a whole new calendar, so the
        // view is handed its axis again to take up the changes.
        if (eventCount == 0 && viewManager) {
            viewManager->SetRangeProperty(viewManager->GetRangeProperty());
        }
        if (const Json::Value* types = ArrayMember(editor, "types")) {
            DeleteEntityTypes(*types);
            UpdateEntityTypes(*types);
        }
        if (const Json::Value* colors = ArrayMember(editor, "colors")) {
            DeleteColors(*colors);
            UpdateColors(*colors);
        }
        // The view is brought up to date before the shell is told to fetch. The requests below are
        // made whatever changed, even when the editor sent back the same template.
        RefreshView();
        document.InspectorTemplateUpdateRequired();
        document.InspectorEventDataUpdateRequired();
        document.ManageEntitiesDataUpdateRequired();
        document.EntityTypeListUpdateRequired();
        document.ZoomSliderScaleFactorUpdateRequired();
        // Synced fields may name properties and roles that are gone now.
        if (ZLSyncManager* syncManager = document.GetSyncManager()) {
            syncManager->RebuildFieldMap();
        }
    }

private:
    // ---- Properties ----

    void DeleteProperties(const Json::Value& elements)
    {
        const std::set<Guid> kept = IdsOf(elements, "propertyId");
        // A copy of the map, because DeleteProperty takes entries out of the live one while this
        // loop runs.
        const auto current = metaTemplate.GetProperties();
        for (const auto& [id, property] : current) {
            if (kept.count(id) == 0) {
                timeline.DeleteProperty(property);
            }
        }
    }

    void UpdateProperties(const Json::Value& elements)
    {
        // Only one property can drive the fading. When several elements ask for it, the last in
        // the array wins: of positions 1 and 3, the one at 3 is used.
        ZLProperty* fadingProperty = nullptr;
        ForEachObject(elements, [&](const Json::Value& element, int position) {
            ZLProperty* property = UpdateProperty(element, position);
            if (property && property->GetUseForFadingEvents()) {
                fadingProperty = property;
            }
        });
        // Called with null as well, so that the timeline learns when no property is used for
        // fading any more.
        timeline.UpdateEventFading(fadingProperty);
    }

    // The property the element names or makes; null for an element that is skipped.
    ZLProperty* UpdateProperty(const Json::Value& element, int position)
    {
        const auto kind = ZLPropertyTypes.find(StringOrEmpty(element, "type"));
        // An unknown type skips the whole element: nothing is made, and an existing property of
        // that id keeps all its fields.
        if (kind == ZLPropertyTypes.end()) {
            return nullptr;
        }
        const ZLPropertyType& type = kind->second;
        ZLPropertyOptionList options;
        if (type.kind == ZLPropertyType::kListKind) {
            options = OptionsOf(element);
        }
        const std::string name = StringOrEmpty(element, "name");
        const std::string icon = StringOrEmpty(element, "icon");
        const std::string calculationMode = StringOrEmpty(element, "calculationMode");
        const bool calculateFromChildren = BoolOrFalse(element, "calcFromChildren");
        const bool useForFading = BoolOrFalse(element, "useForFadingEvents");

        ZLProperty* property = metaTemplate.GetProperty(IdOf(element, "propertyId"));
        if (!property) {
            // The new property gets its own Guid and not the editor's id. It is returned at once,
            // as it has no former type or values to convert.
            auto created = ZLProperty_Auto::Create(false, calculateFromChildren, useForFading, position,
                                                   Guid::NewGuid(), name, type, calculationMode, icon, options);
            // The plain pointer is taken before the move, which leaves the unique_ptr empty.
            property = created.get();
            metaTemplate.AddProperty(std::move(created));
            return property;
        }

        // A copy and not a reference: SetType replaces the property's type, and the conversion
        // below still needs the former kind.
        const ZLPropertyType formerType = property->GetType();
        const bool kindChanged = formerType.kind != type.kind;
        if (kindChanged) {
            property->SetType(type);
        }
        SetIfDifferent(*property, property->GetName(), name, &ZLProperty::SetName);
        SetIfDifferent(*property, property->GetIcon(), icon, &ZLProperty::SetIcon);
        SetIfDifferent(*property, property->GetSortOrder(), position, &ZLProperty::SetSortOrder);
        // Collects whether any setting that affects calculated values changed. The later lines use
        // |= because it always evaluates its right side; with || a first change would keep the
        // remaining setters from running.
        bool recalculate = SetIfDifferent(*property, property->GetCalculateFromChildren(), calculateFromChildren,
                                          &ZLProperty::SetCalculateFromChildren);
        recalculate |= SetIfDifferent(*property, property->GetCalculationMode(), calculationMode,
                                      &ZLProperty::SetCalculationMode);
        recalculate |= SetIfDifferent(*property, property->GetUseForFadingEvents(), useForFading,
                                      &ZLProperty::SetUseForFadingEvents);
        // Always, so a property that stops being a list loses its options.
        property->SetListOptions(options);
        // Conversion waits until the property has its new type and options, and comes before the
        // recalculation so that parent values are worked out from converted ones.
        if (kindChanged) {
            timeline.ConvertValuesForPropertyType(property, formerType.kind);
        }
        if (recalculate) {
            timeline.RecalculateParentValues(property);
        }
        return property;
    }

    // ---- Range properties ----

    void DeleteRangeProperties(const Json::Value& elements)
    {
        // The size is read from the live map on each pass, while the loop runs over a copy. With A
        // and B live and neither in the editor's list, A is deleted, the size falls to 1, and B is
        // spared.
        const std::set<Guid> kept = IdsOf(elements, "rangePropertyId");
        const auto current = metaTemplate.GetRangeProperties();
        for (const auto& [id, rangeProperty] : current) {
            if (kept.count(id) != 0) {
                continue;
            }
            // A timeline needs a range property to place its events on: the last one waits
            // until the editor's new ones exist.
            if (metaTemplate.GetRangeProperties().size() == 1) {
                spared = rangeProperty;
                continue;
            }
            DeleteRangeProperty(rangeProperty);
        }
    }

    // Also used for the spared range property once a new one exists, so that the view has another
    // axis to move to.
    void DeleteRangeProperty(ZLRangeProperty* rangeProperty)
    {
        // The view leaves the axis before the axis leaves the template.
        document.KeepAxisInTemplate(rangeProperty);
        timeline.DeleteRangeProperty(rangeProperty);
    }

    void UpdateRangeProperties(const Json::Value& elements)
    {
        ForEachObject(elements, [&](const Json::Value& element, int position) {
            // An id the template does not know makes a new range property, and the element's type
            // is read only then. An existing one keeps its type, and its GetTypeName decides which
            // cast is valid.
            ZLRangeProperty* rangeProperty = metaTemplate.GetRangeProperty(IdOf(element, "rangePropertyId"));
            if (!rangeProperty) {
                CreateRangeProperty(element, position);
                return;
            }
            const std::string name = StringOrEmpty(element, "name");
            if (rangeProperty->GetName() != name) {
                rangeProperty->SetName(name);
            }
            if (rangeProperty->GetSortOrder() != position) {
                rangeProperty->SetSortOrder(position);
            }
            if (rangeProperty->GetTypeName() == "date") {
                UpdateDateRangeProperty(static_cast<ZLDateRangeProperty&>(*rangeProperty), element);
            } else if (rangeProperty->GetTypeName() == "integer") {
                UpdateIntegerRangeProperty(static_cast<ZLIntegerRangeProperty&>(*rangeProperty), element);
            }
        });
        // The spared one goes only if a replacement was really made. If the editor's single new
        // element was unusable, the size is still 1 and the old range property stays.
        if (spared && metaTemplate.GetRangeProperties().size() > 1) {
            DeleteRangeProperty(spared);
        }
        spared = nullptr;
    }

    // Makes nothing for an unknown type or a date element without a usable calendar. rangeChanged
    // is set only when a range property was added.
    void CreateRangeProperty(const Json::Value& element, int position)
    {
        const std::string type = StringOrEmpty(element, "type");
        const std::string name = StringOrEmpty(element, "name");
        if (type == "date") {
            std::unique_ptr<ZLCalendar> calendar = NewCalendar(element);
            if (!calendar) {
                return;
            }
            std::string minimum = StringOrEmpty(element, "minUnitScale");
            std::string maximum = StringOrEmpty(element, "maxUnitScale");
            // Must run before the calendar is moved into the new range property, since it reads
            // the unit scales from it.
            OrderUnitWords(calendar.get(), minimum, maximum);
            metaTemplate.AddRangeProperty(ZLDateRangeProperty_Auto::Create(false, position, Guid::NewGuid(), name,
                                                                           minimum, maximum, maximum,
                                                                           std::move(calendar)));
            rangeChanged = true;
        } else if (type == "numeric") {
            double minimum = kLeastNewIntegerScale;
            double maximum = kGreatestNewIntegerScale;
            ReadNumber(element, "minUnitScale", minimum);
            ReadNumber(element, "maxUnitScale", maximum);
            // Ordered first, then raised to the floor. A minimum of 1 and a maximum of 0.001
            // become 0.001 and 1, then 0.025 and 1; raising both keeps the order even when both
            // lie below the floor.
            if (maximum < minimum) {
                std::swap(minimum, maximum);
            }
            minimum = std::max(minimum, kLeastNewIntegerScale);
            maximum = std::max(maximum, kLeastNewIntegerScale);
            metaTemplate.AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(false, position, Guid::NewGuid(), name,
                                                                              minimum, maximum, maximum));
            rangeChanged = true;
        }
    }

    // May return null, also when the element has no calendar. For a new range property that means
    // it is not made; for an existing one it means the current calendar stays.
    static std::unique_ptr<ZLCalendar> NewCalendar(const Json::Value& element)
    {
        const Json::Value* calendar = ZLJsonMembers::Find(element, "calendar");
        return ZLDocument::CalendarFromEditorJson(calendar ? *calendar : Json::Value());
    }

    void UpdateDateRangeProperty(ZLDateRangeProperty& rangeProperty, const Json::Value& element)
    {
        std::unique_ptr<ZLCalendar> calendar = NewCalendar(element);
        ZLCalendar* current = rangeProperty.GetCalendar();
        std::string minimum = StringOrEmpty(element, "minUnitScale");
        std::string maximum = StringOrEmpty(element, "maxUnitScale");
        // A calendar the editor sent that no reader would take leaves the current one alone.
        OrderUnitWords(calendar ? calendar.get() : current, minimum, maximum);

        // Worked out while the current calendar still has its old type and zero date, both of
        // which are replaced further down, but applied only at the very end.
        std::int64_t shift = 0;
        if (calendar && current) {
            // Dates counted from a floating zero become absolute ones: they move by the
            // distance between the two zero dates.
            if (current->GetCalendarType() != ZLCalendarType::Absolute &&
                calendar->GetCalendarType() == ZLCalendarType::Absolute) {
                // New zero date minus old one: with the old at 1000 and the new at 5000 the shift
                // is 4000, so a date 500 after zero, at 1500, moves to 5500 and is still 500 after
                // zero.
                shift = ZLCalendarMath::SatSub(calendar->GetZeroDateTS(), current->GetZeroDateTS());
            }
            // With no events there are no dates that depend on the calendar's structure, so the
            // calendar can be replaced as a whole.
            if (eventCount == 0) {
                // The same calendar sent back is no change.
                if (!ShowsAlike(*calendar, *current)) {
                    // The editor does not show the notes: they stay with the timeline.
                    calendar->SetNotes(current->GetNotes());
                    rangeProperty.SetCalendar(std::move(calendar));
                }
            } else {
                // Events hold dates of the current calendar's structure, so only the zero date
                // and the formats follow the editor.
                if (current->GetZeroDateTS() != calendar->GetZeroDateTS()) {
                    // The editor's zero point is taken as a timestamp and turned into a date by
                    // the current calendar, because the two calendars may divide time differently.
                    current->SetZeroDate(current->DateFromTimestamp(calendar->GetZeroDateTS()));
                    rangeChanged = true;
                }
                rangeChanged |= SetIfDifferent(*current, current->GetCalendarType(), calendar->GetCalendarType(),
                                               &ZLCalendar::SetCalendarType);
                rangeChanged |= SetIfDifferent(*current, current->GetDateFormat(), calendar->GetDateFormat(),
                                               &ZLCalendar::SetDateFormat);
                rangeChanged |= SetIfDifferent(*current, current->GetTimeFormat(), calendar->GetTimeFormat(),
                                               &ZLCalendar::SetTimeFormat);
            }
        } else if (calendar) {
            // The range property had no calendar, so there are no dates to shift and no notes to
            // carry over.
            rangeProperty.SetCalendar(std::move(calendar));
        }
        // The qualified names call the base class's setters directly, past any override in
        // ZLDateRangeProperty. The words were put in order above, before the calendar was moved
        // away.
        rangeProperty.ZLDateRangeProperty_Auto::SetMinUnitScale(minimum);
        rangeProperty.ZLDateRangeProperty_Auto::SetMaxUnitScale(maximum);
        // Runs after the calendar and units are in place, and only for the dates of this range
        // property. A shift of 0 would move nothing.
        if (shift != 0) {
            timeline.ShiftAllDates(shift, &rangeProperty);
        }
    }

    static void UpdateIntegerRangeProperty(ZLIntegerRangeProperty& rangeProperty, const Json::Value& element)
    {
        // A scale that does not read keeps the current one: the view divides by it.
        double minimum = rangeProperty.ZLIntegerRangeProperty_Auto::GetMinUnitScale();
        double maximum = rangeProperty.ZLIntegerRangeProperty_Auto::GetMaxUnitScale();
        // The results are ignored on purpose, since a failed read leaves the current limit in
        // place. With limits of 1 and 100 and only a new minimum of 500, the pair is 500 and 100,
        // and the swap makes it 100 and 500.
        ReadScale(element, "minUnitScale", minimum);
        ReadScale(element, "maxUnitScale", maximum);
        if (maximum < minimum) {
            std::swap(minimum, maximum);
        }
        rangeProperty.ZLIntegerRangeProperty_Auto::SetMinUnitScale(minimum);
        rangeProperty.ZLIntegerRangeProperty_Auto::SetMaxUnitScale(maximum);
    }

    // ---- Entity types and roles ----

    void DeleteEntityTypes(const Json::Value& elements)
    {
        const std::set<Guid> kept = IdsOf(elements, "typeId");
        const auto current = metaTemplate.GetTypes();
        for (const auto& [id, entityType] : current) {
            if (kept.count(id) != 0) {
                continue;
            }
            // The view has to let go of its lane type before the type is deleted, or it would go
            // on pointing at a type that has left the template.
            if (viewManager && viewManager->GetLaneEntityType() == entityType) {
                viewManager->SetLaneEntityType(nullptr, false);
            }
            timeline.DeleteEntityType(entityType);
        }
    }

    void UpdateEntityTypes(const Json::Value& elements)
    {
        ForEachObject(elements, [&](const Json::Value& element, int position) {
            // Null when the element has no roles array, in which case an existing type keeps its
            // roles and a new one starts without roles.
            const Json::Value* roles = ArrayMember(element, "roles");
            ZLEntityType* entityType = metaTemplate.GetType(IdOf(element, "typeId"));
            if (!entityType) {
                auto created = NewEntityTypeFromEditor(element, position);
                // Taken before the move, because the roles below are added to the type after the
                // template owns it.
                entityType = created.get();
                metaTemplate.AddType(std::move(created));
                if (roles) {
                    ForEachObject(*roles, [&](const Json::Value& role, int rolePosition) {
                        CreateRole(*entityType, role, rolePosition);
                    });
                }
                return;
            }
            SetIfDifferent(*entityType, entityType->GetName(), StringOrEmpty(element, "name"), &ZLEntityType::SetName);
            SetIfDifferent(*entityType, entityType->GetIcon(), StringOrEmpty(element, "icon"), &ZLEntityType::SetIcon);
            SetIfDifferent(*entityType, entityType->GetColor(), StringOrEmpty(element, "color"),
                           &ZLEntityType::SetColor);
            SetIfDifferent(*entityType, entityType->IsPersistent(), BoolOrFalse(element, "persistent"),
                           &ZLEntityType::SetPersistent);
            SetIfDifferent(*entityType, entityType->GetSortOrder(), position, &ZLEntityType::SetSortOrder);
            if (roles) {
                UpdateRoles(*entityType, *roles);
            }
        });
    }

    // Works on the roles of one type only. A role id that belongs to another type is not found
    // here, so a role moved between types in the editor is deleted from the one and made anew in
    // the other.
    void UpdateRoles(ZLEntityType& entityType, const Json::Value& elements)
    {
        const std::set<Guid> kept = IdsOf(elements, "roleId");
        // Copied because DeleteRole changes the type's live map during the loop.
        const auto current = entityType.GetRoles();
        for (const auto& [id, role] : current) {
            if (kept.count(id) == 0) {
                timeline.DeleteRole(&entityType, role);
            }
        }
        ForEachObject(elements, [&](const Json::Value& element, int position) {
            ZLRole* role = entityType.GetRole(IdOf(element, "roleId"));
            if (!role) {
                CreateRole(entityType, element, position);
                return;
            }
            SetIfDifferent(*role, role->GetName(), StringOrEmpty(element, "name"), &ZLRole::SetName);
            // Of the role changes only the icon is remembered, because RefreshView redraws the
            // event relationships for that alone.
            roleIconChanged |= SetIfDifferent(*role, role->GetIcon(), StringOrEmpty(element, "icon"), &ZLRole::SetIcon);
            SetIfDifferent(*role, role->AllowsMultipleForEvent(), BoolOrFalse(element, "multiplePerEvent"),
                           &ZLRole::SetAllowsMultipleForEvent);
            SetIfDifferent(*role, role->AllowsPercentAllocated(), BoolOrFalse(element, "percentAllocated"),
                           &ZLRole::SetAllowsPercentAllocated);
            SetIfDifferent(*role, role->GetSortOrder(), position, &ZLRole::SetSortOrder);
        });
    }

    // The editor's role ids are not read: a new role always gets a new Guid.
    static void CreateRole(ZLEntityType& entityType, const Json::Value& element, int position)
    {
        entityType.AddRole(NewRoleFromEditor(&entityType, element, position));
    }

    // ---- Named colours ----

    void DeleteColors(const Json::Value& elements)
    {
        const std::set<Guid> kept = IdsOf(elements, "colorId");
        // A copy again, as deleting a colour changes the template's map.
        const auto current = metaTemplate.GetColors();
        for (const auto& [id, color] : current) {
            if (kept.count(id) == 0) {
                // Keeps the template's last colour: every event needs one.
                timeline.DeleteNamedColor(color);
            }
        }
    }

    void UpdateColors(const Json::Value& elements)
    {
        ForEachObject(elements, [&](const Json::Value& element, int position) {
            ZLNamedColor* color = metaTemplate.GetColor(IdOf(element, "colorId"));
            if (!color) {
                // A colour with an unknown id is made new at its array position, and the remaining
                // fields need no comparison.
                metaTemplate.AddColor(NewNamedColorFromEditor(element, position));
                return;
            }
            SetIfDifferent(*color, color->GetColor(), StringOrEmpty(element, "color"), &ZLNamedColor::SetColor);
            SetIfDifferent(*color, color->GetName(), StringOrEmpty(element, "name"), &ZLNamedColor::SetName);
            SetIfDifferent(*color, color->GetSortOrder(), position, &ZLNamedColor::SetSortOrder);
        });
    }

    // ---- Afterwards ----

    void RefreshView()
    {
        // Without a view there is nothing to redraw, and the model changes stand on their own.
        if (!viewManager) {
            return;
        }
        viewManager->RefreshEventColors();
        if (roleIconChanged) {
            viewManager->RefreshEventRelationships();
        }
        viewManager->RefreshEntityTypeNames();
        viewManager->RefreshEventValues();
        viewManager->ReadDisplaySettings();
        // Set when a range property was added or an existing calendar's zero date, type or formats
        // were changed in place; otherwise the date texts are not rebuilt here.
        if (rangeChanged) {
            viewManager->RefreshDateStrings();
        }
        viewManager->RefreshUnitScales();
    }

    ZLDocument& document;
    ZLTimeline& timeline;
    ZLTemplate& metaTemplate;
    ZLViewManager* viewManager;
    // Zero allows a calendar to be replaced whole; with any events the existing calendar is kept
    // and edited in place.
    const std::size_t eventCount;
    bool rangeChanged = false;
    bool roleIconChanged = false;
    // The last range property, kept while the editor's list names no survivor.
    ZLRangeProperty* spared = nullptr;
};

}

// Text that does not parse, a root that is no object, or a document without a timeline or template
// ends the call before anything has changed.
void ZLDocument::UpdateTemplate(const std::string& text)
{
    // Opened first so that it is still open during the whole run: every model change and update
    // request then falls into one group, which closes on each way out.
    auto group = OpenEventGroup();
    Json::Value editor;
    if (!ParseJsonText(text, editor) || !editor.isObject()) {
        return;
    }
    ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!Timeline || !metaTemplate) {
        return;
    }
    // The object lives for this one statement, so its flags and the spared range property cannot
    // carry over to a later update.
    TemplateUpdate(*this, *Timeline, *metaTemplate).Run(editor);
}
