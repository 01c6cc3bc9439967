// Arbitrary texts, one per line, as answers to three callback-URL requests sent one at a
// time. Each request is sent once and answered at most once; an answer that does not begin
// with the client's own prefix changes nothing.
#include "FuzzFiles.h"
#include "FuzzInput.h"

#include "Sync/ZLXCallbackUrlDelegate.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// The client gets this same string as its own prefix, so the check on foreign answers in the loop
// and the client go by one value.
const std::string kPrefix = "zell://x-callback-url/";

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Records each URL in place of opening it, so opened.size() is the number of requests sent so far.
class RecordingClient : public ZLXCallbackUrlDelegate {
public:
    RecordingClient() : ZLXCallbackUrlDelegate(1, kPrefix) {}
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ZellFuzz::InstallFuzzHostServices(ZellFuzz::ScratchFolder("zell-callback-response-fuzz"), "Zell Timeline");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    RecordingClient client;
    std::map<std::string, int> answered;
    std::string lastAnswered;
    const std::string ids[] = {"A", "B", "C"};
    for (const std::string& id : ids) {
        client.QueueOrOpen("ulysses://x-callback-url/get?id=" + id, id,
                           [&](const std::string& requestId, bool, const ZLXCallbackUrlDelegate::QueryParameters&) {
                               ++answered[requestId];
                               lastAnswered = requestId;
                           });
    }

    std::size_t start = 0;
    // An input that ends in a newline gives one last empty answer, as does an empty input: for
    // "a\n" the second round starts at 2, which equals the size, and takes "". The limit of 16
    // bounds the work for one input.
    for (int answers = 0; answers < 16 && start <= input.size(); ++answers) {
        std::size_t end = input.find('\n', start);
        if (end == std::string::npos)
            end = input.size();
        const std::string url = input.substr(start, end - start);
        start = end + 1;

        const std::size_t openedBefore = client.opened.size();
        const std::size_t waitingBefore = client.GetPendingRequestCount();
        const std::size_t inFlightBefore = client.GetOpenRequestCount();
        lastAnswered.clear();
        client.ReceiveResponse(url);

        // A text shorter than the prefix, such as "zell:", compares unequal too and so counts as
        // foreign.
        if (url.compare(0, kPrefix.size(), kPrefix) != 0) {
            Check(lastAnswered.empty());
            Check(client.opened.size() == openedBefore);
            Check(client.GetPendingRequestCount() == waitingBefore);
            Check(client.GetOpenRequestCount() == inFlightBefore);
        }
        // Past the check above, an answered request means the text has the prefix, so the search
        // for the id may start right after it.
        if (!lastAnswered.empty())
            Check(url.find(lastAnswered, kPrefix.size()) != std::string::npos);
        Check(client.GetOpenRequestCount() <= 1);
        // Each request is either sent or still waiting, never lost or sent twice: 1 + 2 at first,
        // 2 + 1 once the next one goes out.
        Check(client.opened.size() + client.GetPendingRequestCount() == 3);
    }
    // The map holds only ids that were answered, so a request left without an answer passes.
    for (const auto& [id, count] : answered)
        Check(count == 1);
    return 0;
}
