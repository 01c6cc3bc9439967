/*
 * Checks how a ZLDate is written to JSON and XML and read back, and how precision numbers map to
 * words. Each reader takes a timestamp and a precision from its input and lets the calendar work
 * out the remaining fields, so most tests compare the result with a date asked of the same
 * calendar directly. Failures go into an ErrorReport, with code 3 for JSON and 4 for XML, and the
 * caller still gets a date: the default one. Week precision does not survive writing, because it
 * has no word of its own and comes back as second.
 */
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDate.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Library/ErrorReport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <iterator>
#include <memory>
#include <string>

using FMLibrary::FMXmlElement;

namespace {

// Compares field by field with EXPECT, so one run lists each field that differs instead of
// stopping at the first. Precision is compared too, since two dates can share a timestamp and
// still differ in it.
void ExpectSameDate(const ZLDate& actual, const ZLDate& expected)
{
    EXPECT_EQ(actual.timestamp, expected.timestamp);
    EXPECT_EQ(actual.era, expected.era);
    EXPECT_EQ(actual.year, expected.year);
    EXPECT_EQ(actual.month, expected.month);
    EXPECT_EQ(actual.day, expected.day);
    EXPECT_EQ(actual.hour, expected.hour);
    EXPECT_EQ(actual.minute, expected.minute);
    EXPECT_EQ(actual.second, expected.second);
    EXPECT_EQ(actual.weekday, expected.weekday);
    EXPECT_EQ(actual.precision, expected.precision);
}

// Builds reader input in which either member can be absent: a null timestamp or a nullptr
// precision leaves its key out altogether, rather than storing a JSON null.
Json::Value DateJson(Json::Value timestamp, const char* precision)
{
    Json::Value json(Json::objectValue);
    if (!timestamp.isNull())
        json["timestamp"] = timestamp;
    if (precision != nullptr)
        json["precision"] = precision;
    return json;
}

// GoogleTest builds a new fixture object for each test, so no test sees a calendar that another
// one has used.
class ZLDateTests : public testing::Test {
protected:
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
};

}

TEST(ZLDatePrecisionTests, WordsAreExactAndWeekIsWrittenAsSecond)
{
    // Paired by index with the words below, so both arrays must grow together. 4 is week and is
    // written as "second"; 0 and 42 are no known precision and get the same word.
    const int precisions[] = {2, 3, 4, 5, 6, 7, 8, 0, 42};
    const char* words[] = {"year", "month", "second", "day", "hour", "minute", "second", "second", "second"};
    for (size_t index = 0; index < std::size(precisions); ++index)
        EXPECT_STREQ(ZLDatePrecisionToWord(precisions[index]), words[index]);

    EXPECT_EQ(ZLDatePrecisionFromWord("year"), 2);
    EXPECT_EQ(ZLDatePrecisionFromWord("month"), 3);
    EXPECT_EQ(ZLDatePrecisionFromWord("day"), 5);
    EXPECT_EQ(ZLDatePrecisionFromWord("hour"), 6);
    EXPECT_EQ(ZLDatePrecisionFromWord("minute"), 7);
    // Matching is exact in case, spacing and spelling. Unknown words give 8, the same value as
    // "second", so a caller cannot tell a bad word from a real one.
    for (const char* other : {"week", "Year", "seconds", "second", "", " day"})
        EXPECT_EQ(ZLDatePrecisionFromWord(other), 8) << other;
    // A higher number is a finer precision: day is 5 and month is 3, so day wins.
    EXPECT_EQ(ZLFinerPrecision(ZLDatePrecisionDay, ZLDatePrecisionMonth), ZLDatePrecisionDay);
}

