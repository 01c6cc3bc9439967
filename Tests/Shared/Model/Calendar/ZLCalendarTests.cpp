/*
 * Checks that a calendar built from eras, months, weekdays and an hour count turns signed 64-bit
 * second counts into components and back without loss. Small builders assemble calendars with
 * chosen irregularities, and the split and compose helpers run the two conversions against each
 * other, on fixed points and on seeded random ones. Timestamp 0 is the first second of the last
 * era, so earlier eras are measured backwards from it. Further tests cover values derived from the
 * tables, undo, name patterns shared between calendars, saturation at the ends of the 64-bit axis,
 * and conversions that must not touch the heap.
 */
#include <gtest/gtest.h>

#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLCalendarPatterns.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"

#include <json/value.h>

#include <cstdint>
#include <limits>
#include <random>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature query sits in its own nested condition because a preprocessor without __has_feature
// could not parse it on the same line as the defined() test. The macro later decides whether the
// allocation test runs or is skipped.
#define ZELL_COUNTS_ALLOCATIONS 1
#include <sanitizer/allocator_interface.h>
#endif
#endif

namespace {

// One moment in calendar components, in the argument order of the conversion calls. The era is an
// index from zero, while year, month and day count from one: timestamp 0 in the default calendar
// is {1, 1, 1, 1, 0, 0, 0}.
struct Split {
    int era;
    std::int64_t year;
    int month, day, hour, minute, second;
    // Memberwise equality lets a test compare all seven components in one expectation.
    bool operator==(const Split&) const = default;
};

// GoogleTest finds this through the argument's namespace and prints readable components when a
// comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Split& s)
{
    return out << "era " << s.era << " year " << s.year << " " << s.month << "/" << s.day << " " << s.hour << ":"
               << s.minute << ":" << s.second;
}

Split SplitOf(const ZLCalendar& calendar, std::int64_t timestamp)
{
    Split s{};
    calendar.SplitTimestamp(timestamp, s.era, s.year, s.month, s.day, s.hour, s.minute, s.second);
    return s;
}

// Inverse of SplitOf for components that name a real moment. Components outside their month or day
// are accepted too, so equality with a timestamp does not show that the components were normal.
std::int64_t Compose(const ZLCalendar& calendar, const Split& s)
{
    return calendar.TimestampFromComponents(s.era, s.year, s.month, s.day, s.hour, s.minute, s.second);
}

std::vector<std::unique_ptr<ZLMonth>> GregorianMonths()
{
    // Lengths of a 365-day year. February, index 1, is the one month given a different leap
    // length, 29, which makes the leap year 366 days.
    static const int kNormal[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 12; ++i) {
        months.push_back(ZLMonth_Auto::Create(i, kNormal[i], i == 1 ? 29 : kNormal[i], "M" + std::to_string(i + 1),
                                              "m" + std::to_string(i + 1)));
    }
    return months;
}

// A count of zero gives an empty table, which one test uses to make a calendar without a usable
// structure.
std::vector<std::unique_ptr<ZLWeekday>> Weekdays(int count)
{
    std::vector<std::unique_ptr<ZLWeekday>> weekdays;
    for (int i = 0; i < count; ++i) {
        weekdays.push_back(ZLWeekday_Auto::Create(i, "Day" + std::to_string(i), "D" + std::to_string(i)));
    }
    return weekdays;
}

// Duration is in years. For the last era neither the duration nor the backwards flag limits the
// count: it runs forward from timestamp 0 and goes on past its stated length.
struct EraSpec {
    std::int64_t duration;
    bool backwards;
    bool leap;
};

// Builds a calendar whose zero date is timestamp 0. The months are moved into it, so a caller
// needs a fresh vector for each calendar; the default argument is evaluated anew on each call and
// provides one. weekdayAtZero is the weekday index that timestamp 0 falls on.
std::unique_ptr<ZLCalendar> MakeCalendar(std::vector<EraSpec> eraSpecs,
                                         std::vector<std::unique_ptr<ZLMonth>> months = GregorianMonths(),
                                         int hoursInDay = 24, int weekdayCount = 7, int weekdayAtZero = 0)
{
    std::vector<std::unique_ptr<ZLEra>> eras;
    // Ids follow the position in the list, and that same index is what the era component of a date
    // refers to.
    for (std::size_t i = 0; i < eraSpecs.size(); ++i) {
        const std::string name = "Era" + std::to_string(i);
        eras.push_back(ZLEra_Auto::Create(static_cast<int>(i), eraSpecs[i].duration, eraSpecs[i].backwards,
                                          eraSpecs[i].leap, name, "E" + std::to_string(i)));
    }
    return ZLCalendar_Auto::Create(ZLCalendarType::Absolute, 0, weekdayAtZero, hoursInDay, ZLDateFormat::Medium,
                                   ZLTimeFormat::TwentyFourHour, true, "Test", "", std::move(eras), std::move(months),
                                   Weekdays(weekdayCount));
}

// Backwards with leap years, forward with leap years, forward.
std::unique_ptr<ZLCalendar> ThreeEraCalendar()
{
    // Reading back from timestamp 0, the middle era fills the 1000 years before it and the
    // backwards era the 1000 years before that, so both inner boundaries and both directions are
    // crossed.
    return MakeCalendar({{1000, true, true}, {1000, false, true}, {1, false, false}});
}

// Splits each sample and composes it again, expecting the same second. The seed is fixed per
// caller, so a failure can be repeated.
void ExpectRoundTrips(const ZLCalendar& calendar, std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    // Hand-picked edges: both sides of a day boundary, a normal year of 365 * 86400 = 31536000
    // seconds, and a four-year cycle of 1461 * 86400 = 126230400 seconds, before and after zero.
    std::vector<std::int64_t> samples = {0,        1,         -1,        86399,     -86400, -86401,
                                         31536000, -31536000, 126230400, -126230400};
    // Values near the ends of the axis, where the arithmetic must not overflow.
    samples.push_back(std::numeric_limits<std::int64_t>::max());
    // The lowest value itself is left out here; the tests on weekdays and on saturation look at
    // it.
    samples.push_back(std::numeric_limits<std::int64_t>::min() + 1);
    for (int i = 0; i < 20000; ++i) {
        // Picks a bit width from 2 to 61 first, so small and huge magnitudes are both well
        // represented; plain 64-bit random numbers would nearly all be huge. With a scale of 2 the
        // shift is 62 and the value lies in 0 to 3. Staying below 2^61 also keeps the negation
        // from overflowing.
        const int scale = static_cast<int>(random() % 60) + 2;
        std::int64_t value = static_cast<std::int64_t>(random() >> (64 - scale));
        samples.push_back(random() % 2 ? value : -value);
    }
    for (std::int64_t timestamp : samples) {
        const Split split = SplitOf(calendar, timestamp);
        // An assertion rather than an expectation, so one broken calendar reports its first bad
        // sample instead of thousands. It returns from this helper only, and the calling test goes
        // on with its next calendar.
        ASSERT_EQ(Compose(calendar, split), timestamp) << split;
    }
}

}

