/*
 * Checks how a sync record is built from a bare id, from JSON and from XML, and how it is written
 * back out. The record must yield its unique id and return the source content unchanged, apart
 * from the XML root name and the id element. Input without a usable id gives no record and fills
 * the error report.
 */
#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Sync/Records/ZLSyncData.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <json/value.h>

using ZellTest::ParseJson;
using ZellTest::ParseXml;

TEST(ZLSyncData, CreatedRecordWritesItsUniqueIdAlone)
{
    auto data = ZLSyncData::Create("ABC-1");
    EXPECT_EQ(data->GetUniqueId(), "ABC-1");
    Json::Value json = data->ToJson();
    // Comparing the full member list also proves that no empty placeholders are written for
    // settings, links or events.
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"uniqueId"}));
    EXPECT_EQ(json["uniqueId"].asString(), "ABC-1");
    EXPECT_EQ(data->ToXml()->ToString(0), "<SyncData>\n\t<Name>ABC-1</Name>\n</SyncData>\n");
}

TEST(ZLSyncData, JsonIsKeptWholeAndWrittenBackUnchanged)
{
    const Json::Value json = ParseJson(R"({"uniqueId": "P1", "lastProjectPath": "/a/b.scriv",
        "ignoreEvents": ["0A000000-0000-4000-8000-000000000001"], "links": [{"itemId": "7", "eventGuid": "x"}],
        "settings": {"autoIgnoreNonText": true}, "expandedItemsPerTab": {"1": ["a", "b"]},
        "lastSync": "2020-01-02 03:04:05"})");
    ErrorReport error;
    auto data = ZLSyncData::FromJson(json, nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(data->GetUniqueId(), "P1");
    EXPECT_EQ(data->ToJson(), json);

    // The inputs have no id, an id of the wrong type, an array holding the word, and null. A fresh
    // report per input keeps an earlier code 3 from hiding a later miss.
    for (const char* text : {R"({"lastProjectPath": "x"})", R"({"uniqueId": 5})", R"(["uniqueId"])", "null"}) {
        ErrorReport failure;
        EXPECT_EQ(ZLSyncData::FromJson(ParseJson(text), nullptr, failure), nullptr) << text;
        EXPECT_EQ(failure.code, 3);
        EXPECT_EQ(failure.message, "Sync Data missing uniqueId");
    }
}

TEST(ZLSyncData, XmlIsKeptWholeUnderAnyElementNameAndWrittenAsSyncData)
{
    const std::string children =
        "\t<LastProjectPath>/a &amp; b.scriv</LastProjectPath>\n"
        "\t<IgnoreEvents>\n\t\t<EventID>3</EventID>\n\t</IgnoreEvents>\n"
        "\t<EventItemLinks>\n\t\t<Link Kind=\"doc\">\n\t\t\t<ItemID>7</ItemID>\n\t\t</Link>\n\t</EventItemLinks>\n"
        "\t<ExpandedItemsPerTab>\n\t\t<Tab Index=\"2\">\n\t\t\t<Item>a</Item>\n\t\t</Tab>\n"
        "\t</ExpandedItemsPerTab>\n";
    auto document = ParseXml("<Project>\n" + children + "\t<Name>P1</Name>\n</Project>");
    ASSERT_NE(document, nullptr);
    ErrorReport error;
    auto data = ZLSyncData::FromXml(*document->GetRoot(), nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(data->GetUniqueId(), "P1");
    // Name was last in the input and comes first here, under a new root name, while the other
    // children keep their order and attributes.
    EXPECT_EQ(data->ToXml()->ToString(0), "<SyncData>\n\t<Name>P1</Name>\n" + children + "</SyncData>\n");
    // The kept copy does not depend on the document it was read from.
    document.reset();
    EXPECT_EQ(data->ToXml()->GetChild("Name")->GetValue(), "P1");
    // Name plus the four other children.
    EXPECT_EQ(data->ToXml()->GetChildCount(), 5u);
}

TEST(ZLSyncData, XmlNameIsRequiredAndAnEmptyOneIsUlysses)
{
    auto empty = ParseXml("<Project><Name></Name></Project>");
    ErrorReport error;
    auto ulysses = ZLSyncData::FromXml(*empty->GetRoot(), nullptr, error);
    ASSERT_NE(ulysses, nullptr);
    EXPECT_EQ(ulysses->GetUniqueId(), "ulysses");
    EXPECT_EQ(ulysses->ToXml()->GetChild("Name")->GetValue(), "ulysses");

    auto nameless = ParseXml("<Project><LastProjectPath>x</LastProjectPath></Project>");
    // An empty Name falls back to a fixed id, but a missing one is an error. The code is 1 here,
    // where the JSON reader gives 3 for the same lack.
    EXPECT_EQ(ZLSyncData::FromXml(*nameless->GetRoot(), nullptr, error), nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "ZLSyncData missing Name element");
}
