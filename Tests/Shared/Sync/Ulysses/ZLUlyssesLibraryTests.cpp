// The Ulysses library through a document's sync manager, against the fake peer: opening,
// the tree from the listing, sheet reads, and local changes written back.
#include <gtest/gtest.h>

#include <json/value.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Model/SyncRecords/ZLSyncLink.h"
#include "Model/SyncRecords/ZLSyncSettings.h"
#include "Shared/Document/DocumentFixture.h"
#include "Support/FakeUlyssesPeer.h"
#include "Sync/Ulysses/ZLUlyssesDocument.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"
#include "Sync/ZLSyncManager.h"

namespace {

using ZellTest::FakeGroup;
using ZellTest::FakeSheet;
using ZellTest::FakeUlyssesPeer;
using Parameters = std::vector<std::pair<std::string, std::string>>;

// Keeps whether each reported sync error still counts as loading.
class UlyssesDocument : public ZellTest::RecordingDocument {
public:
    using RecordingDocument::RecordingDocument;
    // Entries stay in the order of the reports, and the opening test compares the whole list, so a
    // message reported twice would show up as an extra entry.
    std::vector<std::pair<std::string, bool>> errors;
    void SyncErrorUpdateRequired(const std::string& message, bool inProgress) override
    {
        errors.emplace_back(message, inProgress);
    }
};

// Builds one container of the fake library. The vectors are taken by value and moved in, so calls
// can be nested to spell out a whole tree. Members such as type and hasLifetimeIdentifier keep the
// defaults of FakeGroup; a test that needs other values sets them on the returned copy before
// pushing it into the library.
FakeGroup Group(const std::string& id, const std::string& title, std::vector<FakeSheet> sheets,
                std::vector<FakeGroup> groups = {})
{
    FakeGroup group;
    group.id = id;
    group.title = title;
    group.sheets = std::move(sheets);
    group.groups = std::move(groups);
    return group;
}

// Notes, keywords and change token keep the defaults of FakeSheet. Tests that need them go through
// peer.FindSheet() before the library is opened, so that the first read already delivers them.
FakeSheet Sheet(const std::string& id, const std::string& title)
{
    FakeSheet sheet;
    sheet.id = id;
    sheet.title = title;
    return sheet;
}

// The request's parameters before the token, silent mode and answer addresses.
Parameters Own(const FakeUlyssesPeer::Request& request)
{
    Parameters own;
    for (const auto& parameter : request.parameters) {
        // Either name has to end the loop, because "authorize" carries no token and its own part
        // ends at the silent mode. The rest depends on order: a move yields just id, targetGroup
        // and index, while a request that starts with the token yields an empty list.
        if (parameter.first == "access-token" || parameter.first == "silent-mode")
            break;
        own.push_back(parameter);
    }
    return own;
}

// Joins a real document and its sync manager to a fake peer holding one iCloud root: G1 with s1 to
// s3, G2 with s4, and an empty Inbox. Tests usually adjust the peer's library first, call
// OpenLibrary(), change something through Project(), call Settle(), and then compare the requests
// sent, the peer's library and the project's tree.
class UlyssesLibraryTest : public ZellTest::DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        // API version and authorization belong to the process, not to a project. Left over from an
        // earlier test, they would let the opening skip the steps that are checked here.
        ZLUlyssesProject::ResetClassState();
        ErrorReport error;
        document = std::make_unique<UlyssesDocument>(WriteTemplateFile("start.zelltemplate"), true, error);
        ASSERT_EQ(error.code, 0) << error.message;
        // Flushing and then taking the notices discards what creating the document caused, so that
        // a notice found later comes from the test itself.
        document->FlushPendingUpdates();
        document->TakeNotices();
        manager = document->GetSyncManager();
        ASSERT_NE(manager, nullptr);
        peer.ServeLibrary();
        FakeGroup icloud = Group("root", "iCloud", {},
                                 {Group("G1", "Chapters", {Sheet("s1", "One"), Sheet("s2", "Two"), Sheet("s3", "Three")}),
                                  Group("G2", "Later", {Sheet("s4", "Four")}), Group("IN", "Inbox", {})});
        // The type, not the title, makes this the iCloud root; the listing test adds a nested
        // group with the same title that becomes a plain folder.
        icloud.type = "root";
        peer.Library().push_back(icloud);
    }
    void TearDown() override
    {
        // The manager is still null if an assertion in SetUp() stopped it early, and TearDown()
        // runs even then. The project is closed while the document and the class state it works
        // with still exist.
        if (manager)
            manager->CloseProject();
        ZLUlyssesProject::ResetClassState();
        DocumentTest::TearDown();
    }

    // Links, ignored items and settings of the sync are kept here under "ulysses", the same string
    // the project returns as its unique id.
    ZLSyncData* Data() { return document->GetTimeline()->GetSyncData("ulysses", true); }
    // The cast holds because these tests open no other kind of project. The project exists before
    // it counts as open: the opening test uses it to ask for the version again after OpenProject()
    // has returned false.
    ZLUlyssesProject* Project() { return static_cast<ZLUlyssesProject*>(manager->GetProject()); }
    // An unknown id gives null, since casting a null pointer keeps it null; several tests rely on
    // that to show that an item is gone.
    ZLUlyssesDocument* Item(const std::string& id) { return static_cast<ZLUlyssesDocument*>(Project()->FindItem(id)); }

    // Opens the library and lets every answer and task run.
    void OpenLibrary()
    {
        ErrorReport error;
        // The result is not checked, because the first call returns false while version, token and
        // listing are still to come. Whether the library opened is decided after Settle().
        manager->OpenProject("Ulysses", error);
        Settle();
        ASSERT_TRUE(manager->IsProjectOpen()) << error.message;
    }
    // What the end of a user action starts runs, answers included.
    void Settle()
    {
        // The flush comes first, because it lets the document send what the action queued; the
        // peer can then answer, and the pump also carries the requests that follow from those
        // answers.
        document->FlushPendingUpdates();
        peer.Pump();
    }
    // The id must name an item in the tree, as the found item is used without a null check. The
    // order returned is that of the tree, sheets before groups.
    std::vector<std::string> ChildIds(const std::string& id)
    {
        std::vector<std::string> ids;
        for (const ZLSyncItem* child : Project()->FindItem(id)->GetChildren())
            ids.push_back(child->GetId());
        return ids;
    }

    // Declared before the document and therefore destroyed after it, so the peer outlives
    // everything that sends requests to it.
    FakeUlyssesPeer peer;
    std::unique_ptr<UlyssesDocument> document;
    // Belongs to the document; the fixture only borrows it.
    ZLSyncManager* manager = nullptr;
};

