// Completions of condition terms and dependency fields.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Support/ConditionTimeline.h"
#include "View/ZLSearchSuggestions.h"

using FMLibrary::Guid;

namespace {

using Names = std::vector<std::string>;

// The declaration order matters: suggestions is built from model.timeline, so model has to come
// before it.
struct SearchSuggestionsTest : ::testing::Test {
    ZellTest::ConditionTimeline model;
    ZLSearchSuggestions suggestions{model.timeline.get()};
    // No case expects 99, so a call that leaves the completion untouched fails ExpectCompletion
    // instead of passing on old values.
    ZLSearchCompletion completion{"unchanged", 99, 99};

    // The start is the count of typed characters that matched and the length is the rest of the
    // offered text, which the page would show selected: "Ti" completed to "Title" gives 2 and 3.
    void ExpectCompletion(const std::string& text, std::int32_t start, std::int32_t length) const
    {
        EXPECT_EQ(completion.text, text);
        EXPECT_EQ(completion.selectionStart, start);
        EXPECT_EQ(completion.selectionLength, length);
    }
};

// Every field name of the condition timeline in byte order.
const Names kSortedFieldNames{"Any",   "Body",     "Color",       "Cost",  "Date",    "Done",  "Entity",
                              "Location", "Notes", "Observer", "Pages", "Participant", "Price", "Share",
                              "Stage", "Summary",  "Title",    "Weight"};

// Builds the expected list by moving one name to the front and leaving the others in byte order.
// WithFirst("Stage") gives Stage, Any, Body and so on, still 18 names. A name not in the sorted
// list would make it 19.
Names WithFirst(const std::string& first)
{
    Names names{first};
    bool skipped = false;
    for (const std::string& name : kSortedFieldNames) {
        // Only the first equal name is skipped, so a name listed twice would still appear a second
        // time further down.
        if (name == first && !skipped) {
            skipped = true;
            continue;
        }
        names.push_back(name);
    }
    return names;
}

}

// Each row holds the typed text, the best name, and the expected selection. "Stages" shares five
// characters with "Stage", so the selection starts at 5 and is empty, while a fallback to "Any"
// shares none and selects all three characters.
TEST_F(SearchSuggestionsTest, FieldNamesPutTheBestMatchFirst)
{
    const std::vector<std::tuple<std::string, std::string, std::int32_t, std::int32_t>> cases{
        {"Ti", "Title", 2, 3},
        {"", "Any", 0, 3},
        // Case counts: nothing starts with "t", so the catch-all field is offered.
        {"ti", "Any", 0, 3},
        {"xyz", "Any", 0, 3},
        // Pages and Participant share two characters; the earlier in byte order wins.
        {"Pa", "Pages", 2, 3},
        {"Part", "Participant", 4, 7},
        {"Stages", "Stage", 5, 0},
    };
    for (const auto& [typed, best, start, length] : cases) {
        // Reset per row, so a result left by the row before cannot satisfy this one.
        completion = {"unchanged", 99, 99};
        // The 42 lies past the end of every typed text, yet the expected starts are 0, 2, 4 and 5:
        // with names to offer, the start comes from the match and not from this argument.
        EXPECT_EQ(suggestions.SuggestFieldNames(typed, 42, completion), WithFirst(best)) << typed;
        ExpectCompletion(best, start, length);
    }
}

TEST_F(SearchSuggestionsTest, FieldNamesKeepDuplicates)
{
    // Two fields now carry the name "Title", and the list must hold both instead of merging them.
    model.Property("Notes")->SetName("Title");
    const Names names = suggestions.SuggestFieldNames("Tit", 0, completion);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "Title");
    EXPECT_EQ(std::count(names.begin(), names.end(), "Title"), 2);
    ExpectCompletion("Title", 3, 2);
}

// The best match moves to the front and the rest stay in byte order: "B" turns Anna, Bob, None,
// Paris into Bob, Anna, None, Paris. "None" belongs to each of these lists and is completed like
// the other names.
TEST_F(SearchSuggestionsTest, FieldValuesNameEntitiesOfTheFieldsType)
{
    // "Entity" covers every entity, an entity type or role its own entities.
    EXPECT_EQ(suggestions.SuggestFieldValues("B", 1, completion, "Entity"), (Names{"Bob", "Anna", "None", "Paris"}));
    ExpectCompletion("Bob", 1, 2);
    EXPECT_EQ(suggestions.SuggestFieldValues("P", 1, completion, "Location"), (Names{"Paris", "None"}));
    ExpectCompletion("Paris", 1, 4);
    EXPECT_EQ(suggestions.SuggestFieldValues("No", 2, completion, "Person"), (Names{"None", "Anna", "Bob"}));
    ExpectCompletion("None", 2, 2);
    // Nothing typed keeps the byte order and selects nothing.
    EXPECT_EQ(suggestions.SuggestFieldValues("", 0, completion, "Observer"), (Names{"Anna", "Bob", "None"}));
    // Empty text differs here from field names, where it offers "Any" with all of it selected.
    ExpectCompletion("", 0, 0);
}

// Field names compare with case, so "entity" and "person" get nothing although "Entity" and
// "Person" do. With no values to offer, the completion must fall back to the typed text, with the
// start at the number passed in, 2, and nothing selected.
TEST_F(SearchSuggestionsTest, FieldValuesOfOtherFieldsAreEmpty)
{
    for (const std::string field : {"entity", "person", "Cost", "Title", ""}) {
        completion = {"unchanged", 99, 99};
        EXPECT_TRUE(suggestions.SuggestFieldValues("An", 2, completion, field).empty()) << field;
        ExpectCompletion("An", 2, 0);
    }
}

