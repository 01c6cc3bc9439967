/*
 * Checks timeline text against the size bounds and reports a breach with the sizes in mebibytes.
 * AllowsText bounds the whole text first, then has LongestJsonString or LongestXmlText find the
 * longest single piece. These two do not validate: they walk the raw bytes without copying them
 * and take anything left open as running to the end, so malformed input still gets a measure.
 */
#include "Library/FMFileLimits.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

constexpr std::uint64_t kMebibyte = std::uint64_t(1) << 20;

// In mebibytes, rounded up to a tenth, so a size just past a bound never reads as the bound:
// "16 MiB", "16.1 MiB".
std::string SizeText(std::uint64_t bytes)
{
    // Whole mebibytes and the remainder are scaled apart, so multiplying by 10 cannot overflow for
    // a huge size; adding kMebibyte - 1 rounds the remainder up. For 16 MiB and 1 byte this is 160
    // + (10 + 1048575) / 1048576 = 161 tenths, shown as "16.1 MiB".
    const std::uint64_t tenths = bytes / kMebibyte * 10 + ((bytes % kMebibyte) * 10 + kMebibyte - 1) / kMebibyte;
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0) {
        text += '.';
        text += static_cast<char>('0' + tenths % 10);
    }
    return text + " MiB";
}

}

bool FMTextLimits::AllowsSize(const std::string& what, std::uint64_t size, ErrorReport& error) const
{
    if (size <= maxFileBytes) {
        return true;
    }
    return error.Fail(ErrorReport::kPastBound,
                      what + " is " + SizeText(size) + "; a timeline may hold at most " + SizeText(maxFileBytes));
}

bool FMTextLimits::AllowsLongestText(const std::string& what, std::size_t longest, ErrorReport& error) const
{
    if (longest <= maxTextBytes) {
        return true;
    }
    return error.Fail(ErrorReport::kPastBound, what + " holds a text of " + SizeText(longest) +
                                                   "; one text may hold at most " + SizeText(maxTextBytes));
}

bool FMTextLimits::AllowsStoredText(const std::string& what, std::size_t ownBytes, std::size_t storedBytes,
                                    ErrorReport& error) const
{
    if (storedBytes <= maxTextBytes) {
        return true;
    }
    return error.Fail(ErrorReport::kPastBound, what + " holds a text of " + SizeText(ownBytes) +
                                                   ", which the timeline stores in more than the " +
                                                   SizeText(maxTextBytes) + " one text may take");
}

bool FMTextLimits::AllowsText(const std::string& what, std::string_view text, bool xml, ErrorReport& error) const
{
    // The cheap size check comes first, so a text already refused is not scanned.
    return AllowsSize(what, text.size(), error) &&
           AllowsLongestText(what, xml ? LongestXmlText(text) : LongestJsonString(text), error);
}

std::size_t LongestJsonString(std::string_view text)
{
    const char* at = text.data();
    const char* const end = at + text.size();
    const auto find = [](const char* from, char wanted, const char* until) {
        return static_cast<const char*>(std::memchr(from, wanted, static_cast<std::size_t>(until - from)));
    };
    std::size_t longest = 0;
    while (at < end) {
        // To the next string, past the comments before it; a slash outside a string is rare.
        const char* const quote = find(at, '"', end);
        // Searched only up to the next quote, so a slash inside a string, as in "a/b", is not
        // taken for the start of a comment.
        const char* const slash = find(at, '/', quote != nullptr ? quote : end);
        if (slash != nullptr) {
            at = slash + 1;
            if (at < end && (*at == '/' || *at == '*')) {
                const std::string_view rest(at + 1, static_cast<std::size_t>(end - at - 1));
                // A line comment ends at either line break, as the JSON reader ends it.
                const std::size_t close = *at == '/' ? rest.find_first_of("\r\n") : rest.find("*/");
                at = close == std::string_view::npos ? end : rest.data() + close + (*at == '/' ? 1 : 2);
            }
            continue;
        }
        if (quote == nullptr) {
            break;
        }
        const char* const start = quote + 1;
        const char* stop = end;
        // To the first quote that an even number of backslashes precedes: each run of
        // backslashes is counted once, so the walk stays linear.
        for (const char* from = start; from < end;) {
            const char* const closing = find(from, '"', end);
            if (closing == nullptr) {
                break;
            }
            // Walks back over the backslashes just before the quote, no further than the string's
            // start. One backslash gives an odd count, so the quote is escaped and the search goes
            // on after it; two are an escaped backslash, so the quote closes the string.
            const char* escapes = closing;
            while (escapes > start && escapes[-1] == '\\') {
                --escapes;
            }
            from = closing + 1;
            if ((closing - escapes) % 2 == 0) {
                stop = closing;
                break;
            }
        }
        longest = std::max(longest, static_cast<std::size_t>(stop - start));
        // An open string ends the walk here, as stop + 1 would point beyond the text.
        at = stop == end ? end : stop + 1;
    }
    return longest;
}

std::size_t LongestXmlText(std::string_view text)
{
    std::size_t longest = 0;
    const auto measure = [&longest](std::size_t from, std::size_t to) {
        if (to > from) {
            longest = std::max(longest, to - from);
        }
    };
    std::size_t at = text.find('<');
    measure(0, at == std::string_view::npos ? text.size() : at);
    while (at != std::string_view::npos) {
        // Just past the markup at "<": a section to its closing, a tag to the first ">" that
        // no quoted attribute value holds.
        std::size_t past = text.size();
        bool section = false;
        // Quotes mean nothing inside these sections, so they are matched before the tag scan; an
        // apostrophe in a comment would otherwise hide the closing ">".
        for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                          {"<![CDATA[", "]]>"},
                                          {"<?", "?>"}}) {
            if (text.substr(at, open.size()) == open) {
                // Searched from behind the opening, so the dashes of "<!--" cannot count towards
                // "-->". For "<!--abc-->" the measured content is 3 bytes.
                const std::size_t closed = text.find(close, at + open.size());
                measure(at + open.size(), closed == std::string_view::npos ? text.size() : closed);
                past = closed == std::string_view::npos ? text.size() : closed + close.size();
                section = true;
                break;
            }
        }
        if (!section) {
            char quote = 0;
            std::size_t index = at + 1;
            for (; index < text.size(); ++index) {
                const char c = text[index];
                if (quote != 0) {
                    // Only the kind of quote that opened the value closes it, so an apostrophe
                    // within double quotes changes nothing.
                    quote = c == quote ? 0 : quote;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    break;
                }
            }
            // Measures from "<" up to, but without, the closing ">": <a b="c>d"> gives 10, as the
            // ">" inside the quotes does not end the tag.
            measure(at, index);
            // A tag left open leaves index at text.size(), and the clamp keeps past from going
            // beyond it.
            past = std::min(index + 1, text.size());
        }
        const std::size_t next = text.find('<', past);
        // Text between two pieces of markup is measured by itself, so a text that a comment
        // interrupts counts as separate pieces, not as their sum.
        measure(past, next == std::string_view::npos ? text.size() : next);
        at = next;
    }
    return longest;
}

}
