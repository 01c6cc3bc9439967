// An event's two file forms: its object in the package and its element in the XML file.

#include <gtest/gtest.h>

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLPropertyType.h"
#include "Shared/Model/EntityFixture.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::EntityTimeline;

namespace {

// Round-trips events through JSON and XML and checks what each reader refuses, defaults or
// repairs. The fixture writes events from a source timeline and reads them into a target with the
// same template and entity Guids, so references resolve there. A read event is not added to the
// target: its parent stays a pending id until a timeline links it, which is why tests remove the
// parent before comparing output. The fixture's error report is shared by its read helpers, so
// tests of refusals reset it before each case.
void Drop(FMXmlElement& element, const char* name)
{
    element.RemoveChild(element.GetChild(name));
}

// Fixed Guids, because both timelines must know the property and the entity under the same ids for
// written references to resolve.
const Guid kNotesId("d0000000-0000-4000-8000-000000000001");
const Guid kAnnId("e0000000-0000-4000-8000-000000000001");

// Called once per timeline, since each takes ownership of its own property objects. push_back is
// needed because a braced list would have to copy the unique_ptrs.
std::vector<std::unique_ptr<ZLProperty>> NotesProperty()
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    properties.push_back(ZLProperty_Auto::Create(false, false, false, 0, kNotesId, "Notes",
                                                 ZLPropertyTypes.at("text"), "default", "tag", {}));
    return properties;
}

// Two timelines on the same template and entity: events written from the first are read into
// the second.
struct EventCoding : ::testing::Test {
    EntityTimeline source{NotesProperty()};
    EntityTimeline target{NotesProperty()};
    ErrorReport error;

    // The same entity goes into both timelines; without it in the target, a written relationship
    // would have nothing to attach to.
    EventCoding()
    {
        source.AddEntity("Ann", source.person, 0, kAnnId);
        target.AddEntity("Ann", target.person, 0, kAnnId);
    }

    // An event with every part the XML form carries.
    ZLEvent* FullEvent()
    {
        // Each call adds another parent and child to the source timeline, with fresh ids. The
        // parent is there so that the written form names one.
        ZLEvent* parent = source.AddEvent("Parent", 1, 10);
        ZLEvent* event = source.AddEvent("Battle", 3, 2, parent);
        event->SetColor(source.timeline->GetMetaTemplate()->GetColor(EntityTimeline::kSunId));
        event->SetDisplayId("1.1");
        event->SetPriority(7);
        event->SetLockedInPlace(true);
        event->AddTag("War");
        event->AddValue(ZLValue_Auto::Create(source.timeline->GetMetaTemplate()->GetProperty(kNotesId),
                                             FMLibrary::FMData("Rain")));
        // The relationship needs the entity the constructor added, so it is looked up by its fixed
        // id.
        source.Relate(event, source.timeline->GetEntity(kAnnId), source.guest, 0.5f);
        event->AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "https://example.org/a", "", "Site", ""));
        return event;
    }

    // Reads into the target, where the written event does not exist. The caller owns the result,
    // which is null on refusal with the reason in the shared error report.
    std::unique_ptr<ZLEvent> ReadJson(const Json::Value& json)
    {
        return ZLEvent::FromJson(json, target.timeline.get(), "", "", 2, error);
    }

    // The XML counterpart of ReadJson, with the same target timeline and error report.
    std::unique_ptr<ZLEvent> ReadXml(const FMXmlElement& element)
    {
        return ZLEvent::FromXml(element, target.timeline.get(), "", "", 2, error);
    }

    // The JSON of a plain event on "Pages" only.
    Json::Value PlainJson()
    {
        // The event is written with a value for every axis, so the list is filtered down
        // afterwards.
        Json::Value json = source.AddEvent("Plain", 4, 1)->ToJson();
        Json::Value pagesOnly(Json::arrayValue);
        for (const Json::Value& value : json["rangeValues"]) {
            // Searching the value's whole text for the axis Guid finds it whichever member holds
            // it.
            if (value.toStyledString().find(EntityTimeline::kPagesId.ToString()) != std::string::npos)
                pagesOnly.append(value);
        }
        json["rangeValues"] = pagesOnly;
        return json;
    }
};

}

