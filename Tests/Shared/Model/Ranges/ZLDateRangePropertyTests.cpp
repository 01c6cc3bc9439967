// The date axis: its file forms and the operations it hands to its calendar.

#include <gtest/gtest.h>

#include "Library/DateTimeStamp.h"
#include "Library/ErrorReport.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDateTextFieldResult.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLTimeline.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/CalendarFixtures.h"
#include "Support/JsonFixtures.h"

using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// The JSON error test below spells this Guid out again inside its literal.
const char* const kGuid = "A1B2C3D4-0000-4000-8000-00000000000A";

// Sort order 3, "hour" and "thousand" differ from what the JSON reader fills in by default (0,
// "second" and "billion"), so a round trip that lost one of them would show.
std::unique_ptr<ZLDateRangeProperty> Axis()
{
    return ZLDateRangeProperty_Auto::Create(true, 3, FMLibrary::Guid(kGuid), "Date", "hour", "thousand", "year",
                                            ZLCalendar::CreateDefault());
}

// The default calendar's JSON, as a file would hold it.
Json::Value CalendarJson()
{
    return ZLCalendar::CreateDefault()->ToJson();
}

// Unwraps a span held by its base class into a plain ZLTimeSpan. The result is a value, so it may
// be used after a temporary span passed in here is gone.
ZLTimeSpan SpanOf(const std::unique_ptr<ZLRangeSpan>& span)
{
    return ZLDateRangeProperty::TimeSpanOf(span.get());
}

}

// Guid and calendar are the members the reader cannot do without, as the error test below shows.
// The rest fall back to a name of "Date", the widest unit range used in these tests, mandatory,
// and sort order 0.
TEST(DateRangeProperty, JsonWithOnlyTypeGuidAndCalendarTakesTheDefaults)
{
    Json::Value json(Json::objectValue);
    json["type"] = "date";
    json["guid"] = kGuid;
    json["calendar"] = CalendarJson();
    ErrorReport error;
    auto axis = ZLDateRangeProperty::FromJson(json, nullptr, 0, error);
    ASSERT_NE(axis, nullptr) << error.message;
    EXPECT_EQ(axis->GetId(), FMLibrary::Guid(kGuid));
    EXPECT_EQ(axis->GetName(), "Date");
    EXPECT_EQ(axis->ZLDateRangeProperty_Auto::GetMinUnitScale(), "second");
    EXPECT_EQ(axis->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "billion");
    EXPECT_EQ(axis->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "year");
    EXPECT_TRUE(axis->IsMandatory());
    EXPECT_EQ(axis->GetSortOrder(), 0);
    // An axis that was read is ready to record undo, unlike a position built by its default
    // constructor.
    EXPECT_TRUE(axis->IsRecordingUndo());
    // "second" is no zoom word: the smallest scale.
    EXPECT_EQ(axis->GetMinUnitScale(), 0.01);
    // The unqualified getter turns the stored word into a number, and for "year" the calendar
    // supplies that number.
    EXPECT_EQ(axis->GetDefaultUnitScale(), axis->GetCalendar()->UnitScaleForUnit("year"));
    EXPECT_TRUE(axis->IsGregorian());
    EXPECT_TRUE(axis->IsAbsolute());
}

// The axis keeps the JSON it was read from and writes its own fields over it. "future" survives
// for that reason, while the new name replaces the one in the kept JSON.
TEST(DateRangeProperty, JsonRoundTripKeepsUnknownMembers)
{
    Json::Value json = Axis()->ToJson();
    json["future"] = "kept";
    json["isMandatory"] = false;
    ErrorReport error;
    auto axis = ZLDateRangeProperty::FromJson(json, nullptr, 0, error);
    ASSERT_NE(axis, nullptr) << error.message;
    EXPECT_FALSE(axis->IsMandatory());
    EXPECT_EQ(axis->GetSortOrder(), 3);
    axis->SetName("Renamed");
    const Json::Value written = axis->ToJson();
    EXPECT_EQ(written["future"].asString(), "kept");
    EXPECT_EQ(written["name"].asString(), "Renamed");
    EXPECT_EQ(written["type"].asString(), "date");
    EXPECT_EQ(written["minUnitScale"].asString(), "hour");
    EXPECT_TRUE(written["calendar"].isObject());
}

