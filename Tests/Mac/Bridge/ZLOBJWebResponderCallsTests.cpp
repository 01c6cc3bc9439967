/*
 * Drives the web responder as a page would, by named calls and by messages with a list of
 * elements, and checks what reaches the window, the document and the log. A recording view
 * collects the window's calls until a test takes them, and TakeLog hands out the new log lines, so
 * a step has to take what it caused before the next one is judged. Tests that need a document call
 * Connect first. Questions to the user wait in the view until the test calls Answer.
 */
#include "Mac/Bridge/BridgeFixture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "Bridge/ZLOBJPageCalls.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Library/FMData.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Mac/Bridge/RecordingDocumentView.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/ZLBookmark.h"
#include "Model/ZLTodoItem.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Support/ScrivenerFixtures.h"
#include "Support/TestServices.h"

namespace {

// The window operation each page call reaches first, when it reaches one.
const std::map<std::string, std::string> kWindowOperations = {
    {"selectedEventsAddRelationshipToNewEntity", "confirmActionWithMessage_completionHandler"},
    {"selectedEventsAddExternalLink", "resolveExternalLinksForSandbox"},
    {"selectedEventsEditExternalLink", "resolveExternalLinksForSandbox"},
    {"removeEntity", "confirmActionWithMessage_completionHandler"},
    {"removeBookmark", "confirmActionWithMessage_completionHandler"},
    {"readyForData", "documentReadyForData"},
    {"javaScriptErrorOccurred", "javaScriptErrorOccurred"},
    {"consoleLog", "consoleLog"},
    {"showMessageDialog", "showMessageDialog"},
    {"toolbarBackgroundChanged", "toolbarBackgroundChanged"},
    {"modalOpened", "modalOpened"},
    {"lastModalClosed", "lastModalClosed"},
    {"showDefaultContextMenu", "showDefaultContextMenu"},
    {"chooseTemplate", "chooseTemplateForMode_name_customize"},
    {"chooseFile", "openExampleTimeline"},
    {"openFile", "showOpenFileDialog"},
    {"deleteCustomTemplate", "deleteCustomTemplateWithName"},
    {"showWelcomeHelp", "showWelcomeHelp"},
    {"deleteFiles", "deleteFiles"},
    {"removeFilesFromDevice", "removeFilesFromDevice"},
    {"duplicateFiles", "duplicateFiles"},
    {"renameTimeline", "renameTimeline"},
    {"renameTimelineAtUrl", "renameTimelineAtUrl_newName"},
    {"setStorageLocationToICloud", "setStorageLocationToICloud"},
    {"setStorageLocationToLocalDevice", "setStorageLocationToLocalDevice"},
    {"setDisplaySkin", "setDisplaySkin"},
    {"closeTimeline", "closeTimeline"},
    {"showAppSettings", "showAppSettings"},
    {"resolveConflicts", "resolveConflictsKeepingVersions"},
    {"resolveConflictsCancelled", "resolveConflictsCancelled"},
    {"setUnitScale", "updateZoomSlider"},
    {"setScrollDimensions", "setScrollDimensionsAsEarliestPixel_latestPixel_timelineHeight_viewWidth_viewHeight_scrollX_scrollY"},
    {"switchToTimelineView", "switchToTimelineView"},
    {"switchToRelationshipView", "switchToRelationshipView"},
    {"editModeActivated", "editModeActivated"},
    {"editModeDeactivated", "editModeDeactivated"},
    {"closeInspector", "closeInspector"},
    {"manageFilters", "showManageFiltersMenu"},
    {"toggleFilterBar", "filterToolbarItemClick"},
    {"importCsvFirstModal", "importCsvFirstModal_withHeader"},
    {"importCsvSecondModal", "resolveExternalLinksForSandbox"},
    {"printWithSettings", "printWithX_y_width_height_unitScale_skin_size_omitCollapsed_adjustPageHeight"},
    {"selectedEventsBrowseExternalLink", "browseExternalLinkForEvents"},
    {"selectedEventsBrowseForImage", "browseForImageForEvents_useCamera_usePhotoRoll"},
    {"selectedEventsBrowseForAttachment", "browseForAttachmentForEvents"},
    {"quicklookExternalLinkGroup", "quicklookExternalLinkGroup_atIndex"},
    {"quicklookSingleFile", "quicklookExternalLinkGroup_atIndex"},
    {"revealExternalLink", "revealExternalLink"},
    {"openExternalLink", "openExternalLink_isWebLink"},
    {"reloadSyncBinder", "reloadSyncProject"},
    {"closeSyncBinder", "closeSyncProject"},
    {"showSyncSettings", "showSyncSettings"},
    {"showSyncItemStatus", "showSyncStatusForItem"},
    {"changeSyncItemSelection", "changeSyncItemSelection_isBinderView_isEventsView_status"},
    {"showSyncContextMenu", "showSyncBinderContextMenuForItems_isBinderView_isEventsView_status_centerRangeString"},
    {"forgetSyncProject", "confirmActionWithMessage_completionHandler"},
};

class ResponderCallsTest : public ZellTest::BridgeTest {
protected:
    std::shared_ptr<RecordingDocumentView> view = std::make_shared<RecordingDocumentView>();
    MemoryUserDefaults defaults;
    // Declared after view and defaults, because members are initialised in order of declaration
    // and this one is built from both.
    std::shared_ptr<ZLOBJWebResponder> responder = std::make_shared<ZLOBJWebResponder>(view, defaults);

