// Date and span arithmetic. Months and years follow the month table and the eras; weeks and
// everything finer are fixed lengths on the axis. Spans come from typed text and may be
// enormous, so sums and products are taken in 128 bits and a result that leaves the 64-bit
// axis is refused instead of wrapping.

#include "Model/Calendar/ZLCalendar.h"

#include "Library/DateTimeStamp.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLTimeSpan.h"

#include <algorithm>
#include <array>

using namespace ZLCalendarMath;

namespace {

// MonthNumberOfDate and MonthsBetween use this to tell whether a whole month still lies ahead:
// only from the first second of a month does that month itself count as whole.
bool IsStartOfMonth(const ZLDate& date)
{
    return date.day == 1 && date.hour == 0 && date.minute == 0 && date.second == 0;
}

// True when a's day and time of day lie later than b's (compared field by field).
bool DayAndTimeLater(const ZLDate& a, const ZLDate& b)
{
    // Era, year and month are ignored on purpose: MonthsBetween has already counted those and only
    // needs to know whether the last month was completed.
    if (a.day != b.day) {
        return a.day > b.day;
    }
    if (a.hour != b.hour) {
        return a.hour > b.hour;
    }
    if (a.minute != b.minute) {
        return a.minute > b.minute;
    }
    return a.second > b.second;
}

// Distance from a to b in whole units, negative when b is earlier. The division truncates toward
// zero, so 90 seconds is 1 minute and -90 seconds is -1, and swapping the dates only flips the
// sign.
std::int64_t Difference(const ZLDate& a, const ZLDate& b, std::int64_t unit)
{
    // Unit lengths come from the calendar's fields as well as constants; a zero one must not reach
    // the division.
    if (unit <= 0) {
        return 0;
    }
    return Saturate((Wide(b.timestamp) - Wide(a.timestamp)) / unit);
}

// Builds a span with one part set. The index runs from 0 for years to 6 for seconds, and
// SnapToSpanStep and UnitDistances depend on the same order. There is no range check, so callers
// must stay within 0 to 6.
ZLTimeSpan SinglePart(int part, std::int64_t value)
{
    ZLTimeSpan span;
    std::int64_t* parts[] = {&span.years, &span.months, &span.weeks, &span.days,
                             &span.hours, &span.minutes, &span.seconds};
    *parts[part] = value;
    return span;
}

}

ZLDate ZLCalendar::Now(int precision) const
{
    // The system clock reads as Gregorian components, which would mean nothing in another
    // calendar's month table, so those calendars start at timestamp 0.
    if (!mIsGregorian) {
        return DateFromTimestamp(0);
    }
    const FMLibrary::DateTimeStamp now = FMLibrary::DateTimeStamp::NowLocal();
    int month = now.Month();
    int day = now.Day();
    int hour = now.Hour();
    int minute = now.Minute();
    int second = now.Second();
    // Smaller precision values are coarser and the cuts add up: at 14:35:20, minute precision
    // leaves 14:35:00 and day precision leaves 00:00:00. Days and months fall back to 1, not 0,
    // because they are counted from one.
    if (precision < ZLDatePrecisionSecond) {
        second = 0;
    }
    if (precision < ZLDatePrecisionMinute) {
        minute = 0;
    }
    if (precision <= ZLDatePrecisionDay) {
        hour = 0;
    }
    if (precision < ZLDatePrecisionDay) {
        day = 1;
    }
    if (precision <= ZLDatePrecisionYear) {
        month = 1;
    }
    // The present is taken to lie in the last era, the one that runs on without end.
    return DateFromComponents(mEraCount - 1, now.Year(), month, day, hour, minute, second, precision);
}

