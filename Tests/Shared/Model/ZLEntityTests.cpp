// An entity's file forms, the start of its first event, and the icon it takes from its type.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Shared/Model/EntityFixture.h"
#include "Shared/Model/Ranges/RangeFixtures.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::EntityTimeline;
using ZellTest::ParseElement;
using ZellTest::ParseJson;

namespace {

// Reads entities from JSON and XML, writes them back, and then changes them and their types
// through the timeline. The two forms differ in strictness: JSON drops a position or tie it can't
// read and keeps the entity, while XML refuses the whole entity. In both, a tie to an event takes
// the place of a stored position. The later tests watch two things that depend on other objects:
// the start of the first related event, and the icon, which changes along with the type's and is
// restored by undo. The fixture keeps one error report for all reads of a test.
struct Entity : ::testing::Test {
    EntityTimeline t;
    ErrorReport error;
    // Declared after the timeline because members are initialised in order and this one calls into
    // it.
    ZLEvent* war = t.AddEvent("War", 10, 10);

    std::unique_ptr<ZLEntity> FromJson(const std::string& text)
    {
        return ZLEntity::FromJson(ParseJson(text), t.timeline.get(), 0, error);
    }

    std::unique_ptr<ZLEntity> FromXml(const std::string& markup)
    {
        return ZLEntity::FromXml(*ParseElement(markup), t.timeline.get(), 0, error);
    }

    // A JSON entity of type Person with the extra members (text starting with ",").
    std::string PersonJson(const std::string& extra = "")
    {
        // The Guid is always the same, and the extra members go in last, right before the closing
        // brace.
        return R"({"guid": "d0000000-0000-4000-8000-000000000001", "name": "Ann", "entityType": ")" +
               EntityTimeline::kPersonId.ToString() + "\"" + extra + "}";
    }

    // Leaves out the offset, which then reads as zero, so the tie sits exactly on the start or the
    // end of War.
    std::string WarTie(bool addToEnd = false)
    {
        return R"({"eventGuid": ")" + war->GetId().ToString() + R"(", "addToEnd": )" + (addToEnd ? "true" : "false") +
               "}";
    }
};

}

