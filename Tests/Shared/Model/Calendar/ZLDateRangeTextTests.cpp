/*
 * Pins down the text a calendar produces for a range between two dates. A range's end is
 * exclusive: for days, weeks, months and years the last unit inside the range is printed, while
 * times are printed as they stand. Parts that both ends share are written once. A table of cases
 * covers dates on the western calendar, a calendar with a single era shows when era names are left
 * out, and a fixture moves the zero date to a Monday for calendars that count days, weeks or hours
 * from it.
 */
#include <gtest/gtest.h>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <cstdint>
#include <string>

namespace {

// Era indices in the default calendar. Years of the first count down towards the second.
constexpr int kBC = 0;
constexpr int kAD = 1;
// Short forms of the precisions keep the rows of the table readable. The precision decides which
// unit the exclusive end steps back by and how much of the date is printed.
constexpr int Y = ZLDatePrecisionYear;
constexpr int Mo = ZLDatePrecisionMonth;
constexpr int W = ZLDatePrecisionWeek;
constexpr int D = ZLDatePrecisionDay;
constexpr int H = ZLDatePrecisionHour;
constexpr int Mi = ZLDatePrecisionMinute;
constexpr int S = ZLDatePrecisionSecond;

// Components in the argument order of DateFromComponents, followed by the precision. It holds no
// calendar, so a row can be written before the calendar it is used with exists.
struct Moment {
    int era;
    std::int64_t year;
    int month, day, hour, minute, second;
    int precision;
};

// Precision comes before the time, so rows about days or longer units can leave the time out and
// get midnight. Seconds are fixed at zero, even in rows with second precision.
Moment At(int era, std::int64_t year, int month, int day, int precision, int hour = 0, int minute = 0)
{
    return Moment{era, year, month, day, hour, minute, 0, precision};
}

// Chooses more than day names: LongDayNames also switches the calendar to its long date format and
// the month format to full names.
enum Names { Plain, ShortDayNames, LongDayNames };

// One row of the table: a label for failure messages, the two ends, the formats passed explicitly,
// the name setting and the expected text.
struct AbsoluteCase {
    const char* what;
    Moment start;
    Moment end;
    const char* dateFormat;
    const char* timeFormat;
    Names names;
    const char* text;
};

// The examples on the western calendar: medium date format, 24-hour times, no day names,
// unless a case says otherwise.
TEST(DateRangeText, AbsoluteExamples)
{
    // With this format shared parts move to the end, as in "28 Jan - 3 Feb 2020". Years from a
    // million up are shortened, so 2500000 reads "2.50 million". The ISO format repeats the full
    // date and keeps all the digits.
    const char* medium = "%d %b %Y";
    // A range of times on one day names the date once. An end at midnight belongs to the day
    // before and reads 24:00, so 22:00 on 5 January to 0:00 on the 6th stays a range on the 5th.
    const char* clock = "%H:%M:%S";
    // In twelve-hour text a suffix common to both ends is written once, as in "1:30 - 3:45pm", and
    // an end at midnight is written as a word. Full hours lose their minutes at hour precision.
    const char* twelve = "%I:%M:%S%p";
    // The exclusive end explains most dates below: 5 to 8 January prints "5 - 7", and an end of 1
    // January 2020 prints 31 December 2019. The step goes back in time, so in the backwards era an
    // end of 50 BC prints 51 BC. With equal ends, or one unit between them, a single date remains.
    // Mixed precisions use the finer one: January as a month up to the 15th prints "1 - 14 Jan".
    // The numeric day-month and month-day formats show day names even when these are off; ISO
    // shows none even when they are on.
    const AbsoluteCase cases[] = {
        {"equal ends", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 5, Mi), medium, clock, Plain, "5 Jan 2020"},
        {"days in a month", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), medium, clock, Plain, "5 - 7 Jan 2020"},
        {"short day names", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), medium, clock, ShortDayNames,
         "Sun 5 - Tue 7 Jan 2020"},
        {"long day names", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), "%d %B %Y", clock, LongDayNames,
         "Sunday 5 - Tuesday 7 January 2020"},
        {"one day", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 6, D), medium, clock, Plain, "5 Jan 2020"},
        {"across months", At(kAD, 2020, 1, 28, D), At(kAD, 2020, 2, 4, D), medium, clock, Plain,
         "28 Jan - 3 Feb 2020"},
        {"end into the next year", At(kAD, 2019, 12, 5, D), At(kAD, 2020, 1, 1, D), medium, clock, Plain,
         "5 - 31 Dec 2019"},
        {"months, end into the next year", At(kAD, 2019, 11, 5, D), At(kAD, 2020, 1, 1, D), medium, clock, Plain,
         "5 Nov - 31 Dec 2019"},
        {"across years", At(kAD, 2019, 12, 30, D), At(kAD, 2020, 1, 3, D), medium, clock, Plain,
         "30 Dec 2019 - 2 Jan 2020"},
        {"days in BC", At(kBC, 44, 3, 10, D), At(kBC, 44, 3, 13, D), medium, clock, Plain, "10 - 12 Mar 44 BC"},
        {"years", At(kAD, 2019, 1, 1, Y), At(kAD, 2021, 1, 1, Y), medium, clock, Plain, "2019 - 2020"},
        {"one year", At(kAD, 2019, 1, 1, Y), At(kAD, 2020, 1, 1, Y), medium, clock, Plain, "2019"},
        {"years across eras", At(kBC, 10, 1, 1, Y), At(kAD, 10, 1, 1, Y), medium, clock, Plain, "10 BC - 9 AD"},
        {"years counted down", At(kBC, 100, 1, 1, Y), At(kBC, 50, 1, 1, Y), medium, clock, Plain,
         "100 - 51 BC"},
        {"million years", At(kBC, 5000000, 1, 1, Y), At(kBC, 1000000, 1, 1, Y), medium, clock, Plain,
         "5 million - 1 million BC"},
        {"billion years", At(kAD, 2000000000, 1, 1, Y), At(kAD, 2500000001LL, 1, 1, Y), medium, clock, Plain,
         "2 billion - 2.50 billion"},
        {"million-year months", At(kBC, 5000000, 1, 1, Mo), At(kBC, 5000000, 4, 1, Mo), medium, clock, Plain,
         "Jan - Mar 5 million BC"},
        {"million-year days", At(kBC, 2500000, 1, 5, D), At(kBC, 2500000, 1, 8, D), medium, clock, Plain,
         "5 - 7 Jan 2.50 million BC"},
        {"million-year hours", At(kBC, 2500000, 1, 5, H, 10), At(kBC, 2500000, 1, 5, H, 14), medium, clock, Plain,
         "5 Jan 2.50 million 10:00 - 14:00 BC"},
        {"ISO million-year days", At(kBC, 2500000, 1, 5, D), At(kBC, 2500000, 1, 8, D), "%Y-%m-%d", clock, Plain,
         "2500000-01-05 - 2500000-01-07 BC"},
        {"months across eras", At(kBC, 1, 12, 1, Mo), At(kAD, 1, 2, 1, Mo), medium, clock, Plain,
         "Dec 1 BC - Jan 1 AD"},
        {"days across eras", At(kBC, 1, 12, 31, D), At(kAD, 1, 1, 2, D), medium, clock, Plain,
         "31 Dec 1 BC - 1 Jan 1 AD"},
        {"mixed precisions", At(kAD, 2020, 1, 1, Mo), At(kAD, 2020, 1, 15, D), medium, clock, Plain,
         "1 - 14 Jan 2020"},
        {"months", At(kAD, 2020, 1, 1, Mo), At(kAD, 2020, 4, 1, Mo), medium, clock, Plain, "Jan - Mar 2020"},
        {"months across years", At(kAD, 2019, 11, 1, Mo), At(kAD, 2020, 2, 1, Mo), medium, clock, Plain,
         "Nov 2019 - Jan 2020"},
        {"long month names", At(kAD, 2020, 1, 1, Mo), At(kAD, 2020, 4, 1, Mo), "%d %B %Y", clock, LongDayNames,
         "January - March 2020"},
        {"minutes on one day", At(kAD, 2020, 1, 5, Mi, 10), At(kAD, 2020, 1, 5, Mi, 14, 30), medium, clock, Plain,
         "5 Jan 2020 10:00 - 14:30"},
        {"minutes, day names", At(kAD, 2020, 1, 5, Mi, 10), At(kAD, 2020, 1, 5, Mi, 14, 30), medium, clock,
         ShortDayNames, "Sun 5 Jan 2020 10:00 - 14:30"},
        {"hours to midnight", At(kAD, 2020, 1, 5, H, 22), At(kAD, 2020, 1, 6, H), medium, clock, Plain,
         "5 Jan 2020 22:00 - 24:00"},
        {"seconds to midnight", At(kAD, 2020, 1, 5, S, 22), At(kAD, 2020, 1, 6, S), medium, clock, Plain,
         "5 Jan 2020 22:00:00 - 24:00:00"},
        {"a whole day in hours", At(kAD, 2020, 1, 5, H), At(kAD, 2020, 1, 6, H), medium, clock, Plain,
         "5 Jan 2020 0:00 - 24:00"},
        {"twelve-hour, shared pm", At(kAD, 2020, 1, 5, Mi, 13, 30), At(kAD, 2020, 1, 5, Mi, 15, 45), medium, twelve,
         Plain, "5 Jan 2020 1:30 - 3:45pm"},
        {"twelve-hour, am to pm", At(kAD, 2020, 1, 5, Mi, 10), At(kAD, 2020, 1, 5, Mi, 15, 45), medium, twelve,
         Plain, "5 Jan 2020 10:00am - 3:45pm"},
        {"twelve-hour to midnight", At(kAD, 2020, 1, 5, H, 22), At(kAD, 2020, 1, 6, H), medium, twelve, Plain,
         "5 Jan 2020 10pm - midnight"},
        {"hours across days", At(kAD, 2020, 1, 5, H, 10), At(kAD, 2020, 1, 7, H, 14), medium, clock, Plain,
         "10:00 5 Jan - 14:00 7 Jan 2020"},
        {"hours across years", At(kAD, 2019, 12, 31, H, 22), At(kAD, 2020, 1, 1, H, 2), medium, clock, Plain,
         "22:00 31 Dec 2019 - 2:00 1 Jan 2020"},
        {"hours across eras", At(kBC, 1, 12, 31, H, 22), At(kAD, 1, 1, 1, H, 2), medium, clock, Plain,
         "22:00 31 Dec 1 BC - 2:00 1 Jan 1 AD"},
        {"hours in one BC day", At(kBC, 44, 3, 10, H, 10), At(kBC, 44, 3, 10, H, 14), medium, clock, Plain,
         "10 Mar 44 10:00 - 14:00 BC"},
        {"ISO days", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), "%Y-%m-%d", clock, ShortDayNames,
         "2020-01-05 - 2020-01-07"},
        {"ISO days in BC", At(kBC, 44, 3, 10, D), At(kBC, 44, 3, 13, D), "%Y-%m-%d", clock, Plain,
         "0044-03-10 - 0044-03-12 BC"},
        {"ISO days across eras", At(kBC, 1, 12, 31, D), At(kAD, 1, 1, 2, D), "%Y-%m-%d", clock, Plain,
         "0001-12-31 BC - 0001-01-01 AD"},
        {"ISO minutes", At(kAD, 2020, 1, 5, Mi, 10), At(kAD, 2020, 1, 5, Mi, 14, 30), "%Y-%m-%d", clock, Plain,
         "2020-01-05 10:00 - 14:30"},
        {"ISO minutes in BC", At(kBC, 44, 3, 10, Mi, 10), At(kBC, 44, 3, 10, Mi, 14, 30), "%Y-%m-%d", clock, Plain,
         "0044-03-10 10:00 - 14:30 BC"},
        {"ISO hours across BC days", At(kBC, 44, 3, 10, H, 10), At(kBC, 44, 3, 11, H, 14), "%Y-%m-%d", clock,
         Plain, "0044-03-10 10:00 BC - 0044-03-11 14:00 BC"},
        {"ISO hours to midnight", At(kAD, 2020, 1, 5, H, 10), At(kAD, 2020, 1, 6, H), "%Y-%m-%d", clock, Plain,
         "2020-01-05 10:00 - 24:00"},
        {"day-month days", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), "%d/%m/%Y", clock, Plain,
         "Sun 05/01/2020 - Tue 07/01/2020"},
        {"day-month days, day names on", At(kAD, 2020, 1, 5, D), At(kAD, 2020, 1, 8, D), "%d/%m/%Y", clock,
         ShortDayNames, "Sun 05/01/2020 - Tue 07/01/2020"},
        {"month-day hours across days", At(kAD, 2020, 1, 5, H, 10), At(kAD, 2020, 1, 7, H, 14), "%m/%d/%Y", clock,
         Plain, "Sun 01/05/2020 10:00 - Tue 01/07/2020 14:00"},
    };
    for (const AbsoluteCase& c : cases) {
        // A new calendar for each row keeps the settings of one case from reaching the next.
        auto calendar = ZLCalendar::CreateDefault();
        calendar->SetDateFormatIncludeDayName(c.names != Plain);
        // Set together with the explicit formats, so that the calendar's own setting and the
        // strings passed below agree on long or short names.
        calendar->SetDateFormat(c.names == LongDayNames ? ZLDateFormat::Long : ZLDateFormat::Medium);
        // The precision is taken from the row and not inferred. An end on 1 January at midnight
        // would otherwise be inferred as a year, although several rows mean a day or an hour.
        auto make = [&](const Moment& m) {
            return calendar->DateFromComponents(m.era, m.year, m.month, m.day, m.hour, m.minute, m.second,
                                                m.precision);
        };
        // Not a column of the table, since it follows from the name setting. It is used when a
        // range consists of whole months.
        const std::string monthFormat = c.names == LongDayNames ? "%B %Y" : "%b %Y";
        EXPECT_EQ(calendar->FormatDateRangeWithFormats(make(c.start), make(c.end), c.dateFormat, c.timeFormat,
                                                       monthFormat),
                  c.text)
            << c.what;
    }
}

