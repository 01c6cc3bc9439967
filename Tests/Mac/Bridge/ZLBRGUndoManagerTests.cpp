/*
 * Checks the undo manager that the bridge hands out, first with nothing to undo and then after a
 * title change made through the bridge. Its counts, names and menu titles are compared with the
 * document's own undo manager. The edit is then undone and redone through the wrapper, so each
 * expectation depends on the calls before it.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include "Bridge/ZLBRGUndoManager.h"

namespace {

class BridgeUndoManagerTest : public ZellTest::BridgeTest {};

TEST_F(BridgeUndoManagerTest, AnswersFromTheDocumentsStacksAndIgnoresEmptyOnes)
{
    OpenBridge();
    std::shared_ptr<ZLBRGUndoManager> undo = bridge->undoManager();
    ASSERT_TRUE(undo);
    EXPECT_NE(bridge->undoManager(), undo) << "a new wrapper at each call";
    EXPECT_FALSE(undo->canUndo());
    EXPECT_FALSE(undo->canRedo());
    EXPECT_EQ(undo->undoMenuItemTitle(), "Undo ");
    EXPECT_EQ(undo->redoMenuItemTitle(), "Redo ");
    // With empty stacks these three calls must change nothing, and the change count stays 0.
    undo->undo();
    undo->redo();
    undo->undoNestedGroup();
    EXPECT_EQ(undo->changeCount(), 0);

    ZLEvent* event = Place("Before", 0);
    bridge->setEvents_title(Id(event), "After");
    // The count is read rather than assumed, so what follows is relative to it: one undo leaves
    // steps - 1 undo actions and one redo action.
    const int steps = UndoCount();
    EXPECT_EQ(undo->numberOfUndoActions(), static_cast<std::uint64_t>(steps));
    EXPECT_EQ(undo->changeCount(), steps);
    EXPECT_EQ(undo->undoActionName(), document->GetUndoManager()->GetUndoName());
    EXPECT_EQ(undo->undoMenuItemTitle(), "Undo " + undo->undoActionName());
    EXPECT_EQ(undo->undoMenuTitleForUndoActionName("Event Title"), "Undo Event Title");
    EXPECT_EQ(undo->redoMenuTitleForUndoActionName("Remove Event"), "Redo Remove Event");

    // The wrapper undoes on the stacks alone: the window hears nothing of it.
    window->TakeMessages();
    undo->undo();
    EXPECT_EQ(event->GetTitle(), "Before");
    EXPECT_TRUE(window->messages.empty());
    EXPECT_EQ(undo->numberOfUndoActions(), static_cast<std::uint64_t>(steps - 1));
    EXPECT_EQ(undo->changeCount(), steps - 1);
    EXPECT_EQ(undo->numberOfRedoActions(), 1u);
    EXPECT_TRUE(undo->canRedo());
    EXPECT_EQ(undo->redoMenuItemTitle(), "Redo " + undo->redoActionName());
    undo->redo();
    EXPECT_EQ(event->GetTitle(), "After");
    undo->undoNestedGroup();
    EXPECT_EQ(event->GetTitle(), "Before");
    EXPECT_TRUE(window->messages.empty());
    EXPECT_FALSE(undo->isUndoing());
    EXPECT_FALSE(undo->isRedoing());

    EXPECT_EQ(ZLBRGUndoManager::initWithUndoManager(nullptr), nullptr);
}

}
