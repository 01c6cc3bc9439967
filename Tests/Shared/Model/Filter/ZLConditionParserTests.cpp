/*
 * Checks how condition text becomes a tree of predicates, from single tokens up to very large
 * input. Text passes through TokenizeConditions and CompileConditions, and the tree is compared
 * either as a line from Shape, which shows the grouping, or through Describe, which writes it back
 * as condition text. The sections follow that path: tokens, grouping, the meaning of field names,
 * and finally size and nesting. With a timeline, field names are looked up in its template;
 * without one, the fixed names alone are known. Malformed text is expected to give a tree as well,
 * with NoOp or a title search in place of what cannot be read.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/Guid.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Support/ConditionTimeline.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLRangePredicates.h"
#include "Model/Filter/ZLRelationshipPredicate.h"
#include "Model/Filter/ZLStructuralPredicates.h"
#include "Model/Filter/ZLValuePredicates.h"

#include "ConditionShape.h"

using FMLibrary::Guid;
using ZellTest::ConditionTimeline;
using ZellTest::Shape;

namespace {

// Copies the tokens into plain strings, so that a result can be compared with a literal list
// whatever container ZLConditionTokens is.
std::vector<std::string> Tokens(const std::string& text)
{
    const ZLConditionTokens tokens = TokenizeConditions(text);
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

// The tree is a temporary that lives until the end of the full expression, long enough for Shape
// to walk it and return its own string.
std::string Compiled(const std::string& text, const ZLTimeline* timeline = nullptr)
{
    return Shape(CompileConditions(text, timeline).get(), timeline);
}

// The result is dereferenced unchecked, so CompileConditions has to return a tree even for empty
// text; the row for "" expects "NoOp: NoOp".
std::string Described(const std::string& text, const ZLTimeline* timeline = nullptr)
{
    return CompileConditions(text, timeline)->Describe(timeline);
}

// Gives null when the predicate is of another kind, which is what the tests check. The pointer
// does not own anything: with a temporary tree passed in, it may be used within that same
// expression but not stored.
template <class Kind>
const Kind* CompiledAs(const std::unique_ptr<ZLPredicate>& predicate)
{
    return dynamic_cast<const Kind*>(predicate.get());
}

}  // namespace

// ---- Tokens ----

TEST(ConditionTokens, SplitAtParenthesesAndUpperCaseKeywordsBetweenWordBoundaries)
{
    // A keyword counts when it is in upper case and has a word boundary on both sides. An
    // underscore is a word character, so NOT_A stays whole, while the hyphens in x-OR-y are
    // boundaries and leave "x-" and "-y". Pieces are trimmed, and blank ones give no token.
    // Escaped parentheses such as &#40; pass through undecoded, so they do not split the text
    // here.
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"Tag: travel AND NOT (Color: Red OR Title: sketch)",
         {"Tag: travel", "AND", "NOT", "(", "Color: Red", "OR", "Title: sketch", ")"}},
        {"tag: x and color: Red", {"tag: x and color: Red"}},
        {"Title: BRAND OR Title: ANDROID", {"Title: BRAND", "OR", "Title: ANDROID"}},
        {"NOT_A OR x-OR-y", {"NOT_A", "OR", "x-", "OR", "-y"}},
        {"Title: a(b)", {"Title: a", "(", "b", ")"}},
        {"()", {"(", ")"}},
        {"  \t\r\n ", {}},
        {"", {}},
        {"ANDOR NOTNOT", {"ANDOR NOTNOT"}},
        {"AND\tOR", {"AND", "OR"}},
        {" Tag: a&#40;b&#41; ", {"Tag: a&#40;b&#41;"}},
    };
    // EXPECT lets the loop go on after a mismatch, and the streamed text names the row that
    // failed.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Tokens(text), expected) << text;
}

TEST(ConditionTokens, KeywordsAreLookedForOnTheFirstLineOnly)
{
    // The keyword pattern's dot stops at line breaks: without a keyword on the first line the
    // piece stays whole; with one, the split ends with that line.
    EXPECT_EQ(Tokens("Tag: a\nOR Tag: b"), (std::vector<std::string>{"Tag: a\nOR Tag: b"}));
    // The line after the break is dropped, because the piece was split on its first line and "Tag:
    // c" lies beyond it.
    EXPECT_EQ(Tokens("Tag: a OR Tag: b\r\nTag: c"), (std::vector<std::string>{"Tag: a", "OR", "Tag: b"}));
    // Parentheses divide the text before keywords do, so the limit applies to the piece between
    // them: "Tag: b" survives on the second line because it begins a new piece.
    EXPECT_EQ(Tokens("Tag: a OR\n(Tag: b)"), (std::vector<std::string>{"Tag: a", "OR", "(", "Tag: b", ")"}));
    const ZLConditionTokens split = SplitAtKeywords("a AND b");
    EXPECT_EQ(std::vector<std::string>(split.begin(), split.end()), (std::vector<std::string>{"a", "AND", "b"}));
}

// ---- Grammar ----

TEST(ConditionGrammar, GroupsOrLoosestThenAndThenNot)
{
    // Besides precedence, the rows fix what broken text turns into. An operator without a right
    // side gets NoOp there, while a leading OR or a lone AND is read as a title term. Whatever
    // follows a complete expression is ignored, so "Tag: a) OR Tag: b" gives just "Tag: a". In
    // "()" the closing parenthesis is itself taken as the term. A term without a field searches
    // titles, so "Title: Rock AND Roll" becomes two title terms. Escaped parentheses are decoded
    // in the value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "NoOp"},
        {"   ", "NoOp"},
        {"Tag: a AND Tag: b OR Tag: c", "OR(AND(Tag: a,Tag: b),Tag: c)"},
        {"Tag: a OR Tag: b AND NOT Tag: c", "OR(Tag: a,AND(Tag: b,NOT(Tag: c)))"},
        {"(Tag: a OR Tag: b) AND Color: Red", "AND(OR(Tag: a,Tag: b),Color: Red)"},
        {"Tag: travel AND NOT (Color: Red OR Title: sketch)",
         "AND(Tag: travel,NOT(OR(Color: Red,Title: sketch)))"},
        {"tag: x and color: Red", "Tag: x and color: Red"},
        {"Title: Rock AND Roll", "AND(Title: Rock,Title: Roll)"},
        {"Title: a&#40;b&#41;", "Title: a(b)"},
        {"Title: a(b)", "Title: a"},
        {"OR Tag: x", "Title: OR"},
        {"AND", "Title: AND"},
        {"Tag: a OR", "OR(Tag: a,NoOp)"},
        {"Tag: a AND", "AND(Tag: a,NoOp)"},
        {"NOT", "NOT(NoOp)"},
        {"Tag: a NOT", "Tag: a"},
        {"(Tag: a", "Tag: a"},
        {"Tag: a)", "Tag: a"},
        {"Tag: a) OR Tag: b", "Tag: a"},
        {"()", "Title: )"},
        {"(Tag: a) Tag: b", "Tag: a"},
        {"NOT NOT Tag: a", "NOT(NOT(Tag: a))"},
        {"NOT Tag: a NOT Tag: b", "NOT(Tag: b)"},
        {"Tag : x", "Title: Tag : x"},
        {": x", "Title: : x"},
        {"sketch", "Title: sketch"},
        {"Parent: a OR noop: b", "OR(NoOp,NoOp)"},
        {"TAG:travel", "Tag: travel"},
        {"Tag:\t \n", "Tag: "},
        {"Entity: none", "Entity: None"},
        {"Entity: Nobody", "NoOp"},
        {"Date: 10:30", "Title: Date: 10:30"},
    };
    // No timeline is passed, so template fields are unknown: "Date: 10:30" becomes a title search
    // for the whole term.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Compiled(text), expected) << text;
}

TEST(ConditionGrammar, DescriptionsReadBackAsTheSameTree)
{
    ConditionTimeline t;
    // Descriptions are normalized: names take the spelling of the template, "<>" becomes "!=", and
    // an unrecognized yes/no value such as "maybe" reads as No. Parentheses appear just where
    // precedence needs them, so an AND inside an OR or inside another AND loses them, while an OR
    // under AND or NOT keeps them. Parentheses within a value are written in escaped form;
    // otherwise they would split the text on reading.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "NoOp: NoOp"},
        {"Cost: >= 20", "Cost: >=  20.000000"},
        {"Cost: 3", "Cost:  3.000000"},
        {"Cost: <> 3", "Cost: !=  3.000000"},
        {"Cost: none", "NoOp: NoOp"},
        {"Entity: Nobody", "NoOp: NoOp"},
        {"Tag: a&#40;b&#41;", "Tag: a&#40;b&#41;"},
        {"(Tag: a OR Tag: b) AND Color: Red", "(Tag: a OR Tag: b) AND Color: Red"},
        {"NOT (Tag: a OR Tag: b)", "NOT (Tag: a OR Tag: b)"},
        {"NOT (Tag: a AND Tag: b)", "NOT (Tag: a AND Tag: b)"},
        {"NOT NOT Tag: a", "NOT NOT Tag: a"},
        {"Tag: a AND (Tag: b AND Tag: c)", "Tag: a AND Tag: b AND Tag: c"},
        {"Tag: a OR (Tag: b AND NOT Tag: c) OR Tag: d", "Tag: a OR Tag: b AND NOT Tag: c OR Tag: d"},
        {"person: anna AND Participant: BOB", "Person: Anna AND Participant: Bob"},
        {"Stage: Draft OR Done: maybe", "Stage: Draft OR Done: No"},
        {"Duration: > 2 days", "Duration: >  2 days"},
    };
    for (const auto& [text, expected] : cases) {
        const std::string description = Described(text, t.timeline.get());
        EXPECT_EQ(description, expected) << text;
        // Writing the tree again changes nothing: the text reads back as the same tree.
        EXPECT_EQ(Described(description, t.timeline.get()), description) << text;
    }
}

// ---- Term resolution ----

TEST(ConditionTerms, FieldsResolveAgainstTheTemplateIgnoringCase)
{
    // The predicates below are declared after the timeline and so are destroyed before it; the raw
    // pointer stays valid for the whole test.
    ConditionTimeline t;
    const ZLTimeline* timeline = t.timeline.get();

    auto participant = CompileConditions("participant: anna", timeline);
    // ASSERT ends the test when the cast gives null, so the lines below can dereference it. A role
    // name fills the role id and leaves the entity type id null, whereas a type name such as
    // Person fills the type id.
    ASSERT_NE(CompiledAs<ZLRelationshipPredicate>(participant), nullptr);
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(participant)->GetRoleId(), t.participant->GetId());
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(participant)->GetEntityId(), t.anna->GetId());
    EXPECT_TRUE(CompiledAs<ZLRelationshipPredicate>(participant)->GetEntityTypeId().IsNull());

    // The entity's own type plays no part: a place can be named under Person.
    auto person = CompileConditions("PERSON: Paris", timeline);
    ASSERT_NE(CompiledAs<ZLRelationshipPredicate>(person), nullptr);
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(person)->GetEntityTypeId(), ConditionTimeline::kPersonId);
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(person)->GetEntityId(), t.paris->GetId());
    // "None" in any case is a real condition with a null entity id. It differs from an unknown
    // name such as Nobody, which turns the term into a NoOp.
    EXPECT_TRUE(CompiledAs<ZLRelationshipPredicate>(CompileConditions("Person: NONE", timeline))->GetEntityId().IsNull());

    EXPECT_NE(CompiledAs<ZLNumberPredicate>(CompileConditions("cost: 5", timeline)), nullptr);
    EXPECT_NE(CompiledAs<ZLNumberPredicate>(CompileConditions("Share: 5", timeline)), nullptr);
    EXPECT_NE(CompiledAs<ZLBooleanPredicate>(CompileConditions("Done: yes", timeline)), nullptr);
    EXPECT_NE(CompiledAs<ZLListPredicate>(CompileConditions("Stage: Draft", timeline)), nullptr);
    for (const char* text : {"Notes: x", "Summary: x", "Body: x"}) {
        auto notes = CompileConditions(text, timeline);
        ASSERT_NE(CompiledAs<ZLStringPredicate>(notes), nullptr) << text;
        // A set property id ties the predicate to a property of the template.
        EXPECT_FALSE(CompiledAs<ZLStringPredicate>(notes)->GetPropertyId().IsNull()) << text;
    }
    EXPECT_NE(CompiledAs<ZLRangePropertyPredicate>(CompileConditions("date: 1990", timeline)), nullptr);
    // A value that is no number still gives a predicate on the integer axis, while "not a date" on
    // the date axis drops out as a NoOp below.
    EXPECT_NE(CompiledAs<ZLRangePropertyPredicate>(CompileConditions("Pages: abc", timeline)), nullptr);
    EXPECT_NE(CompiledAs<ZLDurationPredicate>(CompileConditions("duration: 3 days", timeline)), nullptr);

    // Known fields whose value names nothing drop out as no-ops.
    for (const char* text : {"Cost: none", "Person: Nobody", "Date: not a date"})
        EXPECT_EQ(Compiled(text, timeline), "NoOp") << text;
    // Split at the first colon: the field is Date and the value the time.
    EXPECT_NE(Compiled("Date: 10:30", timeline), "Title: Date: 10:30");
    // Unknown fields, and terms without a field, look in titles for the whole term.
    EXPECT_EQ(Compiled("Mood: calm", timeline), "Title: Mood: calm");
    // Without a colon even a known field name is plain text to be searched for in titles.
    EXPECT_EQ(Compiled("Stage", timeline), "Title: Stage");
}

TEST(ConditionTerms, FixedNamesComeFirstThenRolesBeforeTheirOwnAndLaterTypes)
{
    ConditionTimeline t;
    for (const char* name : {"Tag", "Title", "Color", "Entity", "Parent", "NoOp"})
        t.AddRole(t.person, name);
    // A role of Person named like the later type Place wins over that type.
    ZLRole* placeRole = t.AddRole(t.person, "place");
    // The roles added above share the fixed names. If a role won, "Tag: x" would look for an
    // entity called x instead of a tag.
    const ZLTimeline* timeline = t.timeline.get();

    EXPECT_EQ(Compiled("Tag: x OR Title: y OR Color: Red", timeline), "OR(Tag: x,Title: y,Color: Red)");
    EXPECT_EQ(Compiled("Parent: x", timeline), "NoOp");
    EXPECT_EQ(Compiled("Entity: none", timeline), "Entity: None");
    auto place = CompileConditions("Place: Paris", timeline);
    ASSERT_NE(CompiledAs<ZLRelationshipPredicate>(place), nullptr);
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(place)->GetRoleId(), placeRole->GetId());
    // The location role of Place is still found by its own name.
    EXPECT_EQ(CompiledAs<ZLRelationshipPredicate>(CompileConditions("Location: Paris", timeline))->GetRoleId(),
              t.location->GetId());
}

TEST(ConditionTerms, DurationMeansTheFirstRangePropertyUnlessOneHasThatName)
{
    ConditionTimeline t;
    const ZLTimeline* timeline = t.timeline.get();
    auto duration = CompileConditions("Duration: < 2 days", timeline);
    ASSERT_NE(CompiledAs<ZLDurationPredicate>(duration), nullptr);
    // At this point no range property bears the name, so the built-in meaning applies and the
    // operator is read from the start of the value.
    EXPECT_EQ(CompiledAs<ZLDurationPredicate>(duration)->GetOperator(), ZLPredicateOperator::Less);

    // A later range property called Duration takes the name.
    t.Template()->AddRangeProperty(ZLIntegerRangeProperty_Auto::Create(
        true, 2, Guid("90000000-0000-4000-8000-000000000009"), "Duration", 0.025, 2500000.0, 2.5));
    // The name is looked up at each compile, so the property added after the first one is found
    // through the same timeline pointer. The value is now a plain number on the integer axis,
    // which is why the description shows 5 without a unit.
    auto named = CompileConditions("Duration: >= 5", timeline);
    ASSERT_NE(CompiledAs<ZLRangePropertyPredicate>(named), nullptr);
    EXPECT_EQ(named->Describe(timeline), "Duration: >=  5");
}

TEST(ConditionTerms, WithoutATimelineOnlyFixedNamesResolve)
{
    EXPECT_EQ(Compiled("Tag: a OR Title: b OR Color: c OR Parent: d OR NoOp: e"),
              "OR(Tag: a,Title: b,Color: c,NoOp,NoOp)");
    // Entity is a fixed name, so the field is recognized, but there is no timeline in which to
    // find Anna and the term drops out. An unknown field such as Cost keeps its whole text as a
    // title search instead.
    EXPECT_EQ(Compiled("Entity: Anna"), "NoOp");
    EXPECT_EQ(Compiled("Cost: 5"), "Title: Cost: 5");
    EXPECT_EQ(Compiled("Duration: 2 days"), "Title: Duration: 2 days");
}

// ---- Outside input of any size ----

TEST(ConditionInput, LongAndDeeplyNestedTextsCompile)
{
    ConditionTimeline t;
    const ZLTimeline* timeline = t.timeline.get();
    ZLEvent* event = t.AddEvent("Walk in Paris");

    std::string text;
    while (text.size() < 300 * 1024)
        text += "Title: walk AND (Tag: a OR NOT Color: Red) OR Person: Anna AND ";
    // The text ends in AND, so the last group is completed with a NoOp. The description is
    // compiled once more to show that the round trip also holds at this size.
    auto wide = CompileConditions(text, timeline);
    EXPECT_TRUE(wide->Matches(*event, timeline));
    EXPECT_EQ(Described(wide->Describe(timeline), timeline), wide->Describe(timeline));

    // Past the nesting limit the rest of the text counts as absent.
    const std::string deep = std::string(100000, '(') + "Tag: a" + std::string(100000, ')');
    // The term sits under 100000 parentheses, beyond the limit, so it is not reached and a NoOp
    // stands in its place.
    EXPECT_EQ(Compiled(deep), "NoOp");
    std::string negations;
    for (int count = 0; count < 100000; ++count)
        negations += "NOT ";
    auto negated = CompileConditions(negations + "Title: walk", timeline);
    EXPECT_TRUE(negated->Matches(*event, timeline));   // an even number of NOTs over a no-op
    // Each kept NOT writes four characters, "NOT " with its space, in front of the ten of "NoOp:
    // NoOp", so the length proves that exactly kMaxConditionNesting of them remain. The match
    // above therefore depends on that constant being even; an odd value would reverse it.
    EXPECT_EQ(negated->Describe(timeline).size(), kMaxConditionNesting * 4 + std::string("NoOp: NoOp").size());

    // Just inside the limit the term is still read.
    const std::string limit(kMaxConditionNesting, '(');
    // The parentheses can stay open, since a missing closing one is accepted. One more level is
    // enough to lose the term.
    EXPECT_EQ(Compiled(limit + "Tag: a"), "Tag: a");
    EXPECT_EQ(Compiled(limit + "(Tag: a"), "NoOp");

    // Keywords and words without end, and a number of any length.
    std::string keywords;
    while (keywords.size() < 300 * 1024)
        keywords += "AND OR NOT ";
    // One repeat is 11 characters and three tokens. The loop stops after 27928 repeats, at 307208
    // characters, which makes 83784 tokens.
    EXPECT_EQ(TokenizeConditions(keywords).size(), 3u * (keywords.size() / 11));
    // The tree is discarded, as the point is that a long run of operators without terms compiles
    // to an end.
    CompileConditions(keywords, timeline);
    EXPECT_EQ(TokenizeConditions(std::string(300 * 1024, 'A')).size(), 1u);
    // A number of 100000 nines is far beyond the range of a double, so the term drops out. The
    // next line shows that length alone is no obstacle: leading zeros of the same number still
    // give 7.
    EXPECT_EQ(Compiled("Cost: " + std::string(100000, '9'), timeline), "NoOp");
    EXPECT_EQ(Compiled("Cost: " + std::string(100000, '0') + "7", timeline), "Cost:  7.000000");
}
