#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Free functions on text. Text is a std::string of UTF-8 bytes; every position, length
// and character set counts bytes (a set is a text whose bytes are its members; a
// multi-byte character in a set stands for its separate bytes). Only the UTF-8
// functions look at whole characters.
namespace FMLibrary {

class Guid;

// ---- Case and comparison ----------------------------------------------------------

// Lower-cases the ASCII letters only, whatever the locale (for keys and file names); every
// other byte stays. Names compare through FoldCase and the comparisons below.
std::string ToLower(std::string_view text);
// Upper-cases the ASCII letters only; every other byte stays.
std::string ToUpper(std::string_view text);
// Unicode's simple case folding of every UTF-8 character, whatever the locale: "Élise" and
// "ÉLISE" give "élise", "ẞ" gives "ß" (no letter becomes two). A byte that starts no UTF-8
// character stays as it is.
std::string FoldCase(std::string_view text);
// The four comparisons below compare as FoldCase does, whatever the locale: letter case
// counts in no alphabet, and the byte lengths of the two may differ.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
// Byte position in text of the first occurrence, -1 when absent, 0 for an empty needle.
int64_t FindIgnoreCase(std::string_view text, std::string_view needle);
bool ContainsIgnoreCase(std::string_view text, std::string_view needle);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
std::string CommonPrefix(std::string_view a, std::string_view b);
// Empty when either text is empty.
std::string CommonSuffix(std::string_view a, std::string_view b);
// Dotted numbers part by part ("1.2.10"); the first differing part decides (its
// difference), else the difference of the part counts: 1.2 against 1.2.0 is -1.
int CompareVersions(std::string_view a, std::string_view b);

// ---- Character sets and searching -------------------------------------------------

bool ContainsAnyOf(std::string_view text, std::string_view set);
bool ContainsAnyNotOf(std::string_view text, std::string_view set);
// Compiles the ECMAScript pattern on every call and searches the whole text for it, in
// stack that does not grow with the text. Throws std::regex_error for an invalid pattern,
// and for a pattern with back-references on a text longer than a few thousand bytes.
bool MatchesRegex(const std::string& text, const std::string& pattern);

// ---- Splitting, joining, trimming, extracting -------------------------------------

// Splits at every byte of the set; empty pieces are never produced, whatever the flag
// says. An empty set gives the whole text as one piece; an empty text no piece.
std::vector<std::string> SplitString(std::string_view text, std::string_view set,
                                     bool skipEmpty = true);
// Splits at every occurrence of any separator; no empty piece, whatever the flag says.
std::vector<std::string> SplitAtSeparators(std::string_view text,
                                           const std::vector<std::string>& separators,
                                           bool skipEmpty = true);
// The earliest occurrence of any separator (the first listed wins a tie) as position and
// length; (text length, 0) when none occurs.
std::pair<size_t, size_t> FindFirstSeparator(std::string_view text,
                                             const std::vector<std::string>& separators);
// Lines split at LF, CR and U+2028; empty lines are dropped.
std::vector<std::string> SplitLines(std::string_view text);
std::string JoinStrings(const std::vector<std::string>& list, std::string_view separator);
// "A", "A and B", "A, B and C": items as a sentence lists them.
std::string SpokenList(const std::vector<std::string>& items);

void TrimLeft(std::string& text, std::string_view set);
void TrimRight(std::string& text, std::string_view set);
std::string TrimString(std::string_view text, std::string_view set);
// Erases as many leading bytes as the prefix has, without comparing them.
void RemovePrefix(std::string& text, std::string_view prefix);
// Returns the part before the first byte of the set and erases it from the text; the
// delimiter stays at the front. Without a delimiter returns the whole text and empties it.
std::string ExtractToken(std::string& text, std::string_view set);
// The same with a whole separator text; an empty separator returns "" and changes nothing.
std::string ExtractUntil(std::string& text, std::string_view separator);

// ---- Replacing and escaping -------------------------------------------------------

// Replaces every occurrence left to right; inserted text is never searched again. An
// empty search text changes nothing.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);
std::string ToForwardSlashes(std::string_view text);
// & < > and the double quote; the apostrophe stays.
std::string XmlEscape(std::string_view text);
// Decodes each of &lt; &gt; &quot; &amp; once: "&amp;lt;" gives "&lt;".
std::string XmlUnescape(std::string_view text);
// Parentheses as "&#40;" and "&#41;", for search-condition texts.
std::string EscapeParentheses(std::string_view text);
std::string UnescapeParentheses(std::string_view text);
// Double quotes doubled, tabs written as backslash and t.
std::string EscapeCsvField(std::string_view text);
std::string UnescapeCsvField(std::string_view text);
// For a quoted script string: one trailing LF dropped; backslash, apostrophe, double
// quote, LF and CR escaped; U+2028 removed.
std::string EscapeForScriptString(std::string_view text);
void EscapeForScriptStringInPlace(std::string& text);
// Removes every byte of - [ ] { } ( ) * + ? . , \ ^ $ | #
std::string StripRegexSpecialCharacters(std::string_view text);

// ---- Paths and URLs ("/" and "\" both separate path components) -------------------

std::string GetFileExtension(std::string_view path);
std::string GetLastPathComponent(std::string_view path);
std::string GetParentPath(std::string_view path);
std::string FileNameWithoutExtension(std::string_view path);
// Removes every "scheme://" (a word of letters, digits or underscores, then "://").
std::string RemoveUrlScheme(std::string_view text);
// The first "scheme://" anywhere in the text, its word lower-cased; empty when none.
std::string GetUrlScheme(std::string_view text);
// True when the text begins with "scheme://".
bool HasUrlScheme(std::string_view text);
// The part after the first "?"; empty when there is none.
std::string GetUrlQuery(std::string_view url);
// Pieces between "&", each "key=value" percent-decoded; the last occurrence of a key wins.
std::map<std::string, std::string> ParseQueryString(std::string_view query);
std::map<std::string, std::string> ParseUrlQuery(std::string_view url);

// ---- Numbers, versions and identifier lists ---------------------------------------

std::string IntToString(int value);
std::string IntToString(long value);
std::string IntToString(long long value);
// At least two digits: 5 gives "05", -5 "-05", 123 "123".
std::string FormatTwoDigits(int value);
std::string FormatTwoDigits(long value);
std::string FormatTwoDigits(long long value);
// At least four characters, zero-padded: 7 gives "0007", -7 "-007".
std::string FormatFourDigits(int value);
std::string FormatFourDigits(long value);
std::string FormatFourDigits(long long value);
// Each piece read as std::stoi does; throws std::invalid_argument for a piece that does
// not begin with a number and std::out_of_range for one beyond int.
std::vector<int> IntsFromString(std::string_view text, std::string_view set);
std::string IntsToString(const std::vector<int>& values, std::string_view separator);
// Pieces between delimiter bytes (empty pieces dropped), each read leniently as a Guid.
std::vector<Guid> GuidsFromString(std::string_view text, std::string_view set);
// Guid texts joined with ",".
std::string GuidsToString(const std::vector<Guid>& guids);

// The value of one hexadecimal digit in either case, -1 for any other character.
constexpr int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads an int the way std::stoi does in base 10 (leading white space skipped, optional
// sign, the longest run of digits, the rest ignored), independent of the process locale
// and without throwing.
enum class IntReadResult { Ok, NotANumber, OutOfRange };
IntReadResult ReadLeadingInt(std::string_view text, int& value) noexcept;
// The same, throwing std::invalid_argument or std::out_of_range as std::stoi does.
int StringToInt(std::string_view text);

// ---- Encodings --------------------------------------------------------------------

std::string Base64Encode(std::string_view bytes);
// Decodes leniently: a byte outside the alphabet counts as "A"; an unpadded last group is
// decoded as far as it goes. Fewer than two characters are refused with a message on
// standard output and give an empty result.
std::string Base64Decode(std::string_view text);
// Buffer forms: the result is zero-terminated (not counted in the length); null when
// the input is refused or memory runs out.
std::unique_ptr<uint8_t[]> Base64EncodeBuffer(const uint8_t* bytes, uint32_t length,
                                              uint32_t& resultLength);
std::unique_ptr<uint8_t[]> Base64DecodeBuffer(const uint8_t* text, uint32_t length,
                                              uint32_t& resultLength);
// ASCII letters and digits stay; every other byte becomes "%" and two upper-case digits.
std::string PercentEncode(std::string_view text);
// "%" and two hex digits (either case) become that byte; everything else is copied.
std::string PercentDecode(std::string_view text);
// Strict UTF-8 up to the first zero byte (which ends the walk with true); single bytes
// are 0x01 to 0x7E, so DEL (0x7F) is refused and control bytes pass. A file's text is
// checked with FMUtf8Check, which a zero byte fails.
bool IsValidUtf8(std::string_view text);
// Checks the text of a file, given in pieces (its blocks), to its last byte: every byte must
// be UTF-8 as IsValidUtf8 takes it, and a zero byte, which no text file holds, fails it too
// (a UTF-16 file holds one in every other place). A character split between two pieces is
// checked once it is complete.
class FMUtf8Check {
public:
    // False once the text given so far is not UTF-8 text.
    bool Add(std::string_view bytes);
    // False when the text ended inside a character.
    bool End() const { return m_unfinished.empty(); }
    // Why the text failed, when its bytes tell more than that a character is broken: "it may
    // be UTF-16 text: every other byte is zero" (or: it begins with a UTF-16 byte-order
    // mark), "it holds a zero byte, at byte 12"; empty otherwise. UTF-16 is told from the
    // first bytes given up to the fault, so a file's first piece should be more than a few.
    std::string Why() const;

private:
    bool AddCharacters(std::string_view bytes);

    std::string m_unfinished;
    // The first bytes of the text, which tell UTF-16 apart from a stray zero byte.
    std::string m_head;
    // The bytes given so far, and the 1-based place of the zero byte found (0 for none).
    std::uint64_t m_given = 0;
    std::uint64_t m_zeroAt = 0;
    bool m_failed = false;
};
// Copies tab, LF, CR, 0x20-0x7E and valid sequences; every other byte becomes U+FFFD.
// Ends at the first zero byte.
std::string SanitizeUtf8(std::string_view text);
// Appends the code point (at most U+10FFFF, no surrogate) in UTF-8.
void AppendUtf8(std::string& out, uint32_t code);
// UTF-8 to UTF-16 code units held in wchar_t (a surrogate pair above U+FFFF). Throws
// std::range_error on text that is not UTF-8.
std::wstring Utf8ToWide(std::string_view text);
// Each element one code point, a surrogate pair one code point. Throws std::range_error
// for a lone surrogate or a value above U+10FFFF.
std::string WideToUtf8(std::wstring_view text);

}
