/*
 * Pins down how a duration is read from typed text and carried through text, JSON and XML. Parse
 * is the lenient reader: it takes the numbers and units it recognises, skips the rest and reports
 * through a flag whether anything was found. ReadWhole is the strict one: all of the text must
 * make sense, otherwise it gives the zero span and fills a reading with the reason, the piece of
 * text at fault and sometimes a unit. Both are driven by tables of texts and expected spans, and
 * the round-trip tests then feed written forms back into the readers.
 */
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Library/ErrorReport.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <limits>
#include <string>

using FMLibrary::FMXmlElement;

namespace {

// One row of a reader table. The flag is compared in the Parse test; the ReadWhole table reuses
// the type for texts that must be accepted, and there the reading's refusal is checked instead.
struct ParseCase {
    const char* text;
    bool found;
    ZLTimeSpan span;
};

// Keeps the table rows short. The order is years, months, weeks, days, hours, minutes, seconds, so
// "1y 2mo 3w 4d 5h 6min 7s" is Span(1, 2, 3, 4, 5, 6, 7).
ZLTimeSpan Span(std::int64_t y, std::int64_t mo, std::int64_t w, std::int64_t d, std::int64_t h, std::int64_t mi,
                std::int64_t s)
{
    return ZLTimeSpan(y, mo, w, d, h, mi, s);
}

}

TEST(ZLTimeSpanTests, ParseReadsTypedDurations)
{
    // A bare number counts as seconds when the text holds no unit, so "90" is 90 seconds. A lone
    // "m" means months to this reader, even after hours: "2 hrs 5 m" gives 5 months and 2 hours.
    // Minutes need at least "min". ReadWhole decides both points differently, so the two tables
    // must not be merged.
    const ParseCase cases[] = {
        {"", false, Span(0, 0, 0, 0, 0, 0, 0)},
        {"soon", false, Span(0, 0, 0, 0, 0, 0, 0)},
        {"90", true, Span(0, 0, 0, 0, 0, 0, 90)},
        // A unit was found, so the bare 30 is not taken as seconds.
        {"1h30", true, Span(0, 0, 0, 0, 1, 0, 0)},
        {"5m", true, Span(0, 5, 0, 0, 0, 0, 0)},
        {"5 mo", true, Span(0, 5, 0, 0, 0, 0, 0)},
        {"5 min", true, Span(0, 0, 0, 0, 0, 5, 0)},
        {"5 mins", true, Span(0, 0, 0, 0, 0, 5, 0)},
        {"2 hrs 5 m", true, Span(0, 5, 0, 0, 2, 0, 0)},
        {"3 DAYS", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"3d", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"3 Days ago", true, Span(0, 0, 0, 3, 0, 0, 0)},
        // Only the first number of a unit counts.
        {"1 day 2 days", true, Span(0, 0, 0, 1, 0, 0, 0)},
        // The word boundary before "5" starts a new number.
        {"1.5 days", true, Span(0, 0, 0, 5, 0, 0, 0)},
        {"1y 2mo 3w 4d 5h 6min 7s", true, Span(1, 2, 3, 4, 5, 6, 7)},
        // A leading minus negates every part; a later one is ignored.
        {"-1 day 2 hours", true, Span(0, 0, 0, -1, -2, 0, 0)},
        {" - 3h", true, Span(0, 0, 0, 0, -3, 0, 0)},
        {"1 day -2 hours", true, Span(0, 0, 0, 1, 2, 0, 0)},
        {"-45", true, Span(0, 0, 0, 0, 0, 0, -45)},
        {"9223372036854775807s", true, Span(0, 0, 0, 0, 0, 0, std::numeric_limits<std::int64_t>::max())},
    };
    for (const ParseCase& entry : cases) {
        // Starts as the opposite of the expected answer, so a Parse that leaves the flag unwritten
        // fails the row instead of passing by luck.
        bool found = !entry.found;
        const ZLTimeSpan span = ZLTimeSpan::Parse(entry.text, found);
        EXPECT_EQ(found, entry.found) << entry.text;
        EXPECT_EQ(span, entry.span) << entry.text << " gave " << span.ToLongString();
        // FromString has no flag to report with, so unreadable text such as "soon" must come back
        // as the plain zero span.
        EXPECT_EQ(ZLTimeSpan::FromString(entry.text), entry.span) << entry.text;
    }
}

