/*
 * Checks XML element trees and whole documents by their exact text, values and failure reports.
 * The element tests build trees in memory and compare the written form, typed values and lookups.
 * The document tests go from text through Parse to a tree and back through ToString or SaveFile;
 * reading repairs what XML cannot hold and reports what it does not keep. A refusal gives null or
 * false plus an ErrorReport, with code 1 for bad text and 7 for files. Each document test has its
 * own folder, and a test that lowers a limit or locks a folder undoes that before checking
 * results.
 */
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "Library/FMColor.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/FMXmlEscape.h"
#include "Library/Guid.h"
#include "Library/ErrorReport.h"
#include "Support/OrdinaryUser.h"
#include "Support/TestServices.h"

using FMLibrary::FMColor;
using FMLibrary::FMData;
using FMLibrary::FMXmlAttribute;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

TEST(FMXmlElementTests, WriterLayoutIsExact)
{
    auto root = FMXmlElement::Create("Document");
    FMXmlElement* a = root->AddChild("A", "x");
    a->AddAttribute("id", 1);
    root->AddChild("B");
    // ToString takes the depth in tabs and ends with a line feed. A value stays on its element's
    // line, children go one tab deeper, and an element with neither still gets both tags.
    EXPECT_EQ(root->ToString(0), "<Document>\n\t<A id=\"1\">x</A>\n\t<B></B>\n</Document>\n");
    EXPECT_EQ(a->ToString(2), "\t\t<A id=\"1\">x</A>\n");

    // A value and children: the value right after the opening tag.
    auto mixed = FMXmlElement::Create("M", "v");
    // AddChild returns the new child, so the chained call puts D inside C, not beside it.
    mixed->AddChild("C")->AddChild("D", "d");
    EXPECT_EQ(mixed->ToString(0), "<M>v\n\t<C>\n\t\t<D>d</D>\n\t</C>\n</M>\n");
}

TEST(FMXmlElementTests, EscapingLeavesApostropheAndRawValues)
{
    auto element = FMXmlElement::Create("name", "a<b & \"c\"");
    EXPECT_EQ(element->ToString(0), "<name>a&lt;b &amp; &quot;c&quot;</name>\n");

    auto apostrophe = FMXmlElement::Create("n", "it's");
    apostrophe->AddAttribute("t", "a'b\"<");
    // Text and attribute values escape the less-than sign, ampersand and double quote, while the
    // apostrophe stays, which works because attributes are written in double quotes.
    EXPECT_EQ(apostrophe->ToString(0), "<n t=\"a'b&quot;&lt;\">it's</n>\n");

    auto raw = FMXmlElement::Create("value", "<Array></Array>");
    raw->SetRaw(true);
    EXPECT_EQ(raw->GetEscapedValue(), "<Array></Array>");
    EXPECT_EQ(raw->ToString(0), "<value><Array></Array></value>\n");
}

TEST(FMXmlElementTests, TypedValuesUseFixedTextForms)
{
    // Floating-point values get six decimals, as std::to_string gives them, and true becomes 1.
    // The text is what is stored; a value made from a number loses its type, so GetData below
    // reports a string.
    EXPECT_EQ(FMXmlElement("e", 0.1).GetValue(), "0.100000");
    EXPECT_EQ(FMXmlElement("e", 2.5f).GetValue(), "2.500000");
    EXPECT_EQ(FMXmlElement("e", true).GetValue(), "1");
    EXPECT_EQ(FMXmlElement("e", -12LL).GetValue(), "-12");
    EXPECT_EQ(FMXmlElement("e", 7u).GetValue(), "7");
    EXPECT_EQ(FMXmlElement("e", FMColor{1, 0, 0.5f, 1}).GetValue(), "1.000000 0.000000 0.500000 1.000000");
    FMData number(42);
    EXPECT_EQ(FMXmlElement("e", number).GetValue(), "42");
    EXPECT_EQ(FMXmlElement("e", number).GetData().GetType(), "string");
    Guid guid("00112233-4455-6677-8899-AABBCCDDEEFF");
    FMXmlElement holder("e", guid);
    EXPECT_EQ(holder.GetValue(), "00112233-4455-6677-8899-AABBCCDDEEFF");
    EXPECT_EQ(holder.GetGuid(), guid);
}

