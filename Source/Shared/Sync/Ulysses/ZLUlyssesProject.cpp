/*
 * Drives the conversation with Ulysses that opens the library: version first, then authorization,
 * then the listing of root items. Open checks these steps in order and fails with a message at the
 * first one not yet done, so it has to be called again as answers come in. Requests go out through
 * SendAction and their answers return through ReceiveXCallbackResponse, which runs the handler,
 * drops the request id and, once nothing is awaited, passes on the refresh that the queue
 * callbacks asked for. Version, token and authorization flags live in one static state, so a
 * change made by one project is seen by the others.
 */
#include "Sync/Ulysses/ZLUlyssesProject.h"

#include <json/reader.h>
#include <json/value.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLUserPreferenceDelegate.h"
#include "Sync/Ulysses/ZLUlyssesDocument.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLSyncManager.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

const char* const kScheme = "ulysses";
const char* const kProjectName = "Ulysses";
// ReceiveAuthorization stores the token under this key and Create reads it back, so a later run
// need not ask the user again.
const char* const kTokenPreference = "UlyssesAuthorizationToken";
const char* const kVersionMessage = "Cannot find Ulysses version capable of supporting Zell Timeline syncing.";
const char* const kAuthorizeMessage = "Please authorize Zell Timeline to access your Ulysses project.";
const char* const kWaitingMessage = "Waiting for Ulysses to respond with project data.";
const char* const kNoAccessMessage = "Zell Timeline cannot access Ulysses project.";
const char* const kNoAnswerMessage = "Ulysses did not answer.";
// The codes Open fails with: 18 while the version or the authorization is missing, 19 when only
// the listing is awaited.
constexpr int kStillLoadingCode = 18;
constexpr int kWaitingCode = 19;

// Shared by the projects of every document and kept when they close.
struct ClassState {
    // -1 until a version has been read. Create and Open treat everything up to 1 as not usable.
    int ulyssesApiVersion = -1;
    // Says that a token is held, not that Ulysses still accepts it; a refused get-root-items
    // clears it.
    bool authorized = false;
    // Keeps Open from queuing another authorization while one is unanswered, also when a different
    // project sent it.
    bool authorizationRequested = false;
    std::string accessToken;
};

ClassState& State()
{
    // Built on first use and never replaced as an object: ResetClassState assigns into it, so
    // references to it stay valid.
    static ClassState state;
    return state;
}

// The client's own time-out, not an answer of Ulysses.
bool TimedOut(bool success, const ZLUlyssesProject::AnswerParameters& answer)
{
    const auto code = answer.find("errorCode");
    return !success && code != answer.end() && code->second == "timeout";
}

// "apiVersion" as a whole decimal integer; false for anything else, which counts as absent.
bool ReadVersion(const std::string& text, int& version)
{
    // With a minus sign the digits start at 1, so "-" alone has none and fails. "2" and "-1" pass;
    // "", "+2" and "2.1" do not. The range is left to ReadLeadingInt, whose result must be Ok.
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits || text.find_first_not_of("0123456789", digits) != std::string::npos)
        return false;
    return FMLibrary::ReadLeadingInt(text, version) == FMLibrary::IntReadResult::Ok;
}

}

std::unique_ptr<ZLUlyssesProject> ZLUlyssesProject::Create(ZLSyncManager* manager)
{
    std::unique_ptr<ZLUlyssesProject> project(new ZLUlyssesProject(manager));
    ClassState& state = State();
    // Asked directly and not through the queue, since no other step can start without it. A usable
    // version already found by another project is not asked for again.
    if (state.ulyssesApiVersion <= 1)
        project->RequestApiVersion();
    if (state.accessToken.empty() && gUserPreferenceDelegate) {
        // A stored token counts as authorization without asking Ulysses. If it is no longer
        // accepted, the failed listing in ReceiveRootItems starts a new authorization.
        state.accessToken = gUserPreferenceDelegate->GetValue(kTokenPreference).GetString();
        if (!state.accessToken.empty())
            state.authorized = true;
    }
    return project;
}

ZLUlyssesProject::ZLUlyssesProject(ZLSyncManager* manager)
    : ZLSyncProject(manager)
    , self(std::make_shared<ZLUlyssesProject*>(this))
{
    name = kProjectName;
    uniqueId = "ulysses";
    // The handlers may hold this because the queue is a member and does not outlive the project.
    backgroundQueue.SetLevelFinishedHandler([this](int level) { OnLevelFinished(level); });
    backgroundQueue.SetProgressHandler(
        [this](int level, bool flag, int done, int total) { OnTaskProgress(level, flag, done, total); });
}

ZLUlyssesProject::~ZLUlyssesProject() = default;

