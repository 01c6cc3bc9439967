#pragma once

#include "Platform/Locale.h"

// Date patterns given by a test, in the platform's pattern letters.
class FixedLocale : public Locale {
public:
    FixedLocale(std::string shortPattern, std::string longPattern);

    std::string shortDatePattern() const override { return m_short; }
    std::string longDatePattern() const override { return m_long; }

private:
    std::string m_short;
    std::string m_long;
};
