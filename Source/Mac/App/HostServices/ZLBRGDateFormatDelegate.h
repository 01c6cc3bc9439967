#pragma once

#include <string>

#include "Library/ZLDateFormatDelegate.h"

class Locale;

// The user's date formats: the locale's short and long patterns converted once from the
// platform's pattern letters to the calendar's %-conversions.
class ZLBRGDateFormatDelegate : public ZLDateFormatDelegate {
public:
    explicit ZLBRGDateFormatDelegate(Locale& locale);

    std::string GetShortDateFormat() override;
    std::string GetLongDateFormat() override;

    // "M/d/yy" → "%m/%d/%Y", "EEEE, d MMMM y" → "EEEE, %d %B %Y": day, month and year forms
    // become %-conversions; every other letter and all literal text stay as they are.
    static std::string ConvertDatePattern(const std::string& pattern);

private:
    Locale& m_locale;
    // Filled on first use and kept for the process; an empty result is asked again.
    std::string m_shortFormat;
    std::string m_longFormat;
};