TEST_F(UlyssesLibraryTest, OpensThroughTheManagerStepByStep)
{
    peer.apiVersion = "1";
    ErrorReport error;
    // No version is known yet, so the call fails at once. The answer "1" that the pump then
    // delivers is too low and the message stays the same, but it is reported with true: the
    // opening still counts as in progress.
    EXPECT_FALSE(manager->OpenProject("Ulysses", error));
    EXPECT_EQ(error.code, 18);
    EXPECT_EQ(error.message, "Cannot find Ulysses version capable of supporting Zell Timeline syncing.");
    peer.Pump();
    const std::pair<std::string, bool> version{error.message, true};
    EXPECT_EQ(document->errors, (std::vector<std::pair<std::string, bool>>{version}));
    EXPECT_FALSE(manager->IsProjectOpen());

    // A sufficient version sets the whole chain going. One pump takes it through authorization,
    // listing and sheet reads without another call of OpenProject(), and each stage that has to
    // wait reports its own message.
    peer.apiVersion = "2";
    Project()->RequestApiVersion();
    peer.Pump();
    EXPECT_EQ(document->errors,
              (std::vector<std::pair<std::string, bool>>{
                  version,
                  {"Please authorize Zell Timeline to access your Ulysses project.", true},
                  {"Waiting for Ulysses to respond with project data.", true}}));
    ASSERT_TRUE(manager->IsProjectOpen());
    EXPECT_EQ(gUserPreferenceDelegate->GetValue("UlyssesAuthorizationToken").GetString(), "secret");
    EXPECT_EQ(Data()->GetSettings()->GetMappedProperties(), (ZLSyncSettings::MappingTable{{"Title", "title"}}));
    EXPECT_EQ(document->GetTimeline()->GetUIStateValue("LastSyncProject").GetString(), "Ulysses");
    for (const auto& request : peer.GetRequests()) {
        // The parameter is expected even on "get-version", which goes out before any token has
        // been obtained; "authorize" alone lacks it.
        bool hasToken = false;
        for (const auto& parameter : request.parameters)
            hasToken = hasToken || parameter.first == "access-token";
        EXPECT_EQ(hasToken, request.action != "authorize") << request.action;
    }
    // Every sheet was read, one request at a time, and the loading is over.
    EXPECT_EQ(peer.GetRequests("read-sheet").size(), 4u);
    EXPECT_TRUE(Item("s4")->IsLoaded());
    EXPECT_FALSE(Project()->GetProgressJson()["show"].asBool());
    EXPECT_NE(std::find(document->notices.begin(), document->notices.end(), "SyncProgress"), document->notices.end());
}

