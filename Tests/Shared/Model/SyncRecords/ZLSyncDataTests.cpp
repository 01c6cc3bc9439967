/*
 * Checks that a sync record survives reading and writing in both JSON and XML, and that edits keep
 * its lists consistent. Input goes through FromJson or FromXml, which return null and fill an
 * ErrorReport when the identifier is missing; ToJson and ToXml output is then compared with exact
 * expected content. Content the record does not understand has to come back out, while entries of
 * a wrong type are mostly dropped. The last test sends whole records through a timeline in both
 * formats. An ErrorReport shared by several reads is checked for a failure only after the read
 * that should fail.
 */
#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <json/value.h>

using ZellTest::ParseJson;
using ZellTest::ParseXml;

// Empty lists are still written, but missing settings leave out their member and element
// altogether.
TEST(ZLSyncData, CreatedRecordWritesEveryListEmptyAndNoSettings)
{
    auto data = ZLSyncData::Create("ABC-1");
    EXPECT_EQ(data->GetUniqueId(), "ABC-1");
    EXPECT_EQ(data->GetSettings(), nullptr);
    Json::Value json = data->ToJson();
    // JsonCpp keeps object members sorted by name, so this list is alphabetical, while the XML
    // list further down follows the order in which the writer adds its children.
    EXPECT_EQ(json.getMemberNames(),
              (std::vector<std::string>{"expandedItemsPerTab", "ignoreEvents", "ignoreItems", "ignoreSubtrees",
                                        "lastProjectPath", "links", "uniqueId"}));
    EXPECT_EQ(json["uniqueId"].asString(), "ABC-1");
    // The typed empty values matter: a null Json::Value does not equal an empty array or object.
    EXPECT_EQ(json["links"], Json::Value(Json::arrayValue));
    EXPECT_EQ(json["expandedItemsPerTab"], Json::Value(Json::objectValue));
    auto xml = data->ToXml();
    EXPECT_EQ(ZellTest::ChildNames(*xml),
              (std::vector<std::string>{"Name", "LastProjectPath", "IgnoreEvents", "IgnoreSyncItemSubtrees",
                                        "IgnoreSyncItems", "EventItemLinks", "ExpandedItemsPerTab"}));
    // The unique id travels as the Name element in XML.
    EXPECT_EQ(xml->GetChildren()[0]->GetValue(), "ABC-1");
    EXPECT_EQ(xml->GetChild("EventItemLinks")->GetChildCount(), 0u);
}

