// The calendar's time axis: timestamps to components and back, weekdays, leap years.
// These run for every date shown or compared, so they read only the tables built in
// FinishInit, allocate nothing and do at most one pass over the months or the eras.

#include "Model/Calendar/ZLCalendar.h"

#include "Model/Calendar/ZLCalendarMath.h"

#include <algorithm>

using namespace ZLCalendarMath;

namespace {

// Above this many days the quick Gregorian conversion's 10000 x g would leave 64 bits.
constexpr std::int64_t kGregorianFastLimit = 900000000000000LL;
// Day counts beyond this cannot come from a timestamp; their product with a day length
// must stay inside 128 bits.
const Wide kDayCountLimit = Wide(1) << 80;

// The usual day and year lengths divide by constants, which the compiler turns into
// multiplications; the branch is the same for every call on one calendar.
inline std::int64_t Divide(std::int64_t x, std::int64_t divisor)
{
    if (divisor == 86400) {
        return x / 86400;
    }
    if (divisor == 365) {
        return x / 365;
    }
    return x / divisor;
}

// Unsigned form for the seconds before zero in SplitTimestamp, which reach 2^63 for the smallest
// timestamp and so do not fit the signed overload. The divisor must be positive, since it is cast
// to unsigned.
inline std::uint64_t Divide(std::uint64_t x, std::int64_t divisor)
{
    if (divisor == 86400) {
        return x / 86400u;
    }
    if (divisor == 365) {
        return x / 365u;
    }
    return x / static_cast<std::uint64_t>(divisor);
}

// Same quotient as a plain division, truncated towards zero; Usual only names the divisor for
// which the constant form is taken.
template <std::int64_t Usual>
inline std::int64_t DivideUsually(std::int64_t x, std::int64_t divisor)
{
    return divisor == Usual ? x / Usual : x / divisor;
}

// Rounds down instead of towards zero, for a positive divisor: -1 by 365 truncates to 0, which
// leaves a remainder on a negative x, so the result is -1.
inline std::int64_t FloorDivide(std::int64_t x, std::int64_t divisor)
{
    const std::int64_t q = Divide(x, divisor);
    return (q * divisor != x && x < 0) ? q - 1 : q;
}

// Expects seconds from 0 up to the length of one day. The hour is not wrapped at 24, so a calendar
// with longer days gets hours above 23.
void SplitTimeOfDay(std::int64_t seconds, int& hour, int& minute, int& second)
{
    hour = static_cast<int>(seconds / 3600);
    minute = static_cast<int>((seconds % 3600) / 60);
    second = static_cast<int>(seconds % 60);
}

}

// An index outside the table counts as a forward era, so DaysIntoYear can ask without checking the
// era first.
bool ZLCalendar::IsEraBackwards(int era) const
{
    return era >= 0 && era < mEraCount && mEraBackwards[era];
}

std::int64_t ZLCalendar::EraDuration(int era) const
{
    return era >= 0 && era < mEraCount ? mEraDuration[era] : 0;
}

// Months count from 1. A month outside the calendar has length 0, the same answer as a month that
// has no days in that kind of year.
int ZLCalendar::MonthLength(int month, bool leap) const
{
    if (month < 1 || month > mMonthCount) {
        return 0;
    }
    return leap ? mMonthLeap[month - 1] : mMonthNormal[month - 1];
}

// Takes a number of whole months, not a month number: 2 gives the days of months 1 and 2 together,
// which is the offset at which month 3 starts. A count of all the months or more gives the whole
// year.
std::int64_t ZLCalendar::DaysBeforeMonth(int count, bool leap) const
{
    if (count <= 0) {
        return 0;
    }
    if (count >= mMonthCount) {
        return YearLength(leap);
    }
    return leap ? mDaysBeforeMonthLeap[count] : mDaysBeforeMonthNormal[count];
}

