/*
 * Checks how a document attaches files, pictures and links to its events. SetUp makes a new
 * document with three events; a test names some of them by index through Ids, calls AddAttachment,
 * SetImage or AddExternalLink, and compares the events, the working folder, the printed text and
 * the undo count with what it expects. Files are copied into the working folder under a new id,
 * while links copy nothing. Undo counts are compared with a count read beforehand, because SetUp's
 * own edits are already in the history. Refusals are recognised by their printed message as well
 * as by the false result.
 */
#include "Shared/Document/DocumentFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"
#include "Support/Gzip.h"
#include "View/ZLViewManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
namespace fs = std::filesystem;

// Records the thumbnails asked for and, when told to, writes one.
class ThumbnailSpy : public ZLStandardFileSystemDelegate {
public:
    using ZLStandardFileSystemDelegate::ZLStandardFileSystemDelegate;

    // The request is recorded before the result is decided, so a refused conversion is listed too.
    // With scales set, a file is written at the target and true returned; otherwise nothing is
    // written and the caller is told that it failed. A request reads "source -> target 663x519",
    // the last part being the largest width and height.
    bool ConvertImage(const std::string& source, const std::string& target, int maxWidth, int maxHeight) override
    {
        requests.push_back(source + " -> " + target + " " + std::to_string(maxWidth) + "x" + std::to_string(maxHeight));
        if (scales) {
            std::ofstream(target) << "thumbnail";
        }
        return scales;
    }

    std::vector<std::string> requests;
    bool scales = true;
};

class AttachmentsTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base class comes first: it resets the services and makes the folder into which
        // NewDocument writes its template.
        DocumentTest::SetUp();
        document = NewDocument();
        // The group stays open until SetUp returns, so the three events are added within one
        // group.
        auto group = document->OpenEventGroup();
        for (const char* title : {"One", "Two", "Three"}) {
            events.push_back(ZellTest::AddEvent(*document, title, 0));
        }
    }

    // Takes indexes into events, so 0 is "One" and 2 is "Three". They are not checked and must lie
    // between 0 and 2. The ids come out in the order given.
    std::string Ids(std::initializer_list<int> which) const
    {
        std::vector<Guid> ids;
        for (int index : which) {
            ids.push_back(events[index]->GetId());
        }
        return FMLibrary::GuidsToString(ids);
    }

    // A file of the size, holes and all, so that 150 MiB cost no disk.
    std::string MakeFile(const std::string& name, std::uintmax_t size)
    {
        const std::string path = PathFor(name);
        // The temporary stream creates the file, or empties an old one, and closes it at the end
        // of the statement; resize_file needs a file that already exists.
        std::ofstream(path) << "";
        fs::resize_file(path, size);
        return path;
    }

    // A file that opens with a PNG signature, so the document takes it for an event's picture;
    // nothing draws it here.
    std::string MakePicture(const std::string& name)
    {
        const std::string path = PathFor(name);
        // Binary mode keeps the line-ending bytes of the signature unchanged, and the length of 8
        // is given explicitly to match it.
        std::ofstream(path, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8) << "pixels";
        return path;
    }

    // Names in the working folder other than the timeline's own.
    std::vector<std::string> CopiedFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(document->GetWorkingFolder())) {
            names.push_back(entry.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted to let tests
        // compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the call printed, with its result.
    template <class Call>
    std::string Printed(Call call)
    {
        // GoogleTest allows one capture of standard output at a time, so the call must not use
        // Printed itself. Results come back through variables the lambda captures by reference.
        testing::internal::CaptureStdout();
        call();
        return testing::internal::GetCapturedStdout();
    }

    std::unique_ptr<RecordingDocument> document;
    // Plain pointers to events the timeline owns, usable only while the document lives.
    std::vector<ZLEvent*> events;
};

TEST_F(AttachmentsTest, AttachingToThreeEventsMakesOneCopyAndOneGuidAndOneUndoStep)
{
    const std::string source = MakeFile("notes.txt", 12);
    const int undoSteps = document->GetUndoManager()->GetUndoCount();
    // Drops the notices from SetUp, so the count of "UpdateWebKitJsonData" below covers the
    // attaching alone.
    document->TakeNotices();

    ASSERT_TRUE(document->AddAttachment(Ids({0, 1, 2}), source, "Notes"));

    const ZLAttachment* first = events[0]->GetAttachments().at(0);
    const std::string copied = first->GetId().ToString() + ".txt";
    EXPECT_EQ(first->GetFilename(), copied);
    EXPECT_EQ(first->GetTitle(), "Notes");
    EXPECT_EQ(first->GetCaption(), "");
    EXPECT_EQ(first->GetFilePath(), document->GetWorkingFolder() + "/" + copied);
    // The same id and file name on all three events show that they refer to a single copy, rather
    // than to three copies of equal content.
    for (ZLEvent* event : events) {
        ASSERT_EQ(event->GetAttachments().size(), 1u);
        EXPECT_EQ(event->GetAttachments()[0]->GetId(), first->GetId());
        EXPECT_EQ(event->GetAttachments()[0]->GetFilename(), copied);
    }
    EXPECT_EQ(CopiedFiles(), std::vector<std::string>{copied});
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps + 1);
    const auto notices = document->TakeNotices();
    EXPECT_EQ(std::count(notices.begin(), notices.end(), "UpdateWebKitJsonData"), 1);

    document->Undo();
    for (ZLEvent* event : events) {
        EXPECT_TRUE(event->GetAttachments().empty());
    }
    // Undo takes the attachment off the events but leaves the file, so the working folder can hold
    // files that no event refers to.
    EXPECT_EQ(CopiedFiles(), std::vector<std::string>{copied}) << "copies stay while the document is open";
}

