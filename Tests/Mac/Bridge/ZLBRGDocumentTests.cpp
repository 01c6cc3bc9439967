/*
 * Checks which messages a document sends to its window when it loads, is edited, is undone or
 * passes on a notice. The recording window keeps message texts in one list and update payloads in
 * another. OpenTemplate empties both after loading, so a test sees just what it caused itself. The
 * document does not keep the window alive and must go on working once it is gone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Bridge/ZLBRGDocument.h"
#include "Mac/Bridge/RecordingWindow.h"
#include "Shared/Document/DocumentFixture.h"

namespace {

using Messages = std::vector<std::string>;

class ZLBRGDocumentTest : public ZellTest::DocumentTest {
protected:
    std::shared_ptr<RecordingWindow> window = std::make_shared<RecordingWindow>();

    // Pending updates are flushed before the lists are cleared. In the other order they could
    // arrive later, in the middle of a test's own messages.
    std::unique_ptr<ZLBRGDocument> OpenTemplate()
    {
        ErrorReport error;
        auto document = std::make_unique<ZLBRGDocument>(window, WriteTemplateFile("start.zelltemplate"), true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        document->FlushPendingUpdates();
        window->TakeMessages();
        window->updates.clear();
        return document;
    }
};

TEST_F(ZLBRGDocumentTest, AFailedLoadSendsTheWindowNothing)
{
    ErrorReport error;
    {
        // The inner block destroys the document before the checks, so a message sent on
        // destruction would be caught as well.
        ZLBRGDocument document(window, PathFor("missing.zellzip"), error);
    }
    EXPECT_NE(error.code, 0);
    EXPECT_FALSE(error.message.empty());
    EXPECT_TRUE(window->messages.empty());
}

TEST_F(ZLBRGDocumentTest, AnEditUndoneToTheSavedStateSendsChangeDoneThenCleared)
{
    auto document = OpenTemplate();
    {
        // The group ends with the block, so the edit is complete before the messages are taken.
        auto group = document->OpenEventGroup();
        document->GetMetaTemplate()->SetName("Voyage");
    }
    Messages messages = window->TakeMessages();
    ASSERT_FALSE(messages.empty());
    // In AppKit's numbering 0 is change done and 2 is change cleared. The first edit takes the
    // document from unmodified to modified, which sends the 0.
    EXPECT_EQ(messages.front(), "updateChangeCount 0");

    // A group that leaves the modified state as it was sends neither.
    {
        auto group = document->OpenEventGroup();
        document->GetMetaTemplate()->SetName("Voyage 2");
    }
    messages = window->TakeMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "updateChangeCount 0"), 0);

    // One undo for each group. After the first the document is still modified and sends neither
    // number. The second reaches the starting state and sends the single 2.
    document->Undo();
    document->Undo();
    messages = window->TakeMessages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "updateChangeCount 2"), 1);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "updateChangeCount 0"), 0);
}

TEST_F(ZLBRGDocumentTest, EachNoticeBecomesItsMessageWithItsArgumentsAsPassed)
{
    auto document = OpenTemplate();
    document->SyncErrorUpdateRequired("Zell Timeline cannot access Ulysses project.", false);
    document->SyncErrorUpdateRequired("loading", true);
    // The two notices that nothing sends have no message.
    document->ReservedNotice1();
    document->ReservedNotice2();
    document->SyncItemEditRequired("ITEM-1");
    document->EntityTypeListUpdateRequired();
    document->ZoomSliderScaleFactorUpdateRequired();
    document->ManageEntitiesDataUpdateRequired();
    document->SyncDataIsLoading();
    document->UpdateWebKitJsonData("eyJ9");
    // These two bytes are not valid UTF-8. The message is still sent, but without a text.
    document->UpdateWebKitJsonData("\xff\xfe");
    // Eleven calls give nine messages in the order of the calls, as the two reserved notices add
    // none. Flags appear as NO and YES.
    EXPECT_EQ(window->TakeMessages(), (Messages{"syncErrorUpdateRequired Zell Timeline cannot access Ulysses project. NO",
                                                "syncErrorUpdateRequired loading YES", "syncItemEditRequired ITEM-1",
                                                "entityTypeListUpdateRequired", "zoomSliderScaleFactorUpdateRequired",
                                                "manageEntitiesDataUpdateRequired", "syncDataIsLoading",
                                                "updateWebKitJsonData", "updateWebKitJsonData"}));
    ASSERT_EQ(window->updates.size(), 2u);
    EXPECT_EQ(window->updates[0], "eyJ9");
    EXPECT_EQ(window->updates[1], std::nullopt) << "text that is not UTF-8 reaches the window as nil";
}

TEST_F(ZLBRGDocumentTest, NoticesAfterTheWindowIsGoneGoNowhere)
{
    auto document = OpenTemplate();
    // Watches the window without owning it. The assertion below it holds only if the test's
    // pointer was the last owner, that is, if the document holds no strong reference.
    std::weak_ptr<RecordingWindow> watched = window;
    window.reset();
    ASSERT_TRUE(watched.expired());
    {
        auto group = document->OpenEventGroup();
        document->GetMetaTemplate()->SetName("Alone");
    }
    // An edit, a notice and an undo each try to reach the missing window. Getting to the end
    // without a crash is the whole test.
    document->SyncItemEditRequired("ITEM");
    document->Undo();
    SUCCEED();
}

}
