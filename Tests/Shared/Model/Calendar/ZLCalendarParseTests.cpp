#include <gtest/gtest.h>

#include "Library/ZLDateFormatDelegate.h"
#include "Library/ZLSettableDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLColumnDateReading.h"
#include "Model/Calendar/ZLDateParseState.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Support/CalendarFixtures.h"
#include "Support/TestServices.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

// Found by the test macros through the range's own namespace.
std::ostream& operator<<(std::ostream& out, const ZLDateParseRange& range)
{
    return out << "(" << range.position << ", " << range.length << ")";
}

namespace {

constexpr std::int64_t kZero = ZellTest::kTestCalendarZero;

using Range = ZLDateParseRange;
const Range kAbsent{-1, 0};

// Thirteen months of 28 days (the last one 29 in leap years), a five-day week and two eras
// with names of their own.
std::unique_ptr<ZLCalendar> MakeCustomCalendar()
{
    static const char* const kNames[13] = {"Primus",  "Secundus", "Tertius", "Quartus", "Quintus",
                                           "Sextus",  "Septimus", "Octavus", "Nonus",   "Decimus",
                                           "Undecim", "Duodecim", "Tredecim"};
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 13; ++i) {
        const std::string name = kNames[i];
        months.push_back(ZLMonth_Auto::Create(i, 28, i == 12 ? 29 : 28, name, name.substr(0, 3) + "x"));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    static const char* const kDays[5][2] = {
        {"Oneday", "One"}, {"Twoday", "Two"}, {"Threeday", "Thr"}, {"Fourday", "Fou"}, {"Fiveday", "Fiv"}};
    for (int i = 0; i < 5; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, kDays[i][0], kDays[i][1]));
    }
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 100000, true, false, "Before Founding", "BF"));
    eras.push_back(ZLEra_Auto::Create(1, 100000, false, true, "After Founding", "AF"));
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 20, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, false, "Custom", "", std::move(eras),
                                   std::move(months), std::move(weekdays));
}

class ParseTest : public ::testing::Test {
protected:
    void TearDown() override { ZellTest::ResetTestServices(); }

    ZLDateParseState ParseAtEnd(const std::string& text, bool complete = true) const
    {
        return calendar->Parse(text, static_cast<int>(text.size()), complete);
    }

    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
};

struct AbsoluteCase {
    const char* text;
    int era;
    std::int64_t year;
    int month, day, hour, minute;
    int precision;
    Range dayRange, monthRange, yearRange;
};

TEST_F(ParseTest, AbsoluteDatesInTheDefaultCalendar)
{
    const AbsoluteCase cases[] = {
        {"12 March 2020", 1, 2020, 3, 12, 0, 0, 5, {0, 2}, {3, 5}, {9, 4}},
        {"March 12, 2020", 1, 2020, 3, 12, 0, 0, 5, {6, 2}, {0, 5}, {10, 4}},
        {"12-Mar-2020", 1, 2020, 3, 12, 0, 0, 5, {0, 2}, {3, 3}, {7, 4}},
        {"March 2020", 1, 2020, 3, 1, 0, 0, 3, kAbsent, {0, 5}, {6, 4}},
        {"2020", 1, 2020, 1, 1, 0, 0, 2, kAbsent, kAbsent, {0, 4}},
        {"12 Mar 2020 14:30", 1, 2020, 3, 12, 14, 30, 7, {0, 2}, {3, 3}, {7, 4}},
        {"1/2/2020", 1, 2020, 2, 1, 0, 0, 5, {0, 1}, {2, 1}, {4, 4}},
        {"1/2/20", 1, 20, 2, 1, 0, 0, 5, {0, 1}, {2, 1}, {4, 2}},
        {"12 Mar 20", 1, 20, 3, 12, 0, 0, 5, {0, 2}, {3, 3}, {7, 2}},
        {"500 BC", 0, 500, 1, 1, 0, 0, 2, kAbsent, kAbsent, {0, 3}},
        {"500BC", 0, 500, 1, 1, 0, 0, 2, kAbsent, kAbsent, {0, 3}},
        {"2.5 billion", 1, 2500000000LL, 1, 1, 0, 0, 2, kAbsent, kAbsent, {0, 11}},
        {"3.5 billion BC", 0, 3500000000LL, 1, 1, 0, 0, 2, kAbsent, kAbsent, {0, 11}},
        {"12 March 2020 10:30 pm", 1, 2020, 3, 12, 22, 30, 7, {0, 2}, {3, 5}, {9, 4}},
        {"12 March 2020 12 am", 1, 2020, 3, 12, 0, 0, 6, {0, 2}, {3, 5}, {9, 4}},
        {"12 March 2020 midnight", 1, 2020, 3, 12, 24, 0, 6, {0, 2}, {3, 5}, {9, 4}},
    };
    for (const AbsoluteCase& c : cases) {
        SCOPED_TRACE(c.text);
        const ZLDateParseState state = ParseAtEnd(c.text);
        ASSERT_TRUE(state.valid);
        EXPECT_TRUE(state.found);
        EXPECT_EQ(state.date.era, c.era);
        EXPECT_EQ(state.date.year, c.year);
        EXPECT_EQ(state.date.month, c.month);
        EXPECT_EQ(state.date.day, c.day);
        EXPECT_EQ(state.date.hour, c.hour);
        EXPECT_EQ(state.date.minute, c.minute);
        EXPECT_EQ(state.date.precision, c.precision);
        EXPECT_EQ(state.dayRange, c.dayRange);
        EXPECT_EQ(state.monthRange, c.monthRange);
        EXPECT_EQ(state.yearRange, c.yearRange);
        EXPECT_EQ(state.text, c.text);
        EXPECT_TRUE(state.unparsedRanges.empty());
        EXPECT_FALSE(state.displayText.empty());
        EXPECT_EQ(state.date.timestamp,
                  calendar->TimestampFromComponents(c.era, c.year, c.month, c.day, c.hour, c.minute, 0));
    }
}

