/*
 * Tests how entity types and their roles are read from JSON and XML, which defaults they get, how
 * failures are reported and how the writers order and keep data. Small helpers build the input
 * around two constant Guids, so that a case states just the members it is about. The two formats
 * follow different rules: JSON skips a role it cannot read and reports failures with code 3, while
 * XML rejects the whole type and uses code 4. They also have separate icon and colour defaults, so
 * an expectation from one side must not be carried over to the other.
 */
#include <gtest/gtest.h>

#include "Library/ErrorReport.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/ZLTimeline.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <json/value.h>

using FMLibrary::Guid;
using ZellTest::ChildNames;
using ZellTest::ParseJson;
using ZellTest::ParseXml;

namespace {

// The writer test compares this text directly with the guid member that ToJson returns, so it must
// keep the spelling that the writer uses.
const char* const kTypeGuid = "0B000000-0000-4000-8000-000000000001";
const char* const kRoleGuid = "0C000000-0000-4000-8000-000000000001";

// The members text is pasted straight after the guid, so it has to begin with a comma: a text of ,
// "name": "n" gives an object with guid and name. An empty text leaves an object that has a guid
// and nothing else.
std::unique_ptr<ZLEntityType> ReadJson(const std::string& members, ErrorReport& error)
{
    return ZLEntityType::FromJson(ParseJson(std::string(R"({"guid": ")") + kTypeGuid + "\"" + members + "}"),
                                  nullptr, 0, error);
}

// Works like ReadJson, but the role is read on its own, without an owning type.
std::unique_ptr<ZLRole> ReadRoleJson(const std::string& members, ErrorReport& error)
{
    return ZLRole::FromJson(ParseJson(std::string(R"({"guid": ")") + kRoleGuid + "\"" + members + "}"), nullptr,
                            nullptr, 0, error);
}

// A complete role element; the named child is left out, and extra children are appended.
std::string RoleXml(const std::string& without = "", const std::string& extra = "")
{
    // With the default arguments the result has the seven children that the role reader demands,
    // since an empty name matches none of them. It has no Icon or SortOrder; such optional
    // children come in through extra and then stand last.
    std::string xml = "<Role>";
    const std::pair<const char*, const char*> children[] = {
        {"GUID", kRoleGuid}, {"Name", "Lead"}, {"MandatoryForEvent", "1"}, {"MandatoryForEntity", "0"},
        {"AllowsMultipleForEvent", "0"}, {"AllowsMultipleForEntity", "1"}, {"AllowsPercentAllocated", "7"},
    };
    for (const auto& [name, text] : children) {
        if (without != name)
            xml += std::string("<") + name + ">" + text + "</" + name + ">";
    }
    return xml + extra + "</Role>";
}

// Wraps the children in a Type element, while the writer names its element EntityType; the reader
// takes both. If the markup does not parse, the result is null and error stays untouched, so a
// null with code 0 points to a mistake in the test's own markup.
std::unique_ptr<ZLEntityType> ReadXml(const std::string& children, ZLTimeline* timeline, ErrorReport& error)
{
    auto document = ParseXml("<Type>" + children + "</Type>");
    if (!document)
        return nullptr;
    return ZLEntityType::FromXml(*document->GetRoot(), timeline, 0, error);
}

// Expects the complete Role element, whereas ReadXml adds the outer element itself.
std::unique_ptr<ZLRole> ReadRoleXml(const std::string& xml, ZLTimeline* timeline, ErrorReport& error)
{
    auto document = ParseXml(xml);
    if (!document)
        return nullptr;
    return ZLRole::FromXml(*document->GetRoot(), timeline, nullptr, 0, error);
}

}

