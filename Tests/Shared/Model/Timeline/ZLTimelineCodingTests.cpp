// The timeline's file forms: the package's "timeline.json" and the XML file, read and written
// whole.

#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMXmlAttribute.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Shared/Model/EntityFixture.h"
#include "Support/JsonFixtures.h"
#include "Support/TestServices.h"
#include "Support/XmlFixtures.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/Filter/ZLFilter.h"

using FMLibrary::FMData;
using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::EntityTimeline;

namespace {

// Compared as a whole with the message of both readers, so a change of wording there has to be
// made here too.
const char* const kNewer =
    "This file was created with a newer version of Zell Timeline. Please update to the latest version.";

void Drop(FMXmlElement& element, const char* name)
{
    element.RemoveChild(element.GetChild(name));
}

// Works on its own copy, which lets a test compare tags without depending on the order the
// timeline keeps them in.
std::vector<std::string> Sorted(std::vector<std::string> texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

// A value nested the given number of lists and maps deep.
FMData Nested(int depth)
{
    // Built from the inside out, even levels as lists and odd ones as maps. Nested(2) first makes
    // ["leaf", 0] and then {"inner": ["leaf", 0], "n": 1}; Nested(0) is the bare leaf.
    FMData value("leaf");
    for (int level = 0; level < depth; ++level) {
        if (level % 2 == 0)
            value = FMData(FMData::List{value, FMData(level)});
        else
            value = FMData(FMData::Map{{"inner", value}, {"n", FMData(level)}});
    }
    return value;
}

// A timeline with something in every member the files carry.
struct TimelineCoding : ::testing::Test {
    // Must stay the first member. Members are initialised in the order they are declared, and the
    // entities and events below are made through t; war likewise has to precede battle, which
    // takes it as parent.
    EntityTimeline t;
    // Shared by the read helpers below. A test that reads again after a failure resets it first,
    // or an old code could pass for a new one.
    ErrorReport error;
    ZLEntity* ann = t.AddEntity("Ann", t.person, 2);
    ZLEntity* rome = t.AddEntity("Rome", t.place, 1);
    ZLEvent* war = t.AddEvent("War", 1, 20);
    ZLEvent* battle = t.AddEvent("Battle", 3, 2, war);
    ZLEvent* peace = t.AddEvent("Peace", 30, 1);

    TimelineCoding()
    {
        ZLTimeline& timeline = *t.timeline;
        // What the XML readers would give for what the fixture leaves empty.
        for (ZLEntityType* type : {t.person, t.place}) {
            for (const auto& [id, role] : type->GetRoles())
                role->SetIcon("circle filled");
        }
        for (ZLEntity* entity : {ann, rome})
            entity->SetColor("grey900");
        for (ZLEvent* event : {war, battle, peace})
            event->SetColor(timeline.GetMetaTemplate()->GetColor(EntityTimeline::kSkyId));
        t.Relate(battle, ann, t.lead);
        t.Relate(battle, rome, t.setting);
        battle->AddTag("Siege");
        peace->AddTag("treaty");
        // The package test expects exactly this one dependency after reading, and the XML test for
        // older files has to clear it.
        t.Depend(battle, peace, t.Pages(2), true);
        timeline.AddBookmark(ZLBookmark_Auto::Create(100, 2.5, Guid::NewGuid(), "Start"));
        timeline.SetUIStateValue("Zoom", FMData(1.5));
        timeline.SetUIStateValue("Panels", Nested(6));
        // Called for its effect: with true it leaves a record for the project behind, the single
        // Project the XML writer test looks for.
        timeline.GetSyncData("project-1", true);
        timeline.AddTodoItem("Check dates");
        timeline.AddSuggestion("first-event");
        // Has to follow the AddTag calls above, since it fills the timeline's tag list from the
        // events; the package test counts two tags there.
        timeline.CollectEventTags();
        timeline.PrepareEntities();
    }

    // Starts from a parsed value, so a test can add, remove or spoil members before the timeline
    // sees them.
    std::unique_ptr<ZLTimeline> ReadJson(const Json::Value& json)
    {
        return ZLTimeline::FromJson(json, "", "", error);
    }

    // Through the text a saved file holds.
    std::unique_ptr<ZLTimeline> ReadXmlText(const std::string& text)
    {
        // Text that does not parse ends here with a null result, and the parser's message stays in
        // error for the test to print.
        auto document = FMXmlDocument::Parse(text, error);
        if (!document)
            return nullptr;
        return ZLTimeline::FromXmlDocument(*document, "", "", error);
    }

    // Skips the text stage, so a test can change the element tree and read it directly.
    std::unique_ptr<ZLTimeline> ReadXml(const FMXmlElement& root) { return ZLTimeline::FromXml(root, "", "", error); }
};

}

TEST_F(TimelineCoding, PackageRoundTripKeepsEveryMemberAndUnknownOnes)
{
    Json::Value json = t.timeline->ToJson();
    EXPECT_EQ(json["fileVersion"], 2);
    EXPECT_EQ(json["events"].size(), 3u);
    EXPECT_EQ(json["tags"].size(), 2u);
    // Added to the value that the last line compares with, so the unknown member must be both kept
    // on reading and written back in its place.
    json["futureMember"] = ZellTest::ParseJson(R"({"a": [1, 2]})");

    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(error.code, 0) << error.message;
    EXPECT_TRUE(read->IsRecordingUndo());
    // Compared with the War of the read timeline, not the fixture's: links between events must
    // lead to the objects that were just read.
    EXPECT_EQ(read->GetEvent(battle->GetId())->GetParent(), read->GetEvent(war->GetId()));
    EXPECT_EQ(read->GetEvent(war->GetId())->GetChildren().size(), 1u);
    EXPECT_EQ(read->GetEntity(ann->GetId())->GetRelationships().size(), 1u);
    EXPECT_EQ(read->GetEventDependencies().size(), 1u);
    // JsonCpp keeps an object's members sorted by name, so the text does not depend on the order
    // they were written in. The order of list elements does count.
    EXPECT_EQ(read->ToJson().toStyledString(), json.toStyledString());
}

namespace {

// The element of a written list that stands for the read one: the one with the same Guid,
// id or name, else the one at the same place.
const Json::Value* Counterpart(const Json::Value& list, const Json::Value& element, Json::ArrayIndex index)
{
    // The first of these keys that the element has decides alone; the later ones are not tried.
    // Numbers, strings and objects without any such key are matched by place.
    for (const char* key : {"guid", "id", "uniqueId", "itemId", "name"}) {
        if (!element.isObject() || !element.isMember(key))
            continue;
        for (const Json::Value& candidate : list) {
            if (candidate.isObject() && candidate[key] == element[key])
                return &candidate;
        }
        // No fallback to the place here: the element at the same index would be a different one,
        // and its members would be reported as lost by mistake.
        return nullptr;
    }
    return index < list.size() ? &list[index] : nullptr;
}

// Every member whose name begins with "future" (a newer writer's) at its place in the
// written file, with the same value and type.
void ExpectFutureMembersKept(const Json::Value& read, const Json::Value& written, const std::string& path,
                             int& found)
{
    if (read.isArray()) {
        // A failed ASSERT leaves only this call. The callers above it carry on with their next
        // element or member.
        ASSERT_TRUE(written.isArray()) << path;
        for (Json::ArrayIndex index = 0; index < read.size(); ++index) {
            const Json::Value* counterpart = Counterpart(written, read[index], index);
            // An element without a counterpart is passed over quietly. If it held future members
            // they stay uncounted, and the comparison of totals in the test below fails.
            if (counterpart != nullptr)
                ExpectFutureMembersKept(read[index], *counterpart, path + "/" + std::to_string(index), found);
        }
        return;
    }
    if (!read.isObject())
        return;
    ASSERT_TRUE(written.isObject()) << path;
    for (const std::string& name : read.getMemberNames()) {
        const std::string memberPath = path + "/" + name;
        // Searching backwards from position 0 can match only at the start of the name, which makes
        // this a prefix test.
        if (name.rfind("future", 0) == 0) {
            ++found;
            ASSERT_TRUE(written.isMember(name)) << memberPath << " was lost";
            EXPECT_EQ(written[name].toStyledString(), read[name].toStyledString()) << memberPath;
            // The walk does not go inside a future member, as its whole value has just been
            // compared.
            continue;
        }
        // A known member that the writer leaves out is no failure in itself; it shows up in the
        // totals if future members lay beneath it.
        if (written.isMember(name))
            ExpectFutureMembersKept(read[name], written[name], memberPath, found);
    }
}

}

TEST_F(TimelineCoding, PackageKeepsUnknownMembersAtEveryLevelAsWritten)
{
    bool ok = false;
    // The raw text is kept beside the parsed value, because the names are counted in it a second
    // time below.
    const std::string text =
        gFileSystemDelegate->ReadFile(gFileSystemDelegate->GetBundlePath() + "/Timelines/every-member.json", ok);
    ASSERT_TRUE(ok);
    const Json::Value json = ZellTest::ParseJson(text);
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr) << error.message;
    const Json::Value written = read->ToJson();