// Moves a year by a signed number of years in time, crossing eras as needed. There is no year 0,
// and a backwards era counts down to 1 before the next era begins. Era and year are changed in
// place even when the result is false, so callers should pass copies they can discard.
bool ZLCalendar::ShiftYears(int& era, std::int64_t& year, std::int64_t years) const
{
    // Without a known era there is no duration or direction to follow, so the year number simply
    // moves along the axis.
    if (era < 0 || era >= mEraCount) {
        const Wide moved = Wide(year) + years;
        year = Saturate(moved);
        return Fits(moved);
    }
    const int last = mEraCount - 1;
    Wide current = year;
    Wide remaining = years;
    // Each pass enters a neighbouring era or ends; the bound only guards against garbage input.
    for (int pass = 0; remaining != 0 && pass <= 2 * mEraCount + 2; ++pass) {
        const bool backwards = IsEraBackwards(era);
        const Wide duration = mEraDuration[era];
        const Wide target = backwards ? current - remaining : current + remaining;
        const bool pastEnd = backwards ? target <= 0 : target > duration;
        const bool pastStart = backwards ? target > duration : target <= 0;
        if (pastEnd && era < last) {
            // Example with a backwards era followed by a forward one, year 3 plus 5 years: target
            // is -2, beyond is 3, the new era starts at year 1, and the 2 years left lead to year
            // 3. Entering the first year of the new era uses up one step, hence the minus one
            // below.
            const Wide beyond = backwards ? 1 - target : target - duration;
            ++era;
            current = IsEraBackwards(era) ? Wide(mEraDuration[era]) : Wide(1);
            remaining = beyond - 1;
            continue;
        }
        if (pastStart && era > 0) {
            // The mirror case: year 2 of the forward era minus 4 gives target -2 and beforeStart
            // 3. The earlier era is entered at its last year, here 1 as it counts down, and the
            // remaining -2 leads to year 3.
            const Wide beforeStart = backwards ? target - duration : 1 - target;
            --era;
            current = IsEraBackwards(era) ? Wide(1) : Wide(mEraDuration[era]);
            remaining = -(beforeStart - 1);
            continue;
        }
        // The last era runs on without end, and the first one goes on before its start.
        current = target;
        remaining = 0;
    }
    // The year is saturated so that it holds a defined value, while the return value reports
    // whether it is the true one.
    year = Saturate(current);
    return Fits(current);
}

// The result takes the finer of the two precisions, so adding hours to a date known to the day
// gives a date known to the hour.
ZLDate ZLCalendar::AddSpan(const ZLDate& date, const ZLTimeSpan& span, bool* ok) const
{
    return AddSpanWithPrecision(date, span, ZLFinerPrecision(span.GetPrecision(), date.precision), ok);
}

// Adds years and months first, through the month table, and then the fixed-length parts in
// seconds. The order matters: 31 January plus one month and one day first lands on 1 March, then
// on 2 March. When the sum is refused, the original date comes back and ok, if given, is set to
// false.
ZLDate ZLCalendar::AddSpanWithPrecision(const ZLDate& date, const ZLTimeSpan& span, int precision, bool* ok) const
{
    if (ok) {
        *ok = true;
    }
    auto refuse = [&]() {
        if (ok) {
            *ok = false;
        }
        return date;
    };
    if (!mUsable) {
        return refuse();
    }

    ZLDate start = date;
    if (span.years != 0 || span.months != 0) {
        const std::int64_t monthCount = mMonthCount;
        // The remainder keeps the sign of the span, so the month may leave its range by less than
        // a year and the floored carry brings it back. January minus 14 months with 12 months:
        // month is 1 - 2 = -1 and years -1, the carry is -1, giving month 11 two years earlier.
        Wide month = Wide(date.month) + span.months % monthCount;
        Wide years = Wide(span.years) + span.months / monthCount;
        const Wide carry = FloorDivWide(month - 1, monthCount);
        years += carry;
        month -= carry * monthCount;
        // This has to come before the cast below, as ShiftYears takes a 64-bit count.
        if (!Fits(years)) {
            return refuse();
        }
        int era = date.era;
        std::int64_t year = date.year;
        if (years != 0 && !ShiftYears(era, year, static_cast<std::int64_t>(years))) {
            return refuse();
        }
        // Leap status must be that of the year arrived at, not the starting one, since it decides
        // whether the day exists there.
        const bool leap = IsLeapYear(year, era);
        int newMonth = static_cast<int>(month);
        int day = date.day;
        if (day > MonthLength(newMonth, leap)) {
            // A month step never ends on a day the month does not have.
            day = 1;
            do {
                ++newMonth;
            } while (newMonth <= mMonthCount && MonthLength(newMonth, leap) <= 0);
        }
        // Only the search above can push the month past the table, as the carry already brought it
        // into range. The day is 1 by then, so the leap flag of the old year no longer matters.
        if (newMonth > mMonthCount) {
            if (!ShiftYears(era, year, 1)) {
                return refuse();
            }
            newMonth = FirstMonthOfYear(era, year);
        }
        std::int64_t unused;
        // Only the success flag is of interest: the components must have a timestamp on the 64-bit
        // axis before a date is built from them.
        if (!TryTimestampFromComponents(era, year, newMonth, day, date.hour, date.minute, date.second, unused)) {
            return refuse();
        }
        start = DateFromComponentsInferPrecision(era, year, newMonth, day, date.hour, date.minute, date.second);
        if (span.weeks == 0 && span.days == 0 && span.hours == 0 && span.minutes == 0 && span.seconds == 0) {
            start.precision = ZLFinerPrecision(span.GetPrecision(), date.precision);
            return start;
        }
    }

    // Each product stays below 2^127 (a week is at most 2^63 seconds once saturated).
    const Wide timestamp = Wide(start.timestamp) + Wide(span.weeks) * mSecondsPerWeek +
                           Wide(span.days) * mSecondsPerDay + Wide(span.hours) * 3600 + Wide(span.minutes) * 60 +
                           Wide(span.seconds);
    if (!Fits(timestamp)) {
        return refuse();
    }
    return DateFromTimestampWithPrecision(static_cast<std::int64_t>(timestamp), precision);
}

