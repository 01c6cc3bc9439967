// Reading and writing a calendar: the JSON object, the XML element "Calendar" and the
// calendar of a version-1 timeline file.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendarParseSupport.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/ZLJsonMembers.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Library/ErrorReport.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <climits>

namespace {

// FromJson reports failures under the first code and both XML readers under the second, so the
// caller can tell from the report which format was refused.
constexpr int kJsonCode = 3;
constexpr int kXmlCode = 4;

// The match is exact and minds upper and lower case, unlike the date format words. An unknown or
// empty word gives Absolute, so a strange display type never makes a file unreadable.
ZLCalendarType DisplayTypeFromWord(const std::string& word)
{
    if (word == "Floating Day") {
        return ZLCalendarType::FloatingDay;
    }
    if (word == "Floating Week") {
        return ZLCalendarType::FloatingWeek;
    }
    if (word == "Zero Hour") {
        return ZLCalendarType::ZeroHour;
    }
    return ZLCalendarType::Absolute;
}

// The words must stay the ones DisplayTypeFromWord compares with, or a saved type would come back
// as Absolute. The switch works on the plain number because a version-1 calendar takes its type
// from a number in the file. A number outside 0 to 3 is written as an empty word, which reads back
// as Absolute.
const char* DisplayTypeWord(ZLCalendarType type)
{
    switch (static_cast<int>(type)) {
    case 0:
        return "Absolute";
    case 1:
        return "Floating Week";
    case 2:
        return "Floating Day";
    case 3:
        return "Zero Hour";
    default:
        return "";
    }
}

// Case is ignored here, so "SHORT" and "short" both give Short. Whatever matches neither word
// gives Medium, which is why "medium" itself needs no test.
ZLDateFormat DateFormatFromWord(const std::string& word)
{
    if (FMLibrary::EqualsIgnoreCase(word, "short")) {
        return ZLDateFormat::Short;
    }
    if (FMLibrary::EqualsIgnoreCase(word, "long")) {
        return ZLDateFormat::Long;
    }
    return ZLDateFormat::Medium;
}

const char* DateFormatWord(ZLDateFormat format)
{
    switch (static_cast<int>(format)) {
    case 0:
        return "short";
    case 1:
        return "medium";
    case 2:
        return "long";
    default:
        return "";
    }
}

// Just the exact text "12" selects the twelve-hour clock. "24", an empty word or "12h" all fall to
// the 24-hour clock.
ZLTimeFormat TimeFormatFromWord(const std::string& word)
{
    return word == "12" ? ZLTimeFormat::TwelveHour : ZLTimeFormat::TwentyFourHour;
}

const char* TimeFormatWord(ZLTimeFormat format)
{
    switch (static_cast<int>(format)) {
    case 0:
        return "24";
    case 1:
        return "12";
    default:
        return "";
    }
}

// Lengths the split and compose of dates cannot take back: a month of no days, a negative
// leap-year length, an era of no years. Empty when every month and era is usable.
std::string LengthProblem(const ZLCalendar& calendar)
{
    for (const ZLMonth* month : calendar.GetMonths()) {
        // The first fault found ends the search, so the message names one month even if several
        // are wrong. Months are looked at before eras.
        if (month->GetDurationInNormalYear() <= 0) {
            return "Calendar month " + month->GetName() + " must last at least one day";
        }
        // Zero passes here, unlike in the normal year: a month of 30 days that has 0 in a leap
        // year is accepted, while one of 0 days that has 1 in a leap year was already refused
        // above.
        if (month->GetDurationInLeapYear() < 0) {
            return "Calendar month " + month->GetName() + " cannot last a negative number of days in a leap year";
        }
    }
    for (const ZLEra* era : calendar.GetEras()) {
        if (era->GetDuration() <= 0) {
            return "Calendar era " + era->GetName() + " must last at least one year";
        }
    }
    return std::string();
}

// A calendar that its own arithmetic cannot divide by, or whose months or eras have
// lengths it cannot count with, is refused by every reader.
std::unique_ptr<ZLCalendar> Checked(std::unique_ptr<ZLCalendar> calendar, int code, ErrorReport& error)
{
    // The problem is looked for in the filled calendar, so Init must have run before. On a refusal
    // the calendar is destroyed here, since this function owns it, and the caller gets null with
    // the reason in the report.
    const std::string problem = calendar->ReadProblem();
    if (!problem.empty()) {
        error.Fail(code, problem);
        return nullptr;
    }
    return calendar;
}

// Turns each array element into a record, in file order, and stops at the first one the reader
// returns null for. It reports nothing itself: the reader passed in fills the error report. After
// false the list may hold the records read so far, so callers drop it. An empty array succeeds
// with an empty list.
template <class Record, class Reader>
bool ReadJsonChildren(const Json::Value& array, Reader reader, std::vector<std::unique_ptr<Record>>& children)
{
    for (const Json::Value& element : array) {
        std::unique_ptr<Record> child = reader(element);
        if (!child) {
            return false;
        }
        children.push_back(std::move(child));
    }
    return true;
}

// The XML counterpart of ReadJsonChildren, with the same contract: file order is kept, the first
// null record ends the reading with false, and a list without such children succeeds. It asks the
// list just for children called childName.
template <class Record, class Reader>
bool ReadXmlChildren(const FMLibrary::FMXmlElement& list, const std::string& childName, Reader reader,
                     std::vector<std::unique_ptr<Record>>& children)
{
    for (const FMLibrary::FMXmlElement* element : list.GetChildren(childName)) {
        std::unique_ptr<Record> child = reader(*element);
        if (!child) {
            return false;
        }
        children.push_back(std::move(child));
    }
    return true;
}

// Builds the wrapping element for one kind of record, keeping the order of the list. An empty list
// still yields its element, which matters because FromXml refuses a calendar without its Eras,
// Months or Weekdays element.
template <class Record>
std::unique_ptr<FMLibrary::FMXmlElement> ChildList(const std::string& listName, const std::string& childName,
                                                   const std::vector<Record*>& children)
{
    auto list = FMLibrary::FMXmlElement::Create(listName);
    for (Record* child : children) {
        std::unique_ptr<FMLibrary::FMXmlElement> element = child->ToXml();
        // The name is set here, whatever ToXml gave the record, because ReadXmlChildren finds the
        // records by exactly this name.
        element->SetName(childName);
        list->AddChild(std::move(element));
    }
    return list;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"dateFormat", "dateFormatIncludeDayName", "displayType", "eras",
                                             "hoursInDay", "months", "name", "notes", "timeFormat",
                                             "weekdayIndexAtZero", "weekdays", "zeroDateTimestamp"};
// A key added out of order stops the build here. A key that ToJson writes must also be listed
// above, or FromJson would treat it as an unknown member to keep.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Reads all values into locals, hands them to Init in one call and lets Checked judge the result.
// The weekday index and the arrays of eras, months and weekdays are required; the other members
// have defaults. Null means refused, with the reason in the error report.
std::unique_ptr<ZLCalendar> ZLCalendar::FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                  ErrorReport& error)
{
    auto calendar = std::make_unique<ZLCalendar>();
    // Just a JSON object has named members that could be kept for the next save.
    if (json.isObject()) {
        calendar->KeepUnknownMembers(json, kWrittenKeys);
    }

    std::string name = "Unnamed Calendar";
    // The result is ignored on purpose of the format: a calendar without a name or notes is still
    // accepted.
    ZLJsonMembers::ReadString(json, "name", name);
    std::string notes;
    ZLJsonMembers::ReadString(json, "notes", notes);

    int weekdayIndexAtZero = 0;
    if (!ZLJsonMembers::ReadInt(json, "weekdayIndexAtZero", weekdayIndexAtZero)) {
        error.Fail(kJsonCode, "Calendar does not have weekdayIndexAtZero set");
        return nullptr;
    }
    int hoursInDay = 24;
    // A missing day length is survivable, so it leaves a note in the details and reading goes on.
    // A caller can therefore get a valid calendar together with a non-empty list of details.
    // Setting 24 again makes the value independent of what the failed read left behind.
    if (!ZLJsonMembers::ReadInt(json, "hoursInDay", hoursInDay)) {
        hoursInDay = 24;
        error.details.push_back("Calendar did not have hoursInDay set. Assuming 24.");
    }

    const Json::Value* eraArray = ZLJsonMembers::Find(json, "eras");
    // A member of another kind, such as an object or a number, is refused like a missing one. An
    // empty array passes this test and goes on to Init.
    if (eraArray == nullptr || !eraArray->isArray()) {
        error.Fail(kJsonCode, "Calendar does not have eras");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLEra>> eras;
    if (!ReadJsonChildren<ZLEra>(
            *eraArray, [&](const Json::Value& v) { return ZLEra::FromJson(v, timeline, fileVersion, error); }, eras)) {
        // Just the code is replaced, so the text the era's reader put into the report stays as the
        // explanation. Months and weekdays do the same.
        error.code = kJsonCode;
        return nullptr;
    }

    const Json::Value* monthArray = ZLJsonMembers::Find(json, "months");
    if (monthArray == nullptr || !monthArray->isArray()) {
        error.Fail(kJsonCode, "Calendar does not have months");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLMonth>> months;
    if (!ReadJsonChildren<ZLMonth>(
            *monthArray, [&](const Json::Value& v) { return ZLMonth::FromJson(v, timeline, fileVersion, error); },
            months)) {
        error.code = kJsonCode;
        return nullptr;
    }

    const Json::Value* weekdayArray = ZLJsonMembers::Find(json, "weekdays");
    if (weekdayArray == nullptr || !weekdayArray->isArray()) {
        error.Fail(kJsonCode, "Calendar does not have weekdays");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    if (!ReadJsonChildren<ZLWeekday>(
            *weekdayArray, [&](const Json::Value& v) { return ZLWeekday::FromJson(v, timeline, fileVersion, error); },
            weekdays)) {
        error.code = kJsonCode;
        return nullptr;
    }

    // One buffer serves the three word members below. It is looked at only after a successful
    // read, so a word left from an earlier member cannot be taken for a later one.
    std::string word;
    ZLCalendarType type = ZLCalendarType::Absolute;
    if (ZLJsonMembers::ReadString(json, "displayType", word)) {
        type = DisplayTypeFromWord(word);
    }
    std::int64_t zeroDateTS = kDefaultZeroDateTS;
    ZLJsonMembers::ReadInt64(json, "zeroDateTimestamp", zeroDateTS);
    ZLDateFormat dateFormat = ZLDateFormat::Medium;
    if (ZLJsonMembers::ReadString(json, "dateFormat", word)) {
        dateFormat = DateFormatFromWord(word);
    }
    ZLTimeFormat timeFormat = ZLTimeFormat::TwentyFourHour;
    if (ZLJsonMembers::ReadString(json, "timeFormat", word)) {
        timeFormat = TimeFormatFromWord(word);
    }
    bool includeDayName = true;
    ZLJsonMembers::ReadBool(json, "dateFormatIncludeDayName", includeDayName);

    // Ownership of the three lists passes to the calendar here, and the local vectors must not be
    // used afterwards.
    calendar->Init(type, zeroDateTS, weekdayIndexAtZero, hoursInDay, dateFormat, timeFormat, includeDayName, name,
                   notes, std::move(eras), std::move(months), std::move(weekdays));
    return Checked(std::move(calendar), kJsonCode, error);
}

// Stricter than FromJson: name, notes and hours in the day must be present too, along with the
// weekday index and the three lists. The remaining elements are optional and fall back to the same
// defaults as in JSON.
std::unique_ptr<ZLCalendar> ZLCalendar::FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                 int fileVersion, ErrorReport& error)
{
    auto calendar = std::make_unique<ZLCalendar>();

    const FMLibrary::FMXmlElement* nameElement = element.GetChild("Name");
    if (nameElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing Name element");
        return nullptr;
    }
    const FMLibrary::FMXmlElement* notesElement = element.GetChild("Notes");
    // What counts is that the element is there, not that it has text; ToXml writes it for a
    // calendar without notes as well.
    if (notesElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing Notes element");
        return nullptr;
    }
    const FMLibrary::FMXmlElement* weekdayIndexElement = element.GetChild("WeekdayIndexAtZero");
    if (weekdayIndexElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing WeekdayIndexAtZero element");
        return nullptr;
    }
    const FMLibrary::FMXmlElement* hoursElement = element.GetChild("HoursInDay");
    if (hoursElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing HoursInDay element");
        return nullptr;
    }

    const FMLibrary::FMXmlElement* eraList = element.GetChild("Eras");
    if (eraList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing eras element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLEra>> eras;
    if (!ReadXmlChildren<ZLEra>(
            *eraList, "Era",
            [&](const FMLibrary::FMXmlElement& e) { return ZLEra::FromXml(e, timeline, fileVersion, error); }, eras)) {
        // Unlike the JSON reader, this reports the failure once more in the calendar's own words
        // after the era's reader has returned null.
        error.Fail(kXmlCode, "ZLCalendar contains invalid Era element");
        return nullptr;
    }

    const FMLibrary::FMXmlElement* monthList = element.GetChild("Months");
    if (monthList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing months element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLMonth>> months;
    if (!ReadXmlChildren<ZLMonth>(
            *monthList, "Month",
            [&](const FMLibrary::FMXmlElement& e) { return ZLMonth::FromXml(e, timeline, fileVersion, error); },
            months)) {
        error.Fail(kXmlCode, "ZLCalendar contains invalid Month element");
        return nullptr;
    }

    const FMLibrary::FMXmlElement* weekdayList = element.GetChild("Weekdays");
    if (weekdayList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing weekdays element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    if (!ReadXmlChildren<ZLWeekday>(
            *weekdayList, "Weekday",
            [&](const FMLibrary::FMXmlElement& e) { return ZLWeekday::FromXml(e, timeline, fileVersion, error); },
            weekdays)) {
        error.Fail(kXmlCode, "ZLCalendar contains invalid Weekday element");
        return nullptr;
    }

    // From here on a missing element keeps the default set just before its test.
    ZLCalendarType type = ZLCalendarType::Absolute;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("DisplayType")) {
        type = DisplayTypeFromWord(child->GetValue());
    }
    std::int64_t zeroDateTS = kDefaultZeroDateTS;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("ZeroDateTimestamp")) {
        zeroDateTS = child->GetInt64();
    }
    ZLDateFormat dateFormat = ZLDateFormat::Medium;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("DateFormat")) {
        dateFormat = DateFormatFromWord(child->GetValue());
    }
    ZLTimeFormat timeFormat = ZLTimeFormat::TwentyFourHour;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("TimeFormat")) {
        timeFormat = TimeFormatFromWord(child->GetValue());
    }
    bool includeDayName = true;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("DateFormatIncludeDayName")) {
        includeDayName = child->GetBool();
    }

    // The four elements read here were tested for null above, so their values can be taken without
    // another check.
    calendar->Init(type, zeroDateTS, weekdayIndexElement->GetInt(), hoursElement->GetInt(), dateFormat, timeFormat,
                   includeDayName, nameElement->GetValue(), notesElement->GetValue(), std::move(eras),
                   std::move(months), std::move(weekdays));
    return Checked(std::move(calendar), kXmlCode, error);
}

