#pragma once

#include <memory>
#include <string>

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

    // Statements evaluated so far, for the program's progress and tests.
    std::size_t evaluatedCount() const { return m_evaluated; }

private:
    MainLoop& m_mainLoop;
    // Tells a load posted earlier that the view is gone.
    std::shared_ptr<CliPage*> m_alive;
    std::size_t m_evaluated = 0;
};
