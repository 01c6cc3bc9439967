/*
 * Checks the JSON object the view manager builds about the selected events: the full details of a
 * single event, and for several events only what they agree on. The tests put events into the
 * condition timeline, commit a selection with Select and read the object with Inspect, which
 * decodes the Base64 and parses the text. The order counts, because the object follows the
 * committed selection and not ids that were merely set. The model is read anew on each call, so
 * changes made after the commit show up without selecting again.
 */
#include "ViewFixture.h"

#include "Model/ZLEventDependency.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"

using FMLibrary::Guid;

namespace ZellTest {
namespace {

struct InspectorTest : ViewFixture {
    // The view has to exist before a test body runs, since Select and Inspect use it unchecked.
    void SetUp() override { MakeQuietView(); }

    // Setting the ids is not enough: the inspector's object changes only once the selection is
    // committed.
    void Select(const std::vector<Guid>& ids)
    {
        view->SetSelectedEventIds(ids);
        view->CommitSelection();
    }

    // The argument names the project that is currently open, which matters only for the
    // removeDisabled flag of linked items.
    Json::Value Inspect(const std::string& openProjectId = std::string())
    {
        return ParseJson(FMLibrary::Base64Decode(view->BuildInspectorJson(openProjectId)));
    }

    void Relate(ZLEvent* event, ZLEntity* entity, ZLRole* role)
    {
        ZLTimeline::AttachRelationship(ZLRelationship_Auto::Create(event, entity, role, 1.0f));
    }

    // Reads both kinds of list in the object: links and attachments are objects and give their
    // linkId, tags and ids are plain strings.
    static std::vector<std::string> Texts(const Json::Value& list)
    {
        std::vector<std::string> texts;
        for (const Json::Value& item : list) {
            texts.push_back(item.isObject() ? item["linkId"].asString() : item.asString());
        }
        return texts;
    }

