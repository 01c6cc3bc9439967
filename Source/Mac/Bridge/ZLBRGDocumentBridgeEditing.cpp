// Bookmarks, find and replace, undo and redo, the clipboard, CSV export and import, the to-do
// list and the onboarding suggestions.

#include "Bridge/ZLBRGDocumentBridge.h"

#include <cmath>
#include <cstdint>

#include "Bridge/ZLBRGDocument.h"
#include "Model/ZLTimeline.h"

namespace {

// 2^63: the first double past the 64-bit range; every double below it converts exactly.
constexpr double kTimestampLimit = 9223372036854775808.0;

}

// ---- Bookmarks ----

void ZLBRGDocumentBridge::addBookmarkWithName_timestamp_scale(const std::string& name, double timestamp,
                                                              double scale)
{
    // Converting a NaN, an infinity or a value past the 64-bit range is undefined: such a
    // timestamp names no place on the timeline, so no bookmark is made.
    const double whole = std::trunc(timestamp);
    // The bounds are uneven because the signed 64-bit range is: -2^63 is itself a valid value and
    // passes, while 2^63 is one past the largest and is turned away. trunc hands NaN and the
    // infinities through unchanged, so testing the truncated value catches them too. The largest
    // double below the limit, 9223372036854774784, still passes.
    if (!std::isfinite(whole) || whole < -kTimestampLimit || whole >= kTimestampLimit)
        return;
    // The fraction is already gone, cut towards zero, so 1500.9 is stored as 1500 and -1500.9 as
    // -1500. The scale goes on as given; only the timestamp is checked here.
    wrappedDoc->AddBookmark(name, static_cast<std::int64_t>(whole), scale);
}

void ZLBRGDocumentBridge::removeBookmark(const std::string& bookmarkId)
{
    wrappedDoc->RemoveBookmark(bookmarkId);
}

void ZLBRGDocumentBridge::renameBookmark_name(const std::string& bookmarkId, const std::string& name)
{
    wrappedDoc->RenameBookmark(bookmarkId, name);
}

// ---- Find and replace, undo and the clipboard ----

void ZLBRGDocumentBridge::find_andReplaceWith_includeTitles_properties_tags_entityNames_bookmarks(
    const std::string& find, const std::string& replacement, bool titles, bool properties, bool tags,
    bool entityNames, bool bookmarks)
{
    wrappedDoc->FindAndReplace(find, replacement, titles, properties, tags, entityNames, bookmarks);
}

bool ZLBRGDocumentBridge::canUndo()
{
    return wrappedDoc->CanUndo();
}

bool ZLBRGDocumentBridge::canRedo()
{
    return wrappedDoc->CanRedo();
}

// Runs the undo without asking canUndo first, so a caller that wants to know whether there is a
// step to take back has to ask before calling. The same holds for redo and canRedo.
void ZLBRGDocumentBridge::undo()
{
    wrappedDoc->Undo();
}

void ZLBRGDocumentBridge::redo()
{
    wrappedDoc->Redo();
}

void ZLBRGDocumentBridge::cutSelection()
{
    wrappedDoc->CutSelection();
}

void ZLBRGDocumentBridge::copySelection()
{
    wrappedDoc->CopySelection();
}

bool ZLBRGDocumentBridge::canPaste()
{
    return wrappedDoc->CanPaste();
}

// Goes straight to the document without consulting canPaste, which exists for callers that need
// the answer beforehand.
void ZLBRGDocumentBridge::paste()
{
    wrappedDoc->Paste();
}

void ZLBRGDocumentBridge::duplicateSelection()
{
    wrappedDoc->DuplicateSelection();
}

// ---- Search and export ----

std::string ZLBRGDocumentBridge::performSearchForString(const std::string& text)
{
    return wrappedDoc->PerformSearch(text);
}

// The search text comes in afresh with each call and is not kept by the bridge, so a caller
// stepping through matches with this and findPreviousForString passes the text every time.
std::string ZLBRGDocumentBridge::findNextForString(const std::string& text)
{
    return wrappedDoc->FindNext(text);
}

std::string ZLBRGDocumentBridge::findPreviousForString(const std::string& text)
{
    return wrappedDoc->FindPrevious(text);
}

