// The update messages for the page, incremental and full, and the axis calendar.

#include "View/ZLViewManager.h"

#include <json/json.h>

#include "Library/FMStringUtilities.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLTimeline.h"

// Turns the change records gathered in pending into the JSON messages the page reads, encoded as
// Base64. An incremental message writes what has gathered since the flags were last cleared, while
// a full one first forgets the known events and entities so that the set updates record them
// afresh. Both add the display settings and the timeline's lists straight to the root object,
// outside pending. The axis calendar is built separately and stored in pending, where it can also
// be encoded alone.
std::string ZLViewManager::BuildUpdatesJson()
{
    // Has to come before pending is written, so that whatever the comparison records is part of
    // this message.
    CompareDeferredChildren();
    Json::Value root(Json::objectValue);
    root["_class"] = "ZLTimelineUpdates";
    // Takes the committed selection; one still waiting in requestedSelection is not sent yet.
    pending.selectedEvents = selection;
    pending.ToJsonWithoutRecords(root);
    if (displayTemplateChanged) {
        // An empty skin and a size of 0 leave the manager's own display settings in force.
        AddDisplayTemplateJson(root, std::string(), 0.0);
    }
    AddTimelineListsJson(root);
    std::string encoded = pending.TakeCompactJsonBase64(root);
    updatePending = false;
    displayTemplateChanged = false;
    return encoded;
}

std::string ZLViewManager::BuildFullUpdatesJson(const std::string& skin, bool omitCollapsedLanes, bool rewritePaths,
                                                 const std::string& pathToReplace, double size,
                                                 const std::string& replacement)
{
    // Everything counts as new again; the manager stays registered with what it knew.
    knownEvents.clear();
    // With both maps empty, UpdateEventSet and UpdateEntitySet find nothing gone and treat each
    // held object as added. Inside a batch they would only note a deferred update, so the records
    // are refilled here only when batchDepth is 0.
    knownEntities.clear();
    SetRangeProperty(rangeProperty);
    SetLaneEntityType(laneEntityType, true);
    UpdateEventSet();
    UpdateEntitySet();
    pending.showMoreNodes = ReadShowMoreNodes();
    pending.expandedParents = ReadExpandedParents();
    if (rangeProperty) {
        pending.minUnitScale = rangeProperty->GetMinUnitScale();
        pending.minUnitScalePresent = true;
        pending.maxUnitScale = rangeProperty->GetMaxUnitScale();
        pending.maxUnitScalePresent = true;
    }

    Json::Value root(Json::objectValue);
    root["_class"] = "ZLTimelineUpdates";
    pending.ToJsonWithoutRecords(root);
    AddDisplayTemplateJson(root, skin, size);
    AddTimelineListsJson(root);

    if (omitCollapsedLanes) {
        Json::Value omitted(Json::arrayValue);
        Json::Value& lanes = root["lanes"];
        if (lanes.isObject()) {
            // getMemberNames returns its own list, so members can be removed during the loop. A
            // lane's value is its collapsed flag: {"A": true, "B": false} leaves B in lanes and
            // puts A in omittedLanes. Only the message loses the lane; pending.lanes keeps it.
            for (const std::string& laneId : lanes.getMemberNames()) {
                if (lanes[laneId].asBool()) {
                    lanes.removeMember(laneId);
                    omitted.append(laneId);
                }
            }
        }
        root["omittedLanes"] = std::move(omitted);
    }

    std::string text = pending.ToCompactJson(root);
    if (rewritePaths) {
        // Paths are replaced in the plain text because they could not be found once it is Base64.
        // The web path prefix is stripped second, so it also disappears from the replacement text
        // just inserted.
        FMLibrary::ReplaceAll(text, pathToReplace, replacement);
        const std::string prefix = gFileSystemDelegate ? gFileSystemDelegate->GetWebPathPrefix() : std::string();
        FMLibrary::ReplaceAll(text, prefix, "");
    }
    return FMLibrary::Base64Encode(text);
}

