/*
 * FMXmlElement::Parse reads one element from the front of a string passed by reference and takes
 * what it read off that string, so the rest stays there for the caller. On failure it returns
 * null, sets code 1 with a message, and leaves the string at the point where reading stopped. The
 * tests check values, exact messages and remains, a limit on depth, and long input.
 */
#include <gtest/gtest.h>

#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"

using FMLibrary::FMXmlElement;

TEST(FMXmlElementParseTests, ReadsElementsAttributesAndText)
{
    std::string text = "  <a/>rest";
    ErrorReport error;
    auto empty = FMXmlElement::Parse(text, error);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetName(), "a");
    EXPECT_TRUE(empty->GetAttributes().empty());
    EXPECT_EQ(empty->GetValue(), "");
    EXPECT_EQ(text, "rest");

    text = "<a b = \"1\" c=\"&amp;\"/>";
    auto attributes = FMXmlElement::Parse(text, error);
    ASSERT_TRUE(attributes);
    ASSERT_EQ(attributes->GetAttributes().size(), 2u);
    EXPECT_EQ(attributes->GetAttributes()[0]->GetName(), "b");
    EXPECT_EQ(attributes->GetAttributes()[0]->GetValue(), "1");
    EXPECT_EQ(attributes->GetAttributes()[1]->GetValue(), "&");

    // Two runs of text around a child become one value: leading blanks of the first run go, a
    // single blank stays between "one" and "two", and the last blank is kept.
    text = "<a>  one <b>in</b> two </a>tail";
    auto mixed = FMXmlElement::Parse(text, error);
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->GetValue(), "one two ");
    ASSERT_EQ(mixed->GetChildCount(), 1u);
    EXPECT_EQ(mixed->GetChild("b")->GetValue(), "in");
    EXPECT_EQ(mixed->GetChild("b")->GetParent(), mixed.get());
    EXPECT_EQ(text, "tail");

    text = "<a>1 &lt; 2</a>";
    auto escaped = FMXmlElement::Parse(text, error);
    ASSERT_TRUE(escaped);
    EXPECT_EQ(escaped->GetValue(), "1 < 2");
    EXPECT_EQ(error.code, 0);

    text = "<Layout><Array><ArrayItem type=\"string\">x</ArrayItem><ArrayItem type=\"number\">2</ArrayItem>"
           "</Array></Layout>";
    auto layout = FMXmlElement::Parse(text, error);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->GetChild("Array")->GetChildren("ArrayItem")[1]->GetAttribute("type")->GetValue(), "number");
}

TEST(FMXmlElementParseTests, BrokenTextGivesCodeOneAndExactMessage)
{
    struct Case {
        std::string text;
        std::string message;
        // What Parse leaves of the input, from where it gave up. With a mismatched closing tag it
        // stops right after the tag's name, so the closing bracket is left.
        std::string left;
    };
    const Case cases[] = {
        {"x<a/>", "XML Element does not begin with '<'", "x<a/>"},
        {"", "XML Element does not begin with '<'", ""},
        {"<a b>", "a element missing '=' after b attribute", ""},
        {"<a b=1></a>", "a element missing '\"' after attribute b=", "</a>"},
        {"<a b='1'>", "a element missing '\"' after attribute b=", ""},
        {"<a>x</b>", "a element has mismatched closing tag (b).", ">"},
        {"<a>x", "a element unexpected end of string reached.", ""},
        {"<a><b>x</a></a>", "b element has mismatched closing tag (a).", "></a>"},
        {"<a><b x></b></a>", "b element missing '=' after x attribute", "</b></a>"},
    };
    for (const Case& c : cases) {
        // Parse shortens its argument, so it gets a copy and the case keeps its text for the
        // failure messages.
        std::string text = c.text;
        ErrorReport error;
        EXPECT_FALSE(FMXmlElement::Parse(text, error)) << c.text;
        EXPECT_EQ(error.code, 1) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        EXPECT_EQ(text, c.left) << c.text;
    }
}

TEST(FMXmlElementParseTests, DeepNestingIsRefusedNotACrash)
{
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        text += "<a>";
    }
    ErrorReport error;
    // The depth limit must answer before the end of the text is reached: none of the tags is
    // closed, and the message for that would be a different one.
    EXPECT_FALSE(FMXmlElement::Parse(text, error));
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "a element nests too deeply.");
}

TEST(FMXmlElementParse, LongTextIsReadInOnePass)
{
    // Many children and a long value: each step used to copy the rest of the text.
    std::string text = "<a x=\"" + std::string(200000, 'v') + "\">";
    for (int i = 0; i < 100000; ++i) {
        text += "<b/> t";
    }
    text += "</a>rest";
    ErrorReport error;
    // The children take about 600000 bytes. Copying the rest at each of 100000 steps would move
    // some 30 GB, which shows as running time, not as a failed check.
    auto element = FMLibrary::FMXmlElement::Parse(text, error);
    ASSERT_NE(element, nullptr) << error.message;
    EXPECT_EQ(element->GetChildren("b").size(), 100000u);
    EXPECT_EQ(element->GetAttribute("x")->GetValue().size(), 200000u);
    EXPECT_EQ(text, "rest");
}