TEST(ZLCalendarModel, DefaultCalendarHasTheWesternTables)
{
    auto calendar = ZLCalendar::CreateDefault();
    EXPECT_TRUE(calendar->IsGregorian());
    EXPECT_TRUE(calendar->HasUsableStructure());
    EXPECT_EQ(calendar->GetName(), "BC-AD Calendar");
    // The cycle lengths follow from the month table and the leap rule: 4 * 365 + 1 = 1461, 100 *
    // 365 + 24 = 36524 and 400 * 365 + 97 = 146097.
    EXPECT_EQ(calendar->GetDaysInNormalYear(), 365);
    EXPECT_EQ(calendar->GetDaysInLeapYear(), 366);
    EXPECT_EQ(calendar->GetDaysIn400Years(), 146097);
    EXPECT_EQ(calendar->GetDaysIn100Years(), 36524);
    EXPECT_EQ(calendar->GetDaysIn4Years(), 1461);
    // Day averages are whole numbers, so 365.2425 is given as 365.
    EXPECT_EQ(calendar->GetAverageDaysPerYear(), 365);
    EXPECT_EQ(calendar->GetAverageDaysPerMonth(), 30);
    EXPECT_EQ(calendar->GetSecondsPerDay(), 86400);
    EXPECT_EQ(calendar->GetSecondsPerWeek(), 604800);
    // The averages in seconds keep the leap days that the day averages drop: 146097 * 86400 / 400
    // = 31556952, and a twelfth of that is 2629746.
    EXPECT_EQ(calendar->GetAverageSecondsPerYear(), 31556952);
    EXPECT_EQ(calendar->GetAverageSecondsPerMonth(), 2629746);
    EXPECT_EQ(calendar->GetLongestMonthDays(), 31);
    EXPECT_EQ(calendar->GetDaysBeforeMonthNormal(),
              (std::vector<std::int32_t>{0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334}));
    // The month table is indexed from zero, so index 10 is the eleventh month, while the month
    // component of a date counts from one.
    EXPECT_EQ(calendar->GetMonth(10)->GetName(), "November");

    const ZLDate& zero = calendar->GetZeroDate();
    // 1 January 2012 is 734502 days after the start of the era: 2011 * 365 = 734015 plus 487 leap
    // days. Times 86400 that gives 63460972800.
    EXPECT_EQ(zero.timestamp, 63460972800);
    EXPECT_EQ(zero.era, 1);
    EXPECT_EQ(zero.year, 2012);
    EXPECT_EQ(zero.month, 1);
    EXPECT_EQ(zero.day, 1);
    EXPECT_EQ(zero.precision, ZLDatePrecisionYear);

    EXPECT_EQ(calendar->GetDateFormatString(), "%d %b %Y");
    EXPECT_EQ(calendar->GetTimeFormatString(), "%H:%M:%S");
    EXPECT_EQ(calendar->GetMonthFormatString(), "%b %Y");
}