TEST_F(UlyssesLibraryTest, WithoutUlyssesTheOpeningStopsWithTheVersionMessage)
{
    // What the desktop client answers when no application handles the scheme.
    peer.SetResponder("get-version", [](const FakeUlyssesPeer::Request&, bool& success,
                                        std::map<std::string, std::string>& answer) {
        success = false;
        answer = {{"errorCode", "-1"}, {"errorMessage", "No application handles ulysses"}};
        // True means that the peer answers, here with an error. False would leave the request open
        // until it expires.
        return true;
    });
    ErrorReport error;
    EXPECT_FALSE(manager->OpenProject("Ulysses", error));
    peer.Pump();
    // The flag tells the two cases apart: a version that is too low is reported with true, while a
    // request that fails outright ends the loading and is reported with false.
    ASSERT_FALSE(document->errors.empty());
    EXPECT_EQ(document->errors.back(),
              std::make_pair(std::string("Cannot find Ulysses version capable of supporting Zell Timeline syncing."),
                             false));
    EXPECT_FALSE(manager->IsProjectOpen());
}

TEST_F(UlyssesLibraryTest, TheListingBecomesTheTree)
{
    FakeGroup local = Group("mac", "On My Mac", {Sheet("m1", "Hidden")});
    // Without a lifetime id a top-level group is left out altogether, and its sheet m1 with it, so
    // one root remains. Below the root the same flag only costs the group its content, as G3
    // shows.
    local.hasLifetimeIdentifier = false;
    peer.Library().push_back(local);
    // Taken after the push_back, which may move the vector's elements and would leave an earlier
    // reference dangling.
    FakeGroup& icloud = peer.Library()[0];
    icloud.sheets.push_back(Sheet("top", "Loose"));
    // Goes into G2. It has the title of the root but not its type, so it must come out as a
    // folder.
    icloud.groups[1].groups.push_back(Group("nested", "iCloud", {}));
    FakeGroup noLifetime = Group("G3", "Old", {Sheet("s5", "Five")}, {Group("G4", "Deep", {})});
    noLifetime.hasLifetimeIdentifier = false;
    icloud.groups.push_back(noLifetime);
    OpenLibrary();

    const auto roots = Project()->GetRootItems();
    ASSERT_EQ(roots.size(), 1u);
    EXPECT_EQ(roots[0]->GetType(), "icloud");
    // Sheets first, then groups; a group without lifetime id is taken, its content is not.
    EXPECT_EQ(ChildIds("root"), (std::vector<std::string>{"top", "G1", "G2", "IN", "G3"}));
    EXPECT_EQ(ChildIds("G3"), std::vector<std::string>{});
    EXPECT_EQ(Item("nested")->GetType(), "folder");
    EXPECT_EQ(Item("s1")->GetType(), "document");
    EXPECT_EQ(Item("m1"), nullptr);
    EXPECT_EQ(Item("s5"), nullptr);
    // No id marks the Inbox on the first listing, so it is found by its title.
    EXPECT_EQ(Project()->GetInboxItem(), Item("IN"));
    EXPECT_TRUE(Project()->IsSpecialItem("root"));
    EXPECT_TRUE(Project()->IsLinkableItem("s1"));
    EXPECT_FALSE(Project()->IsLinkableItem("G1"));
    for (const auto& request : peer.GetRequests("read-sheet"))
        EXPECT_NE(Own(request)[0].second, "m1");

    std::string parentId;
    int index = -1;
    // A root item has no parent item; its location is given as "#" with its place among the roots.
    EXPECT_EQ(Project()->GetItemLocation("root", parentId, index), Item("root"));
    EXPECT_EQ(std::make_pair(parentId, index), std::make_pair(std::string("#"), 0));
    Project()->GetItemLocation("IN", parentId, index);
    // The index counts sheets and groups together: top, G1 and G2 come before the Inbox, which
    // makes 3.
    EXPECT_EQ(std::make_pair(parentId, index), std::make_pair(std::string("root"), 3));
}