// Rounds a date down to the grid given by a span with exactly one non-zero part, and clears
// everything finer. The grid restarts with the enclosing unit: a 5-day step gives days 1, 6, 11
// and so on in each month.
ZLDate ZLCalendar::SnapToSpanStep(const ZLDate& date, const ZLTimeSpan& span, double /*factor*/) const
{
    const std::int64_t parts[] = {span.years, span.months, span.weeks, span.days,
                                  span.hours, span.minutes, span.seconds};
    int nonZero = 0;
    int part = -1;
    for (int i = 0; i < 7; ++i) {
        if (parts[i] != 0) {
            ++nonZero;
            part = i;
        }
    }
    // Mixed or empty spans, and steps of more than one week, have no grid here. Adding an empty
    // span leaves the moment in place and keeps the date's own precision.
    if (span.weeks > 1 || nonZero != 1) {
        return AddSpanWithPrecision(date, ZLTimeSpan(), date.precision);
    }
    if (part == 2) {
        // Back to weekday 0 at midnight.
        return AddSpanWithPrecision(date, ZLTimeSpan(0, 0, 0, -date.weekday, -date.hour, -date.minute, -date.second),
                                    ZLDatePrecisionWeek);
    }

    // A negative step rounds on the same grid as the positive one.
    const Wide step = parts[part] < 0 ? -Wide(parts[part]) : Wide(parts[part]);
    // Zero-based parts round down to a multiple of the step, one-based ones to one more.
    const auto roundDown = [&](Wide value) { return FloorDivWide(value, step) * step; };
    // Example: minute 47 with step 15 rounds to 45, while day 17 with step 5 becomes 15 + 1 = 16.
    // The step cannot be zero because only a non-zero part gets this far.
    const auto roundDownFromOne = [&](Wide value) { return roundDown(value - 1) + 1; };
    Wide year = date.year;
    int month = date.month;
    int day = date.day;
    int hour = date.hour;
    int minute = date.minute;
    int second = date.second;
    int precision = ZLDatePrecisionSecond;
    switch (part) {
    case 6:
        // A step larger than the unit's range rounds to 0, as with 75 for seconds; it does not
        // carry into the minutes.
        second = static_cast<int>(roundDown(second));
        precision = ZLDatePrecisionSecond;
        break;
    case 5:
        minute = static_cast<int>(roundDown(minute));
        second = 0;
        precision = ZLDatePrecisionMinute;
        break;
    case 4:
        hour = static_cast<int>(roundDown(hour));
        minute = second = 0;
        precision = ZLDatePrecisionHour;
        break;
    case 3:
        day = static_cast<int>(roundDownFromOne(day));
        hour = minute = second = 0;
        precision = ZLDatePrecisionDay;
        break;
    case 1:
        // With a step of 3, month 8 becomes 6 + 1 = 7, the first month of its quarter.
        month = static_cast<int>(roundDownFromOne(month));
        day = 1;
        hour = minute = second = 0;
        precision = ZLDatePrecisionMonth;
        break;
    case 0:
        // Year 44 of a backwards era with step 10: -44 floored by 10 is -5, which gives year 50.
        if (IsEraBackwards(date.era)) {
            // Backwards years go up to the next multiple of the step, which is earlier in time.
            year = -FloorDivWide(-year, step) * step;
        } else {
            year = roundDownFromOne(year);
        }
        // The first month is looked up only after the year has been rounded, because it is asked
        // for that particular year.
        month = FirstMonthOfYear(date.era, Saturate(year));
        day = 1;
        hour = minute = second = 0;
        precision = ZLDatePrecisionYear;
        break;
    default:
        break;
    }
    return DateFromComponents(date.era, Saturate(year), month, day, hour, minute, second, precision);
}