// Turns a day offset counted from 0 at the year's start into a month and day counted from 1. With
// a first month of 31 days, offset 31 gives day 1 of month 2. A calendar without months leaves
// both outputs as the caller set them.
void ZLCalendar::ForwardLookup(std::int64_t dayOffset, bool leap, int& month, int& day) const
{
    if (mMonthCount <= 0) {
        return;
    }
    const std::vector<std::int32_t>& table = leap ? mDaysBeforeMonthLeap : mDaysBeforeMonthNormal;
    const std::vector<std::uint16_t>& monthOfDay = leap ? mMonthOfDayLeap : mMonthOfDayNormal;
    int k;
    if (dayOffset >= 0 && static_cast<std::uint64_t>(dayOffset) < monthOfDay.size()) {
        k = monthOfDay[static_cast<std::size_t>(dayOffset)];
    } else {
        // An offset the table does not hold is resolved by walking back from the last month. One
        // past the year's end stays in the last month with a day beyond its length, which
        // SplitBackwardEraOffset relies on; a negative one ends in month 1 with a day below 1.
        k = mMonthCount;
        while (k > 1 && table[k - 1] > dayOffset) {
            --k;
        }
    }
    month = k;
    day = ClampToInt(dayOffset - table[k - 1] + 1);
}

void ZLCalendar::MonthAndDayInNormalYear(std::int64_t dayOffset, int& month, int& day) const
{
    ForwardLookup(dayOffset, false, month, day);
}

void ZLCalendar::MonthAndDayInLeapYear(std::int64_t dayOffset, int& month, int& day) const
{
    ForwardLookup(dayOffset, true, month, day);
}

