/*
 * Plays back queued answers to file panels. Both run methods record the panel before they ask
 * nextAnswer, so a panel that is cancelled or reported is in the record too. Open and save panels
 * draw on one queue, so a test must queue its answers in the order the panels will appear.
 */
#include "Platform/Headless/ScriptedPanels.h"

#include <utility>

ScriptedPanels::ScriptedPanels(FailureHandler onUnanswered)
    : m_onUnanswered(std::move(onUnanswered))
{
}

void ScriptedPanels::answerOpen(std::vector<std::string> paths)
{
    m_answers.push_back({Kind::Open, std::move(paths)});
}

void ScriptedPanels::answerSave(std::string path)
{
    m_answers.push_back({Kind::Save, {std::move(path)}});
}

void ScriptedPanels::cancel()
{
    m_answers.push_back({Kind::Cancel, {}});
}

std::optional<ScriptedPanels::Answer> ScriptedPanels::nextAnswer(Kind expected, const std::string& panel)
{
    if (m_answers.empty()) {
        if (m_onUnanswered)
            m_onUnanswered("Unanswered " + panel + " panel");
        return std::nullopt;
    }
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    // A cancel fits either kind of panel, so it is recognised before the kinds are compared and is
    // not reported.
    if (answer.kind == Kind::Cancel)
        return std::nullopt;
    // The mismatched answer has already left the queue, so the next panel takes the one after it.
    if (answer.kind != expected) {
        if (m_onUnanswered)
            m_onUnanswered("The " + panel + " panel got the answer for the other panel");
        return std::nullopt;
    }
    return answer;
}

std::optional<std::vector<std::string>> ScriptedPanels::runOpenPanel(const OpenPanelOptions& options)
{
    Shown shown;
    shown.allowedTypes = options.allowedTypes;
    shown.open = options;
    m_shown.push_back(std::move(shown));
    std::optional<Answer> answer = nextAnswer(Kind::Open, "open");
    if (!answer)
        return std::nullopt;
    return std::move(answer->paths);
}

std::optional<std::string> ScriptedPanels::runSavePanel(const SavePanelOptions& options)
{
    Shown shown;
    shown.isSavePanel = true;
    shown.allowedTypes = options.allowedTypes;
    shown.save = options;
    m_shown.push_back(std::move(shown));
    std::optional<Answer> answer = nextAnswer(Kind::Save, "save");
    if (!answer || answer->paths.empty())
        return std::nullopt;
    return answer->paths.front();
}
