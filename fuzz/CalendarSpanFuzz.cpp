// Draws two dates on one of several calendars, in every era, often on the last days of a
// month and around leap years, and checks the span between them as a span must be: the start
// plus the span is the end, exactly; its parts share the sign of the distance; and each unit
// is as large as it can be, in the calendar's order of units. The verdict never takes the span
// code's word: the sum is checked by the calendar's span addition, and on the western
// calendar's forward era again by plain day arithmetic of this file's own.
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWeekday.h"

#include "FuzzBytes.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZellFuzz::Bytes;

// ---- The calendars ----

std::unique_ptr<ZLCalendar> WesternOfType(ZLCalendarType type)
{
    std::unique_ptr<ZLCalendar> calendar = ZLCalendar::CreateDefault();
    calendar->SetCalendarType(type);
    return calendar;
}

// Two eras that count their years down, the first with leap years, then one that counts up;
// the western months, whose February has a 29th in a leap year.
std::unique_ptr<ZLCalendar> ThreeEras()
{
    const std::unique_ptr<ZLCalendar> western = ZLCalendar::CreateDefault();
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 40, true, true, "First", "F"));
    eras.push_back(ZLEra_Auto::Create(1, 5, true, false, "Second", "S"));
    eras.push_back(ZLEra_Auto::Create(2, 3000, false, true, "Third", "T"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (const ZLMonth* month : western->GetMonths()) {
        months.push_back(ZLMonth_Auto::Create(month->GetIndex(), month->GetDurationInNormalYear(),
                                              month->GetDurationInLeapYear(), month->GetName(),
                                              month->GetShortName()));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int index = 0; index < 7; ++index) {
        weekdays.push_back(ZLWeekday_Auto::Create(index, "Day " + std::to_string(index), "D"));
    }
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, false, "Three eras", "", std::move(eras),
                                   std::move(months), std::move(weekdays));
}

// Ten months of 30 to 33 days (the last one day longer in a leap year), five weekdays and
// days of ten hours: other lengths for every unit.
std::unique_ptr<ZLCalendar> TenMonths()
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 500, true, true, "Before", "B"));
    eras.push_back(ZLEra_Auto::Create(1, 5000, false, true, "After", "A"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int index = 0; index < 10; ++index) {
        const int days = 30 + index % 4;
        months.push_back(ZLMonth_Auto::Create(index, days, index == 9 ? days + 1 : days,
                                              "Month " + std::to_string(index), "M" + std::to_string(index)));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int index = 0; index < 5; ++index) {
        weekdays.push_back(ZLWeekday_Auto::Create(index, "Day " + std::to_string(index), "D"));
    }
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 10, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, false, "Ten months", "", std::move(eras),
                                   std::move(months), std::move(weekdays));
}

struct Calendars {
    std::vector<std::unique_ptr<ZLCalendar>> list;
    Calendars()
    {
        list.push_back(WesternOfType(ZLCalendarType::Absolute));
        list.push_back(WesternOfType(ZLCalendarType::FloatingWeek));
        list.push_back(WesternOfType(ZLCalendarType::FloatingDay));
        list.push_back(WesternOfType(ZLCalendarType::ZeroHour));
        list.push_back(ThreeEras());
        list.push_back(TenMonths());
    }
};

// ---- Drawing dates ----

std::int64_t TwoBytes(Bytes& bytes)
{
    const std::int64_t high = bytes.Next();
    return high * 256 + bytes.Next();
}

// A year of the era: near its start, around the leap years of the 2020s and of 1900 and 2000,
// or anywhere in the first few thousand.
std::int64_t DrawYear(Bytes& bytes, std::int64_t duration)
{
    std::int64_t year = 1;
    switch (bytes.Pick(4)) {
    case 0:
        year = 1 + bytes.Pick(8);
        break;
    case 1:
        year = 2019 + bytes.Pick(12);
        break;
    case 2:
        year = (bytes.Pick(2) ? 1896 : 1996) + bytes.Pick(9);
        break;
    default:
        year = 1 + TwoBytes(bytes) % 3000;
        break;
    }
    // A short era is drawn all over, its last years included.
    return duration < 3000 ? 1 + (year - 1) % duration : year;
}

