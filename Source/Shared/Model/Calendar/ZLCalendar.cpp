/*
 * Turns a calendar's stored eras, months, weekdays and hours into the tables and format strings
 * that its date conversions read. FinishInit drives this: it subscribes the calendar to its own
 * fields, computes the tables, and only then derives the zero date, the format strings and the
 * parse patterns. Later changes to the date format, time format or zero timestamp come back
 * through ObservableChanged, which refreshes just the state that depends on them. The name lookups
 * work on the stored children and, for eras, on one flag computed with the tables.
 */
#include "Model/Calendar/ZLCalendar.h"

#include "Library/FMStringUtilities.h"
#include "Library/ZLDateFormatDelegate.h"
#include "Model/Calendar/ZLCalendarMath.h"
#include "Model/Calendar/ZLCalendarNames.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <algorithm>
#include <utility>

using namespace ZLCalendarMath;

namespace {

// These numbers must equal the ZLCalendarKeys values of the three fields; with a wrong one,
// ObservableChanged would miss the change it has to follow.
constexpr int kKeyZeroDateTS = 3;
constexpr int kKeyDateFormat = 6;
constexpr int kKeyTimeFormat = 7;

constexpr std::int64_t kDefaultEraYears = 9007199254740992LL; // 2^53

ZLCalendarKeys Key(int value)
{
    return static_cast<ZLCalendarKeys>(value);
}

// Compares lengths alone, month by month in both year kinds, so renamed months still count as
// Gregorian while one differing day does not.
bool MonthTableIsGregorian(const std::vector<ZLMonth*>& months)
{
    static const int kNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    static const int kLeap[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (months.size() != 12) {
        return false;
    }
    for (std::size_t i = 0; i < 12; ++i) {
        if (months[i]->GetDurationInNormalYear() != kNormal[i] || months[i]->GetDurationInLeapYear() != kLeap[i]) {
            return false;
        }
    }
    return true;
}

// Each of the two eras named as one of the Gregorian ones, in their order: the names decide,
// not the lengths, as a calendar of "BC" and "AD" is read so whatever its zero.
bool ErasAreGregorian(const std::vector<ZLEra*>& eras)
{
    if (eras.size() != 2 || !eras[0]->IsBackwards() || eras[1]->IsBackwards()) {
        return false;
    }
    const auto names = [](const ZLEra* era, int wanted) {
        return ZLCalendarNames::GregorianEra(era->GetName()) == wanted ||
               ZLCalendarNames::GregorianEra(era->GetShortName()) == wanted;
    };
    return names(eras[0], 0) && names(eras[1], 1);
}

// Tabulates the forward month lookup (the last month whose start lies at or before the
// day), so that splitting a timestamp needs no search through the months.
void BuildMonthOfDay(const std::vector<std::int32_t>& daysBefore, std::int32_t yearLength,
                     std::vector<std::uint16_t>& monthOfDay)
{
    // A longer year gets no table, which bounds the memory a calendar with huge months can claim.
    // The limit of 65535 months is the largest month number a 16-bit entry holds. As the table is
    // cleared first, a refused year leaves it empty rather than stale.
    constexpr std::int32_t kLongestTabulatedYear = 4096;
    monthOfDay.clear();
    if (daysBefore.empty() || daysBefore.size() > 65535 || yearLength < 0 || yearLength > kLongestTabulatedYear) {
        return;
    }
    monthOfDay.resize(static_cast<std::size_t>(yearLength) + 1);
    for (std::int32_t offset = 0; offset <= yearLength; ++offset) {
        // The scan runs from the last month down, and k is a 1-based month number. With starts 0,
        // 31, 59 and so on, offset 31 stops at k = 2, since 31 is not above 31, and offset 30 goes
        // on to k = 1. The extra entry at offset yearLength gives the last month.
        std::size_t k = daysBefore.size();
        while (k > 1 && daysBefore[k - 1] > offset) {
            --k;
        }
        monthOfDay[static_cast<std::size_t>(offset)] = static_cast<std::uint16_t>(k);
    }
}

// Tests both names of an item before moving to the next, so an earlier item's short name wins over
// a later item's full name. The result is a position in the list, not the item's own index.
template <class Item>
int FindByName(const std::vector<Item*>& items, const std::string& text)
{
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (FMLibrary::EqualsIgnoreCase(items[i]->GetName(), text) ||
            FMLibrary::EqualsIgnoreCase(items[i]->GetShortName(), text)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

}

ZLCalendar::ZLCalendar() = default;

ZLCalendar::~ZLCalendar()
{
    // The calendar watches itself; leave before the observable base reports our death.
    RemoveObserver(this);
}

std::unique_ptr<ZLCalendar> ZLCalendar::CreateDefault()
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    // Eras stand in time order, because the start of the last one is timestamp 0: BC has to come
    // first for its years to lie below zero.
    eras.push_back(ZLEra_Auto::Create(0, kDefaultEraYears, true, false, "BC", "BC"));
    eras.push_back(ZLEra_Auto::Create(1, kDefaultEraYears, false, true, "AD", "AD"));

    struct MonthRow {
        const char* name;
        const char* shortName;
        int normal;
        int leap;
    };
    static const MonthRow kMonths[12] = {
        {"January", "Jan", 31, 31}, {"February", "Feb", 28, 29}, {"March", "Mar", 31, 31},
        {"April", "Apr", 30, 30},   {"May", "May", 31, 31},      {"June", "Jun", 30, 30},
        {"July", "Jul", 31, 31},    {"August", "Aug", 31, 31},   {"September", "Sep", 30, 30},
        {"October", "Oct", 31, 31}, {"November", "Nov", 30, 30}, {"December", "Dec", 31, 31},
    };
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 12; ++i) {
        months.push_back(
            ZLMonth_Auto::Create(i, kMonths[i].normal, kMonths[i].leap, kMonths[i].name, kMonths[i].shortName));
    }

    static const char* const kWeekdays[7][2] = {{"Sunday", "Sun"},   {"Monday", "Mon"}, {"Tuesday", "Tue"},
                                                {"Wednesday", "Wed"}, {"Thursday", "Thu"}, {"Friday", "Fri"},
                                                {"Saturday", "Sat"}};
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int i = 0; i < 7; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, kWeekdays[i][0], kWeekdays[i][1]));
    }

    auto calendar = std::make_unique<ZLCalendar>();
    // Date format 1 takes the default branch of UpdateDateFormatStrings ("%d %b %Y") and time
    // format 0 the 24-hour clock. The moves pass ownership of the children, so the three local
    // lists are not to be used afterwards.
    calendar->Init(static_cast<ZLCalendarType>(0), kDefaultZeroDateTS, 1, 24, static_cast<ZLDateFormat>(1),
                   static_cast<ZLTimeFormat>(0), true, "BC-AD Calendar", "A standard western calendar",
                   std::move(eras), std::move(months), std::move(weekdays));
    return calendar;
}

