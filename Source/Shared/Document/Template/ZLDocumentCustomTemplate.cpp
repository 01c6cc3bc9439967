// Saving the template editor's object as a custom template file, from which new timelines
// are made later. The open timeline is not changed.

#include "Document/ZLDocument.h"
#include "Document/Template/ZLTemplateEditorItems.h"
#include "Document/ZLDocumentJson.h"

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMConsole.h"
#include "Library/FMData.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/Guid.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"

using FMLibrary::Guid;

namespace {

constexpr const char* kCustomTemplatesFolder = "CustomTemplates";
// The length of this extension is used twice: a file name must be longer than it, and
// SaveCustomTemplate cuts that many characters off the name to get the template's title.
constexpr std::string_view kTemplateExtension = ".xml";

using ZLJsonMembers::ArrayOrEmpty;
using ZLJsonMembers::BoolOrFalse;
using ZLJsonMembers::StringOrEmpty;

// A JSON array index is unsigned and the model's sort order is an int, so an index past INT32_MAX
// is held at INT32_MAX instead of turning negative in the cast.
int Position(Json::ArrayIndex index)
{
    return index > static_cast<Json::ArrayIndex>(INT32_MAX) ? INT32_MAX : static_cast<int>(index);
}

// Makes new properties from the editor's list. Each gets a new Guid and its array position as sort
// order. An element of unknown type is left out but still uses up its position: with an unknown
// type at index 1 of three, the result has sort orders 0 and 2, which keeps the order though not
// the numbering.
std::vector<std::unique_ptr<ZLProperty>> NewProperties(const Json::Value& object)
{
    std::vector<std::unique_ptr<ZLProperty>> properties;
    const Json::Value& elements = ArrayOrEmpty(object, "properties");
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        const Json::Value& element = elements[i];
        const auto kind = ZLPropertyTypes.find(StringOrEmpty(element, "type"));
        if (kind == ZLPropertyTypes.end()) {
            continue;
        }
        // Stays empty for every type that is not a list, even when the element carries options.
        ZLPropertyOptionList options;
        if (kind->second.kind == ZLPropertyType::kListKind) {
            // The editor's option identifiers are never kept: a custom template shares none
            // with the timeline it came from.
            for (const Json::Value& option : ArrayOrEmpty(element, "options")) {
                options.emplace_back(Guid::NewGuid().ToString(), StringOrEmpty(option, "name"));
            }
        }
        properties.push_back(ZLProperty_Auto::Create(
            false, BoolOrFalse(element, "calcFromChildren"), BoolOrFalse(element, "useForFadingEvents"), Position(i),
            Guid::NewGuid(), StringOrEmpty(element, "name"), kind->second, StringOrEmpty(element, "calculationMode"),
            StringOrEmpty(element, "icon"), options));
    }
    return properties;
}

// Returns null when no calendar can be made from the element, and NewRangeProperties then leaves
// the element out.
std::unique_ptr<ZLRangeProperty> NewDateRangeProperty(const Json::Value& element, int sortOrder)
{
    const Json::Value* calendarObject = ZLJsonMembers::Find(element, "calendar");
    // A missing calendar is passed on as an empty object, so the pointer is never followed when
    // Find returns null.
    std::unique_ptr<ZLCalendar> calendar =
        ZLDocument::CalendarFromEditorJson(calendarObject ? *calendarObject : Json::Value(Json::objectValue));
    if (!calendar) {
        return nullptr;
    }
    std::string minimum = StringOrEmpty(element, "minUnitScale");
    std::string maximum = StringOrEmpty(element, "maxUnitScale");
    // The limits are words, so their order has to come from the calendar's scale for each of them;
    // comparing the texts would order them by the alphabet. The swap must come before Create,
    // which is given the larger unit twice.
    if (calendar->UnitScaleForUnit(minimum) > calendar->UnitScaleForUnit(maximum)) {
        std::swap(minimum, maximum);
    }
    return ZLDateRangeProperty_Auto::Create(false, sortOrder, Guid::NewGuid(), StringOrEmpty(element, "name"),
                                            minimum, maximum, maximum, std::move(calendar));
}

std::unique_ptr<ZLRangeProperty> NewIntegerRangeProperty(const Json::Value& element, int sortOrder)
{
    // These limits hold for a member the editor did not send. The swap below also covers a mix of
    // sent and default values: a minimum of 3000000 with no maximum gives the range 2500000 to
    // 3000000.
    double minimum = 0.025;
    double maximum = 2500000.0;
    ZLJsonMembers::ReadDouble(element, "minUnitScale", minimum);
    ZLJsonMembers::ReadDouble(element, "maxUnitScale", maximum);
    if (maximum < minimum) {
        std::swap(minimum, maximum);
    }
    return ZLIntegerRangeProperty_Auto::Create(false, sortOrder, Guid::NewGuid(), StringOrEmpty(element, "name"),
                                               minimum, maximum, maximum);
}

// Makes the range properties in the editor's order. An element that yields nothing, because its
// type is unknown or its calendar could not be made, is dropped without stopping the others, and
// the later ones keep their own array positions.
std::vector<std::unique_ptr<ZLRangeProperty>> NewRangeProperties(const Json::Value& object)
{
    std::vector<std::unique_ptr<ZLRangeProperty>> rangeProperties;
    const Json::Value& elements = ArrayOrEmpty(object, "rangeProperties");
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        const std::string type = StringOrEmpty(elements[i], "type");
        std::unique_ptr<ZLRangeProperty> made;
        if (type == "date") {
            made = NewDateRangeProperty(elements[i], Position(i));
        } else if (type == "numeric" || type == "integer") {
            made = NewIntegerRangeProperty(elements[i], Position(i));
        }
        if (made) {
            rangeProperties.push_back(std::move(made));
        }
    }
    return rangeProperties;
}

