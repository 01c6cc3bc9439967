/*
 * Turns the page's raw input into model terms: comma-separated ids become Guids and then the
 * events the timeline has, and doubles become whole numbers. Range properties are looked up in the
 * timeline's meta template, and without a template the lookups give null. Nothing here changes the
 * timeline.
 */
#include "Model/Timeline/ZLTimelineOperations.h"

#include <cmath>

#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangeNumbers.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLTimeline.h"

namespace ZLTimelineOperations {

std::vector<FMLibrary::Guid> SplitGuidList(const std::string& text)
{
    std::vector<FMLibrary::Guid> ids;
    for (const std::string& piece : FMLibrary::SplitString(text, ","))
        ids.emplace_back(piece);
    return ids;
}

std::vector<ZLEvent*> ListedEvents(const ZLTimeline& timeline, const std::string& text)
{
    std::vector<ZLEvent*> events;
    for (const FMLibrary::Guid& id : SplitGuidList(text)) {
        if (ZLEvent* event = timeline.GetEvent(id))
            events.push_back(event);
    }
    return events;
}

ZLRangeProperty* FindRangeProperty(const ZLTimeline& timeline, const FMLibrary::Guid& id)
{
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    return metaTemplate ? metaTemplate->GetRangeProperty(id) : nullptr;
}

ZLRangeProperty* RangePropertyOrFirst(const ZLTimeline& timeline, ZLRangeProperty* rangeProperty)
{
    if (rangeProperty)
        return rangeProperty;
    const ZLTemplate* metaTemplate = timeline.GetMetaTemplate();
    return metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
}

bool PageNumberToInt64(double value, std::int64_t& out)
{
    // Tested before the clamp, since NaN has no place in an ordered range. On false the caller's
    // value stays untouched.
    if (!std::isfinite(value))
        return false;
    out = ZLRangeNumbers::ClampToInt64(value);
    return true;
}

}
