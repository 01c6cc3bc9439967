/*
 * Checks the texts a calendar produces for dates, times of day and ranges, and that the texts
 * meant for reading back do so. Most tests build a date from components or from an offset in
 * seconds to the zero date, format it, and compare with a literal. Range ends are exclusive, so an
 * end on a midnight is usually named by the day before, and several tests turn on that rule. The
 * display type decides whether a text shows a calendar date, a day or week number, or elapsed
 * time. The short date order is shared by all tests through the test services and is reset after
 * each one.
 */
#include <gtest/gtest.h>

#include "Library/ZLSettableDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Support/CalendarFixtures.h"
#include "Support/TestServices.h"

#include <clocale>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

// Positions in the default calendar's era list. Years of era 0 count backwards in time, so a
// larger BC year is an earlier one.
constexpr int kBC = 0;
constexpr int kAD = 1;

// The western calendar with another display type or day length, naming the weekday in dates
// as the default calendar does.
std::unique_ptr<ZLCalendar> WesternCalendar(ZLCalendarType type, int hoursInDay = 24)
{
    auto calendar = ZellTest::MakeTestCalendar(type, hoursInDay);
    calendar->SetDateFormatIncludeDayName(true);
    return calendar;
}

class CalendarFormatTest : public ::testing::Test {
protected:
    // A test may change the short date order in the shared services; without this reset the next
    // test would inherit it.
    void TearDown() override { ZellTest::ResetTestServices(); }

    // GoogleTest builds a new fixture object for each test, so format settings changed on this
    // calendar do not reach other tests.
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();

    ZLDate Date(int era, std::int64_t year, int month, int day, int hour, int minute, int second, int precision)
    {
        return calendar->DateFromComponents(era, year, month, day, hour, minute, second, precision);
    }
    ZLDate AtOffset(std::int64_t seconds, int precision)
    {
        return calendar->DateFromTimestampWithPrecision(calendar->GetZeroDate().timestamp + seconds, precision);
    }

    // Each date of the years and precisions in both eras, and the ends of ranges around it.
    void ExpectWholeTextsReadBack(const std::vector<std::int64_t>& years)
    {
        // Listed from coarse to fine. The comparisons below need the precision constants to grow
        // in that same order.
        const int precisions[] = {ZLDatePrecisionYear,   ZLDatePrecisionMonth,  ZLDatePrecisionDay,
                                  ZLDatePrecisionHour,   ZLDatePrecisionMinute, ZLDatePrecisionSecond};
        for (const int era : {kBC, kAD}) {
            for (const std::int64_t year : years) {
                for (const int precision : precisions) {
                    // Components finer than the precision stay at the start of their period, since
                    // the text leaves them out and reading it can only give that start back. At
                    // month precision the date is 1 May 00:00:00; at hour precision it is 12 May
                    // 14:00:00.
                    const int month = precision >= ZLDatePrecisionMonth ? 5 : 1;
                    const int day = precision >= ZLDatePrecisionDay ? 12 : 1;
                    const int hour = precision >= ZLDatePrecisionHour ? 14 : 0;
                    // The largest year of an era may end before the chosen month, day or hour is
                    // reached, and such a date is skipped. Minute 25 and second 36 are tested here
                    // even where the precision later sets them to 0.
                    if (!calendar->IsValidDateComponents(era, year, month, day, hour, 25, 36))
                        continue;
                    const ZLDate date = Date(era, year, month, day, hour, precision >= ZLDatePrecisionMinute ? 25 : 0,
                                             precision >= ZLDatePrecisionSecond ? 36 : 0, precision);
                    const std::string text = calendar->FormatWholeDate(date);
                    SCOPED_TRACE(text);
                    // Starts as false so that the check below also fails if the reading does not
                    // set it.
                    bool ok = false;
                    EXPECT_EQ(calendar->ParseWholeDate(text, ok).timestamp, date.timestamp);
                    EXPECT_TRUE(ok);
                    // A range of one period of the date's precision (an hour and finer: one
                    // hour), and one that starts a day earlier at day precision.
                    bool shifted = true;
                    // Gives the exclusive end of the range: for the year 5 AD it is the start of 6
                    // AD, and for an hour from 14:00 it is 15:00. The flag comes back false when
                    // the result would lie off the time axis.
                    const ZLDate end = precision <= ZLDatePrecisionDay
                                           ? calendar->AddSpan(date, UnitSpan(precision), &shifted)
                                           : calendar->AddSpan(date, ZLTimeSpan(0, 0, 0, 0, 1, 0, 0), &shifted);
                    // The last period of the axis has no end on it.
                    if (!shifted)
                        continue;
                    ZLDate dayBefore = calendar->AddSpan(date, ZLTimeSpan(0, 0, 0, -1, 0, 0, 0));
                    dayBefore.precision = ZLDatePrecisionDay;
                    // The text of an end depends on the start it belongs to, so the same end is
                    // written against both starts and has to read back to the same timestamp each
                    // time.
                    for (const ZLDate& start : {date, dayBefore}) {
                        const std::string endText = calendar->FormatWholeEndDate(end, start);
                        SCOPED_TRACE(endText);
                        ok = false;
                        // The text names the last period inside the range, and the reading has to
                        // add that period again. An end at the start of 6 AD is written as the
                        // year 5 and must come back as the start of 6 AD.
                        EXPECT_EQ(calendar->ParseWholeEndDate(endText, ok).timestamp, end.timestamp);
                        EXPECT_TRUE(ok);
                    }
                }
            }
        }
    }