TEST_F(UlyssesLibraryTest, LinkedSheetsAreReadFirstAndUnchangedOnesNotAgain)
{
    ZLEvent* event = nullptr;
    {
        auto group = document->OpenEventGroup();
        event = ZellTest::AddEvent(*document, "Linked", 0);
    }
    // Link and ignored flag are set before the library opens, because the first listing already
    // uses them to order the reads.
    Data()->AddLink("s3", event->GetId());
    Data()->SetItemIgnored("s1", true);
    // A note of the form "name: text" becomes a property, so "Place" reads as "Harbour". The
    // second note has no colon and names no property.
    peer.FindSheet("s2")->notes = {"Place: Harbour", "x"};
    peer.FindSheet("s2")->keywords = {"a"};
    OpenLibrary();

    // The linked sheet is read while the listing is handled, the ignored one last.
    std::vector<std::string> reads;
    for (const auto& request : peer.GetRequests("read-sheet"))
        reads.push_back(Own(request)[0].second);
    // Between the linked s3 and the ignored s1, the other sheets keep the order of the listing:
    // s2, then s4.
    EXPECT_EQ(reads, (std::vector<std::string>{"s3", "s2", "s4", "s1"}));
    EXPECT_EQ(Item("s2")->GetPropertyValue("Place"), "Harbour");
    EXPECT_EQ(Item("s2")->GetPropertyValue("Keywords"), "a");

    // A refresh reads only the sheets whose change token moved.
    ++peer.FindSheet("s4")->changeToken;
    peer.ClearRequests();
    // The pointer is kept to show that a refresh updates the existing item instead of replacing
    // it; links and callers holding the item depend on its identity.
    ZLSyncItem* kept = Item("s2");
    const int keptStatus = kept->GetStatus().status;
    manager->Refresh();
    document->FlushPendingUpdates();
    // The listing has not been answered yet, so nothing is known about changed tokens and no sheet
    // can be asked for.
    EXPECT_TRUE(peer.GetRequests("read-sheet").empty());
    // Holding starts before the pump so that s4 can be seen between the sending of its read and
    // the answer. In that time it counts as not loaded and its status is 0.
    peer.HoldAnswers(true);
    peer.Pump();
    EXPECT_FALSE(Item("s4")->IsLoaded()); // its read is under way
    EXPECT_EQ(Item("s4")->GetStatus().status, 0);
    peer.ReleaseHeld();
    peer.Pump();
    ASSERT_EQ(peer.GetRequests("read-sheet").size(), 1u);
    EXPECT_EQ(Own(peer.GetRequests("read-sheet")[0])[0].second, "s4");
    EXPECT_EQ(Item("s2"), kept);
    EXPECT_EQ(kept->GetStatus().status, keptStatus);
    EXPECT_TRUE(Item("s4")->IsLoaded());
}

TEST_F(UlyssesLibraryTest, AnswersOfTheWrongShapeReadAsMissing)
{
    OpenLibrary();
    // Compared as a pointer after every case: a bad answer must leave the item itself in place,
    // not an equal copy.
    ZLUlyssesDocument* sheet = Item("s1");
    struct Case {
        const char* action;
        const char* key;
        std::string value; // encoded once here, once more with the answer address
    };
    // Three listings and two sheets that cannot be used: an object instead of an array, a broken
    // escape, JSON that stops midway, an array instead of an object, and an object whose members
    // have the wrong types. None of them may close the project or change the children of G1.
    const Case cases[] = {
        {"get-root-items", "items", "{\"a\": 1}"},
        {"get-root-items", "items", "%ZZ["},
        {"get-root-items", "items", "[{\"identifier\": \"root\", \"hasLifetimeIdentifier\": true"},
        {"read-sheet", "sheet", "[\"Place: Sea\"]"},
        {"read-sheet", "sheet", "{\"notes\": \"Place: Sea\", \"keywords\": {\"a\": 1}, \"changeToken\": 7}"},
    };
    for (const Case& c : cases) {
        // The case is captured by copy, because the responder stays installed in the peer, which
        // outlives this local array.
        peer.SetResponder(c.action, [c](const FakeUlyssesPeer::Request&, bool& success,
                                        std::map<std::string, std::string>& answer) {
            success = true;
            answer = {{c.key, FMLibrary::PercentEncode(c.value)}};
            return true;
        });
        // The sheet is read directly, since a refresh would skip it: its change token has not
        // moved.
        if (std::string(c.action) == "get-root-items")
            manager->Refresh();
        else
            Project()->ReadSheet("s1", true, nullptr);
        Settle();
        EXPECT_TRUE(manager->IsProjectOpen()) << c.value;
        EXPECT_EQ(Item("s1"), sheet) << c.value;
        EXPECT_EQ(ChildIds("G1"), (std::vector<std::string>{"s1", "s2", "s3"})) << c.value;
    }
    // Every member of the second sheet was of another type.
    EXPECT_EQ(sheet->GetPropertyValue("Place"), "");
    // The answer held the number 7, which is not a string, so the token known before remains. A
    // token taken from such an answer would upset the comparison at the next refresh.
    EXPECT_EQ(sheet->GetChangeToken(), "1");
    EXPECT_TRUE(sheet->GetKeywords().empty());

    // A listing that reads, with members of other types: what is missing is missing.
    peer.SetResponder("get-root-items", [](const FakeUlyssesPeer::Request&, bool& success,
                                           std::map<std::string, std::string>& answer) {
        success = true;
        // The entries 7 and 5 are no objects and are passed over. The root's title 3 reads as
        // empty and its "sheets" object as no sheets. G1 stays although its lifetime flag is a
        // number. Because this listing can be read, it does replace the tree, and s1 disappears.
        answer = {{"items", FMLibrary::PercentEncode("[7, {\"identifier\": \"root\", \"title\": 3, "
                                                     "\"hasLifetimeIdentifier\": true, \"sheets\": {\"a\": 1}, "
                                                     "\"containers\": [5, {\"identifier\": \"G1\", "
                                                     "\"hasLifetimeIdentifier\": 1}]}]")}};
        return true;
    });
    manager->Refresh();
    Settle();
    ASSERT_EQ(Project()->GetRootItems().size(), 1u);
    EXPECT_EQ(Item("root")->GetTitle(), "");
    EXPECT_EQ(ChildIds("root"), std::vector<std::string>{"G1"});
    EXPECT_EQ(ChildIds("G1"), std::vector<std::string>{});
    EXPECT_EQ(Item("s1"), nullptr);

    // An API version that is not a whole number counts as absent.
    peer.apiVersion = "2x";
    // The text starts with a digit, but a partial number is not accepted; the earlier version 2
    // gives way to -1.
    Project()->RequestApiVersion();
    peer.Pump();
    EXPECT_EQ(ZLUlyssesProject::GetApiVersion(), -1);
}

