#pragma once

#include <map>
#include <optional>
#include <string>

namespace FMLibrary {

// A colour of four floats, each nominally 0 to 1; the default is opaque black, which readers
// fall back to. Stored model colours are names of the palette below, not numbers.
struct FMColor {
    FMColor() = default;
    FMColor(float red, float green, float blue, float alpha) : red(red), green(green), blue(blue), alpha(alpha) {}
    // A palette name, or "#rrggbb": the three pairs after the first character read as hexadecimal
    // (a pair reads as far as its leading hexadecimal digits go), alpha 1; nothing after them is
    // read. A text shorter than five characters throws std::out_of_range. Explicit, so that no
    // text turns into a colour unasked.
    explicit FMColor(const std::string& text);

    // A palette name or "#" with exactly six hexadecimal digits; nothing for any other text, so
    // readers of stored colours can take their fallback instead of a half-read colour.
    static std::optional<FMColor> TryParse(const std::string& text);

    bool operator==(const FMColor& other) const = default;

    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;
};

// The palette: every colour name the model stores, with its "#rrggbb" text, ordered by name.
// Both maps are made once and handed out as copies.
std::map<std::string, std::string> AllNamedColorHexes();
std::map<std::string, FMColor> AllNamedColors();
// The 20 colours of the interface, the ones the built-in template offers.
std::map<std::string, std::string> UiColorHexes();

// Hue in degrees from 0 up to 360, saturation and value from 0 to 1; a grey has hue and
// saturation 0. Returns the hue as well.
float RgbToHsv(const FMColor& color, float& hue, float& saturation, float& value);
// The hue by the sector formula alone, neither wrapped nor normalised (negative below red);
// not a number for a grey, which callers treat as no hue.
float ColorHue(const FMColor& color);
// Distance in hue (degrees, not around the circle), saturation and value, so hue decides.
float ColorDistance(const FMColor& a, const FMColor& b);
// The palette name nearest to the colour; on equal distance the first in name order. A colour
// with a component that is not a finite number counts as opaque black.
std::string NearestColorName(const FMColor& color);

}
