// Tick spans and label patterns of a date axis for each zoom, on the default calendar and on
// calendars with other day lengths and month counts.

#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Support/CalendarFixtures.h"

#include <limits>

namespace {

// Checks which major and minor tick spans and which label patterns a date axis picks for a given
// number of seconds per pixel. AxisOn hands a calendar over to a new axis, TicksAt asks that axis
// for the ticks of one pixel and copies them out, and ExpectRows repeats this for a table of
// scales around the thresholds. The zoom word test instead stores a scale on the axis and reads
// the axis's own tick marks. Each test builds its own axis, so no scale carries over from one test
// to another.
std::unique_ptr<ZLDateRangeProperty> AxisOn(std::unique_ptr<ZLCalendar> calendar)
{
    return ZLDateRangeProperty_Auto::Create(true, 0, FMLibrary::Guid::NewGuid(), "Date", "second", "billion",
                                            "year", std::move(calendar));
}

// Thirteen months of 28 days, one forward era, the default weekdays.
std::unique_ptr<ZLCalendar> ThirteenMonths()
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 1000000, false, false, "After", "A"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    // The stored index counts from 0 and the name from 1, so index 0 is M1 and index 12 is M13.
    for (int index = 0; index < 13; ++index) {
        const std::string name = "M" + std::to_string(index + 1);
        months.push_back(ZLMonth_Auto::Create(index, 28, 28, name, name));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    // The default calendar needs a name of its own because GetWeekdays hands out plain pointers.
    // It has to stay alive until the loop has built a new weekday from each one.
    const std::unique_ptr<ZLCalendar> standard = ZLCalendar::CreateDefault();
    for (const ZLWeekday* weekday : standard->GetWeekdays()) {
        weekdays.push_back(ZLWeekday_Auto::Create(weekday->GetIndex(), weekday->GetName(), weekday->GetShortName()));
    }
    // The calendar takes over the eras, months and weekdays, so the three vectors must not be read
    // after these moves.
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, false, "Thirteen", "", std::move(eras),
                                   std::move(months), std::move(weekdays));
}

// Holds the two spans and the patterns by value, so a result stays valid after the ZLTickMarks it
// was read from is gone.
struct Ticks {
    ZLTimeSpan major;
    ZLTimeSpan minor;
    std::string longPattern;
    std::string shortPattern;
};

// The ticks for b seconds (one pixel at b seconds per pixel).
Ticks TicksAt(ZLDateRangeProperty& axis, std::int64_t b)
{
    ZLTickMarks marks;
    // With a width of one pixel the scale alone decides the result, so b can be set exactly on a
    // threshold or one second beside it.
    axis.ComputeTickMarks(1, marks, static_cast<double>(b));
    return Ticks{ZLDateRangeProperty::TimeSpanOf(marks.majorSpan.get()),
                 ZLDateRangeProperty::TimeSpanOf(marks.minorSpan.get()), marks.longLabelPattern,
                 marks.shortLabelPattern};
}

// ZLTimeSpan takes years, months, weeks, days, hours, minutes and seconds in that order. Each
// helper fills one place and leaves the others 0, so a number in the wrong place would silently
// expect another unit.
ZLTimeSpan Seconds(std::int64_t n) { return ZLTimeSpan(0, 0, 0, 0, 0, 0, n); }
ZLTimeSpan Minutes(std::int64_t n) { return ZLTimeSpan(0, 0, 0, 0, 0, n, 0); }
ZLTimeSpan Hours(std::int64_t n) { return ZLTimeSpan(0, 0, 0, 0, n, 0, 0); }
ZLTimeSpan Days(std::int64_t n) { return ZLTimeSpan(0, 0, 0, n, 0, 0, 0); }
ZLTimeSpan Weeks(std::int64_t n) { return ZLTimeSpan(0, 0, n, 0, 0, 0, 0); }
ZLTimeSpan Months(std::int64_t n) { return ZLTimeSpan(0, n, 0, 0, 0, 0, 0); }
ZLTimeSpan Years(std::int64_t n) { return ZLTimeSpan(n, 0, 0, 0, 0, 0, 0); }

