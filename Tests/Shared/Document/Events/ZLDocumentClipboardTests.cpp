/*
 * Exercises copying, cutting, duplicating and pasting of timeline events, which travel as a JSON
 * text of type "eventArray" on a test clipboard that the documents share. A typical test adds
 * events to one document, selects them, runs the operation, and pastes into the same document or a
 * second one. Paste selects what it made, so the copies are found through the selection and
 * compared with the originals. Other tests hand JSON straight to PasteEventsJson, to fix which
 * texts are refused, which items are skipped and which members read as missing.
 */
#include "Shared/Document/Events/EventOperationsFixture.h"

#include <json/json.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Library/ZLMemoryClipboardDelegate.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEventDependency.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "View/ZLViewManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

// The tests use the two entity types and the role without creating them, so they rely on the
// template of a new document already holding them.
const Guid kPersonType("6C857017-8B69-43D5-BD6A-B4A9B0A4A2EF");
const Guid kPlaceType("3975A244-F199-4179-8361-DCF782167C1D");
const Guid kParticipant("CD053561-6E09-4A43-9D2C-A138F5719C9E");
// One fixed id for the property in every document that gets it, so a value can be looked up with
// the same key in the source and in the target.
const Guid kPriority("D0000000-0000-4000-8000-000000000001");
// Kept as text because it is both the id of the option and the string that a stored list value is
// compared with.
const char* const kHighOption = "E0000000-0000-4000-8000-000000000001";

class ClipboardTest : public ZellTest::EventOperationsTest {
protected:
    void SetUp() override
    {
        EventOperationsTest::SetUp();
        source = NewDocument();
        AddPriorityProperty(*source);
    }

    // A list property "Priority" with the options "High" and "Low".
    static void AddPriorityProperty(RecordingDocument& document)
    {
        // The group is held in a local, so it stays open to the end of the function and the change
        // below falls inside it.
        auto group = document.OpenEventGroup();
        // "High" has a fixed id but "Low" gets a fresh one on each call. Two documents therefore
        // share the id of "High", while "Low" can be matched between them by its label alone.
        document.GetMetaTemplate()->AddProperty(ZLProperty_Auto::Create(
            false, false, false, 5, kPriority, "Priority", ZLPropertyTypes.at("list"), "default", "tag",
            {{kHighOption, "High"}, {Guid::NewGuidString(), "Low"}}));
    }

    static ZLRangeProperty* Axis(RecordingDocument& document) { return document.GetViewManager()->GetRangeProperty(); }

    // The day is counted from the zero of the axis and turned into seconds: day 10 becomes 864000.
    ZLEvent* Add(RecordingDocument& document, const std::string& title, std::int64_t day, ZLEvent* parent = nullptr)
    {
        auto group = document.OpenEventGroup();
        ZLEvent* event = ZellTest::AddEvent(document, title, day * 86400);
        // The parent is set by id once the event exists, inside the same group as its creation.
        if (parent != nullptr) {
            document.GetTimeline()->SetEventParent(event->GetId(), parent->GetId(), Axis(document));
        }
        return event;
    }

    static void Select(RecordingDocument& document, const std::vector<ZLEvent*>& events)
    {
        // The ids keep the order of the argument; the duplicate test depends on this, as copies
        // come back in selection order.
        std::vector<Guid> ids;
        for (ZLEvent* event : events) {
            ids.push_back(event->GetId());
        }
        auto group = document.OpenEventGroup();
        document.GetViewManager()->SetSelectedEventIds(ids);
    }

    static std::vector<ZLEvent*> Selected(RecordingDocument& document)
    {
        std::vector<ZLEvent*> events;
        for (const Guid& id : document.GetViewManager()->GetSelectedEventIds()) {
            // GetEvent gives null for an id the timeline no longer has, so an entry can be null
            // and the list still has one entry per selected id.
            events.push_back(document.GetTimeline()->GetEvent(id));
        }
        return events;
    }

