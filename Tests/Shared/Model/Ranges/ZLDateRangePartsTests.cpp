// Dated positions and spans: their JSON, XML and page forms and their readers' errors.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/CalendarFixtures.h"
#include "Support/JsonFixtures.h"

using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// Each test gets a fresh timeline, whose template owns the date axis. Positions made here point to
// that axis, so they must not outlive the fixture.
struct DateParts : ::testing::Test {
    ZellTest::RangeTimeline fixture;

    // Builds a position in era 1 with seconds at 0. The precision is separate from the components:
    // it says how much of the date counts, so a day position still passes hour and minute as 0.
    std::unique_ptr<ZLDateRangePosition> At(int year, int month, int day, int hour, int minute, int precision)
    {
        const ZLDate date =
            fixture.dates->GetCalendar()->DateFromComponents(1, year, month, day, hour, minute, 0, precision);
        return ZLDateRangePosition_Auto::Create(fixture.dates, date);
    }

    // ToUiJson appends to an array the caller supplies. Taking the base class lets the tests go
    // through the interface shared by the kinds of span.
    static Json::Value PageList(ZLRangeSpan& span)
    {
        Json::Value list(Json::arrayValue);
        span.ToUiJson(list);
        return list;
    }
};

}

// The three forms treat zero differently. JSON leaves zero parts out and ends up as {}, the page
// list needs at least one entry and writes a 0 at precision 2, and XML writes the zero parts
// because its reader insists on them.
TEST_F(DateParts, ZeroSpanWritesAnEmptyObjectAndOnePageEntry)
{
    auto span = ZLDateRangeSpan_Auto::Create(ZLTimeSpan());
    EXPECT_TRUE(span->IsZero());
    EXPECT_EQ(span->ToJson(), Json::Value(Json::objectValue));
    EXPECT_EQ(PageList(*span), ParseJson(R"([{"precision": 2, "value": 0}])"));
    auto element = span->ToXml();
    EXPECT_EQ(element->GetName(), "DateRangeSpan");
    ASSERT_NE(element->GetChild("Value"), nullptr);
    EXPECT_EQ(element->GetChild("Value")->GetChild("Years")->GetString(), "0");
    EXPECT_EQ(element->GetChild("Value")->GetChild("Seconds")->GetString(), "0");
}

// ZLTimeSpan takes years, months, weeks, days, hours, minutes and seconds. One month and two days
// therefore become precision 3 with value 1, then precision 5 with value 2, and the zero parts are
// skipped.
TEST_F(DateParts, SpanPageFormListsTheNonZeroPartsCoarsestFirst)
{
    auto span = ZLDateRangeSpan_Auto::Create(ZLTimeSpan(0, 1, 0, 2, 0, 0, 0));
    EXPECT_EQ(PageList(*span), ParseJson(R"([{"precision": 3, "value": 1}, {"precision": 5, "value": 2}])"));
    EXPECT_EQ(span->ToJson(), ParseJson(R"({"months": 1, "days": 2})"));

    struct Case {
        const char* list;
        ZLTimeSpan expected;
    };
    // The page reader does not fail on odd input. A repeated precision keeps the last value, so 2
    // and then 3 days give 3, not 5. Precisions 9 and 1 have no span part and are ignored, while 8
    // sets the seconds. An object in place of the list, a precision given as text and an entry
    // that is a bare number add nothing, which leaves a zero span.
    const Case cases[] = {
        {R"([{"precision": 5, "value": 2}, {"precision": 5, "value": 3}])", ZLTimeSpan(0, 0, 0, 3, 0, 0, 0)},
        {R"([{"precision": 9, "value": 2}, {"precision": 1, "value": 3}, {"precision": 8, "value": 4}])",
         ZLTimeSpan(0, 0, 0, 0, 0, 0, 4)},
        {"[]", ZLTimeSpan()},
        {R"({"precision": 5, "value": 2})", ZLTimeSpan()},
        {R"([{"precision": "5", "value": 2}, 7])", ZLTimeSpan()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ZLDateRangeSpan::FromUiJson(ParseJson(c.list))->GetValue(), c.expected);
    }
}

