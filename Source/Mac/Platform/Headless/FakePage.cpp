/*
 * Plays the page's side of a web view. What the window does to the page ends in lists, a counter
 * and a table of answers; what a test fires runs the matching delegate at once, before the call
 * returns, and does nothing when no delegate is set. No script is run: evaluating a statement
 * looks up its exact text.
 */
#include "Platform/Headless/FakePage.h"

#include "Platform/PlatformError.h"
#include "Platform/Shell/Menu.h"

FakePage::FakePage()
    : m_innerFrame(mainFrame())
{
}

FakePage::~FakePage() = default;

void FakePage::answer(const std::string& statement, const std::string& text)
{
    // A second answer to the same statement replaces the first.
    m_answers[statement] = text;
}

WebFrame* FakePage::frame(bool topFrame)
{
    // One inner frame stands for all of them, so events of different inner frames cannot be told
    // apart.
    return topFrame ? mainFrame() : &m_innerFrame;
}

void FakePage::fireCleared(bool topFrame)
{
    if (WebFrameLoadDelegate* delegate = frameLoadDelegate())
        delegate->webView_didClearWindowObject_forFrame(this, frame(topFrame));
}

void FakePage::fireLoaded(bool topFrame)
{
    if (WebFrameLoadDelegate* delegate = frameLoadDelegate())
        delegate->webView_didFinishLoadForFrame(this, frame(topFrame));
}

void FakePage::startProvisionalLoad(bool topFrame)
{
    if (WebFrameLoadDelegate* delegate = frameLoadDelegate())
        delegate->webView_didStartProvisionalLoadForFrame(this, frame(topFrame));
}

bool FakePage::call(const std::string& scriptName, const std::vector<ScriptValue>& args)
{
    // Looked up at each call, so an object installed or replaced since the last call is the one
    // that answers.
    std::shared_ptr<ScriptObject> object = windowScriptObject_valueForKey("ApplicationInterface");
    return object && object->invoke(scriptName, args);
}

bool FakePage::callReady()
{
    return call("readyForData", {ScriptValue(1)});
}

std::vector<std::shared_ptr<MenuItem>> FakePage::contextMenu(const std::map<std::string, std::string>& element)
{
    // New items at each call, so a change made to one menu does not show in the next.
    const std::vector<std::shared_ptr<MenuItem>> defaults = {std::make_shared<MenuItem>("Reload", "reload:"),
                                                             std::make_shared<MenuItem>("Inspect Element", "")};
    if (WebUIDelegate* delegate = UIDelegate())
        return delegate->webView_contextMenuItemsForElement_defaultMenuItems(this, element, defaults);
    return defaults;
}

std::string FakePage::startResourceLoad(const std::string& url)
{
    WebResourceLoadDelegate* delegate = resourceLoadDelegate();
    // Without a delegate the address itself serves as the identifier, which a test can still hand
    // to finishResourceLoad() or failResourceLoad().
    return delegate ? delegate->webView_identifierForInitialRequest_fromDataSource(this, url, nullptr) : url;
}

void FakePage::finishResourceLoad(const std::string& identifier)
{
    if (WebResourceLoadDelegate* delegate = resourceLoadDelegate())
        delegate->webView_resource_didFinishLoadingFromDataSource(this, identifier, nullptr);
}

void FakePage::failResourceLoad(const std::string& identifier)
{
    // The error is the same for each failure: code -1 in "WebKitErrorDomain".
    if (WebResourceLoadDelegate* delegate = resourceLoadDelegate())
        delegate->webView_resource_didFailLoadingWithError_fromDataSource(
            this, identifier, PlatformError{"WebKitErrorDomain", -1, {}}, nullptr);
}

void FakePage::loadRequest(const std::string& url)
{
    // Only noted: no event follows by itself, so the test fires the start, the clearing and the
    // end of the load in the order it wants.
    m_loads.push_back(url);
}

void FakePage::stopLoading(void*)
{
    ++m_stopCount;
}

std::string FakePage::evaluateWebScript(const std::string& statement)
{
    // Noted before the lookup, so statements without an answer are kept too.
    m_statements.push_back(statement);
    const auto found = m_answers.find(statement);
    return found == m_answers.end() ? std::string() : found->second;
}
