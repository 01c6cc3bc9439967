/*
 * Reads and writes one named colour of a template as JSON or XML. Each reader gathers and checks
 * its values first, then passes them to a shared builder, finishes the initialisation and switches
 * undo recording on. Both accept an older colour value in place of a swatch name and convert it to
 * the nearest palette name, and the writers put out the swatch name.
 */
#include "Model/ZLNamedColor.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMColor.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLTemplateItemCoding.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;

namespace {

// Returns the colour with undo recording still off. The caller has to run FinishInit and then
// switch recording on, so that nothing set while loading is recorded.
std::unique_ptr<ZLNamedColor> MakeColor(const FMLibrary::Guid& id, const std::string& name,
                                        const std::string& swatch, int sortOrder)
{
    auto color = std::make_unique<ZLNamedColor>();
    color->SetRecordUndo(false);
    color->SetId(id);
    color->SetName(name);
    color->SetColor(swatch);
    color->SetSortOrder(sortOrder);
    return color;
}

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"guid", "name", "sortOrder", "swatchColor"};
// Stops the build when a key is added out of order. The legacy "color" is deliberately not among
// the keys: it counts as unknown, so it is kept and written out again.
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

// Checks the guid and the name first, then the colour; the first failure ends the read before an
// object is created.
std::unique_ptr<ZLNamedColor> ZLNamedColor::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    FMLibrary::Guid id;
    std::string name;
    if (!ZLTemplateItemCoding::ReadJsonGuidAndName(json, "Color", id, name, error))
        return nullptr;
    std::string swatch;
    // The swatch name wins when both forms are present. A "swatchColor" that is not text counts as
    // missing, so the legacy member is tried next.
    if (!ZLJsonMembers::ReadString(json, "swatchColor", swatch)) {
        std::string legacy;
        if (!ZLJsonMembers::ReadString(json, "color", legacy)) {
            error.code = 3;
            error.message = "Color does not have color";
            return nullptr;
        }
        // Older files kept "#rrggbb"; a text of no known form counts as opaque black.
        swatch = FMLibrary::NearestColorName(FMLibrary::FMColor::TryParse(legacy).value_or(FMLibrary::FMColor()));
    }
    // Stays -1 when the member is missing, is not a number or does not fit an int. A fraction is
    // cut, so 2.7 becomes 2.
    int sortOrder = -1;
    ZLJsonMembers::ReadInt(json, "sortOrder", sortOrder);

    auto color = MakeColor(id, name, swatch, sortOrder);
    color->KeepUnknownMembers(json, kWrittenKeys);
    color->FinishInit();
    color->SetRecordUndo(true);
    return color;
}

std::unique_ptr<ZLNamedColor> ZLNamedColor::FromXml(const FMXmlElement& element, ZLTimeline* timeline, int,
                                                    ErrorReport& error)
{
    const auto id = ZLTemplateItemCoding::ReadXmlId(element, timeline, "ZLNamedColor", error);
    if (!id)
        return nullptr;
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr) {
        ZLTemplateItemCoding::FailMissingXmlChild("ZLNamedColor", "Name", error);
        return nullptr;
    }
    std::string swatch;
    // The presence of the element decides, not its content: an empty "SwatchColor" still wins over
    // an older "Color".
    if (const FMXmlElement* swatchColor = element.GetChild("SwatchColor")) {
        swatch = swatchColor->GetValue();
    } else if (const FMXmlElement* legacy = element.GetChild("Color")) {
        // Older files kept four numbers; anything else reads as opaque black.
        swatch = FMLibrary::NearestColorName(legacy->GetColor());
    } else {
        ZLTemplateItemCoding::FailMissingXmlChild("ZLNamedColor", "Color", error);
        return nullptr;
    }
    const FMXmlElement* sortOrder = element.GetChild("SortOrder");

    auto color = MakeColor(*id, name->GetValue(), swatch, sortOrder != nullptr ? sortOrder->GetInt() : -1);
    color->FinishInit();
    color->SetRecordUndo(true);
    return color;
}

// Writes no "Color" element, so a colour read from the older form is saved with its palette name
// alone.
std::unique_ptr<FMXmlElement> ZLNamedColor::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("NamedColor");
    element->AddChild("GUID", GetId());
    element->AddChild("Name", GetName());
    element->AddChild("SwatchColor", GetColor());
    element->AddChild("SortOrder", GetSortOrder());
    return element;
}

Json::Value ZLNamedColor::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    // Starts from a new object each time, and the members kept by FromJson are added at the end.
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "name") = GetName();
    Member(json, "swatchColor") = GetColor();
    Member(json, "sortOrder") = GetSortOrder();
    AddKeptMembers(json);
    return json;
}
