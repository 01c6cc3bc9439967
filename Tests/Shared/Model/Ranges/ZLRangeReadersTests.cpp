// The readers that choose the kind of a range property, range value or position.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/JsonFixtures.h"

using ZellTest::ParseElement;
using ZellTest::ParseJson;

TEST(RangeReaders, RangePropertiesAreReadByTheirExactType)
{
    // The input is written by a real property, so its guid and other members are valid and the
    // read depends on the type being recognised.
    Json::Value json = ZLIntegerRangeProperty_Auto::Create(true, 0, FMLibrary::Guid::NewGuid(), "Pages", 1, 2, 3)
                           ->ToJson();
    ErrorReport error;
    auto integers = ZLRangeProperty::FromJson(json, nullptr, 0, error);
    ASSERT_NE(integers, nullptr);
    EXPECT_EQ(integers->GetTypeName(), "integer");
    // The type name is just text, so the concrete class is checked as well.
    EXPECT_NE(dynamic_cast<ZLIntegerRangeProperty*>(integers.get()), nullptr);

    auto element = integers->ToXml();
    // The XML comes from the object that was just read from JSON, so the type has to survive both
    // formats in a row.
    auto fromXml = ZLRangeProperty::FromXml(*element, nullptr, 0, error);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(fromXml->GetTypeName(), "integer");

    auto dates = ZLDateRangeProperty_Auto::Create(true, 0, FMLibrary::Guid::NewGuid(), "Date", "day", "year", "month",
                                                  ZLCalendar::CreateDefault());
    auto datesBack = ZLRangeProperty::FromXml(*dates->ToXml(), nullptr, 0, error);
    ASSERT_NE(datesBack, nullptr);
    EXPECT_EQ(datesBack->GetTypeName(), "date");
    // The three successful reads above share this report, so a code of 0 shows that none of them
    // left an error in it.
    EXPECT_EQ(error.code, 0);

    struct Case {
        const char* json;
        const char* message;
    };
    // The type must match in letter case too: "Date" is refused although "date" is a kind. A type
    // that is present but not a string counts as unknown, not as missing.
    const Case cases[] = {
        {R"({"guid": "A0000000-0000-4000-8000-000000000000"})", "range property type is missing"},
        {R"({"type": "Date", "guid": "A0000000-0000-4000-8000-000000000000"})",
         "range property type is unknown (expect date or integer)"},
        {R"({"type": 3, "guid": "A0000000-0000-4000-8000-000000000000"})",
         "range property type is unknown (expect date or integer)"},
    };
    // All cases write into the same report, so a refused read has to replace what an earlier one
    // left there.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ZLRangeProperty::FromJson(ParseJson(c.json), nullptr, 0, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
    // The kind's own error comes through.
    EXPECT_EQ(ZLRangeProperty::FromJson(ParseJson(R"({"type": "integer"})"), nullptr, 0, error), nullptr);
    // The code moves from 4, set by the cases above, to 3. The type was accepted here, and the
    // integer reader then refused the absent guid.
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Integer Range Property does not have valid guid");

    EXPECT_EQ(ZLRangeProperty::FromXml(*ParseElement("<RangeProperty><Name>x</Name></RangeProperty>"), nullptr, 0,
                                       error),
              nullptr);
    EXPECT_EQ(error.message, "ZLRangeProperty missing Type element");
    // XML is as strict about case as JSON: "Integer" is present but matches no kind, so the
    // message differs from the one for an absent Type element.
    EXPECT_EQ(ZLRangeProperty::FromXml(*ParseElement("<RangeProperty><Type>Integer</Type></RangeProperty>"), nullptr,
                                       0, error),
              nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLRangeProperty contains invalid type element (not date or integer)");
}

TEST(RangeReaders, RangeValuesAreReadByTheKindOfTheirAxis)
{
    // The fixture's timeline holds a date axis, which comes first, and an integer axis named
    // Pages. The guid in the JSON below is the Pages axis.
    ZellTest::RangeTimeline fixture;
    ErrorReport error;
    // The value does not state its own kind. The reader looks up the axis by its guid, finds an
    // integer axis and builds an integer value that ends at 4 + 2 = 6.
    auto pages = ZLRangeValue::FromJson(
        ParseJson(R"({"rangeProperty": "20000000-0000-4000-8000-000000000002", "position": 4, "span": 2})"),
        fixture.timeline.get(), 0, error);
    ASSERT_NE(dynamic_cast<ZLIntegerRangeValue*>(pages.get()), nullptr);
    EXPECT_EQ(pages->GetEndPosition()->GetValue(), 6);

    // With no axis named, the first axis decides the kind, so this becomes a date value ending at
    // 4 + 2 = 6.
    auto dates = ZLRangeValue::FromJson(ParseJson(R"({"position": {"timestamp": 4}, "span": {"seconds": 2}})"),
                                        fixture.timeline.get(), 0, error);
    ASSERT_NE(dynamic_cast<ZLDateRangeValue*>(dates.get()), nullptr);
    EXPECT_EQ(dates->GetEndPosition()->GetValue(), 6);

    // Without any axis there is nothing to fall back on.
    ZLTimeline empty;
    EXPECT_EQ(ZLRangeValue::FromJson(ParseJson(R"({"position": 1, "span": 1})"), &empty, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Range value contains invalid range property (not date or integer)");
    // A null timeline is accepted and gives the same code as a timeline without axes.
    EXPECT_EQ(ZLRangeValue::FromJson(ParseJson(R"({"position": 1, "span": 1})"), nullptr, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);

    // XML has no fallback to the first axis: the timeline does hold axes, yet a missing
    // RangeProperty element is an error.
    EXPECT_EQ(ZLRangeValue::FromXml(*ParseElement("<V><Position/></V>"), fixture.timeline.get(), 0, error), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLRangeValue missing RangeProperty element");
    // In XML an axis is found by its name, not its type. "date" is the type of the first axis, but
    // that axis is named "Date", so nothing matches.
    EXPECT_EQ(ZLRangeValue::FromXml(*ParseElement("<V><RangeProperty>date</RangeProperty></V>"),
                                    fixture.timeline.get(), 0, error),
              nullptr);
    EXPECT_EQ(error.message, "ZLRangeValue contains invalid RangeProperty element");
    // The concrete reader's error stands.
    EXPECT_EQ(ZLRangeValue::FromXml(*ParseElement("<V><RangeProperty>Pages</RangeProperty></V>"),
                                    fixture.timeline.get(), 0, error),
              nullptr);
    // "Pages" was found and chose the integer reader, whose own name now starts the message.
    EXPECT_EQ(error.message, "ZLIntegerRangeValue missing Position element");
}

TEST(RangeReaders, PositionsAreReadByTheKindOfTheAxisTheyName)
{
    ZellTest::RangeTimeline fixture;
    ErrorReport error;
    auto pages = ZLRangePosition::FromXml(
        *ParseElement("<P><Value>12</Value><RangeProperty>Pages</RangeProperty></P>"), fixture.timeline.get(), 0,
        error);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetValue(), 12);
    // Pointer equality: the position refers to the timeline's own axis and not to a copy of it.
    EXPECT_EQ(pages->GetRangeProperty(), fixture.pages);

    // The precision comes from an attribute on Value. The timestamp 0 is an ordinary value and
    // must not be taken for a missing one.
    auto dates = ZLRangePosition::FromXml(
        *ParseElement(R"(<P><Value Precision="year">0</Value><RangeProperty>Date</RangeProperty></P>)"),
        fixture.timeline.get(), 0, error);
    ASSERT_NE(dates, nullptr);
    EXPECT_EQ(dates->GetPrecision(), ZLDatePrecisionYear);
    EXPECT_EQ(dates->GetRangeProperty(), fixture.dates);

    struct Case {
        const char* markup;
        const char* message;
    };
    // The axis is resolved before the value is read. The first two rows fail at that step, the
    // second because names are case-sensitive; the third finds Pages and then fails in the integer
    // reader.
    const Case cases[] = {
        {"<P><Value>12</Value></P>", "ZLRangePosition missing RangeProperty element"},
        {"<P><Value>12</Value><RangeProperty>pages</RangeProperty></P>",
         "ZLRangePosition contains invalid RangeProperty element"},
        {"<P><RangeProperty>Pages</RangeProperty></P>", "ZLIntegerRangePosition missing Value element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        EXPECT_EQ(ZLRangePosition::FromXml(*ParseElement(c.markup), fixture.timeline.get(), 0, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, c.message);
    }
}
