#include "Library/FMPictureCheck.h"

#include <algorithm>
#include <cstdint>
#include <istream>
#include <iterator>
#include <string>

#include <tinyxml2.h>
#include <zlib.h>

#include "Library/FMCharacterSet.h"

namespace FMLibrary {

namespace {

using namespace std::string_view_literals;

enum class Opening { Yes, No, TooShort };

// Whether the bytes open with the text, or are too few to tell.
Opening Opens(std::string_view bytes, std::string_view text)
{
    if (bytes.size() < text.size())
        return text.substr(0, bytes.size()) == bytes ? Opening::TooShort : Opening::No;
    return bytes.substr(0, text.size()) == text ? Opening::Yes : Opening::No;
}

// PNG, JPEG, GIF, BMP and TIFF by their signatures.
Opening OpensWithSignature(std::string_view bytes)
{
    static constexpr std::string_view kSignatures[] = {
        "\x89PNG\r\n\x1A\n"sv, "\xFF\xD8\xFF"sv, "GIF87a"sv, "GIF89a"sv, "BM"sv, "II*\0"sv, "MM\0*"sv,
    };
    Opening found = Opening::No;
    for (std::string_view signature : kSignatures) {
        const Opening opening = Opens(bytes, signature);
        if (opening == Opening::Yes)
            return Opening::Yes;
        if (opening == Opening::TooShort)
            found = Opening::TooShort;
    }
    return found;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the text begins with the lower-case start, in any letter case.
bool StartsWithIgnoringCase(std::string_view text, std::string_view start)
{
    if (text.size() < start.size())
        return false;
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (Lower(text[i]) != start[i])
            return false;
    }
    return true;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view lowerCase)
{
    return text.size() == lowerCase.size() && StartsWithIgnoringCase(text, lowerCase);
}

// The part of an XML name after its namespace prefix.
std::string_view LocalName(std::string_view name)
{
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The pseudo-attributes of an XML declaration after its "xml": "version", then optionally
// "encoding" and "standalone", each as name="value" or name='value'. True when they are well
// formed and name no encoding but UTF-8: a browser decodes the file as declared, and text in
// another encoding (ISO-2022-JP switches its byte meanings by escape sequences) can read as
// markup where these bytes read as a comment.
bool DeclaresUtf8(std::string_view text)
{
    static constexpr std::string_view kNames[] = {"version", "encoding", "standalone"};
    std::size_t next = 0;
    std::size_t at = 0;
    for (;;) {
        const std::size_t blanks = at;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size())
            return next > 0;
        if (at == blanks)
            return false;
        const std::size_t nameEnd = text.find_first_of(" \t\r\n=", at);
        if (nameEnd == std::string_view::npos)
            return false;
        const std::string_view name = text.substr(at, nameEnd - at);
        // Version first, then each name at most once, in this order.
        const std::size_t first = next;
        while (next < std::size(kNames) && kNames[next] != name)
            ++next;
        if (next == std::size(kNames) || (first == 0 && next != 0))
            return false;
        at = nameEnd;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size() || text[at] != '=')
            return false;
        ++at;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size() || (text[at] != '"' && text[at] != '\''))
            return false;
        const std::size_t close = text.find(text[at], at + 1);
        if (close == std::string_view::npos)
            return false;
        if (kNames[next] == "encoding" && !EqualsIgnoringCase(text.substr(at + 1, close - at - 1), "utf-8"))
            return false;
        ++next;
        at = close + 1;
    }
}

enum class PrologEnd { SvgRoot, NotSvg, OwnMarkup, Stylesheet, TooShort };

struct Prolog {
    PrologEnd end;
    std::size_t root = 0;
};