    // Opens the bridge and then hands it to the responder. A test that skips this runs with a
    // window but no bridge.
    void Connect(bool integerAxis = false)
    {
        OpenBridge(integerAxis);
        responder->setBridge(bridge);
    }

    // The lines logged since the last call.
    std::vector<std::string> TakeLog()
    {
        // The log itself is not cleared here; the index moves on instead. With 3 lines taken
        // earlier and 5 in the log now, the slice starts at index 3 and returns the last two.
        const auto& lines = ZellTest::TestApplication().GetLoggedLines();
        std::vector<std::string> taken(lines.begin() + static_cast<std::ptrdiff_t>(logged), lines.end());
        logged = lines.size();
        return taken;
    }

    // Calls by name and also expects the responder to know that name.
    void Named(const std::string& name, const std::vector<ScriptValue>& args)
    {
        EXPECT_TRUE(responder->invoke(name, args)) << name;
    }

    // The message route gives this helper no result to check, so a refused message shows only in
    // the log and in the missing effect.
    void Message(const std::string& name, const std::vector<ScriptValue>& args)
    {
        responder->interpretMessageFromScriptWithName_arguments(name, args);
    }

    // Both routes, one after the other, with the same elements.
    void Both(const std::string& name, const std::vector<ScriptValue>& args)
    {
        // The second call acts on what the first left behind, so a call that adds something is
        // expected to add it twice.
        Named(name, args);
        Message(name, args);
    }

    // Gives "(none)" for a missing key, so that it cannot be mistaken for an empty text.
    std::string Stored(const std::string& key) const
    {
        const FMLibrary::FMData value = document->GetTimeline()->GetUIStateValue(key);
        return value.HasValue() ? value.GetString() : std::string("(none)");
    }

