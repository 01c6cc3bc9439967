// Files of the first version, opened as timelines on the built-in template.

#include <gtest/gtest.h>

#include <functional>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Calendar/ZLDatePrecision.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"
#include "Support/CalendarFixtures.h"
#include "Support/TestServices.h"
#include "Support/XmlFixtures.h"

using FMLibrary::FMXmlElement;

namespace {

// The result must contain the literal tag <Calendar>, because the failure table further down
// searches the finished text for it.
std::string Calendar()
{
    return ZellTest::Version1CalendarXml(R"(<CalendarType>0</CalendarType><MaximumPrecision>8</MaximumPrecision>)");
}

// Three labels (two near palette hues, one grey), a person who shares a name with an arc,
// a place, and three events: a war, a battle in it with a date given with extra blanks, and
// the founding of Rome at which Ann is born.
std::string Fixture()
{
    // The tests edit this text by searching for exact substrings and changing the first hit, so
    // its spelling, blanks and order matter. "1 2000 1 1 0 0 0", for instance, has to occur first
    // in War, the event the date failures are aimed at. Entities use both ways of giving a name,
    // the attribute and the child element.
    return "<Timeline>" + Calendar() + R"(
<Labels>
  <Label><Name>Work</Name><Color>1 0 0 1</Color></Label>
  <Label Name="Home"><Colour>0 0 1 1</Colour></Label>
  <Label><Name>Dull</Name><Color>0.5 0.5 0.5 1</Color></Label>
  <Label><Name>Red</Name><Color>0.2 0.2 0.2 1</Color></Label>
</Labels>
<Entities>
  <Entity Name="annie"><Name>Ann</Name><EntityType>Person</EntityType><Notes>Writer</Notes>
    <Color>0 1 0 1</Color><AgeAtFirstEvent Units="Years">30</AgeAtFirstEvent></Entity>
  <Entity Name="Main"><EntityType>Person</EntityType></Entity>
  <Entity><Name>Rome</Name><EntityType>Place</EntityType></Entity>
</Entities>
<Arcs>
  <Arc><Name>Main</Name><Description>The story</Description></Arc>
  <Arc Name="Side"/>
</Arcs>
<Events>
  <Event ID="1"><EventTitle>War</EventTitle><Description>Long</Description><Completed>1</Completed>
    <StartDate>1 2000 1 1 0 0 0</StartDate><Duration Unit="Year">5</Duration><Label>Work</Label>
    <Tags><Tag>war</Tag><Tag>WAR</Tag><Tag>army</Tag></Tags><Arc>Main</Arc>
    <Relationships><Relationship><Entity>annie</Entity><ParticipationLevel>1</ParticipationLevel></Relationship>
    </Relationships></Event>
  <Event ID="2"><EventTitle>Battle</EventTitle><StartDate>  1  2001   3 4 5 6 7 </StartDate>
    <ShowTime>0</ShowTime><Label>Nowhere</Label><Arc>Side</Arc>
    <ExternalLinks><ExternalLink><AbsolutePath>https://example.org/b</AbsolutePath><RelativePath></RelativePath>
    </ExternalLink><ExternalLink><AbsolutePath>/only</AbsolutePath></ExternalLink></ExternalLinks>
    <Relationships><Relationship><Entity>Main</Entity><ParticipationLevel>3</ParticipationLevel></Relationship>
      <Relationship><Entity>Rome</Entity></Relationship></Relationships></Event>
  <Event ID="3"><EventTitle>Founding</EventTitle><StartDate>1 2010 6 1 0 0 0</StartDate><ShowMonth>0</ShowMonth>
    <Label>Home</Label><Arc>Main</Arc>
    <Relationships><Relationship><Entity>Ann</Entity><ParticipationLevel>4</ParticipationLevel></Relationship>
    </Relationships></Event>
</Events>
<Narratives/>
</Timeline>)";
}