// One scale and the ticks expected for it. The patterns are compared with std::string values, so
// the text counts and not the pointer.
struct Row {
    std::int64_t b;
    ZLTimeSpan major;
    ZLTimeSpan minor;
    const char* longPattern;
    const char* shortPattern;
};

void ExpectRows(ZLDateRangeProperty& axis, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        // The rows share the same four checks, so only this trace tells which scale failed.
        SCOPED_TRACE("b = " + std::to_string(row.b));
        const Ticks ticks = TicksAt(axis, row.b);
        EXPECT_EQ(ticks.major, row.major);
        EXPECT_EQ(ticks.minor, row.minor);
        EXPECT_EQ(ticks.longPattern, row.longPattern);
        EXPECT_EQ(ticks.shortPattern, row.shortPattern);
    }
}

}

TEST(DateTickMarks, DefaultCalendarStepsThroughEveryZoom)
{
    auto axis = AxisOn(ZLCalendar::CreateDefault());
    // An average Gregorian year has 365.2425 days of 86400 seconds, which is 31556952 seconds, and
    // a twelfth of it is 2629746. Y / 2 is therefore exactly 6 * M, with no rounding at the
    // thresholds below.
    const std::int64_t M = 2629746;
    const std::int64_t Y = 12 * M;
    const char* secondsLong = "%d %b %G %H:%M:%S";
    const char* minutesLong = "%d %b %G %H:%M";
    // Second, minute and hour steps must be longer than b: 4 gives 5 seconds, but 5 already gives
    // 10. A day, a month and a year may also equal b: 86400 keeps one day and 86401 moves on to a
    // week. The week is strict again, as 7 * 86400 gives a month. Half a year is a threshold of
    // its own, with six months at Y / 2 - 1 and a year at Y / 2. A negative b takes the smallest
    // step.
    ExpectRows(*axis, {
                          {-50, Seconds(5), Seconds(1), secondsLong, "%H:%M:%S"},
                          {4, Seconds(5), Seconds(1), secondsLong, "%H:%M:%S"},
                          {5, Seconds(10), Seconds(2), secondsLong, "%H:%M:%S"},
                          {14, Seconds(15), Seconds(5), secondsLong, "%H:%M:%S"},
                          {29, Seconds(30), Seconds(10), secondsLong, "%H:%M:%S"},
                          {30, Minutes(1), Seconds(15), minutesLong, "%H:%M:%S"},
                          {119, Minutes(2), Seconds(30), minutesLong, "%H:%M:%S"},
                          {120, Minutes(5), Minutes(1), minutesLong, "%H:%M"},
                          {1799, Minutes(30), Minutes(10), minutesLong, "%H:%M"},
                          {1800, Hours(1), Minutes(15), "%d %b %G %H:00", "%H:%M"},
                          {3600, Hours(2), Hours(1), "%d %b %G %H:00", "%H:%M"},
                          {10799, Hours(3), Hours(1), "%d %b %G %H:00", "%H:%M"},
                          {10800, Hours(4), Hours(2), "%d %b %G %H:00", "%H:%M"},
                          {14400, Hours(6), Hours(3), "%d %b %G %H:00", "%H:%M"},
                          {28799, Hours(8), Hours(4), "%d %b %G %H:00", "%H:%M"},
                          // No divisor of 24 up to 11 hours is above 8 hours.
                          {28800, Days(1), Hours(6), "%d %b %G %E", "%H:00"},
                          {86400, Days(1), Hours(6), "%d %b %G %E", "%H:00"},
                          {86401, Weeks(1), Days(1), "%d %b %G %E", "%a"},
                          {7 * 86400, Months(1), Months(1), "%b %G %E", "%b"},
                          {M, Months(1), Months(1), "%b %G %E", "%b"},
                          {M + 1, Months(2), Months(1), "%b %G %E", "%b"},
                          {3 * M, Months(3), Months(1), "%b %G %E", "%b"},
                          {4 * M + 1, Months(6), Months(1), "%b %G %E", "%b"},
                          {Y / 2 - 1, Months(6), Months(1), "%b %G %E", "%b"},
                          {Y / 2, Years(1), Months(3), "%G %E", "%b"},
                          {Y, Years(1), Months(3), "%G %E", "%b"},
                          {Y + 1, Years(2), Years(1), "%G %E", "%G"},
                          {5 * Y + 1, Years(10), Years(2), "%G %E", "%G"},
                          {10 * Y + 1, Years(20), Years(5), "%G %E", "%G"},
                          {50 * Y + 1, Years(100), Years(20), "%G %E", "%G"},
                      });
}

