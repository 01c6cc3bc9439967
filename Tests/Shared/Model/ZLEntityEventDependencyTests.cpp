// An entity's start or end tied to an event: the tie's position, its readers and writers,
// and the entity that follows the tied event.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Shared/Model/EventFixture.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Shared/Model/RecordProbe.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using ZellTest::KeyRecorder;
using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// Checks that a tie yields the start or end of an event plus an offset, and that an entity holding
// ties follows the events behind them. A tie is either built around a live event or read from JSON
// or XML, which gives it only the event's Guid or older number. A read tie therefore has no
// position until ResolveEvent has run, and its entity follows the event only once
// ObserveLifespanEvents is called after that. The reads of one test share one timeline and one
// error report, so a code left by an earlier read stays until something replaces it.
struct Tie : ::testing::Test {
    EventTimeline t;
    ErrorReport error;

    // The tie takes over the offset but holds a plain pointer to the event. With the event given
    // here, no ResolveEvent is needed.
    std::unique_ptr<ZLEntityEventDependency> TieTo(ZLEvent* event, ZLRangeProperty* axis, bool addToEnd,
                                                   std::unique_ptr<ZLRangeSpan> offset)
    {
        return ZLEntityEventDependency_Auto::Create(event, axis, addToEnd, std::move(offset));
    }

    std::unique_ptr<ZLEntityEventDependency> FromJson(const std::string& text)
    {
        return ZLEntityEventDependency::FromJson(ParseJson(text), t.timeline.get(), 0, error);
    }

    std::unique_ptr<ZLEntityEventDependency> FromXml(const std::string& markup)
    {
        auto element = ParseElement(markup);
        return ZLEntityEventDependency::FromXml(*element, t.timeline.get(), 0, error);
    }

    // Compares by calendar year, so that the tests need not know the timestamps behind the dates.
    // The position must not be null, as it is dereferenced at once.
    std::int64_t YearOf(const ZLRangePosition* position)
    {
        int era = 0;
        std::int64_t year = 0;
        int month = 0, day = 0, hour = 0, minute = 0, second = 0;
        t.dates->GetCalendar()->SplitTimestamp(position->GetValue(), era, year, month, day, hour, minute, second);
        return year;
    }
};

}

// The event runs from year 10 for 10 years, so one year after its start is 10 + 1 = 11 and one
// year after its end is 10 + 10 + 1 = 21.
TEST_F(Tie, AYearAfterTheStartOrTheEndOfAnEvent)
{
    ZLEvent* war = t.AddEvent("War", 10, 10);
    auto fromStart = TieTo(war, t.dates, false, t.YearsSpan(1));
    auto fromEnd = TieTo(war, t.dates, true, t.YearsSpan(1));
    ASSERT_NE(fromStart->GetPosition(), nullptr);
    EXPECT_EQ(YearOf(fromStart->GetPosition()), 11);
    EXPECT_EQ(YearOf(fromEnd->GetPosition()), 21);
    EXPECT_EQ(fromEnd->GetResultingPosition(), fromEnd->GetPosition());

    // Moving the event moves the result; asking again without a move keeps the result object.
    ZLRangePosition* before = fromStart->GetPosition();
    // Compares pointers, not values: a second call must hand out the same object, so a caller may
    // hold on to it while the event stays put.
    EXPECT_EQ(fromStart->GetPosition(), before);
    war->SetStart(t.YearPosition(30), t.dates, true);
    EXPECT_EQ(YearOf(fromStart->GetPosition()), 31);
    // The move keeps the span of 10 years, so the end goes along: 30 + 10 + 1 = 41.
    EXPECT_EQ(YearOf(fromEnd->GetPosition()), 41);

    // No event, or no place on the axis: no position.
    fromStart->SetEvent(nullptr);
    EXPECT_EQ(fromStart->GetPosition(), nullptr);
    EXPECT_EQ(fromStart->GetResultingPosition(), nullptr);
    // This axis is never added to the timeline, so the event has no value on it.
    auto elsewhere = ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Elsewhere", 1, 1, 1);
    EXPECT_EQ(TieTo(war, elsewhere.get(), false, elsewhere->CreateSpanFromSeconds(1))->GetPosition(), nullptr);
}