TEST(ZLCalendarModel, DerivedFlagsFollowTheMonthTable)
{
    std::vector<std::unique_ptr<ZLMonth>> thirties;
    for (int i = 0; i < 12; ++i) {
        // Twelve months of 30 days make a 360-day year with no difference in leap years, so 400
        // years hold 400 * 360 = 144000 days even though the second era has its leap flag set.
        thirties.push_back(ZLMonth_Auto::Create(i, 30, 30, "M", "M"));
    }
    auto flat = MakeCalendar({{100, true, false}, {100, false, true}}, std::move(thirties));
    EXPECT_FALSE(flat->IsGregorian());
    EXPECT_EQ(flat->GetDaysIn400Years(), 144000);

    auto months = GregorianMonths();
    // The year still adds up to 365 or 366 days after the swap, so this shows that the order of
    // the month lengths counts, not just their sum.
    std::swap(months[0], months[1]);
    auto reordered = MakeCalendar({{100, false, true}}, std::move(months));
    EXPECT_FALSE(reordered->IsGregorian());
}

TEST(ZLCalendarModel, FindIndexComparesNamesThenShortNamesIgnoringCase)
{
    auto calendar = ZLCalendar::CreateDefault();
    EXPECT_EQ(calendar->FindMonthIndex("jan"), 0);
    EXPECT_EQ(calendar->FindMonthIndex("JANUARY"), 0);
    EXPECT_EQ(calendar->FindEraIndex("ad"), 1);
    EXPECT_EQ(calendar->FindWeekdayIndex("Wed"), 3);
    // A name that matches nothing gives -1, which callers must test before using the result as an
    // index.
    EXPECT_EQ(calendar->FindWeekdayIndex("Someday"), -1);
}

TEST(ZLCalendarModel, FormatStringsFollowDateFormatThroughUndo)
{
    // Declared before the calendar, so it is destroyed after it; the calendar is handed only its
    // address.
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    auto calendar = ZLCalendar::CreateDefault();
    calendar->SetUndoManager(&manager);

    calendar->SetDateFormat(ZLDateFormat::Long);
    EXPECT_EQ(calendar->GetDateFormatString(), "%d %B %Y");
    EXPECT_EQ(calendar->GetMonthFormatString(), "%B %Y");
    // The format strings are derived from the date format, so undo has to bring back the strings
    // as well as the setting. Both are checked for that reason.
    manager.Undo();
    EXPECT_EQ(calendar->GetDateFormatString(), "%d %b %Y");
    EXPECT_EQ(calendar->GetMonthFormatString(), "%b %Y");

    calendar->SetTimeFormat(ZLTimeFormat::TwelveHour);
    EXPECT_EQ(calendar->GetTimeFormatString(), "%I:%M:%S%p");

    // The test services' short format is day-month-year.
    calendar->SetDateFormat(ZLDateFormat::Short);
    EXPECT_EQ(calendar->GetDateFormatString(), "%d/%m/%Y");
    // The numeric short format affects full dates only: a month on its own still uses the
    // abbreviated name.
    EXPECT_EQ(calendar->GetMonthFormatString(), "%b %Y");
}