TEST(ZLEntityTypeJson, IconDefaultsByNameIgnoringCase)
{
    // The whole name has to match, whatever its case: Places is not place and falls back to user,
    // the icon for names without a rule.
    const std::pair<const char*, const char*> cases[] = {
        {"place", "globe"},  {"LOCATION", "globe"}, {"Person", "user"}, {"lane", "folder"}, {"Project", "folder"},
        {"Category", "folder"}, {"story", "book"},  {"Arc", "book"},    {"Source", "book"}, {"Places", "user"},
    };
    for (const auto& [name, icon] : cases) {
        // For an entity type an empty icon counts as missing, so both forms must lead to the
        // default by name.
        for (const char* iconMember : {"", R"(, "icon": "")"}) {
            ErrorReport error;
            auto entityType = ReadJson(std::string(R"(, "name": ")") + name + "\"" + iconMember, error);
            ASSERT_NE(entityType, nullptr) << error.message;
            EXPECT_EQ(entityType->GetIcon(), icon) << name;
        }
    }
    ErrorReport error;
    EXPECT_EQ(ReadJson(R"(, "name": "Place", "icon": "rocket")", error)->GetIcon(), "rocket");
}

TEST(ZLEntityTypeJson, ColourWordsGainTheIconPrefix)
{
    // A plain word gets its first letter raised and icon put in front, so yellow becomes
    // iconYellow. Text that already starts with icon, in either case, stays as it is, and so does
    // the single letter y. An empty or missing colour gives iconRed. The word is not checked
    // against a fixed set, so mint becomes iconMint, which the XML reader would not keep.
    const std::pair<const char*, const char*> cases[] = {
        {R"(, "color": "yellow")", "iconYellow"}, {R"(, "color": "iconred")", "iconred"},
        {R"(, "color": "IconPurple")", "IconPurple"}, {R"(, "color": "y")", "y"},
        {R"(, "color": "")", "iconRed"},          {"", "iconRed"},
        {R"(, "color": "mint")", "iconMint"},
    };
    for (const auto& [member, colour] : cases) {
        ErrorReport error;
        auto entityType = ReadJson(std::string(R"(, "name": "n")") + member, error);
        ASSERT_NE(entityType, nullptr);
        EXPECT_EQ(entityType->GetColor(), colour) << member;
    }
}

TEST(ZLEntityTypeJson, ReadsFlagsAndRolesAndFillsDefaults)
{
    ErrorReport error;
    auto defaults = ReadJson(R"(, "name": "Person")", error);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetId(), Guid(kTypeGuid));
    // Without the members, a type is persistent and its sort order is -1.
    EXPECT_TRUE(defaults->IsPersistent());
    EXPECT_EQ(defaults->GetSortOrder(), -1);
    EXPECT_TRUE(defaults->IsRecordingUndo());

    // The array holds one good role, one without a guid and a plain number. The last two are
    // skipped and the type is still read. Success therefore has to be judged by the returned
    // pointer, not by the error code, which is set here as well.
    auto full = ReadJson(std::string(R"(, "name": "Person", "persistent": false, "sortOrder": 4, "roles": [)") +
                             R"({"guid": ")" + kRoleGuid + R"(", "name": "Lead"}, {"name": "no guid"}, 5])",
                         error);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->IsPersistent());
    EXPECT_EQ(full->GetSortOrder(), 4);
    ASSERT_EQ(full->GetRoles().size(), 1u);
    ZLRole* lead = full->GetRole(Guid(kRoleGuid));
    ASSERT_NE(lead, nullptr);
    // The reader has to set the role's owner to the finished type, since the role data itself does
    // not name it.
    EXPECT_EQ(lead->GetType(), full.get());
    // The skipped role's message stays in the record although the type was read.
    EXPECT_EQ(error.code, 3);
}

