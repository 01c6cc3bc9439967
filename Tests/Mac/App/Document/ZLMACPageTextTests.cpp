/*
 * Pins the conversions between the page's text and the document's values, in both directions.
 * Number, Integer32, Truth, Pair and Bounds read what the page sends and fall back to zero, false
 * or an empty value on bad input instead of reporting an error. Quoted, Fixed and
 * EscapedWelcomeJson prepare text for scripts run in the page.
 */
#include <gtest/gtest.h>

#include <string>

#include "App/Document/ZLMACPageText.h"

namespace {

using namespace ZLMACPageText;

TEST(ZLMACPageTextTest, NumbersAreTheLongestLeadingDecimalNumber)
{
    // Reading stops where the number does: "1e+" has no exponent digits and counts as 1, and
    // "0x10" ends at the x. Words such as "inf" give 0, and so does a value too large for a
    // double.
    const struct {
        std::string text;
        double value;
    } cases[] = {
        {"250", 250}, {"  -12.5px", -12.5}, {"+3e2,", 300}, {"1e", 1}, {"1e+", 1}, {".5", 0.5}, {"7.", 7},
        {"", 0}, {"abc", 0}, {"-", 0}, {".", 0}, {"0x10", 0}, {"inf", 0}, {"NaN", 0}, {"1e999", 0}, {"\n42", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Number(c.text), c.value) << "'" << c.text << "'";
    // The fraction is cut off toward zero: -12.9 gives -12, where rounding down would give -13.
    EXPECT_EQ(Integer32("12.9"), 12);
    EXPECT_EQ(Integer32("-12.9"), -12);
    // Beyond the 32-bit range the result is 0, not the nearest limit.
    EXPECT_EQ(Integer32("3000000000"), 0);
}

TEST(ZLMACPageTextTest, FlagsReadTheFirstCharacterAfterBlanksSignsAndZeros)
{
    for (const char* text : {"true", "True", "yes", "Y", "1", "007", " -+9", "t"})
        EXPECT_TRUE(Truth(text)) << text;
    // "0.5" is false: after the zero comes a point, which is neither a digit from 1 to 9 nor a
    // letter that means yes.
    for (const char* text : {"false", "", "0", "0.5", "no", "  ", "-0", "null"})
        EXPECT_FALSE(Truth(text)) << text;
}

TEST(ZLMACPageTextTest, PairsAndBoundsSplitAsThePageWritesThem)
{
    EXPECT_EQ(Pair("10.5,20"), (PlatformPoint{10.5, 20}));
    // Empty parts are skipped and anything after the second number is ignored.
    EXPECT_EQ(Pair("10,,20,30"), (PlatformPoint{10, 20}));
    EXPECT_EQ(Pair(",10,20"), (PlatformPoint{10, 20}));
    // A lone number gives the zero point, not (10, 0).
    EXPECT_EQ(Pair("10"), PlatformPoint{});
    EXPECT_EQ(Pair(""), PlatformPoint{});
    EXPECT_EQ(Pair("a,b"), PlatformPoint{});

    // The order is left, right, top, bottom: width 110 - 10 = 100, height 60 - 40 = 20, and the
    // origin takes the fourth number as its y.
    EXPECT_EQ(Bounds("10 110 60 40"), (PlatformRect{{10, 40}, {100, 20}}));
    // Exactly four fields parted by single blanks; a doubled or trailing blank spoils the whole
    // text, unlike the doubled comma in Pair.
    for (const char* text : {"", "10  110 60 40", "10 110 60", "10 110 60 40 ", "10 110 60 40 5"})
        EXPECT_EQ(Bounds(text), PlatformRect{}) << "'" << text << "'";
    // Single precision, then widened.
    EXPECT_EQ(Bounds("0.1 0.2 0 0").origin.x, static_cast<double>(0.1f));
}

TEST(ZLMACPageTextTest, QuotedTextsCannotLeaveTheirString)
{
    EXPECT_EQ(Quoted("QUJD+/="), "QUJD+/=");
    EXPECT_EQ(Quoted("0B6E3C5A-1F2B-4C3D-9E8F-0123456789AB"), "0B6E3C5A-1F2B-4C3D-9E8F-0123456789AB");
    EXPECT_EQ(Quoted("a');alert(1);('"), "a\\');alert(1);(\\'");
    EXPECT_EQ(Quoted("\\\"\n\r\t\x01\x7f"), "\\\\\\\"\\n\\r\\u0009\\u0001\\u007f");
    // Older JavaScript ends a string literal at these two separators, so they cannot go through as
    // they are.
    EXPECT_EQ(Quoted("x\u2028y\u2029z"), "x\\u2028y\\u2029z");
    EXPECT_EQ(Quoted("caf\u00e9"), "caf\u00e9");
    EXPECT_EQ(Fixed(250), "250.000000");
    EXPECT_EQ(Fixed(-0.25), "-0.250000");
}

TEST(ZLMACPageTextTest, WelcomeListsAreEscapedInTheirSixStepsAfterDoublingBackslashes)
{
    EXPECT_EQ(EscapedWelcomeJson("[\n    {\"name\": \"Joe's\"}\r\n]"), "[\\n{\\\"name\\\": \\\"Joe\\'s\\\"}\\n]");
    // Spaces go in groups of four: of the six here, two remain. The tab is dropped.
    EXPECT_EQ(EscapedWelcomeJson("a\tb      c"), "ab  c");
    // Two backslashes become four: the page's string literal halves them, and JSON then reads the
    // remaining pair as one.
    EXPECT_EQ(EscapedWelcomeJson("{\"name\":\"a\\\\b\"}"), "{\\\"name\\\":\\\"a\\\\\\\\b\\\"}");
}

}
