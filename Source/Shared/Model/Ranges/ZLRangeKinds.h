#pragma once

#include <json/value.h>

#include <memory>

namespace ZLRangeKinds {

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

}
