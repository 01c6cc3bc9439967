// The three-way comparison of a linked item with its event: field values as texts, lists and
// single values against the last synced value, the event's dates, and the fold of the rows
// into the item's status.
#include "Sync/ZLSyncManager.h"

#include <algorithm>
#include <map>
#include <optional>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/FMTextDiff.h"
#include "Library/Guid.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Calendar/ZLWholeDateRefusal.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLProperty.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLEventPlacementPreview.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Sync/ZLSyncDateWritePlan.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncProject.h"

using FMLibrary::Guid;

namespace {

// The change markers the page renders.
const std::string kInsertOpen = "[zell-insert]";
const std::string kInsertClose = "[/zell-insert]";
const std::string kDeleteOpen = "[zell-delete]";
const std::string kDeleteClose = "[/zell-delete]";

constexpr int kDateFieldType = 1;
constexpr int kCheckboxFieldType = 2;

std::string Inserted(const std::string& text) { return kInsertOpen + text + kInsertClose; }
std::string Deleted(const std::string& text) { return kDeleteOpen + text + kDeleteClose; }
std::string Changed(const std::string& from, const std::string& to) { return Deleted(from) + "\n" + Inserted(to); }

// Status and resolution of a row by which sides changed.
void SetByChanges(ZLSyncFieldStatus& row, bool eventChanged, bool itemChanged)
{
    if (eventChanged && itemChanged) {
        row.status = 6;
        row.resolution = 4;
    } else if (itemChanged) {
        row.status = 4;
        row.resolution = 2;
    } else if (eventChanged) {
        row.status = 3;
        row.resolution = 3;
    } else {
        row.status = 7;
        row.resolution = 0;
    }
}

// A row whose item value the event cannot hold writes neither way: the text is the user's and
// shows as a conflict, with why where there is more to say than that both sides changed (each
// reason there is, the item's text first).
void LeaveUntakenItemValue(ZLSyncFieldStatus& row, const std::string& reason = {})
{
    SetByChanges(row, true, true);
    if (reason.empty())
        return;
    row.reason += (row.reason.empty() ? "" : "; ") + reason;
}

// Cuts to at most the length in bytes, never inside a UTF-8 character.
std::string CutToLength(std::string text, int maxLength)
{
    if (maxLength <= 0 || text.size() <= static_cast<size_t>(maxLength))
        return text;
    size_t end = static_cast<size_t>(maxLength);
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

// A text as a reason quotes it: on one line, and no longer than a reason's line can bear.
std::string Quoted(const std::string& text)
{
    constexpr int kLongest = 40;
    std::string line = text;
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    const std::string cut = CutToLength(line, kLongest);
    return "\"" + cut + (cut.size() < line.size() ? "...\"" : "\"");
}

// A date as a reason names it: to the day where it falls at the day's start, as the user would
// write it; an end as the last day it takes in.
std::string DateInReason(ZLRangeProperty* axis, const ZLRangePosition* position,
                         const ZLRangePosition* endOf = nullptr)
{
    const auto text = [&](const ZLRangePosition* date) {
        if (!endOf)
            return axis->FormatWholePosition(date);
        const std::unique_ptr<ZLRangeValue> value =
            axis->CreateValueFromStartEnd(axis->CopyPosition(position), axis->CopyPosition(date), -1.0);
        return axis->FormatWholeEndPosition(value.get());
    };
    const ZLRangePosition* date = endOf ? endOf : position;
    const std::unique_ptr<ZLRangePosition> day = axis->CreatePositionFromTimestamp(date->GetValue(), ZLDatePrecisionDay);
    const std::string dayText = text(day.get());
    const std::unique_ptr<ZLRangePosition> back =
        endOf ? axis->ParseWholePositionEnd(dayText) : axis->ParseWholePosition(dayText);
    return back && back->GetValue() == date->GetValue() ? dayText : text(date);
}

// Why the sync takes an item's text for no date, in the user's words.
std::string UnreadDateReason(ZLRangeProperty* axis, const std::string& text)
{
    const std::string quoted = Quoted(text);
    switch (axis ? axis->WholePositionRefusal(text) : ZLWholeDateRefusal::NoDate) {
    case ZLWholeDateRefusal::NoYear:
        return quoted + " names no year";
    case ZLWholeDateRefusal::ShortYear:
        return quoted + ": a year of one or two digits needs its era";
    case ZLWholeDateRefusal::LongYear:
        return quoted + ": a year of five or more digits needs its era";
    case ZLWholeDateRefusal::DateOfTheDay:
        return quoted + " names the day of the sync, not a date";
    case ZLWholeDateRefusal::NotAllDate:
        return quoted + " is not all a date";
    case ZLWholeDateRefusal::UnknownEra:
        return quoted + " names an era the timeline's calendar does not have";
    case ZLWholeDateRefusal::BackwardRange:
        return quoted + " is a range that ends before it starts";
    case ZLWholeDateRefusal::DecimalComma:
        return quoted + " has a comma in its number";
    case ZLWholeDateRefusal::DualYear:
        return quoted + " may be a dual-dated year";
    case ZLWholeDateRefusal::NoDate:
        return quoted + " is no date";
    case ZLWholeDateRefusal::None:
        break;
    }
    // Read as a date, yet not one the event's axis can hold (an end past its last moment).
    return quoted + " is no date the event can hold";
}

// One side of a list comparison: the last lines kept on that side, those it deleted and the
// lines it added, as marked-up text.
struct ListSide {
    std::vector<std::string> kept;
    std::vector<std::string> deleted;
    std::vector<std::string> added;

    ListSide(const std::vector<std::string>& last, const std::vector<std::string>& side) : deleted(last), added(side)
    {
        for (const std::string& line : last) {
            if (RemoveFirstEqual(added, line))
                kept.push_back(line);
        }
        for (const std::string& line : side)
            RemoveFirstEqual(deleted, line);
    }

    bool Changed() const { return !deleted.empty() || !added.empty(); }

    std::string Markup() const
    {
        std::string text;
        for (const std::string& line : kept)
            text += line + "\n";
        for (const std::string& line : deleted)
            text += Deleted(line) + "\n";
        for (const std::string& line : added)
            text += Inserted(line) + "\n";
        return text;
    }

    static bool RemoveFirstEqual(std::vector<std::string>& lines, const std::string& line)
    {
        auto found = std::find_if(lines.begin(), lines.end(),
                                  [&](const std::string& other) { return FMLibrary::EqualsIgnoreCase(other, line); });
        if (found == lines.end())
            return false;
        lines.erase(found);
        return true;
    }
};

ZLRangeProperty* DateAxis(const ZLTimeline* timeline)
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    return metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
}

std::string DateRowLabel(const std::string& axisName, bool hasStart, bool hasEnd)
{
    if (hasStart && hasEnd)
        return "Event " + axisName;
    return (hasStart ? "Event Start " : "Event End ") + axisName;
}

// One end of a range value as a project field of the type holds it: a date field its own
// pattern, any other field the text the whole reading takes back as that position.
std::string RangeValueText(ZLRangeProperty* rangeProperty, ZLRangeValue* value, bool isEnd, int fieldType,
                           bool showsTime)
{
    const std::string pattern = showsTime ? "%Y-%m-%d %H:%M:%S" : "%Y-%m-%d";
    if (isEnd) {
        if (fieldType == kDateFieldType && !showsTime)
            return rangeProperty->FormatEndPositionWithPattern(value, pattern);
        if (fieldType == kDateFieldType)
            return rangeProperty->FormatPositionWithPattern(value->GetEndPosition(), pattern);
        return rangeProperty->FormatWholeEndPosition(value);
    }
    if (fieldType == kDateFieldType)
        return rangeProperty->FormatPositionWithPattern(value->GetPosition(), pattern);
    // Not the plain text: May of year 5 is "May 5 AD", as "May 5" reads as a day without a year.
    return rangeProperty->FormatWholePosition(value->GetPosition());
}

std::string JoinPresent(const std::string& start, const std::string& end, bool hasStart, bool hasEnd)
{
    if (hasStart && hasEnd)
        return start + " - " + end;
    return hasStart ? start : end;
}

// Whether the text, read whole, names the position or a period that holds it (the day of a
// date-only text); an end may be the period's very end.
bool NamesPeriodHolding(ZLRangeProperty* axis, const std::string& text, const ZLRangePosition& position, bool isEnd)
{
    const std::unique_ptr<ZLRangePosition> from = axis->ParseWholePosition(text);
    const std::unique_ptr<ZLRangePosition> to = from ? axis->ParseWholePositionEnd(text) : nullptr;
    if (!from || !to)
        return false;
    const std::int64_t value = position.GetValue();
    return from->GetValue() <= value && (value < to->GetValue() || (isEnd ? value == to->GetValue()
                                                                          : value == from->GetValue()));
}

// "A", "A" and "B", "A", "B" and "C": titles as a reason lists them.
std::string JoinedNames(const std::vector<std::string>& titles)
{
    std::vector<std::string> quoted;
    quoted.reserve(titles.size());
    for (const std::string& title : titles)
        quoted.push_back(Quoted(title));
    return FMLibrary::SpokenList(quoted);
}

// The start of the period of the precision that holds the position (its day, its month), as
// the calendar names that period.
std::int64_t PeriodStart(ZLRangeProperty* axis, const ZLRangePosition& position, int precision)
{
    const std::unique_ptr<ZLRangePosition> period = axis->CreatePositionFromTimestamp(position.GetValue(), precision);
    const std::unique_ptr<ZLRangePosition> named = axis->ParseWholePosition(axis->FormatWholePosition(period.get()));
    return named ? named->GetValue() : position.GetValue();
}

// The precision is part of a date: "1 March 1850" names a day, "March 1850" a month, though
// both start at the same moment.
bool SameMomentAndPrecision(const ZLRangePosition& a, const ZLRangePosition& b)
{
    return a.GetValue() == b.GetValue() && a.GetPrecision() == b.GetPrecision();
}

// Whether two texts, read whole, name the same moment, whatever precision each gives it: what
// a field shows of a date reads back as that date.
bool SameMoment(ZLRangeProperty* axis, const std::string& a, const std::string& b, bool isEnd)
{
    const auto read = [&](const std::string& text) {
        return isEnd ? axis->ParseWholePositionEnd(text) : axis->ParseWholePosition(text);
    };
    const std::unique_ptr<ZLRangePosition> first = read(a);
    const std::unique_ptr<ZLRangePosition> second = first ? read(b) : nullptr;
    return second && first->GetValue() == second->GetValue();
}

// "the month", "the year": the unit a date is dated to, as a reason names it.
const char* PrecisionUnit(int precision)
{
    switch (precision) {
    case ZLDatePrecisionYear:
        return "the year";
    case ZLDatePrecisionMonth:
        return "the month";
    case ZLDatePrecisionWeek:
        return "the week";
    default:
        return "its precision";
    }
}

// A range typed into the start field ("Between 1850 and 1855") gives the event's end as well,
// where the end field gives none (not mapped, or empty): the end's side as the range gives it,
// the start field's text read for its end. Nothing for a text of one date, nor where the end
// field gives an end; untaken then says why when that end is not the range's, as the range
// would not be all taken.
std::optional<ZLSyncFieldValues> StartRangeAsEnd(ZLRangeProperty* axis, const ZLSyncFieldValues& start,
                                                 const ZLSyncFieldValues& end, bool hasEnd, std::string& untaken)
{
    std::string first, second;
    if (!axis || !ZLCalendar::SplitRangeText(start.itemValue, first, second) ||
        !axis->ParseWholePosition(start.itemValue))
        return std::nullopt;
    const std::unique_ptr<ZLRangePosition> to = axis->ParseWholePositionEnd(start.itemValue);
    if (!to)
        return std::nullopt;
    if (!hasEnd || end.itemValue.empty()) {
        ZLSyncFieldValues given = end;
        given.fieldKey = start.fieldKey;
        given.timelineKey = "End_" + axis->GetId().ToString();
        given.itemValue = start.itemValue;
        given.lastValue.clear();
        given.eventValue.clear();
        given.itemLeftEmpty = false;
        return given;
    }
    const std::unique_ptr<ZLRangePosition> ends = axis->ParseWholePositionEnd(end.itemValue);
    if (ends && ends->GetValue() != to->GetValue())
        untaken = Quoted(start.itemValue) + " is a range to " + second + ", but the end field gives " +
                  Quoted(end.itemValue) + ": the range is not all taken";
    return std::nullopt;
}

// Whether a range typed into the start field asks for an end the event does not have: one the
// end field does not give and the event does not hold, or one the end field contradicts.
bool StartRangeMovesEnd(ZLRangeProperty* axis, const ZLRangeValue* value, const ZLSyncFieldValues& start,
                        const ZLSyncFieldValues& end, bool hasEnd)
{
    std::string untaken;
    if (!StartRangeAsEnd(axis, start, end, hasEnd, untaken))
        return !untaken.empty();
    const std::unique_ptr<ZLRangePosition> to = axis->ParseWholePositionEnd(start.itemValue);
    return !value || !value->GetEndPosition() || value->GetEndPosition()->GetValue() != to->GetValue();
}

}  // namespace

