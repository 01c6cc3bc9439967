/*
 * Follows files from a link to an event's image or attachment, and back again when they are
 * refused. Each test starts with a document of three events, writes its files into the test's
 * folder, links them by path or web address, and runs one of the document's conversions. Downloads
 * take two steps: the document queues a request, and nothing arrives until the test runs the
 * pending downloads. The rule behind most tests is that a link disappears only once its file has
 * been taken, and stays in every case of failure.
 */
#include "Shared/Document/DocumentFixture.h"

#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "Library/FMStringUtilities.h"
#include "Library/FMZipArchive.h"
#include "Library/FMUndoManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
namespace fs = std::filesystem;

// The eight signature bytes of a PNG followed by plain text. It cannot be drawn, but the document
// takes it as a picture, which keeps most tests free of real image data.
const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";

// PNG stores its numbers with the highest byte first. 8192, for example, is 0x2000 and becomes the
// bytes 00 00 20 00.
std::string BigEndian(std::uint32_t value)
{
    // The braces build the string from four characters, so zero bytes are kept and the result is
    // four bytes long.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

// A real grey PNG whose pixel data is stored, not deflated, written a row at a time: the file is
// as large as its pixels, each row one shade, so a package deflates it to little.
void WriteStoredPng(const std::string& path, std::uint32_t width, std::uint32_t height)
{
    std::ofstream out(path, std::ios::binary);
    // Writes one PNG chunk: the length of the data, the type, the data and a checksum. The length
    // counts the data alone, while the checksum covers type and data.
    auto chunk = [&out](const char* type, std::string_view data) {
        // The checksum of the type is the starting value for the data, which gives the same result
        // as one pass over both without joining them.
        const uLong typeCrc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        out << BigEndian(std::uint32_t(data.size())) << type << data
            << BigEndian(std::uint32_t(crc32(typeCrc, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size()))));
    };
    out.write("\x89PNG\r\n\x1A\n", 8);
    // 8 bits of grey; deflate, no filter method but the basic one, no interlace.
    chunk("IHDR", BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5));
    // Zeroed fields tell zlib to use its own memory functions, and they have to be set before
    // deflateInit.
    z_stream stream{};
    ASSERT_EQ(deflateInit(&stream, Z_NO_COMPRESSION), Z_OK);
    // Each row starts with a byte naming its filter, and 0 means none. A picture 8192 pixels wide
    // therefore has rows of 8193 bytes.
    std::string row(width + 1, '\0');
    std::string data(1 << 20, '\0');
    // Runs deflate until it leaves room in the output buffer. A full buffer means that more output
    // may be waiting, and stopping there would lose it.
    auto feed = [&](int flush) {
        do {
            stream.next_out = reinterpret_cast<Bytef*>(data.data());
            stream.avail_out = uInt(data.size());
            deflate(&stream, flush);
            const std::size_t made = data.size() - stream.avail_out;
            // For many rows deflate only stores the input and gives nothing out yet. Skipping
            // those avoids empty chunks.
            if (made > 0)
                chunk("IDAT", std::string_view(data).substr(0, made));
        } while (stream.avail_out == 0);
    };
    for (std::uint32_t y = 0; y < height; ++y) {
        // Starts after the filter byte, which must stay 0. The shade is the row number cut to one
        // byte, so it repeats every 256 rows: row 300 has the shade 44.
        std::fill(row.begin() + 1, row.end(), char(y));
        // The input pointer and count move on as deflate reads, so both are set anew for each row.
        stream.next_in = reinterpret_cast<Bytef*>(row.data());
        stream.avail_in = uInt(row.size());
        feed(Z_NO_FLUSH);
    }
    // Writes out what zlib still holds and ends the stream. It must follow the last row and come
    // before the IEND chunk.
    feed(Z_FINISH);
    deflateEnd(&stream);
    chunk("IEND", "");
    // A stream that has failed once stays failed, so this one check covers all the writes above.
    ASSERT_TRUE(out.good());
}

