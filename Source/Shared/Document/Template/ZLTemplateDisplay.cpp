/*
 * Takes a snapshot of a document's template and turns it into Base64-wrapped JSON text for
 * display. ZLDocument::BuildTemplateDisplay walks the template's range properties, properties,
 * entity types and colors, copies them into plain records and sorts those lists.
 * TemplateDisplay::ToJson then descends through the records, with ArrayOf calling ToJson on each
 * element, so a type writes its roles and a range property writes its calendar. Sorting belongs to
 * the build step; the ToJson methods write lists in the order they find them. The records hold
 * copies, so once built they no longer depend on the model.
 */
#include "Document/Template/ZLTemplateDisplay.h"

#include <json/json.h>

#include <algorithm>

#include "Document/ZLDocument.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"

namespace {

// Works for a record type that has a const ToJson filling the object it is given. Vector order
// becomes array order, so a list that needs sorting must be sorted before it gets here.
template <class Record>
Json::Value ArrayOf(const std::vector<Record>& records)
{
    // Starting from an explicit array value makes an empty vector come out as [] instead of null.
    Json::Value array(Json::arrayValue);
    for (const Record& record : records) {
        // A fresh object per record keeps members of one element from leaking into the next.
        Json::Value object(Json::objectValue);
        record.ToJson(object);
        array.append(std::move(object));
    }
    return array;
}

// Orders records by ascending sortOrder, in place. Stability matters because sort orders may
// repeat: A with 2, B with 1 and C with 1 become B, C, A, with B still ahead of C. The comparison
// has to stay a strict less-than, since the standard sort algorithms do not allow one that returns
// true for equal elements.
template <class Record>
void SortBySortOrder(std::vector<Record>& records)
{
    std::stable_sort(records.begin(), records.end(),
                     [](const Record& a, const Record& b) { return a.sortOrder < b.sortOrder; });
}

// Flattens one range property into a record. Both kinds share the same two text fields for the
// unit scales, but fill them differently: a date property passes on its own values, while for the
// others a number is formatted, so 1.5 becomes "1.500000".
RangePropertyDisplay RangePropertyDisplayOf(ZLRangeProperty& rangeProperty)
{
    CalendarDisplay calendar;
    std::string minUnitScale;
    std::string maxUnitScale;
    if (rangeProperty.GetTypeName() == "date") {
        // The cast is unchecked and rests on the type name alone, so a class may report "date"
        // only if it really is a ZLDateRangeProperty.
        auto& date = static_cast<ZLDateRangeProperty&>(rangeProperty);
        // A date property without a calendar is allowed; it keeps the default record, with empty
        // lists and a weekdayIndexAtZero of -1.
        if (const ZLCalendar* dateCalendar = date.GetCalendar()) {
            calendar = CalendarDisplay::Of(*dateCalendar);
        }
        // Naming the base class picks exactly its getter, bypassing an override or a same-named
        // method in ZLDateRangeProperty. An unqualified call could resolve to a different one.
        minUnitScale = date.ZLDateRangeProperty_Auto::GetMinUnitScale();
        maxUnitScale = date.ZLDateRangeProperty_Auto::GetMaxUnitScale();
    } else {
        // Six decimals whatever the locale, as "%f" writes them in the C locale.
        minUnitScale = FMLibrary::NumberText::FromDouble(rangeProperty.GetMinUnitScale());
        maxUnitScale = FMLibrary::NumberText::FromDouble(rangeProperty.GetMaxUnitScale());
    }
    // The hierarchy is a default-made one for both kinds, so its levels are written as an empty
    // array.
    return RangePropertyDisplay(rangeProperty.GetId().ToString(), rangeProperty.GetName(),
                                rangeProperty.GetTypeName(), std::move(minUnitScale), std::move(maxUnitScale),
                                rangeProperty.GetSortOrder(), std::move(calendar), HierarchyDisplay());
}

}

// ---- Records ----

EraDisplay::EraDisplay(int index, std::string name, std::string shortName, std::int64_t duration, bool isBackwards,
                       bool hasLeap)
    : index(index), name(std::move(name)), shortName(std::move(shortName)), duration(duration),
      isBackwards(isBackwards), hasLeap(hasLeap)
{
}