// Each test gets its own instance and therefore an empty error at the start. A test that reads
// more than once has to clear it between readings.
struct Version1 : ::testing::Test {
    ErrorReport error;

    // The destructor also runs when an ASSERT has left the test body early, which a call on the
    // body's last line would not.
    ~Version1() override { ZellTest::ResetTestServices(); }

    // Null has two causes here. Text that is not well formed returns before the timeline reader
    // runs and leaves error untouched, while a refused timeline fills it in. A test that expects
    // null therefore has to check the code as well.
    std::unique_ptr<ZLTimeline> Read(const std::string& text)
    {
        auto document = ZellTest::ParseXml(text);
        if (!document)
            return nullptr;
        return ZLTimeline::FromVersion1XmlDocument(*document, "/tmp/old.zellxml", error);
    }

    // The file numbers its events 1 to 3 but the timeline keys them by Guid, so the tests look
    // them up by title. Titles have to stay unique in the fixture, since the first match in map
    // order is returned. Null means no match.
    static ZLEvent* Titled(const ZLTimeline& timeline, const std::string& title)
    {
        for (const auto& [id, event] : timeline.GetEvents()) {
            if (event->GetTitle() == title)
                return event;
        }
        return nullptr;
    }

    // Expects an event that holds a value for the "Date" property with a date as its position;
    // neither step is checked.
    static const ZLDate& Start(const ZLTimeline& timeline, const ZLEvent* event)
    {
        // An event keeps its range values by property id, so the name goes through the template
        // first.
        const ZLRangeProperty* dates = timeline.GetMetaTemplate()->FindRangePropertyByName("Date");
        const auto* position = dynamic_cast<const ZLDateRangePosition*>(
            event->GetRangeValue(dates->GetId())->GetPosition());
        // The qualified name selects the getter of the _Auto base, even if the derived class has
        // one of the same name.
        return position->ZLDateRangePosition_Auto::GetValue();
    }
};

}

