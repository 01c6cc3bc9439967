/*
 * Picks the date or the integer span class from the type name of the range property, then leaves
 * creating, reading and writing to that class. Callers handle the result through the common
 * ZLRangeSpan interface and own it.
 */
#include "Model/ZLDependencyOffset.h"

#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLDateRangeSpan.h"
#include "Model/Ranges/ZLIntegerRangeSpan.h"
#include "Model/Ranges/ZLRangeProperty.h"

namespace ZLDependencyOffset {

namespace {

// A null property counts as not a date, so Zero and FromJson then fall back to the integer span.
bool IsDateKind(const ZLRangeProperty* rangeProperty)
{
    return rangeProperty && rangeProperty->GetTypeName() == "date";
}

}  // namespace

std::unique_ptr<ZLRangeSpan> Zero(const ZLRangeProperty* rangeProperty)
{
    if (IsDateKind(rangeProperty))
        return ZLDateRangeSpan_Auto::Create(ZLTimeSpan());
    return ZLIntegerRangeSpan_Auto::Create(0);
}

std::unique_ptr<ZLRangeSpan> FromJson(const Json::Value& json, const ZLRangeProperty* rangeProperty,
                                      ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    if (IsDateKind(rangeProperty))
        return ZLDateRangeSpan::FromJson(json, timeline, fileVersion, error);
    return ZLIntegerRangeSpan::FromJson(json, timeline, fileVersion, error);
}

std::unique_ptr<ZLRangeSpan> FromXml(const FMLibrary::FMXmlElement& element, const ZLRangeProperty* rangeProperty,
                                     ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    if (IsDateKind(rangeProperty))
        return ZLDateRangeSpan::FromXml(element, timeline, fileVersion, error);
    // Stricter than FromJson: the integer reader runs only for an axis that names itself
    // "integer", so a null property yields null here.
    if (rangeProperty && rangeProperty->GetTypeName() == "integer")
        return ZLIntegerRangeSpan::FromXml(element, timeline, fileVersion, error);
    return nullptr;
}

void AddElement(FMLibrary::FMXmlElement& parent, ZLRangeSpan* offset, const std::string& documentPath)
{
    if (!offset)
        return;
    auto child = offset->ToXml(documentPath);
    // The rename must come before AddChild, since the move gives the element away and leaves child
    // empty.
    child->SetName("Offset");
    parent.AddChild(std::move(child));
}

}
