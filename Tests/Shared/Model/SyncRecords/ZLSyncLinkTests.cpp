/*
 * Checks how a link between a sync item and an event is read, written and searched for. FromJson
 * and FromXml need both an item and an event and otherwise return null with a message; ZLSyncData
 * turns such a failure into a detail line and carries on with its other links. Optional marks are
 * written only when present, so links without them keep their earlier form. The last part builds
 * version 1 timelines from text fragments and checks which of their export entries become links.
 * FromXml takes an optional timeline, needed only to resolve older event numbers.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <map>
#include <set>
#include <string>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLTimeline.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Support/CalendarFixtures.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::Guid;
using ZellTest::ParseJson;
using ZellTest::ParseXml;

namespace {

// The same Guid is spelled out in the raw JSON and XML literals in these tests, so a change here
// has to be made there too.
const char* const kEventText = "0A000000-0000-4000-8000-000000000002";

}

TEST(ZLSyncLink, JsonNeedsItemAndEventAndTakesWrongTypesAsMissing)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The item id is checked first, so an empty object, or a root that is not an object, is
    // reported as a missing itemId. A member of the wrong type gives the same message as an absent
    // one.
    const Case cases[] = {
        {R"({"eventId": "0A000000-0000-4000-8000-000000000002"})", "Sync link missing itemId"},
        {R"({})", "Sync link missing itemId"},
        {R"({"itemId": 7, "eventId": "0A000000-0000-4000-8000-000000000002"})", "Sync link missing itemId"},
        {R"({"itemId": "7"})", "Sync link missing eventId"},
        {R"({"itemId": "7", "eventId": ["x"]})", "Sync link missing eventId"},
        {R"([1, 2])", "Sync link missing itemId"},
    };
    for (const Case& item : cases) {
        // A fresh report for each case, so that the code and message cannot be left over from the
        // case before.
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
    // The number 3 is not converted to text; the name stays empty and reading goes on to the open
    // path.
    EXPECT_EQ(link->GetLastItemName(), "");
    EXPECT_EQ(link->GetLastItemOpenPath(), "app://7");
    EXPECT_EQ(link->GetSyncValue("a"), "x");
    // An object as a sync value reads as "", the same answer an absent key gives.
    EXPECT_EQ(link->GetSyncValue("b"), "");
}

// Trimming belongs to GetSyncValue alone. The stored text keeps its outer whitespace and is
// written with it, so saving a link does not alter its values.
TEST(ZLSyncLink, SyncValuesAreTrimmedOnlyWhenRead)
{
    auto link = ZLSyncLink::Create("7", Guid(kEventText));
    link->SetSyncValue("zellevent", "\n  Birth of a \t star\t");
    // Only the ends are trimmed; the tab and spaces between "a" and "star" stay.
    EXPECT_EQ(link->GetSyncValue("zellevent"), "Birth of a \t star");
    EXPECT_EQ(link->ToJson()["syncValues"]["zellevent"].asString(), "\n  Birth of a \t star\t");
    // An absent key and an empty value look alike through this getter. Code that must tell them
    // apart has to look into GetSyncValues.
    EXPECT_EQ(link->GetSyncValue("absent"), "");
}

// Two of the fields are left unset on purpose: their elements must still be written, empty, and in
// the fixed order listed below.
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
    // Comparing the written text covers the children that have no check of their own.
    EXPECT_EQ(read->ToXml()->ToString(0), written->ToString(0));
    EXPECT_EQ(read->GetLastItemFullPath(), "F1 > F2 > S");
}

// The fields left empty toward the item go with the link through both file forms; a link
// without any is written as before, and a file without the member marks none.
TEST(ZLSyncLink, FieldsLeftEmptyTravelThroughJsonAndXmlAndAreWrittenOnlyWhenThere)
{
    // A link without marks has neither the JSON member nor the XML element, not even an empty one.
    auto link = ZLSyncLink::Create("7", Guid(kEventText));
    EXPECT_FALSE(link->ToJson().isMember("itemLeftEmpty"));
    EXPECT_EQ(link->ToXml()->GetChild("ItemLeftEmpty"), nullptr);

    link->SetItemLeftEmpty("Label", true);
    link->SetItemLeftEmpty("when", true);
    link->SetItemLeftEmpty("Synopsis", true);
    // Setting and then clearing a field must leave no trace of it, so only Label and when are
    // expected after reading.
    link->SetItemLeftEmpty("Synopsis", false);
    ErrorReport error;
    auto fromJson = ZLSyncLink::FromJson(link->ToJson(), nullptr, error);
    auto fromXml = ZLSyncLink::FromXml(*link->ToXml(), nullptr, error);
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(error.code, 0);
    // The same checks run on both results. The raw pointers are borrowed from the two unique_ptrs,
    // which outlive the loop.
    for (const ZLSyncLink* read : {fromJson.get(), fromXml.get()}) {
        EXPECT_EQ(read->GetItemLeftEmpty(), (std::set<std::string>{"Label", "when"}));
        EXPECT_FALSE(read->IsItemLeftEmpty("Synopsis"));
    }

    // Entries that are no text are left out; a member of another type marks nothing.
    auto odd = ZLSyncLink::FromJson(
        ParseJson(R"({"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002",
                      "itemLeftEmpty": ["Label", 3, {"a": 1}]})"),
        nullptr, error);
    ASSERT_NE(odd, nullptr);
    // Of the three entries only the text "Label" is taken; the number and the object are passed
    // over without failing the link.
    EXPECT_EQ(odd->GetItemLeftEmpty(), std::set<std::string>{"Label"});
    auto none = ZLSyncLink::FromJson(
        ParseJson(R"({"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002", "itemLeftEmpty": "Label"})"),
        nullptr, error);
    ASSERT_NE(none, nullptr);
    // A bare text is not treated as a list with one entry.
    EXPECT_TRUE(none->GetItemLeftEmpty().empty());
}

// The conflicts shown are written only where there are some, so that a link without them is
// written byte for byte as before; entries that are no text, and XML rows without a key, are
// left out.
TEST(ZLSyncLink, ConflictsShownTravelThroughJsonAndXmlAndAreWrittenOnlyWhenThere)
{
    auto link = ZLSyncLink::Create("7", Guid(kEventText));
    link->SetSyncValue("Title", "Scene");
    // Snapshot of the link before any conflict is set; it is what the link must look like again
    // once the conflicts are cleared.
    const Json::Value plainJson = link->ToJson();
    EXPECT_FALSE(plainJson.isMember("conflictsShown"));
    EXPECT_EQ(link->ToXml()->GetChild("ConflictsShown"), nullptr);

    // To the link both keys and values are plain text. A word and an upper-case Guid text stand
    // side by side as keys, and both must come back letter for letter.
    const std::map<std::string, std::string> shown = {{"title", "0123456789abcdef"},
                                                      {"B327CAD3-1CE1-475E-8F7A-C709D294EF2E", "fedcba9876543210"}};
    link->SetConflictsShown(shown);
    ErrorReport error;
    auto fromJson = ZLSyncLink::FromJson(link->ToJson(), nullptr, error);
    auto fromXml = ZLSyncLink::FromXml(*link->ToXml(), nullptr, error);
    ASSERT_NE(fromJson, nullptr);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(error.code, 0);
    for (const ZLSyncLink* read : {fromJson.get(), fromXml.get()}) {
        EXPECT_EQ(read->GetConflictsShown(), shown);
        // The conflicts have their own place in the file and must not disturb the sync values
        // saved beside them.
        EXPECT_EQ(read->GetSyncValue("Title"), "Scene");
    }
    // Once none is shown, the link is written as it was without them.
    fromJson->SetConflictsShown({});
    // Setting an empty map removes the member from the output instead of writing an empty object,
    // so the link equals the snapshot.
    EXPECT_EQ(fromJson->ToJson(), plainJson);

    auto odd = ZLSyncLink::FromJson(
        ParseJson(R"({"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002",
                      "conflictsShown": {"title": "ab", "tags": 3, "color": ["x"]}})"),
        nullptr, error);
    ASSERT_NE(odd, nullptr);
    // The entries for tags and color hold no text and are dropped one by one, while title stays.
    EXPECT_EQ(odd->GetConflictsShown(), (std::map<std::string, std::string>{{"title", "ab"}}));
    auto none = ZLSyncLink::FromJson(
        ParseJson(R"({"itemId": "7", "eventId": "0A000000-0000-4000-8000-000000000002", "conflictsShown": "title"})"),
        nullptr, error);
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->GetConflictsShown().empty());
    // The parsed document is a temporary that lives only until the end of this statement. FromXml
    // may read from it during the call, but the link must hold its own copies by the time the
    // checks below run. The first Field has no Key and is skipped.
    auto keyless = ZLSyncLink::FromXml(
        *ParseXml("<Link><SyncItemId>7</SyncItemId><EventGuid>0A000000-0000-4000-8000-000000000002</EventGuid>"
                  "<ConflictsShown><Field>ab</Field><Field Key=\"title\">cd</Field></ConflictsShown></Link>")
             ->GetRoot(),
        nullptr, error);
    ASSERT_NE(keyless, nullptr);
    EXPECT_EQ(keyless->GetConflictsShown(), (std::map<std::string, std::string>{{"title", "cd"}}));
}

// EventGuid wins over the older EventId. A number that cannot be resolved gives the null Guid and
// is no error; only the absence of both elements makes the read fail.
TEST(ZLSyncLink, XmlTakesTheGuidBeforeTheOlderNumberAndReportsWhatIsMissing)
{
    ZLTimeline timeline;
    const Guid known = Guid::NewGuid();
    // Number 4 is the only one registered, so 99 in the cases below is well formed but unknown.
    timeline.SetEventGuidForLegacyId(4, known);
    struct Case {
        const char* markup;
        Guid expected;
    };
    // The last row puts EventId 4 first, although 4 is registered. Its Guid is still the one from
    // EventGuid, which shows that the choice does not depend on element order.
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

    // The item is checked before the event, and the second message speaks of EventId although an
    // EventGuid would have satisfied it as well.
    const std::pair<const char*, const char*> failures[] = {
        {"<Link><EventGuid>x</EventGuid></Link>", "ZLSyncLink missing SyncItemId element"},
        {"<Link><SyncItemId>1</SyncItemId></Link>", "ZLSyncLink missing EventId element"},
    };
    for (const auto& [markup, message] : failures) {
        auto document = ParseXml(markup);
        ErrorReport error;
        EXPECT_EQ(ZLSyncLink::FromXml(*document->GetRoot(), &timeline, error), nullptr);
        // Missing elements in XML are reported with code 1, missing members in JSON with code 3.
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.message, message);
    }
}

TEST(ZLSyncData, LinksAreFoundFirstInOrderAndBrokenOnesStayOutWithALineInTheDetails)
{
    auto data = ZLSyncData::Create("P1");
    const Guid event(kEventText);
    data->AddLink("7", event);
    // A second link for the same item, this time with the null Guid. It is accepted, and the null
    // Guid can be searched for like any other.
    data->AddLink("7", Guid());
    ASSERT_EQ(data->GetLinks().size(), 2u);
    // The search returns the very pointer held in the list, not a copy, so a change made through
    // it reaches the stored link.
    EXPECT_EQ(data->FindLinkByItemId("7"), data->GetLinks()[0]);
    EXPECT_EQ(data->FindLinkByEventId(Guid()), data->GetLinks()[1]);
    EXPECT_EQ(data->FindLinkByEventId(Guid::NewGuid()), nullptr);

    ErrorReport error;
    // Three entries, one kept. The first has no eventId, and the number 5 is no object and so has
    // no itemId. The second survives because its eventId is a text, even though an empty one.
    auto read = ZLSyncData::FromJson(
        ParseJson(R"({"uniqueId": "P1", "links": [{"itemId": "1"}, {"itemId": "2", "eventId": ""}, 5]})"), nullptr,
        error);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->GetLinks().size(), 1u);
    EXPECT_EQ(read->GetLinks()[0]->GetItemId(), "2");
    // One broken link must not make the whole file fail to open.
    EXPECT_EQ(error.code, 0);
    // One line per rejected link, in the order of the input: entry 1 lacks its event, entry 3 its
    // item.
    EXPECT_EQ(error.details, (std::vector<std::string>{"Sync link missing eventId; the link has been left out",
                                                      "Sync link missing itemId; the link has been left out"}));

    ErrorReport xmlError;
    // The first Link lacks its SyncItemId and is dropped, while the one after it is still read. As
    // with JSON, the code stays 0 and the reason goes into the details.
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

namespace {

// Key and value go into the markup as they are, without escaping, so callers must pass text that
// is valid inside an element.
std::string DictionaryItem(const std::string& key, const std::string& value)
{
    return "<DictionaryItem><key>" + key + "</key><value type=\"string\">" + value + "</value></DictionaryItem>";
}

// Wraps export entries for one event. The number must match an Event ID in the timeline built by
// ReadVersion1, which has 1 and 2, if the element is to find its event.
std::string NarrativeElement(int event, const std::string& items)
{
    return "<NarrativeElement><Event>" + std::to_string(event) + "</Event><ExportDictionary>" + items +
           "</ExportDictionary></NarrativeElement>";
}

// Builds a version 1 timeline around the given narratives: a calendar from the fixtures, the label
// Work, the arc Main, and the events War (1) and Peace (2). The parsed document is local and gone
// on return, so the timeline must not depend on it. The caller gets any failure through error and
// has to check for null.
std::unique_ptr<ZLTimeline> ReadVersion1(const std::string& narratives, ErrorReport& error)
{
    auto document = ZellTest::ParseXml(
        "<Timeline>" +
        ZellTest::Version1CalendarXml("<CalendarType>0</CalendarType><MaximumPrecision>8</MaximumPrecision>") +
        "<Labels><Label><Name>Work</Name><Color>1 0 0 1</Color></Label></Labels><Entities/><Arcs><Arc><Name>Main</Name></Arc></Arcs>"
        "<Events><Event ID=\"1\"><EventTitle>War</EventTitle><StartDate>1 2000 1 1 0 0 0</StartDate><Arc>Main</Arc></Event>"
        "<Event ID=\"2\"><EventTitle>Peace</EventTitle><StartDate>1 2001 1 1 0 0 0</StartDate><Arc>Main</Arc></Event></Events>"
        "<Narratives>" +
        narratives + "</Narratives></Timeline>");
    return ZLTimeline::FromVersion1XmlDocument(*document, "/tmp/old.zellxml", error);
}

}

TEST(ZLSyncLink, Version1ElementsReadTheirLastValuesAndDatesOnTheTimelineCalendar)
{
    // Four elements, of which two become links. The first is complete except for an end date of
    // only six numbers. The second has a year too large for 64 bits and a month that is no number.
    // The third has no document id, and the fourth names no event.
    const std::string links =
        NarrativeElement(1, DictionaryItem("SCRIV_DOC_ID", "12") + DictionaryItem("SCRIV_LAST_SYNC_TITLE", " War ") +
                                DictionaryItem("SCRIV_LAST_SYNC_LABEL", "Work") +
                                DictionaryItem("SCRIV_LAST_SYNC_DATE", "1 2000 1 1 0 0 0") +
                                DictionaryItem("SCRIV_LAST_SYNC_END_DATE", "1 2005 1 1 0 0")) +
        NarrativeElement(2, DictionaryItem("SCRIV_DOC_ID", "13") +
                                DictionaryItem("SCRIV_LAST_SYNC_DATE", "1 99999999999999999999 1 1 0 0 0") +
                                DictionaryItem("SCRIV_LAST_SYNC_END_DATE", "1 2001 x 1 0 0 0")) +
        NarrativeElement(2, DictionaryItem("SCRIV_LAST_SYNC_TITLE", "no id")) +
        "<NarrativeElement><ExportDictionary>" + DictionaryItem("SCRIV_DOC_ID", "14") +
        "</ExportDictionary></NarrativeElement>";
    ErrorReport error;
    // Each narrative may become one sync record named after it. N1 has both a date format and
    // usable elements; the other two lack one or the other.
    auto timeline = ReadVersion1(
        "<Narrative Name=\"N1\"><ExportDictionary>" + DictionaryItem("LAST_DATE_FORMAT", "dd/mm/yyyy") +
            "</ExportDictionary><NarrativeElements>" + links + "</NarrativeElements></Narrative>"
            // Elements that all lack a document id give no record.
            "<Narrative Name=\"N2\"><ExportDictionary>" + DictionaryItem("LAST_DATE_FORMAT", "d") +
            "</ExportDictionary><NarrativeElements>" + NarrativeElement(1, DictionaryItem("SCRIV_LAST_SYNC_TITLE", "x")) +
            "</NarrativeElements></Narrative>"
            // Without a date format there are no settings to make: no record.
            "<Narrative Name=\"N3\"><ExportDictionary/><NarrativeElements>" +
            NarrativeElement(1, DictionaryItem("SCRIV_DOC_ID", "12")) + "</NarrativeElements></Narrative>",
        error);
    ASSERT_NE(timeline, nullptr) << error.code << " " << error.message;
    // Passing false only looks the record up. With true it could be created by the question
    // itself, and the null check would prove nothing.
    EXPECT_EQ(timeline->GetSyncData("N2", false), nullptr);
    EXPECT_EQ(timeline->GetSyncData("N3", false), nullptr);
    ZLSyncData* data = timeline->GetSyncData("N1", false);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetSettings(), nullptr);
    EXPECT_EQ(data->GetSettings()->GetDateFormat(), "dd/mm/yyyy");
    // The input holds no mapping at all, so this pair is supplied while the old file is converted.
    EXPECT_EQ(data->GetSettings()->GetMappedKey("zellevent"), "title");
    ASSERT_EQ(data->GetLinks().size(), 2u);

    const ZLSyncLink* war = data->GetLinks()[0];
    EXPECT_EQ(war->GetItemId(), "12");
    // Event number 1 was given a Guid when the timeline was read, and the link must use that same
    // one. The null check rules out both sides merely agreeing on an unknown event.
    EXPECT_EQ(war->GetEventId(), timeline->GetEventGuidForVersion1Id(1));
    EXPECT_FALSE(war->GetEventId().IsNull());
    // The file has " War " with spaces; the getter trims them.
    EXPECT_EQ(war->GetSyncValue("zellevent"), "War");
    EXPECT_EQ(war->GetSyncValue("zelllabel"), "Work");
    EXPECT_NE(war->GetSyncValue("zelldate"), "");
    // The date must have been read and written anew in another form. The exact text is left open,
    // and only an empty value or the untouched source is ruled out.
    EXPECT_NE(war->GetSyncValue("zelldate"), "1 2000 1 1 0 0 0");
    // Six numbers are no date.
    EXPECT_EQ(war->GetSyncValues().count("zellenddate"), 0u);

    const ZLSyncLink* peace = data->GetLinks()[1];
    EXPECT_EQ(peace->GetItemId(), "13");
    // Both unreadable dates are dropped and there was no title or label, so nothing remains. The
    // link itself stays, because its document id and event were good.
    EXPECT_EQ(peace->GetSyncValues().size(), 0u);
}