TEST_F(EventCoding, JsonRoundTripKeepsEveryPartAndUnknownMembers)
{
    ZLEvent* event = FullEvent();
    Json::Value json = event->ToJson();
    // A nested member the reader does not know; it has to come back at the same depth when the
    // event is written again.
    json["futureMember"]["deep"] = 3;
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(read->IsRecordingUndo());
    EXPECT_EQ(read->GetId(), event->GetId());
    EXPECT_EQ(read->GetTitle(), "Battle");
    EXPECT_EQ(read->GetColor()->GetId(), EntityTimeline::kSunId);
    EXPECT_EQ(read->GetDisplayId(), "1.1");
    EXPECT_EQ(read->GetPriority(), 7);
    EXPECT_TRUE(read->IsLockedInPlace());
    EXPECT_EQ(read->GetParent(), nullptr);
    // Only the id of the parent is read. Linking it is left to the timeline, so GetParent is still
    // null.
    EXPECT_EQ(read->GetPendingParentId(), event->GetParent()->GetId());
    EXPECT_EQ(read->GetRelationships().size(), 1u);
    EXPECT_EQ(read->GetValues().size(), 1u);
    // One value for each of the two axes, dates and "Pages".
    EXPECT_EQ(read->GetRangeValues().size(), 2u);
    EXPECT_EQ(read->GetTags(), std::vector<std::string>{"War"});
    EXPECT_EQ(read->GetExternalLinks().size(), 1u);

    // Written again, the object is the same, the unknown member included; without its parent
    // the event writes no "parent".
    Json::Value again = read->ToJson();
    // Removed from both sides, so that the comparison covers everything except the link the read
    // event cannot have yet.
    again.removeMember("parent");
    json.removeMember("parent");
    EXPECT_EQ(again, json);
    EXPECT_EQ(again["futureMember"]["deep"], 3);
}

// The timeline's reader makes each event with its shared owner; it reads exactly what the
// owned reader reads, members it does not know at every level included, and refuses alike.
TEST_F(EventCoding, SharedJsonReaderMatchesTheOwnedOne)
{
    Json::Value json = FullEvent()->ToJson();
    json["futureMember"] = 1;
    // Unknown members go into each range value and into its position and span, so that a reader
    // that keeps them only at the top level fails.
    for (Json::Value& value : json["rangeValues"]) {
        value["futureMember"] = 2;
        // An integer axis's span is a bare number.
        for (const char* part : {"position", "span"}) {
            // Adding a member by name to a JSON number is an error in JsonCpp, so bare numbers are
            // skipped.
            if (value[part].isObject())
                value[part]["futureMember"] = 3;
        }
    }
    json["relationships"][0]["futureMember"] = 5;
    // The owned reader's result is the reference that the shared reader is measured against.
    auto owned = ReadJson(json);
    ASSERT_NE(owned, nullptr) << error.message;

    // A timeline of its own: the entity files each read relationship under the event's Id.
    EntityTimeline other{NotesProperty()};
    other.AddEntity("Ann", other.person, 0, kAnnId);
    auto shared = ZLEvent::SharedFromJson(json, other.timeline.get(), "", "", 2, error);
    ASSERT_NE(shared, nullptr) << error.message;
    EXPECT_TRUE(shared->IsRecordingUndo());
    // Comparing the written forms covers all the parts at once, without listing them.
    EXPECT_EQ(shared->ToJson(), owned->ToJson());
    // Every unknown member comes back where it was; without its parent the event writes no "parent".
    Json::Value again = shared->ToJson();
    again.removeMember("parent");
    Json::Value expected = json;
    expected.removeMember("parent");
    EXPECT_EQ(again, expected);
    ASSERT_EQ(shared->GetRelationships().size(), 1u);
    // The entity must hold the very same relationship object as the event, not an equal copy.
    EXPECT_EQ(other.timeline->GetEntity(kAnnId)->GetRelationship(shared->GetId()),
              shared->GetRelationships().begin()->second);
    EXPECT_EQ(shared->GetRangeValues().size(), owned->GetRangeValues().size());
    // The shared event also offers its range values by kind. The date and integer lists together
    // must account for each value exactly once.
    EXPECT_EQ(shared->GetObservedDateRangeValues().size() + shared->GetObservedIntegerRangeValues().size(),
              shared->GetRangeValues().size());

    // The first range value now has a span of the wrong type and no position, so both readers have
    // to refuse the event.
    json["rangeValues"][0]["span"] = "broken";
    json["rangeValues"][0].removeMember("position");
    // Separate reports, so that one reader's message cannot stand in for the other's.
    ErrorReport ownedError;
    ErrorReport sharedError;
    EXPECT_EQ(ZLEvent::FromJson(json, target.timeline.get(), "", "", 2, ownedError), nullptr);
    EXPECT_EQ(ZLEvent::SharedFromJson(json, other.timeline.get(), "", "", 2, sharedError), nullptr);
    EXPECT_EQ(sharedError.code, ownedError.code);
    EXPECT_EQ(sharedError.message, ownedError.message);
}

