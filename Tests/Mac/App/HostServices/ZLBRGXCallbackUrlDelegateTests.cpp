#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App/HostServices/ZLBRGXCallbackUrlDelegate.h"

namespace {

TEST(ZLBRGXCallbackUrlDelegateTest, OpensOnlyTextsWithASchemeThroughTheOpenersArguments)
{
    std::vector<std::vector<std::string>> launched;
    ZLBRGXCallbackUrlDelegate client([&](const std::vector<std::string>& arguments) {
        launched.push_back(arguments);
        return true;
    });
    EXPECT_EQ(client.GetCallbackUrlPrefix(), "zell://x-callback-url/");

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
    client.ReceiveResponse("zell://x-callback-url/A/success");
    EXPECT_EQ(urls.back(), "ulysses://x-callback-url/b");
}

}
