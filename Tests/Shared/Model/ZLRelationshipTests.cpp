// A relationship's file forms, and the entity's age that the page shows beside it.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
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

struct Relationship : ::testing::Test {
    EntityTimeline t;
    ErrorReport error;
    ZLEntity* ann = t.AddEntity("Ann", t.person);
    ZLEvent* party = t.AddEvent("Party", 30, 1);

    std::unique_ptr<ZLRelationship> FromJson(const Json::Value& json)
    {
        return ZLRelationship::FromJson(json, t.timeline.get(), party, 0, error);
    }

    std::unique_ptr<ZLRelationship> FromXml(const std::string& markup)
    {
        return ZLRelationship::FromXml(*ParseElement(markup), t.timeline.get(), party);
    }

    Json::Value Json(const std::string& entity, const std::string& role)
    {
        Json::Value json(Json::objectValue);
        json["entity"] = entity;
        json["role"] = role;
        return json;
    }
};

}

TEST_F(Relationship, JsonReadsEntityAndRoleByGuidAndFilesItWithTheEntity)
{
    Json::Value json = Json(ann->GetId().ToString(), EntityTimeline::kGuestId.ToString());
    json["percentAllocated"] = 0.25;
    json["futureMember"] = "kept";
    auto relationship = FromJson(json);
    ASSERT_NE(relationship, nullptr);
    EXPECT_EQ(relationship->GetEvent(), party);
    EXPECT_EQ(relationship->GetEntity(), ann);
    EXPECT_EQ(relationship->GetRole(), t.guest);
    EXPECT_FLOAT_EQ(relationship->GetPercentAllocated(), 0.25f);
    EXPECT_EQ(ann->GetRelationship(party->GetId()), relationship.get());
    EXPECT_TRUE(relationship->IsRecordingUndo());

    Json::Value written = relationship->ToJson();
    EXPECT_EQ(written["entity"], ann->GetId().ToString());
    EXPECT_EQ(written["role"], EntityTimeline::kGuestId.ToString());
    EXPECT_EQ(written["percentAllocated"].asFloat(), 0.25f);
    EXPECT_EQ(written["futureMember"], "kept");
    EXPECT_EQ(error.code, 0);
}

TEST_F(Relationship, JsonWithoutShareTakesAllOfIt)
{
    auto relationship = FromJson(Json(ann->GetId().ToString(), EntityTimeline::kLeadId.ToString()));
    ASSERT_NE(relationship, nullptr);
    EXPECT_FLOAT_EQ(relationship->GetPercentAllocated(), 1.0f);
    auto element = relationship->ToXml();
    EXPECT_EQ(element->GetName(), "Relationship");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"Entity", "Role", "PercentAllocated"}));
    EXPECT_EQ(element->GetChild("Entity")->GetValue(), "Ann");
    EXPECT_EQ(element->GetChild("Role")->GetValue(), "Lead");
    EXPECT_EQ(element->GetChild("PercentAllocated")->GetValue(), "1");
}

// A share is a float: written as its shortest text that reads back as the same float, so 0.3
// is "0.3" in XML and the double 0.3 in JSON (whose file writer writes it "0.3"), never
// "0.300000" (which loses small shares) nor 0.30000001192092896.
TEST_F(Relationship, SharesAreWrittenAsTheirShortestText)
{
    const struct {
        float share;
        const char* text;
    } cases[] = {{0.3f, "0.3"}, {0.1f, "0.1"}, {1.0f / 3.0f, "0.33333334"}, {1e-7f, "1e-07"}, {0.25f, "0.25"},
                 {0.0f, "0"}, {2.5e9f, "2.5e+09"}};
    std::vector<std::unique_ptr<ZLRelationship>> kept;
    int day = 50;
    for (const auto& c : cases) {
        Json::Value json = Json(ann->GetId().ToString(), EntityTimeline::kGuestId.ToString());
        json["percentAllocated"] = c.share;
        kept.push_back(ZLRelationship::FromJson(json, t.timeline.get(), t.AddEvent(c.text, day++, 1), 0, error));
        ASSERT_NE(kept.back(), nullptr) << c.text;
        EXPECT_EQ(kept.back()->ToXml()->GetChild("PercentAllocated")->GetValue(), c.text);
        EXPECT_EQ(kept.back()->ToJson()["percentAllocated"].asDouble(), std::stod(c.text));
        kept.push_back(ZLRelationship::FromXml(
            *ParseElement(std::string("<Relationship><Entity>Ann</Entity><Role>Guest</Role><PercentAllocated>") +
                          c.text + "</PercentAllocated></Relationship>"),
            t.timeline.get(), t.AddEvent(c.text, day++, 1)));
        ASSERT_NE(kept.back(), nullptr) << c.text;
        EXPECT_EQ(kept.back()->GetPercentAllocated(), c.share) << c.text;
    }
}

