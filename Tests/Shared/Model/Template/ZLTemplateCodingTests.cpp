/*
 * Checks how a ZLTemplate is read from and written to JSON and XML. Two fixtures, TemplateJson()
 * and kTemplateXml, describe similar templates; the tests take a fresh copy, spoil or extend it,
 * and pass it to FromJson or FromXml. A null result means the read failed, while the ErrorReport
 * carries the code and message, and JSON reading can fill it even when a template is returned. The
 * two formats differ in strictness: JSON skips an unreadable item, XML rejects the whole template.
 * Round trips feed the written form back into the reader and compare the second output with the
 * first.
 */
#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ParseJson;

namespace {

// The root element of the markup; the document stays alive for the test.
struct ParsedXml {
    // Owns the document because Root() hands out a reference into it. Used as a temporary, as in
    // ParsedXml(text).Root(), it lives until the end of the full expression, which covers the
    // FromXml call but nothing after it.
    explicit ParsedXml(const std::string& markup) : document(ZellTest::ParseXml(markup)) {}
    // The markup has to parse to a document with a root element, since both are dereferenced
    // unchecked.
    const FMXmlElement& Root() const { return *document->GetRoot(); }
    std::unique_ptr<FMLibrary::FMXmlDocument> document;
};

// The type Guid ending in 1 sorts before the one ending in 2, which the order checks rely on. The
// A values, kProperty and kRange are also spelled out in kTemplateXml, so a change here must be
// made there too.
const char* const kTypeA = "10000000-0000-0000-0000-000000000001";
const char* const kTypeB = "10000000-0000-0000-0000-000000000002";
const char* const kColorA = "20000000-0000-0000-0000-000000000001";
const char* const kColorB = "20000000-0000-0000-0000-000000000002";
const char* const kProperty = "30000000-0000-0000-0000-000000000001";
const char* const kRange = "40000000-0000-0000-0000-000000000001";

// A template of two entity types (and one without a Guid), two colours (one without a sort
// order), a property, an integer range property, onboarding steps and a member of its own.
Json::Value TemplateJson()
{
    // Place (kTypeB) is listed before Person (kTypeA), so a test can tell Guid order from document
    // order. The leading std::string makes the + operators join strings instead of adding
    // pointers.
    return ParseJson(std::string(R"j({"name": "Novel", "ownMember": {"kept": [1, "two"]}, "onboarding": ["intro", "lanes"],
        "types": [{"guid": ")j") + kTypeB + R"j(", "name": "Place"}, {"name": "No Guid"},
                  {"guid": ")j" + kTypeA + R"j(", "name": "Person"}],
        "colors": [{"guid": ")j" + kColorA + R"j(", "name": "Hot", "swatchColor": "red", "sortOrder": 3},
                   {"guid": ")j" + kColorB + R"j(", "name": "Cold", "swatchColor": "midBlue"}],
        "properties": [{"guid": ")j" + kProperty + R"j(", "name": "Notes", "type": "multitext"}],
        "rangeProperties": [{"type": "integer", "guid": ")j" + kRange + R"j(", "name": "Chapter"}]})j");
}

// No item has a sort order, and Unknown is an element the reader has to pass over. The failure
// cases below search this text for exact fragments such as <Name>Person</Name>, so rewording it
// means updating their table.
const char* const kTemplateXml = R"x(<Template>
  <Name>Novel</Name>
  <Types>
    <Type><GUID>10000000-0000-0000-0000-000000000001</GUID><Name>Person</Name><Icon>person</Icon><Color>iconRed</Color>
      <Persistent>0</Persistent><Roles/></Type>
  </Types>
  <Colors>
    <Color><GUID>20000000-0000-0000-0000-000000000001</GUID><Name>Hot</Name><SwatchColor>red</SwatchColor></Color>
  </Colors>
  <Properties>
    <Property><GUID>30000000-0000-0000-0000-000000000001</GUID><Name>Notes</Name><Type>multitext</Type>
      <IsMandatory>0</IsMandatory></Property>
  </Properties>
  <RangeProperties>
    <RangeProperty><Type>integer</Type><GUID>40000000-0000-0000-0000-000000000001</GUID><Name>Chapter</Name>
      <IsMandatory>1</IsMandatory></RangeProperty>
  </RangeProperties>
  <Onboarding><Task>intro</Task><Task>lanes</Task></Onboarding>
  <Unknown>ignored</Unknown>
