/*
 * Checks how calendars are read from and written to JSON, XML and the version 1 XML layout. A
 * small JSON text, a fixture document or a calendar built from the default supplies the input;
 * most tests change or remove one part of it, read the result, and look at the calendar or at the
 * ErrorReport that was filled. A refusal comes back as a null calendar with a code, 3 from the
 * JSON reader and 4 from the two XML readers. Round trips write a calendar, read it again and
 * compare both through one shared helper.
 */
#include <gtest/gtest.h>

#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Library/ErrorReport.h"
#include "Support/CalendarFixtures.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <json/json.h>

#include <memory>
#include <string>

using ZellTest::ParseJson;
using ZellTest::ParseXml;

namespace {

// Serves as the readable base that later cases extend or break one member at a time. The months
// add up to 200 + 165 = 365 days in a normal year and 201 + 165 = 366 in a leap year, and the
// normal sum is checked below. Name, notes, hoursInDay and the display settings are absent, so
// reading it shows their defaults.
const char* const kMinimalJson = R"({
    "weekdayIndexAtZero": 2,
    "eras": [{"name": "Old", "index": 0, "duration": 100, "isBackwards": true, "hasLeapYears": false},
             {"name": "New", "shortName": "N", "index": 1, "duration": 100, "isBackwards": false, "hasLeapYears": true}],
    "months": [{"name": "Long", "index": 0, "normalDuration": 200, "leapDuration": 201},
               {"name": "Short", "index": 1, "normalDuration": 165, "leapDuration": 165}],
    "weekdays": [{"name": "Workday", "index": 0}, {"name": "Restday", "index": 1}],
    "color": "teal"
})";

// Compares field by field through the getters, so a failure names the field that differs. The size
// checks are fatal because each loop indexes both calendars by the length of the first list. A
// fatal failure returns only from this helper, and the calling test goes on with its next step.
// Members kept from unknown JSON keys are not compared.
void ExpectSameCalendar(const ZLCalendar& a, const ZLCalendar& b)
{
    EXPECT_EQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetNotes(), b.GetNotes());
    EXPECT_EQ(a.GetCalendarType(), b.GetCalendarType());
    EXPECT_EQ(a.GetZeroDateTS(), b.GetZeroDateTS());
    EXPECT_EQ(a.GetWeekdayIndexAtZero(), b.GetWeekdayIndexAtZero());
    EXPECT_EQ(a.GetHoursInDay(), b.GetHoursInDay());
    EXPECT_EQ(a.GetDateFormat(), b.GetDateFormat());
    EXPECT_EQ(a.GetTimeFormat(), b.GetTimeFormat());
    EXPECT_EQ(a.GetDateFormatIncludeDayName(), b.GetDateFormatIncludeDayName());
    ASSERT_EQ(a.GetEras().size(), b.GetEras().size());
    for (std::size_t i = 0; i < a.GetEras().size(); ++i) {
        EXPECT_EQ(a.GetEra(i)->GetName(), b.GetEra(i)->GetName());
        EXPECT_EQ(a.GetEra(i)->GetShortName(), b.GetEra(i)->GetShortName());
        EXPECT_EQ(a.GetEra(i)->GetDuration(), b.GetEra(i)->GetDuration());
        EXPECT_EQ(a.GetEra(i)->IsBackwards(), b.GetEra(i)->IsBackwards());
        EXPECT_EQ(a.GetEra(i)->HasLeapYears(), b.GetEra(i)->HasLeapYears());
    }
    ASSERT_EQ(a.GetMonths().size(), b.GetMonths().size());
    for (std::size_t i = 0; i < a.GetMonths().size(); ++i) {
        EXPECT_EQ(a.GetMonth(i)->GetName(), b.GetMonth(i)->GetName());
        EXPECT_EQ(a.GetMonth(i)->GetShortName(), b.GetMonth(i)->GetShortName());
        EXPECT_EQ(a.GetMonth(i)->GetDurationInNormalYear(), b.GetMonth(i)->GetDurationInNormalYear());
        EXPECT_EQ(a.GetMonth(i)->GetDurationInLeapYear(), b.GetMonth(i)->GetDurationInLeapYear());
    }
    ASSERT_EQ(a.GetWeekdays().size(), b.GetWeekdays().size());
    for (std::size_t i = 0; i < a.GetWeekdays().size(); ++i) {
        EXPECT_EQ(a.GetWeekday(i)->GetName(), b.GetWeekday(i)->GetName());
        EXPECT_EQ(a.GetWeekday(i)->GetShortName(), b.GetWeekday(i)->GetShortName());
    }
}