// JSON is the lenient form: absent parts count as zero and the unknown member "future" raises no
// error. XML is the strict one, where a missing part makes the whole span unreadable.
TEST_F(DateParts, SpanReadersTakeMissingJsonPartsAsZeroAndRequireEveryXmlPart)
{
    ErrorReport error;
    auto span = ZLDateRangeSpan::FromJson(ParseJson(R"({"weeks": 2, "future": true})"), nullptr, 0, error);
    ASSERT_NE(span, nullptr);
    EXPECT_EQ(span->GetValue(), ZLTimeSpan(0, 0, 2, 0, 0, 0, 0));
    EXPECT_EQ(error.code, 0);

    // Seven different numbers, so that two parts swapped between writer and reader cannot cancel
    // out.
    auto written = ZLDateRangeSpan_Auto::Create(ZLTimeSpan(1, 2, 3, 4, 5, 6, 7))->ToXml();
    auto read = ZLDateRangeSpan::FromXml(*written, nullptr, 0, error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue(), ZLTimeSpan(1, 2, 3, 4, 5, 6, 7));

    // An absent Value and an incomplete one return null with different messages. In the second
    // case Years alone is not enough.
    EXPECT_EQ(ZLDateRangeSpan::FromXml(*ParseElement("<DateRangeSpan/>"), nullptr, 0, error), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLDateRangeSpan missing Value element");
    EXPECT_EQ(ZLDateRangeSpan::FromXml(*ParseElement("<DateRangeSpan><Value><Years>1</Years></Value></DateRangeSpan>"),
                                       nullptr, 0, error),
              nullptr);
    EXPECT_EQ(error.message, "ZLDateRangeSpan contains invalid Value element");
}

// The page gets the whole text in "string", the part without the time of day in "mainString", and
// the time in "timeString" where there is one. At 14:30 the main text therefore differs from the
// whole text; at day precision the two are equal and "timeString" is absent.
TEST_F(DateParts, PositionPageFormSeparatesTheTimeOfDay)
{
    Json::Value minute(Json::objectValue);
    At(2020, 3, 12, 14, 30, ZLDatePrecisionMinute)->ToUiJson(minute);
    EXPECT_EQ(minute["precision"].asInt(), ZLDatePrecisionMinute);
    ASSERT_TRUE(minute.isMember("timeString"));
    EXPECT_NE(minute["mainString"], minute["string"]);
    // The main text is the day's own text.
    Json::Value dayOnly(Json::objectValue);
    At(2020, 3, 12, 0, 0, ZLDatePrecisionDay)->ToUiJson(dayOnly);
    EXPECT_EQ(minute["mainString"], dayOnly["string"]);
    EXPECT_FALSE(dayOnly.isMember("timeString"));
    EXPECT_EQ(dayOnly["mainString"], dayOnly["string"]);
    EXPECT_EQ(dayOnly["value"].asInt64(), At(2020, 3, 12, 0, 0, ZLDatePrecisionDay)->GetValue());
}

// In this kind of calendar the time is not split off the main text, even though "timeString" is
// still written.
TEST_F(DateParts, ZeroHourCalendarsKeepTheWholeTextAsMainString)
{
    auto axis = ZLDateRangeProperty_Auto::Create(true, 0, FMLibrary::Guid::NewGuid(), "Hours", "second", "billion",
                                                 "year", ZellTest::MakeTestCalendar(ZLCalendarType::ZeroHour));
    // 5400 seconds put the position one and a half hours after the calendar's zero, so it has a
    // time of day to show.
    auto position = axis->CreatePositionFromTimestamp(ZellTest::kTestCalendarZero + 5400, ZLDatePrecisionMinute);
    Json::Value object(Json::objectValue);
    position->ToUiJson(object);
    EXPECT_EQ(object["mainString"], object["string"]);
    EXPECT_TRUE(object.isMember("timeString"));
}

// XML stores the axis by name, and the reader finds it again through the timeline. JSON stores no
// axis, so its reader has to be handed one.
TEST_F(DateParts, PositionFormsRoundTripWithTheirAxis)
{
    auto position = At(1999, 12, 31, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(position->ToJson(), ParseJson(R"({"precision": "day", "timestamp": )" +
                                            std::to_string(position->GetValue()) + "}"));
    auto element = position->ToXml();
    EXPECT_EQ(element->GetName(), "DateRangePosition");
    EXPECT_EQ(element->GetChild("Value")->GetAttribute("Precision")->GetString(), "day");
    EXPECT_EQ(element->GetChild("RangeProperty")->GetString(), "Date");

    ErrorReport error;
    // Reading goes through the base class, and the result must point to the fixture's own axis
    // object, not to an equal one.
    auto fromXml = ZLRangePosition::FromXml(*element, fixture.timeline.get(), 0, error);
    ASSERT_NE(fromXml, nullptr) << error.message;
    EXPECT_EQ(fromXml->GetValue(), position->GetValue());
    EXPECT_EQ(fromXml->GetPrecision(), ZLDatePrecisionDay);
    EXPECT_EQ(fromXml->GetRangeProperty(), fixture.dates);

    auto fromJson = ZLDateRangePosition::FromJson(position->ToJson(), fixture.dates, 0, error);
    ASSERT_NE(fromJson, nullptr);
    EXPECT_EQ(fromJson->GetDate().day, 31);
    // A position without an axis writes no "RangeProperty".
    auto loose = ZLDateRangePosition_Auto::Create(nullptr, position->GetDate());
    EXPECT_EQ(loose->ToXml()->GetChild("RangeProperty"), nullptr);
}

// JSON hands on the date reader's message as it is, with code 3. XML puts its own message in
// place, with code 4, and tells a missing Value from one that is present but has no readable date.
TEST_F(DateParts, PositionReadersPassOrReplaceTheDateReadersError)
{
    ErrorReport error;
    EXPECT_EQ(ZLDateRangePosition::FromJson(ParseJson(R"({"precision": "day"})"), fixture.dates, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Date without timestamp");

    EXPECT_EQ(ZLDateRangePosition::FromXml(*ParseElement("<DateRangePosition/>"), fixture.dates, 0, error), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLDateRangePosition missing Value element");
    EXPECT_EQ(ZLDateRangePosition::FromXml(*ParseElement("<DateRangePosition><Value/></DateRangePosition>"),
                                           fixture.dates, 0, error),
              nullptr);
    EXPECT_EQ(error.message, "ZLDateRangePosition contains invalid Value element");
}
