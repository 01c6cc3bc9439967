/*
 * Carries out edits of bookmarks and filters that callers ask for by Guid or by name; a bookmark
 * or saved filter that is not found leaves everything as it was. Filters pass between the current
 * one and the saved ones as text: saving builds a new filter from the current one's description,
 * and loading builds a new current filter from a saved one's conditions. The two are therefore
 * separate objects, and adding items to the current filter leaves the saved ones alone.
 */
#include "Model/ZLTimeline.h"

#include "Library/FMStringUtilities.h"
#include "Model/ZLBookmark.h"
#include "Model/Filter/ZLFilter.h"
#include "Model/Filter/ZLFilterItem.h"

using FMLibrary::Guid;

void ZLTimeline::CreateBookmark(const std::string& name, std::int64_t timestamp, double unitScale)
{
    AddBookmark(ZLBookmark_Auto::Create(timestamp, unitScale, Guid::NewGuid(), name));
}

void ZLTimeline::DeleteBookmark(const Guid& bookmarkId)
{
    if (ZLBookmark* bookmark = GetBookmark(bookmarkId))
        RemoveBookmark(bookmark);
}

void ZLTimeline::RenameBookmark(const Guid& bookmarkId, const std::string& name)
{
    if (ZLBookmark* bookmark = GetBookmark(bookmarkId))
        bookmark->SetName(name);
}

namespace {

const char* const kCurrentFilterName = "Current Filter";

}  // namespace

void ZLTimeline::SetCurrentFilterConditions(const std::string& conditions)
{
    SetCurrentFilter(ZLFilter::Create(kCurrentFilterName, conditions, this));
}

void ZLTimeline::AddFilterItem(const std::string& logic, const std::string& scope, const std::string& value)
{
    // AddItem needs a filter to work on, so the first item starts one with empty conditions.
    if (!GetCurrentFilter())
        SetCurrentFilterConditions("");
    // "AND NOT" gives the logic "AND " and the negate "NOT"; only the upper-case word leaves
    // the logic text.
    std::string itemLogic = logic;
    std::string negate;
    if (FMLibrary::ContainsIgnoreCase(logic, "NOT")) {
        negate = "NOT";
        FMLibrary::ReplaceAll(itemLogic, "NOT", "");
    }
    GetCurrentFilter()->AddItem(ZLFilterItem(itemLogic, negate, scope, value, Guid::NewGuid()), this);
    // The item went into the filter object already in place, so the change is announced here.
    NotifyObservers(ZLTimelineKeys::CurrentFilter);
}

void ZLTimeline::RemoveFilterItem(const Guid& itemId)
{
    if (!GetCurrentFilter())
        return;
    GetCurrentFilter()->RemoveItem(itemId, this);
    // Sent even when no item has this Guid.
    NotifyObservers(ZLTimelineKeys::CurrentFilter);
}

void ZLTimeline::SaveCurrentFilter(const std::string& name)
{
    if (!GetCurrentFilter())
        return;
    const std::string description = GetCurrentFilter()->GetDescription(this);
    // A current filter whose description is empty is not saved.
    if (!description.empty())
        AddSavedFilter(ZLFilter::Create(name, description, this));
}

void ZLTimeline::LoadSavedFilter(const std::string& name)
{
    // The saved filter's own conditions: its compiled description of no conditions at all
    // would read back as an item that matches everything.
    if (const ZLFilter* saved = GetSavedFilter(name))
        SetCurrentFilterConditions(saved->GetConditions());
}

void ZLTimeline::DeleteSavedFilter(const std::string& name)
{
    if (ZLFilter* saved = GetSavedFilter(name))
        RemoveSavedFilter(saved);
}

// Names come in the order of the saved filters' map, as copies that stay valid when filters are
// removed later.
std::vector<std::string> ZLTimeline::GetSavedFilterNames() const
{
    std::vector<std::string> names;
    for (const auto& [name, filter] : GetSavedFilters())
        names.push_back(name);
    return names;
}
