// The event dependency record: its JSON and XML readers with their loop guard, its writers
// and its page form.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Shared/Model/EventFixture.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;
using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// Reads dependency records from JSON and XML, checks the effect on the two events they join, and
// writes them out again. The read helpers parse the text, hand the result to Keep and return a raw
// pointer owned by the timeline, or null when the reader refused. A kept dependency moves its
// successor, so tests can tell from the start of the second event whether offset and anchor were
// applied. Refusals and skipped records are told apart by the shared error report, which tests
// reset between cases.
struct DependencyRecord : ::testing::Test {
    EventTimeline t;
    // Both events are made from the timeline, so it has to be declared before them. The first runs
    // from 0 to 10 and the second starts at 100, far from any place a dependency would put it, so
    // a move cannot be missed.
    ZLEvent* a = t.AddEvent("A", 0, 10);
    ZLEvent* b = t.AddEvent("B", 100, 5);
    ErrorReport error;

    // Takes a read dependency into the timeline, as the timeline reader does.
    ZLEventDependency* Keep(std::unique_ptr<ZLEventDependency> dependency)
    {
        // Taken before the move empties the unique_ptr. A refused record is null here and is
        // passed back as null.
        ZLEventDependency* raw = dependency.get();
        if (dependency)
            t.timeline->AddEventDependency(std::move(dependency));
        return raw;
    }

    // The extra text goes in just before the closing brace, so it has to begin with its own comma.
    std::string JsonOf(ZLEvent* predecessor, ZLEvent* successor, const Guid& axis, const std::string& more = "")
    {
        return "{\"predecessor\": \"" + predecessor->GetId().ToString() + "\", \"successor\": \"" +
               successor->GetId().ToString() + "\", \"rangeProperty\": \"" + axis.ToString() + "\"" + more + "}";
    }

    ZLEventDependency* ReadJson(const std::string& text)
    {
        return Keep(ZLEventDependency::FromJson(ParseJson(text), t.timeline.get(), 0, error));
    }

    // Offset 2 and "AddToEnd" 0 are fixed, so a successor read this way starts 2 after its
    // predecessor's start.
    std::string XmlOf(ZLEvent* predecessor, ZLEvent* successor, const std::string& axis = "Pages")
    {
        return "<EventDependency><Offset><Value>2</Value></Offset><PredecessorGUID>" +
               predecessor->GetId().ToString() + "</PredecessorGUID><SuccessorGUID>" + successor->GetId().ToString() +
               "</SuccessorGUID><RangeProperty>" + axis + "</RangeProperty><AddToEnd>0</AddToEnd></EventDependency>";
    }

    // The parsed element is kept in a local variable so that it lives for the whole read.
    ZLEventDependency* ReadXml(const std::string& markup)
    {
        auto element = ParseElement(markup);
        return Keep(ZLEventDependency::FromXml(*element, t.timeline.get(), 0, error));
    }
};

}

