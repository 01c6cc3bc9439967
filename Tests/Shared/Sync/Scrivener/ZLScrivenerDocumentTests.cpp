/*
 * Checks how binder items of a Scrivener project are read as named text properties and how changes
 * go back into the package. The tests open a freshly written package, look at items through the
 * project, and for writes go on to save and then examine the XML or the files on disk. Several
 * then open the package a second time, so that a value has to survive the full path from memory to
 * file and back. Two things are guarded throughout: a changed field takes the stored form of its
 * kind, and what was not changed keeps its stored text. Services are reset before a project is
 * opened in each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ScrivenerItemHelpers.h"
#include "Support/TestServices.h"

namespace fs = std::filesystem;
using namespace ScrivenerTest;
using ZellTest::FileText;

namespace {

// Returns marker texts instead of failing, so one string comparison can tell three cases apart: no
// such item, an item without the key, and a key whose value is empty. The empty value comes back
// as "", which the tables below rely on as something different from "<absent>".
std::string Property(ZLScrivenerProject& project, const std::string& id, const std::string& key)
{
    const ZLSyncItem* item = project.FindItem(id);
    if (!item)
        return "<no item>";
    const auto properties = item->GetProperties();
    const auto found = properties.find(key);
    return found == properties.end() ? std::string("<absent>") : found->second;
}

TEST(ScrivenerDocumentTest, ReadingShowsEveryFieldAsTheSyncComparesIt)
{
    ZellTest::ResetTestServices();
    auto project = OpenItems("Items/read");
    ASSERT_TRUE(project);
    // One expected property of one item; the rows are compared in a single loop, so a mismatch in
    // one does not hide the others.
    struct Row {
        const std::string& id;
        const char* key;
        const char* expected;
    };
    // Empty and absent are separate results here. The untitled item has a Synopsis of "" although
    // nothing was written for it, while its Status is missing from the map altogether. The scene's
    // mood is "" because the stored option cannot be resolved, yet the key is still there.
    const Row rows[] = {
        {kScene, "Title", "Scene"},
        {kScene, "Status", "Draft"},
        {kScene, "Label", "Blue"},
        {kScene, "Keywords", "Alice\nBob"},
        {kScene, "Synopsis", "What happens."},
        {kScene, "done", "Yes"},                  // checkbox "on"
        {kScene, "day", "2016-03-04"},            // a date without time of day
        {kScene, "when", "2016-03-04 10:30:00"},  // with time: no zone
        {kScene, "who", "Alice"},                 // list option 1
        {kScene, "mood", ""},                     // an option the field does not have
        {kScene, "place", "Harbour"},
        {kUntitled, "Title", "Untitled"},
        {kUntitled, "Synopsis", ""},
        {kUntitled, "Status", "<absent>"},  // no MetaData
        {kUntitled, "Keywords", "<absent>"},
        {kBare, "Status", "<absent>"},  // MetaData without StatusID or LabelID: none, as without MetaData
        {kBare, "Label", "<absent>"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(Property(*project, row.id, row.key), row.expected) << row.id << " " << row.key;

    const ZLSyncItem* chapter = project->FindItem(kChapter);
    ASSERT_TRUE(chapter);
    EXPECT_EQ(chapter->GetType(), "document");  // "folder" is no binder type
    EXPECT_EQ(chapter->GetFullTitlePath(), "Draft > Chapter 1");
    EXPECT_EQ(project->FindItem(kDraft)->GetType(), "draft");
    EXPECT_EQ(project->FindItem(kTrash)->GetType(), "trash");
    // The number is -1 for an item whose element has no ID attribute; such an item is identified
    // by its UUID.
    EXPECT_EQ(project->FindItem(kScene)->GetBinderId(), -1);
    EXPECT_EQ(project->GetProjectKind(), 0);
    EXPECT_EQ(project->GetProjectTypeName(), "Scrivener");
}

// What the program cannot read back exactly stays as the file had it unless sync changed it.
TEST(ScrivenerDocumentTest, ASaveWritesOnlyWhatSyncChanged)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Items/only", &package);
    ASSERT_TRUE(project);
    const std::string original = FileText(package + "/Items.scrivx");
    const auto* draft = static_cast<ZLScrivenerDocument*>(project->FindItem(kDraft));
    // The third child is the bare item, as the comparison at the end of the test shows. Its text
    // is copied now, before any change or save, so that it can serve as the reference.
    const std::string untouched = draft->GetElement()->GetChild("Children")->GetChildren()[2]->ToString(0);

    // Values set to what they already are change nothing.
    project->SetItemProperty(project->FindItem(kScene), "Status", "Draft");
    project->SetItemTitle(project->FindItem(kChapter), "Chapter 1");
    // Save returns false when there is nothing to write, and the file must then be identical to
    // the text read before. A setter that marked the project as changed without comparing values
    // would break this.
    EXPECT_FALSE(project->Save());
    EXPECT_EQ(FileText(package + "/Items.scrivx"), original);

    project->SetItemTitle(project->FindItem(kUntitled), "Named");
    // "Untitled" stands for an empty title in both directions: it is what an item without title
    // text reads as, and setting it writes an empty Title, as checked below for the chapter.
    project->SetItemTitle(project->FindItem(kChapter), "Untitled");
    ASSERT_TRUE(project->Save());
    // From here on the assertions look at the XML as stored, not at the properties, because
    // reading already normalizes values and would hide a rewritten one.
    auto saved = ReadBack(package);
    ASSERT_TRUE(saved);
    const FMXmlElement& root = *saved->GetRoot();
    const FMXmlElement* untitled = FindBinderItem(root, kUntitled);
    EXPECT_EQ(TextAt(untitled, "Title"), "Named");
    EXPECT_FALSE(untitled->GetChild("MetaData"));  // no StatusID or LabelID made up
    EXPECT_FALSE(untitled->GetChild("Keywords"));
    EXPECT_FALSE(untitled->GetChild("Children"));
    const FMXmlElement* chapter = FindBinderItem(root, kChapter);
    EXPECT_EQ(TextAt(chapter, "Title"), "");
    // The item reported its type as "document", but the stored "folder" must survive a save that
    // only changed the title.
    EXPECT_EQ(AttributeOf(chapter, "Type"), "folder");
    EXPECT_EQ(AttributeOf(chapter, "ID"), "<none>");  // no "-1" in a version-2 file
    const FMXmlElement* scene = FindBinderItem(root, kScene);
    // This field reads as "2016-03-04", so writing the property back would lose the time and the
    // zone. The same goes for mood, which reads as "" but must keep its stored 7, and for done,
    // which reads as "Yes" but stays "on".
    EXPECT_EQ(CustomValue(scene, "day"), "2016-03-04 10:30:00 +0000");
    EXPECT_EQ(CustomValue(scene, "when"), "2016-03-04 10:30:00 +0000");
    EXPECT_EQ(CustomValue(scene, "mood"), "7");
    EXPECT_EQ(CustomValue(scene, "done"), "on");
    EXPECT_EQ(AttributeOf(scene, "ID"), "<none>");
    // No status or label of an empty name was made.
    EXPECT_EQ(root.GetChild("StatusSettings")->GetChild("StatusItems")->GetChildCount(), 3u);
    EXPECT_EQ(root.GetChild("LabelSettings")->GetChild("Labels")->GetChildCount(), 5u);
    // Compares the whole element, so any added, removed or reordered part of an item that sync did
    // not touch is noticed.
    EXPECT_EQ(FindBinderItem(root, kBare)->ToString(0), untouched);
    // A synopsis is written only for an item whose synopsis changed.
    EXPECT_FALSE(fs::exists(package + "/Files/Data/" + kUntitled));
}

TEST(ScrivenerDocumentTest, EachChangedFieldIsWrittenInTheFormOfItsKind)
{
    ZellTest::ResetTestServices();
    using Check = std::function<void(const FMXmlElement& root, const std::string& package)>;
    // A single property change, checked twice: once in the saved XML or files through the check
    // function, and once as the property read after reopening. The value given and the value
    // reread may differ, since writing normalizes it.
    struct Case {
        const char* label;
        const std::string& id;
        const char* key;
        const char* value;
        const char* reread;  // the property when the project is opened again
        Check check;
    };
    // Each entry runs on a package of its own, so the ids expected for new labels, keywords and
    // list options do not depend on the entries before it.
    const Case cases[] = {
        {"new label", kScene, "Label", "New", "New",
         [](const FMXmlElement& root, const std::string&) {
             // The same id has to appear in the item's MetaData and on the new entry at the end of
             // the project's Labels; if the two differed, the name could not be found again on
             // reading.
             EXPECT_EQ(TextAt(FindBinderItem(root, kScene), "MetaData/LabelID"), "8");
             const FMXmlElement* label = root.GetChild("LabelSettings")->GetChild("Labels")->GetChildren().back().get();
             EXPECT_EQ(label->GetValue(), "New");
             EXPECT_EQ(AttributeOf(label, "ID"), "8");
         }},
        {"known status", kScene, "Status", "To Do", "To Do",
         [](const FMXmlElement& root, const std::string&) {
             // Id 0 belongs to a real status, so 0 must not be treated as meaning no status.
             EXPECT_EQ(TextAt(FindBinderItem(root, kScene), "MetaData/StatusID"), "0");
         }},
        {"status emptied", kScene, "Status", "", "<absent>",
         [](const FMXmlElement& root, const std::string&) {
             // Clearing a status removes its StatusID element instead of storing an empty one, and
             // leaves the LabelID beside it alone.
             EXPECT_EQ(TextAt(FindBinderItem(root, kScene), "MetaData/StatusID"), "<none>");
             EXPECT_EQ(TextAt(FindBinderItem(root, kScene), "MetaData/LabelID"), "2");
         }},
        {"label emptied", kScene, "Label", "", "<absent>",
         [](const FMXmlElement& root, const std::string&) {
             EXPECT_EQ(TextAt(FindBinderItem(root, kScene), "MetaData/LabelID"), "<none>");
         }},
        {"label emptied where there was none", kUntitled, "Label", "", "<absent>",
         [](const FMXmlElement& root, const std::string&) {
             // Clearing a label that was never set must not create MetaData just to hold nothing.
             EXPECT_FALSE(FindBinderItem(root, kUntitled)->GetChild("MetaData"));
         }},
        {"date without time", kScene, "day", "2016-05-06", "2016-05-06",
         [](const FMXmlElement& root, const std::string&) {
             // A date without a time is stored with midnight added, and reads back as the date
             // alone because this field does not show time.
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "day"), "2016-05-06 00:00:00");
         }},
        {"date with time", kScene, "when", "2016-05-06 07:08:09", "2016-05-06 07:08:09",
         [](const FMXmlElement& root, const std::string&) {
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "when"), "2016-05-06 07:08:09");
             // Only the changed date takes the new form without a zone; the neighbouring field
             // keeps its "+0000" since it was not written.
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "day"), "2016-03-04 10:30:00 +0000");
         }},
        {"checkbox on", kScene, "done", "on", "No",
         [](const FMXmlElement& root, const std::string&) {
             // The text "on" counts as checked when it is found in the file, but not when it comes
             // in as a new value: the change stores "No". The next case shows "TRUE" being
             // accepted and stored as "Yes".
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "done"), "No");
         }},
        {"checkbox true", kBare, "done", "TRUE", "Yes",
         [](const FMXmlElement& root, const std::string&) {
             EXPECT_EQ(CustomValue(FindBinderItem(root, kBare), "done"), "Yes");
         }},
        {"keywords with an empty line", kScene, "Keywords", "a\n\nb", "a\nb",
         [](const FMXmlElement& root, const std::string&) {
             const FMXmlElement* keywords = FindBinderItem(root, kScene)->GetChild("Keywords");
             // A failed ASSERT inside a lambda leaves only the lambda, so the loop below still
             // goes on to reopen the project and test the property.
             ASSERT_TRUE(keywords);
             ASSERT_EQ(keywords->GetChildCount(), 2u);
             // The item stores keyword ids, not names. The value "a\n\nb" gives two references, 5
             // and 6, because the empty line makes no keyword, and the item's former Alice and Bob
             // references are replaced. Both new names are entered in the project's own Keywords
             // list.
             EXPECT_EQ(keywords->GetChildren()[0]->GetValue(), "5");
             EXPECT_EQ(keywords->GetChildren()[1]->GetValue(), "6");
             EXPECT_EQ(root.GetChild("Keywords")->GetChildCount(), 4u);
         }},
        {"keywords only line breaks", kScene, "Keywords", "\n\r\n", "",
         [](const FMXmlElement& root, const std::string&) {
             // A value holding nothing but line breaks leaves an empty Keywords element, which is
             // why the reread value is "" and not "<absent>".
             EXPECT_EQ(FindBinderItem(root, kScene)->GetChild("Keywords")->GetChildCount(), 0u);
         }},
        {"known list option", kScene, "who", "bob", "Bob",
         [](const FMXmlElement& root, const std::string&) {
             // The option is matched without regard to case: "bob" finds Bob, its number 2 is
             // stored, and reading gives the option's own spelling.
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "who"), "2");
         }},
        {"new list option", kScene, "who", "Carol", "Carol",
         [](const FMXmlElement& root, const std::string&) {
             // A name that matches no option is added as a new one; the item stores its number, 3,
             // after the existing 1 and 2.
             EXPECT_EQ(CustomValue(FindBinderItem(root, kScene), "who"), "3");
         }},
        {"new field value on an item without one", kBare, "place", "Quay", "Quay",
         [](const FMXmlElement& root, const std::string&) {
             EXPECT_EQ(CustomValue(FindBinderItem(root, kBare), "place"), "Quay");
         }},
        {"a key that names no field", kUntitled, "mapped", "as is", "as is",
         [](const FMXmlElement& root, const std::string&) {
             // A key without a field definition is still stored under its own name with its text
             // unchanged. Doing so creates MetaData on this item, but must not bring a StatusID
             // with it.
             EXPECT_EQ(CustomValue(FindBinderItem(root, kUntitled), "mapped"), "as is");
             EXPECT_EQ(TextAt(FindBinderItem(root, kUntitled), "MetaData/StatusID"), "<none>");
         }},
        {"synopsis", kScene, "Synopsis", "Changed.", "Changed.",
         [](const FMXmlElement&, const std::string& package) {
             // Synopses live in a text file in the item's folder under Files/Data, not in the
             // project XML, so this check uses the package path instead of the root element.
             EXPECT_EQ(FileText(package + "/Files/Data/" + kScene + "/synopsis.txt"), "Changed.");
         }},
        {"synopsis of an item without a folder", kUntitled, "Synopsis", "First.", "First.",
         [](const FMXmlElement&, const std::string& package) {
             EXPECT_EQ(FileText(package + "/Files/Data/" + kUntitled + "/synopsis.txt"), "First.");
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        std::string package;
        // The running number gives each case its own package directory.
        auto project = OpenItems("Items/write" + std::to_string(index++), &package);
        ASSERT_TRUE(project);
        project->SetItemPropertyById(c.id, c.key, c.value);
        EXPECT_TRUE(project->Save()) << c.label;
        auto saved = ReadBack(package);
        ASSERT_TRUE(saved);
        // The checks run inside lambdas that know nothing of their case, so the trace adds its
        // label to any failure they report.
        SCOPED_TRACE(c.label);
        c.check(*saved->GetRoot(), package);
        // The first project is closed before the package is opened again, so the last comparison
        // sees what was stored and not what was left in memory.
        project->Close();
        project = Open(package);
        ASSERT_TRUE(project);
        EXPECT_EQ(Property(*project, c.id, c.key), c.reread);
    }
}

// A value written into an item without MetaData makes the element; the item's other fields
// must read as before, or the sync would take an unlabelled item for one the user labelled.
TEST(ScrivenerDocumentTest, WritingOneFieldLeavesEveryOtherFieldReadingAsBefore)
{
    ZellTest::ResetTestServices();
    struct Case {
        const std::string& id;
        const char* key;
        const char* value;
    };
    const Case cases[] = {
        {kUntitled, "day", "2016-05-06"},
        {kUntitled, "place", "Quay"},
        {kUntitled, "Keywords", "Alice"},
        {kBare, "when", "2016-05-06 07:08:09"},
        {kScene, "Label", ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " of " + c.id);
        std::string package;
        auto project = OpenItems("Items/others" + std::to_string(index++), &package);
        ASSERT_TRUE(project);
        // This copy of the properties outlives the project, which is closed and replaced before
        // the comparison. The changed key is removed from both maps, so the rest must match in
        // keys as well as values: a Status that turned from absent to empty would fail.
        auto before = project->FindItem(c.id)->GetProperties();
        before.erase(c.key);
        project->SetItemPropertyById(c.id, c.key, c.value);
        ASSERT_TRUE(project->Save());
        project->Close();
        project = Open(package);
        ASSERT_TRUE(project);
        auto after = project->FindItem(c.id)->GetProperties();
        // Indexing adds an empty value for a missing key. That is what lets the cleared Label
        // pass: it is absent after reopening, after["Label"] yields "", and this equals the value
        // set. The erase that follows removes the entry again.
        EXPECT_EQ(after[c.key], c.value);
        after.erase(c.key);
        EXPECT_EQ(after, before);
    }
}

TEST(ScrivenerDocumentTest, OldFormatItemsAreNumberedAndFoundByNumber)
{
    ZellTest::ResetTestServices();
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Items/old", "Old",
        "<?xml version=\"1.0\"?>\n<ScrivenerProject Version=\"1.5\"><Binder>"
        "<BinderItem ID=\"0\" Type=\"DraftFolder\"><Title>Draft</Title><Children>"
        "<BinderItem ID=\"12\" Type=\"Text\"><Title>Docs</Title></BinderItem>"
        "<BinderItem Type=\"Folder\"><Title>No number</Title><Children>"
        "<BinderItem ID=\"30\" Type=\"Text\"><Title>Under it</Title></BinderItem></Children></BinderItem>"
        "<BinderItem ID=\"13\" Type=\"Text\"><Title>Old place</Title></BinderItem>"
        "<BinderItem ID=\"14\" Type=\"Text\"><Title>No file</Title></BinderItem>"
        "</Children></BinderItem></Binder></ScrivenerProject>\n");
    // Three situations are set up for the numbered texts: 12 has its file in a subfolder of Files,
    // 13 has it directly in Files, and 14 has none.
    fs::create_directories(package + "/Files/Docs");
    std::ofstream(package + "/Files/Docs/12.rtf") << "{}";
    std::ofstream(package + "/Files/13.rtf") << "{}";
    auto project = Open(package);
    ASSERT_TRUE(project);
    // The element without a number is skipped with everything below it.
    const ZLSyncItem* draft = project->GetRootItems().front();
    ASSERT_EQ(draft->GetChildren().size(), 3u);
    // Four items are the Draft, whose number 0 is valid, and the texts 12, 13 and 14. Item 30 is
    // missing because its parent has no number.
    EXPECT_EQ(project->GetItemsById().size(), 4u);

    struct Row {
        int index;
        int number;
        std::string fullPath;
    };
    const Row rows[] = {
        {0, 12, "file://" + package + "/Files/Docs/12.rtf"},
        {1, 13, "file://" + package + "/Files/13.rtf"},
        {2, 14, ""},
    };
    for (const Row& row : rows) {
        ZLSyncItem* item = draft->GetChildren()[row.index];
        EXPECT_EQ(item->GetBinderId(), row.number);
        // A missing file gives an empty path, but the link on the next line is still formed, since
        // it needs only the package and the number.
        EXPECT_EQ(project->GetItemFullPath(item), row.fullPath);
        EXPECT_EQ(project->GetItemOpenUrl(item), "x-scrivener-item://" + package + "?id=" + std::to_string(row.number));
    }

    // The skipped element gained its UUID, and it reaches the file.
    EXPECT_TRUE(project->Save());
    auto saved = ReadBack(package, "Old");
    ASSERT_TRUE(saved);
    // Positions here differ from those in the item tree: the file still holds the unnumbered
    // element at index 1, where the tree has item 13.
    const FMXmlElement* children = saved->GetRoot()->GetChild("Binder")->GetChild("BinderItem")->GetChild("Children");
    const FMXmlElement* skipped = children->GetChildren()[1].get();
    EXPECT_EQ(TextAt(skipped, "Title"), "No number");
    // A UUID in its usual text form has 32 hexadecimal digits and 4 hyphens, 36 characters in all.
    EXPECT_EQ(AttributeOf(skipped, "UUID").size(), 36u);
    EXPECT_EQ(AttributeOf(skipped, "ID"), "<none>");
}

TEST(ScrivenerDocumentTest, NewFormatItemsAreFoundByTheirUuid)
{
    ZellTest::ResetTestServices();
    std::string package;
    auto project = OpenItems("Items/urls", &package);
    ASSERT_TRUE(project);
    ZLSyncItem* scene = project->FindItem(kScene);
    // In this format both the content path and the link are built from the UUID, where the old
    // format uses the number. An item without a content file again has an empty path.
    EXPECT_EQ(project->GetItemFullPath(scene), "file://" + package + "/Files/Data/" + kScene + "/content.rtf");
    EXPECT_EQ(project->GetItemOpenUrl(scene), "x-scrivener-item://" + package + "?id=" + kScene);
    EXPECT_EQ(project->GetItemFullPath(project->FindItem(kUntitled)), "");
}

TEST(ScrivenerDocumentTest, ChildrenKeepTheirElementsInStep)
{
    ZellTest::ResetTestServices();
    auto project = OpenItems("Items/children");
    ASSERT_TRUE(project);
    // The cast is needed to reach the element and the removal and insertion calls that handle item
    // and element together.
    auto* draft = static_cast<ZLScrivenerDocument*>(project->FindItem(kDraft));
    ZLSyncItem* research = project->FindItem(kResearch);

    // Not a child: nothing comes back and nothing moves.
    auto refused = draft->RemoveChild(research);
    EXPECT_FALSE(refused.first);
    EXPECT_FALSE(refused.second);

    struct Case {
        const std::string& id;
        int index;
        std::vector<std::string> order;
    };
    // The cases build on each other, each starting from the order the previous one left; the first
    // starts from chapter, untitled, bare. The index counts positions after the removal, and -1
    // appends. In the third case, taking out the chapter leaves untitled and bare, so index 2 puts
    // it at the end.
    const Case cases[] = {
        {kBare, 0, {kBare, kChapter, kUntitled}},
        {kBare, -1, {kChapter, kUntitled, kBare}},
        {kChapter, 2, {kUntitled, kBare, kChapter}},
        {kChapter, 1, {kUntitled, kChapter, kBare}},
    };
    for (const Case& c : cases) {
        auto [element, item] = draft->RemoveChild(project->FindItem(c.id));
        ASSERT_TRUE(element && item);
        // A removed item still points to its former parent, so the parent alone does not show that
        // an item is in the tree.
        EXPECT_EQ(item->GetParent(), draft);
        // Both halves are handed back in one call, item first, although RemoveChild returns the
        // element first. Items and elements are then compared separately, since a save writes the
        // elements while sync walks the items.
        draft->InsertChild(std::move(item), std::move(element), c.index);
        EXPECT_EQ(Ids(draft->GetChildren()), c.order) << c.index;
        EXPECT_EQ(ElementIds(draft->GetElement()->GetChild("Children")), c.order) << c.index;
    }

    // Without an element the child is refused and stays out of the tree.
    testing::internal::CaptureStdout();
    // The element stays behind in this local variable while only the item is passed on, which
    // brings about the refusal. Of the three children, two remain.
    auto [element, item] = draft->RemoveChild(project->FindItem(kBare));
    draft->InsertChild(std::move(item), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZLScrivenerDocument::InsertChild() called without xmlElement. Should never happen.\n");
    EXPECT_EQ(draft->GetChildren().size(), 2u);
}

}
