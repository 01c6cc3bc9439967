#pragma once

#include <string>

#include "Platform/Locale.h"

// The user's date patterns on Linux: the locale's date format (nl_langinfo's D_FMT) written
// in the platform's pattern letters. The C library knows no long date format, so the long
// pattern spells the month out in the short format's order of day, month and year.
class LinuxLocale : public Locale {
public:
    // The locale the environment names (LC_ALL, LC_TIME, LANG) when the name is empty;
    // the C locale when the named one is not installed.
    explicit LinuxLocale(const std::string& name = std::string());

    std::string shortDatePattern() const override { return m_short; }
    std::string longDatePattern() const override { return m_long; }

    // "%d.%m.%Y" → "dd.MM.y", "%m/%d/%y" → "MM/dd/yy"; letters outside conversions quoted.
    static std::string PatternFromConversions(const std::string& format);

private:
    std::string m_short;
    std::string m_long;
};
