#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Library/ZLFileSystemDelegate.h"
#include "Model/ZLExternalLink.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"
#include "Support/TestServices.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ParseJson;

namespace {

const Guid kId("0A1B2C3D-0000-4000-8000-00000000002A");

// A folder for one test with the given files in it (sub-folders made as needed).
std::string FolderWith(const std::string& name, std::initializer_list<std::string> files)
{
    const std::string folder = ZellTest::MakeTestFolder("ExternalLink/" + name);
    for (const std::string& file : files) {
        const std::string path = folder + "/" + file;
        gFileSystemDelegate->CreateDirectories(gFileSystemDelegate->GetParentPath(path));
        EXPECT_TRUE(gFileSystemDelegate->WriteFile(path, "x")) << path;
    }
    return folder;
}

std::unique_ptr<ZLExternalLink> ReadJson(const Json::Value& json, const std::string& documentPath)
{
    ErrorReport error;
    auto link = ZLExternalLink::FromJson(json, nullptr, documentPath, "", 2, error);
    EXPECT_EQ(error.code, 0) << error.message;
    return link;
}

std::unique_ptr<ZLExternalLink> ReadPaths(const std::string& absolutePath, const std::string& relativePath,
                                          const std::string& documentPath)
{
    Json::Value json(Json::objectValue);
    json["absolutePath"] = absolutePath;
    json["relativePath"] = relativePath;
    json["title"] = "T";
    return ReadJson(json, documentPath);
}

std::unique_ptr<FMXmlElement> LinkElement(const char* absolutePath, const char* relativePath,
                                          const char* description)
{
    auto element = FMXmlElement::Create("ExternalLink");
    element->AddChild("GUID", kId);
    if (absolutePath)
        element->AddChild("AbsolutePath", std::string(absolutePath));
    if (relativePath)
        element->AddChild("RelativePath", std::string(relativePath));
    if (description)
        element->AddChild("Description", std::string(description));
    return element;
}

}  // namespace

// A timeline moved together with a file kept beside it finds the file at the new place.
TEST(ZLExternalLink, ReadingTrustsTheRelativePathWhenItNamesAFile)
{
    const std::string moved = FolderWith("Moved", {"cat.png", "docs/report.pdf"});
    const std::string timeline = moved + "/Story.zellzip";

    auto link = ReadPaths("file:///A/cat.png", "cat.png", timeline);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetAbsolutePath(), "file://" + moved + "/cat.png");
    EXPECT_EQ(link->GetRelativePath(), "cat.png");
    EXPECT_FALSE(link->IsBroken());

    // The query is put back behind the found file; the document path may come as an address.
    link = ReadPaths("file:///A/docs/report.pdf?old=1", "docs/report.pdf?page=3", "file://" + timeline);
    EXPECT_EQ(link->GetAbsolutePath(), "file://" + moved + "/docs/report.pdf?page=3");
    EXPECT_FALSE(link->IsBroken());

    // A relative path naming nothing leaves an existing absolute file in charge of both forms.
    link = ReadPaths("file://" + moved + "/docs/report.pdf", "gone.pdf", timeline);
    EXPECT_EQ(link->GetAbsolutePath(), "file://" + moved + "/docs/report.pdf");
    EXPECT_EQ(link->GetRelativePath(), "docs/report.pdf");

    // Neither form names a file: both stay, apart from the address prefix.
    link = ReadPaths("/Users/a/Pictures/cat.png", "../Pictures/cat.png", timeline);
    EXPECT_EQ(link->GetAbsolutePath(), "file:///Users/a/Pictures/cat.png");
    EXPECT_EQ(link->GetRelativePath(), "../Pictures/cat.png");
    EXPECT_TRUE(link->IsBroken());
}

