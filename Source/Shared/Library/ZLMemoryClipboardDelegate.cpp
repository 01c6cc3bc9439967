/*
 * Keeps one text in an optional, so that an empty text still counts as data until Clear is called.
 */
#include "Library/ZLMemoryClipboardDelegate.h"

void ZLMemoryClipboardDelegate::SetEventData(const std::string& text)
{
    m_eventData = text;
}

std::string ZLMemoryClipboardDelegate::GetEventData()
{
    return m_eventData.value_or(std::string());
}

bool ZLMemoryClipboardDelegate::HasEventData()
{
    return m_eventData.has_value();
}

void ZLMemoryClipboardDelegate::Clear()
{
    m_eventData.reset();
}
