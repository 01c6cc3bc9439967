#pragma once

#include <json/value.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

class ZLRangeProperty;
class ZLTimeline;

// Helpers of the range kinds' source files.
namespace ZLRangeKinds {

// The axis a JSON range value stands on: the template's range property whose Guid the member
// "rangeProperty" names, or else the template's first; null when the template has none.
ZLRangeProperty* RangePropertyForJson(const Json::Value& json, ZLTimeline* timeline);
// The same from the member itself (null when the object has none), as a reader that found
// its members in one walk holds it.
ZLRangeProperty* RangePropertyForMember(const Json::Value* member, ZLTimeline* timeline);
// The members a JSON range value's writer writes, in byte order as the JSON library keeps
// them; a file's others are kept.
inline constexpr std::string_view kValueKeys[] = {"minimumZoom", "position", "rangeProperty", "span"};
// A JSON range value's members under those keys (null where absent), found in one walk, and
// whether it has others. The dispatching reader finds them once for the kind's reader.
struct FoundValueMembers {
    const Json::Value* zoom = nullptr;
    const Json::Value* position = nullptr;
    const Json::Value* rangeProperty = nullptr;
    const Json::Value* span = nullptr;
    bool others = false;
};
FoundValueMembers FindValueMembers(const Json::Value& json);

// The template's first range property with exactly this name, or null.
ZLRangeProperty* RangePropertyNamed(const std::string& name, ZLTimeline* timeline);

// Takes sole ownership of what the interface pointer holds when it is the concrete kind;
// otherwise leaves it where it is and returns null, so the caller can still read it.
template <class Concrete, class Interface>
std::unique_ptr<Concrete> Take(std::unique_ptr<Interface>& owned)
{
    auto* concrete = dynamic_cast<Concrete*>(owned.get());
    if (concrete == nullptr) {
        return nullptr;
    }
    owned.release();
    return std::unique_ptr<Concrete>(concrete);
}

// A new empty record owned by Holder: a unique_ptr, or a shared_ptr made with its control
// block in the same allocation, for readers whose record is shared at once.
template <class Holder>
Holder Make()
{
    using Record = typename Holder::element_type;
    if constexpr (std::is_same_v<Holder, std::shared_ptr<Record>>) {
        return std::make_shared<Record>();
    } else {
        return std::make_unique<Record>();
    }
}

// The page forms fill a caller's object or list. Anything else (text, a number) is left as
// it is rather than letting the JSON library throw.
inline bool CanSetMembersOn(const Json::Value& object)
{
    return object.isObject() || object.isNull();
}

inline bool CanAppendTo(const Json::Value& list)
{
    return list.isArray() || list.isNull();
}

// A JSON number that is a whole number within the signed 64-bit range: an integer, or a
// floating-point number without a fraction. Anything else (text, 42.5, 2^63) is refused.
inline bool ReadWholeNumber(const Json::Value& json, std::int64_t& out)
{
    if (json.isInt64()) {
        out = json.asInt64();
        return true;
    }
    if (!json.isDouble()) {
        return false;
    }
    const double number = json.asDouble();
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (!std::isfinite(number) || std::trunc(number) != number || number >= kLimit || number < -kLimit) {
        return false;
    }
    out = static_cast<std::int64_t>(number);
    return true;
}


}
