/*
 * Builds display records by hand, without a document or timeline, and checks the fields they hold
 * and the JSON they write.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include "Document/ZLDocumentRecords.h"

namespace {

TEST(DocumentRecords, AnEntityEntryTakesItsFieldsInOrderAndWritesItsTiesAsObjects)
{
    const EntityEventLinkDisplay tie("3. Birth", "2 days", "end", "EVENT-ID");
    // Icon and colour are neighbouring texts, so the compiler would accept them swapped; the
    // distinct values "person" and "mint" would reveal it.
    const EntityListEntry entry("ID", "Anna", "notes", "person", "mint", true, false, tie, "1 May 1990",
                                EntityEventLinkDisplay(), "");
    EXPECT_EQ(entry.icon, "person");
    EXPECT_EQ(entry.color, "mint");

    Json::Value object(Json::objectValue);
    // Fills an object supplied by the caller instead of returning one.
    entry.ToJson(object);
    EXPECT_EQ(object["entityId"], "ID");
    EXPECT_EQ(object["icon"], "person");
    EXPECT_EQ(object["color"], "mint");
    EXPECT_EQ(object["hasCreation"], true);
    EXPECT_EQ(object["hasDestruction"], false);
    EXPECT_EQ(object["createPosition"], "1 May 1990");
    EXPECT_EQ(object["createEvent"]["eventLabel"], "3. Birth");
    EXPECT_EQ(object["createEvent"]["offsetString"], "2 days");
    EXPECT_EQ(object["createEvent"]["baseString"], "end");
    EXPECT_EQ(object["createEvent"]["eventId"], "EVENT-ID");
    // Without a tie the object is there with four empty texts.
    ASSERT_TRUE(object["destroyEvent"].isObject());
    EXPECT_EQ(object["destroyEvent"].size(), 4u);
    for (const char* key : {"eventLabel", "offsetString", "baseString", "eventId"}) {
        EXPECT_EQ(object["destroyEvent"][key], "") << key;
    }

    // Only three values are given, so the sort order has to fall back to 0.
    const LaneMenuEntry lane("TYPE", "Person", true);
    EXPECT_TRUE(lane.selected);
    EXPECT_EQ(lane.sortOrder, 0);
}

}