TEST_F(Relationship, JsonRefusals)
{
    ZLEntity* paris = t.AddEntity("Paris", t.place);
    const std::string annId = ann->GetId().ToString();
    struct Case {
        const char* name;
        Json::Value json;
        int code;  // -1: the earlier error stays
        const char* message;
    };
    Json::Value noEntity(Json::objectValue);
    noEntity["role"] = EntityTimeline::kLeadId.ToString();
    Json::Value numberEntity = noEntity;
    numberEntity["entity"] = 7;
    Json::Value noRole(Json::objectValue);
    noRole["entity"] = annId;
    const Case cases[] = {
        {"no entity", noEntity, 3, "relationship is missing entity"},
        {"entity as a number", numberEntity, 3, "relationship is missing entity"},
        {"unknown entity", Json(Guid::NewGuid().ToString(), EntityTimeline::kLeadId.ToString()), 3,
         "relationship has invalid entity"},
        {"no role", noRole, -1, ""},
        {"role of another type", Json(paris->GetId().ToString(), EntityTimeline::kLeadId.ToString()), -1, ""},
        {"unknown role", Json(annId, Guid::NewGuid().ToString()), -1, ""},
    };
    for (const Case& c : cases) {
        error = ErrorReport{9, "earlier", {}};
        EXPECT_EQ(FromJson(c.json), nullptr) << c.name;
        EXPECT_EQ(error.code, c.code < 0 ? 9 : c.code) << c.name;
        EXPECT_EQ(error.message, c.code < 0 ? "earlier" : c.message) << c.name;
    }
    EXPECT_TRUE(ann->GetRelationships().empty());
}

// The event keeps one relationship per entity; a second one read for the pair would leave the
// entity filing a relationship that the event dropped.
TEST_F(Relationship, ASecondRelationshipOfAnEntityInOneEventIsDroppedInBothForms)
{
    std::vector<std::unique_ptr<ZLRelationship>> kept;
    kept.push_back(FromJson(Json(ann->GetId().ToString(), EntityTimeline::kLeadId.ToString())));
    ASSERT_NE(kept.back(), nullptr);
    error = ErrorReport{};
    EXPECT_EQ(FromJson(Json(ann->GetId().ToString(), EntityTimeline::kGuestId.ToString())), nullptr);
    EXPECT_EQ(FromXml("<Relationship><Entity>Ann</Entity><Role>Guest</Role></Relationship>"), nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(ann->GetRelationship(party->GetId()), kept.back().get());
    EXPECT_EQ(kept.back()->GetRole(), t.lead);

    // Another event of the same entity is no second relationship.
    ZLEvent* later = t.AddEvent("Later", 40, 1);
    auto other = ZLRelationship::FromXml(*ParseElement("<Relationship><Entity>Ann</Entity><Role>Guest</Role></Relationship>"),
                                         t.timeline.get(), later);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ann->GetRelationships().size(), 2u);
}

