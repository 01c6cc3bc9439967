#include <string>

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

FMXmlElement::Owned Fail(ErrorReport& error, std::string message)
{
    error.code = 1;
    error.message = std::move(message);
    return nullptr;
}

void RemoveFirst(std::string& text)
{
    if (!text.empty()) {
        text.erase(0, 1);
    }
}

// Removes a "/" that closes the tag, and tells whether it was there.
bool TakeEmptyMark(std::string& tag)
{
    TrimLeft(tag, kSpace);
    if (tag.empty() || tag.front() != '/') {
        return false;
    }
    TrimLeft(tag, kSpaceOrSlash);
    return true;
}

FMXmlElement::Owned ParseElement(std::string& text, ErrorReport& error, int depth)
{
    TrimLeft(text, kSpace);
    if (text.empty() || text.front() != '<') {
        return Fail(error, "XML Element does not begin with '<'");
    }
    text.erase(0, 1);
    std::string tag = ExtractToken(text, ">");
    RemoveFirst(text);

    const std::string name = ExtractToken(tag, kSpaceOrSlash);
    auto element = FMXmlElement::Create(name);
    bool empty = TakeEmptyMark(tag);
    while (!tag.empty()) {
        const std::string attributeName = ExtractToken(tag, kSpaceOrEquals);
        TrimLeft(tag, kSpace);
        if (tag.empty() || tag.front() != '=') {
            return Fail(error, name + " element missing '=' after " + attributeName + " attribute");
        }
        TrimLeft(tag, kSpaceOrEquals);
        if (tag.empty() || tag.front() != '"') {
            return Fail(error, name + " element missing '\"' after attribute " + attributeName + "=");
        }
        tag.erase(0, 1);
        const std::string rawValue = ExtractToken(tag, "\"");
        RemoveFirst(tag);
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
        TrimLeft(text, kSpace);
        buffer += ExtractToken(text, "<");
        if (text.empty()) {
            return Fail(error, name + " element unexpected end of string reached.");
        }
        if (text.compare(0, 2, "</") == 0) {
            text.erase(0, 2);
            const std::string closingName = ExtractToken(text, ">");
            if (closingName != name) {
                return Fail(error, name + " element has mismatched closing tag (" + closingName + ").");
            }
            RemoveFirst(text);
            element->SetValue(XmlUnescape(buffer));
            return element;
        }
        if (depth + 1 >= kMaxDepth) {
            return Fail(error, name + " element nests too deeply.");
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
    return ParseElement(text, error, 0);
}

}