    // Timeline, template, calendar, era, month, weekday, both range property kinds, property,
    // colour, entity type, role, entity with its stored start and lifespan tie, event, value,
    // range value with both kinds of position and a span, relationship, link, attachment,
    // image, both filters, sync record and link, to-do item, bookmark and dependency.
    int found = 0;
    ExpectFutureMembersKept(json, written, "", found);
    std::size_t members = 0;
    // An independent count, taken from the text, of what the walk should have met. It holds only
    // while no future member in the file lies inside another and no string value begins with
    // "future", since the search would count those and the walk would not.
    for (std::size_t at = text.find("\"future"); at != std::string::npos; at = text.find("\"future", at + 1))
        ++members;
    EXPECT_EQ(static_cast<std::size_t>(found), members);

    // The user-interface state keeps each member's JSON type and name.
    for (const char* name : {"Flag", "Huge", "Negative", "List", "Map", "Nothing", "Tagged", "Text", "Zoom"})
        EXPECT_EQ(written["uiState"][name].toStyledString(), json["uiState"][name].toStyledString()) << name;
    // Written twice, a timeline writes the same.
    EXPECT_EQ(read->ToJson().toStyledString(), written.toStyledString());
}

TEST_F(TimelineCoding, XmlFileRoundTripGivesTheSameTimeline)
{
    // To-do items and suggestions live in the package alone.
    Json::Value expected = t.timeline->ToJson();
    // Set to empty lists and not removed, because a timeline without to-do items or suggestions
    // still writes both members.
    expected["todos"] = Json::Value(Json::arrayValue);
    expected["suggestions"] = Json::Value(Json::arrayValue);
    auto document = t.timeline->ToXmlDocument();
    ASSERT_NE(document, nullptr);
    auto read = ReadXmlText(document->ToString());
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(error.code, 0) << error.message;
    EXPECT_EQ(read->GetUIStateValue("Panels").ToXmlString(), Nested(6).ToXmlString());
    // The XML result is compared through its package form, so one comparison covers everything
    // that both forms carry.
    EXPECT_EQ(read->ToJson().toStyledString(), expected.toStyledString());
}

