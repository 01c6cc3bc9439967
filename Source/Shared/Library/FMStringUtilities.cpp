#include "Library/FMStringUtilities.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <new>
#include <regex>
#include <stdexcept>

#include "Library/FMCharacterSet.h"
#include "Library/FMConsole.h"
#include "Library/FMDataNumberText.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"

namespace FMLibrary {

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsWordByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

class ByteSet {
public:
    explicit ByteSet(std::string_view set)
    {
        for (char c : set)
            m_bits.set(static_cast<unsigned char>(c));
    }
    bool Contains(char c) const { return m_bits.test(static_cast<unsigned char>(c)); }

private:
    std::bitset<256> m_bits;
};

// ---- Unicode's simple case folding -----------------------------------------------------

struct FoldRun {
    char32_t first;
    char32_t last;
    std::int32_t delta;
    std::uint8_t step;
};

#include "Library/FMCaseFoldTable.inc"

char32_t FoldCodePoint(char32_t code)
{
    if (code < 0x80)
        return code >= 'A' && code <= 'Z' ? code + ('a' - 'A') : code;
    const FoldRun* end = std::end(kFoldRuns);
    const FoldRun* run =
        std::upper_bound(std::begin(kFoldRuns), end, code, [](char32_t value, const FoldRun& entry) {
            return value < entry.first;
        });
    if (run == std::begin(kFoldRuns))
        return code;
    --run;
    if (code > run->last || (code - run->first) % run->step != 0)
        return code;
    return static_cast<char32_t>(static_cast<std::int64_t>(code) + run->delta);
}

// The next character of the text, folded, and how many bytes it takes; a byte that starts no
// UTF-8 character is itself, above every code point, so that it equals only the same byte.
std::pair<char32_t, size_t> FoldedAt(std::string_view text, size_t position)
{
    const unsigned char lead = static_cast<unsigned char>(text[position]);
    if (lead < 0x80)
        return {lead >= 'A' && lead <= 'Z' ? lead + ('a' - 'A') : lead, 1};
    char32_t code = 0;
    const size_t length = FMCharacterSet::DecodeAt(text, position, code);
    if (code == FMCharacterSet::kInvalidByte)
        return {FMCharacterSet::kInvalidByte + lead, 1};
    return {FoldCodePoint(code), length};
}

template <typename Int>
std::string DecimalText(Int value)
{
    char buffer[24];
    auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

// printf's "%0*d": zero-padded to a minimum width counting the sign.
template <typename Int>
std::string ZeroPadded(Int value, size_t width)
{
    std::string digits = DecimalText(value);
    bool negative = value < 0;
    size_t length = digits.size();
    if (length >= width)
        return digits;
    digits.insert(negative ? 1 : 0, width - length, '0');
    return digits;
}

// atoi without its undefined overflow: leading digits, saturated to int.
long long LeadingNumber(std::string_view text)
{
    size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    value = negative ? -value : value;
    return value > INT_MAX ? INT_MAX : value;
}

int ClampToInt(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

}

// ---- Case and comparison ------------------------------------------------------------

// ASCII letters only, whatever the process locale: lowered keys and names of files must not
// change with it, and a byte of a UTF-8 character is never a letter of its own.
std::string ToLower(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return result;
}

std::string ToUpper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

std::string FoldCase(std::string_view text)
{
    std::string folded;
    folded.reserve(text.size());
    for (size_t position = 0; position < text.size();) {
        const auto [code, length] = FoldedAt(text, position);
        if (code >= FMCharacterSet::kInvalidByte)
            folded += text[position];
        else
            AppendUtf8(folded, code);
        position += length;
    }
    return folded;
}

namespace {

// The bytes of text from position that match all of prefix, compared by Unicode's simple case
// folding; npos where they do not.
size_t FoldedPrefixLength(std::string_view text, size_t position, std::string_view prefix)
{
    size_t i = position, j = 0;
    while (i < text.size() && j < prefix.size()) {
        const auto [first, firstLength] = FoldedAt(text, i);
        const auto [second, secondLength] = FoldedAt(prefix, j);
        if (first != second)
            return std::string_view::npos;
        i += firstLength;
        j += secondLength;
    }
    return j == prefix.size() ? i - position : std::string_view::npos;
}

}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return FoldedPrefixLength(a, 0, b) == a.size();
}

int64_t FindIgnoreCase(std::string_view text, std::string_view needle)
{
    if (needle.empty())
        return 0;
    for (size_t position = 0; position < text.size();) {
        if (FoldedPrefixLength(text, position, needle) != std::string_view::npos)
            return static_cast<int64_t>(position);
        position += FoldedAt(text, position).second;
    }
    return -1;
}

bool ContainsIgnoreCase(std::string_view text, std::string_view needle)
{
    return FindIgnoreCase(text, needle) >= 0;
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix)
{
    return FoldedPrefixLength(text, 0, prefix) != std::string_view::npos;
}

std::string CommonPrefix(std::string_view a, std::string_view b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n])
        ++n;
    return std::string(a.substr(0, n));
}

