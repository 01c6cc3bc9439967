/*
 * Checks colours made from floats or text, the named palette, and the hue-based search for the
 * nearest palette name. Text has two readers: the constructor is lenient about anything long
 * enough, while TryParse refuses what is not exactly a name or a hash sign with six digits. Hue,
 * saturation and value feed the distance between colours, and the distance picks the nearest name,
 * so a change to the hue rules shows up in the later tests as well.
 */
#include <gtest/gtest.h>

#include "Library/FMColor.h"

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

using FMLibrary::FMColor;

namespace {

void ExpectColor(const FMColor& color, float red, float green, float blue, float alpha = 1.0f)
{
    EXPECT_FLOAT_EQ(color.red, red);
    EXPECT_FLOAT_EQ(color.green, green);
    EXPECT_FLOAT_EQ(color.blue, blue);
    EXPECT_FLOAT_EQ(color.alpha, alpha);
}

}

TEST(FMColor, DefaultIsOpaqueBlackAndFourFloatsAreTakenOverUnchanged)
{
    ExpectColor(FMColor(), 0, 0, 0, 1);
    ExpectColor(FMColor{0.25f, 0.5f, 2.0f, 0.0f}, 0.25f, 0.5f, 2.0f, 0.0f);
}

TEST(FMColor, TextIsAPaletteNameOrThreeHexadecimalPairsAfterTheFirstCharacter)
{
    EXPECT_EQ(FMColor(std::string("#ff0000")), (FMColor{1, 0, 0, 1}));
    // d0, 01 and 1b are 208, 1 and 27, each divided by 255.
    ExpectColor(FMColor(std::string("red")), 208 / 255.0f, 1 / 255.0f, 27 / 255.0f);
    EXPECT_EQ(FMColor(std::string("red")), FMColor(std::string("#d0011b")));
    EXPECT_EQ(FMColor(std::string("#D0011B")), FMColor(std::string("#d0011b")));
    // Nothing after the sixth digit is read, and the first character is never looked at.
    EXPECT_EQ(FMColor(std::string("#d0011bff")), FMColor(std::string("#d0011b")));
    EXPECT_EQ(FMColor(std::string("xd0011b")), FMColor(std::string("#d0011b")));
    // A pair reads as far as its leading digits go; a short text reads what is there.
    ExpectColor(FMColor(std::string("#d001")), 208 / 255.0f, 1 / 255.0f, 0);
    // The pairs are f-, zz and a lone 1, which read as 15, 0 and 1.
    ExpectColor(FMColor(std::string("#f-zz1")), 15 / 255.0f, 0, 1 / 255.0f);
    // Palette names are exact: "Grey500" is no name and reads as pairs without digits.
    ExpectColor(FMColor(std::string("Grey500")), 0, 0, 0);
    // The blue pair starts at index 5. The five characters of #d001 leave it empty, which reads as
    // 0, but #d00 ends before that index and throws.
    EXPECT_THROW(FMColor{std::string("#d00")}, std::out_of_range);
    EXPECT_THROW(FMColor{std::string()}, std::out_of_range);
}

TEST(FMColor, TryParseTakesOnlyPaletteNamesAndSixHexadecimalDigits)
{
    EXPECT_EQ(FMColor::TryParse("red"), FMColor(std::string("#d0011b")));
    EXPECT_EQ(FMColor::TryParse("#00FF00"), (FMColor{0, 1, 0, 1}));
    // The constructor would read #d0011bff and drop the last two digits; here the extra length
    // alone is a refusal.
    for (const char* text : {"", "#d00", "#d0011", "#d0011bff", "d0011b0", "#d0011g", "Red", "blue"})
        EXPECT_FALSE(FMColor::TryParse(text).has_value()) << text;
}

TEST(FMColorPalette, HoldsTheInterfaceColoursAndTheShadesUnderDistinctNames)
{
    const auto all = FMLibrary::AllNamedColorHexes();
    const auto ui = FMLibrary::UiColorHexes();
    EXPECT_EQ(all.size(), 104u);
    ASSERT_EQ(ui.size(), 20u);
    for (const auto& [name, hex] : ui)
        EXPECT_EQ(all.at(name), hex) << name;
    EXPECT_EQ(ui.begin()->first, "apple");
    EXPECT_EQ(ui.at("fuschia"), "#bc28c8");
    EXPECT_EQ(all.at("deepOrange700A"), "#DD2C00");
    EXPECT_EQ(all.at("blueGrey900"), "#263238");
    EXPECT_EQ(all.at("lime500"), "#CDDC39");
    EXPECT_EQ(all.count("grey200"), 0u);

    std::set<std::string> values;
    for (const auto& [name, hex] : all)
        values.insert(hex);
    // The set folds equal texts together, so a count of 1 shows that the value occurs, not that it
    // occurs once.
    for (const char* hex : {"#795548", "#FF4081", "#F50057", "#C51162", "#64FFDA", "#1DE9B6", "#00BFA5"})
        EXPECT_EQ(values.count(hex), 1u) << hex;

    const auto colors = FMLibrary::AllNamedColors();
    ASSERT_EQ(colors.size(), all.size());
    for (const auto& [name, hex] : all)
        EXPECT_EQ(colors.at(name), FMColor(hex)) << name;
}