// Numbers months within one era. In a forward era, year 1 month 1 is 0, and with 12 months year 2
// month 3 is 14. In a backwards era it counts the whole months left until the era ends, so the
// number falls as time goes on.
std::int64_t ZLCalendar::MonthNumberOfDate(const ZLDate& date) const
{
    const Wide n = mMonthCount;
    const Wide before = (Wide(date.year) - 1) * n;
    if (!IsEraBackwards(date.era)) {
        return Saturate(before + date.month - 1);
    }
    // The date's own month counts only from its very first second: in the last month of year 1 the
    // result is 1 at that instant and 0 afterwards.
    return Saturate(before + (n - date.month) + (IsStartOfMonth(date) ? 1 : 0));
}

// Counts the whole months that can be added to a without passing b. Within one era it follows from
// the components; across eras it is estimated and then tried out with AddSpan.
std::int64_t ZLCalendar::MonthsBetween(const ZLDate& a, const ZLDate& b) const
{
    // Only strictly earlier dates are swapped, so the recursion goes one level deep, and a
    // reversed pair gives exactly the negated count.
    if (b.timestamp < a.timestamp) {
        return Saturate(-Wide(MonthsBetween(b, a)));
    }
    if (mMonthCount <= 0) {
        return 0;
    }
    if (a.era == b.era) {
        // Months in the order of time: a backwards era counts its years down, but each year's
        // months still run forward, whatever day of its month a date is on.
        const Wide years = IsEraBackwards(a.era) ? Wide(a.year) - b.year : Wide(b.year) - a.year;
        Wide months = years * mMonthCount + b.month - a.month;
        // From 15 March to 14 May the months differ by 2, but the second one is not complete, so
        // the count is 1.
        if (DayAndTimeLater(a, b)) {
            months -= 1;
        }
        return NotPast(a, b, Saturate(months));
    }

    const Wide n = mMonthCount;
    // Years of a's era from a's own year to the end, with that year included. In a backwards era
    // this is the year number itself.
    const Wide yearsLeft = IsEraBackwards(a.era) ? Wide(a.year) : Wide(EraDuration(a.era)) - a.year + 1;
    // Removes the months of a's year already gone, and a's own month too unless a is at its very
    // start.
    Wide estimate = yearsLeft * n + 1 - a.month - (IsStartOfMonth(a) ? 0 : 1);
    for (int era = a.era + 1; era < b.era; ++era) {
        estimate += Wide(EraDuration(era)) * n;
    }
    // Whole years of b's era that passed before b's year. A backwards era begins at its highest
    // year, so there it is the duration minus the year.
    const Wide yearsBefore = IsEraBackwards(b.era) ? Wide(EraDuration(b.era)) - b.year : Wide(b.year) - 1;
    estimate += yearsBefore * n + b.month - 1;
    std::int64_t months = Saturate(estimate);
    // The estimate leaves out the partial months at both ends, which together may make one more.
    // From 15 December to 20 January of the next era, with 12 months, it is 0, and trying 1 lands
    // on 15 January, which still fits. The limit on months keeps months + 1 from overflowing.
    for (int attempt = 0; attempt < 2 && months < kMax; ++attempt) {
        bool fitted = true;
        const ZLDate next = AddSpan(a, ZLTimeSpan(0, months + 1, 0, 0, 0, 0, 0), &fitted);
        if (!fitted || next.timestamp > b.timestamp) {
            break;
        }
        ++months;
    }
    return NotPast(a, b, months);
}