TEST(ZLDateValueTests, DefaultAndWrittenForms)
{
    // Month and day count from 1 but weekday counts from 0. Failed reads return this same value,
    // so changing a default here also changes what they give.
    const ZLDate date;
    EXPECT_EQ(date.timestamp, 0);
    EXPECT_EQ(date.era, 1);
    EXPECT_EQ(date.year, 1);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.weekday, 0);
    EXPECT_EQ(date.precision, 8);

    // One day after zero: 86400 seconds is day 2 of month 1, with weekday moved on from 0 to 1.
    ZLDate day(86400, 1, 1, 1, 2, 0, 0, 0, 1, ZLDatePrecisionDay);
    // The expected number must be a signed integer value, as JsonCpp treats values of different
    // number types as unequal.
    EXPECT_EQ(day.ToJson(), DateJson(Json::Int64(86400), "day"));
    EXPECT_EQ(day.ToXml()->ToString(0), "<Date Precision=\"day\">86400</Date>\n");

    // One hour before zero falls in era 0, at 23:00 on 31 December of its year 1. The written form
    // holds only timestamp and precision, so the other fields have to be recomputed on reading.
    ZLDate week(-3600, 0, 1, 12, 31, 23, 0, 0, 6, ZLDatePrecisionWeek);
    EXPECT_EQ(week.ToJson(), DateJson(Json::Int64(-3600), "second"));
    EXPECT_EQ(week.ToXml()->ToString(0), "<Date Precision=\"second\">-3600</Date>\n");
}

TEST_F(ZLDateTests, JsonReadsTimestampAndPrecisionThroughTheCalendar)
{
    ErrorReport error;
    ExpectSameDate(ZLDate::FromJson(DateJson(Json::Int64(0), nullptr), *calendar, 2, error),
                   calendar->DateFromTimestamp(0));
    // 63460972800 is 734502 whole days and does not fit in 32 bits, so this also checks that the
    // timestamp is read at 64-bit width.
    ExpectSameDate(ZLDate::FromJson(DateJson(Json::Int64(63460972800), "month"), *calendar, 2, error),
                   calendar->DateFromTimestampWithPrecision(63460972800, ZLDatePrecisionMonth));
    // An unknown word is no error. It reads as 8, unlike a missing precision, which is left to the
    // calendar.
    for (const char* word : {"week", "Year", "seconds"})
        EXPECT_EQ(ZLDate::FromJson(DateJson(Json::Int64(-3600), word), *calendar, 2, error).precision, 8) << word;
    EXPECT_EQ(error.code, 0);

    // A precision that is not text counts as missing: the calendar infers it.
    ExpectSameDate(ZLDate::FromJson(DateJson(Json::Int64(86400), nullptr), *calendar, 2, error),
                   calendar->DateFromTimestamp(86400));
    Json::Value numericPrecision = DateJson(Json::Int64(86400), nullptr);
    // 5 would mean day if numbers were accepted here, as they are in the older XML form.
    numericPrecision["precision"] = 5;
    ExpectSameDate(ZLDate::FromJson(numericPrecision, *calendar, 2, error), calendar->DateFromTimestamp(86400));
}

TEST_F(ZLDateTests, JsonRoundTripKeepsTimestampAndPrecision)
{
    // A negative timestamp that is not a whole number of minutes (it leaves 9 seconds over), to
    // show that writing does not round it to the precision.
    const ZLDate original = calendar->DateFromTimestampWithPrecision(-123456789, ZLDatePrecisionMinute);
    ErrorReport error;
    ExpectSameDate(ZLDate::FromJson(original.ToJson(), *calendar, 2, error), original);

    ZLDate week = calendar->DateFromTimestampWithPrecision(604800, ZLDatePrecisionWeek);
    const ZLDate reread = ZLDate::FromJson(week.ToJson(), *calendar, 2, error);
    // The timestamp comes through unchanged, but week was written as "second", so only these two
    // fields are compared and not the whole date.
    EXPECT_EQ(reread.timestamp, 604800);
    EXPECT_EQ(reread.precision, 8);
    EXPECT_EQ(error.code, 0);
}