// Writes into the object passed in and leaves its other members alone; the caller supplies an
// object value, as ArrayOf does.
void EraDisplay::ToJson(Json::Value& object) const
{
    object["index"] = index;
    object["name"] = name;
    object["shortName"] = shortName;
    // The explicit cast selects jsoncpp's 64-bit integer type, so the value is not narrowed and
    // the overload chosen does not hinge on how the platform defines std::int64_t.
    object["duration"] = Json::Int64(duration);
    object["isBackwards"] = isBackwards;
    object["hasLeap"] = hasLeap;
}

// In the initializers the name outside the parentheses is the member and the one inside is the
// parameter, which is moved from. Code added to the body would see the emptied string parameters
// under these names, not the members.
MonthDisplay::MonthDisplay(int index, std::string name, std::string shortName, int normalDuration, int leapDuration)
    : index(index), name(std::move(name)), shortName(std::move(shortName)), normalDuration(normalDuration),
      leapDuration(leapDuration)
{
}

void MonthDisplay::ToJson(Json::Value& object) const
{
    object["index"] = index;
    object["name"] = name;
    object["shortName"] = shortName;
    object["normalDuration"] = normalDuration;
    object["leapDuration"] = leapDuration;
}

WeekdayDisplay::WeekdayDisplay(int index, std::string name, std::string shortName)
    : index(index), name(std::move(name)), shortName(std::move(shortName))
{
}

void WeekdayDisplay::ToJson(Json::Value& object) const
{
    object["index"] = index;
    object["name"] = name;
    object["shortName"] = shortName;
}

// Several neighbouring parameters share a type, four format strings and two runs of ints among
// them, so swapped arguments compile without complaint. A change of order has to be made in the
// declaration, here and in Of together.
CalendarDisplay::CalendarDisplay(std::string name, std::vector<EraDisplay> eras, std::vector<MonthDisplay> months,
                                 std::vector<WeekdayDisplay> weekdays, int hoursInDay, int weekdayIndexAtZero,
                                 int calendarType, std::int64_t zeroDateTS, std::string dateFormat,
                                 std::string timeFormat, std::string monthFormat, std::string dayNameFormat,
                                 int dateFormatEnum, int timeFormatEnum, bool dateFormatIncludeDayName)
    : name(std::move(name)), eras(std::move(eras)), months(std::move(months)), weekdays(std::move(weekdays)),
      hoursInDay(hoursInDay), weekdayIndexAtZero(weekdayIndexAtZero), calendarType(calendarType),
      zeroDateTS(zeroDateTS), dateFormat(std::move(dateFormat)), timeFormat(std::move(timeFormat)),
      monthFormat(std::move(monthFormat)), dayNameFormat(std::move(dayNameFormat)), dateFormatEnum(dateFormatEnum),
      timeFormatEnum(timeFormatEnum), dateFormatIncludeDayName(dateFormatIncludeDayName)
{
}

// Copies eras, months and weekdays in the order the calendar returns them, without sorting; each
// carries its own index for the reader to go by. The list entries are dereferenced directly, so
// they must not be null.
CalendarDisplay CalendarDisplay::Of(const ZLCalendar& calendar)
{
    std::vector<EraDisplay> eras;
    for (const ZLEra* era : calendar.GetEras()) {
        eras.emplace_back(era->GetIndex(), era->GetName(), era->GetShortName(), era->GetDuration(),
                          era->IsBackwards(), era->HasLeapYears());
    }
    std::vector<MonthDisplay> months;
    for (const ZLMonth* month : calendar.GetMonths()) {
        months.emplace_back(month->GetIndex(), month->GetName(), month->GetShortName(),
                            month->GetDurationInNormalYear(), month->GetDurationInLeapYear());
    }
    std::vector<WeekdayDisplay> weekdays;
    for (const ZLWeekday* weekday : calendar.GetWeekdays()) {
        weekdays.emplace_back(weekday->GetIndex(), weekday->GetName(), weekday->GetShortName());
    }
    // The date pattern is read through gDateFormatDelegate at the moment of the call, so the
    // delegate must be set beforehand, and a later change of the host's format shows only in a
    // newly built record. In strftime notation the fixed patterns give a time such as 14:05:09, a
    // full month name with the year, and a full weekday name. The calendar's own format choices
    // travel beside them as plain ints.
    return CalendarDisplay(calendar.GetName(), std::move(eras), std::move(months), std::move(weekdays),
                           calendar.GetHoursInDay(), calendar.GetWeekdayIndexAtZero(),
                           static_cast<int>(calendar.GetCalendarType()), calendar.GetZeroDateTS(),
                           gDateFormatDelegate->GetShortDateFormat(), "%H:%M:%S", "%B %Y", "%A",
                           static_cast<int>(calendar.GetDateFormat()), static_cast<int>(calendar.GetTimeFormat()),
                           calendar.GetDateFormatIncludeDayName());
}

