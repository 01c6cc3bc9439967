/*
 * Checks the building of a calendar from the JSON that the template editor sends, and the refusal
 * of JSON that cannot make a usable one. Most tests start from one accepted calendar, change
 * members of it, and look at what CalendarFromEditorJson returns: a calendar, or null when the
 * input is refused. The last test goes the whole way round, from a document's calendar through the
 * display JSON and back, and compares the two.
 */
#include "Shared/Document/DocumentFixture.h"

#include <json/json.h>

#include "Document/ZLDocument.h"
#include "Document/ZLDocumentJson.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Library/FMStringUtilities.h"

namespace {

// A text that does not parse fails the test and is shown in the message, but the function still
// returns, as ASSERT cannot be used where a value is returned.
Json::Value Parse(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJsonText(text, value)) << text;
    return value;
}

// A small calendar as the editor sends it; tests change one member at a time.
Json::Value EditorCalendar()
{
    // The index members do not match the positions, for example 5, 3 and 9 for the weekdays, so a
    // reader that took them over would fail the position checks. Only the first month has a
    // leapDuration, and the first era's duration needs more than 32 bits.
    return Parse(R"json({
        "name": "Imperial (Old) Reckoning.",
        "calendarType": 2, "zeroDateTS": 86400000000, "weekdayIndexAtZero": 3, "hoursInDay": 20,
        "dateFormatEnum": 2, "timeFormatEnum": 1, "dateFormatIncludeDayName": true,
        "dateFormat": "%Y", "timeFormat": "%H", "monthFormat": "%B", "dayNameFormat": "%A",
        "eras": [
            {"index": 5, "name": "Before", "shortName": "B", "duration": 5000000000, "isBackwards": true, "hasLeap": false},
            {"index": 3, "name": "A.D.", "shortName": "(AD)", "duration": 1000000, "isBackwards": false, "hasLeap": true}
        ],
        "months": [
            {"index": 9, "name": "Frost", "shortName": "Fr", "normalDuration": 40, "leapDuration": 41},
            {"index": 1, "name": "Thaw+", "shortName": "Th", "normalDuration": 45}
        ],
        "weekdays": [
            {"index": 5, "name": "Oneday", "shortName": "O"},
            {"index": 3, "name": "Twoday", "shortName": "T"},
            {"index": 9, "name": "[Rest]", "shortName": "R|"}
        ]
    })json");
}

TEST(CalendarFromEditorTest, ReadsEveryEditedMemberAndNumbersItemsByPosition)
{
    auto calendar = ZLDocument::CalendarFromEditorJson(EditorCalendar());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->GetName(), "Imperial (Old) Reckoning.") << "the calendar's own name keeps its marks";
    EXPECT_EQ(calendar->GetNotes(), "");
    // The type 2, the date format 2 and the time format 1 come out as FloatingDay, Long and
    // TwelveHour. The numbers of these enums are therefore part of the exchange with the editor
    // and cannot be reordered freely.
    EXPECT_EQ(calendar->GetCalendarType(), ZLCalendarType::FloatingDay);
    EXPECT_EQ(calendar->GetZeroDateTS(), 86400000000LL);
    EXPECT_EQ(calendar->GetWeekdayIndexAtZero(), 3);
    EXPECT_EQ(calendar->GetHoursInDay(), 20);
    EXPECT_EQ(calendar->GetDateFormat(), ZLDateFormat::Long);
    EXPECT_EQ(calendar->GetTimeFormat(), ZLTimeFormat::TwelveHour);
    EXPECT_TRUE(calendar->GetDateFormatIncludeDayName());

    ASSERT_EQ(calendar->GetEras().size(), 2u);
    const ZLEra* era = calendar->GetEras()[1];
    // Names inside the calendar lose their marks, unlike the calendar's own name: "A.D." and
    // "(AD)" both become "AD", "Thaw+" becomes "Thaw" and "R|" becomes "R".
    EXPECT_EQ(era->GetName(), "AD");
    EXPECT_EQ(era->GetShortName(), "AD");
    EXPECT_EQ(era->GetDuration(), 1000000);
    EXPECT_TRUE(era->HasLeapYears());
    EXPECT_FALSE(era->IsBackwards());
    EXPECT_EQ(calendar->GetEras()[0]->GetDuration(), 5000000000LL);
    EXPECT_TRUE(calendar->GetEras()[0]->IsBackwards());

    ASSERT_EQ(calendar->GetMonths().size(), 2u);
    EXPECT_EQ(calendar->GetMonths()[0]->GetDurationInLeapYear(), 41);
    EXPECT_EQ(calendar->GetMonths()[1]->GetName(), "Thaw");
    EXPECT_EQ(calendar->GetMonths()[1]->GetDurationInNormalYear(), 45);
    EXPECT_EQ(calendar->GetMonths()[1]->GetDurationInLeapYear(), 0) << "no leapDuration reads 0";

    ASSERT_EQ(calendar->GetWeekdays().size(), 3u);
    EXPECT_EQ(calendar->GetWeekdays()[2]->GetName(), "Rest");
    EXPECT_EQ(calendar->GetWeekdays()[2]->GetShortName(), "R");
    for (int i = 0; i < 3; ++i) {
        // The JSON says 5, 3 and 9 here, but the position in the array counts.
        EXPECT_EQ(calendar->GetWeekdays()[i]->GetIndex(), i);
    }
    EXPECT_EQ(calendar->GetEras()[0]->GetIndex(), 0);
    EXPECT_EQ(calendar->GetEras()[1]->GetIndex(), 1);
    EXPECT_EQ(calendar->GetMonths()[0]->GetIndex(), 0);
    EXPECT_EQ(calendar->GetMonths()[1]->GetIndex(), 1);
    // The derived tables are built, so the calendar counts dates at once.
    EXPECT_EQ(calendar->GetSecondsPerDay(), 20 * 3600);
    EXPECT_EQ(calendar->GetDaysInNormalYear(), 85);
}

