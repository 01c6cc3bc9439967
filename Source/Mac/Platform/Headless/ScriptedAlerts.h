#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Shell/AlertPresenter.h"

// The alerts of a test: each is kept, and a question (an alert with more than one button)
// takes the next answer the test queued. A question with no answer queued is reported to the
// failure handler and gets its last button, which is the cautious one ("Cancel").
class ScriptedAlerts : public AlertPresenter {
public:
    using FailureHandler = std::function<void(const std::string& message)>;

    explicit ScriptedAlerts(FailureHandler onUnanswered = nullptr);

    // The button (0 for the first) the next question gets.
    void answer(int buttonIndex);
    const std::vector<Alert>& shown() const { return m_shown; }
    int beeps() const { return m_beeps; }
    // Answers still queued.
    std::size_t pendingAnswers() const { return m_answers.size(); }
    void setFailureHandler(FailureHandler handler) { m_onUnanswered = std::move(handler); }

    int runModal(const Alert& alert) override;
    void beep() override { ++m_beeps; }

private:
    FailureHandler m_onUnanswered;
    std::deque<int> m_answers;
    std::vector<Alert> m_shown;
    int m_beeps = 0;
};