TEST_F(Entity, JsonReadsEveryMemberAndWritesThemBackIntoTheObjectItCameFrom)
{
    const std::string dateGuid = EntityTimeline::kDateId.ToString();
    auto entity = FromJson(PersonJson(R"(, "notes": "Hero", "sortOrder": 4, "swatchColor": "mint", "icon": "star",)"
                                      R"( "futureMember": [1, 2],)"
                                      R"( "createRangePosition": {"value": 7},)"
                                      R"( "destroyRangePosition": {"timestamp": 63460972800, "precision": 2,)"
                                      R"(  "rangePropertyGuid": ")" + dateGuid + "\"}"));
    ASSERT_NE(entity, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(entity->GetId(), Guid("d0000000-0000-4000-8000-000000000001"));
    EXPECT_EQ(entity->GetName(), "Ann");
    EXPECT_EQ(entity->GetNotes(), "Hero");
    EXPECT_EQ(entity->GetSortOrder(), 4);
    EXPECT_EQ(entity->GetEntityType(), t.person);
    EXPECT_EQ(entity->GetColor(), "mint");
    EXPECT_EQ(entity->GetIcon(), "star");
    // An entity that has been read is ready for editing: it records undo and already watches its
    // type for icon changes.
    EXPECT_TRUE(entity->IsRecordingUndo());
    EXPECT_EQ(entity->GetObservedEntityType(), t.person);
    // Without "rangePropertyGuid" the start is read on the main (integer) axis.
    ASSERT_NE(entity->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(entity->GetCreateRangePosition()->GetRangeProperty(), t.pages);
    EXPECT_EQ(entity->GetCreateRangePosition()->GetValue(), 7);
    ASSERT_NE(entity->GetDestroyRangePosition(), nullptr);
    // This position names its axis by Guid, so it lands on the dates and not on the main axis.
    EXPECT_EQ(entity->GetDestroyRangePosition()->GetRangeProperty(), t.dates);
    EXPECT_EQ(entity->GetDestroyRangePosition()->GetValue(), 63460972800);

    // Clearing the end before writing matters: the entity writes into the object it came from,
    // where the old member still stands and has to be removed.
    entity->SetDestroyRangePosition(nullptr);
    Json::Value written = entity->ToJson();
    // The Guid was read in small letters and is written in capitals, so texts of Guids should not
    // be compared with the input as they stand.
    EXPECT_EQ(written["guid"], "D0000000-0000-4000-8000-000000000001");
    EXPECT_EQ(written["entityType"], EntityTimeline::kPersonId.ToString());
    EXPECT_EQ(written["swatchColor"], "mint");
    EXPECT_EQ(written["icon"], "star");
    EXPECT_EQ(written["sortOrder"], 4);
    EXPECT_EQ(written["notes"], "Hero");
    EXPECT_EQ(written["futureMember"].size(), 2u);
    EXPECT_EQ(written["createRangePosition"]["value"], 7);
    // The input named no axis for the start. The writer adds it, so a later read does not depend
    // on which axis is the main one.
    EXPECT_EQ(written["createRangePosition"]["rangePropertyGuid"], EntityTimeline::kPagesId.ToString());
    EXPECT_FALSE(written.isMember("destroyRangePosition"));
    EXPECT_FALSE(written.isMember("createEvent"));

    // What was written reads back as the same entity.
    auto again = ZLEntity::FromJson(written, t.timeline.get(), 0, error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetCreateRangePosition()->GetRangeProperty(), t.pages);
    EXPECT_EQ(again->GetCreateRangePosition()->GetValue(), 7);
    EXPECT_EQ(again->GetSortOrder(), 4);
}

TEST_F(Entity, JsonColourAndIconDefaults)
{
    // A legacy colour value becomes the nearest palette name; without any colour the entity
    // takes the template's default colour, and without an icon its type's.
    auto legacy = FromJson(PersonJson(R"(, "color": "#d0011b")"));
    ASSERT_NE(legacy, nullptr);
    EXPECT_EQ(legacy->GetColor(), "red");
    // The legacy member stays as it was in the kept object, even though the entity now works with
    // the palette name.
    EXPECT_EQ(legacy->ToJson()["color"], "#d0011b");
    auto plain = FromJson(PersonJson());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetColor(), "darkBlue");
    EXPECT_EQ(plain->GetIcon(), "person");
    // Without a sort order JSON gives 0, whereas XML gives -1.
    EXPECT_EQ(plain->GetSortOrder(), 0);
    auto garbled = FromJson(PersonJson(R"(, "color": "brown")"));
    ASSERT_NE(garbled, nullptr);
    // The text is no colour value, so a default FMColor is used. The expected name is worked out
    // from it and not spelled out, so it follows the palette.
    EXPECT_EQ(garbled->GetColor(), FMLibrary::NearestColorName(FMLibrary::FMColor())) << "read as opaque black";
}

TEST_F(Entity, JsonRefusesMissingIdentityAndKeepsGoingWithoutPartsThatDoNotRead)
{
    const std::string person = EntityTimeline::kPersonId.ToString();
    // The cases in turn: no Guid, a Guid that is a number, no name, no type, and a type Guid that
    // the timeline does not know. An unknown type gets the same message as a missing one.
    const struct {
        std::string json;
        const char* message;
    } refusals[] = {
        {R"({"name": "Ann", "entityType": ")" + person + "\"}", "Entity does not have guid"},
        {R"({"guid": 5, "name": "Ann", "entityType": ")" + person + "\"}", "Entity does not have guid"},
        {R"({"guid": "d0000000-0000-4000-8000-000000000001", "entityType": ")" + person + "\"}",
         "Entity does not have a name"},
        {R"({"guid": "d0000000-0000-4000-8000-000000000001", "name": "Ann"})", "Entity does not have a type"},
        {R"({"guid": "d0000000-0000-4000-8000-000000000001", "name": "Ann", "entityType": ")" +
             Guid::NewGuid().ToString() + "\"}",
         "Entity does not have a type"},
    };
    for (const auto& refusal : refusals) {
        // A fresh report for each case, so that code and message can only come from this read.
        error = ErrorReport{};
        EXPECT_EQ(FromJson(refusal.json), nullptr) << refusal.json;
        EXPECT_EQ(error.code, 3) << refusal.json;
        EXPECT_EQ(error.message, refusal.message) << refusal.json;
    }

    // A start that does not read is left out and its reader's error stays; so is a tie.
    error = ErrorReport{};
    auto entity = FromJson(PersonJson(R"(, "createRangePosition": {"value": "soon"}, "destroyEvent": {})"));
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(entity->GetDestroyEvent(), nullptr);
    EXPECT_EQ(error.code, 3);
    // Two parts fail here but the report holds one message, and the tie's is the one that is left.
    EXPECT_EQ(error.message, "EntityEventDependency does not have eventGuid");
}

