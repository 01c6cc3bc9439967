// The ticks of a date axis: fixed steps of seconds and minutes up to half an hour, then steps
// the calendar gives (divisors of the day's hours, the day, the week, divisors of the year's
// months) and years in steps of 1, 2 and 5 times a power of ten.

#include "Model/Ranges/ZLDateRangeProperty.h"

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLRangeNumbers.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const char* const kSecondsLong = "%d %b %G %H:%M:%S";
const char* const kMinutesLong = "%d %b %G %H:%M";
const char* const kSecondsShort = "%H:%M:%S";
const char* const kMinutesShort = "%H:%M";

struct FixedStep {
    std::int64_t upTo; // the largest b of the row, in seconds
    std::int64_t major;
    int majorPrecision;
    std::int64_t minor;
    int minorPrecision;
    const char* longPattern;
    const char* shortPattern;
};

constexpr int S = ZLDatePrecisionSecond;
constexpr int Mi = ZLDatePrecisionMinute;

const FixedStep kFixedSteps[] = {
    {4, 5, S, 1, S, kSecondsLong, kSecondsShort},
    {9, 10, S, 2, S, kSecondsLong, kSecondsShort},
    {14, 15, S, 5, S, kSecondsLong, kSecondsShort},
    {19, 20, S, 5, S, kSecondsLong, kSecondsShort},
    {29, 30, S, 10, S, kSecondsLong, kSecondsShort},
    {59, 1, Mi, 15, S, kMinutesLong, kSecondsShort},
    {119, 2, Mi, 30, S, kMinutesLong, kSecondsShort},
    {299, 5, Mi, 1, Mi, kMinutesLong, kMinutesShort},
    {599, 10, Mi, 2, Mi, kMinutesLong, kMinutesShort},
    {899, 15, Mi, 5, Mi, kMinutesLong, kMinutesShort},
    {1199, 20, Mi, 5, Mi, kMinutesLong, kMinutesShort},
    {1799, 30, Mi, 10, Mi, kMinutesLong, kMinutesShort},
};

std::unique_ptr<ZLRangeSpan> SinglePart(std::int64_t count, int precision)
{
    ZLTimeSpan span;
    if (std::int64_t* part = ZLDateRangeSpan::PartOf(span, precision)) {
        *part = count;
    }
    return ZLDateRangeSpan_Auto::Create(span);
}

void Fill(ZLTickMarks& marks, std::int64_t major, int majorPrecision, std::int64_t minor, int minorPrecision,
          const char* longPattern, const char* shortPattern)
{
    marks.majorSpan = SinglePart(major, majorPrecision);
    marks.minorSpan = SinglePart(minor, minorPrecision);
    marks.longLabelPattern = longPattern;
    marks.shortLabelPattern = shortPattern;
}

void FillFixed(ZLTickMarks& marks, const FixedStep& step)
{
    Fill(marks, step.major, step.majorPrecision, step.minor, step.minorPrecision, step.longPattern,
         step.shortPattern);
}

// The part of a whole that a minor step takes: a fifth, quarter or third when it divides,
// else the whole when odd, else half.
std::int64_t MinorShare(std::int64_t whole, bool tryFifth)
{
    if (tryFifth && whole % 5 == 0) {
        return whole / 5;
    }
    if (whole % 4 == 0) {
        return whole / 4;
    }
    if (whole % 3 == 0) {
        return whole / 3;
    }
    return whole % 2 != 0 ? whole : whole / 2;
}

// The first step of n hours (n dividing the day's hours, up to half the day less one) that
// is longer than b; 0 when none is. Divisors come in pairs around the square root, so a
// calendar with millions of hours a day is not walked hour by hour.
std::int64_t HourStep(std::int64_t b, std::int64_t hours)
{
    const std::int64_t last = std::max<std::int64_t>(hours / 2 - 1, 1);
    const std::int64_t first = b / 3600 + 1;
    std::int64_t best = 0;
    auto consider = [&](std::int64_t n) {
        if (n >= first && n <= last && (best == 0 || n < best)) {
            best = n;
        }
    };
    for (std::int64_t i = 1; i * i <= hours; ++i) {
        if (hours % i == 0) {
            consider(i);
            consider(hours / i);
        }
    }
    return best;
}
}

void ZLDateRangeProperty::ComputeTickMarks(int pixels, ZLTickMarks& marks, double scale)
{
    // A scale that is no finite number above 0 never divides: the ticks stay at their finest.
    const std::int64_t b = ZLRangeNumbers::IsUsableScale(scale)
                               ? ZLRangeNumbers::ClampToInt64(static_cast<double>(pixels) * scale)
                               : 0;
    for (const FixedStep& step : kFixedSteps) {
        if (b <= step.upTo) {
            FillFixed(marks, step);
            return;
        }
    }
    const ZLCalendar& calendar = Calendar();
    if (!calendar.HasUsableStructure()) {
        // No day, month or year to step by: the coarsest fixed step.
        FillFixed(marks, kFixedSteps[std::size(kFixedSteps) - 1]);
        return;
    }
    const std::int64_t day = calendar.GetSecondsPerDay();
    const std::int64_t week = calendar.GetSecondsPerWeek();
    const std::int64_t month = calendar.GetAverageSecondsPerMonth();
    const std::int64_t year = calendar.GetAverageSecondsPerYear();
    const std::int64_t hours = calendar.GetHoursInDay();
    const std::int64_t months = calendar.GetMonthCount();
    using P = ZLDatePrecision;

    if (b < day / 2 && hours >= 4) {
        if (const std::int64_t n = HourStep(b, hours)) {
            const std::int64_t minor = n == 1 ? 15 : n % 2 == 0 ? n / 2 : n % 3 == 0 ? n / 3 : n;
            Fill(marks, n, P::ZLDatePrecisionHour, minor, n == 1 ? P::ZLDatePrecisionMinute : P::ZLDatePrecisionHour,
                 "%d %b %G %H:00", "%H:%M");
            return;
        }
    }
    if (b <= day) {
        Fill(marks, 1, P::ZLDatePrecisionDay, MinorShare(hours, true), P::ZLDatePrecisionHour, "%d %b %G %E", "%H:00");
        return;
    }
    if (b < week) {
        Fill(marks, 1, P::ZLDatePrecisionWeek, 1, P::ZLDatePrecisionDay, "%d %b %G %E", "%a");
        return;
    }
    if (b < year / 2) {
        const double count = month > 0 ? std::ceil(static_cast<double>(b) / static_cast<double>(month)) : 1.0;
        std::int64_t step = 1;
        if (count >= 2) {
            // The smallest divisor of the month count that covers b; the whole year at most.
            step = months;
            for (std::int64_t d = 2; d < months; ++d) {
                if (months % d == 0 && static_cast<double>(d) >= count) {
                    step = d;
                    break;
                }
            }
        }
        Fill(marks, step, P::ZLDatePrecisionMonth, 1, P::ZLDatePrecisionMonth, "%b %G %E", "%b");
        return;
    }
    const std::int64_t years =
        ZLRangeNumbers::ClampToInt64(std::ceil(static_cast<double>(b) / static_cast<double>(year)));
    if (years < 2) {
        Fill(marks, 1, P::ZLDatePrecisionYear, MinorShare(months, false), P::ZLDatePrecisionMonth, "%G %E", "%b");
        return;
    }
    const ZLRangeNumbers::TickSteps steps = ZLRangeNumbers::OneTwoFiveSteps(years);
    Fill(marks, steps.major, P::ZLDatePrecisionYear, steps.minor, P::ZLDatePrecisionYear, "%G %E", "%G");
}
