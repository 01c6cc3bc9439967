// Random sequences of model operations, each in its own event group as a page call runs them,
// all undone again, must give back the saved "timeline.json" byte for byte: every operation
// undoes completely and in place, ordered lists included.
#include "DocumentFixture.h"

#include <functional>
#include <random>

#include "Document/ZLDocumentJson.h"
#include "Library/FMUndoManager.h"
#include "Model/Calendar/ZLTimeSpan.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;

// The saved "timeline.json" without "uiState": the lane choice kept there is view state,
// which undo leaves alone.
class UndoRoundTripTest : public DocumentTest {
protected:
    // Parses the saved text, drops the view state and writes it out again, so two results can be
    // compared as plain strings. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    std::string ModelJson(ZLDocument& document)
    {
        Json::Value json;
        EXPECT_TRUE(ParseJsonText(SavedJson(document), json));
        json.removeMember("uiState");
        return StyledJsonText(json);
    }
};

// The operations a sequence draws from. Each picks its target with the generator and may
// find nothing to do.
class Operations {
public:
    // Keeps references to both arguments, so the document and the generator must outlive this
    // object. The same generator picks the operation and its targets, so one seed drives the whole
    // sequence.
    Operations(RecordingDocument& document, std::mt19937& random) : document(document), random(random) {}

    void RunOne()
    {
        // An entry listed twice is drawn twice as often: of the 36 entries two are AddEvent.
        // Adding or removing an entry changes the sequence behind every seed.
        const std::vector<std::function<void()>> operations = {
            [this] { AddEvent(); },         [this] { AddEvent(); },         [this] { RetitleEvent(); },
            [this] { AddEventTag(); },      [this] { RemoveEventTag(); },   [this] { RemoveEvent(); },
            [this] { SetPriority(); },      [this] { AddTimelineTag(); },   [this] { RemoveTimelineTag(); },
            [this] { RenameTemplate(); },   [this] { RemoveColor(); },
            [this] { AttachFile(); },       [this] { SetImage(); },         [this] { AddLink(); },
            // The page's event operations, each opening its own group inside this one.
            [this] { PageAddEvent(); },     [this] { Select(); },           [this] { Select(); },
            [this] { Embed(); },            [this] { DeleteSelected(); },   [this] { MoveAndResize(); },
            [this] { Reparent(); },
            [this] { EditFields(); },       [this] { Depend(); },           [this] { Depend(); },
            [this] { Chain(); },            [this] { Relate(); },           [this] { Tag(); },
            // Clipboard, lanes and entity order.
            [this] { CopyAndPaste(); },     [this] { Lanes(); },            [this] { Lanes(); },
            [this] { OrderEntities(); },
            // Entities, bookmarks and the CSV import.
            [this] { EditEntities(); },     [this] { EditEntities(); },     [this] { Bookmarks(); },
            [this] { ImportCsv(); },        [this] { EditLinksAndFiles(); },
        };
        // Opened before the operation and held until it returns, so whatever the operation
        // registers belongs to one user action, even when it makes several document calls.
        auto group = document.OpenEventGroup();
        operations[Pick(operations.size())]();
    }

private:
    ZLTimeline& Timeline() { return *document.GetTimeline(); }
    ZLTemplate& Template() { return *document.GetMetaTemplate(); }

    // Gives an index from 0 to count - 1. The count must be at least 1, since 0 - 1 wraps to the
    // largest size_t; callers with a possibly empty list test for that first.
    size_t Pick(size_t count) { return std::uniform_int_distribution<size_t>(0, count - 1)(random); }

    // Null when the timeline has no events, which the callers have to handle. The draw is a
    // position in the container, so it is walked from the start to get there.
    ZLEvent* AnyEvent()
    {
        const auto& events = Timeline().GetEvents();
        if (events.empty()) {
            return nullptr;
        }
        return std::next(events.begin(), Pick(events.size()))->second;
    }