std::string CommonSuffix(std::string_view a, std::string_view b)
{
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[a.size() - 1 - n] == b[b.size() - 1 - n])
        ++n;
    return std::string(a.substr(a.size() - n));
}

int CompareVersions(std::string_view a, std::string_view b)
{
    std::vector<std::string> first = SplitString(a, ".");
    std::vector<std::string> second = SplitString(b, ".");
    size_t common = std::min(first.size(), second.size());
    for (size_t i = 0; i < common; ++i) {
        long long x = LeadingNumber(first[i]);
        long long y = LeadingNumber(second[i]);
        // Computed wide and clamped: the sign is what sorting relies on.
        if (x != y)
            return ClampToInt(x - y);
    }
    return ClampToInt(static_cast<long long>(first.size()) - static_cast<long long>(second.size()));
}

// ---- Character sets and searching ---------------------------------------------------

bool ContainsAnyOf(std::string_view text, std::string_view set)
{
    return !set.empty() && text.find_first_of(set) != std::string_view::npos;
}

bool ContainsAnyNotOf(std::string_view text, std::string_view set)
{
    if (text.empty())
        return false;
    return set.empty() || text.find_first_not_of(set) != std::string_view::npos;
}

// Back-references need the recursive matcher, which takes stack per character.
constexpr size_t kLongestBacktrackedText = 4096;

bool MatchesRegex(const std::string& text, const std::string& pattern)
{
    // The pattern must be valid on its own: wrapping it below must not make it so.
    const std::regex alone(pattern, std::regex::ECMAScript);
    // libstdc++'s default matcher recurses once per character and overflows the stack on
    // long text. The breadth-first matcher needs stack for the pattern only; run once from
    // the start with a lazy prefix, it searches the whole text in one linear pass.
    std::regex linear;
    try {
        linear.assign("[\\s\\S]*?(?:" + pattern + ")", std::regex::ECMAScript | std::regex_constants::__polynomial);
    } catch (const std::regex_error&) {
        // Back-references need the recursive matcher: only text it can take safely.
        if (text.size() > kLongestBacktrackedText)
            throw std::regex_error(std::regex_constants::error_complexity);
        return std::regex_search(text, alone);
    }
    return std::regex_search(text, linear, std::regex_constants::match_continuous);
}


// ---- Splitting, joining, trimming, extracting ---------------------------------------

std::vector<std::string> SplitString(std::string_view text, std::string_view set, bool)
{
    std::vector<std::string> pieces;
    if (set.empty()) {
        if (!text.empty())
            pieces.emplace_back(text);
        return pieces;
    }
    ByteSet delimiters(set);
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !delimiters.Contains(text[i]))
            continue;
        if (i > start)
            pieces.emplace_back(text.substr(start, i - start));
        start = i + 1;
    }
    return pieces;
}

std::pair<size_t, size_t> FindFirstSeparator(std::string_view text,
                                             const std::vector<std::string>& separators)
{
    size_t bestAt = std::string_view::npos;
    size_t bestLength = 0;
    for (const std::string& separator : separators) {
        if (separator.empty())
            continue; // an empty separator would never move the walk on
        size_t at = text.find(separator);
        if (at < bestAt) {
            bestAt = at;
            bestLength = separator.size();
        }
    }
    if (bestAt == std::string_view::npos)
        return {text.size(), 0};
    return {bestAt, bestLength};
}