// A calendar that differs from the default in every field.
std::unique_ptr<ZLCalendar> UnusualCalendar()
{
    auto calendar = ZLCalendar::CreateDefault();
    // Going through JSON allows many fields to be replaced before one read builds the calendar.
    // Only the members assigned here change; the eras, months and weekdays stay those of the
    // default calendar.
    Json::Value json = calendar->ToJson();
    // The ampersand and angle brackets here, and the quotes in the notes, are characters with a
    // meaning in XML or JSON, so missing escaping on either path breaks the round trip.
    json["name"] = "Mars & <Sol>";
    json["notes"] = "Notes \"quoted\"";
    json["displayType"] = "Floating Day";
    // A negative value, 86400 seconds before timestamp zero, shows that the sign is kept.
    json["zeroDateTimestamp"] = Json::Int64(-86400);
    json["weekdayIndexAtZero"] = 4;
    json["hoursInDay"] = 25;
    json["dateFormat"] = "long";
    json["timeFormat"] = "12";
    json["dateFormatIncludeDayName"] = false;
    ErrorReport error;
    auto unusual = ZLCalendar::FromJson(json, nullptr, 1, error);
    // The fatal ASSERT macros return without a value, so they cannot be used in a function that
    // returns a calendar. After a failed read this function therefore still returns, with a null
    // pointer, and the caller has to check it.
    EXPECT_EQ(error.code, 0) << error.message;
    return unusual;
}

}

TEST(ZLCalendarCoding, JsonWithOnlyTheRequiredMembersGetsTheDefaults)
{
    ErrorReport error;
    auto calendar = ZLCalendar::FromJson(ParseJson(kMinimalJson), nullptr, 1, error);
    ASSERT_TRUE(calendar) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(calendar->GetName(), "Unnamed Calendar");
    EXPECT_EQ(calendar->GetNotes(), "");
    EXPECT_EQ(calendar->GetHoursInDay(), 24);
    // A default that was filled in is reported as a detail while the code stays 0, so a non-empty
    // details list does not mean failure. Of the absent members only hoursInDay leaves such a
    // note. The size check is fatal because the next line indexes the list.
    ASSERT_EQ(error.details.size(), 1u);
    EXPECT_EQ(error.details[0], "Calendar did not have hoursInDay set. Assuming 24.");
    EXPECT_EQ(calendar->GetCalendarType(), ZLCalendarType::Absolute);
    // 63460972800 seconds are 734502 days of 86400 seconds, the distance from 1 January of year 1
    // to 1 January 2012.
    EXPECT_EQ(calendar->GetZeroDateTS(), 63460972800);
    EXPECT_EQ(calendar->GetDateFormat(), ZLDateFormat::Medium);
    EXPECT_EQ(calendar->GetTimeFormat(), ZLTimeFormat::TwentyFourHour);
    EXPECT_TRUE(calendar->GetDateFormatIncludeDayName());
    EXPECT_EQ(calendar->GetWeekdayIndexAtZero(), 2);
    EXPECT_EQ(calendar->GetDaysInNormalYear(), 365);

    // Members the calendar does not know survive a save.
    const Json::Value written = calendar->ToJson();
    EXPECT_EQ(written["color"].asString(), "teal");
    // Defaults are written out too: the input had neither zeroDateTimestamp nor displayType, but
    // the saved JSON has both.
    EXPECT_EQ(written["zeroDateTimestamp"].asInt64(), 63460972800);
    EXPECT_EQ(written["displayType"].asString(), "Absolute");
    EXPECT_EQ(written["eras"].size(), 2u);
}

