/*
 * Supplies the parts of a web view that need no page engine: frame lookup by target name, delegate
 * defaults, native objects offered to the page by name, and file URLs. Setting, removing and
 * reading a window object work on one table, which shares ownership of the objects in it.
 */
#include "Platform/Web/WebView.h"

#include <cstdio>

#include "Platform/PlatformError.h"
#include "Platform/Shell/Menu.h"
#include "Platform/Web/ScriptValue.h"

WebFrame::WebFrame(WebFrame* parent)
    : m_parent(parent)
{
}

// Resolves the reserved target names by following parent links. A frame without a parent answers
// itself for "_top" and "_parent". Any other non-empty name gives null, as no search by name is
// made, so callers must check the result.
WebFrame* WebFrame::findFrameNamed(const std::string& name)
{
    if (name == "_top") {
        WebFrame* top = this;
        while (top->m_parent)
            top = top->m_parent;
        return top;
    }
    if (name.empty() || name == "_self")
        return this;
    if (name == "_parent")
        return m_parent ? m_parent : this;
    return nullptr;
}

void WebFrameLoadDelegate::webView_didClearWindowObject_forFrame(WebView*, WebFrame*) {}
void WebFrameLoadDelegate::webView_didFinishLoadForFrame(WebView*, WebFrame*) {}
void WebFrameLoadDelegate::webView_didStartProvisionalLoadForFrame(WebView*, WebFrame*) {}

std::string WebResourceLoadDelegate::webView_identifierForInitialRequest_fromDataSource(WebView*,
                                                                                       const std::string& url, void*)
{
    // The address doubles as the identifier, so two requests for the same address share one unless
    // a subclass overrides this.
    return url;
}

void WebResourceLoadDelegate::webView_resource_didFinishLoadingFromDataSource(WebView*, const std::string&, void*) {}

void WebResourceLoadDelegate::webView_resource_didFailLoadingWithError_fromDataSource(WebView*, const std::string&,
                                                                                     const PlatformError&, void*)
{
}

std::vector<std::shared_ptr<MenuItem>> WebUIDelegate::webView_contextMenuItemsForElement_defaultMenuItems(
    WebView*, const std::map<std::string, std::string>&, const std::vector<std::shared_ptr<MenuItem>>& defaultMenuItems)
{
    return defaultMenuItems;
}

WebView::WebView() = default;

WebView::~WebView() = default;

void WebView::windowScriptObject_setValue_forKey(std::shared_ptr<ScriptObject> object, const std::string& key)
{
    // Setting null removes the key, so the table stores no null objects and a null lookup means
    // the key is absent.
    if (!object) {
        m_windowObjects.erase(key);
        return;
    }
    m_windowObjects[key] = std::move(object);
}

void WebView::windowScriptObject_removeWebScriptKey(const std::string& key)
{
    m_windowObjects.erase(key);
}

std::shared_ptr<ScriptObject> WebView::windowScriptObject_valueForKey(const std::string& key) const
{
    const auto found = m_windowObjects.find(key);
    return found == m_windowObjects.end() ? nullptr : found->second;
}

std::string FileURLForPath(const std::string& path)
{
    std::string url = "file://";
    // Escaping works on bytes, so a UTF-8 "é" becomes "%C3%A9". Unsigned matters: a negative char
    // would print as more than two hex digits.
    for (const unsigned char byte : path) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
                           || byte == '/' || byte == '-' || byte == '_' || byte == '.' || byte == '~';
        if (plain) {
            url += static_cast<char>(byte);
            continue;
        }
        // Room for the percent sign, two hex digits and the terminating null.
        char escaped[4];
        std::snprintf(escaped, sizeof(escaped), "%%%02X", byte);
        url += escaped;
    }
    return url;
}
