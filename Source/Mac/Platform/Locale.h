#pragma once

#include <string>

// The user's region settings, as date patterns in the platform's pattern letters ("M/d/yy",
// "EEEE, d MMMM y": d day, M month, y year, E weekday; quoted text is literal).
class Locale {
public:
    virtual ~Locale() = default;

    virtual std::string shortDatePattern() const = 0;
    virtual std::string longDatePattern() const = 0;
};
