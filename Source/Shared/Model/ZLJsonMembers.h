#pragma once

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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

// Each reader also takes the member itself (null when absent), as FindEach gives it.
inline bool ReadString(const Json::Value* member, std::string& out)
{
    if (member == nullptr || !member->isString())
        return false;
    out = member->asString();
    return true;
}

inline bool ReadString(const Json::Value& object, const char* key, std::string& out)
{
    return ReadString(Find(object, key), out);
}

// The text in place, without a copy; valid while the member lives.
inline bool ReadText(const Json::Value* member, std::string_view& out)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    if (member == nullptr || !member->isString() || !member->getString(&begin, &end))
        return false;
    out = std::string_view(begin, static_cast<std::size_t>(end - begin));
    return true;
}

inline bool ReadInt(const Json::Value* member, int& out)
{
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

inline bool ReadInt(const Json::Value& object, const char* key, int& out)
{
    return ReadInt(Find(object, key), out);
}

inline bool ReadInt64(const Json::Value* member, std::int64_t& out)
{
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

inline bool ReadInt64(const Json::Value& object, const char* key, std::int64_t& out)
{
    return ReadInt64(Find(object, key), out);
}

// Any JSON number; an integer is widened.
inline bool ReadDouble(const Json::Value* member, double& out)
{
    if (member == nullptr || !member->isNumeric())
        return false;
    out = member->asDouble();
    return true;
}

inline bool ReadDouble(const Json::Value& object, const char* key, double& out)
{
    return ReadDouble(Find(object, key), out);
}

// Numbers are taken as flags too (non-zero is true), as the JSON library converts them.
inline bool ReadBool(const Json::Value* member, bool& out)
{
    if (member == nullptr || !(member->isBool() || member->isNumeric()))
        return false;
    out = member->asBool();
    return true;
}

inline bool ReadBool(const Json::Value& object, const char* key, bool& out)
{
    return ReadBool(Find(object, key), out);
}

// The three-way byte order of a key and a member name, the order in which the library keeps
// members. Written out: names are short and mostly differ in their first bytes, where a call
// into the C library per step costs more than the comparison itself.
inline int CompareName(std::string_view key, std::string_view name)
{
    const std::size_t shorter = key.size() < name.size() ? key.size() : name.size();
    for (std::size_t at = 0; at < shorter; ++at) {
        const auto keyByte = static_cast<unsigned char>(key[at]);
        const auto nameByte = static_cast<unsigned char>(name[at]);
        if (keyByte != nameByte)
            return keyByte < nameByte ? -1 : 1;
    }
    return key.size() == name.size() ? 0 : (key.size() < name.size() ? -1 : 1);
}

// The members of an object under each of the keys, found in one walk instead of a search
// per key; null where the object has none (or is no object). The keys come in byte order,
// the order in which the library keeps members. Answers whether the object has members
// under none of the keys.
template <std::size_t N>
bool FindEach(const Json::Value& object, const std::string_view (&keys)[N], const Json::Value* (&found)[N])
{
    for (const Json::Value*& member : found)
        member = nullptr;
    if (!object.isObject())
        return false;
    bool others = false;
    std::size_t key = 0;
    // The end is asked for once: each call into the library builds an iterator.
    const auto last = object.end();
    for (auto member = object.begin(); member != last; ++member) {
        const char* end = nullptr;
        const char* name = member.memberName(&end);
        if (name == nullptr)
            continue;
        const std::string_view memberName(name, static_cast<std::size_t>(end - name));
        int order = -1;
        while (key < N && (order = CompareName(keys[key], memberName)) < 0)
            ++key;
        if (key < N && order == 0)
            found[key++] = &*member;
        else
            others = true;
    }
    return others;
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
