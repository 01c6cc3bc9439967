/*
 * Checks the date arithmetic of a calendar: adding spans, measuring them, shifting years across
 * eras, snapping to steps and validating components. Each test works on a fresh default calendar
 * from the fixture, and some build a custom one with other eras and months. Dates made from
 * components go through the calendar's operations and are compared by parts or by timestamp. The
 * central rule is the round trip: the span from a to b, added to a, must give b again, tested on
 * hand-picked cases and then in wide sweeps.
 */
#include <gtest/gtest.h>

#include "Library/DateTimeStamp.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"

#include <cstdint>
#include <limits>

namespace {

// Era 0 counts its years down to the boundary and era 1 counts up from it. GoogleTest builds a new
// fixture for each test, so a test may change the calendar's type without affecting the others.
class CalendarArithmetic : public testing::Test {
protected:
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();

    ZLDate AD(std::int64_t year, int month, int day, int hour = 0, int minute = 0, int second = 0,
              int precision = ZLDatePrecisionDay) const
    {
        return calendar->DateFromComponents(1, year, month, day, hour, minute, second, precision);
    }
    ZLDate BC(std::int64_t year, int month, int day) const
    {
        return calendar->DateFromComponents(0, year, month, day, 0, 0, 0, ZLDatePrecisionDay);
    }
};

// Span arguments run years, months, weeks, days, hours, minutes, seconds. Each of these helpers
// fills one place, and a value in the wrong place would silently change the unit.
ZLTimeSpan Years(std::int64_t n)
{
    return ZLTimeSpan(n, 0, 0, 0, 0, 0, 0);
}
ZLTimeSpan Months(std::int64_t n)
{
    return ZLTimeSpan(0, n, 0, 0, 0, 0, 0);
}
ZLTimeSpan Weeks(std::int64_t n)
{
    return ZLTimeSpan(0, 0, n, 0, 0, 0, 0);
}
ZLTimeSpan Days(std::int64_t n)
{
    return ZLTimeSpan(0, 0, 0, n, 0, 0, 0);
}

// Compares the parts only; weekday, precision and timestamp are left to the caller. The checks are
// non-fatal, so one run reports each part that differs.
void ExpectDate(const ZLDate& date, int era, std::int64_t year, int month, int day, int hour = 0, int minute = 0,
                int second = 0)
{
    EXPECT_EQ(date.era, era);
    EXPECT_EQ(date.year, year);
    EXPECT_EQ(date.month, month);
    EXPECT_EQ(date.day, day);
    EXPECT_EQ(date.hour, hour);
    EXPECT_EQ(date.minute, minute);
    EXPECT_EQ(date.second, second);
}

}

TEST_F(CalendarArithmetic, MonthStepsNeverEndOnADayTheMonthLacks)
{
    // A step keeps the day number if the target month has it and otherwise goes to the first of
    // the following month. One month from 31 January would be 31 February, hence 1 March, in a
    // leap year too. Backwards it is the same: 31 December 2021 less 13 months would be 31
    // November 2020, hence 1 December.
    const struct {
        ZLDate from;
        ZLTimeSpan span;
        int era;
        std::int64_t year;
        int month, day;
    } cases[] = {
        {AD(2021, 1, 31), Months(1), 1, 2021, 3, 1},
        {AD(2020, 1, 31), Months(1), 1, 2020, 3, 1},
        {AD(2021, 3, 15), Months(-3), 1, 2020, 12, 15},
        {AD(2020, 2, 29), Years(1), 1, 2021, 3, 1},
        {AD(2020, 12, 31), Months(1), 1, 2021, 1, 31},
        {AD(2021, 12, 31), Months(-13), 1, 2020, 12, 1},
        {BC(1, 7, 1), Years(1), 1, 1, 7, 1},
        {AD(1, 7, 1), Years(-1), 0, 1, 7, 1},
        {AD(1, 7, 1), Years(-2), 0, 2, 7, 1},
        {BC(1, 12, 15), Months(1), 1, 1, 1, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.year) + "/" + std::to_string(c.from.month) + "/" +
                     std::to_string(c.from.day));
        // Starts as false, so AddSpan has to report success itself.
        bool ok = false;
        const ZLDate result = calendar->AddSpan(c.from, c.span, &ok);
        EXPECT_TRUE(ok);
        ExpectDate(result, c.era, c.year, c.month, c.day);
        EXPECT_EQ(result.timestamp, calendar->TimestampFromComponents(c.era, c.year, c.month, c.day, 0, 0, 0));
    }
}