TEST_F(ZLDateTests, JsonWithoutAUsableTimestampGivesCodeThreeAndTheDefaultDate)
{
    // In order: no timestamp, a timestamp given as text, a number beyond the 64-bit range, and two
    // inputs that are not objects. The valid "day" in the first three does not rescue the date.
    const Json::Value inputs[] = {
        DateJson(Json::Value(), "day"),
        DateJson(Json::Value("86400"), "day"),
        DateJson(Json::Value(1e30), "day"),
        Json::Value(Json::arrayValue),
        Json::Value("86400"),
    };
    for (const Json::Value& input : inputs) {
        // A fresh report for each input, so a code left by an earlier one cannot make a later
        // check pass.
        ErrorReport error;
        ExpectSameDate(ZLDate::FromJson(input, *calendar, 2, error), ZLDate());
        EXPECT_EQ(error.code, 3) << input.toStyledString();
        EXPECT_EQ(error.message, "Date without timestamp");
    }
}

TEST_F(ZLDateTests, XmlReadsTheAttributeFormBeforeTheOlderForm)
{
    ErrorReport error;
    // The element's name is not checked, and with the attribute present an element without text
    // reads as timestamp 0.
    auto empty = FMXmlElement::Create("Value");
    empty->AddAttribute("Precision", "month");
    ExpectSameDate(ZLDate::FromXml(*empty, *calendar, 2, error),
                   calendar->DateFromTimestampWithPrecision(0, ZLDatePrecisionMonth));

    // Both forms present: the attribute and the element's own text win.
    auto both = FMXmlElement::Create("Date", "3600");
    both->AddAttribute("Precision", "hour");
    // Reading these children instead would give timestamp 99 at day precision, so the two forms
    // cannot be confused in the result.
    both->AddChild("Timestamp", "99");
    both->AddChild("Precision", "5");
    ExpectSameDate(ZLDate::FromXml(*both, *calendar, 2, error),
                   calendar->DateFromTimestampWithPrecision(3600, ZLDatePrecisionHour));

    ZLDate negative = calendar->DateFromTimestampWithPrecision(-3600, ZLDatePrecisionHour);
    ExpectSameDate(ZLDate::FromXml(*negative.ToXml(), *calendar, 2, error), negative);
    EXPECT_EQ(error.code, 0);
}

TEST_F(ZLDateTests, XmlOlderFormPassesTheNumericPrecisionOn)
{
    ErrorReport error;
    // Without a Precision attribute the reader turns to the child elements, where precision is a
    // number and not a word.
    auto older = FMXmlElement::Create("Date");
    older->AddChild("Timestamp", "-3600");
    older->AddChild("Precision", "5");
    ExpectSameDate(ZLDate::FromXml(*older, *calendar, 2, error),
                   calendar->DateFromTimestampWithPrecision(-3600, ZLDatePrecisionDay));

    // A word in the older form is not looked up: "day" reads as the number 0, which goes to the
    // calendar as it is, without an error.
    auto word = FMXmlElement::Create("Date");
    word->AddChild("Timestamp", "86400");
    word->AddChild("Precision", "day");
    ExpectSameDate(ZLDate::FromXml(*word, *calendar, 2, error), calendar->DateFromTimestampWithPrecision(86400, 0));
    EXPECT_EQ(error.code, 0);
}

TEST_F(ZLDateTests, XmlOlderFormWithoutAChildGivesCodeFour)
{
    auto noPrecision = FMXmlElement::Create("Date");
    noPrecision->AddChild("Timestamp", "86400");
    ErrorReport error;
    ExpectSameDate(ZLDate::FromXml(*noPrecision, *calendar, 2, error), ZLDate());
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLDate missing Precision element");

    // The element's own text counts only together with the Precision attribute, so "86400" here
    // does not stand in for the missing Timestamp child.
    auto noTimestamp = FMXmlElement::Create("Date", "86400");
    noTimestamp->AddChild("Precision", "5");
    error = ErrorReport();
    ExpectSameDate(ZLDate::FromXml(*noTimestamp, *calendar, 2, error), ZLDate());
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLDate missing Timestamp element");
}