// Makes the entity types together with their roles. Role positions start again at 0 within each
// type.
std::vector<std::unique_ptr<ZLEntityType>> NewEntityTypes(const Json::Value& object)
{
    std::vector<std::unique_ptr<ZLEntityType>> types;
    const Json::Value& elements = ArrayOrEmpty(object, "types");
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        const Json::Value& element = elements[i];
        auto type = NewEntityTypeFromEditor(element, Position(i));
        const Json::Value& roles = ArrayOrEmpty(element, "roles");
        for (Json::ArrayIndex j = 0; j < roles.size(); ++j) {
            // The role is given a plain pointer to its type. Moving the unique_ptr into the list
            // afterwards does not move the type itself, so that pointer stays valid.
            type->AddRole(NewRoleFromEditor(type.get(), roles[j], Position(j)));
        }
        types.push_back(std::move(type));
    }
    return types;
}

std::vector<std::unique_ptr<ZLNamedColor>> NewNamedColors(const Json::Value& object)
{
    std::vector<std::unique_ptr<ZLNamedColor>> colors;
    const Json::Value& elements = ArrayOrEmpty(object, "colors");
    for (Json::ArrayIndex i = 0; i < elements.size(); ++i) {
        colors.push_back(NewNamedColorFromEditor(elements[i], Position(i)));
    }
    return colors;
}

// The file name, when the path names a visible ".xml" file directly inside the custom
// templates folder; empty otherwise. The path comes from page text, so nothing else is
// written, whatever "..", separators or folders it holds.
std::string CustomTemplateFileName(const std::string& path)
{
    if (!gFileSystemDelegate) {
        return {};
    }
    // Splits the path at its last slash. A path ending in "/CustomTemplates/Trip.xml" gives the
    // name "Trip.xml" and a parent ending in "/CustomTemplates"; a path without a slash names no
    // folder and is refused.
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return {};
    }
    const std::string name = path.substr(slash + 1);
    // A zero byte would end the name early on its way to the file system, dropping ".xml".
    const bool bare = ZLAttachment::IsBareFileName(name) && name.front() != '.' &&
                      name.find('\0') == std::string::npos &&
                      name.size() > kTemplateExtension.size() && name.ends_with(kTemplateExtension);
    if (!bare) {
        return {};
    }
    std::string folder = gFileSystemDelegate->GetAppSupportSubdirectory(kCustomTemplatesFolder, true);
    // Trailing slashes are cut from both sides so that they cannot make equal folders differ. The
    // size test keeps a lone "/" from shrinking to nothing.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    std::string parent = path.substr(0, slash);
    while (parent.size() > 1 && parent.back() == '/') {
        parent.pop_back();
    }
    // The comparison is of plain text, so another spelling of the same folder is refused too. The
    // empty test matters for a path such as "/Trip.xml": its parent is empty and would equal a
    // folder that came back empty.
    if (folder.empty() || parent != folder) {
        return {};
    }
    return name;
}

// The column layout as its data markup. The markup escapes every name, so the element stays
// well-formed whatever the columns are called.
std::unique_ptr<FMLibrary::FMXmlElement> ColumnElement(const std::string& name, const FMLibrary::FMData& columns)
{
    auto element = FMLibrary::FMXmlElement::Create(name, columns.ToXmlString());
    // The content is markup already, so it is marked as raw to be written as it stands and not
    // escaped a second time.
    element->SetRaw(true);
    return element;
}

}

// Works in the order check, build, write: the path is checked before the text is parsed, and the
// file is touched only by the last statement, so either early return leaves the disk's template
// files as they were.
void ZLDocument::SaveCustomTemplate(const std::string& jsonText, const std::string& path)
{
    auto group = OpenEventGroup();
    const std::string fileName = CustomTemplateFileName(path);
    if (fileName.empty()) {
        FMLibrary::WriteConsoleLine("Custom template not saved: not a template file in the custom templates folder: " +
                                    path);
        return;
    }
    Json::Value object;
    if (!ParseJsonText(jsonText, object)) {
        return;
    }
    // The four lists are built first because the template takes ownership of them when it is
    // created.
    auto properties = NewProperties(object);
    auto rangeProperties = NewRangeProperties(object);
    auto types = NewEntityTypes(object);
    auto colors = NewNamedColors(object);
    // Named after the file, as the welcome screen lists it.
    const std::string name = fileName.substr(0, fileName.size() - kTemplateExtension.size());
    auto customTemplate = ZLTemplate_Auto::Create(name, "", std::move(types), std::move(colors), std::move(properties),
                                                  std::move(rangeProperties));

    // The layout is a child of the template's own root element, next to whatever ToXml wrote
    // there. The pointer is only borrowed, since the root owns the child.
    auto root = customTemplate->ToXml();
    auto* layout = root->AddChild("DefaultLayout");
    const ZLTimeline* timeline = GetTimeline();
    for (const auto& [element, key] : {std::pair{"LeftColumn", "DisplayEventMoreInfoLeftColumn"},
                                       std::pair{"RightColumn", "DisplayEventMoreInfoRightColumn"}}) {
        // Both column elements are written in every case; without a timeline they hold empty data.
        layout->AddChild(ColumnElement(element, timeline ? timeline->GetUIStateValue(key) : FMLibrary::FMData()));
    }
    ErrorReport error;
    FMLibrary::FMXmlDocument::Create(std::move(root))->SaveFile(path, error);
}
