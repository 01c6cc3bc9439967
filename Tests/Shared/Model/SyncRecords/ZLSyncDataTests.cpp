#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <json/value.h>

using ZellTest::ParseJson;
using ZellTest::ParseXml;

TEST(ZLSyncData, CreatedRecordWritesItsUniqueIdPathAndNoLinks)
{
    auto data = ZLSyncData::Create("ABC-1");
    EXPECT_EQ(data->GetUniqueId(), "ABC-1");
    Json::Value json = data->ToJson();
    EXPECT_EQ(json.getMemberNames(), (std::vector<std::string>{"lastProjectPath", "links", "uniqueId"}));
    EXPECT_EQ(json["uniqueId"].asString(), "ABC-1");
    EXPECT_EQ(json["links"], Json::Value(Json::arrayValue));
    auto xml = data->ToXml();
    ASSERT_EQ(xml->GetChildCount(), 3u);
    EXPECT_EQ(xml->GetChildren()[0]->GetName(), "Name");
    EXPECT_EQ(xml->GetChildren()[0]->GetValue(), "ABC-1");
    EXPECT_EQ(xml->GetChildren()[1]->GetName(), "LastProjectPath");
    EXPECT_EQ(xml->GetChildren()[2]->GetName(), "EventItemLinks");
    EXPECT_EQ(xml->GetChildren()[2]->GetChildCount(), 0u);
}

TEST(ZLSyncData, JsonIsKeptWholeAndWrittenBackUnchanged)
{
    const Json::Value json = ParseJson(R"({"uniqueId": "P1", "lastProjectPath": "/a/b.scriv",
        "ignoreEvents": ["0A000000-0000-4000-8000-000000000001"], "links": [{"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002", "kind": "doc",
        "lastItemName": "S", "lastItemFullPath": "F > S", "lastItemQuicklookPath": "/q", "lastItemOpenPath": "app://7",
        "syncValues": {"zellevent": "Birth"}}],
        "settings": {"autoIgnoreNonText": true}, "expandedItemsPerTab": {"1": ["a", "b"]},
        "lastSync": "2020-01-02 03:04:05"})");
    ErrorReport error;
    auto data = ZLSyncData::FromJson(json, nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(data->GetUniqueId(), "P1");
    EXPECT_EQ(data->GetLastProjectPath(), "/a/b.scriv");
    ASSERT_EQ(data->GetLinks().size(), 1u);
    EXPECT_EQ(data->GetLinks()[0]->GetLastItemFullPath(), "F > S");
    EXPECT_EQ(data->ToJson(), json);

    for (const char* text : {R"({"lastProjectPath": "x"})", R"({"uniqueId": 5})", R"(["uniqueId"])", "null"}) {
        ErrorReport failure;
        EXPECT_EQ(ZLSyncData::FromJson(ParseJson(text), nullptr, failure), nullptr) << text;
        EXPECT_EQ(failure.code, 3);
        EXPECT_EQ(failure.message, "Sync Data missing uniqueId");
    }
}

TEST(ZLSyncData, XmlIsKeptWholeUnderAnyElementNameAndWrittenAsSyncData)
{
    const std::string path = "\t<LastProjectPath>/a &amp; b.scriv</LastProjectPath>\n";
    const std::string ignored = "\t<IgnoreEvents>\n\t\t<EventID>3</EventID>\n\t</IgnoreEvents>\n";
    const std::string links =
        "\t<EventItemLinks>\n\t\t<Link>\n\t\t\t<SyncItemId>7</SyncItemId>\n"
        "\t\t\t<EventGuid>0A000000-0000-4000-8000-000000000002</EventGuid>\n"
        "\t\t\t<LastSyncItemName>S</LastSyncItemName>\n\t\t\t<LastSyncItemFullPath>F &gt; S</LastSyncItemFullPath>\n"
        "\t\t\t<LastSyncItemQuicklookPath>/q</LastSyncItemQuicklookPath>\n"
        "\t\t\t<LastSyncItemOpenPath>app://7</LastSyncItemOpenPath>\n"
        "\t\t\t<SyncValues>\n\t\t\t\t<Property Name=\"zellevent\">Birth</Property>\n\t\t\t</SyncValues>\n"
        "\t\t</Link>\n\t</EventItemLinks>\n";
    const std::string expanded =
        "\t<ExpandedItemsPerTab>\n\t\t<Tab Index=\"2\">\n\t\t\t<Item>a</Item>\n\t\t</Tab>\n"
        "\t</ExpandedItemsPerTab>\n";
    const std::string children = path + ignored + links + expanded;
    // Read in any order; written in the file's order.
    auto document = ParseXml("<Project>\n" + links + ignored + path + expanded + "\t<Name>P1</Name>\n</Project>");
    ASSERT_NE(document, nullptr);
    ErrorReport error;
    auto data = ZLSyncData::FromXml(*document->GetRoot(), nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(data->GetUniqueId(), "P1");
    EXPECT_EQ(data->ToXml()->ToString(0), "<SyncData>\n\t<Name>P1</Name>\n" + children + "</SyncData>\n");
    // The kept copy does not depend on the document it was read from.
    document.reset();
    EXPECT_EQ(data->ToXml()->GetChild("Name")->GetValue(), "P1");
    EXPECT_EQ(data->ToXml()->GetChildCount(), 5u);
    EXPECT_EQ(data->GetLastProjectPath(), "/a & b.scriv");
    ASSERT_NE(data->FindLinkByItemId("7"), nullptr);
    EXPECT_EQ(data->FindLinkByItemId("7")->GetLastItemFullPath(), "F > S");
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
    EXPECT_EQ(ZLSyncData::FromXml(*nameless->GetRoot(), nullptr, error), nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "ZLSyncData missing Name element");
}