// Neither an axis, an offset nor a side is given in the first text, so the checks below show the
// defaults: first axis, zero and the start.
TEST_F(Tie, JsonReadsOnTheFirstAxisAndKeepsWhatItDoesNotKnow)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    auto plain = FromJson(R"({"eventGuid": ")" + event->GetId().ToString() + R"(", "note": 1})");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetRangeProperty(), t.pages);  // the lower Guid of the two axes
    EXPECT_FALSE(plain->GetAddToEnd());
    EXPECT_TRUE(plain->GetOffset()->IsZero());
    EXPECT_EQ(plain->GetLegacyEventId(), 0);
    // Reading only remembers the Guid. The event is looked up by ResolveEvent, and until then
    // there is no position either.
    EXPECT_EQ(plain->GetEvent(), nullptr);
    EXPECT_EQ(plain->GetPosition(), nullptr);
    plain->ResolveEvent(t.timeline.get());
    EXPECT_EQ(plain->GetEvent(), event);
    EXPECT_EQ(plain->GetPosition()->GetValue(), 10);

    auto toEnd = FromJson(R"({"eventGuid": ")" + event->GetId().ToString() + R"(", "addToEnd": true, "offset": 2})");
    toEnd->ResolveEvent(t.timeline.get());
    // Start 10, span 5 and offset 2 make 17.
    EXPECT_EQ(toEnd->GetPosition()->GetValue(), 17);
    // An offset that does not read is zero, without a code.
    auto broken = FromJson(R"({"eventGuid": ")" + event->GetId().ToString() + R"(", "offset": "soon"})");
    ASSERT_NE(broken, nullptr);
    EXPECT_TRUE(broken->GetOffset()->IsZero());
    // Has to stand before the refused read below, which sets the code to 3.
    EXPECT_EQ(error.code, 0);

    Json::Value written = plain->ToJson();
    // The unknown member survives because the tie writes into the object it was read from. Offset
    // and side were absent there and are now written out with their defaults.
    EXPECT_EQ(written["note"].asInt(), 1);
    EXPECT_EQ(written["eventGuid"].asString(), event->GetId().ToString());
    EXPECT_EQ(written["offset"].asInt64(), 0);
    EXPECT_FALSE(written["addToEnd"].asBool());

    EXPECT_EQ(FromJson(R"({"addToEnd": true})"), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "EntityEventDependency does not have eventGuid");
}

// An older number leads to an event only through the timeline's table from numbers to Guids, so
// the test fills that table first.
TEST_F(Tie, XmlNamesTheEventByGuidOrOlderNumber)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    ZLEvent* numbered = t.AddEvent("Numbered", 40, 5);
    t.timeline->SetEventGuidForLegacyId(3, numbered->GetId());
    // Shared opening of the markup: one unit after the end. Each case adds its own reference to
    // the event and the closing tag.
    const std::string head = "<CreateEvent><AddToEnd>1</AddToEnd><Offset><Value>1</Value></Offset>";

    auto both = FromXml(head + "<EventGUID>" + event->GetId().ToString() + "</EventGUID><Event>3</Event></CreateEvent>");
    ASSERT_NE(both, nullptr);
    // With a Guid present the number is ignored and reads as -1, so the tie finds Event and not
    // the event behind number 3.
    EXPECT_EQ(both->GetLegacyEventId(), -1);
    both->ResolveEvent(t.timeline.get());
    EXPECT_EQ(both->GetEvent(), event);
    // Start 10, span 5 and offset 1 make 16.
    EXPECT_EQ(both->GetPosition()->GetValue(), 16);
    EXPECT_FALSE(both->HasKeptJson());

    auto legacy = FromXml(head + "<Event>3</Event></CreateEvent>");
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->GetLegacyEventId(), 3);
    legacy->ResolveEvent(t.timeline.get());
    EXPECT_EQ(legacy->GetEvent(), numbered);

    // Number 0 is entered in the table on purpose: the tie still finds nothing, which shows that 0
    // counts as no reference at all.
    t.timeline->SetEventGuidForLegacyId(0, numbered->GetId());
    auto zero = FromXml(head + "<Event>0</Event></CreateEvent>");
    zero->ResolveEvent(t.timeline.get());
    EXPECT_EQ(zero->GetEvent(), nullptr);

    auto written = both->ToXml();
    // The tie writes a name of its own, not the CreateEvent it was read from, and its children in
    // a fixed order that differs from the input.
    EXPECT_EQ(written->GetName(), "EntityEventDependency");
    EXPECT_EQ(ZellTest::ChildNames(*written), (std::vector<std::string>{"Offset", "EventGUID", "AddToEnd"}));
    EXPECT_EQ(written->GetChild("EventGUID")->GetString(), event->GetId().ToString());
    EXPECT_EQ(written->GetChild("AddToEnd")->GetString(), "1");

    // A tie whose event was never found writes the Guid it was read with.
    const Guid missing = Guid::NewGuid();
    auto unresolved = FromXml(head + "<EventGUID>" + missing.ToString() + "</EventGUID></CreateEvent>");
    unresolved->ResolveEvent(t.timeline.get());
    EXPECT_EQ(unresolved->GetEvent(), nullptr);
    EXPECT_EQ(unresolved->ToXml()->GetChild("EventGUID")->GetString(), missing.ToString());
}