TEST_F(AttachmentsTest, TheSizeLimitAcceptsFiftyMebibytesAndRefusesOneByteMore)
{
    // 50 MiB is 50 * 1048576 = 52428800 bytes. The limit itself is accepted, and 52428801 is the
    // smallest size refused.
    EXPECT_EQ(document->GetAttachmentSizeLimit(), 52428800);
    const std::string exact = MakeFile("exact.bin", 52428800);
    const std::string over = MakeFile("over.bin", 52428801);
    const std::string huge = MakeFile("huge.bin", 150ull * 1048576);
    const int undoSteps = document->GetUndoManager()->GetUndoCount();

    bool attached = true;
    // The message gives the size in whole mebibytes, so one byte over the limit still reads
    // "50MB", while 150 * 1048576 bytes reads "150MB". The variable starts as true so that the
    // false seen afterwards must come from the call.
    EXPECT_EQ(Printed([&] { attached = document->AddAttachment(Ids({0}), over, "Over"); }),
              "Could not attach file: " + over + "... file too big (50MB)\n");
    EXPECT_FALSE(attached);
    EXPECT_EQ(Printed([&] { attached = document->AddAttachment(Ids({0}), huge, "Huge"); }),
              "Could not attach file: " + huge + "... file too big (150MB)\n");
    EXPECT_FALSE(attached);
    EXPECT_TRUE(events[0]->GetAttachments().empty());
    EXPECT_TRUE(CopiedFiles().empty());
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps) << "a refusal leaves no undo step";

    // The accepted file comes last, after the checks that the refusals left no attachment, copy or
    // undo step.
    EXPECT_EQ(Printed([&] { attached = document->AddAttachment(Ids({0}), exact, "Exact"); }), "");
    EXPECT_TRUE(attached);
    EXPECT_EQ(events[0]->GetAttachments().size(), 1u);
}

TEST_F(AttachmentsTest, TheCopyTakesOnlyTheExtensionOfTheSourcesOwnName)
{
    fs::create_directories(PathFor("my.dir"));
    // Only what follows the last dot of the file's own name counts: "archive.tar.gz" gives "gz",
    // and "my.dir/notes" gives nothing, although its folder has a dot.
    const struct {
        std::string source;
        std::string extension;
    } cases[] = {
        {MakeFile("my.dir/notes", 3), ""},
        {MakeFile("plain", 3), ""},
        {MakeFile("trailing.", 3), ""},
        {MakeFile("archive.tar.gz", 3), "gz"},
        {MakeFile("back\\slash.doc", 3), "doc"},
    };
    for (const auto& test : cases) {
        ASSERT_TRUE(document->AddAttachment(Ids({0}), test.source, "")) << test.source;
        // The attachments pile up on one event from case to case, so the newest is the last.
        const ZLAttachment* attachment = events[0]->GetAttachments().back();
        // The dot is written even without an extension, so the copy of "plain" is named by its id
        // followed by a bare dot.
        EXPECT_EQ(attachment->GetFilename(), attachment->GetId().ToString() + "." + test.extension) << test.source;
        EXPECT_TRUE(fs::is_regular_file(document->GetWorkingFolder() + "/" + attachment->GetFilename()));
    }
}