    ZLSyncLink* Link(const std::string& projectId, const std::string& projectPath, const ZLEvent* event,
                     const std::string& name, const std::string& fullPath)
    {
        ZLSyncData* data = Timeline()->GetSyncData(projectId, true);
        data->SetLastProjectPath(projectPath);
        data->AddLink("item-" + name, event->GetId());
        // Relies on AddLink appending, so the link just added is the last one.
        ZLSyncLink* link = data->GetLinks().back();
        link->SetLastItemName(name);
        link->SetLastItemFullPath(fullPath);
        link->SetLastItemOpenPath("app://" + name);
        link->SetLastItemQuicklookPath("/texts/" + name);
        return link;
    }
};

TEST_F(InspectorTest, NothingToInspectIsExactlyTheDisabledObject)
{
    // Compares the encoded bytes and not parsed JSON, so an additional member or a missing final
    // newline fails too.
    EXPECT_EQ(view->BuildInspectorJson(""), FMLibrary::Base64Encode("{\"enabled\":false}\n"));
    // A first Guid that names no event is nothing to inspect, whatever follows it.
    ZLEvent* event = AddDatedEvent("A", 2000);
    // The first Guid decides: the real event in second place does not make the selection
    // inspectable.
    Select({Guid::NewGuid(), event->GetId()});
    EXPECT_EQ(view->BuildInspectorJson(""), FMLibrary::Base64Encode("{\"enabled\":false}\n"));
    // Only the committed selection counts.
    view->SetSelectedEventIds({event->GetId()});
    // The committed selection is still the one that starts with an unknown Guid, so the object
    // stays disabled although a real event has been set.
    EXPECT_EQ(view->BuildInspectorJson(""), FMLibrary::Base64Encode("{\"enabled\":false}\n"));
}

TEST_F(InspectorTest, OneEventShowsItsPageFormAndItsFlags)
{
    ZLEvent* event = AddDatedEvent("Birth", 1990);
    event->SetDisplayId("3");
    event->AddTag("a");
    Select({event->GetId()});
    const Json::Value json = Inspect();
    EXPECT_TRUE(json["enabled"].asBool());
    EXPECT_EQ(json["eventId"].asString(), event->GetId().ToString());
    EXPECT_EQ(json["title"].asString(), "Birth");
    EXPECT_EQ(json["color"].asString(), "Blue");
    EXPECT_EQ(Texts(json["tags"]), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Texts(json["eventIds"]), (std::vector<std::string>{event->GetId().ToString()}));
    EXPECT_EQ(Texts(json["displayEventIds"]), (std::vector<std::string>{"3"}));
    EXPECT_TRUE(json["allowEditStart"].asBool());
    EXPECT_TRUE(json["allowEditDuration"].asBool());
    EXPECT_TRUE(json["allowAddPredecessor"].asBool());
    // One entry per property of the template, including those for which the event has no value.
    EXPECT_EQ(json["allowEditProperty"].size(), model.Template()->GetProperties().size());
    // Compared with an empty array on purpose: a missing member would read as null, which is not
    // equal to it.
    EXPECT_EQ(json["syncItems"], Json::Value(Json::arrayValue));
    // Members without content are handled in two ways: syncItems is present as an empty array,
    // while children and image are left out altogether.
    EXPECT_FALSE(json.isMember("children"));
    EXPECT_FALSE(json.isMember("image"));
    EXPECT_TRUE(json["rangeValues"].isMember(ConditionTimeline::kDateId.ToString()));
}

// The first selected event supplies the values and each further one takes away what differs. What
// is lost becomes an empty string or an empty list, or the member goes away as with the image, so
// the checks below differ by kind.
TEST_F(InspectorTest, FurtherEventsKeepOnlyWhatTheyShare)
{
    ZLEvent* parent = AddDatedEvent("Parent", 1900);
    ZLEvent* first = AddDatedEvent("One", 2000, parent);
    ZLEvent* second = model.AddEvent("Two");
    ZLEvent* third = model.AddEvent("Three");
    // The same end as the first event's, other starts.
    model.SetDates(second, model.Timestamp(1999), model.Timestamp(2000, 2));
    model.SetDates(third, model.Timestamp(1998), model.Timestamp(2000, 2));
    first->SetPriority(1);
    second->SetPriority(1);
    third->SetPriority(2);
    for (const char* tag : {"a", "b", "c"}) {
        first->AddTag(tag);
    }
    // Added in the other order than on the first event, to show that shared tags keep the first
    // event's order.
    second->AddTag("c");
    second->AddTag("a");
    third->AddTag("a");
    third->AddTag("c");
    model.SetValue(first, "Cost", "5");
    model.SetValue(first, "Notes", "x");
    // Only the first event has a Summary. Of its three values, the second event shares Cost and
    // Notes, which leaves two; the third has another Notes, which leaves one.
    model.SetValue(first, "Summary", "s");
    for (ZLEvent* other : {second, third}) {
        model.SetValue(other, "Cost", "5");
        model.SetValue(other, "Notes", other == second ? "x" : "y");
    }
    const Guid sharedLink = Guid::NewGuid();
    const Guid sharedAttachment = Guid::NewGuid();
    const Guid image = Guid::NewGuid();
    for (ZLEvent* event : {first, second, third}) {
        event->AddExternalLink(ZLExternalLink_Auto::Create(sharedLink, "/l", "l", "Link", ""));
        // These links agree in path and name but have different ids, so they must not count as
        // shared: matching goes by id.
        event->AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "/m", "m", "Own", ""));
        event->AddAttachment(ZLAttachment_Auto::Create(sharedAttachment, "a.png", "A", ""));
        // The first two events share an image id and the third has its own, so the image stays for
        // two events and disappears for three.
        event->SetImage(ZLAttachment_Auto::Create(event == third ? Guid::NewGuid() : image, "i.png", "I", ""));
    }

