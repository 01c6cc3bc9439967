/*
 * Translates between palette names, "#rrggbb" text and float colours, and finds the palette name
 * closest to a given colour. Two constant tables feed a map of names to hex text, and a second map
 * of parsed colours is derived from the first. Parsing consults these maps before reading a text
 * as hexadecimal. The nearest-name search runs over the parsed map and measures distance in hue,
 * saturation and value.
 */
#include "Library/FMColor.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Library/FMStringUtilities.h"

namespace FMLibrary {

namespace {

struct PaletteEntry {
    const char* name;
    const char* hex;
};

// The colours of the interface; lower-case, as the page writes them.
constexpr PaletteEntry kUiColors[] = {
    {"red", "#d0011b"},        {"peach", "#ff9b7b"},      {"orange", "#e79102"},    {"yellow", "#f5e309"},
    {"mint", "#a1eda3"},       {"apple", "#73c619"},      {"lightTeal", "#2fc286"}, {"darkTeal", "#0a7b75"},
    {"lightBlue", "#89e4ff"},  {"denim", "#6592c7"},      {"midBlue", "#00a2ef"},   {"darkBlue", "#004fef"},
    {"darkPurple", "#6434ff"}, {"lightPurple", "#b59dff"}, {"pastelPink", "#f89dff"}, {"fuschia", "#bc28c8"},
    {"lightPink", "#ff629e"},  {"darkPink", "#fe3d5a"},   {"grey", "#8c8c8c"},      {"mono", "#ffffff"},
};

// Shades of the material palette, named by hue, level and "A" for accents. These names are
// written into files wherever the nearest-name rule picks them, so they never change.
constexpr PaletteEntry kShades[] = {
    {"red200", "#EF9A9A"},        {"red300", "#E57373"},        {"red500", "#F44336"},
    {"red700", "#D32F2F"},        {"red900", "#B71C1C"},        {"red200A", "#FF5252"},
    {"red400A", "#FF1744"},       {"red700A", "#D50000"},       {"pink200", "#F48FB1"},
    {"pink300", "#F06292"},       {"pink500", "#E91E63"},       {"pink700", "#C2185B"},
    {"pink900", "#880E4F"},       {"pink200A", "#FF4081"},      {"pink400A", "#F50057"},
    {"pink700A", "#C51162"},      {"purple200", "#CE93D8"},     {"purple300", "#BA68C8"},
    {"purple500", "#9C27B0"},     {"purple700", "#7B1FA2"},     {"purple900", "#4A148C"},
    {"purple200A", "#E040FB"},    {"purple400A", "#D500F9"},    {"purple700A", "#AA00FF"},
    {"indigo200", "#9FA8DA"},     {"indigo300", "#7986CB"},     {"indigo500", "#3F51B5"},
    {"indigo700", "#303F9F"},     {"indigo900", "#1A237E"},     {"indigo200A", "#536DFE"},
    {"indigo400A", "#3D5AFE"},    {"indigo700A", "#304FFE"},    {"blue200", "#90CAF9"},
    {"blue300", "#64B5F6"},       {"blue500", "#2196F3"},       {"blue700", "#1976D2"},
    {"blue900", "#0D47A1"},       {"blue200A", "#448AFF"},      {"blue400A", "#2979FF"},
    {"blue700A", "#2962FF"},      {"teal200", "#80CBC4"},       {"teal300", "#4DB6AC"},
    {"teal500", "#009688"},       {"teal700", "#00796B"},       {"teal900", "#004D40"},
    {"teal200A", "#64FFDA"},      {"teal400A", "#1DE9B6"},      {"teal700A", "#00BFA5"},
    {"green200", "#A5D6A7"},      {"green300", "#81C784"},      {"green500", "#4CAF50"},
    {"green700", "#388E3C"},      {"green900", "#1B5E20"},      {"green200A", "#69F0AE"},
    {"green400A", "#00E676"},     {"green700A", "#00C853"},     {"yellow200", "#FFF59D"},
    {"yellow300", "#FFF176"},     {"yellow500", "#FFEB3B"},     {"yellow700", "#FBC02D"},
    {"yellow900", "#F57F17"},     {"yellow200A", "#FFFF00"},    {"yellow400A", "#FFEA00"},
    {"yellow700A", "#FFD600"},    {"deepOrange200", "#FFAB91"}, {"deepOrange300", "#FF8A65"},
    {"deepOrange500", "#FF5722"}, {"deepOrange700", "#E64A19"}, {"deepOrange900", "#BF360C"},
    {"deepOrange200A", "#FF6E40"}, {"deepOrange400A", "#FF3D00"}, {"deepOrange700A", "#DD2C00"},
    {"grey300", "#E0E0E0"},       {"grey500", "#9E9E9E"},       {"grey700", "#616161"},
    {"grey900", "#212121"},       {"blueGrey300", "#90A4AE"},   {"blueGrey500", "#607D8B"},
    {"blueGrey700", "#455A64"},   {"blueGrey900", "#263238"},   {"deepPurple500", "#673AB7"},
    {"lightGreen500", "#8BC34A"}, {"lime500", "#CDDC39"},       {"brown500", "#795548"},
};

// The pair at the position, read as far as its leading hexadecimal digits go, over 255.
float HexPair(const std::string& text, size_t position)
{
    // A position equal to the text's length yields an empty pair and so 0, which is why a
    // five-character text still parses, with blue 0.
    const std::string pair = text.substr(position, 2);  // past the end: std::out_of_range
    int number = 0;
    for (char c : pair) {
        const int digit = HexDigitValue(c);
        if (digit < 0)
            break;
        // "1b" gives 1 * 16 + 11 = 27, returned as about 0.106. A pair that starts with no
        // hexadecimal digit gives 0.
        number = number * 16 + digit;
    }
    return static_cast<float>(number) / 255.0f;
}

const std::map<std::string, std::string>& PaletteHexes()
{
    // Built on the first call and shared from then on, so the references handed out stay valid
    // until the program exits. Being local, it is also ready for callers that run during static
    // initialisation.
    static const std::map<std::string, std::string> palette = [] {
        std::map<std::string, std::string> hexes;
        // The interface colours go in first, and emplace keeps an existing entry, so they would
        // win if a shade ever took the same name.
        for (const PaletteEntry& entry : kUiColors)
            hexes.emplace(entry.name, entry.hex);
        for (const PaletteEntry& entry : kShades)
            hexes.emplace(entry.name, entry.hex);
        return hexes;
    }();
    return palette;
}

const std::map<std::string, FMColor>& PaletteColors()
{
    static const std::map<std::string, FMColor> palette = [] {
        std::map<std::string, FMColor> colors;
        // The text constructor runs inside this initialiser, so it must look names up in
        // PaletteHexes. Going through PaletteColors would re-enter a static that is still being
        // built.
        for (const auto& [name, hex] : PaletteHexes())
            colors.emplace(name, FMColor(hex));
        return colors;
    }();
    return palette;
}

}

// "denim" is swapped for its "#6592c7", whose pairs 101, 146 and 199 become about 0.396, 0.573 and
// 0.780. A text that is no palette name is read directly, and its first character is skipped
// without a check.
FMColor::FMColor(const std::string& text)
{
    const auto named = PaletteHexes().find(text);
    const std::string& hex = named == PaletteHexes().end() ? text : named->second;
    red = HexPair(hex, 1);
    green = HexPair(hex, 3);
    blue = HexPair(hex, 5);
    alpha = 1.0f;
}

std::optional<FMColor> FMColor::TryParse(const std::string& text)
{
    const auto named = PaletteColors().find(text);
    if (named != PaletteColors().end())
        return named->second;
    // The exact length and the digit check come before the constructor, which would otherwise
    // accept trailing text and half-read pairs, or throw on short ones.
    const bool isHex = text.size() == 7 && text[0] == '#' &&
                       std::all_of(text.begin() + 1, text.end(), [](char c) { return HexDigitValue(c) >= 0; });
    if (!isHex)
        return std::nullopt;
    return FMColor(text);
}

std::map<std::string, std::string> AllNamedColorHexes()
{
    return PaletteHexes();
}

std::map<std::string, FMColor> AllNamedColors()
{
    return PaletteColors();
}

std::map<std::string, std::string> UiColorHexes()
{
    // The map orders the entries by name, so the order of the table is not kept.
    std::map<std::string, std::string> hexes;
    for (const PaletteEntry& entry : kUiColors)
        hexes.emplace(entry.name, entry.hex);
    return hexes;
}

float RgbToHsv(const FMColor& color, float& hue, float& saturation, float& value)
{
    const float r = color.red, g = color.green, b = color.blue;
    const float max = std::max({r, g, b});
    const float min = std::min({r, g, b});
    const float delta = max - min;
    hue = 0.0f;
    saturation = 0.0f;
    // A grey has delta 0 and skips the divisions, keeping hue and saturation at 0.
    if (delta > 0.0f) {
        // The largest component picks the sector: around 0 degrees for red, 120 for green and 240
        // for blue. "#6592c7" is led by blue, so its hue is 60 * ((101 - 146) / 98 + 4), about
        // 212.
        if (r == max)
            hue = 60.0f * std::fmod((g - b) / delta, 6.0f);
        else if (g == max)
            hue = 60.0f * ((b - r) / delta + 2.0f);
        else
            hue = 60.0f * ((r - g) / delta + 4.0f);
        saturation = max > 0.0f ? delta / max : 0.0f;
    }
    value = max;
    // Reds that lean towards blue come out negative: "#E91E63" gives about -20.4, which becomes
    // 339.6.
    if (hue < 0.0f)
        hue += 360.0f;
    return hue;
}

// Uses the same sectors as RgbToHsv but leaves out the final wrap, so "#E91E63" stays at about
// -20.4. The result for a grey compares unequal even to itself, so test it with std::isnan.
float ColorHue(const FMColor& color)
{
    const float r = color.red, g = color.green, b = color.blue;
    const float max = std::max({r, g, b});
    const float delta = max - std::min({r, g, b});
    if (delta == 0.0f)
        return std::numeric_limits<float>::quiet_NaN();  // a grey has no hue
    if (r == max)
        return 60.0f * (g - b) / delta;
    if (g == max)
        return 60.0f * ((b - r) / delta + 2.0f);
    return 60.0f * ((r - g) / delta + 4.0f);
}

// Saturation and value differ by at most 1 each for components from 0 to 1, while hue differs by
// up to 360, so a few degrees outweigh both. Hues of 350 and 10 count as 340 apart. A grey enters
// with hue 0, level with pure red, and alpha plays no part.
float ColorDistance(const FMColor& a, const FMColor& b)
{
    float hueA = 0, saturationA = 0, valueA = 0;
    float hueB = 0, saturationB = 0, valueB = 0;
    RgbToHsv(a, hueA, saturationA, valueA);
    RgbToHsv(b, hueB, saturationB, valueB);
    const float hue = hueA - hueB, saturation = saturationA - saturationB, value = valueA - valueB;
    return std::sqrt(hue * hue + saturation * saturation + value * value);
}

std::string NearestColorName(const FMColor& color)
{
    float best = std::numeric_limits<float>::max();
    std::string name;
    for (const auto& [entryName, entryColor] : PaletteColors()) {
        const float distance = ColorDistance(color, entryColor);
        // The strict comparison keeps the earlier name on a tie, and it is false for an infinite
        // or not-a-number distance, so such a colour leaves the name empty. The retry below then
        // uses opaque black, which has a finite distance to every entry, so it recurses only once
        // and yields "grey900".
        if (distance < best) {
            best = distance;
            name = entryName;
        }
    }
    // A colour at no finite distance from any entry (a component not a number, or beyond the
    // float range) is read as the fallback of every stored colour, opaque black.
    if (name.empty() && !PaletteColors().empty())
        return NearestColorName(FMColor());
    return name;
}

}