TEST(ZLTimeSpanTests, ParseTreatsNumbersTooLargeForAPartAsNotFound)
{
    // Set to true beforehand, so that the false expected below has to be written by Parse.
    bool found = true;
    // The number has 25 digits, while the largest 64-bit value has 19. It is dropped rather than
    // wrapped or clamped, and with nothing else in the text the result is "not found".
    EXPECT_EQ(ZLTimeSpan::Parse("1234567890123456789012345", found), ZLTimeSpan());
    EXPECT_FALSE(found);

    found = true;
    // The digits are held to the positive range even behind a minus: 9223372036854775808 is one
    // above the maximum, so it is refused although its negative would fit. ReadWhole does accept
    // that least value.
    EXPECT_EQ(ZLTimeSpan::Parse("-9223372036854775808 days", found), ZLTimeSpan());
    EXPECT_FALSE(found);

    // The other parts of the text still count.
    EXPECT_EQ(ZLTimeSpan::Parse("2 hours 99999999999999999999999 days", found), Span(0, 0, 0, 0, 2, 0, 0));
    EXPECT_TRUE(found);
}

TEST(ZLTimeSpanTests, ParseSurvivesLongRunsOfDigitsAndBlanks)
{
    // Runs this long used to exhaust the regex engine's stack.
    bool found = true;
    // The value is far too large for a part, so "not found" is the right answer; what matters as
    // much is that the call returns at all.
    EXPECT_EQ(ZLTimeSpan::Parse(std::string(200000, '7'), found), ZLTimeSpan());
    EXPECT_FALSE(found);

    // Blanks and tabs may stand between sign, number and unit in any amount, and the minus still
    // reaches the 3 across 200000 spaces.
    EXPECT_EQ(ZLTimeSpan::Parse("-" + std::string(200000, ' ') + "3" + std::string(200000, '\t') + "days", found),
              Span(0, 0, 0, -3, 0, 0, 0));
    EXPECT_TRUE(found);

    // Leading zeros do not make a number too large.
    EXPECT_EQ(ZLTimeSpan::Parse(std::string(200000, '0') + "42 min", found), Span(0, 0, 0, 0, 0, 42, 0));
    EXPECT_TRUE(found);
}

