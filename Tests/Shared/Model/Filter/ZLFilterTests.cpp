/*
 * Checks that a filter keeps three views of one condition in step: its text, the flat items read
 * from it and the predicate tree compiled from it. Editing items rewrites the text and setting the
 * text reads the items anew, while events are judged by the tree. The tests build filters against
 * the fixture's timeline and reduce each view to plain strings, so that items, tree shapes and
 * selected events compare directly. Later tests send filters through descriptions, JSON and XML
 * and compare the selections, and the last one counts undo steps and notices.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>

#include <memory>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMObserver.h"
#include "Library/FMUndoManager.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Support/ConditionTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Filter/ZLPredicate.h"

#include "ConditionShape.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ConditionTimeline;
using ZellTest::ParseJson;
using ZellTest::Shape;

namespace {

// GoogleTest builds this fixture anew for each test, so events added in one test are not there in
// the next. Filters are locals of the test bodies and end before the timeline they point to.
struct Filter : ::testing::Test {
    ConditionTimeline t;

    std::unique_ptr<ZLFilter> Make(const std::string& conditions, const std::string& name = "Current Filter")
    {
        return ZLFilter::Create(name, conditions, t.timeline.get());
    }

    // The scope, value and logic of each item, and its negation, as one text per item.
    static std::vector<std::string> Rows(const ZLFilter& filter)
    {
        // Ids are left out because each reading of a text makes new ones. An item without logic or
        // negation starts with two bars, as in "||Tag|a".
        std::vector<std::string> rows;
        for (const ZLFilterItem& item : filter.GetItems())
            rows.push_back(item.logic + "|" + item.negate + "|" + item.scope + "|" + item.value);
        return rows;
    }

    // The events of the timeline the filter lets through itself (answer 2), by title.
    static std::vector<std::string> Selected(const ZLFilter& filter, const ZLTimeline& timeline)
    {
        std::vector<std::string> titles;
        for (const auto& [id, event] : timeline.GetEvents()) {
            // Answer 1 only says that some descendant passes, so counting it would list events the
            // condition itself rejects.
            if (filter.Matches(event) == 2)
                titles.push_back(event->GetTitle());
        }
        // Sorting frees the expected lists from the order in which the timeline hands out its
        // events.
        std::sort(titles.begin(), titles.end());
        return titles;
    }

    // Every combination of the tags a and b and the colours Red and Blue, titled by them.
    void AddTaggedEvents()
    {
        // Two colours times four tag sets give eight events, so a wrongly grouped condition shows
        // up as an extra or absent title.
        for (const char* color : {"Red", "Blue"}) {
            for (const std::vector<const char*>& tags :
                 std::vector<std::vector<const char*>>{{}, {"a"}, {"b"}, {"a", "b"}}) {
                std::string title = color;
                ZLEvent* event = t.AddEvent("", color);
                for (const char* tag : tags) {
                    event->AddTag(tag);
                    title += std::string(" ") + tag;
                }
                event->SetTitle(title);
            }
        }
    }
};

// Each item gets an id of its own, since RemoveItem is told by id which item to take out.
ZLFilterItem Item(const char* logic, const char* negate, const char* scope, const char* value)
{
    return ZLFilterItem(logic, negate, scope, value, Guid::NewGuid());
}

}  // namespace

// ---- Text and items ----

TEST_F(Filter, AnEmptyFilterHasNoItemsAndPassesEveryEvent)
{
    auto filter = Make("");
    EXPECT_EQ(filter->GetName(), "Current Filter");
    EXPECT_TRUE(filter->GetItems().empty());
    // An empty text still compiles to a predicate, the one that passes everything, so there is a
    // description and a new event answers 2.
    EXPECT_EQ(filter->GetDescription(t.timeline.get()), "NoOp: NoOp");
    EXPECT_EQ(filter->Matches(t.AddEvent("Any")), 2);
    EXPECT_EQ(filter->GetTimeline(), t.timeline.get());
}

TEST_F(Filter, ItemsWriteTheTextAndTheTreeIsCompiledFromIt)
{
    auto filter = Make("");
    filter->AddItem(Item("", "", "Tag", "a"), t.timeline.get());
    filter->AddItem(Item("AND", "NOT", "Color", "Red"), t.timeline.get());
    // Each item writes logic, a space, negation, a space, the term and a closing space, with empty
    // parts keeping their spaces. That is why the text starts with two spaces and a plain OR is
    // followed by two.
    EXPECT_EQ(filter->GetConditions(), "  Tag: a AND NOT Color: Red ");
    EXPECT_EQ(Shape(filter->GetPredicate()), "AND(Tag: a,NOT(Color: Red))");
    filter->AddItem(Item("OR", "", "Title", "x y"), t.timeline.get());
    EXPECT_EQ(filter->GetConditions(), "  Tag: a AND NOT Color: Red OR  Title: x y ");

    // The first item's logic is never written, so removing the first drops the second's.
    const std::vector<ZLFilterItem> items = filter->GetItems();
    // The list was copied beforehand, so the old ids can still be compared after the filter's own
    // list has changed.
    filter->RemoveItem(items[0].id, t.timeline.get());
    EXPECT_EQ(filter->GetConditions(), " NOT Color: Red OR  Title: x y ");
    EXPECT_EQ(Shape(filter->GetPredicate()), "OR(NOT(Color: Red),Title: x y)");
    // The other items keep their ids; an unknown id still rewrites the text.
    EXPECT_EQ(filter->GetItems()[0].id, items[1].id);
    filter->RemoveItem(Guid::NewGuid(), t.timeline.get());
    EXPECT_EQ(filter->GetItems().size(), 2u);
}

TEST_F(Filter, ItemsHoldPlainTextAndTheTextEscapesParentheses)
{
    auto filter = Make("");
    filter->AddItem(Item("", "", "Tag", "a(b)"), t.timeline.get());
    EXPECT_EQ(filter->GetConditions(), "  Tag: a&#40;b&#41; ");
    ZLEvent* event = t.AddEvent("Event");
    event->AddTag("a(b)");
    // The tree is compiled from the escaped text, so this passes only if the compiler turns the
    // escapes back before comparing with the tag.
    EXPECT_EQ(filter->Matches(event), 2);
    // Reading the text back gives the plain value again.
    filter->SetConditions(filter->GetConditions());
    EXPECT_EQ(filter->GetItems()[0].value, "a(b)");
    EXPECT_EQ(ZLFilterItem("", "", "x&#41;", "y&#40;", Guid()).scope, "x)");
}

TEST_F(Filter, TheTextIsReadIntoItemsTokenByToken)
{
    auto filter = Make("Tag: a AND NOT Color : Red OR Title: x::  y  ");
    // The first colon splits scope from value and later ones stay in the value. Spaces around both
    // parts are dropped, but the two inside "x::  y" are kept.
    EXPECT_EQ(Rows(*filter), (std::vector<std::string>{"||Tag|a", "AND|NOT|Color|Red", "OR||Title|x::  y"}));
    // Parentheses mean nothing to items; the tree is still compiled from the text.
    filter->SetConditions("(Tag: a OR Tag: b) AND Tag: c");
    // After the first item, tokens are taken in pairs of logic and term. With "(" used up as the
    // first term, "Tag: a" lands in the logic slot and OR in the scope, and the pairing only falls
    // back into step at AND.
    EXPECT_EQ(Rows(*filter), (std::vector<std::string>{"||(|", "Tag: a||OR|", "Tag: b||)|", "AND||Tag|c"}));
    EXPECT_EQ(Shape(filter->GetPredicate()), "AND(OR(Tag: a,Tag: b),Tag: c)");
    // A term without colon is all scope.
    filter->SetConditions("sketch");
    EXPECT_EQ(Rows(*filter), (std::vector<std::string>{"||sketch|"}));
}

TEST_F(Filter, ADanglingNotOrConnectiveMakesNoItem)
{
    // An item without scope could not be written back as a term, so a NOT or connective with
    // nothing after it must be dropped, however many are stacked.
    for (const char* text : {"NOT", "Tag: a AND", "Tag: a AND NOT", "Tag: a OR NOT NOT", "NOT NOT"}) {
        auto filter = Make(text);
        for (const ZLFilterItem& item : filter->GetItems())
            EXPECT_FALSE(item.scope.empty()) << text;
    }
    EXPECT_EQ(Rows(*Make("Tag: a AND NOT")), (std::vector<std::string>{"||Tag|a"}));
    EXPECT_TRUE(Make("NOT")->GetItems().empty());
    // The tree keeps what the text says: a lone NOT passes nothing.
    EXPECT_EQ(Make("NOT")->Matches(t.AddEvent("Any")), 0);
}

TEST_F(Filter, ReadingTheSameTextTwiceGivesEqualItemsWithNewIds)
{
    auto filter = Make("Tag: a OR Tag: b");
    const std::vector<ZLFilterItem> first = filter->GetItems();
    filter->SetConditions("Tag: a OR Tag: b");
    const std::vector<ZLFilterItem> second = filter->GetItems();
    // The sizes must be settled first, because the loop below indexes both lists by the length of
    // the first.
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    for (size_t index = 0; index < first.size(); ++index) {
        EXPECT_NE(first[index].id, second[index].id);
        // Only the id may differ between the readings. Giving a copy the old id leaves logic,
        // negation, scope and value to decide the comparison.
        ZLFilterItem same = second[index];
        same.id = first[index].id;
        EXPECT_EQ(same, first[index]);
    }
}

// ---- Answers for events and their descendants ----

TEST_F(Filter, AnEventFailingWithAPassingDescendantAnswersOne)
{
    ZLEvent* parent = t.AddEvent("Parent");
    ZLEvent* child = t.AddEvent("Child", "Blue", parent);
    ZLEvent* grandchild = t.AddEvent("Grandchild", "Blue", child);
    ZLEvent* sibling = t.AddEvent("Sibling", "Blue", parent);
    grandchild->AddTag("x");
    auto filter = Make("Tag: x");
    // The answer is 2 when the event itself passes, 1 when only something below it does, and 0
    // otherwise. The tag sits two levels down here, so looking at direct children alone would not
    // find it.
    EXPECT_EQ(filter->Matches(parent), 1);
    EXPECT_EQ(filter->Matches(child), 1);
    EXPECT_EQ(filter->Matches(grandchild), 2);
    // A pass is reported upwards only: the sibling shares the parent but has no passing
    // descendant.
    EXPECT_EQ(filter->Matches(sibling), 0);
    EXPECT_EQ(filter->Matches(nullptr), 0);
    // The parent's own pass outranks the one below it and lifts the answer from 1 to 2. The
    // capital also shows that tags ignore case here.
    parent->AddTag("X");
    EXPECT_EQ(filter->Matches(parent), 2);
}

TEST_F(Filter, DeepEventTreesAreWalkedWithoutRecursion)
{
    ZLEvent* top = t.AddEvent("Top");
    ZLEvent* last = top;
    // One stack frame per level would mean 20000 nested calls, enough to risk running out of
    // stack.
    for (int depth = 0; depth < 20000; ++depth)
        last = t.AddEvent("Level", "Blue", last);
    last->AddTag("deep");
    EXPECT_EQ(Make("Tag: deep")->Matches(top), 1);
    // Answering 0 is the costly case, as every event down to the last level has to be tried first.
    EXPECT_EQ(Make("Tag: shallow")->Matches(top), 0);
}

// ---- Saving and loading ----

TEST_F(Filter, SavedDescriptionsSelectTheSameEvents)
{
    AddTaggedEvents();
    // Each text depends on its grouping. Were the first described without parentheses, AND would
    // bind tighter than OR and "Blue a" would pass as well.
    for (const char* text : {"(Tag: a OR Tag: b) AND Color: Red", "NOT (Tag: a OR Tag: b)",
                             "NOT (Tag: a AND Color: Red) OR Tag: b", "Tag: a AND NOT (Tag: b OR Color: Blue)"}) {
        auto current = Make(text);
        // What saving stores, and what loading makes of it again.
        auto saved = Make(current->GetDescription(t.timeline.get()), "Saved");
        // The second round describes a filter that was itself built from a description, so a
        // change that creeps in with each saving would show.
        auto loaded = Make(saved->GetDescription(t.timeline.get()));
        EXPECT_EQ(Selected(*saved, *t.timeline), Selected(*current, *t.timeline)) << text;
        EXPECT_EQ(Selected(*loaded, *t.timeline), Selected(*current, *t.timeline)) << text;
    }
    // The loop only compares selections with each other and would accept lists that are all
    // equally wrong. This fixes one of them by name.
    EXPECT_EQ(Selected(*Make("(Tag: a OR Tag: b) AND Color: Red"), *t.timeline),
              (std::vector<std::string>{"Red a", "Red a b", "Red b"}));
}

TEST_F(Filter, ASavedFilterShowsWhatItsDescriptionSays)
{
    // No entity has this name, and such a condition compiles to the predicate that passes
    // everything. The stored text therefore says NoOp and the name asked for is gone.
    auto nobody = Make(Make("Entity: Nobody")->GetDescription(t.timeline.get()), "Nobody");
    EXPECT_EQ(nobody->GetConditions(), "NoOp: NoOp");
    EXPECT_EQ(Rows(*nobody), (std::vector<std::string>{"||NoOp|NoOp"}));
    auto cost = Make(Make("Cost: >= 20")->GetDescription(t.timeline.get()), "Cost");
    // The number comes back with six decimals and two spaces after the operator, so the item's
    // value differs from what was typed.
    EXPECT_EQ(Rows(*cost), (std::vector<std::string>{"||Cost|>=  20.000000"}));
    // An older stored text without parentheses reads as it always did.
    EXPECT_EQ(Shape(Make("Tag: a OR Tag: b AND Color: Red")->GetPredicate()), "OR(Tag: a,AND(Tag: b,Color: Red))");
}

TEST_F(Filter, JsonKeepsUnknownMembersAndRefusesMissingOnes)
{
    ErrorReport error;
    auto filter = ZLFilter::FromJson(ParseJson(R"({"name": "Trips", "conditions": "Tag: travel", "pinned": [1, 2]})"),
                                     t.timeline.get(), error);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(filter->GetName(), "Trips");
    EXPECT_EQ(Rows(*filter), (std::vector<std::string>{"||Tag|travel"}));
    // The edit comes between reading and writing to show that the unknown member outlives a change
    // of the conditions.
    filter->AddItem(Item("OR", "", "Tag", "work"), t.timeline.get());
    const Json::Value written = filter->ToJson();
    EXPECT_EQ(written["name"].asString(), "Trips");
    EXPECT_EQ(written["conditions"].asString(), "  Tag: travel OR  Tag: work ");
    EXPECT_EQ(written["pinned"], ParseJson("[1, 2]"));

    const Json::Value made = Make("Tag: a", "Made")->ToJson();
    // Without an edit the text is written just as it was given, not in the spaced form that items
    // produce.
    EXPECT_EQ(made, ParseJson(R"({"name": "Made", "conditions": "Tag: a"})"));

    struct Case {
        const char* json;
        const char* message;
    };
    // A member of the wrong type counts as missing, and so does null. The name is looked at first,
    // so an empty object, an array or a plain string is refused for its name.
    for (const Case& c : {Case{R"({"name": "Trips"})", "Filter missing conditions"},
                          Case{R"({"name": "Trips", "conditions": 5})", "Filter missing conditions"},
                          Case{R"({"conditions": "Tag: a"})", "Filter missing name"},
                          Case{R"({"name": null, "conditions": "Tag: a"})", "Filter missing name"},
                          Case{R"({})", "Filter missing name"}, Case{R"([1])", "Filter missing name"},
                          Case{R"("text")", "Filter missing name"}}) {
        // A fresh report for each case keeps the code and message of an earlier refusal from
        // passing for this one.
        ErrorReport refused;
        EXPECT_EQ(ZLFilter::FromJson(ParseJson(c.json), t.timeline.get(), refused), nullptr) << c.json;
        EXPECT_EQ(refused.code, 3) << c.json;
        EXPECT_EQ(refused.message, c.message) << c.json;
    }
}

TEST_F(Filter, XmlWritesNameAndConditionsAndReadsAnyElementName)
{
    auto filter = Make("Tag: a AND (Color: Red)", "Reds <&>");
    const std::unique_ptr<FMXmlElement> element = filter->ToXml();
    EXPECT_EQ(element->GetName(), "Filter");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"Name", "Conditions"}));

    // Reading goes by the child elements alone, so the same form can be stored under another
    // element name.
    element->SetName("CurrentFilter");
    ErrorReport error;
    auto read = ZLFilter::FromXml(*element, t.timeline.get(), error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(read->GetName(), "Reds <&>");
    // The text keeps its needless parentheses, while the tree has no node for them.
    EXPECT_EQ(read->GetConditions(), "Tag: a AND (Color: Red)");
    EXPECT_EQ(Shape(read->GetPredicate()), "AND(Tag: a,Color: Red)");

    struct Case {
        std::vector<std::pair<std::string, std::string>> children;
        const char* message;
    };
    // Child names are compared with their case, so "name" does not stand in for "Name". Refusals
    // carry code 4 here, against 3 for JSON.
    for (const Case& c : {Case{{{"Conditions", "Tag: a"}}, "ZLFilter missing Name element"},
                          Case{{{"Name", "A"}}, "ZLFilter missing Conditions element"},
                          Case{{{"name", "A"}, {"conditions", "x"}}, "ZLFilter missing Name element"}}) {
        ErrorReport refused;
        EXPECT_EQ(ZLFilter::FromXml(*ZellTest::Element("Filter", c.children), t.timeline.get(), refused), nullptr);
        EXPECT_EQ(refused.code, 4);
        EXPECT_EQ(refused.message, c.message);
    }
}

TEST_F(Filter, FileFormsSelectTheSameEventsAfterReading)
{
    AddTaggedEvents();
    auto filter = Make("", "Saved");
    filter->SetConditions(Make("(Tag: a OR Tag: b) AND Color: Red")->GetDescription(t.timeline.get()));
    ErrorReport error;
    auto fromJson = ZLFilter::FromJson(filter->ToJson(), t.timeline.get(), error);
    // This goes through real XML text instead of handing over the element. The parsed document is
    // a temporary that lasts until the end of the statement, so its root may be used only within
    // this call.
    auto fromXml = ZLFilter::FromXml(*ZellTest::ParseXml(filter->ToXml()->ToString(0))->GetRoot(),
                                     t.timeline.get(), error);
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(Selected(*fromJson, *t.timeline), Selected(*filter, *t.timeline));
    EXPECT_EQ(Selected(*fromXml, *t.timeline), Selected(*filter, *t.timeline));
}

// ---- Undo and notices ----

namespace {

struct FilterWatcher : FMLibrary::FMObserver<ZLFilter, ZLFilterKeys> {
    int notices = 0;
    int ends = 0;
    void ObservableChanged(ZLFilter*, ZLFilterKeys) override { ++notices; }
    void ObservableDestroyed(ZLFilter*) override { ++ends; }
};

}  // namespace

TEST_F(Filter, ChangesRecordNoUndoAndSendNoNotices)
{
    FMLibrary::FMUndoManager manager;
    // The manager is switched on so that a count of 0 means the filter recorded nothing, not that
    // recording was off.
    manager.Enable();
    // Manager and watcher are declared outside the block so that they outlive the filter, and the
    // watcher can still be told of its end.
    FilterWatcher watcher;
    {
        auto filter = Make("Tag: a");
        filter->SetUndoManager(&manager);
        // One watcher is registered under four keys, which makes four registrations and so four
        // end notices later.
        for (ZLFilterKeys key : {ZLFilterKeys::Name, ZLFilterKeys::Predicate, ZLFilterKeys::Items,
                                 ZLFilterKeys::Conditions})
            filter->AddObserver(&watcher, key);
        filter->AddItem(Item("OR", "", "Tag", "b"), t.timeline.get());
        filter->RemoveItem(filter->GetItems()[0].id, t.timeline.get());
        filter->SetConditions("Color: Red");
        EXPECT_EQ(manager.GetUndoCount(), 0);
        EXPECT_EQ(watcher.notices, 0);
    }
    // Like every observable, it tells its observers once per registration when it goes.
    EXPECT_EQ(watcher.ends, 4);
}