    static Json::Value Parse(const std::string& text)
    {
        Json::Value json;
        // EXPECT is used because ASSERT needs a function returning void; after a failed parse the
        // test goes on with whatever value the reader left.
        EXPECT_TRUE(Json::Reader().parse(text, json)) << text;
        return json;
    }

    static int UndoCount(RecordingDocument& document) { return document.GetUndoManager()->GetUndoCount(); }

    std::unique_ptr<RecordingDocument> source;
};

// Top holds Parent, which holds First and Second. Copying Parent and pasting into the same
// document has to give a sibling of Parent under Top, with both children copied too.
TEST_F(ClipboardTest, ACopiedParentComesBackBesideItselfWithNewChildrenInOneUndoStep)
{
    ZLEvent* top = Add(*source, "Top", 0);
    ZLEvent* parent = Add(*source, "Parent", 10, top);
    Add(*source, "First", 10, parent);
    Add(*source, "Second", 12, parent);
    Select(*source, {parent});
    source->CopySelection();

    const Json::Value clipboard = Parse(ZellTest::TestClipboard().GetEventData());
    EXPECT_EQ(clipboard["type"].asString(), "eventArray");
    EXPECT_EQ(clipboard["source"].asString(), source->GetUniqueId());
    // One selected event gives one entry; the children are nested inside it instead of standing
    // beside it.
    ASSERT_EQ(clipboard["data"].size(), 1u);
    EXPECT_EQ(clipboard["data"][0]["title"].asString(), "Parent");
    EXPECT_EQ(clipboard["data"][0]["children"].size(), 2u);
    EXPECT_EQ(ZellTest::TestClipboard().GetEventData(), source->SelectionToClipboardJson())
        << "the styled text of the selection";

    const int undoSteps = UndoCount(*source);
    // Four events at this point; the paste adds the parent and its two children, making seven.
    const size_t eventCount = source->GetTimeline()->GetEvents().size();
    // Drops the notices that the setup caused, so the count below covers the paste alone.
    source->TakeNotices();
    source->Paste();
    EXPECT_EQ(UndoCount(*source), undoSteps + 1);
    const auto notices = source->TakeNotices();
    // Three events are added, yet the page is told to update once.
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "UpdateWebKitJsonData"), 1);

    const std::vector<ZLEvent*> selected = Selected(*source);
    ASSERT_EQ(selected.size(), 1u);
    ZLEvent* copy = selected[0];
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, parent);
    EXPECT_EQ(copy->GetTitle(), "Parent");
    EXPECT_EQ(copy->GetParent(), top);
    ASSERT_EQ(copy->GetChildren().size(), 2u);
    std::set<std::string> childTitles;
    for (const auto& [id, child] : copy->GetChildren()) {
        childTitles.insert(child->GetTitle());
        // Children are keyed by id, so finding no copied id among the children of the original
        // proves that the events are not shared.
        EXPECT_EQ(parent->GetChildren().count(id), 0u) << "children are new events";
    }
    EXPECT_EQ(childTitles, (std::set<std::string>{"First", "Second"}));
    EXPECT_EQ(source->GetTimeline()->GetEvents().size(), eventCount + 3);

    // A single undo has to take away the copy and both of its children.
    source->Undo();
    EXPECT_EQ(source->GetTimeline()->GetEvents().size(), eventCount);
}

