#include "Support/FakeUlyssesPeer.h"

#include "Library/FMStringUtilities.h"

namespace ZellTest {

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
    for (const std::string& pair : FMLibrary::SplitString(query, "&")) {
        const std::size_t equals = pair.find('=');
        request.parameters.emplace_back(FMLibrary::PercentDecode(pair.substr(0, equals)),
                                        equals == std::string::npos ? std::string()
                                                                    : FMLibrary::PercentDecode(pair.substr(equals + 1)));
    }
    requests.push_back(request);

    bool success = false;
    std::map<std::string, std::string> answer{{"errorCode", "1"}};
    if (const auto responder = responders.find(request.action); responder != responders.end()) {
        answer.clear();
        if (!responder->second(request, success, answer))
            return;
    }
    std::string address;
    for (const auto& [key, value] : request.parameters) {
        if (key == (success ? "x-success" : "x-error"))
            address = value;
    }
    char separator = '?';
    for (const auto& [key, value] : answer) {
        address += separator + FMLibrary::PercentEncode(key) + "=" + FMLibrary::PercentEncode(value);
        separator = '&';
    }
    mainQueue.Post([this, address] { ReceiveResponse(address); });
}

std::vector<std::string> FakeUlyssesPeer::GetActions() const
{
    std::vector<std::string> actions;
    for (const Request& request : requests)
        actions.push_back(request.action);
    return actions;
}

}
