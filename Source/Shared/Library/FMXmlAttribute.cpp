/*
 * Serialises an attribute straight into the caller's buffer; the string form wraps that.
 */
#include "Library/FMXmlAttribute.h"

#include "Library/FMXmlEscape.h"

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
    // A raw value must arrive already escaped: a bare quote would end it early.
    if (IsRaw()) {
        buffer += GetValue();
    } else {
        AppendXmlAttributeEscaped(buffer, GetValue());
    }
    buffer += '"';
}

}