// A default-made calendar still writes every member, with [] for the three lists, so a reader
// finds the same shape whether or not a calendar exists.
void CalendarDisplay::ToJson(Json::Value& object) const
{
    object["name"] = name;
    object["eras"] = ArrayOf(eras);
    object["months"] = ArrayOf(months);
    object["weekdays"] = ArrayOf(weekdays);
    object["hoursInDay"] = hoursInDay;
    object["weekdayIndexAtZero"] = weekdayIndexAtZero;
    object["calendarType"] = calendarType;
    // Cast for the same reason as the era duration: the full 64 bits must reach the JSON value.
    object["zeroDateTS"] = Json::Int64(zeroDateTS);
    object["dateFormat"] = dateFormat;
    object["timeFormat"] = timeFormat;
    object["monthFormat"] = monthFormat;
    object["dayNameFormat"] = dayNameFormat;
    object["dateFormatEnum"] = dateFormatEnum;
    object["timeFormatEnum"] = timeFormatEnum;
    object["dateFormatIncludeDayName"] = dateFormatIncludeDayName;
}

HierarchyDisplay::HierarchyDisplay(std::vector<std::string> levels) : levels(std::move(levels))
{
}

// The levels are bare strings with no ToJson of their own, so they are appended directly instead
// of going through ArrayOf.
void HierarchyDisplay::ToJson(Json::Value& object) const
{
    Json::Value array(Json::arrayValue);
    for (const std::string& level : levels) {
        array.append(level);
    }
    object["levels"] = std::move(array);
}

RangePropertyDisplay::RangePropertyDisplay(std::string rangePropertyId, std::string name, std::string type,
                                           std::string minUnitScale, std::string maxUnitScale, int sortOrder,
                                           CalendarDisplay calendar, HierarchyDisplay hierarchy)
    : rangePropertyId(std::move(rangePropertyId)), name(std::move(name)), type(std::move(type)),
      minUnitScale(std::move(minUnitScale)), maxUnitScale(std::move(maxUnitScale)), sortOrder(sortOrder),
      calendar(std::move(calendar)), hierarchy(std::move(hierarchy))
{
}

// The calendar and the hierarchy become nested objects and are present even when empty. The two
// unit scales are written as JSON strings for numeric properties too, so a reader has to parse
// them.
void RangePropertyDisplay::ToJson(Json::Value& object) const
{
    object["rangePropertyId"] = rangePropertyId;
    object["name"] = name;
    object["type"] = type;
    object["minUnitScale"] = minUnitScale;
    object["maxUnitScale"] = maxUnitScale;
    object["sortOrder"] = sortOrder;
    Json::Value calendarObject(Json::objectValue);
    calendar.ToJson(calendarObject);
    object["calendar"] = std::move(calendarObject);
    Json::Value hierarchyObject(Json::objectValue);
    hierarchy.ToJson(hierarchyObject);
    object["hierarchy"] = std::move(hierarchyObject);
}

