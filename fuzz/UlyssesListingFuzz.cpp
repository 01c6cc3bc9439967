// Answers of Ulysses as outside input: the text before the first zero byte is the "items" value
// of the library listing, the rest the "sheet" value of every sheet read, both arriving through
// the callback client into an opening project. Whatever they hold, a later listing that reads
// well gives exactly the tree that the same listing gives a project that never saw them, and
// the Inbox is always an item of the tree.
#include "FuzzInput.h"

#include "Library/FMStringUtilities.h"
#include "Sync/Ulysses/ZLUlyssesProject.h"
#include "Sync/ZLSyncItem.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

const char* const kGoodListing =
    "[{\"identifier\":\"root\",\"type\":\"root\",\"title\":\"iCloud\",\"hasLifetimeIdentifier\":true,"
    "\"sheets\":[{\"identifier\":\"top\",\"type\":\"sheet\",\"title\":\"Loose\",\"changeToken\":\"1\"}],"
    "\"containers\":[{\"identifier\":\"G1\",\"type\":\"group\",\"title\":\"Chapters\",\"hasLifetimeIdentifier\":true,"
    "\"sheets\":[{\"identifier\":\"s1\",\"type\":\"sheet\",\"title\":\"One\",\"changeToken\":\"1\"},"
    "{\"identifier\":\"s2\",\"type\":\"sheet\",\"title\":\"Two\",\"changeToken\":\"2\",\"titleType\":\"heading1\"}],"
    "\"containers\":[{\"identifier\":\"G2\",\"type\":\"group\",\"title\":\"Inbox\",\"hasLifetimeIdentifier\":true}]}]},"
    "{\"identifier\":\"mac\",\"type\":\"root\",\"title\":\"On My Mac\",\"hasLifetimeIdentifier\":true}]";
const char* const kGoodSheet = "{\"notes\":[\"Place: Harbour\"],\"keywords\":[\"a\"],\"changeToken\":\"1\"}";

// Ulysses behind the client: answers every request later, when pumped, with the texts set.
class Peer : public ZLXCallbackUrlDelegate {
public:
    Peer() : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/") {}

    void OpenUrl(const std::string& url) override
    {
        const std::string action = url.substr(0, url.find('?'));
        std::map<std::string, std::string> query;
        for (const std::string& pair : FMLibrary::SplitString(FMLibrary::GetUrlQuery(url), "&")) {
            const std::size_t equals = pair.find('=');
            if (equals != std::string::npos)
                query[pair.substr(0, equals)] = FMLibrary::PercentDecode(pair.substr(equals + 1));
        }
        std::string answer = query["x-success"];
        if (action.ends_with("/get-version"))
            answer += "?apiVersion=2";
        else if (action.ends_with("/authorize"))
            answer += "?access-token=t";
        else if (action.ends_with("/get-root-items"))
            answer += "?items=" + FMLibrary::PercentEncode(items);
        else if (action.ends_with("/read-sheet"))
            answer += "?sheet=" + FMLibrary::PercentEncode(sheet);
        answers.push_back(answer);
    }
    void Pump()
    {
        while (!answers.empty()) {
            const std::string answer = answers.front();
            answers.pop_front();
            ReceiveResponse(answer);
        }
    }

    std::string items;
    std::string sheet;

private:
    std::deque<std::string> answers;
};

// Runs the opening and the queued tasks until nothing is left to do.
void Settle(ZLUlyssesProject& project, Peer& peer)
{
    for (int round = 0; round < 4; ++round) {
        ErrorReport error;
        project.Open("Ulysses", error);
        peer.Pump();
        for (int step = 0; step < 100 && project.RunBackgroundTask(); ++step)
            peer.Pump();
    }
}

std::string Describe(const ZLSyncItem& item)
{
    std::string text = item.GetId() + "|" + item.GetType() + "|" + item.GetTitle() + "[";
    for (const ZLSyncItem* child : item.GetChildren())
        text += Describe(*child) + ",";
    return text + "]";
}

// The tree; the Inbox, which follows its id across listings, must at least be an item of it.
std::string Describe(ZLUlyssesProject& project)
{
    std::string text;
    for (const ZLSyncItem* root : project.GetRootItems())
        text += Describe(*root) + ";";
    ZLSyncItem* inbox = project.GetInboxItem();
    Check(!inbox || project.FindItem(inbox->GetId()) == inbox);
    return text;
}

std::string Built(Peer& peer, const std::string& items, const std::string& sheet)
{
    ZLUlyssesProject::ResetClassState();
    peer.items = items;
    peer.sheet = sheet;
    const auto project = ZLUlyssesProject::Create(nullptr);
    Settle(*project, peer);
    return Describe(*project);
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Peer peer;
    gXCallbackUrlDelegate = &peer;
    static const std::string expected = Built(peer, kGoodListing, kGoodSheet);
    Check(expected.find("s2|document|Two") != std::string::npos);

    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    ZLUlyssesProject::ResetClassState();
    peer.items = input.substr(0, split);
    peer.sheet = split == std::string::npos ? std::string() : input.substr(split + 1);
    const auto project = ZLUlyssesProject::Create(nullptr);
    Settle(*project, peer);
    Check(project->IsOpen());

    peer.items = kGoodListing;
    peer.sheet = kGoodSheet;
    project->Refresh();
    Settle(*project, peer);
    Check(Describe(*project) == expected);
    project->Close();
    return 0;
}
