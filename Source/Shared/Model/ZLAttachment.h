#pragma once

#include "Model/ZLAttachment_Auto.h"
#include "Model/ZLSaveableJsonModel.h"

#include <string>

// A file attached to an event, or an event's image. Reading, writing and the file handling
// of attachments are added by the timeline file code; this class carries the record.
class ZLAttachment : public ZLAttachment_Auto, public ZLSaveableJsonModel {
public:
    ZLAttachment() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Where the file and its thumbnail lie in the document's attachment folder; not saved.
    const std::string& GetFilePath() const { return filePath; }
    const std::string& GetThumbnailPath() const { return thumbnailPath; }
    bool GetMakeThumbnail() const { return makeThumbnail; }

private:
    std::string filePath;
    std::string thumbnailPath;
    bool makeThumbnail = false;
};
