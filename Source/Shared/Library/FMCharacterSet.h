#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace FMLibrary {

// A set of Unicode characters (code points), for splitting and filtering UTF-8 text by
// whole characters rather than bytes.
class FMCharacterSet {
public:
    // The value under which a byte that does not start a valid UTF-8 sequence is judged:
    // just past Unicode, so only an inverted set holds it.
    static constexpr char32_t kInvalidByte = 0x110000;

    FMCharacterSet() = default;
    // The characters of a UTF-8 text.
    static FMCharacterSet WithCharacters(std::string_view text);
    // Inclusive ranges of code points, in any order, overlapping or not.
    static FMCharacterSet WithRanges(std::vector<std::pair<char32_t, char32_t>> ranges);

    // Every value up to kInvalidByte that this set does not hold.
    FMCharacterSet Inverted() const;
    bool Contains(char32_t character) const;

    // Reads the character at a byte position of UTF-8 text and returns its byte count.
    // Overlong forms, surrogates and values above U+10FFFF are not characters: a byte
    // that starts no valid sequence is one unit of value kInvalidByte.
    static size_t DecodeAt(std::string_view text, size_t position, char32_t& character);

    // The byte count (2 to 4) of the UTF-8 sequence that a byte leads, with the bounds of its
    // second byte, which rule out overlong forms, surrogates and values above U+10FFFF; 0 when
    // the byte leads no multi-byte sequence. Inline, for the validating loops that call it per byte.
    static constexpr size_t LeadSequenceLength(unsigned lead, unsigned& secondLow, unsigned& secondHigh)
    {
        secondLow = 0x80;
        secondHigh = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF)
            return 2;
        if (lead == 0xE0) {
            secondLow = 0xA0;
            return 3;
        }
        if ((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE || lead == 0xEF)
            return 3;
        if (lead == 0xED) {
            secondHigh = 0x9F;
            return 3;
        }
        if (lead == 0xF0) {
            secondLow = 0x90;
            return 4;
        }
        if (lead >= 0xF1 && lead <= 0xF3)
            return 4;
        if (lead == 0xF4) {
            secondHigh = 0x8F;
            return 4;
        }
        return 0;
    }

private:
    // Sorted, disjoint and not touching.
    std::vector<std::pair<char32_t, char32_t>> ranges_;
};

}
