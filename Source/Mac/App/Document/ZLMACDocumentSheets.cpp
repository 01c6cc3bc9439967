/*
 * Puts warning sheets on the document's window: a question with OK and Cancel, or a notice with OK
 * alone. Both kinds copy an Alert into a block that waits its turn as a document activity; the
 * block presents the sheet, and dismissing it calls done. The shorter variants pass their message
 * as the title and leave the informative text empty. Without an alert presenter no sheet is
 * queued, and a confirmation's handler is not called.
 */
#include "App/Document/ZLMACDocument.h"

#include <utility>

#include "Platform/PlatformServices.h"
#include "Platform/Shell/AlertPresenter.h"

namespace {

// Button order carries meaning: the confirmation compares the choice with FirstButtonReturn, so
// the affirmative button has to be first in the list.
Alert MakeAlert(const std::string& message, const std::string& informativeText, std::vector<std::string> buttons)
{
    Alert alert;
    alert.style = Alert::Style::Warning;
    alert.messageText = message;
    alert.informativeText = informativeText;
    alert.buttons = std::move(buttons);
    return alert;
}

}

// Each sheet runs as one of the document's activities, after any that is running, and ends it
// when it is dismissed. The handler hears YES only for the first button, "OK".

void ZLMACDocument::confirmActionWithTitle_informativeText_completionHandler(const std::string& title,
                                                                             const std::string& informativeText,
                                                                             std::function<void(bool)> handler)
{
    AlertPresenter* alerts = services().alerts.get();
    if (!alerts)
        return;
    const Alert alert = MakeAlert(title, informativeText, {"OK", "Cancel"});
    // The block may have to wait for an earlier activity, so it holds the document weakly and does
    // not prolong its life.
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [alerts, alert, handler, weakSelf](std::function<void()> done) {
        // With the document gone the presenter is still called, with a null window, and still
        // receives the callback that ends the activity.
        auto self = weakSelf.lock();
        alerts->beginSheetModalForWindow_completionHandler(alert, self ? self->mainWindow() : nullptr,
                                                           [handler, done](int choice) {
                                                               // The activity ends before the handler runs, so a
                                                               // handler that asks for another sheet is not queued
                                                               // behind this one.
                                                               done();
                                                               if (handler)
                                                                   handler(choice == AlertPresenter::FirstButtonReturn);
                                                           });
    });
}

void ZLMACDocument::confirmActionWithMessage_completionHandler(const std::string& message,
                                                               std::function<void(bool)> handler)
{
    confirmActionWithTitle_informativeText_completionHandler(message, std::string(), std::move(handler));
}

void ZLMACDocument::showMessageDialogWithTitle_informativeText(const std::string& title,
                                                               const std::string& informativeText)
{
    AlertPresenter* alerts = services().alerts.get();
    if (!alerts)
        return;
    const Alert alert = MakeAlert(title, informativeText, {"OK"});
    std::weak_ptr<ZLMACDocument> weakSelf = sharedSelf();
    performActivityWithSynchronousWaiting_usingBlock(true, [alerts, alert, weakSelf](std::function<void()> done) {
        auto self = weakSelf.lock();
        // The single button leaves nothing to decide, so the choice is ignored.
        alerts->beginSheetModalForWindow_completionHandler(alert, self ? self->mainWindow() : nullptr,
                                                           [done](int) { done(); });
    });
}

void ZLMACDocument::showMessageDialog(const std::string& message)
{
    showMessageDialogWithTitle_informativeText(message, std::string());
}