TEST(FMXmlElementTests, TypedGettersNeverThrow)
{
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. The double getter must
    // therefore not pass through a float, while GetFloat rounds to 16777216.
    EXPECT_EQ(FMXmlElement("e", "16777217").GetDouble(), 16777217.0);
    EXPECT_EQ(FMXmlElement("e", "63460972800").GetDouble(), 63460972800.0);
    EXPECT_EQ(FMXmlElement("e", "16777217").GetFloat(), 16777216.0f);   // single precision
    // A bool is read as a number: "true" has no digits and counts as 0, and 2, being nonzero, is
    // true.
    EXPECT_FALSE(FMXmlElement("e", "true").GetBool());
    EXPECT_TRUE(FMXmlElement("e", "2").GetBool());
    // Reading stops at the first character that does not fit, so 12 is kept from "12px" and "x"
    // gives 0.
    EXPECT_EQ(FMXmlElement("e", "12px").GetInt(), 12);
    EXPECT_EQ(FMXmlElement("e", "x").GetInt64(), 0);
    // -1 wraps round to 2^32 - 1, while a number too big for a float, such as 1e99, gives 0 and
    // not infinity.
    EXPECT_EQ(FMXmlElement("e", "-1").GetUInt(), 4294967295u);
    EXPECT_EQ(FMXmlElement("e", "1e99").GetFloat(), 0.0f);
    // A color needs exactly four numbers. With three, five, none or a bad one the default is
    // returned whole: red is 0 although the first number is 1 in three of these texts.
    for (const char* text : {"1 0 0", "1 x 0 1", "1 0 0 1 1", ""}) {
        FMColor color = FMXmlElement("e", text).GetColor();
        EXPECT_EQ(color.red, 0.0f) << text;
        EXPECT_EQ(color.alpha, 1.0f) << text;
    }
    FMColor color = FMXmlElement("e", "0.5  1 0 0.25").GetColor();
    EXPECT_EQ(color.red, 0.5f);
    EXPECT_EQ(color.alpha, 0.25f);
    EXPECT_TRUE(FMXmlElement("e", "").GetGuid().IsNull());
}

TEST(FMXmlElementTests, ChildrenKeepOrderAndParents)
{
    FMXmlElement root("r");
    FMXmlElement* b = root.AddChild("b");
    // An index of -1 or past the end appends. The list grows from b to a,b, then a,b,c, then
    // a,b,c,d, and index 2 puts b2 before c.
    FMXmlElement* first = root.InsertChild(FMXmlElement::Create("a"), 0);
    root.InsertChild(FMXmlElement::Create("c"), -1);
    root.InsertChild(FMXmlElement::Create("d"), 99);
    root.InsertChild(FMXmlElement::Create("b2"), 2);
    std::string names;
    for (const auto& child : root.GetChildren()) {
        names += child->GetName() + ",";
        EXPECT_EQ(child->GetParent(), &root);
    }
    EXPECT_EQ(names, "a,b,b2,c,d,");
    EXPECT_EQ(root.GetChild("a"), first);
    EXPECT_EQ(root.GetChild("A"), nullptr);   // names are case-sensitive

    // RemoveChild hands the child back to the caller with its parent cleared; for an element that
    // is not a child it returns null and changes nothing.
    auto taken = root.RemoveChild(b);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->GetParent(), nullptr);
    EXPECT_EQ(root.GetChildCount(), 4u);
    FMXmlElement stranger("s");
    EXPECT_FALSE(root.RemoveChild(&stranger));

    root.AddChild("x", 1);
    root.AddChild("x", 2);
    auto xs = root.GetChildren("x");
    ASSERT_EQ(xs.size(), 2u);
    EXPECT_EQ(xs[1]->GetInt(), 2);
    EXPECT_EQ(root.GetOrAddChild("x"), xs[0]);
    EXPECT_EQ(root.GetOrAddChild("y")->GetName(), "y");

    FMXmlElement::OwnedList replacement;
    replacement.push_back(FMXmlElement::Create("only"));
    root.SetChildren(std::move(replacement));
    ASSERT_EQ(root.GetChildCount(), 1u);
    EXPECT_EQ(root.GetChildren()[0]->GetParent(), &root);
}

TEST(FMXmlElementTests, TextNeedingRepairIsFoundAtEveryPlace)
{
    // Every place in a text longer than two steps of the scan, so each lands at a step's start,
    // middle and end and in the bytes after the last step.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"\t", false}, {"\n", false}, {"\r", false}, {" ", false}, {"~", false}, {"\xC3\xA9", false},
        {"\xE2\x82\xAC", false}, {std::string(1, '\0'), true}, {"\x01", true}, {"\x1F", true}, {"\x7F", true},
        {"\x80", true}, {"\xC3", true}, {"\xFF", true}};
    for (const auto& [piece, needsRepair] : cases) {
        // The range includes 40, one past the last letter, where the piece is appended. There a
        // lone C3 has no following byte at all; elsewhere it is followed by a letter that cannot
        // continue it.
        for (size_t at = 0; at <= 40; ++at) {
            std::string text(40, 'a');
            text.insert(at, piece);
            EXPECT_EQ(FMLibrary::XmlTextNeedsRepair(text), needsRepair) << static_cast<int>(piece[0]) << " at " << at;
        }
    }
    EXPECT_FALSE(FMLibrary::XmlTextNeedsRepair(""));
}

