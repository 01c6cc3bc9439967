/*
 * Checks what a view manager collects while its timeline changes and what it then writes into the
 * update message for the page. A test builds its model, attaches a view, makes a change and reads
 * the next message. Building a message takes all that was pending, so a Message() call with its
 * result dropped separates the setup from the change under test. Changes to child events travel
 * nested in the records of their ancestors, and batches hold event and relationship updates back
 * until the outermost one ends. Ids are copied before a removal that may destroy the object.
 */
#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Library/FMUndoManager.h"
#include "Model/ZLBookmark.h"
#include "Model/Filter/ZLFilter.h"
#include "ViewFixture.h"

using FMLibrary::FMData;
using FMLibrary::Guid;
using ZellTest::ViewFixture;

namespace {

using Names = std::vector<std::string>;

// Lets a whole JSON list be compared at once, so an extra, missing or misplaced entry fails the
// test. Starting from arrayValue makes an empty input give [] and not null.
Json::Value Texts(const std::vector<std::string>& texts)
{
    Json::Value array(Json::arrayValue);
    for (const std::string& text : texts) {
        array.append(text);
    }
    return array;
}

}

// ---- Lifecycle and flags ----

TEST_F(ViewFixture, FreshManagerHasEverythingToSend)
{
    // A local manager that hides the fixture's view and never gets an axis.
    ZLViewManager view(Timeline());
    EXPECT_TRUE(view.HasPendingUpdates());
    EXPECT_TRUE(view.HasEntityListChanged());
    EXPECT_TRUE(view.HasTagListChanged());
    // The first commit returns true although nobody selected anything, because a fresh manager
    // starts with its change flags raised.
    EXPECT_FALSE(view.CommitSelection() == false);
    // Every entity is recorded whole at once; events wait for the axis.
    EXPECT_EQ(view.GetPendingUpdates().entityUpdates.size(), 3u);
    EXPECT_TRUE(view.GetPendingUpdates().eventUpdates.empty());
}

TEST_F(ViewFixture, FirstMessageCarriesEveryEventAndEntityWhole)
{
    // Set on the entity type. Anna has no icon of her own here, and her record shows this one.
    model.person->SetIcon("iconPerson");
    ZLEvent* parent = AddDatedEvent("Parent", 2000);
    ZLEvent* child = AddDatedEvent("Child", 2000, parent);
    MakeView();
    Json::Value message = Message();
    // Two events but one record: the child is found only inside its parent's "childUpdates".
    ASSERT_EQ(message["eventUpdates"].size(), 1u);
    const Json::Value& record = message["eventUpdates"][0];
    EXPECT_EQ(record["title"], "Parent");
    ASSERT_EQ(record["childUpdates"].size(), 1u);
    EXPECT_EQ(record["childUpdates"][0]["id"], child->GetId().ToString());
    // No filter is active, so every event has the full result 2.
    EXPECT_EQ(record["childUpdates"][0]["filterResult"], 2);
    EXPECT_EQ(message["entityUpdates"].size(), 3u);
    const Json::Value* anna = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ((*anna)["name"], "Anna");
    EXPECT_EQ((*anna)["type"], "Person");
    EXPECT_EQ((*anna)["icon"], "iconPerson");
    EXPECT_EQ((*anna)["visibleAsColumn"], true);
    EXPECT_EQ((*anna)["hasStart"], false);
    EXPECT_EQ(message["timelineType"], "date");
    EXPECT_TRUE(message.isMember("suggestions"));
    EXPECT_TRUE(message.isMember("todos"));
    EXPECT_TRUE(message.isMember("selectedEvents"));
}

TEST_F(ViewFixture, EmptyMessageHoldsTheAlwaysWrittenMembersOnly)
{
    MakeQuietView();
    // Asks for a message without recording a change, which leaves only the members that are
    // written regardless.
    view->SetUpdatePending();
    ASSERT_TRUE(view->HasPendingUpdates());
    const std::string text = FMLibrary::Base64Decode(view->BuildUpdatesJson());
    ASSERT_FALSE(text.empty());
    // The writer ends the text with a newline and puts no spaces between members.
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find(' '), std::string::npos);
    Json::Value message = ZellTest::ParseJson(text);
    EXPECT_EQ(Keys(message), (Names{"_class", "entityDeletes", "entityUpdates", "eventDeletes", "eventUpdates",
                                   "expandedParents", "selectedEvents", "showMoreNodes", "suggestions", "todos"}));
    EXPECT_EQ(message["_class"], "ZLTimelineUpdates");
    EXPECT_FALSE(view->HasPendingUpdates());
}

TEST_F(ViewFixture, LaneTypeSetTwiceWithoutForceMarksNothing)
{
    MakeQuietView();
    view->SetLaneEntityType(model.person, false);
    Message();
    // Same type without force: nothing to do. With force, as below, the lanes are prepared again
    // even though the type is unchanged.
    view->SetLaneEntityType(model.person, false);
    EXPECT_FALSE(view->HasPendingUpdates());
    view->SetLaneEntityType(model.person, true);
    EXPECT_TRUE(view->HasPendingUpdates());
}

