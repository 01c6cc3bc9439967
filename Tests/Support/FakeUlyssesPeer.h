#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Sync/ZLXCallbackUrlDelegate.h"

namespace ZellTest {

// The program's main queue in tests: work posted now runs when the test pumps it.
class TestMainQueue {
public:
    void Post(std::function<void()> task) { tasks.push_back(std::move(task)); }
    // Runs what is queued, including what the tasks post meanwhile; answers how many ran.
    int RunAll();
    bool IsEmpty() const { return tasks.empty(); }

private:
    std::deque<std::function<void()>> tasks;
};

// One sheet of the fake library.
struct FakeSheet {
    std::string id;
    std::string title;
    std::string titleType;
    int changeToken = 1;
    std::vector<std::string> notes;
    std::vector<std::string> keywords;
};

// A top-level element or a group of the fake library.
struct FakeGroup {
    std::string id;
    std::string title;
    std::string type = "group";
    bool hasLifetimeIdentifier = true;
    std::vector<FakeSheet> sheets;
    std::vector<FakeGroup> groups;
};

// Stands in for Ulysses behind the callback-URL client: records every request it is asked to
// open and answers it later, on the test main queue, under the request's own x-success or
// x-error address. Installs itself as the process's client while it lives.
class FakeUlyssesPeer : public ZLXCallbackUrlDelegate {
public:
    struct Request {
        std::string url;
        std::string action;
        // The query in its order, values decoded.
        std::vector<std::pair<std::string, std::string>> parameters;
    };
    // Answers an action: (request, success out, parameters out). False: never answers.
    using Responder = std::function<bool(const Request&, bool&, std::map<std::string, std::string>&)>;

    FakeUlyssesPeer();
    ~FakeUlyssesPeer() override;

    void OpenUrl(const std::string& url) override;

    // How the peer answers an action; an action without a responder fails with errorCode 1.
    void SetResponder(const std::string& action, Responder responder) { responders[action] = std::move(responder); }
    // Delivers every answer queued so far (and those the answers cause).
    int Pump() { return mainQueue.RunAll(); }

    // Answers every action from the library below, as Ulysses would: reads list it, the
    // actions change it and bump the change tokens of the sheets they touch. Actions other
    // than "get-version" and "authorize" fail unless they carry the token.
    void ServeLibrary();
    std::vector<FakeGroup>& Library() { return library; }
    FakeSheet* FindSheet(const std::string& id);
    FakeGroup* FindGroup(const std::string& id);
    // The JSON of "items" for the library (before the peer encodes it).
    static std::string ListingJson(const std::vector<FakeGroup>& topLevel);
    std::string apiVersion = "2";
    std::string token = "secret";
    // Answers "new-sheet" and "new-group" without "targetId".
    bool answerWithoutTargetId = false;

    // The next request of the action fails.
    void FailNext(const std::string& action) { failNext.insert(action); }
    // Requests of the action are never answered.
    void DropAnswers(const std::string& action) { dropped.insert(action); }
    // Answers wait until released.
    void HoldAnswers(bool hold) { holding = hold; }
    void ReleaseHeld();

    const std::vector<Request>& GetRequests() const { return requests; }
    // The requests of one action, in order.
    std::vector<Request> GetRequests(const std::string& action) const;
    void ClearRequests() { requests.clear(); }
    std::vector<std::string> GetActions() const;
    TestMainQueue& GetMainQueue() { return mainQueue; }

private:
    bool Answer(const Request& request, bool& success, std::map<std::string, std::string>& answer);

    std::vector<FakeGroup> library;
    std::set<std::string> failNext;
    std::set<std::string> dropped;
    bool holding = false;
    std::vector<std::string> held;
    int madeItems = 0;
    std::map<std::string, Responder> responders;
    std::vector<Request> requests;
    TestMainQueue mainQueue;
    ZLXCallbackUrlDelegate* previous;
};

}
