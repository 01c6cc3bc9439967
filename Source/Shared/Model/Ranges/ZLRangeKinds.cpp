/*
 * Finds the axis a range value belongs to, by Guid or by name, and picks out a JSON value's known
 * members in one walk. The lookups go through the timeline's template and give null without a
 * timeline or template.
 */
#include "Model/Ranges/ZLRangeKinds.h"

#include "Library/Guid.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

#include <algorithm>

namespace ZLRangeKinds {

ZLRangeProperty* RangePropertyForJson(const Json::Value& json, ZLTimeline* timeline)
{
    return RangePropertyForMember(ZLJsonMembers::Find(json, "rangeProperty"), timeline);
}

static_assert(std::ranges::is_sorted(kValueKeys), "in byte order, as the JSON library keeps members");

FoundValueMembers FindValueMembers(const Json::Value& json)
{
    const Json::Value* members[std::size(kValueKeys)];
    FoundValueMembers found;
    found.others = ZLJsonMembers::FindEach(json, kValueKeys, members);
    // The indexes follow the order of kValueKeys, so a key added there shifts those after it and
    // these lines must change too.
    found.zoom = members[0];
    found.position = members[1];
    found.rangeProperty = members[2];
    found.span = members[3];
    return found;
}

ZLRangeProperty* RangePropertyForMember(const Json::Value* member, ZLTimeline* timeline)
{
    ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr;
    if (!meta) {
        return nullptr;
    }
    // The id is read in place: every range value of a file names its axis.
    std::string_view guid;
    if (ZLJsonMembers::ReadText(member, guid)) {
        // A Guid that matches no axis is treated like a missing member and falls through to the
        // first axis.
        if (ZLRangeProperty* named = meta->GetRangeProperty(FMLibrary::Guid(guid))) {
            return named;
        }
    }
    return meta->GetFirstRangeProperty();
}

ZLRangeProperty* RangePropertyNamed(const std::string& name, ZLTimeline* timeline)
{
    ZLTemplate* meta = timeline ? timeline->GetMetaTemplate() : nullptr;
    // Unlike the Guid lookup, an unmatched name does not fall back to the first axis.
    return meta ? meta->FindRangePropertyByName(name) : nullptr;
}

}