TEST_F(TimelineCoding, XmlRelationshipsFindTheFirstEntityOfTheirName)
{
    // A second "Ann", ordered before the first by its Guid, takes the relationship on reading.
    t.AddEntity("Ann", t.person, 3, Guid("00000000-0000-4000-8000-000000000001"));
    // The XML names a relationship's entity by its name, so two entities called "Ann" cannot be
    // told apart on reading, and the first in Guid order wins.
    auto read = ReadXml(*t.timeline->ToXml());
    ASSERT_NE(read, nullptr) << error.message;
    const ZLEvent* readBattle = read->GetEvent(battle->GetId());
    ASSERT_NE(readBattle, nullptr);
    EXPECT_NE(readBattle->GetRelationship(Guid("00000000-0000-4000-8000-000000000001")), nullptr);
    EXPECT_EQ(readBattle->GetRelationship(ann->GetId()), nullptr);
    // Rome is the control: its name occurs once, so its relationship comes back to the same
    // entity.
    EXPECT_NE(readBattle->GetRelationship(rome->GetId()), nullptr);
    // After reading, names are looked up in the timeline as it is.
    read->AddEntity(ZLEntity_Auto::Create(t.person, 4, Guid::NewGuid(), "Zed", "", "", "", nullptr, nullptr, nullptr,
                                          nullptr, {}));
    ASSERT_NE(read->FindEntityByName("Zed"), nullptr);
}

