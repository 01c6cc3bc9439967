/*
 * Exercises the request queue of a client that talks to another application through x-callback
 * URLs. Requests go in through QueueOrOpen or SendRequest; one is opened and later ones wait. A
 * request leaves its place when ReceiveResponse matches its id, when it is cancelled, or when
 * ExpireRequests finds it too old. An answer or an expiry runs the callback and then sends the
 * next waiting request, while a cancellation sends nothing. The tests observe this through the
 * recorded URLs, the recorded answers and the application log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Support/TestServices.h"
#include "Sync/ZLXCallbackUrlDelegate.h"

namespace {

// Replaces the opening of a URL with a list, so no other application is launched and the order of
// sending can be checked. The address given to the base class is the prefix that incoming answers
// must carry.
class RecordingClient : public ZLXCallbackUrlDelegate {
public:
    RecordingClient() : ZLXCallbackUrlDelegate(1, "zell://x-callback-url/") {}
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Holds copies of what a callback received, because the callback gets its id and query by
// reference.
struct Answer {
    std::string id;
    bool success;
    ZLXCallbackUrlDelegate::QueryParameters query;
};

class XCallbackUrlTest : public testing::Test {
protected:
    // Tests that count logged lines rely on starting with an empty log.
    void SetUp() override { ZellTest::ResetTestServices(); }

    ZLXCallbackUrlDelegate::Callback Recorder()
    {
        return [this](const std::string& id, bool success, const ZLXCallbackUrlDelegate::QueryParameters& query) {
            answers.push_back({id, success, query});
        };
    }

    // The id goes in twice: in the URL for the checks to read, and as the argument by which the
    // answer is matched.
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
    // The request in flight is not counted as pending, so only B and C are.
    EXPECT_EQ(client.GetPendingRequestCount(), 2u);

    // The path after the prefix holds the id and then the action. "Success" with a capital shows
    // that the action's case is ignored.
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
    // All six lines come from B's failure; A's success logged nothing. The assertion also stops
    // the test before the loop could read past the end.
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
        // Cuts the log's own prefix at the first ": ", since the expected texts contain that pair
        // again further on.
        EXPECT_EQ(line.substr(line.find(": ") + 2), expected[i]);
    }
}

TEST_F(XCallbackUrlTest, ARequestSentFromACallbackWaitsAndGoesOutAfterIt)
{
    client.QueueOrOpen("first", "A", [this](const std::string&, bool, const ZLXCallbackUrlDelegate::QueryParameters&) {
        Send("B");
        // A keeps its place until its callback returns, so B has to wait even though A is already
        // answered.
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
    // In turn: no action, an empty action, a foreign scheme, a scheme that merely begins like
    // ours, a wrong host, a cut-off address and an empty string.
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
    // A still holds its place and B still waits, so none of these was taken as an answer.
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
    // The query must be split off before the path is cut at slashes, or the one in "a/b" would be
    // taken for a path separator. Values are percent-decoded afterwards: %2F becomes a slash and
    // %20 a space.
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
    // The place is free, so C goes out at once and overtakes B, which was queued earlier.
    Send("C");
    EXPECT_EQ(client.opened.back(), "ulysses://x-callback-url/get?id=C");
    // Cancelling also works on a request that is still waiting. With B gone, C's answer finds
    // nothing left to send.
    client.CancelRequest("B");
    client.ReceiveResponse("zell://x-callback-url/C/success");
    EXPECT_EQ(client.opened.size(), 2u);
    EXPECT_EQ(client.GetPendingRequestCount(), 0u);
}


TEST_F(XCallbackUrlTest, SendRequestWritesParametersInOrderAndTheAnswerAddresses)
{
    const std::string id = client.SendRequest("ulysses", "read-sheet", {{"id", "a b"}, {"title", "a b"}}, Recorder());
    ASSERT_EQ(id.size(), 36u);
    // The dashes in the generated id are encoded inside the answer addresses, so the expected text
    // needs them as %2D.
    std::string encodedId;
    for (char c : id)
        encodedId += c == '-' ? std::string("%2D") : std::string(1, c);
    ASSERT_EQ(client.opened.size(), 1u);
    // The caller's parameters come first in the order given, then the success and error addresses.
    // The id "a b" is encoded despite its key because it contains a space.
    EXPECT_EQ(client.opened[0], "ulysses://x-callback-url/read-sheet?id=a%20b&title=a%20b"
                                "&x-success=zell%3A%2F%2Fx%2Dcallback%2Durl%2F" + encodedId + "%2Fsuccess"
                                "&x-error=zell%3A%2F%2Fx%2Dcallback%2Durl%2F" + encodedId + "%2Ferror");

    // Without this the next request would only be queued, and the last opened URL would still be
    // this one.
    client.CancelRequest(id);
    // Item ids made of URL-safe characters go as they are, under the item keys only; anything
    // else is encoded, so an id cannot add parameters of its own.
    const std::string second = client.SendRequest("ulysses", "get-item", {{"id", "AB-c_9.~"}, {"sheet", "x&silent-mode=NO"}, {"title", "AB-c_9"}},
                       Recorder());
    // The title has URL-safe characters too, but is not under an item key, so its dash and
    // underscore become %2D and %5F.
    const std::string& url = client.opened.back();
    EXPECT_EQ(url.substr(0, url.find("&x-success")),
              "ulysses://x-callback-url/get-item?id=AB-c_9.~&sheet=x%26silent%2Dmode%3DNO&title=AB%2Dc%5F9");


    client.CancelRequest(second);
    client.SendRequest("ulysses", "get-version", {}, Recorder());
    // With no parameters the success address follows the question mark directly, without an
    // ampersand. Searching backwards from position 0 tests only the start of the URL.
    EXPECT_EQ(client.opened.back().rfind("ulysses://x-callback-url/get-version?x-success=zell%3A", 0), 0u);
}

TEST_F(XCallbackUrlTest, SentRequestsAreAnsweredByTheirIdAndFailuresHideTokens)
{
    const std::string first = client.SendRequest("ulysses", "authorize", {{"appname", "Zell"}}, Recorder());
    const std::string second = client.SendRequest("ulysses", "get-version", {}, Recorder());
    EXPECT_EQ(client.opened.size(), 1u);
    client.ReceiveResponse("zell://x-callback-url/" + first + "/error?Access-Token=secret&errorCode=5");
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, first);
    // The callback gets the real token; hiding applies to the log alone.
    EXPECT_EQ(answers[0].query.at("Access-Token"), "secret");
    EXPECT_EQ(client.opened.size(), 2u);
    // The id is encoded before searching, as its dashes do not appear literally in the URL.
    EXPECT_NE(client.opened[1].find(FMLibrary::PercentEncode(second)), std::string::npos);

    for (const std::string& line : ZellTest::TestApplication().GetLoggedLines()) {
        EXPECT_EQ(line.find("secret"), std::string::npos) << line;
        EXPECT_EQ(line.find("ulysses://"), std::string::npos) << line;
    }
    // Proves that the token's line was logged in masked form. The loop above would also pass if
    // nothing had been logged.
    bool hidden = false;
    for (const std::string& line : ZellTest::TestApplication().GetLoggedLines())
        hidden = hidden || line.find("Access-Token = <hidden>") != std::string::npos;
    EXPECT_TRUE(hidden);
}

TEST_F(XCallbackUrlTest, AnUnansweredRequestExpiresAfterTheTimeOutAndTheNextGoesOut)
{
    double now = 1000;
    // The clock reads the local variable by reference, so adding to it moves time without waiting.
    client.SetClock([&] { return now; });
    Send("A");
    Send("B");
    // At 59 seconds the request is still open and at 60 it expires, so the limit itself counts as
    // too late.
    now += 59;
    client.ExpireRequests();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(client.GetOpenRequestCount(), 1u);

    now += 1;
    client.ExpireRequests();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].id, "A");
    EXPECT_FALSE(answers[0].success);
    // The client makes up this query itself, so a time-out reaches the callback in the same form
    // as an error answer.
    EXPECT_EQ(answers[0].query, (ZLXCallbackUrlDelegate::QueryParameters{{"errorCode", "timeout"}}));
    EXPECT_EQ(client.opened.back(), "ulysses://x-callback-url/get?id=B");
    EXPECT_EQ(client.GetPendingRequestCount(), 0u);

    // A late answer for the expired request finds nothing; B's clock started when it went out.
    client.ReceiveResponse("zell://x-callback-url/A/success");
    EXPECT_EQ(answers.size(), 1u);
    // The new limit applies to B although it is already in flight. B went out at 1060, so it
    // survives at 1064 and expires at 1065.
    client.SetRequestTimeout(5);
    now += 4;
    client.ExpireRequests();
    EXPECT_EQ(answers.size(), 1u);
    now += 1;
    client.ExpireRequests();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].id, "B");
    EXPECT_EQ(client.GetOpenRequestCount(), 0u);
}

}