    // The number of log lines that TakeLog has already handed out.
    std::size_t logged = 0;
};

// The first loop counts the rows of the call table and the routes they offer. The second sends
// each row by script name, by default name and by message to a responder without a bridge, and
// compares the outcome with kWindowOperations and with the row's message form.
TEST_F(ResponderCallsTest, EveryNameReachesItsOperationByTheRoutesThatOfferIt)
{
    // A set, so that a script name used by two rows would bring its size below the number of rows.
    std::set<std::string> names;
    int named = 0;
    int byMessage = 0;
    int accepted = 0;
    for (std::size_t i = 0; i < kZLOBJPageCallCount; ++i) {
        const ZLOBJPageCall& call = kZLOBJPageCalls[i];
        names.insert(call.scriptName);
        if (call.named) {
            ++named;
            EXPECT_EQ(ZLOBJWebResponder::webScriptNameForSelector(call.selector), call.scriptName);
        }
        byMessage += call.messageForm != ZLOBJMessageForm::None ? 1 : 0;
        accepted += call.messageForm == ZLOBJMessageForm::Accepted ? 1 : 0;
    }
    // These totals pin the table down: a row added, removed or given another route has to be
    // counted here too. The 19 accepted rows are part of the 151 with a message form.
    EXPECT_EQ(names.size(), 174u);
    EXPECT_EQ(kZLOBJPageCallCount, 174u);
    EXPECT_EQ(named, 163);
    EXPECT_EQ(byMessage, 151);
    EXPECT_EQ(accepted, 19);
    // The table's name is shorter than the default one, which would keep ForDocument and end in an
    // underscore.
    EXPECT_EQ(ZLOBJWebResponder::webScriptNameForSelector("makeSelectedEventsConsecutiveForDocument:"),
        "makeSelectedEventsConsecutive");

    // A window without a bridge: every call reaches its window operation or nothing.
    std::vector<ScriptValue> elements(13, ScriptValue("0"));
    // The first element stands where the calls take a document id. The others are the text "0",
    // which can be read as a number, a text or a false flag, so one list can serve the whole
    // table.
    elements[0] = ScriptValue(1);
    for (std::size_t i = 0; i < kZLOBJPageCallCount; ++i) {
        const ZLOBJPageCall& call = kZLOBJPageCalls[i];
        const std::string name = call.scriptName;
        const auto operation = kWindowOperations.find(name);
        // A name missing from the map must cause no window call. For the others the first recorded
        // call must begin with the mapped operation; the arguments recorded behind it, and later
        // calls, are not compared.
        const auto reached = [&](const std::vector<std::string>& calls) {
            if (operation == kWindowOperations.end())
                return calls.empty();
            return !calls.empty() && calls.front().rfind(operation->second, 0) == 0;
        };

        // A row without a named form must make invoke return false, even though the same name may
        // work as a message.
        EXPECT_EQ(responder->invoke(name, elements), call.named != nullptr) << name;
        if (call.named) {
            EXPECT_TRUE(reached(view->TakeCalls())) << name << " by name";
            EXPECT_TRUE(responder->invoke(ZLOBJWebResponder::DefaultScriptName(call.selector), elements)) << name;
            // Only the return value matters for the default name. Its calls are dropped here, or
            // they would be taken for the effect of the message sent next.
            view->TakeCalls();
        }
        EXPECT_TRUE(TakeLog().empty()) << name;

        Message(name, elements);
        // Taken once for each row, whichever case follows, so that nothing carries over to the
        // next check.
        const std::vector<std::string> calls = view->TakeCalls();
        const std::vector<std::string> lines = TakeLog();
        switch (call.messageForm) {
        // Such a row cannot be reached by message, and the refusal leaves exactly one line in the
        // log.
        case ZLOBJMessageForm::None:
            EXPECT_TRUE(calls.empty()) << name;
            EXPECT_EQ(lines, std::vector<std::string> { "Unknown Message received: " + name });
            break;
        // The message is taken without any effect on the window and without a complaint in the
        // log.
        case ZLOBJMessageForm::Accepted:
            EXPECT_TRUE(calls.empty()) << name;
            EXPECT_TRUE(lines.empty()) << name;
            break;
        case ZLOBJMessageForm::Same:
        case ZLOBJMessageForm::Own:
            // consoleLog and markTodo write a line of their own on the message route, so they
            // cannot be held to the empty log that the other rows must leave. By name consoleLog
            // goes to the window instead.
            if (name == "consoleLog") {
                EXPECT_EQ(lines, std::vector<std::string> { "Javascript Log: 0" });
            } else if (name == "markTodo") {
                EXPECT_EQ(lines,
                    std::vector<std::string> { "markTodo: received: documentId = 1, itemId = 0, complete = 0" });
            } else {
                EXPECT_TRUE(reached(calls)) << name << " by message";
                EXPECT_TRUE(lines.empty()) << name;
            }
            break;
        }

        // A list shorter than the call takes is refused whole.
        if (call.messageForm != ZLOBJMessageForm::None && call.messageElements > 1) {
            // Rows that take a single element are passed over, since this list of one would be
            // enough for them.
            Message(name, std::vector<ScriptValue>(elements.begin(), elements.begin() + 1));
            EXPECT_TRUE(view->TakeCalls().empty()) << name;
            EXPECT_EQ(TakeLog(), std::vector<std::string> { "Unknown Message received: " + name });
        }
    }

    Message("readyForData", {});
    EXPECT_TRUE(view->TakeCalls().empty());
    EXPECT_TRUE(TakeLog().empty()) << "an empty list does nothing";
    Message("reloadSyncBinder", { ScriptValue(1) });
    EXPECT_EQ(TakeLog(), std::vector<std::string> { "Unknown Message received: reloadSyncBinder" });
    EXPECT_TRUE(view->TakeCalls().empty());
    EXPECT_FALSE(responder->invoke("toolbarItemClick", { ScriptValue(1) })) << "offered by message only";
}

// Sends numbers, texts and flags in the loose forms a page may use and reads the effect back from
// the document, the bridge or the stored state.
TEST_F(ResponderCallsTest, PageValuesAreConvertedAlikeByBothRoutes)
{
    Connect(true);
    ZLEvent* event = Place("Event", 0, 10);
    // The document id has no influence on the call: zero, a negative number and a text that is no
    // number all let it through.
    for (const ScriptValue& documentId : { ScriptValue(0), ScriptValue(-5), ScriptValue("x") }) {
        Named("moveEventWithIdToTimestamp", { documentId, ScriptValue(Id(event)), ScriptValue(12.9), ScriptValue(0) });
        EXPECT_EQ(Start(event), 12);
        // The sign changes so that the second route has a move of its own to show. Together 12.9
        // and -12.9 also tell truncation from rounding down, which would give -13 here.
        Message("moveEventWithIdToTimestamp", { documentId, ScriptValue(Id(event)), ScriptValue(-12.9), ScriptValue(0) });
        EXPECT_EQ(Start(event), -12);
    }
    Message("moveEventWithIdToTimestamp", { ScriptValue(1), ScriptValue(Id(event)), ScriptValue("12.5"), ScriptValue(0) });
    EXPECT_EQ(Start(event), 12) << "a text that reads like a number";
    Named("resizeEventWithIdToEndTimestamp", { ScriptValue(1), ScriptValue(Id(event)), ScriptValue(30.7), ScriptValue(0) });
    EXPECT_EQ(End(event), 30);

    // Each coordinate is cut toward zero before it is stored: 10.9 becomes 10 and -3.2 becomes -3.
    Both("setScrollPosition", { ScriptValue(1), ScriptValue(10.9), ScriptValue(-3.2) });
    EXPECT_EQ(Stored("ScrollPosition"), "10");
    EXPECT_EQ(Stored("ScrollPositionY"), "-3");
    // The two coordinates are handled apart: NaN leaves the horizontal one at its old value, while
    // the vertical one still changes.
    Named("setScrollPosition", { ScriptValue(1), ScriptValue(std::nan("")), ScriptValue(8) });
    EXPECT_EQ(Stored("ScrollPosition"), "10") << "no number: no horizontal position";
    EXPECT_EQ(Stored("ScrollPositionY"), "8");

    // The scale keeps its fraction, unlike the timestamps above, and the window's zoom slider is
    // told the same value.
    Message("setUnitScale", { ScriptValue(1), ScriptValue("12.5") });
    EXPECT_EQ(Axis()->GetUnitScale(), 12.5);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string> { "updateZoomSlider 12.5" });
    for (const ScriptValue& no : { ScriptValue("0"), ScriptValue(0), ScriptValue(" -00"), ScriptValue("no") }) {
        // Switched on before each value, so that the false seen afterwards comes from that value
        // and not from the one before it. A text of zeros counts as false even behind a blank and
        // a minus sign.
        Message("setSideBarExpanded", { ScriptValue(1), ScriptValue(true) });
        EXPECT_TRUE(bridge->isSideBarExpanded());
        Message("setSideBarExpanded", { ScriptValue(1), no });
        EXPECT_FALSE(bridge->isSideBarExpanded()) << no.toStyledString();
    }
    // The blank, the plus sign and the leading zeros are passed over, and the 1 after them makes
    // the flag true.
    Named("setSideBarExpanded", { ScriptValue(1), ScriptValue(" +0012") });
    EXPECT_TRUE(bridge->isSideBarExpanded());