    // Gives one period of the precision as a span. The arguments run from years down to seconds,
    // with days in fourth place and hours in fifth. The default branch stands for a day; for finer
    // precisions the caller uses a span of one hour instead of calling this.
    static ZLTimeSpan UnitSpan(int precision)
    {
        switch (precision) {
        case ZLDatePrecisionYear:
            return ZLTimeSpan(1, 0, 0, 0, 0, 0, 0);
        case ZLDatePrecisionMonth:
            return ZLTimeSpan(0, 1, 0, 0, 0, 0, 0);
        default:
            return ZLTimeSpan(0, 0, 0, 1, 0, 0, 0);
        }
    }
};

TEST_F(CalendarFormatTest, PatternLeavesPlainTextAndUnknownConversionsAlone)
{
    const ZLDate date = Date(kAD, 2023, 1, 5, 14, 30, 0, ZLDatePrecisionMinute);
    EXPECT_EQ(calendar->FormatWithPattern(date, "no conversions"), "no conversions");
    EXPECT_EQ(calendar->FormatWithPattern(date, ""), "");
    // A doubled percent sign is no escape: the first sign stays as text and the %d after it is
    // still converted, giving "%05".
    EXPECT_EQ(calendar->FormatWithPattern(date, "%%d"), "%05");
    EXPECT_EQ(calendar->FormatWithPattern(date, "%Q %d"), "%Q 05");
}

TEST_F(CalendarFormatTest, PatternConversionsOfOneDate)
{
    // Thursday 5 January 2023, 14:30:09 AD.
    const ZLDate date = Date(kAD, 2023, 1, 5, 14, 30, 9, ZLDatePrecisionSecond);
    // Pairs of conversions differ in length or padding: %d gives 05 and %e gives 5, %m gives 01
    // and %n gives 1. %E is empty for an AD date, while %t and %T name the era there too; the BC
    // date further down shows %E filled.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"%a %A %i", "Thu Thursday T"}, {"%b %B", "Jan January"},   {"%t %T [%E]", "AD AD []"},
        {"%d %e %m %n", "05 5 01 1"},   {"%H %I %M %S %p", "14 02 30 09 PM"},
        {"%y %Y %j %w", "23 2023 5 04"}, {"%G %g", "2023 2023"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar->FormatWithPattern(date, c.pattern), c.text) << c.pattern;
    }
    const ZLDate march = Date(kAD, 2024, 3, 1, 0, 0, 0, ZLDatePrecisionDay);
    // 31 days of January, 29 of February and 1 of March make 61.
    EXPECT_EQ(calendar->FormatWithPattern(march, "%j"), "61"); // after a leap February
    const ZLDate bc = Date(kBC, 44, 3, 15, 0, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(calendar->FormatWithPattern(bc, "%e %b %Y%E"), "15 Mar 0044BC");
}

