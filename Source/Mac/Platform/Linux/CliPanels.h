#pragma once

#include "Platform/Headless/ScriptedPanels.h"

class AlertPresenter;

// The file panels of the command-line program: a verb queues the answers its options give
// (an output path, the files to attach), and a panel without one is cancelled, never asked
// on the terminal. A save panel that answers an existing file first asks whether to replace
// it, as the platform's panel does; the program's alerts answer that question from --yes.
class CliPanels : public ScriptedPanels {
public:
    explicit CliPanels(AlertPresenter& alerts);

    std::optional<std::string> runSavePanel(const SavePanelOptions& options) override;

private:
    AlertPresenter& m_alerts;
};
