#include "Library/FMXmlTextScan.h"

#include <algorithm>
#include <vector>

#include <tinyxml2.h>

#include "Library/FMStringUtilities.h"

namespace FMLibrary {

namespace {

constexpr size_t npos = std::string_view::npos;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A piece of the text fit for a sentence: line breaks and tabs as blanks, at most the given
// number of bytes (cut before a character, not inside one) and "..." when cut.
std::string Shown(std::string_view text, size_t most)
{
    size_t size = std::min(text.size(), most);
    while (size < text.size() && size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) {
        --size;
    }
    std::string shown = SanitizeUtf8(text.substr(0, size));
    std::replace_if(shown.begin(), shown.end(), [](char c) { return IsBlank(c); }, ' ');
    return size < text.size() ? shown + "..." : shown;
}

// Just past the piece of markup that begins at "at" as the library reads it, for every kind
// but a start tag: a comment, a CDATA section, an instruction, a "<!" declaration or an end tag
// (the last two end at the first ">"). npos when the text ends first.
size_t PastMarkup(std::string_view text, size_t at)
{
    const std::string_view rest = text.substr(at);
    const auto past = [text, at](std::string_view end, size_t from) {
        const size_t found = text.find(end, at + from);
        return found == npos ? npos : found + end.size();
    };
    if (rest.starts_with("<!--")) {
        return past("-->", 4);
    }
    if (rest.starts_with("<![CDATA[")) {
        return past("]]>", 9);
    }
    if (rest.starts_with("<?")) {
        return past("?>", 2);
    }
    return past(">", 1);
}

bool IsStartTag(std::string_view text, size_t at)
{
    return at + 1 < text.size() && text[at + 1] != '/' && text[at + 1] != '!' && text[at + 1] != '?';
}

// Just past the ">" of the start tag at "at", a ">" inside a quoted attribute value skipped;
// npos when the text ends first.
size_t PastStartTag(std::string_view text, size_t at)
{
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '"' || text[i] == '\'') {
            i = text.find(text[i], i + 1);
            if (i == npos) {
                return npos;
            }
        } else if (text[i] == '>') {
            return i + 1;
        }
    }
    return npos;
}

size_t PastDeclaration(std::string_view text)
{
    return text.starts_with("<?xml") ? PastMarkup(text, 0) : 0;
}

// Where the root element's start tag begins; npos when there is none.
size_t RootStart(std::string_view text)
{
    for (size_t at = text.find('<', PastDeclaration(text)); at != npos; at = text.find('<', at)) {
        if (IsStartTag(text, at)) {
            return at;
        }
        at = PastMarkup(text, at);
    }
    return npos;
}

// Just past the "]" that closes the internal subset opened at "open", with quoted literals,
// comments and instructions inside it skipped; the end of the text when nothing closes it.
size_t PastSubset(std::string_view text, size_t open)
{
    for (size_t i = open + 1; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i);
        if (text[i] == '"' || text[i] == '\'') {
            i = text.find(text[i], i + 1);
        } else if (rest.starts_with("<!--") || rest.starts_with("<?")) {
            i = PastMarkup(text, i);
            i = i == npos ? npos : i - 1;
        } else if (text[i] == ']') {
            return i + 1;
        }
        if (i == npos) {
            break;
        }
    }
    return text.size();
}

// The character reference that stands for the first blank of an element's text, and how many
// bytes of the text it takes: a line end (CR LF, or CR alone) is a line feed in text.
std::pair<std::string_view, size_t> ReferenceForBlank(std::string_view text, size_t at)
{
    switch (text[at]) {
    case ' ': return {"&#32;", 1};
    case '\t': return {"&#9;", 1};
    case '\n': return {"&#10;", 1};
    default: return {"&#10;", at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1};
    }
}