    Select({first->GetId(), second->GetId()});
    Json::Value json = Inspect();
    EXPECT_EQ(json["title"].asString(), "");
    EXPECT_EQ(json["color"].asString(), "Blue");
    EXPECT_EQ(json["priority"].asInt(), 1);
    // Only the first event has a parent, so the parents differ and the empty Guid's text is
    // written.
    EXPECT_EQ(json["parentId"].asString(), Guid().ToString());
    EXPECT_EQ(Texts(json["tags"]), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Texts(json["externalLinks"]), (std::vector<std::string>{sharedLink.ToString()}));
    EXPECT_EQ(Texts(json["attachments"]), (std::vector<std::string>{sharedAttachment.ToString()}));
    EXPECT_EQ(json["image"]["linkId"].asString(), image.ToString());
    EXPECT_EQ(json["values"].size(), 2u);
    // The eventId remains that of the first event even when several are selected.
    EXPECT_EQ(json["eventId"].asString(), first->GetId().ToString());

    // Positions that differ lose their value and texts; equal ends stay whole.
    const Json::Value& date = json["rangeValues"][ConditionTimeline::kDateId.ToString()];
    // These members become empty strings whatever type they have otherwise, which is why the
    // comparison is with a JSON string.
    for (const char* member : {"value", "precision", "mainString", "string"}) {
        EXPECT_EQ(date["position"][member], Json::Value("")) << member;
    }
    EXPECT_NE(date["endPosition"]["value"], Json::Value(""));
    EXPECT_EQ(date["endPosition"]["string"].asString(), model.dates->FormatPosition(
                                                           first->GetRangeValue(ConditionTimeline::kDateId)->GetEndPosition()));
    // The span depends on both ends, so one differing end is enough to empty it.
    EXPECT_EQ(date["span"], Json::Value(Json::arrayValue));

    // An unknown Guid after the first place is skipped: the object stays enabled and eventIds
    // lists just the three real events.
    Select({first->GetId(), Guid::NewGuid(), second->GetId(), third->GetId()});
    json = Inspect();
    // Read as text here and as a number above: a shared priority is a number, a differing one an
    // empty string.
    EXPECT_EQ(json["priority"].asString(), "");
    EXPECT_EQ(json["values"].size(), 1u);
    EXPECT_FALSE(json.isMember("image"));
    EXPECT_EQ(Texts(json["tags"]), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Texts(json["eventIds"]), (std::vector<std::string>{first->GetId().ToString(), second->GetId().ToString(),
                                                                 third->GetId().ToString()}));
    EXPECT_EQ(json["syncItems"], Json::Value(Json::arrayValue));
}

// Anna and Bob take part in all three events. Paris is related to the first two only, so it drops
// out when the third is merged.
TEST_F(InspectorTest, SharedEntitiesAfterTheFirstShowMultipleAges)
{
    ZLEvent* events[3] = {AddDatedEvent("A", 2000), AddDatedEvent("B", 2001), AddDatedEvent("C", 2002)};
    for (ZLEvent* event : events) {
        Relate(event, model.anna, model.participant);
        Relate(event, model.bob, model.participant);
    }
    Relate(events[0], model.paris, model.location);
    Relate(events[1], model.paris, model.location);
    Select({events[0]->GetId(), events[1]->GetId(), events[2]->GetId()});
    const Json::Value json = Inspect();
    const Json::Value& people = json["relationshipsPerRole"][model.participant->GetId().ToString()];
    ASSERT_EQ(people.size(), 2u);
    // The first shared entity carries no age at all, and the one after it gets the text for
    // multiple values.
    EXPECT_FALSE(people[0].isMember("age"));
    EXPECT_EQ(people[1]["age"].asString(), "[Multiple Values]");
    // The order of the two people is not fixed, so the expected name is chosen by the id that
    // stands there.
    EXPECT_EQ(people[1]["entityName"].asString(), people[1]["entityId"].asString() == model.anna->GetId().ToString()
                                                      ? "Anna"
                                                      : "Bob");
    EXPECT_EQ(json["relationshipsPerRole"][model.location->GetId().ToString()].size(), 0u);
}