TEST_F(ViewFixture, LanesFollowTheLaneEntityType)
{
    FMData::Map collapsed;
    // The flag is stored by entity id before there is a lane for it, and applies once Bob's lane
    // appears.
    collapsed[model.bob->GetId().ToString()] = FMData(true);
    Timeline()->SetUIStateValue("CollapsedLanes", FMData(collapsed));
    MakeView();
    // No type: only the lane of the null Guid, named "None".
    Json::Value message = Message();
    EXPECT_EQ(Keys(message["lanes"]), Names{Guid().ToString()});
    EXPECT_EQ(message["laneTypeName"], "None");

    view->SetLaneEntityType(model.person, false);
    message = Message();
    EXPECT_EQ(message["laneTypeName"], "Person");
    // Anna, Bob and the null Guid. The lane without an entity stays beside those of the type.
    EXPECT_EQ(message["lanes"].size(), 3u);
    EXPECT_EQ(message["lanes"][model.anna->GetId().ToString()], false);
    EXPECT_EQ(message["lanes"][model.bob->GetId().ToString()], true);
    EXPECT_EQ(message["lanes"][Guid().ToString()], false);

    // A new entity of the lane type adds its lane, and the rebuild lists every lane again.
    ZLEntity* carl = model.AddEntity("Carl", model.person);
    message = Message();
    EXPECT_EQ(message["lanes"].size(), 4u);
    EXPECT_TRUE(message["lanes"].isMember(carl->GetId().ToString()));
}

TEST_F(ViewFixture, CommitSelectionReportsTheFlagsAsTheyWere)
{
    MakeQuietView();
    // With nothing selected and nothing changed, a commit has nothing to report.
    EXPECT_FALSE(view->CommitSelection());
    ZLEvent* event = AddDatedEvent("A", 2000);
    // Drops the new event's record, so the last message is about the selection.
    Message();
    view->SetSelectedEventIds({event->GetId()});
    // Reports the change and clears it in the same call, which is why the repeat returns false.
    EXPECT_TRUE(view->CommitSelection());
    EXPECT_FALSE(view->CommitSelection());
    EXPECT_EQ(view->GetSelectedEventIds(), std::vector<Guid>{event->GetId()});
    // The second commit did not take the selection out of the pending message.
    EXPECT_EQ(Message()["selectedEvents"][0], event->GetId().ToString());
}

TEST_F(ViewFixture, SameSelectionInAnotherOrderChangesNothing)
{
    ZLEvent* a = AddDatedEvent("A", 2000);
    ZLEvent* b = AddDatedEvent("B", 2001);
    MakeQuietView();
    view->SetSelectedEventIds({a->GetId(), b->GetId()});
    view->CommitSelection();
    // The same two ids in reverse order: selections are compared by content, not by position.
    view->SetSelectedEventIds({b->GetId(), a->GetId()});
    EXPECT_FALSE(view->CommitSelection());
    // Dropping one of the two ids is a real change, so this commit returns true.
    view->SetSelectedEventIds({b->GetId()});
    EXPECT_TRUE(view->CommitSelection());
    EXPECT_EQ(view->GetSelectedEventIds(), std::vector<Guid>{b->GetId()});
}

// ---- Event records ----

struct NestedEvents : ViewFixture {
    // Null until Build has run.
    ZLEvent* grandparent = nullptr;
    ZLEvent* parent = nullptr;
    ZLEvent* grandchild = nullptr;

    // Called by each test instead of from SetUp, so a test can add other events first. It must
    // come before the view is made if the three events are to count as already known to the page.
    void Build()
    {
        grandparent = AddDatedEvent("Grandparent", 2000);
        parent = AddDatedEvent("Parent", 2000, grandparent);
        grandchild = AddDatedEvent("Grandchild", 2000, parent);
    }
};

TEST_F(NestedEvents, RenamingAGrandchildNestsItInItsAncestorsRecords)
{
    Build();
    MakeQuietView();
    grandchild->SetTitle("Renamed");
    Json::Value message = Message();
    // One rename gives one top-level record, whose only task is to lead down to the grandchild.
    ASSERT_EQ(message["eventUpdates"].size(), 1u);
    const Json::Value& top = message["eventUpdates"][0];
    EXPECT_EQ(top["id"], grandparent->GetId().ToString());
    // An ancestor on the way carries its id and child lists but none of its own values, so the
    // page must not read missing members as cleared.
    EXPECT_EQ(Keys(top), (Names{"_class", "childDeletes", "childUpdates", "id"}));
    const Json::Value& middle = top["childUpdates"][0];
    EXPECT_EQ(middle["id"], parent->GetId().ToString());
    EXPECT_EQ(Keys(middle), (Names{"_class", "childDeletes", "childUpdates", "id"}));
    const Json::Value& bottom = middle["childUpdates"][0];
    // The title does not travel alone: the dependencies and successors go with it.
    EXPECT_EQ(Keys(bottom), (Names{"_class", "dependencies", "id", "successors", "title"}));
    EXPECT_EQ(bottom["title"], "Renamed");
    EXPECT_TRUE(view->NeedsDisplayIdRenumbering());
}

TEST_F(NestedEvents, WithTheFilterOnAncestorsAreAskedAgain)
{
    Build();
    // Both the flag and the filter are in place before the view is made, and no event matches the
    // filter yet.
    Timeline()->SetUIStateValue("FilterIsActive", FMData(true));
    Timeline()->SetCurrentFilter(ZLFilter::Create("Current Filter", "Title: Renamed", Timeline()));
    MakeQuietView();
    // The rename makes the grandchild match, which changes what its ancestors must show although
    // they were not edited.
    grandchild->SetTitle("Renamed");
    Json::Value message = Message();
    const Json::Value& top = message["eventUpdates"][0];
    // Compared with the same rename without a filter, the ancestor also gets its result, tags,
    // dependencies and successors.
    EXPECT_EQ(Keys(top), (Names{"_class", "childDeletes", "childUpdates", "dependencies", "filterResult", "id",
                               "successors", "tags"}));
    // 1 means the event does not match but has a descendant that does. Grandparent and Parent get
    // 1, and the renamed Grandchild gets 2.
    EXPECT_EQ(top["filterResult"], 1);
    const Json::Value& bottom = top["childUpdates"][0]["childUpdates"][0];
    EXPECT_EQ(bottom["filterResult"], 2);
    EXPECT_EQ(top["childUpdates"][0]["filterResult"], 1);
}