std::vector<std::string> SplitAtSeparators(std::string_view text,
                                           const std::vector<std::string>& separators, bool)
{
    // The next occurrence of each separator is remembered and searched for again only once
    // the walk has passed it: searching the whole rest for every separator at every piece
    // would make a long text of many lines cost the square of its length.
    constexpr size_t npos = std::string_view::npos;
    std::vector<size_t> next(separators.size());
    for (size_t i = 0; i < separators.size(); ++i)
        next[i] = separators[i].empty() ? npos : text.find(separators[i]);

    std::vector<std::string> pieces;
    size_t start = 0;
    while (start < text.size()) {
        size_t bestAt = npos;
        size_t bestLength = 0;
        for (size_t i = 0; i < separators.size(); ++i) {
            if (next[i] != npos && next[i] < start)
                next[i] = text.find(separators[i], start);
            if (next[i] < bestAt) { // strictly earlier: on a tie the first listed wins
                bestAt = next[i];
                bestLength = separators[i].size();
            }
        }
        if (bestAt == npos)
            break;
        if (bestAt > start)
            pieces.emplace_back(text.substr(start, bestAt - start));
        start = bestAt + bestLength;
    }
    if (start < text.size())
        pieces.emplace_back(text.substr(start));
    return pieces;
}

std::vector<std::string> SplitLines(std::string_view text)
{
    static const std::vector<std::string> kLineBreaks = {"\n", "\r", "\xE2\x80\xA8"};
    return SplitAtSeparators(text, kLineBreaks, true);
}

std::string JoinStrings(const std::vector<std::string>& list, std::string_view separator)
{
    std::string result;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(list[i]);
    }
    return result;
}

std::string SpokenList(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            text += i + 1 == items.size() ? " and " : ", ";
        text += items[i];
    }
    return text;
}

void TrimLeft(std::string& text, std::string_view set)
{
    if (set.empty())
        return;
    size_t first = text.find_first_not_of(set);
    text.erase(0, first == std::string::npos ? text.size() : first);
}

void TrimRight(std::string& text, std::string_view set)
{
    if (set.empty())
        return;
    size_t last = text.find_last_not_of(set);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

std::string TrimString(std::string_view text, std::string_view set)
{
    std::string result(text);
    TrimLeft(result, set);
    TrimRight(result, set);
    return result;
}

void RemovePrefix(std::string& text, std::string_view prefix)
{
    text.erase(0, std::min(prefix.size(), text.size()));
}

namespace {

// Takes the part before `at` out of the text and returns it; all of it when `at` is npos.
std::string TakeBefore(std::string& text, size_t at)
{
    if (at == std::string::npos) {
        std::string all = std::move(text);
        text.clear();
        return all;
    }
    std::string token = text.substr(0, at);
    text.erase(0, at);
    return token;
}

}

std::string ExtractToken(std::string& text, std::string_view set)
{
    return TakeBefore(text, set.empty() ? std::string::npos : text.find_first_of(set));
}

std::string ExtractUntil(std::string& text, std::string_view separator)
{
    if (separator.empty())
        return {};
    return TakeBefore(text, text.find(separator));
}

// ---- Replacing and escaping ---------------------------------------------------------

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement)
{
    if (search.empty())
        return;
    size_t at = text.find(search);
    if (at == std::string::npos)
        return;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    while (at != std::string::npos) {
        result.append(text, from, at - from);
        result.append(replacement);
        from = at + search.size();
        at = text.find(search, from);
    }
    result.append(text, from, std::string::npos);
    text = std::move(result);
}

std::string ToForwardSlashes(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}

std::string XmlEscape(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    AppendXmlEscaped(result, text);
    return result;
}

namespace {

using Replacement = std::pair<std::string_view, std::string_view>;

// The text with each search replaced in turn, so a later pair sees what an earlier one wrote.
std::string ReplacedInTurn(std::string_view text, std::initializer_list<Replacement> replacements)
{
    std::string result(text);
    for (const auto& [search, replacement] : replacements)
        ReplaceAll(result, search, replacement);
    return result;
}

}

std::string XmlUnescape(std::string_view text)
{
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    return ReplacedInTurn(text, {{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}});
}

std::string EscapeParentheses(std::string_view text)
{
    return ReplacedInTurn(text, {{"(", "&#40;"}, {")", "&#41;"}});
}

std::string UnescapeParentheses(std::string_view text)
{
    return ReplacedInTurn(text, {{"&#40;", "("}, {"&#41;", ")"}});
}