TEST(ZLEntityTypeJson, TypeWithoutReadableRolesGetsOneNamedLikeItself)
{
    // The member is missing, empty, without a usable entry, or no array at all; each case must end
    // in the same generated role.
    for (const char* roles : {"", R"(, "roles": [])", R"(, "roles": [{"name": "x"}])", R"(, "roles": {"a": 1})"}) {
        ErrorReport error;
        auto entityType = ReadJson(std::string(R"(, "name": "Arc")") + roles, error);
        ASSERT_NE(entityType, nullptr);
        ASSERT_EQ(entityType->GetRoles().size(), 1u) << roles;
        const ZLRole* role = entityType->GetRoles().begin()->second;
        // The generated role needs a Guid of its own, because the type stores its roles by Guid.
        EXPECT_FALSE(role->GetId().IsNull());
        EXPECT_EQ(role->GetName(), "Arc");
        EXPECT_EQ(role->GetIcon(), "circle filled");
        EXPECT_EQ(role->GetType(), entityType.get());
        EXPECT_FALSE(role->IsMandatoryForEvent());
        EXPECT_FALSE(role->IsMandatoryForEntity());
        // The generated role differs from one read with its flags missing: it allows one per event
        // instead of several, and its sort order is 1 instead of -1.
        EXPECT_FALSE(role->AllowsMultipleForEvent());
        EXPECT_TRUE(role->AllowsMultipleForEntity());
        EXPECT_FALSE(role->AllowsPercentAllocated());
        EXPECT_EQ(role->GetSortOrder(), 1);
    }
}

TEST(ZLEntityTypeJson, FailuresNameWhatIsMissing)
{
    // The guid is tested before the name, and one that is present but unusable has its own
    // message. A name of another type, such as 5, is treated as missing.
    const std::pair<std::string, const char*> cases[] = {
        {R"({"name": "n"})", "Entity type does not have guid"},
        {R"({"guid": "", "name": "n"})", "Entity type does not have valid guid"},
        {R"({"guid": "00000000-0000-0000-0000-000000000000", "name": "n"})", "Entity type does not have valid guid"},
        {std::string(R"({"guid": ")") + kTypeGuid + "\"}", "Entity type does not have name"},
        {std::string(R"({"guid": ")") + kTypeGuid + R"(", "name": 5})", "Entity type does not have name"},
    };
    for (const auto& [json, message] : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLEntityType::FromJson(ParseJson(json), nullptr, 0, error), nullptr);
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message, message);
    }
}

// The role named Late comes first in the input but has the higher Guid, so it must come second in
// the output.
TEST(ZLEntityTypeJson, WriterKeepsUnknownMembersAndRebuildsRolesInGuidOrder)
{
    ErrorReport error;
    auto entityType =
        ReadJson(std::string(R"(, "name": "Person", "extra": "kept", "roles": [)") +
                     R"({"guid": "FF000000-0000-4000-8000-000000000001", "name": "Late", "extra": 1},)" +
                     R"({"guid": "01000000-0000-4000-8000-000000000001", "name": "Early"}])",
                 error);
    ASSERT_NE(entityType, nullptr);
    Json::Value json = entityType->ToJson();
    EXPECT_EQ(json["guid"].asString(), kTypeGuid);
    // The input gave no icon, colour, persistent flag or sort order. The writer puts out the
    // defaults that the reader filled in, so a saved type no longer depends on them.
    EXPECT_EQ(json["icon"].asString(), "user");
    EXPECT_EQ(json["color"].asString(), "iconRed");
    EXPECT_TRUE(json["persistent"].isBool());
    EXPECT_EQ(json["sortOrder"].asInt(), -1);
    EXPECT_EQ(json["extra"].asString(), "kept");
    ASSERT_EQ(json["roles"].size(), 2u);
    EXPECT_EQ(json["roles"][0]["name"].asString(), "Early");
    EXPECT_EQ(json["roles"][1]["name"].asString(), "Late");
    // Unknown members are kept for each role too, and they must stay with their own role when the
    // order changes.
    EXPECT_EQ(json["roles"][1]["extra"].asInt(), 1);
    EXPECT_TRUE(json["roles"][0]["allowsMultipleForEvent"].asBool());

    ErrorReport rereadError;
    auto reread = ZLEntityType::FromJson(json, nullptr, 0, rereadError);
    ASSERT_NE(reread, nullptr);
    // Reading the output and writing it again must change nothing, so the filled-in defaults have
    // to be read back as the same values.
    EXPECT_EQ(reread->ToJson(), json);
}