TEST_F(InspectorTest, ChildrenAndPredecessorsDecideWhatMayBeEdited)
{
    ZLProperty* rolledUp = model.Property("Cost");
    // A property calculated from children cannot be edited on an event that has some, while Notes
    // on the same event can.
    rolledUp->SetCalculateFromChildren(true);
    const std::string costId = rolledUp->GetId().ToString();
    ZLEvent* parent = AddDatedEvent("Parent", 2000);
    AddDatedEvent("Child", 2000, parent);
    ZLEvent* single = AddDatedEvent("Single", 2010);

    Select({parent->GetId()});
    Json::Value json = Inspect();
    EXPECT_FALSE(json["allowEditDuration"].asBool());
    EXPECT_FALSE(json["allowAddPredecessor"].asBool());
    EXPECT_FALSE(json["allowEditProperty"][costId].asBool());
    EXPECT_TRUE(json["allowEditProperty"][model.Property("Notes")->GetId().ToString()].asBool());

    // The childless event makes the rolled-up property editable for the selection.
    Select({parent->GetId(), single->GetId()});
    json = Inspect();
    // The two flags combine in opposite ways: one event with children is enough to block the
    // duration, while one childless event is enough to allow the rolled-up property.
    EXPECT_FALSE(json["allowEditDuration"].asBool());
    EXPECT_TRUE(json["allowEditProperty"][costId].asBool());
    EXPECT_TRUE(json["allowEditStart"].asBool());

    // Only a predecessor on the template's first range property fixes the start, whatever the axis.
    ZLEvent* before = AddDatedEvent("Before", 1990);
    model.SetPages(before, 1, 5);
    model.SetPages(single, 6, 9);
    // This predecessor is on Pages, which is also the view's axis from the next line on, and the
    // start still stays editable.
    Timeline()->AddPredecessor(single->GetId(), ConditionTimeline::kPagesId, before->GetId(), "", false);
    view->SetRangeProperty(model.pages);
    Select({single->GetId()});
    EXPECT_TRUE(Inspect()["allowEditStart"].asBool());
    Timeline()->AddPredecessor(single->GetId(), ConditionTimeline::kDateId, before->GetId(), "", false);
    // The Date predecessor takes effect while the axis is still Pages, and without selecting
    // again.
    EXPECT_FALSE(Inspect()["allowEditStart"].asBool());
}

// Source precedes both events by "2 days" and is kept. Other precedes them by "1 day" and "3
// days", so it is dropped although both events have it.
TEST_F(InspectorTest, DependenciesStayOnlyWithTheSameOffsetAndTie)
{
    ZLEvent* source = AddDatedEvent("Source", 1990);
    ZLEvent* other = AddDatedEvent("Other", 1991);
    ZLEvent* a = AddDatedEvent("A", 2000);
    ZLEvent* b = AddDatedEvent("B", 2001);
    for (ZLEvent* event : {a, b}) {
        Timeline()->AddPredecessor(event->GetId(), ConditionTimeline::kDateId, source->GetId(), "2 days", false);
    }
    Timeline()->AddPredecessor(a->GetId(), ConditionTimeline::kDateId, other->GetId(), "1 day", false);
    Timeline()->AddPredecessor(b->GetId(), ConditionTimeline::kDateId, other->GetId(), "3 days", false);
    Select({a->GetId(), b->GetId()});
    const Json::Value json = Inspect();
    const Json::Value& predecessors = json["rangeValues"][ConditionTimeline::kDateId.ToString()]["predecessors"];
    ASSERT_EQ(predecessors.size(), 1u);
    EXPECT_EQ(predecessors[0]["predecessorId"].asString(), source->GetId().ToString());
    // The start is fixed as soon as the selected events have predecessors on Date, whether or not
    // those are shared.
    EXPECT_FALSE(json["allowEditStart"].asBool());

    // Seen from the shared predecessor, the successors' list differs per event.
    Select({source->GetId(), other->GetId()});
    // Both sources have the successors A and B, but with offsets of 2 and 2 days against 1 and 3,
    // so none is shared.
    EXPECT_EQ(Inspect()["rangeValues"][ConditionTimeline::kDateId.ToString()]["successors"].size(), 0u);
}

