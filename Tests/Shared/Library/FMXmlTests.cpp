#include <gtest/gtest.h>

#include "Document/FMColor.h"
#include "Library/FMData.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"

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
    EXPECT_EQ(root->ToString(0), "<Document>\n\t<A id=\"1\">x</A>\n\t<B></B>\n</Document>\n");
    EXPECT_EQ(a->ToString(2), "\t\t<A id=\"1\">x</A>\n");

    // A value and children: the value right after the opening tag.
    auto mixed = FMXmlElement::Create("M", "v");
    mixed->AddChild("C")->AddChild("D", "d");
    EXPECT_EQ(mixed->ToString(0), "<M>v\n\t<C>\n\t\t<D>d</D>\n\t</C>\n</M>\n");
}

TEST(FMXmlElementTests, EscapingLeavesApostropheAndRawValues)
{
    auto element = FMXmlElement::Create("name", "a<b & \"c\"");
    EXPECT_EQ(element->ToString(0), "<name>a&lt;b &amp; &quot;c&quot;</name>\n");

    auto apostrophe = FMXmlElement::Create("n", "it's");
    apostrophe->AddAttribute("t", "a'b\"<");
    EXPECT_EQ(apostrophe->ToString(0), "<n t=\"a'b&quot;&lt;\">it's</n>\n");

    auto raw = FMXmlElement::Create("value", "<Array></Array>");
    raw->SetRaw(true);
    EXPECT_EQ(raw->GetEscapedValue(), "<Array></Array>");
    EXPECT_EQ(raw->ToString(0), "<value><Array></Array></value>\n");
}

TEST(FMXmlElementTests, TypedValuesUseFixedTextForms)
{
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
    EXPECT_EQ(FMXmlElement("e", "16777217").GetDouble(), 16777216.0);   // single precision
    EXPECT_FALSE(FMXmlElement("e", "true").GetBool());
    EXPECT_TRUE(FMXmlElement("e", "2").GetBool());
    EXPECT_EQ(FMXmlElement("e", "12px").GetInt(), 12);
    EXPECT_EQ(FMXmlElement("e", "x").GetInt64(), 0);
    EXPECT_EQ(FMXmlElement("e", "-1").GetUInt(), 4294967295u);
    EXPECT_EQ(FMXmlElement("e", "1e99").GetFloat(), 0.0f);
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

TEST(FMXmlElementTests, AttributesAreNeverReplacedByAdding)
{
    FMXmlElement element("e");
    FMXmlAttribute* first = element.AddAttribute("k", "1");
    element.AddAttribute("k", "2");
    EXPECT_EQ(element.GetAttribute("k"), first);
    EXPECT_EQ(element.GetOrAddAttribute("k"), first);
    EXPECT_EQ(first->GetParent(), &element);
    EXPECT_EQ(element.ToString(0), "<e k=\"1\" k=\"2\"></e>\n");

    element.RemoveAttribute("k");
    ASSERT_EQ(element.GetAttributes().size(), 1u);
    EXPECT_EQ(element.GetAttribute("k")->GetValue(), "2");
    element.RemoveAttribute("missing");
    element.RemoveAttribute(static_cast<const FMXmlAttribute*>(nullptr));
    EXPECT_EQ(element.GetAttributes().size(), 1u);
    EXPECT_EQ(element.GetOrAddAttribute("new")->GetValue(), "");
    element.RemoveAllAttributes();
    EXPECT_TRUE(element.GetAttributes().empty());
}
