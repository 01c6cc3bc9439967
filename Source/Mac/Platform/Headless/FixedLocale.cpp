/*
 * Stores the two patterns as given, without checking their letters.
 */
#include "Platform/Headless/FixedLocale.h"

#include <utility>

FixedLocale::FixedLocale(std::string shortPattern, std::string longPattern)
    : m_short(std::move(shortPattern))
    , m_long(std::move(longPattern))
{
}
