#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Web/WebView.h"

class MainLoop;

// The page of the command-line program, which shows nothing: a load clears the window object,
// finishes and reports the page ready on the next pass of the main loop, statements are
// dropped, and every getter reads "".
class CliPage : public WebView {
public:
    explicit CliPage(MainLoop& mainLoop);
    ~CliPage() override;

    void loadRequest(const std::string& url) override;
    void stopLoading(void* sender) override;
    std::string evaluateWebScript(const std::string& statement) override;

    // The page's dialogs, answered from the command line: once a statement that begins with
    // the prefix is evaluated, the answer runs on the next pass of the main loop, as the
    // page's own reply to a dialog would.
    using DialogAnswer = std::function<void(const std::string& statement)>;
    void answerDialog(std::string statementPrefix, DialogAnswer answer);
    // Statements evaluated so far, for the program's progress and tests.
    std::size_t evaluatedCount() const { return m_evaluated; }

private:
    MainLoop& m_mainLoop;
    // Tells a load posted earlier that the view is gone.
    std::shared_ptr<CliPage*> m_alive;
    std::size_t m_evaluated = 0;
    std::vector<std::pair<std::string, DialogAnswer>> m_dialogAnswers;
};