TEST_F(TimelineCoding, XmlWriterPutsTheRootsChildrenInOrder)
{
    auto root = t.timeline->ToXml();
    EXPECT_EQ(root->GetName(), "Timeline");
    ASSERT_NE(root->GetAttribute("FileVersion"), nullptr);
    EXPECT_EQ(root->GetAttribute("FileVersion")->GetValue(), "2");
    // SavedFilters is written although the fixture has no filter, while CurrentFilter appears only
    // when one is set and so is absent from this list.
    EXPECT_EQ(ChildNames(*root),
              (std::vector<std::string>{"MetaTemplate", "Events", "Entities", "EventDependencies", "Tags", "Bookmarks",
                                        "SavedFilters", "SyncData", "UIState"}));
    // Battle lies beside War and not inside it. The child names its parent by Guid, so the list of
    // events stays flat.
    EXPECT_EQ(ChildNames(*root->GetChild("Events")), (std::vector<std::string>{"Event", "Event", "Event"}));
    EXPECT_EQ(ChildNames(*root->GetChild("SyncData")), std::vector<std::string>{"Project"});

    // An empty timeline still writes every wrapper.
    EntityTimeline empty;
    // Only the direct children are compared; the wrappers themselves may be empty here.
    EXPECT_EQ(ChildNames(*empty.timeline->ToXml()), ChildNames(*root));
}

TEST_F(TimelineCoding, NewerFilesAreRefusedBeforeAnythingElse)
{
    // The object has no template either. Code 20 instead of the missing template's code 3 shows
    // that the version is looked at first.
    Json::Value json(Json::objectValue);
    json["fileVersion"] = 3;
    EXPECT_EQ(ReadJson(json), nullptr);
    EXPECT_EQ(error.code, 20);
    EXPECT_EQ(error.message, kNewer);

    error = ErrorReport();
    // Again nothing but the version: without that check this root would fail with code 4 for its
    // missing MetaTemplate.
    auto root = FMXmlElement::Create("Timeline");
    root->AddAttribute("FileVersion", "3");
    EXPECT_EQ(ReadXml(*root), nullptr);
    EXPECT_EQ(error.code, 20);
    EXPECT_EQ(error.message, kNewer);

    // Older and unmarked files read.
    for (const char* version : std::vector<const char*>{"2", "1", nullptr}) {
        auto written = t.timeline->ToXml();
        // The writer has already set the attribute, so it is taken off before another value goes
        // on; for the null case it simply stays off.
        written->RemoveAttribute("FileVersion");
        if (version != nullptr)
            written->AddAttribute("FileVersion", version);
        error = ErrorReport();
        EXPECT_NE(ReadXml(*written), nullptr) << (version ? version : "none") << ": " << error.message;
    }
}