ZLSyncFieldKind ZLSyncManager::GetFieldKind(const std::string& timelineKey) const
{
    return FieldKindWith(timelineKey, StartKey(), EndKey());
}

ZLSyncFieldKind ZLSyncManager::FieldKindWith(const std::string& timelineKey, const std::string& startKey,
                                             const std::string& endKey) const
{
    if (FMLibrary::EqualsIgnoreCase(timelineKey, "title"))
        return 0;
    if (FMLibrary::EqualsIgnoreCase(timelineKey, "color"))
        return 1;
    if (FMLibrary::EqualsIgnoreCase(timelineKey, "tags"))
        return 10;
    ZLRangeProperty* axis = DateAxis(timeline);
    if (axis && !startKey.empty() &&
        (FMLibrary::EqualsIgnoreCase(timelineKey, startKey) || FMLibrary::EqualsIgnoreCase(timelineKey, endKey)))
        return axis->IsGregorian() && axis->IsAbsolute() ? 2 : 3;
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    const Guid guid(timelineKey);
    if (metaTemplate == nullptr || guid.IsNull())
        return 7;
    if (ZLProperty* property = metaTemplate->GetProperty(guid)) {
        static constexpr ZLSyncFieldKind kKindOfType[] = {4, 7, 4, 4, 5, 6, 6, 7, 11};
        const int type = property->GetType().kind;
        return type >= 0 && type < 9 ? kKindOfType[type] : 7;
    }
    if (ZLRole* role = metaTemplate->FindRoleById(guid))
        return role->AllowsMultipleForEvent() ? 8 : 9;
    return 7;
}

std::string ZLSyncManager::GetEventValueText(ZLEvent* event, const std::string& timelineKey, int fieldType,
                                             bool showsTime, int maxLength) const
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (event == nullptr || metaTemplate == nullptr)
        return std::string();
    const std::vector<std::string> parts = FMLibrary::SplitString(timelineKey, "_");
    const Guid guid(timelineKey);
    ZLProperty* property = guid.IsNull() ? nullptr : metaTemplate->GetProperty(guid);
    ZLRole* role = guid.IsNull() ? nullptr : metaTemplate->FindRoleById(guid);
    ZLRangeProperty* rangeProperty = parts.size() >= 2 ? metaTemplate->GetRangeProperty(Guid(parts[1])) : nullptr;

    std::string text;
    if (timelineKey == "title") {
        text = event->GetTitle();
    } else if (timelineKey == "color") {
        text = event->GetColor() ? event->GetColor()->GetName() : std::string();
    } else if (timelineKey == "tags") {
        text = FMLibrary::JoinStrings(event->GetTags(), "\n");
    } else if (property) {
        if (ZLValue* value = event->FindValueByPropertyName(property->GetName()))
            text = value->GetDisplayText().GetString();
        else if (fieldType == kCheckboxFieldType)
            text = "No";
    } else if (role) {
        std::vector<std::string> names;
        for (ZLRelationship* relationship : event->GetRelationshipsForRole(role)) {
            if (relationship->GetEntity())
                names.push_back(relationship->GetEntity()->GetName());
        }
        text = FMLibrary::JoinStrings(names, "\n");
    } else if (rangeProperty) {
        if (ZLRangeValue* value = event->GetRangeValue(rangeProperty->GetId())) {
            const bool isEnd = FMLibrary::EqualsIgnoreCase(parts[0], "End");
            text = RangeValueText(rangeProperty, value, isEnd, fieldType, showsTime);
        }
    }
    return CutToLength(FMLibrary::TrimString(text, "\r\n\t "), maxLength);
}

std::vector<std::string> ZLSyncManager::ListLines(const std::string& value)
{
    std::vector<std::string> lines = FMLibrary::SplitLines(value);
    for (std::string& line : lines)
        line = FMLibrary::TrimString(line, " \t");
    std::erase_if(lines, [](const std::string& line) { return line.empty(); });
    return lines;
}

std::vector<std::string> ZLSyncManager::DistinctLines(const std::string& value)
{
    std::vector<std::string> lines = ListLines(value);
    for (size_t index = 1; index < lines.size();) {
        const auto earlier = std::find_if(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(index),
                                          [&](const std::string& line) {
                                              return FMLibrary::EqualsIgnoreCase(line, lines[index]);
                                          });
        if (earlier != lines.begin() + static_cast<std::ptrdiff_t>(index))
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
        else
            ++index;
    }
    return lines;
}

ZLSyncFieldStatus ZLSyncManager::CompareListValues(const ZLSyncFieldValues& values) const
{
    ZLSyncFieldStatus row;
    // Lists compare as the names they hold: a name written twice, or the names in another
    // order, is no change of the user's.
    const std::vector<std::string> last = DistinctLines(values.lastValue);
    const ListSide eventSide(last, DistinctLines(values.eventValue));
    // While the link marks the list left empty toward the item, the item's side is compared
    // with what the item held, nothing: it removed none of the last lines, and every line it
    // has now it added. One the user emptied removed every line.
    static const std::vector<std::string> kNoLines;
    const ListSide itemSide(values.itemLeftEmpty ? kNoLines : last, DistinctLines(values.itemValue));
    row.eventVal = eventSide.Markup();
    row.itemVal = itemSide.Markup();
    if (eventSide.Changed())
        row.status = 3;
    if (itemSide.Changed())
        row.status = row.status == 3 ? 5 : 4;
    row.resolution = row.status == 3 ? 3 : row.status == 4 ? 2 : row.status == 5 ? 1 : 0;
    // The item's additions join the event's lines; taking the item's list would drop them.
    if (values.itemLeftEmpty && row.status == 4)
        row.resolution = 1;
    return row;
}

ZLSyncFieldStatus ZLSyncManager::CompareSingleValues(const ZLSyncFieldValues& values, ZLSyncLink* link) const
{
    ZLSyncFieldStatus row;
    // While the link marks the item left empty toward it (the link recording the event's
    // value), the item's side is compared with what the item held, nothing: an empty item
    // made no change and takes the event's next one, and any value typed since is the user's
    // change. Any other emptied value is the user's change too.
    // A reference: the last value may be pages of notes, and every status computation reads it.
    static const std::string kNothing;
    const std::string& itemBase = values.itemLeftEmpty ? kNothing : values.lastValue;
    const bool eventChanged = values.eventValue != values.lastValue;
    const bool itemChanged = values.itemValue != itemBase;
    if (values.kind == 0 || values.kind == 6 || values.kind == 7) {
        // An unchanged text has nothing to mark: most rows are, and a diff of long notes is not free.
        row.eventVal = eventChanged ? FMLibrary::DiffToMarkup(values.lastValue, values.eventValue) : values.eventValue;
        row.itemVal = itemChanged ? FMLibrary::DiffToMarkup(itemBase, values.itemValue) : values.itemValue;
        row.singleLine = values.kind != 6;
    } else {
        row.eventVal = eventChanged ? Changed(values.lastValue, values.eventValue) : values.eventValue;
        row.itemVal = itemChanged ? Changed(itemBase, values.itemValue) : values.itemValue;
    }
    if (!values.itemValue.empty() && !EventFieldTakesItemValue(values.kind, values.itemValue) &&
        values.itemValue != values.eventValue) {
        LeaveUntakenItemValue(row);
        return row;
    }
    if (eventChanged && itemChanged && values.eventValue == values.itemValue) {
        // Both sides made the same change: that is what was synced last from now on, and the
        // item holds it.
        if (link) {
            link->SetSyncValue(values.fieldKey, values.eventValue);
            link->SetItemLeftEmpty(values.fieldKey, false);
        }
        SetByChanges(row, false, false);
        return row;
    }
    SetByChanges(row, eventChanged, itemChanged);
    return row;
}

bool ZLSyncManager::SameStartDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    // Only a text that is all date reads: "Chapter 12" is the user's, not year 12.
    auto first = axis ? axis->ParseWholePosition(a) : nullptr;
    auto second = axis ? axis->ParseWholePosition(b) : nullptr;
    aParsed = first != nullptr;
    bParsed = second != nullptr;
    return first && second && SameMomentAndPrecision(*first, *second);
}

