#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Web/ScriptValue.h"
#include "Platform/Web/WebView.h"

class MenuItem;

// The page of a test: it keeps every statement evaluated in it, answers getters with the texts
// a test gives, and fires the page's events (window object cleared, load finished, the page's
// own calls) only when the test says so.
class FakePage : public WebView {
public:
    FakePage();
    ~FakePage() override;

    // ---- What the window did ----
    const std::vector<std::string>& statements() const { return m_statements; }
    void clearStatements() { m_statements.clear(); }
    // The addresses loaded, in order.
    const std::vector<std::string>& loads() const { return m_loads; }
    int stopCount() const { return m_stopCount; }

    // ---- What the page answers ----
    // The text the statement gives from now on; others give "".
    void answer(const std::string& statement, const std::string& text);

    // ---- Events of the page ----
    // Each goes to the frame-load delegate, for the top frame or for an inner frame.
    void fireCleared(bool topFrame = true);
    void fireLoaded(bool topFrame = true);
    void startProvisionalLoad(bool topFrame = true);
    // The page calls the installed "ApplicationInterface" by script name; false when nothing
    // is installed or the object does not offer the name.
    bool call(const std::string& scriptName, const std::vector<ScriptValue>& args = {});
    // The page's "readyForData" with its document id 1.
    bool callReady();
    // A secondary click: the items the window's UI delegate shows (the default items
    // "Reload" and "Inspect Element" when it has none).
    std::vector<std::shared_ptr<MenuItem>> contextMenu(const std::map<std::string, std::string>& element = {});
    // A resource load of the page, through the resource-load delegate: the identifier it got.
    std::string startResourceLoad(const std::string& url);
    void finishResourceLoad(const std::string& identifier);
    void failResourceLoad(const std::string& identifier);

    void loadRequest(const std::string& url) override;
    void stopLoading(void* sender) override;
    std::string evaluateWebScript(const std::string& statement) override;

private:
    WebFrame* frame(bool topFrame);

    WebFrame m_innerFrame;
    std::vector<std::string> m_statements;
    std::vector<std::string> m_loads;
    std::map<std::string, std::string> m_answers;
    int m_stopCount = 0;
};