std::string EscapeCsvField(std::string_view text)
{
    return ReplacedInTurn(text, {{"\"", "\"\""}, {"\t", "\\t"}});
}

std::string UnescapeCsvField(std::string_view text)
{
    return ReplacedInTurn(text, {{"\"\"", "\""}, {"\\t", "\t"}});
}

void EscapeForScriptStringInPlace(std::string& text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    // One pass; the same result as the replacements one after another, backslash first.
    std::string result;
    result.reserve(text.size() + text.size() / 8);
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        switch (c) {
        case '\\': result += "\\\\"; break;
        case '\'': result += "\\'"; break;
        case '"': result += "\\\""; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        case '\xE2':
            // U+2028 ends a script line; it is dropped.
            if (i + 2 < text.size() && text[i + 1] == '\x80' && text[i + 2] == '\xA8') {
                i += 2;
                break;
            }
            result += c;
            break;
        default: result += c; break;
        }
    }
    text = std::move(result);
}

std::string EscapeForScriptString(std::string_view text)
{
    std::string result(text);
    EscapeForScriptStringInPlace(result);
    return result;
}

std::string StripRegexSpecialCharacters(std::string_view text)
{
    static const ByteSet kSpecial("-[]{}()*+?.,\\^$|#");
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (!kSpecial.Contains(c))
            result += c;
    return result;
}

// ---- Paths and URLs -----------------------------------------------------------------

namespace {

size_t LastSeparator(std::string_view path)
{
    return path.find_last_of("/\\");
}

// The word run that ends right before a "://" at or after `from`: start and end of the
// scheme word, or npos. Written by hand rather than with std::regex, whose recursive
// matcher can exhaust the stack on long runs of word characters.
std::pair<size_t, size_t> FindSchemeWord(std::string_view text, size_t from)
{
    size_t i = from;
    while (i < text.size()) {
        if (!IsWordByte(text[i])) {
            ++i;
            continue;
        }
        size_t start = i;
        while (i < text.size() && IsWordByte(text[i]))
            ++i;
        if (text.compare(i, 3, "://") == 0)
            return {start, i};
    }
    return {std::string_view::npos, std::string_view::npos};
}

}

std::string GetFileExtension(std::string_view path)
{
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    return std::string(path.substr(dot + 1));
}

std::string GetLastPathComponent(std::string_view path)
{
    size_t separator = LastSeparator(path);
    if (separator == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(separator + 1));
}

std::string GetParentPath(std::string_view path)
{
    size_t separator = LastSeparator(path);
    if (separator == std::string_view::npos)
        return std::string(path);
    return std::string(path.substr(0, separator));
}

std::string FileNameWithoutExtension(std::string_view path)
{
    size_t separator = LastSeparator(path);
    if (separator == std::string_view::npos)
        return std::string(path);
    size_t dot = path.rfind('.');
    size_t end = (dot != std::string_view::npos && dot > separator) ? dot : path.size();
    return std::string(path.substr(separator + 1, end - separator - 1));
}

std::string RemoveUrlScheme(std::string_view text)
{
    std::string result;
    size_t from = 0;
    for (;;) {
        auto [start, end] = FindSchemeWord(text, from);
        if (start == std::string_view::npos)
            break;
        result.append(text.substr(from, start - from));
        from = end + 3;
    }
    result.append(text.substr(from));
    return result;
}

std::string GetUrlScheme(std::string_view text)
{
    auto [start, end] = FindSchemeWord(text, 0);
    if (start == std::string_view::npos)
        return {};
    return ToLower(text.substr(start, end - start));
}

bool HasUrlScheme(std::string_view text)
{
    size_t end = 0;
    while (end < text.size() && IsWordByte(text[end]))
        ++end;
    return end > 0 && text.compare(end, 3, "://") == 0;
}

std::string GetUrlQuery(std::string_view url)
{
    size_t question = url.find('?');
    if (question == std::string_view::npos)
        return {};
    return std::string(url.substr(question + 1));
}

std::map<std::string, std::string> ParseQueryString(std::string_view query)
{
    std::map<std::string, std::string> values;
    for (const std::string& piece : SplitString(query, "&")) {
        size_t equals = piece.find('=');
        if (equals == std::string::npos) {
            values[PercentDecode(piece)] = std::string();
            continue;
        }
        values[PercentDecode(std::string_view(piece).substr(0, equals))] =
            PercentDecode(std::string_view(piece).substr(equals + 1));
    }
    return values;
}