TEST_F(TimelineCoding, XmlRefusesMissingOrBrokenMembersWithCode4)
{
    // One way to spoil a written tree and the message expected for it. The lambdas capture
    // nothing, which is what lets them convert to a plain function pointer.
    struct Case {
        const char* name;
        void (*change)(FMXmlElement&);
        const char* message;  // null: the member reader's own
    };
    // The "broken" cases add an empty element or empty an existing one, so the member is present
    // but lacks what its reader requires.
    const std::vector<Case> cases{
        {"no template", [](FMXmlElement& r) { Drop(r, "MetaTemplate"); }, "ZLTimeline missing MetaTemplate element"},
        {"broken template", [](FMXmlElement& r) { r.GetChild("MetaTemplate")->RemoveAllChildren(); },
         "ZLTimeline contains invalid MetaTemplate element"},
        {"no entities", [](FMXmlElement& r) { Drop(r, "Entities"); }, "ZLTimeline missing entities element"},
        {"no events", [](FMXmlElement& r) { Drop(r, "Events"); }, "ZLTimeline missing events element"},
        {"broken entity", [](FMXmlElement& r) { r.GetChild("Entities")->AddChild("Entity"); }, nullptr},
        {"broken event", [](FMXmlElement& r) { r.GetChild("Events")->AddChild("Event"); },
         "ZLEvent missing Title element"},
        {"broken bookmark", [](FMXmlElement& r) { r.GetChild("Bookmarks")->AddChild("Bookmark"); }, nullptr},
    };
    for (const Case& c : cases) {
        // Written afresh for each case, because change alters the tree in place and the damage
        // would otherwise pile up.
        auto root = t.timeline->ToXml();
        c.change(*root);
        // Without this reset, the code 4 of the case before would satisfy the check even if this
        // one reported nothing.
        error = ErrorReport();
        EXPECT_EQ(ReadXml(*root), nullptr) << c.name;
        // XML is stricter than the package here: one broken entity, event or bookmark refuses the
        // whole file, where the package test below loses only the broken member.
        EXPECT_EQ(error.code, 4) << c.name;
        if (c.message != nullptr)
            EXPECT_EQ(error.message, c.message) << c.name;
        else
            EXPECT_FALSE(error.message.empty()) << c.name;
    }
}

TEST_F(TimelineCoding, PackageNeedsATemplateAndSkipsBrokenMembers)
{
    Json::Value json = t.timeline->ToJson();
    // Spoiled as a copy, since json itself is needed whole further down.
    Json::Value noTemplate = json;
    noTemplate.removeMember("template");
    EXPECT_EQ(ReadJson(noTemplate), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "timeline is missing template");

    Json::Value badTemplate = json;
    // A template that is present but empty gives the same code as a missing one, with a different
    // message.
    badTemplate["template"] = Json::Value(Json::objectValue);
    error = ErrorReport();
    EXPECT_EQ(ReadJson(badTemplate), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "timeline has invalid template");

    // A broken event is left out, its reader's code kept; the rest reads.
    json["events"].append(ZellTest::ParseJson(R"({"title": "no guid"})"));
    // Not even an object, so the entity list must cope with an element of the wrong type as well
    // as with an incomplete one.
    json["entities"].append(Json::Value(7));
    error = ErrorReport();
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEvents().size(), 3u);
    EXPECT_EQ(read->GetEntities().size(), 2u);
    // A code other than 0 does not mean that reading failed. The timeline is returned and the code
    // tells that something was left out, so callers have to test the pointer.
    EXPECT_EQ(error.code, 3);

    // Members of another type count as absent.
    Json::Value odd = t.timeline->ToJson();
    odd["events"] = "none";
    odd["uiState"] = 5;
    // A version that is not a number is treated like an unmarked file and is not refused as newer.
    odd["fileVersion"] = "two";
    error = ErrorReport();
    read = ReadJson(odd);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_TRUE(read->GetEvents().empty());
}