// Reads past the byte-order mark, XML declaration, comments, processing instructions and one
// DOCTYPE to the root element's start tag. TooShort whenever the answer hangs on bytes the
// text does not have, so the first part of a file never answers otherwise than the whole.
// A style sheet instruction ends the reading: an XSLT sheet turns the drawing into a page of
// its own making.
Prolog ReadProlog(std::string_view text)
{
    std::size_t at = 0;
    switch (Opens(text, "\xEF\xBB\xBF"sv)) {
    case Opening::Yes:
        at = 3;
        break;
    case Opening::TooShort:
        return {PrologEnd::TooShort};
    case Opening::No:
        break;
    }
    const std::size_t start = at;
    bool doctypeSeen = false;
    for (;;) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::string_view rest = text.substr(at);
        if (rest.size() < 2)
            return {rest.empty() || rest[0] == '<' ? PrologEnd::TooShort : PrologEnd::NotSvg};
        if (rest[0] != '<')
            return {PrologEnd::NotSvg};
        if (rest[1] == '?') {
            const std::size_t end = rest.find("?>", 2);
            if (end == std::string_view::npos)
                return {PrologEnd::TooShort};
            const std::string_view body = rest.substr(2, end - 2);
            const std::string_view target = body.substr(0, std::min(body.size(), body.find_first_of(" \t\r\n")));
            if (EqualsIgnoringCase(target, "xml-stylesheet"))
                return {PrologEnd::Stylesheet};
            // The declaration, as a browser takes it: first of all, in lower case.
            if (EqualsIgnoringCase(target, "xml") &&
                (at != start || target != "xml" || !DeclaresUtf8(body.substr(target.size()))))
                return {PrologEnd::NotSvg};
            at += end + 2;
            continue;
        }
        if (rest[1] == '!') {
            const Opening comment = Opens(rest, "<!--");
            const Opening doctype = Opens(rest, "<!DOCTYPE");
            if (comment == Opening::Yes) {
                const std::size_t end = rest.find("-->", 4);
                if (end == std::string_view::npos)
                    return {PrologEnd::TooShort};
                at += end + 3;
                continue;
            }
            if (doctype == Opening::Yes) {
                if (doctypeSeen)
                    return {PrologEnd::NotSvg};
                doctypeSeen = true;
                // Quoted identifiers may hold "[" and ">"; outside them "[" opens the internal
                // subset and ">" ends the declaration.
                char quote = 0;
                std::size_t i = 9;
                for (; i < rest.size(); ++i) {
                    const char c = rest[i];
                    if (quote != 0) {
                        if (c == quote)
                            quote = 0;
                    } else if (c == '"' || c == '\'') {
                        quote = c;
                    } else if (c == '[') {
                        return {PrologEnd::OwnMarkup};
                    } else if (c == '>') {
                        break;
                    }
                }
                if (i == rest.size())
                    return {PrologEnd::TooShort};
                at += i + 1;
                continue;
            }
            return {comment == Opening::TooShort || doctype == Opening::TooShort ? PrologEnd::TooShort
                                                                                 : PrologEnd::NotSvg};
        }
        // The root element's start tag: its name ends at a blank, "/" or ">".
        std::size_t nameEnd = 1;
        while (nameEnd < rest.size() && !IsBlank(rest[nameEnd]) && rest[nameEnd] != '/' && rest[nameEnd] != '>')
            ++nameEnd;
        if (nameEnd == rest.size())
            return {PrologEnd::TooShort};
        return {LocalName(rest.substr(1, nameEnd - 1)) == "svg" ? PrologEnd::SvgRoot : PrologEnd::NotSvg, at};
    }
}

// An address the browser would run as script, also when written with blanks, controls or
// capitals inside "javascript:", as browsers read it.
bool HoldsScriptAddress(std::string_view value)
{
    std::string folded;
    for (char c : value) {
        if (static_cast<unsigned char>(c) > 0x20)
            folded += Lower(c);
    }
    return folded.find("javascript:") != std::string::npos;
}

// Whether the text is UTF-8 of the characters XML 1.0 allows. Only then does a browser read
// the markup these bytes hold: it stops at the first character XML forbids, and an escape
// sequence or a broken byte could otherwise hide markup from one reader and not the other.
bool HoldsOnlyXmlCharacters(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')
                return false;
            ++at;
            continue;
        }
        char32_t character = 0;
        at += FMCharacterSet::DecodeAt(text, at, character);
        if (character == FMCharacterSet::kInvalidByte || character == 0xFFFE || character == 0xFFFF)
            return false;
    }
    return true;
}

// Elements that run script, or hold a document of their own that may (an "iframe" with a
// "srcdoc" runs in the page's origin; a "foreignObject" holds a page's markup).
bool RunsOrHoldsADocument(std::string_view localName)
{
    static constexpr std::string_view kElements[] = {"script", "foreignobject", "iframe", "frame", "object", "embed"};
    for (std::string_view element : kElements) {
        if (EqualsIgnoringCase(localName, element))
            return true;
    }
    return false;
}