TEST(ZLCalendarModel, UndoOfTheZeroDateRestoresTheWrittenZeroDate)
{
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    auto calendar = ZLCalendar::CreateDefault();
    calendar->SetUndoManager(&manager);

    // Differs from the default zero date in year, month and precision, so a restore that missed
    // one of these would show.
    const ZLDate moved = calendar->DateFromComponents(1, 2020, 3, 1, 0, 0, 0, ZLDatePrecisionMonth);
    calendar->SetZeroDate(moved);
    EXPECT_EQ(calendar->GetZeroDate().timestamp, moved.timestamp);
    EXPECT_EQ(calendar->GetZeroDate().precision, ZLDatePrecisionMonth);
    EXPECT_EQ(calendar->ToJson()["zeroDateTimestamp"].asInt64(), moved.timestamp);

    // The zero date can be read as a bare timestamp, as split components and from the saved JSON.
    // After undo the three must agree again, or a file would be written with a date other than the
    // one in use.
    manager.Undo();
    EXPECT_EQ(calendar->GetZeroDateTS(), 63460972800);
    EXPECT_EQ(calendar->GetZeroDate().timestamp, 63460972800);
    EXPECT_EQ(calendar->GetZeroDate().year, 2012);
    EXPECT_EQ(calendar->ToJson()["zeroDateTimestamp"].asInt64(), 63460972800);

    // Redo is checked through the month too, since a correct timestamp with stale components would
    // otherwise pass.
    manager.Redo();
    EXPECT_EQ(calendar->GetZeroDate().timestamp, moved.timestamp);
    EXPECT_EQ(calendar->GetZeroDate().month, 3);
}

TEST(ZLCalendarModel, NamesAreTakenLiterallyInThePatterns)
{
    std::vector<std::unique_ptr<ZLMonth>> months;
    // Dot, parenthesis and plus have a meaning in regular expressions. Unescaped, the open
    // parenthesis would make the pattern invalid, and "S+" would match the "ss" tested below.
    months.push_back(ZLMonth_Auto::Create(0, 30, 30, "Sept. (9", "S+"));
    months.push_back(ZLMonth_Auto::Create(1, 30, 30, "Other", ""));
    auto calendar = MakeCalendar({{10, false, false}}, std::move(months));
    const ZLCalendarParsePatterns* patterns = calendar->GetParsePatterns();
    ASSERT_NE(patterns, nullptr);
    EXPECT_TRUE(std::regex_search("12 Sept. (9 2020", patterns->monthAnyName));
    EXPECT_TRUE(std::regex_search("12 s+ 2020", patterns->monthAnyName));
    EXPECT_FALSE(std::regex_search("12 Septx 9 2020", patterns->monthAnyName));
    EXPECT_FALSE(std::regex_search("12 ss 2020", patterns->monthAnyName));
    // An empty short name adds no alternative that matches nothing at all.
    EXPECT_FALSE(std::regex_search("12 2020", patterns->monthAnyName));
    // No space is needed between the digits and the era. The temporary calendar lives until the
    // end of the full expression, so the pattern it returns is still valid during the search.
    EXPECT_TRUE(std::regex_search("500BC", ZLCalendar::CreateDefault()->GetParsePatterns()->eraAfterDigits));
}

TEST(ZLCalendarModel, CalendarsShareTheirPatternsButKeepTheirOwnNames)
{
    auto first = ZLCalendar::CreateDefault();
    // The counter belongs to the whole process, and earlier tests may have raised it. Only the
    // change from this reading means anything, not the number itself.
    const std::size_t compiled = ZLCalendarPatternText::CompiledPatternCount();
    auto second = ZLCalendar::CreateDefault();
    EXPECT_EQ(ZLCalendarPatternText::CompiledPatternCount(), compiled);
    EXPECT_TRUE(std::regex_search("5 March 2020", second->GetParsePatterns()->monthAnyName));

    // Other names compile their own patterns, and the default calendar's stay as they were.
    std::vector<std::unique_ptr<ZLMonth>> months;
    // The name should stay unique to this test: patterns are shared by calendars with the same
    // names, so reusing one from an earlier test could leave the counter unchanged and fail the
    // check below.
    months.push_back(ZLMonth_Auto::Create(0, 30, 30, "Frostmoon", "Fr"));
    auto other = MakeCalendar({{10, false, false}}, std::move(months));
    EXPECT_GT(ZLCalendarPatternText::CompiledPatternCount(), compiled);
    EXPECT_TRUE(std::regex_search("5 frostmoon 20", other->GetParsePatterns()->monthAnyName));
    EXPECT_FALSE(std::regex_search("5 March 20", other->GetParsePatterns()->monthAnyName));
    // Searching the first calendar again, after the other one was made, shows that its patterns
    // were not replaced.
    EXPECT_FALSE(std::regex_search("5 Frostmoon 20", first->GetParsePatterns()->monthAnyName));
}

