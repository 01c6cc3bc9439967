#pragma once

#include <string>
#include <string_view>

namespace FMLibrary {

// Appends the text with "&", "<", ">" and the double quote turned into entities (the
// apostrophe stays), straight into the writer's buffer without a temporary copy.
void AppendXmlEscaped(std::string& buffer, std::string_view text);

// The tree writer's form: as AppendXmlEscaped, and a carriage return as "&#13;", which the
// reader would otherwise turn into a line feed; a text of blanks alone starts with a character
// reference, since the reader would otherwise drop it.
void AppendXmlTextEscaped(std::string& buffer, std::string_view text);

// True when the text holds a control byte other than tab, line feed and carriage return
// (a zero byte included) or a broken UTF-8 sequence: what the reader repairs.
bool XmlTextNeedsRepair(std::string_view text);

// Parsed text with its references resolved: the five predefined entities and character
// references. A reference to what XML cannot hold (a control character, a surrogate, a number
// beyond U+10FFFF) becomes U+FFFD and sets the flag; any other "&" stays as written, so an
// entity nobody declared to us is kept and nothing outside the text is read.
std::string ResolveXmlReferences(std::string_view text, bool& repaired);

// True when XML 1.0 cannot carry the text so that the reader gives back the same bytes:
// a control character other than tab, line feed and carriage return, DEL, broken UTF-8,
// or a text of blanks only (read back as no text). Stored values like these are written
// in Base64, their element marked with kXmlBase64Attribute="kXmlBase64".
bool NeedsXmlBase64(std::string_view text);
inline constexpr const char* kXmlBase64Attribute = "encoding";
inline constexpr const char* kXmlBase64 = "base64";

}
