// The filters' place in the timeline's files: the current filter and the saved filters, read
// into the timeline without undo and written in byte order of their names (the map's order).

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Timeline/ZLTimelineFileSteps.h"
#include "Model/ZLJsonMembers.h"
#include "Model/Filter/ZLFilter.h"

namespace {

// A later filter of the same name takes the place of an earlier one.
void KeepSavedFilter(ZLTimeline& timeline, std::unique_ptr<ZLFilter> filter)
{
    // An entry that yields no filter is skipped, and the rest of the list is still read.
    if (!filter)
        return;
    if (ZLFilter* earlier = timeline.GetSavedFilter(filter->GetName()))
        timeline.RemoveSavedFilter(earlier);
    timeline.AddSavedFilter(std::move(filter));
}

}

// Undo recording is not switched off here, so the caller must pass a timeline that has it off
// already, as StartReading gives. Saved filters are added to those the timeline holds; nothing is
// cleared first.
void ZLTimeline::FileSteps::ReadFilters(ZLTimeline& timeline, const Json::Value& json, ErrorReport& error)
{
    if (const Json::Value* current = ZLJsonMembers::Find(json, "currentFilter"))
        timeline.SetCurrentFilter(ZLFilter::FromJson(*current, &timeline, error));
    const Json::Value* saved = ZLJsonMembers::Find(json, "savedFilters");
    // A missing list, or a member that is no array, counts as no saved filters, and nothing is put
    // into error for it.
    if (saved == nullptr || !saved->isArray())
        return;
    for (const Json::Value& element : *saved)
        KeepSavedFilter(timeline, ZLFilter::FromJson(element, &timeline, error));
}

void ZLTimeline::FileSteps::ReadFilters(ZLTimeline& timeline, const FMLibrary::FMXmlElement& root, ErrorReport& error)
{
    if (const FMLibrary::FMXmlElement* current = root.GetChild("CurrentFilter"))
        timeline.SetCurrentFilter(ZLFilter::FromXml(*current, &timeline, error));
    if (const FMLibrary::FMXmlElement* saved = root.GetChild("SavedFilters")) {
        for (const FMLibrary::FMXmlElement* element : saved->GetChildren("Filter"))
            KeepSavedFilter(timeline, ZLFilter::FromXml(*element, &timeline, error));
    }
}

void ZLTimeline::FileSteps::WriteFilters(ZLTimeline& timeline, Json::Value& json, const std::string& documentPath)
{
    // The package object may already hold members from an earlier write: without a current filter
    // the old member has to go, or reading would bring it back.
    if (ZLFilter* current = timeline.GetCurrentFilter())
        json["currentFilter"] = current->ToJson(documentPath);
    else
        json.removeMember("currentFilter");
    // A fresh array takes the place of any old list, and it is written even when there are no
    // saved filters.
    Json::Value& saved = json["savedFilters"] = Json::Value(Json::arrayValue);
    for (const auto& [name, filter] : timeline.GetSavedFilters())
        saved.append(filter->ToJson(documentPath));
}

// Children are appended without a look at what root already holds, so this is for one call per
// root; a second call would add the elements again.
void ZLTimeline::FileSteps::WriteFilters(ZLTimeline& timeline, FMLibrary::FMXmlElement& root,
                                         const std::string& documentPath)
{
    if (ZLFilter* current = timeline.GetCurrentFilter()) {
        auto element = current->ToXml(documentPath);
        element->SetName("CurrentFilter");
        root.AddChild(std::move(element));
    }
    FMLibrary::FMXmlElement* saved = root.AddChild("SavedFilters");
    for (const auto& [name, filter] : timeline.GetSavedFilters()) {
        auto element = filter->ToXml(documentPath);
        element->SetName("Filter");
        saved->AddChild(std::move(element));
    }
}