TEST(ZLRoleJson, ReadsFlagsWithTheirDefaultsAndIconsByName)
{
    ErrorReport error;
    auto defaults = ReadRoleJson(R"(, "name": "Lead")", error);
    ASSERT_NE(defaults, nullptr);
    EXPECT_EQ(defaults->GetIcon(), "circle filled");
    EXPECT_EQ(defaults->GetSortOrder(), -1);
    EXPECT_FALSE(defaults->IsMandatoryForEvent());
    EXPECT_FALSE(defaults->IsMandatoryForEntity());
    EXPECT_TRUE(defaults->AllowsMultipleForEvent());
    EXPECT_TRUE(defaults->AllowsMultipleForEntity());
    EXPECT_FALSE(defaults->AllowsPercentAllocated());

    // Each flag is set to the opposite of its default, so a member that the reader overlooked
    // would show up.
    auto set = ReadRoleJson(R"(, "name": "Lead", "sortOrder": 2, "mandatoryForEvent": true,
        "mandatoryForEntity": true, "allowsMultipleForEvent": false, "allowsMultipleForEntity": false,
        "allowsPercentAllocated": true)",
                            error);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetSortOrder(), 2);
    EXPECT_TRUE(set->IsMandatoryForEvent());
    EXPECT_TRUE(set->IsMandatoryForEntity());
    EXPECT_FALSE(set->AllowsMultipleForEvent());
    EXPECT_FALSE(set->AllowsMultipleForEntity());
    EXPECT_TRUE(set->AllowsPercentAllocated());

    // Witness and observer, in either case, get the open circle; the Lead role above got the
    // filled one.
    EXPECT_EQ(ReadRoleJson(R"(, "name": "witness")", error)->GetIcon(), "circle");
    EXPECT_EQ(ReadRoleJson(R"(, "name": "OBSERVER")", error)->GetIcon(), "circle");
    // A role keeps an empty icon as given, whereas an entity type replaces it with a default.
    EXPECT_EQ(ReadRoleJson(R"(, "name": "witness", "icon": "")", error)->GetIcon(), "");
    // The same record went through the successful reads above, so this shows that none of them set
    // a code.
    EXPECT_EQ(error.code, 0);

    // The inputs lack a guid, have an unusable one, and lack a name, in this order.
    for (const char* json : {R"({"name": "n"})", R"({"guid": "", "name": "n"})", R"({"guid": "1"})"}) {
        ErrorReport failure;
        EXPECT_EQ(ZLRole::FromJson(ParseJson(json), nullptr, nullptr, 0, failure), nullptr);
        EXPECT_EQ(failure.code, 3);
        EXPECT_FALSE(failure.message.empty());
    }
}