TEST_F(UlyssesLibraryTest, ChangedPropertiesAreWrittenBackAsActions)
{
    FakeSheet& sheet = *peer.FindSheet("s1");
    sheet.keywords = {"a", "b", "c"};
    sheet.notes = {"Place: Harbour"};
    OpenLibrary();
    ZLUlyssesDocument* item = Item("s1");
    // Keywords are one property with a line per keyword. Going from a, b, c to a, d has to remove
    // b and c and attach d, while a is not sent at all.
    Project()->SetItemProperty(item, "Keywords", "a\nd");
    // "Place" already exists as note 0, so it is updated by index; "Weather" has no note yet and
    // is attached. A value of several lines starts on the line after the name, a single line
    // follows the colon directly.
    Project()->SetItemProperty(item, "Place", "Sea\nShore");
    Project()->SetItemProperty(item, "Weather", "Rain");
    Project()->SetItemTitle(item, "First");
    Project()->SetItemTitle(Item("G1"), "Part One");
    peer.ClearRequests();
    Project()->WriteItemChanges(item);
    Project()->WriteItemChanges(item);
    Project()->WriteItemChanges(Item("G1"));
    // Three calls make two tasks: the second write-back of s1 joins the one already waiting, and
    // G1 has its own. While they wait, the project refuses to close.
    EXPECT_EQ(Project()->GetBackgroundQueue().GetUpdateTaskCount(), 2);
    EXPECT_FALSE(Project()->CanClose());
    Settle();

    const Parameters keywordsRemoved{{"id", "s1"}, {"keywords", "b,c"}};
    EXPECT_EQ(Own(peer.GetRequests("remove-keywords").at(0)), keywordsRemoved);
    EXPECT_EQ(Own(peer.GetRequests("attach-keywords").at(0)), (Parameters{{"id", "s1"}, {"keywords", "d"}}));
    EXPECT_EQ(Own(peer.GetRequests("update-note").at(0)),
              (Parameters{{"id", "s1"}, {"index", "0"}, {"text", "Place:\nSea\nShore"}}));
    EXPECT_EQ(Own(peer.GetRequests("attach-note").at(0)), (Parameters{{"id", "s1"}, {"text", "Weather: Rain"}}));
    EXPECT_EQ(Own(peer.GetRequests("set-sheet-title").at(0)),
              (Parameters{{"sheet", "s1"}, {"title", "First"}, {"type", "comment"}}));
    EXPECT_EQ(Own(peer.GetRequests("set-group-title").at(0)), (Parameters{{"group", "G1"}, {"title", "Part One"}}));
    // The reference into the peer's library shows the outcome on the Ulysses side: the requests
    // were not only sent but led to the intended list.
    EXPECT_EQ(sheet.keywords, (std::vector<std::string>{"a", "d"}));
    EXPECT_EQ(peer.FindGroup("G1")->title, "Part One");
    // Confirmed values leave the changed set (the keywords read back count as changed again).
    EXPECT_EQ(Item("s1")->GetChangedProperties(), std::set<std::string>{"Keywords"});
    EXPECT_EQ(Item("s1")->GetPropertyValue("Place"), "Sea\nShore");
    EXPECT_TRUE(Project()->CanClose());

    // A failed write keeps its name for the next write-back.
    Project()->SetItemProperty(Item("s1"), "Weather", "Snow");
    // "Weather" became a note through the first write-back, so this time it is an update and not
    // an attachment. The action that is made to fail has to match that.
    peer.FailNext("update-note");
    Project()->WriteItemChanges(Item("s1"));
    Settle();
    EXPECT_EQ(Item("s1")->GetChangedProperties(), (std::set<std::string>{"Keywords", "Weather"}));
}

