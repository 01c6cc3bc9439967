/*
 * Checks that an x-callback answer is passed to the client that gXCallbackUrlDelegate points to at
 * that moment, and is dropped when it points to none. A recording client queues one request and
 * the test supplies the answers by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bridge/ZLBRGXCallbackUrlDelegateBridge.h"
#include "Support/TestServices.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

class RecordingClient : public ZLXCallbackUrlDelegate {
public:
    RecordingClient() : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/") {}
    void OpenUrl(const std::string&) override {}
};

TEST(XCallbackUrlDelegateBridgeTest, HandsEachUrlToTheInstalledClient)
{
    ZellTest::ResetTestServices();
    // Nothing is installed yet: the answer goes nowhere.
    ASSERT_EQ(gXCallbackUrlDelegate, nullptr);
    ZLBRGXCallbackUrlDelegateBridge::receiveResponse("zell://x-callback-url/A/success");

    RecordingClient client;
    gXCallbackUrlDelegate = &client;
    std::vector<std::string> answered;
    client.QueueOrOpen("ulysses://x-callback-url/get", "A",
                       [&](const std::string& id, bool success, const ZLXCallbackUrlDelegate::QueryParameters& query) {
                           answered.push_back(id + (success ? " ok " : " failed ") + query.at("name"));
                       });
    // The id and path are right but the scheme is not, so the request A must stay open for the
    // answer after it.
    ZLBRGXCallbackUrlDelegateBridge::receiveResponse("other://x-callback-url/A/success?name=x");
    EXPECT_TRUE(answered.empty());
    ZLBRGXCallbackUrlDelegateBridge::receiveResponse("zell://x-callback-url/A/success?name=Grüße");
    EXPECT_EQ(answered, (std::vector<std::string>{"A ok Grüße"}));
    // The client lives in this function, so the global must let go of it before the end.
    gXCallbackUrlDelegate = nullptr;
}

}
