/*
 * Checks how script values turn into numbers, integers, texts and flags, above all at the edges of
 * their ranges.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Bridge/ZLOBJScriptValues.h"

namespace {

TEST(ScriptValuesTest, TextsReadTheirLeadingNumber)
{
    const double infinity = std::numeric_limits<double>::infinity();
    // Reading stops at the first character that does not fit: "0x10" gives the 0 before the x, and
    // "1e" gives 1. The exponent counts together with the digits, so "0.001e310" is 1e307 and not
    // infinity.
    const struct {
        const char* text;
        double number;
    } cases[] = {
        {"12abc", 12},       {"  -2.5e1x", -25}, {".5", 0.5},       {"abc", 0},        {"0x10", 0},
        {"inf", 0},          {"nan", 0},         {"1e", 1},         {"-", 0},          {"1e400", infinity},
        {"-1e400", -infinity}, {"1e-400", 0},    {"-1e-400", 0},    {"0.00001e-320", 0}, {"0.001e310", 1e307},
        {"1e99999999999999999999", infinity},    {"1e-99999999999999999999", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZLOBJScriptNumber(ScriptValue(c.text)), c.number) << c.text;
}

TEST(ScriptValuesTest, IntegersTruncateAndGiveTheirDefaultOutOfRange)
{
    EXPECT_EQ(ZLOBJScriptInt32(ScriptValue("-7.9")), -7);
    // 3e9 is above 2147483647, the largest 32-bit value.
    EXPECT_EQ(ZLOBJScriptInt32(ScriptValue(3e9)), 0);
    EXPECT_EQ(ZLOBJScriptInt32(ScriptValue("1e-400")), 0);
    EXPECT_EQ(ZLOBJScriptInt64(ScriptValue("1e400")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(ZLOBJScriptInt64(ScriptValue("1e-400")), 0);
    EXPECT_EQ(ZLOBJScriptText(ScriptValue(0.5)), "0.5");
    EXPECT_TRUE(ZLOBJScriptFlag(ScriptValue("  yes")));
    EXPECT_FALSE(ZLOBJScriptFlag(ScriptValue("0")));
}

}