TEST_F(Relationship, XmlNamesEntityAndRoleAndTakesTheFirstEntityOfTheNameInGuidOrder)
{
    ZLEntity* low = t.AddEntity("Twin", t.person, 0, Guid("00000000-0000-4000-8000-000000000001"));
    t.AddEntity("Twin", t.person, 0, Guid("f0000000-0000-4000-8000-000000000001"));
    auto relationship = FromXml("<Relationship><Entity>Twin</Entity><Role>Guest</Role>"
                                "<PercentAllocated>0.5</PercentAllocated></Relationship>");
    ASSERT_NE(relationship, nullptr);
    EXPECT_EQ(relationship->GetEntity(), low);
    EXPECT_EQ(relationship->GetRole(), t.guest);
    EXPECT_FLOAT_EQ(relationship->GetPercentAllocated(), 0.5f);
    EXPECT_EQ(low->GetRelationship(party->GetId()), relationship.get());

    auto whole = FromXml("<Relationship><Entity>Ann</Entity><Role>Lead</Role></Relationship>");
    ASSERT_NE(whole, nullptr);
    EXPECT_FLOAT_EQ(whole->GetPercentAllocated(), 1.0f);
    t.AddEntity("Bea", t.person);
    auto garbled = FromXml("<Relationship><Entity>Bea</Entity><Role>Lead</Role>"
                           "<PercentAllocated>lots</PercentAllocated></Relationship>");
    ASSERT_NE(garbled, nullptr);
    EXPECT_FLOAT_EQ(garbled->GetPercentAllocated(), 0.0f);

    // Names are exact; a missing or unknown entity or role gives nothing.
    for (const char* markup : {"<Relationship><Role>Lead</Role></Relationship>",
                               "<Relationship><Entity>ann</Entity><Role>Lead</Role></Relationship>",
                               "<Relationship><Entity>Ann</Entity></Relationship>",
                               "<Relationship><Entity>Ann</Entity><Role>Setting</Role></Relationship>"})
        EXPECT_EQ(FromXml(markup), nullptr) << markup;
}

// A person and a place may share a name (a rename, an import): the file's role tells which
// one it relates, whichever of the two comes first by Guid. While the timeline reads its
// events the same holds through the reader's table of names.
TEST_F(Relationship, XmlTakesTheEntityOfTheNameWhoseTypeHasTheRole)
{
    ZLEntity* place = t.AddEntity("Ann", t.place, 0, Guid("00000000-0000-4000-8000-000000000001"));
    ASSERT_EQ(t.timeline->FindEntityByName("Ann"), place) << "the place comes first";
    auto guest = FromXml("<Relationship><Entity>Ann</Entity><Role>Guest</Role></Relationship>");
    ASSERT_NE(guest, nullptr);
    EXPECT_EQ(guest->GetEntity(), ann);
    auto setting = FromXml("<Relationship><Entity>Ann</Entity><Role>Setting</Role></Relationship>");
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->GetEntity(), place);
    EXPECT_EQ(setting->GetRole(), t.setting);
}

namespace {

// An entity born in year 10 and dead in year 50, and its relationships to events at a year.
struct Age : Relationship {
    Age()
    {
        ann->SetCreateRangePosition(t.YearPosition(10));
        ann->SetDestroyRangePosition(t.YearPosition(50));
    }

    std::string AgeAt(std::int64_t year)
    {
        ZLEvent* event = t.AddEvent("At " + std::to_string(year), year, 1);
        Json::Value page(Json::objectValue);
        t.Relate(event, ann, t.lead, 0.5f)->ToUiJson(page, t.dates);
        EXPECT_EQ(page["entityId"], ann->GetId().ToString());
        EXPECT_EQ(page["entityName"], "Ann");
        EXPECT_EQ(page["percentAllocated"].asFloat(), 0.5f);
        return page.isMember("entityAge") ? page["entityAge"].asString() : "<none>";
    }
};

}

TEST_F(Age, CountsFromBirthAndDeathAtTheEventsStart)
{
    EXPECT_EQ(AgeAt(5), "5 years before birth");
    EXPECT_EQ(AgeAt(30), "20 years old");
    // Dying in year 50 still counts as an age, not as after death.
    EXPECT_EQ(AgeAt(50), "40 years old");
    EXPECT_EQ(AgeAt(60), "10 years after death");
}

TEST_F(Age, NeedsABirthAndTheEventsPlace)
{
    // A tie stands in for the stored start.
    ZLEvent* birth = t.AddEvent("Birth", 20, 1);
    ann->SetCreateEvent(ZLEntityEventDependency_Auto::Create(birth, t.dates, false, t.YearsSpan(0)));
    EXPECT_EQ(AgeAt(30), "10 years old");

    // The page asks on an axis the event has no place on: no age, and no fault.
    auto elsewhere = ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Elsewhere", 1, 1, 1);
    Json::Value page(Json::objectValue);
    t.Relate(party, ann, t.lead)->ToUiJson(page, elsewhere.get());
    EXPECT_FALSE(page.isMember("entityAge"));
    EXPECT_EQ(page["entityName"], "Ann");

    // Without a start there is no age, even with an end.
    ann->SetCreateEvent(nullptr);
    EXPECT_EQ(ann->GetCreatePosition(), nullptr);
    EXPECT_EQ(AgeAt(30), "<none>");
}