std::int64_t ZLCalendar::NotPast(const ZLDate& a, const ZLDate& b, std::int64_t months) const
{
    // A day the month lacks moves to the next month's first: from 31 January at noon, one
    // month is 1 March at noon, which is past 1 March at six. A span built of such a count
    // would need negative parts to come back.
    for (int attempt = 0; attempt < 2 && months > 0; ++attempt) {
        bool fitted = true;
        const ZLDate moved = AddSpan(a, ZLTimeSpan(0, months, 0, 0, 0, 0, 0), &fitted);
        // The flag is tested first: a refused addition returns a itself, whose timestamp says
        // nothing about the count.
        if (!fitted || moved.timestamp <= b.timestamp) {
            break;
        }
        --months;
    }
    return months;
}

void ZLCalendar::YearsAndMonthsBetween(const ZLDate& a, const ZLDate& b, std::int64_t& years,
                                       std::int64_t& months) const
{
    const std::int64_t total = MonthsBetween(a, b);
    const std::int64_t n = std::max(mMonthCount, 1);
    // Quotient and remainder share the sign of the total: with 12 months, -14 becomes -1 year and
    // -2 months, which AddSpan takes together.
    years = total / n;
    months = total % n;
}

std::int64_t ZLCalendar::WeeksBetween(const ZLDate& a, const ZLDate& b) const
{
    return Difference(a, b, mSecondsPerWeek);
}

std::int64_t ZLCalendar::DaysBetween(const ZLDate& a, const ZLDate& b) const
{
    // Counts full day lengths, not midnights passed: from 23:00 to 01:00 the next day is 0 days.
    return Difference(a, b, mSecondsPerDay);
}

std::int64_t ZLCalendar::HoursBetween(const ZLDate& a, const ZLDate& b) const
{
    return Difference(a, b, 3600);
}

std::int64_t ZLCalendar::MinutesBetween(const ZLDate& a, const ZLDate& b) const
{
    return Difference(a, b, 60);
}

std::int64_t ZLCalendar::SecondsBetween(const ZLDate& a, const ZLDate& b) const
{
    return Difference(a, b, 1);
}

// Splits the distance from the coarsest unit down, moving current forward after each part so the
// next one measures only what is left. For type 0, 10 January to 25 March at 03:00 gives 2 months,
// 2 weeks, 1 day and 3 hours. The calendar type decides which unit comes first.
ZLTimeSpan ZLCalendar::SpanBetween(const ZLDate& a, const ZLDate& b) const
{
    ZLTimeSpan span;
    ZLDate current = a;
    const int type = static_cast<int>(GetCalendarType());
    const std::int64_t n = std::max(mMonthCount, 1);
    auto reached = [&]() { return current.timestamp == b.timestamp; };
    if (reached()) {
        return span;
    }
    if (type == 0) {
        // The years and months come from one count of whole months and are added to the start
        // together, as AddSpan adds them. A year stepped first would move 29 February to
        // 1 March, and months counted from there would not lead from the start to the end.
        const std::int64_t months = MonthsBetween(a, b);
        const ZLTimeSpan calendarPart(months / n, months % n, 0, 0, 0, 0, 0);
        bool fitted = true;
        const ZLDate moved = AddSpan(a, calendarPart, &fitted);
        // The parts are recorded only together with the move. If the addition is refused both stay
        // as they were, and the finer units cover the whole distance.
        if (fitted) {
            span.years = calendarPart.years;
            span.months = calendarPart.months;
            current = moved;
        }
        if (reached()) {
            return span;
        }
    }
    if (type == 0 || type == 1) {
        // Truncation toward zero makes this step stop at b or short of it in either direction, so
        // the rest keeps the same sign. The same holds for the units below.
        span.weeks = Difference(current, b, mSecondsPerWeek);
        current = AddSpan(current, SinglePart(2, span.weeks));
        if (reached()) {
            return span;
        }
    }
    // Type 3 has no days, so its hours carry everything: 50 hours stay 50 instead of becoming 2
    // days and 2 hours.
    if (type != 3) {
        span.days = Difference(current, b, mSecondsPerDay);
        current = AddSpan(current, SinglePart(3, span.days));
        if (reached()) {
            return span;
        }
    }
    span.hours = Difference(current, b, 3600);
    current = AddSpan(current, SinglePart(4, span.hours));
    if (reached()) {
        return span;
    }
    span.minutes = Difference(current, b, 60);
    current = AddSpan(current, SinglePart(5, span.minutes));
    if (reached()) {
        return span;
    }
    span.seconds = Difference(current, b, 1);
    return span;
}