TEST(ZLCalendarModel, CalendarsWithoutStructureNeverDivideByZero)
{
    // Each of these calendars lacks one part that the conversions divide by or index into: months,
    // hours, weekdays or eras.
    auto noMonths = MakeCalendar({{10, false, false}}, {});
    auto noHours = MakeCalendar({{10, false, false}}, GregorianMonths(), 0);
    auto noWeekdays = MakeCalendar({{10, false, false}}, GregorianMonths(), 24, 0);
    auto noEras = MakeCalendar({});
    // The list holds raw pointers because unique_ptr cannot be copied into an initializer list;
    // the four owners above stay alive through the loop.
    for (ZLCalendar* calendar : {noMonths.get(), noHours.get(), noWeekdays.get(), noEras.get()}) {
        EXPECT_FALSE(calendar->HasUsableStructure());
        EXPECT_FALSE(calendar->StructureProblem().empty());
        // A negative timestamp would go through the rounding for times before zero if the
        // structure were not checked first. The conversion falls back to year 1 and the weekday to
        // index 0, while validation refuses the components.
        const ZLDate date = calendar->DateFromTimestamp(-123456789);
        EXPECT_EQ(date.year, 1);
        EXPECT_EQ(calendar->WeekdayOfTimestamp(-5), 0);
        EXPECT_FALSE(calendar->IsValidDateComponents(0, 1, 1, 1, 0, 0, 0));
        // Three of the four calendars still have months and so a real average; the bound has to
        // hold for them as well as for the empty table.
        EXPECT_EQ(calendar->GetAverageDaysPerMonth() >= 0, true);
    }
    EXPECT_EQ(noMonths->StructureProblem(), "Calendar has no months");
    EXPECT_EQ(noEras->StructureProblem(), "Calendar has no eras");
}