TEST_F(TimelineCoding, TagListIsRebuiltFromTheEventsInBothForms)
{
    // The list holds two spellings of Battle's tag "Siege", lower case first, one tag that no
    // event has, and lacks Peace's "treaty". Reading must give "siege" once, drop "Unused" and add
    // "treaty".
    t.timeline->SetTags({"Unused", "siege", "Siege"});
    Json::Value json = t.timeline->ToJson();
    auto fromJson = ReadJson(json);
    ASSERT_NE(fromJson, nullptr);
    // The events' tags take the list's spelling as they are read; unused entries go.
    EXPECT_EQ(Sorted(fromJson->GetTags()), (std::vector<std::string>{"siege", "treaty"}));
    auto fromXml = ReadXml(*t.timeline->ToXml());
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(Sorted(fromXml->GetTags()), (std::vector<std::string>{"siege", "treaty"}));
}

TEST_F(TimelineCoding, AnEventWithAnEarlierEventsGuidReplacesItCleanly)
{
    Json::Value json = t.timeline->ToJson();
    Json::Value copy;
    for (const Json::Value& event : json["events"]) {
        if (event["guid"] == battle->GetId().ToString())
            copy = event;
    }
    // The copy keeps Battle's Guid but has another title and no relationships, so it is plain
    // afterwards which of the two was kept.
    copy["title"] = "Battle again";
    copy["relationships"] = Json::Value(Json::arrayValue);
    // Appended, so that it is read after the event it replaces.
    json["events"].append(copy);
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetEvent(battle->GetId())->GetTitle(), "Battle again");
    // The entities' side is what matters here: a relationship left over from the first Battle
    // would still tie them to an event that has been replaced.
    EXPECT_TRUE(read->GetEntity(ann->GetId())->GetRelationships().empty());
    EXPECT_TRUE(read->GetEntity(rome->GetId())->GetRelationships().empty());
}

TEST_F(TimelineCoding, XmlOfOlderFilesResolvesNumberedParents)
{
    auto root = t.timeline->ToXml();
    for (FMXmlElement* event : root->GetChild("Events")->GetChildren("Event")) {
        const std::string title = event->GetChild("Title")->GetValue();
        // With both Guid elements gone, the numbers added below are all that is left to tie Battle
        // to War.
        Drop(*event, "GUID");
        Drop(*event, "ParentGUID");
        // War becomes 7, Battle 8 and Peace 9; Battle's Parent of 7 then has to lead to War.
        event->AddChild("Id", title == "War" ? 7 : title == "Battle" ? 8 : 9);
        if (title == "Battle")
            event->AddChild("Parent", 7);
    }
    root->GetChild("EventDependencies")->RemoveAllChildren();  // they name events by Guid
    auto read = ReadXml(*root);
    ASSERT_NE(read, nullptr) << error.message;
    // The old Guids are no longer in the file, so the events can be found only through the numbers
    // they had there.
    ZLEvent* readWar = read->GetEvent(read->GetEventGuidForLegacyId(7));
    ZLEvent* readBattle = read->GetEvent(read->GetEventGuidForLegacyId(8));
    ASSERT_NE(readWar, nullptr);
    ASSERT_NE(readBattle, nullptr);
    EXPECT_EQ(readBattle->GetParent(), readWar);
}

