// The script that feeds an exported web page the whole timeline.

#include "View/ZLViewManager.h"

#include <json/value.h>

#include <string_view>

namespace {

constexpr std::string_view kScriptStart =
    "function loadTimelineData() { mainApp.timelineView.holdRendering(); mainApp.loadNewData('";
constexpr std::string_view kScriptEnd = "mainApp.timelineView.releaseRendering();}; window.buildApp(); "
                                        "window.configureWebExport(); loadTimelineData();";

struct Escape {
    std::string_view text;   // empty when the bytes are safe as they are
    std::size_t length = 1;  // bytes of the input it stands for
};

// The escape of the character at the position. "<" is escaped so that no "</script" or "<!--"
// can close or confuse the script element around the string; the line separators U+2028 and
// U+2029 would end the string in older script engines.
Escape EscapeAt(std::string_view text, std::size_t at)
{
    switch (text[at]) {
    case '\'':
        return {"\\'"};
    case '\\':
        return {"\\\\"};
    case '\n':
        return {"\\n"};
    case '\r':
        return {"\\r"};
    case '<':
        return {"\\x3C"};
    case '\xE2':
        if (at + 2 < text.size() && text[at + 1] == '\x80' && (text[at + 2] == '\xA8' || text[at + 2] == '\xA9')) {
            return {text[at + 2] == '\xA8' ? "\\u2028" : "\\u2029", 3};
        }
        return {};
    default:
        return {};
    }
}

// Appends the text as the inside of a single-quoted script string. Base64 text has nothing
// to escape and is appended in one piece.
void AppendQuotedScriptText(std::string& script, std::string_view text)
{
    std::size_t safeFrom = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const Escape escape = EscapeAt(text, at);
        if (escape.text.empty()) {
            ++at;
            continue;
        }
        script.append(text, safeFrom, at - safeFrom);
        script.append(escape.text);
        at += escape.length;
        safeFrom = at;
    }
    script.append(text, safeFrom, text.size() - safeFrom);
}

// The path as it stands inside a string of the message. The JSON writer escapes quotes,
// backslashes and every non-ASCII character, so a folder such as a user's accented name would
// otherwise not be found there and would leak into the exported page.
std::string AsInJsonText(const std::string& path)
{
    std::string quoted = ZLWriteCompactJson(Json::Value(path));
    while (!quoted.empty() && quoted.back() == '\n') {
        quoted.pop_back();
    }
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
        return path;
    }
    return quoted.substr(1, quoted.size() - 2);
}

void AppendFlagCall(std::string& script, std::string_view call, bool flag)
{
    script.append(call);
    script.append(flag ? "1" : "0");
    script.append(");");
}

}

std::string ZLViewManager::BuildWebExportScript(const std::string& inspectorTemplate, bool relationshipViewMode,
                                                bool flattenTree, bool showOffsets, const std::string& workingFolder)
{
    const std::string full =
        BuildFullUpdatesJson(std::string(), false, true, AsInJsonText(workingFolder), 0.0, "attachments");
    std::string script;
    script.reserve(kScriptStart.size() + full.size() + kScriptEnd.size() + 256 +
                   (relationshipViewMode ? inspectorTemplate.size() : 0));
    script.append(kScriptStart);
    AppendQuotedScriptText(script, full);
    script.append("');");
    if (relationshipViewMode) {
        script.append("window.mainApp.setInspectorTemplate('");
        AppendQuotedScriptText(script, inspectorTemplate);
        script.append("');");
        script.append("window.mainApp.switchToRelationshipView();");
        AppendFlagCall(script, "window.mainApp.setRelationshipViewTreeFlattened(", flattenTree);
        AppendFlagCall(script, "window.mainApp.setRelationshipViewShowOffsets(", showOffsets);
    }
    script.append(kScriptEnd);
    return script;
}
