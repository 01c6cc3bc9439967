#include "App/Document/ZLMACDocument.h"

#include "Platform/Web/WebView.h"

void ZLMACDocument::setupViews()
{
    // The page keeps drawing while the window is hidden, so exports and prints see it whole.
    if (webView())
        webView()->setShouldUpdateWhileOffscreen(true);
}

void ZLMACDocument::editTemplateClick(void*)
{
    if (pageIsReady())
        evaluate("window.mainApp.showEditTemplateModal();");
}
