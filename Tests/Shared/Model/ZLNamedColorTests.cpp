/*
 * Checks how a named colour is read from and written to JSON and XML, and that bad input is
 * refused with a fixed code and message. JSON cases go through ReadJson, while XML cases build
 * small elements in memory and hand them to FromXml. In both forms a swatch name wins over an
 * older colour value, which is otherwise turned into a palette name. Reads that carry a guid also
 * work with a null timeline.
 */
#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::Element;
using ZellTest::ParseJson;

namespace {

const char* const kGuid = "0A000000-0000-4000-8000-000000000001";

// Returns null when the read fails and leaves the reason in error. The failure cases pass a new
// report for each read, so an earlier result cannot satisfy the check.
std::unique_ptr<ZLNamedColor> ReadJson(const std::string& text, ErrorReport& error)
{
    return ZLNamedColor::FromJson(ParseJson(text), nullptr, 0, error);
}

}

// The swatch name is not checked against the palette: a word outside it comes back unchanged, and
// the valid legacy green beside it is ignored. Without a sortOrder member the order reads as -1.
TEST(ZLNamedColor, JsonReadsSwatchBeforeLegacyColourAndDefaultsTheSortOrder)
{
    ErrorReport error;
    auto color = ReadJson(std::string(R"({"guid": ")") + kGuid +
                              R"(", "name": "Plot", "swatchColor": "notInPalette", "color": "#00ff00"})",
                          error);
    ASSERT_NE(color, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(color->GetId(), Guid(kGuid));
    EXPECT_EQ(color->GetName(), "Plot");
    EXPECT_EQ(color->GetColor(), "notInPalette");
    EXPECT_EQ(color->GetSortOrder(), -1);
    EXPECT_TRUE(color->IsRecordingUndo());
}

// Six hex digits after # are matched to the palette in either letter case, and a palette name such
// as denim is kept. The three-digit, eight-digit, empty and rgb() forms are no errors; they end as
// black.
TEST(ZLNamedColor, JsonLegacyColourBecomesTheNearestPaletteNameAndUnknownTextCountsAsBlack)
{
    struct Case {
        const char* legacy;
        std::string swatch;
    };
    // Looked up from a default FMColor instead of being spelled out, so the rows hold whatever
    // name the palette gives black.
    const std::string black = FMLibrary::NearestColorName(FMLibrary::FMColor());
    const Case cases[] = {
        {"#ff0000", FMLibrary::NearestColorName(FMLibrary::FMColor{1, 0, 0, 1})},
        {"#D0011B", "red"},
        {"denim", "denim"},
        {"#d00", black},
        {"", black},
        {"rgb(1,2,3)", black},
        {"#d0011bff", black},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        auto color = ReadJson(std::string(R"({"guid": ")") + kGuid + R"(", "name": "n", "sortOrder": 4, "color": ")" +
                                  c.legacy + "\"}",
                              error);
        ASSERT_NE(color, nullptr) << c.legacy;
        EXPECT_EQ(color->GetColor(), c.swatch) << c.legacy;
        EXPECT_EQ(color->GetSortOrder(), 4);
    }
    // The first row compares the lookup with itself, so this line pins the actual name. Pure red
    // gives red700A, while #D0011B gives red.
    EXPECT_EQ(FMLibrary::NearestColorName(FMLibrary::FMColor{1, 0, 0, 1}), "red700A");
}

// A guid of the wrong JSON type counts as missing, while an empty, unreadable or all-zero string
// counts as present but not valid. The array lacks all three members and reports the guid, so the
// guid is checked first.
TEST(ZLNamedColor, JsonFailuresNameWhatIsMissing)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"name": "n", "swatchColor": "red"})", "Color does not have guid"},
        {R"({"guid": 7, "name": "n", "swatchColor": "red"})", "Color does not have guid"},
        {R"({"guid": "00000000-0000-0000-0000-000000000000", "name": "n", "swatchColor": "red"})",
         "Color does not have valid guid"},
        {R"({"guid": "xyz-pqr-st", "name": "n", "swatchColor": "red"})", "Color does not have valid guid"},
        {R"({"guid": "", "name": "n", "swatchColor": "red"})", "Color does not have valid guid"},
        {R"({"guid": "0A000000-0000-4000-8000-000000000001", "swatchColor": "red"})", "Color does not have name"},
        {R"({"guid": "0A000000-0000-4000-8000-000000000001", "name": "n"})", "Color does not have color"},
        {R"([1, 2])", "Color does not have guid"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ReadJson(c.json, error), nullptr) << c.json;
        EXPECT_EQ(error.code, 3) << c.json;
        EXPECT_EQ(error.message, c.message) << c.json;
    }
}

