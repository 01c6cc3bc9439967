#include "Shared/Document/DocumentFixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Library/FMStringUtilities.h"
#include "Library/FMUndoManager.h"

namespace {

using FMLibrary::Guid;
using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
namespace fs = std::filesystem;

const std::string kPng = std::string("\x89PNG\r\n\x1A\n", 8) + "picture";

class LinkedFilesTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        document = NewDocument();
        auto group = document->OpenEventGroup();
        for (const char* title : {"One", "Two", "Three"}) {
            events.push_back(ZellTest::AddEvent(*document, title, 0));
        }
    }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = PathFor(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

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
    std::vector<ZLEvent*> events;
};

TEST_F(LinkedFilesTest, EditingALinkGivesEveryEventANewOneUnderOneNewGuid)
{
    document->AddExternalLink(Id(0) + "," + Id(1) + "," + Id(2), "/old.txt", "old");
    const Guid old = events[0]->GetExternalLinks().at(0)->GetId();
    const int undoBefore = document->GetUndoManager()->GetUndoCount();
    document->EditExternalLink(Id(0) + "," + Id(1) + "," + Id(2), old.ToString(), "/new.txt", "new");
    const Guid renewed = events[0]->GetExternalLinks().at(0)->GetId();
    EXPECT_NE(renewed, old);
    for (const ZLEvent* event : events) {
        ASSERT_EQ(event->GetExternalLinks().size(), 1u);
        EXPECT_EQ(event->GetExternalLinks()[0]->GetId(), renewed);
        EXPECT_EQ(event->GetExternalLinks()[0]->GetAbsolutePath(), "file:///new.txt");
        EXPECT_EQ(event->GetExternalLinks()[0]->GetTitle(), "new");
    }
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoBefore + 1);
    document->RemoveExternalLink(Id(1), renewed.ToString());
    EXPECT_TRUE(events[1]->GetExternalLinks().empty());
}