TEST_F(ParseTest, TheYearMonthFormReadsAsThatMonthAndOtherNumberPairsAsBefore)
{
    struct Case {
        const char* text;
        int era;
        std::int64_t year;
        int month, hour, precision;
        Range monthRange, yearRange;
        std::vector<Range> unparsed;
    };
    const Case cases[] = {
        {"1068-09", 1, 1068, 9, 0, 3, {5, 2}, {0, 4}, {}},
        // An approximate date's mark is read, and left aside.
        {"circa 1367-04", 1, 1367, 4, 0, 3, {11, 2}, {6, 4}, {}},
        {"c. 1066-12", 1, 1066, 12, 0, 3, {8, 2}, {3, 4}, {}},
        {"12345-01", 1, 12345, 1, 0, 3, {6, 2}, {0, 5}, {}},
        {"1068-09 BC", 0, 1068, 9, 0, 3, {5, 2}, {0, 4}, {}},
        {"1068-09 14:30", 1, 1068, 9, 14, 7, {5, 2}, {0, 4}, {}},
        // A month of one digit, a slash, and the month first.
        {"1068-9", 1, 1068, 9, 0, 3, {5, 1}, {0, 4}, {}},
        {"1068/09", 1, 1068, 9, 0, 3, {5, 2}, {0, 4}, {}},
        {"03/1850", 1, 1850, 3, 0, 3, {0, 2}, {3, 4}, {}},
        {"12/1850", 1, 1850, 12, 0, 3, {0, 2}, {3, 4}, {}},
        {"3-1850", 1, 1850, 3, 0, 3, {0, 1}, {2, 4}, {}},
        // Not the form: the first number is the year, as it always was.
        {"1914-18", 1, 1914, 1, 0, 2, kAbsent, {0, 4}, {{4, 3}}},
        {"1068-00", 1, 1068, 1, 0, 2, kAbsent, {0, 4}, {{4, 3}}},
        {"886-09", 1, 886, 1, 0, 2, kAbsent, {0, 3}, {{3, 3}}},
        {"13/1850", 1, 13, 1, 0, 2, kAbsent, {0, 2}, {{2, 5}}},
        {"1068 09", 1, 1068, 1, 0, 2, kAbsent, {0, 4}, {{5, 2}}},
        {"12 1068-09", 1, 12, 1, 0, 2, kAbsent, {0, 2}, {{3, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ZLDateParseState state = ParseAtEnd(c.text);
        ASSERT_TRUE(state.valid);
        EXPECT_EQ(state.date.era, c.era);
        EXPECT_EQ(state.date.year, c.year);
        EXPECT_EQ(state.date.month, c.month);
        EXPECT_EQ(state.date.day, 1);
        EXPECT_EQ(state.date.hour, c.hour);
        EXPECT_EQ(state.date.precision, c.precision);
        EXPECT_EQ(state.monthRange, c.monthRange);
        EXPECT_EQ(state.yearRange, c.yearRange);
        EXPECT_EQ(state.dayRange, kAbsent);
        EXPECT_EQ(state.unparsedRanges, c.unparsed);
    }
    bool ok = false;
    const ZLDate end = calendar->ParseEndDate("circa 1367-04", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(end.timestamp, calendar->TimestampFromComponents(1, 1367, 5, 1, 0, 0, 0));
}

TEST_F(ParseTest, BigYearsAreCapped)
{
    // 4.5 x 10^15 years lie beyond the 64-bit axis: found, read and capped, but no valid date.
    ZLDateParseState state;
    const std::string leftover = calendar->ParseYear("9999999 billion", state);
    EXPECT_TRUE(state.found);
    EXPECT_EQ(state.date.year, 4500000000000000LL);
    EXPECT_EQ(state.yearRange, (Range{0, 15}));
    EXPECT_EQ(leftover, std::string(15, ' '));
    // The point is a point or a decimal comma, no other character: "2x5 million" is no big
    // year. Typed in a window, "1,5 million" is what the decimal comma says.
    ZLDateParseState wildcard;
    calendar->ParseYear("2x5 million", wildcard);
    EXPECT_NE(wildcard.date.year, 2000000);
    ZLDateParseState comma;
    calendar->ParseYear("1,5 million", comma);
    EXPECT_EQ(comma.date.year, 1500000);
}

TEST_F(ParseTest, ComponentRangesOfTimesAndEras)
{
    ZLDateParseState state = ParseAtEnd("12 March 2020 10:30 pm");
    EXPECT_EQ(state.hourRange, (Range{14, 2}));
    EXPECT_EQ(state.minuteRange, (Range{17, 2}));
    EXPECT_EQ(state.amPmRange, (Range{20, 2}));
    EXPECT_EQ(state.secondRange, kAbsent);

    state = ParseAtEnd("500BC");
    EXPECT_EQ(state.eraRange, (Range{3, 2})); // the era word only, not the digits before it
    state = ParseAtEnd("500 BC");
    EXPECT_EQ(state.eraRange, (Range{4, 2}));

    state = ParseAtEnd("12 March 2020 midnight");
    EXPECT_EQ(state.midnightRange, (Range{14, 8}));
    EXPECT_EQ(state.hourRange, kAbsent);
}

TEST_F(ParseTest, TextsThatAreNoValidDate)
{
    ZLDateParseState state = ParseAtEnd("2020/13/45");
    EXPECT_TRUE(state.found);
    EXPECT_FALSE(state.valid);
    EXPECT_TRUE(state.displayText.empty());
    ASSERT_EQ(state.unparsedRanges.size(), 1u);
    EXPECT_EQ(state.unparsedRanges[0], (Range{0, 10}));
    // The reset date: year 1 of the last era at year precision.
    EXPECT_EQ(state.date.era, 1);
    EXPECT_EQ(state.date.year, 1);
    EXPECT_EQ(state.date.precision, 2);

    state = ParseAtEnd("31/02/2020");
    EXPECT_TRUE(state.found);
    EXPECT_FALSE(state.valid);

    state = ParseAtEnd("March");
    EXPECT_FALSE(state.valid);
    ASSERT_EQ(state.unparsedRanges.size(), 1u);
    EXPECT_EQ(state.unparsedRanges[0], (Range{0, 5}));

    bool ok = true;
    const ZLDate date = calendar->ParseDate("31/02/2020", ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(date.timestamp, ZLDate().timestamp);
}

TEST_F(ParseTest, UnusedTextIsListedAsUnparsedRuns)
{
    const ZLDateParseState state = ParseAtEnd("12 March 2020 xyz  ab");
    ASSERT_TRUE(state.valid);
    ASSERT_EQ(state.unparsedRanges.size(), 2u);
    EXPECT_EQ(state.unparsedRanges[0], (Range{14, 3}));
    EXPECT_EQ(state.unparsedRanges[1], (Range{19, 2}));
}

TEST_F(ParseTest, KeywordsOnlyAsTheWholeText)
{
    const ZLDate now = calendar->Now(8);
    for (const char* text : {"today", "TODAY", "now"}) {
        const ZLDateParseState state = ParseAtEnd(text);
        ASSERT_TRUE(state.valid) << text;
        EXPECT_EQ(state.date.precision, 8);
        EXPECT_LE(std::abs(state.date.timestamp - now.timestamp), 5);
        EXPECT_TRUE(state.unparsedRanges.empty());
    }
    const ZLDateParseState tomorrow = ParseAtEnd("Tomorrow");
    ASSERT_TRUE(tomorrow.valid);
    EXPECT_EQ(tomorrow.date.precision, 5);
    EXPECT_EQ(tomorrow.date.hour, 0);
    EXPECT_EQ(tomorrow.date.timestamp, calendar->Now(5).timestamp + 86400);
    EXPECT_EQ(ParseAtEnd("yesterday").date.timestamp, calendar->Now(5).timestamp - 86400);
    EXPECT_FALSE(ParseAtEnd(" today").valid);
}

TEST_F(ParseTest, TypedWeekdayIsRewrittenAndLaterRangesMove)
{
    ZLDateParseState state = ParseAtEnd("Monday 12 March 2020");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.text, "Thursday 12 March 2020");
    EXPECT_EQ(state.weekdayRange, (Range{0, 8}));
    EXPECT_EQ(state.dayRange, (Range{9, 2}));
    EXPECT_EQ(state.monthRange, (Range{12, 5}));
    EXPECT_EQ(state.yearRange, (Range{18, 4}));
    EXPECT_EQ(state.selection, (Range{22, 0}));
    EXPECT_TRUE(state.unparsedRanges.empty());

    state = ParseAtEnd("12 Mar 2020 mon xyz");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.text, "12 Mar 2020 Thu xyz"); // the short form stays short
    ASSERT_EQ(state.unparsedRanges.size(), 1u);
    EXPECT_EQ(state.unparsedRanges[0], (Range{16, 3}));
}

TEST_F(ParseTest, NumericDatesFollowThePreferredOrder)
{
    EXPECT_EQ(ParseAtEnd("1/2/2020").date.month, 2);

    ZellTest::TestDateFormat().SetShortDateFormat("%m/%d/%Y");
    ZLDateParseState state = ParseAtEnd("1/2/2020");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.month, 1);
    EXPECT_EQ(state.date.day, 2);
    EXPECT_EQ(state.monthRange, (Range{0, 1}));
    EXPECT_EQ(state.dayRange, (Range{2, 1}));

    // Not a date in month-day-year order: day-month-year is taken, with its ranges.
    state = ParseAtEnd("31/12/2020");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.month, 12);
    EXPECT_EQ(state.date.day, 31);
    EXPECT_EQ(state.dayRange, (Range{0, 2}));

    ZellTest::TestDateFormat().SetShortDateFormat("%Y-%m-%d");
    state = ParseAtEnd("2020-03-12");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.year, 2020);
    EXPECT_EQ(state.date.day, 12);

    // A last number of four digits is the year whatever the order preferred, as the export
    // writes 26 April of year 7; one that makes no date with the year last makes none.
    for (const char* text : {"26/04/0007", "26-04-0007"}) {
        SCOPED_TRACE(text);
        state = ParseAtEnd(text);
        ASSERT_TRUE(state.valid);
        EXPECT_EQ(state.date.year, 7);
        EXPECT_EQ(state.date.month, 4);
        EXPECT_EQ(state.date.day, 26);
        bool ok = false;
        ZLColumnDateReading reading;
        reading.dayMonthOrder = ZLDateFormatDelegate::MonthDayYear;
        calendar->ParseColumnDate(text, false, reading, ok);
        EXPECT_FALSE(ok) << "not a date month first, nor one year first";
        EXPECT_TRUE(reading.readsDayFirst);
    }
    EXPECT_FALSE(ParseAtEnd("31/02/0007").valid);
    EXPECT_EQ(ParseAtEnd("2/6/0003").date.month, 6);

    // In a column, a first number of one or two digits is the day or the month in the column's
    // order, never the year the preference puts first.
    struct ColumnCase {
        const char* text;
        int order;
        int month;
        int day;
    };
    for (const ColumnCase& c : {ColumnCase{"3/1/5 AD", ZLDateFormatDelegate::DayMonthYear, 1, 3},
                                ColumnCase{"3/1/5 AD", ZLDateFormatDelegate::MonthDayYear, 3, 1},
                                ColumnCase{"12/11/10 BC", ZLDateFormatDelegate::DayMonthYear, 11, 12}}) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        ZLColumnDateReading reading;
        reading.dayMonthOrder = c.order;
        const ZLDate date = calendar->ParseColumnDate(c.text, false, reading, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
    }
}

TEST_F(ParseTest, PartlyTypedMonthIsCompleted)
{
    ZLDateParseState state = calendar->Parse("12 Ma 2020", 5, true);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.text, "12 March 2020");
    EXPECT_EQ(state.selection, (Range{5, 4}));
    EXPECT_EQ(state.date.month, 3);
    EXPECT_EQ(state.date.day, 12);
    EXPECT_EQ(state.date.precision, 5);
    EXPECT_EQ(state.monthRange, (Range{3, 5}));
    EXPECT_EQ(state.yearRange, (Range{9, 4}));

    // At the end of the text the selection stops at the end instead of one past it.
    state = ParseAtEnd("12 Ma");
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.text, "12 March");
    EXPECT_EQ(state.date.year, 12);
    EXPECT_EQ(state.date.month, 3);
    EXPECT_EQ(state.selection, (Range{5, 3}));

    // No date: the first candidate's completion stays, inside the text.
    state = calendar->Parse("Ju", 2, true);
    EXPECT_FALSE(state.valid);
    EXPECT_EQ(state.text, "June");
    EXPECT_LE(state.selection.position + state.selection.length, static_cast<int>(state.text.size()));

    // Without completion nothing is completed, and the first number is read as the year.
    state = calendar->Parse("12 Ma 2020", 5, false);
    EXPECT_EQ(state.text, "12 Ma 2020");
    EXPECT_EQ(state.date.year, 12);

    // Ranges found before the completion move with the text behind the word.
    state = calendar->Parse("Ma 2020 10:30", 2, true);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.text, "March 2020 10:30");
    EXPECT_EQ(state.hourRange, (Range{11, 2}));
}