TEST_F(NestedEvents, MovingATopLevelEventUnderAParentSendsItWholeWithItsDescendants)
{
    // Created before the view, so the page already knows it and its record carries the moved event
    // as a child.
    ZLEvent* target = AddDatedEvent("Target", 1990);
    Build();
    MakeQuietView();
    // Both directions are set, the parent on the event and the child on the target.
    grandparent->SetParent(target);
    target->AddChild(grandparent);
    Json::Value message = Message();
    // The event leaves the top level, so its id is listed as deleted there while its full record
    // arrives under the target. The page has to accept the same id in both places of one message.
    EXPECT_EQ(message["eventDeletes"], Texts({grandparent->GetId().ToString()})) << message.toStyledString();
    const Json::Value* targetRecord = FindRecord(message["eventUpdates"], target->GetId());
    ASSERT_NE(targetRecord, nullptr);
    const Json::Value* moved = FindRecord((*targetRecord)["childUpdates"], grandparent->GetId());
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ((*moved)["title"], "Grandparent");
    // A start time shows that the record is whole and not just a step on the way to a change.
    EXPECT_TRUE(moved->isMember("startTS"));
    const Json::Value& child = (*moved)["childUpdates"][0];
    EXPECT_EQ(child["title"], "Parent");
    EXPECT_EQ(child["childUpdates"][0]["title"], "Grandchild");
}

TEST_F(NestedEvents, ChildDeletesAndTopLevelDeletes)
{
    Build();
    ZLEvent* other = AddDatedEvent("Other", 2005);
    MakeQuietView();
    // The event is taken from its parent and then loses its parent pointer, but stays in the
    // timeline as a top-level event.
    parent->RemoveChild(grandchild);
    grandchild->SetParent(nullptr);
    Json::Value message = Message();
    const Json::Value* top = FindRecord(message["eventUpdates"], grandparent->GetId());
    ASSERT_NE(top, nullptr);
    const Json::Value& middle = (*top)["childUpdates"][0];
    // The removal is recorded at the direct parent, so it sits in the middle record and not at the
    // top.
    ASSERT_EQ(middle["childDeletes"].size(), 1u);
    EXPECT_EQ(middle["childDeletes"][0], grandchild->GetId().ToString());

    // Copied first, because the event may no longer exist after the removal.
    const Guid otherId = other->GetId();
    Timeline()->RemoveEvent(other);
    message = Message();
    EXPECT_EQ(message["eventDeletes"][0], otherId.ToString());
}

TEST_F(ViewFixture, StartEditWritesEveryDateField)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    MakeQuietView();
    // Replaces only the start position, with day precision. The end, the scale limit and both
    // texts depend on it or belong with it, so the whole group is sent.
    event->GetRangeValue(model.dates->GetId())
        ->SetPosition(model.dates->CreatePositionFromTimestamp(model.Timestamp(2001), ZLDatePrecisionDay));
    const Json::Value record = Message()["eventUpdates"][0];
    for (const char* key : {"startTS", "endTS", "precision", "maxScale", "dateString", "durationString"}) {
        EXPECT_TRUE(record.isMember(key)) << key;
    }
    EXPECT_EQ(record["startTS"].asInt64(), model.Timestamp(2001));
    EXPECT_EQ(record["precision"], ZLDatePrecisionDay);
}

TEST_F(ViewFixture, EventsWithoutAxisValueOrColourShowZeroAndEmptyTexts)
{
    // No dates, and a colour name that is not defined.
    ZLEvent* bare = model.AddEvent("Bare", "NoSuchColour");
    ZLEvent* zeroLength = model.AddEvent("Zero");
    model.SetDates(zeroLength, model.Timestamp(2000), model.Timestamp(2000));
    MakeView();
    Json::Value message = Message();
    const Json::Value* record = FindRecord(message["eventUpdates"], bare->GetId());
    ASSERT_NE(record, nullptr);
    // 0 here means no value on the axis. The empty date text tells it apart from an event that
    // really starts at 0.
    EXPECT_EQ((*record)["startTS"], 0);
    EXPECT_EQ((*record)["dateString"], "");
    EXPECT_EQ((*record)["color"], "");
    record = FindRecord(message["eventUpdates"], zeroLength->GetId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)["durationString"], "");
    // An event added without naming a colour gets black, whereas the unknown name above gives an
    // empty text.
    EXPECT_EQ((*record)["color"], "#000000");
}

TEST_F(ViewFixture, ImagePathsComeFromTheFirstImageLinkWithoutAnImage)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    MakeQuietView();
    // A link that is no image comes first, so taking the first link without looking at its kind
    // would fail here.
    event->AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "/tmp/notes.txt", "", "Notes", ""));
    event->AddExternalLink(ZLExternalLink_Auto::Create(Guid::NewGuid(), "/tmp/photo.png", "", "Photo", ""));
    const Json::Value record = Message()["eventUpdates"][0];
    // The expected path is asked from the link itself, since something may stand before the text
    // passed to Create; only the ending is fixed.
    const std::string photo = event->GetExternalLink(1)->GetAbsolutePath();
    EXPECT_TRUE(photo.ends_with("/tmp/photo.png")) << photo;
    EXPECT_EQ(record["imagePath"], photo);
    EXPECT_EQ(record["fullImagePath"], photo);
    // Choosing the image does not filter the links: both are sent, in the order they were added.
    ASSERT_EQ(record["links"].size(), 2u);
    EXPECT_EQ(record["links"][0]["title"], "Notes");
}

// ---- Ages ----