TEST(ZLEntityTypeXml, IconsOfOlderFilesMapOntoTheCurrentSetWithTheirColours)
{
    struct Case {
        const char* name;
        const char* icon;      // null: no Icon element
        const char* colour;    // null: no Color element
        const char* wantIcon;
        const char* wantColour;
    };
    // The icon is matched with its exact case, so home becomes house but Home is unknown and ends
    // as star, as rocket does. If the element is missing or empty, the name decides regardless of
    // case: LANE gives bulb, project gives case, and a name without a rule, such as Ann, gives
    // person. Each resulting icon brings its own colour, which stands when the file has none or an
    // empty one.
    const Case cases[] = {
        {"Thing", "home", nullptr, "house", "iconPurple"},
        {"Thing", "calendar", nullptr, "calendar", "iconPurple"},
        {"Thing", "map", nullptr, "map", "iconOrange"},
        {"Thing", "cursor", "", "cursor", "iconOrange"},
        {"Thing", "rocket", nullptr, "star", "iconYellow"},
        {"LANE", nullptr, nullptr, "bulb", "iconYellow"},
        {"project", "", nullptr, "case", "iconYellow"},
        {"Story", nullptr, nullptr, "book", "iconPurple"},
        {"place", nullptr, nullptr, "map", "iconOrange"},
        {"Ann", nullptr, nullptr, "person", "iconRed"},
        {"Thing", "suitcase", nullptr, "case", "iconYellow"},
        {"Thing", "folder-open-o", nullptr, "folder", "iconYellow"},
        {"Thing", "street-view", nullptr, "map", "iconOrange"},
        {"Thing", "location-arrow", nullptr, "cursor", "iconOrange"},
        {"Thing", "hospital-o", nullptr, "organisation", "iconPurple"},
        {"Thing", "envelope", nullptr, "mail", "iconPurple"},
        {"Thing", "flag-checkered", nullptr, "flag", "iconGreen"},
        {"Thing", "bolt", nullptr, "bulb", "iconYellow"},
        {"Thing", "paperclip", nullptr, "clip", "iconGreen"},
        {"Thing", "map-pin", nullptr, "pin", "iconOrange"},
        {"Thing", "star-o", nullptr, "star", "iconYellow"},
        {"Thing", "cubes", nullptr, "cube", "iconGreen"},
        {"Thing", "puzzle-piece", nullptr, "puzzle", "iconGreen"},
        {"Thing", "mortar-board", nullptr, "mortar", "iconGreen"},
        {"Thing", "balance-scale", nullptr, "scale", "iconGreen"},
        {"Thing", "gavel", nullptr, "gavel", "iconGreen"},
        {"Thing", "circle-thin", nullptr, "circle", "iconGreen"},
        {"Thing", "square", nullptr, "square filled", "iconGreen"},
        {"Thing", "square-o", nullptr, "square", "iconGreen"},
        {"Thing", "female", nullptr, "person", "iconRed"},
        {"Thing", "bulb", nullptr, "bulb", "iconYellow"},
        {"Thing", "case", nullptr, "case", "iconYellow"},
        {"Thing", "person", nullptr, "person", "iconRed"},
        {"Thing", "mail", nullptr, "mail", "iconPurple"},
        {"Thing", "Home", nullptr, "star", "iconYellow"},
        // Icons of the current set read as themselves, so a save and a read keep them.
        {"Thing", "puzzle", nullptr, "puzzle", "iconGreen"},
        {"Thing", "mortar", nullptr, "mortar", "iconGreen"},
        {"Thing", "scale", nullptr, "scale", "iconGreen"},
        {"Thing", "circle", nullptr, "circle", "iconGreen"},
        {"Thing", "square filled", nullptr, "square filled", "iconGreen"},
        // The file's colour replaces the icon's; only the five entity colours are kept.
        {"Thing", "home", "purple", "house", "iconPurple"},
        {"Thing", "home", "green", "house", "iconGreen"},
        {"Thing", "home", "IconRed", "house", "iconYellow"},
        {"Thing", "home", "mint", "house", "iconYellow"},
        {"Thing", "home", "iconOrange", "house", "iconOrange"},
        {"Thing", "home", "r", "house", "iconYellow"},
    };
    for (const Case& c : cases) {
        std::string children = std::string("<GUID>") + kTypeGuid + "</GUID><Name>" + c.name + "</Name>";
        // Null leaves the element out, while an empty string writes an element without text. The
        // cases need both forms, because the reader has to treat them alike.
        if (c.icon != nullptr)
            children += std::string("<Icon>") + c.icon + "</Icon>";
        if (c.colour != nullptr)
            children += std::string("<Color>") + c.colour + "</Color>";
        ErrorReport error;
        // The XML reader insists on a Roles element, so an empty one is added; otherwise each case
        // would fail before its icon could be checked.
        auto entityType = ReadXml(children + "<Roles/>", nullptr, error);
        ASSERT_NE(entityType, nullptr) << error.message;
        EXPECT_EQ(entityType->GetIcon(), c.wantIcon) << c.name << " " << (c.icon ? c.icon : "(none)");
        // A colour from the file is first given the icon prefix and then compared exactly with the
        // five entity colours. So purple becomes iconPurple and stays, whereas mint, IconRed and r
        // match none and end as iconYellow, whatever colour the icon would have brought.
        EXPECT_EQ(entityType->GetColor(), c.wantColour) << c.name << " " << (c.icon ? c.icon : "(none)") << " "
                                                        << (c.colour ? c.colour : "(none)");
    }
}

