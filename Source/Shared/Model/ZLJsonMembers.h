#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Typed look-ups of JSON object members for the readers. A member that is absent, or whose
// value is of a type the reader cannot take without the JSON library throwing, is reported
// as missing, so every reader refuses bad input through its own error message instead of
// letting a library exception escape.
namespace ZLJsonMembers {

inline const Json::Value* Find(const Json::Value& object, const char* key)
{
    if (!object.isObject())
        return nullptr;
    return object.find(key, key + std::char_traits<char>::length(key));
}

inline bool Has(const Json::Value& object, const char* key)
{
    return Find(object, key) != nullptr;
}

inline bool ReadString(const Json::Value& object, const char* key, std::string& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr || !member->isString())
        return false;
    out = member->asString();
    return true;
}

inline bool ReadInt(const Json::Value& object, const char* key, int& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr || !member->isInt())
        return false;
    out = member->asInt();
    return true;
}

inline bool ReadInt64(const Json::Value& object, const char* key, std::int64_t& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr || !member->isInt64())
        return false;
    out = member->asInt64();
    return true;
}

// Numbers are taken as flags too (non-zero is true), as the JSON library converts them.
inline bool ReadBool(const Json::Value& object, const char* key, bool& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr || !(member->isBool() || member->isNumeric()))
        return false;
    out = member->asBool();
    return true;
}

}
