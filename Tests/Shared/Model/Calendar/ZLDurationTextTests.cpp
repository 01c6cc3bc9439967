/*
 * Checks the text a default calendar makes from a time span, in full, reduced and compact form,
 * and the scale it gives for a unit name. The formatters take the span's parts from coarsest to
 * finest and leave out zero parts; the count limits how many are kept. Scales are mostly the
 * unit's length in seconds divided by 400, and the last test uses a calendar with ten-hour days to
 * show which of them depend on the day length.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Support/CalendarFixtures.h"

#include <string>

namespace {

TEST(DurationText, FullAndReducedForms)
{
    auto calendar = ZLCalendar::CreateDefault();
    // A negative span shows its sign once, at the front: -1 day and -2 hours become "-1 day, 2
    // hours". A count of 0 or below keeps no part and gives the text of an empty span.
    const struct {
        ZLTimeSpan span;
        int count;
        const char* full;
        const char* reduced;
        const char* compact;
    } cases[] = {
        {ZLTimeSpan(), 2, "0 seconds", "0 seconds", "0s"},
        {ZLTimeSpan(1, 0, 0, 3, 4, 0, 0), 2, "1 year, 3 days, 4 hours", "1 year, 3 days", "1y"},
        {ZLTimeSpan(0, 0, 2, 5, 0, 0, 0), 1, "2 weeks, 5 days", "2 weeks", "2w"},
        {ZLTimeSpan(0, 0, 0, -1, -2, 0, 0), 2, "-1 day, 2 hours", "-1 day, 2 hours", "-1d"},
        {ZLTimeSpan(0, 1, 0, 0, 0, 0, 0), 2, "1 month", "1 month", "1m"},
        {ZLTimeSpan(0, 2, 0, 0, 0, 0, 0), 2, "2 months", "2 months", "2m"},
        // Leading means coarsest, not largest.
        {ZLTimeSpan(1, 0, 0, 300, 0, 0, 0), 1, "1 year, 300 days", "1 year", "1y"},
        {ZLTimeSpan(0, 0, 0, 0, 0, 5, 30), 3, "5 minutes, 30 seconds", "5 minutes, 30 seconds", "5m 30s"},
        {ZLTimeSpan(1, 2, 3, 4, 5, 6, 7), 0, "1 year, 2 months, 3 weeks, 4 days, 5 hours, 6 minutes, 7 seconds",
         "0 seconds", "0s"},
        {ZLTimeSpan(1, 2, 3, 4, 5, 6, 7), -1, "1 year, 2 months, 3 weeks, 4 days, 5 hours, 6 minutes, 7 seconds",
         "0 seconds", "0s"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar->FormatSpan(c.span), c.full) << c.full;
        EXPECT_EQ(calendar->FormatSpanParts(c.span, c.count), c.reduced) << c.full;
        // The compact form keeps one part where the reduced one keeps two.
        EXPECT_EQ(calendar->FormatSpanPartsShort(c.span, c.count == 2 ? 1 : c.count), c.compact) << c.full;
    }
}

TEST(DurationText, UnitScalesOfTheWesternCalendar)
{
    auto calendar = ZLCalendar::CreateDefault();
    // A day is 86400 / 400 = 216, a year of 365.2425 days is 31556952 / 400 = 78892.38, and a
    // month is a twelfth of that. Unknown names, including "Year" and "years", fall back to 0.01,
    // the value for "second".
    const struct {
        const char* unit;
        double scale;
    } cases[] = {
        {"year", 78892.38},         {"month", 6574.365},         {"week", 1512.0},
        {"day", 216.0},             {"hour", 9.0},               {"minute", 0.15},
        {"second", 0.01},           {"decade", 788923.8},        {"century", 7889238.0},
        {"thousand", 78892380.0},   {"million", 78892380000.0},  {"billion", 1577847600000000.0},
        {"Year", 0.01},             {"years", 0.01},             {"", 0.01},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(calendar->UnitScaleForUnit(c.unit), c.scale) << '"' << c.unit << '"';
    }
}

TEST(DurationText, DayScaleFollowsTheDayLengthButHourDoesNot)
{
    const auto tenHours = ZellTest::MakeTestCalendar(ZLCalendarType::Absolute, 10);
    // Ten hours are 36000 seconds, and 36000 / 400 = 90. The week follows as seven such days,
    // while an hour stays at 3600 / 400 = 9.
    EXPECT_DOUBLE_EQ(tenHours->UnitScaleForUnit("day"), 90.0);
    EXPECT_DOUBLE_EQ(tenHours->UnitScaleForUnit("hour"), 9.0);
    EXPECT_DOUBLE_EQ(tenHours->UnitScaleForUnit("week"), 7 * 36000 / 400.0);
}

}
