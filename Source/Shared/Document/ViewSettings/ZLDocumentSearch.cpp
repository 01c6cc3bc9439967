// The page's filter bar and saved filters, its search field (with jumps to typed positions),
// and the whole-view JSON the shell exports as an image or a web page.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include <string_view>

#include "Library/FMStringUtilities.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Ranges/ZLRangeParseReport.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;

namespace {

// Runs the timeline step in one event group; nothing without a timeline.
template <class Step>
void EditFilters(ZLDocument& document, const Step& step)
{
    // The group is held until after the step has run, so everything the step changes falls into
    // it, and the document's end-of-group work sees the finished result.
    auto group = document.OpenEventGroup();
    if (ZLTimeline* timeline = document.GetTimeline()) {
        step(*timeline);
    }
}

ZLRangeProperty* FirstRangeProperty(const ZLDocument& document)
{
    const ZLTemplate* metaTemplate = document.GetMetaTemplate();
    return metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
}

// An optional sign and digits, blanks around them allowed.
bool IsWholeNumber(std::string_view text)
{
    const std::string trimmed = FMLibrary::TrimString(text, " \t");
    // Skips a leading sign: "-12" is checked from index 1, "12" from index 0.
    size_t start = !trimmed.empty() && (trimmed[0] == '-' || trimmed[0] == '+') ? 1 : 0;
    // Catches text with no digits at all: for "" both sides are 0, for "+" both are 1. Without
    // this the loop would run zero times and accept them.
    if (start == trimmed.size()) {
        return false;
    }
    // Only the characters are checked, not the size of the number, so a digit string of any length
    // passes. A blank between digits, as in "1 2", fails.
    for (size_t i = start; i < trimmed.size(); ++i) {
        if (trimmed[i] < '0' || trimmed[i] > '9') {
            return false;
        }
    }
    return true;
}

// A jump to the position the text names on the range property, when the whole text reads as
// one. An integer range property reads any text (a word as 0), so there only a whole number
// jumps and other texts go on to search titles.
bool ReadJump(ZLRangeProperty& rangeProperty, const std::string& text, ZLSearchResult& result)
{
    if (rangeProperty.GetTypeName() == "integer" && !IsWholeNumber(text)) {
        return false;
    }
    const ZLRangeParseReport report =
        rangeProperty.ParsePositionReport(text, static_cast<int>(text.size()), 0);
    // Either condition means the text is not purely a position. The result has not been touched
    // yet, so PerformSearch can go on to the title search with it.
    if (!report.flag || !report.numbers.empty()) {
        return false;
    }
    // A jump selects no event and highlights nothing, so the id and the text are reset and only
    // the scroll position carries information.
    result.found = true;
    result.scrollPosition = report.value;
    result.eventId = Guid();
    result.text.clear();
    return true;
}

}

// ---- Filters ----

void ZLDocument::ShowAllEvents()
{
    // This outer group spans both calls, although SetFilterIsActive opens one of its own, so
    // switching the filter off and changing the lanes belong together.
    auto group = OpenEventGroup();
    SetFilterIsActive(false);
    ChangeLanesToType("None");
}

// The on/off state goes to the view manager, while the conditions and items below go to the
// timeline. Switching the filter off therefore passes on nothing but the flag. Without a view the
// call has no effect and IsFilterActive answers false.
void ZLDocument::SetFilterIsActive(bool active)
{
    auto group = OpenEventGroup();
    if (ViewManager) {
        ViewManager->SetFilterActive(active);
    }
}

bool ZLDocument::IsFilterActive() const
{
    return ViewManager && ViewManager->IsFilterActive();
}

void ZLDocument::SetCurrentFilterString(const std::string& conditions)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.SetCurrentFilterConditions(conditions); });
}

void ZLDocument::AddFilterItem(const std::string& logic, const std::string& scope, const std::string& value)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.AddFilterItem(logic, scope, value); });
}

void ZLDocument::RemoveFilterItem(const std::string& itemId)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.RemoveFilterItem(Guid(itemId)); });
}

std::uint32_t ZLDocument::FilterItemCount() const
{
    // No timeline and no current filter both count as zero items.
    const ZLFilter* filter = Timeline ? Timeline->GetCurrentFilter() : nullptr;
    return filter ? static_cast<std::uint32_t>(filter->GetItems().size()) : 0;
}

void ZLDocument::SaveCurrentFilter(const std::string& name)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.SaveCurrentFilter(name); });
}

void ZLDocument::LoadSavedFilter(const std::string& name)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.LoadSavedFilter(name); });
}