TEST_F(CalendarArithmetic, FixedUnitsAddSecondsAndRefinePrecision)
{
    const ZLDate start = AD(2020, 3, 1);
    const ZLDate result = calendar->AddSpan(start, ZLTimeSpan(0, 0, 1, 2, 3, 0, 0));
    // One week and two days are nine days, so the difference is 777600 + 10800 = 788400 seconds.
    EXPECT_EQ(result.timestamp - start.timestamp, 9 * 86400 + 3 * 3600);
    // Hours in the span refine a date of day precision, while months leave it at day. A precision
    // passed explicitly wins, even a coarser one.
    EXPECT_EQ(result.precision, ZLDatePrecisionHour);
    EXPECT_EQ(calendar->AddSpan(start, Months(1)).precision, ZLDatePrecisionDay);
    EXPECT_EQ(calendar->AddSpan(start, ZLTimeSpan()).timestamp, start.timestamp);
    EXPECT_EQ(calendar->AddSpanWithPrecision(start, Days(1), ZLDatePrecisionYear).precision, ZLDatePrecisionYear);
}

TEST_F(CalendarArithmetic, SpansBeyondTheAxisLeaveTheDateUnchanged)
{
    const ZLDate start = AD(2020, 3, 1);
    // 1e14 weeks of 604800 seconds are about 6e19 seconds, past the 9.2e18 a signed 64-bit
    // timestamp can hold. The smallest 64-bit value has no positive counterpart, so negating a
    // part before checking it would overflow. The last span has five parts at the maximum, so
    // their sum needs a check as well.
    const ZLTimeSpan tooLong[] = {
        Weeks(100000000000000LL), Weeks(-100000000000000LL),
        Years(std::numeric_limits<std::int64_t>::max()), Years(std::numeric_limits<std::int64_t>::min()),
        ZLTimeSpan(0, std::numeric_limits<std::int64_t>::min(), 0, 0, 0, 0, 0),
        ZLTimeSpan(0, 0, std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                   std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max(),
                   std::numeric_limits<std::int64_t>::max()),
    };
    for (const ZLTimeSpan& span : tooLong) {
        // Starts as true, so the failure has to be written by the call.
        bool ok = true;
        const ZLDate result = calendar->AddSpan(start, span, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(result.timestamp, start.timestamp);
        EXPECT_EQ(result.year, 2020);
    }
    // Far, but still on the axis.
    bool ok = false;
    // 200 billion years are about 6.3e18 seconds, still below the limit.
    const ZLDate far = calendar->AddSpan(start, Years(200000000000LL), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(far.year, 200000002020LL);
}

TEST_F(CalendarArithmetic, ShiftYearsCrossesErasWithoutAYearZero)
{
    // Era and year are updated in place. Three years back from year 1 of era 1 pass years 1 and 2
    // of era 0 and end at 3.
    int era = 0;
    std::int64_t year = 1;
    EXPECT_TRUE(calendar->ShiftYears(era, year, 1));
    EXPECT_EQ(era, 1);
    EXPECT_EQ(year, 1);
    EXPECT_TRUE(calendar->ShiftYears(era, year, -3));
    EXPECT_EQ(era, 0);
    EXPECT_EQ(year, 3);

    // The last era runs on without end; the outer eras simply go on beyond their ends.
    auto three = ZLCalendar_Auto::Create(
        ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour, true, "T", "",
        [] {
            // The middle era counts down from 10 to 1 between two that count up.
            std::vector<std::unique_ptr<ZLEra>> eras;
            eras.push_back(ZLEra_Auto::Create(0, 10, false, false, "First", "F"));
            eras.push_back(ZLEra_Auto::Create(1, 10, true, false, "Second", "S"));
            eras.push_back(ZLEra_Auto::Create(2, 10, false, false, "Third", "T"));
            return eras;
        }(),
        [] {
            std::vector<std::unique_ptr<ZLMonth>> months;
            months.push_back(ZLMonth_Auto::Create(0, 10, 10, "Only", "O"));
            return months;
        }(),
        [] {
            std::vector<std::unique_ptr<ZLWeekday>> weekdays;
            weekdays.push_back(ZLWeekday_Auto::Create(0, "Day", "D"));
            return weekdays;
        }());
    era = 0;
    year = 5;
    // Five steps use up the first era at year 10, the sixth enters the second at its year 10, and
    // the tenth lands on 6.
    EXPECT_TRUE(three->ShiftYears(era, year, 10));
    EXPECT_EQ(era, 1);
    EXPECT_EQ(year, 6);
    // Five steps reach year 1, the sixth is year 1 of the third era, and the hundredth is 95, well
    // past that era's length of 10.
    EXPECT_TRUE(three->ShiftYears(era, year, 100));
    EXPECT_EQ(era, 2);
    EXPECT_EQ(year, 95);
    // Going back, 94 steps reach year 1, ten more pass through the second era and ten through the
    // first, which leaves 86 to go below its year 1: 1 - 86 = -85.
    EXPECT_TRUE(three->ShiftYears(era, year, -200));
    EXPECT_EQ(era, 0);
    EXPECT_EQ(year, -85);
    // A shift that overflows returns false and leaves the year at the lowest value instead of
    // wrapping round.
    EXPECT_FALSE(three->ShiftYears(era, year, std::numeric_limits<std::int64_t>::min()));
    EXPECT_EQ(year, std::numeric_limits<std::int64_t>::min());
    // The last era accepts years beyond its length, but not the largest 64-bit one. The middle era
    // ends at its length of 10, so 11 is refused.
    EXPECT_FALSE(three->IsValidDateComponents(2, std::numeric_limits<std::int64_t>::max(), 1, 1, 0, 0, 0));
    EXPECT_TRUE(three->IsValidDateComponents(2, 1000000, 1, 1, 0, 0, 0));
    EXPECT_FALSE(three->IsValidDateComponents(1, 11, 1, 1, 0, 0, 0));
}

TEST_F(CalendarArithmetic, MonthsBetweenCountsWholeMonths)
{
    // A month from 31 January lands on 1 March, later than 29 February, so no whole month has
    // passed.
    EXPECT_EQ(calendar->MonthsBetween(AD(2020, 1, 31), AD(2020, 2, 29)), 0);
    EXPECT_EQ(calendar->MonthsBetween(AD(2020, 3, 1), AD(2020, 4, 1)), 1);
    EXPECT_EQ(calendar->MonthsBetween(AD(2020, 4, 1), AD(2020, 3, 1)), -1);
    // November of year 2 to November of year 1 is 12 months, and three more reach February of era
    // 1. Ending a day earlier leaves the last month incomplete.
    EXPECT_EQ(calendar->MonthsBetween(BC(2, 11, 15), AD(1, 2, 15)), 15);
    EXPECT_EQ(calendar->MonthsBetween(BC(2, 11, 15), AD(1, 2, 14)), 14);
    EXPECT_EQ(calendar->MonthsBetween(BC(1, 1, 1), BC(1, 3, 1)), 2);
    std::int64_t years = 0;
    std::int64_t months = 0;
    calendar->YearsAndMonthsBetween(AD(2018, 5, 1), AD(2020, 8, 1), years, months);
    EXPECT_EQ(years, 2);
    EXPECT_EQ(months, 3);
}

TEST_F(CalendarArithmetic, SpanBetweenIsExactAndGreedy)
{
    const ZLDate a = AD(2020, 1, 1);
    const ZLDate b = AD(2021, 3, 15, 12, 30);
    // Larger units are filled first: one year to 1 January 2021, two months to 1 March, 14 days as
    // two weeks, and the clock time as the rest.
    const ZLTimeSpan span = calendar->SpanBetween(a, b);
    EXPECT_EQ(span, ZLTimeSpan(1, 2, 2, 0, 12, 30, 0));
    EXPECT_EQ(calendar->AddSpan(calendar->AddSpan(a, Years(1)), ZLTimeSpan(0, 2, 2, 0, 12, 30, 0)).timestamp,
              b.timestamp);
    EXPECT_EQ(calendar->SpanBetween(a, a), ZLTimeSpan());

    // The calendar type decides the largest unit of a span. Here it is hours, so two days and one
    // hour become 49 hours; with FloatingDay it is days, so nine days are not split into weeks.
    calendar->SetCalendarType(ZLCalendarType::ZeroHour);
    EXPECT_EQ(calendar->SpanBetween(a, AD(2020, 1, 3, 1, 2, 3)), ZLTimeSpan(0, 0, 0, 0, 49, 2, 3));
    calendar->SetCalendarType(ZLCalendarType::FloatingDay);
    EXPECT_EQ(calendar->SpanBetween(a, AD(2020, 1, 10, 1)), ZLTimeSpan(0, 0, 0, 9, 1, 0, 0));
}

namespace {

// A negative part in a forward span means that a larger unit overshot and a smaller one made up
// for it, which a check of the end timestamp alone would miss.
bool HasNegativePart(const ZLTimeSpan& span)
{
    return span.years < 0 || span.months < 0 || span.weeks < 0 || span.days < 0 || span.hours < 0 ||
           span.minutes < 0 || span.seconds < 0;
}

// The span from a to b has no negative part and leads from a to b.
void ExpectExactSpan(const ZLCalendar& calendar, const ZLDate& a, const ZLDate& b, const ZLTimeSpan& span)
{
    EXPECT_FALSE(HasNegativePart(span)) << span.ToShortString();
    EXPECT_EQ(calendar.AddSpan(a, span).timestamp, b.timestamp) << span.ToShortString();
}

}

// Before the era the years count down, but each year's months run forward as after it: a range
// there is as long as the same days of a year after the era, from any day of a month to any
// other, and crossing from one era into the next.
TEST_F(CalendarArithmetic, ASpanBeforeTheEraIsTheSpanBetweenItsDates)
{
    struct Case {
        ZLDate from, to;
        ZLTimeSpan span;
    };
    // 15 March to 14 April is 30 days, one short of a month, hence 4 weeks and 2 days. In the last
    // case 11 months from 31 March lead to a 31 February in the next era, which becomes 1 March,
    // so nothing is left over.
    const Case cases[] = {
        // 28 to 31 March, the end being the start of the day after.
        {BC(44, 3, 28), BC(44, 4, 1), Days(4)},
        {AD(1850, 3, 28), AD(1850, 4, 1), Days(4)},
        {BC(44, 3, 1), BC(44, 4, 1), Months(1)},
        {BC(44, 3, 15), BC(44, 4, 14), ZLTimeSpan(0, 0, 4, 2, 0, 0, 0)},
        {BC(44, 1, 31), BC(44, 3, 1), Months(1)},
        {BC(44, 11, 30), BC(43, 1, 1), ZLTimeSpan(0, 1, 0, 2, 0, 0, 0)},
        {BC(45, 3, 28), BC(44, 4, 1), ZLTimeSpan(1, 0, 0, 4, 0, 0, 0)},
        {BC(1, 12, 28), AD(1, 1, 4), Weeks(1)},
        {BC(2, 11, 15), AD(1, 2, 15), ZLTimeSpan(1, 3, 0, 0, 0, 0, 0)},
        {BC(1, 3, 31), AD(1, 3, 1), Months(11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(calendar->FormatDate(c.from) + " to " + calendar->FormatDate(c.to));
        EXPECT_EQ(calendar->SpanBetween(c.from, c.to), c.span) << calendar->SpanBetween(c.from, c.to).ToShortString();
        ExpectExactSpan(*calendar, c.from, c.to, calendar->SpanBetween(c.from, c.to));
    }
    // Every range of up to 100 days from any day of a year before the era (none of which is a
    // leap year) has the span of the same range in a common year after it.
    for (std::int64_t first = 0; first < 365; ++first) {
        // 1850 and the year after it are both common years, so ranges that run past December still
        // match those from year 44 into 43.
        const ZLDate before = calendar->AddSpan(BC(44, 1, 1), Days(first));
        const ZLDate after = calendar->AddSpan(AD(1850, 1, 1), Days(first));
        for (std::int64_t length = 1; length <= 100; length += 3) {
            const ZLDate beforeEnd = calendar->AddSpan(before, Days(length));
            const ZLTimeSpan span = calendar->SpanBetween(before, beforeEnd);
            // Fatal, so a broken rule ends the sweep at the first bad range instead of reporting
            // thousands.
            ASSERT_EQ(span, calendar->SpanBetween(after, calendar->AddSpan(after, Days(length))))
                << calendar->FormatDate(before) << " + " << length << " days: " << span.ToShortString();
            ExpectExactSpan(*calendar, before, beforeEnd, span);
        }
    }
    // Across the eras' boundary, from every day of the last year before it.
    for (std::int64_t first = 0; first < 365; first += 2) {
        const ZLDate from = calendar->AddSpan(BC(1, 1, 1), Days(first));
        // 400 and 800 days cross the boundary from any start, as the year before it has 365 days;
        // the shorter lengths do so from later starts. The seven hours added below bring the time
        // of day into the span.
        for (std::int64_t length : {1, 30, 200, 400, 800}) {
            const ZLDate to = calendar->AddSpan(from, ZLTimeSpan(0, 0, 0, length, 7, 0, 0));
            ExpectExactSpan(*calendar, from, to, calendar->SpanBetween(from, to));
            EXPECT_EQ(calendar->MonthsBetween(to, from), -calendar->MonthsBetween(from, to));
        }
    }
}

// A day the month lacks moves a month step to the next month's first at the same time of day:
// a month from 31 January at noon would pass 1 March at six, so it is no whole month.
TEST_F(CalendarArithmetic, AMonthStepPastTheEndIsNoWholeMonth)
{
    const ZLDate from = AD(2021, 1, 31, 12);
    const ZLDate to = AD(2021, 3, 1, 6);
    EXPECT_EQ(calendar->MonthsBetween(from, to), 0);
    // No month fits, so 28 days lead to 28 February at noon and 18 hours more to 1 March at six.
    EXPECT_EQ(calendar->SpanBetween(from, to), ZLTimeSpan(0, 0, 4, 0, 18, 0, 0));
    // A year from 29 February 2020 at noon would be 1 March 2021 at noon, again too late, so the
    // span has to make do with fewer months.
    ExpectExactSpan(*calendar, AD(2020, 2, 29, 12), AD(2021, 3, 1, 6),
                    calendar->SpanBetween(AD(2020, 2, 29, 12), AD(2021, 3, 1, 6)));
    ExpectExactSpan(*calendar, BC(44, 1, 31), BC(44, 3, 1), calendar->SpanBetween(BC(44, 1, 31), BC(44, 3, 1)));
}

// The years and months of a span are added to the start together: from 29 February a year
// stepped alone would land on 1 March, and the months counted from there would end the span
// short. From any day of a month, the start and the span give the end again.
TEST_F(CalendarArithmetic, ASpanFromTheLastDaysOfAMonthLeadsToTheEnd)
{
    struct Case {
        ZLDate from, to;
        ZLTimeSpan span;
    };
    // In the first case 1 year and 8 months reach 29 October 2025, and 29 days remain. From 31
    // January 2023, 2 years and 1 month spill over to 1 March 2025, with 29 days left. The last
    // case runs backwards: 27 November 2025 goes to 27 March 2024 and then 27 days back, so it is
    // not the first span with its signs flipped.
    const Case cases[] = {
        {AD(2024, 2, 29), AD(2025, 11, 27), ZLTimeSpan(1, 8, 4, 1, 0, 0, 0)},
        {AD(2024, 2, 29), AD(2025, 3, 1), Years(1)},
        {AD(2024, 2, 29), AD(2025, 2, 28), ZLTimeSpan(0, 11, 4, 2, 0, 0, 0)},
        {AD(2024, 2, 29), AD(2028, 2, 29), Years(4)},
        {AD(2024, 2, 29), AD(2027, 4, 15), ZLTimeSpan(3, 1, 2, 3, 0, 0, 0)},
        {AD(2024, 2, 29, 12), AD(2026, 3, 1, 6), ZLTimeSpan(1, 11, 4, 2, 18, 0, 0)},
        {AD(2023, 1, 31), AD(2025, 3, 30), ZLTimeSpan(2, 1, 4, 1, 0, 0, 0)},
        {AD(2025, 11, 27), AD(2024, 2, 29), ZLTimeSpan(-1, -8, -3, -6, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(calendar->FormatDate(c.from) + " to " + calendar->FormatDate(c.to));
        const ZLTimeSpan span = calendar->SpanBetween(c.from, c.to);
        EXPECT_EQ(span, c.span) << span.ToShortString();
        EXPECT_EQ(calendar->AddSpan(c.from, span).timestamp, c.to.timestamp) << span.ToShortString();
    }
    // From the 28th to the 31st of every month of a leap year and the years beside it, before
    // and after the era, to ends from a day to some years later.
    for (const int era : {0, 1}) {
        for (const std::int64_t year : {2023, 2024, 2025}) {
            for (int month = 1; month <= 12; ++month) {
                for (int day = 28; day <= 31; ++day) {
                    // Leaves out days the month lacks, such as 31 April, or 29 February outside a
                    // leap year.
                    if (!calendar->IsValidDateComponents(era, year, month, day, 0, 0, 0)) {
                        continue;
                    }
                    const ZLDate from = calendar->DateFromComponents(era, year, month, day, 0, 0, 0, ZLDatePrecisionDay);
                    for (const std::int64_t length : {1, 27, 200, 365, 366, 640, 1500}) {
                        const ZLDate to = calendar->AddSpan(from, Days(length));
                        const ZLTimeSpan span = calendar->SpanBetween(from, to);
                        ASSERT_EQ(calendar->AddSpan(from, span).timestamp, to.timestamp)
                            << calendar->FormatDate(from) << " + " << length << " days: " << span.ToShortString();
                        ASSERT_FALSE(HasNegativePart(span)) << span.ToShortString();
                    }
                }
            }
        }
    }
}

// Several eras that count their years down, then one that counts up: spans within and across
// them are exact, with no negative parts.
TEST_F(CalendarArithmetic, SpansInAndAcrossBackwardsErasAreExact)
{
    auto three = ZLCalendar_Auto::Create(
        ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour, true, "T", "",
        [] {
            std::vector<std::unique_ptr<ZLEra>> eras;
            eras.push_back(ZLEra_Auto::Create(0, 20, true, false, "First", "F"));
            eras.push_back(ZLEra_Auto::Create(1, 5, true, false, "Second", "S"));
            eras.push_back(ZLEra_Auto::Create(2, 100, false, false, "Third", "T"));
            return eras;
        }(),
        [] {
            const std::unique_ptr<ZLCalendar> standard = ZLCalendar::CreateDefault();
            std::vector<std::unique_ptr<ZLMonth>> months;
            for (const ZLMonth* month : standard->GetMonths()) {
                // The normal length is used for both kinds of year, so each year here has 365
                // days.
                months.push_back(ZLMonth_Auto::Create(month->GetIndex(), month->GetDurationInNormalYear(),
                                                      month->GetDurationInNormalYear(), month->GetName(),
                                                      month->GetShortName()));
            }
            return months;
        }(),
        [] {
            std::vector<std::unique_ptr<ZLWeekday>> weekdays;
            for (int index = 0; index < 7; ++index)
                weekdays.push_back(ZLWeekday_Auto::Create(index, "Day", "D"));
            return weekdays;
        }());
    const ZLDate in = three->DateFromComponents(1, 3, 3, 28, 0, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(three->SpanBetween(in, three->DateFromComponents(1, 3, 4, 1, 0, 0, 0, ZLDatePrecisionDay)), Days(4));
    // Year 1 ends the first era and year 5 opens the second, which also counts down, so 28
    // December to 4 January is seven days.
    EXPECT_EQ(three->SpanBetween(three->DateFromComponents(0, 1, 12, 28, 0, 0, 0, ZLDatePrecisionDay),
                                 three->DateFromComponents(1, 5, 1, 4, 0, 0, 0, ZLDatePrecisionDay)),
              Weeks(1));
    // From every fifth day of the first era's last years to points in each later era.
    const ZLDate start = three->DateFromComponents(0, 2, 1, 1, 0, 0, 0, ZLDatePrecisionDay);
    // The 730 starting days cover years 2 and 1 of the first era. The second era lasts 5 * 365 =
    // 1825 days, so the lengths of 2000 and 2500 days can pass over it whole and end in the third.
    for (std::int64_t first = 0; first < 730; first += 5) {
        const ZLDate from = three->AddSpan(start, Days(first));
        for (std::int64_t length : {3, 40, 400, 2000, 2500}) {
            const ZLDate to = three->AddSpan(from, ZLTimeSpan(0, 0, 0, length, 5, 0, 0));
            SCOPED_TRACE(std::to_string(from.era) + "/" + std::to_string(from.year) + "/" + std::to_string(from.month) +
                         "/" + std::to_string(from.day) + " + " + std::to_string(length));
            ExpectExactSpan(*three, from, to, three->SpanBetween(from, to));
        }
    }
}

TEST_F(CalendarArithmetic, SingleUnitSpans)
{
    // The largest unit that fits without a rest is expected: two years rather than 24 months, two
    // weeks rather than 14 days.
    EXPECT_EQ(calendar->SpanInOneUnit(AD(2020, 1, 1), AD(2022, 1, 1)), Years(2));
    EXPECT_EQ(calendar->SpanInOneUnit(AD(2020, 1, 1), AD(2020, 4, 1)), Months(3));
    EXPECT_EQ(calendar->SpanInOneUnit(AD(2020, 1, 1), AD(2020, 1, 15)), Weeks(2));
    EXPECT_EQ(calendar->SpanInOneUnit(AD(2020, 1, 1), AD(2020, 1, 1, 0, 0, 7)),
              ZLTimeSpan(0, 0, 0, 0, 0, 0, 7));
    EXPECT_EQ(calendar->DifferenceAsSpan(AD(2020, 1, 1), AD(2020, 1, 10)), Days(9));
    // Unlike the exact spans above, this one drops a rest: eight months reach 1 September, and the
    // nine days after it are left out.
    EXPECT_EQ(calendar->DifferenceAsSpan(AD(2020, 1, 1), AD(2020, 9, 10)), Months(8));
    // Timestamps at both ends of the axis do not overflow the distance.
    const ZLDate first = calendar->DateFromTimestamp(std::numeric_limits<std::int64_t>::min());
    const ZLDate last = calendar->DateFromTimestamp(std::numeric_limits<std::int64_t>::max());
    // The true distance is 2^64 - 1 seconds, so the result stays at the largest signed value.
    EXPECT_EQ(calendar->SecondsBetween(first, last), std::numeric_limits<std::int64_t>::max());
    EXPECT_GT(calendar->MonthsBetween(first, last), 0);
}

TEST_F(CalendarArithmetic, SnapRoundsDownToTheStep)
{
    const ZLDate date = AD(2020, 3, 17, 14, 35, 10, ZLDatePrecisionSecond);
    const ZLDate quarter = calendar->SnapToSpanStep(date, ZLTimeSpan(0, 0, 0, 0, 0, 15, 0), 1.0);
    ExpectDate(quarter, 1, 2020, 3, 17, 14, 30, 0);
    EXPECT_EQ(quarter.precision, ZLDatePrecisionMinute);
    // Days step from the first of the month, 1, 8, 15, so 17 falls to 15. Years step from 1, so
    // the tens begin at 2011 and 2021, and 2020 falls to 2011.
    ExpectDate(calendar->SnapToSpanStep(date, Days(7), 1.0), 1, 2020, 3, 15);
    ExpectDate(calendar->SnapToSpanStep(date, Years(10), 1.0), 1, 2011, 1, 1);
    // 15 March 2020 is a Sunday, weekday 0, so this date agrees with the 7-day step above only by
    // coincidence; the weekday and the week precision are checked for that reason.
    const ZLDate week = calendar->SnapToSpanStep(date, Weeks(1), 1.0);
    ExpectDate(week, 1, 2020, 3, 15);
    EXPECT_EQ(week.weekday, 0);
    EXPECT_EQ(week.precision, ZLDatePrecisionWeek);
    // A step of more than one unit leaves the date as it is.
    EXPECT_EQ(calendar->SnapToSpanStep(date, ZLTimeSpan(0, 0, 0, 1, 1, 0, 0), 1.0).timestamp, date.timestamp);
    // Down means earlier in time. Where years count down, the block of 41 to 50 begins with 50, so
    // year 45 goes to 50.
    ExpectDate(calendar->SnapToSpanStep(BC(45, 6, 1), Years(10), 1.0), 0, 50, 1, 1);
    // The sign of the step makes no difference: blocks of four months begin in January, May and
    // September, and March falls to January.
    ExpectDate(calendar->SnapToSpanStep(date, Months(-4), 1.0), 1, 2020, 1, 1);
}

TEST_F(CalendarArithmetic, ValidityFollowsTheMonthTableAndTheClock)
{
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 2021, 2, 29, 0, 0, 0));
    EXPECT_TRUE(calendar->IsValidDateComponents(1, 2020, 2, 29, 0, 0, 0));
    // 24:00:00 is accepted as the end of a day, but one second more is not.
    EXPECT_TRUE(calendar->IsValidDateComponents(1, 2021, 2, 28, 24, 0, 0));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 2021, 2, 28, 24, 0, 1));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 2021, 2, 28, 10, 60, 0));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 2021, 2, 28, 10, -1, 0));
    // There is no year 0, and the default calendar has no era after 1.
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 0, 1, 1, 0, 0, 0));
    EXPECT_FALSE(calendar->IsValidDateComponents(2, 1, 1, 1, 0, 0, 0));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 2021, 13, 1, 0, 0, 0));
    EXPECT_TRUE(calendar->IsValidDate(AD(2021, 1, 31)));
}

