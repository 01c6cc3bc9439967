/*
 * Keeps the declared types apart from their data. A copy first declares its types, which empties
 * the pasteboard, and then sets the data for each, so a type can be available while it has no data
 * yet.
 */
#include "Platform/Headless/MemoryPasteboard.h"

#include <algorithm>

std::int64_t MemoryPasteboard::declareTypes(const std::vector<std::string>& types)
{
    m_types = types;
    m_data.clear();
    // Setting data does not raise the count, so a copy of several types counts as one change.
    return ++m_changeCount;
}

bool MemoryPasteboard::setData_forType(const std::string& data, const std::string& type)
{
    // Data of an undeclared type is refused, so each key of m_data is also in m_types.
    if (std::find(m_types.begin(), m_types.end(), type) == m_types.end())
        return false;
    m_data.insert_or_assign(type, data);
    return true;
}

std::optional<std::string> MemoryPasteboard::availableTypeFromArray(const std::vector<std::string>& types) const
{
    // The caller's order decides, not the declared one: asking for B, A when A, B are declared
    // gives B.
    for (const std::string& type : types) {
        if (std::find(m_types.begin(), m_types.end(), type) != m_types.end())
            return type;
    }
    return std::nullopt;
}

std::optional<std::string> MemoryPasteboard::dataForType(const std::string& type) const
{
    const auto found = m_data.find(type);
    if (found == m_data.end())
        return std::nullopt;
    return found->second;
}
