/*
 * Checks conditions on relationships and on range properties: dates, page numbers and durations.
 * Condition texts are compiled against the fixture's timeline and tried on events placed just
 * inside, on and just outside a limit. Periods and events are half-open, so touching at an end is
 * not overlapping, and many expectations follow from that. The descriptions are compiled again as
 * well, to show that they still mean the same test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Library/Guid.h"
#include "Support/ConditionTimeline.h"
#include "Model/Filter/ZLConditionParser.h"
#include "Model/Filter/ZLPredicate.h"
#include "Model/Filter/ZLRangePredicates.h"
#include "Model/Filter/ZLRelationshipPredicate.h"

using FMLibrary::Guid;
using ZellTest::ConditionTimeline;

namespace {

struct Conditions : ::testing::Test {
    ConditionTimeline t;

    bool Selects(const std::string& text, const ZLEvent* event) const { return t.Selects(text, event); }

    // Compiles the text and lets the result describe itself, which shows the condition as the
    // predicate understood it and not as it was typed.
    std::string Described(const std::string& text) const
    {
        return CompileConditions(text, t.timeline.get())->Describe(t.timeline.get());
    }

    // An event on Date from the start up to the end.
    ZLEvent* Dated(std::int64_t start, std::int64_t end)
    {
        ZLEvent* event = t.AddEvent("Event");
        t.SetDates(event, start, end);
        return event;
    }
};

// Timestamps count seconds, and 24 * 60 * 60 is 86400.
constexpr std::int64_t kDay = 86400;

}  // namespace

// ---- Relationships ----

TEST_F(Conditions, RelationshipConditionsTestEntitiesRolesAndTheirAbsence)
{
    // The four events cover no relationship, one person in two different roles, and a place. Each
    // condition should therefore pick out its own subset.
    ZLEvent* alone = t.AddEvent("Alone");
    ZLEvent* annaTakesPart = t.AddEvent("Anna takes part");
    t.Relate(annaTakesPart, t.anna, t.participant);
    ZLEvent* annaWatches = t.AddEvent("Anna watches");
    t.Relate(annaWatches, t.anna, t.observer);
    ZLEvent* inParis = t.AddEvent("In Paris");
    t.Relate(inParis, t.paris, t.location);

    struct Case {
        const char* condition;
        std::vector<const ZLEvent*> selected;
    };
    // Each row lists only the events that pass, and the loop also requires the others to fail. An
    // empty list thus means that no event may pass. An entity that does not exist, like Nobody,
    // puts no limit on the events at all.
    const std::vector<Case> cases = {
        {"Entity: None", {alone}},
        {"Entity: none", {alone}},
        {"Person: None", {alone, inParis}},
        {"Person: NONE", {alone, inParis}},
        {"Place: None", {alone, annaTakesPart, annaWatches}},
        {"Participant: None", {alone, annaWatches, inParis}},
        {"Entity: anna", {annaTakesPart, annaWatches}},
        {"Person: Anna", {annaTakesPart, annaWatches}},
        {"Person: Paris", {inParis}},   // the entity's own type plays no part
        {"Participant: Anna", {annaTakesPart}},
        {"Observer: Anna", {annaWatches}},
        {"Entity: Nobody", {alone, annaTakesPart, annaWatches, inParis}},
        // Participant is no role of Paris's type: only a relationship without role would do.
        {"Participant: Paris", {}},
    };
    const std::vector<const ZLEvent*> events = {alone, annaTakesPart, annaWatches, inParis};
    for (const Case& c : cases) {
        for (const ZLEvent* event : events) {
            const bool expected = std::find(c.selected.begin(), c.selected.end(), event) != c.selected.end();
            EXPECT_EQ(Selects(c.condition, event), expected) << c.condition << " / " << event->GetTitle();
        }
    }
    // This event is added after the loop, as the table's lists do not include it.
    ZLEvent* parisWithoutRole = t.AddEvent("Paris without role");
    t.Relate(parisWithoutRole, t.paris, nullptr);
    EXPECT_TRUE(Selects("Participant: Paris", parisWithoutRole));
}

TEST_F(Conditions, ARelationshipConditionWhoseEntityIsGoneSelectsNothing)
{
    // Carl exists for this test alone, so removing him leaves the fixture's other entities in
    // place.
    ZLEntity* carl = t.AddEntity("Carl", t.person);
    auto predicate = CompileConditions("Participant: Carl", t.timeline.get());
    EXPECT_EQ(predicate->Describe(t.timeline.get()), "Participant: Carl");
    ZLEvent* event = t.AddEvent("Event");
    t.timeline->RemoveEntity(carl);
    // The event has no relationships, so a real "None" condition would pass it. A predicate whose
    // entity has gone fails instead, although its description now says None.
    EXPECT_FALSE(predicate->Matches(*event, t.timeline.get()));
    EXPECT_EQ(predicate->Describe(t.timeline.get()), "Participant: None");
    // Without a timeline nothing can be looked up: the names fall back.
    EXPECT_EQ(ZLRelationshipPredicate(t.anna->GetId(), t.participant->GetId(), Guid()).Describe(nullptr),
              "Entity: None");
}

// ---- Periods on a range property ----

TEST_F(Conditions, DateConditionsCompareWithTheNamedPeriod)
{
    // The event is the first day of the period, which runs from the start of 1990 up to the start
    // of 1991. It overlaps the period, so the plain form, "<=" and ">=" pass, while "before" and
    // "after" fail.
    const ZLEvent* onNewYear = Dated(t.Timestamp(1990), t.Timestamp(1990) + kDay);
    EXPECT_FALSE(Selects("Date: before 1990", onNewYear));
    EXPECT_TRUE(Selects("Date: <= 1990", onNewYear));
    EXPECT_TRUE(Selects("Date: 1990", onNewYear));
    EXPECT_TRUE(Selects("Date: >= 1990", onNewYear));
    EXPECT_FALSE(Selects("Date: after 1990", onNewYear));

    // "before" looks at the start and "after" at the end.
    const ZLEvent* decade = Dated(t.Timestamp(1985), t.Timestamp(1995));
    // The decade starts before 1990 and ends after it, so one event can pass all three tests at
    // once. The operator words are read without regard to case.
    for (const char* text : {"Date: before 1990", "Date: 1990", "Date: after 1990", "Date: BEFORE 1990",
                             "Date: Before 1990", "Date: AFTER 1990"})
        EXPECT_TRUE(Selects(text, decade)) << text;

    // An event of no length still lies within a period that surrounds it.
    const ZLEvent* pointInside = Dated(t.Timestamp(1990, 6, 1), t.Timestamp(1990, 6, 1));
    EXPECT_TRUE(Selects("Date: 1990", pointInside));
    // Its end is the very moment the period begins, and as ends are exclusive the two do not
    // overlap.
    const ZLEvent* endsAtTheStart = Dated(t.Timestamp(1989, 6, 1), t.Timestamp(1990));
    EXPECT_FALSE(Selects("Date: 1990", endsAtTheStart));
    EXPECT_TRUE(Selects("Date: < 1990", endsAtTheStart));
    // Starting exactly at the period's end counts as after it.
    const ZLEvent* nextYear = Dated(t.Timestamp(1991), t.Timestamp(1991));
    EXPECT_TRUE(Selects("Date: > 1990", nextYear));
    EXPECT_FALSE(Selects("Date: 1990", nextYear));

    // A day names that day only.
    EXPECT_TRUE(Selects("Date: 1 June 1990", pointInside));
    EXPECT_FALSE(Selects("Date: 2 June 1990", pointInside));
}

TEST_F(Conditions, EventsWithoutAValueOnTheRangePropertyPassNoRangeCondition)
{
    const ZLEvent* undated = t.AddEvent("Undated");
    // An absent value is not taken as zero, so even "0 days" and "Pages: 0" fail.
    for (const char* text : {"Date: before 1990", "Date: <= 1990", "Date: 1990", "Date: >= 1990", "Date: after 1990",
                             "Duration: < 1 day", "Duration: > 1 day", "Duration: 0 days", "Pages: 0"})
        EXPECT_FALSE(Selects(text, undated)) << text;
    // Negation simply turns the answer round, so an undated event passes here.
    EXPECT_TRUE(Selects("NOT Date: 1990", undated));
}

TEST_F(Conditions, IntegerRangesReadPlainNumbers)
{
    ZLEvent* event = t.AddEvent("Chapter");
    // The pages run from 10 up to, but not including, 20.
    t.SetPages(event, 10, 20);
    EXPECT_TRUE(Selects("Pages: 15", event));
    // Page 20 is the period [20, 21), which only touches the end of [10, 20).
    EXPECT_FALSE(Selects("Pages: 20", event));
    // After page 18 is after the period [18, 19); the chapter ends at 20.
    EXPECT_TRUE(Selects("Pages: > 18", event));
    // After page 19 means ending beyond 20, and the chapter ends exactly there.
    EXPECT_FALSE(Selects("Pages: > 19", event));
    EXPECT_TRUE(Selects("Pages: >= 10", event));
    EXPECT_FALSE(Selects("Pages: < 10", event));
    // An unreadable number is position 0.
    EXPECT_TRUE(Selects("Pages: > nothing", event));
    // The description uses the property's own spelling, "Pages", and puts two spaces after the
    // operator.
    EXPECT_EQ(Described("pages: >= 10"), "Pages: >=  10");
}

// ---- Durations ----

TEST_F(Conditions, DurationsAddTheSpanToTheStartByTheCalendar)
{
    // The start plus three days is exactly the end, so "3 days" and "<= 3 days" pass and "< 3
    // days" fails.
    const ZLEvent* threeDays = Dated(t.Timestamp(1990, 3, 1), t.Timestamp(1990, 3, 4));
    EXPECT_TRUE(Selects("Duration: 3 days", threeDays));
    EXPECT_FALSE(Selects("Duration: 2 days", threeDays));
    EXPECT_TRUE(Selects("Duration: > 2 days", threeDays));
    EXPECT_TRUE(Selects("Duration: <= 3 days", threeDays));
    EXPECT_FALSE(Selects("Duration: < 3 days", threeDays));

    // February is a month of 28 days in 1990: a calendar month, not a fixed length.
    const ZLEvent* february = Dated(t.Timestamp(1990, 2, 1), t.Timestamp(1990, 3, 1));
    EXPECT_TRUE(Selects("Duration: 1 month", february));
    EXPECT_FALSE(Selects("Duration: < 1 month", february));
    // This event also lasts 28 days, but 1 March plus a month is 1 April, later than its end on 29
    // March. The same length is therefore less than a month here.
    const ZLEvent* fourWeeksInMarch = Dated(t.Timestamp(1990, 3, 1), t.Timestamp(1990, 3, 29));
    EXPECT_TRUE(Selects("Duration: < 1 month", fourWeeksInMarch));
}

TEST_F(Conditions, RangePredicatesDescribeThemselvesInTheRangePropertysFormats)
{
    // The expected text is built with the property's own formatter, so the test fixes the layout
    // around the date but not how dates are written.
    EXPECT_EQ(Described("Date: before 1990"), "Date: <  " + t.dates->FormatPosition(t.dates->ParsePosition("1990").get()));
    EXPECT_EQ(Described("Date: 1990"), "Date:  " + t.dates->FormatPosition(t.dates->ParsePosition("1990").get()));
    EXPECT_EQ(Described("Duration: > 2 days"), "Duration: >  " + t.dates->FormatSpan(t.dates->ParseSpan("2 days").get()));
    // What the descriptions say reads back as the same test.
    const ZLEvent* onNewYear = Dated(t.Timestamp(1990), t.Timestamp(1990) + kDay);
    // The first day of 1990 tells "<" from "<=", so an operator changed in the round trip would be
    // noticed.
    EXPECT_FALSE(Selects(Described("Date: before 1990"), onNewYear));
    EXPECT_TRUE(Selects(Described("Date: <= 1990"), onNewYear));
}