TEST(FMXmlElementTests, FindingManyChildrenAnswersAsLookingUpEach)
{
    // Children in the listed order, reversed, repeated, mixed with unknown names, or missing.
    const std::vector<std::vector<std::string>> orders = {
        {"a", "b", "c"}, {"c", "b", "a"}, {"b", "x", "b", "a", "a"}, {"x", "y"}, {}, {"c", "c", "a", "x", "b", "c"}};
    static constexpr std::string_view kNames[] = {"a", "b", "c"};
    for (const auto& order : orders) {
        FMXmlElement root("r");
        int number = 0;
        for (const std::string& name : order) {
            root.AddChild(name, ++number);
        }
        // Left without initial values, so FindChildren has to write a slot for each name, null
        // included when no child has it. With repeated names it gives the first, as GetChild does.
        const FMXmlElement* found[3];
        root.FindChildren(kNames, found);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(found[i], root.GetChild(kNames[i])) << kNames[i] << " among " << order.size();
        }
    }
}

TEST(FMXmlElementTests, AttributesAreNeverReplacedByAdding)
{
    FMXmlElement element("e");
    FMXmlAttribute* first = element.AddAttribute("k", "1");
    element.AddAttribute("k", "2");
    EXPECT_EQ(element.GetAttribute("k"), first);
    EXPECT_EQ(element.GetOrAddAttribute("k"), first);
    EXPECT_EQ(first->GetParent(), &element);
    EXPECT_EQ(element.ToString(0), "<e k=\"1\" k=\"2\"></e>\n");

    // Removal by name takes the first match alone, so the second k remains with its value 2.
    element.RemoveAttribute("k");
    ASSERT_EQ(element.GetAttributes().size(), 1u);
    EXPECT_EQ(element.GetAttribute("k")->GetValue(), "2");
    element.RemoveAttribute("missing");
    // The cast chooses the overload that takes an attribute; null there removes nothing.
    element.RemoveAttribute(static_cast<const FMXmlAttribute*>(nullptr));
    EXPECT_EQ(element.GetAttributes().size(), 1u);
    EXPECT_EQ(element.GetOrAddAttribute("new")->GetValue(), "");
    element.RemoveAllAttributes();
    EXPECT_TRUE(element.GetAttributes().empty());
}