bool ZLSyncManager::SameEndDate(const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    auto first = axis ? axis->ParseWholePositionEnd(a) : nullptr;
    auto second = axis ? axis->ParseWholePositionEnd(b) : nullptr;
    aParsed = first != nullptr;
    bParsed = second != nullptr;
    return first && second && SameMomentAndPrecision(*first, *second);
}

bool ZLSyncManager::IsValidDateText(const std::string& text) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    return axis && axis->ParseWholePosition(text) != nullptr;
}

bool ZLSyncManager::ItemDatesFitEvent(ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end,
                                      bool hasStart, bool hasEnd, std::string* reason) const
{
    // A run of this pair's write alone.
    DateWritePlan plan;
    DateWrite& write = plan.writes.emplace_back();
    if (!ProposeItemDates(event, start, end, hasStart, hasEnd, reason, write))
        return false;
    JudgeDateWrites(plan);
    const std::string& refusal = plan.writes.front().refusal;
    if (refusal.empty())
        return true;
    if (reason)
        *reason = refusal;
    return false;
}

bool ZLSyncManager::ProposeItemDates(ZLEvent* event, const ZLSyncFieldValues& start,
                                     const ZLSyncFieldValues& typedEnd, bool hasStart, bool hasEnd,
                                     std::string* reason, DateWrite& write) const
{
    write.event = event;
    write.start = start;
    write.end = typedEnd;
    write.hasStart = hasStart;
    write.hasEnd = hasEnd;
    ZLRangeProperty* axis = DateAxis(timeline);
    ZLRangeValue* placed = axis && event ? event->GetRangeValue(axis->GetId()) : nullptr;
    // The end is read from a range typed into the start field where the end field gives none.
    std::string untaken;
    const std::optional<ZLSyncFieldValues> rangeEnd =
        hasStart ? StartRangeAsEnd(axis, start, typedEnd, hasEnd, untaken) : std::nullopt;
    const ZLSyncFieldValues& end = rangeEnd ? *rangeEnd : typedEnd;
    const bool givesStart = hasStart && !start.itemValue.empty();
    // An end left as it was beside a start the user emptied gives no date: the event keeps its
    // length wherever another write carries it.
    const bool givesEnd = (hasEnd || rangeEnd) && !end.itemValue.empty() &&
                          !(hasStart && !givesStart && !start.itemLeftEmpty && ItemDateUnchanged(end, true));
    if (!placed || !placed->GetPosition() || (!givesStart && !givesEnd))
        return true;
    // A reason met earlier, as the event would be placed alone, comes first.
    const auto refuse = [reason, &write](std::string why) {
        if (reason)
            *reason = write.aloneReason.empty() ? std::move(why) : write.aloneReason;
        return false;
    };
    // Where the event would not stand as its item has it, were the dates written alone: the
    // run's other writes may move what places it, so the judgement of them all decides.
    const auto misplaced = [&write](std::string why) {
        if (write.aloneReason.empty())
            write.aloneReason = std::move(why);
    };
    if (!untaken.empty())
        return refuse(std::move(untaken));
    // A text that reads as no date is decided by the comparison: the user's, as a conflict.
    std::string refusal;
    const std::unique_ptr<ZLRangePosition> itemStart = givesStart ? ItemDateOf(event, start, false, refusal) : nullptr;
    const std::unique_ptr<ZLRangePosition> itemEnd =
        givesEnd && refusal.empty() ? ItemEndWithStart(event, end, itemStart.get(), ItemDateOf(event, end, true, refusal))
                                    : nullptr;
    if (!refusal.empty())
        return refuse(std::move(refusal));
    if ((givesStart && !itemStart) || (givesEnd && !itemEnd))
        return true;

    // The event as the writes would leave it, worked out before anything is written: the
    // start moves the whole event, and the end then lands where the item has it.
    const ZLRangePosition* from = itemStart ? itemStart.get() : placed->GetPosition();
    if (std::string why; itemStart && !StartKeptAsGiven(event, start.itemValue, *itemStart, &why))
        misplaced(std::move(why));
    // The end's text names a period (the day a date field shows): one that begins before the
    // start's period of that size ends the event before it starts, whatever moment the end
    // stands for within it.
    const std::unique_ptr<ZLRangePosition> endShown = itemEnd ? axis->ParseWholePosition(end.itemValue) : nullptr;
    const bool shownBefore = endShown && endShown->GetValue() < PeriodStart(axis, *from, endShown->GetPrecision());
    if (itemEnd && !shownBefore && itemEnd->GetValue() < from->GetValue() && ShowsOnlyTheDay(end)) {
        // The day the field shows is not before the start: the end's time on it is.
        return refuse(Quoted(end.itemValue) + " ends the event at " + DateInReason(axis, itemEnd.get()) +
                      ", a time the field does not show, before its start at " + DateInReason(axis, from));
    }
    if (itemEnd && (itemEnd->GetValue() < from->GetValue() || shownBefore)) {
        return refuse(Quoted(end.itemValue) + (itemStart ? " is before the start " + Quoted(start.itemValue)
                                                         : " is before the event's start, " +
                                                               DateInReason(axis, from)));
    }
    // A parent ends where its children end, once it is placed again (at the latest when the
    // timeline opens); its end moves with a start that carries them along.
    std::unique_ptr<ZLRangePosition> earliest, latest;
    if (itemEnd && event->FindChildrenBounds(axis, earliest, latest) &&
        (!itemStart || NamesPeriodHolding(axis, start.itemValue, *placed->GetPosition(), false)) &&
        !NamesPeriodHolding(axis, end.itemValue, *latest, true))
        misplaced(Quoted(end.itemValue) + ": its children end the event on " +
                  DateInReason(axis, placed->GetPosition(), latest.get()));

    std::unique_ptr<ZLRangePosition> to = itemEnd ? axis->CopyPosition(itemEnd.get())
                                          : placed->GetSpan() ? axis->AddSpan(from, placed->GetSpan())
                                                              : axis->CopyPosition(from);
    const std::unique_ptr<ZLRangeValue> after =
        axis->CreateValueFromStartEnd(axis->CopyPosition(from), std::move(to), -1.0);

    // The event must hold each date as read, and its text of it read back as the same date:
    // else the writes would move the event and the next comparison find the two apart.
    const auto holds = [&](const ZLSyncFieldValues& values, const ZLRangePosition* date, bool isEnd) {
        const ZLRangePosition* held = isEnd ? after->GetEndPosition() : after->GetPosition();
        if (!held || held->GetValue() != date->GetValue())
            return refuse("the event cannot hold " + Quoted(values.itemValue));
        // The end of an empty range has no text of its own: it reads as the end of its period.
        if (isEnd && held->GetValue() == after->GetPosition()->GetValue())
            return true;
        const int fieldType = project ? project->GetFieldType(values.fieldKey) : 0;
        const bool showsTime = project && project->FieldShowsTime(values.fieldKey);
        const std::string text = RangeValueText(axis, after.get(), isEnd, fieldType, showsTime);
        // The field shows the date as the item's text does (a date field that shows no time
        // shows the day of a date kept with its time). A day's end typed beside a start with a
        // time would be held at the start's precision, as a time ("24:00"): the link could
        // record neither text, so the pair stays the user's to mend. So does a coarser end typed
        // where the event already ends (a month for its last day beside a start on a day): an
        // end is held at least as finely as its start, and the text would change nothing.
        const auto heldAsTime = [&]() {
            const std::unique_ptr<ZLRangePosition> shown = axis->ParseWholePositionEnd(text);
            const std::unique_ptr<ZLRangePosition> typed = axis->ParseWholePositionEnd(values.itemValue);
            const ZLRangePosition* endsNow = placed->GetEndPosition();
            return shown && typed &&
                   ((shown->GetPrecision() > ZLDatePrecisionDay && typed->GetPrecision() <= ZLDatePrecisionDay) ||
                    (typed->GetPrecision() < shown->GetPrecision() && !ShowsOnlyTheDay(values) && endsNow &&
                     endsNow->GetValue() == date->GetValue()));
        };
        const bool endGivenCoarser = isEnd && !ItemDateUnchanged(values, true) && heldAsTime();
        if ((SameMoment(axis, text, values.itemValue, isEnd) && !endGivenCoarser) ||
            (!isEnd && DayTypedOverTime(values) &&
             NamesPeriodHolding(axis, values.itemValue, *date, false)))
            return true;
        return refuse(Quoted(values.itemValue) + ": the field would show the event's date as " + Quoted(text));
    };
    if (!((!itemStart || holds(start, itemStart.get(), false)) && (!itemEnd || holds(end, itemEnd.get(), true))))
        return false;

    // Where the timeline would leave every event once the dates are written alone and it is
    // opened again: the event where the item has it. The other linked events it moves are the
    // judgement's (JudgeDateWrites).
    write.alone = std::make_unique<ZLEventPlacementPreview>(
        *event, axis, itemStart ? axis->CopyPosition(itemStart.get()) : nullptr,
        itemEnd ? axis->CopyPosition(itemEnd.get()) : nullptr, true);
    const std::string& given = itemStart ? start.itemValue : end.itemValue;
    const ZLRangePosition* placedStart = write.alone->GetStart(event);
    const ZLRangePosition* placedEnd = write.alone->GetEnd(event);
    if (!placedStart || (itemStart && placedStart->GetValue() != itemStart->GetValue()))
        misplaced(Quoted(given) + ": its children and dependencies would place the event at " +
                  (placedStart ? DateInReason(axis, placedStart) : std::string("no date")));
    else if (itemEnd && (!placedEnd || placedEnd->GetValue() != itemEnd->GetValue()))
        misplaced(Quoted(end.itemValue) + ": its children and dependencies would end the event on " +
                  (placedEnd ? DateInReason(axis, placedStart, placedEnd) : std::string("no date")));
    write.startDate = itemStart ? axis->CopyPosition(itemStart.get()) : nullptr;
    write.endDate = itemEnd ? axis->CopyPosition(itemEnd.get()) : nullptr;
    return true;
}

