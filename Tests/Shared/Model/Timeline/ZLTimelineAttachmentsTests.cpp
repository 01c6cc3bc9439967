/*
 * Checks how a timeline stores an event's image, attachments and external links, and which paths
 * and links it lists from them. Each test builds an EventTimeline, changes it through timeline
 * calls that name the event by Guid, then reads back through the event's getters or the timeline's
 * lists. Changes wrapped in Step are the ones a following Undo takes back one at a time. Files are
 * put on disk where the listed result depends on what exists there; the other tests get by with a
 * made-up folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Library/ZLStandardFileSystemDelegate.h"
#include "Shared/Model/EventFixture.h"
#include "Support/TestServices.h"

using FMLibrary::Guid;
using ZellTest::EventTimeline;

namespace {

// Used as Guids of images, attachments and links. In the test where nothing may change, kSecond
// also serves as a Guid that no event has.
const Guid kFirst("A0000000-0000-4000-8000-000000000001");
const Guid kSecond("A0000000-0000-4000-8000-000000000002");

// A folder holding the named files, each with a little text.
std::string FolderWith(const std::string& name, const std::vector<std::string>& files)
{
    // Each caller passes its own name. Sharing a folder would let thumb_photo.png from "Lists"
    // turn up as a second path in the "NoThumbnail" test.
    const std::string folder = ZellTest::MakeTestFolder("TimelineAttachments/" + name);
    for (const std::string& file : files)
        ZellTest::TestFileSystem().WriteFile(folder + "/" + file, "data");
    return folder;
}

// Flattens each pair to "event title:link title" and keeps the order, so one comparison checks the
// event, the link and their sequence.
std::vector<std::string> Titles(const std::vector<ZLTimeline::EventLink>& links)
{
    std::vector<std::string> titles;
    for (const auto& [event, link] : links)
        titles.push_back(event->GetTitle() + ":" + link->GetTitle());
    return titles;
}

}  // namespace

TEST(TimelineAttachments, AnImageListsItsFileAndThumbnailAnAttachmentOnlyItsFile)
{
    // The thumbnail's name is never passed to the timeline; its path has to follow from
    // "photo.png" with "thumb_" in front.
    const std::string folder = FolderWith("Lists", {"photo.png", "thumb_photo.png", "notes.txt", "plan.png"});
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    t.timeline->SetEventImage(event->GetId(), kFirst, "photo.png", "Photo", folder);
    t.timeline->AddAttachment(event->GetId(), kSecond, "notes.txt", "Notes", folder);
    // An image attachment's thumbnail belongs to the page only; the package keeps its file.
    t.timeline->AddAttachment(event->GetId(), Guid::NewGuid(), "plan.png", "Plan", folder);

    // The image and its thumbnail come first, then the attachments in the order they were added.
    EXPECT_EQ(t.timeline->GetAttachedFilePaths(),
              (std::vector<std::string>{folder + "/photo.png", folder + "/thumb_photo.png", folder + "/notes.txt",
                                        folder + "/plan.png"}));
    EXPECT_EQ(event->GetImage()->GetTitle(), "Photo");
    EXPECT_EQ(event->GetImage()->GetCaption(), "");
}

TEST(TimelineAttachments, AnImageWithoutThumbnailListsOnePathAndUnsafeNamesNone)
{
    const std::string folder = FolderWith("NoThumbnail", {"photo.png"});
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    t.timeline->SetEventImage(event->GetId(), kFirst, "photo.png", "Photo", folder);
    // A name that climbs out of the folder through ".." gives no path in the list.
    t.timeline->AddAttachment(event->GetId(), kSecond, "../escape.txt", "Out", folder);
    EXPECT_EQ(t.timeline->GetAttachedFilePaths(), (std::vector<std::string>{folder + "/photo.png"}));
}

TEST(TimelineAttachments, SettingAnImageReplacesTheOldOneAndUndoBringsItBack)
{
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    // Two separate steps, so that one Undo takes back the second image alone and leaves the first
    // in place.
    t.Step([&] { t.timeline->SetEventImage(event->GetId(), kFirst, "a.png", "First", "/folder"); });
    t.Step([&] { t.timeline->SetEventImage(event->GetId(), kSecond, "b.png", "Second", "/folder"); });
    EXPECT_EQ(event->GetImage()->GetId(), kSecond);
    t.manager.Undo();
    ASSERT_NE(event->GetImage(), nullptr);
    EXPECT_EQ(event->GetImage()->GetTitle(), "First");
    // Undoing this removal must give back the first image: the second one was already undone and
    // must not return.
    t.Step([&] { t.timeline->RemoveEventImage(event->GetId()); });
    EXPECT_EQ(event->GetImage(), nullptr);
    t.manager.Undo();
    EXPECT_EQ(event->GetImage()->GetId(), kFirst);
}

TEST(TimelineAttachments, ATwiceAddedGuidGivesTwoAttachmentsAndRemovalTakesTheFirst)
{
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    // The Guid is no unique key among attachments. Both calls add one, and rename and remove then
    // act on the first match in list order.
    t.timeline->AddAttachment(event->GetId(), kFirst, "a.txt", "A", "/folder");
    t.timeline->AddAttachment(event->GetId(), kFirst, "b.txt", "B", "/folder");
    ASSERT_EQ(event->GetAttachments().size(), 2u);

    t.timeline->RenameAttachment(event->GetId(), kFirst, "Renamed");
    EXPECT_EQ(event->GetAttachment(0)->GetTitle(), "Renamed");
    EXPECT_EQ(event->GetAttachment(1)->GetTitle(), "B");

    t.Step([&] { t.timeline->RemoveAttachment(event->GetId(), kFirst); });
    ASSERT_EQ(event->GetAttachments().size(), 1u);
    EXPECT_EQ(event->GetAttachment(0)->GetFilename(), "b.txt");
    // The undo has to restore the place as well as the attachment: "a.txt" must be at index 0
    // again, before "b.txt".
    t.manager.Undo();
    ASSERT_EQ(event->GetAttachments().size(), 2u);
    EXPECT_EQ(event->GetAttachment(0)->GetFilename(), "a.txt");
}

TEST(TimelineAttachments, GuidsThatNameNothingChangeNothing)
{
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    t.timeline->AddExternalLink(event->GetId(), kFirst, "/a.txt", "/a.txt", "A");
    // Counted after the set-up link, so only what the step below records could change it.
    const int before = t.manager.GetUndoCount();
    t.Step([&] {
        // Two kinds of miss are mixed here: an event Guid that is unknown, and a known event
        // without the named attachment or link. A step made of such calls must not leave an undo
        // entry.
        t.timeline->SetEventImage(kSecond, kFirst, "a.png", "A", "/folder");
        t.timeline->RemoveEventImage(kSecond);
        t.timeline->AddAttachment(kSecond, kFirst, "a.txt", "A", "/folder");
        t.timeline->RemoveAttachment(event->GetId(), kSecond);
        t.timeline->RenameAttachment(event->GetId(), kSecond, "B");
        t.timeline->AddExternalLink(kSecond, kFirst, "/a.txt", "/a.txt", "A");
        t.timeline->RemoveExternalLink(event->GetId(), kSecond);
    });
    EXPECT_EQ(t.manager.GetUndoCount(), before);
    EXPECT_EQ(event->GetExternalLinks().size(), 1u);
    EXPECT_EQ(event->GetAttachments().size(), 0u);
}

TEST(TimelineAttachments, LinksAreAddedAsFileAddressesAndRemovedByGuid)
{
    EventTimeline t;
    ZLEvent* event = t.AddEvent("Event", 0, 1);
    // A plain path goes in and a file address is stored, while the relative path stays as given.
    t.Step([&] { t.timeline->AddExternalLink(event->GetId(), kFirst, "/docs/a.txt", "a.txt", "A"); });
    ASSERT_EQ(event->GetExternalLinks().size(), 1u);
    EXPECT_EQ(event->GetExternalLink(0)->GetAbsolutePath(), "file:///docs/a.txt");
    EXPECT_EQ(event->GetExternalLink(0)->GetRelativePath(), "a.txt");
    EXPECT_EQ(event->GetExternalLink(0)->GetCaption(), "");
    t.Step([&] { t.timeline->RemoveExternalLink(event->GetId(), kFirst); });
    EXPECT_TRUE(event->GetExternalLinks().empty());
    t.manager.Undo();
    EXPECT_EQ(event->GetExternalLinks().size(), 1u);
}

TEST(TimelineAttachments, OnlyTheFirstImageLinkOfAnEventCountsAndOnlyRegularFilesAreLocal)
{
    const std::string folder = FolderWith("Links", {"one.png", "two.jpg", "notes.txt"});
    // A directory whose name ends like an image, so the name alone would let it pass as one.
    std::filesystem::create_directories(folder + "/album.png");
    EventTimeline t;
    auto add = [&](const std::string& guid, const std::string& title, std::vector<std::string> targets) {
        // Fixed Guids: the lists walk the events in Guid order.
        auto created = ZLEvent_Auto::Create(nullptr, false, nullptr, false, 500, Guid(guid), title, "", nullptr, {},
                                            {}, {}, {}, {}, {}, {});
        // Taken before the move, because created is empty once the timeline has the event.
        ZLEvent* placed = created.get();
        t.timeline->AddEvent(std::move(created));
        int number = 0;
        for (const std::string& target : targets)
            t.timeline->AddExternalLink(placed->GetId(), Guid::NewGuid(), target, target,
                                        title + std::to_string(++number));
    };
    // The web image comes first, so this event counts as remote and its local one.png is left out
    // of the local images.
    add("B0000000-0000-4000-8000-000000000001", "Web first",
        {"https://example.com/a.png", folder + "/one.png"});
    // The text file is no image and is passed over, so link 2, one.png, is the first image; the
    // later two do not count.
    add("B0000000-0000-4000-8000-000000000002", "Local first",
        {folder + "/notes.txt", folder + "/one.png", folder + "/two.jpg", "http://example.com/b.gif"});
    // The folder uses up the place of first image, so two.jpg does not become this event's local
    // image, though it is listed as a local file.
    add("B0000000-0000-4000-8000-000000000003", "Folder image", {folder + "/album.png", folder + "/two.jpg"});
    // One target does not exist and the other exists but is no regular file, so neither is listed
    // as local.
    add("B0000000-0000-4000-8000-000000000004", "Missing", {folder + "/gone.png", "/dev/null"});

    EXPECT_EQ(Titles(t.timeline->GetFirstLocalImageLinks()), (std::vector<std::string>{"Local first:Local first2"}));
    EXPECT_EQ(Titles(t.timeline->GetFirstRemoteImageLinks()), (std::vector<std::string>{"Web first:Web first1"}));
    EXPECT_EQ(Titles(t.timeline->GetLocalFileLinks()),
              (std::vector<std::string>{"Web first:Web first2", "Local first:Local first1", "Local first:Local first2",
                                        "Local first:Local first3", "Folder image:Folder image2"}));
    // Ten links less the two web addresses. Missing files, the folder and repeated paths still
    // count here.
    EXPECT_EQ(t.timeline->GetExternalFilePaths().size(), 8u);
}
