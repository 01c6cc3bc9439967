#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include <json/value.h>

#include "App/Document/ZLMACDocument.h"
#include "App/Program/ZLCliOptions.h"
#include "App/Program/ZLCliProgram.h"
#include "App/Program/ZLCliVerb.h"
#include "Bridge/ZLBRGDocumentBridge.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMStringUtilities.h"
#include "Platform/Linux/CliAlerts.h"
#include "Platform/Linux/CliPage.h"
#include "Platform/Linux/CliPanels.h"
#include "Platform/PlatformError.h"
#include "Platform/Shell/AlertPresenter.h"

namespace fs = std::filesystem;

namespace {

const char* const kShowBinder = "window.mainApp.showSyncBinder(";
const char* const kSyncError = "window.mainApp.updateSyncErrorMessage(";
// The status classes the binder gives its items: a link with a conflict left, an item neither
// linked nor ignored.
const char* const kConflictClass = "syncStatusConflict";
const char* const kUnlinkedClass = "syncStatusNewItem";
// The sync panel's per-field choices of a row in conflict: the event's value or the item's.
const char* const kKeepEvent = "keepEvent";
const char* const kKeepItem = "keepItem";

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

// Every binder item's name on the terminal, by id: its title; where another item has the same
// title, its binder path ("Draft/Act 1/Scene"); where that repeats too, the path and its place
// among the items of that path ("Draft/Act 1/Scene #2"). The user finds each item by it.
std::map<std::string, std::string> BinderNames(const Json::Value& nodes)
{
    struct Entry {
        std::string id, title, path;
    };
    std::vector<Entry> entries;
    const std::function<void(const Json::Value&, const std::string&)> visit = [&](const Json::Value& list,
                                                                                  const std::string& parent) {
        if (!list.isArray())
            return;
        for (const Json::Value& node : list) {
            if (!node.isObject())
                continue;
            Entry entry{TextOf(node, "itemId"), TextOf(node, "text"), {}};
            entry.path = parent.empty() ? entry.title : parent + "/" + entry.title;
            entries.push_back(entry);
            visit(node["children"], entry.path);
        }
    };
    visit(nodes, std::string());
    std::map<std::string, int> titles, paths;
    for (const Entry& entry : entries) {
        ++titles[entry.title];
        ++paths[entry.path];
    }
    std::map<std::string, int> places;
    std::map<std::string, std::string> names;
    for (const Entry& entry : entries) {
        if (titles[entry.title] == 1)
            names[entry.id] = entry.title;
        else if (paths[entry.path] == 1)
            names[entry.id] = entry.path;
        else
            names[entry.id] = entry.path + " #" + std::to_string(++places[entry.path]);
    }
    return names;
}

// Binder items by id and name on the terminal, or an item's rows by field key and name.
using NamedItems = std::vector<std::pair<std::string, std::string>>;

// What the binder holds, as the sync panel shows it.
struct BinderState {
    int items = 0;
    int linked = 0;
    // Items neither linked nor ignored, which "Create Event" takes.
    std::vector<std::string> unlinkedIds;
    // Items left in conflict, by id and name, in tree order.
    NamedItems conflicts;
    // Every item's name on the terminal and its title, by id.
    std::map<std::string, std::string> names;
    std::map<std::string, std::string> titles;