// Whether the end tag at "at" may follow blanks that are an element's whole text: a quick test
// for every end tag, which rules out the usual layout (blanks after an end tag or after an
// empty-element tag) and leaves the careful scan to texts where it may not.
bool MayFollowBlankElementText(std::string_view text, size_t at)
{
    if (at == 0 || !IsBlank(text[at - 1])) {
        return false;
    }
    size_t before = at - 1;
    while (before > 0 && IsBlank(text[before])) {
        --before;
    }
    if (text[before] != '>' || (before > 0 && text[before - 1] == '/')) {
        return false;
    }
    const size_t open = text.rfind('<', before);
    const bool endTag = open != npos && text[open + 1] == '/' &&
                        text.substr(open, before - open).find_first_of("\"'") == npos;
    return !endTag;
}

}

std::string MissingDeclarationDetail(std::string_view text)
{
    if (text.empty()) {
        return "The document is empty.";
    }
    if (text.starts_with(kByteOrderMark)) {
        return text.substr(kByteOrderMark.size()).starts_with("<?xml")
                   ? "The document begins with a byte order mark (EF BB BF) before its XML declaration."
                   : "The document begins with a byte order mark (EF BB BF) and has no XML declaration.";
    }
    const size_t content = text.find_first_not_of(" \t\r\n");
    if (content != 0 && content != npos && text.substr(content).starts_with("<?xml")) {
        return "The document begins with white space before its XML declaration.";
    }
    if (content == npos) {
        return "The document holds only white space.";
    }
    const std::string_view start = text.substr(content);
    return "The document has no XML declaration at its start; it begins with \"" +
           Shown(start.substr(0, start.find_first_of("\r\n")), 60) + "\".";
}

std::string_view DeclaredEncoding(std::string_view text)
{
    if (!text.starts_with("<?xml")) {
        return {};
    }
    const std::string_view declaration = text.substr(0, text.find("?>"));
    const auto skipBlanks = [declaration](size_t at) {
        while (at < declaration.size() && IsBlank(declaration[at])) {
            ++at;
        }
        return at;
    };
    for (size_t at = declaration.find("encoding"); at != npos; at = declaration.find("encoding", at + 1)) {
        if (!IsBlank(declaration[at - 1])) {
            continue;
        }
        size_t value = skipBlanks(at + 8);
        if (value >= declaration.size() || declaration[value] != '=') {
            continue;
        }
        value = skipBlanks(value + 1);
        if (value >= declaration.size() || (declaration[value] != '"' && declaration[value] != '\'')) {
            continue;
        }
        const size_t close = declaration.find(declaration[value], value + 1);
        return close == npos ? std::string_view() : declaration.substr(value + 1, close - value - 1);
    }
    return {};
}

std::string_view DoctypeInternalSubset(std::string_view text)
{
    // Only comments, instructions and blanks may stand between the declaration and a DOCTYPE.
    size_t at = PastDeclaration(text);
    while (at < text.size()) {
        if (IsBlank(text[at])) {
            ++at;
            continue;
        }
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--") || rest.starts_with("<?")) {
            at = PastMarkup(text, at);
            continue;
        }
        if (!rest.starts_with("<!")) {
            return {};
        }
        // A subset opens before the declaration's ">", outside its quoted identifiers.
        for (size_t i = at + 2; i < text.size(); ++i) {
            if (text[i] == '"' || text[i] == '\'') {
                i = text.find(text[i], i + 1);
                if (i == npos) {
                    return {};
                }
            } else if (text[i] == '>') {
                return {};
            } else if (text[i] == '[') {
                return text.substr(i, PastSubset(text, i) - i);
            }
        }
        return {};
    }
    return {};
}