TEST(ZLCalendarTimeScale, DefaultCalendarSplitsTheKnownPoints)
{
    auto calendar = ZLCalendar::CreateDefault();
    // Both directions are tested against written values, which a round trip alone cannot do: two
    // matching errors would cancel out there. In the backwards era the years count down towards
    // zero but months and days run forward, so -1 is the last second of 31 December of year 1, and
    // -31536000, 365 days earlier, is its 1 January. After zero, day 59 is 1 March in a normal
    // year (31 + 28) and 29 February in year 4.
    const struct {
        std::int64_t timestamp;
        Split split;
    } cases[] = {
        {0, {1, 1, 1, 1, 0, 0, 0}},
        {1, {1, 1, 1, 1, 0, 0, 1}},
        {-1, {0, 1, 12, 31, 23, 59, 59}},
        {-86400, {0, 1, 12, 31, 0, 0, 0}},
        {-31536000, {0, 1, 1, 1, 0, 0, 0}},
        {-31536001, {0, 2, 12, 31, 23, 59, 59}},
        {-31622400, {0, 2, 12, 31, 0, 0, 0}},
        {63460972800, {1, 2012, 1, 1, 0, 0, 0}},
        {86400 * 59, {1, 1, 3, 1, 0, 0, 0}},
        {86400 * (3 * 365 + 59), {1, 4, 2, 29, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitOf(*calendar, c.timestamp), c.split) << c.timestamp;
        EXPECT_EQ(Compose(*calendar, c.split), c.timestamp) << c.timestamp;
    }
    // Timestamp 0 falls on weekday index 1 in the default calendar, and the second before it
    // belongs to the previous day, index 0.
    EXPECT_EQ(calendar->WeekdayOfTimestamp(0), 1);
    EXPECT_EQ(calendar->WeekdayOfTimestamp(-1), 0);
    EXPECT_EQ(calendar->DateFromTimestamp(63460972800).precision, ZLDatePrecisionYear);
}

TEST(ZLCalendarTimeScale, ComposingTheSplitGivesTheTimestampBack)
{
    ExpectRoundTrips(*ZLCalendar::CreateDefault(), 1);
    ExpectRoundTrips(*ThreeEraCalendar(), 2);
    // One era only: the axis before it extends that era backwards.
    ExpectRoundTrips(*MakeCalendar({{1, false, true}}), 3);
    // A forward first era, a 10-hour day and a 13-month year with a leap month.
    std::vector<std::unique_ptr<ZLMonth>> months;
    for (int i = 0; i < 13; ++i) {
        // The thirteenth month has no days in a normal year and one in a leap year, so years last
        // 12 * 28 = 336 or 337 days. With ten hours a day lasts 36000 seconds, so nothing here can
        // rely on 86400.
        months.push_back(ZLMonth_Auto::Create(i, i == 12 ? 0 : 28, i == 12 ? 1 : 28, "M", "M"));
    }
    ExpectRoundTrips(*MakeCalendar({{500, false, true}, {300, true, true}, {1, false, true}}, std::move(months), 10),
                     4);
}

TEST(ZLCalendarTimeScale, ErasBeforeTheLastCountTheirOwnWay)
{
    auto calendar = ThreeEraCalendar();
    const Split cases[] = {
        {1, 400, 12, 31, 0, 0, 0},
        {1, 400, 12, 31, 12, 0, 0},
        {0, 400, 1, 1, 6, 0, 0},
        {0, 1, 12, 31, 23, 59, 59},
        {1, 1000, 12, 31, 23, 59, 59},
    };
    for (const Split& split : cases) {
        // Starts from components, so no timestamps need to be worked out by hand. The cases sit at
        // the ends of 400-year cycles and of eras, with one at noon to show that the time of day
        // does not shift the date.
        const std::int64_t timestamp = Compose(*calendar, split);
        EXPECT_EQ(SplitOf(*calendar, timestamp), split);
    }
    // The backwards era ends where the middle era starts.
    EXPECT_EQ(Compose(*calendar, {0, 1, 12, 31, 23, 59, 59}) + 1, Compose(*calendar, {1, 1, 1, 1, 0, 0, 0}));
    // Year 1000 is the last year of the middle era, and its last second comes directly before
    // timestamp 0.
    EXPECT_EQ(Compose(*calendar, {1, 1000, 12, 31, 23, 59, 59}), -1);

    // A forward era as long as the default calendar's: its days fit 64 bits, its seconds do not.
    const std::int64_t longest = std::int64_t(1) << 53;
    auto longForward = MakeCalendar({{longest, false, true}, {longest, false, true}});
    EXPECT_EQ(SplitOf(*longForward, -1), (Split{0, longest, 12, 31, 23, 59, 59}));
    // 2^53 is divisible by 4 but not by 100, so the era's final year is a leap year and begins 366
    // days before zero.
    EXPECT_EQ(SplitOf(*longForward, -86400 * 366), (Split{0, longest, 1, 1, 0, 0, 0}));
    ExpectRoundTrips(*longForward, 7);
}

TEST(ZLCalendarTimeScale, TheLastEraRunsForwardWhateverItsFlagSays)
{
    auto calendar = MakeCalendar({{10, true, false}, {5, true, true}});
    EXPECT_FALSE(calendar->IsEraBackwards(1));
    EXPECT_TRUE(calendar->IsEraBackwards(0));
    EXPECT_EQ(SplitOf(*calendar, 0), (Split{1, 1, 1, 1, 0, 0, 0}));
    // This last era is flagged backwards and without... its leap flag is set, yet year 1 has 365
    // days, so day 366 counted from zero is the second day of year 2.
    EXPECT_EQ(SplitOf(*calendar, 366 * 86400), (Split{1, 2, 1, 2, 0, 0, 0}));
    // The era is given as five years long, yet year 1000 is valid, because the last era has no
    // end.
    EXPECT_TRUE(calendar->IsValidDateComponents(1, 1000, 1, 1, 0, 0, 0));
    ExpectRoundTrips(*calendar, 5);
}

TEST(ZLCalendarTimeScale, EmptyMonthsAreSkipped)
{
    // Makes a new table per call, since a calendar takes ownership of its months. The first month
    // exists only in leap years.
    auto leapMonths = [] {
        std::vector<std::unique_ptr<ZLMonth>> months;
        months.push_back(ZLMonth_Auto::Create(0, 0, 1, "Leapday", "L"));
        months.push_back(ZLMonth_Auto::Create(1, 30, 30, "Second", "S"));
        return months;
    };
    auto withLeap = MakeCalendar({{10, true, false}, {1, false, true}}, leapMonths());
    // Year 1 is not a leap year, so its first month is empty and the year opens with month 2. It
    // is 30 days long, which puts day 30 at the start of year 2.
    EXPECT_EQ(SplitOf(*withLeap, 0).month, 2);
    EXPECT_EQ(SplitOf(*withLeap, 30 * 86400), (Split{1, 2, 2, 1, 0, 0, 0}));
    // Year 4 is a leap year, so the one-day month exists and comes first.
    EXPECT_EQ(withLeap->FirstMonthOfYear(1, 4), 1);

    // The leap flag of the era matters: without leap years the same moment is expected as month 1
    // instead of month 2.
    auto withoutLeap = MakeCalendar({{10, true, false}, {1, false, false}}, leapMonths());
    EXPECT_EQ(SplitOf(*withoutLeap, 30 * 86400), (Split{1, 2, 1, 1, 0, 0, 0}));
}

TEST(ZLCalendarTimeScale, WeekdaysUseFloorDivision)
{
    auto calendar = MakeCalendar({{10, true, false}, {1, false, true}}, GregorianMonths(), 24, 7, 0);
    // Division that truncates towards zero would put -1 in day 0. Rounding down gives day -1,
    // weekday 6, for -1 through -86400, and day -2, weekday 5, from -86401.
    EXPECT_EQ(calendar->WeekdayOfTimestamp(-1), 6);
    EXPECT_EQ(calendar->WeekdayOfTimestamp(-86400), 6);
    EXPECT_EQ(calendar->WeekdayOfTimestamp(-86401), 5);
    // The lowest timestamp lies inside a day, not on its edge, so it shares a weekday with the
    // next second. Negating it to get a positive number would overflow.
    EXPECT_EQ(calendar->WeekdayOfTimestamp(std::numeric_limits<std::int64_t>::min()),
              calendar->WeekdayOfTimestamp(std::numeric_limits<std::int64_t>::min() + 1));
}

TEST(ZLCalendarTimeScale, PrecisionIsInferredFromTheFinestComponent)
{
    auto calendar = ZLCalendar::CreateDefault();
    // The finest component that differs from its first value decides: hour 12 gives hour
    // precision, while 1 January at midnight gives year precision. Zeros and ones therefore cannot
    // express a deliberate midnight; that needs an explicit precision.
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 5, 15, 12, 0, 0).precision, ZLDatePrecisionHour);
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 3, 1, 0, 0, 0).precision, ZLDatePrecisionMonth);
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 1, 1, 0, 0, 0).precision, ZLDatePrecisionYear);
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 1, 2, 0, 0, 0).precision, ZLDatePrecisionDay);
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 1, 2, 0, 1, 0).precision, ZLDatePrecisionMinute);
    EXPECT_EQ(calendar->DateFromComponentsInferPrecision(1, 2020, 1, 2, 0, 0, 1).precision, ZLDatePrecisionSecond);
    // Components are kept as passed, not normalised.
    const ZLDate odd = calendar->DateFromComponents(1, 2021, 2, 30, 0, 0, 0, ZLDatePrecisionDay);
    // February 2021 has 28 days, so day 30 counts on to 2 March in the timestamp, while the stored
    // day stays 30.
    EXPECT_EQ(odd.day, 30);
    EXPECT_EQ(odd.timestamp, calendar->TimestampFromComponents(1, 2021, 3, 2, 0, 0, 0));
}