void ZLCalendar::FinishInit()
{
    AddObserver(this, Key(kKeyDateFormat));
    AddObserver(this, Key(kKeyTimeFormat));
    // Undo of a zero-date change restores only the timestamp field; following that key keeps
    // the zero date (which the writers and relative types use) in step with it.
    AddObserver(this, Key(kKeyZeroDateTS));

    // The tables must come before the zero date, because splitting a timestamp reads them.
    ComputeTables();
    mZeroDate = DateFromTimestamp(GetZeroDateTS());
    UpdateDateFormatStrings();
    UpdateTimeFormatString();
    BuildParseRegexes();
}

// Rebuilds every table from the stored fields. The lists are emptied before they are filled, so a
// repeated call does not append to old entries.
void ZLCalendar::ComputeTables()
{
    const auto& months = GetMonths();
    const auto& eras = GetEras();

    mIsGregorian = MonthTableIsGregorian(months);
    mGregorianEras = ErasAreGregorian(eras);

    mDaysBeforeMonthNormal.clear();
    mDaysBeforeMonthLeap.clear();
    mMonthNormal.clear();
    mMonthLeap.clear();
    std::int64_t normal = 0;
    std::int64_t leap = 0;
    mLongestMonthDays = 0;
    for (const ZLMonth* month : months) {
        // Each entry is stored before its own month is added, so it holds the days before that
        // month: 0, 31, 59 in a normal Gregorian year and 0, 31, 60 in a leap year. The sums run
        // in 64 bits and are clamped only when stored, so long months cannot wrap them.
        mDaysBeforeMonthNormal.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(normal, INT32_MIN, INT32_MAX)));
        mDaysBeforeMonthLeap.push_back(static_cast<std::int32_t>(std::clamp<std::int64_t>(leap, INT32_MIN, INT32_MAX)));
        const int n = month->GetDurationInNormalYear();
        const int l = month->GetDurationInLeapYear();
        mMonthNormal.push_back(n);
        mMonthLeap.push_back(l);
        normal += n;
        leap += l;
        mLongestMonthDays = std::max<std::int64_t>(mLongestMonthDays, std::max(n, l));
    }
    mDaysInNormalYear = static_cast<std::int32_t>(std::clamp<std::int64_t>(normal, INT32_MIN, INT32_MAX));
    mDaysInLeapYear = static_cast<std::int32_t>(std::clamp<std::int64_t>(leap, INT32_MIN, INT32_MAX));

    mEraCount = static_cast<std::int32_t>(eras.size());
    mMonthCount = static_cast<std::int32_t>(months.size());
    mWeekdayCount = static_cast<std::int32_t>(GetWeekdays().size());

    const std::int64_t n = mDaysInNormalYear;
    const std::int64_t l = mDaysInLeapYear;
    // Leap years follow the Gregorian rule whatever the months are: 97 in 400 years, 24 in a
    // century whose closing year is not leap, 1 in four. With years of 365 and 366 days this gives
    // 146097, 36524 and 1461 days.
    mDaysIn400Years = 303 * n + 97 * l;
    mDaysIn100Years = 76 * n + 24 * l;
    mDaysIn4Years = 3 * n + l;
    mSecondsPerDay = std::int64_t(GetHoursInDay()) * 3600;
    mSecondsPerWeek = SatMul(mWeekdayCount, mSecondsPerDay);

    // Every later division by these is guarded by this one flag.
    mUsable = mEraCount > 0 && mMonthCount > 0 && mWeekdayCount > 0 && mSecondsPerDay > 0 && n > 0 &&
              mDaysIn4Years > 0 && mDaysIn100Years > 0 && mDaysIn400Years > 0;

    mAverageDaysPerYear = mDaysIn400Years / 400;
    mAverageDaysPerMonth = mMonthCount > 0 ? mDaysIn400Years / (400 * std::int64_t(mMonthCount)) : 0;
    // Multiplies before dividing to keep the part of a day that mAverageDaysPerYear drops: 86400 *
    // 146097 / 400 is 31556952 seconds, whereas 365 whole days would give 31536000.
    mAverageSecondsPerYear = SatMul(mSecondsPerDay, mDaysIn400Years) / 400;
    mAverageSecondsPerMonth =
        mMonthCount > 0 ? SatMul(mSecondsPerDay, mDaysIn400Years) / (400 * std::int64_t(mMonthCount)) : 0;

    mDaysInEra.clear();
    mSecondsInEra.clear();
    mEraBackwards.clear();
    mEraLeap.clear();
    mEraDuration.clear();
    for (std::size_t i = 0; i < eras.size(); ++i) {
        const ZLEra* era = eras[i];
        const std::int64_t duration = era->GetDuration();
        Wide days = Wide(duration) * n;
        // Counts the leap years among years 1 to duration: 2000 years hold 500 - 20 + 5 = 485, so
        // a Gregorian era of that length has 730485 days. An era without leap years keeps duration
        // times the normal year.
        if (era->HasLeapYears()) {
            days += Wide(duration / 4 - duration / 100 + duration / 400) * (l - n);
        }
        // Lengths beyond the 64-bit range saturate; the axis never reaches past them.
        mDaysInEra.push_back(Saturate(days));
        // From the saturated day count: days and day length together may pass 128 bits.
        mSecondsInEra.push_back(Saturate(Wide(mDaysInEra.back()) * mSecondsPerDay));
        // The last era always counts forward here, even when its own flag says backwards, since
        // the axis starts at its year 1 and runs on from there.
        const bool last = i + 1 == eras.size();
        mEraBackwards.push_back(!last && era->IsBackwards());
        mEraLeap.push_back(era->HasLeapYears());
        mEraDuration.push_back(duration);
    }
    BuildMonthOfDay(mDaysBeforeMonthNormal, mDaysInNormalYear, mMonthOfDayNormal);
    BuildMonthOfDay(mDaysBeforeMonthLeap, mDaysInLeapYear, mMonthOfDayLeap);

    mDaysAfterEra.assign(eras.size(), 0);
    std::int64_t after = 0;
    // Walks from the last era to the first, storing the sum before adding the era itself. The last
    // era's length is never added, as its start is the zero point: eras of A, B and C days give B,
    // 0, 0.
    for (std::size_t i = eras.size(); i-- > 0;) {
        mDaysAfterEra[i] = after;
        if (i + 1 < eras.size()) {
            after = SatAdd(after, mDaysInEra[i]);
        }
    }
}