// One reading is checked from the template outwards, since events refer to its colours and roles.
// ASSERT is used where later lines dereference the result, EXPECT where the remaining checks still
// make sense after a failure.
TEST_F(Version1, FixtureOpensWithColoursEntitiesArcsAndEvents)
{
    auto timeline = Read(Fixture());
    ASSERT_NE(timeline, nullptr) << error.message;
    EXPECT_EQ(error.code, 0) << error.message;
    // Undo recording has to be on once the file is open, or the first edits could not be undone.
    EXPECT_TRUE(timeline->IsRecordingUndo());
    const ZLTemplate* metaTemplate = timeline->GetMetaTemplate();

    // Labels: two palette colours renamed, two new ones; the other palette colours are gone.
    EXPECT_EQ(metaTemplate->GetColors().size(), 4u);
    ASSERT_NE(metaTemplate->FindColorByName("Work"), nullptr);
    // Home gives its name as an attribute and its colour in an element spelled Colour, so this
    // lookup covers the second form of both.
    ASSERT_NE(metaTemplate->FindColorByName("Home"), nullptr);
    ASSERT_NE(metaTemplate->FindColorByName("Dull"), nullptr);
    // This label is dark grey in the file, 0.2 in each channel, so the name has to come from the
    // label and not from the hue. With four names found and a size of 4 there is no room for a
    // leftover palette colour.
    ASSERT_NE(metaTemplate->FindColorByName("Red"), nullptr);
    // Pure red and pure blue must not end up on the same palette entry.
    EXPECT_NE(metaTemplate->FindColorByName("Work")->GetColor(), metaTemplate->FindColorByName("Home")->GetColor());

    // Unused entity types go, except Arc and Person.
    std::vector<std::string> types;
    for (const auto& [id, type] : metaTemplate->GetTypes())
        types.push_back(type->GetName());
    // The map is ordered by id, which says nothing about the names, so they are sorted before the
    // comparison.
    std::sort(types.begin(), types.end());
    EXPECT_EQ(types, (std::vector<std::string>{"Arc", "Person", "Place"}));

    // The arc named like a person is renamed; events naming it still find it.
    ZLEntity* mainArc = timeline->FindEntityByName("Main Arc");
    // The person Main already holds the name, so the arc Main becomes "Main Arc". War and Founding
    // still say <Arc>Main</Arc> and have to reach the arc, while Battle's relationship to Main has
    // to reach the person.
    ASSERT_NE(mainArc, nullptr);
    EXPECT_EQ(mainArc->GetEntityType()->GetName(), "Arc");
    EXPECT_EQ(mainArc->GetNotes(), "The story");
    // Her element has the attribute "annie" and the child "Ann", and the child becomes the name.
    // Both still work as references: War uses the first, Founding the second, and an unresolved
    // one would have failed the whole reading.
    ZLEntity* ann = timeline->FindEntityByName("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->GetNotes(), "Writer");
    // Three entities and two arcs, since arcs become entities too.
    EXPECT_EQ(timeline->GetEntities().size(), 5u);

    ZLEvent* war = Titled(*timeline, "War");
    ZLEvent* battle = Titled(*timeline, "Battle");
    ZLEvent* founding = Titled(*timeline, "Founding");
    ASSERT_TRUE(war && battle && founding);
    EXPECT_EQ(war->GetColor()->GetName(), "Work");
    EXPECT_EQ(battle->GetColor()->GetName(), "Red");  // its label names no colour
    // Tags are compared without regard to case and the first spelling stays: war, WAR, army gives
    // war, army in file order.
    EXPECT_EQ(war->GetTags(), (std::vector<std::string>{"war", "army"}));
    EXPECT_EQ(war->GetValues().size(), 2u);
    // War's element states no priority, so this is the value an event is given without one.
    EXPECT_EQ(war->GetPriority(), 500);
    // The arc of an event is not a field of its own; it becomes a relationship to the arc's
    // entity.
    EXPECT_NE(war->GetRelationship(mainArc->GetId()), nullptr);
    // Participation level 1 in the file turns into the role of this name.
    EXPECT_EQ(war->GetRelationship(ann->GetId())->GetRole()->GetName(), "Observer");
    EXPECT_EQ(battle->GetRelationship(timeline->FindEntityByName("Rome")->GetId())->GetRole()->GetName(), "Place");  // the type's only role
    // Battle lists two links, the second without a RelativePath element, and only one of the two
    // is kept.
    EXPECT_EQ(battle->GetExternalLinks().size(), 1u);
    // The file's own number for an event still leads to the Guid it was given on opening.
    EXPECT_EQ(timeline->GetEventGuidForVersion1Id(2), battle->GetId());

    // Dates and precisions.
    const ZLDate& warStart = Start(*timeline, war);
    EXPECT_EQ(warStart.year, 2000);
    // War has none of the Show flags, so its date keeps all parts down to the second.
    EXPECT_EQ(warStart.precision, ZLDatePrecisionSecond);
    const ZLDate& battleStart = Start(*timeline, battle);
    EXPECT_EQ(battleStart.year, 2001);
    // Runs of blanks count as one separator and those at the ends are ignored: "  1  2001   3 4 5
    // 6 7 " still has 2001 as its second part and 3 as its third.
    EXPECT_EQ(battleStart.month, 3);
    // ShowTime 0 cuts the precision to the day, although the text gives a time of day.
    EXPECT_EQ(battleStart.precision, ZLDatePrecisionDay);
    // ShowMonth 0 goes further and leaves only the year of 2010 6 1.
    EXPECT_EQ(Start(*timeline, founding).precision, ZLDatePrecisionYear);

    // Ann's age ties her start to her first event, replacing the tie of her birth.
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    // War in 2000 comes before Founding in 2010, so it is her first event, and level 4 in Founding
    // no longer decides her start.
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), war);
    const auto* offset = dynamic_cast<const ZLDateRangeSpan*>(ann->GetCreateEvent()->GetOffset());
    ASSERT_NE(offset, nullptr);
    // The offset runs from the event back to her start, hence the minus sign: 30 years old in 2000
    // puts the start in 1970.
    EXPECT_EQ(offset->GetValue().years, -30);
    ZLEntity* mainPerson = timeline->FindEntityByName("Main");
    ASSERT_NE(mainPerson->GetDestroyEvent(), nullptr);
    // Level 3 in Battle ties the end of the person to that event.
    EXPECT_EQ(mainPerson->GetDestroyEvent()->GetEvent(), battle);

    // Unit scales fitted to ten years; the page's state of an upgraded file.
    auto* dates = dynamic_cast<ZLDateRangeProperty*>(metaTemplate->FindRangePropertyByName("Date"));
    // The starts run from 2000 to 2010. The three scales have to stay in rising order, here week,
    // decade, century.
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetMinUnitScale(), "week");
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "decade");
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "century");
    EXPECT_EQ(timeline->GetUIStateValue("DisplayEventMoreInfoLeftColumn").GetArray().size(), 3u);
    // Page state is kept as strings, so a flag that is on reads "1" and not true.
    EXPECT_EQ(timeline->GetUIStateValue("InspectorOpen").GetString(), "1");
    // The page groups by the Arc type, so the stored id has to belong to a type that survived the
    // removal of unused ones.
    EXPECT_EQ(timeline->GetUIStateValue("GroupByTypeGUID").GetString(),
              metaTemplate->FindEntityTypeByName("Arc")->GetId().ToString());
    EXPECT_EQ(timeline->GetUIStateValue("DisplayScrollingBehaviour").GetString(), "bounce");
}

