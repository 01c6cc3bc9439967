// The integer axis: its file forms, decimal texts, saturating arithmetic and ticks.

#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLWholeSpanReading.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"

#include <limits>

using ZellTest::ParseJson;

namespace {

// Checks the integer axis, on which positions and spans are plain 64-bit numbers, although it is
// used through the same kind of calls as a date axis. Axis builds a fixed sample axis, and Numbers
// wraps one with short helpers that make positions and spans and read a span's count back. The
// tests go from the JSON and XML forms through lenient and whole reading of text to arithmetic and
// tick steps. Results that would leave the 64-bit range are expected to stop at kMin or kMax.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Optional flag, sort order and name differ from the JSON defaults of true, 0 and "Range", so a
// reader that fell back to a default would show up. The three scales equal the defaults.
std::unique_ptr<ZLIntegerRangeProperty> Axis()
{
    return ZLIntegerRangeProperty_Auto::Create(false, 2, FMLibrary::Guid("B0000000-0000-4000-8000-00000000000B"),
                                               "Chapters", 0.025, 2500000.0, 2.5);
}

// Each test creates its own Numbers and with it a new axis, so a changed unit scale stays within
// one test.
struct Numbers {
    std::unique_ptr<ZLIntegerRangeProperty> axis = Axis();

    // A timestamp on this axis is the number itself, with no calendar conversion.
    std::unique_ptr<ZLRangePosition> At(std::int64_t value) { return axis->CreatePositionFromTimestamp(value, 5); }
    // The count of seconds is likewise taken over as the plain length, so Span(5) is five units of
    // the axis.
    std::unique_ptr<ZLRangeSpan> Span(std::int64_t count) { return axis->CreateSpanFromSeconds(count); }
    static std::int64_t Count(const std::unique_ptr<ZLRangeSpan>& span)
    {
        return ZLIntegerRangeProperty::CountOf(span.get());
    }
};

}

TEST(IntegerRangeProperty, JsonWithOnlyTypeAndGuidTakesTheDefaults)
{
    ErrorReport error;
    auto axis = ZLIntegerRangeProperty::FromJson(
        ParseJson(R"({"type": "integer", "guid": "B0000000-0000-4000-8000-00000000000B"})"), nullptr, 0, error);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->GetName(), "Range");
    EXPECT_EQ(axis->GetMinUnitScale(), 0.025);
    EXPECT_EQ(axis->GetMaxUnitScale(), 2500000.0);
    EXPECT_EQ(axis->GetDefaultUnitScale(), 2.5);
    EXPECT_TRUE(axis->IsMandatory());
    EXPECT_EQ(axis->GetSortOrder(), 0);
    EXPECT_EQ(axis->GetTypeName(), "integer");
    EXPECT_FALSE(axis->IsGregorian());
    EXPECT_FALSE(axis->IsAbsolute());

    // The guid is the one member without a default here: leaving it out refuses the whole axis
    // with code 3.
    EXPECT_EQ(ZLIntegerRangeProperty::FromJson(ParseJson(R"({"type": "integer"})"), nullptr, 0, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Integer Range Property does not have valid guid");
}

TEST(IntegerRangeProperty, JsonRoundTripKeepsUnknownMembers)
{
    Json::Value json = Axis()->ToJson();
    EXPECT_EQ(json["minUnitScale"].asDouble(), 0.025);
    EXPECT_FALSE(json["isMandatory"].asBool());
    // A member the axis does not know must survive reading and writing, so a file with additional
    // members does not lose them when it is saved again.
    json["future"] = 1;
    ErrorReport error;
    auto axis = ZLIntegerRangeProperty::FromJson(json, nullptr, 0, error);
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->GetSortOrder(), 2);
    // Compares the whole object, so the added member, the scales and the optional flag must all
    // come back unchanged.
    EXPECT_EQ(axis->ToJson(), json);
}

