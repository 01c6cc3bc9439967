/*
 * Checks the translation of strftime conversions into date pattern letters, first on bare formats
 * and then through LinuxLocale objects made by name or from the environment.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "Platform/Linux/LinuxLocale.h"

namespace {

TEST(LinuxLocaleTest, WritesTheLocalesConversionsInPatternLetters)
{
    // Plain letters are quoted, with an apostrophe inside doubled, and time conversions vanish
    // while the text between them stays: "%H:%M %d" leaves the colon, the space and "dd".
    const std::pair<const char*, const char*> cases[] = {
        {"%m/%d/%y", "MM/dd/yy"},
        {"%d.%m.%Y", "dd.MM.y"},
        {"%Y-%m-%d", "y-MM-dd"},
        {"%e %B %Y", "d MMMM y"},
        {"%-d/%-m/%Ey", "d/M/yy"},
        {"%D", "MM/dd/yy"},
        {"%Y年%m月%d日", "y年MM月dd日"},
        {"%d de %b, it's %Y 100%%", "dd' de 'MMM', it''s 'y 100%"},
        {"%H:%M %d", ": dd"},
        {"trailing %", "'trailing %'"},
    };
    for (const auto& [format, pattern] : cases)
        EXPECT_EQ(LinuxLocale::PatternFromConversions(format), pattern) << format;
}

TEST(LinuxLocaleTest, TheCLocaleGivesMonthDayYear)
{
    const LinuxLocale c("C");
    EXPECT_EQ(c.shortDatePattern(), "MM/dd/yy");
    EXPECT_EQ(c.longDatePattern(), "MMMM d, y");
    // A locale that is not installed reads as C.
    EXPECT_EQ(LinuxLocale("xx_NOWHERE.UTF-8").shortDatePattern(), "MM/dd/yy");
}

TEST(LinuxLocaleTest, ReadsTheEnvironmentsLocale)
{
    // The value is copied because a later setenv may invalidate the pointer getenv gave.
    const char* old = std::getenv("LC_ALL");
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    EXPECT_EQ(LinuxLocale().shortDatePattern(), "MM/dd/yy");
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    const LinuxLocale german;
    // Without the German locale installed the object reads as C, and there is nothing German to
    // check.
    if (german.shortDatePattern() != "MM/dd/yy") {
        EXPECT_EQ(german.shortDatePattern(), "dd.MM.y");
        EXPECT_EQ(german.longDatePattern(), "d MMMM y");
    }
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}