// Overrides the skin and size only while the settings are written, then restores the manager's
// own. A return added in between would leave the override in place.
void ZLViewManager::AddDisplayTemplateJson(Json::Value& object, const std::string& skin, double size)
{
    const std::string keptSkin = displaySettings.skin;
    const std::int32_t keptSize = displaySettings.size;
    if (!skin.empty()) {
        displaySettings.skin = skin;
    }
    if (size > 0.0) {
        // The cast drops the fraction, so 12.7 becomes 12. Sizes from 2147483647 up are held at
        // that value, since casting a double beyond the int32 range is undefined.
        displaySettings.size = size < 2147483647.0 ? static_cast<std::int32_t>(size) : 2147483647;
    }
    Json::Value settings(Json::objectValue);
    BuildDisplaySettingsJson(settings);
    object["displayTemplate"] = std::move(settings);
    displaySettings.skin = keptSkin;
    displaySettings.size = keptSize;
}

void ZLViewManager::AddTimelineListsJson(Json::Value& object) const
{
    if (!timeline) {
        // Without a timeline both keys are still sent as arrays, so the page need not handle
        // missing ones.
        object["suggestions"] = Json::Value(Json::arrayValue);
        object["todos"] = Json::Value(Json::arrayValue);
        return;
    }
    object["suggestions"] = timeline->SuggestionsToJson();
    object["todos"] = timeline->TodoItemsToJson();
}

void ZLViewManager::BuildCalendarJson()
{
    // The cast also gives null when there is no range property. In either case the calendar
    // already in pending stays as it was.
    auto* dateAxis = dynamic_cast<ZLDateRangeProperty*>(rangeProperty);
    if (!dateAxis) {
        return;
    }
    const ZLCalendar& calendar = dateAxis->Calendar();
    Json::Value object(Json::objectValue);
    object["weekdayIndexAtZero"] = calendar.GetWeekdayIndexAtZero();
    object["hoursInDay"] = calendar.GetHoursInDay();
    object["zeroDateTS"] = static_cast<Json::Int64>(calendar.GetZeroDateTS());
    // The enum is sent as its number, so renumbering its values changes what the page receives.
    object["calendarType"] = static_cast<int>(calendar.GetCalendarType());
    object["dateOrder"] = gDateFormatDelegate ? gDateFormatDelegate->GetPreferredDateOrder() : 3;
    object["dateFormat"] = calendar.GetDateFormatString();
    object["monthFormat"] = calendar.GetMonthFormatString();
    object["timeFormat"] = calendar.GetTimeFormatString();
    // Fixed here rather than taken from the calendar; in strftime notation it is the full weekday
    // name.
    object["dayNameFormat"] = "%A";
    Json::Value eras(Json::arrayValue);
    for (const ZLEra* era : calendar.GetEras()) {
        Json::Value entry(Json::objectValue);
        entry["index"] = era->GetIndex();
        entry["name"] = era->GetName();
        entry["shortName"] = era->GetShortName();
        entry["duration"] = static_cast<Json::Int64>(era->GetDuration());
        entry["isBackwards"] = era->IsBackwards();
        entry["hasLeap"] = era->HasLeapYears();
        eras.append(std::move(entry));
    }
    object["eras"] = std::move(eras);
    Json::Value months(Json::arrayValue);
    for (const ZLMonth* month : calendar.GetMonths()) {
        Json::Value entry(Json::objectValue);
        entry["index"] = month->GetIndex();
        entry["name"] = month->GetName();
        entry["shortName"] = month->GetShortName();
        entry["normalDuration"] = month->GetDurationInNormalYear();
        entry["leapDuration"] = month->GetDurationInLeapYear();
        months.append(std::move(entry));
    }
    object["months"] = std::move(months);
    Json::Value weekdays(Json::arrayValue);
    for (const ZLWeekday* weekday : calendar.GetWeekdays()) {
        Json::Value entry(Json::objectValue);
        entry["index"] = weekday->GetIndex();
        entry["name"] = weekday->GetName();
        entry["shortName"] = weekday->GetShortName();
        weekdays.append(std::move(entry));
    }
    object["weekdays"] = std::move(weekdays);
    pending.calendar = std::move(object);
    pending.calendarPresent = true;
}

// Only encodes what pending holds at the moment; BuildCalendarJson is what fills it.
std::string ZLViewManager::GetCalendarJson() const
{
    return FMLibrary::Base64Encode(ZLWriteCompactJson(pending.calendar));
}
