/*
 * Carries the JSON members a record's writer does not know from one read to the next save:
 * KeepUnknownMembers copies them aside, and AddKeptMembers puts them into the object ToJson
 * builds.
 */
#include "Model/ZLSaveableJsonModel.h"

#include <json/value.h>

#include "Model/ZLJsonMembers.h"

ZLSaveableJsonModel::ZLSaveableJsonModel() = default;

// Defined here because the header only forward-declares Json::Value, and deleting keptMembers
// needs the complete type.
ZLSaveableJsonModel::~ZLSaveableJsonModel() = default;

void ZLSaveableJsonModel::KeepUnknownMembers(const Json::Value& json, std::span<const std::string_view> writtenKeys)
{
    keptMembers.reset();
    if (!json.isObject())
        return;
    // Member names are read in place: a file of known members costs no copy at all.
    auto key = writtenKeys.begin();
    const auto last = json.end();
    for (auto member = json.begin(); member != last; ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (name == nullptr)
            continue;
        const std::string_view memberName(name, static_cast<std::size_t>(end - name));
        int order = -1;
        // The key position never moves back, so unsorted keys would let written members be kept.
        // With keys "entity", "percentAllocated", "role", the member "notes" passes "entity",
        // stops before "percentAllocated" and is kept.
        while (key != writtenKeys.end() && (order = ZLJsonMembers::CompareName(*key, memberName)) < 0)
            ++key;
        if (key != writtenKeys.end() && order == 0)
            continue;
        if (!keptMembers)
            keptMembers = std::make_unique<Json::Value>(Json::objectValue);
        *keptMembers->demand(name, end) = *member;
    }
}

void ZLSaveableJsonModel::AddKeptMembers(Json::Value& json) const
{
    if (!keptMembers || !json.isObject())
        return;
    for (auto member = keptMembers->begin(); member != keptMembers->end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (json.find(name, end) == nullptr)
            *json.demand(name, end) = *member;
    }
}