    // The words are chosen to clash: two differ in case alone, one is empty, one is not ASCII, and
    // "a,b" holds the separator used in id and tag lists.
    std::string AnyWord()
    {
        static const char* const words[] = {"war", "peace", "Peace", "act one", "", "caf\xC3\xA9", "a,b"};
        return words[Pick(std::size(words))];
    }

    void AddEvent()
    {
        // The running number keeps titles apart, and the start falls on a whole day from 0 to 999,
        // at 86400 seconds a day.
        ZellTest::AddEvent(document, "Event " + std::to_string(++made), std::int64_t(Pick(1000)) * 86400);
    }

    void RetitleEvent()
    {
        if (ZLEvent* event = AnyEvent()) {
            event->SetTitle(AnyWord());
        }
    }

    void AddEventTag()
    {
        if (ZLEvent* event = AnyEvent()) {
            // The qualified name calls the base class's AddTag itself, whatever ZLEvent defines
            // under that name. RemoveEventTag does the same.
            event->ZLEvent_Auto::AddTag(AnyWord());
        }
    }

    void RemoveEventTag()
    {
        ZLEvent* event = AnyEvent();
        if (event && !event->GetTags().empty()) {
            event->ZLEvent_Auto::RemoveTag(event->GetTags()[Pick(event->GetTags().size())]);
        }
    }

    void RemoveEvent()
    {
        if (ZLEvent* event = AnyEvent()) {
            // Removes the event through the model directly; DeleteSelected covers the way the page
            // does it.
            Timeline().RemoveEvent(event);
        }
    }

    void SetPriority()
    {
        if (ZLEvent* event = AnyEvent()) {
            event->SetPriority(1 + int(Pick(1000)));
        }
    }

    void AddTimelineTag() { Timeline().AddTag(AnyWord()); }

    void RemoveTimelineTag()
    {
        if (!Timeline().GetTags().empty()) {
            Timeline().RemoveTag(Timeline().GetTags()[Pick(Timeline().GetTags().size())]);
        }
    }

    void RenameTemplate() { Template().SetName(AnyWord()); }

    // A colour no event uses, so no event is left pointing at a removed one.
    void RemoveColor()
    {
        // Takes the first unused colour in the container's order and draws nothing from the
        // generator.
        for (const auto& [id, color] : Template().GetColors()) {
            bool used = false;
            for (const auto& [eventId, event] : Timeline().GetEvents()) {
                used = used || event->GetColor() == color;
            }
            // The last colour is kept, so the template does not run out of them. The return right
            // after the removal matters, because the loop's iterator may no longer be valid.
            if (!used && Template().GetColors().size() > 1) {
                Template().RemoveColor(color);
                return;
            }
        }
    }

    // Links, attachments and images, each through the document as the page calls it.
    std::string SomeEventIds()
    {
        // Two ids, possibly the same one twice, or empty text when there is no event. The second
        // AnyEvent cannot be null, since the first one found something.
        ZLEvent* event = AnyEvent();
        return event ? event->GetId().ToString() + "," + AnyEvent()->GetId().ToString() : std::string();
    }

    // Both the ids and the word draw from the generator, and C++ leaves the order of arguments
    // open, so a seed is sure to repeat its sequence only within the same build.
    void AttachFile() { document.AddAttachment(SomeEventIds(), SourceFile(), AnyWord()); }
    void SetImage() { document.SetImage(SomeEventIds(), SourceFile(), AnyWord()); }
    void AddLink() { document.AddExternalLink(SomeEventIds(), "/elsewhere/" + AnyWord(), AnyWord()); }

    // One small file beside the document's working folder, a picture by its signature.
    std::string SourceFile()
    {
        const std::string path = gFileSystemDelegate->GetCacheDirectory() + "/round-trip-source.png";
        if (!gFileSystemDelegate->FileExists(path)) {
            // The first eight bytes are the PNG signature and the rest is no image data, so the
            // file passes as a picture by its header alone. It is written once and used again by
            // later calls.
            gFileSystemDelegate->WriteFile(path, std::string("\x89PNG\r\n\x1A\n", 8) + "picture");
        }
        return path;
    }

    // ---- The page's event operations ----

