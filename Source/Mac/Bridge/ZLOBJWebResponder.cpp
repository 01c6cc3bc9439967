/*
 * Routes the page's calls to responder methods through the kZLOBJPageCalls table, and carries out
 * the steps that need more than one forwarded call. A call enters through invoke, which finds it
 * by script or default name, or hands it to the message entry, which has its own index and refuses
 * short lists. Both indexes are built from the table on first use. The steps fetch the window and
 * the bridge anew each time and skip their work when the one they need is gone; forgetting a sync
 * project first waits for the user's answer in confirmThen.
 */
#include "Bridge/ZLOBJWebResponder.h"

#include <json/json.h>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "Bridge/ZLBRGDocumentBridge.h"
#include "Bridge/ZLOBJDocumentViewProtocol.h"
#include "Bridge/ZLOBJPageCalls.h"
#include "Library/ZLApplicationDelegate.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Platform/UserDefaults.h"

namespace {

const char* const kMessageSelector = "interpretMessageFromScriptWithName:arguments:";
const char* const kCustomTemplatesFolder = "CustomTemplates";
const char* const kCompletedOnboardingKey = "CompletedOnboardingWindows";

void Log(const std::string& line)
{
    if (gApplicationDelegate)
        gApplicationDelegate->Log(line);
}

using PageCallIndex = std::unordered_map<std::string, const ZLOBJPageCall*>;

// The named route's methods by script name and by default name.
const PageCallIndex& NamedCalls()
{
    // Built once, on the first call. The stored pointers stay valid because the table lives as
    // long as the program; each entry with a named method needs a script name and a selector that
    // are not null.
    static const PageCallIndex index = [] {
        PageCallIndex calls;
        for (std::size_t i = 0; i < kZLOBJPageCallCount; ++i) {
            const ZLOBJPageCall& call = kZLOBJPageCalls[i];
            if (!call.named)
                continue;
            // emplace keeps the entry already there, so on a clash the earlier table row wins, and
            // a script name equal to the default name is stored once.
            calls.emplace(call.scriptName, &call);
            calls.emplace(ZLOBJWebResponder::DefaultScriptName(call.selector), &call);
        }
        return calls;
    }();
    return index;
}

// The message entry's names; the first of the table wins.
const PageCallIndex& MessageCalls()
{
    static const PageCallIndex index = [] {
        PageCallIndex calls;
        for (std::size_t i = 0; i < kZLOBJPageCallCount; ++i) {
            const ZLOBJPageCall& call = kZLOBJPageCalls[i];
            // Accepted names are indexed as well, so that they are found and dropped quietly
            // instead of being logged as unknown.
            if (call.messageForm != ZLOBJMessageForm::None)
                calls.emplace(call.scriptName, &call);
        }
        return calls;
    }();
    return index;
}

// Folds only A to Z, independent of the locale; other bytes, such as those of accented letters in
// UTF-8, must match exactly. Two empty texts are equal.
bool SameIgnoringCase(const std::string& first, const std::string& second)
{
    if (first.size() != second.size())
        return false;
    for (std::size_t i = 0; i < first.size(); ++i) {
        const auto lower = [](char character) {
            return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
        };
        if (lower(first[i]) != lower(second[i]))
            return false;
    }
    return true;
}

}

bool ZLOBJIsCustomTemplateName(const std::string& name)
{
    // The name is later joined to the folder and ".xml": a "/" would lead into another folder, and
    // a zero byte would end the path early where it is read as a C string.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
        && name.find('\0') == std::string::npos;
}

// The defaults are held by reference and must outlive the responder.
ZLOBJWebResponder::ZLOBJWebResponder(std::weak_ptr<ZLOBJDocumentViewProtocol> documentView, UserDefaults& defaults)
    : m_documentView(std::move(documentView))
    , m_defaults(defaults)
{
}

ZLOBJWebResponder::~ZLOBJWebResponder() = default;

bool ZLOBJWebResponder::isSelectorExcludedFromWebScript(const std::string&)
{
    return false;
}