    std::string NameOf(const std::string& itemId, const std::string& title) const
    {
        const auto found = names.find(itemId);
        return found == names.end() ? title : found->second;
    }
};

BinderState ReadBinder(ZLBRGDocumentBridge& bridge)
{
    const Json::Value tree = DecodedJson(bridge.syncFetchJsonTree());
    BinderState state;
    if (!tree.isObject())
        return state;
    state.linked = tree["linkedEvents"].isArray() ? static_cast<int>(tree["linkedEvents"].size()) : 0;
    state.names = BinderNames(tree["binderTree"]);
    VisitBinder(tree["binderTree"], [&state](const Json::Value& node) {
        ++state.items;
        const std::string status = StatusOf(node);
        const std::string itemId = TextOf(node, "itemId");
        state.titles[itemId] = TextOf(node, "text");
        if (status == kUnlinkedClass)
            state.unlinkedIds.push_back(itemId);
        else if (status == kConflictClass)
            state.conflicts.emplace_back(itemId, state.NameOf(itemId, TextOf(node, "text")));
    });
    return state;
}

// The items of the list (by id and name) that the name given with --item names, by its name on
// the terminal or its title.
NamedItems ItemsNamed(const BinderState& binder, const NamedItems& items, const std::string& wanted)
{
    NamedItems matches;
    for (const auto& [itemId, name] : items) {
        const auto title = binder.titles.find(itemId);
        if (name == wanted || (title != binder.titles.end() && title->second == wanted))
            matches.emplace_back(itemId, name);
    }
    return matches;
}

std::string NoConflictNamed(const BinderState& binder, const std::string& wanted)
{
    std::vector<std::string> names;
    for (const auto& [itemId, name] : binder.conflicts)
        names.push_back(name);
    return "--item \"" + wanted + "\" names no item in conflict (in conflict: " + ZLCliJoinedNames(names) +
           "); nothing was synced";
}

std::string SeveralConflictsNamed(const NamedItems& matches, const std::string& wanted)
{
    std::vector<std::string> named;
    for (const auto& [itemId, name] : matches)
        named.push_back(name);
    return "--item \"" + wanted + "\" names " + std::to_string(matches.size()) +
           " items in conflict; name one as the conflict lines do: " + ZLCliJoinedNames(named) + "; nothing was synced";
}

// False, with why, when a name given with --item names several items in conflict, or none that
// is in conflict or that --create-events is about to make an event of (which may bring it into
// conflict). Asked before anything is touched, so that a mistyped name changes nothing.
bool NamesCandidates(const BinderState& binder, bool creatingEvents, const std::vector<std::string>& given,
                     std::string& problem)
{
    NamedItems unlinked;
    if (creatingEvents) {
        for (const std::string& itemId : binder.unlinkedIds)
            unlinked.emplace_back(itemId, binder.NameOf(itemId, std::string()));
    }
    for (const std::string& wanted : given) {
        const NamedItems matches = ItemsNamed(binder, binder.conflicts, wanted);
        if (matches.size() > 1) {
            problem = SeveralConflictsNamed(matches, wanted);
            return false;
        }
        if (matches.empty() && ItemsNamed(binder, unlinked, wanted).empty()) {
            problem = NoConflictNamed(binder, wanted);
            return false;
        }
    }
    return true;
}

// The ids of the items in conflict that the names given with --item name, each by its name on
// the terminal or its title; false, with why, when a name names none of them or more than one.
bool ChosenConflicts(const BinderState& binder, const std::vector<std::string>& given,
                     std::vector<std::string>& ids, std::string& problem)
{
    for (const std::string& wanted : given) {
        const NamedItems matches = ItemsNamed(binder, binder.conflicts, wanted);
        if (matches.size() != 1) {
            problem = matches.empty() ? NoConflictNamed(binder, wanted) : SeveralConflictsNamed(matches, wanted);
            return false;
        }
        if (std::find(ids.begin(), ids.end(), matches.front().first) == ids.end())
            ids.push_back(matches.front().first);
    }
    return true;
}

// One row of an item in conflict, as its status in the panel gives it: the timeline field key,
// the field's name and, where the sync gave one, why it writes nothing either way.
struct ConflictRow {
    std::string key;
    std::string field;
    std::string reason;
    // The date row's sides as they stand, the project's and the timeline's; empty for others.
    std::string projectDates = {};
    std::string timelineDates = {};
    bool dates = false;

    // "FIELD", or "FIELD: REASON": what reads the conflict lines finds the field's name first.
    std::string Described() const { return reason.empty() ? field : field + ": " + reason; }