    std::string AnyEventId()
    {
        ZLEvent* event = AnyEvent();
        return event ? event->GetId().ToString() : std::string();
    }

    // One to three events, possibly one twice, possibly with an id that names nothing.
    std::string AnyEventIds()
    {
        // With no events the first id is empty, so lists such as "," can reach the document as
        // well.
        std::string ids = AnyEventId();
        for (size_t more = Pick(3); more > 0; --more) {
            // One further id in eight is a fresh one that matches no event, so the calls have to
            // skip it and still handle the others.
            ids += "," + (Pick(8) == 0 ? FMLibrary::Guid::NewGuidString() : AnyEventId());
        }
        return ids;
    }

    ZLRangeProperty& Axis() { return *document.GetViewManager()->GetRangeProperty(); }
    std::string AxisId() { return Axis().GetId().ToString(); }

    std::string AnyDuration()
    {
        // Holds zero, a negative length and "soon", which is no duration at all, so callers also
        // exercise text that cannot be read.
        static const char* const durations[] = {"0", "1 day", "2 days", "-3 days", "1 week", "soon"};
        return durations[Pick(std::size(durations))];
    }

    void PageAddEvent()
    {
        // Makes a position and formats it back to text, because the page hands over dates as text
        // in the axis's own format.
        auto start = Axis().CreatePositionFromTimestamp(std::int64_t(Pick(1000)) * 86400, 5);
        // Drawn once and used twice below, so the parent id and the flag that goes with it agree.
        const bool nested = Pick(3) == 0;
        // One call in six passes an array as the last argument where the others pass an object.
        document.AddEvent("Page " + std::to_string(++made), "", nested ? AnyEventId() : std::string(), nested,
                          Axis().FormatPosition(start.get()), AnyDuration(), Pick(6) == 0 ? "[]" : "{}");
    }

    // One draw in six clears the selection. Embed, DeleteSelected, Chain, the copying cases and
    // one case of MoveAndResize act on whatever this left selected.
    void Select() { document.SelectionChanged(Pick(6) == 0 ? std::string() : AnyEventIds()); }

    void Embed() { document.EmbedSelectedEventsInNewParent(AnyWord(), "", Pick(4) == 0 ? AnyEventId() : ""); }

    void DeleteSelected() { document.DeleteSelectedEvents(); }

    // Under another event, or top-level again.
    void Reparent() { document.SetEventsParent(AnyEventIds(), Pick(5) == 0 ? std::string() : AnyEventId(), Pick(2)); }

    void MoveAndResize()
    {
        switch (Pick(5)) {
        // From -5 to 4 days. The draw becomes a double before 5 is taken off, because subtracting
        // from an unsigned value would wrap below zero; the time span case converts first for the
        // same reason, giving -2 to 2.
        case 0: document.MoveEventsByValue(AnyEventIds(), (double(Pick(10)) - 5) * 86400); break;
        case 1: document.ResizeEventsByValue(AnyEventIds(), double(Pick(5)) * 86400); break;
        case 2: document.MoveEventsByTimeSpan(AnyEventIds(), ZLTimeSpan(0, 0, 0, std::int64_t(Pick(5)) - 2, 0, 0, 0)); break;
        case 3: document.MoveSelectedEventsByDuration(AnyDuration()); break;
        default: document.SetEventsDurationFromText(AnyEventIds(), AnyDuration(), AxisId()); break;
        }
    }

    void EditFields()
    {
        // Looked up by name in the template and used without a null test, so the test document's
        // template must have a property called "Complete".
        const std::string complete = Template().FindPropertyByName("Complete")->GetId().ToString();
        switch (Pick(5)) {
        case 0: document.SetEventsTitle(AnyEventIds(), AnyWord()); break;
        case 1: document.SetEventsPriority(AnyEventIds(), 1 + int(Pick(1000))); break;
        case 2: document.SetEventsValue(AnyEventIds(), AnyWord(), complete); break;
        case 3: document.SetEventsValueFromText(AnyEventIds(), Pick(2) ? "Yes" : "No", complete); break;
        // The replacement contains the text searched for, so a replaced "e" would match again if
        // it were searched a second time. Four of the options are drawn at random.
        default: document.FindAndReplace("e", "ee", Pick(2), Pick(2), Pick(2), Pick(2), false); break;
        }
    }