std::unique_ptr<ZLRangePosition> ZLSyncManager::ItemDateOf(ZLEvent* event, const ZLSyncFieldValues& side, bool isEnd,
                                                          std::string& refusal) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!axis || side.itemValue.empty())
        return nullptr;
    const auto read = [&](const std::string& text) {
        return isEnd ? axis->ParseWholePositionEnd(text) : axis->ParseWholePosition(text);
    };
    std::unique_ptr<ZLRangePosition> given = read(side.itemValue);
    const ZLRangeValue* value = event ? event->GetRangeValue(axis->GetId()) : nullptr;
    const ZLRangePosition* held = value ? (isEnd ? value->GetEndPosition() : value->GetPosition()) : nullptr;
    // A day typed over a start the field showed with its time moves the start by whole days:
    // the time of day stays, as in a field that shows only the day.
    if (given && held && !isEnd && held->GetPrecision() > ZLDatePrecisionDay && !ShowsOnlyTheDay(side) &&
        DayTypedOverTime(side)) {
        const std::unique_ptr<ZLRangeSpan> day = axis->CreateUnitSpan(ZLDatePrecisionDay);
        const std::unique_ptr<ZLRangePosition> heldDay = axis->SnapPosition(held, day.get());
        if (heldDay)
            return axis->CreatePositionFromTimestamp(
                ZLCalendarMath::SatAdd(held->GetValue(), ZLCalendarMath::SatSub(given->GetValue(), heldDay->GetValue())),
                held->GetPrecision());
    }
    // Every other field shows all of the date it holds; one that showed none (empty, or a new
    // link's) gives the date as the user typed it.
    if (!given || !held || !ShowsOnlyTheDay(side))
        return given;
    // A text of another form than the field's own (a time typed into it) is taken as read.
    const std::unique_ptr<ZLRangePosition> shown = read(side.eventValue);
    if (!shown || shown->GetPrecision() != given->GetPrecision())
        return given;
    // The days between the one the field showed and the one the user put there.
    const std::int64_t movedTo =
        ZLCalendarMath::SatAdd(held->GetValue(), ZLCalendarMath::SatSub(given->GetValue(), shown->GetValue()));
    const auto namesItself = [axis](const ZLRangePosition& date) {
        const std::unique_ptr<ZLRangePosition> named = axis->ParseWholePosition(axis->FormatWholePosition(&date));
        return named && named->GetValue() == date.GetValue();
    };
    std::unique_ptr<ZLRangePosition> moved = axis->CreatePositionFromTimestamp(movedTo, held->GetPrecision());
    if (namesItself(*moved))
        return moved;
    // A date of a month or a year is shown by its first day; another day is a day the user
    // learnt, and the event's date becomes that day.
    if (held->GetPrecision() < ZLDatePrecisionDay) {
        moved = axis->CreatePositionFromTimestamp(movedTo, ZLDatePrecisionDay);
        if (namesItself(*moved))
            return moved;
    }
    refusal = Quoted(side.itemValue) + ": the event is dated to " + PrecisionUnit(held->GetPrecision()) + " (" +
              axis->FormatWholePosition(held) + "), which the field shows by its first day";
    return nullptr;
}

bool ZLSyncManager::ShowsOnlyTheDay(const ZLSyncFieldValues& side) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    // A field left empty toward its event showed the date the link recorded all the same: a day
    // typed there keeps what the field does not show, as any other does.
    return axis && project && axis->GetTypeName() == "date" &&
           project->GetFieldType(side.fieldKey) == kDateFieldType && !project->FieldShowsTime(side.fieldKey) &&
           !side.lastValue.empty();
}

bool ZLSyncManager::DayTypedOverTime(const ZLSyncFieldValues& side) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!side.dayKeepsTime || !axis || axis->GetTypeName() != "date" || side.itemValue.empty() ||
        side.lastValue.empty())
        return false;
    const std::unique_ptr<ZLRangePosition> day = axis->ParseWholePosition(side.itemValue);
    const std::unique_ptr<ZLRangePosition> time = day ? axis->ParseWholePosition(side.lastValue) : nullptr;
    return time && day->GetPrecision() == ZLDatePrecisionDay && time->GetPrecision() > ZLDatePrecisionDay;
}

bool ZLSyncManager::TimeGoesWithLinks(ZLEvent* event) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!axis || !event)
        return true;
    std::unique_ptr<ZLRangePosition> earliest, latest;
    return event->FindChildrenBounds(axis, earliest, latest);
}

std::unique_ptr<ZLRangePosition> ZLSyncManager::ItemEndWithStart(ZLEvent* event, const ZLSyncFieldValues& end,
                                                                 const ZLRangePosition* itemStart,
                                                                 std::unique_ptr<ZLRangePosition> itemEnd) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    const ZLRangeValue* value = axis && event ? event->GetRangeValue(axis->GetId()) : nullptr;
    if (!value || !value->GetPosition() || !value->GetEndPosition() || !itemStart || !itemEnd ||
        !value->GetSpan() || itemStart->GetValue() == value->GetPosition()->GetValue() ||
        itemEnd->GetValue() != value->GetEndPosition()->GetValue() || !ShowsOnlyTheDay(end))
        return itemEnd;
    // The field shows the end's day, not its time: the end stands for a time on that day, and
    // keeps the event's length with the moved start while it stays there.
    std::unique_ptr<ZLRangePosition> kept = axis->AddSpan(itemStart, value->GetSpan());
    if (!kept)
        return itemEnd;
    const std::unique_ptr<ZLRangeValue> after =
        axis->CreateValueFromStartEnd(axis->CopyPosition(itemStart), axis->CopyPosition(kept.get()), -1.0);
    if (after && after->GetEndPosition() && after->GetEndPosition()->GetValue() == kept->GetValue() &&
        SameMoment(axis, RangeValueText(axis, after.get(), true, kDateFieldType, false), end.itemValue, true))
        return kept;
    return itemEnd;
}

bool ZLSyncManager::StartKeptAsGiven(ZLEvent* event, const std::string& text, const ZLRangePosition& given,
                                     std::string* reason) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!axis || !event)
        return true;
    // Where the model places the event, as it does at the latest when the timeline opens: at
    // its predecessors' point, never before a parent they place. A date-only text holds the
    // start it names anywhere in its day: the event is placed again within it.
    std::unique_ptr<ZLRangePosition> wanted;
    ZLEventDependency* dependency = event->FindPlacingPredecessor(axis, wanted);
    if (!dependency)
        wanted = axis->CopyPosition(&given);
    const std::unique_ptr<ZLRangePosition> kept = event->StartWithinParent(axis->CopyPosition(wanted.get()), axis);
    if (kept->GetValue() == given.GetValue() || NamesPeriodHolding(axis, text, *kept, false))
        return true;
    if (!reason)
        return false;
    if (kept->GetValue() != wanted->GetValue()) {
        const ZLEvent* parent = event->GetParent();
        *reason = Quoted(text) + " is before its parent " + Quoted(parent ? parent->GetTitle() : std::string()) +
                  ", which starts at " + DateInReason(axis, kept.get());
    } else {
        const ZLEvent* predecessor = dependency->GetPredecessor();
        *reason = Quoted(text) + ": its dependency on " +
                  Quoted(predecessor ? predecessor->GetTitle() : std::string()) + " places the event at " +
                  DateInReason(axis, kept.get());
    }
    return false;
}

std::string ZLSyncManager::DateFieldsRefusal(ZLEvent* event, const ZLSyncFieldValues& start,
                                             const ZLSyncFieldValues& end, bool hasStart, bool hasEnd,
                                             ZLSyncResolution resolution, const ZLSyncLink* link) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    ZLRangeValue* value = axis && event ? event->GetRangeValue(axis->GetId()) : nullptr;
    if (!project || !value || !value->GetPosition())
        return {};
    const std::pair<const ZLSyncFieldValues*, bool> sides[] = {{&start, hasStart}, {&end, hasEnd}};
    std::string refusal;
    for (const auto& [side, present] : sides) {
        const bool isEnd = side == &end;
        const ZLRangePosition* date = isEnd ? value->GetEndPosition() : value->GetPosition();
        if (!present || !date || project->GetFieldType(side->fieldKey) != kDateFieldType)
            continue;
        // The field's pattern has no era and four digits of year: what it would show must
        // name the event's very date, and the project keep all of it.
        const std::string text =
            RangeValueText(axis, value, isEnd, kDateFieldType, project->FieldShowsTime(side->fieldKey));
        if (NamesPeriodHolding(axis, text, *date, isEnd) && project->GetValueRefusal(side->fieldKey, text).empty())
            continue;
        refusal = "the project's date field cannot hold " +
                  (isEnd ? DateInReason(axis, value->GetPosition(), date) : DateInReason(axis, date));
        break;
    }
    if (refusal.empty() || (resolution != 0 && resolution != 2))
        return refusal;
    // The item's side is taken, or nothing is written: a field that held a synced date (one the
    // link records the item was not left empty of) may show the event's as it could, without
    // its era or cut, and an edit of it means that date; and no date of the field carries the
    // event across an era. A date of the user's own, typed where none was, moves it within one.
    for (const auto& [side, present] : sides) {
        if (!present)
            continue;
        if (link && !link->GetSyncValue(side->fieldKey).empty() && !link->IsItemLeftEmpty(side->fieldKey))
            return refusal;
        const bool isEnd = side == &end;
        const ZLRangePosition* date = isEnd ? value->GetEndPosition() : value->GetPosition();
        const std::unique_ptr<ZLRangePosition> given =
            side->itemValue.empty() ? nullptr
            : isEnd                 ? axis->ParseWholePositionEnd(side->itemValue)
                                    : axis->ParseWholePosition(side->itemValue);
        if (resolution == 2 && given && date &&
            axis->FormatPositionWithPattern(given.get(), "%t") != axis->FormatPositionWithPattern(date, "%t"))
            return refusal;
    }
    return {};
}