TEST_F(SearchSuggestionsTest, EntityNamesWithoutASharedCharacterKeepTheirOrder)
{
    // Unlike field names there is no fallback: the first name in byte order stands first.
    EXPECT_EQ(suggestions.SuggestEntityNames("Zed", nullptr, 3, completion), (Names{"Anna", "Bob", "None", "Paris"}));
    // No character of "Zed" matched, so the selection covers the whole of "Anna".
    ExpectCompletion("Anna", 0, 4);
}

namespace {

// Adds event suggestions over the same timeline and reuses the inherited completion and its check.
struct DependencySuggestionsTest : SearchSuggestionsTest {
    ZLDependencySuggestions events{model.timeline.get()};

    ZLEvent* AddEvent(const std::string& title, std::int64_t year)
    {
        ZLEvent* event = model.AddEvent(title);
        model.SetDates(event, model.Timestamp(year), model.Timestamp(year, 2));
        return event;
    }

    // Keeps only the ids, so the loop test looks at which events are offered and not at their
    // labels or scores. An empty Guid for edited stands for no edited event.
    std::vector<Guid> Suggested(const std::string& typed, const Guid& edited, bool forPredecessor)
    {
        std::vector<Guid> ids;
        for (const ZLEventSuggestion& suggestion :
             events.SuggestEvents(typed, 3, completion, edited, model.kDateId, forPredecessor)) {
            ids.push_back(suggestion.eventId);
        }
        return ids;
    }
};

bool Holds(const std::vector<Guid>& ids, const ZLEvent* event)
{
    return std::find(ids.begin(), ids.end(), event->GetId()) != ids.end();
}

}

TEST_F(DependencySuggestionsTest, EventsAreLabelledAndLimitedToSix)
{
    for (int i = 1; i <= 8; ++i) {
        AddEvent("Meeting " + std::to_string(i), 2000 + i);
    }
    ZLEvent* exact = AddEvent("Launch day", 1990);
    // Labels begin with the display id, so the ids have to be assigned before the suggestions are
    // asked for.
    model.timeline->RenumberDisplayIds();

    const std::vector<ZLEventSuggestion> found = events.SuggestEvents("Meeting", 3, completion, Guid(), model.kDateId, true);
    // Eight titles match "Meeting", so two must be cut off.
    EXPECT_EQ(found.size(), 6u);
    // Events do not complete the typed text: it stays as it is, with the start at the 3 passed in.
    ExpectCompletion("Meeting", 3, 0);

    const std::vector<ZLEventSuggestion> launch = events.SuggestEvents("Launch", 6, completion, Guid(), model.kDateId, false);
    ASSERT_EQ(launch.size(), 1u);
    EXPECT_EQ(launch[0].label, exact->GetDisplayId() + ". Launch day");
    // Without this, an empty display id on both sides would let the label check pass.
    EXPECT_FALSE(exact->GetDisplayId().empty());
    EXPECT_EQ(launch[0].eventId, exact->GetId());
    EXPECT_DOUBLE_EQ(launch[0].score, 0.95);

    completion = {"unchanged", 99, 99};
    EXPECT_TRUE(events.SuggestEvents("", 0, completion, exact->GetId(), model.kDateId, true).empty());
    ExpectCompletion("", 0, 0);
}

TEST_F(DependencySuggestionsTest, EventsThatWouldCloseALoopAreLeftOut)
{
    ZLEvent* edited = AddEvent("Plan A", 2000);
    ZLEvent* successor = AddEvent("Plan B", 2001);
    ZLEvent* later = AddEvent("Plan C", 2002);
    ZLEvent* free = AddEvent("Plan D", 2003);
    ZLEvent* predecessor = AddEvent("Plan E", 1999);
    // The calls build the chain E, A, B, C on the Date property, with D outside it. Five events
    // stay below the limit of six, so one that is missing was left out by the loop check and not
    // by the cut.
    model.timeline->AddSuccessor(edited->GetId(), model.kDateId, successor->GetId(), "", false);
    model.timeline->AddSuccessor(successor->GetId(), model.kDateId, later->GetId(), "", false);
    model.timeline->AddPredecessor(edited->GetId(), model.kDateId, predecessor->GetId(), "", false);

    // A predecessor field never offers the edited event or anything that follows it.
    const std::vector<Guid> predecessors = Suggested("Plan", edited->GetId(), true);
    EXPECT_FALSE(Holds(predecessors, edited));
    EXPECT_FALSE(Holds(predecessors, successor));
    // "Plan C" is linked to the edited event only through "Plan B", so the check has to follow the
    // chain and not just direct successors.
    EXPECT_FALSE(Holds(predecessors, later));
    EXPECT_TRUE(Holds(predecessors, free));
    // An event that already is a predecessor is still offered, because choosing it closes no loop.
    EXPECT_TRUE(Holds(predecessors, predecessor));

    // A successor field never offers what the edited event follows.
    const std::vector<Guid> successors = Suggested("Plan", edited->GetId(), false);
    EXPECT_FALSE(Holds(successors, edited));
    EXPECT_FALSE(Holds(successors, predecessor));
    EXPECT_TRUE(Holds(successors, later));
    EXPECT_TRUE(Holds(successors, free));

    // Without an edited event nothing is checked.
    EXPECT_EQ(Suggested("Plan", Guid(), true).size(), 5u);
}
