/*
 * Carries event text to and from the platform's pasteboard under one private type, so that text
 * from other sources is not taken for events.
 */
#include "App/HostServices/ZLBRGClipboardDelegate.h"

#include "Library/FMStringUtilities.h"
#include "Platform/Pasteboard.h"

ZLBRGClipboardDelegate::ZLBRGClipboardDelegate(Pasteboard& pasteboard)
    : m_pasteboard(pasteboard)
{
}

void ZLBRGClipboardDelegate::SetEventData(const std::string& text)
{
    m_pasteboard.declareTypes({kEventDataType});
    m_pasteboard.setData_forType(text, kEventDataType);
}

std::string ZLBRGClipboardDelegate::GetEventData()
{
    if (!HasEventData())
        return {};
    // The data can still be missing although the type was offered, so both are checked.
    const std::optional<std::string> data = m_pasteboard.dataForType(kEventDataType);
    if (!data || !FMLibrary::IsValidUtf8(*data))
        return {};
    return *data;
}

bool ZLBRGClipboardDelegate::HasEventData()
{
    return m_pasteboard.availableTypeFromArray({kEventDataType}).has_value();
}
