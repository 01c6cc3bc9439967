#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/Shell/Responder.h"

class MenuItem;
class ScriptObject;
class WebView;
struct PlatformError;

// One frame of a page. The top frame has no parent; a frame finds the top one under the
// name "_top".
class WebFrame {
public:
    explicit WebFrame(WebFrame* parent = nullptr);

    WebFrame* parentFrame() const { return m_parent; }
    // "_top" gives the top frame, "_self" and "" this one, "_parent" the parent (or this one at
    // the top); any other name none.
    WebFrame* findFrameNamed(const std::string& name);

private:
    WebFrame* m_parent;
};

// What a web view tells about the loading of its frames.
class WebFrameLoadDelegate {
public:
    virtual ~WebFrameLoadDelegate() = default;

    virtual void webView_didClearWindowObject_forFrame(WebView* sender, WebFrame* frame);
    virtual void webView_didFinishLoadForFrame(WebView* sender, WebFrame* frame);
    virtual void webView_didStartProvisionalLoadForFrame(WebView* sender, WebFrame* frame);
};

// What a web view tells about the loading of single resources (pictures, scripts).
class WebResourceLoadDelegate {
public:
    virtual ~WebResourceLoadDelegate() = default;

    // The identifier later callbacks of the same load carry.
    virtual std::string webView_identifierForInitialRequest_fromDataSource(WebView* sender, const std::string& url,
                                                                          void* dataSource);
    virtual void webView_resource_didFinishLoadingFromDataSource(WebView* sender, const std::string& identifier,
                                                                 void* dataSource);
    virtual void webView_resource_didFailLoadingWithError_fromDataSource(WebView* sender, const std::string& identifier,
                                                                        const PlatformError& error, void* dataSource);
};

// What a web view asks of the window around it.
class WebUIDelegate {
public:
    virtual ~WebUIDelegate() = default;

    // The items of the context menu for a secondary click on the element; the default answer
    // is the view's own default items.
    virtual std::vector<std::shared_ptr<MenuItem>> webView_contextMenuItemsForElement_defaultMenuItems(
        WebView* sender, const std::map<std::string, std::string>& element,
        const std::vector<std::shared_ptr<MenuItem>>& defaultMenuItems);
};

// The view that shows the page: it loads an address into its top frame, evaluates script
// statements synchronously, and offers native objects to the page as properties of the
// page's window object. Main thread only.
class WebView : public Responder {
public:
    WebView();
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    WebFrame* mainFrame() { return &m_mainFrame; }

    // Starts loading the address (a "file://" URL for the page among the resources).
    virtual void loadRequest(const std::string& url) = 0;
    virtual void stopLoading(void* sender) = 0;
    // Evaluates the statement in the top frame and answers the value it gives as text; ""
    // when it throws or gives nothing.
    virtual std::string evaluateWebScript(const std::string& statement) = 0;

    // The page's window object: "ApplicationInterface" names the native object.
    void windowScriptObject_setValue_forKey(std::shared_ptr<ScriptObject> object, const std::string& key);
    void windowScriptObject_removeWebScriptKey(const std::string& key);
    std::shared_ptr<ScriptObject> windowScriptObject_valueForKey(const std::string& key) const;

    WebFrameLoadDelegate* frameLoadDelegate() const { return m_frameLoadDelegate; }
    void setFrameLoadDelegate(WebFrameLoadDelegate* delegate) { m_frameLoadDelegate = delegate; }
    WebResourceLoadDelegate* resourceLoadDelegate() const { return m_resourceLoadDelegate; }
    void setResourceLoadDelegate(WebResourceLoadDelegate* delegate) { m_resourceLoadDelegate = delegate; }
    WebUIDelegate* UIDelegate() const { return m_uiDelegate; }
    void setUIDelegate(WebUIDelegate* delegate) { m_uiDelegate = delegate; }

    bool shouldPrintBackgrounds() const { return m_printBackgrounds; }
    void setShouldPrintBackgrounds(bool value) { m_printBackgrounds = value; }
    // Whether the page keeps drawing while its window is hidden.
    bool shouldUpdateWhileOffscreen() const { return m_updateOffscreen; }
    void setShouldUpdateWhileOffscreen(bool value) { m_updateOffscreen = value; }

private:
    WebFrame m_mainFrame;
    std::map<std::string, std::shared_ptr<ScriptObject>> m_windowObjects;
    WebFrameLoadDelegate* m_frameLoadDelegate = nullptr;
    WebResourceLoadDelegate* m_resourceLoadDelegate = nullptr;
    WebUIDelegate* m_uiDelegate = nullptr;
    bool m_printBackgrounds = false;
    bool m_updateOffscreen = false;
};

// A "file://" address for an absolute path, with the bytes an address may not hold escaped.
std::string FileURLForPath(const std::string& path);