ZLSyncFieldStatus ZLSyncManager::CompareDateValues(const ZLSyncFieldValues& start, const ZLSyncFieldValues& end,
                                                   bool hasStart, bool hasEnd, bool endIsDateField,
                                                   ZLSyncLink* link) const
{
    ZLSyncFieldStatus row;
    // One side of the pair; an absent side counts as equal, read and unchanged.
    struct Side {
        bool equal = true, itemUnread = false, eventChanged = false, itemChanged = false;
    };
    ZLRangeProperty* axis = DateAxis(timeline);
    const auto dayOfSyncedTime = [this](const ZLSyncFieldValues& values, bool isEnd) {
        return !isEnd && DayOfSyncedTime(values);
    };
    const auto compare = [this, axis, &dayOfSyncedTime](const ZLSyncFieldValues& values, bool isEnd, auto same) {
        Side side;
        bool eventParsed = false, itemParsed = false, ignored = false, lastParsed = false;
        side.equal = same(values.eventValue, values.itemValue, eventParsed, itemParsed);
        // A day typed over the synced time keeps that time: where the event stands on that day
        // at that time, both sides give the same date.
        side.equal = side.equal || (!isEnd && DayNamesEventsTime(values));
        side.eventChanged = !same(values.eventValue, values.lastValue, ignored, lastParsed);
        // A text the sync wrote before the whole reading refused it ("Thu 5 May 5") still names
        // the date it was written of, as the reading of that build took it.
        if (!lastParsed && eventParsed && axis && !values.lastValue.empty()) {
            const auto earlier = isEnd ? axis->ParsePositionEnd(values.lastValue) : axis->ParsePosition(values.lastValue);
            const auto event =
                isEnd ? axis->ParseWholePositionEnd(values.eventValue) : axis->ParseWholePosition(values.eventValue);
            side.eventChanged = !earlier || !event || earlier->GetValue() != event->GetValue();
        }
        if (values.itemValue.empty()) {
            if (values.itemLeftEmpty) {
                // An item date left empty stays so (the link holds the event's) until the event moves.
                side.equal = !side.eventChanged;
                return side;
            }
            // Emptied since the last sync: the user's change, which the writer settles by
            // leaving the item empty, as an event cannot be without a date.
            side.itemChanged = !values.lastValue.empty();
            side.equal = values.eventValue.empty();
            return side;
        }
        // The item's text as the link records it is unchanged, whatever the reading makes of it.
        if (values.itemValue == values.lastValue && !values.itemLeftEmpty)
            return side;
        // A text that reads as no date is the user's: it stays, as a conflict. A date typed
        // into an item left empty is the user's change, whatever it is.
        side.itemUnread = !itemParsed;
        side.itemChanged = values.itemLeftEmpty || !same(values.itemValue, values.lastValue, ignored, lastParsed);
        // The day of the synced time typed over it asks for no move.
        if (side.itemChanged && !values.itemLeftEmpty && dayOfSyncedTime(values, isEnd))
            side.itemChanged = false;
        return side;
    };
    Side startSide, endSide;
    std::string lengthGiven;
    if (hasStart) {
        startSide = compare(start, false, [this](const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) {
            return SameStartDate(a, b, aParsed, bParsed);
        });
        // A range typed there gives the end too: an end the event does not hold is the item's
        // change, though the start be the event's.
        ZLEvent* event = link && timeline && start.itemValue != start.lastValue ? timeline->GetEvent(link->GetEventId())
                                                                                : nullptr;
        if (event && StartRangeMovesEnd(axis, event->GetRangeValue(axis->GetId()), start, end, hasEnd)) {
            startSide.itemChanged = true;
            startSide.equal = false;
        }
    }
    if (hasEnd) {
        endSide = compare(end, true, [this](const std::string& a, const std::string& b, bool& aParsed, bool& bParsed) {
            return SameEndDate(a, b, aParsed, bParsed);
        });
        // A date field drops a midnight time: the item did not change, and the event's end wins.
        if (endIsDateField &&
            (end.itemValue + " 00:00:00" == end.lastValue || end.lastValue + " 00:00:00" == end.itemValue)) {
            endSide.eventChanged = true;
            endSide.itemChanged = false;
        }
        // A moment's end field shows the day it starts on, though that text read as an end is
        // the day's end: typed there since the last sync, it gives the event a length it lacks.
        ZLEvent* event = endSide.equal && endSide.itemChanged && link && timeline && axis
                             ? timeline->GetEvent(link->GetEventId())
                             : nullptr;
        const ZLRangeValue* value = event ? event->GetRangeValue(axis->GetId()) : nullptr;
        const ZLRangePosition* from = value ? value->GetPosition() : nullptr;
        if (from && (!value->GetEndPosition() || value->GetEndPosition()->GetValue() == from->GetValue())) {
            const std::unique_ptr<ZLRangePosition> typed = axis->ParseWholePositionEnd(end.itemValue);
            if (typed && typed->GetValue() != from->GetValue()) {
                endSide.equal = false;
                lengthGiven = Quoted(end.itemValue) +
                              " ends the event after its start, but in the timeline it is a moment at " +
                              DateInReason(axis, from);
            }
        }
    }
    const bool eventChanged = startSide.eventChanged || endSide.eventChanged;
    const bool itemChanged = startSide.itemChanged || endSide.itemChanged;
    const std::string lastText = JoinPresent(start.lastValue, end.lastValue, hasStart, hasEnd);
    const std::string eventText = JoinPresent(start.eventValue, end.eventValue, hasStart, hasEnd);
    const std::string itemText = JoinPresent(start.itemValue, end.itemValue, hasStart, hasEnd);
    row.eventVal = eventChanged ? Changed(lastText, eventText) : eventText;
    row.itemVal = itemChanged ? Changed(lastText, itemText) : itemText;

    if (startSide.equal && endSide.equal) {
        // Both sides hold the same dates. The link records them only when a sync settles the
        // row (ApplyDateWrites): until then it tells that both changed, so that a move of
        // other linked events that would carry this one along is held for it.
        SetByChanges(row, false, false);
    } else if (startSide.itemUnread || endSide.itemUnread) {
        LeaveUntakenItemValue(row, UnreadDateReason(DateAxis(timeline),
                                                    startSide.itemUnread ? start.itemValue : end.itemValue));
    } else {
        SetByChanges(row, eventChanged, itemChanged);
        if (row.status == 6)
            row.reason = lengthGiven;
    }
    return row;
}

bool ZLSyncManager::DateRowAgrees(ZLSyncLink* link)
{
    ZLEvent* event = timeline && project ? timeline->GetEvent(link->GetEventId()) : nullptr;
    ZLSyncItem* item = event ? project->FindItem(link->GetItemId()) : nullptr;
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    if (!item || !DatePairOf(event, item, link, start, end, hasStart, hasEnd))
        return false;
    const bool endIsDate = hasEnd && project->GetFieldType(end.fieldKey) == kDateFieldType;
    const ZLSyncFieldStatus row = CompareDateValues(start, end, hasStart, hasEnd, endIsDate, link);
    // Dates the event cannot keep as the item gives them (a range it does not hold) stay the user's.
    return row.status == 7 && DateFieldsRefusal(event, start, end, hasStart, hasEnd, row.resolution, link).empty();
}

ZLSyncStatus ZLSyncManager::FoldFieldStatuses(ZLSyncItemStatus& record) const
{
    bool conflict = false, eventSide = false, itemSide = false;
    for (const auto& [key, row] : record.fields) {
        conflict = conflict || row.status == 6;
        eventSide = eventSide || row.status == 3 || row.status == 5;
        itemSide = itemSide || row.status == 4 || row.status == 5;
    }
    if (conflict)
        record.status = 6;
    else if (eventSide && itemSide)
        record.status = 5;
    else if (itemSide)
        record.status = 4;
    else if (eventSide)
        record.status = 3;
    return record.status;
}

void ZLSyncManager::BuildItemOnlyRows(ZLSyncItem* item)
{
    if (!item)
        return;
    ZLSyncItemStatus& record = item->GetStatus();
    record.itemName = item->GetFullTitlePath();
    record.eventName.clear();
    record.eventDisplayId.clear();
    // Rows of fields no longer mapped go: each computation starts afresh.
    record.fields.clear();
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    std::optional<std::string> startValue, endValue;
    for (const auto& [field, key] : activeFieldMap) {
        if (!startKey.empty() && key == startKey) {
            startValue = item->GetPropertyValue(field);
            continue;
        }
        if (!endKey.empty() && key == endKey) {
            endValue = item->GetPropertyValue(field);
            continue;
        }
        ZLSyncFieldStatus row;
        row.displayName = project ? project->GetFieldDisplayName(field) : std::string();
        row.itemVal = item->GetPropertyValue(field);
        record.fields[key] = std::move(row);
    }
    ZLRangeProperty* axis = DateAxis(timeline);
    if (axis && (startValue || endValue)) {
        ZLSyncFieldStatus row;
        row.displayName = DateRowLabel(axis->GetName(), startValue.has_value(), endValue.has_value());
        row.itemVal = JoinPresent(startValue.value_or(""), endValue.value_or(""), startValue.has_value(),
                                  endValue.has_value());
        record.fields[axis->GetId().ToString()] = std::move(row);
    }
}

template <class FieldRow, class DateRow>
ZLSyncStatus ZLSyncManager::ComputeLinkRows(ZLSyncLink* link, const FieldRow& fieldRow, const DateRow& dateRow)
{
    if (!link || !syncData || !syncData->GetSettings() || !project)
        return 7;
    ZLSyncItem* item = project->FindItem(link->GetItemId());
    if (!item)
        return 9;
    ZLSyncItemStatus& record = item->GetStatus();
    record.itemId = link->GetItemId();
    record.status = 7;
    ZLEvent* event = timeline ? timeline->GetEvent(link->GetEventId()) : nullptr;
    if (!event) {
        record.status = 10;
        BuildItemOnlyRows(item);
        return 10;
    }
    record.itemName = item->GetFullTitlePath();
    record.eventDisplayId = event->GetDisplayId();
    record.eventName = event->GetDisplayId() + ". " + event->GetTitle();
    record.fields.clear();

    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    ZLSyncFieldValues start, end;
    bool hasStart = false, hasEnd = false;
    std::vector<ZLSyncFieldValues> roles;
    const bool dayKeepsTime = TimeGoesWithLinks(event);
    for (const auto& [field, key] : activeFieldMap) {
        ZLSyncFieldValues values;
        values.dayKeepsTime = dayKeepsTime;
        values.kind = FieldKindWith(key, startKey, endKey);
        values.fieldKey = field;
        values.timelineKey = key;
        values.lastValue = link->GetSyncValue(field);
        values.itemValue = item->GetPropertyValue(field);
        values.eventValue = GetEventValueText(event, key, project->GetFieldType(field), project->FieldShowsTime(field),
                                              project->GetFieldMaxLength(field));
        // The mark stays until a write (or both sides agreeing) records what the item holds.
        values.itemLeftEmpty = link->IsItemLeftEmpty(field);
        if (!startKey.empty() && key == startKey) {
            start = std::move(values);
            hasStart = true;
        } else if (!endKey.empty() && key == endKey) {
            end = std::move(values);
            hasEnd = true;
        } else {
            ZLSyncFieldStatus row = fieldRow(values);
            if (values.kind == 8 || values.kind == 9) {
                if (std::string doubt = RoleNamesInDoubt(event, values); !doubt.empty()) {
                    LeaveUntakenItemValue(row);
                    row.reason = std::move(doubt);
                }
            }
            row.displayName = project->GetFieldDisplayName(field);
            record.fields[key] = std::move(row);
            if (values.kind == 8 || values.kind == 9)
                roles.push_back(std::move(values));
        }
    }
    // A name the event holds in a role it keeps, or that another role takes in the same write,
    // would move there and be lost to its role on the next sync: the row writes neither way,
    // and says why.
    std::map<std::string, std::string> roleWrites;
    for (const ZLSyncFieldValues& values : roles) {
        if (const auto written = RoleRowWrite(values, record.fields[values.timelineKey].resolution))
            roleWrites[values.timelineKey] = *written;
    }
    for (const auto& [key, reason] : PlanRoleWrites(event, roleWrites).refused)
        LeaveUntakenItemValue(record.fields[key], reason);
    ZLRangeProperty* axis = DateAxis(timeline);
    if (axis && (hasStart || hasEnd)) {
        ZLSyncFieldStatus row = dateRow(event, start, end, hasStart, hasEnd);
        row.displayName = DateRowLabel(axis->GetName(), hasStart, hasEnd);
        record.fields[axis->GetId().ToString()] = std::move(row);
    }
    return FoldFieldStatuses(record);
}