FMPictureVerdict JudgeElement(const tinyxml2::XMLElement& element)
{
    if (RunsOrHoldsADocument(LocalName(element.Name())))
        return FMPictureVerdict::RunsScript;
    for (const tinyxml2::XMLAttribute* attribute = element.FirstAttribute(); attribute != nullptr;
         attribute = attribute->Next()) {
        const std::string_view name = attribute->Name();
        if (StartsWithIgnoringCase(name, "on") || StartsWithIgnoringCase(LocalName(name), "on") ||
            HoldsScriptAddress(attribute->Value()))
            return FMPictureVerdict::RunsScript;
    }
    return FMPictureVerdict::Picture;
}

// Every node below the root, in document order, without recursion.
FMPictureVerdict JudgeTree(const tinyxml2::XMLElement& root)
{
    const tinyxml2::XMLNode* node = &root;
    while (node != nullptr) {
        if (const tinyxml2::XMLElement* element = node->ToElement()) {
            const FMPictureVerdict verdict = JudgeElement(*element);
            if (verdict != FMPictureVerdict::Picture)
                return verdict;
        } else if (node->ToUnknown() != nullptr || node->ToDeclaration() != nullptr) {
            // Declarations ("<!ENTITY", "<!DOCTYPE", "<?xml") belong to no element's content.
            return FMPictureVerdict::NoPicture;
        }
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            continue;
        }
        while (node != &root && node->NextSibling() == nullptr)
            node = node->Parent();
        node = node == &root ? nullptr : node->NextSibling();
    }
    return FMPictureVerdict::Picture;
}

FMPictureVerdict JudgeSvg(std::string_view text, std::size_t root)
{
    const std::string_view fromRoot = text.substr(root);
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    if (document.Parse(fromRoot.data(), fromRoot.size()) != tinyxml2::XML_SUCCESS)
        return FMPictureVerdict::NoPicture;
    const tinyxml2::XMLElement* element = document.FirstChild() ? document.FirstChild()->ToElement() : nullptr;
    if (element == nullptr)
        return FMPictureVerdict::NoPicture;
    // After the root only comments and blanks.
    for (const tinyxml2::XMLNode* after = element->NextSibling(); after != nullptr; after = after->NextSibling()) {
        if (after->ToComment() != nullptr)
            continue;
        const tinyxml2::XMLText* text = after->ToText();
        const std::string_view value = text != nullptr ? text->Value() : "x";
        for (char c : value) {
            if (!IsBlank(c))
                return FMPictureVerdict::NoPicture;
        }
    }
    return JudgeTree(*element);
}

// The gzip signature; a compressed file is judged on what it holds.
Opening OpensAsGzip(std::string_view bytes)
{
    return Opens(bytes, "\x1F\x8B"sv);
}

// The text a gzip file holds, fed a piece at a time, its members one after another as gzip
// reads them. A damaged member, bytes after the last one that open no member, or more text than
// the limit make it unreadable: a browser could read something else there.
class GzipText {
public:
    explicit GzipText(std::uint64_t limit)
        : m_limit(limit)
    {
        m_failed = inflateInit2(&m_stream, 16 + MAX_WBITS) != Z_OK;
    }
    ~GzipText() { inflateEnd(&m_stream); }
    GzipText(const GzipText&) = delete;
    GzipText& operator=(const GzipText&) = delete;

    // False once the bytes so far hold no readable text within the limit.
    bool Add(std::string_view bytes)
    {
        // zlib counts what it is given in 32 bits.
        do {
            const std::string_view piece = bytes.substr(0, kPiece);
            bytes.remove_prefix(piece.size());
            if (!AddPiece(piece))
                return false;
        } while (!bytes.empty());
        return true;
    }

    // The whole text, when the bytes ended with a whole member.
    bool End() const { return !m_failed && !m_inMember; }
    std::string& Text() { return m_text; }

private:
    static constexpr std::size_t kBlock = 64 * 1024;
    static constexpr std::size_t kPiece = std::size_t(1) << 30;

