// Splitting a timestamp into a date and composing it back, on the default calendar and on a
// custom three-era calendar, against the plain civil-from-days / days-from-civil integer
// conversion of the same seconds measured in the same run. Goals: ratio <= 3 on the
// default calendar, <= 6 on the three-era one.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each iteration runs both passes over all of these, so the reported times are averages over at
// least a million conversions.
constexpr std::size_t kTimestampCount = 1000000;

// Seconds within about 35,000 years either side of timestamp 0, the same for every run.
const std::vector<std::int64_t>& Timestamps()
{
    // Built on the first call and then shared by both benchmarks, which therefore convert the same
    // values.
    static const std::vector<std::int64_t> timestamps = [] {
        std::mt19937_64 random(20261214);
        std::uniform_int_distribution<std::int64_t> spread(-(std::int64_t(1) << 40), std::int64_t(1) << 40);
        std::vector<std::int64_t> values(kTimestampCount);
        for (std::int64_t& value : values) {
            value = spread(random);
        }
        return values;
    }();
    return timestamps;
}

// The floor: proleptic Gregorian days to year, month and day and back, on floor-divided
// days and the seconds of the day.
inline void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    // Moves day 0 from 1970-01-01 to 0000-03-01. Years then start in March and a leap day is the
    // last day of its year. Day 0 becomes 719468: era 4, day 135080 of the era, year 369, day 306,
    // which comes out as 1970-01-01.
    z += 719468;
    // Division truncates toward zero, so negative days are shifted first: -1 gives era -1, not 0.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365, so the last day of an era, 146096, still
    // gives year 399 and not 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next civil year.
    y += m <= 2;
}

inline std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // The inverse of CivilFromDays, with the same March-based year: 1970-01-01 counts as year
    // 1969, giving day 306 of the year and 135080 of era 4, and so day 0 again.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::int64_t FloorPass(const std::vector<std::int64_t>& timestamps)
{
    // A million values of at most 2^40 in size add up to less than 2^60, so the sum cannot
    // overflow.
    std::int64_t sum = 0;
    for (std::int64_t t : timestamps) {
        std::int64_t days = t / 86400;
        std::int64_t seconds = t % 86400;
        // Turns truncated division into floor division: timestamp -1 becomes day -1 with 86399
        // seconds, which is 23:59:59 on the day before.
        if (seconds < 0) {
            seconds += 86400;
            --days;
        }
        std::int64_t y;
        unsigned m, d;
        CivilFromDays(days, y, m, d);
        const int hour = static_cast<int>(seconds / 3600);
        const int minute = static_cast<int>(seconds % 3600 / 60);
        const int second = static_cast<int>(seconds % 60);
        // Forces the year to be really computed, so the compiler cannot cancel the split against
        // the composition that follows.
        benchmark::DoNotOptimize(y);
        sum += DaysFromCivil(y, m, d) * 86400 + hour * 3600 + minute * 60 + second;
    }
    return sum;
}

// Has the same shape as FloorPass, loop, sum and barrier included, so the ratio reflects the
// conversions rather than the code around them.
std::int64_t CalendarPass(const ZLCalendar& calendar, const std::vector<std::int64_t>& timestamps)
{
    std::int64_t sum = 0;
    for (std::int64_t t : timestamps) {
        int era, month, day, hour, minute, second;
        std::int64_t year;
        calendar.SplitTimestamp(t, era, year, month, day, hour, minute, second);
        benchmark::DoNotOptimize(year);
        sum += calendar.TimestampFromComponents(era, year, month, day, hour, minute, second);
    }
    return sum;
}

std::unique_ptr<ZLCalendar> ThreeEraCalendar()
{
    static const int kNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::unique_ptr<ZLEra>> eras;
    eras.push_back(ZLEra_Auto::Create(0, 100000, true, true, "Before", "B"));
    eras.push_back(ZLEra_Auto::Create(1, 20000, false, true, "Middle", "M"));
    eras.push_back(ZLEra_Auto::Create(2, 1, false, true, "Now", "N"));
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 12; ++i) {
        // The two day counts differ only at index 1, which gets 28 and 29.
        months.push_back(ZLMonth_Auto::Create(i, kNormal[i], i == 1 ? 29 : kNormal[i], "Month", "Mo"));
    }
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int i = 0; i < 7; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, "Weekday", "Wd"));
    }
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, 0, 24, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, true, "Three eras", "", std::move(eras),
                                   std::move(months), std::move(weekdays));
}

void RunAgainstFloor(benchmark::State& state, const ZLCalendar& calendar)
{
    // Fetched before the loop, so generating the values is not timed.
    const std::vector<std::int64_t>& timestamps = Timestamps();
    Clock::duration floorTime{};
    Clock::duration calendarTime{};
    for (auto _ : state) {
        // Both passes run in the same iteration, so a machine that slows down affects both sides
        // of the ratio. The benchmark's own time covers the two together; only the counters tell
        // them apart.
        auto start = Clock::now();
        std::int64_t floorSum = FloorPass(timestamps);
        benchmark::DoNotOptimize(floorSum);
        floorTime += Clock::now() - start;

        start = Clock::now();
        std::int64_t calendarSum = CalendarPass(calendar, timestamps);
        benchmark::DoNotOptimize(calendarSum);
        calendarTime += Clock::now() - start;
    }
    const double calls = static_cast<double>(state.iterations()) * static_cast<double>(timestamps.size());
    const double floorSeconds = std::chrono::duration<double>(floorTime).count();
    const double calendarSeconds = std::chrono::duration<double>(calendarTime).count();
    // Nanoseconds for one split and composition: 0.01 seconds over one iteration of a million
    // timestamps gives 10.
    state.counters["calendar_ns"] = calendarSeconds * 1e9 / calls;
    state.counters["floor_ns"] = floorSeconds * 1e9 / calls;
    state.counters["ratio"] = calendarSeconds / floorSeconds;
}

void BM_CalendarSplitComposeDefault(benchmark::State& state)
{
    // Made before the timed loop, so only its use is measured, not its construction.
    auto calendar = ZLCalendar::CreateDefault();
    RunAgainstFloor(state, *calendar);
}
BENCHMARK(BM_CalendarSplitComposeDefault)->Unit(benchmark::kMillisecond);

void BM_CalendarSplitComposeThreeEras(benchmark::State& state)
{
    auto calendar = ThreeEraCalendar();
    RunAgainstFloor(state, *calendar);
}
BENCHMARK(BM_CalendarSplitComposeThreeEras)->Unit(benchmark::kMillisecond);

}