    Both("addFilterItem", { ScriptValue(1), ScriptValue("Tag"), ScriptValue("war"), ScriptValue("AND") });
    const ZLFilter* filter = document->GetTimeline()->GetCurrentFilter();
    ASSERT_NE(filter, nullptr);
    // One item from each route: an item equal to an earlier one is added again, not merged with
    // it.
    ASSERT_EQ(filter->GetItems().size(), 2u);
    EXPECT_EQ(filter->GetItems().back().logic, "AND");
    EXPECT_EQ(filter->GetItems().back().value, "war");

    // A number where a text is expected becomes its decimal text.
    Named("setSelectedEventsTitle", { ScriptValue(1), ScriptValue(Id(event)), ScriptValue(12.5) });
    EXPECT_EQ(event->GetTitle(), "12.5");
    EXPECT_TRUE(TakeLog().empty());
}

// Covers calls that do more than hand their arguments on, and calls whose two routes differ in
// their effect.
TEST_F(ResponderCallsTest, RowsWithStepsOfTheirOwnChooseAddAndSplit)
{
    Connect();
    bridge->addBookmarkWithName_timestamp_scale("B", 0, 1.0);
    // Whatever is stored before the first sort must survive the criterion "Name", so it is read
    // here instead of being assumed.
    const std::string sortBefore = Stored("BookmarkSortByName");
    Both("sortBookmarksByCriteria", { ScriptValue(1), ScriptValue("Name") });
    EXPECT_EQ(Stored("BookmarkSortByName"), sortBefore) << "the criterion is compared exactly";
    Both("sortBookmarksByCriteria", { ScriptValue(1), ScriptValue("name") });
    EXPECT_EQ(Stored("BookmarkSortByName"), "1");
    Message("sortBookmarksByCriteria", { ScriptValue(1), ScriptValue("date") });
    EXPECT_EQ(Stored("BookmarkSortByName"), "0");

    ZLEvent* a = Place("a", 0);
    // An event is selected first, so that a relationship would show up on it if addEntity also
    // linked the new entity to the selection.
    bridge->selectionChanged(Id(a));
    Named("addEntity", { ScriptValue(1), ScriptValue("Ann"), ScriptValue(TypeNamed("Person")->GetId().ToString()),
                           ScriptValue(""), ScriptValue(""), ScriptValue(false), ScriptValue("") });
    ASSERT_NE(document->GetTimeline()->FindEntityByName("Ann"), nullptr);
    EXPECT_TRUE(a->GetRelationships().empty()) << "never added to the selection";

    // A single file goes to the window as a link group of one, built from its path and title, with
    // index 0.
    Named("quicklookSingleFile", { ScriptValue(1), ScriptValue("/tmp/a b.png"), ScriptValue("A") });
    Named("quicklookExternalLinkGroup", { ScriptValue(1), ScriptValue("[{\"filepath\":\"/x\"}]"), ScriptValue(2) });
    // A group that cannot be parsed does not stop the call; the window receives null in its place.
    Named("quicklookExternalLinkGroup", { ScriptValue(1), ScriptValue("not json"), ScriptValue(0) });
    // The second element chooses the window operation: 3 opens the given path, while the "0" sent
    // in the table test leads to openExampleTimeline.
    Named("chooseFile", { ScriptValue(1), ScriptValue(3), ScriptValue("/t/a.zell") });
    Named("openExternalLink", { ScriptValue(1), ScriptValue("https://x"), ScriptValue(true) });
    // The same list gives another result by message: the flag arrives as NO, although the page
    // sent true.
    Message("openExternalLink", { ScriptValue(1), ScriptValue("https://x"), ScriptValue(true) });
    Named("toggleFilterBar", { ScriptValue(1) });
    EXPECT_EQ(view->TakeCalls(),
        (std::vector<std::string> {
            "quicklookExternalLinkGroup_atIndex [{\"filepath\":\"/tmp/a b.png\",\"title\":\"A\"}] 0",
            "quicklookExternalLinkGroup_atIndex [{\"filepath\":\"/x\"}] 2",
            "quicklookExternalLinkGroup_atIndex null 0",
            "openTimelineAtPath /t/a.zell",
            "openExternalLink_isWebLink https://x YES",
            "openExternalLink_isWebLink https://x NO",
            "filterToolbarItemClick sender",
        }));
    // The recorded text says only "sender", so the test compares the pointer to make sure the
    // responder passed itself.
    EXPECT_EQ(view->lastSender, responder.get());

    Named("markTodo", { ScriptValue(1), ScriptValue("none"), ScriptValue(true) });
    bridge->addTodoItem("Call");
    const std::string todoId = document->GetTimeline()->TodoItemsToJson()[0]["id"].asString();
    const ZLTodoItem* todo = document->GetTimeline()->FindTodoItem(todoId);
    ASSERT_NE(todo, nullptr);
    Message("markTodo", { ScriptValue(1), ScriptValue(todoId), ScriptValue(true) });
    EXPECT_TRUE(todo->IsComplete());
    EXPECT_EQ(TakeLog(), std::vector<std::string> { "markTodo: received: documentId = 1, itemId = " + todoId
                                                     + ", complete = 1" });
}