TEST_F(DependencyRecord, JsonReadsTheMembersAndPlacesTheSuccessor)
{
    // Counted from the predecessor's start, offset 3 puts the successor at 0 + 3 = 3. "note" is a
    // member the reader does not know.
    ZLEventDependency* dependency = ReadJson(JsonOf(a, b, EventTimeline::kPagesId, R"(, "offset": 3, "addToEnd": false, "note": "kept")"));
    ASSERT_NE(dependency, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(dependency->GetPredecessor(), a);
    EXPECT_EQ(dependency->GetSuccessor(), b);
    EXPECT_EQ(dependency->GetRangeProperty(), t.pages);
    EXPECT_FALSE(dependency->GetAddToEnd());
    EXPECT_TRUE(dependency->IsRecordingUndo());
    // The same object must be listed on both events, as predecessor link on one and successor link
    // on the other.
    EXPECT_EQ(b->GetPredecessorDependencies(t.pages), std::vector<ZLEventDependency*>{dependency});
    EXPECT_EQ(a->GetSuccessorDependencies(t.pages), std::vector<ZLEventDependency*>{dependency});
    EXPECT_EQ(EventTimeline::Start(b), 3);

    Json::Value written = dependency->ToJson();
    // The unknown member is written back beside the known ones.
    EXPECT_EQ(written["note"].asString(), "kept");
    EXPECT_EQ(written["predecessor"].asString(), a->GetId().ToString());
    EXPECT_EQ(written["successor"].asString(), b->GetId().ToString());
    EXPECT_EQ(written["rangeProperty"].asString(), EventTimeline::kPagesId.ToString());
    EXPECT_EQ(written["offset"].asInt64(), 3);
    EXPECT_FALSE(written["addToEnd"].asBool());
}

TEST_F(DependencyRecord, JsonDefaultsToTheEndAndAZeroOffsetOfTheKind)
{
    ZLEventDependency* onPages = ReadJson(JsonOf(a, b, EventTimeline::kPagesId));
    ASSERT_NE(onPages, nullptr);
    EXPECT_TRUE(onPages->GetAddToEnd());
    // With no offset in the JSON, the axis decides the kind of the zero span: an integer one for
    // "Pages", a date one for dates.
    EXPECT_NE(dynamic_cast<ZLIntegerRangeSpan*>(onPages->GetOffset()), nullptr);
    EXPECT_TRUE(onPages->GetOffset()->IsZero());
    // The default anchor is the predecessor's end, so the successor starts at 0 + 10 + 0 = 10.
    EXPECT_EQ(EventTimeline::Start(b), 10);

    // The same two events on another axis: an independent dependency.
    ZLEventDependency* onDates = ReadJson(JsonOf(a, b, EventTimeline::kDateId));
    ASSERT_NE(onDates, nullptr);
    EXPECT_NE(dynamic_cast<ZLDateRangeSpan*>(onDates->GetOffset()), nullptr);
    EXPECT_TRUE(onDates->GetOffset()->IsZero());
    // Each axis keeps its own list, so the second dependency neither replaces the first nor counts
    // as a duplicate.
    EXPECT_EQ(b->GetPredecessorDependencies(t.pages).size(), 1u);
    EXPECT_EQ(b->GetPredecessorDependencies(t.dates).size(), 1u);
    // A zero date offset is written as an empty object, while an integer offset is a bare number.
    EXPECT_EQ(onDates->ToJson()["offset"], Json::Value(Json::objectValue));
}

TEST_F(DependencyRecord, JsonRefusesMissingAndUnknownMembers)
{
    const std::string pages = EventTimeline::kPagesId.ToString();
    const std::string ida = a->GetId().ToString();
    const std::string idb = b->GetId().ToString();
    const std::string unknown = Guid::NewGuid().ToString();
    struct Case {
        std::string json;
        const char* message;
    };
    // A member of the wrong type counts as missing, so the predecessor 5 gets the same message as
    // none at all. A Guid that is well formed but names nothing is reported as invalid instead.
    for (const Case& c : std::vector<Case>{
             {R"({"successor": ")" + idb + R"(", "rangeProperty": ")" + pages + "\"}",
              "EventDependency does not have a predecessor"},
             {R"({"predecessor": ")" + ida + R"(", "rangeProperty": ")" + pages + "\"}",
              "EventDependency does not have a successor"},
             {R"({"predecessor": ")" + ida + R"(", "successor": ")" + idb + "\"}",
              "EventDependency does not have a rangeProperty"},
             {R"({"predecessor": 5, "successor": ")" + idb + R"(", "rangeProperty": ")" + pages + "\"}",
              "EventDependency does not have a predecessor"},
             {R"({"predecessor": ")" + ida + R"(", "successor": ")" + idb + R"(", "rangeProperty": ")" + unknown + "\"}",
              "EventDependency has an invalid rangeProperty"},
             {R"({"predecessor": ")" + unknown + R"(", "successor": ")" + idb + R"(", "rangeProperty": ")" + pages + "\"}",
              "EventDependency has an invalid predecessor"},
             {R"({"predecessor": ")" + ida + R"(", "successor": ")" + unknown + R"(", "rangeProperty": ")" + pages + "\"}",
              "EventDependency has an invalid successor"},
         }) {
        // Cleared for each case, so that an earlier message cannot satisfy the check.
        error = ErrorReport();
        EXPECT_EQ(ReadJson(c.json), nullptr) << c.message;
        EXPECT_EQ(error.code, 3) << c.message;
        EXPECT_EQ(error.message, c.message);
    }
    // None of the refused records may have left a trace on the successor, even where only one
    // member was wrong.
    EXPECT_TRUE(b->GetPredecessorDependencies(t.pages).empty());
    // A JSON string in place of an object is refused by returning null as well.
    EXPECT_EQ(ZLEventDependency::FromJson(Json::Value("text"), t.timeline.get(), 0, error), nullptr);
}

