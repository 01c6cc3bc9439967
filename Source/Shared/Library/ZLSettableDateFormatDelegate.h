#pragma once

#include <string>

#include "Library/ZLDateFormatDelegate.h"

// Date formats given by the host (or a test) rather than read from the system's locale.
class ZLSettableDateFormatDelegate : public ZLDateFormatDelegate {
public:
    ZLSettableDateFormatDelegate(std::string shortFormat, std::string longFormat);

    std::string GetShortDateFormat() override;
    std::string GetLongDateFormat() override;

    void SetShortDateFormat(const std::string& format);
    void SetLongDateFormat(const std::string& format);

private:
    std::string m_shortFormat;
    std::string m_longFormat;
};
