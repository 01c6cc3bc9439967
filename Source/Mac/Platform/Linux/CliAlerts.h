#pragma once

#include <iosfwd>
#include <string>

#include "Platform/Shell/AlertPresenter.h"

// The alerts of the command-line program: every alert and error is written to standard error
// with the program's name; a question never waits for an answer but takes its second button
// (the cautious one), or its first when the user gave --yes. Presented errors and critical
// alerts are counted, so the program can end with a failure.
class CliAlerts : public AlertPresenter {
public:
    CliAlerts(std::string programName, bool answerYes, std::ostream& output);

    int runModal(const Alert& alert) override;
    void presentError(const PlatformError& error) override;
    void beep() override {}

    int errorCount() const { return m_errors; }
    bool answersYes() const { return m_answerYes; }
    void setAnswersYes(bool value) { m_answerYes = value; }

private:
    void write(const Alert& alert);

    std::string m_programName;
    bool m_answerYes;
    std::ostream& m_output;
    int m_errors = 0;
};