TEST_F(EventCoding, JsonDefaultsAndClampedPriority)
{
    Json::Value json = PlainJson();
    // All of these members are optional: their absence leads to a default, not to a refusal.
    for (const char* key : {"title", "displayId", "color", "locked", "priority", "parent", "tags", "values"})
        json.removeMember(key);
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(read->GetTitle(), "No title");
    EXPECT_EQ(read->GetDisplayId(), "");
    EXPECT_EQ(read->GetColor()->GetId(), EntityTimeline::kSeaId);  // lowest sort order
    EXPECT_FALSE(read->IsLockedInPlace());
    EXPECT_EQ(read->GetPriority(), 500);
    EXPECT_TRUE(read->GetPendingParentId().IsNull());
    // The default title is written out like a real one, so it is stored from then on.
    EXPECT_EQ(read->ToJson()["title"], "No title");

    // Priorities are held within 1 to 1000: 0 and -5 rise to 1, 1001 falls to 1000, and 42 stays
    // as it is.
    const std::vector<std::pair<int, int>> priorities{{0, 1}, {-5, 1}, {1, 1}, {1000, 1000}, {1001, 1000}, {42, 42}};
    for (const auto& [stored, expected] : priorities) {
        json["priority"] = stored;
        json["color"] = Guid::NewGuid().ToString();  // names no colour: the default one
        auto event = ReadJson(json);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(event->GetPriority(), expected) << stored;
        EXPECT_EQ(event->GetColor()->GetId(), EntityTimeline::kSeaId);
    }
}

TEST_F(EventCoding, JsonRefusesAnEventWithoutIdentityOrPlace)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, because lambdas that capture nothing convert to one.
        void (*change)(Json::Value&);
        const char* message;
    };
    // A guid of the wrong type counts as missing, while a well-formed null Guid has a message of
    // its own. The range values are told apart in the same way: absent, empty, or holding an entry
    // that cannot be read.
    const std::vector<Case> cases{
        {"no guid", [](Json::Value& j) { j.removeMember("guid"); }, "Event does not have guid"},
        {"guid of another type", [](Json::Value& j) { j["guid"] = 12; }, "Event does not have guid"},
        {"null guid", [](Json::Value& j) { j["guid"] = Guid().ToString(); }, "Event does not have valid guid"},
        {"no range values", [](Json::Value& j) { j.removeMember("rangeValues"); }, "Event does not have range value"},
        {"empty range values", [](Json::Value& j) { j["rangeValues"] = Json::Value(Json::arrayValue); },
         "Event does not have valid value"},
        {"broken range value", [](Json::Value& j) { j["rangeValues"][0] = Json::Value("x"); },
         "Event has an invalid range value"},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so that one case's damage does not carry over into the
        // next.
        Json::Value json = PlainJson();
        c.change(json);
        // Cleared so that the code and message checked below come from this case alone.
        error = ErrorReport();
        EXPECT_EQ(ReadJson(json), nullptr) << c.name;
        EXPECT_EQ(error.code, 3) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
    }
}

TEST_F(EventCoding, ARefusedEventLeavesNoRelationshipWithItsEntity)
{
    Json::Value json = FullEvent()->ToJson();
    // Only the range values are spoilt. The relationship itself could be read, so it must not stay
    // behind on the entity once the event is refused.
    json["rangeValues"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(ReadJson(json), nullptr);
    EXPECT_TRUE(target.timeline->GetEntity(kAnnId)->GetRelationships().empty());
}

TEST_F(EventCoding, EveryReadEventHasAValueOnEveryAxisInBothForms)
{
    Json::Value json = PlainJson();
    // Makes sure the input really names one axis; otherwise the check for the date axis below
    // would prove nothing.
    ASSERT_EQ(json["rangeValues"].size(), 1u);
    auto fromJson = ReadJson(json);
    ASSERT_NE(fromJson, nullptr);
    // The JSON had no date value, so the reader had to supply this one, while the stored position
    // 4 on "Pages" is kept.
    ASSERT_NE(fromJson->GetRangeValue(EntityTimeline::kDateId), nullptr);
    EXPECT_EQ(fromJson->GetRangeValue(EntityTimeline::kPagesId)->GetPosition()->GetValue(), 4);

    // An empty list is accepted in XML; every axis then has a zero value.
    auto element = source.AddEvent("Plain", 4, 1)->ToXml();
    // The element is replaced by an empty one. Leaving it out altogether would refuse the event,
    // and an empty JSON list is refused as well.
    Drop(*element, "RangeValues");
    element->AddChild("RangeValues");
    auto fromXml = ReadXml(*element);
    ASSERT_NE(fromXml, nullptr) << error.message;
    ASSERT_EQ(fromXml->GetRangeValues().size(), 2u);
    // The event was made at 4, but with its values gone the position falls back to 0.
    EXPECT_EQ(fromXml->GetRangeValue(EntityTimeline::kPagesId)->GetPosition()->GetValue(), 0);
}

TEST_F(EventCoding, TagsTakeTheTimelinesSpellingAndDropCaseDuplicates)
{
    target.timeline->AddTag("London");
    Json::Value json = PlainJson();
    // "war" and "WAR" are one tag and the first spelling stays. "london" takes the timeline's
    // "London", the number 5 is skipped as it is not a string, and "Peace" is new and kept.
    json["tags"] = ZellTest::ParseJson(R"(["war", "WAR", "london", 5, "Peace"])");
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTags(), (std::vector<std::string>{"war", "London", "Peace"}));
}

