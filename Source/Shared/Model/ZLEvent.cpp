#include "Model/ZLEvent.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

ZLEvent::ZLEvent() = default;

ZLEvent::~ZLEvent()
{
    RemoveObserver(this);
}

void ZLEvent::FinishInit()
{
    AddObserver(this, ZLEventKeys::Children);
    AddObserver(this, ZLEventKeys::Values);
}

void ZLEvent::ObservableChanged(ZLEvent*, ZLEventKeys)
{
}

// The file forms are written by the event's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLEvent::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Event");
}

Json::Value ZLEvent::ToJson(const std::string&)
{
    return GetKeptJson();
}