std::map<std::string, std::string> ParseUrlQuery(std::string_view url)
{
    return ParseQueryString(GetUrlQuery(url));
}

// ---- Numbers, versions and identifier lists -----------------------------------------

std::string IntToString(int value) { return DecimalText(value); }
std::string IntToString(long value) { return DecimalText(value); }
std::string IntToString(long long value) { return DecimalText(value); }

std::string FormatTwoDigits(int value) { return ZeroPadded(value, value < 0 ? 3 : 2); }
std::string FormatTwoDigits(long value) { return ZeroPadded(value, value < 0 ? 3 : 2); }
std::string FormatTwoDigits(long long value) { return ZeroPadded(value, value < 0 ? 3 : 2); }

std::string FormatFourDigits(int value) { return ZeroPadded(value, 4); }
std::string FormatFourDigits(long value) { return ZeroPadded(value, 4); }
std::string FormatFourDigits(long long value) { return ZeroPadded(value, 4); }

std::vector<int> IntsFromString(std::string_view text, std::string_view set)
{
    std::vector<int> values;
    for (const std::string& piece : SplitString(text, set, false))
        values.push_back(StringToInt(piece));
    return values;
}

std::string IntsToString(const std::vector<int>& values, std::string_view separator)
{
    std::string result;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            result.append(separator);
        result.append(DecimalText(values[i]));
    }
    return result;
}

std::vector<Guid> GuidsFromString(std::string_view text, std::string_view set)
{
    std::vector<Guid> guids;
    for (const std::string& piece : SplitString(text, set, true))
        guids.emplace_back(piece);
    return guids;
}

std::string GuidsToString(const std::vector<Guid>& guids)
{
    std::string result;
    result.reserve(guids.size() * 37);
    for (size_t i = 0; i < guids.size(); ++i) {
        if (i > 0)
            result += ',';
        result += guids[i].ToString();
    }
    return result;
}

