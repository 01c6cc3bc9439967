#pragma once

#include <map>

#include "Platform/Pasteboard.h"

// A pasteboard inside the process: the Linux program keeps one, so two running programs do
// not paste between each other.
class MemoryPasteboard : public Pasteboard {
public:
    std::int64_t declareTypes(const std::vector<std::string>& types) override;
    bool setData_forType(const std::string& data, const std::string& type) override;
    std::optional<std::string> availableTypeFromArray(const std::vector<std::string>& types) const override;
    std::optional<std::string> dataForType(const std::string& type) const override;
    std::int64_t changeCount() const override { return m_changeCount; }

private:
    std::vector<std::string> m_types;
    std::map<std::string, std::string> m_data;
    std::int64_t m_changeCount = 0;
};