TEST(IntegerRangeProperty, XmlReadsScalesInDoublePrecision)
{
    auto element = Axis()->ToXml();
    EXPECT_EQ(element->GetName(), "IntegerRangeProperty");
    // Scales are written with six decimals, which is enough for 0.025 to be read back exactly.
    EXPECT_EQ(element->GetChild("MinUnitScale")->GetString(), "0.025000");
    EXPECT_EQ(element->GetChild("Type")->GetString(), "integer");
    std::vector<std::string> names;
    for (const auto& child : element->GetChildren()) {
        names.push_back(child->GetName());
    }
    // Compares the names as a list, so the order of the elements is fixed as well as their
    // presence.
    EXPECT_EQ(names, (std::vector<std::string>{"GUID", "Name", "Type", "MinUnitScale", "MaxUnitScale",
                                               "DefaultUnitScale", "IsMandatory", "SortOrder"}));
    ErrorReport error;
    auto axis = ZLIntegerRangeProperty::FromXml(*element, nullptr, 0, error);
    ASSERT_NE(axis, nullptr);
    // Read in double precision: the stored text comes back as written.
    EXPECT_EQ(axis->GetMinUnitScale(), 0.025);
    EXPECT_FALSE(axis->IsMandatory());

    // Missing scales take the defaults, a missing sort order -1, a legacy id a mapped Guid.
    for (const char* name : {"MinUnitScale", "MaxUnitScale", "DefaultUnitScale", "SortOrder", "GUID"}) {
        element->RemoveChild(element->GetChild(name));
    }
    element->AddChild("ID", 12);
    ZLTimeline timeline;
    auto legacy = ZLIntegerRangeProperty::FromXml(*element, &timeline, 0, error);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->GetMaxUnitScale(), 2500000.0);
    EXPECT_EQ(legacy->GetSortOrder(), -1);
    // The timeline keeps the Guid chosen for id 12, so anything else that refers to the old id can
    // find the same axis.
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(12), legacy->GetId());

    // These three have no default. The pairs decay to plain character pointers and so share one
    // type, which the braced list needs despite the different text lengths.
    for (const auto& [name, message] : {std::pair{"ID", "ZLIntegerRangeProperty missing ID element"},
                                        std::pair{"Name", "ZLIntegerRangeProperty missing Name element"},
                                        std::pair{"IsMandatory", "ZLIntegerRangeProperty missing IsMandatory element"}}) {
        auto broken = Axis()->ToXml();
        // The axis writes a GUID element and no ID, so the missing id case has to remove GUID. The
        // message names ID because that is the element looked for when GUID is absent. Wrapping
        // "ID" in std::string compares the text and not the pointers.
        broken->RemoveChild(broken->GetChild(name == std::string("ID") ? "GUID" : name));
        EXPECT_EQ(ZLIntegerRangeProperty::FromXml(*broken, nullptr, 0, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, message);
    }
}

