#pragma once

#include <functional>
#include <string>
#include <vector>

class Window;
struct PlatformError;

// A message box: a message, an informative text below it and its buttons, the first being
// the default.
struct Alert {
    enum class Style { Warning, Informational, Critical };

    Style style = Style::Warning;
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;
};

// Shows alerts and answers which button was chosen: FirstButtonReturn for the first, one
// more for each following button. Main thread only.
class AlertPresenter {
public:
    static constexpr int FirstButtonReturn = 1000;
    static constexpr int SecondButtonReturn = 1001;
    static constexpr int ThirdButtonReturn = 1002;

    virtual ~AlertPresenter() = default;

    // Shows the alert on its own and waits for the choice. An alert without buttons gets "OK".
    virtual int runModal(const Alert& alert) = 0;
    // Shows the alert as a sheet on the window; the handler gets the choice when it is made.
    virtual void beginSheetModalForWindow_completionHandler(const Alert& alert, Window* window,
                                                            std::function<void(int)> handler);
    // The platform's alert for an error: its description as the message, its failure reason as
    // the informative text, and "OK". An error without a description shows its domain.
    virtual void presentError(const PlatformError& error);
    virtual void beep() = 0;
    // Whether a person reads each question and chooses its answer. False where the answers are
    // given before the question is seen (a program without windows, its --yes): a question
    // whose first answer would replace another's work is then not asked, and the cautious way
    // is taken.
    virtual bool asksAPerson() const { return true; }

    static Alert AlertForError(const PlatformError& error);
};