// Covers the call without format arguments, where the text depends on the calendar's current
// settings.
TEST(DateRangeText, UsesTheCalendarsOwnFormats)
{
    auto calendar = ZLCalendar::CreateDefault();
    calendar->SetDateFormatIncludeDayName(false);
    calendar->SetTimeFormat(ZLTimeFormat::TwelveHour);
    // Both dates are built once and printed under two formats. They hold components and a
    // precision, not text, so changing the format afterwards takes effect.
    const ZLDate start = calendar->DateFromComponents(kAD, 2020, 1, 5, 22, 0, 0, H);
    const ZLDate end = calendar->DateFromComponents(kAD, 2020, 1, 5, 23, 0, 0, H);
    // Hour precision in twelve-hour text gives plain hours, and the shared suffix appears once,
    // after the end. The end hour 23 is printed as it is, not stepped back.
    EXPECT_EQ(calendar->FormatDateRange(start, end), "5 Jan 2020 10 - 11pm");
    calendar->SetDateFormat(ZLDateFormat::Long);
    EXPECT_EQ(calendar->FormatDateRange(start, end), "5 January 2020 10 - 11pm");
}

TEST(DateRangeText, OneEraNamesNoEra)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    // With a single era there is nothing to tell apart, so no era name is expected in any text of
    // this test.
    eras.push_back(ZLEra_Auto::Create(0, 1000000, false, false, "Age", "A"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    // Two months of 30 days make a 60-day year, which shows that stepping back from an end uses
    // the calendar's own tables.
    months.push_back(ZLMonth_Auto::Create(0, 30, 30, "First", "Fst"));
    months.push_back(ZLMonth_Auto::Create(1, 30, 30, "Second", "Snd"));
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int i = 0; i < 5; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, "Day" + std::to_string(i), "D" + std::to_string(i)));
    }
    auto calendar = ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                            ZLTimeFormat::TwentyFourHour, false, "Own", "", std::move(eras),
                                            std::move(months), std::move(weekdays));
    // Captures the calendar by reference and builds both ends from it, so the expectations below
    // contain only dates and text.
    auto range = [&](const Moment& a, const Moment& b) {
        return calendar->FormatDateRange(
            calendar->DateFromComponents(a.era, a.year, a.month, a.day, a.hour, a.minute, a.second, a.precision),
            calendar->DateFromComponents(b.era, b.year, b.month, b.day, b.hour, b.minute, b.second, b.precision));
    };
    // Year 9 is the exclusive end, so year 8 is the last one printed.
    EXPECT_EQ(range(At(0, 5, 1, 1, Y), At(0, 9, 1, 1, Y)), "5 - 8");
    // The end steps back from day 3 to day 2 of the first month. The years differ, so each side
    // carries its own month and year.
    EXPECT_EQ(range(At(0, 5, 2, 10, D), At(0, 6, 1, 3, D)), "10 Snd 5 - 2 Fst 6");
}