int ZLUlyssesProject::GetApiVersion()
{
    return State().ulyssesApiVersion;
}

bool ZLUlyssesProject::IsAuthorized()
{
    return State().authorized;
}

void ZLUlyssesProject::ResetClassState()
{
    // The stored preference is not touched, so the next Create picks the token up from there
    // again.
    State() = ClassState();
}

// ---- Sending and receiving ----

void ZLUlyssesProject::SendAction(const std::string& action, ActionParameters parameters, AnswerHandler handler)
{
    // "authorize" is the action that obtains the token, so it has none to send.
    if (action != "authorize")
        parameters.emplace_back("access-token", State().accessToken);
    parameters.emplace_back("silent-mode", "YES");
    // In this branch the handler runs before SendAction returns, so callers must set their own
    // flags first. The code "-1" is not a time-out and therefore reaches the handler, and the
    // empty request id is not logged as unrecognised.
    if (!gXCallbackUrlDelegate) {
        // No client, no Ulysses: answer as a client would for an application that is absent.
        ReceiveXCallbackResponse(action, handler, std::string(), false, {{"errorCode", "-1"}});
        return;
    }
    // The callback keeps no project alive: once the project is destroyed, the lock fails and the
    // answer is dropped.
    std::weak_ptr<ZLUlyssesProject*> weakSelf = self;
    const std::string requestId = gXCallbackUrlDelegate->SendRequest(
        kScheme, action, parameters,
        [weakSelf, action, handler](const std::string& id, bool success, const AnswerParameters& answer) {
            if (const auto alive = weakSelf.lock())
                (*alive)->ReceiveXCallbackResponse(action, handler, id, success, answer);
        });
    // While an id is listed here, RunBackgroundTask starts nothing new.
    pendingRequestIds.push_back(requestId);
}

void ZLUlyssesProject::ReceiveXCallbackResponse(const std::string& action, const AnswerHandler& handler,
                                                const std::string& requestId, bool success,
                                                const AnswerParameters& answer)
{
    // One event group around the answer: its changes reach the page as one update, and the
    // group's end gives the project its next background step.
    const auto group = manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
    // A time-out bypasses the handler, so the handler's refusal branch, which for the listing
    // would clear the token, does not run. Clearing the request flag lets the next Open queue the
    // same step again.
    if (TimedOut(success, answer)) {
        // Not a refusal: ask again on the next opening rather than forget the token.
        if (action == "authorize")
            State().authorizationRequested = false;
        else if (action == "get-root-items")
            rootItemsRequested = false;
        ReportError(kNoAnswerMessage, false);
    } else if (handler)
        handler(success, answer);

    // Looked up after the handler has run, so a request the handler sends is already in the list
    // and holds back the refresh below.
    const auto pending = std::find(pendingRequestIds.begin(), pendingRequestIds.end(), requestId);
    if (pending != pendingRequestIds.end())
        pendingRequestIds.erase(pending);
    else if (!requestId.empty() && gApplicationDelegate)
        ZLApplicationDelegate::LogWithTime("ZLUlyssesProject::ReceiveXCallbackResponse(): Error - received "
                                           "unrecognised callback ("
                                           + requestId + ")");

    // The flag is cleared before the call, so one raised during it is kept for a later answer.
    if (pendingRequestIds.empty() && refreshNeeded) {
        refreshNeeded = false;
        FinishOpening();
    }
    // The queue callbacks only raise this flag; however many tasks reported, one answer causes one
    // progress update.
    if (progressChanged) {
        progressChanged = false;
        if (manager)
            manager->RequestSyncProgressUpdate();
    }
}

void ZLUlyssesProject::ReportError(const std::string& message, bool inProgress)
{
    // Kept even without a manager, so GetLastReportedError has it in any case.
    lastReportedError = {message, inProgress};
    if (manager)
        manager->ReportSyncError(message, inProgress);
}

void ZLUlyssesProject::FinishOpening()
{
    if (manager)
        manager->FinishUlyssesOpen();
}

// ---- The three set-up actions ----

void ZLUlyssesProject::RequestApiVersion()
{
    // Drops a version known before, so until the answer arrives Open fails at its first check, for
    // the other projects too.
    State().ulyssesApiVersion = -1;
    // The handlers given to SendAction can capture a plain this, because its callback runs them
    // only while the project exists.
    SendAction("get-version", {}, [this](bool success, const AnswerParameters& answer) {
        ReceiveApiVersion(success, answer);
    });
}