std::optional<std::string> ZLOBJWebResponder::webScriptNameForSelector(const std::string& selector)
{
    for (std::size_t i = 0; i < kZLOBJPageCallCount; ++i) {
        const ZLOBJPageCall& call = kZLOBJPageCalls[i];
        // Rows without a named method are passed over, because the named route would not answer to
        // their script name.
        if (call.named && selector == call.selector)
            return std::string(call.scriptName);
    }
    return std::nullopt;
}

// "document:setUnitScale:" becomes "document_setUnitScale_"; the last colon counts too.
// Underscores stay as they are, so two selectors can share one default name.
std::string ZLOBJWebResponder::DefaultScriptName(const std::string& selector)
{
    std::string name = selector;
    for (char& character : name) {
        if (character == ':')
            character = '_';
    }
    return name;
}

bool ZLOBJWebResponder::invoke(const std::string& scriptName, const std::vector<ScriptValue>& args)
{
    // The message entry is recognised before the index is searched. Its first argument is the
    // message name, its second the list of elements; a second argument that is missing or no array
    // leaves the list empty, and the message entry then does nothing. The page gets true in each
    // case, even for a message logged as unknown.
    if (scriptName == DefaultScriptName(kMessageSelector)) {
        std::vector<ScriptValue> arguments;
        if (args.size() > 1 && args[1].isArray()) {
            for (const ScriptValue& element : args[1])
                arguments.push_back(element);
        }
        interpretMessageFromScriptWithName_arguments(
            args.empty() ? std::string() : ZLOBJScriptText(args[0]), arguments);
        return true;
    }
    const PageCallIndex& calls = NamedCalls();
    const auto found = calls.find(scriptName);
    if (found == calls.end())
        return false;
    // ZLOBJPageArgs only refers to args, so a method must copy whatever it needs after this call
    // returns.
    found->second->named(*this, ZLOBJPageArgs(args));
    return true;
}

void ZLOBJWebResponder::interpretMessageFromScriptWithName_arguments(
    const std::string& name, const std::vector<ScriptValue>& arguments)
{
    // Comes before the name lookup, so an empty list is not logged even when the name is unknown.
    if (arguments.empty())
        return;
    const PageCallIndex& calls = MessageCalls();
    const auto found = calls.find(name);
    // A list shorter than the operation takes is refused as a whole: nothing is read that is
    // not there.
    if (found == calls.end() || arguments.size() < found->second->messageElements) {
        // A known name ends here too when its list is short: with messageElements 3, two elements
        // are refused, whereas the named route would read the third as null.
        Log("Unknown Message received: " + name);
        return;
    }
    const ZLOBJPageCall& call = *found->second;
    const ZLOBJPageArgs args(arguments);
    // A Same row must have `named` set and an Own row `message`, as the pointers are called
    // without a check. None cannot occur, since MessageCalls leaves such rows out.
    switch (call.messageForm) {
    case ZLOBJMessageForm::Same:
        call.named(*this, args);
        break;
    case ZLOBJMessageForm::Own:
        call.message(*this, args);
        break;
    case ZLOBJMessageForm::Accepted:
    case ZLOBJMessageForm::None:
        break;
    }
}

void ZLOBJWebResponder::confirmThen(const std::string& message, std::function<void(ZLOBJWebResponder&)> step)
{
    std::shared_ptr<ZLOBJDocumentViewProtocol> view = documentView();
    // Gives null if no shared pointer holds the responder; the question is then never asked and
    // the step is dropped.
    std::shared_ptr<ZLOBJWebResponder> self = weak_from_this().lock();
    if (!view || !self)
        return;
    // The handler holds the responder but not the window, so a pending question does not keep the
    // window alive through it. By the time of the answer the window or bridge may be gone or
    // replaced, so a step has to fetch them again from the responder it receives.
    view->confirmActionWithMessage_completionHandler(message, [self, step = std::move(step)](bool confirmed) {
        if (confirmed)
            step(*self);
    });
}

// ---- Steps of the responder's own ----