// A floating calendar counts days or weeks from its zero date; here the zero date is a Monday.
class FloatingRangeText : public ::testing::Test {
protected:
    // Runs before each test. The default zero date, 1 January 2012, is a Sunday, so adding one day
    // of 86400 seconds gives the Monday on which the expected weekday names depend.
    void SetUp() override
    {
        calendar->SetDateFormatIncludeDayName(false);
        calendar->SetZeroDate(calendar->DateFromTimestamp(calendar->GetZeroDate().timestamp + 86400));
    }

    // A date counted from the zero date. The hour may be negative: day 0 with hour -1 is 23:00 on
    // day -1. The precision is passed on explicitly, because midnight alone does not tell a day
    // from an hour.
    ZLDate Day(std::int64_t day, int precision, int hour = 0, int minute = 0)
    {
        const std::int64_t seconds = day * 86400 + hour * 3600 + minute * 60;
        return calendar->DateFromTimestampWithPrecision(calendar->GetZeroDate().timestamp + seconds, precision);
    }
    // weekday 0 is the zero date's weekday, Monday.
    ZLDate Week(std::int64_t week, int weekday, int precision, int hour = 0, int minute = 0)
    {
        // Weeks start on the zero date's weekday, so week 2, weekday 4 is day 18, a Friday.
        return Day(week * 7 + weekday, precision, hour, minute);
    }
    std::string Range(const ZLDate& start, const ZLDate& end) { return calendar->FormatDateRange(start, end); }