TEST(IntegerRangeProperty, TextsAreDecimalAndPatternsAreIgnored)
{
    Numbers n;
    EXPECT_EQ(n.axis->ParsePosition("12abc")->GetValue(), 12);
    EXPECT_EQ(n.axis->ParsePosition("abc")->GetValue(), 0);
    EXPECT_EQ(n.axis->ParsePositionEnd(" -7")->GetValue(), -7);
    EXPECT_EQ(n.axis->ParsePosition("99999999999999999999")->GetValue(), 0);
    // A count of 0 can mean a written zero or no number at all, and this flag tells them apart:
    // "15 pages" sets it and "pages" clears it.
    bool recognised = false;
    EXPECT_EQ(Numbers::Count(n.axis->ParseSpanChecked("15 pages", recognised)), 15);
    EXPECT_TRUE(recognised);
    EXPECT_EQ(Numbers::Count(n.axis->ParseSpanChecked("pages", recognised)), 0);
    EXPECT_FALSE(recognised);
    // A file's cell is read whole: a length is a whole number and nothing else.
    ZLWholeSpanReading reading;
    EXPECT_EQ(Numbers::Count(n.axis->ParseWholeSpan(" -15 ", reading)), -15);
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::None);
    // The lenient reading takes 15 from this text, while the whole reading returns null and gives
    // the reason in the refusal. A number too large is refused as TooLarge, not turned into 0.
    EXPECT_EQ(n.axis->ParseWholeSpan("15 pages", reading), nullptr);
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::NotAllSpan);
    EXPECT_EQ(n.axis->ParseWholeSpan("pages", reading), nullptr);
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::NoSpan);
    EXPECT_EQ(n.axis->ParseWholeSpan("99999999999999999999", reading), nullptr);
    EXPECT_EQ(reading.refusal, ZLWholeSpanRefusal::TooLarge);

    // A span of 0 makes a point, written as one number, and a span of 4 from 3 makes a range that
    // ends at 7. With a pattern the point is written with both ends, and the pattern itself has no
    // effect on the digits.
    auto point = n.axis->CreateValue(n.At(3), n.Span(0), 1);
    auto range = n.axis->CreateValue(n.At(3), n.Span(4), 1);
    EXPECT_EQ(n.axis->FormatValue(point.get()), "3");
    EXPECT_EQ(n.axis->FormatValue(range.get()), "3 - 7");
    EXPECT_EQ(n.axis->FormatValueWithPattern(point.get(), "%G"), "3 - 3");
    EXPECT_EQ(n.axis->FormatEndPosition(range.get()), "7");
    EXPECT_EQ(n.axis->FormatPositionWithPattern(n.At(-12).get(), "%d"), "-12");
    EXPECT_EQ(n.axis->FormatSpanCompact(n.Span(40).get()), "40");

    // The whole text is one component, so after the step from 41 to 42 the selection covers both
    // digits. A step past the largest value leaves the text as it was.
    const ZLTextFieldState stepped = n.axis->StepPositionComponent("41", 1, 1);
    EXPECT_EQ(stepped.text, "42");
    EXPECT_EQ(stepped.selectionStart, 0);
    EXPECT_EQ(stepped.selectionLength, 2);
    EXPECT_EQ(n.axis->StepSpanComponent("9223372036854775807", 0, 1).text, "9223372036854775807");
    // With a single component there is no neighbour to move to, so next goes to the end of the
    // text at 3 and previous to its start at 0.
    EXPECT_EQ(n.axis->NextComponentRange("123", 0).selectionStart, 3);
    EXPECT_EQ(n.axis->PreviousComponentRange("123", 2).selectionStart, 0);
    EXPECT_EQ(n.axis->ApplyPickedDate("123", 0, 2020, 1, 1).selectionStart, 3);

    // The 4 passed in comes back as the selection start and the typed text is kept in full,
    // although only its leading 17 is used as the value.
    const ZLRangeParseReport report = n.axis->ParsePositionReport("17 apples", 4, 9);
    EXPECT_TRUE(report.flag);
    EXPECT_EQ(report.value, 17);
    EXPECT_EQ(report.selectionStart, 4);
    EXPECT_EQ(report.secondText, "17 apples");
    EXPECT_EQ(report.precision, 1);
    ZLTextFieldState state;
    const auto suggestions = n.axis->SuggestSpans("", 0, state);
    // Stops the test before suggestions[0] is read if the list is empty.
    ASSERT_EQ(suggestions.size(), 1u);
    EXPECT_FALSE(suggestions[0].flag);
    EXPECT_EQ(suggestions[0].value, 0);
}

