#include "Model/ZLAttachment.h"

#include <json/value.h>

#include "Library/FMXmlElement.h"

std::unique_ptr<FMLibrary::FMXmlElement> ZLAttachment::ToXml(const std::string&)
{
    return FMLibrary::FMXmlElement::Create("Attachment");
}

Json::Value ZLAttachment::ToJson(const std::string&)
{
    return GetKeptJson();
}