IntReadResult ReadLeadingInt(std::string_view text, int& value) noexcept
{
    if (NumberText::ToInt(text, value))
        return IntReadResult::Ok;
    // The number reader refuses both kinds alike; a digit after the blanks and the sign
    // tells a number too large from no number at all.
    size_t at = 0;
    while (at < text.size() && IsCSpace(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        ++at;
    const bool digits = at < text.size() && text[at] >= '0' && text[at] <= '9';
    return digits ? IntReadResult::OutOfRange : IntReadResult::NotANumber;
}

int StringToInt(std::string_view text)
{
    int value = 0;
    switch (ReadLeadingInt(text, value)) {
    case IntReadResult::Ok:
        return value;
    case IntReadResult::NotANumber:
        throw std::invalid_argument("stoi");
    case IntReadResult::OutOfRange:
        break;
    }
    throw std::out_of_range("stoi");
}

// ---- Base64 -------------------------------------------------------------------------

namespace {

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Every byte outside the alphabet, "=" included, reads as 0 (the value of "A").
constexpr std::array<uint8_t, 256> MakeBase64Reverse()
{
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
    return table;
}
constexpr std::array<uint8_t, 256> kBase64Reverse = MakeBase64Reverse();

constexpr size_t Base64EncodedLength(size_t n)
{
    return (n + 2) / 3 * 4;
}

// Two alphabet characters per 12 bits, so a group of three bytes takes two look-ups.
struct Base64PairTable {
    char pairs[4096][2];
    constexpr Base64PairTable() : pairs()
    {
        for (int i = 0; i < 4096; ++i) {
            pairs[i][0] = kBase64Alphabet[i >> 6];
            pairs[i][1] = kBase64Alphabet[i & 0x3F];
        }
    }
};
constexpr Base64PairTable kBase64Pairs;

void Base64EncodeInto(const uint8_t* in, size_t n, char* out)
{
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t group = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        std::memcpy(out, kBase64Pairs.pairs[group >> 12], 2);
        std::memcpy(out + 2, kBase64Pairs.pairs[group & 0xFFF], 2);
        out += 4;
    }
    if (n - i == 1) {
        out[0] = kBase64Alphabet[in[i] >> 2];
        out[1] = kBase64Alphabet[(in[i] << 4) & 0x30];
        out[2] = '=';
        out[3] = '=';
    } else if (n - i == 2) {
        out[0] = kBase64Alphabet[in[i] >> 2];
        out[1] = kBase64Alphabet[((in[i] << 4) & 0x3F) | (in[i + 1] >> 4)];
        out[2] = kBase64Alphabet[(in[i + 1] << 2) & 0x3C];
        out[3] = '=';
    }
}

// The decoded shape of a text: how many characters carry data and how many bytes they
// give. Fill is the count of "=" among the last two characters; an incomplete last group
// decodes as far as it goes (two characters give one byte, three give two, one gives
// nothing), so the length always matches the bytes written and is never negative.
struct Base64Shape {
    size_t dataCharacters = 0;
    size_t bytes = 0;
};

Base64Shape Base64DecodedShape(const uint8_t* text, size_t length)
{
    size_t fill = (text[length - 1] == '=') + (text[length - 2] == '=');
    Base64Shape shape;
    shape.dataCharacters = length - fill;
    size_t rest = shape.dataCharacters % 4;
    shape.bytes = shape.dataCharacters / 4 * 3 + (rest > 1 ? rest - 1 : 0);
    return shape;
}

void Base64DecodeInto(const uint8_t* text, const Base64Shape& shape, uint8_t* out)
{
    auto value = [&](size_t i) { return uint32_t(kBase64Reverse[text[i]]); };
    size_t i = 0;
    for (; i + 4 <= shape.dataCharacters; i += 4) {
        uint32_t group = (value(i) << 18) | (value(i + 1) << 12) | (value(i + 2) << 6) | value(i + 3);
        out[0] = static_cast<uint8_t>(group >> 16);
        out[1] = static_cast<uint8_t>(group >> 8);
        out[2] = static_cast<uint8_t>(group);
        out += 3;
    }
    size_t rest = shape.dataCharacters - i;
    if (rest >= 2)
        out[0] = static_cast<uint8_t>((value(i) << 2) | (value(i + 1) >> 4));
    if (rest == 3)
        out[1] = static_cast<uint8_t>((value(i + 1) << 4) | (value(i + 2) >> 2));
}

bool Base64InputTooShort(size_t length)
{
    if (length >= 2)
        return false;
    WriteConsoleLine("ERROR: You passed an invalid base64 string (too short). You get NULL back.");
    return true;
}

void ReportOutOfMemory(const char* line)
{
    WriteConsoleLine(line);
    WriteConsoleLine("I must stop because I could not get enough");
}

constexpr const char* kEncodeMemoryLine = "ERROR: base64 could not allocate enough memory.";
constexpr const char* kDecodeMemoryLine = "ERROR: unbase64 could not allocate enough memory.";

}

std::string Base64Encode(std::string_view bytes)
{
    std::string result;
    try {
        result.reserve(Base64EncodedLength(bytes.size()));
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(kEncodeMemoryLine);
        return {};
    }
    // Encoded a slice at a time through a small buffer and appended: sizing the text first
    // would fill a page update of megabytes with zeros only to write over them. A slice is
    // whole groups of three, so only the last one can end in padding.
    constexpr size_t kSliceBytes = 3 * 1024;
    char slice[Base64EncodedLength(kSliceBytes)];
    const auto* input = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t done = 0; done < bytes.size(); done += kSliceBytes) {
        const size_t length = std::min(kSliceBytes, bytes.size() - done);
        Base64EncodeInto(input + done, length, slice);
        result.append(slice, Base64EncodedLength(length));
    }
    return result;
}

std::string Base64Decode(std::string_view text)
{
    if (Base64InputTooShort(text.size()))
        return {};
    const auto* input = reinterpret_cast<const uint8_t*>(text.data());
    Base64Shape shape = Base64DecodedShape(input, text.size());
    std::string result;
    try {
        result.resize(shape.bytes);
    } catch (const std::bad_alloc&) {
        ReportOutOfMemory(kDecodeMemoryLine);
        return {};
    }
    Base64DecodeInto(input, shape, reinterpret_cast<uint8_t*>(result.data()));
    return result;
}