TEST(DateTickMarks, ZoomWordsGiveTheirNamedSteps)
{
    auto axis = AxisOn(ZLCalendar::CreateDefault());
    ZLCalendar* calendar = axis->GetCalendar();
    // The words up to a year give one of their own unit. A decade gives steps of 5 years and a
    // century steps of 50, half the length of the word.
    const std::pair<const char*, ZLTimeSpan> words[] = {
        {"day", Days(1)},       {"week", Weeks(1)},      {"month", Months(1)},
        {"year", Years(1)},     {"decade", Years(5)},    {"century", Years(50)},
    };
    for (const auto& [word, major] : words) {
        SCOPED_TRACE(word);
        // GetTickMarks takes no scale and works from the one stored here, so the scale must be set
        // before the ticks are read.
        axis->SetUnitScale(calendar->UnitScaleForUnit(word));
        EXPECT_EQ(ZLDateRangeProperty::TimeSpanOf(axis->GetTickMarks().majorSpan.get()), major);
    }
}

TEST(DateTickMarks, ShortDaysStepByTheDivisorsOfTheirHours)
{
    auto axis = AxisOn(ZellTest::MakeTestCalendar(ZLCalendarType::Absolute, 10));
    // A day of ten hours has 36000 seconds, so the change from day to week lies between 36000 and
    // 36001 here, not at 86400.
    ExpectRows(*axis, {
                          {3599, Hours(1), Minutes(15), "%d %b %G %H:00", "%H:%M"},
                          {3600, Hours(2), Hours(1), "%d %b %G %H:00", "%H:%M"},
                          // 3 and 4 do not divide 10: a whole day, minor a fifth of it.
                          {7200, Days(1), Hours(2), "%d %b %G %E", "%H:00"},
                          {36000, Days(1), Hours(2), "%d %b %G %E", "%H:00"},
                          {36001, Weeks(1), Days(1), "%d %b %G %E", "%a"},
                      });
}

TEST(DateTickMarks, ThirteenMonthsStepByOneMonthThenTheWholeYear)
{
    auto axis = AxisOn(ThirteenMonths());
    const ZLCalendar& calendar = *axis->GetCalendar();
    // Both averages come from this calendar, because the thresholds move with its month and year
    // lengths and the Gregorian numbers would miss them.
    const std::int64_t M = calendar.GetAverageSecondsPerMonth();
    const std::int64_t Y = calendar.GetAverageSecondsPerYear();
    EXPECT_EQ(TicksAt(*axis, M).major, Months(1));
    // 13 has no divisors but 1 and itself, so one second past a month the step jumps to all 13
    // months, with no step of 2, 3 or 6 months between.
    EXPECT_EQ(TicksAt(*axis, M + 1).major, Months(13));
    EXPECT_EQ(TicksAt(*axis, Y / 2 - 1).major, Months(13));
    const Ticks year = TicksAt(*axis, Y / 2);
    EXPECT_EQ(year.major, Years(1));
    // Twelve months give a minor step of 3 under a yearly major step. Thirteen cannot be split
    // evenly, so the minor step is the whole year counted in months.
    EXPECT_EQ(year.minor, Months(13));
}

TEST(DateTickMarks, TheYearSeriesStopsWithinSixtyFourBits)
{
    auto axis = AxisOn(ZLCalendar::CreateDefault());
    // As a double this limit rounds up to 2^63, one more than a 64-bit integer can hold. It is
    // about 2.9e11 average years, and the next step of the series, 5e11 years, would be about
    // 1.6e19 seconds and overflow.
    const Ticks widest = TicksAt(*axis, std::numeric_limits<std::int64_t>::max());
    // A wrapped product could show up as a negative or odd count, so the check asks for a positive
    // multiple of ten and leaves the exact step open.
    EXPECT_GT(widest.major.years, 0);
    EXPECT_EQ(widest.major.years % 10, 0);
    EXPECT_EQ(widest.shortPattern, "%G");
}
