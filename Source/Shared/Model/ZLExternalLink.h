#pragma once

#include "Model/ZLExternalLink_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// A link from an event to a file on disk or to any address with a scheme. A file target is
// kept twice: as a "file://" address and relative to the folder of the timeline file, so a
// timeline moved together with its linked files still finds them.
class ZLExternalLink : public ZLExternalLink_Auto, public ZLSaveableJsonModel {
public:
    ZLExternalLink() = default;

    // Readers bring both forms into agreement with the place the timeline is read from,
    // trusting the relative form first. A missing path gives code 3 (JSON) or 1 (XML). The
    // attachment folder and the file version are not used.
    static std::unique_ptr<ZLExternalLink> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                    const std::string& documentPath,
                                                    const std::string& attachmentFolder, int fileVersion,
                                                    ErrorReport& error);
    static std::unique_ptr<ZLExternalLink> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                   const std::string& documentPath,
                                                   const std::string& attachmentFolder, int fileVersion,
                                                   ErrorReport& error);

    // Brings the absolute and the relative form into agreement against the folder of the
    // timeline file at documentPath. With preferAbsolute an existing file at the absolute
    // path wins (writers); without it an existing file at the relative path wins (readers).
    // A form naming no existing file is left alone. Neither recorded nor notified.
    void SetPath(const std::string& documentPath, bool preferAbsolute);

    // Both writers normalise against the document path first.
    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // "http://" or "https://" in any case.
    bool IsWebLink() const;
    // Nothing exists at the file path of the absolute form; never for a web link.
    bool IsBroken() const;
    bool IsImage() const;
    // The target is a regular file on this machine (no web address, folder, pipe or device).
    bool IsLocalRegularFile() const;
    // The page's members, set on the caller's object.
    void ToUiJson(Json::Value& object) const;

    // True when the text begins with a scheme and two slashes ("https://", "file://",
    // "x-app:\\"); such a target is an address, anything else a file path.
    static bool HasScheme(const std::string& path);

protected:
    // A bare file path becomes a "file://" address, quietly: the caller's values are taken
    // as given and only brought into the one form every link keeps.
    void FinishInit() override;
};
