#include <gtest/gtest.h>

#include <json/value.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLStandardFileSystemDelegate.h"
#include "Model/ZLAttachment.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"
#include "Support/TestServices.h"

using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ParseJson;

namespace {

const Guid kId("0A1B2C3D-0000-4000-8000-00000000002A");

// A file-system service whose images are text files holding "<width>x<height>": it scales
// down what is larger than the bounds, as the platform's image codec would, and keeps every
// conversion asked of it. Installed as the process's service for the test's scope.
class ThumbnailFileSystem final : public ZLStandardFileSystemDelegate {
public:
    ThumbnailFileSystem() : ZLStandardFileSystemDelegate(Folders{}), previous(gFileSystemDelegate)
    {
        gFileSystemDelegate = this;
    }
    ~ThumbnailFileSystem() override { gFileSystemDelegate = previous; }

    bool ConvertImage(const std::string& source, const std::string& target, int maxWidth, int maxHeight) override
    {
        conversions.push_back(source + " -> " + target + " within " + std::to_string(maxWidth) + "x" +
                              std::to_string(maxHeight));
        bool ok = false;
        const std::string image = ReadFile(source, ok);
        int width = 0;
        int height = 0;
        if (!ok || std::sscanf(image.c_str(), "%dx%d", &width, &height) != 2)
            return false;
        if (width <= maxWidth && height <= maxHeight)
            return false;
        return WriteFile(target, "scaled");
    }

    std::vector<std::string> conversions;

private:
    ZLFileSystemDelegate* previous;
};

std::string FolderWith(const std::string& name, std::initializer_list<std::pair<std::string, std::string>> files)
{
    const std::string folder = ZellTest::MakeTestFolder("Attachment/" + name);
    for (const auto& [file, contents] : files)
        EXPECT_TRUE(gFileSystemDelegate->WriteFile(folder + "/" + file, contents)) << file;
    return folder;
}

std::unique_ptr<ZLAttachment> Read(const std::string& json, const std::string& folder, bool makeThumbnail,
                                   ErrorReport& error)
{
    return ZLAttachment::FromJson(ParseJson(json), nullptr, "/somewhere/Story.zellzip", folder, 2, error,
                                  makeThumbnail);
}

}  // namespace

