#include "Platform/Linux/CliAlerts.h"

#include <ostream>
#include <sstream>
#include <utility>

CliAlerts::CliAlerts(std::string programName, bool answerYes, std::ostream& output)
    : m_programName(std::move(programName))
    , m_answerYes(answerYes)
    , m_output(output)
{
}

void CliAlerts::write(const Alert& alert)
{
    m_output << m_programName << ": " << alert.messageText << '\n';
    std::istringstream lines(alert.informativeText);
    for (std::string line; std::getline(lines, line);)
        m_output << "  " << line << '\n';
}

int CliAlerts::runModal(const Alert& alert)
{
    write(alert);
    if (alert.style == Alert::Style::Critical)
        ++m_errors;
    if (alert.buttons.size() <= 1) {
        m_output.flush();
        return FirstButtonReturn;
    }
    const std::size_t chosen = m_answerYes ? 0 : 1;
    m_output << m_programName << ": answered \"" << alert.buttons[chosen] << "\"";
    if (!m_answerYes)
        m_output << " (--yes answers \"" << alert.buttons[0] << "\")";
    m_output << '\n';
    m_output.flush();
    return FirstButtonReturn + static_cast<int>(chosen);
}

void CliAlerts::presentError(const PlatformError& error)
{
    Alert alert = AlertForError(error);
    alert.style = Alert::Style::Critical;
    runModal(alert);
}
