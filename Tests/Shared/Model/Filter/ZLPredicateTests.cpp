/*
 * Checks what single predicates answer and how they describe themselves, partly on predicates
 * built by hand and partly on condition texts compiled against the fixture's timeline. Structural
 * predicates come first, followed by tests on titles, text properties, tags, colours, numbers,
 * yes/no values and lists. Much of it concerns edges: an absent value against an empty one, upper
 * and lower case, operators that are not known, and properties that cannot be found. The number
 * tests come as tables, so a new reading rule can be added as one more row.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/Guid.h"
#include "Support/ConditionTimeline.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLStructuralPredicates.h"
#include "Model/Filter/ZLValuePredicates.h"

using FMLibrary::Guid;
using ZellTest::ConditionTimeline;

namespace {

// The fixture's timeline and the answer of a condition text for an event of it.
struct Conditions : ::testing::Test {
    ConditionTimeline t;

    bool Selects(const std::string& text, const ZLEvent* event) const { return t.Selects(text, event); }

    // An event with one value of the property, or none for a null text.
    const ZLEvent* WithValue(const char* property, const char* text)
    {
        // A new event is made on each call, so a value set for one case cannot reach the next.
        ZLEvent* event = t.AddEvent("Event");
        // Null and "" are different cases: null leaves the event without a value, while "" stores
        // an empty one.
        if (text)
            t.SetValue(event, property, text);
        return event;
    }
};

}  // namespace

// ---- Structural predicates ----

TEST_F(Conditions, StructuralPredicatesCombineTheirChildren)
{
    const ZLEvent* event = t.AddEvent("Event");
    const ZLTimeline* timeline = t.timeline.get();
    EXPECT_TRUE(ZLNoOpPredicate().Matches(*event, timeline));
    EXPECT_EQ(ZLNoOpPredicate().Describe(timeline), "NoOp: NoOp");
    ZLNotPredicate never(std::make_unique<ZLNoOpPredicate>());
    EXPECT_FALSE(never.Matches(*event, timeline));
    EXPECT_EQ(never.Describe(timeline), "NOT NoOp: NoOp");
    // A negation without a child acts as if it held NoOp: it passes nothing and describes itself
    // in the same way.
    EXPECT_FALSE(ZLNotPredicate().Matches(*event, timeline));
    EXPECT_EQ(ZLNotPredicate().Describe(timeline), "NOT NoOp: NoOp");

    ZLUnionPredicate any;
    ZLIntersectPredicate all;
    // With no children a union has nothing that could pass and fails, while an intersection has
    // nothing that could fail and passes.
    EXPECT_FALSE(any.Matches(*event, timeline));
    EXPECT_TRUE(all.Matches(*event, timeline));
    // The deciding child comes second in both. The union must go on after a failing child and the
    // intersection after a passing one.
    any.AddChild(std::make_unique<ZLTagPredicate>("x"));
    any.AddChild(std::make_unique<ZLNoOpPredicate>());
    all.AddChild(std::make_unique<ZLNoOpPredicate>());
    all.AddChild(std::make_unique<ZLTagPredicate>("x"));
    EXPECT_TRUE(any.Matches(*event, timeline));
    EXPECT_FALSE(all.Matches(*event, timeline));
    EXPECT_EQ(any.Describe(timeline), "Tag: x OR NoOp: NoOp");
    EXPECT_EQ(all.Describe(timeline), "NoOp: NoOp AND Tag: x");
}

TEST_F(Conditions, FieldPredicatesDescribeThemselvesWithEscapedParentheses)
{
    const ZLTimeline* timeline = t.timeline.get();
    EXPECT_EQ(ZLTagPredicate("a(b)").Describe(timeline), "Tag: a&#40;b&#41;");
    EXPECT_EQ(ZLStringPredicate("(x)", Guid()).Describe(timeline), "Title: &#40;x&#41;");
    // Reading undoes the escaping that describing applies, so a parenthesis inside a value does
    // not act as grouping.
    EXPECT_EQ(CompileConditions("Title: a&#40;b&#41;", timeline)->GetValueText(timeline), "a(b)");
    EXPECT_EQ(ZLColorPredicate("Red").Describe(timeline), "Color: Red");
}

TEST_F(Conditions, PredicatesOfALostPropertyKeepTheirFallbackNames)
{
    // This id belongs to no property of the timeline. A text test then falls back to the name
    // "Title", whereas number, yes/no and list tests have an empty name.
    const Guid gone = Guid::NewGuid();
    const ZLTimeline* timeline = t.timeline.get();
    EXPECT_EQ(ZLStringPredicate("x", gone).GetFieldName(timeline), "Title");
    EXPECT_EQ(ZLNumberPredicate(ZLPredicateOperator::Less, gone, 1.0).GetFieldName(timeline), "");
    EXPECT_EQ(ZLBooleanPredicate("", gone).GetFieldName(timeline), "");
    EXPECT_EQ(ZLListPredicate("None", gone).GetFieldName(timeline), "");
    EXPECT_EQ(ZLListPredicate("None", Guid()).GetFieldName(timeline), "");
    // A list test without its property passes nothing, not even «None».
    EXPECT_FALSE(ZLListPredicate("None", gone).Matches(*t.AddEvent("Event"), timeline));
}

// ---- Titles, text properties, tags and colours ----

TEST_F(Conditions, TitlesAndTextValuesContainTheValueIgnoringCase)
{
    ZLEvent* walk = t.AddEvent("Evening Walk");
    ZLEvent* noted = t.AddEvent("Other");
    t.SetValue(noted, "Notes", "Met ANNA at the station");
    ZLEvent* empty = t.AddEvent("");
    t.SetValue(empty, "Notes", "");

    EXPECT_TRUE(Selects("Title: WALK", walk));
    EXPECT_FALSE(Selects("Title: walks", walk));
    // An empty value is contained in any title, even an empty one.
    EXPECT_TRUE(Selects("Title: ", empty));
    // The property is found although its name is written in lower case.
    EXPECT_TRUE(Selects("notes: anna", noted));
    EXPECT_FALSE(Selects("Notes: anna", walk));
    // An empty value passes every event that has a value, and only those.
    EXPECT_TRUE(Selects("Notes: ", noted));
    EXPECT_TRUE(Selects("Notes: ", empty));
    EXPECT_FALSE(Selects("Notes: ", walk));
}

TEST_F(Conditions, TagsIgnoreCaseAndColoursDoNot)
{
    ZLEvent* event = t.AddEvent("Trip", "Red");
    event->AddTag("travel");
    EXPECT_TRUE(Selects("Tag: Travel", event));
    // Tags are compared whole, unlike titles, where a part is enough.
    EXPECT_FALSE(Selects("Tag: trave", event));
    EXPECT_TRUE(Selects("Color: Red", event));
    EXPECT_FALSE(Selects("Color: red", event));
    EXPECT_FALSE(Selects("Color: Red", t.AddEvent("Plain", "Blue")));
    EXPECT_FALSE(Selects("Color: Red", t.AddEvent("Uncoloured", "none")));
}

// ---- Numbers ----

TEST_F(Conditions, NumbersCompareAsTheyAreStoredInSinglePrecision)
{
    struct Case {
        const char* condition;
        const char* cost;   // null: no value
        bool selected;
    };
    // The stored value is rounded to single precision but the number in the condition is not. For
    // 1234567.1 the two lie 0.025 apart and count as different. For 0.1 and 3.0000004 the gap is
    // far below a millionth, and they count as equal.
    const std::vector<Case> cases = {
        {"Cost: < 5", nullptr, true},
        {"Cost: = 0", nullptr, true},
        {"Cost: > 0", nullptr, false},
        {"Cost: = 1234567.1", "1234567.1", false},   // stored as 1234567.125
        {"Cost: 0.1", "0.1", true},
        {"Cost: about 12 units", "12", true},
        {"Cost: =>3", "3", true},                  // "=>" is no operator: equality
        {"Cost: =>3", "4", false},
        {"Cost: <> 3", "3", false},
        {"Cost: != 3", "4", true},
        {"Cost: < -5", "4", true},                 // the sign is not read: < 5
        {"Cost: >= 20", "20", true},
        {"Cost: >= 20", "19.5", false},
        {"Cost: <= 20", "20.0000001", true},
        {"Cost: > 20", "lots", false},             // unreadable text counts as 0
        {"Cost: 3", "3.0000004", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Selects(c.condition, WithValue("Cost", c.cost)), c.selected)
            << c.condition << " / " << (c.cost ? c.cost : "none");
    }
}

// No fixture is needed, because creating the predicate takes only the text and an id.
TEST(NumberPredicate, ReadsAnOperatorRunAndTheFirstNumber)
{
    struct Case {
        const char* text;
        ZLPredicateOperator op;
        double number;
    };
    // The run of operator characters is looked up as a whole, and a run that is not known, such as
    // "=<" or "!", means equality. The number starts at the first digit, so a minus sign is passed
    // over, and it ends at a comma or a second point, though an exponent is read.
    const std::vector<Case> cases = {
        {">= 20", ZLPredicateOperator::GreaterOrEqual, 20.0},
        {"<=7", ZLPredicateOperator::LessOrEqual, 7.0},
        {"> 1", ZLPredicateOperator::Greater, 1.0},
        {"<> 3", ZLPredicateOperator::NotEqual, 3.0},
        {"== 3", ZLPredicateOperator::Equal, 3.0},
        {"=< 3", ZLPredicateOperator::Equal, 3.0},
        {"! 3", ZLPredicateOperator::Equal, 3.0},
        {"< -5", ZLPredicateOperator::Less, 5.0},
        {"1e3", ZLPredicateOperator::Equal, 1000.0},
        {"1,5", ZLPredicateOperator::Equal, 1.0},
        {"v2.5 and 7", ZLPredicateOperator::Equal, 2.5},
        {"1.2.3", ZLPredicateOperator::Equal, 1.2},
        {"1234567.1", ZLPredicateOperator::Equal, 1234567.1},
    };
    for (const Case& c : cases) {
        auto predicate = ZLNumberPredicate::Create(c.text, Guid());
        // Create answers null for a text it cannot read, so this has to stop the test before the
        // pointer is used.
        ASSERT_NE(predicate, nullptr) << c.text;
        EXPECT_EQ(predicate->GetOperator(), c.op) << c.text;
        // The number keeps double precision, so 1234567.1 is not rounded the way a stored value
        // would be.
        EXPECT_DOUBLE_EQ(predicate->GetNumber(), c.number) << c.text;
    }
    // No digit on the first line, or a number beyond double precision: no predicate.
    for (const char* text : {"", "none", ">= ", "<\n5", "1e999"})
        EXPECT_EQ(ZLNumberPredicate::Create(text, Guid()), nullptr) << text;
    // Operator and number are joined by two spaces and the number has six decimals. No timeline is
    // needed for this.
    EXPECT_EQ(ZLNumberPredicate(ZLPredicateOperator::Greater, Guid(), 2.5).GetValueText(nullptr), ">  2.500000");
}

// ---- Yes/no and lists ----

TEST_F(Conditions, YesNoConditionsWantSetOrNotSet)
{
    const ZLEvent* yes = WithValue("Done", "1");
    const ZLEvent* no = WithValue("Done", "0");
    // An event without a value counts as not set, so it answers like the one holding "0".
    const ZLEvent* none = WithValue("Done", nullptr);
    for (const char* wanted : {"Done: Yes", "Done: TRUE", "Done: on", "Done: 1", "Done: "}) {
        EXPECT_TRUE(Selects(wanted, yes)) << wanted;
        EXPECT_FALSE(Selects(wanted, no)) << wanted;
        EXPECT_FALSE(Selects(wanted, none)) << wanted;
        // Whatever word was written, the condition is kept as a plain wish for yes and shows
        // itself as "Yes". An empty value counts as yes too.
        EXPECT_EQ(CompileConditions(wanted, t.timeline.get())->GetValueText(nullptr), "Yes") << wanted;
    }
    // Everything that is not one of the words for yes means no, including "maybe" and the number
    // 2.
    for (const char* unwanted : {"Done: No", "Done: false", "Done: maybe", "Done: 2"}) {
        EXPECT_FALSE(Selects(unwanted, yes)) << unwanted;
        EXPECT_TRUE(Selects(unwanted, no)) << unwanted;
        EXPECT_TRUE(Selects(unwanted, none)) << unwanted;
    }
}

TEST_F(Conditions, ListOptionsCompareByTheirTextAndNoneExactly)
{
    // The event stores the option's key "s1", while the condition names its text, "Draft".
    const ZLEvent* draft = WithValue("Stage", "s1");
    const ZLEvent* none = WithValue("Stage", nullptr);
    const ZLEvent* empty = WithValue("Stage", "");
    // The list has no option with this key. The event still holds something, so it does not count
    // as None.
    const ZLEvent* unknown = WithValue("Stage", "s9");
    EXPECT_TRUE(Selects("Stage: Draft", draft));
    EXPECT_FALSE(Selects("Stage: draft", draft));
    EXPECT_FALSE(Selects("Stage: Final", draft));
    EXPECT_TRUE(Selects("Stage: None", none));
    // Only the exact spelling "None" asks for an absent value. In lower case it is compared like
    // an option's text.
    EXPECT_FALSE(Selects("Stage: none", none));
    EXPECT_TRUE(Selects("Stage: None", empty));
    EXPECT_FALSE(Selects("Stage: None", unknown));
    EXPECT_FALSE(Selects("Stage: None", draft));
}