// These calls first only put a question to the window; the work is done by a handler that runs at
// Answer. The document is therefore checked before and after the answers.
TEST_F(ResponderCallsTest, ConfirmedCallsActOnlyOnOkAndOnlyWhileTheBridgeIsThere)
{
    Connect();
    bridge->addBookmarkWithName_timestamp_scale("Keep", 0, 1.0);
    const std::string bookmarkId = document->GetTimeline()->GetBookmarks().begin()->first.ToString();
    Named("removeBookmark", { ScriptValue(1), ScriptValue(bookmarkId) });
    EXPECT_EQ(view->TakeCalls(),
        std::vector<std::string> { "confirmActionWithMessage_completionHandler Are you sure you want to delete this bookmark?" });
    view->Answer(false);
    EXPECT_EQ(document->GetTimeline()->GetBookmarks().size(), 1u);
    Message("removeBookmark", { ScriptValue(1), ScriptValue(bookmarkId) });
    // Drops the repeated question, so that the next list taken holds only the one about the new
    // entity.
    view->TakeCalls();
    view->Answer(true);
    EXPECT_TRUE(document->GetTimeline()->GetBookmarks().empty());

    ZLEvent* event = Place("Event", 0);
    const std::string role = FirstRole(TypeNamed("Place"))->GetId().ToString();
    Named("selectedEventsAddRelationshipToNewEntity",
        { ScriptValue(1), ScriptValue(Id(event)), ScriptValue("Harbour"), ScriptValue(role), ScriptValue(0.5) });
    EXPECT_EQ(view->TakeCalls(),
        std::vector<std::string> {
            "confirmActionWithMessage_completionHandler Are you sure you want to create a new entity called 'Harbour'?" });
    EXPECT_EQ(document->GetTimeline()->FindEntityByName("Harbour"), nullptr) << "nothing before the answer";
    view->Answer(true);
    EXPECT_NE(document->GetTimeline()->FindEntityByName("Harbour"), nullptr);

    // The handler keeps the responder, and reads its bridge when answered.
    const ZLEntity* harbour = document->GetTimeline()->FindEntityByName("Harbour");
    Named("removeEntity", { ScriptValue(1), ScriptValue(harbour->GetId().ToString()) });
    // After the reset the handler waiting in the view is what keeps the responder alive, so the
    // weak pointer can still be locked. Once answered, the handler is released and the responder
    // goes with it.
    std::weak_ptr<ZLOBJWebResponder> kept = responder;
    responder.reset();
    ASSERT_FALSE(kept.expired());
    // The bridge is taken away between question and answer. A handler that had copied it at the
    // time of the call would still remove Harbour.
    kept.lock()->setBridge({});
    view->Answer(true);
    EXPECT_NE(document->GetTimeline()->FindEntityByName("Harbour"), nullptr) << "the bridge was gone";
    EXPECT_TRUE(kept.expired());
}