void ZLUlyssesProject::ReceiveApiVersion(bool success, const AnswerParameters& answer)
{
    const auto group = manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
    if (!success) {
        // Nothing will answer later: the binder stops waiting and says why.
        ReportError(kVersionMessage, false);
        return;
    }
    const auto version = answer.find("apiVersion");
    int number = -1;
    if (version == answer.end() || !ReadVersion(version->second, number))
        return;
    // A readable version is stored even when it is too low; comparing it with the minimum is left
    // to Open.
    State().ulyssesApiVersion = number;
    FinishOpening();
}

void ZLUlyssesProject::RequestAuthorization()
{
    // Set before sending, so an answer that comes at once is not overruled.
    State().authorizationRequested = true;
    SendAction("authorize", {{"appname", "Zell Timeline 2"}}, [this](bool success, const AnswerParameters& answer) {
        ReceiveAuthorization(success, answer);
    });
}

void ZLUlyssesProject::ReceiveAuthorization(bool success, const AnswerParameters& answer)
{
    const auto group = manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
    ClassState& state = State();
    if (!success) {
        // Lets the next Open queue the authorization again.
        state.authorizationRequested = false;
        ReportError(kNoAccessMessage, false);
        return;
    }
    const auto token = answer.find("access-token");
    if (token == answer.end())
        return;
    // Stored for the whole process, so projects already created send the new token with their next
    // action.
    state.accessToken = token->second;
    state.authorized = true;
    if (gUserPreferenceDelegate)
        gUserPreferenceDelegate->SetValue(kTokenPreference, FMLibrary::FMData(token->second));
}

void ZLUlyssesProject::RequestRootItems()
{
    // Set before sending, since without a client the failure arrives inside SendAction and has to
    // clear it again.
    rootItemsRequested = true;
    SendAction("get-root-items", {}, [this](bool success, const AnswerParameters& answer) {
        ReceiveRootItems(success, answer);
    });
}

void ZLUlyssesProject::ReceiveRootItems(bool success, const AnswerParameters& answer)
{
    const auto group = manager ? manager->OpenEventGroup() : FMLibrary::FMDocument::EventGroup(nullptr);
    if (!success) {
        // Every failure other than a time-out is taken as a refused token. Authorization is
        // withdrawn for the whole process, so Open of any other project also stops at that step
        // until a new token arrives.
        ClassState& state = State();
        rootItemsRequested = false;
        isOpen = false;
        state.authorized = false;
        state.authorizationRequested = false;
        // The preference keeps its token; the next authorization replaces it.
        state.accessToken.clear();
        // Queued here, so the new authorization does not depend on another call of Open.
        QueueAuthorization();
        return;
    }
    if (answer.find("items") == answer.end())
        return;
    // A listing that does not read leaves the tree as it was; the project still counts as open.
    Json::Value listing;
    if (ParseAnswerJson(answer, "items", listing) && listing.isArray())
        BuildRootItems(listing);
    isOpen = true;
}

bool ZLUlyssesProject::ParseAnswerJson(const AnswerParameters& answer, const std::string& key, Json::Value& value)
{
    const auto found = answer.find(key);
    if (found == answer.end())
        return false;
    // The value is percent-decoded here before parsing. Only the syntax is checked: what kind of
    // value came out is up to the caller, as ReceiveRootItems does with isArray.
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::istringstream stream(FMLibrary::PercentDecode(found->second));
    std::string errors;
    // The reader reports ordinary syntax errors by returning false but throws on some input, such
    // as nesting beyond its limit. Both end as false here.
    try {
        return Json::parseFromStream(builder, stream, &value, &errors);
    } catch (const std::exception&) {
        return false;
    }
}

// Nothing is sent yet: the request goes out when RunBackgroundTask reaches the task, and only then
// is authorizationRequested set.
void ZLUlyssesProject::QueueAuthorization()
{
    backgroundQueue.AddTask(kUlyssesTaskLevelAuthorize, kProjectName, [this] { RequestAuthorization(); });
}

void ZLUlyssesProject::QueueRootItems()
{
    backgroundQueue.AddTask(kUlyssesTaskLevelLoadRoot, kProjectName, [this] { RequestRootItems(); });
}

// ---- Queue callbacks ----

void ZLUlyssesProject::OnLevelFinished(int)
{
    // Only flags are raised here; ReceiveXCallbackResponse acts on them when no answer is
    // outstanding, so the manager is not called in the middle of the queue's work.
    refreshNeeded = true;
    progressChanged = true;
}

void ZLUlyssesProject::OnTaskProgress(int, bool flag, int, int)
{
    progressChanged = true;
    if (flag)
        refreshNeeded = true;
}

// ---- The project interface ----

