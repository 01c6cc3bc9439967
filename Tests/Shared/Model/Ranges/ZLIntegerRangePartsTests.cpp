// Integer positions and spans: the numbers their JSON readers accept, their XML and page forms.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/JsonFixtures.h"

using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// Checks how integer positions and spans are read from and written to JSON, XML and the page's
// JSON. The fixture supplies a timeline whose pages axis is passed to the positions, while the
// spans are read without an axis. Each reader either returns an object or returns null and fills
// the ErrorReport, so the tests check for null before they use a result. Google Test builds the
// fixture anew for each test.
struct IntegerParts : ::testing::Test {
    ZellTest::RangeTimeline fixture;
};

}

TEST_F(IntegerParts, PositionJsonTakesWholeNumbersAndObjects)
{
    // A bare number must be whole and fit 64 bits. The value inside an object is converted more
    // freely: 42.9 is cut to 42 and -42.9 to -42, toward zero, null counts as 0 and true as 1.
    const std::pair<const char*, std::int64_t> accepted[] = {
        {"42", 42},
        {"42.0", 42},
        {R"({"value": 42})", 42},
        {R"({"value": 42.9})", 42},
        {R"({"value": -42.9})", -42},
        {R"({"value": null})", 0},
        {R"({"value": true})", 1},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        // Beyond 64 bits inside an object: the nearest end, not a library exception.
        {R"({"value": 1e300})", std::numeric_limits<std::int64_t>::max()},
        {R"({"value": 18446744073709551615})", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& [text, expected] : accepted) {
        SCOPED_TRACE(text);
        ErrorReport error;
        auto position = ZLIntegerRangePosition::FromJson(ParseJson(text), fixture.pages, 0, error);
        // Stops the test on null, because the next lines use the pointer.
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->GetValue(), expected);
        EXPECT_EQ(position->GetRangeProperty(), fixture.pages);
    }
    // The same 42.5 that would be cut inside an object is refused when bare, and so is
    // 9223372036854775808, one past the largest value. A string is refused in both places, and an
    // object without a value is not read as 0.
    for (const char* text : {"42.5", R"("42")", "9223372036854775808", "[42]", R"({"value": "42"})", "{}",
                             R"({"value": [1]})"}) {
        SCOPED_TRACE(text);
        ErrorReport error;
        EXPECT_EQ(ZLIntegerRangePosition::FromJson(ParseJson(text), fixture.pages, 0, error), nullptr);
        EXPECT_EQ(error.code, 2);
        EXPECT_EQ(error.message, "integer range position has invalid value");
    }
}

TEST_F(IntegerParts, SpanJsonTakesWholeNumbersOnly)
{
    for (const char* text : {"7", "7.0"}) {
        ErrorReport error;
        auto span = ZLIntegerRangeSpan::FromJson(ParseJson(text), nullptr, 0, error);
        ASSERT_NE(span, nullptr);
        EXPECT_EQ(span->GetValue(), 7);
    }
    // Unlike a position, a span has no object form, which matches the bare number it writes.
    for (const char* text : {"7.5", R"("7")", R"({"value": 7})"}) {
        SCOPED_TRACE(text);
        ErrorReport error;
        EXPECT_EQ(ZLIntegerRangeSpan::FromJson(ParseJson(text), nullptr, 0, error), nullptr);
        // The message is the same as for a position, so the code, 4 here and 2 there, is what
        // tells the two apart.
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "integer range position has invalid value");
    }
}

TEST_F(IntegerParts, WrittenFormsAreTheObjectAndTheBareNumber)
{
    auto position = ZLIntegerRangePosition_Auto::Create(fixture.pages, -12);
    EXPECT_EQ(position->ToJson(), ParseJson(R"({"value": -12})"));
    auto element = position->ToXml();
    EXPECT_EQ(element->GetName(), "IntegerRangePosition");
    EXPECT_EQ(element->GetChild("Value")->GetString(), "-12");
    EXPECT_EQ(element->GetChild("RangeProperty")->GetString(), "Pages");
    // A position without an axis is still written, but leaves out the RangeProperty element that
    // otherwise holds the axis name.
    EXPECT_EQ(ZLIntegerRangePosition_Auto::Create(nullptr, 1)->ToXml()->GetChild("RangeProperty"), nullptr);

    auto span = ZLIntegerRangeSpan_Auto::Create(9);
    // JsonCpp compares the type of a value before its number, so the expected value is built as a
    // signed integer.
    EXPECT_EQ(span->ToJson(), Json::Value(Json::Int64(9)));
    EXPECT_EQ(span->ToXml()->GetChild("Value")->GetString(), "9");
}

TEST_F(IntegerParts, XmlValuesReadTheLeadingNumberAndNeverFailOnText)
{
    // Text that starts with no number gives 0. A number too large for 64 bits also gives 0,
    // whereas the JSON object form goes to the nearest end.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"<P><Value>12abc</Value></P>", 12},
        {"<P><Value>abc</Value></P>", 0},
        {"<P><Value> -5</Value></P>", -5},
        {"<P><Value>99999999999999999999</Value></P>", 0},
    };
    for (const auto& [markup, expected] : cases) {
        SCOPED_TRACE(markup);
        ErrorReport error;
        auto element = ParseElement(markup);
        auto position = ZLIntegerRangePosition::FromXml(*element, fixture.pages, 0, error);
        ASSERT_NE(position, nullptr);
        EXPECT_EQ(position->GetValue(), expected);
        auto span = ZLIntegerRangeSpan::FromXml(*element, nullptr, 0, error);
        ASSERT_NE(span, nullptr);
        EXPECT_EQ(span->GetValue(), expected);
    }
    ErrorReport error;
    // Only a missing Value element makes the XML readers fail. The report is used for both
    // failures, so the second message must replace the first.
    EXPECT_EQ(ZLIntegerRangePosition::FromXml(*ParseElement("<P/>"), fixture.pages, 0, error), nullptr);
    EXPECT_EQ(error.message, "ZLIntegerRangePosition missing Value element");
    EXPECT_EQ(ZLIntegerRangeSpan::FromXml(*ParseElement("<S/>"), nullptr, 0, error), nullptr);
    EXPECT_EQ(error.message, "ZLIntegerRangeSpan missing Value element");
    EXPECT_EQ(error.code, 4);
}

TEST_F(IntegerParts, PageFormsCarryPrecisionZero)
{
    Json::Value object(Json::objectValue);
    ZLIntegerRangePosition_Auto::Create(fixture.pages, 42)->ToUiJson(object);
    // The position fills the members of an object it is given, while a span below appends one
    // entry to a list.
    EXPECT_EQ(object, ParseJson(R"({"precision": 0, "value": 42, "string": "42", "mainString": "42"})"));

    auto zero = ZLIntegerRangeSpan_Auto::Create(0);
    EXPECT_TRUE(zero->IsZero());
    Json::Value list(Json::arrayValue);
    zero->ToUiJson(list);
    EXPECT_EQ(list, ParseJson(R"([{"precision": 0, "value": 0}])"));

    // Only the first entry of the list counts, so 5 is read and 9 ignored. An empty list or an
    // entry without a value gives a zero span, not null.
    EXPECT_EQ(ZLIntegerRangeSpan::FromUiJson(ParseJson(R"([{"value": 5}, {"value": 9}])"))->GetValue(), 5);
    EXPECT_EQ(ZLIntegerRangeSpan::FromUiJson(ParseJson("[]"))->GetValue(), 0);
    EXPECT_EQ(ZLIntegerRangeSpan::FromUiJson(ParseJson(R"([{"precision": 0}])"))->GetValue(), 0);
}
