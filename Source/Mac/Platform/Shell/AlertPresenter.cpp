/*
 * Builds sheets and error alerts on runModal, which a subclass supplies, so a subclass without
 * real sheets still works.
 */
#include "Platform/Shell/AlertPresenter.h"

#include <utility>

#include "Platform/PlatformError.h"

void AlertPresenter::beginSheetModalForWindow_completionHandler(const Alert& alert, Window*,
                                                                std::function<void(int)> handler)
{
    // The window is ignored and the handler runs before this call returns, with the code runModal
    // gave, such as 1000 for the first button.
    const int choice = runModal(alert);
    if (handler)
        handler(choice);
}

void AlertPresenter::presentError(const PlatformError& error)
{
    runModal(AlertForError(error));
}

Alert AlertPresenter::AlertForError(const PlatformError& error)
{
    Alert alert;
    alert.style = Alert::Style::Critical;
    const auto description = error.userInfo.find(kLocalizedDescriptionKey);
    // An empty description counts as missing, so the domain becomes the message.
    alert.messageText = description != error.userInfo.end() && !description->second.empty() ? description->second
                                                                                              : error.domain;
    const auto reason = error.userInfo.find(kLocalizedFailureReasonKey);
    if (reason != error.userInfo.end())
        alert.informativeText = reason->second;
    alert.buttons = {"OK"};
    return alert;
}
