/*
 * Checks the property model from its table of kinds up to the conversion of single values. For
 * each file form the reading tests come first, with full, sparse and failing input, and then the
 * writer, whose result is read back. The two forms differ in what they require and in how they
 * treat list options, so a case for one does not carry over to the other. The last tests turn
 * stored values into shown text and back, where a list property may gain an option and record an
 * undo step.
 */
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using FMLibrary::FMData;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ParseJson;

namespace {

// The writer tests compare this as text, so it must match the writer's spelling, capitals
// included. The first JSON test reads it in lower case and compares it as a Guid instead.
const char* const kGuidText = "47672450-D415-4E2A-B6B2-769C7F216A90";

// Children are added in the order given and hold text only. Nested content such as ListOptions has
// to be added to the result afterwards.
std::unique_ptr<FMXmlElement> Element(const std::string& name,
                                      const std::vector<std::pair<std::string, std::string>>& children)
{
    auto element = FMXmlElement::Create(name);
    for (const auto& [childName, text] : children)
        element->AddChild(childName, text);
    return element;
}

std::vector<std::string> ChildNames(const FMXmlElement& element)
{
    std::vector<std::string> names;
    for (const auto& child : element.GetChildren())
        names.push_back(child->GetName());
    return names;
}

// Builds a property in memory with a new guid on each call, so tests that use it cannot compare
// against a fixed id. typeKey must be a key of ZLPropertyTypes, because at() has no fallback to
// boolean as ForKey does.
std::unique_ptr<ZLProperty> MakeProperty(const std::string& typeKey, ZLPropertyOptionList options = {})
{
    return ZLProperty_Auto::Create(false, false, false, 0, Guid::NewGuid(), "Field", ZLPropertyTypes.at(typeKey),
                                   "default", "tag", options);
}

// Returns null on failure, with the reason in error. No timeline is passed, as the JSON form
// identifies a property by guid.
std::unique_ptr<ZLProperty> ReadJson(const std::string& text, ErrorReport& error)
{
    return ZLProperty::FromJson(ParseJson(text), nullptr, 0, error);
}

}

// ----------------------------------------------------------------------------- Kinds

TEST(ZLPropertyTypesTests, TableWalksInKeyOrderAndUnknownKeysGiveTheBooleanKind)
{
    // The table is walked in the alphabetical order of its keys, from boolean to text, so the kind
    // numbers come out as 4, 3, 1, 8 and so on. Adding a kind means placing it here by key, not by
    // number or label.
    std::vector<std::pair<int, std::string>> walked;
    for (const auto& [key, type] : ZLPropertyTypes) {
        EXPECT_EQ(key, type.key);
        walked.emplace_back(type.kind, type.label);
    }
    const std::vector<std::pair<int, std::string>> expected = {
        {4, "Yes/No"},          {3, "Currency"}, {1, "Decimal Number"}, {8, "List of options"}, {5, "Multi-line Text"},
        {0, "Number"},          {2, "Percentage"}, {6, "Rich Text"},    {7, "Single-line Text"},
    };
    EXPECT_EQ(walked, expected);

    // Keys match exactly: a capital letter or a trailing space is enough to miss. A miss is no
    // error, and its result equals the boolean entry, so a caller cannot tell the two apart.
    for (const char* key : {"", "date", "Text", "list "})
        EXPECT_EQ(ZLPropertyType::ForKey(key), ZLPropertyTypes.at("boolean")) << key;
    EXPECT_EQ(ZLPropertyType::ForKey("richtext").kind, 6);
}

// ----------------------------------------------------------------------------- JSON