    void Depend()
    {
        // The ids below are drawn independently, so an event can be named as its own predecessor
        // or a chain can close on itself, and undo must hold whatever the document makes of that.
        const bool toStart = Pick(2) == 0;
        switch (Pick(5)) {
        case 0: document.AddPredecessor(AnyEventIds(), AnyEventId(), AnyDuration(), toStart, AxisId()); break;
        case 1: document.AddSuccessor(AnyEventIds(), AnyEventId(), AnyDuration(), toStart, AxisId()); break;
        case 2: document.EditPredecessor(AnyEventIds(), AnyEventId(), AnyEventId(), "1 day", toStart, AxisId()); break;
        case 3: document.RemovePredecessor(AnyEventIds(), AnyEventId(), AxisId()); break;
        default: document.RemoveSuccessor(AnyEventIds(), AnyEventId(), AxisId()); break;
        }
    }

    void Chain()
    {
        // The three cases work on the selection, so they depend on what an earlier Select left
        // behind.
        switch (Pick(3)) {
        case 0: document.MakeSelectedEventsConsecutive(); break;
        case 1: document.MakeSelectedEventsDependent(); break;
        default: document.RemoveSelectedEventsDependencies(); break;
        }
    }

    void Relate()
    {
        const ZLEntityType* person = Template().FindEntityTypeByName("Person");
        // Takes the first role of the type, so "Person" must exist and have at least one role.
        const std::string role = person->GetRoles().begin()->second->GetId().ToString();
        const std::string name = Pick(2) ? "Ann" : "Bob";
        ZLEntity* entity = Timeline().FindEntityByName(name);
        // Without an entity of that name the choice is forced to 0, which creates it. That is what
        // lets cases 1 and 2 use the pointer; case 0 can also be drawn when the name is taken.
        switch (entity ? Pick(3) : 0) {
        case 0: document.AddRelationshipToNewEntity(AnyEventIds(), name, role, 1.0); break;
        case 1: document.AddRelationshipToEntity(AnyEventIds(), entity->GetId().ToString(), role, 0.5); break;
        default: document.RemoveRelationshipToEntity(AnyEventIds(), entity->GetId().ToString()); break;
        }
    }

    void Tag()
    {
        switch (Pick(4)) {
        // Builds lists such as "war, a,b,,\t", with a comma inside a word, an empty part and a
        // part of white space.
        case 0: document.AddTags(AnyEventIds(), AnyWord() + ", " + AnyWord() + ",,\t"); break;
        case 1: document.RemoveTag(AnyEventIds(), AnyWord()); break;
        // The old and new tag may be equal, differ in case alone, or be empty, and the new one may
        // already be on the event.
        case 2: document.EditTagInAllEvents(AnyWord(), AnyWord()); break;
        default: document.RemoveTagFromAllEvents(AnyWord()); break;
        }
    }

    void CopyAndPaste()
    {
        switch (Pick(3)) {
        case 0: document.DuplicateSelection(); break;
        case 1: document.CopySelection(); break;
        // Not tied to a copy in the same sequence, so a paste may come first or repeat an earlier
        // one.
        default: document.Paste(); break;
        }
    }

    std::string AnyEntityId()
    {
        const auto& entities = Timeline().GetEntities();
        // Returns empty text when there are no entities and otherwise one time in six, so the
        // callers also run without a target.
        if (entities.empty() || Pick(6) == 0) {
            return std::string();
        }
        return std::next(entities.begin(), Pick(entities.size()))->first.ToString();
    }

    void Lanes()
    {
        switch (Pick(5)) {
        // The chosen lane type is view state that undo does not reset, so later operations run
        // under the type set last. ModelJson leaves it out of the comparison for that reason.
        case 0: document.ChangeLanesToType(Pick(3) == 0 ? std::string("Place") : std::string("Person")); break;
        case 1: document.MoveEventsToLane(AnyEventIds(), AnyEntityId()); break;
        case 2: document.CopyEventsToLane(AnyEventIds(), AnyEntityId()); break;
        case 3: document.RemoveEventsFromLanes(AnyEventIds()); break;
        default: document.ChangeLaneToSingleEntity(AnyEntityId(), ""); break;
        }
    }

