// The file forms of an integer axis: one entry of a template's "rangeProperties" (JSON) or its
// "IntegerRangeProperty" element (XML).

#include "Model/Ranges/ZLIntegerRangeProperty.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include <optional>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"

namespace {

// 400 pixels then cover 10, 1,000,000,000 and 1,000 units.
constexpr double kMinUnitScale = 0.025;
constexpr double kMaxUnitScale = 2500000.0;
constexpr double kDefaultUnitScale = 2.5;

// A child that is absent is no error here, unlike Name or IsMandatory. An element with
// MinUnitScale 0.5 and no MaxUnitScale gives 0.5 for the first and the fallback 2500000 for the
// second.
double ScaleOf(const FMLibrary::FMXmlElement& element, const char* name, double fallback)
{
    const FMLibrary::FMXmlElement* child = element.GetChild(name);
    return child ? child->GetDouble() : fallback;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"defaultUnitScale", "guid", "isMandatory", "maxUnitScale",
                                             "minUnitScale", "name", "sortOrder", "type"};
// Checked while compiling, so a key inserted out of order stops the build instead of reaching the
// code that is handed this list.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Only the guid is required; every other member has a default. The values are gathered in locals
// first, so a refused entry never gets as far as making a property.
std::unique_ptr<ZLIntegerRangeProperty> ZLIntegerRangeProperty::FromJson(const Json::Value& json, ZLTimeline*, int,
                                                                         ErrorReport& error)
{
    std::string guid;
    if (!ZLJsonMembers::ReadString(json, "guid", guid)) {
        return error.Fail(3, "Integer Range Property does not have valid guid");
    }
    // These defaults stand for members the entry lacks, since the results of the reads below are
    // ignored. An entry holding only a guid becomes a mandatory axis named "Range" with scales
    // 0.025, 2500000 and 2.5 and sort order 0.
    std::string name = "Range";
    double minimum = kMinUnitScale;
    double maximum = kMaxUnitScale;
    double standard = kDefaultUnitScale;
    bool mandatory = true;
    int sortOrder = 0;
    ZLJsonMembers::ReadString(json, "name", name);
    ZLJsonMembers::ReadDouble(json, "minUnitScale", minimum);
    ZLJsonMembers::ReadDouble(json, "maxUnitScale", maximum);
    ZLJsonMembers::ReadDouble(json, "defaultUnitScale", standard);
    ZLJsonMembers::ReadBool(json, "isMandatory", mandatory);
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);

    auto property = std::make_unique<ZLIntegerRangeProperty>();
    // Members outside kWrittenKeys are held on the property, and ToJson puts them back through
    // AddKeptMembers, so loading and saving doesn't drop them.
    property->KeepUnknownMembers(json, kWrittenKeys);
    // The qualified name calls the record's own setter directly, without virtual dispatch. The id,
    // name and sort order are handled this way throughout these readers and writers.
    property->ZLIntegerRangeProperty_Auto::SetId(FMLibrary::Guid(guid));
    property->ZLIntegerRangeProperty_Auto::SetName(name);
    property->SetMinUnitScale(minimum);
    property->SetMaxUnitScale(maximum);
    property->SetDefaultUnitScale(standard);
    property->SetIsMandatory(mandatory);
    property->ZLIntegerRangeProperty_Auto::SetSortOrder(sortOrder);
    // Comes after the setters, so filling in the loaded values happens before recording for undo
    // is switched on.
    property->SetRecordUndo(true);
    return property;
}

