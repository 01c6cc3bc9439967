/*
 * Builds sets of code points as sorted lists of inclusive ranges and reads UTF-8 text one
 * character at a time. Both factories end in WithRanges, which establishes the order that Inverted
 * walks along and that Contains needs for its binary search.
 */
#include "Library/FMCharacterSet.h"

#include <algorithm>

namespace FMLibrary {

FMCharacterSet FMCharacterSet::WithCharacters(std::string_view text)
{
    std::vector<std::pair<char32_t, char32_t>> ranges;
    for (size_t position = 0; position < text.size();) {
        char32_t character = 0;
        position += DecodeAt(text, position, character);
        ranges.emplace_back(character, character);
    }
    return WithRanges(std::move(ranges));
}

FMCharacterSet FMCharacterSet::WithRanges(std::vector<std::pair<char32_t, char32_t>> ranges)
{
    // Sorting by lower bound means each range can only extend the last one kept or start a new
    // one. Touching ranges join too: a-c and d-f become a-f. Reversed ranges are dropped.
    std::sort(ranges.begin(), ranges.end());
    FMCharacterSet set;
    for (auto [low, high] : ranges) {
        if (low > high)
            continue;
        if (!set.ranges_.empty() && low <= set.ranges_.back().second + 1)
            set.ranges_.back().second = std::max(set.ranges_.back().second, high);
        else
            set.ranges_.emplace_back(low, high);
    }
    return set;
}

FMCharacterSet FMCharacterSet::Inverted() const
{
    FMCharacterSet inverted;
    // The lowest value not yet covered. For the digits 0x30-0x39 the result is 0-0x2F and
    // 0x3A-0x110000.
    char32_t next = 0;
    for (auto [low, high] : ranges_) {
        if (low > next)
            inverted.ranges_.emplace_back(next, low - 1);
        next = high + 1;
    }
    if (next <= kInvalidByte)
        inverted.ranges_.emplace_back(next, kInvalidByte);
    return inverted;
}

bool FMCharacterSet::Contains(char32_t character) const
{
    // Finds the first range starting beyond the character, so only the one before it can hold it.
    // With 0-9 and a-f, '5' stops at a-f and is checked against the 9.
    auto after = std::upper_bound(ranges_.begin(), ranges_.end(), character,
                                  [](char32_t value, const auto& range) { return value < range.first; });
    return after != ranges_.begin() && character <= std::prev(after)->second;
}

size_t FMCharacterSet::DecodeAt(std::string_view text, size_t position, char32_t& character)
{
    auto byteAt = [&](size_t index) -> unsigned {
        // 0x100 lies outside every byte range tested below, so a sequence cut off by the end of
        // the text fails like any malformed one.
        return index < text.size() ? static_cast<unsigned char>(text[index]) : 0x100;
    };
    auto inRange = [](unsigned byte, unsigned low, unsigned high) { return byte >= low && byte <= high; };

    unsigned lead = byteAt(position);
    if (lead < 0x80) {
        character = lead;
        return 1;
    }
    unsigned secondLow = 0, secondHigh = 0;
    size_t length = LeadSequenceLength(lead, secondLow, secondHigh);
    if (length == 0) {
        character = kInvalidByte;
        return 1;
    }
    if (!inRange(byteAt(position + 1), secondLow, secondHigh)) {
        character = kInvalidByte;
        // Only the lead byte is consumed, so the byte after it is judged afresh: E2 41 reads as
        // one invalid byte and then 'A'.
        return 1;
    }
    for (size_t i = 2; i < length; ++i) {
        if (!inRange(byteAt(position + i), 0x80, 0xBF)) {
            character = kInvalidByte;
            return 1;
        }
    }
    // Strips the length marker from the lead byte, then each later byte adds six bits: E2 82 AC
    // gives 0x2, 0x82 and finally 0x20AC.
    char32_t value = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
    for (size_t i = 1; i < length; ++i)
        value = (value << 6) | (byteAt(position + i) & 0x3F);
    character = value;
    return length;
}

}