struct Ages : ViewFixture {
    // Start and end are the same moment, so an age has only one date to refer to. The event is
    // related to Anna and to nobody else.
    ZLEvent* At(std::int64_t year, int month = 1, int day = 1)
    {
        ZLEvent* event = model.AddEvent("At");
        model.SetDates(event, model.Timestamp(year, month, day), model.Timestamp(year, month, day));
        model.Relate(event, model.anna, model.participant);
        return event;
    }
    // Reads the manager's record directly, without building a message. It returns a copy of the
    // first relationship, and at(0) throws if the event has none.
    ZLRelationshipUpdates AgeOf(const ZLEvent* event)
    {
        const ZLEventUpdates& record = view->GetEventRecord(event);
        return record.relationships.at(0);
    }
};

TEST_F(Ages, AgesAroundTheEntitysLife)
{
    // Anna lives from the start of 1950 to the start of 2000. The four events lie inside, exactly
    // at the end, one day past it and before the beginning.
    model.anna->SetCreateRangePosition(model.dates->CreatePositionFromTimestamp(model.Timestamp(1950), ZLDatePrecisionDay));
    model.anna->SetDestroyRangePosition(
        model.dates->CreatePositionFromTimestamp(model.Timestamp(2000), ZLDatePrecisionDay));
    ZLEvent* during = At(1980);
    ZLEvent* atDeath = At(2000);
    ZLEvent* after = At(2000, 1, 2);
    ZLEvent* before = At(1940);
    MakeView();
    EXPECT_TRUE(AgeOf(during).age.ends_with(" old")) << AgeOf(during).age;
    // The moment of death still counts as life. Only the event one day later reads "after death".
    EXPECT_TRUE(AgeOf(atDeath).age.ends_with(" old")) << AgeOf(atDeath).age;
    EXPECT_TRUE(AgeOf(after).age.ends_with(" after death")) << AgeOf(after).age;
    EXPECT_TRUE(AgeOf(before).age.ends_with(" before birth")) << AgeOf(before).age;
    // The short form has no room for "before birth" and uses a leading minus sign instead.
    EXPECT_TRUE(AgeOf(before).shortAge.starts_with("-")) << AgeOf(before).shortAge;
    EXPECT_FALSE(AgeOf(during).shortAge.starts_with("-"));
}

TEST_F(Ages, NoStartGivesEmptyAges)
{
    // Anna has no create position here, so there is nothing to count from. The name and role must
    // still be filled in.
    ZLEvent* event = At(1980);
    MakeView();
    EXPECT_EQ(AgeOf(event).age, "");
    EXPECT_EQ(AgeOf(event).shortAge, "");
    EXPECT_EQ(AgeOf(event).entityName, "Anna");
    EXPECT_EQ(AgeOf(event).role, "Participant");
}

// ---- Batches ----

TEST_F(ViewFixture, NestedBatchesHoldSetUpdatesUntilTheOutermostEnd)
{
    MakeQuietView();
    view->BeginBatch();
    view->BeginBatch();
    for (int i = 0; i < 100; ++i) {
        AddDatedEvent("E" + std::to_string(i), 2000 + i);
    }
    // Ends the inner batch only. The depth goes from two to one, so nothing may be recorded yet.
    view->EndBatch();
    EXPECT_TRUE(view->GetPendingUpdates().eventUpdates.empty());
    view->EndBatch();
    Json::Value message = Message();
    ASSERT_EQ(message["eventUpdates"].size(), 100u);
    for (const Json::Value& record : message["eventUpdates"]) {
        // Each record is whole, as for any new event, although all hundred were worked out in one
        // go.
        EXPECT_TRUE(record.isMember("title"));
        EXPECT_TRUE(record.isMember("relationships"));
    }
    // The deferred update ran once: a later batch end with nothing deferred sends nothing.
    view->BeginBatch();
    // Were the earlier update still marked as deferred, this end would run it again and leave
    // something pending.
    view->EndBatch();
    EXPECT_FALSE(view->HasPendingUpdates());
}

TEST_F(ViewFixture, ABatchSendsWhatWentAndCameOnce)
{
    ZLEvent* stays = AddDatedEvent("Stays", 2000);
    ZLEvent* goes = AddDatedEvent("Goes", 2001);
    const Guid goneId = goes->GetId();
    MakeQuietView();
    view->BeginBatch();
    Timeline()->RemoveEvent(goes);
    ZLEvent* came = AddDatedEvent("Came", 2002);
    // Comes and goes inside the batch. The page never knew it, so it must appear neither among the
    // updates nor among the deletes.
    ZLEvent* passing = AddDatedEvent("Passing", 2003);
    Timeline()->RemoveEvent(passing);
    // Renamed before the batch ends, so the single record already holds the last title.
    came->SetTitle("Came late");
    view->EndBatch();

    Json::Value message = Message();
    EXPECT_EQ(message["eventDeletes"], Texts({goneId.ToString()})) << message.toStyledString();
    ASSERT_EQ(message["eventUpdates"].size(), 1u) << message.toStyledString();
    EXPECT_EQ(message["eventUpdates"][0]["title"], "Came late");

    // An event changed and then removed before the update is only deleted.
    ZLEvent* edited = AddDatedEvent("Edited", 2004);
    // Sends the new event, so the page knows it and its removal has to be reported.
    Message();
    const Guid editedId = edited->GetId();
    edited->SetTitle("Edited again");
    Timeline()->RemoveEvent(edited);
    message = Message();
    EXPECT_EQ(message["eventDeletes"], Texts({editedId.ToString()})) << message.toStyledString();
    EXPECT_TRUE(message["eventUpdates"].empty()) << message.toStyledString();

    // The view now follows the new event and no longer the removed one.
    came->SetTitle("Came");
    stays->SetTitle("Still here");
    message = Message();
    ASSERT_EQ(message["eventUpdates"].size(), 2u) << message.toStyledString();
    EXPECT_TRUE(message["eventDeletes"].empty());
}

