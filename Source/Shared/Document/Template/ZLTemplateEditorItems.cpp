/*
 * Turns one JSON element from the template editor into a role, entity type or named colour for a
 * template. Members are read through helpers that fall back to false or an empty string, so an
 * incomplete element still produces an item. The caller picks the position and owns the result.
 */
#include "Document/Template/ZLTemplateEditorItems.h"

#include <json/value.h>

#include "Library/Guid.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLNamedColor.h"

using FMLibrary::Guid;
using ZLJsonMembers::BoolOrFalse;
using ZLJsonMembers::StringOrEmpty;

// The editor offers neither mandatory flags nor "several per entity": a new role is never
// mandatory and allows several events per entity.
std::unique_ptr<ZLRole> NewRoleFromEditor(ZLEntityType* entityType, const Json::Value& element, int position)
{
    // The flags are matched by position only, so two swapped booleans would still compile.
    return ZLRole_Auto::Create(entityType, false, false, BoolOrFalse(element, "multiplePerEvent"), true,
                               BoolOrFalse(element, "percentAllocated"), position, Guid::NewGuid(),
                               StringOrEmpty(element, "name"), StringOrEmpty(element, "icon"));
}

std::unique_ptr<ZLEntityType> NewEntityTypeFromEditor(const Json::Value& element, int position)
{
    // An entity type has to exist before its roles, because NewRoleFromEditor takes a pointer to
    // it.
    return ZLEntityType_Auto::Create(BoolOrFalse(element, "persistent"), position, Guid::NewGuid(),
                                     StringOrEmpty(element, "name"), StringOrEmpty(element, "icon"),
                                     StringOrEmpty(element, "color"), {});
}

std::unique_ptr<ZLNamedColor> NewNamedColorFromEditor(const Json::Value& element, int position)
{
    return ZLNamedColor_Auto::Create(position, Guid::NewGuid(), StringOrEmpty(element, "name"),
                                     StringOrEmpty(element, "color"));
}
