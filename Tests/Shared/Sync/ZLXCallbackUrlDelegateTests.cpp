#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/ZLStandardApplicationDelegate.h"
#include "Support/TestServices.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

class RecordingClient : public ZLXCallbackUrlDelegate {
public:
    RecordingClient() : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/") {}
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

struct Answer {
    std::string id;
    bool success;
    ZLXCallbackUrlDelegate::QueryParameters query;
};

class XCallbackUrlTest : public testing::Test {
protected:
    void SetUp() override { ZellTest::ResetTestServices(); }

    ZLXCallbackUrlDelegate::Callback Recorder()
    {
        return [this](const std::string& id, bool success, const ZLXCallbackUrlDelegate::QueryParameters& query) {
            answers.push_back({id, success, query});
        };
    }

    void Send(const std::string& id) { client.QueueOrOpen("ulysses://x-callback-url/get?id=" + id, id, Recorder()); }

    RecordingClient client;
    std::vector<Answer> answers;
};

TEST_F(XCallbackUrlTest, OneRequestInFlightAndEachAnswerSendsTheNextWaitingOne)
{
    Send("A");
    Send("B");
    Send("C");
    EXPECT_EQ(client.opened, (std::vector<std::string>{"ulysses://x-callback-url/get?id=A"}));
    EXPECT_EQ(client.GetPendingRequestCount(), 2u);

    client.ReceiveResponse("zell://x-callback-url/A/Success?name=x");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, "A");
    EXPECT_TRUE(answers[0].success);
    EXPECT_EQ(client.opened.size(), 2u);
    EXPECT_EQ(client.opened.back(), "ulysses://x-callback-url/get?id=B");

    client.ReceiveResponse("zell://x-callback-url/B/error?errorCode=3");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_FALSE(answers[1].success);
    EXPECT_EQ(answers[1].query, (ZLXCallbackUrlDelegate::QueryParameters{{"errorCode", "3"}}));
    EXPECT_EQ(client.opened.back(), "ulysses://x-callback-url/get?id=C");
    EXPECT_EQ(client.GetPendingRequestCount(), 0u);

    const auto& lines = ZellTest::TestApplication().GetLoggedLines();
    ASSERT_EQ(lines.size(), 6u);
    const std::string expected[] = {
        "ZLXCallbackUrlDelegate::ReceiveResponse(): Callback failed: B",
        "ZLXCallbackUrlDelegate::ReceiveResponse():     action: error",
        "ZLXCallbackUrlDelegate::ReceiveResponse():     success: 0",
        "ZLXCallbackUrlDelegate::ReceiveResponse():     queryParts: {",
        "ZLXCallbackUrlDelegate::ReceiveResponse():         errorCode = 3",
        "ZLXCallbackUrlDelegate::ReceiveResponse():     }\n",
    };
    for (std::size_t i = 0; i < 6; ++i) {
        const std::string& line = lines[i];
        EXPECT_EQ(line.substr(line.find(": ") + 2), expected[i]);
    }
}

TEST_F(XCallbackUrlTest, ARequestSentFromACallbackWaitsAndGoesOutAfterIt)
{
    client.QueueOrOpen("first", "A", [this](const std::string&, bool, const ZLXCallbackUrlDelegate::QueryParameters&) {
        Send("B");
        EXPECT_EQ(client.GetPendingRequestCount(), 1u);
    });
    client.ReceiveResponse("zell://x-callback-url/A/success");
    EXPECT_EQ(client.opened, (std::vector<std::string>{"first", "ulysses://x-callback-url/get?id=B"}));
    EXPECT_EQ(client.GetOpenRequestCount(), 1u);
}

TEST_F(XCallbackUrlTest, AnswersThatAreNotOursOrTooShortChangeNothing)
{
    Send("A");
    Send("B");
    const std::string ignored[] = {
        "zell://x-callback-url/A",
        "zell://x-callback-url/A/",
        "other://x-callback-url/A/success",
        "zellx://x-callback-url/A/success",
        "zell://elsewhere/A/success",
        "zell:/",
        "",
    };
    for (const std::string& url : ignored)
        client.ReceiveResponse(url);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(client.opened.size(), 1u);
    EXPECT_EQ(client.GetPendingRequestCount(), 1u);

    // An answer for an unknown id runs nothing but lets the waiting request wait on.
    client.ReceiveResponse("zell://x-callback-url/Z/success");
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(client.opened.size(), 1u);
}

TEST_F(XCallbackUrlTest, AQueryValueHoldingASlashReachesTheCallbackWhole)
{
    Send("A");
    client.ReceiveResponse("zell://x-callback-url/A/success?path=%2Fa/b&title=x%20y");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, "A");
    EXPECT_EQ(answers[0].query, (ZLXCallbackUrlDelegate::QueryParameters{{"path", "/a/b"}, {"title", "x y"}}));
    EXPECT_TRUE(ZellTest::TestApplication().GetLoggedLines().empty());
}

TEST_F(XCallbackUrlTest, CancellingFreesThePlaceWithoutSendingTheWaitingRequest)
{
    Send("A");
    Send("B");
    client.CancelRequest("A");
    EXPECT_EQ(client.opened.size(), 1u);
    Send("C");
    EXPECT_EQ(client.opened.back(), "ulysses://x-callback-url/get?id=C");
    client.CancelRequest("B");
    client.ReceiveResponse("zell://x-callback-url/C/success");
    EXPECT_EQ(client.opened.size(), 2u);
    EXPECT_EQ(client.GetPendingRequestCount(), 0u);
}

}
