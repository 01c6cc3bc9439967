// The readers that choose the kind: a range property by the type its entry names, a range
// value or a position by the kind of the axis it stands on.

#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeValue.h"

#include <json/value.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Ranges/ZLDateRangePosition.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLDateRangeValue.h"
#include "Model/Ranges/ZLIntegerRangePosition.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeValue.h"
#include "Model/Ranges/ZLRangeKinds.h"
#include "Model/ZLJsonMembers.h"

namespace {

// The axis that the element's child "RangeProperty" names; null with code 4 and the reader's
// message when the child is missing or names no axis.
ZLRangeProperty* NamedAxis(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline, const std::string& reader,
                           ErrorReport& error)
{
    const FMLibrary::FMXmlElement* name = element.GetChild("RangeProperty");
    if (!name) {
        error.Fail(4, reader + " missing RangeProperty element");
        return nullptr;
    }
    // The pointer is lent, not owned: nothing in these readers frees it. A name the timeline does
    // not know comes back as null and fails below with the same code 4 as a missing child, only
    // the message differing.
    ZLRangeProperty* property = ZLRangeKinds::RangePropertyNamed(name->GetString(), timeline);
    if (!property) {
        error.Fail(4, reader + " contains invalid RangeProperty element");
    }
    return property;
}

// The concrete kinds behind a range property, null for the other kind (or none).
ZLDateRangeProperty* AsDates(ZLRangeProperty* property)
{
    // Both tests must agree: the type name picks the kind and the cast makes sure that the object
    // really is of that class. A null property stops at the first test, so callers may pass a
    // failed lookup straight in.
    return property && property->GetTypeName() == "date" ? dynamic_cast<ZLDateRangeProperty*>(property) : nullptr;
}

ZLIntegerRangeProperty* AsIntegers(ZLRangeProperty* property)
{
    return property && property->GetTypeName() == "integer" ? dynamic_cast<ZLIntegerRangeProperty*>(property)
                                                             : nullptr;
}

}

std::unique_ptr<ZLRangeProperty> ZLRangeProperty::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                           int fileVersion, ErrorReport& error)
{
    // A missing type and an unknown one both fail with code 4; the separate check only gives the
    // first its own message.
    if (!ZLJsonMembers::Has(json, "type")) {
        return error.Fail(4, "range property type is missing");
    }
    std::string type;
    ZLJsonMembers::ReadString(json, "type", type);
    // The match is exact, so "Date" or "dates" ends at the unknown type message below. The kind's
    // reader is given the whole object, not just the type, and reports its own failures through
    // the same error.
    if (type == "date") {
        return ZLDateRangeProperty::FromJson(json, timeline, fileVersion, error);
    }
    if (type == "integer") {
        return ZLIntegerRangeProperty::FromJson(json, timeline, fileVersion, error);
    }
    return error.Fail(4, "range property type is unknown (expect date or integer)");
}

std::unique_ptr<ZLRangeProperty> ZLRangeProperty::FromXml(const FMLibrary::FMXmlElement& element,
                                                          ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    const FMLibrary::FMXmlElement* type = element.GetChild("Type");
    if (!type) {
        return error.Fail(4, "ZLRangeProperty missing Type element");
    }
    // The same choice as in FromJson, made on the text of the child "Type". A further kind of axis
    // needs a branch in both readers, and a test like AsDates for the value and position readers
    // below.
    if (type->GetString() == "date") {
        return ZLDateRangeProperty::FromXml(element, timeline, fileVersion, error);
    }
    if (type->GetString() == "integer") {
        return ZLIntegerRangeProperty::FromXml(element, timeline, fileVersion, error);
    }
    return error.Fail(4, "ZLRangeProperty contains invalid type element (not date or integer)");
}

std::unique_ptr<ZLRangeValue> ZLRangeValue::FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                     int fileVersion, ErrorReport& error)
{
    // The axis found here only picks the kind and is not handed on, since FromJson of the kinds
    // takes none. A null axis passes through AsDates and AsIntegers and ends at the code 3
    // message.
    ZLRangeProperty* property = ZLRangeKinds::RangePropertyForJson(json, timeline);
    if (AsDates(property)) {
        return ZLDateRangeValue::FromJson(json, timeline, fileVersion, error);
    }
    if (AsIntegers(property)) {
        return ZLIntegerRangeValue::FromJson(json, timeline, fileVersion, error);
    }
    return error.Fail(3, "Range value contains invalid range property (not date or integer)");
}

std::shared_ptr<ZLRangeValue> ZLRangeValue::SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                           int fileVersion, ErrorReport& error)
{
    // The members are found once, here, and handed to the kind's reader with the axis they name.
    const ZLRangeKinds::FoundValueMembers found = ZLRangeKinds::FindValueMembers(json);
    // The found members are held by pointer, so json has to stay alive and unchanged until the
    // kind's reader returns.
    ZLRangeProperty* property = ZLRangeKinds::RangePropertyForMember(found.rangeProperty, timeline);
    if (ZLDateRangeProperty* dates = AsDates(property)) {
        return ZLDateRangeValue::SharedFromFoundJson(json, found, dates, timeline, fileVersion, error);
    }
    if (ZLIntegerRangeProperty* integers = AsIntegers(property)) {
        return ZLIntegerRangeValue::SharedFromFoundJson(json, found, integers, timeline, fileVersion, error);
    }
    // No axis at all and an axis of neither kind share this message, as in FromJson; the XML
    // reader tells the two apart.
    error.Fail(3, "Range value contains invalid range property (not date or integer)");
    return nullptr;
}

std::unique_ptr<ZLRangeValue> ZLRangeValue::FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                    int fileVersion, ErrorReport& error)
{
    ZLRangeProperty* property = NamedAxis(element, timeline, "ZLRangeValue", error);
    // NamedAxis has already put its code and message in error, so this returns without a second
    // Fail.
    if (!property) {
        return nullptr;
    }
    // The kind's reader is handed the axis found here rather than finding it a second time.
    if (ZLDateRangeProperty* dates = AsDates(property)) {
        return ZLDateRangeValue::FromXmlOnAxis(element, dates, timeline, fileVersion, error);
    }
    if (ZLIntegerRangeProperty* integers = AsIntegers(property)) {
        return ZLIntegerRangeValue::FromXmlOnAxis(element, integers, timeline, fileVersion, error);
    }
    // Reached only with an axis that exists but passes neither kind test; a missing or unknown
    // name has returned above.
    return error.Fail(4, "ZLRangeValue contains invalid RangeProperty element (not date or integer)");
}

std::unique_ptr<ZLRangePosition> ZLRangePosition::FromXml(const FMLibrary::FMXmlElement& element,
                                                          ZLTimeline* timeline, int fileVersion, ErrorReport& error)
{
    ZLRangeProperty* property = NamedAxis(element, timeline, "ZLRangePosition", error);
    if (!property) {
        return nullptr;
    }
    // The position readers take the typed axis and no timeline: here the timeline serves only to
    // look the axis up by name.
    if (ZLDateRangeProperty* dates = AsDates(property)) {
        return ZLDateRangePosition::FromXml(element, dates, fileVersion, error);
    }
    if (ZLIntegerRangeProperty* integers = AsIntegers(property)) {
        return ZLIntegerRangePosition::FromXml(element, integers, fileVersion, error);
    }
    // As in ZLRangeValue::FromXml, this is left for an axis that was found but is neither kind.
    return error.Fail(4,
                                 "ZLRangePosition contains invalid RangeProperty element (not date or integer)");
}
