/*
 * Plays the far end of a callback-URL exchange inside the test process. OpenUrl takes a request
 * apart, records it, lets the action's responder decide the answer, and then builds the full
 * answer address, which is queued, held back or dropped. The client sees an answer only when the
 * queue is pumped, so a test controls when it arrives. With ServeLibrary the responders lead to
 * Answer, which reads and edits an in-memory tree of groups and sheets. That tree is made of
 * nested vectors, so pointers into it may go stale after an insert or erase.
 */
#include "Support/FakeUlyssesPeer.h"

#include <json/value.h>
#include <json/writer.h>

#include <algorithm>
#include <cstdlib>

#include "Library/FMStringUtilities.h"

namespace ZellTest {

// Each task leaves the queue before it runs, so a task may post more work or pump the queue itself
// without being run twice. A task that posts one other gives a result of 2; tasks that keep
// posting keep this loop going.
int TestMainQueue::RunAll()
{
    int ran = 0;
    while (!tasks.empty()) {
        std::function<void()> task = std::move(tasks.front());
        tasks.pop_front();
        task();
        ++ran;
    }
    return ran;
}

// The former client is saved in the initializer list, before the body replaces it, so that the
// destructor can put it back. Peers that overlap must therefore end in the reverse order of their
// creation.
FakeUlyssesPeer::FakeUlyssesPeer()
    : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/")
    , previous(gXCallbackUrlDelegate)
{
    gXCallbackUrlDelegate = this;
}

FakeUlyssesPeer::~FakeUlyssesPeer()
{
    gXCallbackUrlDelegate = previous;
}

void FakeUlyssesPeer::OpenUrl(const std::string& url)
{
    Request request;
    request.url = url;
    const std::string prefix = "ulysses://x-callback-url/";
    const std::string path = url.substr(0, url.find('?'));
    request.action = path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    const std::string query = FMLibrary::GetUrlQuery(url);
    // The query is split before anything is decoded, so an encoded "&" or "=" inside a value does
    // not cut it. Only the first "=" separates key from value, and a pair without one becomes a
    // key with an empty value.
    for (const std::string& pair : FMLibrary::SplitString(query, "&")) {
        const std::size_t equals = pair.find('=');
        request.parameters.emplace_back(FMLibrary::PercentDecode(pair.substr(0, equals)),
                                        equals == std::string::npos ? std::string()
                                                                    : FMLibrary::PercentDecode(pair.substr(equals + 1)));
    }
    // Recorded before the outcome is decided, so requests that fail or are never answered are
    // listed too.
    requests.push_back(request);

    bool success = false;
    std::map<std::string, std::string> answer{{"errorCode", "1"}};
    if (const auto responder = responders.find(request.action); responder != responders.end()) {
        answer.clear();
        if (!responder->second(request, success, answer))
            return;
    }
    // The responder has already run, so a change it made to the library stays even though the
    // answer reports a failure. Erasing the mark limits it to one request.
    if (failNext.erase(request.action)) {
        success = false;
        answer = {{"errorCode", "2"}, {"errorMessage", "Failed on request"}};
    }
    // Checked after the failure mark, so a dropped request uses that mark up as well.
    if (dropped.count(request.action))
        return;
    std::string address;
    for (const auto& [key, value] : request.parameters) {
        if (key == (success ? "x-success" : "x-error"))
            address = value;
    }
    char separator = '?';
    // The first parameter follows "?" and the rest "&". The map orders them by key, so errorCode
    // comes before errorMessage.
    for (const auto& [key, value] : answer) {
        address += separator + FMLibrary::PercentEncode(key) + "=" + FMLibrary::PercentEncode(value);
        separator = '&';
    }
    // Only the delivery waits: the library has already changed and the answer is already fixed.
    if (holding) {
        held.push_back(address);
        return;
    }
    // Posted and not called directly, so the client is not entered again while it is still inside
    // OpenUrl. The address is copied because the local ends before the task runs.
    mainQueue.Post([this, address] { ReceiveResponse(address); });
}

// Moves the held answers to the main queue in the order they were made; they still need a Pump to
// arrive. HoldAnswers(false) alone affects later answers and leaves these waiting.
void FakeUlyssesPeer::ReleaseHeld()
{
    holding = false;
    for (const std::string& address : held)
        mainQueue.Post([this, address] { ReceiveResponse(address); });
    held.clear();
}

std::vector<FakeUlyssesPeer::Request> FakeUlyssesPeer::GetRequests(const std::string& action) const
{
    std::vector<Request> found;
    for (const Request& request : requests) {
        if (request.action == action)
            found.push_back(request);
    }
    return found;
}

namespace {

// The change token is sent as a string. Notes and keywords are left out of listings and come only
// with "read-sheet".
Json::Value SheetJson(const FakeSheet& sheet)
{
    Json::Value json(Json::objectValue);
    json["identifier"] = sheet.id;
    json["type"] = "sheet";
    json["title"] = sheet.title;
    json["changeToken"] = std::to_string(sheet.changeToken);
    json["titleType"] = sheet.titleType;
    return json;
}

// Calls itself for nested groups. Both arrays are created before their loops, so a group with
// nothing in it still lists them as empty.
Json::Value GroupJson(const FakeGroup& group)
{
    Json::Value json(Json::objectValue);
    json["identifier"] = group.id;
    json["type"] = group.type;
    json["title"] = group.title;
    json["hasLifetimeIdentifier"] = group.hasLifetimeIdentifier;
    json["sheets"] = Json::Value(Json::arrayValue);
    for (const FakeSheet& sheet : group.sheets)
        json["sheets"].append(SheetJson(sheet));
    json["containers"] = Json::Value(Json::arrayValue);
    for (const FakeGroup& child : group.groups)
        json["containers"].append(GroupJson(child));
    return json;
}

std::string Compact(const Json::Value& json)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, json);
}