bool MarkBlankElementTexts(std::string_view text, std::string& marked)
{
    // The quick test finds no candidate in almost every document; only then is the text read
    // piece by piece as the library reads it, so nothing in a comment, CDATA section, instruction
    // or attribute value is taken for an element.
    bool candidate = false;
    for (size_t at = text.find("</"); at != npos && !candidate; at = text.find("</", at + 2)) {
        candidate = MayFollowBlankElementText(text, at);
    }
    if (!candidate) {
        return false;
    }
    std::vector<size_t> blankTexts;
    for (size_t at = text.find('<'); at != npos; at = text.find('<', at)) {
        if (!IsStartTag(text, at)) {
            at = PastMarkup(text, at);
            continue;
        }
        at = PastStartTag(text, at);
        if (at == npos) {
            break;
        }
        if (text[at - 2] == '/') {
            continue;
        }
        size_t blanks = at;
        while (blanks < text.size() && IsBlank(text[blanks])) {
            ++blanks;
        }
        if (blanks > at && text.substr(blanks).starts_with("</")) {
            blankTexts.push_back(at);
        }
    }
    if (blankTexts.empty()) {
        return false;
    }
    marked.clear();
    marked.reserve(text.size() + 5 * blankTexts.size());
    size_t copied = 0;
    for (const size_t at : blankTexts) {
        const auto [reference, taken] = ReferenceForBlank(text, at);
        marked.append(text.substr(copied, at - copied));
        marked.append(reference);
        copied = at + taken;
    }
    marked.append(text.substr(copied));
    return true;
}

std::string ParseFailureDetail(std::string_view text, const tinyxml2::XMLDocument& failed)
{
    const std::string line = "line " + std::to_string(failed.ErrorLineNum());
    switch (failed.ErrorID()) {
    case tinyxml2::XML_ERROR_PARSING_DECLARATION: {
        // The library reads every instruction as a declaration, and takes one only before
        // anything else: find it on its line, the document's own declaration aside.
        size_t lineStart = 0;
        for (int number = 1; number < failed.ErrorLineNum() && lineStart != npos; ++number) {
            lineStart = text.find('\n', lineStart);
            lineStart = lineStart == npos ? npos : lineStart + 1;
        }
        const size_t at = lineStart == npos ? npos : text.find("<?", std::max<size_t>(lineStart, 1));
        if (at == npos) {
            break;
        }
        const size_t end = PastMarkup(text, at);
        const std::string instruction(text.substr(at, end == npos ? npos : end - at));
        std::string where = "before the root element";
        if (at > RootStart(text)) {
            // Whatever stands before it reads as a whole document when the root has ended.
            tinyxml2::XMLDocument before(false, tinyxml2::PRESERVE_WHITESPACE);
            before.Parse(text.data(), at);
            where = !before.Error() && before.RootElement() ? "after the root element" : "inside the root element";
        }
        return "On " + line + " stands the processing instruction " + Shown(instruction, 80) + " " + where +
               "; the reader takes none but the XML declaration at the start.";
    }
    case tinyxml2::XML_ERROR_MISMATCHED_ELEMENT:
        return "On " + line + " an end tag does not match the element it closes.";
    case tinyxml2::XML_ERROR_PARSING_ELEMENT:
        return "On " + line + " stands an element that could not be read.";
    case tinyxml2::XML_ERROR_PARSING_ATTRIBUTE:
        return "On " + line + " stands an attribute that could not be read.";
    case tinyxml2::XML_ERROR_PARSING_TEXT:
        return "On " + line + " stands text that could not be read.";
    case tinyxml2::XML_ERROR_PARSING_CDATA:
        return "On " + line + " stands a CDATA section that could not be read.";
    case tinyxml2::XML_ERROR_PARSING_COMMENT:
        return "On " + line + " stands a comment that could not be read.";
    case tinyxml2::XML_ERROR_PARSING_UNKNOWN:
        return "On " + line + " stands a declaration that could not be read.";
    case tinyxml2::XML_ERROR_EMPTY_DOCUMENT:
        return "The document holds no element.";
    case tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED:
        return "On " + line + " the elements are nested too deeply to be read.";
    default:
        break;
    }
    return "On " + line + " the XML library stopped reading (" + std::string(failed.ErrorName()) + ").";
}

}
