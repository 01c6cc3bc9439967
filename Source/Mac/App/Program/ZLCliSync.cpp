#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>

#include <json/reader.h>
#include <json/value.h>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliVerb.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Library/FMStringUtilities.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPage.h"
#include "Platform/Linux/CliPanels.h"

namespace fs = std::filesystem;

namespace {

const char* const kShowBinder = "window.mainApp.showSyncBinder(";
const char* const kSyncError = "window.mainApp.updateSyncErrorMessage(";
// The status class the binder gives an item whose link has a conflict left.
const char* const kConflictClass = "syncStatusConflict";

std::string Absolute(const std::string& path)
{
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// Reads the quoted script text that starts at the position (a "'"), undoing the page's
// quoting; the position moves past the closing quote. False when there is none.
bool ReadQuoted(const std::string& statement, std::size_t& at, std::string& text)
{
    if (at >= statement.size() || statement[at] != '\'')
        return false;
    text.clear();
    for (++at; at < statement.size(); ++at) {
        const char character = statement[at];
        if (character == '\'') {
            ++at;
            return true;
        }
        if (character != '\\' || at + 1 >= statement.size()) {
            text += character;
            continue;
        }
        const char escaped = statement[++at];
        if (escaped == 'n')
            text += '\n';
        else if (escaped == 'r')
            text += '\r';
        else if (escaped == 'u' && at + 4 < statement.size()) {
            // Only line and paragraph separators are written this way.
            text += statement.substr(at + 1, 4) == "2029" ? "\xE2\x80\xA9" : "\xE2\x80\xA8";
            at += 4;
        } else
            text += escaped;
    }
    return false;
}

// The error the window shows in the binder: the fourth argument of its call, when quoted.
std::string BinderErrorMessage(const std::string& statement)
{
    std::size_t at = statement.find('\'');
    std::string tree;
    if (at == std::string::npos || !ReadQuoted(statement, at, tree))
        return {};
    while (at < statement.size() && (statement[at] == ',' || statement[at] == ' '))
        ++at;
    std::string message;
    return ReadQuoted(statement, at, message) ? message : std::string();
}

// The names of the binder's items whose link is left in conflict, in tree order.
void CollectConflicts(const Json::Value& nodes, std::vector<std::string>& names)
{
    if (!nodes.isArray())
        return;
    for (const Json::Value& node : nodes) {
        if (!node.isObject())
            continue;
        const Json::Value& data = node["data"];
        if (data.isObject() && data["status"].isString() && data["status"].asString() == kConflictClass)
            names.push_back(node["text"].isString() ? node["text"].asString() : std::string());
        CollectConflicts(node["children"], names);
    }
}

std::vector<std::string> ConflictNames(const std::string& base64Tree)
{
    std::vector<std::string> names;
    Json::Value tree;
    std::istringstream text(FMLibrary::Base64Decode(base64Tree));
    Json::CharReaderBuilder builder;
    if (Json::parseFromStream(builder, text, &tree, nullptr) && tree.isObject())
        CollectConflicts(tree["binderTree"], names);
    return names;
}

// sync-scrivener FILE PROJECT: the window's sync commands with the project panel answered
// PROJECT: open the project, sync everything, close the project (which writes it back),
// then save the timeline in place.
class ZLCliSyncScrivenerVerb : public ZLCliVerb {
public:
    std::string name() const override { return "sync-scrivener"; }
    std::string synopsis() const override { return "sync-scrivener FILE PROJECT"; }
    std::string summary() const override
    {
        return "sync the timeline with the Scrivener project PROJECT (.scriv or .scrivx) as \"Sync\n"
               "      all\" does, write the project back, save the timeline in place and print the\n"
               "      project's path; each item left in conflict is named on standard error";
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        std::vector<std::string> positional;
        if (!ZLCliPositionalArguments(arguments, positional, problem))
            return false;
        if (positional.size() != 2) {
            problem = positional.size() < 2 ? "a timeline FILE and a PROJECT are needed" : "too many arguments";
            return false;
        }
        m_file = positional[0];
        m_project = positional[1];
        return true;
    }

    int run(ZLCliSession& session) override
    {
        std::shared_ptr<ZLMACDocument> window = session.openTimeline(m_file);
        if (!window || !window->bridge() || !window->fileURL())
            return 1;
        auto* page = dynamic_cast<CliPage*>(window->webView());
        if (!page)
            return 1;
        session.progress("Opening " + m_project + " ...");
        std::string binderError;
        page->answerDialog(kShowBinder,
                           [&binderError](const std::string& statement) { binderError = BinderErrorMessage(statement); });
        session.panels().answerOpen({Absolute(m_project)});
        window->synchronizeOpenClicked(nullptr);
        session.pump();
        const std::shared_ptr<ZLBRGDocumentBridge> bridge = window->bridge();
        if (!bridge || !bridge->isSyncProjectOpen()) {
            session.err() << "zelltimeline: "
                          << (binderError.empty() ? "the project " + m_project + " could not be opened" : binderError)
                          << "\n";
            return 1;
        }
        const std::string projectPath = Absolute(m_project);

        session.progress("Syncing ...");
        window->synchronizeAllClicked(nullptr);
        session.pump();
        for (const std::string& item : ConflictNames(bridge->syncFetchJsonTree()))
            session.err() << "Conflict: " << item << "\n";

        // Closing writes the project back; when that fails, the timeline is not saved either,
        // so its last-synced values never claim what the project lacks.
        std::string syncError;
        page->answerDialog(kSyncError, [&syncError](const std::string& statement) {
            std::size_t at = statement.find('\'');
            if (at != std::string::npos)
                ReadQuoted(statement, at, syncError);
        });
        const int errorsBefore = session.alerts().errorCount();
        window->synchronizeCloseClicked(nullptr);
        session.pump();
        if (bridge->isSyncProjectOpen()) {
            session.err() << "zelltimeline: the project " << m_project << " cannot be closed yet\n";
            return 1;
        }
        if (!syncError.empty()) {
            session.err() << "zelltimeline: " << syncError << "\n";
            return 1;
        }
        window->saveDocument(nullptr);
        session.pump();
        if (session.alerts().errorCount() != errorsBefore)
            return 1;
        session.out() << projectPath << '\n';
        session.out().flush();
        return 0;
    }

private:
    std::string m_file;
    std::string m_project;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeSyncScrivenerVerb()
{
    return std::make_unique<ZLCliSyncScrivenerVerb>();
}