// Gives each test a new document with the events One, Two and Three, which the helpers address by
// index 0 to 2.
class LinkedFilesTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        // Held until SetUp returns, so the three events are added within one group.
        auto group = document->OpenEventGroup();
        for (const char* title : {"One", "Two", "Three"}) {
            events.push_back(ZellTest::AddEvent(*document, title, 0));
        }
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = PathFor(name);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed back.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Several events are named by joining these texts with commas. The index is not checked and
    // must be 0, 1 or 2.
    std::string Id(int index) const { return events[index]->GetId().ToString(); }

    void Link(int index, const std::string& path, const std::string& title = "link")
    {
        document->AddExternalLink(Id(index), path, title);
    }

    static std::vector<std::string> Paths(const ZLEvent* event)
    {
        std::vector<std::string> paths;
        for (const ZLExternalLink* link : event->GetExternalLinks()) {
            paths.push_back(link->GetAbsolutePath());
        }
        return paths;
    }

    std::unique_ptr<RecordingDocument> document;
    // These pointers belong to the document and are valid only while it lives.
    std::vector<ZLEvent*> events;
};

TEST_F(LinkedFilesTest, EditingALinkGivesEveryEventANewOneUnderOneNewGuid)
{
    document->AddExternalLink(Id(0) + "," + Id(1) + "," + Id(2), "/old.txt", "old");
    // Copied as a value, because editing replaces the link object that holds it.
    const Guid old = events[0]->GetExternalLinks().at(0)->GetId();
    const int undoBefore = document->GetUndoManager()->GetUndoCount();
    // All three events carry the link under the same Guid, so one edit reaches them all. The new
    // link gets a Guid of its own, again shared by the three.
    document->EditExternalLink(Id(0) + "," + Id(1) + "," + Id(2), old.ToString(), "/new.txt", "new");
    const Guid renewed = events[0]->GetExternalLinks().at(0)->GetId();
    EXPECT_NE(renewed, old);
    for (const ZLEvent* event : events) {
        ASSERT_EQ(event->GetExternalLinks().size(), 1u);
        EXPECT_EQ(event->GetExternalLinks()[0]->GetId(), renewed);
        EXPECT_EQ(event->GetExternalLinks()[0]->GetAbsolutePath(), "file:///new.txt");
        EXPECT_EQ(event->GetExternalLinks()[0]->GetTitle(), "new");
    }
    // Replacing three links still counts as one step.
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoBefore + 1);
    document->RemoveExternalLink(Id(1), renewed.ToString());
    EXPECT_TRUE(events[1]->GetExternalLinks().empty());
}

