#pragma once

#include <string>
#include <type_traits>
#include <typeinfo>

// How the platform writes an object into a text, as a format's "%@" does: "<ClassName: 0x…>",
// and "(null)" for none.
std::string ObjectDescription(const void* address, const std::type_info& type);

template <class T>
std::string DescribeObject(const T* object)
{
    if (!object)
        return "(null)";
    // The whole object's address and class, also when it is seen through a base.
    if constexpr (std::is_polymorphic_v<T>)
        return ObjectDescription(dynamic_cast<const void*>(object), typeid(*object));
    else
        return ObjectDescription(object, typeid(T));
}
