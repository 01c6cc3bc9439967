#include <chrono>
#include <filesystem>
#include <fstream>

#include "App/Document/ZLMACLinkURL.h"
#include "Bridge/ZLBRGDocument.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Mac/App/AppFixture.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Headless/RecordingWorkspace.h"
#include "Platform/Headless/ScriptedPanels.h"
#include "Platform/Shell/PreviewPanel.h"

// The bridge's document, to find the events a window shows.
struct ZLBRGDocumentBridgeTestAccess {
    // Dereferences without a check, so the bridge must already hold a document. The caller borrows
    // the reference and must not outlive the bridge with it.
    static ZLBRGDocument& Document(ZLBRGDocumentBridge& bridge) { return *bridge.wrappedDoc; }
};

namespace fs = std::filesystem;

namespace {

using ZellTest::AppTest;
using Names = std::vector<std::string>;

class ZLMACDocumentLinksTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        window = app->openWindow(WriteTimeline("Plan.zellzip", {"Survey", "Build"}));
        // A fatal failure here ends SetUp and skips the test body, so neither goes on to use a
        // null window or bridge.
        ASSERT_TRUE(window && window->bridge());
        ZLBRGDocument& document = ZLBRGDocumentBridgeTestAccess::Document(*window->bridge());
        eventId = document.GetTimeline()->GetEventsSortedByStart().front()->GetId().ToString();
    }

    void TearDown() override
    {
        // The window is let go while the app still exists, before the base class takes its own
        // state down.
        window.reset();
        AppTest::TearDown();
    }

    // The size is set by resizing, so a file just over 50 MB needs no such amount of data written:
    // growing fills with zeros, and a size below 4 truncates.
    std::string WriteFile(const std::string& name, std::uintmax_t size = 4)
    {
        const std::string path = PathFor(name);
        // The temporary stream closes at the end of this statement, so the four bytes are on disk
        // before the resize.
        std::ofstream(path) << "data";
        fs::resize_file(path, size);
        return path;
    }

    // Starting from an explicit array value makes an empty list of paths an empty array and not a
    // JSON null.
    static ScriptValue Group(const Names& paths)
    {
        ScriptValue group(Json::arrayValue);
        for (const std::string& path : paths) {
            ScriptValue entry(Json::objectValue);
            entry["filepath"] = path;
            entry["title"] = "t";
            group.append(entry);
        }
        return group;
    }

    static PreviewPanelEvent Key(char32_t key) { return PreviewPanelEvent{PreviewPanelEvent::KeyDown, {key}}; }

    std::shared_ptr<ZLMACDocument> window;
    std::string eventId;
};

TEST_F(ZLMACDocumentLinksTest, AnAttachmentOverTheLimitIsReportedHalfASecondAfterThePanel)
{
    // 50 * 1024 * 1024 is 52428800, so this file is one byte over.
    const std::string big = WriteFile("Huge.mov", 52428801);
    app->panels().answerOpen({big});
    window->browseForAttachmentForEvents(eventId);

    ASSERT_EQ(app->panels().shown().size(), 1u);
    EXPECT_TRUE(app->panels().shown()[0].open.allowedTypes.empty());
    EXPECT_FALSE(app->panels().shown()[0].open.allowsMultipleSelection);
    // Pumping before the clock moves lets work queued by the browse call run at time zero. The
    // steps of 499 ms and 1 ms then pin the delay to exactly 500 ms.
    app->pump();
    app->clock().advance(std::chrono::milliseconds(499));
    app->pump();
    EXPECT_TRUE(app->alerts().shown().empty());
    app->clock().advance(std::chrono::milliseconds(1));
    app->pump();
    ASSERT_EQ(app->alerts().shown().size(), 1u);
    EXPECT_EQ(app->alerts().shown()[0].messageText,
              "Unable to attach selected file. The file could not be copied or exceeds maximum attachment size "
              "(50MB).");
    // An attachment is copied in: no lasting access to the original is kept.
    EXPECT_FALSE(app->defaults().objectForKey("SandboxBookmark:" + big));
}