// A display id change alone sends the id with the dependencies; any later change of the same
// event before the message goes out joins the same record.
TEST_F(ViewFixture, ADisplayIdChangeSendsTheIdWithTheDependenciesAndLaterChangesJoinIt)
{
    ZLEvent* first = AddDatedEvent("First", 2000);
    ZLEvent* second = AddDatedEvent("Second", 2001);
    ZLEvent* child = AddDatedEvent("Child", 2002, first);
    // Makes Second depend on First, so each of the two has one link to send.
    model.timeline->AddPredecessor(second->GetId(), model.kDateId, first->GetId(), "", false);
    MakeQuietView();

    first->SetDisplayId("5");
    second->SetDisplayId("6");
    Json::Value message = Message();
    // Child's id was not changed, so no record is nested for it and only these two events are
    // sent.
    ASSERT_EQ(message["eventUpdates"].size(), 2u) << message.toStyledString();
    const Json::Value* record = FindRecord(message["eventUpdates"], second->GetId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(Keys(*record), (std::vector<std::string>{"_class", "dependencies", "displayId", "id", "successors"}));
    EXPECT_EQ((*record)["displayId"], "6");
    // The link is seen from both ends: as a dependency of Second and as a successor of First.
    EXPECT_EQ((*record)["dependencies"].size(), 1u) << record->toStyledString();
    EXPECT_EQ((*FindRecord(message["eventUpdates"], first->GetId()))["successors"].size(), 1u);

    // First gets its id before its title and Second the other way round. Whichever comes first,
    // the second change must not replace the record of the first.
    first->SetDisplayId("7");
    first->SetTitle("First again");
    second->SetTitle("Second again");
    second->SetDisplayId("8");
    child->SetDisplayId("7.1");
    message = Message();
    // Three events changed, but Child is nested in First's record, which leaves two at the top.
    ASSERT_EQ(message["eventUpdates"].size(), 2u) << message.toStyledString();
    record = FindRecord(message["eventUpdates"], first->GetId());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ((*record)["displayId"], "7");
    EXPECT_EQ((*record)["title"], "First again");
    EXPECT_EQ((*record)["childUpdates"][0]["displayId"], "7.1");
    record = FindRecord(message["eventUpdates"], second->GetId());
    EXPECT_EQ((*record)["displayId"], "8");
    EXPECT_EQ((*record)["title"], "Second again");

    // Changed and then gone before the message: only deleted.
    second->SetDisplayId("9");
    const Guid goneId = second->GetId();
    Timeline()->RemoveEvent(second);
    message = Message();
    EXPECT_TRUE(message["eventUpdates"].empty()) << message.toStyledString();
    EXPECT_EQ(message["eventDeletes"], Texts({goneId.ToString()}));
}

// A batch ended with the events that joined it sends what a comparison of the whole set
// sends, and a list that is not all that changed is compared as a whole all the same.
TEST_F(ViewFixture, EventsNamedAsJoiningABatchSendWhatTheWholeComparisonSends)
{
    ZLEvent* parent = AddDatedEvent("Parent", 2000);
    ZLEvent* goes = AddDatedEvent("Goes", 2001);
    MakeQuietView();
    // A second manager on the same timeline, which hears the same changes but ends its batches
    // without naming events.
    ZLViewManager compared(Timeline());
    compared.SetRangeProperty(model.dates);
    // Takes away its first full message, so both managers start with nothing pending.
    compared.BuildUpdatesJson();
    // The named batch nested in another, as a paste within a document's group.
    const auto both = [&](const auto& step) {
        view->BeginBatch();
        view->BeginBatch();
        compared.BeginBatch();
        const std::vector<ZLEvent*> joined = step();
        // The list is handed to the inner end, while the work waits for the outer one, so the list
        // has to be remembered until then.
        view->EndBatch(joined);
        view->EndBatch();
        compared.EndBatch();
        const std::string sent = view->BuildUpdatesJson();
        // Compares the encoded texts, so the order of records and members must agree as well.
        EXPECT_EQ(sent, compared.BuildUpdatesJson());
        return ZellTest::ParseJson(FMLibrary::Base64Decode(sent));
    };

    Json::Value message = both([&] {
        ZLEvent* top = AddDatedEvent("Top", 2002);
        ZLEvent* child = AddDatedEvent("Child", 2003, parent);
        ZLEvent* grandchild = AddDatedEvent("Grandchild", 2004, child);
        // The grandchild is named before its parent, so the list must not be relied on to be in
        // hierarchy order.
        return std::vector<ZLEvent*>{grandchild, top, child};
    });
    // Four events are involved but two records are at the top: Top itself, and Parent with Child
    // and Grandchild nested in it.
    ASSERT_EQ(message["eventUpdates"].size(), 2u) << message.toStyledString();
    ASSERT_NE(FindRecord(message["eventUpdates"], parent->GetId()), nullptr);

    // One went and one came: naming only the new one finds the one that went too.
    const std::string goneId = goes->GetId().ToString();
    message = both([&] {
        Timeline()->RemoveEvent(goes);
        // The event count is the same before and after the step, so the total alone cannot show
        // that another event left.
        return std::vector<ZLEvent*>{AddDatedEvent("Came", 2005)};
    });
    EXPECT_EQ(message["eventDeletes"], Texts({goneId})) << message.toStyledString();
    ASSERT_EQ(message["eventUpdates"].size(), 1u) << message.toStyledString();

    // A list naming too few, or an event twice, changes nothing of what is sent.
    message = both([&] {
        ZLEvent* first = AddDatedEvent("First", 2006);
        AddDatedEvent("Second", 2007);
        // Two entries for two new events, but both name the same one. The length of the list
        // matches, so only a check of the entries reveals that Second is missing.
        return std::vector<ZLEvent*>{first, first};
    });
    EXPECT_EQ(message["eventUpdates"].size(), 2u) << message.toStyledString();
}

// The entity's record is rebuilt once at the batch's end, not once per relationship: a bulk
// import relating thousands of events to one entity stays linear.
TEST_F(ViewFixture, ABatchSendsAnEntitysRelationshipsOnceAtItsEnd)
{
    // The events come before the view and their relationships after it, so the page knows the
    // events but none of the links.
    std::vector<ZLEvent*> events;
    for (int i = 0; i < 3; ++i) {
        events.push_back(AddDatedEvent("E" + std::to_string(i), 2000 + i));
    }
    MakeQuietView();
    view->BeginBatch();
    for (ZLEvent* event : events) {
        model.Relate(event, model.anna, model.participant);
        // The relationship is added to the entity as well as to the event, as it is the entity's
        // side that changes Anna's record.
        model.anna->AddRelationship(event->GetRelationship(model.anna->GetId()));
    }
    // Related and let go within the batch: never seen by the page.
    model.anna->RemoveRelationship(events[2]->GetRelationship(model.anna->GetId()));
    for (const auto& [id, record] : view->GetPendingUpdates().entityUpdates) {
        // Checked while the batch is still open: the flag may be raised only by the work done at
        // its end.
        EXPECT_FALSE(record.relationshipsChanged) << "nothing before the batch ends";
    }
    view->EndBatch();
    const Json::Value message = Message();
    const Json::Value* entity = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(entity, nullptr) << message.toStyledString();
    // "relUpdates" is an object keyed by event id, and Json::Value lists its members in sorted
    // order. The ids are new in each run, so min and max put the two expected keys in that order.
    EXPECT_EQ(Keys((*entity)["relUpdates"]),
              (Names{std::min(events[0]->GetId(), events[1]->GetId()).ToString(),
                     std::max(events[0]->GetId(), events[1]->GetId()).ToString()}));
    // The link to the third event was never sent, so there is nothing for the page to delete.
    EXPECT_TRUE((*entity)["relDeletes"].empty());

    // An entity that leaves in the batch that changed its relationships is only deleted.
    const Guid annaId = model.anna->GetId();
    view->BeginBatch();
    // Leaves a relationship change waiting for the batch's end, by which time the entity is gone.
    // The deferred work must not build a record for it.
    model.anna->RemoveRelationship(events[0]->GetRelationship(annaId));
    Timeline()->RemoveEntity(model.anna);
    view->EndBatch();
    const Json::Value gone = Message();
    EXPECT_EQ(FindRecord(gone["entityUpdates"], annaId), nullptr) << gone.toStyledString();
    EXPECT_EQ(gone["entityDeletes"], Texts({annaId.ToString()})) << gone.toStyledString();
}

// ---- Entities ----

TEST_F(ViewFixture, RenamingAnEntityRefreshesItsEventsRelationships)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    // Both sides are linked before the view is made. The manager finds the events to refresh
    // through the entity's relationships.
    model.Relate(event, model.anna, model.participant);
    model.anna->AddRelationship(event->GetRelationship(model.anna->GetId()));
    MakeQuietView();
    model.anna->SetName("Annie");
    Json::Value message = Message();
    const Json::Value* entity = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(entity, nullptr);
    // Only the name is sent, as the rename touched nothing else in the entity's own record.
    EXPECT_EQ(Keys(*entity), (Names{"_class", "id", "name"})) << message.toStyledString();
    // An event's record repeats the entity's name, so it would go on showing "Anna" without a
    // refresh.
    EXPECT_EQ(message["eventUpdates"][0]["relationships"][0]["entityName"], "Annie");
    EXPECT_TRUE(view->HasEntityListChanged());
}