    // A date row's two sides, each quoted as it stands ("none" for a side without a date): the
    // user sees what a side taken would give.
    std::string Sides() const
    {
        const auto side = [](const std::string& text) { return text.empty() ? std::string("none") : "\"" + text + "\""; };
        return "the project's " + side(projectDates) + ", the timeline's " + side(timelineDates);
    }
};

// The item's rows in conflict, in the panel's order.
std::vector<ConflictRow> ConflictRows(ZLBRGDocumentBridge& bridge, const std::string& itemId)
{
    std::vector<ConflictRow> rows;
    const Json::Value fields = DecodedJson(bridge.syncFetchStatusForItemId(itemId))["fields"];
    if (!fields.isObject())
        return rows;
    for (const std::string& key : fields.getMemberNames()) {
        const Json::Value& row = fields[key];
        if (row.isObject() && TextOf(row, "status") == "conflict") {
            rows.push_back({key, TextOf(row, "displayName"), TextOf(row, "reason"), TextOf(row, "itemDates"),
                            TextOf(row, "eventDates"), row.isMember("itemDates")});
        }
    }
    return rows;
}

// What --resolve chose: the rows in conflict of the items, by item id, each given the side as
// the panel's choice of that row does (kKeepEvent or kKeepItem); the rows it left as they are
// because no earlier run showed them as they stand now; and the rows shown that it left with
// them, as an item with a row in conflict writes none of its fields (each by its item's id,
// with the names of the item's unseen fields).
struct Choice {
    std::map<std::string, std::vector<ConflictRow>> chosen;
    std::vector<std::pair<std::string, ConflictRow>> unseen;
    std::vector<std::tuple<std::string, ConflictRow, std::vector<std::string>>> held;
};

// Gives the side to the rows in conflict of the items that the user has seen as they stand:
// named on an earlier run's conflict lines, or shown in the window, with neither side changed
// since. One the user has not seen stays a conflict, and is named: an edit made since the
// conflict was shown, on either side, is never overwritten unseen; the item's other rows then
// wait with it. An item the user named with --item (named) was chosen knowing it is in
// conflict, and gives the side to all its rows. Syncing then
// writes the chosen rows that way and every other row of the item in its own direction: a field
// changed on one side only is kept.
Choice ChooseSideOfConflicts(ZLBRGDocumentBridge& bridge, const std::vector<std::string>& itemIds,
                             const std::set<std::string>& named, const char* resolution)
{
    Choice choice;
    for (const std::string& itemId : itemIds) {
        const std::vector<std::string> shown = bridge.syncShownConflictKeys(itemId);
        std::vector<ConflictRow> seen;
        std::vector<std::string> unseenFields;
        for (const ConflictRow& row : ConflictRows(bridge, itemId)) {
            if (named.count(itemId) || std::find(shown.begin(), shown.end(), row.key) != shown.end()) {
                seen.push_back(row);
                continue;
            }
            choice.unseen.emplace_back(itemId, row);
            unseenFields.push_back(row.field);
        }
        for (const ConflictRow& row : seen) {
            if (!unseenFields.empty()) {
                choice.held.emplace_back(itemId, row, unseenFields);
                continue;
            }
            bridge.chooseResolution_forProperty_ofSyncItem(resolution, row.key, itemId);
            choice.chosen[itemId].push_back(row);
        }
    }
    return choice;
}

// What the sync made of the chosen rows: those no longer in conflict are settled, each named by
// its item's id; one still in conflict (an item date that does not read, given the project's
// side; an event date the project's date field cannot hold, given the timeline's) is named with
// why, by its item's id. So is a row left unseen that is still in conflict.
struct Settlement {
    std::vector<std::pair<std::string, ConflictRow>> settled;
    std::vector<std::pair<std::string, ConflictRow>> unsettled;
    std::vector<std::pair<std::string, ConflictRow>> unseen;
    std::vector<std::tuple<std::string, ConflictRow, std::vector<std::string>>> held;
};

Settlement SettleChosenRows(ZLBRGDocumentBridge& bridge, const Choice& choice)
{
    Settlement settlement;
    std::map<std::string, std::vector<ConflictRow>> left;
    const auto stillOpen = [&](const std::string& itemId, const std::string& key) -> const ConflictRow* {
        auto found = left.find(itemId);
        if (found == left.end())
            found = left.emplace(itemId, ConflictRows(bridge, itemId)).first;
        const auto open = std::find_if(found->second.begin(), found->second.end(),
                                       [&key](const ConflictRow& row) { return row.key == key; });
        return open == found->second.end() ? nullptr : &*open;
    };
    for (const auto& [itemId, rows] : choice.chosen) {
        for (const ConflictRow& row : rows) {
            if (const ConflictRow* open = stillOpen(itemId, row.key))
                settlement.unsettled.emplace_back(itemId, *open);
            else
                settlement.settled.emplace_back(itemId, row);
        }
    }
    for (const auto& [itemId, row] : choice.unseen) {
        if (const ConflictRow* open = stillOpen(itemId, row.key))
            settlement.unseen.emplace_back(itemId, *open);
    }
    for (const auto& [itemId, row, unseenFields] : choice.held) {
        if (const ConflictRow* open = stillOpen(itemId, row.key))
            settlement.held.emplace_back(itemId, *open, unseenFields);
    }
    return settlement;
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
    std::string synopsis() const override
    {
        return "sync-scrivener FILE PROJECT [--create-events] [--resolve SIDE [--item NAME]]";
    }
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
               "                   event starts, linked to the item and given its mapped values\n"
               "  --resolve SIDE   give the fields in conflict of each item in conflict the\n"
               "                   value of one side, the timeline's (SIDE timeline) or the\n"
               "                   project's (SIDE project), as choosing that side of a field\n"
               "                   in the sync panel's item status does; the item's other\n"
               "                   fields sync as they would without it. It settles only the\n"
               "                   conflicts you have seen as they stand: named on an earlier\n"
               "                   run's conflict lines (or shown in the window's item\n"
               "                   status), neither side changed since. A conflict not seen\n"
               "                   so (a field that came into conflict since, or whose sides\n"
               "                   changed since) keeps both sides, is named on the conflict\n"
               "                   lines and on a line \"not settled: \"NAME\", FIELD: no\n"
               "                   earlier run showed this conflict; ...\", and the exit status\n"
               "                   is 1: the next run with --resolve settles it. A field that\n"
               "                   side cannot settle (an item date that does not read, with\n"
               "                   SIDE project; an event date the project's date field\n"
               "                   cannot hold; a date that another item's date typed in the\n"
               "                   project and not settled would move again, as a chapter's\n"
               "                   moves its scenes) stays in conflict and is named with why\n"
               "                   (\"not settled: \"NAME\", FIELD: REASON\"): the rest is\n"
               "                   synced and saved, and the exit status is 1. Each field\n"
               "                   settled is\n"
               "                   named (\"settled: \"NAME\", FIELD: the timeline's value\"),\n"
               "                   and the count tells how many. A field in conflict that a\n"
               "                   field settled held (a scene's date that a chapter's\n"
               "                   move would have moved again) syncs its own way in the\n"
               "                   same run and is named (\"settled with them: \"NAME\",\n"
               "                   FIELD: the timeline's value\")\n"
               "  --item NAME      with --resolve: only the item in conflict of that name, as\n"
               "                   its \"Conflict:\" line gives it, or of that title, once\n"
               "                   --create-events has made its events; may be given more\n"
               "                   than once. Every field in conflict of a named item is\n"
               "                   settled, seen or not: naming it is the choice. A NAME that\n"
               "                   names no item in conflict, or\n"
               "                   several, fails the run (exit status 1) before anything is\n"
               "                   synced\n\n"
               "Only events linked to binder items are synced; a timeline without links syncs\n"
               "nothing until --create-events (or the window's sync panel) links some. Standard\n"
               "error tells how many binder items the project has, how many are linked, how many\n"
               "values were written to the timeline and to the project, and names each item left\n"
               "in conflict (\"Conflict: NAME\", then a line \"field: FIELD\" for each field in\n"
               "conflict; --resolve takes one side), among them a text that the event's field\n"
               "cannot hold, such as a yes/no property given a name. Where the sync writes a\n"
               "field neither way for a reason of its own, the line names it (\"field: FIELD:\n"
               "REASON\", such as '\"May 5\" names no year'). A line of the event's dates is\n"
               "followed by one that gives both sides' dates as they stand (\"the project's\n"
               "\"DATE\", the timeline's \"DATE\"\", or none for a side without one). Dates moved\n"
               "in the project are taken together: the events that move with one (children\n"
               "with their\n"
               "parent, successors through their dependencies, a parent spanning its\n"
               "children) take their items along where those still hold the date last\n"
               "synced, each named on a line (\"NAME: now DATE, moved with NAME\"); where\n"
               "such an item holds another date of the user's, or the timeline moved its\n"
               "event since, those dates are in conflict, naming it, and none of them is\n"
               "written. An event dated to a month or a year that a day typed in the\n"
               "project dates to that day is named (\"NAME: the event now has a day,\n"
               "DATE\", or \"the event's end now has a day\"). An item is named by its\n"
               "title, or where titles repeat by its binder path (\"Draft/Act 1/Scene\", with\n"
               "\" #2\" after it for the second item of the same path). A value the project\n"
               "cannot hold is named (\"not written to the project: \"NAME\", FIELD: REASON\"),\n"
               "each one, and makes the exit status 1; the rest is synced and saved. The\n"
               "project and the timeline are saved together or not at all: the timeline's new\n"
               "file is written in full beside it before the project is written, and takes its\n"
               "place once the project's files have. When the timeline cannot be written (a\n"
               "full disk, a file size limit, a folder that takes no new file) or the project\n"
               "cannot, neither changes, the reason is named and the exit status is 1; a\n"
               "timeline that cannot be saved (a read-only file, or another user's file in a\n"
               "folder with the sticky bit, such as /tmp, which only its owner may replace) is\n"
               "refused before the project is opened. Should the timeline's new file still fail\n"
               "to take its place once the project is written (an I/O error), that is said with\n"
               "the reason and the exit status is 1: the next run, once the timeline can be\n"
               "written, gives it what this one wrote into the project, and nothing is lost. A\n"
               "lock that cannot be removed from the project (Files/user.lock) is named with\n"
               "the reason and makes the exit status 1: until it is removed, Scrivener and the\n"
               "next sync take the project to be open elsewhere. A project that holds a lock is\n"
               "refused, naming its lock file, which may be removed once no program has the\n"
               "project open. A timeline that another run or program changed since this run\n"
               "read it is never replaced, with or without --yes: neither file is written,\n"
               "the run says so and the exit status is 1; run it again to sync with what the\n"
               "timeline holds then. A run that a signal stops (Ctrl-C's SIGINT, SIGTERM, a\n"
               "closed terminal's SIGHUP, Ctrl-\\'s SIGQUIT) gives up its lock and leaves both\n"
               "files as they were; once the project is written, the timeline still takes its\n"
               "place, so that the two agree (or that is said as above). Its last line tells\n"
               "which, and the exit status is 128 and the signal's number (130, 143, 129, 131).\n";
    }

