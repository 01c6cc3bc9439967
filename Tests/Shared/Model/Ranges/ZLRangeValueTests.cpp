// What both kinds of range value share: the end kept through every change, undo and redo, the
// page form, and the readers' and writers' common steps.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/JsonFixtures.h"

#include <limits>

using ZellTest::ParseJson;
using ZellTest::ParseElement;

namespace {

// GoogleTest builds a new fixture for each test, so axis changes in one test cannot reach another.
// The two axes are raw pointers borrowed from the fixture, which must outlive the values made from
// them.
struct Values : ::testing::Test {
    ZellTest::RangeTimeline fixture;

    std::vector<ZLRangeProperty*> Axes() const { return {fixture.dates, fixture.pages}; }
};

}

TEST_F(Values, TheEndIsStartPlusSpanThroughSettersUndoAndRedo)
{
    for (ZLRangeProperty* axis : Axes()) {
        SCOPED_TRACE(axis->GetTypeName());
        // Each axis gets its own manager, so undo steps from the first round cannot be undone in
        // the second. It is declared before the value that points to it and is therefore destroyed
        // after it.
        FMLibrary::FMUndoManager manager;
        manager.Enable();
        std::unique_ptr<ZLRangeValue> value = axis->CreateValueFromTimestamp(100, 0);
        // Attached after creation, so the undo history starts with the first setter call below.
        value->SetUndoManager(&manager);
        // A zero span ends where it starts.
        EXPECT_TRUE(value->GetSpan()->IsZero());
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 100);

        value->SetPosition(axis->CreatePositionFromTimestamp(500, ZLDatePrecisionSecond));
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 500);
        // The end is derived, not stored by the caller: moving the start or changing the span must
        // both refresh it. Here 500 + 20 = 520.
        value->SetSpan(axis->CreateSpanFromSeconds(20));
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 520);

        // Each setter made one undo step. The first undo takes back the span (520 to 500), the
        // second the position (500 to 100). The redo brings back the position alone, and with the
        // span still zero the end is 500 again.
        manager.Undo();
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 500);
        manager.Undo();
        EXPECT_EQ(value->GetPosition()->GetValue(), 100);
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 100);
        manager.Redo();
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 500);
    }
}

TEST_F(Values, SetEndPositionChangesOnlyTheSpan)
{
    for (ZLRangeProperty* axis : Axes()) {
        SCOPED_TRACE(axis->GetTypeName());
        FMLibrary::FMUndoManager manager;
        manager.Enable();
        std::unique_ptr<ZLRangeValue> value = axis->CreateValueFromTimestamp(100, 10);
        value->SetUndoManager(&manager);
        // The start stays at 100, so the span has to grow from 10 to 60 to reach 160. That is one
        // undo step, and undoing it brings back the span of 10 and the end at 110.
        value->SetEndPosition(axis->CreatePositionFromTimestamp(160, ZLDatePrecisionSecond));
        EXPECT_EQ(value->GetPosition()->GetValue(), 100);
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 160);
        EXPECT_EQ(manager.GetUndoCount(), 1);
        manager.Undo();
        EXPECT_EQ(value->GetPosition()->GetValue(), 100);
        EXPECT_EQ(value->GetEndPosition()->GetValue(), 110);
    }
}

TEST_F(Values, PiecesOfTheOtherKindAreRefused)
{
    std::unique_ptr<ZLRangeValue> value = fixture.pages->CreateValueFromTimestamp(3, 4);
    // Date pieces do not fit an integer value. The setters ignore them without an error, and a
    // null position is treated the same way, so the value stays at 3 with its end at 3 + 4 = 7.
    value->SetPosition(fixture.dates->CreatePositionFromTimestamp(99, ZLDatePrecisionSecond));
    value->SetSpan(fixture.dates->CreateSpanFromSeconds(99));
    value->SetPosition(nullptr);
    EXPECT_EQ(value->GetPosition()->GetValue(), 3);
    EXPECT_EQ(value->GetEndPosition()->GetValue(), 7);

    // A factory given the other kind's pieces reads the position's value; the span counts 0.
    std::unique_ptr<ZLRangeValue> made =
        fixture.dates->CreateValue(fixture.pages->CreatePositionFromTimestamp(60, 0), fixture.pages->CreateSpanFromSeconds(5), 1);
    // The factory is more lenient than the setters: it takes the 60 over as a timestamp, while the
    // integer span of 5 is lost and becomes zero.
    EXPECT_EQ(made->GetPosition()->GetValue(), 60);
    EXPECT_TRUE(made->GetSpan()->IsZero());
}