</Template>)x";

}

// ----------------------------------------------------------------------------- JSON

TEST(ZLTemplateCodingTests, JsonReadsItemsSkippingUnreadableOnesAndNumbersSortOrders)
{
    ZLTimeline timeline;
    ErrorReport error;
    // The code 3 checked below is not an echo of the 3 passed here: the failing reads further down
    // pass 0 and report 3 as well.
    auto read = ZLTemplate::FromJson(TemplateJson(), &timeline, 3, error);
    ASSERT_NE(read, nullptr) << error.message;
    // The skipped entity type leaves its reader's error behind; the template still reads.
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Entity type does not have guid");

    EXPECT_EQ(read->GetName(), "Novel");
    ASSERT_EQ(read->GetTypes().size(), 2u);
    // The map is ordered by Guid, so begin() is Person although the JSON lists Place first.
    EXPECT_EQ(read->GetTypes().begin()->second->GetName(), "Person");
    ASSERT_EQ(read->GetColors().size(), 2u);
    // Hot keeps its 3. Cold has no number and gets the next one after the largest, 3 + 1 = 4.
    EXPECT_EQ(read->GetColor(Guid(kColorA))->GetSortOrder(), 3);
    EXPECT_EQ(read->GetColor(Guid(kColorB))->GetSortOrder(), 4);
    ASSERT_NE(read->GetProperty(Guid(kProperty)), nullptr);
    // No property carries a number, so counting starts at 0.
    EXPECT_EQ(read->GetProperty(Guid(kProperty))->GetSortOrder(), 0);
    ASSERT_NE(read->GetRangeProperty(Guid(kRange)), nullptr);
    EXPECT_EQ(read->GetRangeProperty(Guid(kRange))->GetTypeName(), "integer");
    EXPECT_EQ(read->GetOnboardingSteps(), (std::vector<std::string>{"intro", "lanes"}));
    EXPECT_TRUE(read->IsRecordingUndo());
}

TEST(ZLTemplateCodingTests, JsonNameDefaultsOnlyWhenAbsent)
{
    Json::Value json = TemplateJson();
    json.removeMember("name");
    ErrorReport error;
    // A null timeline is accepted by the reader.
    auto unnamed = ZLTemplate::FromJson(json, nullptr, 0, error);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->GetName(), "Timeline Template");

    // An empty string is still a name that is present, so the default must not replace it.
    json["name"] = "";
    auto empty = ZLTemplate::FromJson(json, nullptr, 0, error);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetName(), "");
}