TEST(ZLSyncData, JsonInTheWrittenFormIsWrittenBackUnchanged)
{
    // Comparing Json::Value trees ignores the order of members but not of array entries. The
    // lastSync member is not among those a created record writes, so it is here to show that such
    // a member is kept and written back.
    const Json::Value json = ParseJson(R"({"uniqueId": "P1", "lastProjectPath": "/a/b.scriv",
        "ignoreEvents": ["0A000000-0000-4000-8000-000000000001"], "links": [{"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002", "kind": "doc",
        "lastItemName": "S", "lastItemFullPath": "F > S", "lastItemQuicklookPath": "/q", "lastItemOpenPath": "app://7",
        "syncValues": {"zellevent": "Birth"}}],
        "ignoreItems": [], "ignoreSubtrees": ["s"],
        "settings": {"autoIgnoreNonText": true, "dateFormat": "", "mappedProperties": {"Title": "title"}},
        "expandedItemsPerTab": {"1": ["a", "b"]},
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

    // Missing id, id of the wrong type, an array as root and null as root all end in the same
    // failure. Each pass has a fresh ErrorReport, so an earlier result cannot satisfy the checks.
    for (const char* text : {R"({"lastProjectPath": "x"})", R"({"uniqueId": 5})", R"(["uniqueId"])", "null"}) {
        ErrorReport failure;
        EXPECT_EQ(ZLSyncData::FromJson(ParseJson(text), nullptr, failure), nullptr) << text;
        EXPECT_EQ(failure.code, 3);
        EXPECT_EQ(failure.message, "Sync Data missing uniqueId");
    }
}

TEST(ZLSyncData, XmlIsReadUnderAnyElementNameAndWrittenAsSyncDataInItsOwnOrder)
{
    // The entity is decoded on reading and encoded again on writing, so the file text stays the
    // same while the getter returns "/a & b.scriv".
    const std::string path = "\t<LastProjectPath>/a &amp; b.scriv</LastProjectPath>\n";
    // An older event number the timeline does not know is the null Guid, written as zeros.
    const std::string ignored = "\t<IgnoreEvents>\n\t\t<EventID>3</EventID>\n\t</IgnoreEvents>\n";
    // The older EventID element is not written back; the entry moves to EventGUID form.
    const std::string ignoredOut =
        "\t<IgnoreEvents>\n\t\t<EventGUID>00000000-0000-0000-0000-000000000000</EventGUID>\n\t</IgnoreEvents>\n";
    const std::string subtrees = "\t<IgnoreSyncItemSubtrees>\n\t\t<ItemID>s</ItemID>\n\t</IgnoreSyncItemSubtrees>\n";
    const std::string items = "\t<IgnoreSyncItems>\n\t\t<ItemID>b</ItemID>\n\t\t<ItemID>a</ItemID>\n\t</IgnoreSyncItems>\n";
    // Ignored items are written sorted, so b, a comes back as a, b. The other sections either hold
    // one entry or are expected in the form they were given.
    const std::string itemsOut =
        "\t<IgnoreSyncItems>\n\t\t<ItemID>a</ItemID>\n\t\t<ItemID>b</ItemID>\n\t</IgnoreSyncItems>\n";
    // The link section serves as both input and expected output, so its child order, its tabs and
    // the escaped ">" must match what the writer produces.
    const std::string links =
        "\t<EventItemLinks>\n\t\t<Link>\n\t\t\t<SyncItemId>7</SyncItemId>\n"
        "\t\t\t<EventGuid>0A000000-0000-4000-8000-000000000002</EventGuid>\n"
        "\t\t\t<LastSyncItemName>S</LastSyncItemName>\n\t\t\t<LastSyncItemFullPath>F &gt; S</LastSyncItemFullPath>\n"
        "\t\t\t<LastSyncItemQuicklookPath>/q</LastSyncItemQuicklookPath>\n"
        "\t\t\t<LastSyncItemOpenPath>app://7</LastSyncItemOpenPath>\n"
        "\t\t\t<SyncValues>\n\t\t\t\t<Property Name=\"zellevent\">Birth</Property>\n\t\t\t</SyncValues>\n"
        "\t\t</Link>\n\t</EventItemLinks>\n";
    const std::string settings =
        "\t<Settings>\n\t\t<DateFormat>d</DateFormat>\n\t\t<AutoIgnoreNonText>1</AutoIgnoreNonText>\n"
        "\t\t<MappedProperties></MappedProperties>\n\t</Settings>\n";
    const std::string expanded =
        "\t<ExpandedItemsPerTab>\n\t\t<Tab Index=\"2\">\n\t\t\t<Item>a</Item>\n\t\t</Tab>\n"
        "\t</ExpandedItemsPerTab>\n";
    // An element the record does not know. It is first in the input and must come out unchanged
    // after all the known sections.
    const std::string future = "\t<Future>kept</Future>\n";
    // The sections are joined in another order than the one written, with Name last, so the
    // expected text can only come from the writer's own order.
    auto document = ParseXml("<Project>\n" + future + links + expanded + settings + items + subtrees + ignored +
                             path + "\t<Name>P1</Name>\n</Project>");
    ASSERT_NE(document, nullptr);
    ErrorReport error;
    // No timeline is passed, so the older event number 3 has nothing to be looked up in and
    // becomes the null Guid.
    auto data = ZLSyncData::FromXml(*document->GetRoot(), nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(data->GetUniqueId(), "P1");
    // The parsed document is destroyed before writing. The kept Future element must therefore
    // belong to the record and not point into the document.
    document.reset();
    EXPECT_EQ(data->ToXml()->ToString(0), "<SyncData>\n\t<Name>P1</Name>\n" + path + ignoredOut + subtrees +
                                              itemsOut + links + settings + expanded + future + "</SyncData>\n");
    EXPECT_EQ(data->GetLastProjectPath(), "/a & b.scriv");
    ASSERT_NE(data->FindLinkByItemId("7"), nullptr);
    EXPECT_EQ(data->FindLinkByItemId("7")->GetLastItemFullPath(), "F > S");
    // The unresolved event stays in the ignore list as a real entry under the null Guid.
    EXPECT_TRUE(data->IsEventIgnored(FMLibrary::Guid()));
    EXPECT_TRUE(data->IsSubtreeIgnored("s"));
    EXPECT_TRUE(data->IsItemIdIgnored("a"));
    ASSERT_NE(data->GetSettings(), nullptr);
    EXPECT_TRUE(data->GetSettings()->GetAutoIgnoreNonText());
    EXPECT_EQ(data->GetExpandedItemsPerTab(), (std::map<int, std::vector<std::string>>{{2, {"a"}}}));

    // Tabs without an index are skipped; one that does not read is tab 0.
    auto tabs = ParseXml("<P><Name>x</Name><ExpandedItemsPerTab><Tab><Item>a</Item></Tab>"
                         "<Tab Index=\"z\"><Item>b</Item></Tab></ExpandedItemsPerTab></P>");
    // Of the two tabs, the one without an Index is dropped and the one with Index "z" lands on key
    // 0, with its item b.
    EXPECT_EQ(ZLSyncData::FromXml(*tabs->GetRoot(), nullptr, error)->GetExpandedItemsPerTab(),
              (std::map<int, std::vector<std::string>>{{0, {"b"}}}));
}

// An empty Name and a missing one are different cases: the first is replaced by "ulysses", the
// second makes the read fail.
TEST(ZLSyncData, XmlNameIsRequiredAndAnEmptyOneIsUlysses)
{
    auto empty = ParseXml("<Project><Name></Name></Project>");
    ErrorReport error;
    auto ulysses = ZLSyncData::FromXml(*empty->GetRoot(), nullptr, error);
    ASSERT_NE(ulysses, nullptr);
    EXPECT_EQ(ulysses->GetUniqueId(), "ulysses");
    // The replacement name is what gets written, so after one save the file no longer has an empty
    // Name.
    EXPECT_EQ(ulysses->ToXml()->GetChild("Name")->GetValue(), "ulysses");

    auto nameless = ParseXml("<Project><LastProjectPath>x</LastProjectPath></Project>");
    EXPECT_EQ(ZLSyncData::FromXml(*nameless->GetRoot(), nullptr, error), nullptr);
    // XML failures carry code 1, whereas the JSON reader reports the same lack with code 3.
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "ZLSyncData missing Name element");
}

TEST(ZLSyncData, JsonReadsEveryListAndTakesOddMembersAsAbsent)
{
    // Mixes good and odd entries at every level: a number among item ids, text where a list
    // belongs, an object among event ids, and tab keys that are not plain numbers.
    const Json::Value json = ParseJson(R"({"uniqueId": "P1", "ignoreItems": ["b", 3, "a"], "ignoreSubtrees": "s",
        "ignoreEvents": ["0A000000-0000-4000-8000-000000000001", {}],
        "settings": {"dateFormat": "d", "mappedProperties": {}},
        "expandedItemsPerTab": {"1": ["x", "y", 2], "tab": ["z"], "2": "w", "3x": ["v"]}})");
    ErrorReport error;
    auto data = ZLSyncData::FromJson(json, nullptr, error);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->IsItemIdIgnored("a"));
    EXPECT_TRUE(data->IsItemIdIgnored("b"));
    // The text "s" is not taken as a list of one entry; the whole member counts as empty.
    EXPECT_FALSE(data->IsSubtreeIgnored("s"));
    EXPECT_TRUE(data->IsEventIgnored(FMLibrary::Guid("0A000000-0000-4000-8000-000000000001")));
    ASSERT_NE(data->GetSettings(), nullptr);
    EXPECT_EQ(data->GetSettings()->GetDateFormat(), "d");
    // Tab "1" loses its number 2 but keeps x and y. "tab" has no leading digits and is skipped,
    // unlike an unreadable XML index, which becomes 0. "2" holds text instead of a list and stays
    // as an empty tab, and "3x" is read as 3.
    EXPECT_EQ(data->GetExpandedItemsPerTab(),
              (std::map<int, std::vector<std::string>>{{1, {"x", "y"}}, {2, {}}, {3, {"v"}}}));
    const Json::Value written = data->ToJson();
    EXPECT_EQ(written["ignoreItems"], ParseJson(R"(["a", "b"])"));
    // The odd text is not preserved here: a known list member is written from the record's own
    // state.
    EXPECT_EQ(written["ignoreSubtrees"], Json::Value(Json::arrayValue));
    // The flag absent from the input is written out with its default, false.
    EXPECT_EQ(written["settings"], ParseJson(R"({"autoIgnoreNonText": false, "dateFormat": "d", "mappedProperties": {}})"));
    EXPECT_EQ(written["expandedItemsPerTab"], ParseJson(R"({"1": ["x", "y"], "2": [], "3": ["v"]})"));

    // Settings of another type are no settings and are written back as they were.
    auto odd = ZLSyncData::FromJson(ParseJson(R"({"uniqueId": "P2", "settings": "none"})"), nullptr, error);
    EXPECT_EQ(odd->GetSettings(), nullptr);
    EXPECT_EQ(odd->ToJson()["settings"], "none");
}

