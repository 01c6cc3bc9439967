/*
 * Turns alerts into lines on an output stream. CliAlerts splits an alert's texts into lines and
 * hands them to CliMessages, which writes a plain alert once but a question every time, with the
 * answer taken. The public reporting methods hold m_writing while they write and then flush; write
 * takes no lock itself, so its callers must hold it.
 */
#include "Platform/Linux/CliAlerts.h"

#include <ostream>
#include <regex>
#include <sstream>
#include <utility>

#include "Library/FMCharacterSet.h"
#include "Library/FMXmlEscape.h"

CliMessages::CliMessages(std::string programName, std::ostream& output)
    : m_programName(std::move(programName))
    , m_output(output)
{
}

std::vector<std::string> CliMessages::TerminalLines(const std::string& text)
{
    // "<br>", "<br/>" and "<br />" in any letter case, as a page renders them.
    static const std::regex lineBreak("<br\\s*/?>", std::regex::icase);
    std::istringstream lines(std::regex_replace(text, lineBreak, "\n"));
    std::vector<std::string> result;
    for (std::string line; std::getline(lines, line);)
        result.push_back(line);
    // An empty text still gives one empty line, because write calls front() on the list.
    if (result.empty())
        result.emplace_back();
    return result;
}

std::vector<std::string> CliMessages::MarkupLines(const std::string& markup)
{
    // Breaks are split off before references are resolved; the other order would turn an escaped
    // break into a real one.
    std::vector<std::string> lines = TerminalLines(markup);
    for (std::string& line : lines) {
        bool repaired = false;
        std::string unknownEntity;
        line = FMLibrary::ResolveXmlReferences(line, repaired, unknownEntity);
    }
    return lines;
}

std::string CliMessages::VisibleText(std::string_view line)
{
    using FMLibrary::FMCharacterSet;
    std::string visible;
    visible.reserve(line.size());
    for (std::size_t at = 0; at < line.size();) {
        char32_t character = 0;
        const std::size_t length = FMCharacterSet::DecodeAt(line, at, character);
        const bool control = (character < 0x20 && character != '\t') || (character >= 0x7F && character <= 0x9F) ||
                             character == FMCharacterSet::kInvalidByte;
        if (!control) {
            visible.append(line.substr(at, length));
        } else {
            static constexpr char kDigits[] = "0123456789ABCDEF";
            // Escapes the undecoded bytes, not the character: U+009B arrives as C2 9B and becomes
            // "\xC2\x9B".
            for (std::size_t index = at; index < at + length; ++index) {
                const auto byte = static_cast<unsigned char>(line[index]);
                visible += "\\x";
                visible += kDigits[byte >> 4];
                visible += kDigits[byte & 0xF];
            }
        }
        at += length;
    }
    return visible;
}

// Every line is written through here: the one place where text from a user's file reaches the
// terminal.
void CliMessages::write(const std::vector<std::string>& lines)
{
    m_output << m_programName << ": " << VisibleText(lines.front()) << '\n';
    for (std::size_t index = 1; index < lines.size(); ++index)
        m_output << "  " << VisibleText(lines[index]) << '\n';
}

void CliMessages::report(const std::string& text)
{
    reportLines(TerminalLines(text));
}

void CliMessages::reportLines(std::vector<std::string> lines)
{
    const std::lock_guard<std::mutex> lock(m_writing);
    // The whole list of lines is the key, so a message that differs only in a later line is still
    // written. Questions are not entered here.
    if (!m_written.insert(lines).second)
        return;
    write(lines);
    m_output.flush();
}

void CliMessages::reportListLine(const std::string& line)
{
    const std::lock_guard<std::mutex> lock(m_writing);
    m_output << VisibleText(line) << '\n';
    m_output.flush();
}

void CliMessages::reportQuestion(const std::vector<std::string>& lines, const std::string& answer,
                                 const std::string& other)
{
    const std::lock_guard<std::mutex> lock(m_writing);
    write(lines);
    m_output << m_programName << ": answered \"" << answer << "\"";
    if (!other.empty())
        m_output << " (--yes answers \"" << other << "\")";
    m_output << '\n';
    m_output.flush();
}

CliAlerts::CliAlerts(std::string programName, bool answerYes, std::ostream& output)
    : m_messages(std::make_shared<CliMessages>(std::move(programName), output))
    , m_answerYes(answerYes)
{
}

int CliAlerts::runModal(const Alert& alert)
{
    std::vector<std::string> lines = CliMessages::TerminalLines(alert.messageText);
    if (!alert.informativeText.empty()) {
        for (std::string& line : CliMessages::TerminalLines(alert.informativeText))
            lines.push_back(std::move(line));
    }
    // Counted before the repeat check in reportLines, so a critical alert shown twice counts twice
    // although its text is written once.
    if (alert.style == Alert::Style::Critical)
        ++m_errors;
    if (alert.buttons.size() <= 1) {
        m_messages->reportLines(std::move(lines));
        return FirstButtonReturn;
    }
    // Index 1 exists, since alerts with fewer than two buttons have returned above. With --yes the
    // other answer is passed empty, which drops the hint from the output.
    const std::size_t chosen = m_answerYes ? 0 : 1;
    m_messages->reportQuestion(lines, alert.buttons[chosen], m_answerYes ? std::string() : alert.buttons[0]);
    return FirstButtonReturn + static_cast<int>(chosen);
}

void CliAlerts::presentError(const PlatformError& error)
{
    Alert alert = AlertForError(error);
    // The critical style is what makes runModal count the error.
    alert.style = Alert::Style::Critical;
    runModal(alert);
}