// The old color text is written back beside the swatchColor red that was derived from it, and x
// survives untouched. Known members take their current values, so Subplot replaces Plot.
TEST(ZLNamedColor, JsonWriterKeepsUnknownAndLegacyMembers)
{
    ErrorReport error;
    auto color = ReadJson(std::string(R"({"guid": ")") + kGuid + R"(", "name": "Plot", "color": "#d0011b", "x": [1]})",
                          error);
    ASSERT_NE(color, nullptr);
    color->SetName("Subplot");
    Json::Value json = color->ToJson();
    EXPECT_EQ(json["guid"].asString(), kGuid);
    EXPECT_EQ(json["name"].asString(), "Subplot");
    EXPECT_EQ(json["swatchColor"].asString(), "red");
    EXPECT_EQ(json["sortOrder"].asInt(), -1);
    EXPECT_EQ(json["color"].asString(), "#d0011b");
    EXPECT_EQ(json["x"][0].asInt(), 1);

    // A colour made in code has no earlier members to carry. getMemberNames returns the names
    // sorted, so this shows nothing about the order of writing.
    auto made = ZLNamedColor_Auto::Create(2, Guid(kGuid), "Made", "mint");
    EXPECT_EQ(made->ToJson().getMemberNames(), (std::vector<std::string>{"guid", "name", "sortOrder", "swatchColor"}));
}

// The element's own name is not checked, as Anything shows. The older ID 12 is replaced by a new
// guid, and the timeline keeps the pair so that 12 can still be looked up.
TEST(ZLNamedColor, XmlReadsSwatchOrLegacyNumbersAndRecordsOlderIds)
{
    ZLTimeline timeline;
    ErrorReport error;
    auto legacy = ZLNamedColor::FromXml(*Element("Anything", {{"ID", "12"}, {"Name", "Red"}, {"Color", "1 0 0.02 1"}}),
                                        &timeline, 0, error);
    ASSERT_NE(legacy, nullptr) << error.message;
    EXPECT_EQ(legacy->GetColor(), "red");
    EXPECT_EQ(legacy->GetSortOrder(), -1);
    EXPECT_FALSE(legacy->GetId().IsNull());
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(12), legacy->GetId());

    const std::string black = FMLibrary::NearestColorName(FMLibrary::FMColor());
    // Unlike the JSON member, the XML Color takes no palette name, so red ends as black. 3e38
    // still fits a float, so that row needs more than a check for NaN or infinity.
    for (const char* numbers : {"1 0 0", "nan 0 0 1", "3e38 0 -3e38 1", "red"}) {
        auto color = ZLNamedColor::FromXml(*Element("NamedColor", {{"GUID", kGuid}, {"Name", "n"}, {"Color", numbers}}),
                                           &timeline, 0, error);
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->GetColor(), black) << numbers;
    }

    auto swatch = ZLNamedColor::FromXml(
        *Element("NamedColor", {{"GUID", kGuid}, {"Name", "n"}, {"SwatchColor", "mint"}, {"Color", "1 0 0 1"},
                                {"SortOrder", "3"}}),
        nullptr, 0, error);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->GetColor(), "mint");
    EXPECT_EQ(swatch->GetSortOrder(), 3);
    EXPECT_EQ(error.code, 0);
}

// The first message speaks of ID because either a GUID or an older ID child satisfies that check.
TEST(ZLNamedColor, XmlFailuresNameTheMissingElement)
{
    struct Case {
        std::vector<std::pair<std::string, std::string>> children;
        const char* message;
    };
    const Case cases[] = {
        {{{"Name", "n"}, {"SwatchColor", "red"}}, "ZLNamedColor missing ID element"},
        {{{"GUID", kGuid}, {"SwatchColor", "red"}}, "ZLNamedColor missing Name element"},
        {{{"GUID", kGuid}, {"Name", "n"}}, "ZLNamedColor missing Color element"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLNamedColor::FromXml(*Element("NamedColor", c.children), nullptr, 0, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
    // The colour fails after its id was recorded: the record stays.
    ZLTimeline timeline;
    ErrorReport error;
    EXPECT_EQ(ZLNamedColor::FromXml(*Element("NamedColor", {{"ID", "5"}, {"Name", "n"}}), &timeline, 0, error),
              nullptr);
    EXPECT_FALSE(timeline.GetTemplateGuidForLegacyId(5).IsNull());
}

TEST(ZLNamedColor, XmlWriterRoundTripsThroughTheReader)
{
    auto color = ZLNamedColor_Auto::Create(7, Guid(kGuid), "A & B", "lightTeal");
    auto element = color->ToXml();
    EXPECT_EQ(element->GetName(), "NamedColor");
    EXPECT_EQ(ZellTest::ChildNames(*element), (std::vector<std::string>{"GUID", "Name", "SwatchColor", "SortOrder"}));

    // Going through text, instead of handing over the element, takes the ampersand in the name
    // through escaping and parsing.
    auto document = ZellTest::ParseXml(element->ToString(0));
    ASSERT_NE(document, nullptr);
    ErrorReport error;
    auto reread = ZLNamedColor::FromXml(*document->GetRoot(), nullptr, 0, error);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetId(), Guid(kGuid));
    EXPECT_EQ(reread->GetName(), "A & B");
    EXPECT_EQ(reread->GetColor(), "lightTeal");
    EXPECT_EQ(reread->GetSortOrder(), 7);
}