std::string ZLSyncManager::RoleNamesInDoubt(ZLEvent* event, const ZLSyncFieldValues& values) const
{
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    const Guid guid(values.timelineKey);
    const ZLRole* role = metaTemplate && !guid.IsNull() ? metaTemplate->FindRoleById(guid) : nullptr;
    const ZLEntityType* entityType = role ? role->GetType() : nullptr;
    if (!event || !entityType || values.lastValue.empty() || values.itemValue.empty())
        return {};
    const auto holds = [](const std::vector<std::string>& lines, const std::string& name) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return FMLibrary::EqualsIgnoreCase(line, name); });
    };
    const std::vector<std::string> eventNames = ListLines(values.eventValue);
    const std::vector<std::string> itemNames = ListLines(values.itemValue);
    for (const std::string& name : ListLines(values.lastValue)) {
        if (holds(eventNames, name) || !holds(itemNames, name) || RoleEntityNamed(*timeline, name, entityType))
            continue;
        const ZLEntity* other = timeline->FindEntityByName(name);
        const ZLEntityType* otherType = other ? other->GetEntityType() : nullptr;
        if (!otherType)
            continue;
        return "the event holds no " + entityType->GetName() + " " + Quoted(name) + " (only a " +
               otherType->GetName() + " of that name), though the last sync recorded one";
    }
    return {};
}

ZLSyncStatus ZLSyncManager::ComputeLinkStatus(ZLSyncLink* link)
{
    return ComputeLinkRows(
        link,
        [&](const ZLSyncFieldValues& values) {
            return values.kind == 8 || values.kind == 10 ? CompareListValues(values) : CompareSingleValues(values, link);
        },
        [&](ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
            bool hasEnd) {
            const bool endIsDate = hasEnd && project->GetFieldType(end.fieldKey) == kDateFieldType;
            ZLSyncFieldStatus row = CompareDateValues(start, end, hasStart, hasEnd, endIsDate, link);
            // The item's dates are the user's, but the event must keep them (it cannot end before
            // it starts, its dependency places it): such a pair stays in the item and writes
            // nothing, as a conflict. So does one whose date field cannot hold the event's date.
            std::string reason = DateFieldsRefusal(event, start, end, hasStart, hasEnd, row.resolution, link);
            bool fits = true;
            if (reason.empty() && row.resolution == 2 && gatheringDateWrites) {
                // Judged with the other rows' date writes once every status is known.
                DateWrite write;
                fits = ProposeItemDates(event, start, end, hasStart, hasEnd, &reason, write);
                write.link = link;
                write.item = project->FindItem(link->GetItemId());
                if (fits)
                    gatheringDateWrites->writes.push_back(std::move(write));
            } else if (reason.empty() && row.resolution == 2) {
                fits = ItemDatesFitEvent(event, start, end, hasStart, hasEnd, &reason);
            }
            if (!reason.empty() || !fits) {
                LeaveUntakenItemValue(row, reason);
            } else if (row.status == 6 && row.reason.empty() &&
                       !ItemDatesFitEvent(event, start, end, hasStart, hasEnd, &reason)) {
                // Both sides changed, and the item's dates are ones the event would not keep:
                // the line says why, as the item's side cannot settle it.
                row.reason = reason;
            }
            return row;
        });
}

ZLSyncStatus ZLSyncManager::ComputeNewLinkStatus(ZLSyncLink* link, bool preferItem)
{
    // Linked toward the item, an item value that is empty stays so: the link records the
    // event's value as synced, so that the event's later changes reach the item and the
    // item's own reach the event.
    const auto keepEmpty = [&](const ZLSyncFieldValues& values) {
        if (!preferItem || !values.itemValue.empty() || values.eventValue.empty())
            return false;
        link->SetSyncValue(values.fieldKey, values.eventValue);
        link->SetItemLeftEmpty(values.fieldKey, true);
        return true;
    };
    return ComputeLinkRows(
        link,
        [&](const ZLSyncFieldValues& values) {
            ZLSyncFieldStatus row;
            row.itemVal = values.itemValue;
            row.eventVal = values.eventValue;
            const bool itemHas = !values.itemValue.empty();
            const bool eventHas = !values.eventValue.empty();
            if (keepEmpty(values)) {
                SetByChanges(row, false, false);
            } else if (itemHas && !EventFieldTakesItemValue(values.kind, values.itemValue) &&
                       values.itemValue != values.eventValue) {
                // The item's own value that the event cannot hold stays.
                LeaveUntakenItemValue(row);
            } else if (itemHas && eventHas) {
                const bool lists = values.kind == 8 || values.kind == 10;
                row.status = lists || preferItem ? 5 : 6;
                row.resolution = lists ? 1 : preferItem ? 2 : 4;
            } else {
                SetByChanges(row, eventHas, itemHas);
            }
            return row;
        },
        [&](ZLEvent* event, const ZLSyncFieldValues& start, const ZLSyncFieldValues& end, bool hasStart,
            bool hasEnd) {
            ZLSyncFieldStatus row;
            row.itemVal = JoinPresent(start.itemValue, end.itemValue, hasStart, hasEnd);
            row.eventVal = JoinPresent(start.eventValue, end.eventValue, hasStart, hasEnd);
            bool itemHasDate = false, eventHasDate = false;
            std::string reason;
            for (const auto& [values, present] : {std::pair{&start, hasStart}, std::pair{&end, hasEnd}}) {
                if (!present)
                    continue;
                eventHasDate = eventHasDate || !values->eventValue.empty();
                if (keepEmpty(*values) || values->itemValue.empty())
                    continue;
                const bool reads = IsValidDateText(values->itemValue);
                itemHasDate = itemHasDate || reads;
                if (!reads && reason.empty())
                    reason = UnreadDateReason(DateAxis(timeline), values->itemValue);
            }
            // A text that reads as no date, or dates the event would not keep, is the user's:
            // it stays, as a conflict.
            if (!reason.empty() ||
                (itemHasDate && !ItemDatesFitEvent(event, start, end, hasStart, hasEnd, &reason))) {
                LeaveUntakenItemValue(row, reason);
            } else if (itemHasDate && eventHasDate) {
                row.status = preferItem ? 5 : 6;
                row.resolution = preferItem ? 2 : 4;
            } else {
                SetByChanges(row, eventHasDate && !itemHasDate && !preferItem, itemHasDate);
            }
            // So is a pair whose date field cannot hold the event's dates, where the row would
            // write them or let the field's move the event across an era.
            if (const std::string refusal =
                    DateFieldsRefusal(event, start, end, hasStart, hasEnd, row.resolution, link);
                !refusal.empty())
                LeaveUntakenItemValue(row, refusal);
            return row;
        });
}

FMLibrary::FMColor ZLSyncManager::GetColorForName(const std::string& name) const
{
    static const FMLibrary::FMColor kGrey(0.5f, 0.5f, 0.5f, 1.0f);
    ZLTemplate* metaTemplate = timeline ? timeline->GetMetaTemplate() : nullptr;
    ZLNamedColor* named = metaTemplate ? metaTemplate->FindColorByName(name) : nullptr;
    if (!named)
        return kGrey;
    return FMLibrary::FMColor::TryParse(named->GetColor()).value_or(kGrey);
}

// ---- The date writes of one run ----

namespace {

// Whether a start its children place at the date given is dated more coarsely than it was
// given (a chapter given a day, whose first scene is dated to the year). A date field writes
// every time with its seconds, so finer than a day the same moment stands there: an event
// dated to the hour shows in it as given.
bool PlacedMoreCoarsely(const ZLRangePosition& placed, const ZLRangePosition& given, bool inDateField)
{
    const int precision = given.GetPrecision();
    return placed.GetPrecision() < (inDateField ? std::min(precision, static_cast<int>(ZLDatePrecisionDay)) : precision);
}

// How many predecessors deep the event is placed: the longest chain of dependencies leading
// to it (a loop, which the model refuses, is not followed round).
int ChainDepth(const ZLEvent* event, const Guid& axisId, std::unordered_map<const ZLEvent*, int>& depths)
{
    std::vector<std::pair<const ZLEvent*, bool>> pending{{event, false}};
    std::unordered_set<const ZLEvent*> open;
    while (!pending.empty()) {
        const auto [current, expanded] = pending.back();
        if (depths.count(current)) {
            pending.pop_back();
            continue;
        }
        const ZLEvent::DependencyList predecessors = current->GetPredecessorDependencies(axisId);
        if (!expanded) {
            pending.back().second = true;
            open.insert(current);
            for (const ZLEventDependency* dependency : predecessors) {
                const ZLEvent* predecessor = dependency->GetPredecessor();
                if (predecessor && !depths.count(predecessor) && !open.count(predecessor))
                    pending.emplace_back(predecessor, false);
            }
            continue;
        }
        int depth = 0;
        for (const ZLEventDependency* dependency : predecessors) {
            const auto found = depths.find(dependency->GetPredecessor());
            if (found != depths.end())
                depth = std::max(depth, found->second + 1);
        }
        depths[current] = depth;
        open.erase(current);
        pending.pop_back();
    }
    return depths[event];
}

int AncestorCount(const ZLEvent* event)
{
    int count = 0;
    for (const ZLEvent* parent = event->GetParent(); parent; parent = parent->GetParent())
        ++count;
    return count;
}

// Titles as a reason lists them: each once, in order, the first few where there are many.
std::string NamesInReason(std::vector<std::string> titles)
{
    std::sort(titles.begin(), titles.end());
    titles.erase(std::unique(titles.begin(), titles.end()), titles.end());
    constexpr std::size_t kMost = 5;
    if (titles.size() <= kMost)
        return JoinedNames(titles);
    std::string text;
    for (std::size_t index = 0; index + 1 < kMost; ++index)
        text += Quoted(titles[index]) + ", ";
    return text + "and " + std::to_string(titles.size() - (kMost - 1)) + " more";
}

}  // namespace

