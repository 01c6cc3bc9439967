/*
 * Hands back the two format strings it was given, without checking or interpreting them: the
 * constructor sets both, each setter replaces one, and the next call of the matching getter
 * answers the new text.
 */
#include "Library/ZLSettableDateFormatDelegate.h"

#include <utility>

ZLSettableDateFormatDelegate::ZLSettableDateFormatDelegate(std::string shortFormat, std::string longFormat)
    : m_shortFormat(std::move(shortFormat))
    , m_longFormat(std::move(longFormat))
{
}

std::string ZLSettableDateFormatDelegate::GetShortDateFormat()
{
    return m_shortFormat;
}

std::string ZLSettableDateFormatDelegate::GetLongDateFormat()
{
    return m_longFormat;
}

void ZLSettableDateFormatDelegate::SetShortDateFormat(const std::string& format)
{
    m_shortFormat = format;
}

void ZLSettableDateFormatDelegate::SetLongDateFormat(const std::string& format)
{
    m_longFormat = format;
}
