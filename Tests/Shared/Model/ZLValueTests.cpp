/*
 * Checks how the value of a property is read from JSON and XML, written back, and turned into text
 * for display. The fixture's template supplies the properties, and its helpers build the input and
 * pass the timeline to the readers, which need it to find the property a value belongs to. JSON
 * names the property by Guid; XML gives its name or, failing that, its Guid. Readers return null
 * when they cannot make a value, and the tests also check what each failure leaves in the error
 * record.
 */
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Support/JsonFixtures.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>

using FMLibrary::FMData;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ParseJson;

namespace {

// The leading digits fix the sort order: kLowId comes before kHighId, which comes before kListId.
const Guid kLowId("10000000-0000-0000-0000-000000000000");
const Guid kHighId("20000000-0000-0000-0000-000000000000");
const Guid kListId("30000000-0000-0000-0000-000000000000");

// A timeline whose template holds two yes/no properties of the same name ("Done", the lower
// Guid first) and a list property "Colour" with the options A1 Red and B2 Blue.
class ZLValueTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto metaTemplate = std::make_unique<ZLTemplate>();
        const ZLPropertyType& boolean = ZLPropertyTypes.at("boolean");
        // The property with the higher Guid is added first, so order of adding and order of Guid
        // disagree. A lookup by name that took the first one added would then be caught.
        metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, 0, kHighId, "Done", boolean, "default",
                                                          "tag", {}));
        metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, 1, kLowId, "Done", boolean, "default",
                                                          "tag", {}));
        metaTemplate->AddProperty(ZLProperty_Auto::Create(false, false, false, 2, kListId, "Colour",
                                                          ZLPropertyTypes.at("list"), "default", "tag",
                                                          {{"A1", "Red"}, {"B2", "Blue"}}));
        timeline.SetMetaTemplate(std::move(metaTemplate));
    }

    // The pointer belongs to the template inside the timeline, so tests can compare it directly
    // with the property that a value reports.
    ZLProperty* Property(const Guid& id) const { return timeline.GetMetaTemplate()->GetProperty(id); }

    std::unique_ptr<ZLValue> ReadJson(const std::string& text, ErrorReport& error)
    {
        return ZLValue::FromJson(ParseJson(text), &timeline, 0, error);
    }

    // Builds the element a reader expects. A null value leaves out the inner Value element
    // altogether, which is not the same as an empty one.
    std::unique_ptr<ZLValue> ReadXml(const char* value, const std::string& property, ErrorReport& error)
    {
        auto element = FMXmlElement::Create("Value");
        if (value != nullptr)
            element->AddChild("Value", value);
        element->AddChild("Property", property);
        return ZLValue::FromXml(*element, &timeline, 0, error);
    }

    ZLTimeline timeline;
};

}

TEST_F(ZLValueTests, JsonFindsThePropertyByGuidAndReadsScalarsAsText)
{
    struct Case {
        const char* value;
        const char* text;
    };
    // The texts show how numbers are converted: 0.1 must not gain stray digits, 1e300 gains a plus
    // sign, and the largest unsigned 64-bit number must keep all its digits, which it would lose
    // on the way through a double.
    const Case cases[] = {
        {R"j("yes")j", "yes"}, {"42", "42"},         {"-7", "-7"}, {"2.5", "2.5"}, {"0.1", "0.1"},
        {"1e300", "1e+300"},   {"18446744073709551615", "18446744073709551615"}, {"true", "true"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        // The case's value is pasted in as raw JSON, which is why the text case brings its own
        // quotation marks.
        auto value = ReadJson(std::string(R"j({"property": "20000000-0000-0000-0000-000000000000", "value": )j") +
                                  c.value + "}",
                              error);
        ASSERT_NE(value, nullptr) << c.value;
        EXPECT_EQ(value->GetProperty(), Property(kHighId));
        EXPECT_EQ(value->GetValue().GetString(), c.text);
        // The stored type is "string" even for numbers and true, so code that uses the value has
        // to convert the text itself.
        EXPECT_EQ(value->GetValue().GetType(), "string");
        EXPECT_TRUE(value->IsRecordingUndo());
    }
}

TEST_F(ZLValueTests, JsonWithoutAValidPropertyFails)
{
    // The property is absent, names a Guid the template does not have, is a number, or cannot be
    // there because the JSON is no object. All four give the same error.
    for (const char* json : {R"j({"value": "1"})j", R"j({"property": "40000000-0000-0000-0000-000000000000"})j",
                             R"j({"property": 5})j", R"j("text")j"}) {
        ErrorReport error;
        EXPECT_EQ(ReadJson(json, error), nullptr) << json;
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message, "Value missing valid property");
    }
    ErrorReport error;
    // This Guid is valid in the fixture, but the bare timeline has no template to look it up in,
    // so reading must fail in the ordinary way.
    ZLTimeline bare;
    EXPECT_EQ(ZLValue::FromJson(ParseJson(R"j({"property": "20000000-0000-0000-0000-000000000000"})j"), &bare, 0,
                                error),
              nullptr);
    EXPECT_EQ(error.code, 3);
}

