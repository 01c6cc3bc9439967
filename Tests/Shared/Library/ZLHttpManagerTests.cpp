/*
 * Drives ZLHttpManager through ZLHttpManagerMemory, which records each request and plays back
 * answers prepared by address. A test sets its answers, starts requests with callbacks and calls
 * DeliverPending, which brings the answers to the callbacks. The id returned for a request ties
 * the two together, and some tests pass one to HandleResponse, HandleProgress or Cancel
 * themselves. Each test has a manager of its own, so nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <json/json.h>

#include <string>
#include <vector>

#include "Library/ZLHttpManager.h"
#include "Library/ZLHttpManagerMemory.h"

namespace {

// Header and text are the same for every answer, whatever the body holds, so the test of the raw
// response can expect them word for word.
ZLHttpManagerMemory::Answer Page(int status, const std::string& body)
{
    ZLHttpManagerMemory::Answer answer;
    answer.status = status;
    answer.body = body;
    answer.headers["Content-Type"] = "application/json";
    answer.text = "HTTP/1.1";
    return answer;
}

}

TEST(ZLHttpManager, PostJsonSendsTheCompactBodyWithItsByteCount)
{
    ZLHttpManagerMemory manager;
    Json::Value object(Json::objectValue);
    object["a"] = 1;
    // The last letter takes two bytes in UTF-8. However the writer spells it, Content-Length has
    // to count the bytes of the body as sent.
    object["name"] = "caf\xc3\xa9";
    manager.PostJson("https://example.org/api", object, nullptr);

    ASSERT_EQ(manager.GetSentRequests().size(), 1u);
    const ZLHttpRequest& request = manager.GetSentRequests()[0].request;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.url, "https://example.org/api");

    // Parsed back instead of compared as text, so the order of the keys and the escaping stay
    // free. The object itself holds no space, so one found in the body could come from formatting
    // alone.
    Json::Value parsed;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(reader->parse(request.body.data(), request.body.data() + request.body.size(), &parsed, &errors));
    EXPECT_EQ(parsed, object);
    EXPECT_EQ(request.body.find_first_of(" \n"), std::string::npos) << request.body;

    const std::map<std::string, std::string> headers{
        {"Accept", "application/jsonrequest"},
        {"Content-Encoding", "identity"},
        {"Content-Length", std::to_string(request.body.size())},
        {"Content-Type", "application/jsonrequest"},
    };
    EXPECT_EQ(request.headers, headers);
}

TEST(ZLHttpManager, GetRequestsCarryTheirHeadersAndOption)
{
    ZLHttpManagerMemory manager;
    // A null callback is allowed: the request is sent and recorded all the same.
    manager.GetJson("https://example.org/j", nullptr);
    manager.GetText("https://example.org/t", nullptr);
    manager.Get("https://example.org/g", 30, nullptr, nullptr);

    const auto& sent = manager.GetSentRequests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].request.headers, (std::map<std::string, std::string>{{"Accept", "application/jsonrequest"}}));
    EXPECT_TRUE(sent[1].request.headers.empty());
    EXPECT_TRUE(sent[2].withOption);
    EXPECT_EQ(sent[2].option, 30);
    for (const auto& s : sent) {
        EXPECT_EQ(s.request.method, "GET");
        EXPECT_TRUE(s.request.body.empty());
    }
}

TEST(ZLHttpManager, EachAnswerReachesOnlyItsOwnCallback)
{
    ZLHttpManagerMemory manager;
    // The comment inside the body is not strict JSON, so this answer also needs a reader that
    // accepts comments.
    manager.SetAnswer("https://example.org/good", Page(200, "{\"ok\": true /* kept */}"));
    manager.SetAnswer("https://example.org/page", Page(200, "<html>not json</html>"));
    manager.SetAnswer("https://example.org/error", Page(500, "oops"));

    std::vector<std::string> heard;
    const std::string first = manager.GetJson("https://example.org/good", [&](bool parsed, const Json::Value& value) {
        heard.push_back(std::string("good ") + (parsed ? "parsed " : "failed ") + (value["ok"].asBool() ? "ok" : "-"));
    });
    const std::string second = manager.GetJson("https://example.org/page", [&](bool parsed, const Json::Value& value) {
        heard.push_back(std::string("page ") + (parsed ? "parsed" : "failed") + (value.isNull() ? " null" : " value"));
    });
    // The body comes along even when the status is not 200, so a caller can show what the server
    // said.
    manager.GetText("https://example.org/error", [&](bool succeeded, const std::string& body) {
        heard.push_back(std::string("text ") + (succeeded ? "200 " : "not 200 ") + body);
    });
    // No answer is set for this address. Its callback still has to run, with false, and it counts
    // among the five delivered.
    manager.Get("https://example.org/missing", 0, [&](bool succeeded) { heard.push_back(succeeded ? "get 200" : "get failed"); },
                nullptr);
    manager.Send(ZLHttpRequest{"https://example.org/error", "GET", {}, {}}, [&](const ZLHttpResponse& response) {
        heard.push_back("raw " + std::to_string(response.status) + " " + response.text + " " + response.body + " "
                        + response.headers.at("Content-Type"));
    });
    EXPECT_NE(first, second);
    // Starting a request calls nothing yet; the callbacks wait for DeliverPending.
    EXPECT_TRUE(heard.empty());

    EXPECT_EQ(manager.DeliverPending(), 5);
    const std::vector<std::string> expected{
        "good parsed ok", "page failed null", "text not 200 oops", "get failed", "raw 500 HTTP/1.1 oops application/json",
    };
    EXPECT_EQ(heard, expected);
    for (const auto& sent : manager.GetSentRequests())
        EXPECT_FALSE(manager.IsWaiting(sent.requestId));

    // A second answer for an id that is done, or an unknown id, calls nothing.
    manager.HandleResponse(first, 200, "", {}, "{}");
    manager.HandleResponse("no such id", 200, "", {}, "{}");
    EXPECT_EQ(heard.size(), expected.size());
}