TEST_F(ParseTest, EndDateIsOneUnitOfThePrecisionLater)
{
    bool ok = false;
    const ZLDate march = calendar->ParseEndDate("March 2020", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(march.timestamp, calendar->TimestampFromComponents(1, 2020, 4, 1, 0, 0, 0));
    const ZLDate year = calendar->ParseEndDate("2020", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(year.timestamp, calendar->TimestampFromComponents(1, 2021, 1, 1, 0, 0, 0));
    const ZLDate day = calendar->ParseEndDate("12 March 2020", ok);
    EXPECT_EQ(day.timestamp, calendar->TimestampFromComponents(1, 2020, 3, 13, 0, 0, 0));
    EXPECT_EQ(calendar->ParseEndDate("12 March 2020 14:30", ok).timestamp,
              calendar->ParseDate("12 March 2020 14:30", ok).timestamp);
    calendar->ParseEndDate("no date", ok);
    EXPECT_FALSE(ok);
}

struct TimeCase {
    const char* text;
    bool found;
    int hour, minute, second, precision;
};

TEST_F(ParseTest, TimeOfDayStage)
{
    const TimeCase cases[] = {
        {"10:30 pm", true, 22, 30, 0, 7}, {"10:30PM", true, 22, 30, 0, 7},  {"12 am", true, 0, 0, 0, 6},
        {"12 pm", true, 12, 0, 0, 6},     {"13 pm", true, 13, 0, 0, 6},     {"9am", true, 9, 0, 0, 6},
        {"14:30:15", true, 14, 30, 15, 8}, {"14:61", false, 0, 0, 0, 2},    {"14:60", true, 14, 60, 0, 7},
        {"24:00", true, 24, 0, 0, 7},     {"25:00", false, 0, 0, 0, 2},     {"1430 hrs", true, 14, 30, 0, 7},
        {"1430h", true, 14, 30, 0, 7},    {"1430", false, 0, 0, 0, 2},      {"MIDNIGHT", true, 24, 0, 0, 6},
        // The marker with its dots, as people write it.
        {"1:45 p.m.", true, 13, 45, 0, 7}, {"1:45 P.M", true, 13, 45, 0, 7}, {"10 a.m.", true, 10, 0, 0, 6},
        {"12 a.m.", true, 0, 0, 0, 6},    {"9:05:30a.m.", true, 9, 5, 30, 8},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        ZLDateParseState state;
        bool found = false;
        const std::string leftover = calendar->ParseTimeOfDay(c.text, state, found);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(state.date.hour, c.hour);
        EXPECT_EQ(state.date.minute, c.minute);
        EXPECT_EQ(state.date.second, c.second);
        EXPECT_EQ(state.date.precision, c.precision);
        EXPECT_EQ(leftover.size(), std::string(c.text).size());
        EXPECT_EQ(leftover.find_first_not_of(' ') == std::string::npos, c.found);
    }

    ZLDateParseState state;
    bool found = false;
    calendar->ParseTimeOfDay("14:30:15", state, found);
    EXPECT_EQ(state.hourRange, (Range{0, 2}));
    EXPECT_EQ(state.minuteRange, (Range{3, 2}));
    EXPECT_EQ(state.secondRange, (Range{6, 2}));
    calendar->ParseTimeOfDay("at midnight", state, found);
    EXPECT_EQ(state.midnightRange, (Range{3, 8}));

    // An ISO 8601 time is read from its "T" on, its zone and the fraction of its second left
    // aside; the date before it is left to the date stages.
    const std::string iso = "2024-01-02T13:45:07.250+02:00";
    const std::string leftover = calendar->ParseTimeOfDay(iso, state, found);
    ASSERT_TRUE(found);
    EXPECT_EQ(leftover, "2024-01-02" + std::string(iso.size() - 10, ' '));
    EXPECT_EQ(state.date.hour, 13);
    EXPECT_EQ(state.date.second, 7);
    EXPECT_EQ(state.hourRange, (Range{11, 2}));
    EXPECT_EQ(state.secondRange, (Range{17, 2}));
}

TEST_F(ParseTest, OddDayLengthReadsNoAmPm)
{
    const auto odd = ZellTest::MakeTestCalendar(ZLCalendarType::Absolute, 25);
    ZLDateParseState state;
    bool found = true;
    odd->ParseTimeOfDay("10 pm", state, found);
    EXPECT_FALSE(found);
    const std::string leftover = odd->ParseTimeOfDay("10:00 pm", state, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(state.date.hour, 10);
    EXPECT_EQ(leftover, "      pm");
}

TEST_F(ParseTest, ZeroHourOffsets)
{
    const auto calendarZ = ZellTest::MakeTestCalendar(ZLCalendarType::ZeroHour);
    ZLDateParseState state = calendarZ->Parse("-2:30", 5, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero - 2 * 3600 - 30 * 60);
    EXPECT_EQ(state.date.precision, 7);
    EXPECT_EQ(state.signRange, (Range{0, 1}));
    EXPECT_EQ(state.hourRange, (Range{1, 1}));
    EXPECT_EQ(state.minuteRange, (Range{3, 2}));
    EXPECT_TRUE(state.unparsedRanges.empty());

    state = calendarZ->Parse(" + 5:30:15", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero + 5 * 3600 + 30 * 60 + 15);
    EXPECT_EQ(state.hourRange, (Range{3, 1}));
    EXPECT_EQ(state.date.precision, 8);

    state = calendarZ->Parse("5.5", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero + 5 * 3600);
    EXPECT_EQ(state.date.precision, 6);

    bool matched = true;
    bool negative = false;
    std::int32_t hours = 0, minutes = 0, seconds = 0;
    int precision = 0;
    ZLDateParseState stage;
    EXPECT_EQ(calendarZ->ParseZeroHourOffset("5 days", stage, matched, negative, hours, minutes, seconds, precision),
              "");
    EXPECT_FALSE(matched);
    EXPECT_FALSE(calendarZ->Parse("5 days", 0, false).found);
    // More hours than an int holds is no offset.
    EXPECT_FALSE(calendarZ->Parse("99999999999", 0, false).found);
}

TEST_F(ParseTest, FloatingDayNumbers)
{
    const auto days = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingDay);
    for (const char* text : {"day 12", "D12", "d 12"}) {
        const ZLDateParseState state = days->Parse(text, 0, false);
        ASSERT_TRUE(state.valid) << text;
        EXPECT_EQ(state.date.timestamp, kZero + 12 * 86400) << text;
        EXPECT_EQ(state.date.precision, 5);
        EXPECT_EQ(state.dayNumberRange.length, 2);
    }
    const ZLDateParseState timed = days->Parse("Day -2 10:30 pm", 0, false);
    ASSERT_TRUE(timed.valid);
    EXPECT_EQ(timed.date.timestamp, kZero - 2 * 86400 + 22 * 3600 + 30 * 60);
    EXPECT_EQ(timed.date.precision, 7);
    EXPECT_EQ(timed.dayNumberRange, (Range{4, 2}));
    EXPECT_FALSE(days->Parse("day", 0, false).found);
    EXPECT_FALSE(days->Parse("day 99999999999", 0, false).found);
}

TEST_F(ParseTest, FloatingWeekNumbersWithWeekdayAndTime)
{
    const auto weeks = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingWeek);
    ZLDateParseState state = weeks->Parse("week 3 Tuesday 10am", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero + (3 * 7 + 2) * 86400 + 10 * 3600);
    EXPECT_EQ(state.date.precision, 6);
    EXPECT_EQ(state.weekNumberRange, (Range{5, 1}));
    EXPECT_EQ(state.weekdayRange, (Range{7, 7}));

    state = weeks->Parse("wk 3", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero + 3 * 7 * 86400);
    EXPECT_EQ(state.date.precision, 4);
    EXPECT_TRUE(weeks->Parse("week 3rd", 0, false).valid);
    EXPECT_FALSE(weeks->Parse("Tuesday", 0, false).found);
}

TEST_F(ParseTest, FloatingWeekdaysNameTheirOwnDayWhenWeeksStartMidweek)
{
    // Weeks counted from a Wednesday: week 0 runs Wednesday to Tuesday.
    const auto weeks = ZellTest::MakeTestCalendar(ZLCalendarType::FloatingWeek, 24, kZero + 3 * 86400);
    ZLDateParseState state = weeks->Parse("week 0 Sun", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.timestamp, kZero + 3 * 86400 + 4 * 86400);
    EXPECT_EQ(state.date.weekday, 0);
    state = weeks->Parse("week 2 Wednesday", 0, false);
    EXPECT_EQ(state.date.timestamp, kZero + 3 * 86400 + 14 * 86400);
    // The shown text reads back as the same day.
    const ZLDateParseState again = weeks->Parse(state.displayText, 0, false);
    ASSERT_TRUE(again.valid) << state.displayText;
    EXPECT_EQ(again.date.timestamp, state.date.timestamp) << state.displayText;
}

TEST_F(ParseTest, CustomCalendarReadsItsOwnNames)
{
    const auto custom = MakeCustomCalendar();
    ZLDateParseState state = custom->Parse("Threeday 5 Tredecim 300 BF", 0, false);
    ASSERT_TRUE(state.found);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.era, 0);
    EXPECT_EQ(state.date.year, 300);
    EXPECT_EQ(state.date.month, 13);
    EXPECT_EQ(state.date.day, 5);
    auto at = [&state](const Range& range) {
        return state.text.substr(static_cast<std::size_t>(range.position), static_cast<std::size_t>(range.length));
    };
    EXPECT_EQ(at(state.eraRange), "BF");
    EXPECT_EQ(at(state.monthRange), "Tredecim");
    EXPECT_EQ(at(state.dayRange), "5");
    // The weekday is rewritten with one of the calendar's five.
    const std::string weekday = state.text.substr(0, static_cast<std::size_t>(state.weekdayRange.length));
    EXPECT_EQ(weekday, custom->GetWeekdays()[static_cast<std::size_t>(state.date.weekday)]->GetName());

    state = custom->Parse("2 Quax 12 after founding", 0, false);
    ASSERT_TRUE(state.valid);
    EXPECT_EQ(state.date.month, 4);
    EXPECT_EQ(state.date.era, 1);
    EXPECT_EQ(state.eraRange, (Range{10, 14}));
    EXPECT_EQ(state.monthRange, (Range{2, 4}));

    state = custom->Parse("29 Tredecim 4", 0, false); // year 4 of the last era is a leap year
    EXPECT_TRUE(state.valid);
    state = custom->Parse("29 Primus 4", 0, false);
    EXPECT_TRUE(state.found);
    EXPECT_FALSE(state.valid);
    // The default calendar's names mean nothing here.
    EXPECT_FALSE(custom->Parse("March", 0, false).found);
    state = custom->Parse("12 Tred", 7, true);
    EXPECT_EQ(state.text, "12 Tredecim");
}