TEST_F(Tie, XmlRefusesMissingParts)
{
    // Each text lacks one thing: the side, the offset, the value inside the offset, or any
    // reference to an event.
    for (const std::string& inner : {
             std::string("<Offset><Value>1</Value></Offset><Event>1</Event>"),
             std::string("<AddToEnd>0</AddToEnd><Event>1</Event>"),
             std::string("<AddToEnd>0</AddToEnd><Offset/><Event>1</Event>"),
             std::string("<AddToEnd>0</AddToEnd><Offset><Value>1</Value></Offset>"),
         }) {
        // Without this reset, the code 4 of one case would let the next one pass.
        error = ErrorReport();
        EXPECT_EQ(FromXml("<CreateEvent>" + inner + "</CreateEvent>"), nullptr) << inner;
        EXPECT_EQ(error.code, 4) << inner;
    }
}

// The reader refuses a tie without an Offset element holding a Value, so a date span has to be
// written under that name to be readable again.
TEST_F(Tie, DateOffsetsWriteTheirElementAsOffset)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    auto tie = TieTo(event, t.dates, false, t.YearsSpan(2));
    auto written = tie->ToXml();
    ASSERT_NE(written->GetChild("Offset"), nullptr);
    EXPECT_NE(written->GetChild("Offset")->GetChild("Value"), nullptr);
}

// ---- The entity that follows its ties ----

namespace {

// The fixture owns the type, while the entity belongs to the timeline and is reached through a
// plain pointer.
struct TiedEntity : Tie {
    std::unique_ptr<ZLEntityType> type = ZLEntityType_Auto::Create(false, 0, Guid::NewGuid(), "Person", "", "", {});
    ZLEntity* entity = nullptr;

    void SetUp() override
    {
        auto created = ZLEntity_Auto::Create(type.get(), 0, Guid::NewGuid(), "Ann", "", "", "", nullptr, nullptr,
                                             nullptr, nullptr, {});
        // Taken before the move below, which empties the owning pointer.
        entity = created.get();
        t.timeline->AddEntity(std::move(created));
    }
    // Members of this struct are destroyed before those of its base, so the type would go before
    // the timeline. Dropping the timeline here lets the entity go while its type still exists.
    void TearDown() override { t.timeline.reset(); }
};

}