TEST(ZLHttpManager, ACancelledRequestCallsNothingAndLeavesNothingBehind)
{
    ZLHttpManagerMemory manager;
    manager.SetAnswer("https://example.org/page", Page(200, "text"));
    // With an answer and progress steps prepared, both kinds of callback would raise the count if
    // cancelling had left either in place.
    manager.SetProgressSteps({50, 100});
    int calls = 0;
    const std::string id = manager.Get("https://example.org/page", 0, [&](bool) { ++calls; }, [&](int) { ++calls; });
    const std::string text = manager.GetText("https://example.org/page", [&](bool, const std::string&) { ++calls; });
    manager.Cancel(id);
    manager.Cancel(text);
    // Cancelling must also be passed on to the platform, once for each id and in order, besides
    // dropping the callbacks.
    EXPECT_EQ(manager.GetCancelledAtPlatform(), (std::vector<std::string>{id, text}));

    manager.DeliverPending();
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(manager.IsWaiting(id));
    EXPECT_FALSE(manager.IsWaiting(text));
}

TEST(ZLHttpManager, ProgressReachesItsCallbackUntilTheAnswer)
{
    ZLHttpManagerMemory manager;
    manager.SetAnswer("https://example.org/file", Page(200, "data"));
    manager.SetProgressSteps({10, 60, 100});
    std::vector<int> progress;
    bool done = false;
    const std::string id = manager.Get("https://example.org/file", 1, [&](bool succeeded) { done = succeeded; },
                                       [&](int value) { progress.push_back(value); });
    manager.DeliverPending();
    EXPECT_EQ(progress, (std::vector<int>{10, 60, 100}));
    EXPECT_TRUE(done);

    // The answer ends the request, so progress that comes late for the same id is dropped and the
    // list stays at three values.
    manager.HandleProgress(id, 5);
    EXPECT_EQ(progress.size(), 3u);
}

TEST(ZLHttpManager, AnAnswerGivenAtOnceStillFindsItsCallback)
{
    ZLHttpManagerMemory manager;
    // The answer now comes while GetJson is still running, before the caller has the id. The
    // callback therefore has to be registered before the request is sent; otherwise received would
    // stay null, with size 0.
    manager.SetAnswersAtOnce(true);
    manager.SetAnswer("https://example.org/j", Page(200, "[1,2]"));
    Json::Value received;
    manager.GetJson("https://example.org/j", [&](bool parsed, const Json::Value& value) {
        EXPECT_TRUE(parsed);
        received = value;
    });
    EXPECT_EQ(received.size(), 2u);
}

TEST(ZLHttpManager, ACallbackMayStartTheNextRequest)
{
    ZLHttpManagerMemory manager;
    manager.SetAnswer("https://example.org/1", Page(200, "one"));
    manager.SetAnswer("https://example.org/2", Page(200, "two"));
    std::vector<std::string> bodies;
    manager.GetText("https://example.org/1", [&](bool, const std::string& body) {
        bodies.push_back(body);
        // Starts a request while the manager is still delivering, so the manager must bear a
        // change to its waiting requests from inside a callback.
        manager.GetText("https://example.org/2", [&](bool, const std::string& next) { bodies.push_back(next); });
    });
    // The request started by the callback waits for the next round, so each call delivers one
    // answer and not two at once.
    EXPECT_EQ(manager.DeliverPending(), 1);
    EXPECT_EQ(manager.DeliverPending(), 1);
    EXPECT_EQ(bodies, (std::vector<std::string>{"one", "two"}));
}