// The reading of a file's duration cell: all of the text as it is written, or a reason.
TEST(ZLTimeSpanTests, ReadWholeReadsEveryPartOfTheText)
{
    // The least value has a magnitude one above the maximum, so it can be read with a minus in
    // front but is too large without one.
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    // Fractions run down through the default units until nothing is left: "1.5 weeks" is 1 week
    // and 3.5 days, and the half day becomes 12 hours. Carried amounts add to what is written, so
    // "1.5 hours 10 minutes" has 30 + 10 = 40 minutes. An "m" takes its meaning from its
    // neighbours: in "1y 2m 3m" the first follows years and is months, the second is minutes.
    const ParseCase cases[] = {
        // As the window's entry reads them.
        {"3 days", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"90 minutes", true, Span(0, 0, 0, 0, 0, 90, 0)},
        {"2 hours, 30 minutes", true, Span(0, 0, 0, 0, 2, 30, 0)},
        {"3d", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"36h", true, Span(0, 0, 0, 0, 36, 0, 0)},
        {"1 year 6 months", true, Span(1, 6, 0, 0, 0, 0, 0)},
        {"1y 6m", true, Span(1, 6, 0, 0, 0, 0, 0)},
        {"  3 DAYS ", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"-2h", true, Span(0, 0, 0, 0, -2, 0, 0)},
        {" - 1 year, 2 months", true, Span(-1, -2, 0, 0, 0, 0, 0)},
        {"+3 days", true, Span(0, 0, 0, 3, 0, 0, 0)},
        {"1y 2mo 3w 4d 5h 6min 7s", true, Span(1, 2, 3, 4, 5, 6, 7)},
        {"0", true, ZLTimeSpan()},
        {"-9223372036854775808 seconds", true, Span(0, 0, 0, 0, 0, 0, kLeast)},
        // Each unit of a run taken, an "m" among the small units being minutes.
        {"2h30m", true, Span(0, 0, 0, 0, 2, 30, 0)},
        {"5m 30s", true, Span(0, 0, 0, 0, 0, 5, 30)},
        // An "m" that is the only unit is minutes, as time trackers and tickets write it;
        // months are written with more letters.
        {"5m", true, Span(0, 0, 0, 0, 0, 5, 0)},
        {"15m", true, Span(0, 0, 0, 0, 0, 15, 0)},
        {"30 m", true, Span(0, 0, 0, 0, 0, 30, 0)},
        {"90M", true, Span(0, 0, 0, 0, 0, 90, 0)},
        {"-45m", true, Span(0, 0, 0, 0, 0, -45, 0)},
        {"1.5m", true, Span(0, 0, 0, 0, 0, 1, 30)},
        {"5mo", true, Span(0, 5, 0, 0, 0, 0, 0)},
        {"5 mon", true, Span(0, 5, 0, 0, 0, 0, 0)},
        {"5 month", true, Span(0, 5, 0, 0, 0, 0, 0)},
        {"1y 2m 3m", true, Span(1, 2, 0, 0, 0, 3, 0)},
        {"1 hour and 30 minutes", true, Span(0, 0, 0, 0, 1, 30, 0)},
        {"2 hrs, and 5 mins", true, Span(0, 0, 0, 0, 2, 5, 0)},
        // Decimals carried exactly into the smaller units.
        {"1.5 hours", true, Span(0, 0, 0, 0, 1, 30, 0)},
        {"0.5 days", true, Span(0, 0, 0, 0, 12, 0, 0)},
        {".25 hours", true, Span(0, 0, 0, 0, 0, 15, 0)},
        {"1.5 years", true, Span(1, 6, 0, 0, 0, 0, 0)},
        {"1.5 weeks", true, Span(0, 0, 1, 3, 12, 0, 0)},
        {"0.1 minutes", true, Span(0, 0, 0, 0, 0, 0, 6)},
        {"1.50000000000000000000000 hours", true, Span(0, 0, 0, 0, 1, 30, 0)},
        {"1.5 hours 10 minutes", true, Span(0, 0, 0, 0, 1, 40, 0)},
        {"-1.5 days", true, Span(0, 0, 0, -1, -12, 0, 0)},
        // A clock: hours and minutes, and seconds.
        {"1:30", true, Span(0, 0, 0, 0, 1, 30, 0)},
        {"1:30:15", true, Span(0, 0, 0, 0, 1, 30, 15)},
        {"-0:45", true, Span(0, 0, 0, 0, 0, -45, 0)},
        {"36:00", true, Span(0, 0, 0, 0, 36, 0, 0)},
    };
    for (const ParseCase& entry : cases) {
        ZLWholeSpanReading reading;
        // A leftover from an earlier use of the reading; a successful read has to clear it, which
        // the empty part expected below proves.
        reading.part = "stale";
        const ZLTimeSpan span = ZLTimeSpan::ReadWhole(entry.text, ZLTimeSpan::Units(), reading);
        EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::None) << entry.text << ": " << reading.part;
        EXPECT_EQ(reading.part, "") << entry.text;
        EXPECT_EQ(span, entry.span) << entry.text << " gave " << span.ToLongString();
    }
}

