/*
 * Reads the identity of template items for their JSON and XML readers and words the errors for
 * missing parts. JSON needs a valid guid and a name, while XML takes a GUID or an older integer
 * ID, which is given a new Guid that the timeline records.
 */
#include "Model/Template/ZLTemplateItemCoding.h"

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLJsonMembers.h"
#include "Model/ZLTimeline.h"

namespace ZLTemplateItemCoding {

namespace {

}

bool ReadJsonGuidAndName(const Json::Value& json, const char* subject, FMLibrary::Guid& id, std::string& name,
                         ErrorReport& error)
{
    std::string guidText;
    if (!ZLJsonMembers::ReadString(json, "guid", guidText))
        return error.Fail(3, std::string(subject) + " does not have guid");
    FMLibrary::Guid guid(guidText);
    if (guid.IsNull())
        return error.Fail(3, std::string(subject) + " does not have valid guid");
    std::string nameText;
    if (!ZLJsonMembers::ReadString(json, "name", nameText))
        return error.Fail(3, std::string(subject) + " does not have name");
    // Set only after every check has passed, so a failure leaves the caller's id and name
    // untouched.
    id = guid;
    name = nameText;
    return true;
}

std::optional<FMLibrary::Guid> ReadXmlId(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                         const char* recordName, ErrorReport& error)
{
    // Wins over an ID when both are present, and then nothing is recorded.
    if (const FMLibrary::FMXmlElement* guid = element.GetChild("GUID"))
        return guid->GetGuid();
    const FMLibrary::FMXmlElement* legacyId = element.GetChild("ID");
    if (legacyId == nullptr) {
        FailMissingXmlChild(recordName, "ID", error);
        return std::nullopt;
    }
    const FMLibrary::Guid id = FMLibrary::Guid::NewGuid();
    // Without a timeline the item still gets its new Guid, but the link from the old integer is
    // not recorded.
    if (timeline != nullptr)
        timeline->SetTemplateGuidForLegacyId(legacyId->GetInt(), id);
    return id;
}

bool FailMissingXmlChild(const char* recordName, const char* child, ErrorReport& error)
{
    return error.Fail(4, std::string(recordName) + " missing " + child + " element");
}

}
