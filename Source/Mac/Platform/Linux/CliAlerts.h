#pragma once

#include <iosfwd>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Shell/AlertPresenter.h"
#include "Platform/SystemLog.h"

// Where the command-line program writes its messages: standard error, each message as
// "program: first line" with its further lines indented below, and each message once.
class CliMessages {
public:
    CliMessages(std::string programName, std::ostream& output);

    // Line breaks written for a window's alert ("<br />") become lines; a message already
    // written is not written again.
    void report(const std::string& text);
    // The lines of an alert: its message, then its informative text.
    void reportLines(std::vector<std::string> lines);
    // A line of a list that follows a message ("Conflict: NAME"), as it stands: without the
    // program's name, and each time.
    void reportListLine(const std::string& line);
    // A question with the answer taken: shown each time it is asked.
    void reportQuestion(const std::vector<std::string>& lines, const std::string& answer, const std::string& other);

    // The message's lines as a terminal shows them: the markup's breaks as line breaks.
    static std::vector<std::string> TerminalLines(const std::string& text);
    // The lines of a text that the window shows as markup (a sync error, which may quote the
    // project file escaped): as TerminalLines, and each line's references ("&amp;", "&lt;")
    // as the characters they stand for. A break written as text ("&lt;br /&gt;") stays text.
    static std::vector<std::string> MarkupLines(const std::string& markup);
    // The line with every control character as a visible escape ("\x1B"), so that text taken
    // from a user's file cannot move the cursor, set the window's title or ring the bell: a
    // tab stays; other C0 bytes, DEL, the C1 controls (U+0080 to U+009F, each of its two
    // bytes) and bytes of no UTF-8 character are escaped byte by byte.
    static std::string VisibleText(std::string_view line);

private:
    void write(const std::vector<std::string>& lines);

    std::string m_programName;
    std::ostream& m_output;
    std::set<std::vector<std::string>> m_written;
    // Log lines may come from another thread than the alerts.
    std::mutex m_writing;
};

// The alerts of the command-line program: every alert and error is one of its messages; a
// question never waits for an answer but takes its second button (the cautious one), or its
// first when the user gave --yes. No person reads them, so a question whose first answer would
// replace another's work is never put to them. Presented errors and critical alerts are
// counted, so the program can end with a failure.
class CliAlerts : public AlertPresenter {
public:
    CliAlerts(std::string programName, bool answerYes, std::ostream& output);

    int runModal(const Alert& alert) override;
    void presentError(const PlatformError& error) override;
    void beep() override {}
    bool asksAPerson() const override { return false; }

    // A message of the program's own, written once among the alerts.
    void report(const std::string& text) { m_messages->report(text); }
    const std::shared_ptr<CliMessages>& messages() const { return m_messages; }

    int errorCount() const { return m_errors; }
    bool answersYes() const { return m_answerYes; }
    void setAnswersYes(bool value) { m_answerYes = value; }

private:
    std::shared_ptr<CliMessages> m_messages;
    bool m_answerYes;
    int m_errors = 0;
};

// The system log of the command-line program: each line is one of its messages. It keeps the
// messages' writer, so it may outlive the alerts.
class CliLog : public SystemLog {
public:
    explicit CliLog(std::shared_ptr<CliMessages> messages)
        : m_messages(std::move(messages))
    {
    }

    void log(const std::string& line) override { m_messages->report(line); }

private:
    std::shared_ptr<CliMessages> m_messages;
};
