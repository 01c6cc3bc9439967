#pragma once

#include <deque>
#include <functional>
#include <map>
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

    const std::vector<Request>& GetRequests() const { return requests; }
    std::vector<std::string> GetActions() const;
    TestMainQueue& GetMainQueue() { return mainQueue; }

private:
    std::map<std::string, Responder> responders;
    std::vector<Request> requests;
    TestMainQueue mainQueue;
    ZLXCallbackUrlDelegate* previous;
};

}