TEST_F(Values, IntegerEndSaturatesAtTheSixtyFourBitLimits)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    // kMax - 1 + 5 would pass the limit by 4, and signed overflow is undefined in C++, so the sum
    // has to be limited instead of wrapped. The next line does the same at the lower end, which
    // also shows that a span may be negative.
    EXPECT_EQ(fixture.pages->CreateValueFromTimestamp(kMax - 1, 5)->GetEndPosition()->GetValue(), kMax);
    EXPECT_EQ(fixture.pages->CreateValueFromTimestamp(kMin + 1, -5)->GetEndPosition()->GetValue(), kMin);
}

TEST_F(Values, PageFormKeepsOtherMembers)
{
    Json::Value object(Json::objectValue);
    object["title"] = "kept";
    // ToUiJson adds to an object the caller already holds, so it must not replace the whole
    // object.
    fixture.pages->CreateValueFromTimestamp(3, 4)->ToUiJson(object);
    EXPECT_EQ(object["title"].asString(), "kept");
    EXPECT_EQ(object["position"]["value"].asInt64(), 3);
    // In the page form the span is an array of parts, even for an integer span with its single
    // count. The stored form writes a plain number instead.
    EXPECT_EQ(object["span"][0]["value"].asInt64(), 4);
    EXPECT_EQ(object["endPosition"]["string"].asString(), "7");
    // The page form leaves out the minimum zoom, although ToJson writes it as -1.0 for the same
    // kind of value.
    EXPECT_FALSE(object.isMember("minimumZoom"));

    // Something that is no object is left alone instead of throwing.
    Json::Value text("text");
    fixture.pages->CreateValueFromTimestamp(3, 4)->ToUiJson(text);
    EXPECT_EQ(text.asString(), "text");
}

TEST_F(Values, JsonWritesItsFourMembersIntoTheObjectItWasReadFrom)
{
    // A factory's value has exactly the four members.
    Json::Value made = fixture.pages->CreateValueFromTimestamp(3, 4)->ToJson();
    // JsonCpp returns member names sorted by key, so this list is alphabetical and says nothing
    // about the order of writing.
    EXPECT_EQ(made.getMemberNames(), (std::vector<std::string>{"minimumZoom", "position", "rangeProperty", "span"}));
    // JSON refers to the axis by its guid, whereas XML uses its name.
    EXPECT_EQ(made["rangeProperty"].asString(), ZellTest::RangeTimeline::kPagesId.ToString());
    EXPECT_EQ(made["minimumZoom"].asDouble(), -1.0);

    ErrorReport error;
    // "future" is a member the reader does not know, and the position is given as an object
    // instead of a plain number. The zoom is small enough to show any loss of digits.
    const Json::Value json = ParseJson(R"({"rangeProperty": "20000000-0000-4000-8000-000000000002",
        "position": {"value": 3}, "span": 4, "minimumZoom": 0.0000001, "future": [1, 2]})");
    std::unique_ptr<ZLRangeValue> value = ZLRangeValue::FromJson(json, fixture.timeline.get(), 0, error);
    ASSERT_NE(value, nullptr) << error.message;
    const Json::Value written = value->ToJson();
    // Unknown members must survive a read and a write; otherwise saving would drop data that this
    // code does not understand.
    EXPECT_EQ(written["future"], json["future"]);
    EXPECT_EQ(written["minimumZoom"].asDouble(), 0.0000001);
    EXPECT_EQ(written["span"].asInt64(), 4);
    // XML keeps six decimals only.
    auto element = value->ToXml();
    // 0.0000001 needs seven decimals, so it turns into zero here, while the JSON above kept it
    // exactly.
    EXPECT_EQ(element->GetChild("MinimumZoom")->GetString(), "0.000000");
}