    std::string task() const override { return "sync " + m_file + " with " + m_project; }

    std::string stoppedState() const override
    {
        if (!m_projectWritten)
            return "the timeline " + m_file + " and the project " + m_project + " are as they were before this run";
        if (m_timelineWritten)
            return "the project " + m_project + " and the timeline " + m_file + " were both saved before it, and agree";
        return "the project " + m_project + " is saved, the timeline " + m_file + " is as it was before this run";
    }

    bool parseArguments(const std::vector<std::string>& arguments, std::string& problem) override
    {
        std::vector<std::string> rest;
        for (std::size_t index = 0; index < arguments.size(); ++index) {
            const std::string& argument = arguments[index];
            if (argument == "--") {
                rest.insert(rest.end(), arguments.begin() + static_cast<std::ptrdiff_t>(index), arguments.end());
                break;
            }
            if (argument == "--create-events") {
                m_createEvents = true;
                continue;
            }
            // "--resolve SIDE" or "--resolve=SIDE", and so for --item.
            const std::size_t equals = argument.find('=');
            const std::string option = argument.substr(0, equals);
            if (option != "--resolve" && option != "--item") {
                rest.push_back(argument);
                continue;
            }
            if (equals == std::string::npos && index + 1 >= arguments.size()) {
                problem = "option '" + option + "' needs a value";
                return false;
            }
            const std::string value = equals == std::string::npos ? arguments[++index] : argument.substr(equals + 1);
            if (option == "--item") {
                if (value.empty()) {
                    problem = "--item needs the NAME of an item in conflict";
                    return false;
                }
                m_items.push_back(value);
                continue;
            }
            if (value != "timeline" && value != "project") {
                problem = "--resolve takes timeline or project, not '" + value + "'";
                return false;
            }
            if (!m_resolve.empty() && m_resolve != value) {
                problem = "--resolve takes one side";
                return false;
            }
            m_resolve = value;
        }
        if (!m_items.empty() && m_resolve.empty()) {
            problem = "--item says which items --resolve takes: --resolve timeline or --resolve project is needed";
            return false;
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
        // A timeline the save refuses (read-only) is refused before the project is even opened.
        std::shared_ptr<ZLMACDocument> window = session.openTimelineToSave(m_file);
        if (!window || !window->bridge() || !window->fileURL() || ZLCliStopSignal() != 0)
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
        ZLCliRunReached("project-opened");
        const std::string projectPath = Absolute(m_project);
        // What goes wrong in closing the project comes as the window's sync error: a project
        // that could not be written, a lock that could not be removed. Gathered from the close
        // on; the state outlives this run, as the page may answer after it.
        struct Closing {
            bool started = false;
            std::vector<std::string> problems;
        };
        const auto closing = std::make_shared<Closing>();
        page->answerDialog(kSyncError, [closing](const std::string& statement) {
            std::size_t at = statement.find('\'');
            std::string message;
            if (closing->started && at != std::string::npos && ReadQuoted(statement, at, message) && !message.empty())
                closing->problems.push_back(message);
        });
        const auto reportClosingProblems = [&] {
            for (const std::string& problem : closing->problems)
                session.report(problem);
        };
        // A run that fails before the close writes neither file, not even when the window goes.
        const auto closeUnwritten = [&] {
            closing->started = true;
            bridge->closeSyncProjectUnwritten();
            session.pump();
            reportClosingProblems();
        };
        const auto failUnwritten = [&](const std::string& problem) {
            session.report(problem);
            closeUnwritten();
            return 1;
        };
        // Asked between the steps: a stopped run writes neither file and gives up the lock.
        const auto stoppedUnwritten = [&] {
            if (ZLCliStopSignal() == 0)
                return false;
            window->abandonStagedSave();
            closeUnwritten();
            return true;
        };
        if (stoppedUnwritten())
            return 1;

        BinderState binder = ReadBinder(*bridge);
        std::string problem;
        if (!NamesCandidates(binder, m_createEvents, m_items, problem))
            return failUnwritten(problem);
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
            if (stoppedUnwritten())
                return 1;
        }

        // Matched once the events are made, as an item made an event of may be in conflict with
        // it; failing here writes nothing.
        std::vector<std::string> chosen;
        if (!ChosenConflicts(binder, m_items, chosen, problem))
            return failUnwritten(problem);
        Choice choice;
        if (!m_resolve.empty() && !binder.conflicts.empty()) {
            // Items named with --item are the user's choice as they stand; without it, only what
            // the user has seen is settled.
            const std::set<std::string> named(chosen.begin(), chosen.end());
            if (m_items.empty()) {
                for (const auto& [itemId, name] : binder.conflicts)
                    chosen.push_back(itemId);
            }
            session.progress("Resolving conflicts ...");
            choice = ChooseSideOfConflicts(*bridge, chosen, named,
                                           m_resolve == "timeline" ? kKeepEvent : kKeepItem);
            session.pump();
            if (stoppedUnwritten())
                return 1;
        }

        session.progress("Syncing ...");
        window->synchronizeAllClicked(nullptr);
        session.pump();
        if (stoppedUnwritten())
            return 1;
        const Json::Value written = DecodedJson(bridge->syncTakeJsonWriteRecord());
        const Json::Value& refused = written["refused"];
        const BinderState synced = ReadBinder(*bridge);
        const Settlement settlement = SettleChosenRows(*bridge, choice);
        // Each refusal on a line of its own, its item named so that it can be found.
        for (Json::ArrayIndex index = 0; refused.isArray() && index < refused.size(); ++index) {
            const std::string item = synced.NameOf(TextOf(refused[index], "itemId"), TextOf(refused[index], "item"));
            session.report("not written to the project: \"" + item + "\", " + TextOf(refused[index], "field") + ": " +
                           TextOf(refused[index], "reason"));
        }
        // Each item whose event other items' dates moved, and that took its new dates.
        const Json::Value& level = written["level"];
        for (Json::ArrayIndex index = 0; level.isArray() && index < level.size(); ++index) {
            const Json::Value& entry = level[index];
            std::vector<std::string> movers;
            const Json::Value& movedWith = entry["movedWith"];
            for (Json::ArrayIndex by = 0; movedWith.isArray() && by < movedWith.size(); ++by)
                movers.push_back(synced.NameOf(TextOf(movedWith[by], "itemId"), TextOf(movedWith[by], "item")));
            session.listLine(synced.NameOf(TextOf(entry, "itemId"), TextOf(entry, "item")) + ": now " +
                             TextOf(entry, "now") +
                             (movers.empty() ? "" : ", moved with " + FMLibrary::SpokenList(movers)));
        }
        // Each field --resolve settled, on a line of its own.
        const std::string side = m_resolve == "timeline" ? "the timeline's value" : "the project's value";
        for (const auto& [itemId, row] : settlement.settled)
            session.report("settled: \"" + synced.NameOf(itemId, std::string()) + "\", " + row.field + ": " + side);
        // Each field in conflict that the fields settled held, written its own way in the same run.
        const Json::Value& released = written["released"];
        for (Json::ArrayIndex index = 0; released.isArray() && index < released.size(); ++index) {
            const std::string itemId = TextOf(released[index], "itemId");
            if (std::any_of(synced.conflicts.begin(), synced.conflicts.end(),
                            [&itemId](const auto& conflict) { return conflict.first == itemId; }))
                continue;
            const std::string own = TextOf(released[index], "side");
            session.report("settled with them: \"" + synced.NameOf(itemId, TextOf(released[index], "item")) + "\", " +
                           TextOf(released[index], "field") + ": " +
                           (own == "timeline"  ? "the timeline's value"
                            : own == "project" ? "the project's value"
                                               : "the value both sides give"));
        }
        // Each event side a day typed in the project dated to the day, where it had a month or a year.
        const Json::Value& dated = written["dated"];
        for (Json::ArrayIndex index = 0; dated.isArray() && index < dated.size(); ++index) {
            const std::string item = synced.NameOf(TextOf(dated[index], "itemId"), TextOf(dated[index], "item"));
            session.listLine(item + (TextOf(dated[index], "side") == "end" ? ": the event's end now has a day, "
                                                                           : ": the event now has a day, ") +
                             TextOf(dated[index], "now"));
        }
        for (const auto& [itemId, item] : synced.conflicts) {
            session.listLine("Conflict: " + item);
            for (const ConflictRow& row : ConflictRows(*bridge, itemId)) {
                session.listLine("  field: " + row.Described());
                if (row.dates)
                    session.listLine("    " + row.Sides());
            }
        }
        // What the lines above showed is what a later --resolve may settle.
        bridge->syncRecordAllConflictsShown();
        // Each chosen field the side could not settle, on a line of its own.
        for (const auto& [itemId, row] : settlement.unsettled) {
            session.report("not settled: \"" + synced.NameOf(itemId, std::string()) + "\", " + row.field + ": " +
                           (row.reason.empty() ? std::string("it is still in conflict") : row.reason));
        }
        // Each conflict --resolve left because no earlier run showed it as it stands, and those
        // of the same item it left with it.
        for (const auto& [itemId, row, unseenFields] : settlement.held) {
            session.report("not settled: \"" + synced.NameOf(itemId, std::string()) + "\", " + row.field +
                           ": the item's " + ZLCliJoinedNames(unseenFields) +
                           " is in conflict too, which no earlier run showed; --resolve settles them once it has "
                           "been shown");
        }
        for (const auto& [itemId, row] : settlement.unseen) {
            session.report("not settled: \"" + synced.NameOf(itemId, std::string()) + "\", " + row.field +
                           ": no earlier run showed this conflict; --resolve settles it once it has been shown");
        }
        // The hint is for items --resolve was not given; those it was are named above.
        const bool unchosenLeft =
            std::any_of(synced.conflicts.begin(), synced.conflicts.end(),
                        [&](const auto& conflict) { return !choice.chosen.count(conflict.first); });
        if (unchosenLeft) {
            session.report("an item in conflict keeps both sides until --resolve timeline or --resolve project "
                           "takes one (--item NAME for one of them)");
        }

        // The two files change together or not at all: the timeline's new file is written
        // whole beside it first, and a timeline that cannot be written (a full disk, a folder
        // that takes no new file) leaves the project as it was. Closing then writes the project
        // back; when that fails, the new timeline goes too, so that its last-synced values never
        // claim what the project lacks. Only then does it take the timeline's place.
        PlatformError saveError;
        ZLCliRunReached("timeline-staging");
        if (!window->stageSaveInPlace(&saveError)) {
            // A stop is told as such, not as the write it cut short.
            if (ZLCliStopSignal() == 0)
                session.alerts().presentError(saveError);
            closeUnwritten();
            return 1;
        }
        ZLCliRunReached("timeline-staged");
        if (stoppedUnwritten())
            return 1;
        // Just before the project's files take their places the timeline is looked at again,
        // under the writer's lock the stage took: one another program changed meanwhile keeps
        // its change, and the project stays as it was.
        bridge->setSyncProjectCommitCheck([&window, this] {
            return window->stagedSaveRefusal() ? "The timeline " + m_file + " was changed by another program after "
                                                 "this run read it, so neither it nor the project was written: run "
                                                 "sync-scrivener again to sync with what it holds now."
                                               : std::string();
        });
        closing->started = true;
        window->synchronizeCloseClicked(nullptr);
        session.pump();
        bridge->setSyncProjectCommitCheck(nullptr);
        if (bridge->isSyncProjectOpen()) {
            window->abandonStagedSave();
            return session.fail("the project " + m_project + " cannot be closed yet");
        }
        if (bridge->wasSyncProjectLeftUnsaved()) {
            window->abandonStagedSave();
            reportClosingProblems();
            return closing->problems.empty() ? session.fail("the project " + m_project + " could not be written") : 1;
        }
        // The project's files hold the sync's values now, so the timeline takes them too, also
        // when the close left a problem (a lock that could not be removed): both must agree.
        ZLCliRunReached("project-written");
        m_projectWritten = true;
        // Also when stopped meanwhile: a quick rename, and the two files then agree.
        const bool timelineWritten = window->commitStagedSave(&saveError);
        m_timelineWritten = timelineWritten;
        reportClosingProblems();
        if (!timelineWritten) {
            // Nothing is lost: the project keeps what the sync wrote into it, and the next sync
            // finds the same values on both sides, or gives the timeline the project's.
            const Alert alert = AlertPresenter::AlertForError(saveError);
            std::vector<std::string> lines = {"The project " + m_project + " is saved, but the timeline " + m_file +
                                              " could not be: it is as it was before this run."};
            for (const std::string& text : {alert.messageText, alert.informativeText}) {
                for (std::string& line : CliMessages::TerminalLines(text)) {
                    if (!line.empty())
                        lines.push_back(std::move(line));
                }
            }
            lines.push_back("Run sync-scrivener again once the timeline can be written: it gives the timeline what "
                            "this run wrote into the project, and nothing is lost.");
            session.alerts().messages()->reportLines(lines);
            return 1;
        }
        // Stopped meanwhile: what is told then is that both files were saved.
        if (ZLCliStopSignal() != 0)
            return 1;

        std::string report = Counted(binder.items, "binder item", "binder items") + ", "
                             + Counted(binder.linked, "linked to an event", "linked to events");
        if (m_createEvents)
            report += " (" + Counted(created, "event", "events") + " created)";
        if (!m_resolve.empty()) {
            report += ", " + Counted(static_cast<int>(settlement.settled.size()), "field", "fields") +
                      " in conflict given the " + m_resolve + "'s values";
        }
        report += "; " + Counted(CountOf(written, "toTimeline"), "value", "values") + " written to the timeline, "
                  + std::to_string(CountOf(written, "toProject")) + " to the project";
        session.report(report);
        if (binder.linked == 0) {
            session.report("no event of " + m_file + " is linked to an item of " + m_project
                           + ", so nothing was synced; --create-events makes an event from each unlinked item");
        }
        // What was written is saved; a value left out, a chosen field left unsettled, or a lock
        // left in the project, fails the run all the same.
        if ((refused.isArray() && !refused.empty()) || !settlement.unsettled.empty() || !settlement.unseen.empty() ||
            !settlement.held.empty() || !closing->problems.empty())
            return 1;
        session.out() << projectPath << '\n';
        session.out().flush();
        return 0;
    }

private:
    std::string m_file;
    std::string m_project;
    bool m_createEvents = false;
    // "timeline" or "project" with --resolve, and the names given with --item.
    std::string m_resolve;
    std::vector<std::string> m_items;
    // How far the run got in writing its files, for a stop.
    bool m_projectWritten = false;
    bool m_timelineWritten = false;
};

}

std::unique_ptr<ZLCliVerb> ZLCliMakeSyncScrivenerVerb()
{
    return std::make_unique<ZLCliSyncScrivenerVerb>();
}