TEST(ZLEntityTypeXml, ReadsRolesAndTheRestAndRecordsOlderIds)
{
    ZLTimeline timeline;
    ErrorReport error;
    // Number ids stand in place of Guids here, for the type and its role. The unrelated Other
    // child in Roles must be passed over without an error, and the 7 in AllowsPercentAllocated
    // shows that the flag is not limited to 1.
    auto entityType = ReadXml("<ID>7</ID><Name>Person</Name><Persistent>0</Persistent><SortOrder>3</SortOrder>"
                              "<Roles><Role><ID>8</ID><Name>Lead</Name><MandatoryForEvent>1</MandatoryForEvent>"
                              "<MandatoryForEntity>0</MandatoryForEntity><AllowsMultipleForEvent>0"
                              "</AllowsMultipleForEvent><AllowsMultipleForEntity>1</AllowsMultipleForEntity>"
                              "<AllowsPercentAllocated>7</AllowsPercentAllocated><SortOrder>2</SortOrder></Role>"
                              "<Other/></Roles>",
                              &timeline, error);
    ASSERT_NE(entityType, nullptr) << error.message;
    EXPECT_EQ(error.code, 0);
    EXPECT_FALSE(entityType->GetId().IsNull());
    // The reader makes a new Guid and records it under the old number, so that other parts of a
    // file that refer to 7 can still be resolved through the timeline.
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(7), entityType->GetId());
    EXPECT_FALSE(entityType->IsPersistent());
    EXPECT_EQ(entityType->GetSortOrder(), 3);
    ASSERT_EQ(entityType->GetRoles().size(), 1u);
    ZLRole* role = entityType->GetRoles().begin()->second;
    EXPECT_EQ(timeline.GetTemplateGuidForLegacyId(8), role->GetId());
    EXPECT_EQ(role->GetType(), entityType.get());
    EXPECT_TRUE(role->IsMandatoryForEvent());
    EXPECT_FALSE(role->IsMandatoryForEntity());
    EXPECT_FALSE(role->AllowsMultipleForEvent());
    EXPECT_TRUE(role->AllowsMultipleForEntity());
    EXPECT_TRUE(role->AllowsPercentAllocated());
    EXPECT_EQ(role->GetSortOrder(), 2);
    // Undo recording has to be on once reading is over, for the type and for the role inside it.
    EXPECT_TRUE(entityType->IsRecordingUndo());
    EXPECT_TRUE(role->IsRecordingUndo());

    // With a GUID element there is no number to record, so a null timeline will do. The empty
    // Roles element leads to the same generated role as in JSON, named after the type and limited
    // to one per event.
    auto bare = ReadXml("<GUID>" + std::string(kTypeGuid) + "</GUID><Name>Arc</Name><Roles/>", nullptr, error);
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->IsPersistent());
    EXPECT_EQ(bare->GetSortOrder(), -1);
    ASSERT_EQ(bare->GetRoles().size(), 1u);
    EXPECT_EQ(bare->GetRoles().begin()->second->GetName(), "Arc");
    EXPECT_FALSE(bare->GetRoles().begin()->second->AllowsMultipleForEvent());
}