TEST(FMColorPalette, HsvConversionWrapsRedsAndGivesGreysNoHue)
{
    struct Case {
        FMColor color;
        float hue, saturation, value;
    };
    // In the fourth case the hue is 60 * (0 - 0.02) / 1 = -1.2, which wraps to 358.8.
    const Case cases[] = {
        {{1, 0, 0, 1}, 0, 1, 1},
        {{0, 1, 0, 1}, 120, 1, 1},
        {{0, 0, 0.5f, 1}, 240, 1, 0.5f},
        {{1, 0, 0.02f, 1}, 358.8f, 1, 1},
        {{0.5f, 0.5f, 0.5f, 1}, 0, 0, 0.5f},
        {{0, 0, 0, 1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1, which no case expects, shows that each output is written.
        float hue = -1, saturation = -1, value = -1;
        EXPECT_NEAR(FMLibrary::RgbToHsv(c.color, hue, saturation, value), c.hue, 1e-3);
        EXPECT_NEAR(hue, c.hue, 1e-3);
        EXPECT_NEAR(saturation, c.saturation, 1e-6);
        EXPECT_NEAR(value, c.value, 1e-6);
    }
    // The plain hue is not wrapped, and a grey has none.
    EXPECT_NEAR(FMLibrary::ColorHue(FMColor{1, 0, 0.02f, 1}), -1.2f, 1e-3);
    EXPECT_NEAR(FMLibrary::ColorHue(FMColor{0, 0, 1, 1}), 240, 1e-3);
    EXPECT_TRUE(std::isnan(FMLibrary::ColorHue(FMColor{0.3f, 0.3f, 0.3f, 1})));
}

TEST(FMColorPalette, DistanceComparesHuesWithoutGoingRoundTheCircle)
{
    EXPECT_FLOAT_EQ(FMLibrary::ColorDistance(FMColor{1, 0, 0, 1}, FMColor{1, 0, 0, 1}), 0);
    // The hues are 358.8 and 1.2. Their plain difference is 357.6, though they lie 2.4 apart on
    // the circle.
    EXPECT_NEAR(FMLibrary::ColorDistance(FMColor{1, 0, 0.02f, 1}, FMColor{1, 0.02f, 0, 1}), 357.6f, 1e-2);
    EXPECT_NEAR(FMLibrary::ColorDistance(FMColor{1, 1, 1, 1}, FMColor{0, 0, 0, 1}), 1.0f, 1e-6);
}

// Entries find themselves only while no two names share a colour. The near-red case separates the
// two ways of comparing hues: linearly 352.5 is 6.3 away and 4.1 is 354.7 away, but round the
// circle 4.1 would be 5.3 away and red500 would win.
TEST(FMColorPalette, NearestNameFindsEveryEntryItselfAndComparesHuesLinearly)
{
    for (const auto& [name, color] : FMLibrary::AllNamedColors())
        EXPECT_EQ(FMLibrary::NearestColorName(color), name);
    // Hue 358.8 lies nearer 352.5 ("red") than 4.1 ("red500") when hues are not wrapped.
    EXPECT_EQ(FMLibrary::NearestColorName(FMColor{1, 0, 0.02f, 1}), "red");
    // Black has neither hue nor saturation: the darkest grey lies nearest.
    EXPECT_EQ(FMLibrary::NearestColorName(FMColor()), "grey900");
    // Components that are no finite numbers have no distance: such a colour reads as black.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Finite by itself, but the spread between huge and -huge overflows a float to infinity.
    const float huge = std::numeric_limits<float>::max();
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_EQ(FMLibrary::NearestColorName(FMColor{nan, 0, 0, 1}), "grey900");
    EXPECT_EQ(FMLibrary::NearestColorName(FMColor{huge, 0, -huge, 1}), "grey900");
    EXPECT_EQ(FMLibrary::NearestColorName(FMColor{infinity, infinity, 0, 1}), "grey900");
}