namespace {

using FMLibrary::FMXmlDocument;

// A fresh folder per test, removed afterwards.
class FMXmlDocumentTests : public testing::Test {
protected:
    void SetUp() override
    {
        folder = ZellTest::MakeTestFolder(std::string("xml-") +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static std::string ReadAll(const std::filesystem::path& path)
    {
        // Binary mode gives the stored bytes unchanged, so the result can be compared with
        // ToString byte for byte.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteAll(const std::filesystem::path& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary) << text;
    }

    std::filesystem::path folder;
};

std::unique_ptr<FMXmlDocument> ParseText(const std::string& text, ErrorReport& error)
{
    return FMXmlDocument::Parse(text, error);
}

}

TEST_F(FMXmlDocumentTests, TextStartsWithTheDeclarationLine)
{
    FMXmlDocument document;
    document.GetRoot()->AddChild("name", "a<b & \"c\"");
    const std::string text = document.ToString();
    // The declaration takes 38 characters and its line feed makes 39, so the root starts at index
    // 39.
    EXPECT_EQ(text.substr(0, 39), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    EXPECT_EQ(text.substr(39), "<Document>\n\t<name>a&lt;b &amp; &quot;c&quot;</name>\n</Document>\n");
}

TEST_F(FMXmlDocumentTests, ParseRefusesTextWithoutLeadingDeclaration)
{
    const std::string body = "<?xml version=\"1.0\"?><a/>";
    // The declaration must be the very first bytes: a byte order mark, a line feed or a blank
    // before it is refused, as are empty text and a cut-off declaration. The unclosed element
    // further down gets past this check and fails with the other message.
    for (const std::string& text : {"\xEF\xBB\xBF" + body, "\n" + body, " " + body, std::string(), std::string("<?xm")}) {
        ErrorReport error;
        EXPECT_FALSE(ParseText(text, error));
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.message, "XML Document does not begin with xml declaration");
    }
    ErrorReport broken;
    EXPECT_FALSE(ParseText("<?xml version=\"1.0\"?><a><b></a>", broken));
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.message, "XML Document could not be parsed correctly");
    ErrorReport empty;
    EXPECT_FALSE(ParseText("<?xml version=\"1.0\"?>", empty));
    EXPECT_EQ(empty.code, 1);
}

TEST_F(FMXmlDocumentTests, ParseRepairsBrokenUtf8BeforeChecking)
{
    ErrorReport error;
    // The byte 01 is a control character XML does not allow, and C3 opens a two-byte sequence that
    // z does not continue. Each turns into U+FFFD (EF BF BD), and reading goes on without an
    // error.
    auto document = ParseText(std::string("<?xml version=\"1.0\"?><a>x\x01y\xC3z</a>"), error);
    ASSERT_TRUE(document) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(document->GetRoot()->GetValue(), "x\xEF\xBF\xBDy\xEF\xBF\xBDz");
}

// Unlike FMXmlElement::Parse, which joins the runs of text around a child, the document reader
// takes the first run as the value and keeps its blanks.
TEST_F(FMXmlDocumentTests, ParsedTreeKeepsFirstTextValuesAndAttributes)
{
    ErrorReport error;
    auto document = ParseText("<?xml version=\"1.0\"?>\r\n<r a=\"1 &amp; 2\" b='x'>lead<c>  in  </c>tail<!-- note -->"
                              "<d>\r\n</d><e>   </e><f>&lt;&#65;&quot;</f></r>",
                              error);
    ASSERT_TRUE(document) << error.message;
    const FMXmlElement* root = document->GetRoot();
    EXPECT_EQ(root->GetName(), "r");
    EXPECT_EQ(root->GetValue(), "lead");   // only the first text node is kept
    ASSERT_EQ(root->GetAttributes().size(), 2u);
    EXPECT_EQ(root->GetAttribute("a")->GetValue(), "1 & 2");
    EXPECT_EQ(root->GetAttribute("b")->GetValue(), "x");
    EXPECT_EQ(root->GetAttribute("a")->GetParent(), root);
    EXPECT_EQ(root->GetChild("c")->GetValue(), "  in  ");
    EXPECT_EQ(root->GetChild("d")->GetValue(), "\n");   // white space alone is the element's text
    EXPECT_EQ(root->GetChild("e")->GetValue(), "   ");
    EXPECT_EQ(root->GetChild("f")->GetValue(), "<A\"");
    EXPECT_EQ(root->GetChildCount(), 4u);
}

TEST_F(FMXmlDocumentTests, MarkupBesideTheValuesAndAroundTheRootIsWrittenBackAsRead)
{
    ErrorReport error;
    auto document = ParseText("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                              "<!DOCTYPE r SYSTEM \"r.dtd\">\n<!-- by hand -->\n<r>"
                              "<t>a<!-- note -->b</t><t>x<![CDATA[1<2]]>y</t><t><![CDATA[only]]></t>"
                              "<t>v<u>w</u>\n tail <!--c--></t><!--end--></r>\n<!-- after -->\n",
                              error);
    ASSERT_TRUE(document) << error.message;
    EXPECT_FALSE(document->WasRepairedWhenRead());
    const std::vector<FMXmlElement*> texts = document->GetRoot()->GetChildren("t");
    ASSERT_EQ(texts.size(), 4u);
    // The value is still the first text; the rest is kept beside it.
    EXPECT_EQ(texts[0]->GetValue(), "a");
    EXPECT_EQ(texts[1]->GetValue(), "x");
    EXPECT_EQ(texts[2]->GetValue(), "only");
    EXPECT_EQ(texts[3]->GetValue(), "v");
    EXPECT_EQ(texts[3]->GetChildCount(), 1u);
    // The writer begins with its own declaration, so standalone is gone. Elements with a plain
    // layout get tabs, but where text or a comment was read after a child it is written exactly
    // there, and no line feed is added around it.
    const std::string written = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<!DOCTYPE r SYSTEM \"r.dtd\">\n<!-- by hand -->\n<r>\n"
                                "\t<t>a<!-- note -->b</t>\n"
                                "\t<t>x<![CDATA[1<2]]>y</t>\n"
                                "\t<t><![CDATA[only]]></t>\n"
                                "\t<t>v<u>w</u>\n tail <!--c--></t><!--end--></r>\n<!-- after -->\n";
    EXPECT_EQ(document->ToString(), written);
    // Reading the written text and writing it again must change nothing; otherwise a file would
    // drift with each save.
    auto again = ParseText(written, error);
    ASSERT_TRUE(again) << error.message;
    EXPECT_EQ(again->ToString(), written);

    // A changed value is written alone; what followed a child stays with it.
    texts[0]->SetValue("new");
    texts[3]->SetValue("V");
    const std::string changed = document->ToString();
    EXPECT_NE(changed.find("<t>new</t>"), std::string::npos) << changed;
    EXPECT_NE(changed.find("<t>V<u>w</u>\n tail <!--c--></t>"), std::string::npos) << changed;
}

TEST_F(FMXmlDocumentTests, TheDocumentTellsWhetherReadingRepairedItsText)
{
    // The four texts are broken by a lone Latin-1 byte, a control character, a reference to one,
    // and a control character in a comment. The literal is split after 0B because the next B would
    // count as a further hex digit.
    for (const std::string& body : {std::string("Caf\xE9"), std::string("A\x0B" "B"), std::string("A&#x1;B"),
                                     std::string("<!-- \x01 -->")}) {
        ErrorReport error;
        auto document = ParseText("<?xml version=\"1.0\"?><r><t>" + body + "</t></r>", error);
        ASSERT_TRUE(document) << error.message;
        EXPECT_TRUE(document->WasRepairedWhenRead()) << body;
    }
    ErrorReport error;
    auto clean = ParseText("<?xml version=\"1.0\"?><r a=\"&#13;&#x263A;\"><t>Caf\xC3\xA9 &amp; &#65;</t></r>", error);
    ASSERT_TRUE(clean) << error.message;
    EXPECT_FALSE(clean->WasRepairedWhenRead());
}

TEST_F(FMXmlDocumentTests, CharacterReferencesNeverPutBrokenTextIntoTheTree)
{
    // Lone surrogates, numbers past U+10FFFF and control characters become U+FFFD.
    ErrorReport error;
    auto document = FMXmlDocument::Parse("<?xml version=\"1.0\"?><r a=\"&#xD800;x\">&#xDFFF;&#x110000;&#1;&#13;"
                                         "&#x10FFFF;</r>",
                                         error);
    ASSERT_NE(document, nullptr) << error.message;
    const std::string value = document->GetRoot()->GetValue();
    EXPECT_TRUE(FMLibrary::IsValidUtf8(value)) << value;
    // U+10FFFF is the last code point and takes four bytes, F4 8F BF BF. With the carriage return
    // that reference 13 gives, the last five bytes are allowed text, while the three references
    // before them were replaced.
    EXPECT_EQ(value.substr(value.size() - 5), "\r\xf4\x8f\xbf\xbf");
    EXPECT_EQ(value.find('\x01'), std::string::npos);
    EXPECT_TRUE(FMLibrary::IsValidUtf8(document->GetRoot()->GetAttribute("a")->GetValue()));
}

TEST_F(FMXmlDocumentTests, ReferencesResolveOnceAndThoseNotKnownStayAsWritten)
{
    ErrorReport error;
    auto document = ParseText("<?xml version=\"1.0\"?><r a=\"&lt;&bar;&amp;lt;\">&amp;&foo;&#65;&#x42;&apos;"
                              "&#;&#x;&#X41;&#65</r>",
                              error);
    ASSERT_TRUE(document) << error.message;
    // References are resolved in one pass: an escaped ampersand followed by lt; becomes the text
    // of a reference and is not resolved again. An unknown name, a number without digits, a
    // capital X and a missing semicolon leave the text as it was, and that is no repair.
    EXPECT_EQ(document->GetRoot()->GetValue(), "&&foo;AB'&#;&#x;&#X41;&#65");
    EXPECT_EQ(document->GetRoot()->GetAttribute("a")->GetValue(), "<&bar;&lt;");
    EXPECT_FALSE(document->WasRepairedWhenRead());

    // What XML cannot hold becomes U+FFFD, one for each reference.
    auto repaired = ParseText("<?xml version=\"1.0\"?><r>&#1;&#xD800;&#0;&#x110000;&#99999999999;&#127;</r>", error);
    ASSERT_TRUE(repaired) << error.message;
    std::string expected;
    // Six references, so six times U+FFFD. The long number does not fit in 32 bits and still gives
    // one replacement, and 127 counts as a forbidden control here too.
    for (int i = 0; i < 6; ++i)
        expected += "\xEF\xBF\xBD";
    EXPECT_EQ(repaired->GetRoot()->GetValue(), expected);
    EXPECT_TRUE(repaired->WasRepairedWhenRead());
}

TEST_F(FMXmlDocumentTests, WhatTheTreeCannotKeepAsReadIsNamed)
{
    struct Case {
        std::string text;
        std::vector<std::string> named;
    };
    // The cases name the parts the written form cannot repeat: the DOCTYPE's internal subset,
    // references to entities the reader does not know, and an encoding other than UTF-8, since
    // documents are written with a UTF-8 declaration.
    const Case cases[] = {
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE r [ <!ENTITY co \"Company Name\"> ]>\n<r>By &co;</r>",
         {"internal subset", "<!ENTITY co \"Company Name\">", "&co;"}},
        {"<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">\n<r><t a=\"x&nbsp;\">1</t></r>", {"&nbsp;"}},
        {"<?xml version=\"1.0\"?><r>&amp;&co-2.x;</r>", {"&co-2.x;"}},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<r>Caf\xC3\xA9</r>", {"ISO-8859-1"}},
        {"<?xml version='1.0' encoding = 'windows-1252' ?><r/>", {"windows-1252"}},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        auto document = ParseText(c.text, error);
        ASSERT_TRUE(document) << c.text << ": " << error.message;
        std::string all;
        for (const std::string& sentence : document->NotKeptWhenRead()) {
            all += sentence + "\n";
        }
        for (const std::string& name : c.named) {
            EXPECT_NE(all.find(name), std::string::npos) << c.text << " names: " << all;
        }
    }

    // The predefined entities, character references, a DOCTYPE without a subset and entity-like text
    // in comments, CDATA and bare ampersands are all kept as read.
    for (const std::string& text :
         {std::string("<?xml version=\"1.0\" encoding=\"utf-8\"?><!DOCTYPE r SYSTEM \"r[1].dtd\"><r a=\"&lt;&#10;\">"
                      "&amp;&quot;&apos;&gt;&#x263A;</r>"),
          std::string("<?xml version=\"1.0\"?><!-- <!DOCTYPE x [ ]> --><r><![CDATA[&co;]]><!-- &co; -->a & b;</r>")}) {
        // Neither text has an internal subset: the bracket in the first belongs to the file name
        // in quotes, and the DOCTYPE in the second is inside a comment.
        ErrorReport error;
        auto document = ParseText(text, error);
        ASSERT_TRUE(document) << text << ": " << error.message;
        // The call to front() is evaluated only when the check fails, that is, when the list has
        // an entry.
        EXPECT_TRUE(document->NotKeptWhenRead().empty()) << text << ": " << document->NotKeptWhenRead().front();
    }
}

TEST_F(FMXmlDocumentTests, ARefusedStartOrInstructionIsNamedInTheDetails)
{
    struct Case {
        std::string text;
        std::string message;
        // Pieces that have to occur somewhere in the details; the message itself stays one of two
        // fixed sentences whatever the cause.
        std::vector<std::string> named;
    };
    const std::string noDeclaration = "XML Document does not begin with xml declaration";
    const std::string notParsed = "XML Document could not be parsed correctly";
    const std::string body = "<?xml version=\"1.0\"?>\n<r/>";
    const Case cases[] = {
        {"\xEF\xBB\xBF" + body, noDeclaration, {"byte order mark"}},
        {"\n" + body, noDeclaration, {"white space"}},
        {"", noDeclaration, {"empty"}},
        {"<r a=\"1\">text</r>", noDeclaration, {"<r a=\"1\">"}},
        {body + "\n<?xml-stylesheet href=\"s.css\"?>\n", notParsed,
         {"processing instruction", "xml-stylesheet", "line 3", "after the root element"}},
        {"<?xml version=\"1.0\"?>\n<r>\n<t><?pi x?></t></r>", notParsed, {"<?pi x?>", "line 3", "inside the root element"}},
        {"<?xml version=\"1.0\"?>\n<r>\n<a></b></r>", notParsed, {"line 3"}},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_FALSE(ParseText(c.text, error)) << c.text;
        EXPECT_EQ(error.code, 1) << c.text;
        EXPECT_EQ(error.message, c.message) << c.text;
        std::string all;
        for (const std::string& detail : error.details) {
            all += detail + "\n";
        }
        for (const std::string& name : c.named) {
            EXPECT_NE(all.find(name), std::string::npos) << c.text << " details: " << all;
        }
    }
}

TEST_F(FMXmlDocumentTests, TextOfBlanksAloneIsKeptAndWrittenBackAsRead)
{
    // Blanks between elements are layout; blanks that are an element's whole text are its value,
    // wherever the markup around them could mislead a scan: a ">" in an attribute, a comment.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n"
                             "\t<a>   </a>\n"
                             "\t<b k=\"x>\">\t \n</b>\n"
                             "\t<c>\n</c>\n"
                             "\t<d><!-- <e>  </e> --></d>\n"
                             "\t<f></f>\n"
                             "</r>\n";
    ErrorReport error;
    auto document = ParseText(text, error);
    ASSERT_TRUE(document) << error.message;
    const FMXmlElement* root = document->GetRoot();
    EXPECT_EQ(root->GetValue(), "");
    EXPECT_EQ(root->GetChild("a")->GetValue(), "   ");
    EXPECT_EQ(root->GetChild("b")->GetValue(), "\t \n");
    EXPECT_EQ(root->GetChild("c")->GetValue(), "\n");
    EXPECT_EQ(root->GetChild("d")->GetValue(), "");
    EXPECT_EQ(root->GetChild("f")->GetValue(), "");
    std::string written = text;
    // The greater-than sign in the attribute is read as part of the value but written as a
    // reference, which is the one difference from the text read.
    written.replace(written.find("x>"), 2, "x&gt;");
    EXPECT_EQ(document->ToString(), written);

    // A line end read as a line feed, as in any text; a blank value made here reads back as made.
    auto crlf = ParseText("<?xml version=\"1.0\"?><r><a>\r\n</a><b> \r\n</b><c>\r</c></r>", error);
    ASSERT_TRUE(crlf) << error.message;
    EXPECT_EQ(crlf->GetRoot()->GetChild("a")->GetValue(), "\n");
    EXPECT_EQ(crlf->GetRoot()->GetChild("b")->GetValue(), " \n");
    EXPECT_EQ(crlf->GetRoot()->GetChild("c")->GetValue(), "\n");
    FMXmlDocument made;
    // The carriage return can come back only if the writer gives it as a reference, since a raw
    // one is read as a line feed.
    made.GetRoot()->AddChild("s", " \t\r\n");
    auto again = ParseText(made.ToString(), error);
    ASSERT_TRUE(again) << error.message;
    EXPECT_EQ(again->GetRoot()->GetChild("s")->GetValue(), " \t\r\n");
    EXPECT_EQ(again->ToString(), made.ToString());
}

TEST_F(FMXmlDocumentTests, AttributeLineBreaksAndTabsAreWrittenAsReferences)
{
    // Other readers turn a raw line feed, tab or carriage return in an attribute into a blank.
    FMXmlElement element("e");
    element.AddAttribute("a", "x\ny\tz\r\nw");
    // Line feed, tab and carriage return are written as their decimal codes 10, 9 and 13, so CR LF
    // becomes two references.
    EXPECT_EQ(element.ToString(0), "<e a=\"x&#10;y&#9;z&#13;&#10;w\"></e>\n");

    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1&#10;2&#9;3&#13;4\"></r>\n";
    ErrorReport error;
    auto document = ParseText(text, error);
    ASSERT_TRUE(document) << error.message;
    EXPECT_EQ(document->GetRoot()->GetAttribute("a")->GetValue(), "1\n2\t3\r4");
    EXPECT_EQ(document->ToString(), text);
}

TEST_F(FMXmlDocumentTests, CarriageReturnsReadBackAsWritten)
{
    FMXmlDocument document;
    document.GetRoot()->AddChild("text", "a\r\nb\rc\n")->AddAttribute("note", "x\r\ny");
    ErrorReport error;
    auto read = FMXmlDocument::Parse(document.ToString(), error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRoot()->GetChild("text")->GetValue(), "a\r\nb\rc\n");
    EXPECT_EQ(read->GetRoot()->GetChild("text")->GetAttribute("note")->GetValue(), "x\r\ny");
}

TEST_F(FMXmlDocumentTests, WrittenDocumentReadsBackToTheSameTree)
{
    FMXmlDocument document;
    FMXmlElement* root = document.GetRoot();
    root->AddAttribute("version", 2);
    root->AddChild("text", " keeps 'edges' & <marks> ");
    root->AddChild("empty");
    FMXmlElement* list = root->AddChild("list");
    list->AddChild("item", 1)->AddAttribute("k", "\"q\"");
    list->AddChild("item", 2);

    ErrorReport error;
    auto read = ParseText(document.ToString(), error);
    ASSERT_TRUE(read) << error.message;
    EXPECT_EQ(read->ToString(), document.ToString());
    const FMXmlElement* again = read->GetRoot();
    EXPECT_EQ(again->GetChild("text")->GetValue(), " keeps 'edges' & <marks> ");
    EXPECT_EQ(again->GetChild("list")->GetChildren("item")[0]->GetAttribute("k")->GetValue(), "\"q\"");

    // A value followed by children reads back with the line feed and tabs after it.
    root->AddChild("mixed", "v")->AddChild("inner");
    auto mixed = ParseText(document.ToString(), error);
    ASSERT_TRUE(mixed);
    // The element sits at depth 1, so its child is written at depth 2, and the line feed and two
    // tabs before the child are read as part of the first text. Such a value does not come back
    // unchanged.
    EXPECT_EQ(mixed->GetRoot()->GetChild("mixed")->GetValue(), "v\n\t\t");
}

TEST_F(FMXmlDocumentTests, FilesRoundTripAndReportOpenErrors)
{
    const auto path = folder / "doc.xml";
    FMXmlDocument document;
    document.GetRoot()->AddChild("a", "1");
    ErrorReport error;
    ASSERT_TRUE(document.SaveFile(path.string(), error));
    EXPECT_EQ(ReadAll(path), document.ToString());
    auto read = FMXmlDocument::LoadFile(path.string(), error);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->GetRoot()->GetChild("a")->GetInt(), 1);
    EXPECT_EQ(error.code, 0);