TEST_F(TimelineCoding, DeepUserInterfaceStateIsNeverSavedAsXmlThatCannotBeRead)
{
    // Fifty nested levels read from a package are too deep for an XML file: the save is
    // refused at one step with a clear error, and the file it would have replaced is kept.
    t.timeline->SetUIStateValue("Panels", Nested(50));
    // The package has no trouble with this depth, which is how such a state can reach the XML
    // writer at all.
    auto read = ReadJson(t.timeline->ToJson());
    ASSERT_NE(read, nullptr);
    const std::string path = ZellTest::MakeTestFolder("deep") + "/deep.zell2";
    ErrorReport saveError;
    EXPECT_FALSE(read->ToXmlDocument()->SaveFile(path, saveError));
    EXPECT_EQ(saveError.code, 7);
    // Only part of the message is matched, so the rest of its wording may change freely.
    EXPECT_NE(saveError.message.find("nested too deeply"), std::string::npos);

    // Twenty levels save and read back the same.
    t.timeline->SetUIStateValue("Panels", Nested(20));
    // The exact limit is not fixed by this test, only that twenty levels pass and fifty do not.
    ASSERT_TRUE(t.timeline->ToXmlDocument()->SaveFile(path, saveError)) << saveError.message;
    auto loaded = FMXmlDocument::LoadFile(path, error);
    ASSERT_NE(loaded, nullptr) << error.message;
    auto back = ZLTimeline::FromXmlDocument(*loaded, path, "", error);
    ASSERT_NE(back, nullptr) << error.message;
    EXPECT_EQ(back->GetUIStateValue("Panels").ToXmlString(), Nested(20).ToXmlString());
}

TEST_F(TimelineCoding, FiltersTravelInBothFormsInNameOrder)
{
    ZLTimeline& timeline = *t.timeline;
    timeline.SetCurrentFilter(ZLFilter::Create("Now", "Tag: Siege", &timeline));
    timeline.AddSavedFilter(ZLFilter::Create("b", "Tag: treaty", &timeline));
    timeline.AddSavedFilter(ZLFilter::Create("a", "Title: War", &timeline));

    const Json::Value json = timeline.ToJson();
    ASSERT_EQ(json["savedFilters"].size(), 2u);
    // "b" was added before "a", so the order in the file comes from the names and not from the
    // adding.
    EXPECT_EQ(json["savedFilters"][0]["name"], "a");
    EXPECT_EQ(json["currentFilter"]["conditions"], "Tag: Siege");
    auto root = timeline.ToXml();
    ASSERT_NE(root->GetChild("CurrentFilter"), nullptr);
    EXPECT_EQ(ChildNames(*root->GetChild("SavedFilters")), (std::vector<std::string>{"Filter", "Filter"}));

    // Both forms go through the same checks. A failed read sits in the list as null and is caught
    // by the first ASSERT in the loop.
    std::vector<std::unique_ptr<ZLTimeline>> reads;
    reads.push_back(ReadJson(json));
    reads.push_back(ReadXml(*root));
    for (const auto& read : reads) {
        ASSERT_NE(read, nullptr) << error.message;
        ASSERT_NE(read->GetCurrentFilter(), nullptr);
        EXPECT_EQ(read->GetCurrentFilter()->GetName(), "Now");
        EXPECT_EQ(read->GetSavedFilters().size(), 2u);
        ASSERT_NE(read->GetSavedFilter("b"), nullptr);
        // Compared as package members even for the timeline read from XML, so the names,
        // conditions and order must survive either way.
        EXPECT_EQ(read->ToJson()["savedFilters"], json["savedFilters"]);
    }

    // A later saved filter of the same name takes the earlier one's place; a cleared current
    // filter leaves no member behind.
    Json::Value twice = json;
    // Appended behind the existing "a", so the read meets it last and its conditions must win.
    twice["savedFilters"].append(ZellTest::ParseJson(R"({"name": "a", "conditions": "Tag: late"})"));
    auto read = ReadJson(twice);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetSavedFilter("a")->ToJson()["conditions"], "Tag: late");
    // An empty pointer clears the current filter; both writers must then leave the member out
    // altogether.
    read->SetCurrentFilter(std::shared_ptr<ZLFilter>());
    EXPECT_FALSE(read->ToJson().isMember("currentFilter"));
    EXPECT_EQ(read->ToXml()->GetChild("CurrentFilter"), nullptr);
}