// Eras without leap years answer false for every year. Otherwise the Gregorian rule applies: 1900
// is not a leap year, 2000 is. The remainders are only compared with 0, so zero and negative years
// work too.
bool ZLCalendar::IsLeapYear(std::int64_t year, int era) const
{
    if (era < 0 || era >= mEraCount || !mEraLeap[era]) {
        return false;
    }
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

// The first month that has days in this year, as a month may have length 0 in normal or in leap
// years. Falls back on 1 when no month has any.
int ZLCalendar::FirstMonthOfYear(int era, std::int64_t year) const
{
    const bool leap = IsLeapYear(year, era);
    for (int month = 1; month <= mMonthCount; ++month) {
        if (MonthLength(month, leap) > 0) {
            return month;
        }
    }
    return 1;
}

// Splits a day count from the start of year 1 into whole years and the days those years take,
// peeling off 400, 100, 4 and 1 years in turn. The days left in the unfinished year are m minus
// the returned day count.
ZLCalendar::YearCycle ZLCalendar::CountYears(std::int64_t m) const
{
    const std::int64_t n = mDaysInNormalYear;
    std::int64_t cycles = DivideUsually<146097>(m, mDaysIn400Years);
    // The division truncates towards zero, so a negative m needs one cycle less. After this the
    // rest is not negative, and the steps below can use plain division.
    if (cycles * mDaysIn400Years > m) {
        --cycles;
    }
    std::int64_t rest = m - cycles * mDaysIn400Years;
    // The last century of a cycle is one day longer than the others, so its last day would count
    // as a fourth century. With the usual lengths, m = 146096 gives 3 centuries, 24 groups of four
    // and 3 single years: 399 years, with 365 days left, the last day of leap year 400.
    const std::int64_t centuries = std::min<std::int64_t>(DivideUsually<36524>(rest, mDaysIn100Years), 3);
    rest -= centuries * mDaysIn100Years;
    const std::int64_t quads = DivideUsually<1461>(rest, mDaysIn4Years);
    rest -= quads * mDaysIn4Years;
    // The fourth year of a group may have a leap day, which plain division would count as a fourth
    // whole year.
    const std::int64_t single = rest >= 3 * n ? 3 : DivideUsually<365>(rest, n);
    rest -= single * n;
    const Wide years = Wide(cycles) * 400 + centuries * 100 + quads * 4 + single;
    return YearCycle{Saturate(years), m - rest};
}

// Without leap years, every year has the same length and one floored division is enough: day -1
// gives -1 years, so the callers land in year 0.
ZLCalendar::YearCycle ZLCalendar::CountEraYears(int era, std::int64_t m) const
{
    if (mEraLeap[era]) {
        return CountYears(m);
    }
    const std::int64_t years = FloorDivide(m, mDaysInNormalYear);
    return YearCycle{years, years * mDaysInNormalYear};
}

// Days count from the start of the era's year 1 and may be negative, giving year 0 and below. The
// second of the day must already be reduced to less than one day.
void ZLCalendar::SplitForwardEraDays(int era, std::int64_t days, std::int64_t secondOfDay, std::int64_t& year,
                                     int& month, int& day, int& hour, int& minute, int& second) const
{
    const YearCycle cycle = CountEraYears(era, days);
    year = SatAdd(cycle.years, 1);
    const std::int64_t restDays = days - cycle.days;
    hour = minute = second = 0;
    day = 1;
    // The exact start of a year is given as the first month that has days.
    if (restDays == 0 && secondOfDay == 0) {
        month = FirstMonthOfYear(era, year);
        return;
    }
    ForwardLookup(restDays, IsLeapYear(year, era), month, day);
    SplitTimeOfDay(secondOfDay, hour, minute, second);
}

// Splits a point given by its distance back from the era's end, where year 1 is the last year and
// numbers grow into the past. With years of 365 days and days of 86400 seconds, 36 hours before
// the end gives year 1, one whole day and 43200 seconds: the lookup finds the last day of the
// year, the step back the day before it, and the time is 12:00.
void ZLCalendar::SplitBackwardEraOffset(int era, std::uint64_t secondsBeforeEnd, std::int64_t& year, int& month,
                                        int& day, int& hour, int& minute, int& second) const
{
    const std::int64_t secondsPerDay = mSecondsPerDay;
    const std::int64_t m = static_cast<std::int64_t>(Divide(secondsBeforeEnd, secondsPerDay));
    const YearCycle cycle = CountEraYears(era, m);
    const std::int64_t whole = cycle.years;
    const std::int64_t rest =
        static_cast<std::int64_t>(secondsBeforeEnd - static_cast<std::uint64_t>(cycle.days) * secondsPerDay);
    hour = minute = second = 0;
    day = 1;
    // A whole number of years before the end is the start of the last year counted, not a point in
    // the next one: exactly 365 days back is the start of year 1. The distance passed in is at
    // least 1 second, so the year here is not 0.
    if (rest == 0) {
        year = whole;
        month = FirstMonthOfYear(era, whole);
        return;
    }
    year = SatAdd(whole, 1);
    const std::int64_t daysBefore = Divide(rest, secondsPerDay);
    const std::int64_t inDay = rest - daysBefore * secondsPerDay;
    const bool leap = IsLeapYear(year, era);
    // The day that starts daysBefore days before the year's end is the forward lookup of
    // the same day counted from the year's start.
    ForwardLookup(YearLength(leap) - daysBefore, leap, month, day);
    if (inDay == 0) {
        return;
    }
    // The day found starts after the point: step back into the day that holds it.
    if (day > 1) {
        --day;
    } else {
        // Months without days are skipped. When the point lies in the year's last day, the lookup
        // was given the full year length and may have stopped at such a month.
        for (int previous = month - 1; previous >= 1; --previous) {
            const int length = MonthLength(previous, leap);
            if (length > 0) {
                month = previous;
                day = length;
                break;
            }
        }
    }
    // The time left over was measured back from the day's end, so it is turned round to count from
    // the day's start.
    SplitTimeOfDay(secondsPerDay - inDay, hour, minute, second);
}

// Timestamp 0 is the start of year 1 of the last era. Later points lie in that era, earlier ones
// are found by walking back through the eras. The defaults set first are what an unusable calendar
// returns.
void ZLCalendar::SplitTimestamp(std::int64_t timestamp, int& era, std::int64_t& year, int& month, int& day,
                                int& hour, int& minute, int& second) const
{
    const int last = mEraCount - 1;
    era = last < 0 ? 0 : last;
    year = 1;
    month = 1;
    day = 1;
    hour = minute = second = 0;
    if (!mUsable) {
        return;
    }
    const std::int64_t secondsPerDay = mSecondsPerDay;

    if (timestamp == 0) {
        month = FirstMonthOfYear(last, 1);
        return;
    }

    if (timestamp > 0) {
        const std::int64_t days = Divide(timestamp, secondsPerDay);
        SplitTimeOfDay(timestamp - days * secondsPerDay, hour, minute, second);
        const std::int64_t n = mDaysInNormalYear;
        // When every year has the same length, the year is a plain quotient and the 400-year cycle
        // is not needed.
        if (!mEraLeap[last] || mDaysInNormalYear == mDaysInLeapYear) {
            const std::int64_t whole = Divide(days, n);
            year = 1 + whole;
            const std::int64_t rest = days - whole * n;
            if (rest != 0) {
                ForwardLookup(rest, false, month, day);
            }
            return;
        }
        if (mIsGregorian && days < kGregorianFastLimit) {
            // Day number counted from 1 March of year 0.
            const std::int64_t g = days + 306;
            // Years starting in March put the leap day at the end, so month starts follow one
            // formula. Day 0 gives g = 306, y = 0 and day of year 306, then mi = 10, and so 1
            // January of year 1.
            std::int64_t y = (10000 * g + 14780) / 3652425;
            std::int64_t dayOfYear = g - (365 * y + y / 4 - y / 100 + y / 400);
            // A negative day of year shows that the estimated year was one too high.
            if (dayOfYear < 0) {
                --y;
                dayOfYear = g - (365 * y + y / 4 - y / 100 + y / 400);
            }
            // Months are counted here from March as 0, so 10 and 11 are January and February and
            // belong to the following calendar year.
            const std::int64_t mi = (100 * dayOfYear + 52) / 3060;
            month = static_cast<int>((mi + 2) % 12 + 1);
            year = y + (mi + 2) / 12;
            day = static_cast<int>(dayOfYear - (mi * 306 + 5) / 10 + 1);
            return;
        }
        const YearCycle cycle = CountYears(days);
        year = cycle.years + 1;
        ForwardLookup(days - cycle.days, IsLeapYear(year, last), month, day);
        return;
    }

    // Before the last era. A calendar of one era simply extends it backwards.
    if (mEraCount == 1) {
        // Floored parts keep the time of day positive: with days of 86400 seconds, timestamp -1 is
        // second 86399 of day -1.
        SplitForwardEraDays(0, FloorDiv(timestamp, secondsPerDay), FloorMod(timestamp, secondsPerDay), year, month,
                            day, hour, minute, second);
        return;
    }
    // An era's length as the walk reads it; a negative length counts as none.
    const auto eraSeconds = [this](int e) {
        return mSecondsInEra[e] < 0 ? std::uint64_t(0) : static_cast<std::uint64_t>(mSecondsInEra[e]);
    };
    // Negated as unsigned, because the smallest 64-bit timestamp has no positive signed
    // counterpart.
    std::uint64_t before = 0 - static_cast<std::uint64_t>(timestamp);
    int e = mEraCount - 2;
    // A saturated length is longer than anything the axis reaches: the point lies inside.
    while (e >= 1 && mSecondsInEra[e] != kMax && before > eraSeconds(e)) {
        // The loop compares strictly, so a point exactly at an era's start stays in that era and
        // the distance left is at least 1. Era 0 is not subtracted: whatever lies further back is
        // placed in it.
        before -= eraSeconds(e);
        --e;
    }
    era = e;
    if (mEraBackwards[e]) {
        SplitBackwardEraOffset(e, before, year, month, day, hour, minute, second);
    } else {
        // Counted from the era's start in days: a long era's day count fits where its seconds do not.
        const std::uint64_t wholeDaysBefore = Divide(before, secondsPerDay);
        const std::int64_t partOfDay =
            static_cast<std::int64_t>(before - wholeDaysBefore * static_cast<std::uint64_t>(secondsPerDay));
        // Only an era of negative length puts a point further before its start than the axis
        // reaches; the bound keeps the year arithmetic inside 64 bits.
        const Wide days = std::max(Wide(mDaysInEra[e]) - Wide(wholeDaysBefore) - (partOfDay != 0 ? 1 : 0),
                                   Wide(kMin / secondsPerDay));
        // The part of a day was measured back from the era's end and is turned into a time from
        // the day's start. In an era of 1000 days of 86400 seconds, one hour before the end is day
        // 999, second 82800, or 23:00.
        SplitForwardEraDays(e, static_cast<std::int64_t>(days), partOfDay != 0 ? secondsPerDay - partOfDay : 0, year,
                            month, day, hour, minute, second);
    }
}

// In a forward era, the days of the year before this date. In a backward era, the days from this
// date to the year's end: the date's own day counts only when the time is midnight, and otherwise
// the compose methods add the part of it that remains.
std::int64_t ZLCalendar::DaysIntoYear(int era, std::int64_t year, int month, int day, int hour, int minute,
                                      int second) const
{
    const bool leap = IsLeapYear(year, era);
    if (!IsEraBackwards(era)) {
        return DaysBeforeMonth(std::max(month, 1) - 1, leap) + std::int64_t(day) - 1;
    }
    const bool startOfDay = hour == 0 && minute == 0 && second == 0;
    return (YearLength(leap) - DaysBeforeMonth(month, leap)) + (std::int64_t(MonthLength(month, leap)) - day) +
           (startOfDay ? 1 : 0);
}

// The whole years before this one plus the days within it, in 128 bits. In a backward era the
// count runs from the era's end into the past.
Wide ZLCalendar::WideDaysFromEraStart(int era, std::int64_t year, int month, int day, int hour, int minute,
                                      int second) const
{
    const Wide n = mDaysInNormalYear;
    const Wide l = mDaysInLeapYear;
    const Wide before = Wide(year) - 1;
    Wide base = before * n;
    if (era >= 0 && era < mEraCount && mEraLeap[era]) {
        // Floored so that years below 1 get their leap days: for year 0, before is -1 and the sum
        // is -1 + 1 - 1 = -1, which makes the base exactly one leap year below zero.
        const Wide leapYears = FloorDivWide(before, 4) - FloorDivWide(before, 100) + FloorDivWide(before, 400);
        base += leapYears * (l - n);
    }
    return base + DaysIntoYear(era, year, month, day, hour, minute, second);
}

std::int64_t ZLCalendar::DaysFromEraStart(int era, std::int64_t year, int month, int day, int hour, int minute,
                                          int second) const
{
    return Saturate(WideDaysFromEraStart(era, year, month, day, hour, minute, second));
}

// False means only that the 64-bit path cannot give the answer, not that the date is wrong; the
// timestamp is then not to be used. The era must already lie inside the tables, as it indexes them
// directly.
bool ZLCalendar::ComposeFast(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                             std::int64_t& timestamp) const
{
    // Years of ordinary size with the usual tables: every product below fits 64 bits, and the
    // builtins catch the rest.
    if (year < -(std::int64_t(1) << 40) || year > (std::int64_t(1) << 40)) {
        return false;
    }
    const std::int64_t before = year - 1;
    const std::int64_t n = mDaysInNormalYear;
    const std::int64_t l = mDaysInLeapYear;
    std::int64_t days;
    if (__builtin_mul_overflow(before, n, &days)) {
        return false;
    }
    if (mEraLeap[era]) {
        // Truncated and floored division agree from 0 upwards, so the floored form is kept for
        // years below 1.
        const std::int64_t leapYears = before >= 0 ? before / 4 - before / 100 + before / 400
                                                   : FloorDiv(before, 4) - FloorDiv(before, 100) + FloorDiv(before, 400);
        std::int64_t extra;
        if (__builtin_mul_overflow(leapYears, l - n, &extra) || __builtin_add_overflow(days, extra, &days)) {
            return false;
        }
    }
    const int last = mEraCount - 1;
    if (__builtin_add_overflow(days, DaysIntoYear(era, year, month, day, hour, minute, second), &days)) {
        return false;
    }
    const std::int64_t time = std::int64_t(hour) * 3600 + std::int64_t(minute) * 60 + second;
    const std::int64_t secondsPerDay = mSecondsPerDay;
    std::int64_t result;
    if (era == last) {
        return !__builtin_mul_overflow(days, secondsPerDay, &result) &&
               !__builtin_add_overflow(result, time, &timestamp);
    }
    // The day count starts at the era's beginning, so its own length and the days between its end
    // and zero are taken off. For an era of 1000 days followed by 200 more, its first day is day
    // -1200.
    if (!mEraBackwards[era]) {
        return !__builtin_sub_overflow(days, mDaysInEra[era], &days) &&
               !__builtin_sub_overflow(days, mDaysAfterEra[era], &days) &&
               !__builtin_mul_overflow(days, secondsPerDay, &result) &&
               !__builtin_add_overflow(result, time, &timestamp);
    }
    if (__builtin_add_overflow(days, mDaysAfterEra[era], &days) ||
        __builtin_mul_overflow(days, -secondsPerDay, &result)) {
        return false;
    }
    // With a time set, DaysIntoYear left the date's own day out, so the part from that time to the
    // day's end is added to the distance. Noon on the last day before zero gives 0 days and -43200
    // seconds; midnight of the same day gives 1 day and -86400.
    if (time != 0 && __builtin_sub_overflow(result, secondsPerDay - time, &result)) {
        return false;
    }
    timestamp = result;
    return true;
}

// Gives the exact timestamp in 128 bits and returns whether it fits 64. The quick path is tried
// first and the same sums are repeated in wide numbers when it gives up. An unusable calendar
// gives 0 and false.
bool ZLCalendar::ComposeWide(int era, std::int64_t year, int month, int day, int hour, int minute, int second,
                             Wide& timestamp) const
{
    timestamp = 0;
    if (!mUsable) {
        return false;
    }
    const int last = mEraCount - 1;
    // An unknown era is moved to the nearest one before ComposeFast and the code below index the
    // era tables with it.
    if (era < 0) {
        era = 0;
    } else if (era > last) {
        era = last;
    }
    std::int64_t fast;
    if (ComposeFast(era, year, month, day, hour, minute, second, fast)) {
        timestamp = fast;
        return true;
    }
    const Wide secondsPerDay = mSecondsPerDay;
    const Wide time = Wide(hour) * 3600 + Wide(minute) * 60 + second;
    const Wide days = WideDaysFromEraStart(era, year, month, day, hour, minute, second);
    if (days > kDayCountLimit || days < -kDayCountLimit) {
        // Too far to multiply, so the result is placed just outside the 64-bit range, on the side
        // where Saturate then gives the right end. In a backward era more days mean an earlier
        // point, which swaps the sides.
        timestamp = (days > 0) != IsEraBackwards(era) ? Wide(kMax) + 1 : Wide(kMin) - 1;
        return false;
    }
    if (era == last) {
        timestamp = days * secondsPerDay + time;
    } else if (!mEraBackwards[era]) {
        timestamp = (days - mDaysInEra[era] - mDaysAfterEra[era]) * secondsPerDay + time;
    } else {
        timestamp = -(days + mDaysAfterEra[era]) * secondsPerDay;
        if (time != 0) {
            timestamp -= secondsPerDay - time;
        }
    }
    return Fits(timestamp);
}

// The timestamp is written even when the result is false: it then holds the nearest end of the
// 64-bit range, or 0 for an unusable calendar.
bool ZLCalendar::TryTimestampFromComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                                            int second, std::int64_t& timestamp) const
{
    Wide wide;
    const bool fits = ComposeWide(era, year, month, day, hour, minute, second, wide);
    timestamp = Saturate(wide);
    return fits;
}

