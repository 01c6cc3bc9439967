/*
 * Plays the part of a web view without loading a page or running a script. loadRequest ignores its
 * address and posts one task that raises the load events and then calls readyForData.
 * evaluateWebScript counts the statement, posts the matching dialog answers and returns an empty
 * string. A posted task that starts after the page is gone does nothing.
 */
#include "Platform/Linux/CliPage.h"

#include <utility>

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

void CliPage::answerDialog(std::string statementPrefix, DialogAnswer answer)
{
    m_dialogAnswers.emplace_back(std::move(statementPrefix), std::move(answer));
}

std::string CliPage::evaluateWebScript(const std::string& statement)
{
    ++m_evaluated;
    // The loop does not stop at a match: each entry whose prefix fits posts its answer, and
    // entries stay for later statements.
    for (const auto& entry : m_dialogAnswers) {
        if (!statement.starts_with(entry.first))
            continue;
        const DialogAnswer& answer = entry.second;
        std::weak_ptr<CliPage*> alive = m_alive;
        // The task holds its own copies, since the caller's statement may be gone when it runs.
        m_mainLoop.post([alive, answer, statement] {
            if (!alive.expired())
                answer(statement);
        });
    }
    return std::string();
}
