/*
 * Checks how the callback URL client launches addresses, queues requests and delivers answers.
 * Each test gives the client a launcher that records the argument list and starts nothing, so the
 * number, order and text of launches can be compared. Where a MainLoop and a scheme lookup are
 * given too, the FakeClock sets the time, and failures are delivered only when runPending is
 * called. The clock, the loop and the launch recorders are declared before the client that refers
 * to them, so they outlive it.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <string>
#include <vector>

#include "App/HostServices/ZLBRGXCallbackUrlDelegate.h"
#include "Platform/Headless/FakeClock.h"
#include "Platform/MainLoop.h"

namespace {

TEST(ZLBRGXCallbackUrlDelegateTest, OpensOnlyTextsWithASchemeThroughTheOpenersArguments)
{
    std::vector<std::vector<std::string>> launched;
    ZLBRGXCallbackUrlDelegate client([&](const std::vector<std::string>& arguments) {
        launched.push_back(arguments);
        return true;
    });
    EXPECT_EQ(client.GetCallbackUrlPrefix(), "zell://x-callback-url/");

    // Each text must arrive as one unaltered argument: the space in the first and the semicolon in
    // the last would be split or run if a shell stood between. The last also shows that a scheme
    // may hold "-", "." and "+" after its first letter.
    const std::string opened[] = {
        "ulysses://x-callback-url/get-item?id=a b&x-success=zell%3A%2F%2F",
        "mailto:someone@example.org",
        "x-a.b+c:rest; rm -rf ~",
    };
    const std::string refused[] = {
        "", "--help", "-x:y", "/etc/passwd", "file", "1http://x", "ht tp://x", ":x", std::string("zell://a\0b", 10),
    };
    for (const std::string& url : opened)
        client.OpenUrl(url);
    for (const std::string& url : refused)
        client.OpenUrl(url);

    // Three launches also prove that none of the nine refused texts got through, and the indexing
    // below relies on it.
    ASSERT_EQ(launched.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(launched[i], (std::vector<std::string>{"xdg-open", opened[i]}));
}

TEST(ZLBRGXCallbackUrlDelegateTest, SendsOneRequestAtATime)
{
    std::vector<std::string> urls;
    ZLBRGXCallbackUrlDelegate client([&](const std::vector<std::string>& arguments) {
        urls.push_back(arguments.back());
        return true;
    });
    client.QueueOrOpen("ulysses://x-callback-url/a", "A", nullptr);
    client.QueueOrOpen("ulysses://x-callback-url/b", "B", nullptr);
    EXPECT_EQ(urls, (std::vector<std::string>{"ulysses://x-callback-url/a"}));
    // The answer's path names the request before the outcome. Ending A sends B within this same
    // call, as this client has no loop.
    client.ReceiveResponse("zell://x-callback-url/A/success");
    EXPECT_EQ(urls.back(), "ulysses://x-callback-url/b");
}


TEST(ZLBRGXCallbackUrlDelegateTest, ASchemeNoApplicationHandlesIsAnsweredWithAnErrorThroughTheLoop)
{
    FakeClock clock;
    MainLoop loop(clock);
    std::vector<std::string> launched, asked;
    ZLBRGXCallbackUrlDelegate client(
        [&](const std::vector<std::string>& arguments) {
            launched.push_back(arguments.back());
            return true;
        },
        &loop,
        [&](const std::string& scheme) {
            asked.push_back(scheme);
            // An empty handler name means that no application takes the scheme; any other text,
            // even with its line break, counts as a handler.
            return scheme == "ulysses" ? std::string() : std::string("handler.desktop\n");
        });

    std::vector<std::string> answers;
    const std::string id = client.SendRequest(
        "ulysses", "get-version", {},
        [&](const std::string& requestId, bool success, const ZLXCallbackUrlDelegate::QueryParameters& query) {
            // at() throws when a parameter is missing, so an answer lacking its code or message
            // cannot pass unnoticed.
            answers.push_back(requestId + (success ? " ok " : " failed ") + query.at("errorCode") + " "
                              + query.at("errorMessage"));
        });
    // The first request still holds the queue, so this scheme is not even looked up yet.
    client.SendRequest("other", "x", {}, nullptr);
    // Never inside the sending call: the answer waits for the loop.
    EXPECT_TRUE(answers.empty());
    EXPECT_TRUE(launched.empty());
    EXPECT_EQ(asked, (std::vector<std::string>{"ulysses"}));

    loop.runPending();
    EXPECT_EQ(answers, (std::vector<std::string>{id + " failed -1 No application handles ulysses"}));
    // The waiting request to a handled scheme went out in its place.
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0].rfind("other://x-callback-url/x?", 0), 0u);

    // A request whose error address is not ours gets no answer made up for it.
    ZLBRGXCallbackUrlDelegate other([](const std::vector<std::string>&) { return true; }, &loop,
                                    [](const std::string&) { return std::string(); });
    other.QueueOrOpen("ulysses://x-callback-url/a?x-error=elsewhere%3A%2F%2Fx", "Z",
                      [&](const std::string&, bool, const ZLXCallbackUrlDelegate::QueryParameters&) {
                          answers.push_back("elsewhere");
                      });
    loop.runPending();
    // Still the one answer from the first client: the callback for Z never ran.
    EXPECT_EQ(answers.size(), 1u);
}

TEST(ZLBRGXCallbackUrlDelegateTest, TheLoopExpiresUnansweredRequestsOnItsClock)
{
    FakeClock clock;
    MainLoop loop(clock);
    std::vector<std::string> launched;
    ZLBRGXCallbackUrlDelegate client(
        [&](const std::vector<std::string>& arguments) {
            launched.push_back(arguments.back());
            return true;
        },
        &loop, [](const std::string&) { return std::string("handler.desktop"); });
    std::vector<bool> answers;
    client.SendRequest("ulysses", "a", {}, [&](const std::string&, bool success, const auto&) { answers.push_back(success); });
    client.SendRequest("ulysses", "b", {}, [&](const std::string&, bool success, const auto&) { answers.push_back(success); });
    // Eleven steps of 5 s reach 55 s without an answer; the twelfth reaches 60 s and fails "a".
    // "b" was requested at the same clock time but goes out only then, so its own wait has just
    // begun and there is one false, not two.
    for (int i = 0; i < 11; ++i) {
        clock.advance(std::chrono::seconds(5));
        loop.runPending();
    }
    EXPECT_TRUE(answers.empty());
    clock.advance(std::chrono::seconds(5));
    loop.runPending();
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_EQ(launched.size(), 2u);
}

TEST(ZLBRGXCallbackUrlDelegateTest, AnswersPostedBeforeTheClientWentAreDropped)
{
    FakeClock clock;
    MainLoop loop(clock);
    {
        ZLBRGXCallbackUrlDelegate client([](const std::vector<std::string>&) { return true; }, &loop,
                                         [](const std::string&) { return std::string(); });
        client.SendRequest("ulysses", "a", {}, nullptr);
    }
    EXPECT_TRUE(loop.hasPendingTasks());
    loop.runPending();
    // Moving the clock makes timers of up to ten seconds due as well, so a task left behind in
    // either form would run here against the destroyed client.
    clock.advance(std::chrono::seconds(10));
    loop.runPending();
}

}
