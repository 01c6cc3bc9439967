/*
 * Drives a Ulysses project directly, without a document, so that each step of the opening can be
 * watched by itself. Open() reports what is still missing and queues the task for it,
 * RunBackgroundTask() sends the request, and the peer's Pump() delivers the answer; a further
 * Open() then sees the new state. API version and authorization are shared by the projects of the
 * process, and the token is also kept in the user preferences, so the fixture resets this state
 * around each test. The later tests cover failed and expired requests, the progress display and
 * closing.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Support/FakeUlyssesPeer.h"
#include "Support/TestServices.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"

namespace {

using ZellTest::FakeUlyssesPeer;
using Answer = std::map<std::string, std::string>;

class UlyssesProjectTest : public testing::Test {
protected:
    void SetUp() override
    {
        ZellTest::ResetTestServices();
        ZLUlyssesProject::ResetClassState();
        // The version is looked up when the request is answered, not when the responder is set, so
        // a test can raise apiVersion midway and ask again.
        peer.SetResponder("get-version", [this](const FakeUlyssesPeer::Request&, bool& success, Answer& answer) {
            success = true;
            answer["apiVersion"] = apiVersion;
            return true;
        });
        peer.SetResponder("authorize", [](const FakeUlyssesPeer::Request&, bool& success, Answer& answer) {
            success = true;
            // The "&" would split the parameter if the token went into an address unescaped; the
            // tests expect it back whole.
            answer["access-token"] = "tok&en";
            return true;
        });
        peer.SetResponder("get-root-items", [](const FakeUlyssesPeer::Request&, bool& success, Answer& answer) {
            success = true;
            // An empty listing is enough for the project to count as open.
            answer["items"] = "[]";
            return true;
        });
    }
    void TearDown() override { ZLUlyssesProject::ResetClassState(); }

    ErrorReport Open(ZLUlyssesProject& project)
    {
        ErrorReport error;
        EXPECT_EQ(project.Open("Ulysses", error), error.code == 0);
        return error;
    }

    FakeUlyssesPeer peer;
    std::string apiVersion = "1";
};

TEST_F(UlyssesProjectTest, OpensThroughVersionCheckAuthorizationAndLoading)
{
    const auto project = ZLUlyssesProject::Create(nullptr);
    // Creating the project sends the version request by itself; no task has to be run for it.
    EXPECT_EQ(peer.GetActions(), (std::vector<std::string>{"get-version"}));
    EXPECT_TRUE(project->HasPendingRequests());
    ErrorReport error = Open(*project);
    EXPECT_EQ(error.code, 18);
    EXPECT_EQ(error.message, "Cannot find Ulysses version capable of supporting Zell Timeline syncing.");

    // Version 1 is not enough.
    peer.Pump();
    EXPECT_EQ(ZLUlyssesProject::GetApiVersion(), 1);
    EXPECT_FALSE(project->HasPendingRequests());
    EXPECT_EQ(Open(*project).code, 18);

    // Raising the version changes nothing until it is asked for again, as the project keeps the
    // answer 1 it was given.
    apiVersion = "2";
    project->RequestApiVersion();
    peer.Pump();
    error = Open(*project);
    EXPECT_EQ(error.code, 18);
    EXPECT_EQ(error.message, "Please authorize Zell Timeline to access your Ulysses project.");
    // Asking again while the authorization waits queues nothing more.
    EXPECT_EQ(Open(*project).code, 18);
    EXPECT_EQ(project->GetBackgroundQueue().GetSetupTaskCount(), 1);

    EXPECT_TRUE(project->RunBackgroundTask());
    // Tasks run one at a time: while an answer is awaited, the queue refuses to go on and returns
    // false.
    EXPECT_FALSE(project->RunBackgroundTask()); // an answer is awaited
    EXPECT_EQ(Open(*project).message, "Please authorize Zell Timeline to access your Ulysses project.");
    // The task has left the queue but its answer is still to come. Open() has to see that as well,
    // or each call would ask the user for authorization again.
    EXPECT_EQ(project->GetBackgroundQueue().GetSetupTaskCount(), 0);
    peer.Pump();
    EXPECT_TRUE(ZLUlyssesProject::IsAuthorized());
    EXPECT_EQ(gUserPreferenceDelegate->GetValue("UlyssesAuthorizationToken").GetString(), "tok&en");

    error = Open(*project);
    // Code 19 means that only the listing is missing, whereas 18 stood for a missing version or
    // authorization.
    EXPECT_EQ(error.code, 19);
    EXPECT_EQ(error.message, "Waiting for Ulysses to respond with project data.");
    EXPECT_EQ(Open(*project).code, 19);
    // Two calls of Open() have asked for the listing by now, but one loading task is queued.
    EXPECT_EQ(project->GetBackgroundQueue().GetLoadingTaskCount(), 1);
    EXPECT_TRUE(project->RunBackgroundTask());
    peer.Pump();
    EXPECT_EQ(Open(*project).code, 0);
    EXPECT_TRUE(project->IsOpen());

    // Every action ends with silent mode before the answer addresses; only "authorize" goes
    // without the token.
    const auto& requests = peer.GetRequests();
    ASSERT_EQ(peer.GetActions(),
              (std::vector<std::string>{"get-version", "get-version", "authorize", "get-root-items"}));
    for (const auto& request : requests) {
        const auto& parameters = request.parameters;
        // Must stop the test when it fails: the sizes are unsigned, and subtracting 3 from a
        // smaller one would wrap round to an index far outside the vector.
        ASSERT_GE(parameters.size(), 3u) << request.url;
        EXPECT_EQ(parameters[parameters.size() - 3], std::make_pair(std::string("silent-mode"), std::string("YES")));
        EXPECT_EQ(parameters[parameters.size() - 2].first, "x-success");
        bool hasToken = false;
        for (const auto& [key, value] : parameters)
            hasToken = hasToken || key == "access-token";
        EXPECT_EQ(hasToken, request.action != "authorize") << request.action;
    }
    EXPECT_EQ(requests[2].parameters[0], std::make_pair(std::string("appname"), std::string("Zell Timeline 2")));
    EXPECT_EQ(requests[3].parameters[0], std::make_pair(std::string("access-token"), std::string("tok&en")));

    // A second document starts where the first one is: version and token are the process's.
    const auto second = ZLUlyssesProject::Create(nullptr);
    // The count is unchanged, so the second project sent no version request. It still answers 19,
    // because the items belong to each project and have to be loaded again.
    EXPECT_EQ(peer.GetRequests().size(), requests.size());
    EXPECT_EQ(Open(*second).code, 19);
}

TEST_F(UlyssesProjectTest, TheStoredTokenSkipsTheAuthorizationAndFailuresFallBack)
{
    // Stored before the project is created, so the opening finds a token and goes straight from
    // the version to the listing.
    gUserPreferenceDelegate->SetValue("UlyssesAuthorizationToken", FMLibrary::FMData("kept"));
    apiVersion = "3";
    const auto project = ZLUlyssesProject::Create(nullptr);
    peer.Pump();
    EXPECT_EQ(Open(*project).code, 19);

    peer.SetResponder("get-root-items", [](const FakeUlyssesPeer::Request&, bool& success, Answer& answer) {
        success = false;
        answer["errorCode"] = "5";
        return true;
    });
    project->RunBackgroundTask();
    EXPECT_EQ(peer.GetRequests().back().parameters[0].second, "kept");
    peer.Pump();
    // A failed listing is taken as a sign that the token no longer works: the authorization is
    // dropped and a new one queued. The stored preference stays until another token replaces it.
    EXPECT_FALSE(ZLUlyssesProject::IsAuthorized());
    EXPECT_EQ(project->GetBackgroundQueue().GetSetupTaskCount(), 1);
    EXPECT_EQ(gUserPreferenceDelegate->GetValue("UlyssesAuthorizationToken").GetString(), "kept");

    // A refused authorization is reported, not in progress, and asked again on the next open.
    peer.SetResponder("authorize", [](const FakeUlyssesPeer::Request&, bool& success, Answer&) {
        success = false;
        return true;
    });
    project->RunBackgroundTask();
    peer.Pump();
    EXPECT_EQ(project->GetLastReportedError(), std::make_pair(std::string("Zell Timeline cannot access Ulysses project."), false));
    EXPECT_EQ(Open(*project).code, 18);
    // After the refusal the queue was empty; this one task comes from the Open() just before.
    EXPECT_EQ(project->GetBackgroundQueue().GetSetupTaskCount(), 1);
}

TEST_F(UlyssesProjectTest, AFailedVersionRequestStopsTheLoadingWithTheVersionMessage)
{
    peer.SetResponder("get-version", [](const FakeUlyssesPeer::Request&, bool& success, Answer& answer) {
        success = false;
        answer["errorCode"] = "-1";
        answer["errorMessage"] = "No application handles ulysses";
        return true;
    });
    const auto project = ZLUlyssesProject::Create(nullptr);
    // The pump alone is enough, since the failing request was sent on creation. The message comes
    // with false, so nobody goes on waiting.
    peer.Pump();
    EXPECT_EQ(project->GetLastReportedError(),
              std::make_pair(std::string("Cannot find Ulysses version capable of supporting Zell Timeline syncing."), false));
    EXPECT_EQ(ZLUlyssesProject::GetApiVersion(), -1);
    EXPECT_EQ(Open(*project).code, 18);
}

TEST_F(UlyssesProjectTest, AnUnansweredRequestExpiresAndTheProjectMayCloseAgain)
{
    double now = 0;
    // The peer reads the time through this function, so the test moves it by changing a variable
    // and never has to wait.
    peer.SetClock([&] { return now; });
    apiVersion = "2";
    gUserPreferenceDelegate->SetValue("UlyssesAuthorizationToken", FMLibrary::FMData("kept"));
    const auto project = ZLUlyssesProject::Create(nullptr);
    peer.Pump();
    // False leaves the request without an answer, which is what makes it expire later.
    peer.SetResponder("get-root-items", [](const FakeUlyssesPeer::Request&, bool&, Answer&) { return false; });
    Open(*project);
    project->RunBackgroundTask();
    // An update task waiting in the queue is reason enough to refuse closing, even though it
    // cannot run yet.
    project->GetBackgroundQueue().AddTask(5, "S1", [] {});
    project->RunBackgroundTask(); // waits: an answer is awaited
    EXPECT_FALSE(project->CanClose());
    // Called on the queue itself, this passes over the check for an awaited answer. Now the queue
    // is empty, and closing is refused only because a request is open after an update.
    project->GetBackgroundQueue().RunNextTask();
    // The last task was an update and a request is pending.
    EXPECT_TRUE(project->HasPendingRequests());
    EXPECT_FALSE(project->CanClose());

    // The limit is 60 and includes it: at 59 the request is still waited for, at 60 it is given
    // up, the error is reported and closing is allowed.
    now = 59;
    peer.ExpireRequests();
    EXPECT_TRUE(project->HasPendingRequests());
    now = 60;
    peer.ExpireRequests();
    EXPECT_FALSE(project->HasPendingRequests());
    EXPECT_TRUE(project->CanClose());
    EXPECT_EQ(project->GetLastReportedError(), std::make_pair(std::string("Ulysses did not answer."), false));
    // The next open asks for the items again.
    EXPECT_EQ(Open(*project).code, 19);
    EXPECT_TRUE(project->RunBackgroundTask());
    EXPECT_EQ(peer.GetActions().back(), "get-root-items");
}

TEST_F(UlyssesProjectTest, ProgressCountsTheTasksLeftOfTheGroupAtWork)
{
    const auto project = ZLUlyssesProject::Create(nullptr);
    // Takes the version answer out of the way, as RunBackgroundTask() does nothing while one is
    // awaited.
    peer.Pump();
    Json::Value progress = project->GetProgressJson();
    EXPECT_FALSE(progress["show"].asBool());
    EXPECT_FALSE(progress["disableClose"].asBool());
    EXPECT_EQ(progress["label"].asString(), "");
    EXPECT_EQ(progress["progress"].asDouble(), 1.0);

    ZLUlyssesBackgroundQueue& queue = project->GetBackgroundQueue();
    // Priorities 3 and 5 alternate to show that both count as updates of one group of ten. The
    // task with 6 belongs to the loading group and must not raise that total.
    for (int i = 0; i < 10; ++i)
        queue.AddTask(i % 2 ? 3 : 5, "item " + std::to_string(i), [] {});
    queue.AddTask(6, "sheet", [] {});
    // Seven of the ten updates have run, giving 7 / 10 = 0.7. Closing stays disabled while updates
    // are left.
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(project->RunBackgroundTask());
    progress = project->GetProgressJson();
    EXPECT_TRUE(progress["show"].asBool());
    EXPECT_TRUE(progress["disableClose"].asBool());
    EXPECT_EQ(progress["label"].asString(), "Ulysses: updating 7 of 10 items");
    EXPECT_DOUBLE_EQ(progress["progress"].asDouble(), 0.7);

    // The last three updates finish the first group, and the display starts afresh with the
    // loading group at 0 of 1. Loading alone does not keep the user from closing.
    for (int i = 0; i < 3; ++i)
        project->RunBackgroundTask();
    progress = project->GetProgressJson();
    EXPECT_EQ(progress["label"].asString(), "Ulysses: loading 0 of 1 items");
    EXPECT_EQ(progress["progress"].asDouble(), 0.0);
    EXPECT_FALSE(progress["disableClose"].asBool());
}

TEST_F(UlyssesProjectTest, FixedAnswersOfTheProjectInterface)
{
    const auto project = ZLUlyssesProject::Create(nullptr);
    EXPECT_EQ(project->GetProjectKind(), 1);
    EXPECT_EQ(project->GetProjectTypeName(), "Ulysses");
    EXPECT_EQ(project->GetName(), "Ulysses");
    EXPECT_EQ(project->GetUniqueId(), "ulysses");
    EXPECT_EQ(project->GetFieldMaxLength("Title"), 256);
    // Field names are matched with their case: "title" is not "Title" and gets -1 instead of 256.
    EXPECT_EQ(project->GetFieldMaxLength("title"), -1);
    EXPECT_EQ(project->GetFieldDisplayName("Place"), "Place");
    EXPECT_TRUE(project->HasField("anything"));
    EXPECT_TRUE(project->IsMappableField("anything"));
    EXPECT_EQ(project->GetFieldType("anything"), 0);
    EXPECT_FALSE(project->IsSpecialItem("none"));
    EXPECT_FALSE(project->IsLinkableItem("none"));
    EXPECT_FALSE(project->Save());
    EXPECT_TRUE(project->Refresh());
    EXPECT_EQ(project->GetBackgroundQueue().GetLoadingTaskCount(), 1);
    EXPECT_EQ(project->GetInboxItem(), nullptr);
    const FMLibrary::FMColor black = project->GetLabelColor(4);
    EXPECT_EQ(black.alpha, 1);
    EXPECT_EQ(black.red + black.green + black.blue, 0);

    // Closing forgets the pending request: a late answer reaches nothing.
    EXPECT_TRUE(project->HasPendingRequests());
    // The version request from the creation is still open, as nothing has been pumped. Closing
    // withdraws it from the peer too, so the pump finds nothing to answer and the version stays at
    // -1.
    project->Close();
    EXPECT_FALSE(project->HasPendingRequests());
    EXPECT_EQ(peer.GetOpenRequestCount(), 0u);
    peer.Pump();
    EXPECT_EQ(ZLUlyssesProject::GetApiVersion(), -1);

    // An answer this project did not wait for is logged after its handler ran.
    bool ran = false;
    // The id "ZZ" belongs to no request of this project. The handler is called all the same, and
    // the log line is written afterwards.
    project->ReceiveXCallbackResponse("get-version", [&](bool, const Answer&) { ran = true; }, "ZZ", true, {});
    EXPECT_TRUE(ran);
    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("ZLUlyssesProject::ReceiveXCallbackResponse(): Error - received unrecognised callback (ZZ)"),
              std::string::npos);
}

}