void ZLDocument::RemoveSavedFilter(const std::string& name)
{
    EditFilters(*this, [&](ZLTimeline& timeline) { timeline.DeleteSavedFilter(name); });
}

std::vector<std::string> ZLDocument::SavedFilterNames() const
{
    return Timeline ? Timeline->GetSavedFilterNames() : std::vector<std::string>();
}

// ---- Search ----

namespace {

// Packs a result for the page: an empty string when nothing was found, otherwise Base64 of a
// compact JSON object. Callers can tell the two apart by emptiness alone, since a found result
// always has its three members.
std::string SearchResultText(const ZLDocument& document, const ZLSearchResult& result)
{
    if (!result.found) {
        return {};
    }
    Json::Value object(Json::objectValue);
    // The explicit 64-bit type keeps positions that do not fit in 32 bits whole.
    object["scrollPosition"] = Json::Int64(result.scrollPosition);
    object["selectEventId"] = result.eventId.ToString();
    object["highlightString"] = result.text;
    // The highlighted text may hold quotes or non-ASCII characters; Base64 turns the whole object
    // into plain ASCII.
    return FMLibrary::Base64Encode(document.WriteJson(object));
}

}

// The relationship view with a flattened tree lists events by start; everything else by
// display id.
bool ZLDocument::SearchesInDisplayOrder()
{
    // False only when both settings are on; the flatten setting is not even read outside the
    // relationship view. Both getters may store a default in the timeline, so this method cannot
    // be const.
    return !(IsRelationshipViewMode() && IsRelationshipViewTreeFlattened());
}

std::string ZLDocument::PerformSearch(const std::string& text)
{
    auto group = OpenEventGroup();
    ZLSearchResult result;
    if (text.empty() || !ViewManager) {
        return {};
    }
    ZLRangeProperty* rangeProperty = FirstRangeProperty(*this);
    // The jump is tried first, so text that reads as a position never reaches the title search.
    // With no range property, or when ReadJump declines, the view's own search supplies the
    // result.
    if (!rangeProperty || !ReadJump(*rangeProperty, text, result)) {
        result = ViewManager->PerformSearch(text, SearchesInDisplayOrder());
    }
    return SearchResultText(*this, result);
}

std::string ZLDocument::FindNext(const std::string& text)
{
    auto group = OpenEventGroup();
    if (!ViewManager) {
        return {};
    }
    // Stepping never tries a jump: even text that reads as a position is handed to the view's
    // search here.
    return SearchResultText(*this, ViewManager->FindNext(text, SearchesInDisplayOrder()));
}

std::string ZLDocument::FindPrevious(const std::string& text)
{
    auto group = OpenEventGroup();
    if (!ViewManager) {
        return {};
    }
    // Asks for the order in the same way as FindNext, so that both directions walk the events in
    // one sequence while the view mode stays the same.
    return SearchResultText(*this, ViewManager->FindPrevious(text, SearchesInDisplayOrder()));
}

// Callers must check valid before using the answer, because 0 is what a failed parse returns and
// may also be a real position.
std::int64_t ZLDocument::TimestampForPositionString(const std::string& text, bool& valid) const
{
    valid = false;
    ZLRangeProperty* rangeProperty = FirstRangeProperty(*this);
    std::unique_ptr<ZLRangePosition> position = rangeProperty ? rangeProperty->ParsePosition(text) : nullptr;
    if (!position) {
        return 0;
    }
    valid = true;
    return position->GetValue();
}

// ---- Export ----

std::string ZLDocument::EntireJsonForExport(const std::string& skin, bool omitCollapsedLanes, double textSize)
{
    return ViewManager ? ViewManager->BuildFullUpdatesJson(skin, omitCollapsedLanes, false, "", textSize, "")
                       : std::string();
}

std::string ZLDocument::EntireJsonForWebExport()
{
    if (!ViewManager) {
        return {};
    }
    // These getters may write defaults into the timeline, so they run before the script is built.
    // The named locals also keep three adjacent booleans in the right order for the call.
    const bool relationshipView = IsRelationshipViewMode();
    const bool flattened = IsRelationshipViewTreeFlattened();
    const bool offsets = ShouldRelationshipViewShowOffsets();
    return ViewManager->BuildWebExportScript(TemplateJsonForDisplay(), relationshipView, flattened, offsets,
                                             GetWorkingFolder());
}

std::vector<std::string> ZLDocument::AttachedFileListForWebExport() const
{
    return Timeline ? Timeline->GetAttachedFilePaths() : std::vector<std::string>();
}
