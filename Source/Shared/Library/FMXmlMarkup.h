#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace FMLibrary {

// A piece of markup the tree keeps as it was read, so that a document written back holds it
// unchanged: text beside child elements, CDATA sections, comments, processing instructions
// and declarations such as a DOCTYPE.
struct FMXmlMarkup {
    enum class Kind : std::uint8_t { Text, CData, Comment, Instruction, Declaration };
    Kind kind = Kind::Text;
    // Text as the reader resolved it; for the other kinds what stood between the delimiters.
    std::string text;

    // Whether the piece adds to its element's text (a comment or an instruction does not).
    bool AddsText() const { return kind == Kind::Text || kind == Kind::CData; }
};
using FMXmlMarkupList = std::vector<FMXmlMarkup>;

// Appends the piece in its markup: text escaped as the tree writes a value, the other kinds
// within their delimiters.
void AppendXmlMarkup(std::string& buffer, const FMXmlMarkup& markup);

}