TEST_F(CalendarArithmetic, NowIsTodayTruncatedToThePrecision)
{
    // The clock is read on both sides of the call. If midnight falls in between, the expected day
    // is uncertain and the comparison is left out.
    const FMLibrary::DateTimeStamp before = FMLibrary::DateTimeStamp::NowLocal();
    const ZLDate today = calendar->Now(ZLDatePrecisionDay);
    const FMLibrary::DateTimeStamp after = FMLibrary::DateTimeStamp::NowLocal();
    if (before.Day() == after.Day()) {
        ExpectDate(today, 1, after.Year(), after.Month(), after.Day());
    }
    EXPECT_EQ(today.precision, ZLDatePrecisionDay);
    // Week precision goes to day 1 here, not to the first day of the current week.
    EXPECT_EQ(calendar->Now(ZLDatePrecisionWeek).day, 1);
    EXPECT_EQ(calendar->Now(ZLDatePrecisionYear).month, 1);

    auto custom = ZLCalendar_Auto::Create(
        ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium, ZLTimeFormat::TwentyFourHour, true, "T", "",
        [] {
            std::vector<std::unique_ptr<ZLEra>> eras;
            eras.push_back(ZLEra_Auto::Create(0, 10, false, false, "Only", "O"));
            return eras;
        }(),
        [] {
            std::vector<std::unique_ptr<ZLMonth>> months;
            months.push_back(ZLMonth_Auto::Create(0, 100, 100, "Long", "L"));
            return months;
        }(),
        [] {
            std::vector<std::unique_ptr<ZLWeekday>> weekdays;
            weekdays.push_back(ZLWeekday_Auto::Create(0, "Day", "D"));
            return weekdays;
        }());
    // Today's date has no counterpart in a calendar with a single month of 100 days, and timestamp
    // 0 is expected in its place.
    EXPECT_EQ(custom->Now(ZLDatePrecisionSecond).timestamp, 0);
}