TEST_F(UlyssesLibraryTest, MovesSendPositionsAmongTheSameType)
{
    OpenLibrary();
    struct Case {
        const char* id;
        const char* parent;
        int index;
        // The position Ulysses is told, which can differ from the index in the project's own tree.
        const char* sentIndex;
        std::vector<std::string> after;
    };
    // The cases build on one another, each starting from the order the last one left. In the
    // first, s1 is to end at index 2, behind s2 and s3. Ulysses counts positions with s1 still in
    // its old place, so the end of the group is 3. Moving forward or in from another group needs
    // no such shift.
    const Case cases[] = {
        {"s1", "G1", 2, "3", {"s2", "s3", "s1"}}, // later in the same group
        {"s1", "G1", 0, "0", {"s1", "s2", "s3"}}, // earlier
        {"s4", "G1", 1, "1", {"s1", "s4", "s2", "s3"}}, // into another group
    };
    for (const Case& c : cases) {
        peer.ClearRequests();
        Project()->MoveItem(c.id, c.parent, c.index);
        // The tree changes at once, before any request has gone out.
        EXPECT_EQ(ChildIds("G1"), c.after) << c.id;
        Settle();
        ASSERT_EQ(peer.GetRequests("move").size(), 1u);
        EXPECT_EQ(Own(peer.GetRequests("move")[0]),
                  (Parameters{{"id", c.id}, {"targetGroup", c.parent}, {"index", c.sentIndex}}));
        // Ulysses' listing after the refresh agrees.
        EXPECT_EQ(ChildIds("G1"), c.after) << c.id;
    }
    // Special items, unknown parents and moves into the item's own subtree do nothing.
    Project()->MoveItem("root", "G1", 0);
    Project()->MoveItem("s1", "nowhere", 0);
    Project()->MoveItem("G1", "G1", 0);
    // A refused move leaves no task behind, so nothing about it would reach Ulysses later.
    EXPECT_EQ(Project()->GetBackgroundQueue().GetUpdateTaskCount(), 0);
}

TEST_F(UlyssesLibraryTest, ATrashedGroupIsOutOfReachUntilRestored)
{
    OpenLibrary();
    ZLEvent* event = nullptr;
    {
        auto group = document->OpenEventGroup();
        event = ZellTest::AddEvent(*document, "Linked", 0);
    }
    Data()->AddLink("s2", event->GetId());
    ZLSyncItem* sheet = Item("s2");
    // An arbitrary marker: if it survives RefreshAllItemStatuses(), the refresh did not reach the
    // sheet. The item is read through the old pointer, so a deleted group has to keep its sheets
    // alive while they cannot be found.
    sheet->GetStatus().status = 42;

    peer.HoldAnswers(true);
    Project()->DeleteItem("G1");
    EXPECT_EQ(Project()->FindItem("G1"), nullptr);
    EXPECT_EQ(Project()->FindItem("s2"), nullptr);
    manager->RefreshAllItemStatuses();
    EXPECT_EQ(sheet->GetStatus().status, 42);

    // Undone before the deletion went out: the group is back with its sheets and stays in Ulysses.
    Project()->RestoreItem("G1", 0, "root", 0, "folder", {});
    // The restore names the group alone, yet the very same sheet object is found again, so link
    // and status stay attached to it.
    EXPECT_EQ(Project()->FindItem("s2"), sheet);
    EXPECT_EQ(ChildIds("root")[0], "G1");
    EXPECT_EQ(ChildIds("G1"), (std::vector<std::string>{"s1", "s2", "s3"}));
    Settle();
    peer.ReleaseHeld();
    peer.Pump();
    // The deletion was only queued when the group came back, and its task must notice that;
    // otherwise Ulysses would lose a group the document still shows.
    EXPECT_TRUE(peer.GetRequests("trash").empty());
    EXPECT_NE(peer.FindGroup("G1"), nullptr);

    // Trashed for good.
    Project()->MoveItemToTrash("s3");
    Settle();
    EXPECT_EQ(Own(peer.GetRequests("trash").at(0)), (Parameters{{"id", "s3"}}));
    EXPECT_EQ(peer.FindSheet("s3"), nullptr);
    EXPECT_EQ(ChildIds("G1"), (std::vector<std::string>{"s1", "s2"}));

    // Moved and then deleted before either went out: the one task of the item trashes it.
    peer.ClearRequests();
    // Both actions concern s1 and share one task, which acts on the item's state when it runs. By
    // then the item is deleted, so the move is never sent.
    Project()->MoveItem("s1", "G2", 0);
    Project()->DeleteItem("s1");
    Settle();
    EXPECT_TRUE(peer.GetRequests("move").empty());
    EXPECT_EQ(Own(peer.GetRequests("trash").at(0)), (Parameters{{"id", "s1"}}));
    EXPECT_EQ(peer.FindSheet("s1"), nullptr);
}