TEST_F(TimelineCoding, ParentsPlacedOnceWhileReadingEndAsIfChildrenJoinedOneByOne)
{
    // A forest of nested events with roll-ups, each parent placed by its children on both
    // axes. (Dependencies are read after the parents, so they play no part here.)
    auto sum = ZLProperty_Auto::Create(false, true, false, 0, Guid::NewGuid(), "Cost",
                                       ZLPropertyType{3, "currency", ""}, "sum", "", {});
    auto share = ZLProperty_Auto::Create(false, true, true, 1, Guid::NewGuid(), "Done",
                                         ZLPropertyType{2, "percentage", ""}, "weightedPercentage", "", {});
    // Kept before the moves below, because the values of the events need the properties after the
    // template has taken them over.
    ZLProperty* cost = sum.get();
    ZLProperty* done = share.get();
    t.timeline->GetMetaTemplate()->AddProperty(std::move(sum));
    t.timeline->GetMetaTemplate()->AddProperty(std::move(share));
    std::vector<ZLEvent*> events{war, battle, peace};
    // A fixed seed repeats the same number sequence from run to run, so a failure can be repeated
    // too.
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t bound) {
        // Unsigned arithmetic wraps by definition, so no overflow is undefined. The lowest eight
        // bits are dropped because they repeat after short cycles in such a generator. The first
        // call turns 7 into 3429651764, the shift leaves 13397077, and a bound of 20 gives 17.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    for (int i = 0; i < 120; ++i) {
        ZLEvent* event = t.AddEvent("E" + std::to_string(i), next(300), next(20));
        event->AddValue(ZLValue_Auto::Create(cost, FMData(std::to_string(next(1000)) + ".25")));
        event->AddValue(ZLValue_Auto::Create(done, FMData(static_cast<int>(next(101)))));
        events.push_back(event);
    }
    Json::Value flat = t.timeline->ToJson();
    // Taken out of both versions, so that the parents alone decide where the events end up.
    flat.removeMember("dependencies");
    // Each event after the first ten under an earlier one, by Guid as the file names it.
    std::map<std::string, std::string> parents;
    // The parent's index is drawn from 0 to i - 1, so it always lies earlier in the list and no
    // cycle can arise. Of the 123 events, 113 get a parent.
    for (std::size_t i = 10; i < events.size(); ++i)
        parents[events[i]->GetId().ToString()] = events[next(static_cast<std::uint32_t>(i))]->GetId().ToString();
    Json::Value nested = flat;
    for (Json::Value& event : nested["events"]) {
        // Battle's own parent from the fixture goes too; from here on the map alone decides who
        // has one.
        event.removeMember("parent");
        auto found = parents.find(event["guid"].asString());
        if (found != parents.end())
            event["parent"] = found->second;
    }

    auto read = ReadJson(nested);
    ASSERT_NE(read, nullptr) << error.message;

    // The same file without parents, the children then joining their parents one at a time.
    for (Json::Value& event : flat["events"])
        event.removeMember("parent");
    auto joined = ReadJson(flat);
    ASSERT_NE(joined, nullptr) << error.message;
    // Recording is a switch on each object, so it is turned off here for the timeline and in the
    // loop for the two events being joined.
    joined->SetRecordUndo(false);
    // The map runs in the order of the children's Guid texts, so an event may join its parent
    // before or after its own children join it. The outcome must not depend on that.
    for (const auto& [child, parent] : parents) {
        ZLEvent* event = joined->GetEvent(Guid(child));
        ZLEvent* newParent = joined->GetEvent(Guid(parent));
        event->SetRecordUndo(false);
        newParent->SetRecordUndo(false);
        // The link has two sides, the child's parent and the parent's list of children, and both
        // are set by hand here.
        event->SetParent(newParent);
        newParent->AddChild(event);
    }
    // Compares the whole file, positions and rolled-up values included, so a parent placed
    // differently by the two routes shows up here.
    EXPECT_EQ(read->ToJson().toStyledString(), joined->ToJson().toStyledString());
}
