/*
 * Reads bookmarks from JSON and XML, writes them back and checks what each form keeps and how it
 * refuses bad input. JSON keeps the full scale and members it does not know, while XML writes the
 * scale with six decimals. A gap in JSON drops the bookmark with a further message and code 0; a
 * missing required element in XML sets code 1 and the main message.
 */
#include <gtest/gtest.h>

#include <json/value.h>

#include <string>
#include <vector>

#include "Library/ErrorReport.h"
#include "Library/FMXmlElement.h"
#include "Model/ZLBookmark.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

using FMLibrary::FMXmlElement;
using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ParseJson;

namespace {

// The values are chosen to show losses: the timestamp needs more than 32 bits, the scale vanishes
// at six decimals, and "pinned" is a member the bookmark has no field for.
const char* const kBookmarkJson =
    R"({"name": "Landing", "guid": "0A1B2C3D-0000-4000-8000-00000000002A", "timestamp": -62135596800123,
        "unitScale": 0.0000001, "pinned": true})";

// A null argument leaves its element out altogether, which is different from an empty one. This
// lets a test open one gap at a time.
std::unique_ptr<FMXmlElement> BookmarkElement(const char* name, const char* guid, const char* timestamp,
                                              const char* unitScale)
{
    auto element = FMXmlElement::Create("Bookmark");
    if (name)
        element->AddChild("Name", std::string(name));
    if (guid)
        element->AddChild("GUID", std::string(guid));
    if (timestamp)
        element->AddChild("Timestamp", std::string(timestamp));
    if (unitScale)
        element->AddChild("UnitScale", std::string(unitScale));
    return element;
}

}  // namespace

TEST(ZLBookmark, JsonReadsEveryMemberAndWritesBackWhatItDoesNotKnow)
{
    ErrorReport error;
    auto bookmark = ZLBookmark::FromJson(ParseJson(kBookmarkJson), nullptr, 2, error);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(error.code, 0);
    EXPECT_TRUE(error.details.empty());
    EXPECT_TRUE(bookmark->IsRecordingUndo());
    EXPECT_EQ(bookmark->GetName(), "Landing");
    EXPECT_EQ(bookmark->GetId(), Guid("0A1B2C3D-0000-4000-8000-00000000002A"));
    EXPECT_EQ(bookmark->GetTimestamp(), -62135596800123LL);
    EXPECT_EQ(bookmark->GetUnitScale(), 0.0000001);

    // Renaming before writing shows that the name comes from the record and not from the JSON it
    // was read from, while "pinned" can only come from there.
    bookmark->SetName("Renamed");
    const Json::Value written = bookmark->ToJson();
    EXPECT_EQ(written["name"].asString(), "Renamed");
    EXPECT_EQ(written["guid"].asString(), "0A1B2C3D-0000-4000-8000-00000000002A");
    EXPECT_EQ(written["timestamp"].asInt64(), -62135596800123LL);
    // The JSON form keeps the full double.
    EXPECT_EQ(written["unitScale"].asDouble(), 0.0000001);
    EXPECT_TRUE(written["pinned"].asBool());
}