TEST_F(UlyssesLibraryTest, NewItemsTakeUlyssesIdsAndThenTheirValues)
{
    OpenLibrary();
    ZLEvent* event = nullptr;
    {
        auto group = document->OpenEventGroup();
        event = ZellTest::AddEvent(*document, "New", 0);
    }
    std::string temporaryId;
    // The callback runs during the call, before Ulysses has heard of the sheet, and receives a
    // temporary id. The link is made to that id on purpose, to see it carried over to the real
    // one.
    Project()->CreateItemAt({{"Title", "Fresh"}, {"Place", "Harbour"}}, "G2", 0, [&](const std::string& id) {
        temporaryId = id;
        Data()->AddLink(id, event->GetId());
    });
    ASSERT_FALSE(temporaryId.empty());
    EXPECT_EQ(ChildIds("G2"), (std::vector<std::string>{temporaryId, "s4"}));
    // Its write-back waits for the creation.
    Project()->WriteItemChanges(Item(temporaryId));
    // The write-back adds no second task: the values cannot be sent until the answer to the
    // creation brings an id to send them to.
    EXPECT_EQ(Project()->GetBackgroundQueue().GetUpdateTaskCount(), 1);
    Settle();

    // The sheet is created empty. Title and place follow in later actions addressed to the new id.
    EXPECT_EQ(Own(peer.GetRequests("new-sheet").at(0)), (Parameters{{"text", ""}, {"group", "G2"}, {"index", "0"}}));
    const std::string made = peer.Library()[0].groups[1].sheets[0].id;
    // The link was made with the temporary id and is now found under the one Ulysses gave. Both
    // ids lead to the same item, so callers still holding the old one keep working.
    EXPECT_EQ(Data()->FindLinkByItemId(made)->GetEventId(), event->GetId());
    EXPECT_EQ(Project()->FindItem(temporaryId), Project()->FindItem(made));
    EXPECT_EQ(peer.FindSheet(made)->title, "Fresh");
    EXPECT_EQ(peer.FindSheet(made)->notes, std::vector<std::string>{"Place: Harbour"});
    EXPECT_TRUE(Item(made)->GetChangedProperties().empty());

    // Answered without an id, or not at all: the item keeps its own id.
    peer.answerWithoutTargetId = true;
    Project()->CreateFolder({{"Title", "Part"}}, "root", [&](const std::string& id) { temporaryId = id; });
    peer.HoldAnswers(true);
    Settle();
    // Without a given position the group goes to the end: the root already holds G1, G2 and the
    // Inbox, hence index 3.
    EXPECT_EQ(Own(peer.GetRequests("new-group").at(0)), (Parameters{{"name", "Part"}, {"parent", "root"}, {"index", "3"}}));
    EXPECT_NE(Project()->FindItem(temporaryId), nullptr);
    peer.ReleaseHeld();
    peer.Pump();
    // With no id in the answer there is nothing to exchange, and the temporary id remains the
    // current one.
    EXPECT_EQ(Project()->GetCurrentItemId(temporaryId), temporaryId);

    // A parent that names nothing makes nothing and calls nothing.
    bool called = false;
    Project()->CreateItem({}, "nowhere", [&](const std::string&) { called = true; });
    EXPECT_FALSE(called);
}