TEST_F(ZLMACDocumentLinksTest, ChosenFilesGoToTheBridgeAndCancellingChangesNothing)
{
    const std::string plan = WriteFile("Site plan.pdf");
    app->panels().cancel();
    window->browseExternalLinkForEvents(eventId);
    EXPECT_TRUE(window->bridge()->allExternalFilePaths().empty());

    app->panels().answerOpen({plan});
    window->browseExternalLinkForEvents(eventId);
    const Names links = window->bridge()->allExternalFilePaths();
    ASSERT_EQ(links.size(), 1u);
    // The stored link may carry a prefix before the path, so just its ending is compared.
    EXPECT_TRUE(links[0].ends_with(plan)) << links[0];
    EXPECT_TRUE(app->defaults().objectForKey("SandboxBookmark:" + plan));

    const std::string picture = WriteFile("Facade.png");
    app->panels().answerOpen({picture});
    // Even with camera and photo roll both requested, the choice comes from an open panel limited
    // to image types.
    window->browseForImageForEvents_useCamera_usePhotoRoll(eventId, true, true);
    EXPECT_EQ(app->panels().shown().back().open.allowedTypes, (Names{"png", "jpg", "jpeg", "bmp", "gif", "tiff"}));
    EXPECT_TRUE(app->defaults().objectForKey("SandboxBookmark:" + picture));

    app->panels().answerOpen({WriteFile("Notes.txt")});
    window->browseForAttachmentForEvents(eventId);
    // One second is well past the 500 ms delay, so an empty alert list means no error and not one
    // still pending.
    app->clock().advance(std::chrono::seconds(1));
    app->pump();
    EXPECT_TRUE(app->alerts().shown().empty());
}