    bool AddPiece(std::string_view bytes)
    {
        if (m_failed)
            return false;
        m_stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_stream.avail_in = static_cast<uInt>(bytes.size());
        for (;;) {
            if (!m_inMember) {
                if (m_stream.avail_in == 0)
                    return true;
                inflateReset(&m_stream);
                m_inMember = true;
            }
            // One byte of room past the limit tells a text that goes beyond it.
            const std::size_t before = m_text.size();
            const std::uint64_t left = m_limit - before;
            const std::size_t room = left >= kBlock ? kBlock : static_cast<std::size_t>(left) + 1;
            m_text.resize(before + room);
            m_stream.next_out = reinterpret_cast<Bytef*>(m_text.data() + before);
            m_stream.avail_out = static_cast<uInt>(room);
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            m_text.resize(before + room - m_stream.avail_out);
            if (m_text.size() > m_limit || (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR))
                return Fail();
            if (result == Z_STREAM_END) {
                m_inMember = false;
                continue;
            }
            // Room left means that inflate took every byte given.
            if (m_stream.avail_out != 0)
                return true;
        }
    }

    bool Fail()
    {
        m_failed = true;
        m_text.clear();
        m_text.shrink_to_fit();
        return false;
    }

    z_stream m_stream {};
    std::uint64_t m_limit;
    std::string m_text;
    bool m_inMember = false;
    bool m_failed = false;
};

// A text that is not compressed: a picture's signature, or an SVG.
FMPictureVerdict JudgeText(std::string_view contents)
{
    if (OpensWithSignature(contents) == Opening::Yes)
        return FMPictureVerdict::Picture;
    const Prolog prolog = ReadProlog(contents);
    switch (prolog.end) {
    case PrologEnd::SvgRoot:
        if (!HoldsOnlyXmlCharacters(contents))
            return FMPictureVerdict::NoPicture;
        return JudgeSvg(contents, prolog.root);
    case PrologEnd::OwnMarkup:
        return FMPictureVerdict::DeclaresOwnMarkup;
    case PrologEnd::Stylesheet:
        return FMPictureVerdict::RunsScript;
    case PrologEnd::NotSvg:
    case PrologEnd::TooShort:
        break;
    }
    return FMPictureVerdict::NoPicture;
}

}

FMPictureVerdict JudgePictureStart(std::string_view start)
{
    // Compressed, or maybe so: only the text it holds decides.
    if (OpensAsGzip(start) != Opening::No)
        return FMPictureVerdict::Undecided;
    switch (OpensWithSignature(start)) {
    case Opening::Yes:
        return FMPictureVerdict::Picture;
    case Opening::TooShort:
        return FMPictureVerdict::Undecided;
    case Opening::No:
        break;
    }
    switch (ReadProlog(start).end) {
    case PrologEnd::NotSvg:
        return FMPictureVerdict::NoPicture;
    case PrologEnd::OwnMarkup:
        return FMPictureVerdict::DeclaresOwnMarkup;
    case PrologEnd::Stylesheet:
        return FMPictureVerdict::RunsScript;
    case PrologEnd::SvgRoot:
    case PrologEnd::TooShort:
        break;
    }
    return FMPictureVerdict::Undecided;
}

FMPictureVerdict JudgePicture(std::string_view contents, const FMTextLimits& limits)
{
    if (OpensAsGzip(contents) != Opening::Yes)
        return JudgeText(contents);
    GzipText text(limits.maxFileBytes);
    return text.Add(contents) && text.End() ? JudgeText(text.Text()) : FMPictureVerdict::UnreadableCompressed;
}