// For callers that accept a saturated value; nothing here tells an exact end of the range from a
// clamped one.
std::int64_t ZLCalendar::TimestampFromComponents(int era, std::int64_t year, int month, int day, int hour,
                                                 int minute, int second) const
{
    Wide wide;
    ComposeWide(era, year, month, day, hour, minute, second, wide);
    return Saturate(wide);
}

int ZLCalendar::WeekdayOfTimestamp(std::int64_t timestamp) const
{
    if (!mUsable) {
        return 0;
    }
    // Floored division and remainder keep the index valid before zero: with seven weekdays and
    // index 0 at zero, timestamp -1 lies in day -1 and gives weekday 6.
    const std::int64_t dayNumber = FloorDiv(timestamp, mSecondsPerDay);
    return static_cast<int>(FloorMod(dayNumber + GetWeekdayIndexAtZero(), mWeekdayCount));
}

// The finest component that is not at its starting value decides, so 14:00 gives hour and midnight
// on day 5 gives day. A time of exactly midnight cannot be told from no time at all.
int ZLCalendar::InferPrecision(int month, int day, int hour, int minute, int second, int firstMonth) const
{
    if (second != 0) {
        return ZLDatePrecisionSecond;
    }
    if (minute != 0) {
        return ZLDatePrecisionMinute;
    }
    if (hour != 0) {
        return ZLDatePrecisionHour;
    }
    if (day == 1) {
        return month == firstMonth ? ZLDatePrecisionYear : ZLDatePrecisionMonth;
    }
    return ZLDatePrecisionDay;
}