// The lenient reading above takes the number a text starts with, and 0 for none; the whole
// reading takes only a text that is one number, as the axis writes it.
TEST(IntegerRangeProperty, AWholePositionIsATextOfOneNumberAndNothingElse)
{
    struct Case {
        const char* text;
        bool whole;
        std::int64_t value;
        // Why the whole reading finds no position: a number among other signs or words, or none.
        ZLWholeDateRefusal refusal;
    };
    // Spaces around the number and a single plus or minus are accepted, up to both ends of the
    // 64-bit range. A gap after the sign, a second sign or any word refuses the text. A position
    // too large for 64 bits counts as NoDate, where a span reports TooLarge.
    const Case cases[] = {
        {"12", true, 12, ZLWholeDateRefusal::None},
        {" -7 ", true, -7, ZLWholeDateRefusal::None},
        {"+3", true, 3, ZLWholeDateRefusal::None},
        {"9223372036854775807", true, kMax, ZLWholeDateRefusal::None},
        {"-9223372036854775808", true, kMin, ZLWholeDateRefusal::None},
        {"Chapter 12", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"12abc", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"10 years later", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"1 2", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"- 5", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"+-5", false, 0, ZLWholeDateRefusal::NotAllDate},
        {"abc", false, 0, ZLWholeDateRefusal::NoDate},
        {"", false, 0, ZLWholeDateRefusal::NoDate},
        {" ", false, 0, ZLWholeDateRefusal::NoDate},
        {"99999999999999999999", false, 0, ZLWholeDateRefusal::NoDate},
    };
    Numbers n;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto start = n.axis->ParseWholePosition(c.text);
        auto end = n.axis->ParseWholePositionEnd(c.text);
        // Both results must match the expected outcome before either is used, since the value
        // checks below follow the pointers.
        ASSERT_EQ(start != nullptr, c.whole);
        ASSERT_EQ(end != nullptr, c.whole);
        EXPECT_EQ(n.axis->WholePositionRefusal(c.text), c.refusal);
        if (c.whole) {
            EXPECT_EQ(start->GetValue(), c.value);
            EXPECT_EQ(end->GetValue(), c.value);
            // Where the whole reading accepts a text, the lenient one must give the same number;
            // they may differ only on texts the whole reading refuses.
            EXPECT_EQ(n.axis->ParsePosition(c.text)->GetValue(), c.value);
        }
    }
    // The distance from -40 to kMax is kMax + 40, which does not fit in 64 bits. The loop
    // therefore compares the two readings of each written text and does not ask for a certain end
    // value.
    auto value = n.axis->CreateValueFromStartEnd(n.At(-40), n.At(kMax), 1.0);
    for (const std::string& text : {n.axis->FormatPosition(value->GetPosition()), n.axis->FormatEndPosition(value.get()),
                                    n.axis->FormatEndPositionWithPattern(value.get(), "%Y-%m-%d")}) {
        auto whole = n.axis->ParseWholePosition(text);
        ASSERT_NE(whole, nullptr) << text;
        EXPECT_EQ(whole->GetValue(), n.axis->ParsePosition(text)->GetValue()) << text;
    }
}

TEST(IntegerRangeProperty, ArithmeticOnPlainNumbers)
{
    Numbers n;
    // The span runs from the first position to the second, so 10 to 4 gives -6. The value below
    // keeps that negative span and its end at 4, without swapping the ends.
    EXPECT_EQ(Numbers::Count(n.axis->SpanBetween(n.At(10).get(), n.At(4).get())), -6);
    auto backwards = n.axis->CreateValueFromStartEnd(n.At(10), n.At(4), 1);
    EXPECT_EQ(ZLIntegerRangeProperty::CountOf(backwards->GetSpan()), -6);
    EXPECT_EQ(backwards->GetEndPosition()->GetValue(), 4);

    // With a step of 5, 17 goes to 15 and -7 to -5. Rounding down would take -7 to -10, so
    // negative numbers mirror the positive ones.
    const std::pair<std::int64_t, std::int64_t> snaps[] = {{17, 15}, {-7, -5}, {7, 5}, {-5, -5}};
    for (const auto& [value, snapped] : snaps) {
        EXPECT_EQ(n.axis->SnapPosition(n.At(value).get(), n.Span(5).get())->GetValue(), snapped) << value;
    }
    // A step of 0 leaves the position as it is, since there is nothing to divide by.
    EXPECT_EQ(n.axis->SnapPosition(n.At(17).get(), n.Span(0).get())->GetValue(), 17);
    // Dividing kMin by -1 overflows in C++, so this step needs care even though each whole number
    // is already a multiple of it.
    EXPECT_EQ(n.axis->SnapPosition(n.At(kMin).get(), n.Span(-1).get())->GetValue(), kMin);

    // The unit argument has no effect on this axis: unit 3 still gives a span of 1, and 8 of unit
    // 2 stay 8.
    EXPECT_EQ(Numbers::Count(n.axis->CreateUnitSpan(3)), 1);
    EXPECT_EQ(Numbers::Count(n.axis->CreateSpanFromCount(8, 2)), 8);
    // Only the first part counts, so {4, 2} gives 4 and the second part is not added. An empty
    // list gives 0.
    EXPECT_EQ(Numbers::Count(n.axis->CreateSpanFromParts({{4, 2}, {9, 5}})), 4);
    EXPECT_EQ(Numbers::Count(n.axis->CreateSpanFromParts({})), 0);
    EXPECT_EQ(Numbers::Count(n.axis->CreateSpanFromJson(ParseJson(R"([{"value": 6}])"))), 6);
    // -17 divided by 5 is -3.4 and gives -3, not the -4 that rounding down would give.
    EXPECT_EQ(n.axis->DivideOffset(n.At(-17).get(), n.Span(5).get()), -3);
}

