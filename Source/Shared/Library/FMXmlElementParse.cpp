#include <algorithm>
#include <string>
#include <string_view>

#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"

namespace FMLibrary {

namespace {

constexpr std::string_view kSpace = " \t\r\n";
constexpr std::string_view kSpaceOrEquals = " \t\r\n=";
constexpr std::string_view kSpaceOrSlash = " \t\r\n/";

// Deeper nesting than any markup of ours is refused before it can exhaust the stack.
constexpr int kMaxDepth = 256;

// The reader walks a view of the text and never copies or erases what it has read, so a
// long text is read in one pass.

// The part before the first byte of the set; the view then starts at that byte.
std::string_view TakeToken(std::string_view& text, std::string_view set)
{
    const size_t at = std::min(text.find_first_of(set), text.size());
    const std::string_view token = text.substr(0, at);
    text.remove_prefix(at);
    return token;
}

void SkipAll(std::string_view& text, std::string_view set)
{
    text.remove_prefix(std::min(text.find_first_not_of(set), text.size()));
}

void SkipFirst(std::string_view& text)
{
    if (!text.empty()) {
        text.remove_prefix(1);
    }
}

// Removes a "/" that closes the tag, and tells whether it was there.
bool TakeEmptyMark(std::string_view& tag)
{
    SkipAll(tag, kSpace);
    if (tag.empty() || tag.front() != '/') {
        return false;
    }
    SkipAll(tag, kSpaceOrSlash);
    return true;
}

FMXmlElement::Owned ParseElement(std::string_view& text, ErrorReport& error, int depth)
{
    SkipAll(text, kSpace);
    if (text.empty() || text.front() != '<') {
        return error.Fail(1, "XML Element does not begin with '<'");
    }
    text.remove_prefix(1);
    std::string_view tag = TakeToken(text, ">");
    SkipFirst(text);

    const std::string name(TakeToken(tag, kSpaceOrSlash));
    auto element = FMXmlElement::Create(name);
    bool empty = TakeEmptyMark(tag);
    while (!tag.empty()) {
        const std::string attributeName(TakeToken(tag, kSpaceOrEquals));
        SkipAll(tag, kSpace);
        if (tag.empty() || tag.front() != '=') {
            return error.Fail(1, name + " element missing '=' after " + attributeName + " attribute");
        }
        SkipAll(tag, kSpaceOrEquals);
        if (tag.empty() || tag.front() != '"') {
            return error.Fail(1, name + " element missing '\"' after attribute " + attributeName + "=");
        }
        tag.remove_prefix(1);
        const std::string_view rawValue = TakeToken(tag, "\"");
        SkipFirst(tag);
        empty = TakeEmptyMark(tag) || empty;
        element->AddAttribute(attributeName, XmlUnescape(rawValue));
    }
    if (empty) {
        return element;
    }

    // Runs of text between children join into the one value; white space at the start
    // of each run is dropped, at its end kept.
    std::string buffer;
    for (;;) {
        SkipAll(text, kSpace);
        buffer += TakeToken(text, "<");
        if (text.empty()) {
            return error.Fail(1, name + " element unexpected end of string reached.");
        }
        if (text.substr(0, 2) == "</") {
            text.remove_prefix(2);
            const std::string_view closingName = TakeToken(text, ">");
            if (closingName != name) {
                return error.Fail(1, name + " element has mismatched closing tag (" + std::string(closingName) + ").");
            }
            SkipFirst(text);
            element->SetValue(XmlUnescape(buffer));
            return element;
        }
        if (depth + 1 >= kMaxDepth) {
            return error.Fail(1, name + " element nests too deeply.");
        }
        auto child = ParseElement(text, error, depth + 1);
        if (!child) {
            return nullptr;
        }
        element->AddChild(std::move(child));
    }
}

}

FMXmlElement::Owned FMXmlElement::Parse(std::string& text, ErrorReport& error)
{
    // What follows the element stays in the text; it is cut once, at the end.
    std::string_view rest = text;
    auto element = ParseElement(rest, error, 0);
    text.erase(0, text.size() - rest.size());
    return element;
}

}