TEST_F(Values, XmlWritesPositionSpanRangePropertyAndMinimumZoomInOrder)
{
    std::unique_ptr<ZLRangeValue> value = fixture.dates->CreateValueFromTimestamp(0, 60);
    auto element = value->ToXml();
    EXPECT_EQ(element->GetName(), "DateRangeValue");
    std::vector<std::string> names;
    for (const auto& child : element->GetChildren()) {
        names.push_back(child->GetName());
    }
    // The order is part of the written format. RangeProperty comes third although the reader needs
    // it first to choose the kind, so reading cannot simply follow the order of the elements.
    EXPECT_EQ(names, (std::vector<std::string>{"Position", "Span", "RangeProperty", "MinimumZoom"}));
    EXPECT_EQ(element->GetChild("RangeProperty")->GetString(), "Date");
    EXPECT_EQ(element->GetChild("MinimumZoom")->GetString(), "-1.000000");

    ErrorReport error;
    // The round trip needs the timeline, because the XML holds just the name "Date" and the axis
    // itself has to be looked up there.
    auto read = ZLRangeValue::FromXml(*element, fixture.timeline.get(), 0, error);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(read->GetEndPosition()->GetValue(), 60);
    EXPECT_EQ(read->GetMinimumZoom(), -1.0);
}

TEST_F(Values, JsonValuesFallBackToTheFirstAxis)
{
    ErrorReport error;
    // No "rangeProperty", or one naming no axis: the template's first, the date axis.
    for (const char* text : {R"({"position": {"timestamp": 5}, "span": {}})",
                             R"({"rangeProperty": "99999999-0000-4000-8000-000000000009",
                                 "position": {"timestamp": 5}, "span": {}})"}) {
        // An unknown guid is not an error here: it is handled like an absent one. The empty span
        // object is valid for a date value, while the position needs its timestamp.
        auto value = ZLRangeValue::FromJson(ParseJson(text), fixture.timeline.get(), 0, error);
        ASSERT_NE(value, nullptr) << error.message;
        EXPECT_EQ(value->GetRangeProperty(), fixture.dates);
        EXPECT_EQ(value->GetMinimumZoom(), -1.0);
    }
    // Members of the other kind do not fit the fallback axis.
    auto misfit = ZLRangeValue::FromJson(ParseJson(R"({"position": {"value": 5}, "span": 2})"),
                                         fixture.timeline.get(), 0, error);
    // The fallback does not look at the members to guess a kind. {"value": 5} would suit the
    // integer axis, but the date axis comes first and its reader finds no timestamp.
    EXPECT_EQ(misfit, nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "date range value has missing or invalid position");

    // The same mismatch the other way round: the axis is named correctly, but the position has the
    // date form, so the integer reader refuses it.
    auto onPages = ParseJson(R"({"rangeProperty": "20000000-0000-4000-8000-000000000002",
                                 "position": {"timestamp": 5}, "span": {}})");
    EXPECT_EQ(ZLIntegerRangeValue::FromJson(onPages, fixture.timeline.get(), 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "integer range value has missing or invalid position");
}

