#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include <json/value.h>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliVerb.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMStringUtilities.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPage.h"
#include "Platform/Linux/CliPanels.h"

namespace fs = std::filesystem;

namespace {

const char* const kShowBinder = "window.mainApp.showSyncBinder(";
const char* const kSyncError = "window.mainApp.updateSyncErrorMessage(";
// The status classes the binder gives its items: a link with a conflict left, an item neither
// linked nor ignored.
const char* const kConflictClass = "syncStatusConflict";
const char* const kUnlinkedClass = "syncStatusNewItem";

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

Json::Value DecodedJson(const std::string& base64)
{
    Json::Value json;
    if (!ParseJsonText(FMLibrary::Base64Decode(base64), json))
        json = Json::Value();
    return json;
}

// Calls the visitor with every item of the binder's tree, parents before their children.
void VisitBinder(const Json::Value& nodes, const std::function<void(const Json::Value&)>& visit)
{
    if (!nodes.isArray())
        return;
    for (const Json::Value& node : nodes) {
        if (!node.isObject())
            continue;
        visit(node);
        VisitBinder(node["children"], visit);
    }
}

std::string StatusOf(const Json::Value& node)
{
    const Json::Value& data = node["data"];
    return data.isObject() && data["status"].isString() ? data["status"].asString() : std::string();
}

std::string TextOf(const Json::Value& node, const char* key)
{
    return node[key].isString() ? node[key].asString() : std::string();
}

// What the binder holds, as the sync panel shows it.
struct BinderState {
    int items = 0;
    int linked = 0;
    // Items neither linked nor ignored, which "Create Event" takes.
    std::vector<std::string> unlinkedIds;
    // Items left in conflict, by id and name, in tree order.
    std::vector<std::pair<std::string, std::string>> conflicts;
};

BinderState ReadBinder(ZLBRGDocumentBridge& bridge)
{
    const Json::Value tree = DecodedJson(bridge.syncFetchJsonTree());
    BinderState state;
    if (!tree.isObject())
        return state;
    state.linked = tree["linkedEvents"].isArray() ? static_cast<int>(tree["linkedEvents"].size()) : 0;
    VisitBinder(tree["binderTree"], [&state](const Json::Value& node) {
        ++state.items;
        const std::string status = StatusOf(node);
        if (status == kUnlinkedClass)
            state.unlinkedIds.push_back(TextOf(node, "itemId"));
        else if (status == kConflictClass)
            state.conflicts.emplace_back(TextOf(node, "itemId"), TextOf(node, "text"));
    });
    return state;
}

// The names of the item's fields in conflict, as its status rows in the panel give them.
std::vector<std::string> ConflictFields(ZLBRGDocumentBridge& bridge, const std::string& itemId)
{
    std::vector<std::string> names;
    const Json::Value fields = DecodedJson(bridge.syncFetchStatusForItemId(itemId))["fields"];
    if (!fields.isObject())
        return names;
    for (const Json::Value& row : fields) {
        if (row.isObject() && TextOf(row, "status") == "conflict")
            names.push_back(TextOf(row, "displayName"));
    }
    return names;
}

int CountOf(const Json::Value& record, const char* key)
{
    return record.isObject() && record[key].isInt() ? record[key].asInt() : 0;
}

std::string Counted(int count, const std::string& one, const std::string& many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string JoinedIds(const std::vector<std::string>& ids)
{
    std::string joined;
    for (const std::string& id : ids)
        joined += (joined.empty() ? "" : ",") + id;
    return joined;
}

// sync-scrivener FILE PROJECT: the window's sync commands with the project panel answered
// PROJECT: open the project, sync everything, close the project (which writes it back),
// then save the timeline in place.
class ZLCliSyncScrivenerVerb : public ZLCliVerb {
public:
    std::string name() const override { return "sync-scrivener"; }
    std::string synopsis() const override { return "sync-scrivener FILE PROJECT [--create-events]"; }
    std::string summary() const override
    {
        return "sync the timeline with the Scrivener project PROJECT (.scriv or .scrivx) as \"Sync\n"
               "      all\" does, write the project back, save the timeline in place and print the\n"
               "      project's path; what it did and each item left in conflict go to standard error";
    }
    std::string help() const override
    {
        return "Options:\n"
               "  --create-events  before syncing, make an event from each binder item that is\n"
               "                   neither linked nor ignored, as the sync panel's \"Create Event\"\n"
               "                   does: titled as the item, starting where the timeline's first\n"
               "                   event starts, linked to the item and given its mapped values\n\n"
               "Only events linked to binder items are synced; a timeline without links syncs\n"
               "nothing until --create-events (or the window's sync panel) links some. Standard\n"
               "error tells how many binder items the project has, how many are linked, how many\n"
               "values were written to the timeline and to the project, and names each item left\n"
               "in conflict (\"Conflict: NAME\", then a line \"field: FIELD\" for each field in\n"
               "conflict; the window's sync panel resolves it), among them a text that the\n"
               "event's field cannot hold, such as a yes/no property given a name. A value the\n"
               "project cannot hold is named (\"not written to the project: \"NAME\", FIELD:\n"
               "REASON\") and makes the exit status 1; the rest is synced and saved. When the\n"
               "project cannot be written, the timeline is not saved either and the exit status\n"
               "is 1.\n";
    }

    std::string task() const override { return "sync " + m_file + " with " + m_project; }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        std::vector<std::string> rest;
        for (std::size_t index = 0; index < arguments.size(); ++index) {
            if (arguments[index] == "--") {
                rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(index), arguments.end());
                break;
            }
            if (arguments[index] == "--create-events")
                m_createEvents = true;
            else
                rest.push_back(arguments[index]);
        }
        std::vector<std::string> positional;
        if (!ZLCliPositionalArguments(rest, positional, problem))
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
            if (binderError.empty())
                return session.fail("the project " + m_project + " could not be opened");
            // The binder shows the reason as markup, with what was quoted from the project escaped.
            session.alerts().messages()->reportLines(CliMessages::MarkupLines(binderError));
            return 1;
        }
        const std::string projectPath = Absolute(m_project);

