#pragma once

#include <string>
#include <string_view>

namespace FMLibrary {

// Appends the text with "&", "<", ">" and the double quote turned into entities (the
// apostrophe stays), straight into the writer's buffer without a temporary copy.
void AppendXmlEscaped(std::string& buffer, std::string_view text);

// The tree writer's form of text beside other markup: as AppendXmlEscaped, and a carriage return
// as "&#13;", which the reader would otherwise turn into a line feed; a text of blanks alone starts
// with a character reference, since the reader would otherwise drop it.
void AppendXmlTextEscaped(std::string& buffer, std::string_view text);

// The form of an element's value: as AppendXmlTextEscaped, but blanks alone go as they are. The
// reader keeps them where they are all the element holds; beside child elements they read back as
// the layout does, as nothing, instead of joining the layout into a value that grows with each save.
void AppendXmlContentEscaped(std::string& buffer, std::string_view text);

// The form of an attribute value: as AppendXmlEscaped, and a line feed, tab or carriage return
// as "&#10;", "&#9;" or "&#13;": other readers turn each of them, written as it is, into a blank.
void AppendXmlAttributeEscaped(std::string& buffer, std::string_view text);

// True when the text holds a control byte other than tab, line feed and carriage return
// (a zero byte included) or a broken UTF-8 sequence: what the reader repairs.
bool XmlTextNeedsRepair(std::string_view text);

// Parsed text with its references resolved: the five predefined entities and character
// references. A reference to what XML cannot hold (a control character, a surrogate, a number
// beyond U+10FFFF) becomes U+FFFD and sets the flag; any other "&" stays as written, so an
// entity nobody declared to us is kept and nothing outside the text is read. The first such
// entity reference ("&name;") met goes into unknownEntity while that is empty: written back,
// it would be the reference's text, no longer the reference.
std::string ResolveXmlReferences(std::string_view text, bool& repaired, std::string& unknownEntity);

// True when XML 1.0 cannot carry the text so that every reader gives back the same bytes:
// a control character other than tab, line feed and carriage return, DEL, broken UTF-8,
// or a text of blanks only (which earlier readers of stored files read back as no text).
// Stored values like these are written in Base64, their element marked with
// kXmlBase64Attribute="kXmlBase64".
bool NeedsXmlBase64(std::string_view text);
inline constexpr const char* kXmlBase64Attribute = "encoding";
inline constexpr const char* kXmlBase64 = "base64";

}
