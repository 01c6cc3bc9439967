#include "Model/Ranges/ZLRangeKinds.h"

#include "Library/Guid.h"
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
    return meta->GetFirstRangeProperty();
}

ZLRangeProperty* RangePropertyNamed(const std::string& name, ZLTimeline* timeline)
{
    ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr;
    return meta ? meta->FindRangePropertyByName(name) : nullptr;
}

}
