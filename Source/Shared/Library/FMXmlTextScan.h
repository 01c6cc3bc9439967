#pragma once

#include <string>
#include <string_view>

namespace tinyxml2 {
class XMLDocument;
}

namespace FMLibrary {

// Scans of document text for what the XML library does not tell: why a text has no
// declaration at its start, the encoding the declaration names, a DOCTYPE's internal subset,
// the element texts of blanks alone that the library drops, and where and why it stopped.

// One sentence on what stands at the start of a text that does not begin with "<?xml".
std::string MissingDeclarationDetail(std::string_view text);

// The encoding named by the declaration at the start of the text; empty when it names none.
std::string_view DeclaredEncoding(std::string_view text);

// The internal subset of the DOCTYPE before the root element, from its "[" to its "]" (to the
// end of the text when it has none); empty when the DOCTYPE has no subset or there is none.
std::string_view DoctypeInternalSubset(std::string_view text);

// The library takes the blanks that are all an element holds (<a>  </a>) for layout and drops
// them. False when the text holds no such element; otherwise true, with the text in "marked",
// where each such run begins with a character reference for its first blank (a line end as
// "&#10;", as the library reads it in text), so the library keeps the run as the element's text.
bool MarkBlankElementTexts(std::string_view text, std::string& marked);

// One sentence on where the library stopped reading the text and at what.
std::string ParseFailureDetail(std::string_view text, const tinyxml2::XMLDocument& failed);

}