bool ZLUlyssesProject::Open(const std::string&, ErrorReport& error)
{
    // The listing needs the timeline's links to know which sheets to read first.
    if (manager)
        manager->AttachSyncData();
    const ClassState& state = State();
    // The unknown version -1 fails here just like version 1; 2 is the first to pass.
    if (state.ulyssesApiVersion <= 1)
        return error.Fail(kStillLoadingCode, kVersionMessage);
    // While an authorization is unanswered nothing more is queued, but the call still fails below
    // with the request to authorize.
    if (!state.authorized && !state.authorizationRequested)
        QueueAuthorization();
    if (!State().authorized)
        return error.Fail(kStillLoadingCode, kAuthorizeMessage);
    // Requested once per project; a refusal or a time-out clears the flag so that a later call
    // asks again.
    if (!rootItemsRequested)
        QueueRootItems();
    // ReceiveRootItems sets this when the listing arrives, so a first call that has just queued
    // the listing ends with the waiting error.
    if (isOpen)
        return true;
    return error.Fail(kWaitingCode, kWaitingMessage);
}

bool ZLUlyssesProject::Refresh()
{
    // True means only that the listing is queued; the tree changes when its answer is received.
    // Unlike Open, this asks again even when a listing was requested before.
    QueueRootItems();
    return true;
}

bool ZLUlyssesProject::Save()
{
    return false;
}

void ZLUlyssesProject::Close()
{
    // Cancelling needs the client, but the list is emptied either way, so HasPendingRequests no
    // longer reports answers that are not wanted.
    if (gXCallbackUrlDelegate) {
        for (const std::string& requestId : pendingRequestIds)
            gXCallbackUrlDelegate->CancelRequest(requestId);
    }
    pendingRequestIds.clear();
}

bool ZLUlyssesProject::CanClose()
{
    // Queued updates are local changes Ulysses has not received, so they hold the project open.
    // With an answer outstanding it depends on the last task: a read can be abandoned, an update
    // has to be confirmed first.
    if (backgroundQueue.GetUpdateTaskCount() > 0)
        return false;
    if (pendingRequestIds.empty())
        return true;
    return !backgroundQueue.GetLastTaskWasUpdate();
}

bool ZLUlyssesProject::RunBackgroundTask()
{
    // One request at a time: a task started now could act on state that the awaited answer is
    // about to change. False tells the caller that nothing was run.
    if (!pendingRequestIds.empty() || !backgroundQueue.HasTasks())
        return false;
    backgroundQueue.RunNextTask();
    return true;
}

Json::Value ZLUlyssesProject::GetProgressJson()
{
    const int updates = backgroundQueue.GetUpdateTaskCount();
    const int loads = backgroundQueue.GetLoadingTaskCount();
    Json::Value json(Json::objectValue);
    if (updates == 0 && loads == 0) {
        json["show"] = false;
        json["disableClose"] = false;
        json["label"] = "";
        json["progress"] = 1.0;
        return json;
    }
    // Updates take precedence: while any are queued, the loading tasks do not show in the label or
    // the figure.
    const bool updating = updates > 0;
    const int left = updating ? updates : loads;
    const int total = updating ? backgroundQueue.GetUpdateTasksAdded() : backgroundQueue.GetLoadingTasksAdded();
    json["show"] = true;
    json["disableClose"] = !CanClose();
    // With 10 updates added and 4 left, the label reads "Ulysses: updating 6 of 10 items" and the
    // progress is 0.6.
    json["label"] = std::string("Ulysses: ") + (updating ? "updating " : "loading ") + std::to_string(total - left)
        + " of " + std::to_string(total) + " items";
    // The check avoids dividing by zero, and the cast keeps the integer division from giving 0
    // until the very end.
    json["progress"] = total == 0 ? 1.0 : static_cast<double>(total - left) / total;
    return json;
}

int ZLUlyssesProject::GetFieldMaxLength(const std::string& key)
{
    // Only the title has a limit; -1 is returned for every other key.
    return key == "Title" ? titleMaxLength : -1;
}

bool ZLUlyssesProject::IsSpecialItem(const std::string& id)
{
    const ZLSyncItem* item = FindItem(id);
    // Special items are those at the top of the tree, which have no parent. An unknown id gives
    // false.
    return item && !item->GetParent();
}

bool ZLUlyssesProject::IsLinkableItem(const std::string& id)
{
    const ZLSyncItem* item = FindItem(id);
    // Groups and folders cannot be linked, and neither can an id that is not in the tree.
    return item && item->GetType() == "document";
}

FMLibrary::FMColor ZLUlyssesProject::GetLabelColor(int)
{
    // The label is ignored: every number gets the same color, as does every name in
    // GetLabelColorForName.
    return FMLibrary::FMColor(0, 0, 0, 1);
}

FMLibrary::FMColor ZLUlyssesProject::GetLabelColorForName(const std::string&)
{
    return FMLibrary::FMColor(0, 0, 0, 1);
}
