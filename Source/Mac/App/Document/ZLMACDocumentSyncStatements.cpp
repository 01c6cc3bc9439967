/*
 * Turns the document's sync requests into JavaScript calls on window.mainApp and hands them to
 * evaluate. Each statement is sent only when the page is ready; otherwise it is dropped, not kept
 * for later, so a caller has to ask again. Absent JSON becomes an empty string between the quotes.
 */
#include "App/Document/ZLMACDocument.h"

#include <cstdio>

namespace {

// A text put between single quotes of a statement: it may come from a file or a server (an
// error naming a project path), so it must not end the quotes early.
std::string QuotedText(const std::string& text)
{
    // One pass over the input keeps added backslashes from being escaped again. The text it's
    // becomes it\'s, and a line break becomes a backslash and the letter n, since a quoted
    // JavaScript string cannot span lines.
    std::string escaped;
    for (const char character : text) {
        switch (character) {
        case '\\': escaped += "\\\\"; break;
        case '\'': escaped += "\\'"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        default: escaped += character;
        }
    }
    return escaped;
}

std::string Fixed(double value)
{
    // Large enough for any double: the longest %f text has a sign, 309 digits, a point and six
    // decimals, 317 characters before the terminator.
    char buffer[400];
    std::snprintf(buffer, sizeof(buffer), "%f", value);
    std::string text(buffer);
    // The C locale setting decides the decimal mark. With a comma, 240.5 would print as 240,500000
    // and reach the page as two arguments; here it becomes 240.500000.
    for (char& character : text) {
        if (character == ',')
            character = '.';
    }
    return text;
}

}

// ---- Statements for the sync panel and its dialogs (once the page is ready) ----

void ZLMACDocument::webkitShowSyncBinder_width_jsonData_errorMessage_isLoading(
    bool show, double width, const std::optional<std::string>& json, const std::optional<std::string>& errorMessage,
    bool isLoading)
{
    if (!pageIsReady())
        return;
    // The head ends inside the quoted JSON, and both endings below begin by closing that quote. A
    // shown binder of width 240 starts with showSyncBinder(1,240.000000,' and the tree.
    const std::string head = std::string("window.mainApp.showSyncBinder(") + (show ? "1" : "0") + "," + Fixed(width)
                             + ",'" + json.value_or(std::string());
    // An empty message counts as none, and the loading state is then written as false whatever the
    // caller passed.
    if (errorMessage && !errorMessage->empty())
        evaluate(head + "','" + QuotedText(*errorMessage) + "'," + (isLoading ? "true" : "false") + ");");
    else
        evaluate(head + "', null,false);");
}

void ZLMACDocument::webkitHideSyncBinder(bool animated)
{
    if (pageIsReady())
        evaluate(std::string("window.mainApp.hideSyncBinder(") + (animated ? "1" : "0") + ");");
}

void ZLMACDocument::webkitShowSyncSettingsModal(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.showSyncSettingsModal('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::webkitShowSyncItemStatusModal(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.showSyncItemStatusModal('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::webkitShowSyncManagerModal(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.showSyncManagerModal('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::webkitUpdateSyncManagerModal(const std::optional<std::string>& json)
{
    if (pageIsReady())
        evaluate("window.mainApp.updateSyncManagerModal('" + json.value_or(std::string()) + "');");
}

void ZLMACDocument::webkitExpandSyncItemInBinder(const std::string& itemId)
{
    // The binder menu passes its whole selection here, so the argument can be several ids joined
    // with commas.
    if (pageIsReady())
        evaluate("window.mainApp.expandSyncItemInBinder('" + itemId + "');");
}

void ZLMACDocument::webkitCollapseSyncItemInBinder(const std::string& itemId)
{
    if (pageIsReady())
        evaluate("window.mainApp.collapseSyncItemInBinder('" + itemId + "');");
}

void ZLMACDocument::webkitShowSyncLinkPopoverForItem(const std::string& itemId)
{
    if (pageIsReady())
        evaluate("window.mainApp.showSyncLinkPopover('" + itemId + "');");
}

void ZLMACDocument::webkitSelectAndScrollToEvents(const std::string& eventIds)
{
    // Takes one string of comma-joined event ids, as synchronizeRevealEventsClicked builds it.
    if (pageIsReady())
        evaluate("window.mainApp.selectAndScrollToEvents('" + eventIds + "');");
}