TEST_F(EventCoding, JsonWriterDropsARemovedParentAndImage)
{
    ZLEvent* event = FullEvent();
    event->SetImage(ZLAttachment_Auto::Create(Guid::NewGuid(), "a.png", "A", ""));
    Json::Value json = event->ToJson();
    EXPECT_TRUE(json.isMember("parent"));
    EXPECT_TRUE(json.isMember("image"));
    auto read = ReadJson(json);
    ASSERT_NE(read, nullptr);
    // The read event came from JSON that had an image. Clearing it must also remove the member
    // from what is written next, not bring the old one back.
    read->SetImage(nullptr);
    Json::Value again = read->ToJson();  // read events have no parent until the timeline links it
    EXPECT_FALSE(again.isMember("parent"));
    EXPECT_FALSE(again.isMember("image"));
}

TEST_F(EventCoding, XmlWritesItsChildrenInOrderAndReadsThemBack)
{
    ZLEvent* event = FullEvent();
    auto element = event->ToXml();
    EXPECT_EQ(element->GetName(), "Event");
    // The order of the children is part of the file form, so names and order are compared
    // together.
    EXPECT_EQ(ChildNames(*element),
              (std::vector<std::string>{"Title", "Color", "GUID", "DisplayId", "Priority", "LockedInPlace",
                                        "ParentGUID", "Relationships", "Values", "RangeValues", "Tags",
                                        "ExternalLinks"}));
    // XML stores the colour's name, where JSON refers to it by id.
    EXPECT_EQ(element->GetChild("Color")->GetValue(), "Sun");
    EXPECT_EQ(element->GetChild("LockedInPlace")->GetValue(), "1");
    EXPECT_EQ(ChildNames(*element->GetChild("Relationships")), std::vector<std::string>{"Relationship"});
    EXPECT_EQ(ChildNames(*element->GetChild("RangeValues")), (std::vector<std::string>{"RangeValue", "RangeValue"}));

    auto read = ReadXml(*element);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(read->GetId(), event->GetId());
    EXPECT_EQ(read->GetPendingParentId(), event->GetParent()->GetId());
    // -1 means that no numbered parent was read; here the parent came as a Guid.
    EXPECT_EQ(read->GetLegacyParentId(), -1);
    EXPECT_EQ(read->GetRelationships().size(), 1u);
    EXPECT_EQ(read->GetValues().size(), 1u);
    EXPECT_EQ(read->GetTags(), std::vector<std::string>{"War"});
    EXPECT_EQ(read->GetExternalLinks().size(), 1u);
    auto again = read->ToXml();
    // The read event has no linked parent and the original does, so the element is dropped on both
    // sides before the texts are compared.
    Drop(*again, "ParentGUID");
    Drop(*element, "ParentGUID");
    EXPECT_EQ(again->ToString(0), element->ToString(0));
}

TEST_F(EventCoding, XmlNeverCarriesImageOrAttachments)
{
    ZLEvent* event = FullEvent();
    // Image and attachment are set on the event itself, so their absence after reading comes from
    // the XML form.
    event->SetImage(ZLAttachment_Auto::Create(Guid::NewGuid(), "a.png", "A", ""));
    event->AddAttachment(ZLAttachment_Auto::Create(Guid::NewGuid(), "b.pdf", "B", ""));
    auto read = ReadXml(*event->ToXml());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetImage(), nullptr);
    EXPECT_TRUE(read->GetAttachments().empty());
}