TEST(ZLPropertyTests, JsonReadsEveryMemberAndRecordsNoUndo)
{
    ErrorReport error;
    auto property = ReadJson(R"j({"guid": "47672450-d415-4e2a-b6b2-769c7f216a90", "name": "Size", "icon": "ruler",
        "type": "list", "sortOrder": 4, "calculate": true, "calcMode": "sum", "fadeEvents": true,
        "isMandatory": true, "listOptions": [{"guid": "A1", "option": "Red"}, {"option": "Blue"}, {"guid": "C3"}]})j",
                             error);
    ASSERT_NE(property, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(property->GetId(), Guid(kGuidText));
    EXPECT_EQ(property->GetName(), "Size");
    EXPECT_EQ(property->GetIcon(), "ruler");
    EXPECT_EQ(property->GetType(), ZLPropertyTypes.at("list"));
    EXPECT_EQ(property->GetSortOrder(), 4);
    EXPECT_TRUE(property->GetCalculateFromChildren());
    EXPECT_EQ(property->GetCalculationMode(), "sum");
    EXPECT_TRUE(property->GetUseForFadingEvents());
    EXPECT_TRUE(property->IsMandatory());
    // Half-filled options are kept, with an empty string for the part that is absent. The XML
    // reader differs here and gives an option without an id a new one.
    const ZLPropertyOptionList options = {{"A1", "Red"}, {"", "Blue"}, {"C3", ""}};
    EXPECT_EQ(property->GetListOptions(), options);
    EXPECT_TRUE(property->IsRecordingUndo());
}

TEST(ZLPropertyTests, JsonDefaultsAndUnknownKindsReadAsBoolean)
{
    // Each fragment is spliced in before the closing brace: no type at all, an unknown word, a
    // number, and a known key in the wrong case. All four read as boolean without an error.
    for (const char* type : {"", R"j(, "type": "date")j", R"j(, "type": 3)j", R"j(, "type": "Number")j"}) {
        ErrorReport error;
        auto property = ReadJson(std::string(R"j({"guid": "47672450-D415-4E2A-B6B2-769C7F216A90", "name": "")j") +
                                     type + "}",
                                 error);
        ASSERT_NE(property, nullptr) << type;
        EXPECT_EQ(property->GetType().kind, 4) << type;
        EXPECT_EQ(property->GetType().label, "Yes/No");
        // An empty name is accepted; a name that is absent or null is refused in the failure test
        // below.
        EXPECT_EQ(property->GetName(), "");
        EXPECT_EQ(property->GetIcon(), "tag");
        EXPECT_EQ(property->GetSortOrder(), -1);
        EXPECT_EQ(property->GetCalculationMode(), "default");
        EXPECT_FALSE(property->GetCalculateFromChildren());
        EXPECT_FALSE(property->GetUseForFadingEvents());
        EXPECT_FALSE(property->IsMandatory());
        EXPECT_TRUE(property->GetListOptions().empty());
    }
}

// A guid that is not a string counts as missing, while a string that gives no usable guid counts
// as not valid. The array has neither guid nor name and reports the guid, so that check comes
// first.
TEST(ZLPropertyTests, JsonMissingOrInvalidIdentityFailsWithCode3)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"j({"name": "Size"})j", "Property does not have guid"},
        {R"j({"guid": 12, "name": "Size"})j", "Property does not have guid"},
        {R"j({"guid": "", "name": "Size"})j", "Property does not have valid guid"},
        {R"j({"guid": "00000000-0000-0000-0000-000000000000", "name": "Size"})j", "Property does not have valid guid"},
        {R"j({"guid": "zzzz-qqqq", "name": "Size"})j", "Property does not have valid guid"},
        {R"j({"guid": "47672450-D415-4E2A-B6B2-769C7F216A90"})j", "Property does not have name"},
        {R"j({"guid": "47672450-D415-4E2A-B6B2-769C7F216A90", "name": null})j", "Property does not have name"},
        {R"j([1, 2])j", "Property does not have guid"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ReadJson(c.json, error), nullptr) << c.json;
        EXPECT_EQ(error.code, 3) << c.json;
        EXPECT_EQ(error.message, c.message) << c.json;
    }
}

