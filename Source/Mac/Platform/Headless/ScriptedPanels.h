#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Shell/FilePanels.h"

// The file panels of a test: each panel shown is kept with what it offered, and takes the
// next answer the test queued (paths for an open panel, a path for a save panel, or cancel).
// A panel with no answer queued, or with an answer for the other kind of panel, is reported
// to the failure handler and cancelled.
class ScriptedPanels : public FilePanels {
public:
    using FailureHandler = std::function<void(const std::string& message)>;

    struct Shown {
        bool isSavePanel = false;
        std::vector<std::string> allowedTypes;
        OpenPanelOptions open;
        SavePanelOptions save;
    };

    explicit ScriptedPanels(FailureHandler onUnanswered = nullptr);

    void answerOpen(std::vector<std::string> paths);
    void answerSave(std::string path);
    void cancel();
    const std::vector<Shown>& shown() const { return m_shown; }
    std::size_t pendingAnswers() const { return m_answers.size(); }
    void setFailureHandler(FailureHandler handler) { m_onUnanswered = std::move(handler); }

    std::optional<std::vector<std::string>> runOpenPanel(const OpenPanelOptions& options) override;
    std::optional<std::string> runSavePanel(const SavePanelOptions& options) override;

private:
    enum class Kind { Open, Save, Cancel };
    struct Answer {
        Kind kind;
        std::vector<std::string> paths;
    };

    std::optional<Answer> nextAnswer(Kind expected, const std::string& panel);

    FailureHandler m_onUnanswered;
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};
