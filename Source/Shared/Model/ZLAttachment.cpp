/*
 * Loads, places and saves one attached file of a timeline. FromJson reads the members, settles on
 * a bare file name and hands the folder to SetFolder, which derives the file and thumbnail paths
 * that ToUiJson passes to the page. Neither derived path is saved: ToXml and ToJson write the
 * guid, file name, title and caption, and ToJson adds the members kept at load. SetFolder reaches
 * the disk through gFileSystemDelegate, which must be set before an image is placed.
 */
#include "Model/ZLAttachment.h"

#include <json/value.h>

#include <algorithm>
#include <string_view>

#include "Library/ErrorReport.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLJsonMembers.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;

bool ZLAttachment::IsBareFileName(const std::string& name)
{
    // A zero byte would end the name early wherever the name becomes a path.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos;
}

bool ZLAttachment::IsImageFileName(const std::string& path)
{
    // The whole extension is compared, ignoring case: "a.PNG" matches, "a.png.txt" does not.
    static const char* const kImageExtensions[] = {"jpg", "jpeg", "bmp", "png", "gif", "tiff", "svg"};
    const std::string extension = FMLibrary::GetFileExtension(path);
    for (const char* image : kImageExtensions) {
        if (FMLibrary::EqualsIgnoreCase(extension, image))
            return true;
    }
    return false;
}

namespace {

// The members the JSON writer writes (or removes); a file's others are kept.
constexpr std::string_view kWrittenKeys[] = {"caption", "filename", "guid", "title"};
static_assert(std::ranges::is_sorted(kWrittenKeys), "in byte order, as the JSON library keeps members");

}

std::unique_ptr<ZLAttachment> ZLAttachment::FromJson(const Json::Value& json, ZLTimeline*, const std::string&,
                                                     const std::string& attachmentFolder, int, ErrorReport& error,
                                                     bool makeThumbnail)
{
    auto attachment = std::make_unique<ZLAttachment>();
    // A key that ToJson newly writes also belongs in kWrittenKeys, or its old value is kept here
    // as an unknown member.
    attachment->KeepUnknownMembers(json, kWrittenKeys);
    attachment->makeThumbnail = makeThumbnail;

    std::string text;
    attachment->SetId(ZLJsonMembers::ReadString(json, "guid", text) ? Guid(text) : Guid::NewGuid());
    if (ZLJsonMembers::ReadString(json, "caption", text))
        attachment->SetCaption(text);

    std::string filename;
    if (!ZLJsonMembers::ReadString(json, "filename", filename)) {
        if (!ZLJsonMembers::ReadString(json, "absolutePath", text)) {
            error.code = 3;
            error.message = "Imported file missing path";
            return nullptr;
        }
        // An absolutePath of "/a/b/photo.png" gives "photo.png"; the folder part is dropped, as
        // the file is looked for in attachmentFolder.
        filename = FMLibrary::GetLastPathComponent(text);
    }
    if (!IsBareFileName(filename)) {
        error.details.push_back("Attachment with an invalid file name has been deleted: " + filename);
        return nullptr;
    }
    attachment->SetFilename(filename);
    // Falls back to filename, not to text, which may still hold the caption or path read earlier.
    attachment->SetTitle(ZLJsonMembers::ReadString(json, "title", text) ? text : filename);

    // Comes after the file name and makeThumbnail are set, as SetFolder works from both.
    attachment->SetFolder(attachmentFolder);
    attachment->SetRecordUndo(true);
    return attachment;
}

void ZLAttachment::SetFolder(const std::string& attachmentFolder)
{
    // Cleared first, so an empty folder or a refused name leaves no path from an earlier call.
    filePath.clear();
    thumbnailPath.clear();
    if (attachmentFolder.empty() || !IsBareFileName(GetFilename()))
        return;

    filePath = attachmentFolder + "/" + GetFilename();
    // A file that gets no thumbnail of its own, such as a text file, stands in as its own.
    thumbnailPath = filePath;
    if (!IsImage())
        return;
    ZLFileSystemDelegate& files = *gFileSystemDelegate;
    const std::string thumbnail = attachmentFolder + "/thumb_" + GetFilename();
    // The service writes nothing for an image that already fits; the file itself serves then.
    if (makeThumbnail && !files.FileExists(thumbnail))
        files.ConvertImage(filePath, thumbnail, kThumbnailWidth, kThumbnailHeight);
    // Asked after the conversion, so it finds a thumbnail made just now as well as an older one,
    // even with makeThumbnail off.
    if (files.FileExists(thumbnail))
        thumbnailPath = thumbnail;
}

bool ZLAttachment::IsImage() const
{
    return IsImageFileName(GetFilename());
}

std::unique_ptr<FMXmlElement> ZLAttachment::ToXml(const std::string&)
{
    auto element = FMXmlElement::Create("Attachment");
    element->AddChild("GUID", GetId());
    element->AddChild("Filename", GetFilename());
    element->AddChild("Title", GetTitle());
    element->AddChild("Caption", GetCaption());
    return element;
}

Json::Value ZLAttachment::ToJson(const std::string&)
{
    using ZLJsonMembers::Member;
    Json::Value json(Json::objectValue);
    Member(json, "guid") = GetId().ToString();
    Member(json, "filename") = GetFilename();
    Member(json, "title") = GetTitle();
    Member(json, "caption") = GetCaption();
    AddKeptMembers(json);
    return json;
}

void ZLAttachment::ToUiJson(Json::Value& object) const
{
    object["linkId"] = GetId().ToString();
    object["filename"] = GetFilename();
    // Only the thumbnail gets the web prefix; while its path is empty, the prefix is sent alone.
    object["thumbnailPath"] = gFileSystemDelegate->GetWebPathPrefix() + GetThumbnailPath();
    object["filepath"] = GetFilePath();
    object["description"] = GetTitle();
    object["caption"] = GetCaption();
}