TEST(ZLTemplateCodingTests, JsonWithoutReadableColorsOrRangePropertiesFails)
{
    // A null replacement removes the member; otherwise the replacement is parsed as JSON and takes
    // the member's place.
    struct Case {
        const char* member;
        const char* replacement;
        const char* message;
    };
    // The colour cases reach one message by four routes: member absent, array empty, both entries
    // unreadable, and an object where an array is expected. Range properties fail in the same way
    // when absent or when their single entry is skipped.
    const Case cases[] = {
        {"colors", nullptr, "Template does not have any colors"},
        {"colors", "[]", "Template does not have any colors"},
        {"colors", R"j([{"name": "no guid", "swatchColor": "red"}, {"guid": "00000000-0000-0000-0000-000000000000"}])j",
         "Template does not have any colors"},
        {"colors", R"j({"a": 1})j", "Template does not have any colors"},
        {"rangeProperties", nullptr, "Template does not have any rangeProperties"},
        {"rangeProperties", R"j([{"type": "Date", "guid": "40000000-0000-0000-0000-000000000001"}])j",
         "Template does not have any rangeProperties"},
    };
    for (const Case& c : cases) {
        // Starts from the full fixture each round, so one case's damage does not carry into the
        // next.
        Json::Value json = TemplateJson();
        if (c.replacement == nullptr)
            json.removeMember(c.member);
        else
            json[c.member] = ParseJson(c.replacement);
        ErrorReport error;
        EXPECT_EQ(ZLTemplate::FromJson(json, nullptr, 0, error), nullptr) << c.member;
        EXPECT_EQ(error.code, 3);
        // The container's message has the last word over that of a skipped item. A range property
        // of type "Date" reports code 4 when skipped, as the next test shows, yet here the result
        // is code 3 with the container's message.
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(ZLTemplateCodingTests, JsonRangePropertyOfAnUnknownKindIsSkippedWithItsReadersMessage)
{
    Json::Value json = TemplateJson();
    // The kind is matched by case: "Date" is unknown although "date" is expected. The fixture's
    // integer range property remains, so the template still has one and reads.
    json["rangeProperties"].append(
        ParseJson(R"j({"type": "Date", "guid": "40000000-0000-0000-0000-000000000002", "name": "Dated"})j"));
    ErrorReport error;
    auto read = ZLTemplate::FromJson(json, nullptr, 0, error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetRangeProperties().size(), 1u);
    // The error is set although a template came back, so success has to be judged by the returned
    // pointer and not by the code.
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "range property type is unknown (expect date or integer)");
}

TEST(ZLTemplateCodingTests, JsonRoundTripKeepsMembersThisVersionDoesNotRead)
{
    ErrorReport error;
    auto read = ZLTemplate::FromJson(TemplateJson(), nullptr, 0, error);
    ASSERT_NE(read, nullptr);
    Json::Value written = read->ToJson();
    EXPECT_EQ(written["ownMember"], ParseJson(R"j({"kept": [1, "two"]})j"));
    EXPECT_EQ(written["onboarding"], ParseJson(R"j(["intro", "lanes"])j"));
    EXPECT_EQ(written["name"], Json::Value("Novel"));
    // Three types went in, but the one without a Guid was dropped on reading and is not written
    // back.
    ASSERT_EQ(written["types"].size(), 2u);
    // Items are written in Guid order.
    EXPECT_EQ(written["types"][0]["guid"].asString(), kTypeA);
    EXPECT_EQ(written["colors"].size(), 2u);
    EXPECT_EQ(written["properties"][0]["name"].asString(), "Notes");
    EXPECT_EQ(written["rangeProperties"][0]["type"].asString(), "integer");

    auto again = ZLTemplate::FromJson(written, nullptr, 0, error);
    ASSERT_NE(again, nullptr);
    // Compared with the first output and not with TemplateJson(), which still holds the dropped
    // type and could not match.
    EXPECT_EQ(again->ToJson(), written);

    // Written as XML, neither the onboarding steps nor the own member survive.
    auto xml = read->ToXml();
    // ToXml writes no Onboarding element, even though FromXml reads one, so the steps are lost on
    // this route.
    EXPECT_EQ(ChildNames(*xml), (std::vector<std::string>{"Name", "Types", "Colors", "Properties", "RangeProperties"}));
    auto fromXml = ZLTemplate::FromXml(*xml, nullptr, 0, error);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_TRUE(fromXml->GetOnboardingSteps().empty());
    // JsonCpp returns member names sorted, hence the alphabetical list. An empty list of steps
    // leaves out the onboarding member altogether.
    EXPECT_EQ(fromXml->ToJson().getMemberNames(),
              (std::vector<std::string>{"colors", "name", "properties", "rangeProperties", "types"}));
}

// ----------------------------------------------------------------------------- XML

TEST(ZLTemplateCodingTests, XmlReadsItemsAndOnboardingAndWritesNamedChildren)
{
    ZLTimeline timeline;
    ErrorReport error;
    // The parsed document is gone once this statement ends, so the template must not refer back to
    // its elements.
    auto read = ZLTemplate::FromXml(ParsedXml(kTemplateXml).Root(), &timeline, 0, error);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(read->GetName(), "Novel");
    EXPECT_EQ(read->GetTypes().size(), 1u);
    EXPECT_EQ(read->GetColor(Guid(kColorA))->GetSortOrder(), 0);
    EXPECT_EQ(read->GetProperties().size(), 1u);
    EXPECT_EQ(read->GetRangeProperties().size(), 1u);
    EXPECT_EQ(read->GetOnboardingSteps(), (std::vector<std::string>{"intro", "lanes"}));
    // Unlike an unread JSON member, the Unknown element is not kept.
    EXPECT_FALSE(read->HasKeptJson());

    auto written = read->ToXml();
    EXPECT_EQ(written->GetName(), "Template");
    EXPECT_EQ(ChildNames(*written), (std::vector<std::string>{"Name", "Types", "Colors", "Properties", "RangeProperties"}));
    EXPECT_EQ(ChildNames(*written->GetChild("Types")), (std::vector<std::string>{"Type"}));
    EXPECT_EQ(ChildNames(*written->GetChild("Colors")), (std::vector<std::string>{"Color"}));
    EXPECT_EQ(ChildNames(*written->GetChild("Properties")), (std::vector<std::string>{"Property"}));
    EXPECT_EQ(ChildNames(*written->GetChild("RangeProperties")), (std::vector<std::string>{"RangeProperty"}));

    auto back = ZLTemplate::FromXml(*written, nullptr, 0, error);
    ASSERT_NE(back, nullptr) << error.message;
    // The text is compared between two writings, because kTemplateXml itself has Onboarding and
    // Unknown, which are not written.
    EXPECT_EQ(back->ToXml()->ToString(0), written->ToString(0));
}

TEST(ZLTemplateCodingTests, XmlFailsOnAMissingContainerOrAnInvalidItem)
{
    struct Case {
        const char* from;
        const char* to;
        const char* message;
    };
    // Three kinds of damage: the template's name removed, a container renamed so that it is not
    // found, and an item made invalid. In contrast to JSON, a single bad item is enough to fail
    // the read.
    const Case cases[] = {
        {"<Name>Novel</Name>", "", "ZLTemplate missing Name element"},
        {"<Types>", "<Typez>", "ZLTemplate missing types element"},
        {"<Colors>", "<Colorz>", "ZLTemplate missing colors element"},
        {"<Properties>", "<Propertiez>", "ZLTemplate missing properties element"},
        {"<RangeProperties>", "<RangePropertiez>", "ZLTemplate missing rangeProperties element"},
        {"<Name>Person</Name>", "", "ZLTemplate contains invalid Type element"},
        {"<Name>Hot</Name>", "", "ZLTemplate contains invalid Color element"},
        {"<Name>Notes</Name>", "", "ZLTemplate contains invalid Property element"},
        {"<Type>integer</Type>", "<Type>Integer</Type>", "ZLTemplate contains invalid RangeProperty element"},
    };
    for (const Case& c : cases) {
        std::string text = kTemplateXml;
        // Only the first match is replaced, so each fragment must pick out its target at its first
        // occurrence.
        const std::size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        // Picks out the renamed containers, whose new tag ends in "z>". Their closing tag has to
        // follow or the markup would no longer be well formed: for <Types> the closing </Types>
        // becomes </Typez>.
        if (std::string(c.to).starts_with("<") && std::string(c.to).ends_with("z>")) {
            const std::string closing = std::string("</") + (std::string(c.from).substr(1));
            const std::size_t end = text.find(closing);
            text.replace(end, closing.size(), std::string("</") + std::string(c.to).substr(1));
        }
        ZLTimeline timeline;
        ErrorReport error;
        EXPECT_EQ(ZLTemplate::FromXml(ParsedXml(text).Root(), &timeline, 0, error), nullptr) << c.message;
        EXPECT_EQ(error.code, 4) << c.message;
        EXPECT_EQ(error.message, c.message);
    }
}

TEST(ZLTemplateCodingTests, XmlEmptyContainersAndRepeatedGuidsReadAsTheFileSays)
{
    std::string text = kTemplateXml;
    // The 9 is the length of </Colors>, so the slice runs from the opening tag through the end of
    // the closing one.
    const std::string colors = text.substr(text.find("<Colors>"), text.find("</Colors>") + 9 - text.find("<Colors>"));
    // The container is present but empty, which XML accepts; an empty colors array in JSON fails
    // the read.
    text.replace(text.find(colors), colors.size(), "<Colors/>");
    // A second entity type under the same Guid replaces the first.
    const std::string second = "<Type><GUID>10000000-0000-0000-0000-000000000001</GUID><Name>Human</Name>"
                               "<Persistent>1</Persistent><Roles/></Type>";
    // Inserted just before the closing tag, so it is read after Person and wins. It has no Icon or
    // Color and is still valid.
    text.insert(text.find("</Types>"), second);

    ErrorReport error;
    auto read = ZLTemplate::FromXml(ParsedXml(text).Root(), nullptr, 0, error);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_TRUE(read->GetColors().empty());
    ASSERT_EQ(read->GetTypes().size(), 1u);
    EXPECT_EQ(read->GetTypes().begin()->second->GetName(), "Human");
}