PropertyDisplay::PropertyDisplay(std::string propertyId, std::string name, std::string type, std::string icon,
                                 int sortOrder, bool calcFromChildren, std::string calculationMode,
                                 bool useForFadingEvents, std::vector<std::pair<std::string, std::string>> options)
    : propertyId(std::move(propertyId)), name(std::move(name)), type(std::move(type)), icon(std::move(icon)),
      sortOrder(sortOrder), calcFromChildren(calcFromChildren), calculationMode(std::move(calculationMode)),
      useForFadingEvents(useForFadingEvents), options(std::move(options))
{
}

// The type goes out as its key; the matching label is not repeated here but is listed per key in
// the template's validPropertyTypes.
void PropertyDisplay::ToJson(Json::Value& object) const
{
    object["propertyId"] = propertyId;
    object["name"] = name;
    object["type"] = type;
    object["icon"] = icon;
    object["sortOrder"] = sortOrder;
    object["calcFromChildren"] = calcFromChildren;
    object["calculationMode"] = calculationMode;
    object["useForFadingEvents"] = useForFadingEvents;
    Json::Value array(Json::arrayValue);
    // The first of each pair is written as "uuid" and the second as "name". Options have no sort
    // order, so the stored sequence is what the reader gets.
    for (const auto& [uuid, label] : options) {
        Json::Value option(Json::objectValue);
        option["uuid"] = uuid;
        option["name"] = label;
        array.append(std::move(option));
    }
    object["options"] = std::move(array);
}

RoleDisplay::RoleDisplay(std::string roleId, std::string name, std::string icon, bool multiplePerEvent,
                         bool percentAllocated, int sortOrder)
    : roleId(std::move(roleId)), name(std::move(name)), icon(std::move(icon)), multiplePerEvent(multiplePerEvent),
      percentAllocated(percentAllocated), sortOrder(sortOrder)
{
}

// The two flags are written as JSON booleans, and sortOrder goes along although the array is
// already sorted by it.
void RoleDisplay::ToJson(Json::Value& object) const
{
    object["roleId"] = roleId;
    object["name"] = name;
    object["icon"] = icon;
    object["multiplePerEvent"] = multiplePerEvent;
    object["percentAllocated"] = percentAllocated;
    object["sortOrder"] = sortOrder;
}

EntityTypeDisplay::EntityTypeDisplay(std::string typeId, std::string name, std::string icon, std::string color,
                                     bool persistent, std::vector<RoleDisplay> roles, int sortOrder)
    : typeId(std::move(typeId)), name(std::move(name)), icon(std::move(icon)), color(std::move(color)),
      persistent(persistent), roles(std::move(roles)), sortOrder(sortOrder)
{
}

// Roles are nested inside their type and written as they stand, relying on BuildTemplateDisplay
// having sorted them.
void EntityTypeDisplay::ToJson(Json::Value& object) const
{
    object["typeId"] = typeId;
    object["name"] = name;
    object["icon"] = icon;
    object["color"] = color;
    object["persistent"] = persistent;
    object["roles"] = ArrayOf(roles);
    object["sortOrder"] = sortOrder;
}

NamedColorDisplay::NamedColorDisplay(std::string colorId, std::string name, std::string color, int sortOrder)
    : colorId(std::move(colorId)), name(std::move(name)), color(std::move(color)), sortOrder(sortOrder)
{
}

void NamedColorDisplay::ToJson(Json::Value& object) const
{
    object["colorId"] = colorId;
    object["name"] = name;
    object["color"] = color;
    object["sortOrder"] = sortOrder;
}

TypeOptionDisplay::TypeOptionDisplay(std::string shortName, std::string displayName)
    : shortName(std::move(shortName)), displayName(std::move(displayName))
{
}

// Carries no sort order, so the position in the array is the only ordering a reader gets.
void TypeOptionDisplay::ToJson(Json::Value& object) const
{
    object["shortName"] = shortName;
    object["displayName"] = displayName;
}