TEST_F(ViewFixture, AnEntitysIconChangeSendsItsTypesIcon)
{
    model.person->SetIcon("iconPerson");
    MakeQuietView();
    // The change of the entity's own icon causes the record, but the value written is still the
    // one of its type.
    model.anna->SetIcon("ownIcon");
    Json::Value message = Message();
    const Json::Value* entity = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ((*entity)["icon"], "iconPerson");
}

TEST_F(ViewFixture, EntityStartRemovedGivesNoStart)
{
    model.anna->SetCreateRangePosition(model.dates->CreatePositionFromTimestamp(model.Timestamp(1950), ZLDatePrecisionDay));
    MakeQuietView();
    // An empty pointer takes the start away again.
    model.anna->SetCreateRangePosition(std::shared_ptr<ZLRangePosition>());
    Json::Value message = Message();
    const Json::Value* entity = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ((*entity)["hasStart"], false);
    // The time is written as 0 and not left out. "hasStart" decides whether it means anything,
    // because 0 alone could be a real time.
    EXPECT_EQ((*entity)["startTS"], 0);
}

TEST_F(ViewFixture, EntityRelationshipsListAddsAndDeletes)
{
    ZLEvent* a = AddDatedEvent("A", 2000);
    ZLEvent* b = AddDatedEvent("B", 2001);
    model.Relate(a, model.anna, model.participant);
    // Linked before the quiet view, so the page already knows this relationship and its removal
    // must be reported.
    model.anna->AddRelationship(a->GetRelationship(model.anna->GetId()));
    MakeQuietView();
    model.Relate(b, model.anna, model.observer);
    model.anna->AddRelationship(b->GetRelationship(model.anna->GetId()));
    model.anna->RemoveRelationship(a->GetRelationship(model.anna->GetId()));
    Json::Value message = Message();
    const Json::Value* entity = FindRecord(message["entityUpdates"], model.anna->GetId());
    ASSERT_NE(entity, nullptr);
    // Each entry maps an event id to the name of the role the entity has in that event.
    EXPECT_EQ((*entity)["relUpdates"][b->GetId().ToString()], "Observer") << message.toStyledString();
    EXPECT_EQ((*entity)["relDeletes"], Texts({a->GetId().ToString()}));
}