TEST_F(Entity, ATieWinsOverAStoredPositionInBothForms)
{
    // Both ends carry a position and a tie at once, with the end tied to the end of War.
    auto json = FromJson(PersonJson(R"(, "createRangePosition": {"value": 7}, "createEvent": )" + WarTie() +
                                    R"(, "destroyRangePosition": {"value": 9}, "destroyEvent": )" + WarTie(true)));
    ASSERT_NE(json, nullptr) << error.message;
    ASSERT_NE(json->GetCreateEvent(), nullptr);
    ASSERT_NE(json->GetDestroyEvent(), nullptr);
    EXPECT_TRUE(json->GetDestroyEvent()->GetAddToEnd());
    EXPECT_EQ(json->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(json->GetDestroyRangePosition(), nullptr);

    // The ties are written, the positions are not, in the writer's order.
    auto element = json->ToXml();
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"GUID", "Name", "Notes", "Color", "Icon", "SortOrder",
                                                              "CreateEvent", "DestroyEvent", "EntityType"}));
    // XML names the type by its name, while JSON uses its Guid.
    EXPECT_EQ(element->GetChild("EntityType")->GetValue(), "Person");
    Json::Value written = json->ToJson();
    EXPECT_EQ(written["createEvent"]["eventGuid"], war->GetId().ToString());
    // The position stood in the object that was read, so the writer must remove it and not merely
    // skip it.
    EXPECT_FALSE(written.isMember("createRangePosition"));

    // Holds all that the tie reader asks for. Were one part missing, the whole entity would be
    // refused and the test would not reach its point.
    const std::string tie = "<Offset><Value>0</Value></Offset><EventGUID>" + war->GetId().ToString() +
                            "</EventGUID><AddToEnd>0</AddToEnd>";
    auto xml = FromXml("<Entity><GUID>" + Guid::NewGuid().ToString() + "</GUID><Name>Bob</Name>"
                       "<EntityType>Person</EntityType><CreateEvent>" + tie + "</CreateEvent>"
                       "<CreateRangePosition><RangeProperty>Pages</RangeProperty><Value>3</Value>"
                       "</CreateRangePosition></Entity>");
    ASSERT_NE(xml, nullptr) << error.message;
    EXPECT_NE(xml->GetCreateEvent(), nullptr);
    EXPECT_EQ(xml->GetCreateRangePosition(), nullptr);
}

TEST_F(Entity, XmlReadsByTypeNameAndWritesBack)
{
    // No icon is given, so the entity should take the one of its type, Place. The legacy colour
    // becomes a palette name as in JSON.
    auto entity = FromXml("<Entity><GUID>d0000000-0000-4000-8000-000000000001</GUID><Name>Paris</Name>"
                          "<Notes>City</Notes><Color>#d0011b</Color><SortOrder>3</SortOrder>"
                          "<DestroyRangePosition><RangeProperty>Pages</RangeProperty><Value>12</Value>"
                          "</DestroyRangePosition><EntityType>Place</EntityType><Extra/></Entity>");
    ASSERT_NE(entity, nullptr) << error.message;
    EXPECT_EQ(entity->GetName(), "Paris");
    EXPECT_EQ(entity->GetNotes(), "City");
    EXPECT_EQ(entity->GetColor(), "red");
    EXPECT_EQ(entity->GetIcon(), "map");
    EXPECT_EQ(entity->GetEntityType(), t.place);
    EXPECT_EQ(entity->GetSortOrder(), 3);
    ASSERT_NE(entity->GetDestroyRangePosition(), nullptr);
    EXPECT_EQ(entity->GetDestroyRangePosition()->GetValue(), 12);

    auto element = entity->ToXml();
    EXPECT_EQ(element->GetName(), "Entity");
    // The unknown Extra element is gone: XML output is built anew from what the entity knows,
    // unlike JSON, which keeps unknown members.
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"GUID", "Name", "Notes", "Color", "Icon", "SortOrder",
                                                              "DestroyRangePosition", "EntityType"}));
    auto again = ZLEntity::FromXml(*element, t.timeline.get(), 0, error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetId(), entity->GetId());
    // The colour now comes from the entity's own output, so this shows that the written form reads
    // back to the same palette name.
    EXPECT_EQ(again->GetColor(), "red");
    EXPECT_EQ(again->GetIcon(), "map");
    EXPECT_EQ(again->GetDestroyRangePosition()->GetValue(), 12);

    auto unsorted = FromXml("<Entity><GUID>" + Guid::NewGuid().ToString() +
                            "</GUID><Name>Rome</Name><EntityType>Place</EntityType></Entity>");
    ASSERT_NE(unsorted, nullptr);
    EXPECT_EQ(unsorted->GetSortOrder(), -1);
}