TEST_F(TiedEntity, TheStartFollowsTheTiedEventAndTheStoredStartGoes)
{
    ZLEvent* birth = t.AddEvent("Birth", 10, 2);
    t.Step([&] { entity->SetCreateRangePosition(t.Page(4)); });
    EXPECT_EQ(entity->GetCreatePosition()->GetValue(), 4);

    t.Step([&] { entity->SetCreateEvent(TieTo(birth, t.pages, true, t.Pages(1))); });
    // Setting a tie clears the stored start, so the two never compete. The place is now 10 + 2 + 1
    // = 13.
    EXPECT_EQ(entity->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(entity->GetCreatePosition()->GetValue(), 13);
    EXPECT_EQ(entity->GetObservedCreateEvent(), birth);

    KeyRecorder<ZLEntity, ZLEntityKeys> keys(*entity, {ZLEntityKeys::CreateRangePosition});
    birth->SetStart(t.Page(20), t.pages, true);
    EXPECT_FALSE(keys.heard.empty());
    EXPECT_EQ(entity->GetCreatePosition()->GetValue(), 23);

    // Undo puts the stored start back and stops following the event.
    t.manager.Undo();
    // The undo before this one took back the move of Birth. This one takes back the tie and
    // restores the start of 4 that it had cleared.
    t.manager.Undo();
    EXPECT_EQ(entity->GetCreateEvent(), nullptr);
    EXPECT_EQ(entity->GetCreatePosition()->GetValue(), 4);
    EXPECT_EQ(entity->GetObservedCreateEvent(), nullptr);
    // The undo steps may have been heard as well, so the list is emptied before the silence is
    // tested.
    keys.heard.clear();
    birth->SetStart(t.Page(0), t.pages, true);
    EXPECT_TRUE(keys.heard.empty());

    // No tie and no stored position: no start.
    entity->SetCreateEvent(nullptr);
    // The stored start of 4 was in place again after the undo, so this also shows that setting a
    // null tie clears it.
    EXPECT_EQ(entity->GetCreatePosition(), nullptr);
}

TEST_F(TiedEntity, BothTiesOnOneEventAndTiesMovingAway)
{
    ZLEvent* reign = t.AddEvent("Reign", 10, 5);
    ZLEvent* other = t.AddEvent("Other", 50, 5);
    entity->SetCreateEvent(TieTo(reign, t.pages, false, t.Pages(0)));
    entity->SetDestroyEvent(TieTo(reign, t.pages, true, t.Pages(0)));

    // What an observer reads while it is told of the move is already the new place.
    std::vector<std::int64_t> endsHeard;
    // Reads the end from inside the notification, where a position worked out too late would still
    // show the old value 15.
    struct Reader : FMLibrary::FMObserver<ZLEntity, ZLEntityKeys> {
        ZLEntity* entity;
        std::vector<ZLEntityKeys> heard;
        std::vector<std::int64_t>* ends;
        void ObservableChanged(ZLEntity*, ZLEntityKeys key) override
        {
            heard.push_back(key);
            if (key == ZLEntityKeys::DestroyRangePosition)
                ends->push_back(entity->GetDestroyPosition()->GetValue());
        }
        void ObservableDestroyed(ZLEntity*) override {}
    } reader;
    reader.entity = entity;
    reader.ends = &endsHeard;
    entity->AddObserver(&reader, ZLEntityKeys::CreateRangePosition);
    entity->AddObserver(&reader, ZLEntityKeys::DestroyRangePosition);

    reign->SetSpan(t.Pages(8), t.pages);
    // The start itself stays at 10, yet its key is told too, since a change of the event is passed
    // on for both ties.
    EXPECT_NE(std::find(reader.heard.begin(), reader.heard.end(), ZLEntityKeys::CreateRangePosition),
              reader.heard.end());
    ASSERT_FALSE(endsHeard.empty());
    // Start 10 and the new span 8 make 18, and that holds for each reading, not just the last.
    for (std::int64_t end : endsHeard)
        EXPECT_EQ(end, 18);

    // The start moves to another event; the end still follows the first.
    entity->SetCreateEvent(TieTo(other, t.pages, false, t.Pages(0)));
    // Start and end are followed separately, so leaving the event with one tie must not end the
    // watch for the other.
    EXPECT_EQ(entity->GetObservedCreateEvent(), other);
    EXPECT_EQ(entity->GetObservedDestroyEvent(), reign);
    endsHeard.clear();
    reign->SetSpan(t.Pages(9), t.pages);
    ASSERT_FALSE(endsHeard.empty());
    EXPECT_EQ(endsHeard.back(), 19);
    // The reader is a local, while the entity lives until TearDown, so it has to be taken off
    // before it goes out of scope.
    entity->RemoveObserver(&reader);
}

TEST_F(TiedEntity, ReadTiesAreFollowedOnceResolved)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    auto tie = FromJson(R"({"eventGuid": ")" + event->GetId().ToString() + "\"}");
    // Recording is off while the tie is set, so this step does not enter the undo history.
    entity->SetRecordUndo(false);
    entity->SetCreateEvent(std::move(tie));
    entity->SetRecordUndo(true);
    EXPECT_EQ(entity->GetObservedCreateEvent(), nullptr);
    entity->GetCreateEvent()->ResolveEvent(t.timeline.get());
    // Must come after ResolveEvent: when the tie was set it had no event yet, so there was nothing
    // to follow.
    entity->ObserveLifespanEvents();
    EXPECT_EQ(entity->GetObservedCreateEvent(), event);
    KeyRecorder<ZLEntity, ZLEntityKeys> keys(*entity, {ZLEntityKeys::CreateRangePosition});
    event->SetStart(t.Page(12), t.pages, true);
    EXPECT_FALSE(keys.heard.empty());
    EXPECT_EQ(entity->GetCreatePosition()->GetValue(), 12);
}

TEST_F(TiedEntity, EntityAndEventGoInEitherOrder)
{
    ZLEvent* event = t.AddEvent("Event", 10, 5);
    entity->SetCreateEvent(TieTo(event, t.pages, false, t.Pages(0)));
    entity->SetDestroyEvent(TieTo(event, t.pages, true, t.Pages(0)));
    // The entity leaves first; the event lives on in the undo history.
    t.Step([&] { t.timeline->RemoveEntity(entity); });
    t.manager.Undo();
    // Undo brings back the same object, so the fixture's plain pointer remains valid.
    ASSERT_EQ(t.timeline->GetEntity(entity->GetId()), entity);

    // The event goes first; the entity forgets it.
    auto loose = ZLEntity_Auto::Create(type.get(), 0, Guid::NewGuid(), "Bob", "", "", "", nullptr, nullptr, nullptr,
                                       nullptr, {});
    EventTimeline other;
    ZLEvent* passing = other.AddEvent("Passing", 0, 1);
    loose->SetCreateEvent(TieTo(passing, other.pages, false, other.Pages(0)));
    EXPECT_EQ(loose->GetObservedCreateEvent(), passing);
    other.timeline.reset();
    // Dropping the other timeline destroyed the event, so the entity must have let go of its
    // pointer by then.
    EXPECT_EQ(loose->GetObservedCreateEvent(), nullptr);
}