TEST(IntegerRangeProperty, ArithmeticSaturatesInsteadOfOverflowing)
{
    Numbers n;
    EXPECT_EQ(n.axis->AddSpan(n.At(kMax - 1).get(), n.Span(5).get())->GetValue(), kMax);
    EXPECT_EQ(n.axis->AddSpan(n.At(kMin + 1).get(), n.Span(-5).get())->GetValue(), kMin);
    // The true distance is 2^64 - 1, about twice what the type can hold, so it stops at kMax; in
    // the other direction it stops at kMin.
    EXPECT_EQ(Numbers::Count(n.axis->SpanBetween(n.At(kMin).get(), n.At(kMax).get())), kMax);
    EXPECT_EQ(Numbers::Count(n.axis->SpanBetween(n.At(kMax).get(), n.At(kMin).get())), kMin);
    EXPECT_EQ(n.axis->StepPositionComponent("-9223372036854775808", 0, -1).text, "-9223372036854775808");
    // Dividing by a zero span gives 0; the one quotient beyond 64 bits saturates.
    EXPECT_EQ(n.axis->DivideOffset(n.At(kMax).get(), n.Span(0).get()), 0);
    // The true quotient is 2^63, one more than kMax. The next check shows that other values
    // divided by -1 simply change their sign.
    EXPECT_EQ(n.axis->DivideOffset(n.At(kMin).get(), n.Span(-1).get()), kMax);
    EXPECT_EQ(n.axis->DivideOffset(n.At(10).get(), n.Span(-1).get()), -10);
}

TEST(IntegerRangeProperty, TicksStepByOneTwoAndFiveTimesPowersOfTen)
{
    Numbers n;
    struct Case {
        double width;
        std::int64_t major;
        std::int64_t minor;
    };
    // The major step is the smallest of 1, 2, 5, 10, 20 and so on that reaches the width after its
    // fraction is dropped: 1.9 counts as 1, 5 stays 5 and 6 gives 10. The minor step is a fifth of
    // the major, but a quarter where the major starts with 2, so 20 gives 5 and 200 gives 50. It
    // does not go below 1, as the major steps 1 and 2 show, and a negative width is treated like
    // 1.
    const Case cases[] = {{1, 1, 1},     {1.9, 1, 1},   {2, 2, 1},   {3, 5, 1},     {5, 5, 1},      {6, 10, 2},
                          {11, 20, 5},   {21, 50, 10},  {51, 100, 20}, {101, 200, 50}, {500, 500, 100},
                          {5e8, 500000000, 100000000}, {-3, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        ZLTickMarks marks;
        // Filled in beforehand to prove that the axis clears the patterns; an integer axis has
        // none, and a text left from an earlier use must not remain.
        marks.longLabelPattern = "left over";
        n.axis->ComputeTickMarks(1, marks, c.width);
        EXPECT_EQ(ZLIntegerRangeProperty::CountOf(marks.majorSpan.get()), c.major);
        EXPECT_EQ(ZLIntegerRangeProperty::CountOf(marks.minorSpan.get()), c.minor);
        EXPECT_TRUE(marks.longLabelPattern.empty());
        EXPECT_TRUE(marks.shortLabelPattern.empty());
    }
    // With 200 pixels: the default scale gives 500 over 100, the minimum 5 over 1.
    n.axis->SetUnitScale(n.axis->GetMinUnitScale());
    EXPECT_EQ(ZLIntegerRangeProperty::CountOf(n.axis->GetTickMarks().majorSpan.get()), 5);
}