// The older layout differs in three ways: the type is a number instead of a word, the weekday
// index sits in the eras, and the zero date is written as components. Those components can be
// turned into a date only by a finished calendar, so that step comes after Init and Checked.
std::unique_ptr<ZLCalendar> ZLCalendar::FromVersion1Xml(const FMLibrary::FMXmlElement& element, ErrorReport& error)
{
    auto calendar = std::make_unique<ZLCalendar>();

    const FMLibrary::FMXmlElement* nameElement = element.GetChild("CalendarName");
    if (nameElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing CalendarName element");
        return nullptr;
    }
    std::string notes = "A calendar loaded from a version 1 timeline";
    if (const FMLibrary::FMXmlElement* child = element.GetChild("CalendarDescription")) {
        notes = child->GetValue();
    }
    const FMLibrary::FMXmlElement* hoursElement = element.GetChild("HoursInDay");
    if (hoursElement == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing HoursInDay element");
        return nullptr;
    }

    const FMLibrary::FMXmlElement* eraList = element.GetChild("Eras");
    if (eraList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing eras element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLEra>> eras;
    // The weekday of timestamp 0 was stored with the eras: the latest era's value counts.
    int highestIndex = -1;
    // Stays -1 if the list holds no era, and goes to Init like that.
    int weekdayIndexAtZero = -1;
    // This loop is written out instead of using ReadXmlChildren because it needs both the finished
    // era, for its index, and its element, for the weekday.
    for (const FMLibrary::FMXmlElement* eraElement : eraList->GetChildren("Era")) {
        std::unique_ptr<ZLEra> era = ZLEra::FromVersion1Xml(*eraElement, error);
        if (!era) {
            error.Fail(kXmlCode, "ZLCalendar contains invalid Era element");
            return nullptr;
        }
        // The highest index wins, not the last position: indexes 0, 2, 1 with first days 3, 5, 4
        // give 5. With equal indexes the later element wins.
        if (era->GetIndex() >= highestIndex) {
            highestIndex = era->GetIndex();
            // When the winning era has no such element, the index becomes 0 and does not fall back
            // to the value of an earlier era.
            const FMLibrary::FMXmlElement* firstDay = eraElement->GetChild("EraFirstDayOfWeekIndex");
            weekdayIndexAtZero = firstDay ? firstDay->GetInt() : 0;
        }
        eras.push_back(std::move(era));
    }

    const FMLibrary::FMXmlElement* monthList = element.GetChild("Months");
    if (monthList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing months element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLMonth>> months;
    if (!ReadXmlChildren<ZLMonth>(
            *monthList, "Month", [&](const FMLibrary::FMXmlElement& e) { return ZLMonth::FromVersion1Xml(e, error); },
            months)) {
        error.Fail(kXmlCode, "ZLCalendar contains invalid Month element");
        return nullptr;
    }

    const FMLibrary::FMXmlElement* weekdayList = element.GetChild("Weekdays");
    if (weekdayList == nullptr) {
        error.Fail(kXmlCode, "ZLCalendar missing weekdays element");
        return nullptr;
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    if (!ReadXmlChildren<ZLWeekday>(
            *weekdayList, "Weekday",
            [&](const FMLibrary::FMXmlElement& e) { return ZLWeekday::FromVersion1Xml(e, error); }, weekdays)) {
        error.Fail(kXmlCode, "ZLCalendar contains invalid Weekday element");
        return nullptr;
    }

    int type = 0;
    if (const FMLibrary::FMXmlElement* child = element.GetChild("CalendarType")) {
        type = child->GetInt();
    }

    // Version 1 supplies no display formats here, so the calendar gets the defaults the newer
    // readers use. The default zero date is provisional and may be replaced below.
    calendar->Init(static_cast<ZLCalendarType>(type), kDefaultZeroDateTS, weekdayIndexAtZero, hoursElement->GetInt(),
                   ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour, true, nameElement->GetValue(), notes,
                   std::move(eras), std::move(months), std::move(weekdays));
    // The check must come before the zero date, because converting components counts with the
    // lengths of months and eras. A refused calendar comes back as null and must not be touched
    // again.
    calendar = Checked(std::move(calendar), kXmlCode, error);
    if (!calendar) {
        return nullptr;
    }

    if (const FMLibrary::FMXmlElement* zeroElement = element.GetChild("ZeroDate")) {
        const std::vector<std::string> pieces = FMLibrary::SplitString(zeroElement->GetValue(), " ");
        std::int64_t values[7];
        // Exactly seven pieces are needed. The array starts without values, but it is read later
        // only if this flag is still true, which means that all seven were filled.
        bool numeric = pieces.size() == 7;
        for (std::size_t i = 0; numeric && i < 7; ++i) {
            numeric = ZLCalendarParsing::ReadLeadingInt64(pieces[i], values[i]);
            // Everything but the year is a 32-bit component.
            if (numeric && i != 1) {
                // The limit keeps the casts below from changing a value: 3000000000 as a month
                // would otherwise become -1294967296. The same number is allowed in second place,
                // where the year stays 64 bits wide.
                numeric = values[i] >= INT_MIN && values[i] <= INT_MAX;
            }
        }
        // A zero date that is not seven numbers, or lies beyond the axis, keeps the default one.
        std::int64_t timestamp = 0;
        // This call is only a test that the components give a timestamp; the timestamp itself is
        // not used. It is skipped if a piece was not a number, so unset values are never passed
        // on.
        if (numeric && calendar->TryTimestampFromComponents(static_cast<int>(values[0]), values[1],
                                                            static_cast<int>(values[2]), static_cast<int>(values[3]),
                                                            static_cast<int>(values[4]), static_cast<int>(values[5]),
                                                            static_cast<int>(values[6]), timestamp)) {
            // The same components are converted again, this time to a full date that also carries
            // a precision inferred from them.
            const ZLDate zeroDate = calendar->DateFromComponentsInferPrecision(
                static_cast<int>(values[0]), values[1], static_cast<int>(values[2]), static_cast<int>(values[3]),
                static_cast<int>(values[4]), static_cast<int>(values[5]), static_cast<int>(values[6]));
            calendar->SetZeroDate(zeroDate);
        }
    }
    return calendar;
}

// The keys must match those FromJson looks up. The path is not used.
Json::Value ZLCalendar::ToJson(const std::string& /*documentPath*/)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "name") = GetName();
    Member(json, "notes") = GetNotes();
    Member(json, "weekdayIndexAtZero") = GetWeekdayIndexAtZero();
    Member(json, "hoursInDay") = GetHoursInDay();
    // Of the zero date just the timestamp is stored; its precision is not written.
    Member(json, "zeroDateTimestamp") = Json::Int64(mZeroDate.timestamp);
    Member(json, "displayType") = DisplayTypeWord(GetCalendarType());

    // The array is created before the loop so that a calendar without eras writes an empty array,
    // which FromJson accepts, and not a null, which it refuses. The reference points at the member
    // inside json, so appending fills it in place.
    Json::Value& eraArray = Member(json, "eras") = Json::Value(Json::arrayValue);
    for (ZLEra* era : GetEras()) {
        eraArray.append(era->ToJson());
    }
    Json::Value& monthArray = Member(json, "months") = Json::Value(Json::arrayValue);
    for (ZLMonth* month : GetMonths()) {
        monthArray.append(month->ToJson());
    }
    Json::Value& weekdayArray = Member(json, "weekdays") = Json::Value(Json::arrayValue);
    for (ZLWeekday* weekday : GetWeekdays()) {
        weekdayArray.append(weekday->ToJson());
    }

    Member(json, "dateFormat") = DateFormatWord(GetDateFormat());
    Member(json, "timeFormat") = TimeFormatWord(GetTimeFormat());
    Member(json, "dateFormatIncludeDayName") = GetDateFormatIncludeDayName();
    // Puts back what FromJson set aside with KeepUnknownMembers, so members this code does not
    // know survive loading and saving.
    AddKeptMembers(json);
    return json;
}

// FromXml finds these elements by name, so a renamed one would be lost or make the calendar
// unreadable. Unknown members kept from a JSON file are not written here.
std::unique_ptr<FMLibrary::FMXmlElement> ZLCalendar::ToXml(const std::string& /*documentPath*/)
{
    auto element = FMLibrary::FMXmlElement::Create("Calendar");
    element->AddChild("Name", GetName());
    element->AddChild("Notes", GetNotes());
    element->AddChild("WeekdayIndexAtZero", GetWeekdayIndexAtZero());
    element->AddChild("HoursInDay", GetHoursInDay());
    // std::int64_t is long on some platforms and long long on others; the cast gives the same
    // argument type on each.
    element->AddChild("ZeroDateTimestamp", static_cast<long long>(mZeroDate.timestamp));
    // A bare character pointer converts to bool more readily than to std::string, so the word is
    // wrapped to be passed as text.
    element->AddChild("DisplayType", std::string(DisplayTypeWord(GetCalendarType())));
    element->AddChild(ChildList("Eras", "Era", GetEras()));
    element->AddChild(ChildList("Months", "Month", GetMonths()));
    element->AddChild(ChildList("Weekdays", "Weekday", GetWeekdays()));
    element->AddChild("DateFormat", std::string(DateFormatWord(GetDateFormat())));
    element->AddChild("TimeFormat", std::string(TimeFormatWord(GetTimeFormat())));
    element->AddChild("DateFormatIncludeDayName", GetDateFormatIncludeDayName());
    return element;
}

// An empty result means the calendar can be used, and Checked relies on that. Structure is judged
// first, and the lengths of single months and eras are looked at only once it holds.
std::string ZLCalendar::ReadProblem() const
{
    if (!HasUsableStructure()) {
        return StructureProblem();
    }
    return LengthProblem(*this);
}
