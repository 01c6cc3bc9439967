#include "Library/FMXmlAttribute.h"

#include <tinyxml2.h>

#include "Library/FMXmlEscape.h"

namespace FMLibrary {

FMXmlAttribute::FMXmlAttribute(const tinyxml2::XMLAttribute& attribute)
    : FMXmlNode(CleanParsedXmlText(attribute.Name()), CleanParsedXmlText(attribute.Value()))
{
}

std::unique_ptr<FMXmlAttribute> FMXmlAttribute::Create(const tinyxml2::XMLAttribute& attribute)
{
    return std::make_unique<FMXmlAttribute>(attribute);
}

std::string FMXmlAttribute::ToString(int) const
{
    std::string buffer;
    AppendTo(buffer);
    return buffer;
}

void FMXmlAttribute::AppendTo(std::string& buffer) const
{
    buffer += GetName();
    buffer += "=\"";
    AppendEscapedValue(buffer);
    buffer += '"';
}

}
