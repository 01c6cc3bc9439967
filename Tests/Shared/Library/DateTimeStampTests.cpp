/*
 * Checks the date and time stamp: its text form, the two ways of reading that text, the order of
 * stamps and the current time. The constructor throws on text it cannot read, while TryParse gives
 * an empty result for the same text. The fixed time is shared by the whole class, so the test that
 * sets it must also release it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "Library/DateTimeStamp.h"

using FMLibrary::DateTimeStamp;

namespace {

void ExpectFields(const DateTimeStamp& s, int y, int mo, int d, int h, int mi, int se)
{
    EXPECT_EQ(s, DateTimeStamp(y, mo, d, h, mi, se)) << s.ToString();
}

}

TEST(DateTimeStampTests, WritesPaddedFieldsAndFixedSuffix)
{
    EXPECT_EQ(DateTimeStamp(2019, 3, 7, 9, 5, 2).ToString(), "2019-03-07 09:05:02 +0000");
    // The year is written without padding, unlike the other fields.
    EXPECT_EQ(DateTimeStamp(5, 1, 1, 0, 0, 0).ToString(), "5-01-01 00:00:00 +0000");
    EXPECT_EQ(DateTimeStamp(2020, 12, 31, 23, 59, 60).ToString(), "2020-12-31 23:59:60 +0000");
}

TEST(DateTimeStampTests, ReadsItsOwnTextWithOrWithoutSuffix)
{
    ExpectFields(DateTimeStamp("2019-03-07 09:05:02 +0000"), 2019, 3, 7, 9, 5, 2);
    ExpectFields(DateTimeStamp("2019-03-07 09:05:02"), 2019, 3, 7, 9, 5, 2);
    ExpectFields(DateTimeStamp("2019--03-07 09:05:02"), 2019, 3, 7, 9, 5, 2);
    // A field reads as far as its digits go: 07x gives 7.
    ExpectFields(DateTimeStamp("2019-07x-07 09:05:02"), 2019, 7, 7, 9, 5, 2);
    DateTimeStamp any(1999, 12, 31, 23, 59, 59);
    EXPECT_EQ(DateTimeStamp(any.ToString()), any);
}

TEST(DateTimeStampTests, BrokenTextThrowsFromTheConstructorOnly)
{
    EXPECT_THROW(DateTimeStamp("2019-03-07"), std::invalid_argument);
    EXPECT_THROW(DateTimeStamp("x-03-07 09:05:02"), std::invalid_argument);
    EXPECT_THROW(DateTimeStamp("99999999999-03-07 09:05:02"), std::out_of_range);
    EXPECT_FALSE(DateTimeStamp::TryParse("2019-03-07"));
    EXPECT_FALSE(DateTimeStamp::TryParse("99999999999-03-07 09:05:02"));
    auto parsed = DateTimeStamp::TryParse("2019-03-07 09:05:02 +0000");
    ASSERT_TRUE(parsed);
    ExpectFields(*parsed, 2019, 3, 7, 9, 5, 2);
}

TEST(DateTimeStampTests, CompareAnswersEarlierLaterOrEqual)
{
    DateTimeStamp a(2019, 12, 31, 23, 59, 59);
    DateTimeStamp b(2020, 1, 1, 0, 0, 0);
    // The answers are codes, not signs: 0 for earlier, 1 for later, 2 for equal.
    EXPECT_EQ(DateTimeStamp::Compare(a, b), 0);
    EXPECT_EQ(DateTimeStamp::Compare(b, a), 1);
    EXPECT_EQ(DateTimeStamp::Compare(a, a), 2);
    // A second of -1 is enough to put the otherwise equal stamp first.
    EXPECT_EQ(DateTimeStamp::Compare(DateTimeStamp(2020, 1, 1, 0, 0, -1), b), 0);
}

TEST(DateTimeStampTests, NowIsAPlausibleWallClock)
{
    DateTimeStamp utc;
    EXPECT_GE(utc.Year(), 2024);
    EXPECT_GE(utc.Month(), 1);
    EXPECT_LE(utc.Month(), 12);
    DateTimeStamp local = DateTimeStamp::NowLocal();
    // Around New Year the local date can lie in the year before or after the UTC one.
    EXPECT_LE(std::abs(local.Year() - utc.Year()), 1);
    std::string text = DateTimeStamp::NowUtcString();
    EXPECT_EQ(text.substr(text.size() - 6), " +0000");
    EXPECT_TRUE(DateTimeStamp::TryParse(text));
}

TEST(DateTimeStampTests, AFixedNowStandsStillUntilReleased)
{
    DateTimeStamp::FixNow(1709210096);  // 2024-02-29 12:34:56 UTC
    EXPECT_EQ(DateTimeStamp().ToString(), "2024-02-29 12:34:56 +0000");
    EXPECT_EQ(DateTimeStamp::NowUtcString(), "2024-02-29 12:34:56 +0000");
    // Midday on 29 February is in 2024 in every time zone, so the year holds wherever the test
    // runs.
    EXPECT_EQ(DateTimeStamp::NowLocal().Year(), 2024);
    EXPECT_TRUE(DateTimeStamp::IsNowFixed());
    DateTimeStamp::FixNow(-1);
    EXPECT_FALSE(DateTimeStamp::IsNowFixed());
    EXPECT_GT(DateTimeStamp().Year(), 2024);
}