std::string ZLCalendar::StructureProblem() const
{
    if (mEraCount <= 0) {
        return "Calendar has no eras";
    }
    if (mMonthCount <= 0) {
        return "Calendar has no months";
    }
    if (mWeekdayCount <= 0) {
        return "Calendar has no weekdays";
    }
    if (mSecondsPerDay <= 0) {
        return "Calendar hoursInDay must be at least 1";
    }
    // The counts and the day length have passed the tests above, so only the year lengths can
    // still have cleared the flag.
    if (!mUsable) {
        return "Calendar months must add up to at least one day";
    }
    return std::string();
}

// When SetZeroDate causes the change, mZeroDate already carries the new timestamp and is left
// alone, which preserves the precision it was given with. Undo and redo restore the timestamp
// only, so the two differ and the date is rebuilt from it.
void ZLCalendar::ObservableChanged(ZLCalendar*, ZLCalendarKeys key)
{
    const int value = static_cast<int>(key);
    if (value == kKeyDateFormat) {
        UpdateDateFormatStrings();
    } else if (value == kKeyTimeFormat) {
        UpdateTimeFormatString();
    } else if (value == kKeyZeroDateTS) {
        if (mZeroDate.timestamp != GetZeroDateTS()) {
            mZeroDate = DateFromTimestamp(GetZeroDateTS());
        }
    }
}