TEST(ZLCalendarTimeScale, YearsBeyondTheAxisSaturateInsteadOfOverflowing)
{
    auto calendar = ZLCalendar::CreateDefault();
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    std::int64_t timestamp = 0;
    // A false result still writes the output: the nearest end of the axis, here the highest value.
    // In the backwards era a huge year lies far in the past, so the lowest value is written
    // instead.
    EXPECT_FALSE(calendar->TryTimestampFromComponents(1, huge, 12, 31, 23, 59, 59, timestamp));
    EXPECT_EQ(timestamp, std::numeric_limits<std::int64_t>::max());
    EXPECT_FALSE(calendar->TryTimestampFromComponents(0, huge, 1, 1, 0, 0, 0, timestamp));
    EXPECT_EQ(timestamp, std::numeric_limits<std::int64_t>::min());
    EXPECT_FALSE(calendar->TryTimestampFromComponents(1, std::numeric_limits<std::int64_t>::min(), 1, 1, 0, 0, 0,
                                                      timestamp));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, huge, 1, 1, 0, 0, 0));
    const int low = std::numeric_limits<int>::min();
    const int high = std::numeric_limits<int>::max();
    for (int era : {0, 1}) {
        EXPECT_FALSE(calendar->TryTimestampFromComponents(era, std::numeric_limits<std::int64_t>::min(), low, low,
                                                          low, low, low, timestamp));
        // The results are not compared. These calls put extreme values in all the smaller
        // components and only have to come back, which a build that traps on overflow would turn
        // into a failure.
        calendar->TimestampFromComponents(era, 2020, low, low, low, low, low);
        calendar->TimestampFromComponents(era, 2020, high, high, high, high, high);
        EXPECT_FALSE(calendar->IsValidDateComponents(era, 2020, low, high, low, high, low));
    }
    // 2^63 seconds are about 292 billion average years, so 290 billion still fits and 300 billion
    // does not.
    EXPECT_TRUE(calendar->IsValidDateComponents(1, 290000000000LL, 1, 1, 0, 0, 0));
    EXPECT_FALSE(calendar->IsValidDateComponents(1, 300000000000LL, 1, 1, 0, 0, 0));

    // Era lengths beyond 64 bits saturate rather than wrap.
    auto longEras =
        MakeCalendar({{std::int64_t(1) << 60, false, true}, {std::int64_t(1) << 60, true, true}, {1, false, true}});
    // 2^60 years are more seconds than 64 bits hold, so the middle era's length is clamped. It
    // then covers the whole axis before zero, which is why the lowest timestamp lands in era 1 and
    // not era 0.
    EXPECT_EQ(longEras->GetSecondsInEra()[1], std::numeric_limits<std::int64_t>::max());
    const Split split = SplitOf(*longEras, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(split.era, 1);
    EXPECT_EQ(Compose(*longEras, split), std::numeric_limits<std::int64_t>::min());

    // Days of an endless era times a very long day pass even 128 bits; a file may hold both.
    std::vector<std::unique_ptr<ZLMonth>> hugeMonths;
    // A single month of 2^30 days makes the year. Together with 2^63 years and about 2^43 seconds
    // a day, the product is near 2^136.
    hugeMonths.push_back(ZLMonth_Auto::Create(0, 1 << 30, 1 << 30, "Age", "A"));
    auto hugeDays = MakeCalendar({{huge, false, true}, {huge, true, true}, {1, false, true}}, std::move(hugeMonths),
                                 std::numeric_limits<int>::max());
    EXPECT_EQ(hugeDays->GetDaysInEra()[0], huge);
    EXPECT_EQ(hugeDays->GetSecondsInEra()[0], huge);
    EXPECT_EQ(hugeDays->GetSecondsInEra()[1], huge);
    ExpectRoundTrips(*hugeDays, 6);

    // A file may give an era a negative length; splitting into such an era stays in 64 bits.
    for (bool leap : {false, true}) {
        auto negative = MakeCalendar({{std::numeric_limits<std::int64_t>::min(), false, leap}, {1, false, leap}});
        for (std::int64_t t : {std::int64_t(-1), std::numeric_limits<std::int64_t>::min()}) {
            // Only the era is expected. Both the second before zero and the lowest timestamp have
            // to fall in the era before the last, whatever its length says.
            EXPECT_EQ(SplitOf(*negative, t).era, 0);
        }
    }
}

