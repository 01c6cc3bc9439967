/*
 * Checks edits to a binder project: creating, moving, trashing, deleting and restoring items, the
 * inbox, and numbering. The project holds its tree twice, as items and as the XML elements they
 * stand for, and an edit must change both alike, which the tests compare. Each test resets the
 * shared services first and works in package folders of its own, so no edit carries over into
 * another test. Where the saved form matters, the package is read back from disk or opened again.
 * Ids and expected orders come from the items fixture or from a small package written in the test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ScrivenerItemHelpers.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;
using namespace ScrivenerTest;

namespace {

// Reaches the Binder element as the parent of the first root item's element, so the project must
// have at least one root item.
const FMXmlElement* BinderOf(ZLScrivenerProject& project)
{
    return static_cast<ZLScrivenerDocument*>(project.GetRootItems().front())->GetElement()->GetParent();
}

// Fails when an item's element is missing from its parent's list or out of order. Elements that no
// item stands for are passed over, so this alone does not catch a stray element left behind.
void ExpectSameShape(ZLScrivenerProject& project)
{
    EXPECT_TRUE(SameShape(project.GetRootItems(), BinderOf(project)));
}

TEST(ScrivenerBinderEditTest, NewItemsLandWhereTheyBelongWithTheirNumbersAndEveryProperty)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Binder/create", &package);
    ASSERT_TRUE(project);

    std::string made;
    // Adding at the root puts the item before the trash, not after it, as the order below shows.
    project->CreateItem({{"Title", "First"}}, "#", [&](const std::string& id) { made = id; });
    ASSERT_FALSE(made.empty());  // the completion ran before the call returned
    EXPECT_EQ(Ids(project->GetRootItems()), (std::vector<std::string>{kDraft, kResearch, made, kTrash}));
    EXPECT_EQ(project->FindItem(made)->GetBinderId(), 0);  // a version-2 file numbers nothing

    std::string second;
    // Each of these properties ends up somewhere else on disk: the title in its own element, the
    // label as the id 1, the synopsis in a text file, and place as a custom field. The checks
    // after Save look at each one.
    project->CreateItemAt({{"Title", "Second"}, {"Label", "Red"}, {"Synopsis", "Plan."}, {"place", "Dock"}},
                          kChapter, 0, [&](const std::string& id) { second = id; });
    std::string third;
    project->CreateItem({}, kChapter, [&](const std::string& id) { third = id; });
    // The first new item took 0, so this one takes 1; the number is also written as its ID below.
    EXPECT_EQ(project->FindItem(second)->GetBinderId(), 1);
    EXPECT_EQ(Ids(project->FindItem(kChapter)->GetChildren()), (std::vector<std::string>{second, kScene, third}));
    // An item made from no properties still has a Title property.
    EXPECT_EQ(project->FindItem(third)->GetProperties().count("Title"), 1u);

    std::string folder;
    project->CreateFolder({{"Title", "Part"}}, kDraft, [&](const std::string& id) { folder = id; });
    EXPECT_EQ(project->FindItem(folder)->GetType(), "folder");
    EXPECT_EQ(project->GetRootItems().front()->GetChildren().back()->GetId(), folder);
    ExpectSameShape(*project);

    ASSERT_TRUE(project->Save());
    auto saved = ReadBack(package);
    ASSERT_TRUE(saved);
    const FMXmlElement* written = FindBinderItem(*saved->GetRoot(), second);
    ASSERT_TRUE(written);
    EXPECT_EQ(AttributeOf(written, "ID"), "1");
    EXPECT_EQ(AttributeOf(written, "Type"), "Text");
    EXPECT_EQ(TextAt(written, "Title"), "Second");
    EXPECT_EQ(TextAt(written, "MetaData/LabelID"), "1");
    EXPECT_EQ(CustomValue(written, "place"), "Dock");
    EXPECT_EQ(ZellTest::FileText(package + "/Files/Data/" + second + "/synopsis.txt"), "Plan.");
    EXPECT_EQ(AttributeOf(FindBinderItem(*saved->GetRoot(), folder), "Type"), "Folder");
    // An item made without a synopsis gets no folder.
    EXPECT_FALSE(fs::exists(package + "/Files/Data/" + third));
}

TEST(ScrivenerBinderEditTest, OldFormatNumbersContinueAboveTheFile)
{
    ZellTest::ResetTestServices();
    auto project = Open(ZellTest::WriteScrivenerPackage(
        "Binder/numbers", "Old",
        "<?xml version=\"1.0\"?>\n<ScrivenerProject><Binder>"
        "<BinderItem ID=\"0\" Type=\"DraftFolder\"><Title>Draft</Title><Children>"
        "<BinderItem ID=\"41\" Type=\"Text\"/></Children></BinderItem>"
        "<BinderItem ID=\"3\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem></Binder></ScrivenerProject>\n"));
    ASSERT_TRUE(project);
    // The highest number in the file is 41, on a nested item, so the next is 42. The call uses
    // that number up, which is why the item made below gets 43.
    EXPECT_EQ(project->NextBinderId(), 42);
    std::string made;
    project->CreateItem({}, "", [&](const std::string& id) { made = id; });
    EXPECT_EQ(project->FindItem(made)->GetBinderId(), 43);
}

TEST(ScrivenerBinderEditTest, TheInboxIsMadeOnceBeforeTheTrashAndNamedInTheOwnBlock)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Binder/inbox", &package);
    ASSERT_TRUE(project);
    ZLSyncItem* inbox = project->GetInboxItem();
    ASSERT_TRUE(inbox);
    EXPECT_EQ(project->GetInboxItem(), inbox);
    EXPECT_EQ(inbox->GetTitle(), "Inbox");
    EXPECT_EQ(inbox->GetType(), "folder");
    EXPECT_EQ(Ids(project->GetRootItems()), (std::vector<std::string>{kDraft, kResearch, inbox->GetId(), kTrash}));
    const std::string inboxId = inbox->GetId();
    // Save is not called in this test, so the inbox found in the file must have reached the disk
    // by the time Close returns.
    project->Close();

    auto saved = ReadBack(package);
    ASSERT_TRUE(saved);
    EXPECT_EQ(TextAt(saved->GetRoot(), "UserProjectData/ZellTimeline/SyncInbox"), inboxId);
    EXPECT_EQ(TextAt(FindBinderItem(*saved->GetRoot(), inboxId), "Title"), "Inbox");
    project = Open(package);
    ASSERT_TRUE(project);
    // The reopened project must recognise the inbox it stored; if it did not, it would make a new
    // one and the id would differ.
    ASSERT_TRUE(project->GetInboxItem());
    EXPECT_EQ(project->GetInboxItem()->GetId(), inboxId);

    // A deleted inbox is made again rather than handed out after it is gone.
    project->DeleteItem(inboxId);
    ASSERT_TRUE(project->GetInboxItem());
    EXPECT_NE(project->GetInboxItem()->GetId(), inboxId);
}

TEST(ScrivenerBinderEditTest, MovesGoWhereAskedAndRefuseWhatWouldBreakTheTree)
{
    ZellTest::ResetTestServices();
    struct Case {
        const char* label;
        std::string id;
        std::string parent;
        int index;
        std::vector<std::string> roots;
        std::vector<std::string> draftChildren;
    };
    const std::vector<std::string> roots{kDraft, kResearch, kTrash};
    const std::vector<std::string> draft{kChapter, kUntitled, kBare};
    // The first five moves succeed, and the other seven must leave both lists as they were: the
    // three special folders stay put, an item cannot go under itself or its descendants, and an
    // unknown id is ignored. An index past the end, such as 99, means last, which at the root is
    // even after the trash.
    const Case cases[] = {
        {"first at the root", kBare, "#", 0, {kBare, kDraft, kResearch, kTrash}, {kChapter, kUntitled}},
        {"last at the root", kBare, "#", 99, {kDraft, kResearch, kTrash, kBare}, {kChapter, kUntitled}},
        {"unknown parent is the root", kBare, "nothing", 1, {kDraft, kBare, kResearch, kTrash}, {kChapter, kUntitled}},
        {"within the parent", kBare, kDraft, 0, roots, {kBare, kChapter, kUntitled}},
        {"into a child", kUntitled, kChapter, -1, roots, {kChapter, kBare}},
        {"the draft folder", kDraft, "#", 2, roots, draft},
        {"the research folder", kResearch, kDraft, 0, roots, draft},
        {"the trash folder", kTrash, "#", 0, roots, draft},
        {"under itself", kChapter, kChapter, 0, roots, draft},
        {"under its own child", kChapter, kScene, 0, roots, draft},
        {"the draft under its grandchild", kDraft, kScene, 0, roots, draft},
        {"an unknown id", "nothing", "#", 0, roots, draft},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case starts from a new copy, Binder/move0 to Binder/move11, as a move changes the
        // tree. This index only numbers the folders; the target position is c.index.
        auto project = OpenItems("Binder/move" + std::to_string(index++));
        ASSERT_TRUE(project);
        project->MoveItem(c.id, c.parent, c.index);
        EXPECT_EQ(Ids(project->GetRootItems()), c.roots) << c.label;
        EXPECT_EQ(Ids(project->FindItem(kDraft)->GetChildren()), c.draftChildren) << c.label;
        // The fixture has seven items, and a move must neither lose nor add one. The count also
        // accounts for an item that went under the chapter, which the two lists do not show.
        EXPECT_EQ(project->GetItemsById().size(), 7u) << c.label;
        ExpectSameShape(*project);
    }
}

TEST(ScrivenerBinderEditTest, TrashAndRestoreKeepTheItemWhole)
{
    ZellTest::ResetTestServices();
    auto project = OpenItems("Binder/trash");
    ASSERT_TRUE(project);
    std::string parentId;
    // A start value that is no valid position, so the 0 expected below must have been written by
    // the lookup.
    int index = -5;
    project->MoveItemToTrash(kBare);
    project->MoveItemToTrash(kChapter);
    EXPECT_EQ(Ids(project->FindItem(kTrash)->GetChildren()), (std::vector<std::string>{kBare, kChapter}));
    EXPECT_EQ(project->GetItemLocation(kScene, parentId, index), project->FindItem(kScene));
    EXPECT_EQ(parentId, kChapter);
    EXPECT_EQ(index, 0);
    project->MoveItemToTrash(kTrash);
    EXPECT_EQ(project->GetRootItems().back()->GetId(), kTrash);

    // Only the untitled item was left in the draft, so index 0 puts the chapter ahead of it. The
    // bare item stays in the trash.
    project->RestoreFromTrash(kChapter, kDraft, 0);
    EXPECT_EQ(Ids(project->FindItem(kDraft)->GetChildren()), (std::vector<std::string>{kChapter, kUntitled}));
    EXPECT_EQ(project->FindItem(kScene)->GetParent(), project->FindItem(kChapter));
    ExpectSameShape(*project);

    EXPECT_EQ(project->GetItemLocation(kResearch, parentId, index), project->FindItem(kResearch));
    EXPECT_EQ(parentId, "#");
    EXPECT_EQ(index, 1);
    // An unknown id returns null and must leave the caller's variable alone.
    parentId = "kept";
    EXPECT_EQ(project->GetItemLocation("nothing", parentId, index), nullptr);
    EXPECT_EQ(parentId, "kept");
}

TEST(ScrivenerBinderEditTest, ADeletedSubtreeIsGoneAndARestoreBringsTheItemBackInPlace)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Binder/delete", &package);
    ASSERT_TRUE(project);
    std::string parentId;
    int index = -1;
    // The place, properties and type are read before the delete, since the item is gone after it
    // and RestoreItem needs them handed back.
    ZLSyncItem* chapter = project->GetItemLocation(kChapter, parentId, index);
    ASSERT_TRUE(chapter);
    const auto properties = chapter->GetProperties();
    const std::string type = chapter->GetType();

    // Deleting a special folder or an unknown id does nothing, so the count stays at seven.
    for (const std::string& special : {kDraft, kResearch, kTrash})
        project->DeleteItem(special);
    project->DeleteItem("nothing");
    EXPECT_EQ(project->GetItemsById().size(), 7u);

    project->DeleteItem(kChapter);
    EXPECT_EQ(project->FindItem(kChapter), nullptr);
    EXPECT_EQ(project->FindItem(kScene), nullptr);
    EXPECT_EQ(project->GetItemsById().size(), 5u);
    EXPECT_EQ(Ids(project->FindItem(kDraft)->GetChildren()), (std::vector<std::string>{kUntitled, kBare}));
    ExpectSameShape(*project);

    project->RestoreItem(kChapter, 17, parentId, index, type, properties);
    // A second restore of the same id changes nothing.
    project->RestoreItem(kChapter, 18, parentId, 0, "folder", {});
    ZLSyncItem* restored = project->FindItem(kChapter);
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->GetBinderId(), 17);
    EXPECT_EQ(restored->GetType(), type);
    EXPECT_EQ(restored->GetProperties(), properties);
    EXPECT_EQ(Ids(project->FindItem(kDraft)->GetChildren()), (std::vector<std::string>{kChapter, kUntitled, kBare}));
    ExpectSameShape(*project);

    ASSERT_TRUE(project->Save());
    auto saved = ReadBack(package);
    ASSERT_TRUE(saved);
    const FMXmlElement* written = FindBinderItem(*saved->GetRoot(), kChapter);
    ASSERT_TRUE(written);
    EXPECT_EQ(TextAt(written, "Title"), "Chapter 1");
    EXPECT_EQ(AttributeOf(written, "ID"), "17");
    // Restoring brings back the item alone, not the children it had when deleted.
    EXPECT_EQ(FindBinderItem(*saved->GetRoot(), kScene), nullptr);
    // The restored item's synopsis file stays as it was: the item had none.
    EXPECT_FALSE(fs::exists(package + "/Files/Data/" + kChapter));
}

// Elements that no item stands for (an old-format item without a number) keep their place
// among the others through inserts and moves.
TEST(ScrivenerBinderEditTest, ElementsWithoutAnItemNeverShiftTheOrder)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Binder/skipped", "Old",
        "<?xml version=\"1.0\"?>\n<ScrivenerProject><Binder>"
        "<BinderItem ID=\"0\" UUID=\"D0\" Type=\"DraftFolder\"><Title>Draft</Title><Children>"
        "<BinderItem ID=\"1\" UUID=\"C1\"/><BinderItem UUID=\"S\"/><BinderItem ID=\"2\" UUID=\"C2\"/>"
        "</Children></BinderItem>"
        "<BinderItem UUID=\"R\"/>"
        "<BinderItem ID=\"3\" UUID=\"T\" Type=\"TrashFolder\"><Title>Trash</Title></BinderItem></Binder></ScrivenerProject>\n");
    auto project = Open(package);
    ASSERT_TRUE(project);
    const FMXmlElement* binder = BinderOf(*project);
    const FMXmlElement* children = static_cast<ZLScrivenerDocument*>(project->FindItem("D0"))->GetElement()->GetChild("Children");

    project->MoveItem("C2", "D0", 1);  // after C1 and the skipped element, before nothing
    EXPECT_EQ(ElementIds(children), (std::vector<std::string>{"C1", "S", "C2"}));
    // With C1 taken out, C2 is the only item left, so index 1 is the end and C1 follows it. The
    // index counts items, not elements such as S.
    project->MoveItem("C1", "D0", 1);
    EXPECT_EQ(ElementIds(children), (std::vector<std::string>{"S", "C2", "C1"}));
    // Index 0 means before the first item, C2, so the element S stays in front.
    project->MoveItem("C1", "D0", 0);
    EXPECT_EQ(ElementIds(children), (std::vector<std::string>{"S", "C1", "C2"}));

    std::string made;
    project->CreateItem({{"Title", "New"}}, "#", [&](const std::string& id) { made = id; });
    // Before the trash element, not before the skipped root element; the new element has no
    // UUID until it is saved.
    EXPECT_EQ(ElementIds(binder), (std::vector<std::string>{"D0", "R", "?", "T"}));
    EXPECT_EQ(Ids(project->GetRootItems()), (std::vector<std::string>{"D0", made, "T"}));
    project->MoveItem(made, "#", 0);
    EXPECT_EQ(ElementIds(binder), (std::vector<std::string>{"?", "D0", "R", "T"}));
    ExpectSameShape(*project);
}

// The tree as ids and titles, depth first.
std::string TreeText(const std::vector<ZLSyncItem*>& items)
{
    std::string text;
    // Brackets show the nesting: an item Y titled Renamed below an X titled Same id gives (X|Same
    // id(Y|Renamed)).
    for (const ZLSyncItem* item : items)
        text += "(" + item->GetId() + "|" + item->GetTitle() + TreeText(item->GetChildren()) + ")";
    return text;
}

TEST(ScrivenerBinderEditTest, AnItemWithTextBesideItsTitlesChildrenReopensAsItWasSaved)
{
    ZellTest::ResetTestServices();
    // Two items share an id; the second's Title holds text, a child element and more text.
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Binder/mixed", "Mixed",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ScrivenerProject Version=\"2.0\"><Binder>"
        "<BinderItem UUID=\"D\" Type=\"DraftFolder\"><Title>Draft</Title><Children>"
        "<BinderItem UUID=\"X\" Type=\"Text\"><Title>One</Title></BinderItem>"
        "<BinderItem UUID=\"X\" Tpye=\"Text\"><Title>Same id<Title>inner</Title>stray text</Title>"
        "<Children><BinderItem UUID=\"Y\"/></Children></BinderItem>"
        "</Children></BinderItem></Binder></ScrivenerProject>\n");
    auto project = Open(package);
    ASSERT_TRUE(project);
    // A change below the odd title, so the save has something new to write while that title must
    // pass through untouched.
    project->SetItemTitle(project->FindItem("Y"), "Renamed");
    const std::string tree = TreeText(project->GetRootItems());
    // Only the text before the nested element counts as the title; the inner title and the stray
    // text do not show in it.
    EXPECT_NE(tree.find("(X|Same id(Y|Renamed))"), std::string::npos) << tree;
    ASSERT_TRUE(project->Save());
    project->Close();

    auto reopened = Open(package);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(TreeText(reopened->GetRootItems()), tree);
    const std::string written = ZellTest::FileText(package + "/Mixed.scrivx");
    EXPECT_NE(written.find("<Title>Same id<Title>inner</Title>stray text</Title>"), std::string::npos) << written;
}

}