TEST_F(CalendarFormatTest, NamesInsertedEarlierAreExpandedByLaterConversions)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    // The era names contain %d themselves. %T first puts in "Age of %d", and the later pass for %d
    // turns that into "Age of 07" for day 7. The order of the replacements is therefore part of
    // the result, and moving the day conversion ahead of the era names would leave a bare %d in
    // the text.
    eras.push_back(ZLEra_Auto::Create(0, 1000, false, false, "Age of %d", "A%d"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    months.push_back(ZLMonth_Auto::Create(0, 30, 30, "First", "F"));
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    weekdays.push_back(ZLWeekday_Auto::Create(0, "One", "1"));
    auto own = ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                       ZLTimeFormat::TwentyFourHour, false, "Own", "", std::move(eras),
                                       std::move(months), std::move(weekdays));
    const ZLDate date = own->DateFromComponents(0, 3, 1, 7, 0, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(own->FormatWithPattern(date, "%T"), "Age of 07");
    EXPECT_EQ(own->FormatWithPattern(date, "%t %e"), "A07 7");
}

TEST_F(CalendarFormatTest, TwelveHourConversionsFollowTheDayLength)
{
    const struct {
        int hour;
        const char* text;
    } cases[] = {{0, "12 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "01 PM"}, {23, "11 PM"}};
    for (const auto& c : cases) {
        EXPECT_EQ(calendar->FormatWithPattern(Date(kAD, 2023, 1, 5, c.hour, 0, 0, ZLDatePrecisionHour), "%I %p"),
                  c.text)
            << c.hour;
    }
    auto odd = WesternCalendar(ZLCalendarType::Absolute, 25);
    const ZLDate late = odd->DateFromComponents(kAD, 2023, 1, 5, 13, 0, 0, ZLDatePrecisionHour);
    EXPECT_EQ(odd->FormatWithPattern(late, "%I[%p]"), "13[]");
}

TEST_F(CalendarFormatTest, WeekOfMonthAndZeroOffsets)
{
    // The week number goes by the day of the month and not by weekdays: days 1 to 6 are in week 1,
    // and day 7 already opens week 2.
    for (int day = 1; day <= 6; ++day) {
        EXPECT_EQ(calendar->FormatWithPattern(Date(kAD, 2023, 1, day, 0, 0, 0, ZLDatePrecisionDay), "%W"), "1");
    }
    EXPECT_EQ(calendar->FormatWithPattern(Date(kAD, 2023, 1, 7, 0, 0, 0, ZLDatePrecisionDay), "%W"), "2");

    // The minus sign is written once in front, and the parts after it are magnitudes. Without that
    // the 30 seconds before zero would lose their sign, as their hour part is 0.
    EXPECT_EQ(calendar->FormatWithPattern(AtOffset(-30, ZLDatePrecisionSecond), "%x:%v:%u"), "-00:00:30");
    EXPECT_EQ(calendar->FormatWithPattern(AtOffset(3725, ZLDatePrecisionSecond), "%x:%v:%u"), "01:02:05");
    // %z counts whole days and %Z whole weeks from the zero date, so 10 days and 5 seconds give 10
    // and 1.
    EXPECT_EQ(calendar->FormatWithPattern(AtOffset(10 * 86400 + 5, ZLDatePrecisionSecond), "%z %Z"), "10 1");
    // Truncated toward zero, unlike the floating display types' floor.
    EXPECT_EQ(calendar->FormatWithPattern(AtOffset(-86400 - 5, ZLDatePrecisionSecond), "%z %Z"), "-1 0");
}

TEST_F(CalendarFormatTest, LongAndShortYearTexts)
{
    // From one million on the year is written in words. A remainder below 1000 is dropped, so
    // 1000999 is "1 million", while 1001000 already shows two decimals as "1.00 million". 1500000
    // gives 1.50, and 13800000000 gives 13.80 billion.
    const struct {
        std::int64_t year;
        const char* longText;
        const char* shortText;
    } cases[] = {
        {999999, "999999", "999999"},
        {1000000, "1 million", "1m"},
        {1000999, "1 million", "1m"},
        {1001000, "1.00 million", "1.00m"},
        {1500000, "1.50 million", "1.50m"},
        {1000000000, "1 billion", "1b"},
        {13800000000LL, "13.80 billion", "13.80b"},
    };
    for (const auto& c : cases) {
        const ZLDate date = Date(kAD, c.year, 1, 1, 0, 0, 0, ZLDatePrecisionYear);
        EXPECT_EQ(calendar->FormatWithPattern(date, "%G"), c.longText) << c.year;
        EXPECT_EQ(calendar->FormatWithPattern(date, "%g"), c.shortText) << c.year;
    }
}

TEST_F(CalendarFormatTest, BigYearText)
{
    // The limits differ from those of %G: the words start only above one million and the billions
    // only above one billion. 1000000 thus stays in digits, and 1000000000 is "1000 million".
    const struct {
        std::int64_t year;
        const char* text;
    } cases[] = {
        {1000000, "1000000"},       {1000001, "1 million"},    {1001000, "1.00 million"},
        {2000000, "2 million"},     {1000000000, "1000 million"}, {2000000000, "2 billion"},
        {2500000000LL, "2.50 billion"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar->FormatBigYear(Date(kAD, c.year, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), c.text) << c.year;
    }
}

TEST_F(CalendarFormatTest, NumbersIgnoreTheProcessLocale)
{
    // Copied into a string because the buffer setlocale returns may be overwritten by its next
    // call.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    // A failed setlocale returns null and leaves the locale as it was, so nothing has to be
    // restored before skipping.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const ZLDate date = Date(kAD, 2500000000LL, 1, 1, 0, 0, 0, ZLDatePrecisionYear);
    const std::string big = calendar->FormatBigYear(date);
    const std::string pattern = calendar->FormatWithPattern(date, "%g");
    // Put back before the checks, so the other locale is active only while the two texts are made.
    // Both contain a decimal point, which a locale-dependent conversion would have written as a
    // comma.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(big, "2.50 billion");
    EXPECT_EQ(pattern, "2.50b");
}

TEST_F(CalendarFormatTest, AbsoluteSingleDates)
{
    // The default calendar puts the weekday in front of dates, so it is turned off for the first
    // group.
    calendar->SetDateFormatIncludeDayName(false);
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 1950, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "1950");
    EXPECT_EQ(calendar->FormatDate(Date(kBC, 500, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "500 BC");
    EXPECT_EQ(calendar->FormatDate(Date(kBC, 2500000, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "2.50 million BC");
    // An ordinary AD year is written without its era, but one in the millions carries it.
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 5000000, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "5 million AD");
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 1, 0, 0, 0, ZLDatePrecisionMonth)), "Jan 2023");
    EXPECT_EQ(calendar->FormatDate(Date(kBC, 44, 3, 1, 0, 0, 0, ZLDatePrecisionMonth)), "Mar 44 BC");
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 14, 30, 0, ZLDatePrecisionMinute)), "5 Jan 2023 14:30");
    // Week precision is written like a day for this display type, and the precision 9 on the next
    // line gives an empty text.
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 0, 0, 0, ZLDatePrecisionWeek)), "5 Jan 2023");
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 0, 0, 0, 9)), "");

    calendar->SetDateFormatIncludeDayName(true);
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 0, 0, 0, ZLDatePrecisionDay)), "Thu 5 Jan 2023");
    calendar->SetTimeFormat(ZLTimeFormat::TwelveHour);
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 14, 30, 0, ZLDatePrecisionMinute)),
              "Thu 5 Jan 2023 2:30pm");

    calendar->SetDateFormat(ZLDateFormat::Long);
    calendar->SetTimeFormat(ZLTimeFormat::TwentyFourHour);
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 1, 0, 0, 0, ZLDatePrecisionMonth)), "January 2023");
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 2023, 1, 5, 0, 0, 0, ZLDatePrecisionDay)), "Thursday 5 January 2023");

    const ZLDate day = Date(kAD, 2023, 1, 5, 0, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(calendar->FormatDateWithFormats(day, "%d/%m/%Y", "%H:%M:%S", "%b %Y", false), "05/01/2023");
    EXPECT_EQ(calendar->FormatDateWithFormats(day, "%Y-%m-%d", "%H:%M:%S", "%b %Y", false), "2023-01-05");
    // A pattern without an era conversion still gets "BC" added at the end for a backwards era. %Y
    // pads the year to four digits, hence 0044.
    EXPECT_EQ(calendar->FormatDateWithFormats(Date(kBC, 44, 3, 10, 0, 0, 0, ZLDatePrecisionDay), "%m/%d/%Y",
                                              "%H:%M:%S", "%b %Y", false),
              "03/10/0044 BC");
}

