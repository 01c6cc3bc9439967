#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Joining, splitting, XML and CSV escaping and replace-all operations for the application
// shell and the script bridge. Text is UTF-8; positions and lengths count bytes, while
// splitting and XML filtering judge whole characters. None of these reports an error.
namespace FMLibrary {

class FMAttributedText;
class FMCharacterSet;

// ---- Lists ------------------------------------------------------------------------

// For each object in turn, the first index of an equal element of the list; objects the
// list does not hold are skipped.
std::set<size_t> IndexesForObjects(const std::vector<std::string>& list,
                                   const std::vector<std::string>& objects);
// The elements with the delimiter between neighbours; "" for an empty list.
std::string StringWithArray(const std::vector<std::string>& list, std::string_view delimiter);
std::string StringWithIntArray(const std::vector<int>& numbers, std::string_view delimiter);
// True for no text (null) and for "", false for a text of spaces.
bool IsEmptyString(const std::string* text);

// ---- Splitting and checking -------------------------------------------------------

// The pieces between runs of separator characters; never an empty piece.
std::vector<std::string> ExplodeOnCharacters(std::string_view text, const FMCharacterSet& separators);
// The same with the set of the characters of a UTF-8 text.
std::vector<std::string> ExplodeOnStringChars(std::string_view text, std::string_view separators);
// Only the digits 0 to 9 (true for ""): no sign, blank or decimal point.
bool IsValidInteger(std::string_view text);

// ---- Escaping ---------------------------------------------------------------------

// "&", then (with the flag) the double quote, then "<" and ">" as entities; the
// apostrophe stays.
std::string StringByEncodingXmlCharacters(std::string_view text, bool includeQuotes);
// "&quot;", "&lt;", "&gt;", "&#10" (four characters: a ";" after it stays) and last
// "&amp;" decoded, each once.
std::string StringByDecodingXmlCharacters(std::string_view text);
std::string UnescapeXmlString(std::string_view text);
// Double quotes doubled, tabs written as backslash and t.
std::string ValidCsvString(std::string_view text);
// Without the characters that XML 1.0 does not allow, and without bytes that are not
// UTF-8. The set is built on first use and kept: the first calls must not race.
std::string ValidXmlString(std::string_view text);
// ValidXmlString's removal, then the encoding.
std::string ValidXmlStringWithEscapes(std::string_view text, bool includeQuotes);
// Each run of two or more spaces (U+0020 only) becomes one.
std::string StringByRemovingMultipleSpaces(std::string_view text);

// ---- Replacing --------------------------------------------------------------------

// Search options, combinable. Matching is by bytes; case-insensitive matching folds the
// ASCII letters only.
enum FMStringCompareOptions : unsigned {
    kCaseInsensitiveSearch = 1,
    kLiteralSearch = 2,
    kBackwardsSearch = 4, // from the end of the range towards its start
    kAnchoredSearch = 8,  // only at the start of the range (its end when backwards)
};

// Bytes [location, location + length); cut at the end of the text it is applied to.
struct FMTextRange {
    size_t location;
    size_t length;
};

// Every occurrence of the target inside the range replaced once; inserted text is never
// searched again and text outside the range is never touched. An empty target changes
// nothing.
std::string StringByReplacingOccurrences(std::string_view text, std::string_view target,
                                         std::string_view replacement, unsigned options, FMTextRange range);
// Over the whole text with no options.
std::string StringByReplacingOccurrences(std::string_view text, std::string_view target,
                                         std::string_view replacement);

// The same on an attributed text, in place: the new bytes of each occurrence take the
// attributes of its first byte.
void ReplaceOccurrences(FMAttributedText& text, std::string_view target, std::string_view replacement,
                        unsigned options, FMTextRange range);
FMAttributedText StringByReplacingOccurrences(const FMAttributedText& text, std::string_view target,
                                              std::string_view replacement, unsigned options,
                                              FMTextRange range);
FMAttributedText StringByReplacingOccurrences(const FMAttributedText& text, std::string_view target,
                                              std::string_view replacement);

}