    void OrderEntities()
    {
        switch (Pick(3)) {
        // Both ids are drawn freely, so an entity may be moved to itself or either id may be
        // empty. What is tested is that the old order comes back, not just the same set.
        case 0: document.MoveEntity(AnyEntityId(), AnyEntityId()); break;
        case 1: document.SortEntitiesOfType("", Pick(2) ? "age" : "frequency"); break;
        default: document.MoveEntityType("Place", "Person"); break;
        }
    }

    void EditEntities()
    {
        const ZLEntityType* personType = Template().FindEntityTypeByName("Person");
        const std::string person = personType->GetId().ToString();
        const std::string role = personType->GetRoles().begin()->second->GetId().ToString();
        const std::string entity = AnyEntityId();
        // The number keeps names distinct even when the word is empty, as in " 7". It comes from
        // the counter that also numbers the event titles.
        const std::string name = AnyWord() + " " + std::to_string(++made);
        switch (Pick(8)) {
        case 0:
            // The start and end dates are each left empty half the time, so entities with one
            // bound, both or neither come up, some of them tied to an event.
            document.AddEntity(name, person, AnyWord(), "mint", AnyEventId(), AnyDuration(), Pick(2) == 0,
                               Pick(2) ? "1 May 2000" : "", AnyEventId(), "", false, Pick(2) ? "1 May 2010" : "");
            break;
        case 1:
            document.AddEntityForType(name, person, Pick(2) == 0, role, AnyEventId(), "1 day", true, "1 May 2000");
            break;
        case 2: document.SetEntityName(entity, AnyWord()); break;
        // Two document calls in one operation; the group opened in RunOne makes them one user
        // action.
        case 3: document.SetEntityNotes(entity, AnyWord()); document.SetEntityColor(entity, "peach"); break;
        case 4: document.SetEntityCreateEvent(entity, AnyEventId(), AnyDuration(), Pick(2) == 0); break;
        case 5: document.SetEntityDestroyPosition(entity, Pick(2) ? "1 May 2001" : ""); break;
        case 6: document.RemoveEntityCreateEvent(entity); break;
        // The entity may still take part in events, so undo has to restore those ties along with
        // the entity itself.
        default: document.DeleteEntity(entity); break;
        }
    }

    // A link, attachment or image of some event, edited or removed.
    void EditLinksAndFiles()
    {
        ZLEvent* event = AnyEvent();
        if (!event) {
            return;
        }
        // The first id is the event whose link or file is used below; the second may be any event,
        // including one that does not have it.
        const std::string ids = event->GetId().ToString() + "," + AnyEventId();
        // Empty when the event has no link, and the same goes for the attachment. The calls are
        // made all the same, so they also meet an id that names nothing.
        const std::string link = event->GetExternalLinks().empty() ? std::string()
                                                                    : event->GetExternalLinks()[0]->GetId().ToString();
        const std::string attachment =
            event->GetAttachments().empty() ? std::string() : event->GetAttachments()[0]->GetId().ToString();
        switch (Pick(5)) {
        case 0: document.EditExternalLink(ids, link, "/elsewhere/" + AnyWord(), AnyWord()); break;
        case 1: document.RemoveExternalLink(ids, link); break;
        case 2: document.RenameAttachment(ids, attachment, AnyWord()); break;
        case 3: document.RemoveAttachment(ids, attachment); break;
        default: document.RemoveImageForEvents(ids); break;
        }
    }