TEST_F(ResponderCallsTest, ForgettingASyncProjectIsConfirmedThenTheWindowRefreshesItsList)
{
    Connect();
    Named("forgetSyncProject", { ScriptValue(1), ScriptValue("PROJECT") });
    // Adds no question of its own: the list below has a single entry for the two calls.
    Message("forgetSyncProject", { ScriptValue(1), ScriptValue("PROJECT") });
    EXPECT_EQ(view->TakeCalls(),
        std::vector<std::string> { "confirmActionWithMessage_completionHandler Warning: Project syncing information "
                                   "cannot be recovered once deleted.\nAre you sure you want to forget about this "
                                   "project" });
    // A refusal ends the matter without a further window call. The same call answered with OK
    // finishes with updateSyncManager.
    view->Answer(false);
    EXPECT_TRUE(view->TakeCalls().empty());
    Named("forgetSyncProject", { ScriptValue(1), ScriptValue("PROJECT") });
    view->TakeCalls();
    view->Answer(true);
    EXPECT_EQ(view->TakeCalls(), std::vector<std::string> { "updateSyncManager" });
}

TEST_F(ResponderCallsTest, TheOpenSyncProjectIsNotForgottenWhateverTheLetterCaseOfItsId)
{
    Connect();
    const std::string package = ZellTest::CopyScrivenerFixture("Novel", "ForgetOpen");
    ASSERT_TRUE(bridge->loadSyncProject_error_isStillLoading(package, nullptr, nullptr));
    const std::string id = bridge->openedSyncProjectId();
    // In lower case the id would escape a comparison that minds the case, and the window would
    // then get the question instead of the refusal.
    std::string lower = id;
    // tolower is defined for unsigned char values and EOF only, so a negative char has to be
    // converted first.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    Named("forgetSyncProject", { ScriptValue(1), ScriptValue(lower) });
    EXPECT_EQ(view->TakeCalls(),
        std::vector<std::string> { "showMessageDialog You must close the sync project before erasing sync information" });
    // The refusal must be more than a message: the project's sync data is still in the timeline.
    EXPECT_NE(document->GetTimeline()->GetSyncData(id, false), nullptr);
    bridge->closeSyncProject();
}

