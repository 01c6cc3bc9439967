/*
 * Reads and writes a bookmark, which is a name, a timestamp and a unit scale under a guid, as JSON
 * and as XML. The two readers report a gap differently: FromJson adds a line to error.details and
 * leaves the error code alone, while FromXml sets code 1 and a message. Both return null in that
 * case, and both switch undo recording on only after the values are set. ToJson also writes back
 * the members that FromJson kept; the XML side carries none.
 */
#include "Model/ZLBookmark.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"guid", "name", "timestamp", "unitScale"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLBookmark> ZLBookmark::FromJson(const Json::Value& json, ZLTimeline*, int, ErrorReport& error)
{
    auto bookmark = std::make_unique<ZLBookmark>();
    bookmark->KeepUnknownMembers(json, kWrittenKeys);

    // Checked in this order, and only the first gap is reported.
    std::string name;
    if (!ZLJsonMembers::ReadString(json, "name", name)) {
        error.details.push_back("Bookmark without name has been deleted");
        return nullptr;
    }
    bookmark->SetName(name);

    std::string guid;
    // Required here, whereas FromXml makes a new guid when there is none.
    if (!ZLJsonMembers::ReadString(json, "guid", guid)) {
        error.details.push_back("Bookmark without guid has been deleted");
        return nullptr;
    }
    bookmark->SetId(Guid(guid));

    std::int64_t timestamp = 0;
    if (!ZLJsonMembers::ReadInt64(json, "timestamp", timestamp)) {
        error.details.push_back("Bookmark without timestamp has been deleted");
        return nullptr;
    }
    bookmark->SetTimestamp(timestamp);

    double unitScale = 0.0;
    if (!ZLJsonMembers::ReadDouble(json, "unitScale", unitScale)) {
        // The bookmark is partly filled by now; returning null destroys it, so the caller never
        // gets a half-read one.
        error.details.push_back("Bookmark without unitScale has been deleted");
        return nullptr;
    }
    bookmark->SetUnitScale(unitScale);

    bookmark->SetRecordUndo(true);
    return bookmark;
}

std::unique_ptr<ZLBookmark> ZLBookmark::FromXml(const FMXmlElement& element, ZLTimeline*, int, ErrorReport& error)
{
    // The lambda returns a plain nullptr, which converts to the unique_ptr at each return below.
    auto fail = [&error](const char* message) {
        error.code = 1;
        error.message = message;
        return nullptr;
    };
    const FMXmlElement* name = element.GetChild("Name");
    if (name == nullptr)
        return fail("ZLBookmark missing Name element");
    // No check follows, as a missing GUID is replaced further down.
    const FMXmlElement* guid = element.GetChild("GUID");
    const FMXmlElement* timestamp = element.GetChild("Timestamp");
    if (timestamp == nullptr)
        return fail("ZLBookmark missing Timestamp element");
    const FMXmlElement* unitScale = element.GetChild("UnitScale");
    if (unitScale == nullptr)
        return fail("ZLBookmark missing UnitScale element");

    // Built once the three required elements are known to exist, so their pointers can be
    // dereferenced below; guid alone may still be null.
    auto bookmark = std::make_unique<ZLBookmark>();
    bookmark->SetName(name->GetValue());
    bookmark->SetId(guid != nullptr ? guid->GetGuid() : Guid::NewGuid());
    bookmark->SetTimestamp(timestamp->GetInt64());
    bookmark->SetUnitScale(unitScale->GetDouble());
    bookmark->SetRecordUndo(true);
    return bookmark;
}

std::unique_ptr<FMXmlElement> ZLBookmark::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Bookmark");
    element->AddChild("Name", GetName());
    element->AddChild("GUID", GetId());
    // A 64-bit integer is long on some platforms and long long on others; the cast gives AddChild
    // the same type on each.
    element->AddChild("Timestamp", static_cast<long long>(GetTimestamp()));
    element->AddChild("UnitScale", GetUnitScale());
    return element;
}

Json::Value ZLBookmark::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "name") = GetName();
    Member(json, "guid") = GetId().ToString();
    // Converted to the JSON library's own 64-bit type, so the value is stored as an integer and
    // matches the ReadInt64 in FromJson.
    Member(json, "timestamp") = Json::Int64(GetTimestamp());
    Member(json, "unitScale") = GetUnitScale();
    AddKeptMembers(json);
    return json;
}