TEST_F(CalendarFormatTest, ZeroHourSingleDates)
{
    auto zeroHour = WesternCalendar(ZLCalendarType::ZeroHour);
    auto at = [&](std::int64_t offset, int precision) {
        return zeroHour->FormatDate(
            zeroHour->DateFromTimestampWithPrecision(zeroHour->GetZeroDate().timestamp + offset, precision));
    };
    // The text has hours, minutes and seconds at whatever precision, but parts finer than it are
    // written as zero. Half an hour before zero is therefore "-00:30:00" by the minute and
    // "00:00:00", without a sign, by the hour.
    EXPECT_EQ(at(-1800, ZLDatePrecisionMinute), "-00:30:00");
    EXPECT_EQ(at(-1800, ZLDatePrecisionHour), "00:00:00");
    EXPECT_EQ(at(-7200, ZLDatePrecisionSecond), "-02:00:00");
    EXPECT_EQ(at(-30, ZLDatePrecisionSecond), "-00:00:30");
    EXPECT_EQ(at(3725, ZLDatePrecisionSecond), "01:02:05");
    // 5 hours and 61 seconds before zero make 5 hours, 1 minute and 1 second, with the sign put in
    // front of the magnitude.
    EXPECT_EQ(at(-5 * 3600 - 61, ZLDatePrecisionSecond), "-05:01:01");
}