// Saving trusts the absolute path of a file that still exists and brings the relative form up to
// date for the place the timeline is saved to; a document path with backslashes counts too.
TEST(ZLExternalLink, WritingTrustsAnExistingAbsolutePath)
{
    const std::string root = FolderWith("Write", {"media/cat.png", "media/doc.pdf"});
    auto link = ZLExternalLink_Auto::Create(kId, root + "/media/cat.png", "stale/cat.png", "Cat", "Caption");
    ASSERT_EQ(link->GetAbsolutePath(), "file://" + root + "/media/cat.png");

    Json::Value json = link->ToJson(root + "/Saved/Story.zellzip");
    EXPECT_EQ(json["relativePath"].asString(), "../media/cat.png");
    EXPECT_EQ(json["absolutePath"].asString(), "file://" + root + "/media/cat.png");

    std::string backslashed = root + "/media/Story.zell2";
    for (char& c : backslashed)
        c = c == '/' ? '\\' : c;
    const auto element = link->ToXml(backslashed);
    EXPECT_EQ(element->GetChild("RelativePath")->GetValue(), "cat.png");

    auto withQuery = ZLExternalLink_Auto::Create(kId, "file://" + root + "/media/doc.pdf?page=3", "", "", "");
    json = withQuery->ToJson(root + "/Story.zellzip");
    EXPECT_EQ(json["relativePath"].asString(), "media/doc.pdf?page=3");
    EXPECT_EQ(json["absolutePath"].asString(), "file://" + root + "/media/doc.pdf?page=3");
}

TEST(ZLExternalLink, AddressesAndOtherSchemesAreNotFiles)
{
    const std::string root = FolderWith("Schemes", {"cat.png"});
    const std::string timeline = root + "/Story.zellzip";
    struct Case {
        std::string absolutePath;
        std::string relativePath;
        std::string expectedAbsolute;
        std::string expectedRelative;
        bool web;
        bool broken;
    };
    const Case cases[] = {
        // Web addresses are left alone altogether.
        {"HTTPS://example.org/a?b=c", "old", "HTTPS://example.org/a?b=c", "old", true, false},
        // Another scheme: the relative form becomes a copy, on every normalisation.
        {"x-app://item/42", "", "x-app://item/42", "x-app://item/42", false, true},
        // A drive letter with two backslashes reads as a scheme; with one it is a file path.
        {"C:\\\\Docs\\a.txt", "", "C:\\\\Docs\\a.txt", "C:\\\\Docs\\a.txt", false, true},
        {"C:\\Docs\\a.txt", "", "file://C:\\Docs\\a.txt", "", false, true},
        // A web address written without its scheme is taken for a file.
        {"www.example.org", "", "file://www.example.org", "", false, true},
        {"", "", "file://", "", false, true},
        // A scheme in capitals is a file target, but its prefix stays for the existence test,
        // so only the relative form can find the file.
        {"FILE://" + root + "/cat.png", "cat.png", "file://" + root + "/cat.png", "cat.png", false, false},
        {"FILE://" + root + "/cat.png", "", "FILE://" + root + "/cat.png", "", false, true},
    };
    for (const Case& c : cases) {
        auto link = ReadPaths(c.absolutePath, c.relativePath, timeline);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetAbsolutePath(), c.expectedAbsolute) << c.absolutePath;
        EXPECT_EQ(link->GetRelativePath(), c.expectedRelative) << c.absolutePath;
        EXPECT_EQ(link->IsWebLink(), c.web) << c.absolutePath;
        EXPECT_EQ(link->IsBroken(), c.broken) << c.absolutePath;
    }
}