namespace {

// JudgePictureStream, leaving in contents what was judged: the first kPictureStartBytes, or
// the whole text when they did not decide. more, when given, tells whether the text goes on
// past what was judged (the stream is looked into for it). A compressed file's text is judged
// as the same text read from a file would be.
FMPictureVerdict JudgeRead(std::istream& stream, std::string& contents, bool* more, const FMTextLimits& limits)
{
    contents.assign(kPictureStartBytes, '\0');
    stream.read(contents.data(), static_cast<std::streamsize>(contents.size()));
    contents.resize(static_cast<std::size_t>(stream.gcount()));
    if (more != nullptr)
        *more = false;
    const FMPictureVerdict start = JudgePictureStart(contents);
    if (start != FMPictureVerdict::Undecided) {
        if (more != nullptr)
            *more = stream && stream.peek() != std::char_traits<char>::eof();
        return start;
    }
    if (OpensAsGzip(contents) != Opening::Yes) {
        if (stream)
            contents.append(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
        return JudgeText(contents);
    }
    // Decompressed as it is read, so only the text it holds is kept, within the bound.
    GzipText text(limits.maxFileBytes);
    bool readable = text.Add(contents);
    while (readable && stream) {
        stream.read(contents.data(), static_cast<std::streamsize>(contents.size()));
        readable = text.Add(std::string_view(contents.data(), static_cast<std::size_t>(stream.gcount())));
    }
    contents.clear();
    if (!readable || !text.End())
        return FMPictureVerdict::UnreadableCompressed;
    contents.swap(text.Text());
    const std::size_t startBytes = std::min(contents.size(), kPictureStartBytes);
    const FMPictureVerdict textStart = JudgePictureStart(std::string_view(contents).substr(0, startBytes));
    if (textStart != FMPictureVerdict::Undecided) {
        if (more != nullptr)
            *more = contents.size() > startBytes;
        contents.resize(startBytes);
        return textStart;
    }
    return JudgeText(contents);
}

// The ASCII character a unit of text holds at the byte given, its other bytes being 0; 0
// when it holds another character.
char AsciiIn(std::string_view unit, std::size_t at)
{
    for (std::size_t i = 0; i < unit.size(); ++i) {
        if (i != at && unit[i] != '\0')
            return '\0';
    }
    return static_cast<unsigned char>(unit[at]) < 0x80 ? unit[at] : '\0';
}

// Where a browser could find markup in a text: "<" as its first character after a byte-order
// mark and blanks, in an encoding that keeps ASCII or in UTF-16 of either byte order, with
// or without its mark (an XML reader tells UTF-16 by its first characters). TooShort when
// the text holds blanks alone in one of them.
Opening OpensWithMarkup(std::string_view text)
{
    struct Encoding {
        std::string_view mark;
        std::size_t width;
        std::size_t ascii;  // the byte of a unit that holds an ASCII character
    };
    static constexpr Encoding kEncodings[] = {{"\xEF\xBB\xBF"sv, 1, 0}, {"\xFF\xFE"sv, 2, 0}, {"\xFE\xFF"sv, 2, 1}};
    Opening found = Opening::No;
    for (const Encoding& encoding : kEncodings) {
        std::string_view rest = text.substr(Opens(text, encoding.mark) == Opening::Yes ? encoding.mark.size() : 0);
        char first = '\0';
        for (; rest.size() >= encoding.width; rest.remove_prefix(encoding.width)) {
            first = AsciiIn(rest.substr(0, encoding.width), encoding.ascii);
            // Blanks as a browser skips them before it looks for markup, the form feed too.
            if (!IsBlank(first) && first != '\f')
                break;
        }
        if (rest.size() < encoding.width)
            found = Opening::TooShort;
        else if (first == '<')
            return Opening::Yes;
    }
    return found;
}

}

FMPictureVerdict JudgePictureStream(std::istream& stream, const FMTextLimits& limits)
{
    std::string contents;
    return JudgeRead(stream, contents, nullptr, limits);
}

FMScriptRisk JudgeScriptRiskStream(std::istream& stream, const FMTextLimits& limits)
{
    std::string contents;
    bool more = false;
    switch (JudgeRead(stream, contents, &more, limits)) {
    case FMPictureVerdict::Picture:
        return FMScriptRisk::None;
    case FMPictureVerdict::RunsScript:
        return FMScriptRisk::Script;
    case FMPictureVerdict::DeclaresOwnMarkup:
        return FMScriptRisk::OwnMarkup;
    case FMPictureVerdict::UnreadableCompressed:
        return FMScriptRisk::UnreadableCompressed;
    case FMPictureVerdict::NoPicture:
    case FMPictureVerdict::Undecided:
        break;
    }
    switch (OpensWithMarkup(contents)) {
    case Opening::Yes:
        return FMScriptRisk::OtherMarkup;
    case Opening::No:
        return FMScriptRisk::None;
    case Opening::TooShort:
        break;
    }
    // Blanks alone so far: markup may follow them further on than was read.
    return more ? FMScriptRisk::OtherMarkup : FMScriptRisk::None;
}

}