TEST_F(ParseTest, OverlongNumbersLeaveTheComponentNotFound)
{
    const std::string big400(400, '7');
    const std::string texts[] = {
        "99999999999999999999 March 2020", // a 20-digit day
        "12 March " + big400,              // a 400-digit year
        big400,
        big400 + " billion",
        "1/99999999999999999999/2020",
        "12/" + big400 + "/2020",
        "99999999999 March 2020",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        ZLDateParseState state;
        EXPECT_NO_THROW(state = ParseAtEnd(text));
        EXPECT_FALSE(state.valid);
        bool ok = true;
        EXPECT_NO_THROW(calendar->ParseDate(text, ok));
        EXPECT_FALSE(ok);
    }
    ZLDateParseState state = ParseAtEnd("99999999999999999999 March 2020");
    EXPECT_EQ(state.dayRange, kAbsent);
    EXPECT_EQ(state.yearRange, (Range{27, 4}));
}

TEST_F(ParseTest, LongTextsAreNoDate)
{
    const std::string pasted = std::string(100 * 1024, '1');
    std::string words;
    while (words.size() < 100 * 1024) {
        words += "12 March 2020, ";
    }
    for (const std::string* text : {&pasted, static_cast<const std::string*>(&words)}) {
        for (ZLCalendarType type : {ZLCalendarType::Absolute, ZLCalendarType::FloatingWeek,
                                    ZLCalendarType::FloatingDay, ZLCalendarType::ZeroHour}) {
            const auto typed = ZellTest::MakeTestCalendar(type);
            ZLDateParseState state;
            EXPECT_NO_THROW(state = typed->Parse(*text, static_cast<int>(text->size()), true));
            EXPECT_FALSE(state.valid);
            EXPECT_FALSE(state.found);
        }
    }
    const ZLDateParseState state = ParseAtEnd(words);
    ASSERT_EQ(state.unparsedRanges.size(), 1u);
    EXPECT_EQ(state.unparsedRanges[0].length, static_cast<int>(words.size()));
    // A date with a few hundred blanks around it is still too long.
    EXPECT_FALSE(ParseAtEnd(std::string(300, ' ') + "12 March 2020").valid);
    EXPECT_TRUE(ParseAtEnd(std::string(100, ' ') + "12 March 2020").valid);
}

TEST_F(ParseTest, OddTextsNeverThrow)
{
    const std::string texts[] = {"",       std::string(1, '\0'), "////", "-", "+", ":", "pm", "12:", "BC",
                                 "day -",  "w-99999999999",      "\xff\xfe March 2020", "99:99:99",
                                 "1..2..3", "0 BC", "March 0", "0/0/0", "12 Ma\n2020", "-0:00.5x"};
    for (ZLCalendarType type : {ZLCalendarType::Absolute, ZLCalendarType::FloatingWeek,
                                ZLCalendarType::FloatingDay, ZLCalendarType::ZeroHour, ZLCalendarType(7)}) {
        const auto typed = ZellTest::MakeTestCalendar(type);
        for (const std::string& text : texts) {
            for (int cursor : {-5, 0, 3, static_cast<int>(text.size()), 1000}) {
                EXPECT_NO_THROW(typed->Parse(text, cursor, true)) << text;
            }
        }
    }
    EXPECT_FALSE(ParseAtEnd("0 BC").valid);
    EXPECT_FALSE(ParseAtEnd("March 0").found);
}

struct WholeCase {
    const char* text;
    bool whole;
};

// The whole reading is the lenient one refused where a word or number is left over: what it
// takes it reads as the same date, and the lenient reading still takes everything it took.
void ExpectWholeReadings(const ZLCalendar& calendar, const std::vector<WholeCase>& cases)
{
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.text);
        bool lenient = false;
        const ZLDate date = calendar.ParseDate(c.text, lenient);
        ASSERT_TRUE(lenient);
        bool whole = !c.whole;
        const ZLDate wholeDate = calendar.ParseWholeDate(c.text, whole);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(calendar.WholeDateRefusal(c.text) == ZLWholeDateRefusal::None, c.whole);
        bool wholeEnd = !c.whole;
        const ZLDate end = calendar.ParseWholeEndDate(c.text, wholeEnd);
        EXPECT_EQ(wholeEnd, c.whole);
        if (!c.whole) {
            continue;
        }
        EXPECT_EQ(wholeDate.timestamp, date.timestamp);
        EXPECT_EQ(wholeDate.precision, date.precision);
        EXPECT_EQ(end.timestamp, calendar.ParseEndDate(c.text, lenient).timestamp);
    }
}

TEST_F(ParseTest, AWholeDateLeavesNoWordOrNumberOver)
{
    ExpectWholeReadings(*calendar, {
                                       {"1850-03-01", true},
                                       {"Fri 1 Mar 1850", true},
                                       {"Friday, 1 March 1850", true},
                                       // A typed weekday is a date word even when the date's own replaces it.
                                       {"Mon 1 Mar 1850", true},
                                       {"1 March 1850", true},
                                       {"March 1, 1850", true},
                                       {"1/3/1850", true},
                                       {"1.3.1850", true},
                                       {"1850-03-01 10:30:15", true},
                                       {"1 Mar 1850 10:30 pm", true},
                                       {"1 Mar 1850 1430 hrs", true},
                                       {"12 March 2020 midnight", true},
                                       {"1850-03", true},
                                       {"March 1850", true},
                                       {" 1850 ", true},
                                       {"1850.", true},
                                       {"500 BC", true},
                                       {"500BC", true},
                                       {"15 March 44 BC", true},
                                       {"Fri 15 Mar 44 BC", true},
                                       {"2.5 billion BC", true},
                                       // Marked as approximate.
                                       {"c. 1850", true},
                                       {"c.1850", true},
                                       {"ca. 1850", true},
                                       {"circa 1850", true},
                                       {"1850?", true},
                                       {"c. 5 March 1850?", true},
                                       {"Chapter 12", false},
                                       {"Day 3", false},
                                       {"Book 2, ch 4", false},
                                       {"10 years later", false},
                                       {"Spring 1850", false},
                                       {"Q1 2024", false},
                                       {"1850-03-05/1850-03-07", false},
                                       {"Chapter 12 BC", false},
                                       {"1 March 1850 and after", false},
                                       {"1 March 1850 12", false},
                                       {"(1850)", false},
                                       {"1850??", false},
                                       {"cc 1850", false},
                                       // A partly typed month is completed only in the lenient reading.
                                       {"12 Ma", false},
                                       {"1850 Ju", false},
                                   });
    bool ok = true;
    calendar->ParseWholeDate("no date", ok);
    EXPECT_FALSE(ok);
    calendar->ParseWholeDate("31/02/2020", ok);
    EXPECT_FALSE(ok);
}