#ifdef ZELL_COUNTS_ALLOCATIONS
namespace {
// A plain global, because the hook is a bare function pointer and has no other way to get state.
// It limits counting to the measured loop; the test's own setup and the framework allocate as
// well.
bool gCounting = false;
long gAllocations = 0;
// Runs inside the allocator, so it must not allocate itself or it would call itself again.
void CountMalloc(const volatile void*, std::size_t)
{
    if (gCounting) {
        ++gAllocations;
    }
}
// The sanitizer takes its two hooks as a pair; frees are of no interest here.
void IgnoreFree(const volatile void*) {}
}
#endif

TEST(ZLCalendarTimeScale, ConversionsAllocateNothing)
{
#ifndef ZELL_COUNTS_ALLOCATIONS
    GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#else
    // Built before counting starts, since construction does allocate. This is an initializer list,
    // so the elements are const and are read by reference; a unique_ptr could not be copied out.
    auto calendars = {ZLCalendar::CreateDefault(), ThreeEraCalendar()};
    __sanitizer_install_malloc_and_free_hooks(CountMalloc, IgnoreFree);
    std::mt19937_64 random(5);
    // Collects the results so that the optimiser cannot drop the calls; it is read after the loop.
    std::int64_t sink = 0;
    gAllocations = 0;
    gCounting = true;
    for (const auto& calendar : calendars) {
        for (int i = 0; i < 2000; ++i) {
            // The shift leaves 44 bits, and subtracting 2^43 centres them on zero: about 279000
            // years either way, so eras before and after zero are both exercised.
            const std::int64_t timestamp = static_cast<std::int64_t>(random() >> 20) - (std::int64_t(1) << 43);
            int era, month, day, hour, minute, second;
            std::int64_t year;
            calendar->SplitTimestamp(timestamp, era, year, month, day, hour, minute, second);
            sink += calendar->TimestampFromComponents(era, year, month, day, hour, minute, second);
            sink += calendar->WeekdayOfTimestamp(timestamp);
            sink += calendar->DateFromTimestamp(timestamp).year;
            sink += calendar->IsValidDateComponents(era, year, month, day, hour, minute, second);
        }
    }
    // Switched off before the expectations, whose own allocations would otherwise be counted.
    gCounting = false;
    EXPECT_EQ(gAllocations, 0);
    EXPECT_NE(sink, 0);
#endif
}