// The copied event has a parent and a predecessor in the source, neither of which is in the
// target, so both links are dropped there.
TEST_F(ClipboardTest, AnotherDocumentGetsTheEventsAtItsTopLevelWithoutDependencies)
{
    ZLEvent* top = Add(*source, "Top", 0);
    ZLEvent* before = Add(*source, "Before", 1);
    ZLEvent* child = Add(*source, "Child", 5, top);
    {
        // The block closes the group before the selection is made and copied.
        auto group = source->OpenEventGroup();
        source->GetTimeline()->AddPredecessor(child->GetId(), Axis(*source)->GetId(), before->GetId(), "", false);
    }
    // Makes sure the dependency really exists in the source; otherwise the empty list expected in
    // the target would prove nothing.
    ASSERT_EQ(child->GetPredecessorDependencies(Axis(*source)).size(), 1u);
    Select(*source, {child});
    source->CopySelection();

    auto target = NewDocument();
    target->Paste();
    const std::vector<ZLEvent*> selected = Selected(*target);
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0]->GetTitle(), "Child");
    EXPECT_EQ(selected[0]->GetParent(), nullptr);
    EXPECT_TRUE(selected[0]->GetPredecessorDependencies(Axis(*target)).empty());
    // Just the child arrived: Top and Before were not selected and are not brought along.
    EXPECT_EQ(target->GetTimeline()->GetEvents().size(), 1u);
}

// The chain is Before -> Middle -> After and Middle alone is duplicated, so its copy can show both
// directions: what it follows and what follows it.
TEST_F(ClipboardTest, DependenciesComeAlongInTheSameDocumentWhileThePreferenceIsOn)
{
    ZLEvent* before = Add(*source, "Before", 0);
    ZLEvent* middle = Add(*source, "Middle", 5);
    ZLEvent* after = Add(*source, "After", 20);
    {
        auto group = source->OpenEventGroup();
        // Passing false last ties the event to the end of its predecessor, which the copy is
        // checked for with GetAddToEnd.
        source->GetTimeline()->AddPredecessor(middle->GetId(), Axis(*source)->GetId(), before->GetId(), "2 days",
                                              false);
        source->GetTimeline()->AddPredecessor(after->GetId(), Axis(*source)->GetId(), middle->GetId(), "", false);
    }
    Select(*source, {middle});

    // Unset counts as on, as the registered default; "0" turns it off.
    for (const char* preference : {"", "1", "0"}) {
        // The empty string stands for a removed preference; it is not stored as a value.
        if (*preference == '\0') {
            ZellTest::TestPreferences().RemoveValue("PasteIncludesDependencies");
        } else {
            ZellTest::TestPreferences().SetValue("PasteIncludesDependencies", FMLibrary::FMData(std::string(preference)));
        }
        // Duplicating moves the selection to the copy, so Middle is selected again in each round;
        // otherwise the second round would duplicate the first copy.
        Select(*source, {middle});
        source->DuplicateSelection();
        ZLEvent* copy = Selected(*source).at(0);
        const auto predecessors = copy->GetPredecessorDependencies(Axis(*source));
        // Converted to a string first, since comparing the pointers would compare addresses
        // instead of text.
        if (std::string(preference) == "0") {
            EXPECT_TRUE(predecessors.empty());
            EXPECT_TRUE(copy->GetSuccessorDependencies(Axis(*source)).empty());
            continue;
        }
        ASSERT_EQ(predecessors.size(), 1u) << preference;
        EXPECT_EQ(predecessors[0]->GetPredecessor(), before);
        EXPECT_TRUE(predecessors[0]->GetAddToEnd());
        // The offsets are compared as the axis prints them, "2 days" in the original being the
        // reference.
        EXPECT_EQ(Axis(*source)->FormatSpan(predecessors[0]->GetOffset()),
                  Axis(*source)->FormatSpan(middle->GetPredecessorDependencies(Axis(*source))[0]->GetOffset()));
        // After collects one more predecessor in each round with the preference on, but each copy
        // has it as its single successor.
        const auto successors = copy->GetSuccessorDependencies(Axis(*source));
        ASSERT_EQ(successors.size(), 1u) << "the copy becomes a further predecessor of the successor";
        EXPECT_EQ(successors[0]->GetSuccessor(), after);
    }
}