// Without a Color element the number picks the colour by its remainder over the three colours: 4 %
// 3 = 1 gives the second, 3 % 3 = 0 the first. The number is taken as unsigned, so -1 also has a
// valid remainder, 0.
TEST_F(Entity, XmlOfOlderFilesTakesTheTemplatesColoursInTurnByNumber)
{
    // Colours in Guid order: Sky, Sea, Sun. Number 4 is the second; a file's GUID counts as 0.
    const struct {
        std::string id;
        const char* colour;
    } cases[] = {
        {"<ID>4</ID>", "darkBlue"},
        {"<ID>3</ID>", "lightBlue"},
        {"<ID>-1</ID>", "lightBlue"},  // 2^64 - 1 is a multiple of 3
        {"<GUID>" + Guid::NewGuid().ToString() + "</GUID>", "lightBlue"},
    };
    for (const auto& c : cases) {
        auto entity = FromXml("<Entity>" + c.id + "<Name>Ann</Name><EntityType>Person</EntityType></Entity>");
        ASSERT_NE(entity, nullptr) << c.id;
        EXPECT_EQ(entity->GetColor(), c.colour) << c.id;
        // An entity known only by an older number still ends up with a Guid.
        EXPECT_FALSE(entity->GetId().IsNull()) << c.id;
    }
}

TEST_F(Entity, XmlRefusesMissingAndUnreadableParts)
{
    // The three parts an entity can't do without. Each case leaves one out, or has them all and
    // spoils a single part.
    const std::string name = "<Name>Ann</Name>";
    const std::string type = "<EntityType>Person</EntityType>";
    const std::string id = "<GUID>" + Guid::NewGuid().ToString() + "</GUID>";
    // Type names are matched with their case, so "person" does not find Person. A position without
    // a RangeProperty is refused here, while JSON would fall back to the main axis.
    const struct {
        std::string body;
        const char* message;
    } cases[] = {
        {name + type, "ZLEntity missing ID element"},
        {id + type, "ZLEntity missing Name element"},
        {id + name, "ZLEntity missing EntityType element"},
        {id + name + "<EntityType>person</EntityType>", "ZLEntity contains invalid EntityType element"},
        {id + name + type + "<CreateRangePosition><Value>1</Value></CreateRangePosition>",
         "ZLEntity contains invalid CreateRangePosition element"},
        {id + name + type + "<DestroyRangePosition><RangeProperty>Nowhere</RangeProperty></DestroyRangePosition>",
         "ZLEntity contains invalid DestroyRangePosition element"},
        {id + name + type + "<CreateEvent><AddToEnd>1</AddToEnd></CreateEvent>",
         "ZLEntity contains invalid CreateEvent element"},
        {id + name + type + "<DestroyEvent/>", "ZLEntity contains invalid DestroyEvent element"},
    };
    for (const auto& c : cases) {
        // Each case fails with code 4, so a report carried over would hide a case that sets none.
        error = ErrorReport{};
        EXPECT_EQ(FromXml("<Entity>" + c.body + "</Entity>"), nullptr) << c.body;
        EXPECT_EQ(error.code, 4) << c.body;
        EXPECT_EQ(error.message, c.message) << c.body;
    }
}

