#include <gtest/gtest.h>

#include <string>

#include "Library/FMPictureCheck.h"

namespace {

using FMLibrary::FMPictureVerdict;
using FMLibrary::JudgePicture;
using FMLibrary::JudgePictureStart;

const std::string kSvgNamespace = " xmlns=\"http://www.w3.org/2000/svg\"";
const std::string kSvg11Doctype =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">";

struct PictureCase {
    const char* what;
    std::string bytes;
    FMPictureVerdict verdict;
};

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
    {"instruction after a comment", "<!-- c --><?xml-stylesheet href=\"s.css\" type=\"text/css\"?><svg/>",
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
    {"internal subset", "<!DOCTYPE svg [<!ENTITY x \"y\">]><svg>&x;</svg>", FMPictureVerdict::DeclaresOwnMarkup},
    {"external entity",
     "<?xml version=\"1.0\"?><!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg>&e;</svg>",
     FMPictureVerdict::DeclaresOwnMarkup},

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
    for (const PictureCase& c : kCases) {
        EXPECT_EQ(JudgePicture(c.bytes), c.verdict) << c.what;
    }
}

TEST(PictureCheckTest, TheFirstBytesNeverDecideOtherwiseThanTheWhole)
{
    for (const PictureCase& c : kCases) {
        for (std::size_t length = 0; length <= c.bytes.size(); ++length) {
            const FMPictureVerdict start = JudgePictureStart(std::string_view(c.bytes).substr(0, length));
            if (start != FMPictureVerdict::Undecided) {
                EXPECT_EQ(start, c.verdict) << c.what << ", first " << length << " bytes";
            }
        }
    }
    // A prolog that rules out an SVG is decided without the rest.
    EXPECT_EQ(JudgePictureStart("<html><head>"), FMPictureVerdict::NoPicture);
    EXPECT_EQ(JudgePictureStart("<!DOCTYPE svg [<!ENT"), FMPictureVerdict::DeclaresOwnMarkup);
    EXPECT_EQ(JudgePictureStart("\xFF\xD8\xFF\xE0"), FMPictureVerdict::Picture);
    EXPECT_EQ(JudgePictureStart("<!-- long comment"), FMPictureVerdict::Undecided);
}

}