    // GoogleTest creates a new fixture object for each test, so a calendar type or time format set
    // in one does not carry over.
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
};

TEST_F(FloatingRangeText, Days)
{
    // The type is set after the zero date, and the dates made below only depend on the latter.
    calendar->SetCalendarType(ZLCalendarType::FloatingDay);
    EXPECT_EQ(Range(Day(3, D), Day(6, D)), "Day 3 - 5");
    // Day 4 is the exclusive end, which leaves one day and so no dash.
    EXPECT_EQ(Range(Day(3, D), Day(4, D)), "Day 3");
    EXPECT_EQ(Range(Day(0, D), Day(1, D)), "Day 0");
    // Ends in reverse order are neither swapped nor refused. The end still steps back one day,
    // from 3 to 2.
    EXPECT_EQ(Range(Day(6, D), Day(3, D)), "Day 6 - 2");
    EXPECT_EQ(Range(Day(3, H, 10), Day(3, H, 14)), "10:00 - 14:00 Day 3");
    // Midnight at the start of day 4 reads as 24:00 of day 3, so the day is named once.
    EXPECT_EQ(Range(Day(3, H, 10), Day(4, H)), "10:00 - 24:00 Day 3");
    EXPECT_EQ(Range(Day(3, H, 22), Day(5, H, 2)), "22:00 Day 3 - 2:00 Day 5");
    // One hour before the zero date belongs to day -1: days are rounded down, not towards zero.
    EXPECT_EQ(Range(Day(0, H, -1), Day(0, H, 1)), "23:00 Day -1 - 1:00 Day 0");
    calendar->SetTimeFormat(ZLTimeFormat::TwelveHour);
    EXPECT_EQ(Range(Day(3, H, 22), Day(3, H, 23)), "10 - 11pm Day 3");
    EXPECT_EQ(Range(Day(3, H, 22), Day(4, H)), "10pm - midnight Day 3");
}