TEST(ZLPropertyTests, JsonWriterKeepsUnknownMembersAndWritesOptionsOnlyForLists)
{
    ErrorReport error;
    auto property = ReadJson(R"j({"guid": "47672450-D415-4E2A-B6B2-769C7F216A90", "name": "Size", "type": "text",
        "extra": {"kept": [1, 2]}, "listOptions": [{"guid": "A1", "option": "Red"}]})j",
                             error);
    ASSERT_NE(property, nullptr);
    // Options of a non-list property stay in memory but are not written.
    ASSERT_EQ(property->GetListOptions().size(), 1u);
    Json::Value json = property->ToJson();
    EXPECT_EQ(json["extra"], ParseJson(R"j({"kept": [1, 2]})j"));
    // isMember is used because operator[] on a non-const Json::Value would add a null member under
    // the name being asked for.
    EXPECT_FALSE(json.isMember("listOptions"));
    EXPECT_EQ(json["guid"].asString(), kGuidText);
    EXPECT_EQ(json["type"].asString(), "text");
    EXPECT_EQ(json["icon"].asString(), "tag");
    EXPECT_EQ(json["sortOrder"].asInt(), -1);
    EXPECT_EQ(json["calcMode"].asString(), "default");
    // The isBool test is needed since an absent member reads as null, and null also converts to
    // false.
    for (const char* flag : {"calculate", "fadeEvents", "isMandatory"})
        EXPECT_TRUE(json[flag].isBool() && !json[flag].asBool()) << flag;

    // The option read earlier was only held back by the kind, so changing the kind to list is
    // enough to have it written.
    property->SetType(ZLPropertyTypes.at("list"));
    json = property->ToJson();
    EXPECT_EQ(json["listOptions"], ParseJson(R"j([{"guid": "A1", "option": "Red"}])j"));

    // The written object reads back to the same property.
    auto again = ZLProperty::FromJson(json, nullptr, 0, error);
    ASSERT_NE(again, nullptr);
    // Comparing whole objects covers the unknown member extra as well as the known ones.
    EXPECT_EQ(again->ToJson(), json);
}

// ----------------------------------------------------------------------------- XML

TEST(ZLPropertyTests, XmlMissingRequiredElementsFailWithCode4)
{
    // This is the smallest set the XML reader accepts with a GUID. IsMandatory is required here,
    // whereas the JSON reader takes its absence as false.
    const std::vector<std::pair<std::string, std::string>> whole = {
        {"GUID", kGuidText}, {"Name", "Size"}, {"Type", "number"}, {"IsMandatory", "1"}};
    const std::pair<const char*, const char*> cases[] = {
        {"GUID", "ZLProperty missing ID element"},
        {"Name", "ZLProperty missing Name element"},
        {"Type", "ZLProperty missing Type element"},
        {"IsMandatory", "ZLProperty missing IsMandatory element"},
    };
    for (const auto& [missing, message] : cases) {
        // Copies the set without one child. Leaving out Type, for example, passes GUID, Name and
        // IsMandatory and must give the message about Type.
        std::vector<std::pair<std::string, std::string>> children;
        for (const auto& child : whole)
            if (child.first != missing)
                children.push_back(child);
        ErrorReport error;
        EXPECT_EQ(ZLProperty::FromXml(*Element("Property", children), nullptr, 0, error), nullptr) << missing;
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, message);
    }
}

// A Type element must be present, but its text may be unknown: bogus reads as boolean, kind 4. The
// timeline has to be passed in, since it is what links the old number 7 to the new guid.
TEST(ZLPropertyTests, XmlLegacyIdGetsAFreshGuidThatTheTimelineMaps)
{
    ZLTimeline timeline;
    ErrorReport error;
    auto property = ZLProperty::FromXml(
        *Element("Property", {{"ID", "7"}, {"Name", "Size"}, {"Type", "bogus"}, {"IsMandatory", "0"}}), &timeline, 0,
        error);
    ASSERT_NE(property, nullptr);
    EXPECT_FALSE(property->GetId().IsNull());
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(7), property->GetId());
    EXPECT_EQ(property->GetType().kind, 4);
    EXPECT_EQ(property->GetIcon(), "tag");
    EXPECT_EQ(property->GetSortOrder(), -1);
    EXPECT_EQ(property->GetCalculationMode(), "default");
    EXPECT_FALSE(property->IsMandatory());
}