void ZLSyncManager::JudgeDateWrites(DateWritePlan& plan) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    std::vector<DateWrite>& writes = plan.writes;
    if (!axis || !project || !syncData || writes.empty())
        return;
    const Guid axisId = axis->GetId();
    const auto inDateField = [this](const ZLSyncFieldValues& side) {
        return project->GetFieldType(side.fieldKey) == kDateFieldType;
    };

    // The order of the writes: a parent carries its children along, so it goes before them, and
    // a predecessor before the successors it places, which then stand where it puts them.
    if (writes.size() > 1) {
        std::unordered_map<const ZLEvent*, int> chains;
        std::vector<std::tuple<int, int, std::size_t>> order;
        for (std::size_t index = 0; index < writes.size(); ++index) {
            const ZLEvent* event = writes[index].event;
            order.emplace_back(event ? AncestorCount(event) : 0, event ? ChainDepth(event, axisId, chains) : 0, index);
        }
        std::sort(order.begin(), order.end());
        std::vector<DateWrite> ordered;
        ordered.reserve(writes.size());
        for (const auto& [depth, chain, index] : order)
            ordered.push_back(std::move(writes[index]));
        writes = std::move(ordered);
    }

    // A write of no date (a date the user emptied) leaves its item empty: its event may move.
    std::unordered_set<const ZLEvent*> free;
    std::vector<std::size_t> pending;
    for (std::size_t index = 0; index < writes.size(); ++index) {
        DateWrite& write = writes[index];
        write.made = false;
        write.refusal.clear();
        if (!write.event)
            continue;
        if (write.GivesDates() && write.alone)
            pending.push_back(index);
        else
            free.insert(write.event);
    }

    // The project's fields of the pair, and the links of the events, looked up once.
    struct Side {
        std::string field, key;
        bool isEnd;
    };
    std::vector<Side> sides;
    const std::string startKey = StartKey();
    const std::string endKey = EndKey();
    for (const auto& [field, key] : activeFieldMap) {
        if (key == startKey || key == endKey)
            sides.push_back(Side{field, key, key == endKey});
    }
    std::optional<std::map<Guid, ZLSyncLink*>> linksByEvent;
    const auto linkOf = [&](const ZLEvent* event) -> ZLSyncLink* {
        if (!linksByEvent) {
            linksByEvent.emplace();
            for (ZLSyncLink* link : syncData->GetLinks())
                linksByEvent->emplace(link->GetEventId(), link);
        }
        const auto found = linksByEvent->find(event->GetId());
        return found == linksByEvent->end() ? nullptr : found->second;
    };
    // Events whose items already give where the taken writes leave them, with where they end.
    std::unordered_map<const ZLEvent*, std::int64_t> inStep;

    // Judges one set of writes in one settled placement; true when it is taken. Refused, each
    // write says which items hold it; a refusal that stands (final) holds the timeline's moves
    // it would undo.
    const auto judgeSet = [&](const std::vector<std::size_t>& members, bool final) {
        std::unique_ptr<ZLEventPlacementPreview> together;
        const ZLEventPlacementPreview* preview = writes[members.front()].alone.get();
        if (members.size() > 1) {
            std::vector<ZLEventPlacementPreview::Change> changes;
            for (std::size_t index : members) {
                const DateWrite& write = writes[index];
                changes.push_back({write.event, write.startDate ? axis->CopyPosition(write.startDate.get()) : nullptr,
                                   write.endDate ? axis->CopyPosition(write.endDate.get()) : nullptr});
            }
            together = std::make_unique<ZLEventPlacementPreview>(std::move(changes), axis, true);
            preview = together.get();
        }
        std::unordered_set<const ZLEvent*> written;
        for (std::size_t index : members)
            written.insert(writes[index].event);
        // The set's writes whose dates alone move the event.
        const auto movers = [&](const ZLEvent* event, std::size_t except) {
            std::vector<std::size_t> found;
            for (std::size_t index : members) {
                if (index != except && writes[index].alone->FindMove(event))
                    found.push_back(index);
            }
            return found;
        };

        // Each written event where its item has it.
        std::vector<std::size_t> misplaced;
        for (std::size_t index : members) {
            const DateWrite& write = writes[index];
            const ZLRangePosition* placedStart = preview->GetStart(write.event);
            const ZLRangePosition* placedEnd = preview->GetEnd(write.event);
            // A start placed more coarsely than it was given (a chapter given a day, whose first
            // scene is dated to the year) does not stand where its item has it either.
            const bool standsThere =
                (!write.startDate || (placedStart && placedStart->GetValue() == write.startDate->GetValue() &&
                                      !PlacedMoreCoarsely(*placedStart, *write.startDate, inDateField(write.start)))) &&
                (!write.endDate || (placedEnd && placedEnd->GetValue() == write.endDate->GetValue()));
            if (!standsThere || (members.size() == 1 && !write.aloneReason.empty()))
                misplaced.push_back(index);
        }
        // Every other linked event moved, by its date row: unchanged on both sides since the last
        // sync, its item is brought level; its item already giving the new date, it is in step.
        // Else the user gave its item another date, or moved it in the timeline since, and no
        // write may take that from it: such an event holds the set, and a row of its that would
        // write the timeline's move waits with it, so that the next sync finds all as it was.
        std::vector<const ZLEvent*> holding, matching;
        std::unordered_set<const ZLEvent*> movedInTimeline;
        // Events the set would date more finely than they are, with where and what they are.
        std::map<const ZLEvent*, std::string> redated;
        std::vector<HeldMove> held;
        std::vector<LevelMove> level;
        for (const ZLEventPlacementPreview::Move& move : preview->GetMoves()) {
            if (written.count(move.event) || !move.start)
                continue;
            // An event whose item's date the user emptied may move: the empty side stays so,
            // the other is brought level.
            const bool emptied = free.count(move.event) > 0;
            ZLSyncLink* link = linkOf(move.event);
            ZLSyncItem* item = link ? project->FindItem(link->GetItemId()) : nullptr;
            ZLRangeValue* value = move.event->GetRangeValue(axisId);
            if (!item || !value)
                continue;
            const std::unique_ptr<ZLRangeValue> after = axis->CreateValueFromStartEnd(
                axis->CopyPosition(move.start.get()), axis->CopyPosition(move.end ? move.end.get() : move.start.get()),
                -1.0);
            bool takes = false, refuses = false, matches = false, moved = false, agreed = true, retyped = false;
            for (const Side& side : sides) {
                const std::string now = DateFieldText(value, side.isEnd, side.field);
                const std::string then = DateFieldText(after.get(), side.isEnd, side.field);
                ZLSyncFieldValues values;
                values.dayKeepsTime = TimeGoesWithLinks(move.event);
                values.fieldKey = side.field;
                values.timelineKey = side.key;
                values.lastValue = link->GetSyncValue(side.field);
                values.itemValue = item->GetPropertyValue(side.field);
                values.itemLeftEmpty = link->IsItemLeftEmpty(side.field);
                if (emptied && values.itemValue.empty())
                    continue;
                bool unused = false;
                const auto same = [&](const std::string& a, const std::string& b) {
                    return a == b || (side.isEnd ? SameEndDate(a, b, unused, unused) : SameStartDate(a, b, unused, unused));
                };
                if (!same(now, values.lastValue)) {
                    moved = refuses = true;
                    agreed = agreed && !values.itemValue.empty() && same(now, values.itemValue);
                    continue;
                }
                if (then == now)
                    continue;
                if (ItemDateUnchanged(values, side.isEnd))
                    takes = true;
                else if (!values.itemValue.empty() && same(then, values.itemValue))
                    matches = true;
                else {
                    refuses = true;
                    // An item emptied and given its event's date again since puts the event
                    // there as both sides giving it would.
                    retyped = retyped || (values.itemLeftEmpty && !values.itemValue.empty() &&
                                          same(now, values.itemValue));
                }
            }
            // An event moved along keeps its precision: one dated to the month that the set would
            // place on a day its month cannot name is no move anyone made, and holds the set.
            const ZLRangePosition* own = value->GetPosition();
            if (!refuses && own && move.start->GetPrecision() > own->GetPrecision() &&
                (own->GetPrecision() == ZLDatePrecisionMonth || own->GetPrecision() == ZLDatePrecisionYear)) {
                holding.push_back(move.event);
                redated[move.event] = DateInReason(axis, move.start.get()) + ", though it is dated to the " +
                                      ZLDatePrecisionToWord(own->GetPrecision());
                continue;
            }
            if (refuses) {
                holding.push_back(move.event);
                if (moved)
                    movedInTimeline.insert(move.event);
                if (moved || retyped)
                    held.push_back(HeldMove{link, item, move.event, movers(move.event, writes.size()), {},
                                            moved && agreed, retyped && !moved});
            } else if (takes) {
                level.push_back(LevelMove{link, item, move.event, movers(move.event, writes.size())});
            }
            if (matches && !refuses)
                matching.push_back(move.event);
        }
        if (misplaced.empty() && holding.empty()) {
            for (std::size_t index : members) {
                writes[index].made = true;
                writes[index].refusal.clear();
            }
            for (LevelMove& move : level) {
                if (move.movedBy.empty())
                    move.movedBy = members;
                plan.level.push_back(std::move(move));
            }
            for (const ZLEvent* event : matching) {
                const ZLRangePosition* end = preview->GetEnd(event);
                const ZLRangePosition* start = preview->GetStart(event);
                inStep.emplace(event, end ? end->GetValue() : start->GetValue());
            }
            return true;
        }

        // Nothing of the set is written.
        for (std::size_t index : misplaced)
            holding.push_back(writes[index].event);
        const auto titles = [&](const std::vector<std::size_t>& indices) {
            std::vector<std::string> names;
            for (std::size_t index : indices)
                names.push_back(writes[index].event->GetTitle());
            return NamesInReason(names);
        };
        for (HeldMove& move : held) {
            if (!final)
                break;
            // Writes of sides the user chose are not proposed again: the timeline's move they
            // would undo has nothing to wait for, and reaches its item as any one-sided change.
            const std::vector<std::size_t>& by = move.movedBy.empty() ? members : move.movedBy;
            if (std::all_of(by.begin(), by.end(), [&](std::size_t index) { return writes[index].chosen; }))
                continue;
            move.reason = std::string(move.retyped  ? "given its date again in the project since the last sync"
                                      : move.agreed ? "given this date on both sides since the last sync"
                                                    : "moved in the timeline since the last sync") +
                          ", and the project's " +
                          std::string(move.movedBy.size() == 1 ? "date of " : "dates of ") +
                          titles(move.movedBy.empty() ? members : move.movedBy) + " would move it again";
            plan.held.push_back(std::move(move));
        }
        for (std::size_t index : members) {
            DateWrite& write = writes[index];
            const std::string given = Quoted(write.startDate ? write.start.itemValue : write.end.itemValue);
            if (std::find(misplaced.begin(), misplaced.end(), index) != misplaced.end()) {
                const std::vector<std::size_t> by =
                    members.size() > 1 ? movers(write.event, index) : std::vector<std::size_t>();
                const ZLRangePosition* placedStart = preview->GetStart(write.event);
                const ZLRangePosition* placedEnd = preview->GetEnd(write.event);
                const std::string placedAt = placedStart ? DateInReason(axis, placedStart) : std::string("no date");
                if (by.empty()) {
                    const bool coarser = placedStart && write.startDate &&
                                         placedStart->GetValue() == write.startDate->GetValue() &&
                                         PlacedMoreCoarsely(*placedStart, *write.startDate, inDateField(write.start));
                    write.refusal =
                        !write.aloneReason.empty() ? write.aloneReason
                        : coarser ? given + ": its children and dependencies would date the event to the " +
                                        ZLDatePrecisionToWord(placedStart->GetPrecision()) + ", " +
                                        axis->FormatWholePosition(placedStart)
                                  : given + ": its children and dependencies would place the event at " + placedAt;
                    continue;
                }
                const bool startOff =
                    write.startDate && (!placedStart || placedStart->GetValue() != write.startDate->GetValue());
                write.refusal = given + ": with " + titles(by) +
                                (by.size() == 1 ? " where its item puts it" : " where their items put them") +
                                ", the event would " +
                                (startOff || !placedEnd ? "start at " + placedAt
                                                        : "end on " + DateInReason(axis, placedStart, placedEnd));
                continue;
            }
            const auto redates = std::find_if(holding.begin(), holding.end(), [&](const ZLEvent* event) {
                return event != write.event && redated.count(event);
            });
            if (redates != holding.end()) {
                write.refusal = given + " would date " + Quoted((*redates)->GetTitle()) + " to " + redated.at(*redates);
                continue;
            }
            std::vector<std::string> reached, others;
            bool anyMoved = false, allMoved = true;
            for (const ZLEvent* event : holding) {
                if (event == write.event)
                    continue;
                (write.alone->FindMove(event) ? reached : others).push_back(event->GetTitle());
                const bool moved = movedInTimeline.count(event) > 0;
                anyMoved = anyMoved || moved;
                allMoved = allMoved && moved;
            }
            const bool one = (reached.empty() ? others.size() : reached.size()) == 1;
            const std::string whose = !anyMoved ? (one ? " too, whose item the user gave another date"
                                                       : " too, whose items the user gave other dates")
                                      : allMoved ? (one ? " too, which was moved in the timeline since the last sync"
                                                        : " too, which were moved in the timeline since the last sync")
                                                 : " too, whose dates changed since the last sync";
            if (!reached.empty()) {
                write.refusal = given + " would move " + NamesInReason(reached) + whose;
                continue;
            }
            std::vector<std::size_t> with;
            for (std::size_t other : members) {
                if (other != index)
                    with.push_back(other);
            }
            write.refusal = given + ", moved with " + titles(with) + ", would move " + NamesInReason(others) + whose;
        }
        return false;
    };

    // Sets of writes: two belong together when what one moves, or the events those place (their
    // successors and parents), the other moves or places too. A set refused with writes among
    // it that would not stand where their items have them even alone is judged again without
    // those: the rest may still be taken, once.
    std::vector<std::size_t> dropped;
    for (int round = 0; round < 2 && !pending.empty(); ++round) {
        std::unordered_map<std::size_t, std::size_t> root;
        for (std::size_t index : pending)
            root[index] = index;
        const auto find = [&root](std::size_t index) {
            while (root[index] != index)
                index = root[index] = root[root[index]];
            return index;
        };
        std::unordered_map<const ZLEvent*, std::size_t> reachedBy;
        const auto reach = [&](std::size_t index, const ZLEvent* event) {
            if (!event)
                return;
            const auto [found, added] = reachedBy.emplace(event, index);
            if (!added)
                root[find(index)] = find(found->second);
        };
        const auto reachAround = [&](std::size_t index, const ZLEvent* event) {
            reach(index, event);
            reach(index, event->GetParent());
            for (const ZLEventDependency* dependency : event->GetSuccessorDependencies(axisId))
                reach(index, dependency->GetSuccessor());
        };
        for (std::size_t index : pending) {
            reachAround(index, writes[index].event);
            for (const ZLEventPlacementPreview::Move& move : writes[index].alone->GetMoves())
                reachAround(index, move.event);
        }
        std::map<std::size_t, std::vector<std::size_t>> sets;
        for (std::size_t index : pending)
            sets[find(index)].push_back(index);
        std::vector<std::size_t> again;
        for (const auto& entry : sets) {
            const std::vector<std::size_t>& members = entry.second;
            const bool alone = std::any_of(members.begin(), members.end(),
                                           [&](std::size_t index) { return !writes[index].aloneReason.empty(); });
            if (judgeSet(members, round > 0 || !alone) || round > 0)
                continue;
            std::vector<std::size_t> rest;
            for (std::size_t index : members)
                (writes[index].aloneReason.empty() ? rest : dropped).push_back(index);
            if (rest.size() < members.size())
                again.insert(again.end(), rest.begin(), rest.end());
        }
        std::sort(again.begin(), again.end());
        pending = std::move(again);
    }
    // A write left out keeps its own reason, unless the taken ones leave its event where its
    // item has it: an end it gives too (a range typed into the start) included.
    for (std::size_t index : dropped) {
        DateWrite& write = writes[index];
        write.made = false;
        const auto level = inStep.find(write.event);
        const bool there = level != inStep.end() && (!write.endDate || level->second == write.endDate->GetValue());
        write.refusal = there ? std::string() : write.aloneReason;
    }
    // Named by title, whatever order the placement reached them in.
    std::stable_sort(plan.level.begin(), plan.level.end(), [](const LevelMove& a, const LevelMove& b) {
        return a.event->GetTitle() < b.event->GetTitle();
    });
}