TEST_F(EventCoding, XmlRefusesMissingPartsWithItsMessages)
{
    struct Case {
        const char* name;
        void (*change)(FMXmlElement&);
        const char* message;
    };
    // XML refusals carry code 4, JSON ones code 3. "GUID" is the only identity the writer puts
    // out, so dropping it leaves the reader with neither that nor an "Id". The two broken parts
    // are added beside good ones: a single bad child refuses the whole event.
    const std::vector<Case> cases{
        {"no title", [](FMXmlElement& e) { Drop(e, "Title"); }, "ZLEvent missing Title element"},
        {"no colour", [](FMXmlElement& e) { Drop(e, "Color"); }, "ZLEvent missing Color element"},
        {"no identity", [](FMXmlElement& e) { Drop(e, "GUID"); }, "ZLEvent missing Guid and Id element"},
        {"no range values", [](FMXmlElement& e) { Drop(e, "RangeValues"); },
         "ZLEvent missing rangeValues element"},
        {"broken range value",
         [](FMXmlElement& e) { e.GetChild("RangeValues")->AddChild("RangeValue", "x"); },
         "ZLEvent contains invalid RangeValue element"},
        {"broken link", [](FMXmlElement& e) { e.GetChild("ExternalLinks")->AddChild("ExternalLink"); },
         "ZLEvent contains invalid ExternalLink element"},
    };
    for (const Case& c : cases) {
        auto element = FullEvent()->ToXml();
        c.change(*element);
        error = ErrorReport();
        EXPECT_EQ(ReadXml(*element), nullptr) << c.name;
        EXPECT_EQ(error.code, 4) << c.name;
        EXPECT_EQ(error.message, c.message) << c.name;
    }
}

TEST_F(EventCoding, XmlValueThatDoesNotReadFailsTheEventWithItsMessage)
{
    auto element = FullEvent()->ToXml();
    // An empty element next to the valid one; the good value does not save the event.
    element->GetChild("Values")->AddChild("Value");
    EXPECT_EQ(ReadXml(*element), nullptr);
    EXPECT_EQ(error.code, 4);
    // Only the presence of a message is checked, so its wording may change without breaking this
    // test.
    EXPECT_FALSE(error.message.empty());
}

TEST_F(EventCoding, XmlColourTheTemplateLacksTakesTheDefaultColour)
{
    auto element = FullEvent()->ToXml();
    // Names are matched by exact case. An unknown name gives the default colour, whereas a missing
    // "Color" element refuses the event.
    element->GetChild("Color")->SetValue("sun");  // the template names it "Sun"
    auto read = ReadXml(*element);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_EQ(read->GetColor()->GetId(), EntityTimeline::kSeaId);
}

TEST_F(EventCoding, XmlOfOlderFilesNumbersEventsAndParents)
{
    auto element = FullEvent()->ToXml();
    // Without the Guids, the numbered "Id" and "Parent" added below are all the reader has to go
    // by.
    Drop(*element, "GUID");
    Drop(*element, "ParentGUID");
    element->AddChild("Id", 7);
    element->AddChild("Parent", 3);
    element->GetChild("Priority")->SetValue("2000");
    // Any number other than zero should read as locked, not just "1"; 5 stands for the rest.
    element->GetChild("LockedInPlace")->SetValue("5");
    auto read = ReadXml(*element);
    ASSERT_NE(read, nullptr) << error.message;
    EXPECT_FALSE(read->GetId().IsNull());
    // The event gets a new Guid, recorded under its old number, so that later parts of the file
    // that say 7 can find it.
    EXPECT_EQ(target.timeline->GetEventGuidForLegacyId(7), read->GetId());
    EXPECT_TRUE(read->GetPendingParentId().IsNull());
    // A numbered parent stays a number here, with no pending Guid beside it.
    EXPECT_EQ(read->GetLegacyParentId(), 3);
    EXPECT_EQ(read->GetPriority(), 1000);
    EXPECT_TRUE(read->IsLockedInPlace());

    // A Guid parent wins over a numbered one.
    const Guid parentId = Guid::NewGuid();
    element->AddChild("ParentGUID", parentId);
    read = ReadXml(*element);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetPendingParentId(), parentId);
    // "Parent" is still in the element, yet the number is dropped, so the event never has two
    // different parents pending.
    EXPECT_EQ(read->GetLegacyParentId(), -1);
}
