#pragma once

#include "Platform/SystemLog.h"

// The system log of the Linux program: standard error, one whole line per write, so lines
// from different threads never mix.
class LinuxSystemLog : public SystemLog {
public:
    void log(const std::string& line) override;
};