TEST_F(LinkedFilesTest, AttachmentsAreRenamedAndRemovedAndImagesCleared)
{
    const std::string file = Write("notes.txt", "notes");
    ASSERT_TRUE(document->AddAttachment(Id(0) + "," + Id(1), file, "Notes"));
    ASSERT_TRUE(document->SetImage(Id(0) + "," + Id(1), Write("p.png", kPng), "Picture"));
    // The Guid is read from the first event but also used for the second, since attaching a file
    // to both gives them the same attachment Guid.
    const std::string attachment = events[0]->GetAttachments().at(0)->GetId().ToString();
    document->RenameAttachment(Id(0) + "," + Id(1), attachment, "Renamed");
    EXPECT_EQ(events[1]->GetAttachments().at(0)->GetTitle(), "Renamed");
    // Removing goes by event: the first loses the attachment, and the second keeps it under the
    // same Guid.
    document->RemoveAttachment(Id(0), attachment);
    EXPECT_TRUE(events[0]->GetAttachments().empty());
    EXPECT_EQ(events[1]->GetAttachments().size(), 1u);
    EXPECT_TRUE(document->RemoveImageForEvents(Id(0) + "," + Id(1)));
    EXPECT_EQ(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    // One undo brings back the image that a single call removed from both events.
    document->Undo();
    EXPECT_NE(events[0]->GetImage(), nullptr);
}

TEST_F(LinkedFilesTest, LocalImagesBecomeImagesOnUpgrade)
{
    const std::string local = Write("local.png", kPng);
    Link(0, local, "Local");
    Link(1, "http://example.org/remote.png");
    // The second event links a web image first and a usable local one after it. The first image
    // link decides, so the local file is not used in its place.
    Link(1, local);
    Link(2, "/nowhere/missing.png");
    // Returns true although only the first event got an image and the other two kept their links.
    EXPECT_TRUE(document->ImportLinkedImagesForUpgrade());
    ASSERT_NE(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Local");
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    EXPECT_EQ(events[1]->GetImage(), nullptr) << "its first image link is a web address";
    EXPECT_EQ(events[1]->GetExternalLinks().size(), 2u);
    EXPECT_EQ(Paths(events[2]), std::vector<std::string>{"file:///nowhere/missing.png"});
}

TEST_F(LinkedFilesTest, ALinkedFileThatIsNoPictureStaysALink)
{
    // The name says PNG but the content is a web page. The bytes have to decide, or the event
    // would lose its link for an image that cannot be shown.
    Link(1, Write("page.png", "<!DOCTYPE html><html>Sign in</html>"), "Page");
    Link(2, Write("small.png", kPng), "Small");
    document->ImportLinkedImagesForUpgrade();
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    EXPECT_EQ(events[1]->GetExternalLinks().size(), 1u);
    ASSERT_NE(events[2]->GetImage(), nullptr);
    EXPECT_TRUE(events[2]->GetExternalLinks().empty());
}

TEST_F(LinkedFilesTest, APictureOverTheAttachmentLimitIsTakenSavedAndReopened)
{
    // 8192 by 7680 grey pixels: a 60 MiB file, far over the attachment limit, that any
    // package deflates to little.
    const std::string picture = PathFor("large.png");
    WriteStoredPng(picture, 8192, 7680);
    // Guards the premise: if the limit were raised above the size of this file, the rest of the
    // test would prove nothing.
    ASSERT_GT(fs::file_size(picture), std::uintmax_t(document->GetAttachmentSizeLimit()));
    Link(0, picture, "Linked");
    // Refusals are printed to standard output, so an empty capture shows that neither way of
    // taking the picture complained.
    testing::internal::CaptureStdout();
    document->ImportLinkedImagesForUpgrade();
    // The same file goes in a second time through the direct call, so that both ways in are held
    // to the same rule on size.
    const bool set = document->SetImage(Id(1), picture, "Set");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(set);
    ASSERT_NE(events[0]->GetImage(), nullptr);
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    ASSERT_NE(events[1]->GetImage(), nullptr);

    const std::string path = PathFor("Large.zellzip");
    ErrorReport error;
    ASSERT_EQ(document->SaveAs(path, path, error), 0) << error.message;
    auto reopened = Open(path, false, error);
    ASSERT_EQ(error.code, 0) << error.message;
    int pictures = 0;
    for (const auto& [id, event] : reopened->GetTimeline()->GetEvents()) {
        if (const ZLAttachment* image = event->GetImage()) {
            ++pictures;
            // Equal sizes show that the picture came back from the package whole, not cut short or
            // scaled down.
            EXPECT_EQ(fs::file_size(image->GetFilePath()), fs::file_size(picture)) << image->GetTitle();
        }
    }
    EXPECT_EQ(pictures, 2);
}

TEST_F(LinkedFilesTest, APictureNoPackageCouldHoldIsRefusedWithThePackagesReason)
{
    // Package limits of one megabyte: a picture over them that deflates to almost nothing
    // would exceed them on its own, while one that hardly deflates is held.
    struct LimitsReset {
        // The limits are set on the file system shared by the tests. Restoring them in a
        // destructor also covers a test that fails, so the small limits do not reach the next one.
        ~LimitsReset() { ZellTest::TestFileSystem().SetArchiveLimits(FMLibrary::FMZipLimits()); }
    } reset;
    FMLibrary::FMZipLimits small;
    small.minimumBudget = 1 << 20;
    small.ratio = 4;
    ZellTest::TestFileSystem().SetArchiveLimits(small);
    // Lowered along with the package limits, so that the 3 MiB pictures below are above it and
    // their fit in a package is really examined.
    document->PictureSizeAlwaysHeld = small.minimumBudget;

    // Starts with the PNG signature, so it counts as a picture and can be refused only for its
    // size. The 3 MiB of zeros deflate to almost nothing.
    const std::string zeros = Write("zeros.png", kPng + std::string(3 << 20, '\0'));
    std::string noise = kPng;
    // A fixed seed gives the same bytes on each run. The unsigned product wraps around by
    // definition, and the top byte is used because the low bits of such a generator repeat early.
    std::uint32_t seed = 1;
    // Runs to the same 3 MiB as the zeros, so that how well the two files deflate is what sets
    // them apart.
    while (noise.size() < (3 << 20)) {
        seed = seed * 1664525u + 1013904223u;
        noise += char(seed >> 24);
    }
    const std::string photo = Write("photo.png", noise);
    Link(1, zeros, "Linked zeros");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(document->SetImage(Id(0), zeros, "Zeros"));
    document->ImportLinkedImagesForUpgrade();
    const std::string reason = "... The timeline's files are too large to be kept in one package that can be opened "
                               "again. Remove some attachments or images and save again.\n";
    // The message is expected twice, once from setting the image directly and once from importing
    // the linked one. Both have to give the same reason.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Could not use image file: " + zeros + reason + "Could not use image file: " + zeros + reason);
    EXPECT_EQ(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    EXPECT_EQ(Paths(events[1]), std::vector<std::string>{"file://" + zeros});
    // Finding out whether a package could hold the picture must leave no working files behind.
    EXPECT_TRUE(fs::is_empty(gFileSystemDelegate->GetCacheSubdirectory("TempSaving", true)));

    // The small limits still apply here, and the noise is taken and can then be saved under them.
    EXPECT_TRUE(document->SetImage(Id(0), photo, "Photo"));
    ErrorReport error;
    EXPECT_EQ(document->SaveAs(PathFor("Photo.zellzip"), PathFor("Photo.zellzip"), error), 0) << error.message;
}

TEST_F(LinkedFilesTest, LocalFilesAreAttachedAndWhatIsNotKeepsItsLink)
{
    const std::string small = Write("small.txt", "small");
    const std::string picture = Write("picture.png", kPng);
    const std::string big = PathFor("big.bin");
    std::ofstream(big) << "";
    // Growing an empty file gives it a size of 60 MiB without writing that much data.
    fs::resize_file(big, 60ull * 1048576);
    Link(0, small, "Small");
    Link(0, picture);
    Link(1, big);
    Link(2, "http://example.org/site");

    testing::internal::CaptureStdout();
    // False reports that at least one local file could not be attached. The others are attached
    // all the same.
    EXPECT_FALSE(document->AttachLocalExternallyLinkedFiles()) << "the big file was not attached";
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    // The picture becomes an attachment here as well, not the event's image, so the first event
    // ends up with two.
    EXPECT_EQ(events[0]->GetAttachments().size(), 2u);
    EXPECT_EQ(events[0]->GetAttachments()[0]->GetTitle(), "Small");
    EXPECT_EQ(Paths(events[1]), std::vector<std::string>{"file://" + big});
    EXPECT_EQ(events[2]->GetExternalLinks().size(), 1u) << "web links stay";

    // A relative path never reaches a file through the current folder.
    const fs::path before = fs::current_path();
    // The current folder is changed to the one holding the file, so the relative path would find
    // it if anything tried to open it.
    fs::current_path(folder);
    Write("relative.png", kPng);
    document->RemoveExternalLink(Id(1), events[1]->GetExternalLinks()[0]->GetId().ToString());
    Link(1, "relative.png");
    const bool attached = document->AttachLocalExternallyLinkedFiles();
    // Put back before the checks, because the current folder belongs to the whole process and
    // would affect later tests.
    fs::current_path(before);
    EXPECT_FALSE(attached);
    EXPECT_EQ(Paths(events[1]), std::vector<std::string>{"file://relative.png"});
    EXPECT_TRUE(events[1]->GetAttachments().empty());

    document->RemoveExternalLink(Id(1), events[1]->GetExternalLinks()[0]->GetId().ToString());
    // The third event still has its web link. Such links are not local files and do not turn the
    // result to false.
    EXPECT_TRUE(document->AttachLocalExternallyLinkedFiles()) << "nothing left that stays";
}

TEST_F(LinkedFilesTest, WebImagesAreDownloadedUnderNewNamesAndTaken)
{
    const std::string served = Write("served.png", kPng);
    ZellTest::ServeUrl("http://example.org/photo.PNG", served);
    ZellTest::ServeUrl("http://example.org/shared.png", served);
    Link(0, "http://example.org/photo.PNG", "Photo");
    // Two events share one address on purpose. Each needs its own download, since the document
    // takes the file away once it has been used.
    Link(1, "http://example.org/shared.png", "Shared");
    Link(2, "http://example.org/shared.png", "Shared");
    const int undoBefore = document->GetUndoManager()->GetUndoCount();

    document->DownloadAndAttachRemoteImageFiles();
    // The three files are asked for in one request, which is why running the pending downloads
    // below returns 1 and not 3.
    ASSERT_EQ(document->PendingDownloadRequests.size(), 1u);
    const auto requested = ZellTest::RequestedDownloads();
    ASSERT_EQ(requested.size(), 3u);
    const std::string downloads = gFileSystemDelegate->GetCacheSubdirectory("Downloads", false);
    for (const auto& [address, destination] : requested) {
        const std::string name = FMLibrary::GetLastPathComponent(destination);
        EXPECT_EQ(FMLibrary::GetParentPath(destination), downloads);
        // The name is a Guid of 36 characters, a dot and the extension, so a ".png" address gives
        // 40 characters.
        EXPECT_EQ(name.size(), 36u + 1 + FMLibrary::GetFileExtension(address).size()) << name;
        EXPECT_EQ(FMLibrary::GetFileExtension(name), FMLibrary::GetFileExtension(address)) << "case kept";
    }
    // The shared address must be saved under two names, or the first event to take its file would
    // leave nothing for the second.
    EXPECT_NE(requested[1].second, requested[2].second);

    EXPECT_EQ(ZellTest::TestFileSystem().RunPendingDownloads(), 1);
    for (const ZLEvent* event : events) {
        ASSERT_NE(event->GetImage(), nullptr) << event->GetTitle() << ": each takes the file fetched for it";
        EXPECT_TRUE(event->GetExternalLinks().empty());
    }
    EXPECT_EQ(FMLibrary::GetFileExtension(events[0]->GetImage()->GetFilename()), "PNG");
    for (const auto& [address, destination] : requested) {
        EXPECT_FALSE(fs::exists(destination)) << "the document keeps its own copy";
    }
    // Three images set and three links removed, all within one step.
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoBefore + 1);
}

TEST_F(LinkedFilesTest, WhatDidNotArriveOrIsNoImageKeepsItsLink)
{
    ZellTest::ServeUrl("http://example.org/page.png", Write("page.html", "not an image"));
    // This address ends in ".png" only in its query, and the part before that has no plain
    // extension. The file is served, so the refusal to fetch it is what keeps the link.
    ZellTest::ServeUrl("http://example.org/p.ph%2Fp?x.png", Write("odd.png", kPng));
    // Nothing is served at this address, so its download fails.
    Link(0, "http://example.org/gone.png", "Gone");
    Link(1, "http://example.org/page.png");
    Link(2, "http://example.org/p.ph%2Fp?x.png");

    document->DownloadAndAttachRemoteImageFiles();
    ASSERT_EQ(ZellTest::RequestedDownloads().size(), 2u) << "an address without a plain extension is not fetched";
    ZellTest::TestFileSystem().RunPendingDownloads();
    for (const ZLEvent* event : events) {
        EXPECT_EQ(event->GetImage(), nullptr);
        EXPECT_EQ(event->GetExternalLinks().size(), 1u);
    }
    // The page that did arrive but was no image has to be deleted as well, and not only files that
    // were taken.
    for (const auto& [address, destination] : ZellTest::RequestedDownloads()) {
        EXPECT_FALSE(fs::exists(destination)) << address;
    }

    // A second call fetches anew, under a new name.
    const std::string firstName = ZellTest::RequestedDownloads()[0].second;
    ZellTest::ServeUrl("http://example.org/gone.png", Write("back.png", kPng));
    document->DownloadAndAttachRemoteImageFiles();
    ZellTest::TestFileSystem().RunPendingDownloads();
    // The list keeps growing over both calls. The first made two requests, so index 2 is the first
    // one of the second call.
    EXPECT_NE(ZellTest::RequestedDownloads()[2].second, firstName);
    ASSERT_NE(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Gone");
    // One entry for each call: the finished request of the first call is still in the list.
    EXPECT_EQ(document->PendingDownloadRequests.size(), 2u);
}

TEST_F(LinkedFilesTest, TextIsTakenAsAPictureOnlyAsAnSvgThatCanDoNothingButDraw)
{
    // An SVG is text, so it has to be told from other text and from drawings that carry more than
    // shapes. A doctype that only names the standard is accepted, while one that declares entities
    // of its own is refused, as are script elements and event attributes.
    const struct {
        const char* what;
        std::string bytes;
        bool picture;
    } cases[] = {
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"xml declaration", "<?xml version=\"1.0\"?><svg/>", true},
        {"blanks and a byte-order mark", "\xEF\xBB\xBF \r\n\t<svg/>", true},
        {"comment first", "<!-- Created with a drawing program -->\n<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"doctype first",
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
         "<svg xmlns=\"http://www.w3.org/2000/svg\"/>",
         true},
        {"script element", "<svg><script>alert(document.domain)</script></svg>", false},
        {"onload attribute", "<svg onload=\"alert(document.domain)\"/>", false},
        {"internal subset",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><svg>&e;</svg>", false},
        {"login page", "<!DOCTYPE html><html><body>Sign in</body></html>", false},
        {"html", "<html><svg/></html>", false},
        {"blanks alone", "   \n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string(c.what) + ".svg";
        // As a download,
        const std::string address = "http://example.org/" + name;
        ZellTest::ServeUrl(address, Write("served.svg", c.bytes));
        Link(0, address, "Web");
        document->DownloadAndAttachRemoteImageFiles();
        ZellTest::TestFileSystem().RunPendingDownloads();
        // and as a linked file.
        Link(1, Write(name, c.bytes), "Local");
        document->ImportLinkedImagesForUpgrade();
        // The first event took the download and the second the local file. Both ways must come to
        // the same answer, and a refused file leaves its link in place.
        for (int index : {0, 1}) {
            EXPECT_EQ(events[index]->GetImage() != nullptr, c.picture) << index;
            EXPECT_EQ(events[index]->GetExternalLinks().size(), c.picture ? 0u : 1u) << index;
        }

        // Clears images and leftover links, so that the next case starts with bare events and the
        // counts of 0 and 1 hold again.
        document->RemoveImageForEvents(Id(0) + "," + Id(1));
        for (int index : {0, 1}) {
            // Loops over a copy, because each removal changes the event's own list of links.
            for (const ZLExternalLink* link : std::vector<ZLExternalLink*>(events[index]->GetExternalLinks())) {
                document->RemoveExternalLink(Id(index), link->GetId().ToString());
            }
        }
    }
}

TEST_F(LinkedFilesTest, AnEventWithAnImageMeanwhileGetsAnAttachmentAndAGoneDocumentNothing)
{
    ZellTest::ServeUrl("http://example.org/photo.png", Write("served.png", kPng));
    Link(0, "http://example.org/photo.png", "Photo");
    document->DownloadAndAttachRemoteImageFiles();
    // Set between the request and its arrival. The image chosen by hand must win, and the picture
    // that comes later is kept as an attachment.
    ASSERT_TRUE(document->SetImage(Id(0), Write("own.png", kPng), "Own"));
    ZellTest::TestFileSystem().RunPendingDownloads();
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Own");
    ASSERT_EQ(events[0]->GetAttachments().size(), 1u);
    EXPECT_EQ(events[0]->GetAttachments()[0]->GetTitle(), "Photo");

    auto other = NewDocument();
    {
        // The block closes the group before the download is started.
        auto group = other->OpenEventGroup();
        ZLEvent* event = ZellTest::AddEvent(*other, "Other", 0);
        other->AddExternalLink(event->GetId().ToString(), "http://example.org/photo.png", "Photo");
    }
    other->DownloadAndAttachRemoteImageFiles();
    // The document is destroyed while its request is still waiting. Running the downloads
    // afterwards must find nothing to do and must not call back into it.
    other.reset();
    EXPECT_EQ(ZellTest::TestFileSystem().RunPendingDownloads(), 0) << "the request went with the document";
}

TEST_F(LinkedFilesTest, ExternalFilesAreListedAndMeasured)
{
    Link(0, Write("a.txt", "12345"));
    Link(1, Write("b.txt", "123"));
    Link(2, "http://example.org/x.png");
    EXPECT_EQ(document->AllExternalFilePaths().size(), 2u);
    // Counts the local files only: 5 and 3 bytes make 8, and the web image is neither listed nor
    // measured.
    EXPECT_EQ(document->ExternalFilesTotalSize(), 8);
}

}
