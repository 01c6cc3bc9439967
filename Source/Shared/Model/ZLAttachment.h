#pragma once

#include "Model/ZLAttachment_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLTimeline;
namespace FMLibrary {
class FMXmlElement;
}

// A file that belongs to the timeline itself, kept in the document's attachment folder under
// a file name of its own: one of an event's attachments, or its image.
class ZLAttachment : public ZLAttachment_Auto, public ZLSaveableJsonModel {
public:
    ZLAttachment() = default;

    // Takes "filename", else the last component of "absolutePath"; neither gives code 3. A
    // name that is not a bare file name (see IsBareFileName) could reach outside the
    // attachment folder: that attachment is dropped with a further message and no code, so
    // the document still opens without it. With makeThumbnail a missing thumbnail of an image
    // is made. The timeline, document path and file version are not used.
    static std::unique_ptr<ZLAttachment> FromJson(const Json::Value& json, ZLTimeline* timeline,
                                                  const std::string& documentPath,
                                                  const std::string& attachmentFolder, int fileVersion,
                                                  ErrorReport& error, bool makeThumbnail);

    // Computes where the file and its thumbnail lie in the folder, making the thumbnail when
    // asked to and it is missing. The paths stay empty when the folder is empty or the file
    // name is not a bare file name, so nothing outside the folder is ever read or zipped.
    // They are not updated when the file name changes afterwards.
    void SetFolder(const std::string& attachmentFolder);

    bool IsImage() const;
    // Empty until SetFolder has found a safe place for the file.
    const std::string& GetFilePath() const { return filePath; }
    const std::string& GetThumbnailPath() const { return thumbnailPath; }
    bool GetMakeThumbnail() const { return makeThumbnail; }
    // Whether SetFolder makes a missing thumbnail of an image.
    void SetMakeThumbnail(bool on) { makeThumbnail = on; }

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;
    // The page's members, set on the caller's object.
    void ToUiJson(Json::Value& object) const;

    // Not empty, not "." or "..", and without "/", "\" or a zero byte: a name that can only
    // denote an entry of the folder it is joined to.
    static bool IsBareFileName(const std::string& name);
    // The extension names an image the page can show ("png", "JPG", ...).
    static bool IsImageFileName(const std::string& path);

    // The bounds a thumbnail is scaled down to.
    static constexpr int kThumbnailWidth = 663;
    static constexpr int kThumbnailHeight = 519;

private:
    std::string filePath;
    std::string thumbnailPath;
    bool makeThumbnail = false;
};