void ZLCalendar::UpdateDateFormatStrings()
{
    // Format 0 takes the user's preferred order as it is at this moment; the result is kept, so a
    // later change of preference shows only after another call.
    switch (static_cast<int>(GetDateFormat())) {
    case 2:
        mDateFormatString = "%d %B %Y";
        mMonthFormatString = "%B %Y";
        break;
    case 0: {
        const int order = gDateFormatDelegate ? gDateFormatDelegate->GetPreferredDateOrder() : 0;
        if (order == 1) {
            mDateFormatString = "%Y-%m-%d";
        } else if (order == 2) {
            mDateFormatString = "%d/%m/%Y";
        } else if (order == 3) {
            mDateFormatString = "%m/%d/%Y";
        }
        mMonthFormatString = "%b %Y";
        break;
    }
    default:
        mDateFormatString = "%d %b %Y";
        mMonthFormatString = "%b %Y";
        break;
    }
}

void ZLCalendar::UpdateTimeFormatString()
{
    mTimeFormatString = static_cast<int>(GetTimeFormat()) == 1 ? "%I:%M:%S%p" : "%H:%M:%S";
}

int ZLCalendar::FindEraIndex(const std::string& text) const
{
    return FindByName(GetEras(), text);
}

// The calendar's own names are tried first, so a usual word such as "BCE" cannot override an era
// that bears it. Both lookups give a position in the list, which is checked against its size and
// then turned into the era's stored index.
int ZLCalendar::EraForWord(const std::string& word) const
{
    const auto& eras = GetEras();
    int position = FindEraIndex(word);
    if (position < 0 && mGregorianEras) {
        position = ZLCalendarNames::GregorianEra(word);
    }
    return position >= 0 && static_cast<std::size_t>(position) < eras.size()
               ? eras[static_cast<std::size_t>(position)]->GetIndex()
               : -1;
}

int ZLCalendar::FindMonthIndex(const std::string& text) const
{
    return FindByName(GetMonths(), text);
}

int ZLCalendar::FindWeekdayIndex(const std::string& text) const
{
    return FindByName(GetWeekdays(), text);
}

void ZLCalendar::SetZeroDate(const ZLDate& date)
{
    // The date is assigned before the timestamp is set, so that the notification finds both in
    // step. In the reverse order ObservableChanged would first rebuild the date from the bare
    // timestamp.
    mZeroDate = date;
    SetZeroDateTS(date.timestamp);
}