TEST_F(ResponderCallsTest, CustomTemplatesAreSavedOnlyUnderPlainNamesAndOnboardingIsRemembered)
{
    Connect();
    const std::string folder = ZellTest::TestFileSystem().GetAppSupportSubdirectory("CustomTemplates", true);
    // The bridge gives the template in Base64, while saveCustomTemplate is sent the decoded JSON.
    const std::string templateJson = FMLibrary::Base64Decode(bridge->templateJsonForDisplay());
    Named("saveCustomTemplate", { ScriptValue(1), ScriptValue(templateJson), ScriptValue("Ships") });
    EXPECT_TRUE(std::filesystem::exists(folder + "/Ships.xml"));
    Message("saveCustomTemplate", { ScriptValue(1), ScriptValue(templateJson), ScriptValue("Ships") });
    EXPECT_TRUE(std::filesystem::exists(folder + "/Ships.xml")) << "overwriting stays allowed";
    // Drops whatever the two saves logged, so that each refused name below can be held to exactly
    // one line.
    TakeLog();

    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    // These names would leave the folder, need a subfolder, or are no usable file name. The last
    // one is given its length of 3, since without it the text would end at the zero byte and
    // become a plain "a".
    for (const std::string& name : std::vector<std::string> { "../x", "a/b", "", ".", "..", std::string("a\0b", 3) }) {
        Named("saveCustomTemplate", { ScriptValue(1), ScriptValue(templateJson), ScriptValue(name) });
        EXPECT_EQ(TakeLog().size(), 1u) << name;
    }
    // Looks where two of the names would have led: "../x" beside the template folder and "a/b"
    // into a subfolder.
    EXPECT_FALSE(std::filesystem::exists(parent / "x.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/a"));
    // Deleting follows the same rule as saving: the name is refused with one log line before the
    // window is asked.
    Named("deleteCustomTemplate", { ScriptValue(1), ScriptValue("../Ships") });
    EXPECT_TRUE(view->TakeCalls().empty());
    EXPECT_EQ(TakeLog().size(), 1u);

    // The entry made here must survive, because a finished sequence is added to the stored
    // dictionary and does not replace it. Finishing "welcome" twice adds one entry, so two remain
    // in the end.
    defaults.setObject_forKey(DefaultsValue(DefaultsDictionary { { "earlier", DefaultsValue(true) } }),
        "CompletedOnboardingWindows");
    // Completed sequences are kept in the user defaults, so recording them must work without a
    // bridge.
    responder->setBridge({});
    Named("onboardingSequenceComplete", { ScriptValue(1), ScriptValue("welcome") });
    Named("onboardingSequenceComplete", { ScriptValue(1), ScriptValue("welcome") });
    const std::optional<DefaultsDictionary> completed = defaults.dictionaryForKey("CompletedOnboardingWindows");
    ASSERT_TRUE(completed);
    EXPECT_EQ(completed->size(), 2u);
    EXPECT_TRUE(std::get<bool>(completed->at("welcome")));
    EXPECT_TRUE(std::get<bool>(completed->at("earlier")));
}

}
