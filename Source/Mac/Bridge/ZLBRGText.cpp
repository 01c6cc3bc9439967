/*
 * Turns bytes from the core into text the platform can take: the input is cut at its first zero
 * byte, what remains is checked as UTF-8, and only a passing text is copied out.
 */
#include "Bridge/ZLBRGText.h"

#include <cstdint>

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<std::uint8_t>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // Some leads narrow the range of the byte after them: E0 needs at least A0, since E0
            // 80 80 would be overlong, and ED stops at 9F, since ED A0 80 would be a surrogate.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // A sequence cut short by the end fails before the loop reads past it.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(text[i + k]);
            const std::uint8_t min = k == 1 ? low : 0x80;
            const std::uint8_t max = k == 1 ? high : 0xBF;
            if (next < min || next > max)
                return false;
        }
        i += length;
    }
    return true;
}

}

std::optional<std::string> ZLBRGPlatformString(std::string_view bytes)
{
    // Without a zero byte, find gives npos and substr keeps everything.
    const std::string_view text = bytes.substr(0, bytes.find('\0'));
    if (!IsWellFormedUtf8(text))
        return std::nullopt;
    return std::string(text);
}