// Ann matches in name and type, Bob in name only, and Cid is missing from the target, so one of
// the three relationships can return.
TEST_F(ClipboardTest, RelationshipsComeBackOnlyToAnEntityOfThatNameAndType)
{
    ZLEvent* event = Add(*source, "Meeting", 0);
    {
        auto group = source->OpenEventGroup();
        ZLEntity* ann = source->GetTimeline()->CreateEntity("Ann", kPersonType);
        ZLEntity* bob = source->GetTimeline()->CreateEntity("Bob", kPersonType);
        ZLEntity* cid = source->GetTimeline()->CreateEntity("Cid", kPersonType);
        // A new relationship starts whole; the second call sets its share.
        for (ZLEntity* entity : {ann, bob, cid}) {
            source->GetTimeline()->AddRelationship(event->GetId(), entity->GetId(), kParticipant, 1.0);
            source->GetTimeline()->AddRelationship(event->GetId(), entity->GetId(), kParticipant, 0.5);
        }
    }
    Select(*source, {event});
    source->CopySelection();

    auto target = NewDocument();
    ZLEntity* ann = nullptr;
    {
        auto group = target->OpenEventGroup();
        ann = target->GetTimeline()->CreateEntity("Ann", kPersonType);
        // The same name under another type, so a match by name alone would wrongly pick this
        // entity.
        target->GetTimeline()->CreateEntity("Bob", kPlaceType);
    }
    target->Paste();
    ZLEvent* copy = Selected(*target).at(0);
    ASSERT_EQ(copy->GetRelationships().size(), 1u) << "Bob is a place there and Cid is nobody";
    const ZLRelationship* relationship = copy->GetRelationships().begin()->second;
    EXPECT_EQ(relationship->GetEntity(), ann);
    EXPECT_EQ(relationship->GetRole()->GetId(), kParticipant);
    EXPECT_FLOAT_EQ(relationship->GetPercentAllocated(), 0.5f) << "the share comes along";
    EXPECT_EQ(target->GetTimeline()->GetEntities().size(), 2u) << "paste creates no entity";
}

// An event and its child carry tags, a colour and list values into a document whose property was
// created separately.
TEST_F(ClipboardTest, TitlesTagsColoursAndValuesTravelByName)
{
    ZLEvent* event = Add(*source, "Launch", 3);
    ZLEvent* child = Add(*source, "Step", 3, event);
    {
        auto group = source->OpenEventGroup();
        // The tags differ in case and are not in alphabetical order, so the comparison below also
        // shows that case and order are kept.
        source->GetTimeline()->AddTagToEvent(event->GetId(), "red");
        source->GetTimeline()->AddTagToEvent(event->GetId(), "Blue");
        source->GetTimeline()->SetEventValueFromText(event->GetId(), kPriority, "Low");
        source->GetTimeline()->SetEventValueFromText(child->GetId(), kPriority, "High");
    }
    Select(*source, {event});
    source->CopySelection();

    auto target = NewDocument();
    // The property has to exist before the paste, as the values are looked up under its id
    // afterwards.
    AddPriorityProperty(*target);
    target->Paste();
    ZLEvent* copy = Selected(*target).at(0);
    EXPECT_EQ(copy->GetTitle(), "Launch");
    EXPECT_EQ(copy->GetTags(), (std::vector<std::string>{"red", "Blue"}));
    EXPECT_EQ(copy->GetColor()->GetName(), event->GetColor()->GetName());
    // Checked by label because the option "Low" has a different id in each document; the child's
    // "High" can be checked by id.
    EXPECT_EQ(copy->GetValue(kPriority)->GetDisplayText().GetString(), "Low");
    ZLEvent* childCopy = copy->GetChildren().begin()->second;
    EXPECT_EQ(childCopy->GetValue(kPriority)->GetValue().GetString(), kHighOption)
        << "the child's list value keeps its option";
    // Still "High" and "Low": both values found an existing option and added none.
    EXPECT_EQ(target->GetMetaTemplate()->GetProperty(kPriority)->GetListOptions().size(), 2u);
    // Each document has its own axis, so the positions are compared as formatted text.
    const std::string start = Axis(*target)->FormatPosition(copy->GetRangeValue(Axis(*target)->GetId())->GetPosition());
    EXPECT_EQ(start, Axis(*source)->FormatPosition(event->GetRangeValue(Axis(*source)->GetId())->GetPosition()));
}