TEST_F(CalendarFormatTest, FloatingDayAndWeekSingleDates)
{
    auto days = WesternCalendar(ZLCalendarType::FloatingDay);
    auto dayAt = [&](std::int64_t offset, int precision) {
        return days->FormatDate(days->DateFromTimestampWithPrecision(days->GetZeroDate().timestamp + offset, precision));
    };
    EXPECT_EQ(dayAt(3 * 86400, ZLDatePrecisionDay), "Day 3");
    // Days are floored, not truncated: one hour before zero belongs to day -1 and its clock shows
    // 23:00. The day that begins at the zero date is day 0.
    EXPECT_EQ(dayAt(-3600, ZLDatePrecisionHour), "23:00 Day -1");
    // With year precision there is no time to show, but the space that separates it from the day
    // stays.
    EXPECT_EQ(dayAt(3 * 86400, ZLDatePrecisionYear), " Day 3");
    EXPECT_EQ(dayAt(-1800, ZLDatePrecisionMinute), "23:30 Day -1");

    auto weeks = WesternCalendar(ZLCalendarType::FloatingWeek);
    auto weekAt = [&](std::int64_t offset, int precision) {
        return weeks->FormatDate(
            weeks->DateFromTimestampWithPrecision(weeks->GetZeroDate().timestamp + offset, precision));
    };
    // The zero date, 1 January 2012, is a Sunday.
    EXPECT_EQ(weekAt(10 * 86400, ZLDatePrecisionWeek), "Week 1");
    EXPECT_EQ(weekAt(-86400, ZLDatePrecisionDay), "Saturday Week -1");
    EXPECT_EQ(weekAt(8 * 86400 + 10 * 3600, ZLDatePrecisionHour), "10:00 Monday Week 1");
    EXPECT_EQ(weekAt(-60, ZLDatePrecisionMinute), "23:59 Saturday Week -1");
}

TEST_F(CalendarFormatTest, TimeOfDay)
{
    ZLDate date = Date(kAD, 2023, 1, 5, 0, 5, 0, ZLDatePrecisionMinute);
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionMinute), "12:05am");
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionDay), "");
    // Hour 24 is set by hand to stand for the end of a day, the form in which range ends at
    // midnight are written. The twelve-hour pattern turns it into "midnight" even at day
    // precision, where an ordinary time gives an empty text; the %H pattern keeps it as 24.
    date.hour = 24;
    date.minute = 0;
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionDay), "midnight");
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%H:%M:%S", ZLDatePrecisionSecond), "24:00:00");
    date.hour = 9;
    date.minute = 30;
    // The compact %H%M pattern keeps its leading zero, adds an "h" and is written even at year
    // precision. The colon patterns below drop the leading zero and follow the precision.
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%H%M", ZLDatePrecisionYear), "0930h");
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%H:%M:%S", ZLDatePrecisionHour), "9:00");
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%H:%M:%S", ZLDatePrecisionMinute), "9:30");
    date.hour = 15;
    // At hour precision the twelve-hour text leaves out the minutes, while the %H pattern above
    // still writes ":00".
    EXPECT_EQ(calendar->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionHour), "3pm");
}

TEST_F(CalendarFormatTest, TwelveHourMidnightIsTheEndOfTheCalendarsOwnDay)
{
    // In a ten-hour day hour 10 ends the day; read as a clock hour it would be "5pm", midday.
    auto ten = WesternCalendar(ZLCalendarType::Absolute, 10);
    ZLDate date = ten->DateFromComponents(kAD, 2023, 1, 5, 5, 0, 0, ZLDatePrecisionHour);
    // Half of ten hours is 5, so hour 5 is this calendar's noon and is written as 5pm, as hour 12
    // is 12pm in a day of 24.
    EXPECT_EQ(ten->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionHour), "5pm");
    date.hour = 10;
    EXPECT_EQ(ten->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionHour), "midnight");
    ten->SetTimeFormat(ZLTimeFormat::TwelveHour);
    ten->SetDateFormatIncludeDayName(false);
    // Hour 8 is 8 - 5 = 3 in the afternoon. The end at hour 0 of 6 January becomes the end of 5
    // January, the day of the start, so only its time is written.
    EXPECT_EQ(ten->FormatDateRange(ten->DateFromComponents(kAD, 2023, 1, 5, 8, 0, 0, ZLDatePrecisionHour),
                                   ten->DateFromComponents(kAD, 2023, 1, 6, 0, 0, 0, ZLDatePrecisionHour)),
              "5 Jan 2023 3pm - midnight");

    // In a thirty-hour day hour 24 is an ordinary afternoon hour.
    auto thirty = WesternCalendar(ZLCalendarType::Absolute, 30);
    date = thirty->DateFromComponents(kAD, 2023, 1, 5, 24, 0, 0, ZLDatePrecisionHour);
    // Half of thirty hours is 15, and 24 - 15 = 9.
    EXPECT_EQ(thirty->FormatTimeOfDay(date, "%I:%M:%S%p", ZLDatePrecisionHour), "9pm");
}