TEST_F(CalendarArithmetic, DistancesFromTheZeroDateAndDayNumbers)
{
    const ZLDate date = AD(2012, 1, 8, 1);
    // The default zero date is 1 January 2012, so 8 January is seven whole days later, and 7 * 24
    // + 1 hours make 169.
    EXPECT_EQ(calendar->DaysSinceZero(date), 7);
    EXPECT_EQ(calendar->WeeksSinceZero(date), 1);
    EXPECT_EQ(calendar->HoursSinceZero(date), 169);
    EXPECT_EQ(calendar->DateFromZeroOffsetWeeks(1, 0, 1, 0, 0).timestamp, date.timestamp);
    EXPECT_EQ(calendar->DateFromZeroOffsetSeconds(-1).year, 2011);
    // The count is 0 on 1 March of the year before year 1. March to December have 306 days, and
    // January and February add 59 to make 365. With years taken from March, a leap day falls at
    // the end and shifts no other month.
    EXPECT_EQ(calendar->GregorianDayNumber(1, 1, 1), 306);
    EXPECT_EQ(calendar->GregorianDayNumber(1, 3, 1), 365);
    int month = 0;
    int day = 0;
    // The day of the year counts from 0, while month and day come out counted from 1. January and
    // a normal February take 0 to 58, so 59 is 29 February in a leap year and 1 March otherwise.
    calendar->MonthAndDayInLeapYear(59, month, day);
    EXPECT_EQ(month, 2);
    EXPECT_EQ(day, 29);
    calendar->MonthAndDayInNormalYear(59, month, day);
    EXPECT_EQ(month, 3);
    EXPECT_EQ(day, 1);
}