    // The folder "no" does not exist, so opening fails both for writing and for reading, and the
    // message ends with the path as given.
    const std::string missing = (folder / "no" / "such.xml").string();
    ErrorReport writeError;
    EXPECT_FALSE(document.SaveFile(missing, writeError));
    EXPECT_EQ(writeError.code, 7);
    EXPECT_EQ(writeError.message, "Could not open file for writing: " + missing);
    ErrorReport readError;
    EXPECT_FALSE(FMXmlDocument::LoadFile(missing, readError));
    EXPECT_EQ(readError.code, 7);
    EXPECT_EQ(readError.message, "Could not open file for reading: " + missing);
    ErrorReport folderError;
    EXPECT_FALSE(FMXmlDocument::LoadFile(folder.string(), folderError));
    EXPECT_EQ(folderError.code, 7);
    // Nothing but the document is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(FMXmlDocumentTests, FailedWriteLeavesTheEarlierFileIntact)
{
    const auto path = folder / "doc.xml";
    WriteAll(path, "earlier");
    FMXmlDocument document;
    // With 100000 bytes against a limit of 4096 the failure comes after writing has begun. The old
    // content can survive only if the new text does not go straight over it.
    document.GetRoot()->AddChild("big", std::string(100000, 'x'));

    // A file-size limit makes writing fail part-way, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Passing the limit raises SIGXFSZ, which ends the process by default; ignored, it lets the
    // write fail with an error instead.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered, so an ordinary process may raise it again.
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    ErrorReport error;
    // The result is kept and checked after the limit is back, so that the limit cannot hit the
    // checks or GoogleTest's own output.
    const bool saved_ok = document.SaveFile(path.string(), error);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(error.code, 7);
    EXPECT_EQ(ReadAll(path), "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST_F(FMXmlDocumentTests, WritingToAFullDeviceFails)
{
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    FMXmlDocument document;
    ErrorReport error;
    // Writes to this device fail for lack of space. It must still be a device afterwards, which
    // rules out replacing the path with a new file.
    EXPECT_FALSE(document.SaveFile("/dev/full", error));
    EXPECT_EQ(error.code, 7);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
}

TEST_F(FMXmlDocumentTests, SavingKeepsPermissionsAndLinks)
{
    const auto target = folder / "real.xml";
    const auto link = folder / "link.xml";
    WriteAll(target, "old");
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(target, link);
    FMXmlDocument document;
    ErrorReport error;
    // Saving through the link has to change the target. Replacing the path itself would turn the
    // link into a plain file and leave the old text in the target.
    ASSERT_TRUE(document.SaveFile(link.string(), error)) << error.message;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadAll(target), document.ToString());
    // Owner read and write alone, 0600, so a file made anew with wider default permissions would
    // show here.
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(FMXmlDocumentTests, SavingIntoAFolderThatTakesNoNewFilesWritesTheDocumentItself)
{
    const auto locked = folder / "locked";
    std::filesystem::create_directory(locked);
    const auto inside = locked / "doc.xml";
    WriteAll(inside, "earlier");
    // A superuser's writes pass the folder's permission: the save runs as the folder's owner.
    ZellTest::RunAsOrdinaryUser({locked.string()}, [&] {
        // Without write permission on the folder no file can be created or renamed in it, but the
        // existing document can still be opened and written.
        std::filesystem::permissions(locked,
                                     std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        FMXmlDocument document;
        document.GetRoot()->AddChild("a", "1");
        ErrorReport error;
        const bool saved = document.SaveFile(inside.string(), error);
        // Restored before the checks, whatever the outcome, so that TearDown can delete what is
        // inside.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

        EXPECT_TRUE(saved) << error.message;
        EXPECT_EQ(error.code, 0);
        EXPECT_EQ(ReadAll(inside), document.ToString());
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(locked), {}), 1);
    });
}