TEST_F(ClipboardTest, AListValueGivenAsAnOptionGuidFindsItsOptionAndNeverAddsOneNamedByAGuid)
{
    // Builds a one-event text in which the axis and the property are keyed by name. The empty span
    // is accepted, and "x" is not the id of a document.
    auto clipboard = [&](const std::string& value) {
        return "{\"type\":\"eventArray\",\"source\":\"x\",\"data\":[{\"title\":\"T\",\"rangeValues\":{\"Date\":"
               "{\"position\":{\"string\":\"1 January 2000\"},\"span\":[]}},\"values\":{\"Priority\":{\"value\":\"" +
               value + "\"}}}]}";
    };
    ASSERT_TRUE(source->PasteEventsJson(clipboard(kHighOption)));
    EXPECT_EQ(Selected(*source).at(0)->GetValue(kPriority)->GetValue().GetString(), kHighOption);
    // A fresh GUID matches no option, so the event is pasted but gets no value, and no option is
    // named after the GUID.
    ASSERT_TRUE(source->PasteEventsJson(clipboard(Guid::NewGuidString())));
    EXPECT_EQ(Selected(*source).at(0)->GetValue(kPriority), nullptr);
    ASSERT_TRUE(source->PasteEventsJson(clipboard("Urgent")));
    EXPECT_EQ(Selected(*source).at(0)->GetValue(kPriority)->GetDisplayText().GetString(), "Urgent");
    // Three options are "High", "Low" and the new "Urgent"; the unknown GUID before it left no
    // trace in the list.
    EXPECT_EQ(source->GetMetaTemplate()->GetProperty(kPriority)->GetListOptions().size(), 3u)
        << "a label the list lacks is added, as typed values are";
}

// Copying an empty selection still writes a valid text with an empty array. That counts as
// something to paste, unlike a cleared clipboard.
TEST_F(ClipboardTest, CopyingNothingStillPastesNothingAndEmptiesTheSelection)
{
    ZLEvent* event = Add(*source, "Kept", 0);
    Select(*source, {});
    source->CopySelection();
    EXPECT_EQ(Parse(ZellTest::TestClipboard().GetEventData())["data"], Json::Value(Json::arrayValue));
    EXPECT_TRUE(source->CanPaste());
    // An event is selected again so that the empty selection found after the paste is the work of
    // the paste.
    Select(*source, {event});
    source->Paste();
    EXPECT_TRUE(source->GetViewManager()->GetSelectedEventIds().empty());
    EXPECT_EQ(source->GetTimeline()->GetEvents().size(), 1u);

    ZellTest::TestClipboard().Clear();
    EXPECT_FALSE(source->CanPaste());
}

// Positions are stored under the name of the axis, so once the target axis is called "Era" the
// copied "Date" position has nowhere to go and the event is left out.
TEST_F(ClipboardTest, AnotherAxisNameAddsNothingAndEmptiesTheSelection)
{
    ZLEvent* event = Add(*source, "Event", 0);
    Select(*source, {event});
    source->CopySelection();
    auto target = NewDocument();
    ZLEvent* kept = Add(*target, "Kept", 0);
    {
        auto group = target->OpenEventGroup();
        Axis(*target)->SetName("Era");
    }
    // The selection is not empty before the paste, so the last check shows that it was cleared.
    Select(*target, {kept});
    target->Paste();
    EXPECT_EQ(target->GetTimeline()->GetEvents().size(), 1u);
    EXPECT_TRUE(target->GetViewManager()->GetSelectedEventIds().empty());
}

