#include "Library/FMXmlAttribute.h"

namespace FMLibrary {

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
