#include "Model/Ranges/ZLRangeKinds.h"

#include "Library/Guid.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

namespace ZLRangeKinds {

ZLRangeProperty* RangePropertyForJson(const Json::Value& json, ZLTimeline* timeline)
{
    ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!meta) {
        return nullptr;
    }
    std::string guid;
    if (ZLJsonMembers::ReadString(json, "rangeProperty", guid)) {
        if (ZLRangeProperty* named = meta->GetRangeProperty(FMLibrary::Guid(guid))) {
            return named;
        }
    }
    const auto& axes = meta->GetRangeProperties();
    return axes.empty() ? nullptr : axes.begin()->second;
}

ZLRangeProperty* RangePropertyNamed(const std::string& name, ZLTimeline* timeline)
{
    ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!meta) {
        return nullptr;
    }
    for (const auto& [id, axis] : meta->GetRangeProperties()) {
        if (axis->GetName() == name) {
            return axis;
        }
    }
    return nullptr;
}

}