namespace {

// The whole distance from a to b in years, months, weeks, days, hours and minutes, in the
// order of a span's parts.
std::array<std::int64_t, 6> UnitDistances(const ZLCalendar& calendar, const ZLDate& a, const ZLDate& b)
{
    // Months are counted once: the count steps through the month table.
    const std::int64_t months = calendar.MonthsBetween(a, b);
    // Years are whole groups of months, so with 12 months 23 of them give 1 year. The lower bound
    // of 1 avoids dividing by zero in a calendar without months.
    return {months / std::max(calendar.GetMonthCount(), 1),
            months,
            calendar.WeeksBetween(a, b),
            calendar.DaysBetween(a, b),
            calendar.HoursBetween(a, b),
            calendar.MinutesBetween(a, b)};
}

}

// Finds the coarsest single unit that leads exactly from a to b. For 36 hours, years, months and
// weeks are 0 and 1 day falls short, so the answer is 36 hours. Equal dates match at once with an
// empty span.
ZLTimeSpan ZLCalendar::SpanInOneUnit(const ZLDate& a, const ZLDate& b) const
{
    const std::array<std::int64_t, 6> candidates = UnitDistances(*this, a, b);
    for (int part = 0; part < 6; ++part) {
        const ZLTimeSpan span = SinglePart(part, candidates[static_cast<std::size_t>(part)]);
        bool fitted = true;
        const ZLDate moved = AddSpan(a, span, &fitted);
        // The distances are truncated, so each must be added back to prove that nothing was left
        // over.
        if (fitted && moved.timestamp == b.timestamp) {
            return span;
        }
    }
    return SinglePart(6, Difference(a, b, 1));
}

// Gives a rough distance in the coarsest unit that counts more than two, and drops the remainder.
// For 75 days the months reach only 2, so the result is 10 weeks. SpanInOneUnit is the exact
// counterpart.
ZLTimeSpan ZLCalendar::DifferenceAsSpan(const ZLDate& a, const ZLDate& b) const
{
    const std::array<std::int64_t, 6> candidates = UnitDistances(*this, a, b);
    for (int part = 0; part < 6; ++part) {
        const std::int64_t distance = candidates[static_cast<std::size_t>(part)];
        if (distance < -2 || distance > 2) {
            return SinglePart(part, distance);
        }
    }
    return SinglePart(6, Difference(a, b, 1));
}

// The functions from here on measure from mZeroDate. Dates before it give negative counts,
// truncated toward zero like other differences.
std::int64_t ZLCalendar::SecondsSinceZero(const ZLDate& date) const
{
    return Difference(mZeroDate, date, 1);
}

std::int64_t ZLCalendar::MinutesSinceZero(const ZLDate& date) const
{
    return Difference(mZeroDate, date, 60);
}

std::int64_t ZLCalendar::HoursSinceZero(const ZLDate& date) const
{
    return Difference(mZeroDate, date, 3600);
}

std::int64_t ZLCalendar::DaysSinceZero(const ZLDate& date) const
{
    return Difference(mZeroDate, date, mSecondsPerDay);
}

