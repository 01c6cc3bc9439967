#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLTimeline.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::ParseJson;
using ZellTest::ParseXml;

namespace {

const char* const kEventText = "0A000000-0000-4000-8000-000000000002";

}

TEST(ZLSyncLink, JsonNeedsItemAndEventAndTakesWrongTypesAsMissing)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"eventId": "0A000000-0000-4000-8000-000000000002"})", "Sync link missing itemId"},
        {R"({})", "Sync link missing itemId"},
        {R"({"itemId": 7, "eventId": "0A000000-0000-4000-8000-000000000002"})", "Sync link missing itemId"},
        {R"({"itemId": "7"})", "Sync link missing eventId"},
        {R"({"itemId": "7", "eventId": ["x"]})", "Sync link missing eventId"},
        {R"([1, 2])", "Sync link missing itemId"},
    };
    for (const Case& item : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLSyncLink::FromJson(ParseJson(item.json), nullptr, error), nullptr) << item.json;
        EXPECT_EQ(error.code, 3) << item.json;
        EXPECT_EQ(error.message, item.message) << item.json;
    }

    // Wrong-typed optional members are skipped, the rest is read.
    ErrorReport error;
    auto link = ZLSyncLink::FromJson(
        ParseJson(R"({"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002", "lastItemName": 3,
                      "lastItemOpenPath": "app://7", "syncValues": {"a": " x\t", "b": {}}})"),
        nullptr, error);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(link->GetEventId(), Guid(kEventText));
    EXPECT_EQ(link->GetLastItemName(), "");
    EXPECT_EQ(link->GetLastItemOpenPath(), "app://7");
    EXPECT_EQ(link->GetSyncValue("a"), "x");
    EXPECT_EQ(link->GetSyncValue("b"), "");
}

TEST(ZLSyncLink, SyncValuesAreTrimmedOnlyWhenRead)
{
    auto link = ZLSyncLink::Create("7", Guid(kEventText));
    link->SetSyncValue("zellevent", "\n  Birth of a \t star\t");
    EXPECT_EQ(link->GetSyncValue("zellevent"), "Birth of a \t star");
    EXPECT_EQ(link->ToJson()["syncValues"]["zellevent"].asString(), "\n  Birth of a \t star\t");
    EXPECT_EQ(link->GetSyncValue("absent"), "");
}

TEST(ZLSyncLink, XmlWritesEveryChildAndReadsBackTheSame)
{
    auto link = ZLSyncLink::Create("7", Guid(kEventText));
    link->SetLastItemName("S");
    link->SetLastItemFullPath("F1 > F2 > S");
    auto written = link->ToXml();
    std::vector<std::string> names;
    for (const auto& child : written->GetChildren()) {
        names.push_back(child->GetName());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"SyncItemId", "EventGuid", "LastSyncItemName", "LastSyncItemFullPath",
                                               "LastSyncItemQuicklookPath", "LastSyncItemOpenPath", "SyncValues"}));
    ErrorReport error;
    auto read = ZLSyncLink::FromXml(*written, nullptr, error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ToXml()->ToString(0), written->ToString(0));
    EXPECT_EQ(read->GetLastItemFullPath(), "F1 > F2 > S");
}

TEST(ZLSyncLink, XmlTakesTheGuidBeforeTheOlderNumberAndReportsWhatIsMissing)
{
    ZLTimeline timeline;
    const Guid known = Guid::NewGuid();
    timeline.SetEventGuidForLegacyId(4, known);
    struct Case {
        const char* markup;
        Guid expected;
    };
    const Case cases[] = {
        {"<Link><SyncItemId>1</SyncItemId><EventId>4</EventId></Link>", known},
        {"<Link><SyncItemId>1</SyncItemId><EventId>99</EventId></Link>", Guid()},
        {"<Link><SyncItemId>1</SyncItemId><EventId>four</EventId></Link>", Guid()},
        {"<Link><EventId>4</EventId><SyncItemId>1</SyncItemId><EventGuid>0A000000-0000-4000-8000-000000000002"
         "</EventGuid></Link>",
         Guid(kEventText)},
    };
    for (const Case& item : cases) {
        auto document = ParseXml(item.markup);
        ErrorReport error;
        auto link = ZLSyncLink::FromXml(*document->GetRoot(), &timeline, error);
        ASSERT_NE(link, nullptr) << item.markup;
        EXPECT_EQ(link->GetEventId(), item.expected) << item.markup;
        EXPECT_EQ(error.code, 0);
    }

    const std::pair<const char*, const char*> failures[] = {
        {"<Link><EventGuid>x</EventGuid></Link>", "ZLSyncLink missing SyncItemId element"},
        {"<Link><SyncItemId>1</SyncItemId></Link>", "ZLSyncLink missing EventId element"},
    };
    for (const auto& [markup, message] : failures) {
        auto document = ParseXml(markup);
        ErrorReport error;
        EXPECT_EQ(ZLSyncLink::FromXml(*document->GetRoot(), &timeline, error), nullptr);
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.message, message);
    }
}

TEST(ZLSyncData, LinksAreFoundFirstInOrderAndBrokenOnesStayOutWithALineInTheDetails)
{
    auto data = ZLSyncData::Create("P1");
    const Guid event(kEventText);
    data->AddLink("7", event);
    data->AddLink("7", Guid());
    ASSERT_EQ(data->GetLinks().size(), 2u);
    EXPECT_EQ(data->FindLinkByItemId("7"), data->GetLinks()[0]);
    EXPECT_EQ(data->FindLinkByEventId(Guid()), data->GetLinks()[1]);
    EXPECT_EQ(data->FindLinkByEventId(Guid::NewGuid()), nullptr);

    ErrorReport error;
    auto read = ZLSyncData::FromJson(
        ParseJson(R"({"uniqueId": "P1", "links": [{"itemId": "1"}, {"itemId": "2", "eventId": ""}, 5]})"), nullptr,
        error);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLinks().size(), 1u);
    EXPECT_EQ(read->GetLinks()[0]->GetItemId(), "2");
    // One broken link must not make the whole file fail to open.
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(error.details, (std::vector<std::string>{"Sync link missing eventId; the link has been left out",
                                                      "Sync link missing itemId; the link has been left out"}));

    ErrorReport xmlError;
    auto fromXml = ZLSyncData::FromXml(
        *ParseXml("<Project><Name>P1</Name><EventItemLinks><Link><EventGuid>x</EventGuid></Link><Link>"
                  "<SyncItemId>2</SyncItemId><EventGuid>" + std::string(kEventText) +
                  "</EventGuid></Link></EventItemLinks></Project>")
             ->GetRoot(),
        nullptr, xmlError);
    ASSERT_NE(fromXml, nullptr);
    ASSERT_EQ(fromXml->GetLinks().size(), 1u);
    EXPECT_EQ(fromXml->GetLinks()[0]->GetItemId(), "2");
    EXPECT_EQ(xmlError.code, 0);
    EXPECT_EQ(xmlError.details,
              std::vector<std::string>{"ZLSyncLink missing SyncItemId element; the link has been left out"});
}