// Texts the lenient reading takes for some other date than the one written: a day of a month
// whose year is left unsaid is no month of year 5 or 25; a word that names the day it is read
// is a different date tomorrow; a sign the date does not use is not 1850 AD.
TEST_F(ParseTest, AWholeDateNamesItsYearItsSignAndTheSameMomentOnAnyDay)
{
    ExpectWholeReadings(*calendar, {
                                       {"May 5", false},
                                       {"5 May", false},
                                       {"Dec 25", false},
                                       {"4 July", false},
                                       {"31 Dec", false},
                                       {"March 3", false},
                                       {"May 05", false},
                                       {"Fri May 5", false},
                                       {"May 5 10:30", false},
                                       {"today", false},
                                       {"Now", false},
                                       {"tomorrow", false},
                                       {"yesterday", false},
                                       // A minus before the year is its era; one anywhere else is left over.
                                       {"-1850", true},
                                       {"- 1850 -", false},
                                       {"1850 -", false},
                                       {"-1 March 1850", false},
                                       {"-1850 BC", false},
                                       {"-1850 AD", false},
                                       {"1850-", false},
                                       // The year named, by its era or its digits.
                                       {"May 5 AD", true},
                                       {"5 May 5", false},
                                       {"5 May 5 AD", true},
                                       {"May 005", true},
                                       {"Mar 1850", true},
                                       {"1850", true},
                                       {"44 BC", true},
                                       {"Mar 44 BC", true},
                                       // Hyphens between the date's own pieces.
                                       {"Mar-1850", true},
                                       {"12-Mar-2020", true},
                                       {"1850-03-01", true},
                                       {"1850-03-01 - 10:30", true},
                                   });
    // In a calendar of other names the same.
    ExpectWholeReadings(*MakeCustomCalendar(), {
                                                   {"5 Tredecim", false},
                                                   {"Tredecim 300", true},
                                                   {"5 Tredecim 300 BF", true},
                                               });
    // The day-of-reading words are read by the lenient reading still.
    bool ok = false;
    calendar->ParseDate("today", ok);
    EXPECT_TRUE(ok);
}

// Years a writer does not write as they are read: one or two digits with no era stand for a
// year of this century or the last ("25.12.21" is 2021), and a bare number of five or more is
// no year at all ("18500301" is a compact day, not year 18,500,301). With the era written they
// read; three and four digits read as typed. Both in a month-first and a day-first order.
TEST_F(ParseTest, AWholeDateNamesAShortOrLongYearByItsEra)
{
    for (const char* order : {"%m/%d/%Y", "%d/%m/%Y"}) {
        SCOPED_TRACE(order);
        ZellTest::TestDateFormat().SetShortDateFormat(order);
        ExpectWholeReadings(*calendar, {
                                           {"25.12.21", false},
                                           {"25/12/21", false},
                                           {"12/25/21", false},
                                           {"3/1/50", false},
                                           {"4/3/99", false},
                                           {"1/2/3", false},
                                           {"21-12-25", false},
                                           {"1 March 50", false},
                                           {"4 Mar 99", false},
                                           {"Fri 4 Mar 99 10:30", false},
                                           {"12", false},
                                           {" 7 ", false},
                                           {"18500301", false},
                                           {"10000", false},
                                           {"2147483647", false},
                                           // The era names the year.
                                           {"25.12.21 AD", true},
                                           {"12/25/21 AD", true},
                                           {"1/2/3 AD", true},
                                           {"1 March 50 AD", true},
                                           {"4 Mar 99 BC", true},
                                           {"12 AD", true},
                                           {"12AD", true},
                                           {"44 BC", true},
                                           {"10000 AD", true},
                                           {"2147483647 AD", true},
                                           // Three digits and more, typed zeros counted, and years in words.
                                           {"1/2/003", true},
                                           {"1 March 050", true},
                                           {"0050", true},
                                           {"999", true},
                                           {"9999", true},
                                           {"Mar 10000", true},
                                           {"5 million", true},
                                           {"Mar 1850", true},
                                           {"1850-03-01", true},
                                           {"1850-03", true},
                                       });
    }
    // In a calendar of other names and eras the same.
    ExpectWholeReadings(*MakeCustomCalendar(), {
                                                   {"5 Tredecim 12", false},
                                                   {"5 Tredecim 12 AF", true},
                                                   {"12 BF", true},
                                                   {"12", false},
                                               });
    // The lenient reading, the window's date field, still takes every year as typed.
    bool ok = false;
    EXPECT_EQ(calendar->ParseDate("5/5/21", ok).year, 21);
    EXPECT_TRUE(ok);
    EXPECT_EQ(calendar->ParseDate("18500301", ok).year, 18500301);
    EXPECT_TRUE(ok);
}

struct DottedCase {
    const char* text;
    std::int64_t year;
    int month, day;
};