ZLDate ZLCalendar::DateFromTimestampWithPrecision(std::int64_t timestamp, int precision) const
{
    int era, month, day, hour, minute, second;
    std::int64_t year;
    SplitTimestamp(timestamp, era, year, month, day, hour, minute, second);
    return ZLDate(timestamp, era, year, month, day, hour, minute, second, WeekdayOfTimestamp(timestamp), precision);
}

ZLDate ZLCalendar::DateFromTimestamp(std::int64_t timestamp) const
{
    int era, month, day, hour, minute, second;
    std::int64_t year;
    SplitTimestamp(timestamp, era, year, month, day, hour, minute, second);
    return ZLDate(timestamp, era, year, month, day, hour, minute, second, WeekdayOfTimestamp(timestamp),
                  InferPrecision(month, day, hour, minute, second, 1));
}

// Only the timestamp and weekday are worked out; the components are passed on as given, without
// being normalised. In a forward Gregorian era, 31 February of a normal year keeps those numbers
// while its timestamp is that of 3 March.
ZLDate ZLCalendar::DateFromComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                                      int second, int precision) const
{
    const std::int64_t timestamp = TimestampFromComponents(era, year, month, day, hour, minute, second);
    return ZLDate(timestamp, era, year, month, day, hour, minute, second, WeekdayOfTimestamp(timestamp), precision);
}

// The year's real first month is looked up, so that a year starting in a later month is still
// recognised as having year precision.
ZLDate ZLCalendar::DateFromComponentsInferPrecision(int era, std::int64_t year, int month, int day, int hour,
                                                    int minute, int second) const
{
    const int precision = InferPrecision(month, day, hour, minute, second, FirstMonthOfYear(era, year));
    return DateFromComponents(era, year, month, day, hour, minute, second, precision);
}