TEST(ZLAttachment, FileNameFromTheAbsolutePathWhenNoneIsGiven)
{
    const std::string folder = FolderWith("Name", {});
    ErrorReport error;
    auto attachment = Read(R"({"absolutePath": "/Users/a/Documents/report.pdf"})", folder, true, error);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_EQ(attachment->GetFilename(), "report.pdf");
    EXPECT_EQ(attachment->GetTitle(), "report.pdf");
    EXPECT_FALSE(attachment->GetId().IsNull());
    EXPECT_TRUE(attachment->IsRecordingUndo());
    // A missing file is no error: the paths are still computed.
    EXPECT_EQ(attachment->GetFilePath(), folder + "/report.pdf");
    EXPECT_EQ(attachment->GetThumbnailPath(), folder + "/report.pdf");

    attachment = Read(R"({"filename": "b.txt", "absolutePath": "C:\\x\\a.txt", "title": "Bee"})", folder, false, error);
    EXPECT_EQ(attachment->GetFilename(), "b.txt");
    EXPECT_EQ(attachment->GetTitle(), "Bee");

    EXPECT_EQ(Read(R"({"title": "No file", "filename": 3})", folder, false, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Imported file missing path");
}

// A name from a document that is not a bare file name would reach outside the attachment
// folder: the attachment is dropped with a further message, the document still opens, and no
// path built from the name is ever looked at.
TEST(ZLAttachment, NamesThatLeaveTheFolderAreRefused)
{
    const std::string folder = FolderWith("Unsafe", {});
    ThumbnailFileSystem files;
    const char* const cases[] = {
        R"({"filename": "../x"})",
        R"({"filename": "../../etc/passwd.png"})",
        R"({"filename": "sub/photo.png"})",
        R"({"filename": "..\\photo.png"})",
        R"({"filename": "/etc/hosts"})",
        R"({"filename": "."})",
        R"({"filename": ".."})",
        R"({"filename": ""})",
        R"({"absolutePath": "/Users/a/.."})",
        R"({"absolutePath": "/Users/a/"})",
    };
    for (const char* json : cases) {
        ErrorReport error;
        EXPECT_EQ(Read(json, folder, true, error), nullptr) << json;
        EXPECT_EQ(error.code, 0) << json;
        ASSERT_EQ(error.details.size(), 1u) << json;
        EXPECT_EQ(error.details[0].rfind("Attachment with an invalid file name has been deleted: ", 0), 0u);
    }
    EXPECT_TRUE(files.conversions.empty());

    // An attachment made in code gets no paths either, and none without a folder.
    auto made = ZLAttachment_Auto::Create(kId, "../photo.png", "", "");
    made->SetFolder(folder);
    EXPECT_EQ(made->GetFilePath(), "");
    EXPECT_EQ(made->GetThumbnailPath(), "");
    auto unplaced = ZLAttachment_Auto::Create(kId, "photo.png", "", "");
    unplaced->SetFolder("");
    EXPECT_EQ(unplaced->GetFilePath(), "");

    const char* const bare[] = {"photo.png", "..photo", "a..b", ".hidden", "name with spaces.pdf"};
    for (const char* name : bare)
        EXPECT_TRUE(ZLAttachment::IsBareFileName(name)) << name;
    // A zero byte ends the name where the file system reads it: "a.png\0../x" names "a.png" there.
    for (const std::string& name : {std::string("a.png\0", 6), std::string("a.png\0../x", 10), std::string(1, '\0')})
        EXPECT_FALSE(ZLAttachment::IsBareFileName(name)) << name.size();
}

TEST(ZLAttachment, AnEventImageGetsAThumbnailWhenItIsTooLarge)
{
    const std::string folder =
        FolderWith("Thumbnails", {{"photo.PNG", "1600x1200"}, {"small.gif", "600x400"}, {"kept.jpg", "2000x2000"},
                                  {"thumb_kept.jpg", "scaled"}, {"listed.png", "2000x2000"}});
    ThumbnailFileSystem files;
    ErrorReport error;

    auto image = Read(R"({"filename": "photo.PNG"})", folder, true, error);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetFilePath(), folder + "/photo.PNG");
    EXPECT_EQ(image->GetThumbnailPath(), folder + "/thumb_photo.PNG");
    ASSERT_EQ(files.conversions.size(), 1u);
    EXPECT_EQ(files.conversions[0], folder + "/photo.PNG -> " + folder + "/thumb_photo.PNG within 663x519");
    EXPECT_TRUE(files.FileExists(folder + "/thumb_photo.PNG"));

    // An image that fits gets no thumbnail file; the file itself serves.
    auto small = Read(R"({"filename": "small.gif"})", folder, true, error);
    EXPECT_EQ(small->GetThumbnailPath(), folder + "/small.gif");
    EXPECT_FALSE(files.FileExists(folder + "/thumb_small.gif"));

    // An existing thumbnail is used as it is.
    files.conversions.clear();
    auto kept = Read(R"({"filename": "kept.jpg"})", folder, true, error);
    EXPECT_EQ(kept->GetThumbnailPath(), folder + "/thumb_kept.jpg");
    EXPECT_TRUE(files.conversions.empty());

    // Images among an event's attachments never get one made, but use one that exists; a
    // missing image has none to make.
    auto listed = Read(R"({"filename": "listed.png"})", folder, false, error);
    EXPECT_EQ(listed->GetThumbnailPath(), folder + "/listed.png");
    auto listedKept = Read(R"({"filename": "kept.jpg"})", folder, false, error);
    EXPECT_EQ(listedKept->GetThumbnailPath(), folder + "/thumb_kept.jpg");
    auto missing = Read(R"({"filename": "missing.png"})", folder, true, error);
    EXPECT_EQ(missing->GetThumbnailPath(), folder + "/missing.png");
    EXPECT_TRUE(files.conversions.size() == 1u && files.conversions[0].rfind(folder + "/missing.png", 0) == 0);

    // Only image names are images, and only SetFolder computes the paths.
    auto pdf = ZLAttachment_Auto::Create(kId, "big.pdf", "Big", "");
    EXPECT_FALSE(pdf->IsImage());
    EXPECT_EQ(pdf->GetFilePath(), "");
    pdf->SetFolder(folder);
    EXPECT_EQ(pdf->GetThumbnailPath(), folder + "/big.pdf");
    EXPECT_EQ(error.code, 0);
}

TEST(ZLAttachment, WrittenFormsAndThePageForm)
{
    const std::string folder = FolderWith("Forms", {});
    ErrorReport error;
    auto attachment = Read(R"({"guid": "0A1B2C3D-0000-4000-8000-00000000002A", "filename": "a.pdf",
        "title": "A", "caption": "Cap", "pages": 3})", folder, false, error);
    ASSERT_NE(attachment, nullptr);
    EXPECT_EQ(attachment->GetId(), kId);
    EXPECT_EQ(attachment->GetCaption(), "Cap");

    attachment->SetTitle("Renamed");
    const Json::Value json = attachment->ToJson();
    EXPECT_EQ(json["guid"].asString(), kId.ToString());
    EXPECT_EQ(json["filename"].asString(), "a.pdf");
    EXPECT_EQ(json["title"].asString(), "Renamed");
    EXPECT_EQ(json["caption"].asString(), "Cap");
    EXPECT_EQ(json["pages"].asInt(), 3);

    const auto element = attachment->ToXml();
    EXPECT_EQ(element->GetName(), "Attachment");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"GUID", "Filename", "Title", "Caption"}));
    EXPECT_EQ(element->GetChild("Filename")->GetValue(), "a.pdf");

    Json::Value page(Json::objectValue);
    attachment->ToUiJson(page);
    EXPECT_EQ(page["linkId"].asString(), kId.ToString());
    EXPECT_EQ(page["filename"].asString(), "a.pdf");
    EXPECT_EQ(page["thumbnailPath"].asString(), folder + "/a.pdf");
    EXPECT_EQ(page["filepath"].asString(), folder + "/a.pdf");
    EXPECT_EQ(page["description"].asString(), "Renamed");
    EXPECT_EQ(page["caption"].asString(), "Cap");
}
