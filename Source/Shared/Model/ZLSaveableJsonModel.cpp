#include "Model/ZLSaveableJsonModel.h"

#include <json/value.h>

ZLSaveableJsonModel::ZLSaveableJsonModel() = default;

ZLSaveableJsonModel::~ZLSaveableJsonModel() = default;

namespace {

bool IsWritten(std::string_view name, std::span<const std::string_view> writtenKeys)
{
    for (std::string_view key : writtenKeys) {
        if (key == name)
            return true;
    }
    return false;
}

}

void ZLSaveableJsonModel::KeepUnknownMembers(const Json::Value& json,
                                             std::span<const std::string_view> writtenKeys)
{
    keptMembers.reset();
    if (!json.isObject())
        return;
    // Member names are read in place: a file of known members costs no copy at all.
    for (auto member = json.begin(); member != json.end(); ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (name == nullptr || IsWritten(std::string_view(name, static_cast<std::size_t>(end - name)), writtenKeys))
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