// A dotted date is day first, or year first after a year of four digits, under any preferred
// order, in the lenient reading and the whole reading alike; no one writes one month first. A
// first number of four digits is the year whatever its value and its separators: the sync
// writes "0005-01-01" for 1 January of year 5.
TEST_F(ParseTest, ADottedDateIsNeverMonthFirstAndFourDigitsFirstAreTheYear)
{
    const DottedCase cases[] = {
        {"01.03.1850", 1850, 3, 1},
        {"1.3.1850", 1850, 3, 1},
        {"1850.03.01", 1850, 3, 1},
        {"31.12.2020", 2020, 12, 31},
        {"Fri 1.3.1850 10:30", 1850, 3, 1},
        {"0005-01-01", 5, 1, 1},
        {"0005/01/02", 5, 1, 2},
        {"0012-05-01 10:30:00", 12, 5, 1},
        {"0999.12.31", 999, 12, 31},
    };
    for (const char* order : {"%m/%d/%Y", "%d/%m/%Y", "%Y-%m-%d"}) {
        ZellTest::TestDateFormat().SetShortDateFormat(order);
        for (const DottedCase& c : cases) {
            SCOPED_TRACE(std::string(order) + " " + c.text);
            bool ok = false;
            const ZLDate lenient = calendar->ParseDate(c.text, ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(lenient.year, c.year);
            EXPECT_EQ(lenient.month, c.month);
            EXPECT_EQ(lenient.day, c.day);
            const ZLDate whole = calendar->ParseWholeDate(c.text, ok);
            ASSERT_TRUE(ok);
            EXPECT_EQ(whole.timestamp, lenient.timestamp);
        }
        // Not even where day first names no day.
        const ZLDateParseState state = ParseAtEnd("12.31.2020");
        EXPECT_TRUE(state.found);
        EXPECT_FALSE(state.valid);
    }
    // Slashes still follow the preferred order.
    ZellTest::TestDateFormat().SetShortDateFormat("%m/%d/%Y");
    bool ok = false;
    EXPECT_EQ(calendar->ParseDate("01/03/1850", ok).month, 1);
}

struct RefusalCase {
    const char* text;
    ZLWholeDateRefusal refusal;
};

// The reason names what the text lacks, and the first of them where it lacks more than one.
TEST_F(ParseTest, ARefusedWholeDateSaysWhy)
{
    const RefusalCase cases[] = {
        {"1 March 1850", ZLWholeDateRefusal::None},
        {"May 5 AD", ZLWholeDateRefusal::None},
        {"", ZLWholeDateRefusal::NoDate},
        {"no date", ZLWholeDateRefusal::NoDate},
        {"31/02/2020", ZLWholeDateRefusal::NoDate},
        {"May 5", ZLWholeDateRefusal::NoYear},
        {"4 July", ZLWholeDateRefusal::NoYear},
        {"Fri May 5 10:30", ZLWholeDateRefusal::NoYear},
        {"today", ZLWholeDateRefusal::DateOfTheDay},
        {"now", ZLWholeDateRefusal::DateOfTheDay},
        {"Chapter 12", ZLWholeDateRefusal::NotAllDate},
        {"-1850", ZLWholeDateRefusal::None},
        {"-1 March 1850", ZLWholeDateRefusal::NotAllDate},
        {"Q1 2024", ZLWholeDateRefusal::NotAllDate},
        {"Spring 1850", ZLWholeDateRefusal::NotAllDate},
        {"1850-03-05/1850-03-07", ZLWholeDateRefusal::NotAllDate},
        {"5 Sept 2021", ZLWholeDateRefusal::None},
        {"5 Septt 2021", ZLWholeDateRefusal::NotAllDate},
        {"5 March. 2021", ZLWholeDateRefusal::NotAllDate},
        {"c. -1 March 1850", ZLWholeDateRefusal::NotAllDate},
        {"c. - 1850", ZLWholeDateRefusal::NotAllDate},
        {"1850 -?", ZLWholeDateRefusal::NotAllDate},
        {"March 5th", ZLWholeDateRefusal::NoYear},
        {"Between 1850 and 1840", ZLWholeDateRefusal::BackwardRange},
        {"Between 1850 and later", ZLWholeDateRefusal::NotAllDate},
        {"Between May 5 and 1850", ZLWholeDateRefusal::NoYear},
        {"1850 -", ZLWholeDateRefusal::NotAllDate},
        {"12 Ma", ZLWholeDateRefusal::NotAllDate},
        {"May 5 and after", ZLWholeDateRefusal::NotAllDate},
        {"25.12.21", ZLWholeDateRefusal::ShortYear},
        {"1 March 50", ZLWholeDateRefusal::ShortYear},
        {"12", ZLWholeDateRefusal::ShortYear},
        {"Chapter 12 and 13", ZLWholeDateRefusal::NotAllDate},
        {"18500301", ZLWholeDateRefusal::LongYear},
        {"12 AD", ZLWholeDateRefusal::None},
        {"18500301 AD", ZLWholeDateRefusal::None},
        {"5 million", ZLWholeDateRefusal::None},
        // A number beside a month that can be no day is its year, in two digits.
        {"Jan-24", ZLWholeDateRefusal::ShortYear},
        {"Mar.-24", ZLWholeDateRefusal::ShortYear},
        {"sept./24", ZLWholeDateRefusal::ShortYear},
        {"Mar.-25", ZLWholeDateRefusal::ShortYear},
        {"November 38", ZLWholeDateRefusal::ShortYear},
        {"1,5 million BC", ZLWholeDateRefusal::DecimalComma},
        {"2,5 billion BC", ZLWholeDateRefusal::DecimalComma},
        {"1688/9", ZLWholeDateRefusal::DualYear},
        {"1688/09", ZLWholeDateRefusal::None},
        {"924 after 17 jul 924", ZLWholeDateRefusal::NotAllDate},
        // A time range of one day, and what is no zone after a time without seconds.
        {"2024-01-02 09:00-17:00", ZLWholeDateRefusal::None},
        {"2024-01-02 09:00-08:00", ZLWholeDateRefusal::BackwardRange},
        {"2024-01-02 09:00-99:00", ZLWholeDateRefusal::NotAllDate},
        {"2024-01-02 09:00-24:03", ZLWholeDateRefusal::NotAllDate},
        {"2024-01-02 09:00+02:00", ZLWholeDateRefusal::NotAllDate},
        {"2024-01-02 13:45:00 +1500", ZLWholeDateRefusal::NotAllDate},
        {"5th-6th May 2024", ZLWholeDateRefusal::None},
        {"1 May 2024 - 3 May 2024", ZLWholeDateRefusal::None},
        {"3 May 2024 - 1 May 2024", ZLWholeDateRefusal::BackwardRange},
        {"25-8 May 2024", ZLWholeDateRefusal::BackwardRange},
        // No-break spaces are blanks and the minus sign a minus.
        {"55\u00a0BC", ZLWholeDateRefusal::None},
        {"14\u00a0October\u00a01066", ZLWholeDateRefusal::None},
        {"2024-01-02 1:45\u202fPM", ZLWholeDateRefusal::None},
        {"\u221255", ZLWholeDateRefusal::None},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(calendar->WholeDateRefusal(c.text), c.refusal);
    }
    // A file's cell tells of a time beside a year or a month alone, which names no day, for
    // the import to name it; the sync reads it on the first day as before.
    for (const char* text :
         {"1850 12:30", "March 1850 10:00", "44 BC 12:30", "1850-03 midnight", "1 March 1850 12:30"}) {
        SCOPED_TRACE(text);
        ZLColumnDateReading reading;
        bool ok = false;
        calendar->ParseColumnDate(text, false, reading, ok);
        EXPECT_TRUE(ok);
        EXPECT_EQ(reading.timeWithoutDay, std::string(text) != "1 March 1850 12:30");
        EXPECT_EQ(calendar->WholeDateRefusal(text), ZLWholeDateRefusal::None);
    }
}

struct FormCase {
    const char* text;
    int era;
    std::int64_t year;
    int month, day, hour, minute, second;
    int precision;
};

// The forms people and programs write a date in, read by the window's lenient reading, the
// sync's whole reading and a file's column reading alike, as exactly what they say: the same
// moment at the same precision. A time zone is left aside, the calendar keeping none, and so is
// a fraction of a second, the calendar counting whole ones.
TEST_F(ParseTest, TheFormsPeopleAndProgramsWriteReadAsWhatTheySay)
{
    const FormCase cases[] = {
        // ISO 8601 with a "T".
        {"2024-01-02T13:45:00", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02T13:45", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"2024-01-02T13:45:00.123", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02T13:45:00Z", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02T13:45:00+02:00", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02T13:45:00-0500", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02t13:45:59,5z", 1, 2024, 1, 2, 13, 45, 59, 8},
        {"2024-01-02 13:45:00+01", 1, 2024, 1, 2, 13, 45, 0, 8},
        // Ordinal days.
        {"March 5th, 1850", 1, 1850, 3, 5, 0, 0, 0, 5},
        {"1st May 1850", 1, 1850, 5, 1, 0, 0, 0, 5},
        {"May 1st 1850", 1, 1850, 5, 1, 0, 0, 0, 5},
        {"2nd June 1850", 1, 1850, 6, 2, 0, 0, 0, 5},
        {"3rd June 1850", 1, 1850, 6, 3, 0, 0, 0, 5},
        {"21st March 1850", 1, 1850, 3, 21, 0, 0, 0, 5},
        {"11th March 1850", 1, 1850, 3, 11, 0, 0, 0, 5},
        {"Tuesday, January 2nd, 2024", 1, 2024, 1, 2, 0, 0, 0, 5},
        // A.m. and p.m. with their dots.
        {"2024-01-02 1:45 p.m.", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"2 Jan 2024 9 a.m.", 1, 2024, 1, 2, 9, 0, 0, 6},
        // Short month names with their dot, and "Sept".
        {"5 Sept 2021", 1, 2021, 9, 5, 0, 0, 0, 5},
        {"5 Sept. 2021", 1, 2021, 9, 5, 0, 0, 0, 5},
        {"sept 16, 0993 8:36:13 am", 1, 993, 9, 16, 8, 36, 13, 8},
        {"5 Mar. 1850", 1, 1850, 3, 5, 0, 0, 0, 5},
        {"Mar. 5th, 1850", 1, 1850, 3, 5, 0, 0, 0, 5},
        {"9-Aug.-1850", 1, 1850, 8, 9, 0, 0, 0, 5},
        {"Jan. 2024", 1, 2024, 1, 1, 0, 0, 0, 3},
        {"Sept-1850", 1, 1850, 9, 1, 0, 0, 0, 3},
        {"May. 1850", 1, 1850, 5, 1, 0, 0, 0, 3},
        // A year and its month.
        {"1850/03", 1, 1850, 3, 1, 0, 0, 0, 3},
        {"1850-3", 1, 1850, 3, 1, 0, 0, 0, 3},
        {"03/1850", 1, 1850, 3, 1, 0, 0, 0, 3},
        {"12/1850", 1, 1850, 12, 1, 0, 0, 0, 3},
        // Eras, before or after the year, in any letter case.
        {"500 BCE", 0, 500, 1, 1, 0, 0, 0, 2},
        {"44 B.C.", 0, 44, 1, 1, 0, 0, 0, 2},
        {"44 bc", 0, 44, 1, 1, 0, 0, 0, 2},
        {"44 b.c.e.", 0, 44, 1, 1, 0, 0, 0, 2},
        {"AD 44", 1, 44, 1, 1, 0, 0, 0, 2},
        {"A.D. 1066", 1, 1066, 1, 1, 0, 0, 0, 2},
        {"44 CE", 1, 44, 1, 1, 0, 0, 0, 2},
        {"44 A.D.", 1, 44, 1, 1, 0, 0, 0, 2},
        {"BC 55", 0, 55, 1, 1, 0, 0, 0, 2},
        {"15 March 1944 BC 12:30", 0, 1944, 3, 15, 12, 30, 0, 7},
        {"15 March 44 BCE", 0, 44, 3, 15, 0, 0, 0, 5},
        // The era between the date and a time after a comma.
        {"15 March 44 BC, 12:30", 0, 44, 3, 15, 12, 30, 0, 7},
        {"10 March 92 AD, 10:00 pm", 1, 92, 3, 10, 22, 0, 0, 7},
        // A minus before the year: the era before, as history files write it.
        {"-55", 0, 55, 1, 1, 0, 0, 0, 2},
        {"-500", 0, 500, 1, 1, 0, 0, 0, 2},
        {"-0043-03-15", 0, 43, 3, 15, 0, 0, 0, 5},
        {"-1850-03-15", 0, 1850, 3, 15, 0, 0, 0, 5},
        {" -10000", 0, 10000, 1, 1, 0, 0, 0, 2},
        {"c. -55", 0, 55, 1, 1, 0, 0, 0, 2},
        {"circa -0032", 0, 32, 1, 1, 0, 0, 0, 2},
        {"c. -1850-03-15", 0, 1850, 3, 15, 0, 0, 0, 5},
        // Approximate dates.
        {"c. 886", 1, 886, 1, 1, 0, 0, 0, 2},
        {"ca. 1850", 1, 1850, 1, 1, 0, 0, 0, 2},
        {"circa 1850", 1, 1850, 1, 1, 0, 0, 0, 2},
        {"C. 55 BC", 0, 55, 1, 1, 0, 0, 0, 2},
        {"1850?", 1, 1850, 1, 1, 0, 0, 0, 2},
        // Millions and billions with a decimal, counted whole: 8.2 times a million in binary
        // fractions falls just short of 8,200,000.
        {"8.2 million AD", 1, 8200000, 1, 1, 0, 0, 0, 2},
        {"4.1 million BC", 0, 4100000, 1, 1, 0, 0, 0, 2},
        {"4.1 billion BC", 0, 4100000000, 1, 1, 0, 0, 0, 2},
        {"1.000001 million BC", 0, 1000001, 1, 1, 0, 0, 0, 2},
        // What read right before reads the same.
        {"2024-01-02 13:45", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"1/2/2024 1:45 PM", 1, 2024, 2, 1, 13, 45, 0, 7},
        {"Tuesday, January 2, 2024", 1, 2024, 1, 2, 0, 0, 0, 5},
        {"5 March 1850, 10:30", 1, 1850, 3, 5, 10, 30, 0, 7},
        {"Jan-2024", 1, 2024, 1, 1, 0, 0, 0, 3},
        {"26 oct 899", 1, 899, 10, 26, 0, 0, 0, 5},
        {"1850-03-01 10:30:15", 1, 1850, 3, 1, 10, 30, 15, 8},
        {"23 August 1305 10:30:00", 1, 1305, 8, 23, 10, 30, 0, 8},
        {"23/08/1305 10:30:00AM", 1, 1305, 8, 23, 10, 30, 0, 8},
        {"11/06/0500 12:00:00AM BC", 0, 500, 6, 11, 0, 0, 0, 8},
        // A zone by its name or after a blank, as mail, web servers and logs write it, is left
        // aside; so is an offset after a "T" or a time with seconds.
        {"2024-01-02 13:45:00 UTC", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02 13:45 GMT", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"Tue, 02 Jan 2024 13:45:00 GMT", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"Thu, 29 Feb 2024 00:00 UT", 1, 2024, 2, 29, 0, 0, 0, 7},
        {"2024-01-02 13:45:00 +0000", 1, 2024, 1, 2, 13, 45, 0, 8},
        {"2024-01-02 13:45 -05:00", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"2024-01-02 1:45 PM UTC+2", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"2024-01-02T09:00-05:00", 1, 2024, 1, 2, 9, 0, 0, 7},
        {"2024-01-02 09:00:00-10:00", 1, 2024, 1, 2, 9, 0, 0, 8},
        {"January 2, 2024 at 1:45 PM", 1, 2024, 1, 2, 13, 45, 0, 7},
        // An ordinal day of a month, and a day with its dot.
        {"5th of March 1850", 1, 1850, 3, 5, 0, 0, 0, 5},
        {"2nd of January 2024", 1, 2024, 1, 2, 0, 0, 0, 5},
        {"2. Jan. 2024", 1, 2024, 1, 2, 0, 0, 0, 5},
        // No-break spaces as blanks, the minus sign as a minus.
        {"55\u00a0BC", 0, 55, 1, 1, 0, 0, 0, 2},
        {"14\u00a0October\u00a01066", 1, 1066, 10, 14, 0, 0, 0, 5},
        {"2024-01-02 1:45\u202fPM", 1, 2024, 1, 2, 13, 45, 0, 7},
        {"\u221255", 0, 55, 1, 1, 0, 0, 0, 2},
        // A number of millions is the year its digits say.
        {"8.2 million BC", 0, 8200000, 1, 1, 0, 0, 0, 2},
        {"4.1 million AD", 1, 4100000, 1, 1, 0, 0, 0, 2},
        // A range written whole starts with its first date.
        {"5th-6th May 2024", 1, 2024, 5, 5, 0, 0, 0, 5},
        {"1 May 2024 - 3 May 2024", 1, 2024, 5, 1, 0, 0, 0, 5},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::int64_t moment =
            calendar->TimestampFromComponents(c.era, c.year, c.month, c.day, c.hour, c.minute, c.second);
        bool ok = false;
        const ZLDate lenient = calendar->ParseDate(c.text, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(lenient.timestamp, moment);
        EXPECT_EQ(lenient.precision, c.precision);
        const ZLDate whole = calendar->ParseWholeDate(c.text, ok);
        ASSERT_TRUE(ok) << static_cast<int>(calendar->WholeDateRefusal(c.text));
        EXPECT_EQ(whole.timestamp, moment);
        EXPECT_EQ(whole.precision, c.precision);
        ZLColumnDateReading reading;
        reading.dayMonthOrder = ZLDateFormatDelegate::DayMonthYear;
        const ZLDate cell = calendar->ParseColumnDate(c.text, false, reading, ok);
        ASSERT_TRUE(ok) << static_cast<int>(reading.refusal);
        EXPECT_EQ(cell.timestamp, moment);
        EXPECT_EQ(cell.precision, c.precision);
        EXPECT_EQ(calendar->ParseColumnDate(c.text, true, reading, ok).timestamp,
                  calendar->ParseWholeEndDate(c.text, ok).timestamp);
    }
}

struct YearAloneCase {
    const char* text;
    ZLWholeDateRefusal whole;
    // The year a file's cell gives, 0 where it is refused as the sync refuses it.
    std::int64_t cellYear;
};

// A year of one or two digits written alone is a year in a file's column, as history files
// write them ("43", "c. 79"); the sync asks for its era. Beside a day and a month both refuse
// it, a spreadsheet's "3/5/21" meaning 2021; and neither takes a day without its year.
TEST_F(ParseTest, AYearWrittenAloneIsAYearInAFilesColumn)
{
    const YearAloneCase cases[] = {
        {"43", ZLWholeDateRefusal::ShortYear, 43},
        {"61", ZLWholeDateRefusal::ShortYear, 61},
        {"7", ZLWholeDateRefusal::ShortYear, 7},
        {"c. 79", ZLWholeDateRefusal::ShortYear, 79},
        {"ca. 9", ZLWholeDateRefusal::ShortYear, 9},
        {"61?", ZLWholeDateRefusal::ShortYear, 61},
        {"Between 47 and 50", ZLWholeDateRefusal::ShortYear, 47},
        {"c. 38 - c. 54", ZLWholeDateRefusal::ShortYear, 38},
        {"88 - 380", ZLWholeDateRefusal::ShortYear, 88},
        {"55 BC", ZLWholeDateRefusal::None, 55},
        {"-55", ZLWholeDateRefusal::None, 55},
        {"3/5/21", ZLWholeDateRefusal::ShortYear, 0},
        {"05/03/21", ZLWholeDateRefusal::ShortYear, 0},
        {"5-Mar-21", ZLWholeDateRefusal::ShortYear, 0},
        {"25.12.21", ZLWholeDateRefusal::ShortYear, 0},
        {"12/25/99", ZLWholeDateRefusal::ShortYear, 0},
        {"1 March 50", ZLWholeDateRefusal::ShortYear, 0},
        {"May 5", ZLWholeDateRefusal::NoYear, 0},
        {"4 July", ZLWholeDateRefusal::NoYear, 0},
        {"March 5th", ZLWholeDateRefusal::NoYear, 0},
        {"18500301", ZLWholeDateRefusal::LongYear, 0},
        {"03/1850", ZLWholeDateRefusal::None, 1850},
    };
    for (const int order : {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear}) {
        for (const YearAloneCase& c : cases) {
            SCOPED_TRACE(std::string(c.text) + " " + std::to_string(order));
            EXPECT_EQ(calendar->WholeDateRefusal(c.text), c.whole);
            ZLColumnDateReading reading;
            reading.dayMonthOrder = order;
            bool ok = false;
            const ZLDate cell = calendar->ParseColumnDate(c.text, false, reading, ok);
            EXPECT_EQ(ok, c.cellYear != 0);
            if (c.cellYear == 0) {
                // "12/25/99" makes no date day first: the column's order is the only one tried.
                const bool otherOrderOnly = order == ZLDateFormatDelegate::DayMonthYear
                                                ? reading.readsMonthFirst && !reading.readsDayFirst
                                                : reading.readsDayFirst && !reading.readsMonthFirst;
                EXPECT_EQ(reading.refusal, otherOrderOnly ? ZLWholeDateRefusal::NoDate : c.whole);
                continue;
            }
            EXPECT_EQ(reading.refusal, ZLWholeDateRefusal::None);
            EXPECT_EQ(cell.year, c.cellYear);
        }
    }
    // The digits a refused year was typed with, for the reason to name.
    ZLColumnDateReading reading;
    bool ok = true;
    calendar->ParseColumnDate("12/25/9", false, reading, ok);
    EXPECT_EQ(reading.yearDigits, 1);
}

// "Between A and B" is a date known to lie in a range: its start is A's, its end B's, each
// read whole; it reads only where both do and B is not before A.
TEST_F(ParseTest, ARangeGivesItsStartAndItsEnd)
{
    bool ok = false;
    const ZLDate start = calendar->ParseWholeDate("Between 25 jun 1381 and 26 jun 1381", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(start.timestamp, calendar->TimestampFromComponents(1, 1381, 6, 25, 0, 0, 0));
    EXPECT_EQ(start.precision, ZLDatePrecisionDay);
    const ZLDate end = calendar->ParseWholeEndDate("  between 25 jun 1381 AND 26 jun 1381 ", ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(end.timestamp, calendar->TimestampFromComponents(1, 1381, 6, 27, 0, 0, 0));

    ZLColumnDateReading reading;
    const ZLDate cellEnd = calendar->ParseColumnDate("Between 47 and 50", true, reading, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(cellEnd.timestamp, calendar->TimestampFromComponents(1, 51, 1, 1, 0, 0, 0));
    calendar->ParseColumnDate("Between 50 and 47", true, reading, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reading.refusal, ZLWholeDateRefusal::BackwardRange);

    // In a file's column a range shows the order its dates read in.
    reading = ZLColumnDateReading();
    reading.dayMonthOrder = ZLDateFormatDelegate::MonthDayYear;
    calendar->ParseColumnDate("Between 01/02/2020 and 13/02/2020", false, reading, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(reading.readsDayFirst);
    EXPECT_FALSE(reading.readsMonthFirst);
    reading.dayMonthOrder = ZLDateFormatDelegate::DayMonthYear;
    const ZLDate dayFirst = calendar->ParseColumnDate("Between 01/02/2020 and 13/02/2020", false, reading, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dayFirst.month, 2);

    // A dashed range whose second date reads month first only reads month first, though read day
    // first its first date alone would read either way.
    for (const char* text : {"bc 12/10/5671303, 23:11:11 – A.D. 02/28/1401, 1:15:15", "12/10/1850 - 02/28/1851"}) {
        SCOPED_TRACE(text);
        reading = ZLColumnDateReading();
        reading.dayMonthOrder = ZLDateFormatDelegate::DayMonthYear;
        calendar->ParseColumnDate(text, false, reading, ok);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(reading.readsDayFirst);
        EXPECT_TRUE(reading.readsMonthFirst);
    }

    // Two dates that each read both ways make a range that runs forward in one order only.
    for (const char* text : {"Between 08/04/7 b.c. 15:15:15 and 07/06/7 b.c. 17:41:41", "08/04/2024 - 07/06/2024"}) {
        SCOPED_TRACE(text);
        for (const int order : {ZLDateFormatDelegate::DayMonthYear, ZLDateFormatDelegate::MonthDayYear}) {
            reading = ZLColumnDateReading();
            reading.dayMonthOrder = order;
            calendar->ParseColumnDate(text, false, reading, ok);
            EXPECT_EQ(ok, order == ZLDateFormatDelegate::DayMonthYear);
            EXPECT_TRUE(reading.readsDayFirst);
            EXPECT_FALSE(reading.readsMonthFirst);
        }
    }
}

struct WrittenRangeCase {
    const char* text;
    // Year, month, day, hour, minute of the start and of the end.
    int start[5];
    int end[5];
    bool writesRange;
};

// A text may write a range of its own: two times of one day, two ordinal days of one month, two
// whole dates joined by a dash. Its start is the first, its end the end of the second, and a
// file's cell tells that it writes one, where "Between" only bounds a date.
TEST_F(ParseTest, AWrittenRangeGivesItsStartAndItsEnd)
{
    const WrittenRangeCase cases[] = {
        {"2024-01-02 09:00-17:00", {2024, 1, 2, 9, 0}, {2024, 1, 2, 17, 0}, true},
        {"2024-01-02 09:00 - 17:30", {2024, 1, 2, 9, 0}, {2024, 1, 2, 17, 30}, true},
        {"2024-01-02T09:00-17:00", {2024, 1, 2, 9, 0}, {2024, 1, 2, 17, 0}, true},
        {"2 Jan 2024 09:00:00-17:00", {2024, 1, 2, 9, 0}, {2024, 1, 2, 17, 0}, true},
        {"5th-6th May 2024", {2024, 5, 5, 0, 0}, {2024, 5, 7, 0, 0}, true},
        {"5-6 May 2024", {2024, 5, 5, 0, 0}, {2024, 5, 7, 0, 0}, true},
        {"May 5-6, 2024", {2024, 5, 5, 0, 0}, {2024, 5, 7, 0, 0}, true},
        {"Sept. 28-30, 2024", {2024, 9, 28, 0, 0}, {2024, 10, 1, 0, 0}, true},
        {"1 May 2024 - 3 May 2024", {2024, 5, 1, 0, 0}, {2024, 5, 4, 0, 0}, true},
        {"Between 1850 and 1860", {1850, 1, 1, 0, 0}, {1861, 1, 1, 0, 0}, false},
    };
    for (const WrittenRangeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const std::int64_t start = calendar->TimestampFromComponents(1, c.start[0], c.start[1], c.start[2], c.start[3],
                                                                     c.start[4], 0);
        const std::int64_t end =
            calendar->TimestampFromComponents(1, c.end[0], c.end[1], c.end[2], c.end[3], c.end[4], 0);
        bool ok = false;
        EXPECT_EQ(calendar->ParseWholeDate(c.text, ok).timestamp, start);
        EXPECT_TRUE(ok);
        EXPECT_EQ(calendar->ParseWholeEndDate(c.text, ok).timestamp, end);
        EXPECT_TRUE(ok);
        ZLColumnDateReading reading;
        reading.dayMonthOrder = ZLDateFormatDelegate::DayMonthYear;
        EXPECT_EQ(calendar->ParseColumnDate(c.text, true, reading, ok).timestamp, end);
        EXPECT_TRUE(ok);
        EXPECT_EQ(reading.writesRange, c.writesRange);
    }
    // A single date is no range, though it holds a dash.
    ZLColumnDateReading reading;
    bool ok = false;
    calendar->ParseColumnDate("1850-03-01 - 10:30", false, reading, ok);
    EXPECT_TRUE(ok);
    EXPECT_FALSE(reading.writesRange);
}

// Where the calendar's eras are others, the Gregorian words and the minus name no era of it:
// such a date is refused, never read in one of its own eras; the reason says which word.
// Where its eras are the Gregorian ones under other names, the usual words read as well.
TEST_F(ParseTest, AnEraTheCalendarCannotPlaceIsRefused)
{
    const auto custom = MakeCustomCalendar();
    EXPECT_EQ(custom->WholeDateRefusal("55 BC"), ZLWholeDateRefusal::UnknownEra);
    EXPECT_EQ(custom->WholeDateRefusal("AD 300"), ZLWholeDateRefusal::UnknownEra);
    EXPECT_EQ(custom->WholeDateRefusal("-300"), ZLWholeDateRefusal::NotAllDate);
    EXPECT_EQ(custom->WholeDateRefusal("300 BF"), ZLWholeDateRefusal::None);
    ZLColumnDateReading reading;
    bool ok = true;
    custom->ParseColumnDate("5 Tredecim 300 B.C.", false, reading, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(reading.refusal, ZLWholeDateRefusal::UnknownEra);
    EXPECT_EQ(reading.unread, "B.C.");
    calendar->ParseColumnDate("Q1 2024", false, reading, ok);
    EXPECT_EQ(reading.refusal, ZLWholeDateRefusal::NotAllDate);
    EXPECT_EQ(reading.unread, "Q1");

    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 9007199254740992LL, true, false, "Before Common Era", "BCE"));
    eras.push_back(ZLEra_Auto::Create(1, 9007199254740992LL, false, true, "Common Era", "CE"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (const ZLMonth* month : calendar->GetMonths()) {
        months.push_back(ZLMonth_Auto::Create(month->GetIndex(), month->GetDurationInNormalYear(),
                                              month->GetDurationInLeapYear(), month->GetName(),
                                              month->GetShortName()));
    }
    for (const ZLWeekday* weekday : calendar->GetWeekdays()) {
        weekdays.push_back(ZLWeekday_Auto::Create(weekday->GetIndex(), weekday->GetName(), weekday->GetShortName()));
    }
    const auto common = ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                                ZLTimeFormat::TwentyFourHour, false, "Common", "", std::move(eras),
                                                std::move(months), std::move(weekdays));
    ASSERT_TRUE(common->HasGregorianEras());
    EXPECT_FALSE(custom->HasGregorianEras());
    for (const char* text : {"55 BC", "55 BCE", "-55", "55 B.C."}) {
        SCOPED_TRACE(text);
        const ZLDate date = common->ParseWholeDate(text, ok);
        ASSERT_TRUE(ok);
        EXPECT_EQ(date.era, 0);
        EXPECT_EQ(date.year, 55);
    }
}

TEST_F(ParseTest, AWholeDateInTheRelativeCalendarsAndInACalendarOfItsOwnNames)
{
    ExpectWholeReadings(*ZellTest::MakeTestCalendar(ZLCalendarType::FloatingDay), {
                                                                                      {"Day 3", true},
                                                                                      {"10:30 Day -2", true},
                                                                                      {"Chapter Day 3", false},
                                                                                      {"Day 3 of 5", false},
                                                                                  });
    ExpectWholeReadings(*ZellTest::MakeTestCalendar(ZLCalendarType::FloatingWeek), {
                                                                                       {"Week 3", true},
                                                                                       {"10:00 Tuesday Week 3", true},
                                                                                       {"week 3rd", false},
                                                                                       {"Week 3 of the war", false},
                                                                                   });
    ExpectWholeReadings(*ZellTest::MakeTestCalendar(ZLCalendarType::ZeroHour), {
                                                                                   {"-02:30:00", true},
                                                                                   {" + 5:30:15", true},
                                                                               });
    ExpectWholeReadings(*MakeCustomCalendar(), {
                                                   {"Threeday 5 Tredecim 300 BF", true},
                                                   {"2 Quax 12 after founding", true},
                                                   {"300 BF", true},
                                                   {"Chapter 300 BF", false},
                                                   {"12 Tred", false},
                                               });
}

}

TEST_F(ParseTest, MonthIndexAtTheIntLimitReadsWithoutOverflow)
{
    // A calendar read from a file may carry any month index; naming that month must not
    // overflow when the index becomes a month number.
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 1000, false, true, "AD", "AD"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    months.push_back(ZLMonth_Auto::Create(std::numeric_limits<int>::max(), 30, 30, "Edge", "Edg"));
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    weekdays.push_back(ZLWeekday_Auto::Create(0, "Oneday", "One"));
    const auto calendar = ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                                  ZLTimeFormat::TwentyFourHour, false, "Edge", "", std::move(eras),
                                                  std::move(months), std::move(weekdays));
    const ZLDateParseState state = calendar->Parse("5 Edge 12", 0, false);
    EXPECT_TRUE(state.found);
    EXPECT_FALSE(state.valid);
}
