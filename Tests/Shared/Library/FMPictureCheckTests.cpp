/*
 * Checks the judgement on whether a file is a picture, and whether it could run script when a
 * browser opens it. One table of samples, each with its verdict, feeds several tests: the whole
 * file, every beginning of it, the same bytes as a stream, and the same bytes compressed. The
 * beginning may leave the question open but may never contradict the whole. The verdict on a
 * picture and the script risk are separate answers, and the tests tie each verdict to the risk it
 * must go with.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "Library/FMPictureCheck.h"
#include "Support/Gzip.h"

namespace {

using FMLibrary::FMPictureVerdict;
using FMLibrary::FMScriptRisk;
using FMLibrary::JudgePicture;
using FMLibrary::JudgePictureStart;

// Begins with a blank so that it can follow "<svg" directly. It has to stand above the table,
// because objects in one file are initialised in the order they are defined.
const std::string kSvgNamespace = " xmlns=\"http://www.w3.org/2000/svg\"";
// Names an external definition but has no bracketed part of its own, which is what separates it
// from the refused doctypes.
const std::string kSvg11Doctype =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";

struct PictureCase {
    // Printed when a check fails, and also used as a key: the script risk test looks up three
    // samples by this exact text.
    const char* what;
    // A string and not a char pointer, since some samples hold zero bytes. Those pass their
    // length, as in "<svg>\0</svg>" with 5 + 1 + 6 = 12; without it the text would end at the
    // zero.
    std::string bytes;
    // The verdict on the whole file; a beginning may also be Undecided.
    FMPictureVerdict verdict;
};

// Accepted pictures come first, then files that can run script, then those that declare markup,
// then everything else. A literal is split after \xA7 because the letters of "ade" are hex digits
// and would be drawn into the escape. In the address " &#106;ava&#x09;Script:", the references
// stand for "j" and a tab; without blanks and in lower case it reads "javascript:", so it is
// judged as such.
const PictureCase kCases[] = {
    {"png signature", std::string("\x89PNG\r\n\x1A\n", 8) + "rest", FMPictureVerdict::Picture},
    {"plain svg", "<svg" + kSvgNamespace + "><rect width=\"4\" height=\"3\"/></svg>", FMPictureVerdict::Picture},
    {"byte-order mark and blanks", "\xEF\xBB\xBF \r\n\t<svg/>", FMPictureVerdict::Picture},
    {"comment first", "<!-- Created with a drawing program -->\n<svg" + kSvgNamespace + "/>",
     FMPictureVerdict::Picture},
    {"doctype first", kSvg11Doctype + "\n<svg" + kSvgNamespace + "/>", FMPictureVerdict::Picture},
    {"whole prolog",
     "<?xml version=\"1.0\" standalone=\"no\"?>\n<!-- c -->\n" + kSvg11Doctype + "\n<!-- d -->\n<svg/>\n",
     FMPictureVerdict::Picture},
    {"another instruction after a comment", "<!-- c --><?xml-model href=\"svg.rng\"?><svg/>", FMPictureVerdict::Picture},
    {"declared as UTF-8", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<svg/>", FMPictureVerdict::Picture},
    {"declared as utf-8 in single quotes", "<?xml version='1.0' encoding = 'utf-8'?><svg/>", FMPictureVerdict::Picture},
    {"text beyond ASCII", "<svg><text>Caf\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5 \xF0\x9D\x84\x9E</text></svg>",
     FMPictureVerdict::Picture},
    {"a drawing program's file",
     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<!-- Created with a drawing program -->\n\n"
     "<svg width=\"210mm\" height=\"297mm\" viewBox=\"0 0 210 297\" version=\"1.1\" id=\"svg1\""
     " xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\""
     " xmlns:sodipodi=\"http://sodipodi.sourceforge.net/DTD/sodipodi-0.dtd\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
     " xmlns=\"http://www.w3.org/2000/svg\" xmlns:svg=\"http://www.w3.org/2000/svg\""
     " xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns:cc=\"http://creativecommons.org/ns#\""
     " xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
     "  <sodipodi:namedview id=\"base\" pagecolor=\"#ffffff\" inkscape:zoom=\"0.7\"/>\n"
     "  <defs id=\"defs1\"><linearGradient id=\"fade\"><stop offset=\"0\" style=\"stop-color:#000\"/>"
     "</linearGradient></defs>\n"
     "  <g inkscape:label=\"Layer 1\" inkscape:groupmode=\"layer\" id=\"layer1\">\n"
     "    <rect id=\"r\" width=\"4\" height=\"3\" style=\"fill:url(#fade)\"/>\n"
     "    <use xlink:href=\"#r\" x=\"5\"/>\n"
     "  </g>\n"
     "  <metadata><rdf:RDF><cc:Work rdf:about=\"\"><dc:title>Fa\xC3\xA7" "ade</dc:title></cc:Work></rdf:RDF></metadata>\n"
     "</svg>\n",
     FMPictureVerdict::Picture},
    {"quoted brackets in the doctype", "<!DOCTYPE svg SYSTEM \"a[1]>.dtd\"><svg/>", FMPictureVerdict::Picture},
    {"namespace prefix", "<s:svg xmlns:s=\"http://www.w3.org/2000/svg\"><s:g/></s:svg>", FMPictureVerdict::Picture},
    {"links, styles, entities and a comment after",
     "<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><style>rect{fill:red}</style>"
     "<a xlink:href=\"https://example.org/?a=1&amp;b=2\"><text opacity=\"1\">&lt;on&gt;</text></a></svg><!-- end -->",
     FMPictureVerdict::Picture},

    {"script element", "<svg><script>alert(1)</script></svg>", FMPictureVerdict::RunsScript},
    {"script in another namespace",
     "<svg><foreignObject><h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">x()</h:script></foreignObject></svg>",
     FMPictureVerdict::RunsScript},
    {"onload attribute", "<svg onload=\"alert(1)\"/>", FMPictureVerdict::RunsScript},
    {"event attribute in capitals deeper down", "<svg><g><rect OnClick=\"x()\"/></g></svg>",
     FMPictureVerdict::RunsScript},
    {"javascript address", "<svg><a href=\"javascript:alert(1)\"><rect/></a></svg>", FMPictureVerdict::RunsScript},
    {"javascript address written with references",
     "<svg><a xlink:href=\" &#106;ava&#x09;Script:alert(1)\"><rect/></a></svg>", FMPictureVerdict::RunsScript},
    {"stylesheet instruction after a comment",
     "<!-- c --><?xml-stylesheet href=\"s.css\" type=\"text/css\"?><svg/>", FMPictureVerdict::RunsScript},
    {"transforming stylesheet after the declaration",
     "<?xml version=\"1.0\"?>\n<?XML-Stylesheet type=\"text/xsl\" href=\"page.xsl\"?>\n<svg/>",
     FMPictureVerdict::RunsScript},
    {"foreign object", "<svg><foreignObject width=\"9\" height=\"9\"><p>text</p></foreignObject></svg>",
     FMPictureVerdict::RunsScript},
    {"frame whose document runs script",
     "<svg><g><h:iframe xmlns:h=\"http://www.w3.org/1999/xhtml\" srcdoc=\"&lt;script&gt;x()&lt;/script&gt;\"/>"
     "</g></svg>",
     FMPictureVerdict::RunsScript},
    {"frame", "<svg><frame src=\"page.html\"/></svg>", FMPictureVerdict::RunsScript},
    {"object", "<svg><object data=\"page.html\"/></svg>", FMPictureVerdict::RunsScript},
    {"embed in capitals", "<svg><EMBED src=\"page.html\"/></svg>", FMPictureVerdict::RunsScript},
    {"internal subset", "<!DOCTYPE svg [<!ENTITY x \"y\">]><svg>&x;</svg>", FMPictureVerdict::DeclaresOwnMarkup},
    {"external entity",
     "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg>&e;</svg>",
     FMPictureVerdict::DeclaresOwnMarkup},

    // What the check reads must be what a browser reads: UTF-8 of the characters XML allows.
    {"script that another encoding lets out of a comment",
     "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><svg><!-- -\x1B(B-> <script>x()</script> --></svg>",
     FMPictureVerdict::NoPicture},
    {"declared as Latin-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><svg/>", FMPictureVerdict::NoPicture},
    {"declared as UTF-16", "<?xml version=\"1.0\" encoding='UTF-16'?><svg/>", FMPictureVerdict::NoPicture},
    {"declared as utf8", "<?xml version=\"1.0\" encoding=\"utf8\"?><svg/>", FMPictureVerdict::NoPicture},
    {"encoding without quotes", "<?xml version=\"1.0\" encoding=UTF-8?><svg/>", FMPictureVerdict::NoPicture},
    {"declaration after a comment", "<!-- c --><?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><svg/>",
     FMPictureVerdict::NoPicture},
    {"declaration in capitals", "<?XML version=\"1.0\"?><svg/>", FMPictureVerdict::NoPicture},
    {"escape byte without a declaration", "<svg><!-- \x1B(B --></svg>", FMPictureVerdict::NoPicture},
    {"control character in the prolog", "<!-- \x01 --><svg/>", FMPictureVerdict::NoPicture},
    {"zero byte", std::string("<svg>\0</svg>", 12), FMPictureVerdict::NoPicture},
    {"Latin-1 byte", "<svg><text>caf\xE9</text></svg>", FMPictureVerdict::NoPicture},
    {"overlong form of a bracket", "<svg><text>\xC0\xBCscript</text></svg>", FMPictureVerdict::NoPicture},
    {"encoded surrogate", "<svg><text>\xED\xA0\x80</text></svg>", FMPictureVerdict::NoPicture},
    {"noncharacter U+FFFE", "<svg><text>\xEF\xBF\xBE</text></svg>", FMPictureVerdict::NoPicture},
    {"cut inside a character", "<svg/>\xE2\x80", FMPictureVerdict::NoPicture},
    {"UTF-16 byte-order mark", std::string("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14), FMPictureVerdict::NoPicture},

    {"login page", "<!DOCTYPE html><html><body>Sign in</body></html>", FMPictureVerdict::NoPicture},
    {"svg inside html", "<html><svg/></html>", FMPictureVerdict::NoPicture},
    {"element named like svg", "<svg-icon/>", FMPictureVerdict::NoPicture},
    {"not well-formed", "<svg><g></svg>", FMPictureVerdict::NoPicture},
    {"cut short", "<svg><g>", FMPictureVerdict::NoPicture},
    {"two roots", "<svg/><svg/>", FMPictureVerdict::NoPicture},
    {"text after the root", "<svg/>tail", FMPictureVerdict::NoPicture},
    {"declaration inside", "<svg><!ENTITY x \"y\"></svg>", FMPictureVerdict::NoPicture},
    {"two doctypes", kSvg11Doctype + kSvg11Doctype + "<svg/>", FMPictureVerdict::NoPicture},
    {"unclosed comment", "<!-- <svg/>", FMPictureVerdict::NoPicture},
    {"plain text", "not an image", FMPictureVerdict::NoPicture},
    {"blanks alone", "   \n", FMPictureVerdict::NoPicture},
    {"nothing", "", FMPictureVerdict::NoPicture},
};

TEST(PictureCheckTest, TextIsAPictureOnlyAsAnSvgThatCanDoNothingButDraw)
{
    // Frames, objects and foreign objects count as running script even when the sample holds none,
    // since they can bring in another document. An encoding other than UTF-8 is refused because
    // the bytes could read differently elsewhere: in the ISO-2022-JP sample, "-", an escape
    // sequence and "->" stay inside the comment here, but a decoder that consumes the sequence
    // sees "-->", and the script after it comes alive.
    for (const PictureCase& c : kCases) {
        EXPECT_EQ(JudgePicture(c.bytes), c.verdict) << c.what;
    }
}

TEST(PictureCheckTest, TheFirstBytesNeverDecideOtherwiseThanTheWhole)
{
    for (const PictureCase& c : kCases) {
        // Runs from no bytes up to and including the whole file, so each possible cut is tried,
        // also those inside a tag, an entity or a character.
        for (std::size_t length = 0; length <= c.bytes.size(); ++length) {
            const FMPictureVerdict start = JudgePictureStart(std::string_view(c.bytes).substr(0, length));
            // Undecided is accepted at any length, so this loop alone would pass a check that
            // never decides; the fixed samples below demand an answer.
            if (start != FMPictureVerdict::Undecided) {
                EXPECT_EQ(start, c.verdict) << c.what << ", first " << length << " bytes";
            }
        }
    }
    // A prolog that rules out an SVG is decided without the rest.
    EXPECT_EQ(JudgePictureStart("<html><head>"), FMPictureVerdict::NoPicture);
    // The opening bracket after the name already settles it; the declaration behind it need not be
    // complete.
    EXPECT_EQ(JudgePictureStart("<!DOCTYPE svg [<!ENT"), FMPictureVerdict::DeclaresOwnMarkup);
    EXPECT_EQ(JudgePictureStart("\xFF\xD8\xFF\xE0"), FMPictureVerdict::Picture);
    // As a whole file, an unclosed comment is no picture, but in a beginning its end may still
    // follow.
    EXPECT_EQ(JudgePictureStart("<!-- long comment"), FMPictureVerdict::Undecided);
}

// ASCII text as UTF-16 in little-endian order, without a byte-order mark.
std::string Utf16(const std::string& ascii)
{
    // Each character is followed by a zero byte, so "<p" becomes four bytes. That holds for ASCII
    // alone, where the high byte is zero.
    std::string text;
    for (char c : ascii) {
        text += c;
        text += '\0';
    }
    return text;
}

// Each call gets a new stream, since judging one moves its position.
FMScriptRisk ScriptRisk(const std::string& bytes)
{
    std::istringstream stream(bytes);
    return FMLibrary::JudgeScriptRiskStream(stream);
}

// Every file the picture check takes runs no script, and every SVG it refuses for what it
// holds could; a text it refuses for any other reason could only when it is markup, as all
// of them are but the three that hold none.
TEST(PictureCheckTest, OnlyMarkupTheCheckDoesNotTakeCouldRunScript)
{
    // These names must match the table letter for letter; a renamed sample would be expected to
    // carry markup and fail.
    const std::set<std::string> noMarkup = {"plain text", "blanks alone", "nothing"};
    for (const PictureCase& c : kCases) {
        const FMScriptRisk risk = ScriptRisk(c.bytes);
        // The first three verdicts each go with exactly one risk. The rest needs a second look,
        // because a file that is no picture may be a page or just text.
        switch (c.verdict) {
        case FMPictureVerdict::Picture:
            EXPECT_EQ(risk, FMScriptRisk::None) << c.what;
            break;
        case FMPictureVerdict::RunsScript:
            EXPECT_EQ(risk, FMScriptRisk::Script) << c.what;
            break;
        case FMPictureVerdict::DeclaresOwnMarkup:
            EXPECT_EQ(risk, FMScriptRisk::OwnMarkup) << c.what;
            break;
        default:
            EXPECT_EQ(risk, noMarkup.count(c.what) != 0 ? FMScriptRisk::None : FMScriptRisk::OtherMarkup) << c.what;
            break;
        }
    }
}

// Markup is found as a browser finds it, whatever the name: in UTF-8 or UTF-16 of either
// byte order, after blanks; a text that holds none cannot run script, nor can a picture of a
// kind the check does not know.
TEST(PictureCheckTest, WhatOpensWithNoMarkupCannotRunScript)
{
    // As long as the beginning that is examined, so whatever follows lies beyond it.
    const std::string blanks(FMLibrary::kPictureStartBytes, ' ');
    struct Case {
        const char* what;
        std::string bytes;
        FMScriptRisk risk;
    };
    // What counts is the first character that is not blank: the plain text with "<b>" further on
    // carries no risk, while a page behind blanks and a form feed does. In UTF-16 each blank takes
    // two bytes, so the run of blanks is twice as long as the beginning and the markup must still
    // be found. In the last sample the script lies behind a long comment, and it has to be
    // reported as Script, not merely as other markup.
    const Case cases[] = {
        {"WebP", std::string("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + "frame", FMScriptRisk::None},
        {"AVIF", std::string("\0\0\0\x1C" "ftypavif\0\0\0\0", 16) + "mif1", FMScriptRisk::None},
        {"icon", std::string("\0\0\x01\0\x01\0\x10\x10", 8) + "entry", FMScriptRisk::None},
        {"plain text", "Notes for the siege, 1367: <b> marks the breach.\n", FMScriptRisk::None},
        {"long plain text", std::string(3 * FMLibrary::kPictureStartBytes, 'x'), FMScriptRisk::None},
        {"blanks alone", blanks, FMScriptRisk::None},
        {"UTF-16 text", std::string("\xFF\xFEN\0o\0t\0e\0", 10), FMScriptRisk::None},
        {"page", "<!DOCTYPE html><html><script>alert(1)</script></html>", FMScriptRisk::OtherMarkup},
        {"page after blanks and a form feed", "\xEF\xBB\xBF \f\r\n<p onclick=\"x()\">", FMScriptRisk::OtherMarkup},
        {"UTF-16 markup after more blanks than the start holds", Utf16(blanks + "<p onclick=\"x()\">"),
         FMScriptRisk::OtherMarkup},
        {"UTF-16 blanks alone", Utf16(" \r\n\t "), FMScriptRisk::None},
        {"UTF-16 with its mark", std::string("\xFF\xFE \0<\0s\0v\0g\0>\0", 14), FMScriptRisk::OtherMarkup},
        {"UTF-16 of the other order", std::string("\xFE\xFF\0<\0s\0v\0g", 10), FMScriptRisk::OtherMarkup},
        {"UTF-16 without its mark", std::string("<\0?\0x\0m\0l\0", 10), FMScriptRisk::OtherMarkup},
        {"scripted SVG behind a picture's size of comment",
         "<svg><!--" + blanks + "--><script>x()</script></svg>", FMScriptRisk::Script},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScriptRisk(c.bytes), c.risk) << c.what;
    }
}

// A compressed file (an ".svgz") is read by a browser as the text it holds: it is judged on
// that text, whatever its compressed bytes begin with, so a scripted one is refused as a
// scripted SVG is.
TEST(PictureCheckTest, ACompressedFileIsJudgedOnTheTextItHolds)
{
    for (const PictureCase& c : kCases) {
        const std::string compressed = ZellTest::Gzip(c.bytes);
        EXPECT_EQ(JudgePicture(compressed), c.verdict) << c.what;
        // Compared with the answer for the plain bytes instead of a fixed value, so both ways of
        // reading a sample must agree.
        EXPECT_EQ(ScriptRisk(compressed), ScriptRisk(c.bytes)) << c.what;
        // No beginning of a compressed file may be decided, not even its full length, because the
        // verdict belongs to the text inside and that is not unpacked here.
        for (std::size_t length = 0; length <= compressed.size(); ++length) {
            const FMPictureVerdict start = JudgePictureStart(std::string_view(compressed).substr(0, length));
            EXPECT_EQ(start, FMPictureVerdict::Undecided) << c.what << ", first " << length << " bytes";
        }
    }
    // Past what the start reads, and in two members one after the other, as gzip writes them.
    const std::string comment = "<!--" + std::string(3 * FMLibrary::kPictureStartBytes, ' ') + "-->";
    // The blanks shrink to very little when compressed, so it is the unpacked text that runs past
    // the beginning, not the file.
    const std::string drawing = "<svg" + kSvgNamespace + ">" + comment + "<rect width=\"4\"/></svg>";
    EXPECT_EQ(ScriptRisk(ZellTest::Gzip(drawing)), FMScriptRisk::None);
    // The document is cut in two and each half compressed by itself. The script stands in the
    // second member, so a reader that stopped after the first would never see it.
    EXPECT_EQ(ScriptRisk(ZellTest::Gzip("<svg>" + comment) + ZellTest::Gzip("<script>x()</script></svg>")),
              FMScriptRisk::Script);
    // After twice the beginning's length in blanks, the markup must still be found in the unpacked
    // text.
    EXPECT_EQ(ScriptRisk(ZellTest::Gzip(std::string(2 * FMLibrary::kPictureStartBytes, ' ') + "<p onclick=\"x()\">")),
              FMScriptRisk::OtherMarkup);
}

// A compressed file that does not decompress whole within the bound may hold anything: it is
// refused, and told apart from a picture that runs script.
TEST(PictureCheckTest, ACompressedFileThatDoesNotDecompressWithinTheBoundIsRefused)
{
    // 36 bytes long, so the two limits below are 35 and 36: the bound applies to the unpacked text
    // and includes its own value.
    const std::string scripted = "<svg><script>alert(1)</script></svg>";
    const std::string compressed = ZellTest::Gzip(scripted);
    FMLibrary::FMTextLimits small;
    small.maxFileBytes = scripted.size() - 1;
    FMLibrary::FMTextLimits exact;
    exact.maxFileBytes = scripted.size();
    struct Case {
        const char* what;
        std::string bytes;
        // Left as {} in the table for the default limits.
        FMLibrary::FMTextLimits limits;
        FMPictureVerdict verdict;
    };
    // The readable samples give the scripted verdict; the others differ by one defect each. A gzip
    // member ends with eight bytes for checksum and length, so zeros there spoil the check while
    // the packed data stays whole. Bytes after the last member are refused instead of ignored,
    // even though the part before them unpacks well.
    const Case cases[] = {
        {"whole", compressed, {}, FMPictureVerdict::RunsScript},
        {"as large as the bound", compressed, exact, FMPictureVerdict::RunsScript},
        {"a byte larger than the bound", compressed, small, FMPictureVerdict::UnreadableCompressed},
        {"cut short", compressed.substr(0, compressed.size() - 1), {}, FMPictureVerdict::UnreadableCompressed},
        {"its checksum wrong", compressed.substr(0, compressed.size() - 8) + std::string(8, '\0'), {},
         FMPictureVerdict::UnreadableCompressed},
        {"bytes after it that open no member", compressed + "<script>x()</script>", {},
         FMPictureVerdict::UnreadableCompressed},
        {"the signature alone", "\x1F\x8B", {}, FMPictureVerdict::UnreadableCompressed},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JudgePicture(c.bytes, c.limits), c.verdict) << c.what;
        // The stream form has to reach the same verdict as the one that takes the bytes at once.
        std::istringstream stream(c.bytes);
        EXPECT_EQ(FMLibrary::JudgePictureStream(stream, c.limits), c.verdict) << c.what;
        std::istringstream again(c.bytes);
        // A file that cannot be unpacked gets a risk of its own, so a caller can tell "unknown
        // content" from "script found".
        EXPECT_EQ(FMLibrary::JudgeScriptRiskStream(again, c.limits),
                  c.verdict == FMPictureVerdict::RunsScript ? FMScriptRisk::Script : FMScriptRisk::UnreadableCompressed)
            << c.what;
    }
    // A bomb: a few kilobytes that would inflate far past the bound stop at it.
    small.maxFileBytes = 1 << 20;
    // About 8 MiB of blanks against a bound of 1 MiB. The drawing itself is plain and would pass,
    // so the bound is the only thing that can refuse it.
    EXPECT_EQ(JudgePicture(ZellTest::Gzip("<svg>" + std::string(8 << 20, ' ') + "</svg>"), small),
              FMPictureVerdict::UnreadableCompressed);
}

}
