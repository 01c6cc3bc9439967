#pragma once

#include <mutex>
#include <vector>

#include "Platform/SystemLog.h"

// Keeps every line for a test to read. Safe from any thread.
class RecordingSystemLog : public SystemLog {
public:
    void log(const std::string& line) override;

    std::vector<std::string> lines() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};