TEST(ZLSyncData, LinksIgnoreListsAndExpandedItemsFollowAReplacedItemId)
{
    auto data = ZLSyncData::Create("p");
    const FMLibrary::Guid first("0A000000-0000-4000-8000-000000000001");
    const FMLibrary::Guid second("0A000000-0000-4000-8000-000000000002");
    // One item may have several links. Lookup and removal by item id act on the first in insertion
    // order, so the removal below leaves the link to the second event.
    data->AddLink("A", first);
    data->AddLink("A", second);
    EXPECT_EQ(data->FindLinkByItemId("A")->GetEventId(), first);
    EXPECT_TRUE(data->RemoveLinkByItemId("A"));
    ASSERT_EQ(data->GetLinks().size(), 1u);
    EXPECT_EQ(data->GetLinks()[0]->GetEventId(), second);
    EXPECT_FALSE(data->RemoveLinkByItemId("B"));
    // The link to this event went with the removal by item id, so there is nothing left to remove
    // and the answer is false.
    EXPECT_FALSE(data->RemoveLinkByEventId(first));
    EXPECT_TRUE(data->RemoveLinkByEventId(second));
    EXPECT_TRUE(data->GetLinks().empty());

    data->AddLink("A", first);
    data->AddLink("A", second);
    data->SetItemIgnored("A", true);
    data->SetSubtreeIgnored("A", true);
    data->SetExpandedItems(0, {"A", "B", "C"});
    // A appears twice in this tab, to show that a replacement handles one occurrence per tab.
    data->SetExpandedItems(1, {"B", "A", "A"});
    data->ReplaceItemId("A", "new");
    EXPECT_EQ(data->GetLinks()[0]->GetItemId(), "new");
    // Only the first link with the old id is renamed; the second keeps A.
    EXPECT_EQ(data->GetLinks()[1]->GetItemId(), "A");
    EXPECT_TRUE(data->IsItemIdIgnored("new"));
    EXPECT_FALSE(data->IsItemIdIgnored("A"));
    EXPECT_TRUE(data->IsSubtreeIgnored("new"));
    // The old id is taken out and the new one appended, not put in its place: A, B, C becomes B,
    // C, new. In tab 1 only the first A goes, so B, A, A becomes B, A, new.
    EXPECT_EQ(data->GetExpandedItemsPerTab(),
              (std::map<int, std::vector<std::string>>{{0, {"B", "C", "new"}}, {1, {"B", "A", "new"}}}));

    data->SetEventIgnored(first, true);
    EXPECT_TRUE(data->IsEventIgnored(first));
    data->SetEventIgnored(first, false);
    EXPECT_FALSE(data->IsEventIgnored(first));
}

