#pragma once

#include <json/value.h>

#include <cstdint>
#include <string>

// Typed look-ups of JSON object members for the readers. A member that is absent, or whose
// value is of a type the reader cannot take without the JSON library throwing, is reported
// as missing, so every reader refuses bad input through its own error message instead of
// letting a library exception escape. Numbers are read as the JSON library always read
// them (a fractional number in range is cut to its integer part); null, text, lists and
// objects are not numbers.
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
    if (member == nullptr)
        return false;
    const bool fits = member->isIntegral() ? member->isInt()
                                           : member->isDouble() && member->asDouble() >= -2147483648.0 &&
                                                 member->asDouble() <= 2147483647.0;
    if (!fits)
        return false;
    out = member->asInt();
    return true;
}

inline bool ReadInt64(const Json::Value& object, const char* key, std::int64_t& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr)
        return false;
    const bool fits = member->isIntegral() ? member->isInt64()
                                           : member->isDouble() && member->asDouble() >= -9223372036854775808.0 &&
                                                 member->asDouble() < 9223372036854775808.0;
    if (!fits)
        return false;
    out = member->asInt64();
    return true;
}

// Any JSON number; an integer is widened.
inline bool ReadDouble(const Json::Value& object, const char* key, double& out)
{
    const Json::Value* member = Find(object, key);
    if (member == nullptr || !member->isNumeric())
        return false;
    out = member->asDouble();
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

// The page's forms, where a member that is missing or of another type reads as the empty
// text, false, 0 or no elements.
inline std::string StringOrEmpty(const Json::Value& object, const char* key)
{
    std::string text;
    ReadString(object, key, text);
    return text;
}

inline bool BoolOrFalse(const Json::Value& object, const char* key)
{
    bool flag = false;
    ReadBool(object, key, flag);
    return flag;
}

inline int IntOrZero(const Json::Value& object, const char* key)
{
    int value = 0;
    ReadInt(object, key, value);
    return value;
}

inline const Json::Value& ArrayOrEmpty(const Json::Value& object, const char* key)
{
    static const Json::Value none(Json::arrayValue);
    const Json::Value* member = Find(object, key);
    return member != nullptr && member->isArray() ? *member : none;
}

// The writers' form: the member of an object under a name that lives as long as the program
// (a string literal), which the JSON library then keeps without copying it. A file's worth of
// records saves a copy and a release per member this way.
template <std::size_t N>
inline Json::Value& Member(Json::Value& object, const char (&name)[N])
{
    return object[Json::StaticString(name)];
}

}