// The odd values are deliberate cases of lenient reading. A mandatory flag of 2 counts as true,
// and a sort order of x reads as 0, not as the -1 given when the element is absent.
TEST(ZLPropertyTests, XmlReadsOptionsOnlyForListsAndGivesOptionsWithoutIdAFreshOne)
{
    auto element = Element("Property", {{"GUID", kGuidText},
                                        {"Name", "Colour"},
                                        {"Type", "list"},
                                        {"IsMandatory", "2"},
                                        {"SortOrder", "x"},
                                        {"CalculateFromChildren", "1"},
                                        {"UseForFadingEvents", "0"}});
    FMXmlElement* list = element->AddChild("ListOptions");
    list->AddChild("Option", "Red")->AddAttribute("UUID", "A1");
    list->AddChild("Option", "Blue");
    list->AddChild("Other", "ignored");

    ErrorReport error;
    auto first = ZLProperty::FromXml(*element, nullptr, 0, error);
    // The same element is read twice so that the ids made for Blue can be compared; they must
    // differ, because they are new for each read.
    auto second = ZLProperty::FromXml(*element, nullptr, 0, error);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(first->IsMandatory());
    EXPECT_EQ(first->GetSortOrder(), 0);
    EXPECT_TRUE(first->GetCalculateFromChildren());
    ASSERT_EQ(first->GetListOptions().size(), 2u);
    EXPECT_EQ(first->GetListOptions()[0], (std::pair<std::string, std::string>("A1", "Red")));
    EXPECT_EQ(first->GetListOptions()[1].second, "Blue");
    EXPECT_FALSE(Guid(first->GetListOptions()[1].first).IsNull());
    EXPECT_NE(first->GetListOptions()[1].first, second->GetListOptions()[1].first);

    // The ListOptions child is still in the element, but a text property does not read it. The
    // JSON reader, by contrast, keeps such options in memory.
    element->GetChild("Type")->SetValue("text");
    auto text = ZLProperty::FromXml(*element, nullptr, 0, error);
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->GetListOptions().empty());
}

// The child order is part of what is checked. ListOptions appears only for the list kind, between
// UseForFadingEvents and IsMandatory, even though the text property also holds an option.
TEST(ZLPropertyTests, XmlWriterOrderAndRoundTrip)
{
    auto text = MakeProperty("text", {{"A1", "Red"}});
    auto written = text->ToXml();
    EXPECT_EQ(written->GetName(), "Property");
    EXPECT_EQ(ChildNames(*written),
              (std::vector<std::string>{"GUID", "Name", "Icon", "Type", "SortOrder", "CalculateFromChildren",
                                        "CalculationMode", "UseForFadingEvents", "IsMandatory"}));

    auto list = ZLProperty_Auto::Create(true, true, false, 3, Guid(kGuidText), "Colour", ZLPropertyTypes.at("list"),
                                        "max", "flag", {{"A1", "Red"}, {"B2", "Blue"}});
    written = list->ToXml();
    EXPECT_EQ(ChildNames(*written),
              (std::vector<std::string>{"GUID", "Name", "Icon", "Type", "SortOrder", "CalculateFromChildren",
                                        "CalculationMode", "UseForFadingEvents", "ListOptions", "IsMandatory"}));
    EXPECT_EQ(written->GetChild("GUID")->GetValue(), kGuidText);
    EXPECT_EQ(written->GetChild("Type")->GetValue(), "list");
    EXPECT_EQ(written->GetChild("IsMandatory")->GetValue(), "1");
    EXPECT_EQ(written->GetChild("ListOptions")->GetChildren("Option")[1]->GetAttribute("UUID")->GetValue(), "B2");

    ErrorReport error;
    auto back = ZLProperty::FromXml(*written, nullptr, 0, error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetId(), list->GetId());
    EXPECT_EQ(back->GetName(), "Colour");
    EXPECT_EQ(back->GetIcon(), "flag");
    EXPECT_EQ(back->GetType(), list->GetType());
    EXPECT_EQ(back->GetSortOrder(), 3);
    EXPECT_EQ(back->GetCalculationMode(), "max");
    EXPECT_TRUE(back->GetCalculateFromChildren());
    EXPECT_TRUE(back->IsMandatory());
    EXPECT_EQ(back->GetListOptions(), list->GetListOptions());

    // An empty option list still writes its element.
    list->SetListOptions({});
    EXPECT_NE(list->ToXml()->GetChild("ListOptions"), nullptr);
}

