#pragma once

#include <json/forwards.h>

#include <optional>
#include <string>

#include "Library/Guid.h"

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// The identity and name steps that every template item reader (entity types, roles, named
// colours, properties, range properties) takes the same way.
namespace ZLTemplateItemCoding {

// "guid" and "name" of a JSON item. A missing member (or one that is not text) and a guid
// that reads as the all-zero Guid fail with code 3: "<subject> does not have guid",
// "<subject> does not have valid guid", "<subject> does not have name".
bool ReadJsonGuidAndName(const Json::Value& json, const char* subject, FMLibrary::Guid& id, std::string& name,
                         ErrorReport& error);

// The Guid of an XML item: its "GUID" child as it reads (the null Guid included); else a new
// Guid for the integer of its "ID" child, which older files give template items, recorded in
// the timeline so later elements can refer to the item by that number; else nothing, with
// code 4 "<recordName> missing ID element".
std::optional<FMLibrary::Guid> ReadXmlId(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                         const char* recordName, ErrorReport& error);

// Code 4 "<recordName> missing <child> element"; always false, for the reader to return.
bool FailMissingXmlChild(const char* recordName, const char* child, ErrorReport& error);

}
