/*
 * Checks the routes by which a page's call arrives at the window, and what is logged when a
 * message cannot be read. A small view records what it hears. No bridge is set here, so the tests
 * use only calls that need the window or the log. The test services are reset around each test,
 * which keeps log lines from passing from one to the next.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJWebResponder.h"
#include "Library/ZLStandardApplicationDelegate.h"
#include "Platform/Headless/MemoryUserDefaults.h"
#include "Support/TestServices.h"

namespace {

class RecordingView : public ZLOBJDocumentViewProtocol {
public:
    // One list for all operations, so that a comparison covers their order as well as their
    // arguments.
    std::vector<std::string> calls;

    void documentReadyForData() override { calls.push_back("documentReadyForData"); }
    void javaScriptErrorOccurred(const std::string& error) override { calls.push_back("error " + error); }
    void consoleLog(const std::string& message) override { calls.push_back("log " + message); }
};

class ZLOBJWebResponderTest : public ::testing::Test {
protected:
    void SetUp() override { ZellTest::ResetTestServices(); }
    void TearDown() override { ZellTest::ResetTestServices(); }

    // Returns a copy of the whole log, not just the lines added since an earlier call.
    std::vector<std::string> LogLines() const
    {
        const auto& lines = ZellTest::TestApplication().GetLoggedLines();
        return std::vector<std::string>(lines.begin(), lines.end());
    }

    std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
    MemoryUserDefaults defaults;
    std::shared_ptr<ZLOBJWebResponder> responder = std::make_shared<ZLOBJWebResponder>(view, defaults);
};

TEST_F(ZLOBJWebResponderTest, ThePageReachesTheWindowByScriptNameDefaultNameAndMessage)
{
    EXPECT_TRUE(responder->invoke("readyForData", {ScriptValue(1)}));
    EXPECT_TRUE(responder->invoke("documentReadyForData_", {ScriptValue(-5)}));
    // The message route can itself be called by its default name, with the message's name and its
    // element list as the two arguments.
    EXPECT_TRUE(responder->invoke("interpretMessageFromScriptWithName_arguments_",
                                  {ScriptValue("readyForData"), ScriptValue(Json::arrayValue)}));
    ScriptValue arguments(Json::arrayValue);
    arguments.append(ScriptValue("0"));
    EXPECT_TRUE(responder->invoke("interpretMessageFromScriptWithName_arguments_",
                                  {ScriptValue("readyForData"), arguments}));
    EXPECT_TRUE(responder->invoke("javaScriptErrorOccurred", {ScriptValue("boom")}));
    EXPECT_TRUE(responder->invoke("consoleLog", {ScriptValue(1), ScriptValue(12.5)}));
    // The empty message list above did nothing; every other call arrived once.
    EXPECT_EQ(view->calls, (std::vector<std::string>{"documentReadyForData", "documentReadyForData",
                                                     "documentReadyForData", "error boom", "log 12.5"}));
    EXPECT_FALSE(responder->invoke("noSuchCall", {}));
    EXPECT_TRUE(LogLines().empty());
}

TEST_F(ZLOBJWebResponderTest, TheMessageRouteLogsItsOwnLinesAndRefusesWhatItCannotRead)
{
    // Only the first message is carried out, and it goes to the log instead of the window, with
    // "%d" left as plain text. The list that is too short, the error call and the name with a
    // capital letter are refused with one line each. The empty list leaves no trace, so five
    // messages give four lines.
    const std::vector<std::pair<std::string, std::vector<ScriptValue>>> messages = {
        {"consoleLog", {ScriptValue(1), ScriptValue("hello %d")}},
        {"consoleLog", {ScriptValue(1)}},
        {"javaScriptErrorOccurred", {ScriptValue(1), ScriptValue("boom")}},
        {"ReadyForData", {ScriptValue(1)}},
        {"consoleLog", {}},
    };
    for (const auto& [name, elements] : messages)
        responder->interpretMessageFromScriptWithName_arguments(name, elements);
    EXPECT_TRUE(view->calls.empty());
    EXPECT_EQ(LogLines(), (std::vector<std::string>{"Javascript Log: hello %d", "Unknown Message received: consoleLog",
                                                    "Unknown Message received: javaScriptErrorOccurred",
                                                    "Unknown Message received: ReadyForData"}));
}

TEST_F(ZLOBJWebResponderTest, ScriptNamesComeFromTheTableAndEveryMethodIsVisible)
{
    EXPECT_EQ(ZLOBJWebResponder::webScriptNameForSelector("documentReadyForData:"), "readyForData");
    EXPECT_EQ(ZLOBJWebResponder::webScriptNameForSelector("document:consoleLog:"), "consoleLog");
    // A selector without a table entry has no script name of its own. The default name replaces
    // each colon with an underscore.
    EXPECT_EQ(ZLOBJWebResponder::webScriptNameForSelector("interpretMessageFromScriptWithName:arguments:"),
              std::nullopt);
    EXPECT_EQ(ZLOBJWebResponder::DefaultScriptName("interpretMessageFromScriptWithName:arguments:"),
              "interpretMessageFromScriptWithName_arguments_");
    EXPECT_FALSE(ZLOBJWebResponder::isSelectorExcludedFromWebScript("setBridge:"));
}

TEST_F(ZLOBJWebResponderTest, AWindowThatWentHearsNothing)
{
    // This was the last shared pointer to the view, and the responder does not keep it alive. The
    // call is still a known one and returns true, though nobody hears it.
    view.reset();
    EXPECT_TRUE(responder->invoke("readyForData", {ScriptValue(1)}));
    EXPECT_FALSE(responder->documentView());
    EXPECT_FALSE(responder->bridge());
}

}