TEST_F(CalendarFormatTest, RangeEndAtMidnightNamesTheDayBefore)
{
    const ZLDate start = Date(kAD, 2023, 1, 1, 10, 0, 0, ZLDatePrecisionMinute);
    const ZLDate end = Date(kAD, 2023, 1, 2, 0, 0, 0, ZLDatePrecisionMinute);
    const std::string pattern = "%A %e %B %Y %H:%M";
    // The midnight that opens 2 January is written as 24:00 of 1 January, the day the range really
    // covers. The next check passes the end as its own start; such a range is empty, so the end
    // stays at 00:00 of 2 January.
    EXPECT_EQ(calendar->FormatEndDate(end, pattern, true, start), "Sunday 1 January 2023 24:00");
    EXPECT_EQ(calendar->FormatEndDate(end, pattern, true, end), "Monday 2 January 2023 00:00");
    // With this twelve-hour pattern the end is not moved back, and the text keeps its own day.
    EXPECT_EQ(calendar->FormatEndDate(end, "%e %B %Y %I%p", true, start), "2 January 2023 12AM");
    EXPECT_EQ(calendar->FormatDateRangeWithPattern(start, end, "%e %b %H:%M"), "1 Jan 10:00 - 1 Jan 24:00");
}

TEST_F(CalendarFormatTest, RangeEndPatternByTypeAndPrecision)
{
    const ZLDate yearStart = Date(kAD, 2020, 1, 1, 0, 0, 0, ZLDatePrecisionYear);
    const ZLDate end = Date(kAD, 2023, 1, 6, 0, 0, 0, ZLDatePrecisionDay);
    // The day pattern pads the day, unlike the single-date text.
    EXPECT_EQ(calendar->FormatStringForRange(end, yearStart), "Thu 05 Jan 2023");
    const ZLDate bcStart = Date(kBC, 10, 1, 1, 0, 0, 0, ZLDatePrecisionDay);
    // The era is written once the start lies in another era than the end, since the year alone
    // would be unclear.
    EXPECT_EQ(calendar->FormatStringForRange(end, bcStart), "Thu 05 Jan 2023 AD");
    const ZLDate minuteEnd = Date(kAD, 2023, 1, 6, 14, 30, 0, ZLDatePrecisionMinute);
    EXPECT_EQ(calendar->FormatStringForRange(minuteEnd, yearStart), "Fri 06 Jan 2023 14:30");
    // A year end at midnight also moves back one day, into the year before.
    EXPECT_EQ(calendar->FormatStringForRange(Date(kAD, 2024, 1, 1, 0, 0, 0, ZLDatePrecisionYear), yearStart),
              "2023");

    auto days = WesternCalendar(ZLCalendarType::FloatingDay);
    // Taken from the floating-day calendar and used for the week and zero-hour calendars as well.
    // That works only while the fixture gives all of them the same zero date.
    const std::int64_t zero = days->GetZeroDate().timestamp;
    EXPECT_EQ(days->FormatStringForRange(days->DateFromTimestampWithPrecision(zero + 3 * 86400, ZLDatePrecisionDay),
                                         days->DateFromTimestampWithPrecision(zero, ZLDatePrecisionDay)),
              "Day 2");
    auto weeks = WesternCalendar(ZLCalendarType::FloatingWeek);
    auto weekDate = [&](std::int64_t seconds, int precision) {
        return weeks->DateFromTimestampWithPrecision(zero + seconds, precision);
    };
    auto dayDate = [&](std::int64_t seconds, int precision) {
        return days->DateFromTimestampWithPrecision(zero + seconds, precision);
    };
    // Before the zero date the end names the week and day its range lines and single dates name
    // (the zero date is a Sunday): weeks -3 to -2, Thursday to Friday of week -1, 21:00 to 23:00 of day -1.
    const struct {
        const ZLCalendar* calendar;
        ZLDate start;
        ZLDate end;
        const char* text;
    } beforeZero[] = {
        {weeks.get(), weekDate(-21 * 86400, ZLDatePrecisionWeek), weekDate(-7 * 86400, ZLDatePrecisionWeek),
         "Week -2"},
        {weeks.get(), weekDate(-3 * 86400, ZLDatePrecisionDay), weekDate(-86400, ZLDatePrecisionDay),
         "Friday Week -1"},
        {weeks.get(), weekDate(-3 * 86400, ZLDatePrecisionHour), weekDate(-3600, ZLDatePrecisionHour),
         "23:00 Saturday Week -1"},
        {days.get(), dayDate(-3 * 3600, ZLDatePrecisionHour), dayDate(-3600, ZLDatePrecisionHour), "23:00 Day -1"},
        {days.get(), dayDate(-3 * 86400, ZLDatePrecisionDay), dayDate(-86400, ZLDatePrecisionDay), "Day -2"},
    };
    for (const auto& c : beforeZero) {
        EXPECT_EQ(c.calendar->FormatStringForRange(c.end, c.start), c.text) << c.text;
    }

    auto zeroHour = WesternCalendar(ZLCalendarType::ZeroHour);
    EXPECT_EQ(zeroHour->FormatStringForRange(
                  zeroHour->DateFromTimestampWithPrecision(zero + 3725, ZLDatePrecisionSecond),
                  zeroHour->DateFromTimestampWithPrecision(zero, ZLDatePrecisionSecond)),
              "01:02:05");
    // An end on the calendar's midnight is elapsed time like any other, not the day before.
    const ZLDate hourIn = zeroHour->DateFromTimestampWithPrecision(zero + 3600, ZLDatePrecisionSecond);
    const ZLDate dayOut = zeroHour->DateFromTimestampWithPrecision(zero + 86400, ZLDatePrecisionSecond);
    EXPECT_EQ(zeroHour->FormatStringForRange(dayOut, hourIn), "24:00:00");
    EXPECT_EQ(zeroHour->FormatDateRange(hourIn, dayOut), "01:00:00 - 24:00:00");
}