TEST(ZLTimeSpanTests, ReadWholeNamesWhatItCannotReadWithoutAGuess)
{
    // The part is the exact piece of the text that stopped the reading. The unit is filled for two
    // refusals: for UnitTwice it is the repeated unit, for Fraction the unit that could not be
    // divided further.
    struct RefusalCase {
        const char* text;
        ZLWholeSpanRefusal refusal;
        const char* part;
        const char* unit;
    };
    using R = ZLWholeSpanRefusal;
    // The fraction rows fail where the carrying stops: "1.1 years" leaves 0.1 x 12 = 1.2 months,
    // and 0.2 of a month has no fixed length; "0.01 minutes" is 0.6 seconds. In "1y 6m 30s" the
    // "m" could belong to the years or to the seconds, so it is refused rather than chosen. In the
    // last row the half day adds 12 hours to an hour count already at the maximum, so the blame
    // falls on "0.5 days", not on the large number.
    const RefusalCase cases[] = {
        {"", R::NoSpan, "", ""},
        {"soon", R::NoSpan, "soon", ""},
        {"-", R::NoSpan, "-", ""},
        // A number without its unit is no span: seconds would be a guess.
        {"90", R::NoUnit, "90", ""},
        {"1.5", R::NoUnit, "1.5", ""},
        {"1h30", R::NoUnit, "30", ""},
        {"1 30 minutes", R::NoUnit, "1", ""},
        {"3 Days ago", R::NotAllSpan, "ago", ""},
        {"about 3 days", R::NotAllSpan, "about", ""},
        {"1 day -2 hours", R::NotAllSpan, "-2", ""},
        {"3 dayz", R::NotAllSpan, "dayz", ""},
        {"3 days,", R::NotAllSpan, ",", ""},
        {"3 days and", R::NotAllSpan, "and", ""},
        {"1,5 hours", R::NotAllSpan, ",5", ""},
        {"5. hours", R::NotAllSpan, ".", ""},
        {"5 ms", R::NotAllSpan, "ms", ""},
        {"1:75", R::NotAllSpan, "1:75", ""},
        {"1:5", R::NotAllSpan, "1:5", ""},
        {"1:30 hours", R::NotAllSpan, "1:30 hours", ""},
        {"1 day, 2:30:00", R::NotAllSpan, ":30:00", ""},
        {"1 day 2 days", R::UnitTwice, "2 days", "day"},
        {"2h 3min 4 minutes", R::UnitTwice, "4 minutes", "minute"},
        {"1y 6m 30s", R::MonthsOrMinutes, "6m", ""},
        {"2h 3m 4min", R::MonthsOrMinutes, "3m", ""},
        // A month has no fixed length; below a second there is nothing.
        {"1.5 months", R::Fraction, "1.5 months", "month"},
        {"1.1 years", R::Fraction, "1.1 years", "month"},
        {"1.5 seconds", R::Fraction, "1.5 seconds", "second"},
        {"0.01 minutes", R::Fraction, "0.01 minutes", "second"},
        {"1.0000000000000000000001 days", R::Fraction, "1.0000000000000000000001 days", "second"},
        {"99999999999999999999 days", R::TooLarge, "99999999999999999999 days", ""},
        {"9223372036854775808 seconds", R::TooLarge, "9223372036854775808 seconds", ""},
        {"9223372036854775807 hours 0.5 days", R::TooLarge, "0.5 days", ""},
    };
    for (const RefusalCase& entry : cases) {
        ZLWholeSpanReading reading;
        const ZLTimeSpan span = ZLTimeSpan::ReadWhole(entry.text, ZLTimeSpan::Units(), reading);
        EXPECT_EQ(reading.refusal, entry.refusal) << entry.text;
        EXPECT_EQ(reading.part, entry.part) << entry.text;
        EXPECT_EQ(reading.unit, entry.unit) << entry.text;
        // Parts read before the trouble are dropped too: "3 Days ago" gives zero, not 3 days.
        // Since "0" also reads as the zero span, a caller has to look at the refusal to tell the
        // two apart.
        EXPECT_EQ(span, ZLTimeSpan()) << entry.text;
    }
}

// A calendar of its own making divides its year, week and day its own way.
TEST(ZLTimeSpanTests, ReadWholeCarriesFractionsByTheCalendarsUnits)
{
    // With 10 months to a year, 5 days to a week and 10 hours to a day, half a day is 5 hours,
    // half a year is 5 months, and 1.2 weeks is 1 week and 0.2 x 5 = 1 day. The standard lengths
    // would give other results for the first two and refuse no part of the rule being tested.
    ZLTimeSpan::Units units;
    units.monthsPerYear = 10;
    units.daysPerWeek = 5;
    units.hoursPerDay = 10;
    ZLWholeSpanReading reading;
    EXPECT_EQ(ZLTimeSpan::ReadWhole("0.5 days", units, reading), Span(0, 0, 0, 0, 5, 0, 0));
    EXPECT_EQ(ZLTimeSpan::ReadWhole("0.5 years", units, reading), Span(0, 5, 0, 0, 0, 0, 0));
    EXPECT_EQ(ZLTimeSpan::ReadWhole("1.2 weeks", units, reading), Span(0, 0, 1, 1, 0, 0, 0));
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::None);
    // A quarter of 10 months is 2.5 months, and the half month left over cannot be carried on. The
    // reading is the one used above, so the refusal must replace the earlier None.
    EXPECT_EQ(ZLTimeSpan::ReadWhole("0.25 years", units, reading), ZLTimeSpan());
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::Fraction);
    EXPECT_EQ(reading.unit, "month");

    // A calendar that gives a unit no length divides nothing of it.
    units.hoursPerDay = 0;
    // Whole days need no division, so the missing length does not matter here; the 2.5 days below
    // would need it and are refused at the day itself.
    EXPECT_EQ(ZLTimeSpan::ReadWhole("2 days", units, reading), Span(0, 0, 0, 2, 0, 0, 0));
    EXPECT_EQ(ZLTimeSpan::ReadWhole("2.5 days", units, reading), ZLTimeSpan());
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::Fraction);
    EXPECT_EQ(reading.unit, "day");
}