// The Guid is checked before the calendar: the first object lacks both and gets the Guid message.
TEST(DateRangeProperty, JsonErrorsNameTheProperty)
{
    ErrorReport error;
    EXPECT_EQ(ZLDateRangeProperty::FromJson(ParseJson(R"({"type": "date"})"), nullptr, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Date Range Property does not have valid guid");

    // A calendar that cannot be read gets the same message as one that is absent, so callers
    // cannot tell the two apart.
    Json::Value json = ParseJson(R"({"guid": "A1B2C3D4-0000-4000-8000-00000000000A", "calendar": {"months": []}})");
    EXPECT_EQ(ZLDateRangeProperty::FromJson(json, nullptr, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Date range property without calendar");
    json.removeMember("calendar");
    EXPECT_EQ(ZLDateRangeProperty::FromJson(json, nullptr, 0, error), nullptr);
    EXPECT_EQ(error.message, "Date range property without calendar");
}

// The order of the children is part of the file form. Compared as a list, a moved, added or
// dropped element fails the test.
TEST(DateRangeProperty, XmlWritesItsChildrenInOrderAndReadsThemBack)
{
    auto element = Axis()->ToXml();
    EXPECT_EQ(element->GetName(), "DateRangeProperty");
    std::vector<std::string> names;
    for (const auto& child : element->GetChildren()) {
        names.push_back(child->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"GUID", "Name", "Type", "MinUnitScale", "MaxUnitScale",
                                               "DefaultUnitScale", "Calendar", "IsMandatory", "SortOrder"}));
    EXPECT_EQ(element->GetChild("Type")->GetString(), "date");
    EXPECT_EQ(element->GetChild("IsMandatory")->GetString(), "1");

    ErrorReport error;
    auto axis = ZLDateRangeProperty::FromXml(*element, nullptr, 0, error);
    ASSERT_NE(axis, nullptr) << error.message;
    EXPECT_EQ(axis->GetId(), FMLibrary::Guid(kGuid));
    EXPECT_EQ(axis->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "thousand");
    EXPECT_EQ(axis->GetSortOrder(), 3);
    // Kept JSON comes from the JSON reader, so an axis read from XML has none to carry unknown
    // members.
    EXPECT_FALSE(axis->HasKeptJson());
}

// Older files number their axes. The reader makes a new Guid for such an axis and registers the
// pair with the timeline, so later references to number 7 can be resolved to it.
TEST(DateRangeProperty, XmlWithALegacyIdGetsANewGuidTheTimelineMaps)
{
    auto element = Axis()->ToXml();
    // The GUID element has to go, since the old number matters just for an axis that has none.
    element->RemoveChild(element->GetChild("GUID"));
    element->RemoveChild(element->GetChild("SortOrder"));
    element->AddChild("ID", 7);
    ZLTimeline timeline;
    ErrorReport error;
    auto axis = ZLDateRangeProperty::FromXml(*element, &timeline, 0, error);
    ASSERT_NE(axis, nullptr) << error.message;
    EXPECT_NE(axis->GetId(), FMLibrary::Guid(kGuid));
    EXPECT_FALSE(axis->GetId().IsNull());
    // A missing SortOrder does not fail the read. It becomes -1 here, where the JSON reader would
    // use 0.
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(7), axis->GetId());
    // Numbered by the template later.
    EXPECT_EQ(axis->GetSortOrder(), -1);
}

// Each case starts from a complete element and takes out one child, so the message can be due to
// that child alone. Without GUID the message speaks of ID, because an ID element would have been
// accepted in its place.
TEST(DateRangeProperty, XmlErrorsNameTheMissingElement)
{
    struct Case {
        const char* remove;
        const char* message;
    };
    const Case cases[] = {
        {"GUID", "ZLDateRangeProperty missing ID element"},
        {"Name", "ZLDateRangeProperty missing Name element"},
        {"Calendar", "ZLDateRangeProperty missing Calendar element"},
        {"IsMandatory", "ZLDateRangeProperty missing IsMandatory element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remove);
        auto element = Axis()->ToXml();
        element->RemoveChild(element->GetChild(c.remove));
        ZLTimeline timeline;
        ErrorReport error;
        EXPECT_EQ(ZLDateRangeProperty::FromXml(*element, &timeline, 0, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
    auto element = Axis()->ToXml();
    // The Calendar element is still there but empty, which is reported as invalid rather than
    // missing.
    element->GetChild("Calendar")->RemoveAllChildren();
    ErrorReport error;
    EXPECT_EQ(ZLDateRangeProperty::FromXml(*element, nullptr, 0, error), nullptr);
    EXPECT_EQ(error.message, "ZLDateRangeProperty contains invalid Calendar element");
}

// The end of a text is the first moment after the period it names. "1999" therefore ends on 1
// January 2000 and keeps year precision, while text without a date gives null for both start and
// end.
TEST(DateRangeProperty, ParsesTextsIntoPositionsAndEnds)
{
    auto axis = Axis();
    auto end = axis->ParsePositionEnd("1999");
    ASSERT_NE(end, nullptr);
    auto date = static_cast<ZLDateRangePosition*>(end.get())->GetDate();
    EXPECT_EQ(date.year, 2000);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    EXPECT_EQ(date.precision, ZLDatePrecisionYear);
    EXPECT_EQ(axis->ParsePositionEnd("no date at all"), nullptr);
    EXPECT_EQ(axis->ParsePosition("no date at all"), nullptr);

    auto start = axis->ParsePosition("12 Mar 2020");
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(axis->FormatPosition(start.get()), axis->GetCalendar()->FormatDate(
                                                     static_cast<ZLDateRangePosition*>(start.get())->GetDate()));

    // The flag is how a caller learns that a text was no span: ParseSpanChecked clears it for
    // "nothing", and the span returned there is ignored.
    bool recognised = true;
    EXPECT_EQ(SpanOf(axis->ParseSpanChecked("3 days", recognised)), ZLTimeSpan(0, 0, 0, 3, 0, 0, 0));
    EXPECT_TRUE(recognised);
    axis->ParseSpanChecked("nothing", recognised);
    EXPECT_FALSE(recognised);

    // The report carries the parsed timestamp and precision as plain values, so they are compared
    // with the position parsed from the same text.
    const ZLRangeParseReport report = axis->ParsePositionReport("12 Mar 2020", 11, 1);
    EXPECT_TRUE(report.flag);
    EXPECT_EQ(report.value, start->GetValue());
    EXPECT_EQ(report.precision, ZLDatePrecisionDay);
}

// What the axis writes of a position or of a value's end (the sync's texts among them) is all
// date: the whole reading takes it as the lenient reading does. Words around a number are no
// position to the whole reading, while the lenient one still reads them.
TEST(DateRangeProperty, EveryTextTheAxisWritesReadsAsAWholePosition)
{
    auto axis = Axis();
    const ZLCalendar& calendar = *axis->GetCalendar();
    // The sample spreads over precisions from year to second, morning and evening times, a year of
    // seven digits and both eras 0 and 1, since each of these changes the text that is written.
    const ZLDate dates[] = {
        calendar.DateFromComponents(1, 1850, 3, 1, 0, 0, 0, ZLDatePrecisionDay),
        calendar.DateFromComponents(1, 1850, 3, 1, 10, 30, 15, ZLDatePrecisionSecond),
        calendar.DateFromComponents(1, 1850, 3, 1, 22, 5, 0, ZLDatePrecisionMinute),
        calendar.DateFromComponents(1, 1850, 3, 1, 0, 0, 0, ZLDatePrecisionMonth),
        calendar.DateFromComponents(1, 1850, 1, 1, 0, 0, 0, ZLDatePrecisionYear),
        calendar.DateFromComponents(1, 5000000, 1, 1, 0, 0, 0, ZLDatePrecisionYear),
        calendar.DateFromComponents(0, 44, 3, 15, 0, 0, 0, ZLDatePrecisionDay),
        calendar.DateFromComponents(0, 500, 1, 1, 0, 0, 0, ZLDatePrecisionYear),
    };
    for (const ZLDate& date : dates) {
        auto start = ZLDateRangePosition_Auto::Create(axis.get(), date);
        // The value's end lies one unit of the date's own precision after its start, for example a
        // year for 1850 at year precision. CreateValueFromStartEnd takes both positions over, so
        // the start goes in as a copy and the original remains for the formatting below.
        auto value = axis->CreateValueFromStartEnd(
            axis->CopyPosition(start.get()),
            axis->AddSpan(start.get(), axis->CreateUnitSpan(date.precision).get()), 1.0);
        const std::string texts[] = {
            axis->FormatPosition(start.get()),
            axis->FormatPositionWithPattern(start.get(), "%Y-%m-%d"),
            axis->FormatPositionWithPattern(start.get(), "%Y-%m-%d %H:%M:%S"),
            axis->FormatEndPosition(value.get()),
            axis->FormatEndPositionWithPattern(value.get(), "%Y-%m-%d"),
            axis->FormatPositionWithPattern(value->GetEndPosition(), "%Y-%m-%d %H:%M:%S"),
        };
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            auto whole = axis->ParseWholePosition(text);
            auto lenient = axis->ParsePosition(text);
            ASSERT_NE(whole, nullptr);
            ASSERT_NE(lenient, nullptr);
            // Being accepted is not enough: the strict reading must land on the same timestamp as
            // the lenient one, for the start here and for the end below.
            EXPECT_EQ(whole->GetValue(), lenient->GetValue());
            auto wholeEnd = axis->ParseWholePositionEnd(text);
            ASSERT_NE(wholeEnd, nullptr);
            EXPECT_EQ(wholeEnd->GetValue(), axis->ParsePositionEnd(text)->GetValue());
            EXPECT_EQ(axis->WholePositionRefusal(text), ZLWholeDateRefusal::None);
        }
    }
    // Each text has a number the lenient reading turns into a position. The strict one returns
    // null and gives the reason through WholePositionRefusal, so a caller can explain why the text
    // was turned down.
    for (const char* words : {"Chapter 12", "10 years later", "Book 2, ch 4"}) {
        EXPECT_EQ(axis->ParseWholePosition(words), nullptr) << words;
        EXPECT_EQ(axis->ParseWholePositionEnd(words), nullptr) << words;
        EXPECT_NE(axis->ParsePosition(words), nullptr) << words;
        EXPECT_EQ(axis->WholePositionRefusal(words), ZLWholeDateRefusal::NotAllDate) << words;
    }
    // The axis asks its calendar why.
    EXPECT_EQ(axis->WholePositionRefusal("May 5"), ZLWholeDateRefusal::NoYear);
    // This is a date, but one that depends on the day it is read, and it gets a reason of its own.
    EXPECT_EQ(axis->WholePositionRefusal("today"), ZLWholeDateRefusal::DateOfTheDay);
}

// The export writes each span with FormatSpan: the whole reading of a file's cell takes every
// such text back, and divides a fraction by the axis's own calendar.
TEST(DateRangeProperty, EverySpanTheAxisWritesReadsAsAWholeSpan)
{
    auto axis = Axis();
    // Zero, negative and mixed spans are here along with both ends of the 64-bit range. The
    // smallest number is the hard one: its magnitude does not fit a positive 64-bit integer, so
    // reading the digits first and negating them afterwards would overflow.
    const ZLTimeSpan spans[] = {
        ZLTimeSpan(),
        ZLTimeSpan(0, 0, 0, 10, 0, 0, 0),
        ZLTimeSpan(0, 0, 0, 3, 4, 0, 0),
        ZLTimeSpan(1, 2, 3, 4, 5, 6, 7),
        ZLTimeSpan(-1, -2, 0, 0, 0, 0, 0),
        ZLTimeSpan(0, 0, 0, 0, 0, 0, -1),
        ZLTimeSpan(0, 0, 0, 0, 0, 0, std::numeric_limits<std::int64_t>::min()),
        ZLTimeSpan(std::numeric_limits<std::int64_t>::max(), 0, 0, 0, 0, 1, 0),
    };
    for (const ZLTimeSpan& span : spans) {
        const std::string text = axis->FormatSpan(ZLDateRangeSpan_Auto::Create(span).get());
        ZLWholeSpanReading reading;
        auto read = axis->ParseWholeSpan(text, reading);
        // On failure the message shows the text and the part the reader stopped at.
        ASSERT_NE(read, nullptr) << text << ": " << reading.part;
        EXPECT_EQ(SpanOf(read), span) << text;
    }

    ZLWholeSpanReading reading;
    // A bare number is refused rather than given a default unit, and the reason is left in the
    // reading.
    EXPECT_EQ(axis->ParseWholeSpan("90", reading), nullptr);
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::NoUnit);
    // Half of a 24-hour day is stored as 12 hours, because span parts are whole numbers.
    EXPECT_EQ(SpanOf(axis->ParseWholeSpan("0.5 days", reading)), ZLTimeSpan(0, 0, 0, 0, 12, 0, 0));

    // With ten hours to the day the same text gives 5 hours. A fixed 24 in the reader would pass
    // the check above and fail this one.
    auto tenHours = ZLDateRangeProperty_Auto::Create(true, 3, FMLibrary::Guid(kGuid), "Date", "hour", "thousand",
                                                     "year", ZellTest::MakeTestCalendar(ZLCalendarType::Absolute, 10));
    EXPECT_EQ(SpanOf(tenHours->ParseWholeSpan("0.5 days", reading)), ZLTimeSpan(0, 0, 0, 0, 5, 0, 0));
    // The same object held NoUnit earlier, so a successful reading has to reset the refusal.
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::None);
}

// When the end lies before the start, the start wins: 1000 and 400 give a zero span with the end
// at 1000, not a negative span.
TEST(DateRangeProperty, ValuesFromStartAndEndNeverRunBackwards)
{
    auto axis = Axis();
    auto value = axis->CreateValueFromStartEnd(axis->CreatePositionFromTimestamp(1000, ZLDatePrecisionSecond),
                                               axis->CreatePositionFromTimestamp(400, ZLDatePrecisionSecond), 2.0);
    EXPECT_TRUE(value->GetSpan()->IsZero());
    EXPECT_EQ(value->GetEndPosition()->GetValue(), 1000);
    EXPECT_EQ(value->GetMinimumZoom(), 2.0);

    // 90061 is 86400 + 3600 + 60 + 1, so the difference splits into one day, one hour, one minute
    // and one second.
    auto forward = axis->CreateValueFromStartEnd(axis->CreatePositionFromTimestamp(0, ZLDatePrecisionSecond),
                                                 axis->CreatePositionFromTimestamp(90061, ZLDatePrecisionSecond), 1);
    EXPECT_EQ(ZLDateRangeProperty::TimeSpanOf(forward->GetSpan()), ZLTimeSpan(0, 0, 0, 1, 1, 1, 1));
}

// Precisions that have no span part, such as 9 and 1, give a zero span instead of an error.
TEST(DateRangeProperty, SpansByPrecisionCountAndParts)
{
    auto axis = Axis();
    EXPECT_EQ(SpanOf(axis->CreateUnitSpan(ZLDatePrecisionWeek)), ZLTimeSpan(0, 0, 1, 0, 0, 0, 0));
    EXPECT_EQ(SpanOf(axis->CreateSpanFromCount(4, ZLDatePrecisionMonth)), ZLTimeSpan(0, 4, 0, 0, 0, 0, 0));
    EXPECT_EQ(SpanOf(axis->CreateSpanFromCount(4, 9)), ZLTimeSpan());
    EXPECT_EQ(SpanOf(axis->CreateSpanFromCount(4, 1)), ZLTimeSpan());
    // The parts are set, not added up. Precision 5 is the day, so the later 4 replaces the 3, the
    // hours stay at 2, and the entry with precision 0 is ignored.
    EXPECT_EQ(SpanOf(axis->CreateSpanFromParts({{3, ZLDatePrecisionDay}, {2, ZLDatePrecisionHour}, {4, 5}, {9, 0}})),
              ZLTimeSpan(0, 0, 0, 4, 2, 0, 0));
    // Seconds are not carried into larger units: 75 stays 75 and does not become one minute and 15
    // seconds.
    EXPECT_EQ(SpanOf(axis->CreateSpanFromSeconds(75)), ZLTimeSpan(0, 0, 0, 0, 0, 0, 75));
}

// An age must not claim more than the vaguer date knows. With a birth known to the year, the
// months and days up to 12 March 2020 are dropped and exactly 30 years remain.
TEST(DateRangeProperty, AgesKeepOnlyUnitsOfTheCoarserPrecision)
{
    auto axis = Axis();
    const ZLCalendar& calendar = *axis->GetCalendar();
    auto born = ZLDateRangePosition_Auto::Create(axis.get(), calendar.DateFromComponents(1, 1990, 1, 1, 0, 0, 0,
                                                                                          ZLDatePrecisionYear));
    auto event = ZLDateRangePosition_Auto::Create(
        axis.get(), calendar.DateFromComponents(1, 2020, 3, 12, 14, 30, 5, ZLDatePrecisionSecond));
    const ZLTimeSpan age = SpanOf(axis->SpanBetweenAtCoarserPrecision(born.get(), event.get()));
    EXPECT_EQ(age, ZLTimeSpan(30, 0, 0, 0, 0, 0, 0));

    auto day = ZLDateRangePosition_Auto::Create(axis.get(), calendar.DateFromComponents(1, 1990, 1, 1, 0, 0, 0,
                                                                                         ZLDatePrecisionDay));
    // The full difference is computed instead of written out, so the check is about what gets cut
    // off: the units down to days must match, and hours, minutes and seconds must be zero.
    const ZLTimeSpan exact = SpanOf(axis->SpanBetween(day.get(), event.get()));
    const ZLTimeSpan byDay = SpanOf(axis->SpanBetweenAtCoarserPrecision(day.get(), event.get()));
    EXPECT_EQ(byDay, ZLTimeSpan(exact.years, exact.months, exact.weeks, exact.days, 0, 0, 0));
}

// These operations return new positions and leave the one passed in as it was, which is why the
// same position can serve for snapping, adding and copying.
TEST(DateRangeProperty, SnapsAddsAndDividesThroughTheCalendar)
{
    auto axis = Axis();
    const ZLCalendar& calendar = *axis->GetCalendar();
    auto position =
        ZLDateRangePosition_Auto::Create(axis.get(), calendar.DateFromComponents(1, 2020, 3, 12, 14, 37, 0, 7));
    // On a grid of 15 minutes, 14:37 lands on 14:30, which is 7 minutes away, while 14:45 is 8
    // away.
    auto snapped = axis->SnapPosition(position.get(), axis->CreateSpanFromCount(15, ZLDatePrecisionMinute).get());
    EXPECT_EQ(static_cast<ZLDateRangePosition*>(snapped.get())->GetDate().minute, 30);

    auto later = axis->AddSpan(position.get(), axis->CreateSpanFromCount(1, ZLDatePrecisionMonth).get());
    EXPECT_EQ(static_cast<ZLDateRangePosition*>(later.get())->GetDate().month, 4);
    EXPECT_EQ(axis->CopyPosition(position.get())->GetValue(), position->GetValue());

    // 7259 seconds hold two whole hours or four whole half hours, and the 59 left over are
    // dropped. A step of zero length answers 0 instead of dividing by it.
    auto hour = axis->CreatePositionFromTimestamp(7200 + 59, ZLDatePrecisionSecond);
    EXPECT_EQ(axis->DivideOffset(hour.get(), axis->CreateSpanFromCount(1, ZLDatePrecisionHour).get()), 2);
    EXPECT_EQ(axis->DivideOffset(hour.get(), axis->CreateSpanFromCount(30, ZLDatePrecisionMinute).get()), 4);
    EXPECT_EQ(axis->DivideOffset(hour.get(), axis->CreateSpanFromCount(0, ZLDatePrecisionHour).get()), 0);
}

// Stepping is not offered for span texts: the text comes back unchanged with the cursor where it
// was and nothing selected. Position texts do step, with the calendar doing the work.
TEST(DateRangeProperty, TextFieldOperationsFollowTheCalendar)
{
    auto axis = Axis();
    const ZLTextFieldState span = axis->StepSpanComponent("2 days", 3, 1);
    EXPECT_EQ(span.text, "2 days");
    EXPECT_EQ(span.selectionStart, 3);
    EXPECT_EQ(span.selectionLength, 0);

    ZLTextFieldState state;
    EXPECT_TRUE(axis->SuggestSpans("", 0, state).empty());
    // A selection start of -1 means there is no cursor to place. Empty input gives that along with
    // an empty list.
    EXPECT_EQ(state.selectionStart, -1);
    // The suggestion holds the completed text, while the state hands back what was typed with its
    // cursor at 2, so the field itself stays as the user left it.
    const auto suggestions = axis->SuggestSpans("3d", 2, state);
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_EQ(suggestions[0].text, "3 days");
    EXPECT_EQ(suggestions[0].selectionStart, -1);
    EXPECT_EQ(state.text, "3d");
    EXPECT_EQ(state.selectionStart, 2);

    const ZLTextFieldState stepped = axis->StepPositionComponent("12 Mar 2020", 1, 1);
    EXPECT_EQ(stepped.text, axis->GetCalendar()->StepComponentAtCursor("12 Mar 2020", 1, 1).text);
}

// The clock is read before and after the call, because midnight may pass in between. The date is
// compared just when both readings fall on the same day; the era is checked either way. Eras are
// numbered from 0, so the last one is the count minus 1.
TEST(DateRangeProperty, NowIsADateOfTheLastEraAtTheFinestPrecisionItHas)
{
    auto axis = Axis();
    const FMLibrary::DateTimeStamp before = FMLibrary::DateTimeStamp::NowLocal();
    auto now = axis->CreatePositionForNow();
    const FMLibrary::DateTimeStamp after = FMLibrary::DateTimeStamp::NowLocal();
    const ZLDate date = static_cast<ZLDateRangePosition*>(now.get())->GetDate();
    EXPECT_EQ(date.era, axis->GetCalendar()->GetEraCount() - 1);
    if (before.Day() == after.Day()) {
        EXPECT_EQ(date.year, after.Year());
        EXPECT_EQ(date.month, after.Month());
        EXPECT_EQ(date.day, after.Day());
    }
}

// An axis may exist without a calendar, so its operations need an answer that does not go through
// one. The calendar questions answer false, a value still gets its end at 86400 seconds, and its
// text is not empty.
TEST(DateRangeProperty, WithoutACalendarEveryOperationStillAnswers)
{
    auto axis = ZLDateRangeProperty_Auto::Create(true, 0, FMLibrary::Guid(kGuid), "Bare", "day", "year", "month",
                                                 nullptr);
    EXPECT_FALSE(axis->IsGregorian());
    EXPECT_FALSE(axis->IsAbsolute());
    auto value = axis->CreateValueFromTimestamp(0, 86400);
    EXPECT_EQ(value->GetEndPosition()->GetValue(), 86400);
    EXPECT_FALSE(axis->FormatValue(value.get()).empty());
    // Tick marks follow from the unit scale, so the scale is set first. A major span has to come
    // out even with no calendar to supply units.
    axis->SetUnitScale(432);
    EXPECT_NE(axis->GetTickMarks().majorSpan, nullptr);
    // Here it is enough that the call returns, as there are no calendar formats to refresh.
    axis->RefreshFormats();
    // A missing calendar is left out of the XML rather than written as an empty element, which the
    // reader would report as invalid.
    EXPECT_EQ(axis->ToXml()->GetChild("Calendar"), nullptr);
}
