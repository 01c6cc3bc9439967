/*
 * Has an event written into a JSON object through ToUiJson and checks which members come out and
 * what they hold. Page passes three switches on: whether members are keyed by name or by id,
 * whether the children are written, and whether values are put as text. Each test builds its own
 * PageTimeline, adds what it needs and only then asks for a page. A page is a snapshot, so a test
 * that changes the event again must ask for another one.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/FMData.h"
#include "Shared/Model/EntityFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::EntityTimeline;
using ZellTest::EventTimeline;

namespace {

const Guid kDoneId("d0000000-0000-4000-8000-000000000001");
const Guid kMoodId("d0000000-0000-4000-8000-000000000002");

std::vector<std::unique_ptr<ZLProperty>> Properties()
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    // Stored as "1", a yes value is written as "1" in the inspector form and as "Yes" in the text
    // form.
    properties.push_back(
        ZLProperty_Auto::Create(false, false, false, 0, kDoneId, "Done", ZLPropertyTypes.at("boolean"), "", "", {}));
    // Each option pairs a stored key with its label: an event holding "B2" shows "Tense" when
    // values are written as text.
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 1, kMoodId, "Mood", ZLPropertyTypes.at("list"),
                                                 "", "", {{"A1", "Calm"}, {"B2", "Tense"}}));
    return properties;
}

// An event "Top" (colour "Sun", tag "war", a yes value, the option "Tense") with a child
// "Child" holding the same values, Anna and Ben in the role "Lead".
struct PageTimeline : EntityTimeline {
    ZLEvent* top = nullptr;
    ZLEvent* child = nullptr;

    // The properties go to the base constructor first, because Property looks them up by id in the
    // timeline's template when the values are created below.
    PageTimeline() : EntityTimeline(Properties())
    {
        top = AddEvent("Top", 2, 3);
        child = AddEvent("Child", 2, 1, top);
        // Parent and child get equal values, so the clipboard test can check that both levels of
        // the tree are turned into text alike.
        for (ZLEvent* event : {top, child}) {
            event->AddValue(ZLValue_Auto::Create(Property(kDoneId), FMData("1")));
            event->AddValue(ZLValue_Auto::Create(Property(kMoodId), FMData("B2")));
        }
        // From here on only the parent is furnished. The child has no colour of its own, and its
        // page must say so with an empty string instead of taking the parent's.
        top->SetColor(timeline->GetMetaTemplate()->GetColor(kSunId));
        top->AddTag("war");
        Relate(top, AddEntity("Anna", person), lead);
        Relate(top, AddEntity("Ben", person), lead);
    }

    ZLProperty* Property(const Guid& id) const { return timeline->GetMetaTemplate()->GetProperty(id); }

    Json::Value Page(ZLEvent* event, bool keysByName, bool withChildren, bool valuesAsText)
    {
        Json::Value out(Json::objectValue);
        event->ToUiJson(out, dates, keysByName, withChildren, valuesAsText);
        return out;
    }
};

// JsonCpp returns member names sorted, so the expected lists must be sorted too. Comparing whole
// lists also catches a member too many, such as an "image" on an event that has none.
std::vector<std::string> Members(const Json::Value& object)
{
    return object.getMemberNames();
}

}  // namespace

TEST(EventPageJson, TheInspectorFormKeysByGuidAndKeepsStoredValues)
{
    PageTimeline t;
    const Json::Value page = t.Page(t.top, false, false, false);
    EXPECT_EQ(Members(page), (std::vector<std::string>{"attachments", "color", "eventId", "externalLinks", "parentId",
                                                       "priority", "rangeValues", "relationshipsPerRole", "tags",
                                                       "title", "values"}));
    EXPECT_EQ(page["eventId"].asString(), t.top->GetId().ToString());
    EXPECT_EQ(page["parentId"].asString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(page["title"].asString(), "Top");
    EXPECT_EQ(page["color"].asString(), "Sun");
    EXPECT_EQ(page["priority"].asInt(), 500);
    EXPECT_EQ(page["tags"][0].asString(), "war");
    // Sorted by id, the pages axis comes before the dates axis; keyed by name, "Date" comes before
    // "Pages".
    EXPECT_EQ(Members(page["rangeValues"]),
              (std::vector<std::string>{EventTimeline::kPagesId.ToString(), EventTimeline::kDateId.ToString()}));
    const Json::Value& pages = page["rangeValues"][EventTimeline::kPagesId.ToString()];
    EXPECT_EQ(Members(pages), (std::vector<std::string>{"endPosition", "position", "predecessors", "span",
                                                        "successors"}));
    EXPECT_EQ(page["values"][kDoneId.ToString()]["value"].asString(), "1");
    EXPECT_EQ(page["values"][kMoodId.ToString()]["value"].asString(), "B2");
    // Two entities in one role share one list; a role nobody takes has no member.
    EXPECT_EQ(Members(page["relationshipsPerRole"]), (std::vector<std::string>{EntityTimeline::kLeadId.ToString()}));
    EXPECT_EQ(page["relationshipsPerRole"][EntityTimeline::kLeadId.ToString()].size(), 2u);

    const Json::Value childPage = t.Page(t.child, false, false, false);
    EXPECT_EQ(childPage["parentId"].asString(), t.top->GetId().ToString());
    EXPECT_EQ(childPage["color"].asString(), "");
}

TEST(EventPageJson, DependenciesLinksAttachmentsAndImageAppearInTheirLists)
{
    PageTimeline t;
    ZLEvent* later = t.AddEvent("Later", 9, 1);
    // The top event is the predecessor here, so its own page lists one successor and no
    // predecessor, and only on the pages axis.
    t.Depend(t.top, later, t.Pages(1), true);
    t.timeline->AddExternalLink(t.top->GetId(), Guid::NewGuid(), "https://example.com", "", "Site");
    t.timeline->AddAttachment(t.top->GetId(), Guid::NewGuid(), "notes.txt", "Notes", "/folder");
    Json::Value page = t.Page(t.top, false, false, false);
    EXPECT_FALSE(page.isMember("image"));
    EXPECT_EQ(page["rangeValues"][EventTimeline::kPagesId.ToString()]["successors"].size(), 1u);
    EXPECT_EQ(page["rangeValues"][EventTimeline::kPagesId.ToString()]["predecessors"].size(), 0u);
    EXPECT_EQ(page["rangeValues"][EventTimeline::kDateId.ToString()]["successors"].size(), 0u);
    EXPECT_EQ(page["externalLinks"][0]["description"].asString(), "Site");
    EXPECT_EQ(page["attachments"][0]["description"].asString(), "Notes");

    t.timeline->SetEventImage(t.top->GetId(), Guid::NewGuid(), "photo.png", "Photo", "/folder");
    // The earlier page does not follow the timeline, so the image shows only in one written after
    // it was set.
    page = t.Page(t.top, false, false, false);
    EXPECT_EQ(page["image"]["description"].asString(), "Photo");
}

TEST(EventPageJson, TheClipboardFormKeysByNameAndWritesTheSubtreeAsText)
{
    PageTimeline t;
    const Json::Value page = t.Page(t.top, true, true, true);
    EXPECT_EQ(Members(page["rangeValues"]), (std::vector<std::string>{"Date", "Pages"}));
    EXPECT_EQ(Members(page["relationshipsPerRole"]), (std::vector<std::string>{"Lead"}));
    EXPECT_EQ(page["values"]["Done"]["value"].asString(), "Yes");
    EXPECT_EQ(page["values"]["Mood"]["value"].asString(), "Tense");
    ASSERT_EQ(page["children"].size(), 1u);
    const Json::Value& child = page["children"][0];
    EXPECT_EQ(child["title"].asString(), "Child");
    // A leaf written with its subtree has an empty "children" array, whereas a page asked for
    // without children lacks the member altogether.
    EXPECT_EQ(child["children"], Json::Value(Json::arrayValue));
    // A pasted child finds its list option by label, as its parent does.
    EXPECT_EQ(child["values"]["Done"]["value"].asString(), "Yes");
    EXPECT_EQ(child["values"]["Mood"]["value"].asString(), "Tense");
    EXPECT_FALSE(t.Page(t.top, true, false, true).isMember("children"));
}

TEST(EventPageJson, ItemsWithOneNameShareAMemberByName)
{
    PageTimeline t;
    // This role belongs to another entity type than the one Anna and Ben take; renaming it gives
    // two distinct roles the same name.
    ZLRole* other = t.place->GetRole(EntityTimeline::kSettingId);
    other->SetName("Lead");
    t.Relate(t.top, t.AddEntity("Rome", t.place), other);
    const Json::Value byName = t.Page(t.top, true, false, false);
    // Anna and Ben from one role and Rome from the other make three; a second role overwriting the
    // first would leave fewer.
    EXPECT_EQ(byName["relationshipsPerRole"]["Lead"].size(), 3u);
    const Json::Value byGuid = t.Page(t.top, false, false, false);
    // Keyed by id the two roles stay apart, one member each.
    EXPECT_EQ(byGuid["relationshipsPerRole"].size(), 2u);
}