TEST_F(ViewFixture, RemovedEntityIsDeletedAndLeavesItsLane)
{
    MakeQuietView();
    view->SetLaneEntityType(model.person, true);
    // Takes the message with Bob's lane, so the next one must come from the removal.
    Message();
    const Guid bobId = model.bob->GetId();
    Timeline()->RemoveEntity(model.bob);
    Json::Value message = Message();
    EXPECT_EQ(message["entityDeletes"][0], bobId.ToString());
    // Lanes are listed anew as a whole, so a missing key is how the page learns that the lane is
    // gone. There is no separate list of deleted lanes to check.
    EXPECT_FALSE(message["lanes"].isMember(bobId.ToString()));
    EXPECT_TRUE(message["lanes"].isMember(model.anna->GetId().ToString()));
}

// ---- Objects that die ----

TEST_F(ViewFixture, EventRemovedWithoutUndoDiesBeforeTheNoticeAndIsStillReported)
{
    ZLEvent* parent = AddDatedEvent("Parent", 2000);
    ZLEvent* child = AddDatedEvent("Child", 2000, parent);
    ZLEvent* loose = AddDatedEvent("Loose", 2001);
    MakeQuietView();
    // Selects one event that will be deleted and one that stays.
    view->SetSelectedEventIds({loose->GetId(), parent->GetId()});
    view->CommitSelection();
    // Both ids are needed after their events have died.
    const Guid looseId = loose->GetId();
    const Guid childId = child->GetId();
    // Recording is off: each event dies inside the removal, before the Events notice. The
    // child leaves its parent first, as deleting an event does.
    Timeline()->RemoveEvent(loose);
    parent->RemoveChild(child);
    child->SetParent(nullptr);
    Timeline()->RemoveEvent(child);
    Json::Value message = Message();
    // Collected into a set, because the order of the two deletes is not part of what is checked.
    const std::set<std::string> deletes{message["eventDeletes"][0].asString(), message["eventDeletes"][1].asString()};
    EXPECT_EQ(deletes, (std::set<std::string>{looseId.ToString(), childId.ToString()}));
    const Json::Value* parentRecord = FindRecord(message["eventUpdates"], parent->GetId());
    ASSERT_NE(parentRecord, nullptr);
    // The child is reported twice, at the top level and by its former parent, so the page can
    // remove it from both places.
    EXPECT_EQ((*parentRecord)["childDeletes"][0], childId.ToString());
    // The deleted selected event leaves the selection at the next commit.
    EXPECT_TRUE(view->CommitSelection());
    EXPECT_EQ(view->GetSelectedEventIds(), std::vector<Guid>{parent->GetId()});
}

TEST_F(ViewFixture, EventRemovedWithUndoStaysAliveAndComesBack)
{
    FMLibrary::FMUndoManager undo;
    undo.Enable();
    Timeline()->SetUndoManager(&undo);
    ZLEvent* event = AddDatedEvent("A", 2000);
    // Switched on only after the event was added, so the removal is what the undo manager records.
    Timeline()->SetRecordUndo(true);
    MakeQuietView();
    undo.BeginGroup("Group");
    Timeline()->RemoveEvent(event);
    undo.EndGroup();
    // The event may still be asked for its id here, as the recorded removal keeps it alive for the
    // undo.
    EXPECT_EQ(Message()["eventDeletes"][0], event->GetId().ToString());
    undo.Undo();
    Json::Value message = Message();
    // The event comes back with its whole record, since the page was told to delete it.
    ASSERT_EQ(message["eventUpdates"].size(), 1u);
    EXPECT_EQ(message["eventUpdates"][0]["title"], "A");
    // Switched off while the local undo manager still exists.
    Timeline()->SetRecordUndo(false);
}

TEST_F(ViewFixture, ManagerOutlivedByNothingItObserved)
{
    ZLEvent* event = AddDatedEvent("A", 2000);
    MakeQuietView();
    event->SetTitle("B");
    // Destroys the manager while the event and the entity it observed live on. It must have
    // withdrawn from both, or the two changes below would call into a destroyed object.
    view.reset();
    // With the manager gone the model notifies nobody stale.
    event->SetTitle("C");
    model.anna->SetName("Annie");
}

// ---- Axis ----

TEST_F(ViewFixture, StoredScrollPositionIsClampedToTheEventsOnTheAxis)
{
    ZLEvent* early = AddDatedEvent("Early", 1000);
    AddDatedEvent("Late", 3000);
    // A pixel is a timestamp divided by this scale, so the expected values below are year
    // timestamps divided by 1000.
    model.dates->SetUnitScale(1000.0);
    // Before the first event: the first start.
    Timeline()->SetUIStateValue("ScrollPosition", FMData(static_cast<long long>(model.Timestamp(500) / 1000)));
    MakeView();
    EXPECT_EQ(view->GetPendingUpdates().startPixel, model.Timestamp(1000) / 1000);
    (void)early;
    // After the last event: the last start.
    Timeline()->SetUIStateValue("ScrollPosition", FMData(static_cast<long long>(model.Timestamp(4000) / 1000)));
    // Setting the axis again, even the same one, reads the stored position and clamps it anew.
    view->SetRangeProperty(model.dates);
    EXPECT_EQ(view->GetPendingUpdates().startPixel, model.Timestamp(3000) / 1000);
    // Inside: kept.
    Timeline()->SetUIStateValue("ScrollPosition", FMData(static_cast<long long>(model.Timestamp(2000) / 1000)));
    view->SetRangeProperty(model.dates);
    EXPECT_EQ(view->GetPendingUpdates().startPixel, model.Timestamp(2000) / 1000);
}