        BinderState binder = ReadBinder(*bridge);
        // Counted from here: what --create-events writes as well as what syncing does.
        bridge->syncTakeJsonWriteRecord();
        int created = 0;
        if (m_createEvents && !binder.unlinkedIds.empty()) {
            session.progress("Creating events ...");
            // The sync panel's selection and the place its menu was opened at.
            window->changeSyncItemSelection_isBinderView_isEventsView_status(JoinedIds(binder.unlinkedIds), true,
                                                                            false, kUnlinkedClass);
            window->syncBinderRangeStringForContextMenu = bridge->syncDefaultRangePosition();
            window->synchronizeCreateEventClicked(nullptr);
            session.pump();
            const int linkedBefore = binder.linked;
            binder = ReadBinder(*bridge);
            created = binder.linked - linkedBefore;
        }

        session.progress("Syncing ...");
        window->synchronizeAllClicked(nullptr);
        session.pump();
        const Json::Value written = DecodedJson(bridge->syncTakeJsonWriteRecord());
        const Json::Value& refused = written["refused"];
        for (Json::ArrayIndex index = 0; refused.isArray() && index < refused.size(); ++index) {
            session.report("not written to the project: \"" + TextOf(refused[index], "item") + "\", " +
                           TextOf(refused[index], "field") + ": " + TextOf(refused[index], "reason"));
        }
        for (const auto& [itemId, item] : ReadBinder(*bridge).conflicts) {
            session.listLine("Conflict: " + item);
            for (const std::string& field : ConflictFields(*bridge, itemId))
                session.listLine("  field: " + field);
        }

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
        if (bridge->isSyncProjectOpen())
            return session.fail("the project " + m_project + " cannot be closed yet");
        if (!syncError.empty())
            return session.fail(syncError);
        window->saveDocument(nullptr);
        session.pump();
        if (session.alerts().errorCount() != errorsBefore)
            return 1;

        std::string report = Counted(binder.items, "binder item", "binder items") + ", "
                             + Counted(binder.linked, "linked to an event", "linked to events");
        if (m_createEvents)
            report += " (" + Counted(created, "event", "events") + " created)";
        report += "; " + Counted(CountOf(written, "toTimeline"), "value", "values") + " written to the timeline, "
                  + std::to_string(CountOf(written, "toProject")) + " to the project";
        session.report(report);
        if (binder.linked == 0) {
            session.report("no event of " + m_file + " is linked to an item of " + m_project
                           + ", so nothing was synced; --create-events makes an event from each unlinked item");
        }
        // What was written is saved; a value left out fails the run all the same.
        if (refused.isArray() && !refused.empty())
            return 1;
        session.out() << projectPath << '\n';
        session.out().flush();
        return 0;
    }

private:
    std::string m_file;
    std::string m_project;
    bool m_createEvents = false;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeSyncScrivenerVerb()
{
    return std::make_unique<ZLCliSyncScrivenerVerb>();
}