std::unique_ptr<uint8_t[]> Base64EncodeBuffer(const uint8_t* bytes, uint32_t length,
                                              uint32_t& resultLength)
{
    resultLength = 0;
    size_t encoded = Base64EncodedLength(length);
    if (encoded > UINT32_MAX) {
        ReportOutOfMemory(kEncodeMemoryLine);
        return nullptr;
    }
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[encoded + 1]);
    if (!buffer) {
        ReportOutOfMemory(kEncodeMemoryLine);
        return nullptr;
    }
    Base64EncodeInto(bytes, length, reinterpret_cast<char*>(buffer.get()));
    buffer[encoded] = 0;
    resultLength = static_cast<uint32_t>(encoded);
    return buffer;
}

std::unique_ptr<uint8_t[]> Base64DecodeBuffer(const uint8_t* text, uint32_t length,
                                              uint32_t& resultLength)
{
    resultLength = 0;
    if (Base64InputTooShort(length))
        return nullptr;
    Base64Shape shape = Base64DecodedShape(text, length);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[shape.bytes + 1]);
    if (!buffer) {
        ReportOutOfMemory(kDecodeMemoryLine);
        return nullptr;
    }
    Base64DecodeInto(text, shape, buffer.get());
    buffer[shape.bytes] = 0;
    resultLength = static_cast<uint32_t>(shape.bytes);
    return buffer;
}

// ---- Percent encoding -----------------------------------------------------------------

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}

std::string PercentEncode(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(text.size());
    for (char c : text) {
        if (IsAsciiAlnum(c)) {
            result += c;
            continue;
        }
        auto byte = static_cast<unsigned char>(c);
        result += '%';
        result += kHex[byte >> 4];
        result += kHex[byte & 0x0F];
    }
    return result;
}

std::string PercentDecode(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            result += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
            continue;
        }
        result += text[i];
    }
    return result;
}

// ---- UTF-8 ----------------------------------------------------------------------------

namespace {

// Length of the valid sequence that starts at `at` (1 to 4), or 0 when the bytes there
// are not one. Single bytes run from 0x01 to 0x7E; the caller handles the zero byte.
size_t ValidSequenceLength(const unsigned char* s, size_t at, size_t size)
{
    unsigned char lead = s[at];
    if (lead >= 0x01 && lead <= 0x7E)
        return 1;
    unsigned secondLow = 0, secondHigh = 0;
    size_t length = FMCharacterSet::LeadSequenceLength(lead, secondLow, secondHigh);
    if (length == 0 || size - at < length)
        return 0;
    if (s[at + 1] < secondLow || s[at + 1] > secondHigh)
        return 0;
    for (size_t k = 2; k < length; ++k)
        if (s[at + k] < 0x80 || s[at + k] > 0xBF)
            return 0;
    return length;
}

// True when none of the eight bytes is zero, 0x7F or above 0x7F.
inline bool PlainAsciiWord(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHighs = 0x8080808080808080ull;
    uint64_t zero = (word - kOnes) & ~word;
    uint64_t del = word ^ 0x7F7F7F7F7F7F7F7Full;
    uint64_t isDel = (del - kOnes) & ~del;
    return ((word | zero | isDel) & kHighs) == 0;
}

}

