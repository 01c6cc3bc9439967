/*
 * Checks that sync settings, made of a date format, a flag and a table from sync names to timeline
 * keys, survive being read and written as XML and as JSON, and that the table can be searched from
 * either side. The XML cases feed markup through ReadXml or read back what ToXml gave; the JSON
 * cases start from a parsed value and look at what ToJson returns. A timeline matters for XML that
 * still names properties by older number ids, so the other XML reads pass null.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using ZellTest::ParseJson;
using ZellTest::ParseXml;

namespace {

// The parsed document is destroyed when this returns, so the settings must hold their own data and
// not point into its elements.
std::unique_ptr<ZLSyncSettings> ReadXml(const std::string& markup, ZLTimeline* timeline = nullptr)
{
    auto document = ParseXml(markup);
    return ZLSyncSettings::FromXml(*document->GetRoot(), timeline);
}

TEST(ZLSyncSettings, XmlFlagIsANumberAndTheTableIsWrittenInByteOrder)
{
    // The XML flag is parsed as a number: the word true gives false, 2 gives true although the
    // writer puts out 1, and a missing element gives false.
    EXPECT_FALSE(ReadXml("<Settings><AutoIgnoreNonText>true</AutoIgnoreNonText></Settings>")->GetAutoIgnoreNonText());
    EXPECT_TRUE(ReadXml("<Settings><AutoIgnoreNonText>2</AutoIgnoreNonText></Settings>")->GetAutoIgnoreNonText());
    EXPECT_FALSE(ReadXml("<Settings/>")->GetAutoIgnoreNonText());

    // The rows go in as zelldate, Title, Label and come out as Label, Title, zelldate, because
    // capitals sort before small letters as bytes.
    auto settings = ZLSyncSettings::Create({{"zelldate", "Start_X"}, {"Title", "title"}, {"Label", "color"}},
                                           "yyyy-mm-dd", true);
    EXPECT_EQ(settings->ToXml()->ToString(0),
              "<Settings>\n\t<DateFormat>yyyy-mm-dd</DateFormat>\n\t<AutoIgnoreNonText>1</AutoIgnoreNonText>\n"
              "\t<MappedProperties>\n"
              "\t\t<Property>\n\t\t\t<SyncName>Label</SyncName>\n\t\t\t<ZellGuid>color</ZellGuid>\n\t\t</Property>\n"
              "\t\t<Property>\n\t\t\t<SyncName>Title</SyncName>\n\t\t\t<ZellGuid>title</ZellGuid>\n\t\t</Property>\n"
              "\t\t<Property>\n\t\t\t<SyncName>zelldate</SyncName>\n\t\t\t<ZellGuid>Start_X</ZellGuid>\n"
              "\t\t</Property>\n\t</MappedProperties>\n</Settings>\n");
    auto back = ZLSyncSettings::FromXml(*settings->ToXml(), nullptr);
    EXPECT_EQ(back->GetMappedProperties(), settings->GetMappedProperties());
    EXPECT_EQ(back->GetDateFormat(), "yyyy-mm-dd");
    EXPECT_TRUE(back->GetAutoIgnoreNonText());

    // An empty table still writes its MappedProperties element, just without children.
    auto empty = ZLSyncSettings::Create({}, "", false);
    EXPECT_EQ(empty->ToXml()->GetChild("MappedProperties")->GetChildCount(), 0u);
    EXPECT_TRUE(ZLSyncSettings::FromXml(*empty->ToXml(), nullptr)->GetMappedProperties().empty());
}

TEST(ZLSyncSettings, XmlPropertiesPreferTheGuidAndConvertLegacyNames)
{
    ZLTimeline timeline;
    const FMLibrary::Guid range("20000000-0000-4000-8000-000000000002");
    timeline.SetTemplateGuidForLegacyId(4, range);
    // Legacy id 4 is known to the timeline and 99 is not. So start_4 and END_4 become Start_ and
    // End_ plus the Guid, with the prefix matched in either case and rewritten, and a bare 4
    // becomes the Guid alone. Text that cannot be converted, such as start_99 or Start_x, is kept
    // as it stands. Entries without a SyncName or without a value are dropped, and a repeated
    // SyncName takes the last entry, so both ends as later.
    auto settings = ReadXml(
        "<Settings><MappedProperties>"
        "<Property><SyncName>both</SyncName><ZellGuid>G</ZellGuid><ZellName>4</ZellName></Property>"
        "<Property><SyncName>start</SyncName><ZellName>start_4</ZellName></Property>"
        "<Property><SyncName>end</SyncName><ZellName>END_4</ZellName></Property>"
        "<Property><SyncName>bare</SyncName><ZellName>4</ZellName></Property>"
        "<Property><SyncName>unknown</SyncName><ZellName>start_99</ZellName></Property>"
        "<Property><SyncName>notNumber</SyncName><ZellName>Start_x</ZellName></Property>"
        "<Property><SyncName>title</SyncName><ZellName>title</ZellName></Property>"
        "<Property><SyncName>nothing</SyncName></Property>"
        "<Property><ZellGuid>nameless</ZellGuid></Property>"
        "<Property><SyncName>both</SyncName><ZellGuid>later</ZellGuid></Property>"
        "</MappedProperties></Settings>",
        &timeline);
    const std::string guid = range.ToString();
    EXPECT_EQ(settings->GetMappedProperties(), (ZLSyncSettings::MappingTable{{"bare", guid},
                                                                              {"both", "later"},
                                                                              {"end", "End_" + guid},
                                                                              {"notNumber", "Start_x"},
                                                                              {"start", "Start_" + guid},
                                                                              {"title", "title"},
                                                                              {"unknown", "start_99"}}));
}

TEST(ZLSyncSettings, JsonKeepsUnknownMembersThatACopyDrops)
{
    const Json::Value json = ParseJson(
        R"({"dateFormat": "dd/mm", "autoIgnoreNonText": true, "future": [1], "mappedProperties": {"Title": "title", "Label": 5}})");
    auto settings = ZLSyncSettings::FromJson(json);
    EXPECT_EQ(settings->GetDateFormat(), "dd/mm");
    EXPECT_TRUE(settings->GetAutoIgnoreNonText());
    EXPECT_EQ(settings->GetMappedProperties(), (ZLSyncSettings::MappingTable{{"Title", "title"}}));
    // The table is written from the entries that were read, so Label, whose value 5 is not a
    // string, is gone, while the unknown top-level member comes back.
    const Json::Value written = settings->ToJson();
    EXPECT_EQ(written["future"], ParseJson("[1]"));
    EXPECT_EQ(written["mappedProperties"], ParseJson(R"({"Title": "title"})"));
    EXPECT_FALSE(ZLSyncSettings::Copy(*settings)->ToJson().isMember("future"));

    // Members of another type read as absent.
    auto odd = ZLSyncSettings::FromJson(ParseJson(R"({"dateFormat": [], "autoIgnoreNonText": "yes", "mappedProperties": 3})"));
    EXPECT_EQ(odd->GetDateFormat(), "");
    EXPECT_FALSE(odd->GetAutoIgnoreNonText());
    // An empty table is written as an empty object, not as null or a missing member.
    EXPECT_EQ(ZLSyncSettings::Create({}, "", false)->ToJson()["mappedProperties"], Json::Value(Json::objectValue));
    EXPECT_EQ(ZLSyncSettings::FromJson(Json::Value("text"))->GetMappedProperties().size(), 0u);
}

TEST(ZLSyncSettings, LookUpsBothWaysAndVersion1Defaults)
{
    // Both names map to title, so the reverse search has two candidates and returns Label, the
    // first in name order. A search that finds nothing gives an empty string in either direction.
    auto settings = ZLSyncSettings::Create({{"Label", "title"}, {"Title", "title"}}, "", false);
    EXPECT_EQ(settings->GetSyncNameForKey("title"), "Label");
    EXPECT_EQ(settings->GetSyncNameForKey("color"), "");
    EXPECT_EQ(settings->GetMappedKey("Title"), "title");
    EXPECT_EQ(settings->GetMappedKey("Status"), "");
    settings->SetAutoIgnoreNonText(true);
    EXPECT_TRUE(settings->GetAutoIgnoreNonText());

    auto version1 = ZLSyncSettings::CreateVersion1Defaults("mm/dd/yyyy");
    EXPECT_EQ(version1->GetDateFormat(), "mm/dd/yyyy");
    EXPECT_FALSE(version1->GetAutoIgnoreNonText());
    EXPECT_EQ(version1->GetMappedProperties().size(), 7u);
    // The Guid after Start_ is the one that the default template gives its Date range property, so
    // the two must change together.
    EXPECT_EQ(version1->GetMappedKey("zelldate"), "Start_B327CAD3-1CE1-475E-8F7A-C709D294EF2E");
    EXPECT_EQ(version1->GetMappedKey("zellevent"), "title");
    EXPECT_EQ(version1->GetMappedKey("zelllabel"), "color");
}

}
