/*
 * Lets the queued answer of ScriptedPanels stand unless its path is already taken; then an alert
 * decides between that path and a cancelled panel.
 */
#include "Platform/Linux/CliPanels.h"

#include <filesystem>

#include "Platform/Shell/AlertPresenter.h"

CliPanels::CliPanels(AlertPresenter& alerts)
    : m_alerts(alerts)
{
}

std::optional<std::string> CliPanels::runSavePanel(const SavePanelOptions& options)
{
    std::optional<std::string> chosen = ScriptedPanels::runSavePanel(options);
    std::error_code error;
    // symlink_status looks at the link itself rather than its target, so a symbolic link that
    // points nowhere still counts as existing and brings up the question.
    if (!chosen || !std::filesystem::exists(std::filesystem::symlink_status(*chosen, error)))
        return chosen;
    const std::filesystem::path path(*chosen);
    Alert question;
    question.messageText = "\u201C" + path.filename().string() + "\u201D already exists. Do you want to replace it?";
    question.informativeText = "A file or folder with the same name already exists in the folder "
                               + path.parent_path().filename().string()
                               + ". Replacing it will overwrite its current contents.";
    question.buttons = {"Replace", "Cancel"};
    if (m_alerts.runModal(question) != AlertPresenter::FirstButtonReturn)
        return std::nullopt;
    return chosen;
}