TEST_F(ZLValueTests, JsonWithoutValueReadsEmptyAndWritesTheEmptyTextKeepingUnknownMembers)
{
    ErrorReport error;
    // An absent value, a null and an array all read as no value, and none of them makes the reader
    // fail.
    for (const char* member : {"", R"j(, "value": null)j", R"j(, "value": [1])j"}) {
        auto value = ReadJson(std::string(R"j({"property": "30000000-0000-0000-0000-000000000000", "note": {"a": 1})j") +
                                  member + "}",
                              error);
        ASSERT_NE(value, nullptr) << member;
        EXPECT_FALSE(value->GetValue().HasValue());
        EXPECT_EQ(value->GetValue().GetType(), "");
        const Json::Value json = value->ToJson();
        // The member is written even when there is no value, as empty text and not as null.
        EXPECT_EQ(json["value"], Json::Value(""));
        EXPECT_EQ(json["property"].asString(), kListId.ToString());
        // Unknown members are kept whole, including nested objects.
        EXPECT_EQ(json["note"], ParseJson(R"j({"a": 1})j"));
    }
}

TEST_F(ZLValueTests, XmlFindsThePropertyByNameThenByGuid)
{
    ErrorReport error;
    // Two properties named alike: the first in Guid order wins.
    auto byName = ReadXml("1", "Done", error);
    ASSERT_NE(byName, nullptr);
    // The property with the lower Guid is found although the other was added first.
    EXPECT_EQ(byName->GetProperty(), Property(kLowId));
    EXPECT_EQ(byName->GetValue().GetString(), "1");
    EXPECT_EQ(byName->GetValue().GetType(), "string");

    // No property is named like this text, so the lookup falls through from names to Guids.
    auto byGuid = ReadXml("B2", kListId.ToString(), error);
    ASSERT_NE(byGuid, nullptr);
    EXPECT_EQ(byGuid->GetProperty(), Property(kListId));

    // Names are matched with regard to case, so "done" does not find "Done".
    EXPECT_EQ(ReadXml("1", "done", error), nullptr);
    EXPECT_EQ(ReadXml("1", "", error), nullptr);
    // A value dropped for want of a property leaves the error record alone.
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.message, "");

    auto written = byGuid->ToXml();
    EXPECT_EQ(written->GetName(), "Value");
    // The outer element and its first child are both named Value. The property is written by its
    // name, "Colour", even though this value was read by Guid.
    ASSERT_EQ(written->GetChildCount(), 2u);
    EXPECT_EQ(written->GetChildren()[0]->GetName(), "Value");
    EXPECT_EQ(written->GetChildren()[0]->GetValue(), "B2");
    EXPECT_EQ(written->GetChildren()[1]->GetName(), "Property");
    EXPECT_EQ(written->GetChildren()[1]->GetValue(), "Colour");
}

TEST_F(ZLValueTests, XmlMissingElementsFailWithCode4)
{
    ErrorReport error;
    // A missing element is a fault in the input and sets the error, unlike a property that cannot
    // be found, which leaves it alone.
    EXPECT_EQ(ReadXml(nullptr, "Done", error), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLValue missing Value element");

    // Cleared so that the code 4 below can only come from the second read.
    error = {};
    auto onlyValue = FMXmlElement::Create("Value");
    onlyValue->AddChild("Value", "1");
    EXPECT_EQ(ZLValue::FromXml(*onlyValue, &timeline, 0, error), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLValue missing Property element");
}

TEST_F(ZLValueTests, DisplayTextAndPageFormFollowTheProperty)
{
    auto yes = ZLValue_Auto::Create(Property(kLowId), FMData("1"));
    EXPECT_EQ(yes->GetDisplayText().GetString(), "Yes");
    Json::Value page(Json::objectValue);
    // ToUiJson fills in an object the caller already has, so a member it does not set must still
    // be there afterwards.
    page["kept"] = 3;
    yes->ToUiJson(page, true);
    EXPECT_EQ(page["value"], Json::Value("Yes"));
    EXPECT_EQ(page["propertyId"], Json::Value(kLowId.ToString()));
    EXPECT_EQ(page["kept"], Json::Value(3));
    // With true the page gets the display text, with false the stored one. The same object is used
    // again, so "Yes" must be overwritten by "1".
    yes->ToUiJson(page, false);
    EXPECT_EQ(page["value"], Json::Value("1"));

    // A number-typed stored value still reaches the page as text.
    auto stored = ZLValue_Auto::Create(Property(kLowId), FMData(0));
    stored->ToUiJson(page, false);
    EXPECT_EQ(page["value"], Json::Value("0"));

    auto option = ZLValue_Auto::Create(Property(kListId), FMData("B2"));
    // For a list property the stored text is the option's id, and the display text is the name
    // found under it: B2 gives Blue.
    EXPECT_EQ(option->GetDisplayText().GetString(), "Blue");
    // An empty stored value, and an option no longer offered, reach the page as empty text.
    auto empty = ZLValue_Auto::Create(Property(kListId), FMData());
    empty->ToUiJson(page, false);
    EXPECT_EQ(page["value"], Json::Value(""));
    auto gone = ZLValue_Auto::Create(Property(kListId), FMData("C3"));
    gone->ToUiJson(page, true);
    EXPECT_EQ(page["value"], Json::Value(""));
    // Without a property there is nothing to translate the stored "B2", so the display text has no
    // value at all.
    auto orphan = ZLValue_Auto::Create(nullptr, FMData("B2"));
    EXPECT_FALSE(orphan->GetDisplayText().HasValue());
}