// Searches depth first, a group's own sheets before its subgroups. The parent is written only on a
// match, so callers set it to null beforehand.
FakeSheet* FindSheetIn(std::vector<FakeGroup>& groups, const std::string& id, FakeGroup** parent)
{
    for (FakeGroup& group : groups) {
        for (FakeSheet& sheet : group.sheets) {
            if (sheet.id == id) {
                if (parent)
                    *parent = &group;
                return &sheet;
            }
        }
        if (FakeSheet* found = FindSheetIn(group.groups, id, parent))
            return found;
    }
    return nullptr;
}

// The holder is the group whose children are being searched, null at the top level. A top-level
// match therefore reports a null parent, which "move" and "trash" use to refuse such elements.
FakeGroup* FindGroupIn(std::vector<FakeGroup>& groups, const std::string& id, FakeGroup** parent,
                       FakeGroup* holder)
{
    for (FakeGroup& group : groups) {
        if (group.id == id) {
            if (parent)
                *parent = holder;
            return &group;
        }
        if (FakeGroup* found = FindGroupIn(group.groups, id, parent, &group))
            return found;
    }
    return nullptr;
}

// A missing parameter and an empty one both give an empty string, which std::atoi turns into 0; a
// request without "index" thus means the first place.
std::string Parameter(const FakeUlyssesPeer::Request& request, const std::string& key)
{
    for (const auto& [name, value] : request.parameters) {
        if (name == key)
            return value;
    }
    return {};
}

// A negative index or one past the end appends: in a list of three, 0 inserts at the front, while
// 3, 5 and -1 all insert at the end.
template <class T>
void InsertAt(std::vector<T>& list, T item, int index)
{
    const auto position = index < 0 || static_cast<std::size_t>(index) > list.size() ? list.size()
                                                                                     : static_cast<std::size_t>(index);
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::move(item));
}

}

std::string FakeUlyssesPeer::ListingJson(const std::vector<FakeGroup>& topLevel)
{
    Json::Value listing(Json::arrayValue);
    for (const FakeGroup& group : topLevel)
        listing.append(GroupJson(group));
    return Compact(listing);
}

FakeSheet* FakeUlyssesPeer::FindSheet(const std::string& id)
{
    return FindSheetIn(library, id, nullptr);
}

FakeGroup* FakeUlyssesPeer::FindGroup(const std::string& id)
{
    return FindGroupIn(library, id, nullptr, nullptr);
}

