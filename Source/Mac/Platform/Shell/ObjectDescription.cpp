/*
 * Writes an object as its readable class name and address, falling back to the raw type name when
 * demangling fails.
 */
#include "Platform/Shell/ObjectDescription.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

std::string ObjectDescription(const void* address, const std::type_info& type)
{
    if (!address)
        return "(null)";
    int status = 0;
    // The demangler allocates its text with malloc, so it is released with free.
    const std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                           std::free);
    const std::string name = status == 0 && demangled ? demangled.get() : type.name();
    char pointer[32];
    std::snprintf(pointer, sizeof(pointer), "%p", address);
    return "<" + name + ": " + pointer + ">";
}