// The texts written where people write too read back, by the whole reading, as the very date
// or range end they were written for: the standard text wherever it does, else the year
// written out with its era. Years of one and two digits, the edges of three, four and five, the
// millions and billions the texts write in words, and the largest years of both eras, at every
// precision, in each date format and in a month-first and a day-first order.
TEST_F(CalendarFormatTest, WholeTextsReadBackAsTheirDates)
{
    // The two ends of the 64-bit range of seconds give the largest year of each era. BC years grow
    // backwards, so the smallest timestamp has the largest BC year.
    const std::int64_t largestAD = calendar->DateFromTimestamp(std::numeric_limits<std::int64_t>::max()).year;
    const std::int64_t largestBC = calendar->DateFromTimestamp(std::numeric_limits<std::int64_t>::min()).year;
    const std::vector<std::int64_t> years = {1,          5,           9,           10,          12,
                                             50,         99,          100,         999,         1000,
                                             1907,       9999,        10000,       99999,       100000,
                                             999999,     1000000,     1000999,     1234567,     5000000,
                                             2147483647, 2147483648,  4500000000,  13800000000, largestAD - 1,
                                             largestAD,  largestBC - 1, largestBC};
    // Only the short format writes numbers in the order; the others name the month.
    const struct {
        const char* order;
        ZLDateFormat format;
    } formats[] = {{"%m/%d/%Y", ZLDateFormat::Short},
                   {"%d/%m/%Y", ZLDateFormat::Short},
                   {"%m/%d/%Y", ZLDateFormat::Medium},
                   {"%d/%m/%Y", ZLDateFormat::Long}};
    for (const auto& f : formats) {
        // Set before formatting because the calendar takes the order of day and month in short
        // dates from this shared service.
        ZellTest::TestDateFormat().SetShortDateFormat(f.order);
        calendar->SetDateFormat(f.format);
        SCOPED_TRACE(std::string(f.order) + " format " + std::to_string(static_cast<int>(f.format)));
        ExpectWholeTextsReadBack(years);
    }
    // The loop leaves its last order and format behind; the literal texts below need the defaults.
    ZellTest::ResetTestServices();
    calendar->SetDateFormat(ZLDateFormat::Medium);
    // Where the standard text reads back, it is the text; where it does not, the year is
    // written out with its era.
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 5, 5, 1, 0, 0, 0, ZLDatePrecisionMonth)), "May 5 AD");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 1907, 5, 1, 0, 0, 0, ZLDatePrecisionMonth)), "May 1907");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kBC, 5, 5, 1, 0, 0, 0, ZLDatePrecisionMonth)), "May 5 BC");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 5, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "5 AD");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 5, 5, 5, 0, 0, 0, ZLDatePrecisionDay)), "Thu 5 May 5 AD");
    // The added era goes at the very end, after the time, and not beside the year.
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 99, 5, 5, 14, 25, 0, ZLDatePrecisionMinute)),
              "Tue 5 May 99 14:25 AD");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 100, 5, 5, 0, 0, 0, ZLDatePrecisionDay)), "Wed 5 May 100");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 9999, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "9999");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 10000, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "10000 AD");
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 5000000, 1, 1, 0, 0, 0, ZLDatePrecisionYear)), "5 million AD");
    // Rounded to "2.15 billion" the text could not give this year back, so all digits are written.
    // 5 million above is exact and keeps its words.
    EXPECT_EQ(calendar->FormatWholeDate(Date(kAD, 2147483647, 1, 1, 0, 0, 0, ZLDatePrecisionYear)),
              "2147483647 AD");
    EXPECT_EQ(calendar->FormatDate(Date(kAD, 5, 5, 1, 0, 0, 0, ZLDatePrecisionMonth)), "May 5");
    // The end is the start of year 2147483648, so the year named is the one before, which still
    // fits a signed 32-bit number.
    EXPECT_EQ(calendar->FormatWholeEndDate(Date(kAD, 2147483648LL, 1, 1, 0, 0, 0, ZLDatePrecisionYear),
                                           Date(kAD, 2147483647, 1, 1, 0, 0, 0, ZLDatePrecisionYear)),
              "2147483647 AD");
}