TEST(ZLExternalLink, JsonTitlesFallBackToTheRelativePathAndKeepUnknownMembers)
{
    auto link = ReadJson(ParseJson(R"({"guid": "0A1B2C3D-0000-4000-8000-00000000002A", "caption": "Seen",
        "absolutePath": "/Users/a/x.txt", "relativePath": "sub\\y.txt", "colour": "red"})"), "/Users/a/t.zellzip");
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetId(), kId);
    EXPECT_EQ(link->GetTitle(), "y.txt");
    EXPECT_EQ(link->GetCaption(), "Seen");
    EXPECT_TRUE(link->IsRecordingUndo());

    // A title repeating the whole local target is shortened to its last component; a web
    // address as title stays.
    link = ReadJson(ParseJson(R"({"absolutePath": "/Users/a/x.txt", "relativePath": "", "title": "/Users/a/x.txt"})"),
                    "");
    EXPECT_EQ(link->GetTitle(), "x.txt");
    EXPECT_FALSE(link->GetId().IsNull());
    link = ReadJson(ParseJson(R"({"absolutePath": "https://a.org/b", "relativePath": "", "title": "https://a.org/b"})"),
                    "");
    EXPECT_EQ(link->GetTitle(), "https://a.org/b");

    auto kept = ReadJson(ParseJson(R"({"absolutePath": "https://a.org", "relativePath": "", "colour": "red"})"), "");
    const Json::Value written = kept->ToJson("");
    EXPECT_EQ(written["colour"].asString(), "red");
    EXPECT_EQ(written["caption"].asString(), "");
    EXPECT_EQ(written["title"].asString(), "");
    EXPECT_EQ(written["absolutePath"].asString(), "https://a.org");
    EXPECT_EQ(written["guid"].asString(), kept->GetId().ToString());
}

TEST(ZLExternalLink, MissingPathsFailTheRead)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"absolutePath": "/a"})", "External link missing relative path"},
        {R"({"relativePath": "a"})", "External link missing absolute path"},
        {R"({"relativePath": 5, "absolutePath": "/a"})", "External link missing relative path"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLExternalLink::FromJson(ParseJson(c.json), nullptr, "", "", 2, error), nullptr);
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message, c.message);
    }

    ErrorReport error;
    EXPECT_EQ(ZLExternalLink::FromXml(*LinkElement("/a", nullptr, "D"), nullptr, "", "", 2, error), nullptr);
    EXPECT_EQ(error.code, 1);
    EXPECT_EQ(error.message, "ZLExternalLink missing RelativePath element");
    EXPECT_EQ(ZLExternalLink::FromXml(*LinkElement(nullptr, "a", "D"), nullptr, "", "", 2, error), nullptr);
    EXPECT_EQ(error.message, "ZLExternalLink missing AbsolutePath element");
}

TEST(ZLExternalLink, XmlRoundTripLeavesTheCaptionOut)
{
    auto link = ZLExternalLink_Auto::Create(kId, "https://example.org/a", "", "Site", "Caption");
    const auto element = link->ToXml("/nowhere/t.zell2");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"GUID", "AbsolutePath", "RelativePath", "Description"}));

    ErrorReport error;
    auto read = ZLExternalLink::FromXml(*element, nullptr, "/nowhere/t.zell2", "", 2, error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetId(), kId);
    EXPECT_EQ(read->GetAbsolutePath(), "https://example.org/a");
    EXPECT_EQ(read->GetTitle(), "Site");
    EXPECT_EQ(read->GetCaption(), "");
    EXPECT_TRUE(read->IsRecordingUndo());

    // Without a description the title is the absolute path's last component.
    read = ZLExternalLink::FromXml(*LinkElement("/Users/a/notes.txt", "b/other.txt", nullptr), nullptr, "", "", 2,
                                   error);
    EXPECT_EQ(read->GetTitle(), "notes.txt");
    EXPECT_EQ(error.code, 0);
}

TEST(ZLExternalLink, ImagesAndThePageForm)
{
    const char* const images[] = {"a.jpg", "a.JPEG", "a.bmp", "a.Png", "a.gif", "a.tiff", "a.svg"};
    for (const char* name : images)
        EXPECT_TRUE(ZLExternalLink_Auto::Create(kId, name, "", "", "")->IsImage()) << name;
    const char* const others[] = {"a.tif", "a.pdf", "png", "a.png/", "a.png?x=1"};
    for (const char* name : others)
        EXPECT_FALSE(ZLExternalLink_Auto::Create(kId, name, "", "", "")->IsImage()) << name;

    const std::string root = FolderWith("Page", {"cat.png"});
    auto link = ZLExternalLink_Auto::Create(kId, root + "/cat.png", "cat.png", "Cat", "Sleeping");
    Json::Value page(Json::objectValue);
    page["kept"] = 1;
    link->ToUiJson(page);
    EXPECT_EQ(page["linkId"].asString(), kId.ToString());
    EXPECT_EQ(page["filename"].asString(), "cat.png");
    EXPECT_EQ(page["filepath"].asString(), "file://" + root + "/cat.png");
    EXPECT_EQ(page["description"].asString(), "Cat");
    EXPECT_EQ(page["caption"].asString(), "Sleeping");
    EXPECT_FALSE(page["isWebLink"].asBool());
    EXPECT_FALSE(page["isBrokenLink"].asBool());
    EXPECT_EQ(page["kept"].asInt(), 1);
}