TEST_F(ClipboardTest, DuplicateLeavesTheClipboardAloneAndCutIsOneUndoStep)
{
    ZLEvent* first = Add(*source, "First", 0);
    ZLEvent* second = Add(*source, "Second", 4);
    // A marker that is no event text: if duplicating wrote to the clipboard, it would be gone.
    ZellTest::TestClipboard().SetEventData("earlier");
    // Selected against their start order, day 4 before day 0, so the order of the copies tells
    // selection order from time order.
    Select(*source, {second, first});
    source->DuplicateSelection();
    EXPECT_EQ(ZellTest::TestClipboard().GetEventData(), "earlier");
    const std::vector<ZLEvent*> copies = Selected(*source);
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0]->GetTitle(), "Second") << "in selection order";
    EXPECT_EQ(copies[1]->GetTitle(), "First");

    const int undoSteps = UndoCount(*source);
    // The copies are selected after duplicating, so the original is chosen again before the cut.
    Select(*source, {first});
    source->CutSelection();
    EXPECT_EQ(source->GetTimeline()->GetEvent(first->GetId()), nullptr);
    EXPECT_EQ(Parse(ZellTest::TestClipboard().GetEventData())["data"][0]["title"].asString(), "First");
    EXPECT_EQ(UndoCount(*source), undoSteps + 1);
    // One undo brings the cut event back under its old id.
    source->Undo();
    EXPECT_NE(source->GetTimeline()->GetEvent(first->GetId()), nullptr);
}