TEST_F(ZLMACDocumentLinksTest, LinksOpenOnlyAsWebMailOrFileAddressesThatRunNothing)
{
    const std::string program = WriteFile("tool");
    fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
    // This file gets no execute permission, unlike the one above, so its refusal has to rest on
    // something else.
    const std::string entry = WriteFile("launcher.desktop");
    struct Case {
        std::string link;
        std::string opened;  // empty: nothing is opened
    };
    const Case cases[] = {
        {"a%20b", "file://a%20b"},
        {"https://example.org/a b?q=1#top", "https://example.org/a%20b?q=1#top"},
        {"HTTP://example.org/", "HTTP://example.org/"},
        {"mailto:ann@example.org", "mailto:ann@example.org"},
        {"/home/ann/100% done.txt", "file:///home/ann/100%25%20done.txt"},
        {"-x", "file://-x"},
        {"javascript:alert(1)", ""},
        {"smb://server/share", ""},
        {"file://" + program, ""},
        {program, ""},
        {entry, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // The flag must make no difference: both values have to give the same result for the same
        // link.
        for (const bool isWebLink : {false, true}) {
            // The record grows across all cases, so each call is judged by the change in its
            // length.
            const std::size_t before = app->workspace().opened().size();
            window->openExternalLink_isWebLink(c.link, isWebLink);
            if (c.opened.empty()) {
                EXPECT_EQ(app->workspace().opened().size(), before);
            } else {
                ASSERT_EQ(app->workspace().opened().size(), before + 1);
                EXPECT_EQ(app->workspace().opened().back(), c.opened);
            }
        }
    }
    EXPECT_FALSE(app->log().lines().empty());
}

TEST_F(ZLMACDocumentLinksTest, RevealingDropsOnlyTheFileScheme)
{
    window->revealExternalLink("file:///srv/plans/a.pdf");
    window->revealExternalLink("/srv/plans/b.pdf");
    EXPECT_EQ(app->workspace().revealed(), (Names{"/srv/plans/a.pdf", "/srv/plans/b.pdf"}));
}

TEST_F(ZLMACDocumentLinksTest, ThePreviewShowsOneEntryAndTheArrowsMoveThroughTheGroup)
{
    PreviewPanel& panel = app->previewPanel();
    const Names paths = {"/p/one.pdf", "/p/two.pdf", "/p/three.pdf"};

    // An index outside the group shows the first entry.
    window->quicklookAttachmentGroup_atIndex(Group(paths), 5);
    EXPECT_TRUE(panel.isVisible());
    EXPECT_EQ(panel.currentController(), window.get());
    // The group has three entries but the panel is told of one, so moving between them is up to
    // the window's key handling.
    EXPECT_EQ(window->numberOfPreviewItemsInPreviewPanel(&panel), 1u);
    EXPECT_EQ(panel.currentPreviewItem(), "file:///p/one.pdf");

    // A call while the panel is showing closes it, even when the other kind of group opened it, so
    // a second call is needed to show this one.
    window->quicklookExternalLinkGroup_atIndex(Group(paths), 0);
    EXPECT_FALSE(panel.isVisible());
    window->quicklookExternalLinkGroup_atIndex(Group(paths), 0);
    ASSERT_TRUE(panel.isVisible());
    // From index 0, left stays at 0, right gives 1, up gives 2, right stops at the last entry,
    // down returns to 1, and x changes nothing yet still counts as handled.
    const std::pair<char32_t, std::int32_t> steps[] = {
        {PreviewPanelEvent::LeftArrow, 0}, {PreviewPanelEvent::RightArrow, 1}, {PreviewPanelEvent::UpArrow, 2},
        {PreviewPanelEvent::RightArrow, 2}, {PreviewPanelEvent::DownArrow, 1}, {U'x', 1},
    };
    for (const auto& [key, index] : steps) {
        EXPECT_TRUE(panel.handleEvent(Key(key)));
        EXPECT_EQ(window->quickLookIndex(), index);
    }
    EXPECT_EQ(panel.currentPreviewItem(), "file:///p/two.pdf");
    // The same arrow under another event type is declined, so the type matters as well as the key.
    EXPECT_FALSE(panel.handleEvent(PreviewPanelEvent{1, {PreviewPanelEvent::LeftArrow}}));

    // Closing the panel keeps the group.
    window->quicklookExternalLinkGroup_atIndex(Group(paths), 1);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_EQ(window->quickLookArray().size(), 3u);

    // The panel was closed just above, so this call opens it with nothing to show. The arrow is
    // still consumed, and the index must stay 0.
    window->quicklookExternalLinkGroup_atIndex(Group({}), 0);
    EXPECT_EQ(window->numberOfPreviewItemsInPreviewPanel(&panel), 0u);
    EXPECT_FALSE(panel.currentPreviewItem());
    EXPECT_TRUE(panel.handleEvent(Key(PreviewPanelEvent::RightArrow)));
    EXPECT_EQ(window->quickLookIndex(), 0);
}

TEST_F(ZLMACDocumentLinksTest, AClosedWindowLetsGoOfThePanel)
{
    window->quicklookExternalLinkGroup_atIndex(Group({"/p/one.pdf"}), 0);
    PreviewPanel& panel = app->previewPanel();
    // Without this check the null pointers below could pass for a panel the window never
    // controlled.
    ASSERT_EQ(panel.currentController(), window.get());
    // The fixture still holds the window, so the panel must be released by closing and not by
    // destruction.
    window->close();
    EXPECT_EQ(panel.currentController(), nullptr);
    EXPECT_EQ(panel.dataSource(), nullptr);
    EXPECT_EQ(panel.delegate(), nullptr);
    EXPECT_FALSE(panel.handleEvent(Key(PreviewPanelEvent::RightArrow)));
}

TEST(ZLMACLinkURLTest, OnlyFourSchemesAndFilePathsComeBackUnescaped)
{
    EXPECT_EQ(ZLMACLinkURLForText("a%20b"), "file://a%20b");
    EXPECT_EQ(ZLMACLinkURLForText("ftp://x"), std::nullopt);
    // Escaping works on UTF-8 bytes, so the one letter é becomes %C3%A9.
    EXPECT_EQ(ZLMACLinkURLForText("r\xC3\xA9sum\xC3\xA9.pdf"), "file://r%C3%A9sum%C3%A9.pdf");
    EXPECT_EQ(ZLMACLinkFilePath("file:///a%20b/c"), "/a b/c");
    // A localhost host is dropped from the path, and a link that is not a file address yields no
    // path at all.
    EXPECT_EQ(ZLMACLinkFilePath("file://localhost/x"), "/x");
    EXPECT_EQ(ZLMACLinkFilePath("https://x/"), std::nullopt);
}

}