TEST_F(FloatingRangeText, Weeks)
{
    calendar->SetCalendarType(ZLCalendarType::FloatingWeek);
    EXPECT_EQ(Range(Week(2, 0, W), Week(5, 0, W)), "Week 2 - 4");
    EXPECT_EQ(Range(Week(2, 0, W), Week(3, 0, W)), "Week 2");
    // Weekday 2 is the exclusive end, so Tuesday is the last day printed; the week is shared and
    // is named once.
    EXPECT_EQ(Range(Week(2, 0, D), Week(2, 2, D)), "Monday - Tuesday Week 2");
    EXPECT_EQ(Range(Week(2, 0, D), Week(2, 1, D)), "Monday Week 2");
    EXPECT_EQ(Range(Week(2, 4, D), Week(3, 2, D)), "Friday Week 2 - Tuesday Week 3");
    // At minute and hour precision the times on a single day follow the weekday and week, whereas
    // at second precision they come first, as the next expectation shows.
    EXPECT_EQ(Range(Week(2, 0, Mi, 10), Week(2, 0, Mi, 14)), "Monday Week 2 10:00 - 14:00");
    EXPECT_EQ(Range(Week(2, 0, S, 10), Week(2, 0, S, 14)), "10:00:00 - 14:00:00 Monday Week 2");
    EXPECT_EQ(Range(Week(2, 0, H, 10), Week(2, 1, H)), "Monday Week 2 10:00 - 24:00");
    // Times on different days are placed in front of their own weekday. The week is still shared
    // here and moves to the end; when it differs, each side names its own.
    EXPECT_EQ(Range(Week(2, 0, H, 10), Week(2, 2, H, 14)), "10:00 Monday - 14:00 Wednesday Week 2");
    EXPECT_EQ(Range(Week(2, 0, H, 10), Week(3, 1, H, 14)), "10:00 Monday Week 2 - 14:00 Tuesday Week 3");
    // The end is Monday of week 0, before the start. Stepping back one day gives the Sunday before
    // it, in week -1.
    EXPECT_EQ(Range(Week(0, 6, D), Week(0, 0, D)), "Sunday Week 0 - Sunday Week -1");
}

// Times relative to the zero date are signed durations, so no unit is taken off the end.
TEST_F(FloatingRangeText, ZeroHourJoinsBothEndsUnchanged)
{
    calendar->SetCalendarType(ZLCalendarType::ZeroHour);
    const std::int64_t zero = calendar->GetZeroDate().timestamp;
    // Half an hour before zero, 1800 seconds, prints as -00:30:00. The two ends have different
    // precisions, yet both are written down to the second.
    const ZLDate start = calendar->DateFromTimestampWithPrecision(zero - 1800, Mi);
    const ZLDate end = calendar->DateFromTimestampWithPrecision(zero + 7200, H);
    EXPECT_EQ(Range(start, end), "-00:30:00 - 02:00:00");
}

}