TEST(ZLCalendarCoding, WordsReadAsTheFormatsDefine)
{
    // The expected column holds the enumerator's number, so one table serves three enum types.
    // Display types are matched by exact case: "Zero Hour" gives 3, while "zero hour" falls back
    // to 0, the number of Absolute. Date formats accept "LONG" in capitals, and an unknown word
    // such as "tiny" falls back to 1. A time format of "12h" is not taken for "12" and gives 0.
    const struct {
        const char* member;
        const char* word;
        int expected;
    } cases[] = {
        {"displayType", "Absolute", 0},   {"displayType", "zero hour", 0},    {"displayType", "Zero Hour", 3},
        {"displayType", "Floating Week", 1}, {"displayType", "Floating Day", 2}, {"dateFormat", "LONG", 2},
        {"dateFormat", "Short", 0},       {"dateFormat", "tiny", 1},          {"timeFormat", "12", 1},
        {"timeFormat", "12h", 0},
    };
    for (const auto& c : cases) {
        Json::Value json = ParseJson(kMinimalJson);
        json[c.member] = c.word;
        ErrorReport error;
        auto calendar = ZLCalendar::FromJson(json, nullptr, 1, error);
        ASSERT_TRUE(calendar);
        // Copied into a std::string because == on two char pointers would compare addresses, not
        // letters.
        const std::string member = c.member;
        // The last branch takes whatever is left as a time format, so a row for another member
        // needs its own branch here.
        const int actual = member == "displayType" ? static_cast<int>(calendar->GetCalendarType())
                           : member == "dateFormat"  ? static_cast<int>(calendar->GetDateFormat())
                                                     : static_cast<int>(calendar->GetTimeFormat());
        EXPECT_EQ(actual, c.expected) << c.member << " " << c.word;
    }
}

TEST(ZLCalendarCoding, JsonReaderRefusesMissingOrUnusableParts)
{
    // A row either removes a member or replaces the one under key with the parsed value. The rest
    // of the JSON stays readable, so the message can only come from that one change. The order of
    // checks shows as well: the month "Nothing" with 0 days is refused for the total, while "Void"
    // with 0 days beside a month of 365 passes the total and is refused by name.
    const struct {
        const char* remove;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {"weekdayIndexAtZero", nullptr, nullptr, "Calendar does not have weekdayIndexAtZero set"},
        {"eras", nullptr, nullptr, "Calendar does not have eras"},
        {"months", nullptr, nullptr, "Calendar does not have months"},
        {"weekdays", nullptr, nullptr, "Calendar does not have weekdays"},
        {nullptr, "weekdayIndexAtZero", R"("two")", "Calendar does not have weekdayIndexAtZero set"},
        {nullptr, "months", "[]", "Calendar has no months"},
        {nullptr, "eras", "[]", "Calendar has no eras"},
        {nullptr, "weekdays", "[]", "Calendar has no weekdays"},
        {nullptr, "hoursInDay", "0", "Calendar hoursInDay must be at least 1"},
        {nullptr, "months", R"([{"name": "Nothing", "index": 0, "normalDuration": 0, "leapDuration": 0}])",
         "Calendar months must add up to at least one day"},
        {nullptr, "eras", R"([{"name": "Nameless"}])", "era missing index"},
        // Lengths that the split and compose of dates cannot take back.
        {nullptr, "months",
         R"([{"name": "Long", "index": 0, "normalDuration": 365, "leapDuration": 366},
             {"name": "Void", "index": 1, "normalDuration": 0, "leapDuration": 1}])",
         "Calendar month Void must last at least one day"},
        {nullptr, "months",
         R"([{"name": "Long", "index": 0, "normalDuration": 400, "leapDuration": 401},
             {"name": "Minus", "index": 1, "normalDuration": -5, "leapDuration": -5}])",
         "Calendar month Minus must last at least one day"},
        {nullptr, "months", R"([{"name": "Odd", "index": 0, "normalDuration": 365, "leapDuration": -1}])",
         "Calendar month Odd cannot last a negative number of days in a leap year"},
        {nullptr, "eras",
         R"([{"name": "Old", "index": 0, "duration": 0, "isBackwards": true, "hasLeapYears": false},
             {"name": "New", "index": 1, "duration": 100, "isBackwards": false, "hasLeapYears": true}])",
         "Calendar era Old must last at least one year"},
        {nullptr, "eras",
         R"([{"name": "Old", "index": 0, "duration": 100, "isBackwards": true, "hasLeapYears": false},
             {"name": "New", "index": 1, "duration": -3, "isBackwards": false, "hasLeapYears": true}])",
         "Calendar era New must last at least one year"},
    };
    for (const auto& c : cases) {
        Json::Value json = ParseJson(kMinimalJson);
        if (c.remove) {
            json.removeMember(c.remove);
        } else {
            json[c.key] = ParseJson(c.value);
        }
        ErrorReport error;
        EXPECT_FALSE(ZLCalendar::FromJson(json, nullptr, 1, error));
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message, c.message);
    }
    ErrorReport error;
    // A JSON string has no members, and JsonCpp raises an error when one is looked up by name, so
    // the reader has to refuse the value before it asks for any.
    EXPECT_FALSE(ZLCalendar::FromJson(Json::Value("not an object"), nullptr, 1, error));
    EXPECT_EQ(error.code, 3);
}