// Replaces responders set earlier for these actions. A test can call SetResponder afterwards to
// override one action and keep the rest.
void FakeUlyssesPeer::ServeLibrary()
{
    for (const char* action :
         {"get-version", "authorize", "get-root-items", "read-sheet", "new-sheet", "new-group", "move", "trash",
          "set-group-title", "set-sheet-title", "remove-keywords", "attach-keywords", "attach-note", "update-note"}) {
        SetResponder(action, [this](const Request& request, bool& success, std::map<std::string, std::string>& answer) {
            return Answer(request, success, answer);
        });
    }
}

// Starts from a "Not found" failure that a branch overwrites once it succeeds, so an early return
// of true sends that failure. The result is true on each path: the served library leaves no
// request unanswered.
bool FakeUlyssesPeer::Answer(const Request& request, bool& success, std::map<std::string, std::string>& answer)
{
    const std::string& action = request.action;
    success = false;
    answer = {{"errorCode", "3"}, {"errorMessage", "Not found"}};
    if (action == "get-version") {
        success = true;
        answer = {{"apiVersion", apiVersion}};
        return true;
    }
    if (action == "authorize") {
        success = true;
        answer = {{"access-token", token}};
        return true;
    }
    // The two actions above come before this check because a client has no token until "authorize"
    // has answered.
    if (Parameter(request, "access-token") != token) {
        answer = {{"errorCode", "6"}, {"errorMessage", "Not authorized"}};
        return true;
    }
    // Looked up once for the branches that take "id". The sheet is null when the id is unknown or
    // names a group, and branches that require a sheet are then passed over.
    const std::string id = Parameter(request, "id");
    FakeGroup* sheetParent = nullptr;
    FakeSheet* sheet = FindSheetIn(library, id, &sheetParent);
    if (action == "get-root-items") {
        success = true;
        // Encoded here once, and once more with the answer address.
        answer = {{"items", FMLibrary::PercentEncode(ListingJson(library))}};
    } else if (action == "read-sheet" && sheet) {
        Json::Value json(Json::objectValue);
        json["notes"] = Json::Value(Json::arrayValue);
        for (const std::string& note : sheet->notes)
            json["notes"].append(note);
        json["keywords"] = Json::Value(Json::arrayValue);
        for (const std::string& keyword : sheet->keywords)
            json["keywords"].append(keyword);
        json["changeToken"] = std::to_string(sheet->changeToken);
        success = true;
        answer = {{"sheet", FMLibrary::PercentEncode(Compact(json))}};
    } else if (action == "new-sheet" || action == "new-group") {
        const bool isSheet = action == "new-sheet";
        FakeGroup* parent = FindGroup(Parameter(request, isSheet ? "group" : "parent"));
        if (!parent)
            return true;
        const int index = std::atoi(Parameter(request, "index").c_str());
        // Sheets and groups share one counter that never goes back, so ids run N1, N2, N3 and are
        // not reused after a "trash".
        const std::string made = "N" + std::to_string(++madeItems);
        if (isSheet)
            InsertAt(parent->sheets, FakeSheet{made, "", "", 1, {}, {}}, index);
        else
            InsertAt(parent->groups, FakeGroup{made, Parameter(request, "name"), "group", true, {}, {}}, index);
        success = true;
        answer.clear();
        if (!answerWithoutTargetId)
            answer["targetId"] = made;
    } else if (action == "move") {
        FakeGroup* target = FindGroup(Parameter(request, "targetGroup"));
        FakeGroup* groupParent = nullptr;
        FakeGroup* group = sheet ? nullptr : FindGroupIn(library, id, &groupParent, nullptr);
        // Refuses an unknown target, an unknown item and a top-level element, which has no parent
        // to be taken from.
        if (!target || (!sheet && !groupParent))
            return true;
        // The index counts the target's children before the item leaves its place.
        int index = std::atoi(Parameter(request, "index").c_str());
        if (sheet) {
            // Copied out first, because the pointer refers to the very vector element that is
            // erased below.
            FakeSheet moved = *sheet;
            const auto position = sheet - sheetParent->sheets.data();
            // Taking the sheet out shifts its later siblings down by one. In A, B, C, D, moving B
            // to index 3 becomes index 2 of A, C, D and gives A, C, B, D.
            if (sheetParent == target && index > position)
                --index;
            sheetParent->sheets.erase(sheetParent->sheets.begin() + position);
            InsertAt(target->sheets, std::move(moved), index);
        } else {
            // Erasing a group shifts its later siblings, so the target pointer may then refer to a
            // different group. The id is kept to find the target again after the erase.
            const std::string targetId = target->id;
            FakeGroup moved = *group;
            // A group cannot go into itself or one of its descendants. This also ensures that the
            // second search for the target succeeds, as the target is not inside the part removed.
            if (FindGroupIn(moved.groups, targetId, nullptr, nullptr) || targetId == moved.id)
                return true;
            const auto position = group - groupParent->groups.data();
            if (groupParent == target && index > position)
                --index;
            groupParent->groups.erase(groupParent->groups.begin() + position);
            InsertAt(FindGroup(targetId)->groups, std::move(moved), index);
        }
        success = true;
        answer.clear();
    } else if (action == "trash") {
        FakeGroup* groupParent = nullptr;
        if (sheet) {
            // Subtracting the start of the vector's data from the pointer gives the element's
            // position.
            sheetParent->sheets.erase(sheetParent->sheets.begin() + (sheet - sheetParent->sheets.data()));
        } else if (FakeGroup* group = FindGroupIn(library, id, &groupParent, nullptr); group && groupParent) {
            groupParent->groups.erase(groupParent->groups.begin() + (group - groupParent->groups.data()));
        } else {
            return true;
        }
        success = true;
        answer.clear();
    } else if (action == "set-group-title") {
        FakeGroup* group = FindGroup(Parameter(request, "group"));
        if (!group)
            return true;
        // Groups carry no change token, so unlike a sheet's title this change bumps nothing.
        group->title = Parameter(request, "title");
        success = true;
        answer.clear();
    } else if (action == "set-sheet-title") {
        FakeSheet* titled = FindSheet(Parameter(request, "sheet"));
        if (!titled)
            return true;
        titled->title = Parameter(request, "title");
        ++titled->changeToken;
        success = true;
        answer.clear();
    } else if (sheet && (action == "remove-keywords" || action == "attach-keywords")) {
        // Attaching does not look for duplicates, and removing takes out one occurrence per
        // keyword named: removing "a" from a, b, a leaves b, a. A keyword that is not there is
        // skipped and the request still succeeds.
        for (const std::string& keyword : FMLibrary::SplitString(Parameter(request, "keywords"), ",")) {
            if (action == "attach-keywords") {
                sheet->keywords.push_back(keyword);
                continue;
            }
            const auto found = std::find(sheet->keywords.begin(), sheet->keywords.end(), keyword);
            if (found != sheet->keywords.end())
                sheet->keywords.erase(found);
        }
        // One bump for the request, however many keywords it names.
        ++sheet->changeToken;
        success = true;
        answer.clear();
    } else if (sheet && action == "attach-note") {
        sheet->notes.push_back(Parameter(request, "text"));
        ++sheet->changeToken;
        success = true;
        answer.clear();
    } else if (sheet && action == "update-note") {
        const int index = std::atoi(Parameter(request, "index").c_str());
        // With two notes, 0 and 1 are accepted; 2 is answered with "Not found" and leaves the
        // change token as it was.
        if (index < 0 || static_cast<std::size_t>(index) >= sheet->notes.size())
            return true;
        sheet->notes[static_cast<std::size_t>(index)] = Parameter(request, "text");
        ++sheet->changeToken;
        success = true;
        answer.clear();
    }
    // Actions whose sheet was not found also end here, with the failure set at the top still in
    // place.
    return true;
}

// Lists actions in the order they were requested, repeats included, since the start or the last
// ClearRequests.
std::vector<std::string> FakeUlyssesPeer::GetActions() const
{
    std::vector<std::string> actions;
    for (const Request& request : requests)
        actions.push_back(request.action);
    return actions;
}

}
