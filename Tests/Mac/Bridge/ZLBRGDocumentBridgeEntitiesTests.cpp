/*
 * Checks that calls on the bridge about entities, attachments, pictures, links and sync links end
 * up in the document model. Each test first opens a bridge, calls it with ids as text, and then
 * reads the model directly through the pointers it got while building its data. The window records
 * the messages sent to it, so tests take the old messages before an action whose messages they
 * count. Files that the bridge is to read are written to disk first, and the refusals that are
 * compared word for word are read from captured standard output.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <filesystem>
#include <fstream>
#include <set>

#include "Model/ZLEntityEventDependency.h"
#include "Model/ZLExternalLink.h"

namespace {

using FMLibrary::Guid;

class BridgeEntitiesTest : public ZellTest::BridgeTest {
protected:
    // A file of exactly that many bytes (sparse, so a big one costs nothing to make).
    std::string FileOfSize(const std::string& name, std::uintmax_t size)
    {
        const std::string path = PathFor(name);
        // The stream is a temporary, so the file is closed and on disk by the end of this
        // statement. That matters because resize_file needs an existing file and must not race
        // with a buffered write.
        std::ofstream(path).put('x');
        // Sets the final length whatever was written before: a size of 10 keeps the x and adds
        // nine zero bytes.
        std::filesystem::resize_file(path, size);
        return path;
    }
};

TEST_F(BridgeEntitiesTest, SettersHandTheEntityFirstAndTellTheEntityManagerAtOnce)
{
    OpenBridge();
    ZLEntity* ann = MakeEntity("Ann", "Person");
    const std::string annId = ann->GetId().ToString();

    bridge->setEntityName_forEntityWithId("Anne", annId);
    EXPECT_EQ(ann->GetName(), "Anne");
    // Looks at the first message and not just at any, since the order is the point here: the
    // entity manager hears of the change before the grouped update goes out.
    EXPECT_EQ(window->messages.front(), "manageEntitiesDataUpdateRequired")
        << "sent at once, ahead of the group's update";
    // Drops what the rename sent, so that the count of 1 below belongs to the call with the
    // unknown id alone.
    window->TakeMessages();
    bridge->setEntityName_forEntityWithId("Nobody", Guid::NewGuid().ToString());
    EXPECT_EQ(CountOf("manageEntitiesDataUpdateRequired"), 1) << "also for an id of no entity";

    bridge->setEntityNotes_forEntityWithId("Notes", annId);
    EXPECT_EQ(ann->GetNotes(), "Notes");
    bridge->setEntityColor_forEntityWithId("Blue", annId);
    EXPECT_EQ(ann->GetColor(), "Blue");

    ZLEvent* birth = Place("Birth", 10 * kDay);
    ZLEvent* death = Place("Death", 20 * kDay);
    // The bridge's flag says "from start" while the model stores "add to end", so the value is
    // turned round on the way: true here must give GetAddToEnd() false, and the false passed for
    // the destroy event must give true.
    bridge->setCreateEvent_withOffset_fromStart_forEntityWithId(Id(birth), "1 day", true, annId);
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), birth);
    EXPECT_FALSE(ann->GetCreateEvent()->GetAddToEnd());
    bridge->setDestroyEvent_withOffset_fromStart_forEntityWithId(Id(death), "0", false, annId);
    ASSERT_NE(ann->GetDestroyEvent(), nullptr);
    EXPECT_TRUE(ann->GetDestroyEvent()->GetAddToEnd());

    // The setters above sent messages of their own; without this the count of 2, one for each
    // removal, would be too high.
    window->TakeMessages();
    bridge->removeCreateEventForEntityWithId(annId);
    bridge->removeDestroyEventForEntityWithId(annId);
    EXPECT_EQ(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetDestroyEvent(), nullptr);
    EXPECT_EQ(CountOf("manageEntitiesDataUpdateRequired"), 2);

    bridge->setCreatePosition_forEntityWithId("1 May 2000", annId);
    EXPECT_NE(ann->GetCreateRangePosition(), nullptr);
    bridge->setDestroyPosition_forEntityWithId("1 May 2050", annId);
    EXPECT_NE(ann->GetDestroyRangePosition(), nullptr);
    // An empty text is the way to clear a position: the range position set from "1 May 2000" goes
    // away again and no zero date is left in its place.
    bridge->setCreatePosition_forEntityWithId("", annId);
    EXPECT_EQ(ann->GetCreateRangePosition(), nullptr);

    window->TakeMessages();
    bridge->deleteEntityWithId(annId);
    // Searches for "Anne", the name given at the top of the test, because "Ann" would be absent
    // even if the deletion had done nothing. The ann pointer must not be used from here on.
    EXPECT_EQ(document->GetTimeline()->FindEntityByName("Anne"), nullptr);
    EXPECT_EQ(CountOf("manageEntitiesDataUpdateRequired"), 1);
}

TEST_F(BridgeEntitiesTest, BothCreatorsMakeOneEntityOfANewNameOnly)
{
    OpenBridge();
    ZLEvent* meeting = Place("Meeting", 5 * kDay);
    const ZLEntityType* person = TypeNamed("Person");
    const std::string personId = person->GetId().ToString();
    const std::string role = FirstRole(person)->GetId().ToString();
    // The creator below is told to add the entity to the selected events, so the meeting has to be
    // selected before that call.
    bridge->selectionChanged(Id(meeting));

    // The meeting plays two parts in this call: as the selected event it gets a relationship to
    // Ann, and as the create event it marks where she begins. The two results are checked
    // separately below.
    bridge->addEntityWithName_forTypeID_addToSelectedEvents_withRole_createEventId_createEventOffset_addToStart_orCreateDate(
        "Ann", personId, true, role, Id(meeting), "0", true, "");
    const ZLEntity* ann = document->GetTimeline()->FindEntityByName("Ann");
    ASSERT_NE(ann, nullptr);
    EXPECT_NE(meeting->GetRelationship(ann->GetId()), nullptr);
    ASSERT_NE(ann->GetCreateEvent(), nullptr);
    EXPECT_EQ(ann->GetCreateEvent()->GetEvent(), meeting);

    const Guid none;
    // Bob is given an id that names no event and empty dates. The entity is still made, with its
    // notes and colour, but without a create event or a position at either end.
    bridge->addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        "Bob", personId, "A note", "Green", none.ToString(), "", false, "", none.ToString(), "", false, "");
    const ZLEntity* bob = document->GetTimeline()->FindEntityByName("Bob");
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(bob->GetNotes(), "A note");
    EXPECT_EQ(bob->GetColor(), "Green");
    EXPECT_EQ(bob->GetCreateEvent(), nullptr);
    EXPECT_EQ(bob->GetCreateRangePosition(), nullptr);
    EXPECT_EQ(bob->GetDestroyRangePosition(), nullptr);

    // Counted after Ann and Bob exist, so an equal count afterwards proves that the second "Bob"
    // added nothing.
    const std::size_t before = document->GetTimeline()->GetEntities().size();
    bridge->addEntityWithName_type_notes_color_createEventId_createEventOffset_createAddToStart_orCreateDate_destroyEventId_destroyEventOffset_destroyAddToStart_orDestroyDate(
        "Bob", personId, "", "", "", "", false, "", "", "", false, "");
    EXPECT_EQ(document->GetTimeline()->GetEntities().size(), before) << "the name exists already";
}

TEST_F(BridgeEntitiesTest, EntityOrderAndEntityTypeOrderFollowTheTarget)
{
    OpenBridge();
    ZLEntity* ann = MakeEntity("Ann", "Person");
    ZLEntity* bob = MakeEntity("Bob", "Person");
    // The move only proves something if Ann stands before Bob to begin with. MakeEntity gives the
    // later entity the higher sort order, and this line stops the test if that ever changes.
    ASSERT_LT(ann->GetSortOrder(), bob->GetSortOrder());
    // The first id is the entity that moves and the second the one whose place it takes; swapping
    // them would leave the order as it was.
    bridge->moveEntity_toPositionOfEntity(bob->GetId().ToString(), ann->GetId().ToString());
    EXPECT_LT(bob->GetSortOrder(), ann->GetSortOrder());

    const std::vector<ZLBRGLaneMenuEntry> before = bridge->entityTypesForLaneMenu();
    // With fewer than two types the first and last entries would be the same one, and the move
    // below would test nothing.
    ASSERT_GE(before.size(), 2u);
    window->TakeMessages();
    // Types are addressed by name here, unlike entities, which are addressed by id. The last type
    // is moved to the place of the first, so it must lead the menu afterwards.
    bridge->moveEntityType_toPositionOfEntityType(before.back().name, before.front().name);
    EXPECT_EQ(bridge->entityTypesForLaneMenu().front().name, before.back().name);
    // Only the first three messages are compared, in their exact order. Anything sent after them,
    // such as a grouped update, does not affect the result.
    const std::vector<std::string> atOnce(window->messages.begin(), window->messages.begin() + 3);
    EXPECT_EQ(atOnce, (std::vector<std::string>{"inspectorTemplateUpdateRequired", "manageEntitiesDataUpdateRequired",
                                                 "entityTypeListUpdateRequired"}));
}

TEST_F(BridgeEntitiesTest, AttachmentsOverFiftyMebibytesAreRefusedWithTheirSizeOnTheOutput)
{
    OpenBridge();
    ZLEvent* event = Place("Event", 0);
    // One byte more than 50 * 1024 * 1024 = 52428800. The file further down has exactly 52428800
    // bytes and is taken, so the limit itself is still allowed and the two sizes pin the
    // comparison to the byte.
    const std::string tooBig = FileOfSize("big.bin", 52428801);

    // Capturing has to start before the call and end before the next capture, as GoogleTest allows
    // one capture of standard output at a time.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(bridge->events_addAttachment_title(Id(event), tooBig, "Big"));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Could not attach file: " + tooBig + "... file too big (50MB)\n");
    EXPECT_TRUE(event->GetAttachments().empty());

    EXPECT_TRUE(bridge->events_addAttachment_title(Id(event), FileOfSize("limit.bin", 52428800), "Limit"));
    ASSERT_EQ(event->GetAttachments().size(), 1u);
    EXPECT_EQ(event->GetAttachments().front()->GetTitle(), "Limit");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(bridge->events_setImage_title(Id(event), PathFor("missing.png"), "Gone"));
    // Ends the capture and drops the text; here only the return value and the event without a
    // picture matter.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(event->GetImage(), nullptr);
}

// The page shows an event's picture and a web export publishes it, where an SVG is a document
// of the site's own: the page's image setter takes any file but one a browser could run
// script in, whatever its name.
TEST_F(BridgeEntitiesTest, ThePagesImageSetterRefusesOnlyWhatCouldRunScript)
{
    OpenBridge();
    ZLEvent* event = Place("Event", 0);
    // One file to offer: the name it gets on disk, which also serves as its title, its raw
    // contents, and the reason expected in the printed refusal. The contents are a std::string
    // because some of them hold zero bytes.
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;  // empty: taken
    };
    // Names and contents disagree on purpose: page.png holds HTML and is refused, photo.jpg holds
    // a RIFF/WEBP header and is taken. The lengths 8 and 20 are passed explicitly because a zero
    // byte would otherwise end the literal early. In japanese.svg the script looks commented out
    // when read byte by byte, but in ISO-2022-JP the escape sequence yields no character, so the
    // comment closes before the script.
    const Case cases[] = {
        {"photo.png", std::string("\x89PNG\r\n\x1A\n", 8) + "pixels", ""},
        {"drawing.svg",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- Created with a drawing program -->\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"3\"/></svg>\n",
         ""},
        {"scripted.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>",
         "an SVG that could run script"},
        {"framed.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\"><foreignObject><iframe xmlns=\"http://www.w3.org/1999/xhtml\" "
         "srcdoc=\"&lt;script&gt;alert(1)&lt;/script&gt;\"/></foreignObject></svg>",
         "an SVG that could run script"},
        {"japanese.svg",
         "<?xml version=\"1.0\" encoding=\"ISO-2022-JP\"?><svg xmlns=\"http://www.w3.org/2000/svg\">"
         "<!-- -\x1B(B-> <script>alert(1)</script> --></svg>",
         "markup that could run script"},
        {"entities.svg", "<!DOCTYPE svg [<!ENTITY e \"x\">]><svg>&e;</svg>", "an SVG that declares its own markup"},
        {"page.png", "<!DOCTYPE html><html><script>alert(1)</script></html>", "markup that could run script"},
        {"photo.jpg", std::string("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + "frame", ""},
    };
    // Lists the names directly inside the working folder. The set makes two listings comparable,
    // since directory_iterator promises no order.
    const auto workingFiles = [this] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(document->GetWorkingFolder()))
            names.insert(entry.path().filename().string());
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the picture a previous case may have left, so that a null image after a refusal
        // says something about this case. It runs before the listing is taken, which keeps its own
        // effect on the folder out of the comparison.
        bridge->removeImageForEvents(Id(event));
        const std::string path = PathFor(c.name);
        // Binary mode keeps the line ends in the contents as they are, and the temporary stream
        // closes the file before the bridge reads it.
        std::ofstream(path, std::ios::binary) << c.bytes;
        const std::set<std::string> before = workingFiles();
        testing::internal::CaptureStdout();
        const bool taken = bridge->events_setImage_title(Id(event), path, c.name);
        const std::string printed = testing::internal::GetCapturedStdout();
        // An empty reason marks a file that must be taken: nothing may be printed, and the title
        // must arrive with the picture. The other cases go on to the refusal checks below.
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(printed, "");
            ASSERT_NE(event->GetImage(), nullptr);
            EXPECT_EQ(event->GetImage()->GetTitle(), c.name);
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(printed, "Could not use image file: " + path + "... " + c.refusal + "\n");
        EXPECT_EQ(event->GetImage(), nullptr);
        EXPECT_EQ(workingFiles(), before) << "no copy stays in the working folder";
    }
}

TEST_F(BridgeEntitiesTest, OneLinkIdIsSharedByEveryListedEvent)
{
    OpenBridge();
    ZLEvent* a = Place("a", 0);
    ZLEvent* b = Place("b", kDay);
    bridge->events_addExternalLink_description(Ids({a, b}), "https://example.org/map", "Map");
    ASSERT_EQ(a->GetExternalLinks().size(), 1u);
    ASSERT_EQ(b->GetExternalLinks().size(), 1u);
    // Comparing ids, not only titles, shows that the link was made once for the whole call and not
    // anew for each event. Later edits and removals by id for several events rest on this.
    EXPECT_EQ(a->GetExternalLinks().front()->GetId(), b->GetExternalLinks().front()->GetId());
    EXPECT_EQ(a->GetExternalLinks().front()->GetTitle(), "Map");
}

TEST_F(BridgeEntitiesTest, RemovingTheSyncLinkOfAProjectThatIsNotOpenOnlyUpdatesTheView)
{
    OpenBridge();
    ZLEvent* event = Place("Event", 0);
    // The expected result has two halves: the number of undo steps stays the same, yet the page
    // still gets one update.
    const int undoBefore = UndoCount();
    bridge->events_removeSyncLinkForProject(Id(event), "SOME-PROJECT");
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(CountOf("updateWebKitJsonData"), 1);
}

TEST_F(BridgeEntitiesTest, LinksAndAttachmentsAreEditedByTheirIdsAndLinkedFilesBecomeAttachments)
{
    OpenBridge();
    ZLEvent* a = Place("a", 0);
    ZLEvent* b = Place("b", kDay);
    bridge->events_addExternalLink_description(Ids({a, b}), "https://example.org/map", "Map");
    const std::string oldLink = a->GetExternalLinks().front()->GetId().ToString();
    bridge->events_editExternalLink_newPath_newDescription(Id(a), oldLink, "https://example.org/atlas", "Atlas");
    ASSERT_EQ(a->GetExternalLinks().size(), 1u);
    // Editing puts a link with a new id in place of the old one, so an id kept from before the
    // edit no longer finds a's link.
    EXPECT_NE(a->GetExternalLinks().front()->GetId().ToString(), oldLink);
    EXPECT_EQ(a->GetExternalLinks().front()->GetTitle(), "Atlas");
    // Event b was not in the edited list and still holds the link under the old id, which is why
    // removing by that id works here.
    bridge->events_removeExternalLink(Id(b), oldLink);
    EXPECT_TRUE(b->GetExternalLinks().empty());

    ASSERT_TRUE(bridge->events_addAttachment_title(Ids({a, b}), FileOfSize("notes.txt", 10), "Notes"));
    // Taken from a, but used for b as well: one call adds the attachment to both events under the
    // same id.
    const std::string attachment = a->GetAttachments().front()->GetId().ToString();
    // Renames for the listed event only. The id is shared but the title is not, so b goes on
    // showing "Notes".
    bridge->events_renameAttachment_newTitle(Id(a), attachment, "Minutes");
    EXPECT_EQ(a->GetAttachments().front()->GetTitle(), "Minutes");
    EXPECT_EQ(b->GetAttachments().front()->GetTitle(), "Notes");
    // The id from before the rename still removes both attachments, so renaming keeps the id,
    // unlike editing a link.
    bridge->events_removeAttachment(Ids({a, b}), attachment);
    EXPECT_TRUE(a->GetAttachments().empty());
    EXPECT_TRUE(b->GetAttachments().empty());
    EXPECT_TRUE(bridge->removeImageForEvents("not-an-event")) << "always YES";

    // A linked file that is gone stays a link, and the answer says so; once every local link
    // was taken in, the answer is YES.
    bridge->events_addExternalLink_description(Id(b), FileOfSize("kept.txt", 5), "Kept");
    bridge->events_addExternalLink_description(Id(b), PathFor("gone.txt"), "Gone");
    testing::internal::CaptureStdout();
    const bool allAttached = bridge->attachLocalExternallyLinkedFiles();
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(allAttached);
    ASSERT_EQ(b->GetExternalLinks().size(), 1u);
    EXPECT_EQ(b->GetExternalLinks().front()->GetTitle(), "Gone");
    // "Kept" has moved from the links to the attachments with its title, while "Gone" stayed
    // behind, so one missing file does not hold up the others.
    ASSERT_EQ(b->GetAttachments().size(), 1u);
    EXPECT_EQ(b->GetAttachments().front()->GetTitle(), "Kept");
    // Takes away the last local link that cannot be attached. With nothing left to take in, the
    // next call must answer true.
    bridge->events_removeExternalLink(Id(b), b->GetExternalLinks().front()->GetId().ToString());
    EXPECT_TRUE(bridge->attachLocalExternallyLinkedFiles());
}

}