// Stricter than FromJson: the id, Name and IsMandatory must all be there, while the three scales
// and SortOrder may be absent. All required children are looked up before the property is made, so
// a failure leaves nothing half filled.
std::unique_ptr<ZLIntegerRangeProperty> ZLIntegerRangeProperty::FromXml(const FMLibrary::FMXmlElement& element,
                                                                        ZLTimeline* timeline, int,
                                                                        ErrorReport& error)
{
    // An older file's integer "ID" gets a new Guid, which the timeline maps it to.
    const std::optional<FMLibrary::Guid> id =
        ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLIntegerRangeProperty", error);
    // ReadXmlId was handed the error report, so no message is set here as it is for the children
    // below.
    if (!id) {
        return nullptr;
    }
    const FMLibrary::FMXmlElement* nameChild = element.GetChild("Name");
    if (!nameChild) {
        return error.Fail(4, "ZLIntegerRangeProperty missing Name element");
    }
    // FromJson takes a missing flag as true; here it ends the reading with code 4.
    const FMLibrary::FMXmlElement* mandatoryChild = element.GetChild("IsMandatory");
    if (!mandatoryChild) {
        return error.Fail(4, "ZLIntegerRangeProperty missing IsMandatory element");
    }
    const FMLibrary::FMXmlElement* sortChild = element.GetChild("SortOrder");

    auto property = std::make_unique<ZLIntegerRangeProperty>();
    property->ZLIntegerRangeProperty_Auto::SetId(*id);
    property->ZLIntegerRangeProperty_Auto::SetName(nameChild->GetString());
    property->SetMinUnitScale(ScaleOf(element, "MinUnitScale", kMinUnitScale));
    property->SetMaxUnitScale(ScaleOf(element, "MaxUnitScale", kMaxUnitScale));
    property->SetDefaultUnitScale(ScaleOf(element, "DefaultUnitScale", kDefaultUnitScale));
    property->SetIsMandatory(mandatoryChild->GetBool());
    // Without the child the order is -1, not the 0 that FromJson uses, so an axis from such an XML
    // file differs from one whose JSON entry lacks "sortOrder".
    property->ZLIntegerRangeProperty_Auto::SetSortOrder(sortChild ? sortChild->GetInt() : -1);
    property->SetRecordUndo(true);
    return property;
}

// Child names must match those FromXml asks for, since it finds them by name. The kept JSON
// members are not written in this form.
std::unique_ptr<FMLibrary::FMXmlElement> ZLIntegerRangeProperty::ToXml(const std::string&)
{
    auto element = FMLibrary::FMXmlElement::Create("IntegerRangeProperty");
    element->AddChild("GUID", ZLIntegerRangeProperty_Auto::GetId());
    element->AddChild("Name", ZLIntegerRangeProperty_Auto::GetName());
    // FromXml above never reads this child; it is what ZLRangeProperty::FromXml picks the reader
    // of the kind by.
    element->AddChild("Type", GetTypeName());
    element->AddChild("MinUnitScale", GetMinUnitScale());
    element->AddChild("MaxUnitScale", GetMaxUnitScale());
    element->AddChild("DefaultUnitScale", GetDefaultUnitScale());
    element->AddChild("IsMandatory", IsMandatory());
    element->AddChild("SortOrder", ZLIntegerRangeProperty_Auto::GetSortOrder());
    return element;
}

// The order of these assignments doesn't matter, because the JSON library sorts members by key. A
// member added here must also be entered in kWrittenKeys, or a loaded file's old value for it
// would be kept as an unknown one.
Json::Value ZLIntegerRangeProperty::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = ZLIntegerRangeProperty_Auto::GetId().ToString();
    Member(json, "name") = ZLIntegerRangeProperty_Auto::GetName();
    Member(json, "type") = GetTypeName();
    Member(json, "minUnitScale") = GetMinUnitScale();
    Member(json, "maxUnitScale") = GetMaxUnitScale();
    Member(json, "defaultUnitScale") = GetDefaultUnitScale();
    Member(json, "isMandatory") = IsMandatory();
    Member(json, "sortOrder") = ZLIntegerRangeProperty_Auto::GetSortOrder();
    // Returns the members FromJson set aside; a property that did not come from JSON went through
    // no such step.
    AddKeptMembers(json);
    return json;
}