TEST_F(UlyssesLibraryTest, TheInboxFollowsItsIdAcrossRebuilds)
{
    OpenLibrary();
    EXPECT_EQ(Project()->GetInboxItem()->GetId(), "IN");
    // Renamed, it stays the Inbox; gone, the first container titled "Inbox" takes over.
    peer.FindGroup("IN")->title = "Letters";
    // Both titles change before one refresh. A lookup by title alone would now choose G2, so the
    // result shows that the remembered id comes first.
    peer.FindGroup("G2")->title = "Inbox";
    manager->Refresh();
    Settle();
    EXPECT_EQ(Project()->GetInboxItem()->GetId(), "IN");
    // The Inbox is the last group of the root, so this removes it from the listing and the title
    // decides again.
    peer.Library()[0].groups.pop_back();
    manager->Refresh();
    Settle();
    EXPECT_EQ(Project()->GetInboxItem(), Item("G2"));
}

TEST(UlyssesSettings, ChoicesAndSettingsOfTheProject)
{
    ZLUlyssesProject::ResetClassState();
    // Creating a project already sends a version request, so a peer has to be there first, and it
    // must also outlive the project.
    ZellTest::FakeUlyssesPeer peer;
    const auto project = ZLUlyssesProject::Create(nullptr);
    using Options = ZLSyncProject::FieldOptions;
    const Options none{{"None", "None"}};
    const Options note{{"None", "None"}, {"Place", "Scoped Note"}};
    EXPECT_EQ(project->GetTitleFieldOptions("title", "Title"), (Options{{"None", "None"}, {"Title", "Title"}}));
    EXPECT_EQ(project->GetTagsFieldOptions("tags", "Tags"), (Options{{"None", "None"}, {"Keywords", "Keywords"}}));
    EXPECT_EQ(project->GetLinksFieldOptions("links", "Links"), none);
    EXPECT_EQ(project->GetDateFieldOptions(true, "k", "Place"), note);
    // Eight kinds of field share one signature and one answer, so they are called in turn through
    // member pointers: nothing, or a note named after the field.
    for (auto choices : {&ZLSyncProject::GetColorFieldOptions, &ZLSyncProject::GetTextFieldOptions,
                         &ZLSyncProject::GetNumberFieldOptions, &ZLSyncProject::GetBooleanFieldOptions,
                         &ZLSyncProject::GetListFieldOptions, &ZLSyncProject::GetNotesFieldOptions,
                         &ZLSyncProject::GetMultiEntityRoleFieldOptions, &ZLSyncProject::GetEntityRoleFieldOptions})
        EXPECT_EQ(((*project).*choices)("key", "Place"), note);

    const auto defaults = project->CreateDefaultSettings();
    EXPECT_EQ(defaults->GetMappedProperties(), (ZLSyncSettings::MappingTable{{"Title", "title"}}));
    EXPECT_EQ(defaults->GetDateFormat(), "yyyy-mm-dd");
    EXPECT_TRUE(defaults->GetAutoIgnoreNonText());

    Json::Value page(Json::objectValue);
    // Adds one row as the settings page sends it: the field's key, its name as shown, and the
    // choice made for it.
    auto field = [&](const char* name, const char* displayName, const char* value) {
        Json::Value element(Json::objectValue);
        element["name"] = name;
        element["displayName"] = displayName;
        element["value"] = value;
        element["type"] = 3;
        page["fields"].append(element);
    };
    field("title", "Title", "Title");
    field("tags", "Tags", "Keywords");
    field("color", "Colour", "None");
    // Two fields are shown as "Place", and a property can be mapped just once, so the later P2
    // replaces P1. The property is named after the displayed name, not after the value "anything".
    // "None" leaves "color" out, and the tags are mapped under "Keywords".
    field("P1", "Place", "Place");
    field("P2", "Place", "anything");
    // An entry that is no object must be passed over without harming the rows before it.
    page["fields"].append(7);
    page["autoIgnoreNonText"] = true;
    const auto settings = project->CreateSettingsFromJson(page);
    EXPECT_EQ(settings->GetMappedProperties(),
              (ZLSyncSettings::MappingTable{{"Keywords", "tags"}, {"Place", "P2"}, {"Title", "title"}}));
    // The page names no date format; the result differs from the one in the default settings.
    EXPECT_EQ(settings->GetDateFormat(), "%d %b %Y");
    EXPECT_TRUE(settings->GetAutoIgnoreNonText());
    EXPECT_TRUE(project->CreateSettingsFromJson(Json::Value("x"))->GetMappedProperties().empty());
    ZLUlyssesProject::ResetClassState();
}

}
