/*
 * Checks undo items, item groups and the manager by the values they restore, their counters and
 * names, and their exact printed text. A setter call on a Cell registers an action that puts the
 * earlier value back; EndGroup turns the actions collected since BeginGroup into one step. Undoing
 * a step runs its actions last to first, and what they register meanwhile becomes the redo step,
 * so redo exists only where an action registers its inverse. The fixture ties one manager to one
 * cell, while the lower-level tests build items directly.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Library/FMUndoGroup.h"
#include "Library/FMUndoManager.h"
#include "Library/FMUndoSingleItem.h"
#include "Support/UndoFixtures.h"

using namespace FMLibrary;

namespace {

using ZellTest::Cell;

// Runs print with standard output redirected and returns what it wrote. GoogleTest allows one
// stdout capture at a time, so print must not start one itself.
std::string Captured(const std::function<void()>& print)
{
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

struct UndoManagerTest : testing::Test {
    UndoManagerTest()
    {
        manager.Enable();
        cell.SetUndoManager(&manager);
    }
    // One user operation: a named group around some setter calls.
    void Operation(std::initializer_list<int> values)
    {
        manager.BeginGroup("Group");
        for (int v : values) {
            cell.SetValue(v);
        }
        manager.EndGroup();
    }

    // Declared before the cell, which holds a pointer to it: members are destroyed in reverse
    // order, so the manager outlives the cell.
    FMUndoManager manager;
    Cell cell;
};

}

TEST(FMUndoItem, PrintWritesTheExactDebugLines)
{
    FMUndoSingleItem single([] {}, "Event Title", 0);
    EXPECT_EQ(Captured([&] { single.Print(2); }), "\t\tSingle Item: Event Title[context: 0]\n");

    FMUndoGroup group("Group");
    group.AddItem(FMUndoSingleItem::Create([] {}, "Sync Note", 1));
    auto inner = std::make_unique<FMUndoGroup>();
    inner->AddItem(FMUndoSingleItem::Create([] {}, -7));
    group.AddItem(std::move(inner));
    // A group prints its braces at the given depth and its items one tab deeper, so the inner
    // single item starts with three tabs. The name given to a group is not printed.
    EXPECT_EQ(Captured([&] { group.Print(1); }),
              "\tUndo Group {\n"
              "\t\tSingle Item: Sync Note[context: 1]\n"
              "\t\tUndo Group {\n"
              "\t\t\tSingle Item: [context: -7]\n"
              "\t\t}\n"
              "\t}\n");
}

TEST(FMUndoItem, GroupRunsItsItemsLastToFirstOnceAndCountsNestedSingles)
{
    std::vector<int> order;
    FMUndoGroup group;
    group.AddItem(FMUndoSingleItem::Create([&] { order.push_back(1); }, 0));
    auto inner = std::make_unique<FMUndoGroup>();
    inner->AddItem(FMUndoSingleItem::Create([&] { order.push_back(2); }, 0));
    inner->AddItem(FMUndoSingleItem::Create([&] { order.push_back(3); }, 0));
    group.AddItem(std::move(inner));
    group.AddItem(std::make_unique<FMUndoGroup>());
    // Count adds up the single items at any depth and gives nothing for a group itself: 1 direct,
    // 2 nested and 0 from the empty group make 3.
    EXPECT_EQ(group.Count(), 3);

    // The nested group runs at its own place in the reversed order and reverses its own items too:
    // 3, 2, then 1. Performing also empties the group, so the second call adds nothing.
    group.Perform();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(group.Count(), 0);
    group.Perform();
    EXPECT_EQ(order.size(), 3u);

    // A single item, unlike a group, keeps its action after running, so two calls add two entries
    // to the three already there.
    FMUndoSingleItem single([&] { order.push_back(9); }, 0);
    single.Perform();
    single.Perform();
    EXPECT_EQ(order.size(), 5u);
}

TEST(FMUndoItem, NamesFromLiteralsAndTextsReadBackAndRename)
{
    std::string built = std::string("Event ") + "Title";
    FMUndoSingleItem fromText([] {}, built, 0);
    built = "changed";
    EXPECT_EQ(fromText.GetName(), "Event Title");
    FMUndoSingleItem fromLiteral([] {}, "A literal name longer than a short string", 0);
    EXPECT_EQ(fromLiteral.GetName(), "A literal name longer than a short string");
    fromLiteral.SetName("Renamed");
    EXPECT_EQ(fromLiteral.GetName(), "Renamed");
    EXPECT_EQ(FMUndoSingleItem([] {}, 0).GetName(), "");
}

// Items are recycled per thread; one made, recycled and released on a thread that then ends
// must leave the other threads' items intact.
TEST(FMUndoItem, ItemsMadeAndDroppedOnAnEndingThreadLeaveOthersIntact)
{
    int runs = 0;
    std::unique_ptr<FMUndoItem> kept = FMUndoSingleItem::Create([&runs] { ++runs; }, "Kept", 0);
    std::thread worker([] {
        FMUndoManager manager;
        manager.Enable();
        manager.BeginGroup("Group");
        for (int i = 0; i < 5000; ++i) {
            manager.RegisterUndo([] {}, "Worker", 0);
        }
        manager.EndGroup();
        manager.Undo();
    });
    // Joining first makes sure the worker has ended before new items are made here, so trouble
    // with storage it used could show in the items below.
    worker.join();
    std::vector<std::unique_ptr<FMUndoItem>> fresh;
    for (int i = 0; i < 100; ++i) {
        fresh.push_back(FMUndoSingleItem::Create([&runs] { ++runs; }, 0));
    }
    kept->Perform();
    for (auto& item : fresh) {
        item->Perform();
    }
    EXPECT_EQ(runs, 101);
    EXPECT_EQ(kept->GetName(), "Kept");
}

TEST_F(UndoManagerTest, PrintUndoAndRedoStacksExactly)
{
    EXPECT_EQ(Captured([&] { manager.PrintUndoStack(); }),
              "\t\tUndo Stack {\n\t\t}\n\n\t\t AND CURRENT GROUP:\n\t\t\tNULL\n\n");

    Operation({1});
    manager.BeginGroup("Group");
    EXPECT_EQ(Captured([&] { manager.PrintUndoStack(); }),
              "\t\tUndo Stack {\n"
              "\t\t\tStack Index 0:\n"
              "\t\t\t\tUndo Group {\n"
              "\t\t\t\t\tSingle Item: Cell Value[context: 0]\n"
              "\t\t\t\t}\n"
              "\t\t}\n"
              "\n"
              "\t\t AND CURRENT GROUP:\n"
              "\t\t\tUndo Group {\n"
              "\t\t\t}\n"
              "\n\n");
    manager.EndGroup();

    manager.Undo();
    EXPECT_EQ(Captured([&] { manager.PrintRedoStack(); }),
              "\t\tRedo Stack {\n"
              "\t\t\tStack Index 0:\n"
              "\t\t\t\tUndo Group {\n"
              "\t\t\t\t\tSingle Item: Cell Value[context: 0]\n"
              "\t\t\t\t}\n"
              "\t\t}\n");
}

TEST_F(UndoManagerTest, UndoAndRedoRestoreValuesAndMoveTheCounters)
{
    // Values go 0, 1, 2 in the first step and 2, 3 in the second, so undo passes through 2 and 0
    // without stopping at 1. The change count falls with each undo and rises with each redo.
    Operation({1, 2});
    Operation({3});
    EXPECT_EQ(cell.value, 3);
    EXPECT_EQ(manager.GetUndoCount(), 2);
    EXPECT_EQ(manager.GetChangeCount(), 2);

    manager.Undo();
    EXPECT_EQ(cell.value, 2);
    manager.Undo();
    EXPECT_EQ(cell.value, 0);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(manager.GetRedoCount(), 2);
    EXPECT_EQ(manager.GetRedoName(), "Group");
    EXPECT_EQ(manager.GetChangeCount(), 0);

    manager.Redo();
    EXPECT_EQ(cell.value, 2);
    manager.Redo();
    EXPECT_EQ(cell.value, 3);
    EXPECT_EQ(manager.GetUndoName(), "Group");
    EXPECT_EQ(manager.GetChangeCount(), 2);
    EXPECT_FALSE(manager.IsUndoing());
    EXPECT_FALSE(manager.IsRedoing());

    // Round trips keep working: each step is rebuilt from the inverse actions.
    manager.Undo();
    manager.Redo();
    EXPECT_EQ(cell.value, 3);
}

TEST_F(UndoManagerTest, UndoPastASaveGoesNegativeAndRedoComesBack)
{
    Operation({1});
    manager.MarkSaved();
    manager.MarkAutosaved();
    EXPECT_EQ(manager.GetChangesSinceSave(), 0);

    // The save was marked at change count 1 and the undo lowers the count to 0, so the distance is
    // 0 - 1 = -1.
    manager.Undo();
    EXPECT_EQ(manager.GetChangesSinceSave(), -1);
    EXPECT_EQ(manager.GetChangesSinceAutosave(), -1);
    EXPECT_EQ(manager.GetChangeCount(), 0);
    manager.Redo();
    EXPECT_EQ(manager.GetChangesSinceSave(), 0);
    EXPECT_EQ(manager.GetChangeCount(), 1);
}

TEST_F(UndoManagerTest, AnyRegistrationOutsideUndoEmptiesTheRedoStack)
{
    Operation({1});
    Operation({2});
    manager.Undo();
    manager.Undo();
    ASSERT_EQ(manager.GetRedoCount(), 2);

    // Redo registers while redoing: the rest of the redo stack survives.
    manager.Redo();
    EXPECT_EQ(manager.GetRedoCount(), 1);

    // Even a registration that only went into an open group empties it.
    manager.BeginGroup("Group");
    cell.SetValue(5);
    EXPECT_EQ(manager.GetRedoCount(), 0);
    manager.EndGroup();
}

TEST_F(UndoManagerTest, EmptyGroupIsNotRegisteredAndIsDiscardedByTheNextOne)
{
    manager.BeginGroup("Nothing");
    manager.EndGroup();
    EXPECT_EQ(manager.GetUndoCount(), 0);
    EXPECT_EQ(manager.GetChangeCount(), 0);
    // An ended empty group stays the manager's current group and is still printed as such; with
    // the undo count at 0, the match cannot come from the stack. The next BeginGroup replaces it,
    // name included.
    EXPECT_NE(Captured([&] { manager.PrintUndoStack(); }).find("\t\t\tUndo Group {\n"), std::string::npos);

    Operation({4});
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetUndoName(), "Group");
}

TEST_F(UndoManagerTest, NestedGroupsMakeOneStepNamedAfterTheOutermost)
{
    manager.BeginGroup("Outer");
    cell.SetValue(1);
    manager.BeginGroup("Inner");
    cell.SetValue(2);
    manager.EndGroup();
    EXPECT_EQ(manager.GetUndoCount(), 0);
    manager.EndGroup();
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetUndoName(), "Outer");
    // More ends than begins leave the depth at 0.
    manager.EndGroup();
    EXPECT_EQ(manager.GetGroupDepth(), 0);
    manager.Undo();
    EXPECT_EQ(cell.value, 0);
}

TEST_F(UndoManagerTest, UndoInsideACallersGroupClosesTheGroupFirst)
{
    Operation({1});
    manager.BeginGroup("Group");
    cell.SetValue(9);
    // Undo closes the open group first, so its change from 1 to 9 becomes the second step, and
    // that step is the one undone. The caller's own EndGroup afterwards finds depth 0 and changes
    // nothing.
    manager.Undo();
    // The group's change became a step of its own and was undone; the earlier step is kept.
    EXPECT_EQ(cell.value, 1);
    EXPECT_EQ(manager.GetGroupDepth(), 0);
    manager.EndGroup();
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetRedoCount(), 1);
    manager.Redo();
    EXPECT_EQ(cell.value, 9);
    manager.Undo();
    manager.Undo();
    EXPECT_EQ(cell.value, 0);

    // Redo inside a group that holds a change: the change is kept and, being new, ends redo.
    manager.BeginGroup("Group");
    cell.SetValue(5);
    manager.Redo();
    manager.EndGroup();
    EXPECT_EQ(cell.value, 5);
    EXPECT_EQ(manager.GetRedoCount(), 0);
    manager.Undo();
    EXPECT_EQ(cell.value, 0);
}

TEST_F(UndoManagerTest, UndoOfAStepThatRegistersNothingLeavesNoRedo)
{
    Operation({1});
    // Registered outside a group, the item becomes a step by itself. Its action registers no
    // inverse, so undoing it leaves no redo step, and the change count stays at 2 instead of
    // dropping to 1.
    manager.RegisterUndo([] {}, "Silent", 0);
    EXPECT_EQ(manager.GetUndoCount(), 2);
    manager.Undo();
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetRedoCount(), 0);
    EXPECT_EQ(manager.GetChangeCount(), 2);
}

TEST_F(UndoManagerTest, DisabledManagerTakesNothing)
{
    manager.Disable();
    std::unique_ptr<FMUndoItem> item = FMUndoSingleItem::Create([] {}, "Kept", 0);
    // The item is passed by reference: a refusal leaves it with the caller, and acceptance moves
    // it out and leaves null, as the second call below shows.
    manager.RegisterItem(item);
    EXPECT_NE(item, nullptr);
    cell.SetValue(3);
    manager.BeginGroup("Group");
    EXPECT_EQ(manager.GetGroupDepth(), 0);
    EXPECT_FALSE(manager.CanUndo());
    EXPECT_EQ(manager.GetChangeCount(), 0);

    // A record without a manager drops its actions.
    Cell orphan;
    orphan.SetValue(1);
    EXPECT_EQ(orphan.GetUndoManager(), nullptr);

    manager.Enable();
    manager.RegisterItem(item);
    EXPECT_EQ(item, nullptr);
    EXPECT_EQ(manager.GetUndoName(), "Kept");
}

TEST_F(UndoManagerTest, UndoAndRedoOnEmptyStacksDoNothing)
{
    EXPECT_EQ(manager.GetUndoName(), "");
    EXPECT_EQ(manager.GetRedoName(), "");
    manager.Undo();
    manager.Redo();
    EXPECT_EQ(manager.GetChangeCount(), 0);
    EXPECT_FALSE(manager.IsUndoing());
}

TEST_F(UndoManagerTest, ContextRemovalDropsWholeAndPartGroupsAndCutsHistoryOnlyForUndo)
{
    auto syncOnly = [&](const std::string& name) {
        manager.BeginGroup(name);
        manager.RegisterUndo([] {}, "Sync A", 1);
        manager.RegisterUndo([] {}, "Sync B", 1);
        manager.EndGroup();
    };
    syncOnly("First");
    manager.BeginGroup("Mixed");
    manager.RegisterUndo([] {}, "Sync C", 1);
    cell.SetValue(1);
    manager.EndGroup();
    syncOnly("Third");
    manager.MarkSaved();
    manager.MarkAutosaved();

    // First and Third hold context 1 alone and vanish; Mixed loses Sync C and keeps the cell's
    // item with context 0. The change count stays at 3, as nothing was undone, so the cut flags
    // are what tell that the stack no longer reaches back over those changes.
    manager.RemoveItemsWithContext(1);
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetUndoName(), "Mixed");
    EXPECT_TRUE(manager.IsHistoryCut());
    EXPECT_TRUE(manager.IsHistoryCutSinceSave());
    EXPECT_TRUE(manager.IsHistoryCutSinceAutosave());
    EXPECT_EQ(manager.GetChangesSinceSave(), 0);
    EXPECT_EQ(manager.GetChangeCount(), 3);
    testing::internal::CaptureStdout();
    manager.PrintUndoStack();
    std::string dump = testing::internal::GetCapturedStdout();
    EXPECT_EQ(dump.find("Sync"), std::string::npos);
    EXPECT_NE(dump.find("Cell Value"), std::string::npos);

    manager.MarkSaved();
    EXPECT_FALSE(manager.IsHistoryCutSinceSave());
    EXPECT_TRUE(manager.IsHistoryCutSinceAutosave());
    EXPECT_TRUE(manager.IsHistoryCut());
}

TEST_F(UndoManagerTest, ContextRemovalFromTheRedoStackAloneCutsNothing)
{
    manager.BeginGroup("Group");
    // The action registers its inverse with context 1 as well, so after both undos the redo stack
    // holds one step of that context and one of the cell's.
    manager.RegisterUndo([&] { manager.RegisterUndo([] {}, "Sync Back", 1); }, "Sync", 1);
    manager.EndGroup();
    Operation({1});
    manager.Undo();
    manager.Undo();
    ASSERT_EQ(manager.GetRedoCount(), 2);

    manager.RemoveItemsWithContext(1);
    EXPECT_EQ(manager.GetRedoCount(), 1);
    EXPECT_FALSE(manager.IsHistoryCut());
    EXPECT_FALSE(manager.IsHistoryCutSinceSave());
    EXPECT_FALSE(manager.IsHistoryCutSinceAutosave());

    // Other contexts are untouched.
    manager.RemoveItemsWithContext(2);
    EXPECT_EQ(manager.GetRedoCount(), 1);
}

TEST_F(UndoManagerTest, UndoStepKeepsWhatItRestoresAliveUntilItRuns)
{
    auto shared = std::make_shared<int>(41);
    std::weak_ptr<int> watch = shared;
    manager.BeginGroup("Group");
    // After shared.reset() the copy in the lambda is the last owner, so the object lives as long
    // as the step. Undo sets 41 + 1 = 42 and then frees the action, which ends the object.
    manager.RegisterUndo([kept = shared, this] { cell.SetValue(*kept + 1); }, "Restore", 0);
    manager.EndGroup();
    shared.reset();
    EXPECT_FALSE(watch.expired());
    manager.Undo();
    EXPECT_EQ(cell.value, 42);
    EXPECT_TRUE(watch.expired());
}

TEST_F(UndoManagerTest, UndoRequestedWhileUndoingIsIgnored)
{
    Operation({1});
    manager.BeginGroup("Group");
    // The group runs in reverse: the cell goes back from 2 to 1, then this action asks for Undo
    // and Redo. Were the nested Undo obeyed, the first step would go too and leave 0.
    manager.RegisterUndo([&] {
        manager.Undo();
        manager.Redo();
    }, "Reentrant", 0);
    cell.SetValue(2);
    manager.EndGroup();

    manager.Undo();
    EXPECT_EQ(cell.value, 1);
    EXPECT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetRedoCount(), 1);
    manager.Redo();
    EXPECT_EQ(cell.value, 2);
}

TEST_F(UndoManagerTest, StepStaysOnTheStackWhileItRuns)
{
    int countDuring = -1;
    std::string nameDuring;
    bool undoingDuring = false;
    manager.BeginGroup("Rename");
    manager.RegisterUndo([&] {
        // The step is taken off the stack after its actions have run, so they still see a count of
        // 1 and their own step's name; the count is 0 once Undo returns.
        countDuring = manager.GetUndoCount();
        nameDuring = manager.GetUndoName();
        undoingDuring = manager.IsUndoing();
    }, "Probe", 0);
    manager.EndGroup();
    manager.Undo();
    EXPECT_EQ(countDuring, 1);
    EXPECT_EQ(nameDuring, "Rename");
    EXPECT_TRUE(undoingDuring);
    EXPECT_EQ(manager.GetUndoCount(), 0);
}

// Steps may own what earlier steps restore (a removed record kept alive by its undo action), so
// the manager lets go of the newest first: the open group, then redo and undo from the top down.
TEST(FMUndoManager, ReleasesStepsNewestFirst)
{
    // Declared before the manager, so that it still exists if a failed assertion returns early and
    // the manager's destruction logs into it.
    std::vector<std::string> released;
    struct Held {
        std::vector<std::string>* log;
        std::string name;
        ~Held() { log->push_back(name); }
    };
    auto holding = [&](const std::string& name) {
        return [held = std::shared_ptr<Held>(new Held{&released, name})] {};
    };
    auto manager = std::make_unique<FMUndoManager>();
    manager->Enable();
    manager->RegisterUndo(holding("undo 0"), "Undo 0", 0);
    manager->RegisterUndo(holding("undo 1"), "Undo 1", 0);
    // Each undone step leaves an inverse on the redo stack that holds its own object.
    manager->RegisterUndo([&] { manager->RegisterUndo(holding("redo 1"), "Redo", 0); }, "Step 3", 0);
    manager->RegisterUndo([&] { manager->RegisterUndo(holding("redo 0"), "Redo", 0); }, "Step 4", 0);
    // Step 4 is undone first and leaves "redo 0" at the bottom, then Step 3 puts "redo 1" on top.
    // Hence clearing the redo stack from the top releases "redo 1" before "redo 0".
    manager->Undo();
    manager->Undo();
    ASSERT_EQ(manager->GetRedoCount(), 2);
    released.clear();

    manager->BeginGroup("Group");
    manager->RegisterUndo(holding("open"), "Open", 0);
    EXPECT_EQ(released, (std::vector<std::string>{"redo 1", "redo 0"}));
    released.clear();

    manager.reset();
    EXPECT_EQ(released, (std::vector<std::string>{"open", "undo 1", "undo 0"}));
}
