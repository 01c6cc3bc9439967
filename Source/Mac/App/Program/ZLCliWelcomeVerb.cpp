/*
 * Runs the verbs that make a new timeline from the welcome window: the chosen name is checked, the
 * derived verb chooses it in the window, and the result is saved through the Save As command.
 * takeOutput must have succeeded before run, because the target path and the stop message both
 * come from m_output. The loop is pumped between stages so that each sees the outcome of the one
 * before, and m_saved is set only after the save has been checked.
 */
#include "App/Program/ZLCliWelcomeVerb.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>

#include "App/Application/ZLMACApplicationDelegate.h"
#include "App/Document/ZLMACDocument.h"
#include "App/Document/ZLMACDocumentController.h"
#include "App/Program/ZLCliProgram.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPanels.h"

namespace fs = std::filesystem;

namespace {

// A window without a bridge has no timeline yet, which marks it as still at the welcome screen;
// the first such window is used.
std::shared_ptr<ZLMACDocument> WelcomeWindow(ZLCliSession& session)
{
    for (const auto& document : session.delegate().documentController().documents()) {
        auto window = std::dynamic_pointer_cast<ZLMACDocument>(document);
        if (window && !window->bridge())
            return window;
    }
    return nullptr;
}

}

std::string ZLCliWelcomeVerb::OutputOptionHelp(std::size_t column)
{
    const std::string name = "  --out PATH";
    // The name fills 12 columns, so column 26 gives 14 blanks. The comparison keeps the unsigned
    // subtraction from wrapping and leaves at least one blank.
    return name + std::string(column > name.size() ? column - name.size() : 1, ' ')
           + ZLCliWrapped("where to save the new timeline (required); \".zellzip\" is added to a name without a "
                          "timeline extension, and an existing file is replaced only with --yes",
                          column, column)
           + "\n";
}

// The caller's arguments are replaced only on success; when the option is repeated, the last path
// wins.
bool ZLCliWelcomeVerb::takeOutput(std::vector<std::string>& arguments, std::string& problem)
{
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--out") {
            if (i + 1 >= arguments.size()) {
                problem = "option '--out' needs a path";
                return false;
            }
            m_output = arguments[++i];
        } else if (argument.starts_with("--out=")) {
            // Six is the length of "--out="; with nothing after it the path is empty and is
            // refused below.
            m_output = argument.substr(6);
        } else {
            rest.push_back(argument);
        }
    }
    if (m_output.empty()) {
        problem = "no output given (--out PATH)";
        return false;
    }
    arguments = std::move(rest);
    return true;
}

std::string ZLCliWelcomeVerb::stoppedState() const
{
    return m_output + (m_saved ? " was written before it" : " was not written");
}

int ZLCliWelcomeVerb::run(ZLCliSession& session)
{
    // Lets pending start-up work finish before the window is looked for.
    session.pump();
    std::shared_ptr<ZLMACDocument> window = WelcomeWindow(session);
    if (!window)
        return session.fail("no window to start from");
    const std::vector<std::string> names = offeredNames(session);
    if (std::find(names.begin(), names.end(), chosenName()) == names.end()) {
        return session.fail("no " + kindOfName() + " is named \"" + chosenName() + "\"; "
                            + (names.empty() ? "there is none" : "the " + kindOfName() + "s are " + ZLCliJoinedNames(names)));
    }
    if (!choose(*window) || !window->bridge())
        return 1;
    session.pump();
    // A stop seen here ends the run before the save, so m_saved stays false and stoppedState says
    // the output was not written.
    if (ZLCliStopSignal() != 0)
        return 1;

    std::error_code error;
    fs::path target = fs::absolute(m_output, error).lexically_normal();
    if (error)
        target = m_output;
    // The save gives a name without a timeline extension the package's; it is added here, so
    // the question before replacing a file asks about the file that would be replaced.
    std::string extension = target.extension().string();
    // Only this copy is lowered, so "Plan.ZELLZIP" is recognised and keeps its spelling. The cast
    // is needed because tolower is undefined for negative values.
    for (char& character : extension)
        character = static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    // The extension is appended, not exchanged: "Plan.v2" becomes "Plan.v2.zellzip".
    if (extension != ".zellzip" && extension != ".zell2")
        target += ".zellzip";
    // The answer must be in place before the save, which asks the panel for its path.
    session.panels().answerSave(target.string());
    // Compared with the count afterwards, so errors presented earlier in the run do not make this
    // save count as failed.
    const int errorsBefore = session.alerts().errorCount();
    window->saveDocumentAs(nullptr);
    session.pump();
    // Saved only when the window now stands for the file written there without an error.
    if (session.alerts().errorCount() != errorsBefore || !window->fileURL() || *window->fileURL() != target.string()
        || !fs::is_regular_file(target, error))
        return 1;
    m_saved = true;
    session.out() << *window->fileURL() << '\n';
    session.out().flush();
    return 0;
}