TEST(CalendarFromEditorTest, ACalendarNoReaderWouldTakeGivesNone)
{
    // Each entry is one change that is enough to have the whole calendar refused, with a name for
    // the failure message. A leap length of -1 is refused, while a missing one is accepted and
    // reads 0.
    const std::vector<std::pair<std::string, std::function<void(Json::Value&)>>> breakages = {
        {"no eras", [](Json::Value& c) { c["eras"] = Json::Value(Json::arrayValue); }},
        {"no months", [](Json::Value& c) { c.removeMember("months"); }},
        {"no weekdays", [](Json::Value& c) { c["weekdays"] = Json::Value(Json::arrayValue); }},
        {"weekdays as an object", [](Json::Value& c) { c["weekdays"] = Json::Value(Json::objectValue); }},
        {"a day of no hours", [](Json::Value& c) { c["hoursInDay"] = 0; }},
        {"a day of negative hours", [](Json::Value& c) { c["hoursInDay"] = -4; }},
        {"hours as text", [](Json::Value& c) { c["hoursInDay"] = "24"; }},
        {"a month of no days", [](Json::Value& c) { c["months"][0]["normalDuration"] = 0; }},
        {"a negative leap month", [](Json::Value& c) { c["months"][0]["leapDuration"] = -1; }},
        {"an era of no years", [](Json::Value& c) { c["eras"][1].removeMember("duration"); }},
    };
    for (const auto& [name, breakage] : breakages) {
        // A fresh calendar for each entry keeps the breakages from adding up, so a null result
        // comes from this one change.
        Json::Value calendar = EditorCalendar();
        breakage(calendar);
        EXPECT_EQ(ZLDocument::CalendarFromEditorJson(calendar), nullptr) << name;
    }
    // JsonCpp raises an error when a member is asked of a number, a text or an array, so the kind
    // of each value has to be checked before it is read. These inputs must give null, not an
    // exception.
    for (const char* text : {"null", "[]", "7", "\"calendar\"", "{\"eras\": 3, \"months\": [1, \"x\", null]}"}) {
        EXPECT_EQ(ZLDocument::CalendarFromEditorJson(Parse(text)), nullptr) << text;
    }
}

// Inside an element, and for the date format, a wrong type does not refuse the calendar. The
// member takes the value it would have if it were absent: an empty name, false, or 0.
TEST(CalendarFromEditorTest, WrongTypedElementMembersReadAsMissing)
{
    Json::Value calendar = EditorCalendar();
    calendar["eras"][0]["name"] = 12;
    calendar["eras"][0]["isBackwards"] = "yes";
    calendar["months"][1]["leapDuration"] = "45";
    // The text still takes up place 0 in the list, so the weekdays after it keep their positions.
    calendar["weekdays"][0] = "Oneday";
    calendar["dateFormatEnum"] = Json::Value(Json::objectValue);
    auto built = ZLDocument::CalendarFromEditorJson(calendar);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->GetEras()[0]->GetName(), "");
    EXPECT_FALSE(built->GetEras()[0]->IsBackwards());
    EXPECT_EQ(built->GetMonths()[1]->GetDurationInLeapYear(), 0);
    EXPECT_EQ(built->GetWeekdays()[0]->GetName(), "") << "an element that is no object gives an unnamed weekday";
    // The unchanged calendar gives Long here, so Short shows that the object was passed over and
    // the default used.
    EXPECT_EQ(built->GetDateFormat(), ZLDateFormat::Short);
}

class CalendarFromDisplayTest : public ZellTest::DocumentTest {};

TEST_F(CalendarFromDisplayTest, TheShownCalendarComesBackAsItWas)
{
    auto document = NewDocument();
    // The cast gives null both when no range property has this name and when it is of another
    // kind, so the one check below covers both cases.
    auto* date = dynamic_cast<ZLDateRangeProperty*>(document->GetMetaTemplate()->FindRangePropertyByName("Date"));
    ASSERT_NE(date, nullptr);
    Json::Value shown;
    ASSERT_TRUE(ParseJsonText(FMLibrary::Base64Decode(document->TemplateJsonForDisplay()), shown));
    // If no range property matches, this stays a null value, which CalendarFromEditorJson refuses.
    // The check after the loop then fails, so a missing calendar cannot pass unnoticed.
    Json::Value calendar;
    for (const Json::Value& rangeProperty : shown["rangeProperties"]) {
        if (rangeProperty["rangePropertyId"].asString() == date->GetId().ToString()) {
            calendar = rangeProperty["calendar"];
        }
    }
    auto read = ZLDocument::CalendarFromEditorJson(calendar);
    ASSERT_NE(read, nullptr);
    // Comparing the JSON of both calendars covers every member that ToJson writes, without naming
    // each of them here.
    Json::Value readJson = read->ToJson();
    Json::Value originalJson = date->GetCalendar()->ToJson();
    // Notes are not shown in the editor.
    readJson.removeMember("notes");
    originalJson.removeMember("notes");
    EXPECT_EQ(readJson, originalJson);
}

}