// Covers three outcomes: a text that is no event array is refused with false, a valid array of
// unusable items returns true but pastes nothing, and an item with a readable place is pasted
// without its bad members.
TEST_F(ClipboardTest, BrokenOrHostileTextsChangeNothing)
{
    ZLEvent* event = Add(*source, "Kept", 0);
    Select(*source, {event});
    // The saved text and the undo count are taken here and compared after both loops, so a change
    // made by any text in either loop would show.
    const std::string saved = SavedJson(*source);
    const int undoSteps = UndoCount(*source);
    // The type has to be a string matching in case, and the data an array: an object keyed "0" is
    // not enough. The last entry nests 5000 arrays.
    const std::string refused[] = {
        "",
        "not json",
        "[1,2]",
        "\"eventArray\"",
        "{\"data\":[]}",
        "{\"type\":\"EventArray\",\"data\":[]}",
        "{\"type\":7,\"data\":[]}",
        "{\"type\":\"eventArray\"}",
        "{\"type\":\"eventArray\",\"data\":{\"0\":{}}}",
        "{\"type\":\"eventArray\",\"data\":" + std::string(5000, '[') + std::string(5000, ']') + "}",
    };
    for (const std::string& text : refused) {
        // The text is cut to 60 characters to keep the deeply nested one out of the failure
        // message.
        EXPECT_FALSE(source->PasteEventsJson(text)) << text.substr(0, 60);
        ZellTest::TestClipboard().SetEventData(text);
        // The same text also goes the way of the clipboard; Paste gives no result here, so its
        // effect is judged by the checks after the loops.
        source->Paste();
    }
    // Items whose members have other types are skipped one by one.
    const std::string skipped[] = {
        "{\"type\":\"eventArray\",\"data\":[1,\"a\",null,[],{}]}",
        "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":[]},{\"rangeValues\":{\"Date\":7}}]}",
        "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":{\"Date\":{\"position\":\"x\",\"span\":[]}}}]}",
        "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":{\"Date\":{\"position\":{\"string\":5},\"span\":[]}}}]}",
        "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":{\"Date\":{\"position\":{\"string\":\"never\"},"
        "\"span\":[]}}}]}",
        "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":{\"Date\":{\"position\":{\"string\":\"2000\"},"
        "\"span\":{}}}}]}",
    };
    // True means that the text was accepted as an event array, not that an event was added.
    for (const std::string& text : skipped) {
        EXPECT_TRUE(source->PasteEventsJson(text)) << text;
    }
    EXPECT_EQ(UndoCount(*source), undoSteps);
    EXPECT_EQ(SavedJson(*source), saved);
    EXPECT_EQ(source->GetTimeline()->GetEvents().size(), 1u);

    // Wrong-typed members of an item that does paste read as missing.
    const std::string wrongTypes =
        "{\"type\":\"eventArray\",\"source\":[],\"data\":[{\"title\":5,\"color\":{},\"parentId\":7,"
        "\"tags\":\"a\",\"values\":[],\"relationshipsPerRole\":{\"Participant\":{}},\"externalLinks\":{},"
        "\"attachments\":[5,{\"filepath\":7}],\"image\":[],\"children\":{},"
        "\"rangeValues\":{\"Date\":{\"position\":{\"string\":\"2000\"},\"span\":[],\"predecessors\":{}}}}]}";
    // The position "2000" with an empty span is readable, so the item is placed, and the number
    // given as its title reads as an empty title.
    EXPECT_TRUE(source->PasteEventsJson(wrongTypes));
    ASSERT_EQ(Selected(*source).size(), 1u);
    EXPECT_EQ(Selected(*source)[0]->GetTitle(), "");
}

// The axis would read these places as some place (0 on an integer axis, a zero span): such an
// item is skipped with its children, and the items beside it are pasted.
TEST_F(ClipboardTest, AnItemWhosePlaceCannotBeReadIsSkippedWithItsChildren)
{
    // Position and span are inserted as raw JSON, so the caller supplies the quotes. This lets a
    // case put a string where the array belongs, as "span text" does.
    const auto item = [](const std::string& title, const std::string& axis, const std::string& position,
                         const std::string& span, const std::string& children = "") {
        return "{\"title\":\"" + title + "\",\"rangeValues\":{\"" + axis + "\":{\"position\":{\"string\":" +
               position + "},\"span\":" + span + "}},\"children\":[" + children + "]}";
    };
    // The child is readable by itself, so when it does not appear the reason is its skipped
    // parent.
    const std::string child = item("child", "Pages", "\"3\"", "[{\"precision\":0,\"value\":1}]");
    const std::string integerItems[] = {
        item("no number", "Pages", "\"page x\"", "[{\"precision\":0,\"value\":1}]", child),
        item("empty", "Pages", "\"\"", "[{\"precision\":0,\"value\":1}]", child),
        item("span text", "Pages", "\"4\"", "\"2\"", child),
        item("span entry", "Pages", "\"4\"", "[{\"precision\":0,\"value\":\"two\"}]", child),
    };
    auto integers = IntegerDocument();
    // The bad item comes first and the good one second, which shows that skipping does not end the
    // paste.
    for (const std::string& bad : integerItems) {
        const std::string good = item("good", "Pages", "\"12\"", "[{\"precision\":0,\"value\":2}]");
        ASSERT_TRUE(integers->PasteEventsJson("{\"type\":\"eventArray\",\"data\":[" + bad + "," + good + "]}"));
        const std::vector<ZLEvent*> pasted = Selected(*integers);
        ASSERT_EQ(pasted.size(), 1u) << bad;
        EXPECT_EQ(pasted[0]->GetTitle(), "good");
        EXPECT_EQ(integers->GetTimeline()->GetEvents().size(), 1u) << "no child of the skipped item";
        // Takes the good event away again, so that each round starts empty and the count of one
        // holds.
        integers->Undo();
    }
    const std::string unknownPart = item("week 99", "Date", "\"2000\"", "[{\"precision\":99,\"value\":3}]", child);
    ASSERT_TRUE(source->PasteEventsJson("{\"type\":\"eventArray\",\"data\":[" + unknownPart + "]}"));
    EXPECT_TRUE(source->GetTimeline()->GetEvents().empty());
}

// The text holds 201 events, 200 levels around one leaf. The paste has to keep some and cut the
// rest; the two limits below leave the exact depth open.
TEST_F(ClipboardTest, DeeplyNestedChildrenStopAtABound)
{
    // Built from the inside out: the leaf comes first and each pass wraps the text so far in one
    // more parent.
    std::string item = "{\"title\":\"leaf\",\"rangeValues\":{\"Date\":{\"position\":{\"string\":\"2000\"},\"span\":[]}}}";
    for (int level = 0; level < 200; ++level) {
        item = "{\"title\":\"level\",\"rangeValues\":{\"Date\":{\"position\":{\"string\":\"2000\"},\"span\":[]}},"
               "\"children\":[" + item + "]}";
    }
    ASSERT_TRUE(source->PasteEventsJson("{\"type\":\"eventArray\",\"data\":[" + item + "]}"));
    const size_t count = source->GetTimeline()->GetEvents().size();
    EXPECT_GT(count, 10u);
    EXPECT_LT(count, 201u);
    // However many levels were kept, one undo removes them all.
    source->Undo();
    EXPECT_TRUE(source->GetTimeline()->GetEvents().empty());
}

// The source stays open while the target pastes, so its files can be copied; a path that belongs
// to no open document must not be.
TEST_F(ClipboardTest, AttachmentsAreCopiedAgainOnlyFromAnOpenDocument)
{
    ZLEvent* event = Add(*source, "With files", 0);
    const std::string file = PathFor("photo.png");
    // The first eight bytes are the PNG signature. The temporary stream closes at the end of the
    // statement, so the file is complete before it is attached.
    std::ofstream(file, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8) << "image";
    ASSERT_TRUE(source->AddAttachment(event->GetId().ToString(), file, "Notes"));
    ASSERT_TRUE(source->SetImage(event->GetId().ToString(), file, "Photo"));
    Select(*source, {event});
    source->CopySelection();

    auto target = NewDocument();
    target->Paste();
    ZLEvent* copy = Selected(*target).at(0);
    ASSERT_EQ(copy->GetAttachments().size(), 1u);
    EXPECT_EQ(copy->GetAttachments()[0]->GetTitle(), "Notes");
    EXPECT_NE(copy->GetAttachments()[0]->GetId(), event->GetAttachments()[0]->GetId());
    EXPECT_TRUE(std::filesystem::is_regular_file(copy->GetAttachments()[0]->GetFilePath()));
    // Searching backwards from position 0 matches at the start only, so this tests a prefix; the
    // added slash keeps out a folder whose name merely begins the same.
    EXPECT_EQ(copy->GetAttachments()[0]->GetFilePath().rfind(target->GetWorkingFolder() + "/", 0), 0u);
    ASSERT_NE(copy->GetImage(), nullptr);
    EXPECT_EQ(copy->GetImage()->GetTitle(), "Photo");

    // A text naming files elsewhere, or leaving the tree by "..", gets no copy of them.
    const std::string outside = target->GetWorkingFolder() + "/../../../" +
                                std::filesystem::path(file).lexically_relative("/").string();
    // The file exists, so a refusal is due to its location. The second path begins with the
    // target's own working folder, so comparing prefixes without resolving ".." would let it
    // through.
    for (const std::string& path : {file, outside}) {
        const std::string text = "{\"type\":\"eventArray\",\"data\":[{\"rangeValues\":{\"Date\":{\"position\":"
                                 "{\"string\":\"2000\"},\"span\":[]}},\"attachments\":[{\"filepath\":\"" +
                                 path + "\"}],\"image\":{\"filepath\":\"" + path + "\"}}]}";
        // The paste itself succeeds without the file, and the failure is reported on standard
        // output, so that output is captured around the call.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(target->PasteEventsJson(text));
        const std::string printed = testing::internal::GetCapturedStdout();
        ZLEvent* pasted = Selected(*target).at(0);
        EXPECT_TRUE(pasted->GetAttachments().empty()) << path;
        EXPECT_EQ(pasted->GetImage(), nullptr) << path;
        EXPECT_NE(printed.find("Could not attach file: " + path), std::string::npos) << printed;
    }
}

}
