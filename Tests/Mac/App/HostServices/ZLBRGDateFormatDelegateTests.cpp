#include <gtest/gtest.h>

#include <cstdlib>

#include "App/HostServices/ZLBRGDateFormatDelegate.h"
#include "Library/FMData.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Platform/Headless/FixedLocale.h"
#include "Platform/Linux/LinuxLocale.h"
#include "Support/TestServices.h"

namespace {

TEST(ZLBRGDateFormatDelegateTest, ConvertsPatternLettersToConversions)
{
    // A run of one letter converts as a unit: d and dd give %d, ddd gives %a, dddd gives %A. Any
    // length of y gives the full year, and EEEE passes through unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"M/d/yy", "%m/%d/%Y"},
        {"d.M.yy", "%d.%m.%Y"},
        {"y-MM-dd", "%Y-%m-%d"},
        {"MMMM d, y", "%B %d, %Y"},
        {"EEEE, d MMMM y", "EEEE, %d %B %Y"},
        {"dd/MM/yyyy", "%d/%m/%Y"},
        {"ddd d MMM yyyyy", "%a %d %b %Y"},
        {"dddd", "%A"},
        {"d", "%d"},
        {"y", "%Y"},
        {"'de' d", "'%de' %d"},
        {"", ""},
    };
    for (const auto& [pattern, format] : cases)
        EXPECT_EQ(ZLBRGDateFormatDelegate::ConvertDatePattern(pattern), format) << pattern;
}

class CountingLocale : public Locale {
public:
    std::string shortDatePattern() const override
    {
        ++asked;
        return shortPattern;
    }
    std::string longDatePattern() const override { return "EEEE, d MMMM y"; }
    std::string shortPattern;
    // Mutable because the pattern getter that counts is const.
    mutable int asked = 0;
};

TEST(ZLBRGDateFormatDelegateTest, KeepsAPatternOnceItConvertedToText)
{
    CountingLocale locale;
    ZLBRGDateFormatDelegate delegate(locale);
    EXPECT_EQ(delegate.GetShortDateFormat(), "");
    EXPECT_EQ(delegate.GetShortDateFormat(), "");
    // An empty result is not kept, so both calls reached the locale.
    EXPECT_EQ(locale.asked, 2);

    locale.shortPattern = "d.M.yy";
    EXPECT_EQ(delegate.GetShortDateFormat(), "%d.%m.%Y");
    locale.shortPattern = "M/d/yy";
    EXPECT_EQ(delegate.GetShortDateFormat(), "%d.%m.%Y");
    // Two empty answers and one usable one; the fourth call was served from the kept format, which
    // is why the changed pattern had no effect.
    EXPECT_EQ(locale.asked, 3);
    EXPECT_EQ(delegate.GetLongDateFormat(), "EEEE, %d %B %Y");
}

TEST(ZLBRGDateFormatDelegateTest, TheDateOrderFollowsThePreferenceThenTheShortFormat)
{
    ZellTest::ResetTestServices();
    FixedLocale american("M/d/yy", "MMMM d, y");
    ZLBRGDateFormatDelegate delegate(american);
    EXPECT_EQ(delegate.GetPreferredDateOrder(), 3);
    // "0" counts as no choice, so the order still comes from the short format: 3 for month first,
    // 2 for day first, 1 for year first.
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMLibrary::FMData("0"));
    EXPECT_EQ(delegate.GetPreferredDateOrder(), 3);
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMLibrary::FMData("2"));
    EXPECT_EQ(delegate.GetPreferredDateOrder(), 2);
    // Clears the stored "2", which would otherwise decide the cases below.
    ZellTest::ResetTestServices();

    FixedLocale german("dd.MM.yy", "d. MMMM y");
    EXPECT_EQ(ZLBRGDateFormatDelegate(german).GetPreferredDateOrder(), 2);
    // The long pattern starts with the day, so a result of 1 can only come from the short one.
    FixedLocale iso("y-MM-dd", "d MMMM y");
    EXPECT_EQ(ZLBRGDateFormatDelegate(iso).GetPreferredDateOrder(), 1);
}

TEST(ZLBRGDateFormatDelegateTest, TheCLocaleOnLinuxGivesMonthDayYear)
{
    const char* old = std::getenv("LC_ALL");
    // Copied before setenv, which may invalidate the pointer. LC_ALL is the variable to set
    // because it overrides the other locale settings.
    const std::string saved = old ? old : "";
    setenv("LC_ALL", "C", 1);
    LinuxLocale locale;
    ZLBRGDateFormatDelegate delegate(locale);
    EXPECT_EQ(delegate.GetShortDateFormat(), "%m/%d/%Y");
    EXPECT_EQ(delegate.GetLongDateFormat(), "%B %d, %Y");
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
}

}