TEST_F(AttachmentsTest, WhatCannotBeCopiedIsRefusedWithTheCopyMessage)
{
    fs::create_directories(PathFor("folder.d"));
    const int undoSteps = document->GetUndoManager()->GetUndoCount();
    // One source is a directory and the other does not exist; both must end in the same refusal.
    for (const std::string& source : {PathFor("folder.d"), PathFor("missing.txt")}) {
        bool done = true;
        const std::string attachMessage = Printed([&] { done = document->AddAttachment(Ids({0}), source, "A"); });
        EXPECT_FALSE(done);
        // A result of 0 from rfind with position 0 means that the message starts with this text.
        // The rest holds the copy's generated name, which the test cannot know beforehand.
        EXPECT_EQ(attachMessage.rfind("Could not copy attachment file: " + source + " to path: " +
                                          document->GetWorkingFolder() + "/",
                                      0),
                  0u)
            << attachMessage;
        const std::string imageMessage = Printed([&] { done = document->SetImage(Ids({0}), source, "I"); });
        EXPECT_FALSE(done);
        EXPECT_EQ(imageMessage.rfind("Could not copy image file: " + source + " to path: ", 0), 0u) << imageMessage;
    }
    EXPECT_TRUE(events[0]->GetAttachments().empty());
    EXPECT_EQ(events[0]->GetImage(), nullptr);
    EXPECT_TRUE(CopiedFiles().empty());
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps);
}

TEST_F(AttachmentsTest, IdsThatNameNoEventStillCopyAndSucceed)
{
    const std::string source = MakeFile("a.txt", 1);
    // The list holds an unknown id, an empty entry between the two commas, and event 1. The first
    // two are passed over without failing the call.
    EXPECT_TRUE(document->AddAttachment(Guid::NewGuidString() + ",," + Ids({1}), source, ""));
    EXPECT_EQ(events[1]->GetAttachments().size(), 1u);
    EXPECT_EQ(CopiedFiles().size(), 1u);
    // Even an empty list makes a copy, and the same source is copied again under a new name, which
    // brings the folder to two files.
    EXPECT_TRUE(document->AddAttachment("", source, ""));
    EXPECT_EQ(CopiedFiles().size(), 2u);
}

TEST_F(AttachmentsTest, AnImageThatCannotBeScaledIsSetAllTheSame)
{
    const std::string source = MakePicture("photo.png");
    ASSERT_TRUE(document->SetImage(Ids({0, 2}), source, "Photo"));
    const ZLAttachment* image = events[0]->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFilename(), image->GetId().ToString() + ".png");
    EXPECT_EQ(image->GetTitle(), "Photo");
    ASSERT_NE(events[2]->GetImage(), nullptr);
    EXPECT_EQ(events[2]->GetImage()->GetId(), image->GetId());
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    // The picture's copy is the only file, so no thumbnail was left behind; events 0 and 2 share
    // that one copy.
    EXPECT_EQ(CopiedFiles(), std::vector<std::string>{image->GetFilename()});
}

// Any file may be an event's picture, a picture of a kind nothing here draws, one named as
// another kind, or text; only one a browser could run script in is refused, judged by its
// content whatever its name, and a refusal changes nothing.
TEST_F(AttachmentsTest, AnyFileIsAnEventsPictureUnlessABrowserCouldRunScriptInIt)
{
    // The length is passed because the text contains zero bytes, at the first of which a plain C
    // string would end.
    const std::string webp = std::string("RIFF\x24\0\0\0WEBPVP8 \x18\0\0\0", 20) + "frame";
    const std::string scripted = "<svg xmlns=\"http://www.w3.org/2000/svg\"><script>alert(1)</script></svg>";
    struct Case {
        const char* name;
        std::string bytes;
        const char* refusal;  // empty: taken
    };
    // Several cases put the same bytes under different names, to show that the name does not sway
    // the verdict. In the "photo.avif" row the literal is split because the "f" after the hex
    // escape would otherwise be read as another of its digits. The damaged case keeps just the
    // first 20 bytes of a compressed drawing.
    const Case cases[] = {
        {"photo.webp", webp, ""},
        {"photo.jpg", webp, ""},
        {"photo.avif", std::string("\0\0\0\x1C" "ftypavif\0\0\0\0", 16) + "mif1", ""},
        {"icon.ico", std::string("\0\0\x01\0\x01\0\x10\x10", 8) + "entry", ""},
        {"notes.txt", "Notes for the siege, 1367.\n", ""},
        {"scripted.svg", scripted, "an SVG that could run script"},
        {"scripted.png", scripted, "an SVG that could run script"},
        {"page.png", "<!DOCTYPE html><html><body onload=\"alert(1)\"></body></html>", "markup that could run script"},
        // A compressed drawing is judged on the text a browser decompresses it to.
        {"drawing.svgz", ZellTest::Gzip("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\"/></svg>"), ""},
        {"scripted.svgz", ZellTest::Gzip(scripted), "an SVG that could run script"},
        {"damaged.svgz", ZellTest::Gzip(scripted).substr(0, 20),
         "a compressed file that is damaged or holds more than 512 MiB, so what it holds cannot be checked"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = PathFor(c.name);
        std::ofstream(source, std::ios::binary) << c.bytes;
        // Read anew for each case, since copies from earlier accepted cases may still be in the
        // folder.
        const std::vector<std::string> before = CopiedFiles();
        const int undoSteps = document->GetUndoManager()->GetUndoCount();
        bool taken = false;
        const std::string printed = Printed([&] { taken = document->SetImage(Ids({0}), source, c.name); });
        if (std::string(c.refusal).empty()) {
            EXPECT_TRUE(taken);
            EXPECT_EQ(printed, "");
            ASSERT_NE(events[0]->GetImage(), nullptr);
            EXPECT_EQ(events[0]->GetImage()->GetTitle(), c.name);
            EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps + 1);
            // Takes the picture off again, so each case starts with none and the null check after
            // a refusal is not upset by an earlier success.
            document->Undo();
            EXPECT_EQ(events[0]->GetImage(), nullptr);
            continue;
        }
        EXPECT_FALSE(taken);
        EXPECT_EQ(printed, "Could not use image file: " + source + "... " + c.refusal + "\n");
        EXPECT_EQ(events[0]->GetImage(), nullptr);
        EXPECT_EQ(CopiedFiles(), before) << "no copy stays in the working folder";
        EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps);
    }
}