std::string ZLBRGDocumentBridge::entireJsonStringForExportUsingSkin_andTextSize_omitCollapsedLanes(
    const std::string& skin, double textSize, bool omitCollapsedLanes)
{
    // The last two arguments change places: the selector has the text size before the flag, the
    // document has the flag before the size. A double and a bool convert to each other silently,
    // so the selector's order would still compile, and a size of 12.0 would arrive as true while a
    // false flag would arrive as a size of 0.
    return wrappedDoc->EntireJsonForExport(skin, omitCollapsedLanes, textSize);
}

std::string ZLBRGDocumentBridge::entireJsonStringForWebExport()
{
    return wrappedDoc->EntireJsonForWebExport();
}

std::vector<std::string> ZLBRGDocumentBridge::attachedFileListForWebExport()
{
    return wrappedDoc->AttachedFileListForWebExport();
}

// ---- CSV ----

bool ZLBRGDocumentBridge::exportCSV_dateform_timeform_delimiter(const std::string& path, int dateForm,
                                                                bool twentyFourHour, bool comma)
{
    // The bool result is the caller's only word from this call on whether the export worked, so it
    // is passed back rather than dropped.
    return wrappedDoc->ExportCsv(path, dateForm, twentyFourHour, comma);
}

// First of two steps. The path and the two format flags are given only here; importCsvSecondModal
// takes just the mapping and the split flags, so it relies on what the document holds from this
// call and has to come after it.
std::string ZLBRGDocumentBridge::importCsvFirstModal_withComma_withHeader(const std::string& path, bool comma,
                                                                         bool header)
{
    return wrappedDoc->ImportCsvFirstModal(path, comma, header);
}

void ZLBRGDocumentBridge::importCsvSecondModal_commaInternalDelimiter_pipeInternalDelimiter(
    const std::string& mapping, bool commaSplit, bool pipeSplit)
{
    wrappedDoc->ImportCsvSecondModal(mapping, commaSplit, pipeSplit);
}

// Hands back a reference, not a copy, so a caller that needs the report for longer than the
// document lives must copy it.
const ZLCsvImportReport& ZLBRGDocumentBridge::csvImportReport()
{
    return wrappedDoc->GetCsvImportReport();
}

void ZLBRGDocumentBridge::setCsvDayMonthOrder(int order)
{
    wrappedDoc->SetCsvDayMonthOrder(order);
}

std::size_t ZLBRGDocumentBridge::eventCount()
{
    const ZLTimeline* timeline = wrappedDoc->GetTimeline();
    // A document with no timeline counts as zero events, so a result of 0 does not tell a missing
    // timeline from an empty one.
    return timeline ? timeline->GetEvents().size() : 0;
}

// ---- To-dos and suggestions ----

void ZLBRGDocumentBridge::addTodoItem(const std::string& text)
{
    wrappedDoc->AddTodoItem(text);
}

void ZLBRGDocumentBridge::editTodoItemWithId_newText(const std::string& todoId, const std::string& text)
{
    wrappedDoc->EditTodoItem(todoId, text);
}

void ZLBRGDocumentBridge::markTodoItemWithId_complete(const std::string& todoId, bool complete)
{
    wrappedDoc->MarkTodoItem(todoId, complete);
}

// The ids arrive together in one string and are passed on unsplit, so taking them apart is left to
// the document. The two suggestion calls below work the same way.
void ZLBRGDocumentBridge::deleteTodoItemsWithIds(const std::string& todoIds)
{
    wrappedDoc->DeleteTodoItems(todoIds);
}

// The index is signed and is not checked against the length of the list here, so a negative or too
// large value reaches the document as it is.
void ZLBRGDocumentBridge::moveTodoItem_toIndex(const std::string& todoId, int index)
{
    wrappedDoc->MoveTodoItem(todoId, index);
}

void ZLBRGDocumentBridge::markSuggestionsWithIds(const std::string& suggestionIds)
{
    wrappedDoc->MarkSuggestionsComplete(suggestionIds);
}

void ZLBRGDocumentBridge::deleteSuggestionsWithIds(const std::string& suggestionIds)
{
    wrappedDoc->DeleteSuggestions(suggestionIds);
}