// ----------------------------------------------------------------------------- Text conversions

TEST(ZLPropertyTests, YesNoTextFollowsTheFourWordsInAnyCase)
{
    auto property = MakeProperty("boolean");
    // Only yes, true, on and 1 mean Yes, in any letter case and without trimming, so a space on
    // either side gives No. On, for example, shows as Yes and is stored as the number 1, while 2
    // shows as No and is stored as 0.
    const std::pair<const char*, const char*> cases[] = {
        {"yes", "Yes"}, {"TRUE", "Yes"}, {"On", "Yes"}, {"1", "Yes"}, {"yEs", "Yes"},
        {" yes", "No"}, {"yes ", "No"},  {"y", "No"},   {"0", "No"},  {"", "No"}, {"2", "No"},
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(property->ValueToText(FMData(text)).GetString(), shown) << text;
        const FMData stored = property->ValueFromText(FMData(text), false);
        EXPECT_EQ(stored.GetString(), std::string(shown) == "Yes" ? "1" : "0") << text;
        EXPECT_EQ(stored.GetType(), "number");
    }
    // A value that was never set shows as No, not as empty text.
    EXPECT_EQ(property->ValueToText(FMData()).GetString(), "No");
}

TEST(ZLPropertyTests, ListTextMapsOptionsAndAddsAMissingOneOnlyWhenAsked)
{
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    auto property = MakeProperty("list", {{"A1", "Red"}, {"B2", "Blue"}});
    property->SetUndoManager(&manager);

    EXPECT_EQ(property->ValueToText(FMData("B2")).GetString(), "Blue");
    // An id without an option gives an empty result, not the id itself.
    const FMData unknown = property->ValueToText(FMData("C3"));
    EXPECT_FALSE(unknown.HasValue());
    EXPECT_EQ(unknown.GetType(), "");
    EXPECT_EQ(property->ValueFromText(FMData("Blue"), false).GetString(), "B2");
    // Option texts are matched with regard to case, so blue does not find Blue. Empty text adds
    // nothing even when adding is asked for, and none of these lookups leaves an undo step.
    EXPECT_FALSE(property->ValueFromText(FMData("blue"), false).HasValue());
    EXPECT_FALSE(property->ValueFromText(FMData(""), true).HasValue());
    EXPECT_EQ(manager.GetUndoCount(), 0);

    // With the flag set, a text that is not found becomes a new option at the end of the list. The
    // returned value is the guid made for that option, not the text, and the addition is a single
    // undo step.
    const FMData added = property->ValueFromText(FMData("blue"), true);
    ASSERT_TRUE(added.HasValue());
    EXPECT_FALSE(Guid(added.GetString()).IsNull());
    ASSERT_EQ(property->GetListOptions().size(), 3u);
    EXPECT_EQ(property->GetListOptions()[2], (std::pair<std::string, std::string>(added.GetString(), "blue")));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetUndoName(), "Property OptionsList");
    // Asking again finds the option now there.
    EXPECT_EQ(property->ValueFromText(FMData("blue"), true), added);
    EXPECT_EQ(property->GetListOptions().size(), 3u);

    manager.Undo();
    EXPECT_EQ(property->GetListOptions(), (ZLPropertyOptionList{{"A1", "Red"}, {"B2", "Blue"}}));
}

// These are the seven kinds besides boolean and list. A value keeps both its text and its own
// type: the string on stays a string even for a number property, and the flag that adds list
// options has no effect.
TEST(ZLPropertyTests, OtherKindsPassValuesThrough)
{
    for (const char* key : {"number", "decimal", "percentage", "currency", "multitext", "richtext", "text"}) {
        auto property = MakeProperty(key);
        FMData value(12);
        EXPECT_EQ(property->ValueToText(value).GetString(), "12") << key;
        EXPECT_EQ(property->ValueToText(value).GetType(), "number") << key;
        EXPECT_EQ(property->ValueFromText(FMData("on"), true).GetString(), "on") << key;
        EXPECT_EQ(property->ValueFromText(FMData("on"), true).GetType(), "string") << key;
    }
}