TEST_F(ViewFixture, StartPixelNeverDividesByAnUnusableScale)
{
    AddDatedEvent("A", 1000);
    // The smallest possible value, so the position cannot be taken over as it is and has to be
    // worked out from the events and the scale.
    Timeline()->SetUIStateValue("ScrollPosition", FMData(std::numeric_limits<long long>::min()));
    // Zero and NaN cannot be divided by, and 1e-300 makes the quotient far too large for 64 bits.
    // The tiny scale must stay last, because the check after the loop reads the view that the last
    // pass leaves.
    for (double scale : {0.0, std::numeric_limits<double>::quiet_NaN(), 1e-300}) {
        model.dates->SetUnitScale(scale);
        MakeView();
        EXPECT_TRUE(view->GetPendingUpdates().startPixelPresent);
    }
    // The tiny scale saturates instead of overflowing.
    EXPECT_EQ(view->GetPendingUpdates().startPixel, std::numeric_limits<std::int64_t>::max());
}

TEST_F(ViewFixture, ScrollPositionIsClampedByStartsOnTheAxisItself)
{
    // On Pages, the event that starts first on Date starts last.
    ZLEvent* a = AddDatedEvent("A", 1000);
    ZLEvent* b = AddDatedEvent("B", 2000);
    // The Pages order is the reverse of the Date order: B starts at 100 and A at 500, though A
    // comes first by date.
    model.SetPages(a, 500, 600);
    model.SetPages(b, 100, 200);
    model.pages->SetUnitScale(1.0);
    Timeline()->SetUIStateValue("ScrollPosition", FMData(50));
    // Made directly, so that Pages is the first axis the manager gets.
    view = std::make_unique<ZLViewManager>(Timeline());
    view->SetRangeProperty(model.pages);
    // 50 is below the smallest start on Pages. Taking the first event by date would give 500
    // instead.
    EXPECT_EQ(view->GetPendingUpdates().startPixel, 100);
    Timeline()->SetUIStateValue("ScrollPosition", FMData(900));
    view->SetRangeProperty(model.pages);
    // 900 is beyond everything, and the limit is the last start, 500, not the last end, 600.
    EXPECT_EQ(view->GetPendingUpdates().startPixel, 500);
}

TEST_F(ViewFixture, NoEventsGiveTheDefaultStartPixel)
{
    Timeline()->SetUIStateValue("ScrollPosition", FMData(12345));
    view = std::make_unique<ZLViewManager>(Timeline());
    view->SetRangeProperty(model.pages);
    // Without events there is no range to clamp to, so the stored 12345 is not used and the
    // default of 1 is sent.
    EXPECT_EQ(view->GetPendingUpdates().startPixel, 1);
    EXPECT_TRUE(view->GetPendingUpdates().startPixelPresent);
}

// ---- Timeline notices ----

TEST_F(ViewFixture, FilterChangeRecomputesEveryResultAndSendsTheItems)
{
    ZLEvent* a = AddDatedEvent("Apple", 2000);
    ZLEvent* b = AddDatedEvent("Banana", 2001);
    // The filter is switched on before one exists; setting it later must be enough to apply it.
    Timeline()->SetUIStateValue("FilterIsActive", FMData(true));
    MakeQuietView();
    Timeline()->SetCurrentFilter(ZLFilter::Create("Current Filter", "Title: Apple", Timeline()));
    Json::Value message = Message();
    EXPECT_EQ((*FindRecord(message["eventUpdates"], a->GetId()))["filterResult"], 2);
    EXPECT_EQ((*FindRecord(message["eventUpdates"], b->GetId()))["filterResult"], 0);
    ASSERT_EQ(message["filters"].size(), 1u);
    // The filter text is split behind the colon and its space, so scope and value put together
    // give "Title: Apple" again.
    EXPECT_EQ(message["filters"][0]["scope"], "Title: ");
    EXPECT_EQ(message["filters"][0]["value"], "Apple");
}

TEST_F(ViewFixture, BookmarksAreSentByTimestampOrByName)
{
    // The names run against the timestamps, "b" at 1 and "a" at 2, so the two sort orders give
    // different first entries.
    auto add = [&](const char* name, std::int64_t timestamp) {
        Timeline()->AddBookmark(ZLBookmark_Auto::Create(timestamp, 1.0, Guid::NewGuid(), name));
    };
    MakeQuietView();
    add("b", 1);
    add("a", 2);
    Json::Value message = Message();
    ASSERT_EQ(message["bookmarks"].size(), 2u);
    EXPECT_EQ(message["bookmarks"][0]["name"], "b");
    Timeline()->SetUIStateValue("BookmarkSortByName", FMData(true));
    // Puts the list together again under the new sort flag and marks it to be sent, although no
    // bookmark changed.
    view->UpdateBookmarks();
    EXPECT_EQ(Message()["bookmarks"][0]["name"], "a");
}

TEST_F(ViewFixture, TagNoticeMarksTheTagList)
{
    MakeQuietView();
    // The flag is raised from the start in a fresh manager, so it has to be lowered before the
    // notice can be seen to raise it.
    view->ClearTagListChanged();
    Timeline()->AddTag("new");
    EXPECT_TRUE(view->HasTagListChanged());
    EXPECT_TRUE(view->HasPendingUpdates());
}