TemplateDisplay::TemplateDisplay(std::vector<RangePropertyDisplay> rangeProperties,
                                 std::vector<PropertyDisplay> properties, std::vector<EntityTypeDisplay> types,
                                 std::vector<NamedColorDisplay> colors,
                                 std::vector<TypeOptionDisplay> validPropertyTypes,
                                 std::vector<TypeOptionDisplay> validRangeTypes)
    : rangeProperties(std::move(rangeProperties)), properties(std::move(properties)), types(std::move(types)),
      colors(std::move(colors)), validPropertyTypes(std::move(validPropertyTypes)),
      validRangeTypes(std::move(validRangeTypes))
{
}

// Each list is written even when empty, so a document without a template still yields all its
// members.
void TemplateDisplay::ToJson(Json::Value& object) const
{
    object["rangeProperties"] = ArrayOf(rangeProperties);
    object["properties"] = ArrayOf(properties);
    object["types"] = ArrayOf(types);
    object["colors"] = ArrayOf(colors);
    object["validPropertyTypes"] = ArrayOf(validPropertyTypes);
    object["validRangeTypes"] = ArrayOf(validRangeTypes);
}

// ---- The document's template view ----

TemplateDisplay ZLDocument::BuildTemplateDisplay() const
{
    TemplateDisplay display;
    // Without a template the four model lists stay empty, while the two lists of valid types below
    // are filled regardless.
    if (const ZLTemplate* metaTemplate = GetMetaTemplate()) {
        for (const auto& [id, rangeProperty] : metaTemplate->GetRangeProperties()) {
            display.rangeProperties.push_back(RangePropertyDisplayOf(*rangeProperty));
        }
        // The map key supplies the identifier here, as it does for types, roles and colors; range
        // properties instead report their own through GetId.
        for (const auto& [id, property] : metaTemplate->GetProperties()) {
            display.properties.emplace_back(id.ToString(), property->GetName(), property->GetType().key,
                                            property->GetIcon(), property->GetSortOrder(),
                                            property->GetCalculateFromChildren(), property->GetCalculationMode(),
                                            property->GetUseForFadingEvents(), property->GetListOptions());
        }
        for (const auto& [id, entityType] : metaTemplate->GetTypes()) {
            std::vector<RoleDisplay> roles;
            for (const auto& [roleId, role] : entityType->GetRoles()) {
                roles.emplace_back(roleId.ToString(), role->GetName(), role->GetIcon(), role->AllowsMultipleForEvent(),
                                   role->AllowsPercentAllocated(), role->GetSortOrder());
            }
            // Must happen before the roles are moved into the type's record on the next statement,
            // which leaves this vector emptied. The later sort of display.types reorders whole
            // types and does not touch the roles inside them.
            SortBySortOrder(roles);
            display.types.emplace_back(id.ToString(), entityType->GetName(), entityType->GetIcon(),
                                       entityType->GetColor(), entityType->IsPersistent(), std::move(roles),
                                       entityType->GetSortOrder());
        }
        for (const auto& [id, color] : metaTemplate->GetColors()) {
            display.colors.emplace_back(id.ToString(), color->GetName(), color->GetColor(), color->GetSortOrder());
        }
    }
    // Equal sort orders keep Guid order, so the same template always shows alike.
    SortBySortOrder(display.rangeProperties);
    SortBySortOrder(display.properties);
    SortBySortOrder(display.types);
    SortBySortOrder(display.colors);

    // Kept in the table's own iteration order; these options have no sortOrder member for
    // SortBySortOrder to compare.
    for (const auto& [key, kind] : ZLPropertyTypes) {
        display.validPropertyTypes.emplace_back(key, kind.label);
    }
    display.validRangeTypes = {{"date", "Date"}, {"hierarchy", "Heirarchical"}, {"numeric", "Numeric"}};
    return display;
}

// Rebuilds the whole view on each call and caches nothing, so the result reflects the template at
// that moment. The caller receives Base64 text and has to decode it before parsing the JSON.
std::string ZLDocument::TemplateJsonForDisplay() const
{
    Json::Value object(Json::objectValue);
    // The temporary display lives until the end of this statement, which is long enough because
    // ToJson copies its strings and numbers into the JSON value.
    BuildTemplateDisplay().ToJson(object);
    return FMLibrary::Base64Encode(WriteJson(object));
}