TEST(ZLCalendarCoding, JsonAndXmlRoundTripsKeepEveryField)
{
    auto original = UnusualCalendar();
    ASSERT_TRUE(original);

    ErrorReport jsonError;
    auto fromJson = ZLCalendar::FromJson(original->ToJson(), nullptr, 1, jsonError);
    ASSERT_TRUE(fromJson) << jsonError.message;
    ExpectSameCalendar(*original, *fromJson);

    // Writes the tree to text and parses that text again, which covers escaping and parsing as
    // well as the mapping of fields. The reread document owns the elements that FromXml walks, so
    // it has to outlive that call.
    auto document = FMLibrary::FMXmlDocument::Create(original->ToXml());
    auto reread = ParseXml(document->GetRoot()->ToString(0));
    ASSERT_TRUE(reread);
    ErrorReport xmlError;
    auto fromXml = ZLCalendar::FromXml(*reread->GetRoot(), nullptr, 1, xmlError);
    ASSERT_TRUE(fromXml) << xmlError.message;
    ExpectSameCalendar(*original, *fromXml);

    auto defaults = ZLCalendar::CreateDefault();
    // Here the reader gets the tree straight from ToXml with no text in between. The temporary
    // tree lives until the end of this statement, long enough for the read.
    auto defaultXml = ZLCalendar::FromXml(*defaults->ToXml(), nullptr, 1, xmlError);
    ASSERT_TRUE(defaultXml);
    ExpectSameCalendar(*defaults, *defaultXml);
}

TEST(ZLCalendarCoding, XmlReaderNamesTheMissingOrInvalidPart)
{
    const struct {
        const char* child;
        const char* message;
    } missing[] = {
        {"Name", "ZLCalendar missing Name element"},
        {"Notes", "ZLCalendar missing Notes element"},
        {"WeekdayIndexAtZero", "ZLCalendar missing WeekdayIndexAtZero element"},
        {"HoursInDay", "ZLCalendar missing HoursInDay element"},
        {"Eras", "ZLCalendar missing eras element"},
        {"Months", "ZLCalendar missing months element"},
        {"Weekdays", "ZLCalendar missing weekdays element"},
    };
    auto calendar = ZLCalendar::CreateDefault();
    for (const auto& c : missing) {
        // RemoveChild changes the tree, so each pass writes a new one; otherwise earlier removals
        // would add up and the first missing part would hide the later ones.
        auto element = calendar->ToXml();
        element->RemoveChild(element->GetChild(c.child));
        ErrorReport error;
        EXPECT_FALSE(ZLCalendar::FromXml(*element, nullptr, 1, error));
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }

    auto element = calendar->ToXml();
    // Breaks the second era and leaves the first whole, so the reader has to check past the first
    // item. The message gives the kind of element, not its position.
    FMLibrary::FMXmlElement* era = element->GetChild("Eras")->GetChildren("Era")[1];
    era->RemoveChild(era->GetChild("Duration"));
    ErrorReport error;
    EXPECT_FALSE(ZLCalendar::FromXml(*element, nullptr, 1, error));
    EXPECT_EQ(error.message, "ZLCalendar contains invalid Era element");

    auto empty = calendar->ToXml();
    // The Months element is still there but holds nothing, which gives another message than a
    // missing element: the same words as in the JSON reader, but with code 4.
    empty->GetChild("Months")->RemoveAllChildren();
    ErrorReport emptyError;
    EXPECT_FALSE(ZLCalendar::FromXml(*empty, nullptr, 1, emptyError));
    EXPECT_EQ(emptyError.code, 4);
    EXPECT_EQ(emptyError.message, "Calendar has no months");
}

