/*
 * Exercises three record classes together: how they are created, what their setters do, and how a
 * link normalises its path. Records are made with Create or by plain construction, then given the
 * undo manager inside UndoProbe. Setters run through LabelOf, which turns the change in undo count
 * into a label, while KeyRecorder stores the notified keys in order. Probes are declared before
 * records and recorders after them, so at scope end recorders deregister first, then records go,
 * and the manager goes last.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Library/Guid.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLExternalLink.h"
#include "Shared/Model/RecordProbe.h"

using FMLibrary::Guid;
using ZellTest::KeyRecorder;
using ZellTest::UndoProbe;

namespace {

const Guid kId("0A1B2C3D-0000-4000-8000-00000000002A");
const Guid kOtherId("FFFFFFFF-0000-4000-8000-000000000001");

// The absolute path already has a scheme, so Create keeps it as given. "About" lands in the
// caption, which is the value the undo test expects to get back.
std::unique_ptr<ZLExternalLink> MakeLink()
{
    return ZLExternalLink_Auto::Create(kId, "https://example.org/a", "https://example.org/a", "Site", "About");
}

}

// Each argument has its own distinct value, so two swapped fields would show. The timestamp does
// not fit in 32 bits and would expose a narrowing, and 2.5 is exact in binary, so plain equality
// is enough.
TEST(RecordPattern, CreateFillsFieldsInArgumentOrderAndRegistersNothing)
{
    UndoProbe probe;
    auto bookmark = ZLBookmark_Auto::Create(1234567890123LL, 2.5, kId, "Landing");
    // The manager is attached after creation, so the count of 0 below shows that attaching
    // registers nothing either.
    bookmark->SetUndoManager(&probe.manager);
    EXPECT_EQ(bookmark->GetTimestamp(), 1234567890123LL);
    EXPECT_EQ(bookmark->GetUnitScale(), 2.5);
    EXPECT_EQ(bookmark->GetId(), kId);
    EXPECT_EQ(bookmark->GetName(), "Landing");
    // Create leaves recording on, while a default-constructed record starts with it off.
    EXPECT_TRUE(bookmark->IsRecordingUndo());
    EXPECT_EQ(probe.manager.GetUndoCount(), 0);

    auto attachment = ZLAttachment_Auto::Create(kId, "photo.png", "Photo", "At the gate");
    EXPECT_EQ(attachment->GetFilename(), "photo.png");
    EXPECT_EQ(attachment->GetTitle(), "Photo");
    EXPECT_EQ(attachment->GetCaption(), "At the gate");
    EXPECT_EQ(attachment->GetUndoManager(), nullptr);
    EXPECT_FALSE(attachment->HasKeptJson());
}

TEST(RecordPattern, ZeroArgumentsGiveZeroFields)
{
    auto bookmark = ZLBookmark_Auto::Create(0, 0.0, Guid(), "");
    EXPECT_EQ(bookmark->GetTimestamp(), 0);
    EXPECT_EQ(bookmark->GetUnitScale(), 0.0);
    EXPECT_TRUE(bookmark->GetId().IsNull());

    // A reader builds the record itself: every field starts empty and recording is off.
    ZLBookmark read;
    EXPECT_FALSE(read.IsRecordingUndo());
    EXPECT_EQ(read.GetTimestamp(), 0);
    EXPECT_EQ(read.GetUnitScale(), 0.0);
    EXPECT_TRUE(read.GetName().empty());
}

// Every setter, also with the value already held, registers its labelled item and notifies its key.
TEST(RecordPattern, EverySetterRegistersItsLabelAndNotifiesItsKey)
{
    UndoProbe probe;
    auto attachment = ZLAttachment_Auto::Create(kId, "a.png", "A", "Cap");
    auto link = MakeLink();
    auto bookmark = ZLBookmark_Auto::Create(10, 1.0, kId, "B");
    attachment->SetUndoManager(&probe.manager);
    link->SetUndoManager(&probe.manager);
    bookmark->SetUndoManager(&probe.manager);
    KeyRecorder<ZLAttachment, ZLAttachmentKeys> attachmentKeys(
        *attachment, {ZLAttachmentKeys::Id, ZLAttachmentKeys::Filename, ZLAttachmentKeys::Title, ZLAttachmentKeys::Caption});
    KeyRecorder<ZLExternalLink, ZLExternalLinkKeys> linkKeys(
        *link, {ZLExternalLinkKeys::Id, ZLExternalLinkKeys::AbsolutePath, ZLExternalLinkKeys::RelativePath,
                ZLExternalLinkKeys::Title, ZLExternalLinkKeys::Caption});
    KeyRecorder<ZLBookmark, ZLBookmarkKeys> bookmarkKeys(
        *bookmark, {ZLBookmarkKeys::Id, ZLBookmarkKeys::Name, ZLBookmarkKeys::Timestamp, ZLBookmarkKeys::UnitScale});

    // One setter call, the undo label it must leave, and a way to read the last key heard by that
    // record's recorder. lastKey reads heard.back(), so it may run only after set has sent a
    // notice.
    struct Case {
        std::function<void()> set;
        const char* label;
        std::function<int()> lastKey;
    };
    auto lastAttachment = [&] { return static_cast<int>(attachmentKeys.heard.back()); };
    auto lastLink = [&] { return static_cast<int>(linkKeys.heard.back()); };
    auto lastBookmark = [&] { return static_cast<int>(bookmarkKeys.heard.back()); };
    // Within each record the rows must follow the numeric order of its key enumeration, starting
    // at the key with value 0, because the loop derives the expected key by counting rows. A new
    // setter needs its row at the matching place.
    const Case cases[] = {
        {[&] { attachment->SetId(attachment->GetId()); }, "Attachment Id", lastAttachment},
        {[&] { attachment->SetFilename("a.png"); }, "Attachment Filename", lastAttachment},
        {[&] { attachment->SetTitle("A"); }, "Attachment Title", lastAttachment},
        {[&] { attachment->SetCaption("Cap"); }, "Attachment Caption", lastAttachment},
        {[&] { link->SetId(kId); }, "ExternalLink Id", lastLink},
        {[&] { link->SetAbsolutePath("https://example.org/a"); }, "ExternalLink AbsolutePath", lastLink},
        {[&] { link->SetRelativePath("b"); }, "ExternalLink RelativePath", lastLink},
        {[&] { link->SetTitle("Site"); }, "ExternalLink Title", lastLink},
        {[&] { link->SetCaption("About"); }, "ExternalLink Caption", lastLink},
        {[&] { bookmark->SetId(kId); }, "Bookmark Id", lastBookmark},
        {[&] { bookmark->SetName("B"); }, "Bookmark Name", lastBookmark},
        {[&] { bookmark->SetTimestamp(10); }, "Bookmark Timestamp", lastBookmark},
        {[&] { bookmark->SetUnitScale(1.0); }, "Bookmark UnitScale", lastBookmark},
    };
    // Next expected key value per record: slot 0 for attachments, 1 for links, 2 for bookmarks.
    int keyIndex[3] = {0, 0, 0};
    for (const Case& c : cases) {
        // The sizes of all three recorders are summed, so a second notice, or one sent by another
        // record, breaks the count as well.
        size_t heardBefore = attachmentKeys.heard.size() + linkKeys.heard.size() + bookmarkKeys.heard.size();
        // LabelOf runs the setter. It gives "" when nothing was registered and "<several>" for
        // more than one item, so equality also proves there was exactly one.
        EXPECT_EQ(probe.LabelOf(c.set), c.label);
        EXPECT_EQ(attachmentKeys.heard.size() + linkKeys.heard.size() + bookmarkKeys.heard.size(), heardBefore + 1)
            << c.label;
        // rfind with position 0 can match only at the start, which makes it a prefix test:
        // "ExternalLink Id" gives 1, and a bookmark label falls through to 2.
        int record = std::string(c.label).rfind("Attachment", 0) == 0 ? 0
                     : std::string(c.label).rfind("ExternalLink", 0) == 0 ? 1
                                                                          : 2;
        // "Attachment Title" is the third attachment row, so it expects key 2; "ExternalLink Id"
        // then starts again at 0 from its own slot.
        EXPECT_EQ(c.lastKey(), keyIndex[record]++) << c.label;
    }
}

TEST(RecordPattern, UndoRestoresTheOldValueAndRedoTheNewOne)
{
    UndoProbe probe;
    auto link = MakeLink();
    link->SetUndoManager(&probe.manager);
    KeyRecorder<ZLExternalLink, ZLExternalLinkKeys> keys(*link, {ZLExternalLinkKeys::Caption});

    // The group gives the step its own name. Without it the top step would be called "ExternalLink
    // Caption".
    probe.manager.BeginGroup("Group");
    link->SetCaption("New caption");
    probe.manager.EndGroup();
    ASSERT_EQ(probe.manager.GetUndoName(), "Group");

    probe.manager.Undo();
    EXPECT_EQ(link->GetCaption(), "About");
    // One notice came from the setter and one from Undo; Redo adds the third, so observers follow
    // a value whichever way it changes.
    EXPECT_EQ(keys.heard.size(), 2u);
    EXPECT_EQ(probe.manager.GetRedoCount(), 1);

    probe.manager.Redo();
    EXPECT_EQ(link->GetCaption(), "New caption");
    EXPECT_EQ(keys.heard.size(), 3u);
}

// An undo item needs both a manager and recording switched on. Either one missing gives an empty
// label, yet the value changes and the observer hears it.
TEST(RecordPattern, QuietRecordsAndRecordsWithoutManagerStillNotify)
{
    UndoProbe probe;
    ZLBookmark bookmark;  // as a reader builds it: recording off
    bookmark.SetUndoManager(&probe.manager);
    KeyRecorder<ZLBookmark, ZLBookmarkKeys> keys(bookmark, {ZLBookmarkKeys::Name});
    EXPECT_EQ(probe.LabelOf([&] { bookmark.SetName("Quiet"); }), "");
    EXPECT_EQ(keys.heard.size(), 1u);

    bookmark.SetRecordUndo(true);
    EXPECT_EQ(probe.LabelOf([&] { bookmark.SetName("Loud"); }), "Bookmark Name");

    // Recording is still on here, so only the missing manager keeps the step out.
    bookmark.SetUndoManager(nullptr);
    EXPECT_EQ(probe.LabelOf([&] { bookmark.SetName("Unheard by undo"); }), "");
    EXPECT_EQ(bookmark.GetName(), "Unheard by undo");
    EXPECT_EQ(keys.heard.size(), 3u);
}

TEST(RecordPattern, ExternalLinkKeepsAddressesAndMakesPathsFileAddresses)
{
    struct Case {
        const char* given;
        const char* kept;
    };
    const Case cases[] = {
        {"/Users/ann/notes.txt", "file:///Users/ann/notes.txt"},
        {"file:///Users/ann/notes.txt", "file:///Users/ann/notes.txt"},
        {"https://example.org", "https://example.org"},
        {"x-app:\\\\item", "x-app:\\\\item"},
        {"", "file://"},
        {"my_app-2:\\/item", "my_app-2:\\/item"},
        {"a:/one-slash", "file://a:/one-slash"},
        {"://no-scheme", "file://://no-scheme"},
        {"two words://x", "file://two words://x"},
    };
    UndoProbe probe;
    for (const Case& c : cases) {
        auto link = ZLExternalLink_Auto::Create(kOtherId, c.given, "", "", "");
        EXPECT_EQ(link->GetAbsolutePath(), c.kept) << c.given;
    }

    // A pasted run of letters as long as a whole file is checked without exhausting the stack.
    const std::string letters(1 << 20, 'a');
    EXPECT_EQ(ZLExternalLink_Auto::Create(kOtherId, letters, "", "", "")->GetAbsolutePath(), "file://" + letters);
    // The same 1,048,576 letters become a scheme once "://" follows, so there is no upper length
    // at this size.
    EXPECT_TRUE(ZLExternalLink::HasScheme(letters + "://x"));
}