// Every span the long text writes with one sign, zero and the extremes included, reads back.
TEST(ZLTimeSpanTests, ReadWholeReadsTheLongTextOfEverySpanBack)
{
    // The 1 brings out the singular unit names and the maximum the longest numbers.
    const std::int64_t magnitudes[] = {1, 2, 59, 1000, std::numeric_limits<std::int64_t>::max()};
    int checked = 0;
    // A bit mask of the seven parts: bit 0 is years and bit 6 seconds, so the loop covers every
    // mix of present and absent parts, with 0 as the zero span.
    for (int parts = 0; parts < 128; ++parts) {
        for (std::size_t m = 0; m < std::size(magnitudes); ++m) {
            // One sign serves the whole span because the long text writes the sign once, on its
            // first part; a span of mixed signs would not read back as itself.
            for (const int sign : {1, -1}) {
                std::int64_t values[7] = {};
                // The magnitudes rotate with m, so a part meets different values: with m = 3,
                // years take 1000, months the maximum and weeks 1.
                for (std::size_t index = 0; index < 7; ++index) {
                    if (parts & (1 << index))
                        values[index] = sign * magnitudes[(m + index) % std::size(magnitudes)];
                }
                const ZLTimeSpan span(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
                ZLWholeSpanReading reading;
                // The long text is used because the short one writes "m" for months and minutes
                // alike.
                EXPECT_EQ(ZLTimeSpan::ReadWhole(span.ToLongString(), ZLTimeSpan::Units(), reading), span)
                    << span.ToLongString() << ": " << reading.part;
                ++checked;
            }
        }
    }
    // Checked apart from the loop, since negating the maximum stops one short of this value.
    const ZLTimeSpan least(0, 0, 0, 0, 0, 0, std::numeric_limits<std::int64_t>::min());
    ZLWholeSpanReading reading;
    EXPECT_EQ(ZLTimeSpan::ReadWhole(least.ToLongString(), ZLTimeSpan::Units(), reading), least);
    // 128 masks, 5 rotations and 2 signs make 1280 spans, so a loop that ends early is noticed.
    EXPECT_EQ(checked, 128 * 5 * 2);
}

TEST(ZLTimeSpanTests, PrecisionIsTheFinestNonZeroPart)
{
    // The finest part that is not zero decides and coarser ones have no say: 1 year with 3 seconds
    // gives the seconds' value, 8.
    EXPECT_EQ(Span(1, 0, 0, 0, 0, 0, 3).GetPrecision(), 8);
    EXPECT_EQ(Span(0, 0, 0, 0, 0, 4, 0).GetPrecision(), 7);
    EXPECT_EQ(Span(0, 0, 0, 1, 5, 0, 0).GetPrecision(), 6);
    EXPECT_EQ(Span(0, 0, 2, 0, 0, 0, 0).GetPrecision(), 4);
    EXPECT_EQ(Span(0, 1, 0, 0, 0, 0, 0).GetPrecision(), 3);
    // No part is set, so there is no finest one and 2 is the answer.
    EXPECT_EQ(ZLTimeSpan().GetPrecision(), 2);
}

TEST(ZLTimeSpanTests, LongAndShortTextsSignOnlyTheFirstPart)
{
    struct TextCase {
        ZLTimeSpan span;
        const char* longText;
        const char* shortText;
    };
    // The later parts lose their own sign: -1 year with +1 day and -1 year with -2 months are
    // written alike, with one leading minus. The last row shows that the least value's magnitude
    // is written in full although it exceeds the positive 64-bit range. Zero parts are left out,
    // except that the zero span still needs "0 seconds".
    const TextCase cases[] = {
        {Span(0, 0, 0, 1, 0, 0, 0), "1 day", "1d"},
        {Span(0, 0, 0, 2, 0, 0, 0), "2 days", "2d"},
        {Span(-1, 0, 0, 1, 0, 0, 0), "-1 year, 1 day", "-1y 1d"},
        {Span(-1, -2, 0, 0, 0, 0, 0), "-1 year, 2 months", "-1y 2m"},
        {Span(1, 2, 0, 0, 0, 3, 0), "1 year, 2 months, 3 minutes", "1y 2m 3m"},
        {Span(0, 0, 2, 0, 5, 0, 0), "2 weeks, 5 hours", "2w 5h"},
        {Span(0, 0, 0, 0, 0, 0, -1), "-1 second", "-1s"},
        {Span(0, 0, 0, 0, 1, 1, 1), "1 hour, 1 minute, 1 second", "1h 1m 1s"},
        {ZLTimeSpan(), "0 seconds", "0s"},
        {Span(0, 0, 0, 0, 0, 1, std::numeric_limits<std::int64_t>::min()), "1 minute, 9223372036854775808 seconds",
         "1m 9223372036854775808s"},
    };
    for (const TextCase& entry : cases) {
        EXPECT_EQ(entry.span.ToLongString(), entry.longText);
        EXPECT_EQ(entry.span.ToShortString(), entry.shortText);
    }
}

TEST(ZLTimeSpanTests, JsonHoldsOnlyNonZeroParts)
{
    // The zero span is an empty object, not a JSON null, and that empty object reads back as zero.
    EXPECT_EQ(ZLTimeSpan().ToJson(), Json::Value(Json::objectValue));
    EXPECT_EQ(ZLTimeSpan::FromJson(Json::Value(Json::objectValue)), ZLTimeSpan());

    // The seconds go past 32 bits, so they must be stored and read as a 64-bit number. The
    // negative months keep their own sign, as JSON holds the parts separately.
    const ZLTimeSpan span = Span(0, -2, 0, 3, 0, 0, 4000000000000LL);
    const Json::Value json = span.ToJson();
    // Member names come back in alphabetical order, not in the order of the parts.
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"days", "months", "seconds"}));
    EXPECT_EQ(json["seconds"].asInt64(), 4000000000000LL);
    EXPECT_EQ(ZLTimeSpan::FromJson(json), span);
}

