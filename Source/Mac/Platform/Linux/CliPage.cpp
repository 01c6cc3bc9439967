#include "Platform/Linux/CliPage.h"

#include "Platform/MainLoop.h"
#include "Platform/Web/ScriptValue.h"

CliPage::CliPage(MainLoop& mainLoop)
    : m_mainLoop(mainLoop)
    , m_alive(std::make_shared<CliPage*>(this))
{
}

CliPage::~CliPage() = default;

void CliPage::loadRequest(const std::string&)
{
    std::weak_ptr<CliPage*> alive = m_alive;
    m_mainLoop.post([alive] {
        const std::shared_ptr<CliPage*> page = alive.lock();
        if (!page)
            return;
        CliPage* self = *page;
        if (WebFrameLoadDelegate* delegate = self->frameLoadDelegate())
            delegate->webView_didClearWindowObject_forFrame(self, self->mainFrame());
        // The delegate may have closed the window and the view with it.
        if (alive.expired())
            return;
        if (WebFrameLoadDelegate* delegate = self->frameLoadDelegate())
            delegate->webView_didFinishLoadForFrame(self, self->mainFrame());
        if (alive.expired())
            return;
        if (std::shared_ptr<ScriptObject> object = self->windowScriptObject_valueForKey("ApplicationInterface"))
            object->invoke("readyForData", {ScriptValue(1)});
    });
}

void CliPage::stopLoading(void*) {}

std::string CliPage::evaluateWebScript(const std::string&)
{
    ++m_evaluated;
    return std::string();
}