// Every year of one and two digits, which the whole reading takes only with its era, in the
// medium format that writes the year's digits as they are (the others write the same forms).
TEST_F(CalendarFormatTest, WholeTextsOfTheFirstHundredYearsReadBackAsTheirDates)
{
    // 99 years in two eras at six precisions make 1188 dates, each also tried with up to two range
    // ends.
    std::vector<std::int64_t> years;
    for (std::int64_t year = 1; year <= 99; ++year) {
        years.push_back(year);
    }
    calendar->SetDateFormat(ZLDateFormat::Medium);
    ExpectWholeTextsReadBack(years);
}

TEST_F(CalendarFormatTest, NameLookupsStayInsideTheLists)
{
    ZLDate date = Date(kAD, 2023, 2, 9, 0, 0, 0, ZLDatePrecisionDay);
    EXPECT_EQ(calendar->GetEraName(date), "AD");
    EXPECT_EQ(calendar->GetMonthName(date), "February");
    EXPECT_EQ(calendar->GetMonthShortName(date), "Feb");
    EXPECT_EQ(calendar->GetDayText(date), "9");
    // Month numbers start at 1, so 12 is December, and both 0 and 13 give null. The check is fatal
    // because the next line uses the pointer.
    ASSERT_NE(calendar->GetMonthByNumber(12), nullptr);
    EXPECT_EQ(calendar->GetMonthByNumber(12)->GetName(), "December");
    EXPECT_EQ(calendar->GetMonthByNumber(0), nullptr);
    EXPECT_EQ(calendar->GetMonthByNumber(13), nullptr);

    // A date with indexes this calendar does not have prints empty names, never reads past a list.
    date.era = 7;
    date.month = 40;
    date.weekday = -3;
    EXPECT_EQ(calendar->GetEraName(date), "");
    EXPECT_EQ(calendar->FormatWithPattern(date, "[%a|%A|%i|%b|%B|%t|%T|%E]"), "[|||||||]");

    // Filled beforehand to show that the call replaces the old contents and does not append to
    // them.
    std::string first = "old";
    std::string second = "old";
    calendar->SetDateFormatIncludeDayName(false);
    // Each text follows its own date's precision, a day for the first and a month for the second.
    // Month names are written in full although the calendar is still set to the medium format.
    calendar->FormatDatePair(Date(kAD, 2023, 1, 5, 0, 0, 0, ZLDatePrecisionDay),
                             Date(kAD, 2023, 3, 1, 0, 0, 0, ZLDatePrecisionMonth), first, second);
    EXPECT_EQ(first, "5 January 2023");
    EXPECT_EQ(second, "March 2023");
}

}