TEST(ZLTimeSpanTests, JsonMembersOfAnotherTypeReadAsZero)
{
    Json::Value json(Json::objectValue);
    // A member of the wrong type costs its own part alone; the minutes beside it are still read.
    json["days"] = "three";
    json["hours"] = Json::Value(Json::arrayValue);
    json["minutes"] = 7;
    EXPECT_EQ(ZLTimeSpan::FromJson(json), Span(0, 0, 0, 0, 0, 7, 0));
    // A root that is not an object gives the zero span instead of reaching into it for members.
    EXPECT_EQ(ZLTimeSpan::FromJson(Json::Value("not an object")), ZLTimeSpan());
    EXPECT_EQ(ZLTimeSpan::FromJson(Json::Value(Json::arrayValue)), ZLTimeSpan());
}

TEST(ZLTimeSpanTests, XmlWritesAllSevenPartsAndReadsThemBack)
{
    ZLTimeSpan zero;
    // Unlike JSON, the XML writes zero parts too, because the reader treats an absent element as
    // an error.
    EXPECT_EQ(zero.ToXml()->ToString(0), "<TimeSpan>\n"
                                         "\t<Years>0</Years>\n"
                                         "\t<Months>0</Months>\n"
                                         "\t<Weeks>0</Weeks>\n"
                                         "\t<Days>0</Days>\n"
                                         "\t<Hours>0</Hours>\n"
                                         "\t<Minutes>0</Minutes>\n"
                                         "\t<Seconds>0</Seconds>\n"
                                         "</TimeSpan>\n");

    // Mixed signs and the least value survive here, since each part has an element with its own
    // sign.
    ZLTimeSpan span = Span(1, -2, 3, -4, 5, -6, std::numeric_limits<std::int64_t>::min());
    ErrorReport error;
    EXPECT_EQ(ZLTimeSpan::FromXml(*span.ToXml(), error), span);
    EXPECT_EQ(error.code, 0);
}

TEST(ZLTimeSpanTests, XmlWithoutAPartGivesCodeFourAndTheZeroSpan)
{
    // The element is called "Offset", so the reader must go by the children and not insist on
    // "TimeSpan". Weeks is left out on purpose.
    auto element = FMXmlElement::Create("Offset");
    element->AddChild("Years", "1");
    element->AddChild("Months", "2");
    element->AddChild("Days", "3");
    element->AddChild("Hours", "4");
    element->AddChild("Minutes", "5");
    element->AddChild("Seconds", "6");

    ErrorReport error;
    // One absent part voids the other six: the result is zero, not a span with 0 weeks.
    EXPECT_EQ(ZLTimeSpan::FromXml(*element, error), ZLTimeSpan());
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLTimeSpan missing Weeks element");

    // Text that is no number reads as 0 without a report.
    element->AddChild("Weeks", "many");
    ErrorReport none;
    // Weeks now stands after Seconds, so the parts are found by name, not by position.
    EXPECT_EQ(ZLTimeSpan::FromXml(*element, nullptr, 2, none), Span(1, 2, 0, 3, 4, 5, 6));
    EXPECT_EQ(none.code, 0);
}