namespace {

// Builds a version 1 document whose CalendarType of 2 reads back as FloatingDay. With an empty
// zeroDate the ZeroDate element is left out altogether, not written without content.
std::string Version1Calendar(const std::string& zeroDate)
{
    std::string tail;
    if (!zeroDate.empty())
        tail += "<ZeroDate>" + zeroDate + "</ZeroDate>";
    return ZellTest::Version1CalendarXml(tail + "<CalendarType>2</CalendarType>");
}

}

TEST(ZLCalendarCoding, Version1CalendarsKeepTheirZeroDateWhenItReads)
{
    // A text that cannot be used falls back to 63460972800. The year of twenty nines does not fit
    // 64 bits; the one of eighteen nines does, but its count of seconds would not. The row
    // expecting 86400, one day past the start of year 1, is the only one that differs from the
    // fallback, so it is the one that proves a date was read.
    const struct {
        const char* zeroDate;
        std::int64_t expected;
    } cases[] = {
        {"1 2012 1 1 0 0 0", 63460972800},
        {"1 2012 1 1", 63460972800},
        {"1 2020 x 1 0 0 0", 63460972800},
        {"1 99999999999999999999 1 1 0 0 0", 63460972800},
        {"1 999999999999999999 1 1 0 0 0", 63460972800},
        {"1 1 1 2 0 0 0", 86400},
        {"", 63460972800},
    };
    for (const auto& c : cases) {
        auto document = ParseXml(Version1Calendar(c.zeroDate));
        ASSERT_TRUE(document);
        ErrorReport error;
        auto calendar = ZLCalendar::FromVersion1Xml(*document->GetRoot(), error);
        ASSERT_TRUE(calendar) << error.message;
        EXPECT_EQ(calendar->GetZeroDateTS(), c.expected) << c.zeroDate;
        EXPECT_EQ(calendar->GetZeroDate().timestamp, c.expected) << c.zeroDate;
        EXPECT_EQ(calendar->GetWeekdayIndexAtZero(), 5);
        EXPECT_EQ(calendar->GetNotes(), "A calendar loaded from a version 1 timeline");
        EXPECT_EQ(calendar->GetCalendarType(), ZLCalendarType::FloatingDay);
    }
    auto document = ParseXml(Version1Calendar("1 2012 1 1 0 0 0"));
    ErrorReport error;
    // The zero date has year precision although the text gives it down to the second.
    EXPECT_EQ(ZLCalendar::FromVersion1Xml(*document->GetRoot(), error)->GetZeroDate().precision, ZLDatePrecisionYear);
}

TEST(ZLCalendarCoding, Version1ReaderNamesTheMissingOrInvalidPart)
{
    // Each case removes a child of the calendar, or one inside its first list item.
    const struct {
        const char* list;
        const char* child;
        const char* message;
    } broken[] = {
        {nullptr, "CalendarName", "ZLCalendar missing CalendarName element"},
        {nullptr, "HoursInDay", "ZLCalendar missing HoursInDay element"},
        {nullptr, "Eras", "ZLCalendar missing eras element"},
        {nullptr, "Months", "ZLCalendar missing months element"},
        {nullptr, "Weekdays", "ZLCalendar missing weekdays element"},
        {"Eras", "EraName", "ZLCalendar contains invalid Era element"},
        {"Months", "MonthName", "ZLCalendar contains invalid Month element"},
        {"Weekdays", "WeekdayName", "ZLCalendar contains invalid Weekday element"},
    };
    for (const auto& c : broken) {
        // Parsed anew for each row because the removal below changes the document.
        auto document = ParseXml(Version1Calendar(""));
        FMLibrary::FMXmlElement* parent = document->GetRoot();
        if (c.list) {
            // Moves from the calendar to the first item of the list. The raw pointer only borrows
            // the node, which its parent still owns, so the document has to stay in scope while it
            // is used.
            parent = parent->GetChild(c.list)->GetChildren()[0].get();
        }
        parent->RemoveChild(parent->GetChild(c.child));
        ErrorReport error;
        EXPECT_FALSE(ZLCalendar::FromVersion1Xml(*document->GetRoot(), error)) << c.child;
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
}