std::int64_t ZLCalendar::WeeksSinceZero(const ZLDate& date) const
{
    return Difference(mZeroDate, date, mSecondsPerWeek);
}

// Counterpart of SecondsSinceZero. No flag is passed to AddSpan, so an offset that leaves the axis
// quietly returns mZeroDate; this applies to the other offset functions too.
ZLDate ZLCalendar::DateFromZeroOffsetSeconds(std::int64_t seconds) const
{
    return AddSpan(mZeroDate, ZLTimeSpan(0, 0, 0, 0, 0, 0, seconds));
}

// The parts are simply summed in seconds, so they need not be in their usual ranges: 0 hours and
// 90 minutes equals 1 hour and 30 minutes.
ZLDate ZLCalendar::DateFromZeroOffsetTime(std::int64_t hours, std::int64_t minutes, std::int64_t seconds) const
{
    return AddSpan(mZeroDate, ZLTimeSpan(0, 0, 0, 0, hours, minutes, seconds));
}

ZLDate ZLCalendar::DateFromZeroOffsetDays(std::int64_t days, std::int64_t hours, std::int64_t minutes,
                                          std::int64_t seconds) const
{
    return AddSpan(mZeroDate, ZLTimeSpan(0, 0, 0, days, hours, minutes, seconds));
}

ZLDate ZLCalendar::DateFromZeroOffsetWeeks(std::int64_t weeks, std::int64_t days, std::int64_t hours,
                                           std::int64_t minutes, std::int64_t seconds) const
{
    return AddSpan(mZeroDate, ZLTimeSpan(0, 0, weeks, days, hours, minutes, seconds));
}

bool ZLCalendar::IsValidDateComponents(int era, std::int64_t year, int month, int day, int hour, int minute,
                                       int second) const
{
    // The era is checked before it indexes the durations below, and the month before its length is
    // asked for, so the order of these tests must stay.
    if (!mUsable || era < 0 || era >= mEraCount || year < 1) {
        return false;
    }
    // The last era runs forward without end: its duration bounds nothing.
    if (era < mEraCount - 1 && year > mEraDuration[era]) {
        return false;
    }
    if (month < 1 || month > mMonthCount) {
        return false;
    }
    // A month with no days in this year fails here for every day.
    if (day < 1 || day > MonthLength(month, IsLeapYear(year, era))) {
        return false;
    }
    const int hoursInDay = GetHoursInDay();
    // The hour may equal the length of the day, to write the end of a day as 24:00:00; the test
    // further down allows that only with zero minutes and seconds.
    if (hour < 0 || hour > hoursInDay) {
        return false;
    }
    // A negative value becomes very large when cast to unsigned, so one comparison covers both
    // ends of the range.
    if (static_cast<unsigned>(minute) > 59 || static_cast<unsigned>(second) > 59) {
        return false;
    }
    if (hour == hoursInDay && (minute != 0 || second != 0)) {
        return false;
    }
    std::int64_t timestamp;
    // Components can be well formed and still lie beyond the 64-bit axis, so the conversion has
    // the last word.
    return TryTimestampFromComponents(era, year, month, day, hour, minute, second, timestamp);
}

// Looks at the components only; the stored timestamp, weekday and precision are not compared with
// them.
bool ZLCalendar::IsValidDate(const ZLDate& date) const
{
    return IsValidDateComponents(date.era, date.year, date.month, date.day, date.hour, date.minute, date.second);
}

// Counts days from 1 March of year 0, which is day 0; 1 January of year 1 is day 306.
std::int64_t ZLCalendar::GregorianDayNumber(std::int64_t year, int month, int day) const
{
    // Months are renumbered from March as 0 to February as 11, so a leap day falls at the end of
    // the shifted year. January and February get 10 and 11, and the division by 10 moves them to
    // the previous year.
    const Wide shifted = (Wide(month) + 9) % 12;
    const Wide y = Wide(year) - shifted / 10;
    // The term with 306 gives the days before the month: 0 for March, 31 for April, 61 for May.
    // The quarter, hundredth and four-hundredth terms add the leap days of the years before.
    return Saturate(365 * y + y / 4 - y / 100 + y / 400 + (306 * shifted + 5) / 10 + day - 1);
}
