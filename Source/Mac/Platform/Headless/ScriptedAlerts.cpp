/*
 * Plays the user at modal alerts: queued button indexes are used in order, one per question, while
 * alerts with at most one button leave the queue untouched.
 */
#include "Platform/Headless/ScriptedAlerts.h"

#include <utility>

ScriptedAlerts::ScriptedAlerts(FailureHandler onUnanswered)
    : m_onUnanswered(std::move(onUnanswered))
{
}

void ScriptedAlerts::answer(int buttonIndex)
{
    m_answers.push_back(buttonIndex);
}

int ScriptedAlerts::runModal(const Alert& alert)
{
    m_shown.push_back(alert);
    const int buttons = static_cast<int>(alert.buttons.size());
    if (buttons <= 1)
        return FirstButtonReturn;
    if (m_answers.empty()) {
        if (m_onUnanswered)
            m_onUnanswered("Unanswered alert: " + alert.messageText);
        // With three buttons this is FirstButtonReturn + 2.
        return FirstButtonReturn + buttons - 1;
    }
    const int index = m_answers.front();
    m_answers.pop_front();
    return FirstButtonReturn + index;
}