TEST(ZLEntityTypeXml, FailuresNameWhatIsMissingAndARoleFailureFailsTheType)
{
    const std::string name = "<Name>n</Name>";
    const std::string guid = std::string("<GUID>") + kTypeGuid + "</GUID>";
    // The cases follow the order of the checks: id, name, roles. A missing GUID is reported as a
    // missing ID, the older element. In the last case the first role is complete and the second
    // lacks one flag, which is enough to reject the type.
    const std::pair<std::string, const char*> cases[] = {
        {name + "<Roles/>", "ZLEntityType missing ID element"},
        {guid + "<Roles/>", "ZLEntityType missing Name element"},
        {guid + name, "ZLEntityType missing roles element"},
        {guid + name + "<Roles>" + RoleXml() + RoleXml("AllowsPercentAllocated") + "</Roles>",
         "ZLEntityType contains invalid Role element"},
    };
    for (const auto& [children, message] : cases) {
        ErrorReport error;
        EXPECT_EQ(ReadXml(children, nullptr, error), nullptr);
        EXPECT_EQ(error.code, 4);
        // For the broken role this also shows that the type's message replaces the role's own, so
        // the caller does not learn which child was missing.
        EXPECT_EQ(error.message, message);
    }
    // An id recorded before the failure stays recorded.
    ZLTimeline timeline;
    ErrorReport error;
    // The Roles element is missing, so the read fails, but only after the ID has been handled.
    EXPECT_EQ(ReadXml("<ID>9</ID><Name>n</Name>", &timeline, error), nullptr);
    EXPECT_FALSE(timeline.GetTemplateGuidForLegacyId(9).IsNull());
}

TEST(ZLRoleXml, IconsAndMissingFlags)
{
    // The older names circle-o and square-o are translated, current names stay, and an unknown one
    // such as star becomes circle text. An empty or missing icon falls back to the name, and Lead
    // gives circle filled. This differs from JSON, where a role keeps its empty icon.
    const std::pair<const char*, const char*> icons[] = {
        {"<Icon>circle-o</Icon>", "circle"},        {"<Icon>square-o</Icon>", "square"},
        {"<Icon>star</Icon>", "circle text"},       {"<Icon>square filled text</Icon>", "square filled text"},
        {"<Icon>circle text</Icon>", "circle text"}, {"<Icon></Icon>", "circle filled"},
        {"", "circle filled"},
    };
    for (const auto& [icon, want] : icons) {
        ErrorReport error;
        auto role = ReadRoleXml(RoleXml("", icon), nullptr, error);
        ASSERT_NE(role, nullptr) << error.message;
        EXPECT_EQ(role->GetIcon(), want) << icon;
        EXPECT_EQ(role->GetSortOrder(), -1);
    }
    ErrorReport error;
    // The flag elements are present but empty, which satisfies the check for missing children and
    // reads as false. That includes AllowsMultipleForEvent, which would be true if the member were
    // missing in JSON.
    auto witness = ReadRoleXml("<Role><GUID>1</GUID><Name>Witness</Name><MandatoryForEvent/><MandatoryForEntity/>"
                               "<AllowsMultipleForEvent/><AllowsMultipleForEntity/><AllowsPercentAllocated/></Role>",
                               nullptr, error);
    ASSERT_NE(witness, nullptr);
    EXPECT_EQ(witness->GetIcon(), "circle");
    EXPECT_FALSE(witness->AllowsMultipleForEvent());

    // Each of the seven children is left out once, which shows that XML has no defaults for the
    // role flags.
    for (const char* missing : {"GUID", "Name", "MandatoryForEvent", "MandatoryForEntity", "AllowsMultipleForEvent",
                                "AllowsMultipleForEntity", "AllowsPercentAllocated"}) {
        ErrorReport failure;
        EXPECT_EQ(ReadRoleXml(RoleXml(missing), nullptr, failure), nullptr);
        EXPECT_EQ(failure.code, 4);
        // Since a role may carry ID instead of GUID, the message names ID when neither is there.
        const std::string child = std::string(missing) == "GUID" ? "ID" : missing;
        EXPECT_EQ(failure.message, "ZLRole missing " + child + " element");
    }
}

