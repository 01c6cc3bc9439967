/*
 * Implements text splitting, XML filtering and escaping, space collapsing and replace-all. Every
 * replace-all with options goes through FindOccurrences, which only reports byte positions in
 * ascending, non-overlapping order; the plain-text version then builds a new string from left to
 * right, while the attributed version edits in place from right to left. Splitting and XML
 * filtering instead walk the text one decoded character at a time, so a multi-byte character is
 * kept or dropped whole. The XML and CSV functions build on ReplaceAll, EscapeCsvField and the
 * character filter. The only state kept between calls is the set of disallowed XML characters.
 */
#include "Library/FMStringCategories.h"

#include "Library/FMAttributedText.h"
#include "Library/FMCharacterSet.h"
#include "Library/FMStringUtilities.h"

#include <algorithm>

namespace FMLibrary {

namespace {

// The characters that XML 1.0 does not allow, built on first use and kept until exit.
const FMCharacterSet& CharactersXmlDisallows()
{
    // The ranges list what is allowed, both ends included, and the inversion turns them into the
    // set to remove. Tab, line feed and carriage return are thus the only characters below 0x20
    // that survive.
    static const FMCharacterSet set =
        FMCharacterSet::WithRanges({{0x9, 0xA}, {0xD, 0xD}, {0x20, 0xD7FF}, {0xE000, 0xFFFD},
                                    {0x10000, 0x10FFFF}})
            .Inverted();
    return set;
}

std::string RemoveCharacters(std::string_view text, const FMCharacterSet& set)
{
    std::string result;
    result.reserve(text.size());
    // The step is the length DecodeAt reports, so the loop ends only as long as that is at least 1
    // for every input, broken bytes included.
    for (size_t position = 0; position < text.size();) {
        char32_t character = 0;
        size_t length = FMCharacterSet::DecodeAt(text, position, character);
        if (!set.Contains(character))
            result.append(text.substr(position, length));
        position += length;
    }
    return result;
}

// Bytes outside A to Z come back unchanged and a fold never alters the length, so MatchesAt can
// compare two texts byte by byte.
char FoldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The caller must make sure that position + target.size() does not pass the end of text: the
// case-insensitive branch indexes without a check.
bool MatchesAt(std::string_view text, size_t position, std::string_view target, bool ignoreCase)
{
    if (!ignoreCase)
        return text.compare(position, target.size(), target) == 0;
    for (size_t i = 0; i < target.size(); ++i)
        if (FoldAscii(text[position + i]) != FoldAscii(target[i]))
            return false;
    return true;
}

FMTextRange ClampRange(FMTextRange range, size_t size)
{
    // The location is cut first so that size - location cannot wrap below zero. With size 10, {8,
    // 5} becomes {8, 2} and {12, 3} becomes {10, 0}.
    range.location = std::min(range.location, size);
    range.length = std::min(range.length, size - range.location);
    return range;
}

// The starts of the occurrences that a replace-all replaces, in ascending order: search,
// then search again in the part of the range that the replaced occurrence leaves.
std::vector<size_t> FindOccurrences(std::string_view text, std::string_view target, unsigned options,
                                    FMTextRange range)
{
    std::vector<size_t> found;
    range = ClampRange(range, text.size());
    // An empty target must stop here: it would match without shrinking the range, and the loops
    // below would never end.
    if (target.empty() || target.size() > range.length)
        return found;
    const bool ignoreCase = (options & kCaseInsensitiveSearch) != 0;
    const bool anchored = (options & kAnchoredSearch) != 0;
    size_t begin = range.location;
    size_t end = range.location + range.length;

    if (options & kBackwardsSearch) {
        // Each match becomes the new end, so matches cannot overlap. In "aaa" the target "aa" is
        // found at 1 here, but at 0 in a forward search.
        while (end - begin >= target.size()) {
            size_t candidate = end - target.size();
            // When anchored, lowest equals candidate and only one place is tried per round. The
            // anchor then moves to the edge of the match, so adjacent repeats at the end of the
            // range are all found.
            size_t lowest = anchored ? candidate : begin;
            while (!MatchesAt(text, candidate, target, ignoreCase) && candidate > lowest)
                --candidate;
            // The inner loop stops either on a match or at the lowest place, and this second test
            // tells which.
            if (!MatchesAt(text, candidate, target, ignoreCase))
                break;
            found.push_back(candidate);
            end = candidate;
        }
        // The callers rely on ascending positions, and this search collected them from the end.
        std::reverse(found.begin(), found.end());
        return found;
    }

    if (!ignoreCase && !anchored) {
        // Cutting only the tail keeps a match from running past the range while positions still
        // count from the start of the whole text.
        std::string_view searched = text.substr(0, end);
        for (size_t at = searched.find(target, begin); at != std::string_view::npos;
             at = searched.find(target, at + target.size()))
            found.push_back(at);
        return found;
    }
    while (end - begin >= target.size()) {
        size_t candidate = begin;
        // The last place where the target still fits before end, or begin alone when anchored.
        // Anchored "ab" in "ababc" gives 0, then 2, and stops at "c".
        size_t highest = anchored ? begin : end - target.size();
        while (!MatchesAt(text, candidate, target, ignoreCase) && candidate < highest)
            ++candidate;
        if (!MatchesAt(text, candidate, target, ignoreCase))
            break;
        found.push_back(candidate);
        begin = candidate + target.size();
    }
    return found;
}

} // namespace

std::set<size_t> IndexesForObjects(const std::vector<std::string>& list, const std::vector<std::string>& objects)
{
    // A set drops repeats and sorts the indexes, so the result does not line up with objects by
    // position.
    std::set<size_t> indexes;
    for (const std::string& object : objects) {
        auto found = std::find(list.begin(), list.end(), object);
        if (found != list.end())
            indexes.insert(static_cast<size_t>(found - list.begin()));
    }
    return indexes;
}

std::string StringWithArray(const std::vector<std::string>& list, std::string_view delimiter)
{
    return JoinStrings(list, delimiter);
}

std::string StringWithIntArray(const std::vector<int>& numbers, std::string_view delimiter)
{
    return IntsToString(numbers, delimiter);
}

bool IsEmptyString(const std::string* text)
{
    return text == nullptr || text->empty();
}

std::vector<std::string> ExplodeOnCharacters(std::string_view text, const FMCharacterSet& separators)
{
    std::vector<std::string> pieces;
    size_t pieceStart = 0;
    for (size_t position = 0; position < text.size();) {
        char32_t character = 0;
        size_t length = FMCharacterSet::DecodeAt(text, position, character);
        if (separators.Contains(character)) {
            // Equal positions mean two separators in a row or one at the start. "a,,b" split at
            // commas gives "a" at position 1, nothing at 2, and "b" from the tail below.
            if (position > pieceStart)
                pieces.emplace_back(text.substr(pieceStart, position - pieceStart));
            pieceStart = position + length;
        }
        position += length;
    }
    if (text.size() > pieceStart)
        pieces.emplace_back(text.substr(pieceStart));
    return pieces;
}

std::vector<std::string> ExplodeOnStringChars(std::string_view text, std::string_view separators)
{
    return ExplodeOnCharacters(text, FMCharacterSet::WithCharacters(separators));
}

bool IsValidInteger(std::string_view text)
{
    // There is no limit on length, so "99999999999" passes although it does not fit a 32-bit int.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string StringByEncodingXmlCharacters(std::string_view text, bool includeQuotes)
{
    std::string result(text);
    // The ampersand must go first, or the "&" of entities written by the later steps would be
    // encoded again.
    ReplaceAll(result, "&", "&amp;");
    if (includeQuotes)
        ReplaceAll(result, "\"", "&quot;");
    ReplaceAll(result, "<", "&lt;");
    ReplaceAll(result, ">", "&gt;");
    return result;
}

std::string StringByDecodingXmlCharacters(std::string_view text)
{
    std::string result(text);
    ReplaceAll(result, "&quot;", "\"");
    ReplaceAll(result, "&lt;", "<");
    ReplaceAll(result, "&gt;", ">");
    ReplaceAll(result, "&#10", "\n");
    // Decoded last so that its "&" cannot form a new entity: "&amp;lt;" ends as "&lt;", not as
    // "<".
    ReplaceAll(result, "&amp;", "&");
    return result;
}

std::string UnescapeXmlString(std::string_view text)
{
    return StringByDecodingXmlCharacters(text);
}

std::string ValidCsvString(std::string_view text)
{
    return EscapeCsvField(text);
}

std::string ValidXmlString(std::string_view text)
{
    return RemoveCharacters(text, CharactersXmlDisallows());
}

std::string ValidXmlStringWithEscapes(std::string_view text, bool includeQuotes)
{
    return StringByEncodingXmlCharacters(ValidXmlString(text), includeQuotes);
}

std::string StringByRemovingMultipleSpaces(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        // Compares with the last character kept, not the last one read, so a run of any length
        // leaves its first space, also at the start of the text.
        if (c == ' ' && !result.empty() && result.back() == ' ')
            continue;
        result += c;
    }
    return result;
}

std::string StringByReplacingOccurrences(std::string_view text, std::string_view target,
                                         std::string_view replacement, unsigned options, FMTextRange range)
{
    std::string result;
    size_t copied = 0;
    // copied marks the end of the last replaced occurrence, and the gap before each new one is
    // taken over unchanged. For "a-b-c" with "-" replaced, the gaps are "a" and "b", and the final
    // append adds "c".
    for (size_t position : FindOccurrences(text, target, options, range)) {
        result.append(text.substr(copied, position - copied));
        result.append(replacement);
        copied = position + target.size();
    }
    result.append(text.substr(copied));
    return result;
}

std::string StringByReplacingOccurrences(std::string_view text, std::string_view target,
                                         std::string_view replacement)
{
    return StringByReplacingOccurrences(text, target, replacement, 0, {0, text.size()});
}

void ReplaceOccurrences(FMAttributedText& text, std::string_view target, std::string_view replacement,
                        unsigned options, FMTextRange range)
{
    // All positions are found before the first edit, so inserted text cannot be matched.
    std::vector<size_t> found = FindOccurrences(text.Text(), target, options, range);
    // From the last occurrence back, so the earlier positions stay where they were.
    for (auto position = found.rbegin(); position != found.rend(); ++position)
        text.ReplaceCharacters(*position, target.size(), replacement);
}

FMAttributedText StringByReplacingOccurrences(const FMAttributedText& text, std::string_view target,
                                              std::string_view replacement, unsigned options,
                                              FMTextRange range)
{
    // The edits go to a copy, so the caller's text keeps its content and attributes.
    FMAttributedText result = text;
    ReplaceOccurrences(result, target, replacement, options, range);
    return result;
}

FMAttributedText StringByReplacingOccurrences(const FMAttributedText& text, std::string_view target,
                                              std::string_view replacement)
{
    return StringByReplacingOccurrences(text, target, replacement, 0, {0, text.Text().size()});
}

}
