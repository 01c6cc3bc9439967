#include "Model/ZLEntityEventDependency.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLRangePosition.h"

ZLEntityEventDependency::ZLEntityEventDependency() = default;

ZLEntityEventDependency::~ZLEntityEventDependency() = default;

void ZLEntityEventDependency::SetResultingPosition(std::unique_ptr<ZLRangePosition> position)
{
    resultingPosition = std::move(position);
}

// The file forms are written by the entity's reader and writer code; until then the record
// writes its bare element and the object it was read from.
std::unique_ptr<FMLibrary::FMXmlElement> ZLEntityEventDependency::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("EntityEventDependency");
}

Json::Value ZLEntityEventDependency::ToJson(const std::string&)
{
    return GetKeptJson();
}