TEST(ZLEntityTypeXml, WriterOrdersChildrenAndRoundTripsThroughTheReader)
{
    // The two roles have opposite values for each flag, so each one is written once as set and
    // once as clear. They are added with the higher Guid first, to make the sorting visible.
    std::vector<std::unique_ptr<ZLRole>> roles;
    roles.push_back(ZLRole_Auto::Create(nullptr, true, false, true, false, true, 4,
                                        Guid("FF000000-0000-4000-8000-000000000001"), "Late", "square text"));
    roles.push_back(ZLRole_Auto::Create(nullptr, false, true, false, true, false, 2,
                                        Guid("01000000-0000-4000-8000-000000000001"), "Early", "circle"));
    // The roles are moved into the type, which owns them from here on; the local vector must not
    // be used for them again.
    auto entityType =
        ZLEntityType_Auto::Create(false, 6, Guid(kTypeGuid), "Place & Time", "map", "iconOrange", std::move(roles));

    auto element = entityType->ToXml();
    EXPECT_EQ(element->GetName(), "EntityType");
    EXPECT_EQ(ChildNames(*element),
              (std::vector<std::string>{"GUID", "Name", "Icon", "Color", "Persistent", "SortOrder", "Roles"}));
    // Roles are written in Guid order, so Early, whose Guid starts with 01, comes before Late with
    // FF.
    const auto& roleElements = element->GetChild("Roles")->GetChildren();
    ASSERT_EQ(roleElements.size(), 2u);
    EXPECT_EQ(roleElements[0]->GetName(), "Role");
    EXPECT_EQ(roleElements[0]->GetChild("Name")->GetValue(), "Early");
    EXPECT_EQ(ChildNames(*roleElements[0]),
              (std::vector<std::string>{"GUID", "Name", "Icon", "MandatoryForEvent", "MandatoryForEntity",
                                        "AllowsMultipleForEvent", "AllowsMultipleForEntity", "AllowsPercentAllocated",
                                        "SortOrder"}));
    EXPECT_EQ(element->GetChild("Persistent")->GetValue(), "0");

    // Going through text and not just through elements also tests escaping: the ampersand in Place
    // & Time must be escaped by the writer and restored by the parser.
    auto document = ParseXml(element->ToString(0));
    ASSERT_NE(document, nullptr);
    ErrorReport error;
    auto reread = ZLEntityType::FromXml(*document->GetRoot(), nullptr, 0, error);
    ASSERT_NE(reread, nullptr) << error.message;
    // Equality holds because the icons and the colour used here are ones that the reader keeps. An
    // older or unknown icon would be mapped to another on reading, and the texts would differ.
    EXPECT_EQ(reread->ToXml()->ToString(0), element->ToString(0));
}

TEST(ZLEntityType, FindRoleByNameIsExactAndTakesTheFirstInGuidOrder)
{
    // Both roles are called Lead and the one with the higher Guid is added first, so a search in
    // order of insertion would return the wrong one.
    std::vector<std::unique_ptr<ZLRole>> roles;
    roles.push_back(ZLRole_Auto::Create(nullptr, false, false, false, false, false, 0,
                                        Guid("FF000000-0000-4000-8000-000000000001"), "Lead", ""));
    roles.push_back(ZLRole_Auto::Create(nullptr, false, false, false, false, false, 0,
                                        Guid("01000000-0000-4000-8000-000000000001"), "Lead", ""));
    auto entityType = ZLEntityType_Auto::Create(true, 0, Guid(kTypeGuid), "Person", "", "", std::move(roles));
    ASSERT_NE(entityType->FindRoleByName("Lead"), nullptr);
    EXPECT_EQ(entityType->FindRoleByName("Lead")->GetId(), Guid("01000000-0000-4000-8000-000000000001"));
    // The name is compared as it stands, without folding case or trimming spaces, in contrast to
    // the rules that pick default icons by name.
    EXPECT_EQ(entityType->FindRoleByName("lead"), nullptr);
    EXPECT_EQ(entityType->FindRoleByName("Lead "), nullptr);
}