TEST_F(Values, ReadersRefuseAnAxisOfTheOtherKindAndMissingParts)
{
    struct Case {
        const char* json;
        bool dateReader;
        int code;
        const char* message;
    };
    // The checks run in the order axis, position, span, and the first failure is reported. Row two
    // names no axis and falls back to the date axis; the integer reader then gives code 11 and
    // does not search on for an integer axis. An empty position is refused although an empty span
    // is allowed. Numbers are not converted: 1.5 and "1" both fail.
    const Case cases[] = {
        {R"({"rangeProperty": "20000000-0000-4000-8000-000000000002", "position": 1, "span": 1})", true, 11,
         "ZLRangeProperty type not 'date' as expected"},
        {R"({"position": {"timestamp": 1}, "span": {}})", false, 11, "ZLRangeProperty type not 'integer' as expected"},
        {R"({"span": {}})", true, 3, "date range value has missing or invalid position"},
        {R"({"position": {"timestamp": 1}})", true, 3, "date range value has missing or invalid span"},
        {R"({"position": {}, "span": {}})", true, 3, "date range value has missing or invalid position"},
        {R"({"rangeProperty": "20000000-0000-4000-8000-000000000002", "position": 1, "span": 1.5})", false, 3,
         "integer range value has missing or invalid span"},
        {R"({"rangeProperty": "20000000-0000-4000-8000-000000000002", "position": "1", "span": 1})", false, 3,
         "integer range value has missing or invalid position"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new report for each case, so a code or message cannot be left over from the case
        // before.
        ErrorReport error;
        const Json::Value json = ParseJson(c.json);
        // The two readers return different pointer types, which a conditional expression cannot
        // combine, so each result is compared with null first.
        const bool read = c.dateReader ? ZLDateRangeValue::FromJson(json, fixture.timeline.get(), 0, error) != nullptr
                                       : ZLIntegerRangeValue::FromJson(json, fixture.timeline.get(), 0, error) != nullptr;
        EXPECT_FALSE(read);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
    }
}

TEST_F(Values, XmlReadersNameEachMissingOrUnreadableElement)
{
    struct Case {
        const char* markup;
        int code;
        const char* message;
    };
    // The rows follow the reader's order: axis, position, span. Row two has neither position nor
    // span, yet it reports the wrong kind of axis, because that is checked first. An absent
    // element and an empty one share code 4 but have different messages.
    const Case cases[] = {
        {"<IntegerRangeValue><Position><Value>1</Value></Position><Span><Value>2</Value></Span></IntegerRangeValue>",
         4, "ZLIntegerRangeValue missing RangeProperty element"},
        {"<IntegerRangeValue><RangeProperty>Date</RangeProperty></IntegerRangeValue>", 11,
         "ZLRangeProperty type not 'integer' as expected"},
        {"<IntegerRangeValue><RangeProperty>Pages</RangeProperty><Span><Value>2</Value></Span></IntegerRangeValue>",
         4, "ZLIntegerRangeValue missing Position element"},
        {"<IntegerRangeValue><RangeProperty>Pages</RangeProperty><Position/><Span><Value>2</Value></Span>"
         "</IntegerRangeValue>",
         4, "ZLIntegerRangeValue contains invalid Position element"},
        {"<IntegerRangeValue><RangeProperty>Pages</RangeProperty><Position><Value>1</Value></Position>"
         "</IntegerRangeValue>",
         4, "ZLIntegerRangeValue missing Span element"},
        {"<IntegerRangeValue><RangeProperty>Pages</RangeProperty><Position><Value>1</Value></Position><Span/>"
         "</IntegerRangeValue>",
         4, "ZLIntegerRangeValue contains invalid Span element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        auto document = ParseElement(c.markup);
        // Stops at markup that did not parse, since the document is dereferenced below and a
        // refusal there must come from the value reader.
        ASSERT_NE(document, nullptr);
        ErrorReport error;
        EXPECT_EQ(ZLIntegerRangeValue::FromXml(*document, fixture.timeline.get(), 0, error), nullptr);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.message, c.message);
    }

    // The date reader checks the kind of the axis before it looks for Position, so the missing
    // elements here do not matter.
    auto dates = ParseElement("<DateRangeValue><RangeProperty>Pages</RangeProperty></DateRangeValue>");
    ErrorReport error;
    EXPECT_EQ(ZLDateRangeValue::FromXml(*dates, fixture.timeline.get(), 0, error), nullptr);
    EXPECT_EQ(error.code, 11);
    EXPECT_EQ(error.message, "ZLRangeProperty type not 'date' as expected");
}

TEST_F(Values, ReadingRecordsNoUndoAndTheReadValueRecordsAfterwards)
{
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    // The manager is attached to the timeline before the read, so a step recorded through the
    // timeline during reading would show up in the count.
    fixture.timeline->SetUndoManager(&manager);
    auto document = ParseElement("<IntegerRangeValue><Position><Value>1</Value></Position><Span><Value>2</Value></Span>"
                             "<RangeProperty>Pages</RangeProperty><MinimumZoom>0.1</MinimumZoom></IntegerRangeValue>");
    ErrorReport error;
    auto value = ZLRangeValue::FromXml(*document, fixture.timeline.get(), 0, error);
    ASSERT_NE(value, nullptr) << error.message;
    EXPECT_EQ(manager.GetUndoCount(), 0);
    // Double precision: the stored text comes back as written.
    EXPECT_EQ(value->GetMinimumZoom(), 0.1);
    // From here on changes to the value itself are recorded: the span goes from 2 to 9 and adds
    // exactly one step.
    value->SetUndoManager(&manager);
    value->SetSpan(fixture.pages->CreateSpanFromSeconds(9));
    EXPECT_EQ(manager.GetUndoCount(), 1);
    // The name of the step joins the value's element name and the part that changed, so it tells
    // the two kinds of value apart.
    EXPECT_EQ(manager.GetUndoName(), "IntegerRangeValue Span");
}