TEST_F(AttachmentsTest, AnImageReplacesTheEarlierOneAndGetsItsThumbnail)
{
    // The spy keeps the test's cache directory, so whatever is cached meanwhile stays among the
    // test's files.
    ThumbnailSpy spy({"", "", ZellTest::TestFileSystem().GetCacheDirectory()});
    ZLFileSystemDelegate* installed = gFileSystemDelegate;
    gFileSystemDelegate = &spy;
    const std::string folder = document->GetWorkingFolder();

    ASSERT_TRUE(document->SetImage(Ids({0}), MakePicture("first.jpg"), "First"));
    const Guid firstId = events[0]->GetImage()->GetId();
    ASSERT_TRUE(document->SetImage(Ids({0}), MakePicture("second.jpg"), "Second"));
    // The spy is a local object, so the global must point back to the earlier service before the
    // spy goes out of scope.
    gFileSystemDelegate = installed;

    const ZLAttachment* image = events[0]->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_NE(image->GetId(), firstId);
    EXPECT_EQ(image->GetTitle(), "Second");
    const std::string copy = folder + "/" + image->GetFilename();
    // One request for each SetImage; the second, at index 1, belongs to the picture the event has
    // now.
    ASSERT_EQ(spy.requests.size(), 2u);
    EXPECT_EQ(spy.requests[1], copy + " -> " + folder + "/thumb_" + image->GetFilename() + " 663x519");
    EXPECT_EQ(image->GetThumbnailPath(), folder + "/thumb_" + image->GetFilename());

    document->Undo();
    ASSERT_NE(events[0]->GetImage(), nullptr);
    // Comparing ids shows that undo brings back the earlier picture itself, not a new one made
    // from the same file.
    EXPECT_EQ(events[0]->GetImage()->GetId(), firstId);
}

TEST_F(AttachmentsTest, ALinkIsSharedByItsEventsAndCopiesNothing)
{
    const int undoSteps = document->GetUndoManager()->GetUndoCount();
    document->AddExternalLink(Ids({0, 1}), "https://example.org/page", "Page");
    ASSERT_EQ(events[0]->GetExternalLinks().size(), 1u);
    ASSERT_EQ(events[1]->GetExternalLinks().size(), 1u);
    const ZLExternalLink* link = events[0]->GetExternalLinks()[0];
    // One link id on both events, as with a shared attachment, so a single undo step removes it
    // from both.
    EXPECT_EQ(events[1]->GetExternalLinks()[0]->GetId(), link->GetId());
    EXPECT_FALSE(link->GetId().IsNull());
    EXPECT_EQ(link->GetAbsolutePath(), "https://example.org/page");
    EXPECT_EQ(link->GetTitle(), "Page");
    EXPECT_TRUE(events[2]->GetExternalLinks().empty());
    EXPECT_TRUE(CopiedFiles().empty());
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoSteps + 1);
    document->Undo();
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    EXPECT_TRUE(events[1]->GetExternalLinks().empty());
}

}