// A date of the calendar, or nothing when the drawn month has no day in that year.
bool DrawDate(Bytes& bytes, const ZLCalendar& calendar, ZLDate& date)
{
    const int era = bytes.Pick(calendar.GetEraCount());
    const std::int64_t year = DrawYear(bytes, calendar.GetEras()[static_cast<std::size_t>(era)]->GetDuration());
    const int month = 1 + bytes.Pick(calendar.GetMonthCount());
    int length = 0;
    while (length < 40 && calendar.IsValidDateComponents(era, year, month, length + 1, 0, 0, 0)) {
        ++length;
    }
    if (length == 0) {
        return false;
    }
    // The last days of a month half of the time: where a month step has no day to land on.
    const int day = bytes.Pick(2) ? length - bytes.Pick(std::min(length, 4)) : 1 + bytes.Pick(length);
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (bytes.Pick(2)) {
        hour = bytes.Pick(calendar.GetHoursInDay());
        minute = bytes.Pick(60);
        second = bytes.Pick(4) == 0 ? bytes.Pick(60) : 0;
    }
    if (!calendar.IsValidDateComponents(era, year, month, day, hour, minute, second)) {
        return false;
    }
    date = calendar.DateFromComponents(era, year, month, day, hour, minute, second, ZLDatePrecisionSecond);
    return true;
}

// The end: another date drawn alike, or the start moved by a span of a few units.
bool DrawEnd(Bytes& bytes, const ZLCalendar& calendar, const ZLDate& start, ZLDate& end)
{
    if (bytes.Pick(2)) {
        return DrawDate(bytes, calendar, end);
    }
    const ZLTimeSpan step(bytes.Signed(5), bytes.Signed(30), bytes.Signed(3), bytes.Signed(40), bytes.Signed(30),
                          bytes.Signed(3), 0);
    bool fitted = true;
    end = calendar.AddSpan(start, step, &fitted);
    return fitted;
}

// ---- The judge ----

[[noreturn]] void Fail(const ZLCalendar& calendar, const ZLDate& a, const ZLDate& b, const ZLTimeSpan& span,
                       const char* what)
{
    const auto describe = [](const ZLDate& date) {
        return std::to_string(date.era) + "/" + std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
               std::to_string(date.day) + " " + std::to_string(date.hour) + ":" + std::to_string(date.minute) +
               ":" + std::to_string(date.second) + " (" + std::to_string(date.timestamp) + ")";
    };
    std::fprintf(stderr, "%s: calendar %s (type %d), from %s to %s, span %s\n", what, calendar.GetName().c_str(),
                 static_cast<int>(calendar.GetCalendarType()), describe(a).c_str(), describe(b).c_str(),
                 span.ToShortString().c_str());
    std::abort();
}

std::int64_t FloorDiv(std::int64_t value, std::int64_t by)
{
    const std::int64_t quotient = value / by;
    return quotient * by > value ? quotient - 1 : quotient;
}

