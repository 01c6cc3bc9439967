/*
 * Builds the document that CSV tests work on and gives them helpers to write files and read events
 * back. CsvDocument assembles a template in memory, saves it as XML and opens the saved file, so a
 * test starts from a document that has been through saving and loading. WriteFile makes the input
 * of an import, and the static helpers reduce events, values, entities and links to strings and
 * pointers that a test can compare. A derived fixture can open a template of its own and still use
 * these helpers, since they look things up by name in the document or event they are given.
 */
#pragma once

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Shared/Document/Events/EventOperationsFixture.h"

namespace ZellTest {

// Documents on a small template whose items all have fixed Guids, so that the CSV columns
// come in a known order: the date axis "Date" (and optionally the integer axis "Pages" after
// it), the properties "Cost" (number), "Done" (boolean) and "Stage" (list), the colours "Red"
// and "Blue", and the entity types "Person" (roles "Participant", "Observer") and "Place"
// (role "Place", one per event).
class CsvTest : public EventOperationsTest {
protected:
    enum class Axes { Date, Pages, DateAndPages };

    std::unique_ptr<RecordingDocument> CsvDocument(Axes axes = Axes::Date)
    {
        using FMLibrary::Guid;
        std::vector<std::unique_ptr<ZLRangeProperty>> rangeProperties;
        // Both conditions ask which axis is left out: Date passes only this one, Pages only the
        // next, and DateAndPages passes both, which puts the date axis first in the list.
        if (axes != Axes::Pages) {
            rangeProperties.push_back(ZLDateRangeProperty_Auto::Create(
                true, 0, Guid("20000000-0000-4000-8000-000000000001"), "Date", "hour", "thousand", "year",
                ZLCalendar::CreateDefault()));
        }
        if (axes != Axes::Date) {
            // The sort order stays 1 when Pages is the sole axis, so the numbers then begin at 1
            // instead of 0.
            rangeProperties.push_back(ZLIntegerRangeProperty_Auto::Create(
                true, 1, Guid("20000000-0000-4000-8000-000000000002"), "Pages", 0.025, 2500000.0, 2.5));
        }
        std::vector<std::unique_ptr<ZLProperty>> properties;
        int sortOrder = 0;
        // Each std::tuple deduces const char* for its literals, so the three entries share one
        // type, as the braced list requires. Their order here sets the sort order: Cost 0, Done 1,
        // Stage 2.
        for (const auto& [id, name, kind] : {std::tuple("30000000-0000-4000-8000-000000000001", "Cost", "number"),
                                             std::tuple("30000000-0000-4000-8000-000000000002", "Done", "boolean"),
                                             std::tuple("30000000-0000-4000-8000-000000000003", "Stage", "list")}) {
            properties.push_back(ZLProperty_Auto::Create(false, false, false, sortOrder++, Guid(id), name,
                                                         ZLPropertyTypes.at(kind), "default", "tag", {}));
        }
        std::vector<std::unique_ptr<ZLNamedColor>> colors;
        colors.push_back(ZLNamedColor_Auto::Create(0, Guid("50000000-0000-4000-8000-000000000001"), "Red", "red"));
        colors.push_back(ZLNamedColor_Auto::Create(1, Guid("50000000-0000-4000-8000-000000000002"), "Blue", "midBlue"));
        std::vector<std::unique_ptr<ZLEntityType>> types;
        types.push_back(MakeType("40000000-0000-4000-8000-000000000001", "Person", 0,
                                 {{"41000000-0000-4000-8000-000000000001", "Participant"},
                                  {"41000000-0000-4000-8000-000000000002", "Observer"}},
                                 true));
        types.push_back(MakeType("40000000-0000-4000-8000-000000000002", "Place", 1,
                                 {{"42000000-0000-4000-8000-000000000001", "Place"}}, false));
        // The four lists are moved into the template, so they must not be used below this call.
        auto metaTemplate = ZLTemplate_Auto::Create("CSV", "", std::move(types), std::move(colors),
                                                    std::move(properties), std::move(rangeProperties));
        const std::string path = PathFor("csv.zelltemplate");
        ErrorReport error;
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(path, error)) << error.message;
        auto document = Open(path, true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        // Colours come out the same in every run.
        document->CsvImportSeed = [] { return std::uint64_t(7); };
        return document;
    }

    // Returns the full path, so that the call can stand as the argument of an import. The check is
    // EXPECT and not ASSERT because GoogleTest allows its fatal assertions only in functions that
    // return void.
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = PathFor(name);
        EXPECT_TRUE(gFileSystemDelegate->WriteFile(path, text));
        return path;
    }

    // A failed read fails the test but does not stop it: the caller still gets whatever text came
    // back.
    std::string ReadFile(const std::string& path)
    {
        bool ok = false;
        std::string text = gFileSystemDelegate->ReadFile(path, ok);
        EXPECT_TRUE(ok) << path;
        return text;
    }

    static ZLProperty* PropertyNamed(const ZLDocument& document, const std::string& name)
    {
        return document.GetMetaTemplate()->FindPropertyByName(name);
    }

    static ZLRole* RoleNamed(const ZLDocument& document, const std::string& name)
    {
        return document.GetMetaTemplate()->FindRoleByName(name);
    }

    // An event without the property's value gives "(none)", which a test can tell apart from a
    // value whose text is empty.
    static std::string ValueText(const ZLEvent* event, const std::string& propertyName)
    {
        const ZLValue* value = event->FindValueByPropertyName(propertyName);
        return value ? value->GetDisplayText().GetString() : std::string("(none)");
    }

    // The names of the event's entities in the role, in the event's order.
    static std::vector<std::string> EntityNames(const ZLEvent* event, const ZLRole* role)
    {
        std::vector<std::string> names;
        for (const ZLRelationship* relationship : event->GetRelationshipsForRole(role)) {
            names.push_back(relationship->GetEntity()->GetName());
        }
        return names;
    }

    static std::vector<std::string> LinkPaths(const ZLEvent* event)
    {
        std::vector<std::string> paths;
        for (const ZLExternalLink* link : event->GetExternalLinks()) {
            paths.push_back(link->GetAbsolutePath());
        }
        return paths;
    }

    // Searches all events and returns the first whose title is equal, or null if there is none.
    // With equal titles the result depends on the order of the timeline's events, so tests should
    // give their events distinct titles.
    static ZLEvent* EventTitled(const ZLDocument& document, const std::string& title)
    {
        for (const auto& [id, event] : document.GetTimeline()->GetEvents()) {
            if (event->GetTitle() == title) {
                return event;
            }
        }
        return nullptr;
    }

private:
    // Roles are numbered from 0 in the order of the list, and multiple applies to every role of
    // the type: true for Person's two roles, false for Place's one.
    static std::unique_ptr<ZLEntityType> MakeType(const char* id, const char* name, int sortOrder,
                                                  const std::vector<std::pair<const char*, const char*>>& roles,
                                                  bool multiple)
    {
        auto type = ZLEntityType_Auto::Create(false, sortOrder, FMLibrary::Guid(id), name, "person", "iconRed", {});
        int roleOrder = 0;
        for (const auto& [roleId, roleName] : roles) {
            // The role is given a raw pointer to its type, so the type has to exist before its
            // roles are made.
            type->AddRole(ZLRole_Auto::Create(type.get(), false, false, multiple, true, false, roleOrder++,
                                              FMLibrary::Guid(roleId), roleName, "circle"));
        }
        return type;
    }
};

}