TEST_F(DependencyRecord, ALoopIsDroppedWithALineAndNoCode)
{
    // The one dependency that is kept; the first text below would close a loop with it.
    ASSERT_NE(ReadJson(JsonOf(a, b, EventTimeline::kPagesId)), nullptr);
    ZLEvent* child = t.AddEvent("Child", 0, 1, b);
    // Besides the reversed pair, an event may not depend on itself, and a parent and its child may
    // not depend on each other in either direction.
    for (const std::string& text : {JsonOf(b, a, EventTimeline::kPagesId), JsonOf(a, a, EventTimeline::kPagesId),
                                    JsonOf(child, b, EventTimeline::kPagesId), JsonOf(b, child, EventTimeline::kPagesId)}) {
        // Captured anew for each text, which shows that every refusal prints the line exactly
        // once.
        testing::internal::CaptureStdout();
        EXPECT_EQ(ReadJson(text), nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Prevented dependency loop being loaded by timeline\n");
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(ReadXml(XmlOf(b, a)), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Prevented dependency loop being loaded by timeline\n");
    // The report is not reset in this test, so code 0 holds for all the reads above: a loop is
    // dropped without counting as a failure to load.
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(a->GetPredecessorDependencies(t.pages).size(), 0u);
    // Only the first dependency is left.
    EXPECT_EQ(t.timeline->GetEventDependencies().size(), 1u);
}

TEST_F(DependencyRecord, XmlReadsTheRangePropertyByExactName)
{
    ZLEventDependency* dependency = ReadXml(XmlOf(a, b));
    ASSERT_NE(dependency, nullptr);
    EXPECT_EQ(dependency->GetRangeProperty(), t.pages);
    EXPECT_FALSE(dependency->GetAddToEnd());
    // Read from XML, the record has no JSON to carry over when it is written later.
    EXPECT_FALSE(dependency->HasKeptJson());
    // The successor starts 2 after the predecessor's start at 0.
    EXPECT_EQ(EventTimeline::Start(b), 2);

    auto written = dependency->ToXml();
    EXPECT_EQ(written->GetName(), "EventDependency");
    EXPECT_EQ(ZellTest::ChildNames(*written),
              (std::vector<std::string>{"Offset", "PredecessorGUID", "SuccessorGUID", "RangeProperty", "AddToEnd"}));
    EXPECT_EQ(written->GetChild("RangeProperty")->GetString(), "Pages");
    EXPECT_EQ(written->GetChild("PredecessorGUID")->GetString(), a->GetId().ToString());
    EXPECT_EQ(written->GetChild("AddToEnd")->GetString(), "0");
    EXPECT_EQ(written->GetChild("Offset")->GetChild("Value")->GetString(), "2");

    // Written and read again, on a timeline whose axis was renamed since.
    t.pages->SetName("Chapters");
    error = ErrorReport();
    EXPECT_EQ(ReadXml(XmlOf(a, b, "Pages")), nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLEventDependency invalid RangeProperty element");
    error = ErrorReport();
    EXPECT_EQ(ReadXml(XmlOf(a, b, "chapters")), nullptr);
    EXPECT_EQ(error.message, "ZLEventDependency invalid RangeProperty element");
}

TEST_F(DependencyRecord, XmlFindsEventsOfOlderFilesByNumber)
{
    ZLEvent* seven = t.AddEvent("Seven", 0, 30);
    // Records number 7 by hand, as reading an event from an older file would do.
    t.timeline->SetEventGuidForLegacyId(7, seven->GetId());
    // The shared end of the three records: offset 0 from the predecessor's end.
    const std::string tail = "<RangeProperty>Pages</RangeProperty><AddToEnd>1</AddToEnd>"
                             "<Offset><Value>0</Value></Offset></EventDependency>";
    ZLEventDependency* legacy = ReadXml("<EventDependency><Predecessor>7</Predecessor><SuccessorGUID>" +
                                        b->GetId().ToString() + "</SuccessorGUID>" + tail);
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->GetPredecessor(), seven);
    EXPECT_TRUE(legacy->GetAddToEnd());
    // The numbered event runs from 0 to 30, so its end puts the successor at 30.
    EXPECT_EQ(EventTimeline::Start(b), 30);

    // With both, the Guid wins.
    ZLEventDependency* both = ReadXml("<EventDependency><Predecessor>7</Predecessor><PredecessorGUID>" +
                                      a->GetId().ToString() + "</PredecessorGUID><SuccessorGUID>" +
                                      b->GetId().ToString() + "</SuccessorGUID>" + tail);
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->GetPredecessor(), a);

    // A number nothing recorded names no event: skipped without a code.
    error = ErrorReport();
    EXPECT_EQ(ReadXml("<EventDependency><Predecessor>8</Predecessor><SuccessorGUID>" + b->GetId().ToString() +
                      "</SuccessorGUID>" + tail),
              nullptr);
    // The record is dropped, but code 0 lets the load go on; the reason goes into the details
    // only.
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(error.details.empty());
}

TEST_F(DependencyRecord, XmlRefusesMissingParts)
{
    // The parts are kept separately so that each case can leave out or spoil just one of them.
    const std::string events = "<PredecessorGUID>" + a->GetId().ToString() + "</PredecessorGUID><SuccessorGUID>" +
                               b->GetId().ToString() + "</SuccessorGUID>";
    const std::string range = "<RangeProperty>Pages</RangeProperty>";
    const std::string flag = "<AddToEnd>1</AddToEnd>";
    const std::string offset = "<Offset><Value>1</Value></Offset>";
    struct Case {
        std::string inner;
        const char* message;
    };
    // An empty "Offset" element has its own message, distinct from a missing one. Each event has
    // to be named, by Guid or by number, and the message says which of the two is absent.
    for (const Case& c : std::vector<Case>{
             {events + flag + offset, "ZLEventDependency missing RangeProperty element"},
             {events + range + offset, "ZLEventDependency missing AddToEnd element"},
             {events + range + flag, "ZLEventDependency missing Offset element"},
             {events + range + flag + "<Offset/>", "ZLEventDependency contains invalid Offset element"},
             {"<SuccessorGUID>" + b->GetId().ToString() + "</SuccessorGUID>" + range + flag + offset,
              "ZLEventDependency missing Predecessor element"},
             {"<PredecessorGUID>" + a->GetId().ToString() + "</PredecessorGUID>" + range + flag + offset,
              "ZLEventDependency missing Successor element"},
         }) {
        error = ErrorReport();
        EXPECT_EQ(ReadXml("<EventDependency>" + c.inner + "</EventDependency>"), nullptr) << c.message;
        EXPECT_EQ(error.code, 4) << c.message;
        EXPECT_EQ(error.message, c.message);
    }
    // No refused record may reach the timeline.
    EXPECT_TRUE(t.timeline->GetEventDependencies().empty());
}

TEST_F(DependencyRecord, PageFormNamesBothEventsByDisplayIdAndTitle)
{
    a->SetTitle("Design");
    // The qualified name calls the base class's setter directly, not one that ZLEvent may define
    // itself.
    a->ZLEvent_Auto::SetDisplayId("1.2");
    ZLEventDependency* dependency = t.Depend(a, b, t.YearsSpan(0), true, t.dates);
    Json::Value page(Json::objectValue);
    // The page object is filled in, not replaced, so a member already there has to survive.
    page["kept"] = 1;
    dependency->ToUiJson(page);
    EXPECT_EQ(page["kept"].asInt(), 1);
    EXPECT_EQ(page["predecessorTitle"].asString(), "1.2. Design");
    // The second event has no display id, yet the separator is still written, which gives ". B".
    EXPECT_EQ(page["successorTitle"].asString(), ". B");
    EXPECT_EQ(page["predecessorId"].asString(), a->GetId().ToString());
    EXPECT_EQ(page["successorId"].asString(), b->GetId().ToString());
    EXPECT_EQ(page["rangePropertyId"].asString(), EventTimeline::kDateId.ToString());
    // A zero offset is still listed as an entry with its precision, unlike in the JSON form, where
    // it becomes an empty object.
    EXPECT_EQ(page["offset"], ParseJson(R"([{"precision": 2, "value": 0}])"));
    EXPECT_TRUE(page["addToEnd"].asBool());
}