// All three events start together, so the starts span no time at all. War keeps its duration of
// five years, and the scales still come out finest.
TEST_F(Version1, EventsAtOneInstantGetTheFinestUnitScales)
{
    std::string text = Fixture();
    // Both strings must match the fixture to the blank. If one is not found, replace is called
    // with npos and throws std::out_of_range, which fails the test.
    for (const char* date : {"  1  2001   3 4 5 6 7 ", "1 2010 6 1 0 0 0"})
        text.replace(text.find(date), std::string(date).size(), "1 2000 1 1 0 0 0");
    auto timeline = Read(text);
    ASSERT_NE(timeline, nullptr) << error.message;
    auto* dates = dynamic_cast<ZLDateRangeProperty*>(timeline->GetMetaTemplate()->FindRangePropertyByName("Date"));
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetMinUnitScale(), "second");
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetDefaultUnitScale(), "hour");
    EXPECT_EQ(dates->ZLDateRangeProperty_Auto::GetMaxUnitScale(), "day");
    // There is no length to fit, so the scale is exactly zero and comparing doubles for equality
    // is sound.
    EXPECT_EQ(dates->GetUnitScale(), 0.0);
}

TEST_F(Version1, EveryFailureNamesTheFirstPartThatDoesNotRead)
{
    // Each row is the text to find, its replacement and the message expected. One edit breaks one
    // part, so the message shows which check stopped the reading. Type names are case sensitive,
    // so "place" is refused. The year of twenty nines does not fit in 64 bits and counts as
    // unreadable rather than being cut down. Arcs are read as entities and share their message for
    // a missing name.
    const std::vector<std::pair<std::pair<std::string, std::string>, const char*>> cases{
        {{"<Calendar>", "<NoCalendar>"}, "Old timeline format missing Calendar element"},
        {{"<Labels>", "<L>"}, "Old timeline format missing labels element"},
        {{"<Entities>", "<E>"}, "Old timeline format missing entities element"},
        {{"<Entity><Name>Rome</Name>", "<Entity>"}, "Old timeline format entity does not have a name"},
        {{"<EntityType>Place</EntityType>", ""}, "Old timeline format entity does not have a type"},
        {{"<EntityType>Place</EntityType>", "<EntityType>place</EntityType>"},
         "Old timeline format entity has an invalid type"},
        {{"<Arcs>", "<A>"}, "Old timeline format missing arcs element"},
        {{"<Arc Name=\"Side\"/>", "<Arc/>"}, "Old timeline format entity does not have a name"},
        {{"<Events>", "<Ev>"}, "Old timeline format missing events element"},
        {{"<EventTitle>War</EventTitle>", ""}, "Old timeline format event does not have a title"},
        {{"<StartDate>1 2000 1 1 0 0 0</StartDate>", ""}, "Old timeline format event does not have a start date"},
        {{"1 2000 1 1 0 0 0", "1 2000 1 1"}, "Old timeline format event has an invalid start date"},
        {{"1 2000 1 1 0 0 0", "1 2000 Jan 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        {{"1 2000 1 1 0 0 0", "1 99999999999999999999 1 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        // Components the calendar has no place for: an era or a month past its lists.
        {{"1 2000 1 1 0 0 0", "5 2000 1 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        {{"1 2000 1 1 0 0 0", "1 2000 13 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        {{"1 2000 1 1 0 0 0", "1 2000 0 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        {{"1 2000 1 1 0 0 0", "-1 2000 1 1 0 0 0"},
         "Old timeline format event has invalid date component that cannot be read"},
        {{"<Arc>Side</Arc>", ""}, "Old timeline format event does not have an arc"},
        {{"<Arc>Side</Arc>", "<Arc>Elsewhere</Arc>"}, "Old timeline format event has invalid arc"},
        {{"<Entity>Rome</Entity>", ""}, "Old timeline format relationship does not have an entity"},
        {{"<Entity>Rome</Entity>", "<Entity>Paris</Entity>"},
         "Old timeline format event relationship has invalid entity"},
    };
    for (const auto& [change, message] : cases) {
        std::string text = Fixture();
        const size_t at = text.find(change.first);
        // If the fixture no longer contains the text, the case would run on an unchanged file, so
        // the test stops here.
        ASSERT_NE(at, std::string::npos) << change.first;
        text.replace(at, change.first.size(), change.second);
        // A renamed wrapper is closed under its new name.
        if (change.first.back() == '>' && change.first.find(' ') == std::string::npos &&
            change.first.find('<', 1) == std::string::npos && !change.second.empty()) {
            // For "<Labels>" changed to "<L>" this looks for "</Labels>" and writes "</L>".
            // Otherwise the text would not be well formed, Read would return before the timeline
            // reader ran, and the code would stay 0. Rows that replace a whole element contain a
            // second '<' or a space and are left out by the condition.
            const std::string closing = "</" + change.first.substr(1);
            const size_t end = text.find(closing, at);
            if (end != std::string::npos)
                text.replace(end, closing.size(), "</" + change.second.substr(1));
        }
        // The member outlives the loop turn, so a message left from the previous row could
        // otherwise pass for this one.
        error = ErrorReport();
        EXPECT_EQ(Read(text), nullptr) << change.second;
        // Every refusal has the same code; only the message tells them apart.
        EXPECT_EQ(error.code, 4) << change.second;
        EXPECT_EQ(error.message, message) << change.second;
    }
}

TEST_F(Version1, AFileWithoutLabelsStillGivesEveryEventAColour)
{
    std::string text = Fixture();
    const size_t start = text.find("<Labels>");
    // find gives the start of the closing tag, so its length is added to take the tag out as well.
    // An empty <Labels/> goes in because a file with no labels element at all is refused.
    const size_t end = text.find("</Labels>") + std::string("</Labels>").size();
    text.replace(start, end - start, "<Labels/>");
    auto timeline = Read(text);
    ASSERT_NE(timeline, nullptr) << error.message;
    // One colour has to remain, as the labels Work, Nowhere and Home that the events name now
    // match nothing.
    EXPECT_EQ(timeline->GetMetaTemplate()->GetColors().size(), 1u);
    for (const auto& [id, event] : timeline->GetEvents())
        EXPECT_NE(event->GetColor(), nullptr) << event->GetTitle();
}