bool WesternLeap(std::int64_t year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int WesternMonthLength(std::int64_t year, int month)
{
    static const int kLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && WesternLeap(year) ? 29 : kLengths[month - 1];
}

// Days from 1 March of year 0 of the proleptic western calendar, by the usual civil formula.
std::int64_t WesternDayNumber(std::int64_t year, int month, int day)
{
    year -= month <= 2 ? 1 : 0;
    const std::int64_t cycle = FloorDiv(year, 400);
    const std::int64_t yearOfCycle = year - cycle * 400;
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    return cycle * 146097 + yearOfCycle * 365 + yearOfCycle / 4 - yearOfCycle / 100 + dayOfYear;
}

std::int64_t WesternSeconds(std::int64_t year, int month, int day, const ZLDate& time)
{
    return WesternDayNumber(year, month, day) * 86400 + time.hour * 3600 + time.minute * 60 + time.second;
}

// The start plus the span on the western calendar's forward era, counted here: the years and
// months move the month, a day the new month lacks moves to the next month's first, and the
// rest is fixed lengths. False when the month step leaves the era.
bool WesternSum(const ZLDate& a, const ZLTimeSpan& span, std::int64_t& seconds)
{
    const std::int64_t months = a.year * 12 + (a.month - 1) + span.years * 12 + span.months;
    std::int64_t year = FloorDiv(months, 12);
    int month = static_cast<int>(months - year * 12) + 1;
    int day = a.day;
    if (day > WesternMonthLength(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    if (year < 1) {
        return false;
    }
    seconds = WesternSeconds(year, month, day, a) + span.weeks * 7 * 86400 + span.days * 86400 +
              span.hours * 3600 + span.minutes * 60 + span.seconds;
    return true;
}

// western: the calendar is the western one, whose forward era this file can count itself.
void Judge(const ZLCalendar& calendar, bool western, const ZLDate& a, const ZLDate& b)
{
    const ZLTimeSpan span = calendar.SpanBetween(a, b);
    bool fitted = true;
    const ZLDate sum = calendar.AddSpan(a, span, &fitted);
    if (!fitted || sum.timestamp != b.timestamp) {
        Fail(calendar, a, b, span, "the start plus the span is not the end");
    }

    const std::int64_t parts[] = {span.years, span.months, span.weeks, span.days,
                                  span.hours, span.minutes, span.seconds};
    const bool forward = b.timestamp >= a.timestamp;
    for (const std::int64_t part : parts) {
        if (forward ? part < 0 : part > 0) {
            Fail(calendar, a, b, span, "a part has the other sign");
        }
    }

    // The units the calendar's type counts in, each below one of the next larger.
    const int type = static_cast<int>(calendar.GetCalendarType());
    const std::int64_t weekdays = calendar.GetWeekdayCount();
    const std::int64_t hours = calendar.GetHoursInDay();
    const auto below = [](std::int64_t part, std::int64_t bound) { return part < bound && -part < bound; };
    const bool counted = (type == 0 || (span.years == 0 && span.months == 0)) &&
                         ((type == 0 || type == 1) || span.weeks == 0) && (type != 3 || span.days == 0);
    if (!counted) {
        Fail(calendar, a, b, span, "a unit the calendar's type does not count in");
    }
    if (!below(span.months, calendar.GetMonthCount()) || ((type == 0 || type == 1) && !below(span.days, weekdays)) ||
        (type != 3 && !below(span.hours, hours)) || !below(span.minutes, 60) || !below(span.seconds, 60)) {
        Fail(calendar, a, b, span, "a unit is a whole one of the next larger");
    }

    // Months as many as lead from the start without passing the end: one more passes it (two
    // more going back, where a month step that lands on a day the month lacks moves later).
    if (type == 0) {
        const std::int64_t months = span.years * calendar.GetMonthCount() + span.months;
        const std::int64_t more = forward ? months + 1 : months - 2;
        bool fits = true;
        const ZLDate further = calendar.AddSpan(a, ZLTimeSpan(0, more, 0, 0, 0, 0, 0), &fits);
        if (fits && (forward ? further.timestamp <= b.timestamp : further.timestamp >= b.timestamp)) {
            Fail(calendar, a, b, span, "the span has fewer whole months than lead to the end");
        }
    }

    // On the western calendar's forward era, the sum counted without the calendar's code.
    if (western && a.era == 1 && b.era == 1) {
        std::int64_t seconds = 0;
        if (WesternSum(a, span, seconds) && seconds != WesternSeconds(b.year, b.month, b.day, b)) {
            Fail(calendar, a, b, span, "the start plus the span, counted by days, is not the end");
        }
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const Calendars calendars;
    Bytes bytes(data, size);
    const int which = bytes.Pick(static_cast<int>(calendars.list.size()));
    const ZLCalendar& calendar = *calendars.list[static_cast<std::size_t>(which)];
    ZLDate a;
    ZLDate b;
    if (!DrawDate(bytes, calendar, a) || !DrawEnd(bytes, calendar, a, b)) {
        return 0;
    }
    Judge(calendar, which == 0, a, b);
    Judge(calendar, which == 0, b, a);
    return 0;
}
