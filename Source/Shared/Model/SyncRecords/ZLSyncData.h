#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>
#include <vector>

#include "Library/Guid.h"

#include "Model/ZLSaveableJsonModel.h"

struct ErrorReport;
class ZLSyncLink;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// What a timeline remembers about one outside project it was synced with, kept by the
// timeline under the project's unique id. So far the record knows the unique id, the last
// project path and the links (which the inspector shows while no project is open); it keeps
// the rest of what it was read from and writes it back unchanged in the same form, so the
// ignore lists, settings and expanded items survive opening and saving a timeline.
class ZLSyncData : public ZLSaveableJsonModel {
public:
    ~ZLSyncData() override;

    // A new, empty record of the project with this unique id.
    static std::unique_ptr<ZLSyncData> Create(const std::string& uniqueId);

    // Null without "uniqueId" (code 3, "Sync Data missing uniqueId"). Both readers leave out a
    // link that does not read, with a line in the error's details, and read on.
    static std::unique_ptr<ZLSyncData> FromJson(const Json::Value& json, ZLTimeline* timeline, ErrorReport& error);
    // Accepts the element by any name; null without a "Name" child (code 1, "ZLSyncData
    // missing Name element"). An empty name is the Ulysses project's, "ulysses".
    static std::unique_ptr<ZLSyncData> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                               ErrorReport& error);
    // A version-1 "Narrative" element holds little but sync links, which this record does
    // not read yet: none is read, and nothing is reported.
    static std::unique_ptr<ZLSyncData> FromVersion1Xml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline);

    // The element "SyncData" (the timeline places it as "Project"): "Name", "LastProjectPath",
    // the other children read from XML in their order, with "EventItemLinks" before
    // "Settings" and "ExpandedItemsPerTab".
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string());
    // "uniqueId", "lastProjectPath" and "links", then the members a reader kept.
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    const std::string& GetUniqueId() const { return uniqueId; }
    const std::string& GetLastProjectPath() const { return lastProjectPath; }
    void SetLastProjectPath(const std::string& path) { lastProjectPath = path; }

    // ---- Links (several may name one item or one event: look-ups take the first) ----
    std::vector<ZLSyncLink*> GetLinks() const;
    ZLSyncLink* FindLinkByItemId(const std::string& itemId) const;
    ZLSyncLink* FindLinkByEventId(const FMLibrary::Guid& eventId) const;
    // Appends a new link without looking for an existing one.
    bool AddLink(const std::string& itemId, const FMLibrary::Guid& eventId);

private:
    explicit ZLSyncData(std::string uniqueId);

    std::string uniqueId;
    std::string lastProjectPath;
    std::vector<std::unique_ptr<ZLSyncLink>> links;
    // The element read from XML, the children read into fields left out; null for a record made or read otherwise.
    std::unique_ptr<FMLibrary::FMXmlElement> keptXml;
};