TEST_F(LinkedFilesTest, AttachmentsAreRenamedAndRemovedAndImagesCleared)
{
    const std::string file = Write("notes.txt", "notes");
    ASSERT_TRUE(document->AddAttachment(Id(0) + "," + Id(1), file, "Notes"));
    ASSERT_TRUE(document->SetImage(Id(0) + "," + Id(1), Write("p.png", kPng), "Picture"));
    const std::string attachment = events[0]->GetAttachments().at(0)->GetId().ToString();
    document->RenameAttachment(Id(0) + "," + Id(1), attachment, "Renamed");
    EXPECT_EQ(events[1]->GetAttachments().at(0)->GetTitle(), "Renamed");
    document->RemoveAttachment(Id(0), attachment);
    EXPECT_TRUE(events[0]->GetAttachments().empty());
    EXPECT_EQ(events[1]->GetAttachments().size(), 1u);
    EXPECT_TRUE(document->RemoveImageForEvents(Id(0) + "," + Id(1)));
    EXPECT_EQ(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    document->Undo();
    EXPECT_NE(events[0]->GetImage(), nullptr);
}

TEST_F(LinkedFilesTest, LocalImagesBecomeImagesOnUpgrade)
{
    const std::string local = Write("local.png", kPng);
    Link(0, local, "Local");
    Link(1, "http://example.org/remote.png");
    Link(1, local);
    Link(2, "/nowhere/missing.png");
    EXPECT_TRUE(document->ImportLinkedImagesForUpgrade());
    ASSERT_NE(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Local");
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    EXPECT_EQ(events[1]->GetImage(), nullptr) << "its first image link is a web address";
    EXPECT_EQ(events[1]->GetExternalLinks().size(), 2u);
    EXPECT_EQ(Paths(events[2]), std::vector<std::string>{"file:///nowhere/missing.png"});
}

TEST_F(LinkedFilesTest, ALinkedPictureOverTheLimitOrNoPictureAtAllStaysALink)
{
    const std::string big = Write("big.png", kPng);
    fs::resize_file(big, 60ull * 1048576);
    Link(0, big, "Big");
    Link(1, Write("page.png", "<!DOCTYPE html><html>Sign in</html>"), "Page");
    Link(2, Write("small.png", kPng), "Small");
    testing::internal::CaptureStdout();
    document->ImportLinkedImagesForUpgrade();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(events[0]->GetImage(), nullptr);
    EXPECT_EQ(Paths(events[0]), std::vector<std::string>{"file://" + big});
    EXPECT_EQ(events[1]->GetImage(), nullptr);
    EXPECT_EQ(events[1]->GetExternalLinks().size(), 1u);
    ASSERT_NE(events[2]->GetImage(), nullptr);
    EXPECT_TRUE(events[2]->GetExternalLinks().empty());

    // An image set by hand obeys the same limit: the package could not hold it.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(document->SetImage(Id(0), big, "Big"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("file too big (60MB)"), std::string::npos);
    EXPECT_EQ(events[0]->GetImage(), nullptr);
}

TEST_F(LinkedFilesTest, LocalFilesAreAttachedAndWhatIsNotKeepsItsLink)
{
    const std::string small = Write("small.txt", "small");
    const std::string picture = Write("picture.png", kPng);
    const std::string big = PathFor("big.bin");
    std::ofstream(big) << "";
    fs::resize_file(big, 60ull * 1048576);
    Link(0, small, "Small");
    Link(0, picture);
    Link(1, big);
    Link(2, "http://example.org/site");

    testing::internal::CaptureStdout();
    EXPECT_FALSE(document->AttachLocalExternallyLinkedFiles()) << "the big file was not attached";
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(events[0]->GetExternalLinks().empty());
    EXPECT_EQ(events[0]->GetAttachments().size(), 2u);
    EXPECT_EQ(events[0]->GetAttachments()[0]->GetTitle(), "Small");
    EXPECT_EQ(Paths(events[1]), std::vector<std::string>{"file://" + big});
    EXPECT_EQ(events[2]->GetExternalLinks().size(), 1u) << "web links stay";

    // A relative path never reaches a file through the current folder.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    Write("relative.png", kPng);
    document->RemoveExternalLink(Id(1), events[1]->GetExternalLinks()[0]->GetId().ToString());
    Link(1, "relative.png");
    const bool attached = document->AttachLocalExternallyLinkedFiles();
    fs::current_path(before);
    EXPECT_FALSE(attached);
    EXPECT_EQ(Paths(events[1]), std::vector<std::string>{"file://relative.png"});
    EXPECT_TRUE(events[1]->GetAttachments().empty());

    document->RemoveExternalLink(Id(1), events[1]->GetExternalLinks()[0]->GetId().ToString());
    EXPECT_TRUE(document->AttachLocalExternallyLinkedFiles()) << "nothing left that stays";
}

TEST_F(LinkedFilesTest, WebImagesAreDownloadedUnderNewNamesAndTaken)
{
    const std::string served = Write("served.png", kPng);
    ZellTest::ServeUrl("http://example.org/photo.PNG", served);
    ZellTest::ServeUrl("http://example.org/shared.png", served);
    Link(0, "http://example.org/photo.PNG", "Photo");
    Link(1, "http://example.org/shared.png", "Shared");
    Link(2, "http://example.org/shared.png", "Shared");
    const int undoBefore = document->GetUndoManager()->GetUndoCount();

    document->DownloadAndAttachRemoteImageFiles();
    ASSERT_EQ(document->PendingDownloadRequests.size(), 1u);
    const auto requested = ZellTest::RequestedDownloads();
    ASSERT_EQ(requested.size(), 3u);
    const std::string downloads = gFileSystemDelegate->GetCacheSubdirectory("Downloads", false);
    for (const auto& [address, destination] : requested) {
        const std::string name = FMLibrary::GetLastPathComponent(destination);
        EXPECT_EQ(FMLibrary::GetParentPath(destination), downloads);
        EXPECT_EQ(name.size(), 36u + 1 + FMLibrary::GetFileExtension(address).size()) << name;
        EXPECT_EQ(FMLibrary::GetFileExtension(name), FMLibrary::GetFileExtension(address)) << "case kept";
    }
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
    EXPECT_EQ(document->GetUndoManager()->GetUndoCount(), undoBefore + 1);
}

TEST_F(LinkedFilesTest, WhatDidNotArriveOrIsNoImageKeepsItsLink)
{
    ZellTest::ServeUrl("http://example.org/page.png", Write("page.html", "not an image"));
    ZellTest::ServeUrl("http://example.org/p.ph%2Fp?x.png", Write("odd.png", kPng));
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
    for (const auto& [address, destination] : ZellTest::RequestedDownloads()) {
        EXPECT_FALSE(fs::exists(destination)) << address;
    }

    // A second call fetches anew, under a new name.
    const std::string firstName = ZellTest::RequestedDownloads()[0].second;
    ZellTest::ServeUrl("http://example.org/gone.png", Write("back.png", kPng));
    document->DownloadAndAttachRemoteImageFiles();
    ZellTest::TestFileSystem().RunPendingDownloads();
    EXPECT_NE(ZellTest::RequestedDownloads()[2].second, firstName);
    ASSERT_NE(events[0]->GetImage(), nullptr);
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Gone");
    EXPECT_EQ(document->PendingDownloadRequests.size(), 2u);
}

TEST_F(LinkedFilesTest, TextCountsAsAPictureOnlyWhenItOpensAnSvgOrXmlDocument)
{
    const struct {
        const char* what;
        std::string bytes;
        bool picture;
    } cases[] = {
        {"svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", true},
        {"xml declaration", "<?xml version=\"1.0\"?><svg/>", true},
        {"blanks and a byte-order mark", "\xEF\xBB\xBF \r\n\t<svg/>", true},
        {"login page", "<!DOCTYPE html><html><body>Sign in</body></html>", false},
        {"html", "<html><svg/></html>", false},
        {"blanks alone", "   \n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string address = "http://example.org/" + std::string(c.what) + ".svg";
        ZellTest::ServeUrl(address, Write("served.svg", c.bytes));
        Link(0, address);
        document->DownloadAndAttachRemoteImageFiles();
        ZellTest::TestFileSystem().RunPendingDownloads();
        EXPECT_EQ(events[0]->GetImage() != nullptr, c.picture);
        EXPECT_EQ(events[0]->GetExternalLinks().size(), c.picture ? 0u : 1u);
        document->RemoveImageForEvents(Id(0));
        for (const ZLExternalLink* link : std::vector<ZLExternalLink*>(events[0]->GetExternalLinks())) {
            document->RemoveExternalLink(Id(0), link->GetId().ToString());
        }
    }
}

TEST_F(LinkedFilesTest, AnEventWithAnImageMeanwhileGetsAnAttachmentAndAGoneDocumentNothing)
{
    ZellTest::ServeUrl("http://example.org/photo.png", Write("served.png", kPng));
    Link(0, "http://example.org/photo.png", "Photo");
    document->DownloadAndAttachRemoteImageFiles();
    ASSERT_TRUE(document->SetImage(Id(0), Write("own.png", kPng), "Own"));
    ZellTest::TestFileSystem().RunPendingDownloads();
    EXPECT_EQ(events[0]->GetImage()->GetTitle(), "Own");
    ASSERT_EQ(events[0]->GetAttachments().size(), 1u);
    EXPECT_EQ(events[0]->GetAttachments()[0]->GetTitle(), "Photo");

    auto other = NewDocument();
    {
        auto group = other->OpenEventGroup();
        ZLEvent* event = ZellTest::AddEvent(*other, "Other", 0);
        other->AddExternalLink(event->GetId().ToString(), "http://example.org/photo.png", "Photo");
    }
    other->DownloadAndAttachRemoteImageFiles();
    other.reset();
    EXPECT_EQ(ZellTest::TestFileSystem().RunPendingDownloads(), 0) << "the request went with the document";
}

TEST_F(LinkedFilesTest, ExternalFilesAreListedAndMeasured)
{
    Link(0, Write("a.txt", "12345"));
    Link(1, Write("b.txt", "123"));
    Link(2, "http://example.org/x.png");
    EXPECT_EQ(document->AllExternalFilePaths().size(), 2u);
    EXPECT_EQ(document->ExternalFilesTotalSize(), 8);
}

}
