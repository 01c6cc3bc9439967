/*
 * Drives the bridge's sync calls and checks what reaches a caller: the return value, the filled-in
 * error, the still-loading flag and the JSON sent as base64 text. A project is loaded by path, by
 * the Ulysses call or from the path stored in the timeline. Scrivener packages are written to disk
 * for the tests that need them, and a lock file inside the package shows from outside whether the
 * bridge holds it open. The bridge and the document come from the fixture, so a change made
 * through one can be read back through the other. An open project must be closed before another
 * load can succeed.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <json/json.h>
#include <sstream>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

#include "Library/FMData.h"
#include "Model/SyncRecords/ZLSyncData.h"
#include "Support/ScrivenerFixtures.h"

namespace {

// The unnamed stream closes at the end of the statement, so the text is on disk when the function
// returns. An existing file is replaced, which is how a good project file becomes a broken one
// below.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

class BridgeSyncTest : public ZellTest::BridgeTest {
protected:
    // A parse failure is recorded with the base64 text but does not stop the test, because a
    // function that returns a value cannot use the ASSERT macros. The caller then goes on with
    // whatever value is left.
    static Json::Value Decode(const std::string& base64)
    {
        Json::Value value;
        std::istringstream text(FMLibrary::Base64Decode(base64));
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), text, &value, nullptr)) << base64;
        return value;
    }

    // A load's three answers, with a flag that shows whether stillLoading was written.
    struct Load {
        bool opened = true;
        PlatformError error;
        // Starts at true, so an EXPECT_FALSE on it passes only if the call really wrote false.
        bool stillLoading = true;
    };
};

// Walks through the ways a load can be refused, one after another on the same bridge. The reasons
// differ by code: 16 for an unknown extension, 13 for an empty path and 18 for Ulysses without a
// usable version.
TEST_F(BridgeSyncTest, AnUnknownProjectFileFailsWithTheCoresCodeAndMessage)
{
    OpenBridge();
    Load load;
    load.opened = bridge->loadSyncProject_error_isStillLoading("/projects/notes.txt", &load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_FALSE(load.stillLoading);
    EXPECT_EQ(load.error.domain, "ZellTimeline");
    EXPECT_EQ(load.error.code, 16);
    EXPECT_EQ(load.error.userInfo.size(), 2u);
    EXPECT_EQ(load.error.userInfo[kLocalizedDescriptionKey], "Project could not be opened.");
    EXPECT_EQ(load.error.userInfo[kLocalizedFailureReasonKey],
              "Zell Timeline does not recognise the selected project file with extension .txt.");

    // Starting from a fresh Load keeps the error of the previous call from satisfying the checks
    // of this one.
    load = Load();
    load.opened = bridge->loadSyncProject_error_isStillLoading("", &load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_EQ(load.error.code, 13);
    EXPECT_EQ(load.error.userInfo[kLocalizedFailureReasonKey], "No sync project selected");

    // A Scrivener project that is not there fails plainly, and is not "still loading".
    load = Load();
    // The exact code is left open here. What matters is that some error with a reason arrives and
    // that the flag is cleared, since a set flag would tell the caller to wait for a project that
    // is not there.
    load.opened = bridge->loadSyncProject_error_isStillLoading("/projects/Novel.scriv", &load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_FALSE(load.stillLoading);
    EXPECT_NE(load.error.code, 0);
    EXPECT_FALSE(load.error.userInfo[kLocalizedFailureReasonKey].empty());
    // Ulysses, by either road, waits for Ulysses to tell its version.
    for (bool byPath : {true, false}) {
        load = Load();
        // The word ULYSSES in place of a path must lead to the same answer as the call made for
        // Ulysses, so both runs share one set of checks.
        load.opened = byPath ? bridge->loadSyncProject_error_isStillLoading("ULYSSES", &load.error, &load.stillLoading)
                             : bridge->loadUlyssesSyncProject_isStillLoading(&load.error, &load.stillLoading);
        EXPECT_FALSE(load.opened) << byPath;
        EXPECT_TRUE(load.stillLoading) << byPath;
        EXPECT_EQ(load.error.code, 18) << byPath;
        EXPECT_EQ(load.error.userInfo[kLocalizedFailureReasonKey],
                  "Cannot find Ulysses version capable of supporting Zell Timeline syncing.")
            << byPath;
    }

    // Both out-pointers are optional. With null in their place the refusal still comes back as the
    // return value.
    EXPECT_FALSE(bridge->loadSyncProject_error_isStillLoading("x.txt", nullptr, nullptr));
    EXPECT_FALSE(bridge->loadUlyssesSyncProject_isStillLoading(nullptr, nullptr));
    // After all the refused loads above, no half-opened project may remain.
    EXPECT_FALSE(bridge->isSyncProjectOpen());
}

TEST_F(BridgeSyncTest, TheLastProjectIsTheOneStoredInTheTimeline)
{
    OpenBridge();
    Load load;
    load.opened = bridge->loadLastSyncProject_isStillLoading(&load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_FALSE(load.stillLoading);
    // Code 13 is shared with the load of an empty path, but the reason text is different, so a
    // caller that must tell the two apart cannot go by the code alone.
    EXPECT_EQ(load.error.code, 13);
    EXPECT_EQ(load.error.userInfo[kLocalizedDescriptionKey], "Project could not be opened.");
    EXPECT_EQ(load.error.userInfo[kLocalizedFailureReasonKey], "There is no project currently selected");
    EXPECT_FALSE(bridge->loadLastSyncProject_isStillLoading(nullptr, nullptr));

    // A path the timeline names but the user never chose here is no choice: the window then
    // offers the file panel.
    document->GetTimeline()->SetUIStateValue("LastSyncProject", FMLibrary::FMData(std::string("/p/a.md")));
    load = Load();
    load.opened = bridge->loadLastSyncProject_isStillLoading(&load.error, &load.stillLoading);
    EXPECT_EQ(load.error.code, 13);
    EXPECT_EQ(load.error.userInfo[kLocalizedFailureReasonKey], "There is no project currently selected");
}

// The stored path is tried twice with the same call, before and after the user opens the project
// by hand. The first try must be refused without touching the disk and the second must succeed.
TEST_F(BridgeSyncTest, AStoredScrivenerPathOpensAloneOnlyAfterTheUserChoseIt)
{
    OpenBridge();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "StoredPath");
    // Present exactly while the project is open in the checks below, so it serves as evidence that
    // does not depend on what the bridge says about itself.
    const std::string lock = package + "/Files/user.lock";
    document->GetTimeline()->SetUIStateValue("LastSyncProject", FMLibrary::FMData(package));
    Load load;
    load.opened = bridge->loadLastSyncProject_isStillLoading(&load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_FALSE(load.stillLoading);
    EXPECT_EQ(load.error.code, 13);
    EXPECT_FALSE(std::filesystem::exists(lock)) << "nothing in the named folder is touched";

    // The user's choice, through the project file itself: it opens, and is remembered.
    load = Load();
    // The path given here is the .scrivx file inside the package, while the timeline named the
    // package folder. Opening through the inner file must still make the later load from the
    // stored path work.
    load.opened = bridge->loadSyncProject_error_isStillLoading(package + "/Novel.scrivx", &load.error,
                                                                &load.stillLoading);
    ASSERT_TRUE(load.opened) << load.error.userInfo[kLocalizedFailureReasonKey];
    EXPECT_FALSE(load.stillLoading);
    EXPECT_EQ(load.error.code, 0);
    EXPECT_TRUE(bridge->isSyncProjectOpen());
    EXPECT_TRUE(std::filesystem::exists(lock));
    // A second load while one is open answers NO and says nothing.
    load = Load();
    // A false result with code 0 is a third kind of answer besides success and failure: the caller
    // has nothing to report, because a project is already open.
    EXPECT_FALSE(bridge->loadSyncProject_error_isStillLoading(package, &load.error, &load.stillLoading));
    EXPECT_EQ(load.error.code, 0);
    // Closing must remove the lock file. One left behind would make the next load fail as locked,
    // with code 15.
    bridge->closeSyncProject();
    EXPECT_FALSE(std::filesystem::exists(lock));

    // The same call that gave code 13 at the start now opens the project without a path from the
    // caller.
    load = Load();
    load.opened = bridge->loadLastSyncProject_isStillLoading(&load.error, &load.stillLoading);
    EXPECT_TRUE(load.opened) << load.error.userInfo[kLocalizedFailureReasonKey];
    EXPECT_FALSE(load.stillLoading);
    const Json::Value projects = Decode(bridge->syncFetchProjectListJson());
    // Stops here if the list has the wrong length, since the next lines read its first entry.
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0]["name"].asString(), "Novel");
    EXPECT_EQ(projects[0]["id"].asString(), bridge->openedSyncProjectId());

    // The open project's data stays, whatever the letter case of its id.
    std::string lowerId = bridge->openedSyncProjectId();
    // The cast to unsigned char is needed because tolower has undefined behaviour for negative
    // values other than EOF, which a plain char can hold.
    for (char& c : lowerId)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Forgetting the open project must do nothing. The id is lowercased first so that a plain
    // comparison of the two spellings would miss the match and lose data still in use.
    bridge->forgetSyncProject(lowerId);
    EXPECT_NE(document->GetTimeline()->GetSyncData(bridge->openedSyncProjectId(), false), nullptr);
    bridge->closeSyncProject();
}

// Three refusals that depend on the state of the disk, run through one table. Besides the code,
// the test checks that a refused load leaves the package as it found it.
TEST_F(BridgeSyncTest, ALockedOrBrokenProjectFailsWithTheCoresCodeAndIsNotStillLoading)
{
    OpenBridge();
    struct Case {
        const char* name;
        int code;
    };
    const Case cases[] = {{"locked", 15}, {"gone", 14}, {"broken", 17}};
    for (const Case& c : cases) {
        // A copy for each case, so that damage done for one does not carry over to the next.
        const std::string package = ZellTest::CopyScrivenerFixture("Novel", std::string("Refused-") + c.name);
        if (std::string(c.name) == "locked")
            WriteText(package + "/Files/user.lock", "app: Scrivener\n");
        // Removing the whole package after copying it gives a path that is well formed but leads
        // nowhere.
        if (std::string(c.name) == "gone")
            std::filesystem::remove_all(package);
        // The text breaks off inside a tag, so it cannot be parsed as XML.
        if (std::string(c.name) == "broken")
            WriteText(package + "/Novel.scrivx", "<ScrivenerProject><Bind");
        // Taken after the damage and before the load, so a difference can only come from the load.
        // For the "gone" case there is no folder to read, and the empty map stands for that.
        const auto before = std::filesystem::exists(package) ? ZellTest::FolderSnapshot(package)
                                                             : std::map<std::string, std::string>();
        Load load;
        load.opened = bridge->loadSyncProject_error_isStillLoading(package, &load.error, &load.stillLoading);
        EXPECT_FALSE(load.opened) << c.name;
        EXPECT_FALSE(load.stillLoading) << c.name;
        EXPECT_EQ(load.error.code, c.code) << c.name;
        EXPECT_EQ(load.error.userInfo[kLocalizedDescriptionKey], "Project could not be opened.") << c.name;
        EXPECT_FALSE(load.error.userInfo[kLocalizedFailureReasonKey].empty()) << c.name;
        // Skips the comparison when there was no package, because there is no folder to take a
        // second snapshot of.
        if (!before.empty())
            EXPECT_EQ(ZellTest::FolderSnapshot(package), before) << c.name;
        EXPECT_FALSE(bridge->isSyncProjectOpen()) << c.name;
    }
}

// A project file with a document type declaration is refused as corrupt, and the reader's finding,
// which quotes the file, is added to the reason.
TEST_F(BridgeSyncTest, WhatTheReaderFoundFollowsTheReasonOnLinesOfItsOwnAsText)
{
    OpenBridge();
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Cuts the declaration off the fixture text so that the DOCTYPE can go between it and the
    // body. XML allows the declaration only at the very start. This relies on the fixture text
    // beginning with exactly this declaration, since the cut goes by length.
    const std::string body = ZellTest::ScrivenerProjectText("Version=\"2.0\"").substr(declaration.size());
    const std::string package = ZellTest::WriteScrivenerPackage(
        "Refused-subset", "Subset", declaration + "<!DOCTYPE ScrivenerProject [ <!ENTITY co \"Company Name\"> ]>\n" + body);
    Load load;
    load.opened = bridge->loadSyncProject_error_isStillLoading(package, &load.error, &load.stillLoading);
    EXPECT_FALSE(load.opened);
    EXPECT_EQ(load.error.code, 17);
    const std::string reason = load.error.userInfo[kLocalizedFailureReasonKey];
    // Searching backwards from position 0 can match only at the start, so this is a test for a
    // prefix.
    EXPECT_EQ(reason.rfind("The selected project appears to be corrupt", 0), 0u) << reason;
    EXPECT_NE(reason.find("internal subset"), std::string::npos) << reason;
    // The page shows the reason as markup: the file's own text must not become markup.
    EXPECT_EQ(reason.find("<!ENTITY"), std::string::npos) << reason;
    // The quoted entity must still be there in escaped form: "<" becomes "&lt;" and the quotes
    // become "&quot;". Without this check, dropping the quotation altogether would also pass.
    EXPECT_NE(reason.find("&lt;!ENTITY co &quot;Company Name&quot;&gt;"), std::string::npos) << reason;
}

TEST_F(BridgeSyncTest, WithAProjectOpenTheBinderActionsReachIt)
{
    OpenBridge();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "Actions");
    ASSERT_TRUE(bridge->loadSyncProject_error_isStillLoading(package, nullptr, nullptr));
    ZLEvent* event = Place("Opening", 0);
    const std::string chapter = "6E1C2A4B-0D3F-4A5B-9C7D-1E2F3A4B5C6D";
    bridge->linkEvent_andSyncItem(Id(event), chapter);
    // There is one answer for each id asked, in the same order. The linked chapter gives its
    // event, and the unknown "none" gives the text of a default Guid instead of being left out, so
    // positions still match.
    EXPECT_EQ(bridge->syncEventIdsForItemIds({chapter, "none"}),
              (std::vector<std::string>{Id(event), FMLibrary::Guid().ToString()}));
    // Counted after linking, so the difference below belongs to the choice of values alone, which
    // must add exactly one undo step.
    const int undoBefore = UndoCount();
    bridge->chooseTimelineValuesForSyncItems(chapter);
    EXPECT_EQ(UndoCount(), undoBefore + 1);
    bridge->syncUpdateAll();
    bridge->updateSyncItems({chapter});
    const Json::Value progress = Decode(bridge->syncFetchJsonRemoteProgress());
    EXPECT_FALSE(progress["show"].asBool());
    bridge->closeSyncProject();
    EXPECT_FALSE(bridge->isSyncProjectOpen());
}

// The first half checks the answers to queries, the second half runs the actions and compares the
// document before and after.
TEST_F(BridgeSyncTest, WithoutAProjectEveryQueryAnswersForNoProjectAndNoActionChangesAnything)
{
    OpenBridge();
    EXPECT_EQ(bridge->allowedFileExtensionsForSync(), (std::vector<std::string>{"scriv", "scrivx"}));
    EXPECT_FALSE(bridge->isSyncProjectOpen());
    EXPECT_EQ(bridge->openedSyncProjectId(), "");
    EXPECT_TRUE(bridge->canCloseSyncProject());
    EXPECT_FALSE(bridge->areSyncSettingsConfigured());
    // No project: no items in the binder, whatever else the tree names.
    EXPECT_TRUE(Decode(bridge->syncFetchJsonTree()).get("binderTree", Json::Value(Json::arrayValue)).empty());
    // An unknown item is answered with an empty JSON object, not with null, so a reader can look
    // up keys without a special case.
    EXPECT_EQ(Decode(bridge->syncFetchStatusForItemId("item")), Json::Value(Json::objectValue));
    EXPECT_EQ(bridge->syncFetchJsonSettings(), "");
    const Json::Value progress = Decode(bridge->syncFetchJsonRemoteProgress());
    EXPECT_FALSE(progress["show"].asBool());
    EXPECT_EQ(progress["label"].asString(), "");
    // With nothing running, progress counts as complete: 1.0, no label and not shown.
    EXPECT_DOUBLE_EQ(progress["progress"].asDouble(), 1.0);
    EXPECT_FALSE(bridge->syncItemIdsIncludesSpecialItems({}));
    EXPECT_FALSE(bridge->syncItemIdsIncludesSpecialItems({"Draft"}));
    const std::string none = FMLibrary::Guid().ToString();
    EXPECT_EQ(bridge->syncEventIdsForItemIds({"1", "2"}), (std::vector<std::string>{none, none}));
    EXPECT_TRUE(bridge->syncEventIdsForItemIds({}).empty());

    // A real event is needed so that the actions below get a valid event id and are stopped by the
    // missing project, not by an unknown event. It is placed before the three measurements, which
    // therefore include it.
    ZLEvent* event = Place("Event", 0);
    const std::string saved = SavedJson(*document);
    const int undoBefore = UndoCount();
    const int changesBefore = document->GetUndoManager()->GetChangeCount();
    bridge->refreshSyncProject();
    bridge->updateSyncSettings("{\"dateFormat\": 1}");
    bridge->syncExpandedItemsChanged_forTab("1,2", 0);
    bridge->createEventsFromSyncItems_atRangePosition_inLane("1", "1 May 2020", "");
    bridge->createSyncItemsForEvents_withParent_atIndex(Id(event), "root", 0);
    bridge->createItemsInInboxForEvents(Id(event));
    bridge->moveSyncItems_toParent_atIndex("1", "root", 2);
    bridge->linkEvent_andSyncItem(Id(event), "1");
    bridge->unlinkSyncItems("1");
    bridge->unlinkSyncEvents(Id(event));
    bridge->chooseResolution_forProperty_ofSyncItem("keepItem", "title", "1");
    bridge->ignoreSyncItems("1");
    bridge->ignoreSyncItemSubtrees("1");
    bridge->unignoreSyncItemSubtrees("1");
    bridge->ignoreSyncEvents(Id(event));
    bridge->chooseProjectValuesForSyncItems("1");
    bridge->chooseTimelineValuesForSyncItems("1");
    bridge->updateSyncItems({"1"});
    bridge->syncUpdateAll();
    bridge->syncCreateNewItemWithName_parent("New", "root");
    bridge->syncCreateNewFolderWithName_parent("Folder", "root");
    bridge->syncRenameItem_toName("1", "Renamed");
    bridge->syncMoveItemsToTrash("1");
    bridge->closeSyncProject();
    // Three separate measures are compared, because an action could alter the saved content
    // without an undo step, or add a step that leaves the content equal.
    EXPECT_EQ(UndoCount(), undoBefore);
    EXPECT_EQ(document->GetUndoManager()->GetChangeCount(), changesBefore);
    EXPECT_EQ(SavedJson(*document), saved);
}

TEST_F(BridgeSyncTest, StoredProjectsAreListedByTheirLastPathAndCanBeForgotten)
{
    OpenBridge();
    ZLTimeline* timeline = document->GetTimeline();
    // With true as the second argument, GetSyncData creates the entry if there is none. With false
    // it only looks, and gives null for an unknown id, as the checks at the end use it.
    timeline->GetSyncData("B-PROJECT", true)->SetLastProjectPath("/projects/Novel.scriv");
    timeline->GetSyncData("A-PROJECT", true)->SetLastProjectPath("Ulysses");
    timeline->GetSyncData("C-PROJECT", true);

    // B-PROJECT was stored first but A-PROJECT is expected first. That fits an order by id and not
    // by name, where Novel would come before Ulysses.
    Json::Value expected(Json::arrayValue);
    Json::Value ulysses;
    ulysses["id"] = "A-PROJECT";
    ulysses["name"] = "Ulysses";
    ulysses["fullPath"] = "Ulysses";
    expected.append(ulysses);
    Json::Value novel;
    novel["id"] = "B-PROJECT";
    // The name comes from the last part of the path without its extension: "/projects/Novel.scriv"
    // gives "Novel". "Ulysses" has neither folder nor extension and stays as it is.
    novel["name"] = "Novel";
    novel["fullPath"] = "/projects/Novel.scriv";
    expected.append(novel);
    EXPECT_EQ(Decode(bridge->syncFetchProjectListJson()), expected) << "no path, no entry";

    bridge->forgetSyncProject("B-PROJECT");
    EXPECT_EQ(timeline->GetSyncData("B-PROJECT", false), nullptr);
    EXPECT_NE(timeline->GetSyncData("A-PROJECT", false), nullptr);
    // Of the three stored entries, B-PROJECT is now gone and C-PROJECT has no path, which leaves
    // one to list.
    EXPECT_EQ(Decode(bridge->syncFetchProjectListJson()).size(), 1u);
}

}
