#pragma once

#include <memory>

class ZLEntityType;
class ZLNamedColor;
class ZLRole;

namespace Json {
class Value;
}

// New template items from the template editor's elements, for the custom template file and
// for the open template alike. Each gets a new Guid: the editor's ids for items it made are
// its own. Members of another JSON type read as missing.
std::unique_ptr<ZLRole> NewRoleFromEditor(ZLEntityType* entityType, const Json::Value& element, int position);
// Without roles; the caller adds them.
std::unique_ptr<ZLEntityType> NewEntityTypeFromEditor(const Json::Value& element, int position);
std::unique_ptr<ZLNamedColor> NewNamedColorFromEditor(const Json::Value& element, int position);