// Only the first gap is named, in the reader's order; the list of further messages gets it and
// the code stays 0, so the timeline still opens without the bookmark.
TEST(ZLBookmark, JsonWithoutAMemberIsDroppedWithOneFurtherMessage)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each row passes the checks before the one it names, so the rows also fix the order name,
    // guid, timestamp, unitScale. An empty guid counts as present, as the rows that go on to
    // complain about the timestamp show. An array has no members, so its first gap is the name.
    const Case cases[] = {
        {R"({"timestamp": 1, "unitScale": 1})", "Bookmark without name has been deleted"},
        {R"({"name": "A", "timestamp": 1, "unitScale": 1})", "Bookmark without guid has been deleted"},
        {R"({"name": "A", "guid": "", "unitScale": 1})", "Bookmark without timestamp has been deleted"},
        {R"({"name": "A", "guid": "", "timestamp": 1})", "Bookmark without unitScale has been deleted"},
        // A member of a type that cannot be taken counts as missing.
        {R"({"name": 7, "guid": "", "timestamp": 1, "unitScale": 1})", "Bookmark without name has been deleted"},
        {R"({"name": "A", "guid": "", "timestamp": "soon", "unitScale": 1})",
         "Bookmark without timestamp has been deleted"},
        {R"({"name": "A", "guid": "", "timestamp": 1, "unitScale": true})",
         "Bookmark without unitScale has been deleted"},
        {R"([1, 2])", "Bookmark without name has been deleted"},
    };
    for (const Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLBookmark::FromJson(ParseJson(c.json), nullptr, 2, error), nullptr) << c.json;
        EXPECT_EQ(error.code, 0) << c.json;
        // Has to stop the case on failure, because the next line reads the first entry.
        ASSERT_EQ(error.details.size(), 1u) << c.json;
        EXPECT_EQ(error.details[0], c.message);
    }
}

TEST(ZLBookmark, XmlRoundTripKeepsSixDecimalsOfTheScale)
{
    auto bookmark = ZLBookmark_Auto::Create(-42, 0.0000001, Guid("0A1B2C3D-0000-4000-8000-00000000002A"), "A & B");
    const auto element = bookmark->ToXml();
    ASSERT_EQ(element->GetName(), "Bookmark");
    EXPECT_EQ(ChildNames(*element), (std::vector<std::string>{"Name", "GUID", "Timestamp", "UnitScale"}));
    // 0.0000001 rounds to zero at six decimals, so the scale read back below is 0.0 and not the
    // original value.
    EXPECT_EQ(element->GetChild("UnitScale")->GetValue(), "0.000000");
    EXPECT_EQ(element->GetChild("Timestamp")->GetValue(), "-42");

    ErrorReport error;
    auto read = ZLBookmark::FromXml(*element, nullptr, 2, error);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "A & B");
    EXPECT_EQ(read->GetId(), bookmark->GetId());
    EXPECT_EQ(read->GetTimestamp(), -42);
    EXPECT_EQ(read->GetUnitScale(), 0.0);
    EXPECT_TRUE(read->IsRecordingUndo());
    // Only reading JSON leaves unknown members to keep.
    EXPECT_FALSE(read->HasKeptJson());

    // The scale is read in double precision: the stored text comes back as written.
    auto scaled = ZLBookmark::FromXml(*BookmarkElement("S", nullptr, "12abc", "0.1"), nullptr, 2, error);
    ASSERT_NE(scaled, nullptr);
    // Exact equality holds only in double precision; a value read as float would be about
    // 0.1000000015.
    EXPECT_EQ(scaled->GetUnitScale(), 0.1);
    // Reading stops at the first character that is not a digit, so "12abc" gives 12 and no error.
    EXPECT_EQ(scaled->GetTimestamp(), 12);
    // A missing GUID is no error in XML either: the bookmark is given a new id.
    EXPECT_FALSE(scaled->GetId().IsNull());
    EXPECT_EQ(error.code, 0);
}

TEST(ZLBookmark, XmlWithoutARequiredElementFailsWithCodeOne)
{
    struct Case {
        std::unique_ptr<FMXmlElement> element;
        const char* message;
    };
    // With everything missing the Name is reported first. The last row has no GUID and still fails
    // only on UnitScale, since the GUID is not required.
    Case cases[] = {
        {BookmarkElement(nullptr, nullptr, nullptr, nullptr), "ZLBookmark missing Name element"},
        {BookmarkElement("A", "0A1B2C3D-0000-4000-8000-00000000002A", nullptr, "1"),
         "ZLBookmark missing Timestamp element"},
        {BookmarkElement("A", nullptr, "1", nullptr), "ZLBookmark missing UnitScale element"},
    };
    // Taken by reference because a Case owns its element through a unique_ptr and cannot be
    // copied.
    for (Case& c : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLBookmark::FromXml(*c.element, nullptr, 2, error), nullptr) << c.message;
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.message, c.message);
    }
}