bool IsValidUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    size_t at = 0;
    while (at < size) {
        if (size - at >= 8) {
            uint64_t word;
            std::memcpy(&word, s + at, 8);
            if (PlainAsciiWord(word)) {
                at += 8;
                continue;
            }
        }
        if (s[at] == 0)
            return true;
        size_t length = ValidSequenceLength(s, at, size);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

namespace {

// The length of the character a lead byte begins; 1 for any byte that begins none.
size_t LeadSequenceLength(unsigned char lead)
{
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// The bytes at the end of the piece that begin a character the piece does not finish.
size_t UnfinishedTail(std::string_view bytes)
{
    for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
        const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        return LeadSequenceLength(byte) > back ? back : 0;
    }
    return 0;
}

// As much of a file's start as tells UTF-16 text: a line of a few words.
constexpr size_t kUtf16HeadBytes = 64;

// True when the bytes in one of the two alternating places are all zero and those in the
// other are not: UTF-16 text of ASCII letters, in either byte order.
bool EveryOtherByteZero(std::string_view bytes)
{
    bool zero[2] = {true, true};
    bool text[2] = {false, false};
    for (size_t i = 0; i < bytes.size(); ++i) {
        zero[i % 2] = zero[i % 2] && bytes[i] == '\0';
        text[i % 2] = text[i % 2] || bytes[i] != '\0';
    }
    return bytes.size() >= 2 && ((zero[0] && text[1]) || (zero[1] && text[0]));
}

}

bool FMUtf8Check::Add(std::string_view bytes)
{
    if (m_failed)
        return false;
    m_head.append(bytes.substr(0, std::min(bytes.size(), kUtf16HeadBytes - m_head.size())));
    const std::uint64_t givenBefore = m_given;
    m_given += bytes.size();
    const size_t zero = bytes.find('\0');
    // What comes before a zero byte is checked first, so that a broken character there is the
    // fault it is.
    m_failed = !AddCharacters(bytes.substr(0, zero));
    if (m_failed || zero == std::string_view::npos)
        return !m_failed;
    m_zeroAt = givenBefore + zero + 1;
    m_failed = true;
    return false;
}

bool FMUtf8Check::AddCharacters(std::string_view bytes)
{
    while (!m_unfinished.empty() && !bytes.empty() &&
           m_unfinished.size() < LeadSequenceLength(static_cast<unsigned char>(m_unfinished[0]))) {
        // Broken as soon as a byte that continues no character comes, wherever the pieces end.
        if ((static_cast<unsigned char>(bytes[0]) & 0xC0) != 0x80)
            return false;
        m_unfinished += bytes[0];
        bytes.remove_prefix(1);
    }
    if (!m_unfinished.empty() &&
        m_unfinished.size() == LeadSequenceLength(static_cast<unsigned char>(m_unfinished[0]))) {
        if (!IsValidUtf8(m_unfinished))
            return false;
        m_unfinished.clear();
    }
    if (m_unfinished.empty()) {
        const size_t tail = UnfinishedTail(bytes);
        if (!IsValidUtf8(bytes.substr(0, bytes.size() - tail)))
            return false;
        m_unfinished.assign(bytes.substr(bytes.size() - tail));
    }
    return true;
}

std::string FMUtf8Check::Why() const
{
    if (m_head.starts_with("\xFF\xFE") || m_head.starts_with("\xFE\xFF"))
        return "it may be UTF-16 text: it begins with a UTF-16 byte-order mark";
    if (m_zeroAt == 0)
        return {};
    if (EveryOtherByteZero(m_head))
        return "it may be UTF-16 text: every other byte is zero";
    return "it holds a zero byte, at byte " + std::to_string(m_zeroAt);
}

std::string SanitizeUtf8(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t size = text.size();
    std::string result;
    result.reserve(size);
    for (size_t at = 0; at < size;) {
        unsigned char byte = s[at];
        if (byte == 0)
            break;
        if (byte == 0x09 || byte == 0x0A || byte == 0x0D || (byte >= 0x20 && byte <= 0x7E)) {
            result += static_cast<char>(byte);
            ++at;
            continue;
        }
        size_t length = byte >= 0x80 ? ValidSequenceLength(s, at, size) : 0;
        if (length > 1) {
            result.append(text.substr(at, length));
            at += length;
            continue;
        }
        result += "\xEF\xBF\xBD";
        ++at;
    }
    return result;
}

namespace {

[[noreturn]] void ThrowConversionError()
{
    throw std::range_error("wstring_convert");
}

}

void AppendUtf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::wstring Utf8ToWide(std::string_view text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    std::wstring result;
    result.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (s[at] < 0x80) {
            // Every ASCII byte is a character here, the zero byte and DEL included.
            result += static_cast<wchar_t>(s[at++]);
            continue;
        }
        char32_t code = 0;
        at += FMCharacterSet::DecodeAt(text, at, code);
        if (code == FMCharacterSet::kInvalidByte)
            ThrowConversionError();
        if (code < 0x10000) {
            result += static_cast<wchar_t>(code);
            continue;
        }
        code -= 0x10000;
        result += static_cast<wchar_t>(0xD800 + (code >> 10));
        result += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    }
    return result;
}

std::string WideToUtf8(std::wstring_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto code = static_cast<uint32_t>(text[i]);
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size()) {
            auto low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // A pair, as Utf8ToWide writes above U+FFFF: one code point.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            ThrowConversionError();
        AppendUtf8(result, code);
    }
    return result;
}

}