void ZLOBJWebResponder::document_saveCustomTemplate_withName(
    std::int32_t, const std::string& templateJson, const std::string& name)
{
    // The name comes from the page and becomes a file name: it must stay inside the folder.
    if (!ZLOBJIsCustomTemplateName(name)) {
        Log("Custom template not saved: its name is not a plain file name");
        return;
    }
    const std::string folder
        = gFileSystemDelegate ? gFileSystemDelegate->GetAppSupportSubdirectory(kCustomTemplatesFolder, true) : "";
    // Without a folder the path would start at the root of the disk, as in "/Plan.xml", so nothing
    // is written.
    if (folder.empty())
        return;
    if (auto target = bridge())
        target->saveCustomTemplate_atPath(templateJson, folder + "/" + name + ".xml");
}

void ZLOBJWebResponder::document_onboardingSequenceComplete(std::int32_t, const std::string& name)
{
    // The whole dictionary is read, extended and stored again; storing only the new name would
    // lose the sequences completed earlier. A missing entry starts as an empty dictionary, and
    // completing a sequence twice changes nothing.
    DefaultsDictionary completed = m_defaults.dictionaryForKey(kCompletedOnboardingKey).value_or(DefaultsDictionary());
    completed[name] = DefaultsValue(true);
    m_defaults.setObject_forKey(DefaultsValue(std::move(completed)), kCompletedOnboardingKey);
}

void ZLOBJWebResponder::document_quicklookExternalLinkGroup_atIndex(
    std::int32_t, const std::string& groupJson, std::int32_t index)
{
    std::shared_ptr<ZLOBJDocumentViewProtocol> view = documentView();
    if (!view)
        return;
    ScriptValue group;
    std::istringstream text(groupJson);
    // A failed parse may leave part of the data in the group, so it is reset to null. The parser's
    // error text is not collected.
    if (!Json::parseFromStream(Json::CharReaderBuilder(), text, &group, nullptr))
        group = ScriptValue();
    view->quicklookExternalLinkGroup_atIndex(group, index);
}

void ZLOBJWebResponder::document_quicklookSingleFile_title(
    std::int32_t, const std::string& filePath, const std::string& title)
{
    std::shared_ptr<ZLOBJDocumentViewProtocol> view = documentView();
    if (!view)
        return;
    // Wraps the file in a group of one record, so the window shows it through the same call as a
    // link group; index 0 is that record.
    ScriptValue record(Json::objectValue);
    record["filepath"] = filePath;
    record["title"] = title;
    ScriptValue group(Json::arrayValue);
    group.append(record);
    view->quicklookExternalLinkGroup_atIndex(group, 0);
}

void ZLOBJWebResponder::document_updateSyncItems(std::int32_t, const std::string& itemIds)
{
    std::vector<std::string> ids;
    std::size_t start = 0;
    // "a,,b" gives "a" and "b": the empty piece has end equal to start and is dropped. When no
    // comma is left, end becomes the size and start moves past it, which ends the loop. Blanks
    // around an id are kept.
    while (start <= itemIds.size()) {
        std::size_t end = itemIds.find(',', start);
        if (end == std::string::npos)
            end = itemIds.size();
        if (end > start)
            ids.push_back(itemIds.substr(start, end - start));
        start = end + 1;
    }
    // An empty list is passed on as well.
    if (auto target = bridge())
        target->updateSyncItems(ids);
}

void ZLOBJWebResponder::document_forgetSyncProject(std::int32_t, const std::string& projectId)
{
    std::shared_ptr<ZLBRGDocumentBridge> target = bridge();
    // The id is compared only while a project is open, and without regard to letter case. With no
    // bridge this check is skipped and the user is still asked.
    if (target && target->isSyncProjectOpen() && SameIgnoringCase(target->openedSyncProjectId(), projectId)) {
        if (auto view = documentView())
            view->showMessageDialog("You must close the sync project before erasing sync information");
        return;
    }
    // The step copies projectId, because the caller's reference may no longer be valid when the
    // answer arrives. The window refreshes after the bridge has forgotten the project, so that its
    // list can reflect the change.
    confirmThen("Warning: Project syncing information cannot be recovered once deleted.\n"
                "Are you sure you want to forget about this project",
        [projectId](ZLOBJWebResponder& responder) {
            if (auto confirmedTarget = responder.bridge())
                confirmedTarget->forgetSyncProject(projectId);
            if (auto view = responder.documentView())
                view->updateSyncManager();
        });
}
