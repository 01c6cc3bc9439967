#pragma once

#include <string>

// The system's log. Each call writes one line exactly as given, "%" and all.
class SystemLog {
public:
    virtual ~SystemLog() = default;

    virtual void log(const std::string& line) = 0;
};