// A missing range value counts as a differing one. Two events with pages 1 to 4 keep the position
// and the span, while pairing the first with an event that has no pages empties them.
TEST_F(InspectorTest, AFurtherEventWithoutARangeValueSharesNothingOfIt)
{
    ZLEvent* first = AddDatedEvent("A", 2000);
    model.SetPages(first, 1, 4);
    ZLEvent* second = AddDatedEvent("B", 2000);
    model.SetPages(second, 1, 4);
    ZLEvent* bare = model.AddEvent("Bare");
    model.SetDates(bare, model.Timestamp(2000), model.Timestamp(2000, 2));

    Select({first->GetId(), second->GetId()});
    // Taken by value because Inspect returns a temporary; a reference to its member would dangle
    // after this statement.
    const Json::Value shared = Inspect()["rangeValues"][ConditionTimeline::kPagesId.ToString()];
    EXPECT_EQ(shared["position"]["value"].asInt64(), 1);
    EXPECT_FALSE(shared["span"].empty());

    Select({first->GetId(), bare->GetId()});
    const Json::Value json = Inspect();
    const Json::Value& pages = json["rangeValues"][ConditionTimeline::kPagesId.ToString()];
    EXPECT_EQ(pages["position"]["value"], Json::Value(""));
    EXPECT_EQ(pages["endPosition"]["string"], Json::Value(""));
    EXPECT_EQ(pages["span"], Json::Value(Json::arrayValue));
    // The Date values are equal and stay.
    EXPECT_NE(json["rangeValues"][ConditionTimeline::kDateId.ToString()]["position"]["value"], Json::Value(""));
}

// Of four links only two are listed: P3 has no project path and P4 belongs to the other event.
TEST_F(InspectorTest, LinkedItemsOfOneEventNameTheirProjectAndAncestors)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    ZLEvent* other = AddDatedEvent("B", 2001);
    Link("P1", "/Users/someone/Writing/N.scriv", event, "S", "F1 > F2 > S");
    // With no name and no full path stored, the item shows the placeholder text and its project
    // name has no ancestors.
    Link("p2", "/Writing/Top.scriv", event, "", "");
    Link("P3", "", event, "Hidden", "Hidden");
    Link("P4", "/Writing/Other.scriv", other, "T", "T");

    Select({event->GetId()});
    // "P2" is passed for the project stored as "p2", so the ids are compared without regard to
    // case.
    const Json::Value items = Inspect("P2")["syncItems"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["itemName"].asString(), "S");
    // Made of the project path's last part and the item's full path without the item itself: "F1 >
    // F2 > S" adds only F1 and F2.
    EXPECT_EQ(items[0]["projectName"].asString(), "N.scriv > F1 > F2");
    EXPECT_EQ(items[0]["openPath"].asString(), "app://S");
    EXPECT_EQ(items[0]["quicklookPath"].asString(), "/texts/S");
    EXPECT_EQ(items[0]["projectSyncId"].asString(), "P1");
    // Removal is disabled for P1, which is not the open project, and enabled below for the open
    // one.
    EXPECT_TRUE(items[0]["removeDisabled"].asBool());
    EXPECT_EQ(items[1]["itemName"].asString(), "<Sync needed to read name>");
    EXPECT_EQ(items[1]["projectName"].asString(), "Top.scriv");
    EXPECT_FALSE(items[1]["removeDisabled"].asBool());

    Select({event->GetId(), other->GetId()});
    // Linked items are shown for a single event only: both selected events have links here, and
    // the list is still empty.
    EXPECT_EQ(Inspect("P2")["syncItems"].size(), 0u);
}

}  // namespace
}  // namespace ZellTest