    void Bookmarks()
    {
        const auto& bookmarks = Timeline().GetBookmarks();
        // Empty text when there are no bookmarks, so renaming and removing also run without a
        // target.
        const std::string id =
            bookmarks.empty() ? std::string() : std::next(bookmarks.begin(), Pick(bookmarks.size()))->first.ToString();
        switch (Pick(5)) {
        case 0: document.AddBookmark(AnyWord(), std::int64_t(Pick(1000)) * 86400, 2.5); break;
        case 1: document.RenameBookmark(id, AnyWord()); break;
        case 2: document.RemoveBookmark(id); break;
        // Sorting changes nothing but the order, which the saved text shows, so undo must put each
        // bookmark back in its old place.
        case 3: document.SortBookmarksByName(); break;
        default: document.SortBookmarksByDate(); break;
        }
    }

    // Rows naming existing and new people and colours, with parents among themselves.
    void ImportCsv()
    {
        const std::string path = gFileSystemDelegate->GetCacheDirectory() + "/round-trip.csv";
        // A new name for each import, so the second row's parent is found among the imported rows
        // and not mixed up with an earlier import.
        const std::string parent = "Imported " + std::to_string(++made);
        // Each row fills the seven columns of the header. "Ann|Cy" names two people, the second
        // row gives the first row's title under "Up", and the quotes keep "a,b" in one cell.
        gFileSystemDelegate->WriteFile(path, "Name,When,Length,Who,Up,Colour,Labels\n" + parent +
                                                 ",1 May 2000,2 days,Ann|Cy,,Plum,war\n"
                                                 "Part,2 May 2000,1 day,Bob," + parent + ",,\"a,b\"\n");
        // The import takes two calls in this order: the first names the file, the second says
        // which option each column feeds. Both run in the group opened by RunOne, so the import is
        // undone as a whole.
        document.ImportCsvFirstModal(path, true, true);
        document.ImportCsvSecondModal("[{\"header\":\"Name\",\"option\":\"Title\"},"
                                      "{\"header\":\"When\",\"option\":\"Start\"},"
                                      "{\"header\":\"Length\",\"option\":\"Duration\"},"
                                      "{\"header\":\"Who\",\"option\":\"Participant\"},"
                                      "{\"header\":\"Up\",\"option\":\"Parent\"},"
                                      "{\"header\":\"Colour\",\"option\":\"Color\"},"
                                      "{\"header\":\"Labels\",\"option\":\"Tags\"}]",
                                      false, true);
    }

    RecordingDocument& document;
    std::mt19937& random;
    // Shared by event titles, entity names and imports, so a number is not used twice within one
    // sequence.
    int made = 0;
};

TEST_F(UndoRoundTripTest, UndoingEverySequenceGivesTheSavedJsonBack)
{
    // Each seed gets a new document, and the messages below name the seed, so a failing sequence
    // can be run alone.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        auto document = NewDocument();
        std::mt19937 random(seed);
        Operations operations(*document, random);
        // Some history before the saved state, so undo must stop where the file was saved.
        for (int i = 0; i < 10; ++i) {
            operations.RunOne();
        }
        const std::string saved = ModelJson(*document);
        // The count marks the saved point. It can be below ten, since an operation that finds
        // nothing to do need not leave a step.
        const int undoSteps = document->GetUndoManager()->GetUndoCount();

        for (int i = 0; i < 40; ++i) {
            operations.RunOne();
        }
        const std::string ended = ModelJson(*document);
        // Stops by the count and not after 40 undos, for the same reason: the 40 operations may
        // leave fewer steps than that.
        while (document->GetUndoManager()->GetUndoCount() > undoSteps) {
            document->Undo();
        }
        // ASSERT ends the test at the first seed that fails, before the redo below starts from a
        // state that is already wrong.
        ASSERT_EQ(ModelJson(*document), saved) << "seed " << seed;

        // And redoing it all lands where the sequence ended.
        while (document->CanRedo()) {
            document->Redo();
        }
        ASSERT_EQ(ModelJson(*document), ended) << "seed " << seed << " after redo";
        // The second round undoes entries that redo registered, not the operations themselves, so
        // an inverse that loses something on the way back shows up here.
        while (document->GetUndoManager()->GetUndoCount() > undoSteps) {
            document->Undo();
        }
        ASSERT_EQ(ModelJson(*document), saved) << "seed " << seed << " after redo and undo";
    }
}

}