TEST_F(Entity, FirstEventPositionIsTheEarliestPlacedRelatedStart)
{
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    EXPECT_EQ(ann->GetFirstEventPosition(t.pages), nullptr);

    ZLEvent* late = t.AddEvent("Late", 40, 1);
    // The later event is related first, so taking the first relation would give 40 and not the
    // right answer, 10.
    t.Relate(late, ann, t.lead);
    t.Relate(war, ann, t.lead);
    // Compares pointers: the result is the event's own position object, not a copy, so it is tied
    // to that event's lifetime.
    EXPECT_EQ(ann->GetFirstEventPosition(t.pages), war->GetRangeValue(EntityTimeline::kPagesId)->GetPosition());

    // An event without a place on the axis has no start to compare.
    ZLEvent* unplaced = t.AddEvent("Unplaced", 1, 1);
    // Its start of 1 would come before War's 10. Once the value on this axis is removed, the event
    // must be passed over and not end the search.
    unplaced->RemoveRangeValue(unplaced->GetRangeValue(EntityTimeline::kPagesId));
    t.Relate(unplaced, ann, t.guest);
    EXPECT_EQ(ann->GetFirstEventPosition(t.pages)->GetValue(), 10);
    EXPECT_EQ(ZLTimeline::FindFirstEventOfEntity(ann, t.pages), war);
}

namespace {

// Two entities share the type Person and one has Place, so each test can tell whom a change of
// icon reaches and whom it leaves alone.
struct Icons : Entity {
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEntity* bob = t.AddEntity("Bob", t.person);
    ZLEntity* paris = t.AddEntity("Paris", t.place);
};

}

// The new icon is copied into the entities while the step is open, so one undo takes back the type
// and its entities together.
TEST_F(Icons, ATypesNewIconReachesEveryEntityOfTheTypeAndOneUndoRestoresThem)
{
    t.Step([&] { t.person->SetIcon("crown"); });
    EXPECT_EQ(ann->GetIcon(), "crown");
    EXPECT_EQ(bob->GetIcon(), "crown");
    EXPECT_EQ(paris->GetIcon(), "map");

    t.manager.Undo();
    EXPECT_EQ(t.person->GetIcon(), "person");
    EXPECT_EQ(ann->GetIcon(), "person");
    EXPECT_EQ(bob->GetIcon(), "person");
    // Redo has to repeat the change for the entities as well as for the type.
    t.manager.Redo();
    EXPECT_EQ(ann->GetIcon(), "crown");
    EXPECT_EQ(bob->GetIcon(), "crown");
}

TEST_F(Icons, UndoBringsBackAnIconOfTheEntitysOwn)
{
    t.Step([&] { ann->SetIcon("star"); });
    t.Step([&] { t.person->SetIcon("crown"); });
    // A type's new icon also replaces one that was set on the entity itself.
    EXPECT_EQ(ann->GetIcon(), "crown");
    t.manager.Undo();
    // Undo returns to "star" and not to the type's "person", so the earlier icon of each entity
    // has to be recorded, not derived from the type.
    EXPECT_EQ(ann->GetIcon(), "star");
    EXPECT_EQ(bob->GetIcon(), "person");
    t.manager.Redo();
    EXPECT_EQ(ann->GetIcon(), "crown");
    EXPECT_EQ(bob->GetIcon(), "crown");
}

TEST_F(Icons, AnEntityFollowsTheTypeItHasNowAlsoAfterUndo)
{
    t.Step([&] { ann->SetEntityType(t.place); });
    t.Step([&] { t.person->SetIcon("crown"); });
    // Changing the type leaves the icon as it was: not "map" from the new type, nor "crown" from
    // the old one, which is no longer followed.
    EXPECT_EQ(ann->GetIcon(), "person");
    t.Step([&] { t.place->SetIcon("tower"); });
    // The entity takes an icon from its new type only when that type's icon changes.
    EXPECT_EQ(ann->GetIcon(), "tower");

    t.manager.Undo();
    t.manager.Undo();
    // Three steps are taken back, the latest first: the tower, the crown and the change of type.
    t.manager.Undo();
    EXPECT_EQ(ann->GetEntityType(), t.person);
    EXPECT_EQ(ann->GetIcon(), "person");
    t.Step([&] { t.place->SetIcon("castle"); });
    // Undoing the change of type must also switch which type is watched. Otherwise the castle
    // would arrive here and the king below would not.
    EXPECT_EQ(ann->GetIcon(), "person");
    t.Step([&] { t.person->SetIcon("king"); });
    EXPECT_EQ(ann->GetIcon(), "king");
}
