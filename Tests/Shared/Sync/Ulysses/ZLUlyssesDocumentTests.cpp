/*
 * Checks the Ulysses item, which stands for a sheet or a group: which properties count as local
 * changes, how sheet notes become properties, and how children are inserted, counted and removed.
 * Values set by the program are recorded as changed until they are marked as synced, whereas
 * values taken from notes are not.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Library/FMXmlElement.h"
#include "Sync/Ulysses/ZLUlyssesDocument.h"

namespace {

// A loaded sheet with write-back allowed, the opposite of the flags in the first test below.
std::unique_ptr<ZLUlyssesDocument> Sheet(const std::string& id, const std::map<std::string, std::string>& properties = {})
{
    return ZLUlyssesDocument::Create(id, "document", properties, true, false);
}

TEST(UlyssesDocumentTest, CreateRecordsEveryNonEmptyPropertyAndSetsTheLoadingStatus)
{
    const auto item = ZLUlyssesDocument::Create("S1", "document", {{"Title", "Arrival"}, {"Notes", ""}}, false, true);
    EXPECT_EQ(item->GetId(), "S1");
    EXPECT_EQ(item->GetType(), "document");
    EXPECT_EQ(item->GetTitle(), "Arrival");
    EXPECT_EQ(item->GetChangedProperties(), (std::set<std::string>{"Title"}));
    // An item not yet loaded has status 0, while a loaded one starts with 7.
    EXPECT_EQ(item->GetStatus().status, 0);
    EXPECT_EQ(item->GetStatus().itemId, "S1");
    EXPECT_FALSE(item->IsLoaded());
    EXPECT_TRUE(item->IsWriteBackSuppressed());
    EXPECT_EQ(item->GetBinderId(), 0);

    EXPECT_TRUE(Sheet("S2", {{"Title", ""}})->GetChangedProperties().empty());
    EXPECT_EQ(Sheet("S3")->GetStatus().status, 7);

    // Setting a value already held (around blanks) records nothing; a new title does.
    const auto sheet = ZLUlyssesDocument::Create("S4", "document", {}, true, false);
    sheet->SetSheetContent({"Place: Harbour \n"}, {}, true);
    sheet->SetProperty("Place", "Harbour");
    EXPECT_TRUE(sheet->GetChangedProperties().empty());
    sheet->SetTitle("First");
    sheet->SetTitle("Second");
    // Marking clears the change only if the synced value is the current one. "First" is out of
    // date by now, so the title stays recorded until "Second" is marked.
    sheet->MarkSynced("Title", "First");
    EXPECT_EQ(sheet->GetChangedProperties(), (std::set<std::string>{"Title"}));
    sheet->MarkSynced("Title", "Second");
    EXPECT_TRUE(sheet->GetChangedProperties().empty());

    sheet->SetLoaded(false);
    EXPECT_EQ(sheet->GetStatus().status, 0);
    // Loading again must not overwrite a status set in the meantime: 3 stays and does not become
    // 7.
    sheet->GetStatus().status = 3;
    sheet->SetLoaded(true);
    EXPECT_EQ(sheet->GetStatus().status, 3);
}

TEST(UlyssesDocumentTest, SheetNotesGiveKeysFromTheirFirstLine)
{
    struct Case {
        std::string note;
        std::string key; // empty: no key
        std::string value;
    };
    // The key ends at the first colon after the first character, and only the first line is
    // searched. So "Time: 10:30" keeps the later colon in its value, "::x" has the key ":" and ":
    // blank first" has none. The value may run over further lines, and blanks around both parts
    // are cut.
    const Case cases[] = {
        {"Place: Harbour", "Place", "Harbour"},
        {"Time: 10:30", "Time", "10:30"},
        {"no colon here\nLater: line", "", ""},
        {": blank first", "", ""},
        {"::x", ":", "x"},
        {"Summary:\nfirst line\nsecond line\n", "Summary", "first line\nsecond line"},
        {"  Spaced  :  value  ", "Spaced", "value"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto sheet = Sheet("S");
        // The note in front has no colon and gives no key, but it still takes position 0, so the
        // note under test is at 1.
        sheet->SetSheetContent({"ignored", c.note}, {}, true);
        if (c.key.empty()) {
            EXPECT_EQ(sheet->GetProperties().size(), 1u) << c.note; // "Title" alone: no keywords
            continue;
        }
        EXPECT_EQ(sheet->GetNoteIndex(c.key), 1) << c.note;
        EXPECT_EQ(sheet->GetPropertyValue(c.key), c.value) << c.note;
        EXPECT_EQ(sheet->GetProperties().at(c.key), c.value) << c.note;
    }
}

TEST(UlyssesDocumentTest, SheetContentReplacesNotesAndKeywords)
{
    const auto sheet = Sheet("S", {{"Title", "T"}, {"Old", "gone"}});
    sheet->SetSheetContent({"Place: A", "Other: x", "Place: B"}, {"red", "blue"}, true);
    // When two notes share a key the later one wins, both for the position and for the value "B".
    EXPECT_EQ(sheet->GetNoteIndex("Place"), 2);
    EXPECT_EQ(sheet->GetNoteIndex("Other"), 1);
    EXPECT_EQ(sheet->GetNoteIndex("Missing"), -1);
    EXPECT_EQ(sheet->GetPropertyValue("Place"), "B");
    // Taking the content drops properties that no note gives any more, but the title is kept.
    EXPECT_EQ(sheet->GetPropertyValue("Old"), "");
    EXPECT_EQ(sheet->GetPropertyValue("Title"), "T");
    EXPECT_EQ(sheet->GetPropertyValue("Keywords"), "red\nblue");
    // "Old" stays recorded from its creation although its value is gone. "Place" and "Other" came
    // from notes and are missing here.
    EXPECT_EQ(sheet->GetKeywords(), (std::vector<std::string>{"red", "blue"}));
    // Values read from Ulysses are not local changes; the keywords are taken through the
    // recording setter.
    EXPECT_EQ(sheet->GetChangedProperties(), (std::set<std::string>{"Keywords", "Old", "Title"}));

    // Without taking values only the note positions and the keyword list change.
    sheet->SetSheetContent({"Other: y"}, {"green"}, false);
    // Position and value can now disagree: the note is gone, yet "Place" still returns "B" below.
    EXPECT_EQ(sheet->GetNoteIndex("Place"), -1);
    EXPECT_EQ(sheet->GetNoteIndex("Other"), 0);
    EXPECT_EQ(sheet->GetPropertyValue("Place"), "B");
    EXPECT_EQ(sheet->GetPropertyValue("Keywords"), "red\nblue");
    EXPECT_EQ(sheet->GetKeywords(), (std::vector<std::string>{"green"}));
}

TEST(UlyssesDocumentTest, ChildrenAreCountedPerTypeAndRemovedWithoutAnElement)
{
    auto group = ZLUlyssesDocument::Create("G", "folder", {}, true, false);
    auto g1 = ZLUlyssesDocument::Create("G1", "folder", {}, true, false);
    // The plain pointers are taken before the owners are moved into the group, which leaves those
    // owners null.
    ZLSyncItem* g1Pointer = g1.get();
    auto s1 = Sheet("S1");
    ZLSyncItem* s1Pointer = s1.get();
    auto s2 = Sheet("S2");
    ZLSyncItem* s2Pointer = s2.get();
    group->AppendChild(std::move(s2));
    group->InsertChild(std::move(g1), 0);
    group->InsertChild(std::move(s1), std::make_unique<FMLibrary::FMXmlElement>("x"), 1);
    ASSERT_EQ(group->GetChildren(), (std::vector<ZLSyncItem*>{g1Pointer, s1Pointer, s2Pointer}));
    EXPECT_EQ(s1Pointer->GetParent(), group.get());
    EXPECT_EQ(group->IndexAmongSameType(g1Pointer), 0);
    // Only siblings of the same type are counted: "S1" is second in the group but the first
    // document, since the folder before it is skipped.
    EXPECT_EQ(group->IndexAmongSameType(s1Pointer), 0);
    EXPECT_EQ(group->IndexAmongSameType(s2Pointer), 1);
    const auto stranger = Sheet("X");
    EXPECT_EQ(group->IndexAmongSameType(stranger.get()), -1);

    // Removing hands ownership back to the caller. The element slot is null although this child
    // was inserted with an element.
    auto [noElement, removed] = group->RemoveChild(s1Pointer);
    EXPECT_EQ(noElement, nullptr);
    EXPECT_EQ(removed.get(), s1Pointer);
    EXPECT_EQ(group->GetChildren(), (std::vector<ZLSyncItem*>{g1Pointer, s2Pointer}));
    // An item that is no child gives two null pointers and leaves the group as it was.
    auto [none, notOurs] = group->RemoveChild(stranger.get());
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(notOurs, nullptr);
    // The group has two children, so index 7 is past the end and the item is appended.
    group->InsertChild(std::move(removed), 7);
    EXPECT_EQ(group->GetChildren().back(), s1Pointer);
}

}
