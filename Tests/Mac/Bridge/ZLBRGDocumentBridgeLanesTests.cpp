/*
 * Checks the bridge's answers about lanes, its entity sorts, the data it hands to the page, and
 * the display settings. Answers are compared with the same facts read from the document or the
 * template, so the bridge is shown to pass them on unchanged. Data for the page travels as JSON in
 * Base64, and the tests decode it when they need to look inside.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <json/json.h>
#include <sstream>

namespace {

class BridgeLanesTest : public ZellTest::BridgeTest {
protected:
    static Json::Value Decode(const std::string& base64)
    {
        Json::Value value;
        std::istringstream text(FMLibrary::Base64Decode(base64));
        // A failed parse is recorded with the text that caused it, but it does not end the test,
        // because a function that returns a value cannot use ASSERT_TRUE.
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &value, nullptr)) << base64;
        return value;
    }
};

TEST_F(BridgeLanesTest, TheLaneMenuListsEveryEntityTypeInSortOrderWithTheGroupingOneSelected)
{
    OpenBridge();
    const std::vector<ZLBRGLaneMenuEntry> ungrouped = bridge->entityTypesForLaneMenu();
    ASSERT_GE(ungrouped.size(), 2u);
    for (const ZLBRGLaneMenuEntry& entry : ungrouped)
        EXPECT_FALSE(entry.selected) << entry.name;
    // Without grouping the lane id is empty, not the id of some default type.
    EXPECT_EQ(bridge->entityLaneId(), "");

    const ZLEntityType* person = TypeNamed("Person");
    bridge->changeLanesToType("Person");
    EXPECT_EQ(bridge->entityLaneId(), person->GetId().ToString());
    const std::vector<ZLBRGLaneMenuEntry> grouped = bridge->entityTypesForLaneMenu();
    ASSERT_EQ(grouped.size(), ungrouped.size());
    // Starts below zero so that a first type with sort order 0 passes. The strict comparison in
    // the loop also rules out two types with the same order.
    int lastOrder = -1;
    for (const ZLBRGLaneMenuEntry& entry : grouped) {
        const ZLEntityType* type = document->GetMetaTemplate()->GetType(FMLibrary::Guid(entry.id));
        // Has to stop the test, as the lines after it use the type.
        ASSERT_NE(type, nullptr) << entry.id;
        EXPECT_EQ(entry.name, type->GetName());
        EXPECT_EQ(entry.selected, type == person) << entry.name;
        EXPECT_GT(type->GetSortOrder(), lastOrder);
        lastOrder = type->GetSortOrder();
    }

    bridge->changeLanesToType("");
    EXPECT_EQ(bridge->entityLaneId(), "") << "a name of no type ungroups the lanes";
    const ZLEntity* ann = MakeEntity("Ann", "Person");
    // Even with a single entity as the lane, the answer is the id of its type, not of the entity.
    bridge->changeLaneToSingleEntity_forType(ann->GetId().ToString(), person->GetId().ToString());
    EXPECT_EQ(bridge->entityLaneId(), person->GetId().ToString());
}

TEST_F(BridgeLanesTest, EntitySortsRenumberTheTypeAndTellTheEntityManager)
{
    OpenBridge();
    ZLEntity* zoe = MakeEntity("Zoe", "Person");
    ZLEntity* ann = MakeEntity("Ann", "Person");
    const std::string person = TypeNamed("Person")->GetId().ToString();
    // Zoe must stand before Ann at first, otherwise the sort by name would have nothing to change.
    ASSERT_LT(zoe->GetSortOrder(), ann->GetSortOrder());

    // The criteria text matches no known order on purpose and falls back to sorting by name.
    bridge->sortEntitiesOfType_byCriteria(person, "anything else sorts by name");
    EXPECT_LT(ann->GetSortOrder(), zoe->GetSortOrder());
    EXPECT_EQ(CountOf("manageEntitiesDataUpdateRequired"), 1);

    window->TakeMessages();
    bridge->sortEntitiesByName();
    bridge->sortEntitiesByAge();
    bridge->sortEntitiesByFirstAppearance();
    bridge->sortEntitiesByFrequency();
    // One message for each of the four sorts; they are not merged into one.
    EXPECT_EQ(CountOf("manageEntitiesDataUpdateRequired"), 4);
}

TEST_F(BridgeLanesTest, ThePagesJsonIsTheDocumentsBase64UntouchedAndTheContentQueriesFollowTheTimeline)
{
    OpenBridge();
    EXPECT_FALSE(bridge->timelineContainsEvents());
    EXPECT_FALSE(bridge->timelineContainsData());
    // An entity alone counts as data but not as an event, which tells the two queries apart.
    MakeEntity("Ann", "Person");
    EXPECT_FALSE(bridge->timelineContainsEvents());
    EXPECT_TRUE(bridge->timelineContainsData());
    ZLEvent* event = Place("Event", 0);
    EXPECT_TRUE(bridge->timelineContainsEvents());

    // Compares the encoded text itself, so even decoding and encoding it again with other spacing
    // would show up.
    EXPECT_EQ(bridge->templateJsonForDisplay(), document->TemplateJsonForDisplay());
    EXPECT_TRUE(Decode(bridge->templateJsonForDisplay()).isMember("rangeProperties"));
    EXPECT_TRUE(Decode(bridge->entitiesByTypeJson()).isMember("Person"));
    bridge->events_addTags(Id(event), "b,a");
    // The expected list is encoded too, so both sides go through the same decoding and only the
    // values count. The tags were added as "b,a" and must come back sorted.
    EXPECT_EQ(Decode(bridge->tagListJson()), Decode(FMLibrary::Base64Encode("[\"a\",\"b\"]")));
    // The inspector describes the selection, so the event is selected before its JSON is compared.
    bridge->selectionChanged(Id(event));
    EXPECT_EQ(bridge->inspectorEventJson(), document->InspectorEventJson());

    EXPECT_GT(bridge->minUnitScaleAllowed(), 0.0);
    EXPECT_GT(bridge->maxUnitScaleAllowed(), bridge->minUnitScaleAllowed());
}

TEST_F(BridgeLanesTest, DisplaySettingsAreOneUndoStep)
{
    OpenBridge();
    const int undoBefore = UndoCount();
    bridge->setDisplaySettingsJson("{\"fontSize\": 14}");
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    // Drops the messages from setting the JSON, so that the one page update counted comes from
    // displaySettingsUpdated alone.
    window->TakeMessages();
    bridge->displaySettingsUpdated();
    EXPECT_EQ(CountOf("updateWebKitJsonData"), 1);
}

}
