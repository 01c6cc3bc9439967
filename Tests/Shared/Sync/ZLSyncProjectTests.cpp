/*
 * Pins down the sync model in memory: how status and resolution numbers turn into text, how items
 * form a tree, how a project finds items, and when an item counts as ignored. Items come from a
 * FakeSyncProject, which attaches each one to a parent named by id, so the tests add parents
 * before children. The raw pointers it hands back are then used to change an item and to check
 * what lookups return. Status numbers written to an item surface again as CSS classes in the tree
 * JSON.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Sync/FakeSyncProject.h"
#include "Sync/ZLSyncStatus.h"

namespace {

using ZellTest::FakeSyncProject;

TEST(SyncStatusTest, EveryStatusHasItsKeyDisplayTextAndCssClass)
{
    struct Row {
        ZLSyncStatus status;
        const char* key;
        const char* display;
        const char* css;
    };
    // Rows 0 to 10 each have their own key. Both 11 and the out-of-range -1 give "unknown", so a
    // bad number is shown rather than failing.
    const Row rows[] = {
        {0, "loading", "Loading", "syncStatusLoading"},
        {1, "new", "Unlinked", "syncStatusNewItem"},
        {2, "newEvent", "Unlinked", "syncStatusNewEvent"},
        {3, "changedEvent", "Modified", "syncStatusChangedEvent"},
        {4, "changedItem", "Modified", "syncStatusChangedItem"},
        {5, "changedBoth", "Modified", "syncStatusChangedBoth"},
        {6, "conflict", "Conflicts detected", "syncStatusConflict"},
        {7, "unchanged", "Up to date", "syncStatusUnchanged"},
        {8, "ignored", "Ignored", "syncStatusIgnored"},
        {9, "itemDeleted", "Document deleted", "syncStatusItemDeleted"},
        {10, "eventDeleted", "Event deleted", "syncStatusEventDeleted"},
        {11, "unknown", "Unknown", "syncStatusUnknown"},
        {-1, "unknown", "Unknown", "syncStatusUnknown"},
    };
    for (const Row& row : rows) {
        // The streamed status number tells which row failed, since all rows share these three
        // checks.
        EXPECT_EQ(SyncStatusToKey(row.status), row.key) << row.status;
        EXPECT_EQ(SyncStatusToDisplayText(row.status), row.display) << row.status;
        EXPECT_EQ(SyncStatusToCssClass(row.status), row.css) << row.status;
    }
}

TEST(SyncStatusTest, ResolutionsConvertBothWaysIgnoringCaseOnTheWayBack)
{
    // The position in this array is the resolution's number, so reordering it changes what is
    // tested.
    const char* keys[] = {"unchanged", "merged", "keepItem", "keepEvent", "conflict"};
    for (int value = 0; value < 5; ++value) {
        EXPECT_EQ(SyncResolutionToKey(value), keys[value]);
        EXPECT_EQ(SyncResolutionFromKey(keys[value]), value);
    }
    // Numbers outside 0 to 4 fall back to the key of 0.
    EXPECT_EQ(SyncResolutionToKey(7), "unchanged");
    EXPECT_EQ(SyncResolutionToKey(-1), "unchanged");
    EXPECT_EQ(SyncResolutionFromKey("KEEPITEM"), 2);
    // A prefix is not enough: "keep" begins both "keepItem" and "keepEvent" and matches neither.
    // Unrecognised keys give 0, so a caller cannot tell them from a real "unchanged".
    EXPECT_EQ(SyncResolutionFromKey("keep"), 0);
    EXPECT_EQ(SyncResolutionFromKey(""), 0);
}

TEST(SyncStatusTest, RecordsStartNotComputedAndRowsUpToDate)
{
    const ZLSyncItemStatus item;
    // The defaults differ on purpose: a new item starts at 11, "unknown", while a new field row
    // starts at 7, "unchanged".
    EXPECT_EQ(item.status, 11);
    EXPECT_TRUE(item.fields.empty());
    const ZLSyncFieldStatus field;
    EXPECT_EQ(field.status, 7);
    EXPECT_EQ(field.resolution, 0);
    EXPECT_TRUE(field.singleLine);
}

TEST(SyncItemTest, ValuesTitlesAndPaths)
{
    FakeSyncProject project;
    // Builds the chain A, B, C through the parent ids, so C is a grandchild of A.
    ZLSyncItem* a = project.AddItem("a", "A", "", "folder");
    ZLSyncItem* b = project.AddItem("b", "B", "a", "folder");
    ZLSyncItem* c = project.AddItem("c", "C", "b");
    EXPECT_EQ(a->GetFullTitlePath(), "A");
    EXPECT_EQ(c->GetFullTitlePath(), "A > B > C");
    EXPECT_EQ(c->GetStatus().itemId, "c");

    // Whitespace is trimmed at both ends only; the space between a and b stays.
    c->SetProperty("Notes", "  a b\t\r\n");
    EXPECT_EQ(c->GetPropertyValue("Notes"), "a b");
    EXPECT_EQ(c->GetPropertyValue("Missing"), "");
    // Property names are case-sensitive. "title" is stored as an ordinary property, while "Title"
    // and the item's title are one value, kept in step whichever way it is set.
    c->SetProperty("title", "lower");
    EXPECT_EQ(c->GetTitle(), "C");
    c->SetProperty("Title", "Upper");
    EXPECT_EQ(c->GetTitle(), "Upper");
    c->SetTitle("Again");
    EXPECT_EQ(c->GetProperties().at("Title"), "Again");
    // A reset drops "Notes" and "title" but keeps "Title" with its current value, so the item
    // never loses its title.
    c->ResetProperties();
    EXPECT_EQ(c->GetProperties(), (std::map<std::string, std::string>{{"Title", "Again"}}));

    EXPECT_EQ(b->IndexOfChild(c), 0);
    // Only direct children are searched, so a grandchild gives -1.
    EXPECT_EQ(a->IndexOfChild(c), -1);
    // The children move into the returned container and b is left with none.
    auto taken = b->TakeChildren();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(b->GetChildren().empty());
}

TEST(SyncItemTest, TreeJsonCarriesTheStatusClassAndChildrenOnlyWhenAsked)
{
    FakeSyncProject project;
    ZLSyncItem* a = project.AddItem("a", "A", "", "folder");
    project.AddItem("b", "B", "a");
    a->GetStatus().status = 8;
    // Without children the key is still present as an empty array, so a reader need not check for
    // it.
    const Json::Value flat = ZLSyncItem::ToTreeJson(*a, false);
    EXPECT_EQ(flat["id"], "a");
    EXPECT_EQ(flat["itemId"], "a");
    EXPECT_EQ(flat["li_attr"]["class"], "syncStatusIgnored");
    EXPECT_EQ(flat["li_attr"]["title"], "");
    EXPECT_EQ(flat["data"]["status"], "syncStatusIgnored");
    EXPECT_EQ(flat["text"], "A");
    EXPECT_EQ(flat["type"], "folder");
    EXPECT_EQ(flat["children"], Json::Value(Json::arrayValue));
    const Json::Value tree = project.GetTreeJson();
    ASSERT_EQ(tree.size(), 1u);
    ASSERT_EQ(tree[0]["children"].size(), 1u);
    // Item b never had a status set, so it carries the class of the default 11. The ignored state
    // of its parent does not spread to it here.
    EXPECT_EQ(tree[0]["children"][0]["li_attr"]["class"], "syncStatusUnknown");
}

TEST(SyncProjectTest, RemappedIdsAreFollowedOneStepAndRecordedEvenWithoutAnItem)
{
    FakeSyncProject project;
    ZLSyncItem* item = project.AddItem("old", "Item");
    // Remapping changes the item's own id and the id in its status, and leaves the old id usable
    // for lookups.
    project.RemapItemId("old", "middle");
    EXPECT_EQ(item->GetId(), "middle");
    EXPECT_EQ(item->GetStatus().itemId, "middle");
    EXPECT_EQ(project.FindItem("old"), item);
    EXPECT_EQ(project.FindItem("middle"), item);
    project.RemapItemId("middle", "new");
    EXPECT_EQ(project.FindItem("new"), item);
    EXPECT_EQ(project.FindItem("middle"), item);
    // "old" leads to "middle" and the search stops there. The item is now filed under "new", so
    // the two-step chain old, middle, new finds nothing.
    EXPECT_EQ(project.FindItem("old"), nullptr);
    EXPECT_EQ(project.GetCurrentItemId("old"), "middle");
    EXPECT_EQ(project.GetCurrentItemId("other"), "other");

    project.RemapItemId("ghost", "real");
    EXPECT_EQ(project.GetCurrentItemId("ghost"), "real");
    // The ghost remap is recorded but adds no entry to the item map, which still holds the single
    // real item.
    EXPECT_EQ(project.GetItemsById().size(), 1u);
}

TEST(SyncProjectTest, BaseDefaultsAndLookUps)
{
    FakeSyncProject project;
    EXPECT_TRUE(project.CanClose());
    EXPECT_FALSE(project.HasPendingRequests());
    EXPECT_FALSE(project.RunBackgroundTask());
    EXPECT_EQ(project.GetFieldMaxLength("Title"), -1);
    EXPECT_FALSE(project.FieldShowsTime("Date"));
    const Json::Value progress = project.GetProgressJson();
    EXPECT_EQ(progress["show"], false);
    EXPECT_EQ(progress["label"], "");
    EXPECT_EQ(progress["progress"].asDouble(), 1.0);

    project.DeclareField("Label", "Label");
    EXPECT_TRUE(project.HasField("Label"));
    EXPECT_EQ(project.GetFieldDisplayName("Label"), "Label");
    // An undeclared field has an empty display name instead of raising an error.
    EXPECT_EQ(project.GetFieldDisplayName("Status"), "");
    project.ClearFieldDisplayNames();
    EXPECT_FALSE(project.HasField("Label"));

    ZLSyncItem* first = project.AddItem("1", "One");
    project.AddItem("2", "Two");
    // Root positions follow the order of adding and count from 0.
    EXPECT_EQ(project.IndexOfRootItem(project.FindItem("2")), 1);
    project.SetItemTitleById("1", "Renamed");
    project.SetItemPropertyById("1", "Label", "Red");
    // No item has this id, so the call has nothing to change and must return normally.
    project.SetItemTitleById("nobody", "x");
    EXPECT_EQ(first->GetTitle(), "Renamed");
    EXPECT_EQ(first->GetPropertyValue("Label"), "Red");

    // The inbox is made once; a project that cannot make it is asked again.
    project.inboxAvailable = false;
    EXPECT_EQ(project.GetInboxItem(), nullptr);
    project.inboxAvailable = true;
    ZLSyncItem* inbox = project.GetInboxItem();
    ASSERT_NE(inbox, nullptr);
    EXPECT_EQ(project.GetInboxItem(), inbox);
    // Two requests for three calls: the failed one and the one that succeeded. The third call
    // returned the stored inbox without asking again.
    EXPECT_EQ(project.inboxRequests, 2);
}

TEST(SyncDataItemTest, ItemsAreIgnoredByIdByAnIgnoredSubtreeOrAsNonDocuments)
{
    FakeSyncProject project;
    project.AddItem("root", "Root", "", "folder");
    project.AddItem("mid", "Mid", "root", "folder");
    // The upper-case type matters at the end of the test, where the leaf must still pass as a
    // document.
    ZLSyncItem* leaf = project.AddItem("leaf", "Leaf", "mid", "DOCUMENT");
    ZLSyncItem* folder = project.FindItem("mid");
    auto data = ZLSyncData::Create("p");
    EXPECT_FALSE(data->IsItemIgnored(*leaf));
    EXPECT_FALSE(data->IsItemIgnored(*folder));  // without settings the type plays no part

    // Each mark is cleared before the next is set, so every check depends on one rule alone.
    data->SetItemIgnored("leaf", true);
    EXPECT_TRUE(data->IsItemIgnored(*leaf));
    data->SetItemIgnored("leaf", false);
    // The root is the leaf's grandparent, so the check has to climb past the direct parent.
    data->SetSubtreeIgnored("root", true);
    EXPECT_TRUE(data->IsItemIgnored(*leaf));
    data->SetSubtreeIgnored("root", false);
    // A subtree mark covers the item that carries it as well as what lies below.
    data->SetSubtreeIgnored("leaf", true);
    EXPECT_TRUE(data->IsItemIgnored(*leaf));
    data->SetSubtreeIgnored("leaf", false);
    EXPECT_FALSE(data->IsItemIgnored(*leaf));

    // Once settings are present the type counts: the folder becomes ignored although nothing marks
    // it, and the leaf does not.
    data->SetSettings(ZLSyncSettings::Create({}, "", true));
    EXPECT_TRUE(data->IsItemIgnored(*folder));
    EXPECT_FALSE(data->IsItemIgnored(*leaf));
}

}