TEST(ZLSyncData, TimelineFilesCarryEveryRecordThroughJsonAndXml)
{
    auto timeline = ZLTimeline::CreateNew();
    ASSERT_NE(timeline, nullptr);
    const FMLibrary::Guid event("0A000000-0000-4000-8000-000000000001");
    for (const char* id : {"scrivener-1", "ulysses"}) {
        // Passing true makes the timeline create the record when it has none under this id. The
        // pointer is only borrowed, and nothing here frees it.
        ZLSyncData* data = timeline->GetSyncData(id, true);
        data->SetLastProjectPath(std::string("/p/") + id);
        data->AddLink("item-1", event);
        // The surrounding space and line break are deliberate: they are part of the stored value
        // and must pass through both formats, although the getter would trim them.
        data->GetLinks()[0]->SetSyncValue("Title", " Birth\n");
        data->SetItemIgnored("item-2", true);
        data->SetSubtreeIgnored("folder-1", true);
        data->SetEventIgnored(event, true);
        data->SetSettings(ZLSyncSettings::Create({{"Label", "color"}, {"Title", "title"}}, "yyyy-mm-dd", true));
        // Expanded items keep their given order, so b before a must survive. Tab 3 is empty and
        // must not vanish from either format.
        data->SetExpandedItems(0, {"b", "a"});
        data->SetExpandedItems(3, {});
    }
    const Json::Value saved = timeline->ToJson();
    ASSERT_EQ(saved["syncData"].size(), 2u);

    ErrorReport error;
    auto fromJson = ZLTimeline::FromJson(saved, "/tmp/t.zellzip", "", error);
    ASSERT_NE(fromJson, nullptr) << error.message;
    EXPECT_EQ(fromJson->ToJson()["syncData"], saved["syncData"]);

    auto xml = timeline->ToXmlDocument();
    auto fromXml = ZLTimeline::FromXmlDocument(*xml, "/tmp/t.zell2", "", error);
    ASSERT_NE(fromXml, nullptr) << error.message;
    // The XML route is compared through its JSON form, so both formats are held to the same saved
    // content; the next check compares the full XML text too.
    EXPECT_EQ(fromXml->ToJson()["syncData"], saved["syncData"]);
    EXPECT_EQ(fromXml->ToXmlDocument()->ToString(), xml->ToString());
}