void ZLSyncManager::JudgeGatheredDateWrites(DateWritePlan& plan)
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!axis)
        return;
    // An item in conflict over another field syncs none of its fields: its dates are no write
    // of this run, and its event only another write's to move.
    std::erase_if(plan.writes, [](const DateWrite& write) { return !write.item || write.item->GetStatus().status == 6; });
    JudgeDateWrites(plan);
    const std::string rowKey = axis->GetId().ToString();
    for (const DateWrite& write : plan.writes) {
        if (write.refusal.empty())
            continue;
        ZLSyncItemStatus& record = write.item->GetStatus();
        const auto row = record.fields.find(rowKey);
        if (row == record.fields.end())
            continue;
        LeaveUntakenItemValue(row->second, write.refusal);
        FoldFieldStatuses(record);
    }
    // An event the timeline moved since, which a refused set would move again, waits with it.
    for (const HeldMove& move : plan.held) {
        ZLSyncItemStatus& record = move.item->GetStatus();
        const auto row = record.fields.find(rowKey);
        if (row == record.fields.end() || row->second.status == 6)
            continue;
        LeaveUntakenItemValue(row->second, move.reason);
        FoldFieldStatuses(record);
    }
}

bool ZLSyncManager::DayOfSyncedTime(const ZLSyncFieldValues& side) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!DayTypedOverTime(side))
        return false;
    const std::unique_ptr<ZLRangePosition> synced = axis->ParseWholePosition(side.lastValue);
    return synced && NamesPeriodHolding(axis, side.itemValue, *synced, false);
}

bool ZLSyncManager::DayNamesEventsTime(const ZLSyncFieldValues& side) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!DayTypedOverTime(side))
        return false;
    const std::unique_ptr<ZLRangePosition> day = axis->ParseWholePosition(side.itemValue);
    const std::unique_ptr<ZLRangePosition> synced = axis->ParseWholePosition(side.lastValue);
    const std::unique_ptr<ZLRangePosition> event = axis->ParseWholePosition(side.eventValue);
    const std::unique_ptr<ZLRangeSpan> unit = axis->CreateUnitSpan(ZLDatePrecisionDay);
    const std::unique_ptr<ZLRangePosition> syncedDay = unit ? axis->SnapPosition(synced.get(), unit.get()) : nullptr;
    return event && syncedDay && event->GetPrecision() == synced->GetPrecision() &&
           event->GetValue() ==
               ZLCalendarMath::SatAdd(synced->GetValue(), ZLCalendarMath::SatSub(day->GetValue(), syncedDay->GetValue()));
}

bool ZLSyncManager::EndPrecisionFollowedStart(ZLEvent* event, const ZLSyncFieldValues& end) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    const ZLRangeValue* value = axis && event ? event->GetRangeValue(axis->GetId()) : nullptr;
    const ZLRangePosition* held = value ? value->GetEndPosition() : nullptr;
    if (!held || end.itemValue.empty() || !ItemDateUnchanged(end, true))
        return false;
    // The end is dated as finely as its start: a start given another precision dates the end
    // anew, finer or coarser, though it ends where it did.
    const std::unique_ptr<ZLRangePosition> shown = axis->ParseWholePositionEnd(end.itemValue);
    return shown && shown->GetValue() == held->GetValue() && shown->GetPrecision() != held->GetPrecision() &&
           !ShowsOnlyTheDay(end);
}

bool ZLSyncManager::ItemDateUnchanged(const ZLSyncFieldValues& side, bool isEnd) const
{
    if (side.itemValue.empty())
        return side.itemLeftEmpty || side.lastValue.empty();
    if (side.itemLeftEmpty)
        return false;
    if (side.itemValue == side.lastValue || (!isEnd && DayOfSyncedTime(side)))
        return true;
    // A range typed into a start gives an end too: that it starts where the last date did
    // leaves it the user's change all the same.
    std::string first, second;
    if (!isEnd && ZLCalendar::SplitRangeText(side.itemValue, first, second))
        return false;
    bool itemParsed = false, lastParsed = false;
    if (isEnd ? SameEndDate(side.itemValue, side.lastValue, itemParsed, lastParsed)
              : SameStartDate(side.itemValue, side.lastValue, itemParsed, lastParsed))
        return true;
    // A date field drops a midnight time.
    return isEnd && project && project->GetFieldType(side.fieldKey) == kDateFieldType &&
           (side.itemValue + " 00:00:00" == side.lastValue || side.lastValue + " 00:00:00" == side.itemValue);
}

std::string ZLSyncManager::DateFieldText(ZLRangeValue* value, bool isEnd, const std::string& fieldKey) const
{
    ZLRangeProperty* axis = DateAxis(timeline);
    if (!axis || !value || !project)
        return {};
    return FMLibrary::TrimString(RangeValueText(axis, value, isEnd, project->GetFieldType(fieldKey),
                                                project->FieldShowsTime(fieldKey)),
                                 "\r\n\t ");
}
