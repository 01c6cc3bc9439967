// The timeline as a CSV file: one line per event, every cell quoted (but the empty cell of a
// missing property value), so that the file reads back through the CSV import unchanged.

#include "Document/ZLDocument.h"

#include <string>
#include <vector>

#include "Library/FMData.h"
#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEntity.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLTimeline.h"
#include "Model/ZLValue.h"

using FMLibrary::EscapeCsvField;

namespace {

// Builds the whole CSV text in memory and then writes it in one go. ColumnsOf fixes the columns
// and their order once from the template, and the header and each event line walk those same
// lists, which keeps cells under their headings. Tags, links and the names in a role are lists, so
// each is joined into one cell with this mark. The order of cells in WriteHeader and WriteEvent
// must be changed together.
const char* const kJoinMark = "|";

// Form 1 with the 24-hour clock gives "%Y-%m-%d %H:%M:%S". A form outside 0 to 3 gives no date
// part, only the time with its leading blank.
std::string DatePattern(int dateForm, bool twentyFourHour)
{
    static const char* const dateParts[] = {"%d %B %Y", "%Y-%m-%d", "%d/%m/%Y", "%m/%d/%Y"};
    std::string pattern = dateForm >= 0 && dateForm < 4 ? dateParts[dateForm] : "";
    return pattern + (twentyFourHour ? " %H:%M:%S" : " %I:%M:%S%p");
}

// The columns, decided once from the template: every collection in Guid order.
struct ExportColumns {
    // These pointers are borrowed from the template; nothing here frees them, and they hold only
    // while the template keeps those objects.
    std::vector<ZLRangeProperty*> rangeProperties;
    std::vector<ZLProperty*> properties;
    std::vector<ZLRole*> roles;
};

ExportColumns ColumnsOf(const ZLTemplate& metaTemplate)
{
    ExportColumns columns;
    for (const auto& [id, rangeProperty] : metaTemplate.GetRangeProperties()) {
        columns.rangeProperties.push_back(rangeProperty);
    }
    for (const auto& [id, property] : metaTemplate.GetProperties()) {
        columns.properties.push_back(property);
    }
    // Roles are gathered type by type, so they are ordered by the Guid of their entity type first
    // and by their own only within it.
    for (const auto& [typeId, entityType] : metaTemplate.GetTypes()) {
        for (const auto& [roleId, role] : entityType->GetRoles()) {
            columns.roles.push_back(role);
        }
    }
    return columns;
}

// Collects the text line by line: WriteHeader once, then WriteEvent for each event, then Text. It
// keeps a reference to the columns, which must outlive it.
class CsvWriter {
public:
    CsvWriter(const ExportColumns& columns, char delimiter, std::string datePattern)
        : columns(columns), delimiter(delimiter), datePattern(std::move(datePattern))
    {
    }

    void WriteHeader()
    {
        // The first range property keeps the plain names, so that a timeline with one range
        // property gets exactly the nine leading columns.
        Quoted("EventID");
        Quoted("Title");
        bool first = true;
        for (const ZLRangeProperty* rangeProperty : columns.rangeProperties) {
            // A second range property named "Phase" gets "Phase Start Date", "Phase Duration" and
            // "Phase End Date".
            const std::string prefix = first ? std::string() : rangeProperty->GetName() + " ";
            Quoted(prefix + "Start Date");
            Quoted(prefix + "Duration");
            Quoted(prefix + "End Date");
            first = false;
        }
        // The three columns are there even when the template has no range property, so Parent and
        // the columns after it keep their places. WriteEvent fills them with empty cells under the
        // same condition.
        if (columns.rangeProperties.empty()) {
            for (const char* name : {"Start Date", "Duration", "End Date"}) {
                Quoted(name);
            }
        }
        Quoted("Parent");
        Quoted("Color");
        Quoted("Tags");
        // Written without Quoted, which would put a delimiter after it. The property and role
        // columns bring their delimiter in front, so the header ends cleanly whether or not any
        // follow.
        text += Quote("Links");
        for (const ZLProperty* property : columns.properties) {
            text += delimiter;
            text += Quote(property->GetName());
        }
        for (const ZLRole* role : columns.roles) {
            text += delimiter;
            text += Quote(role->GetName());
        }
        text += '\n';
    }

    void WriteEvent(const ZLEvent& event)
    {
        Quoted(event.GetDisplayId());
        Quoted(event.GetTitle());
        for (ZLRangeProperty* rangeProperty : columns.rangeProperties) {
            WriteRange(*rangeProperty, event.GetRangeValue(rangeProperty->GetId()));
        }
        if (columns.rangeProperties.empty()) {
            EmptyRange();
        }
        // The parent is named by the same display id that its own line carries under EventID; an
        // event without a parent gets a quoted empty cell.
        Quoted(event.GetParent() ? event.GetParent()->GetDisplayId() : std::string());
        Quoted(event.GetColor() ? event.GetColor()->GetName() : std::string());
        Quoted(FMLibrary::JoinStrings(event.GetTags(), kJoinMark));
        std::vector<std::string> paths;
        for (const ZLExternalLink* link : event.GetExternalLinks()) {
            std::string path = link->GetAbsolutePath();
            // A mark inside a path would look like the border between two links, so "a|b" is
            // written as "a%7Cb" before joining.
            FMLibrary::ReplaceAll(path, kJoinMark, "%7C");
            paths.push_back(std::move(path));
        }
        text += Quote(FMLibrary::JoinStrings(paths, kJoinMark));
        for (const ZLProperty* property : columns.properties) {
            // Written before the value is looked up, so that a missing value still takes up its
            // column and the later cells do not shift left.
            text += delimiter;
            if (const ZLValue* value = event.GetValue(property->GetId())) {
                text += Quote(value->GetDisplayText().GetString());
            }
        }
        for (const ZLRole* role : columns.roles) {
            std::vector<std::string> names;
            for (const ZLRelationship* relationship : event.GetRelationshipsForRole(role)) {
                // A relationship without an entity is passed over, so it leaves no empty name
                // between two marks.
                if (relationship->GetEntity()) {
                    names.push_back(relationship->GetEntity()->GetName());
                }
            }
            text += delimiter;
            text += Quote(FMLibrary::JoinStrings(names, kJoinMark));
        }
        text += '\n';
    }

    const std::string& Text() const { return text; }

private:
    // Every text is escaped: each cell must read back as what it held.
    static std::string Quote(const std::string& cell) { return "\"" + EscapeCsvField(cell) + "\""; }

    // For cells that are followed by another one in every line, as the delimiter comes after the
    // text.
    void Quoted(const std::string& cell)
    {
        text += Quote(cell);
        text += delimiter;
    }

    void EmptyRange()
    {
        Quoted("");
        Quoted("");
        Quoted("");
    }

    // Start, span and end; three empty cells for an event without a value there.
    void WriteRange(ZLRangeProperty& rangeProperty, const ZLRangeValue* value)
    {
        // All three parts must be there; a value lacking its start or end position gives three
        // empty cells rather than a partly filled range.
        if (!value || !value->GetPosition() || !value->GetEndPosition()) {
            EmptyRange();
            return;
        }
        // A date before the calendar's zero carries its era's short name, start and end alike.
        const std::string pattern = value->GetPosition()->GetValue() < 0 ? datePattern + " %t" : datePattern;
        Quoted(rangeProperty.FormatPositionWithPattern(value->GetPosition(), pattern));
        Quoted(rangeProperty.FormatSpan(value->GetSpan()));
        Quoted(rangeProperty.FormatPositionWithPattern(value->GetEndPosition(), pattern));
    }

    const ExportColumns& columns;
    const char delimiter;
    const std::string datePattern;
    std::string text;
};

}

// False without a template, in which case the path is not touched, and false when the file could
// not be written.
bool ZLDocument::ExportCsv(const std::string& path, int dateForm, bool twentyFourHour, bool comma)
{
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    if (!metaTemplate) {
        return false;
    }
    // Declared before the writer, which refers to it until the text is written.
    const ExportColumns columns = ColumnsOf(*metaTemplate);
    // The delimiter is a comma or a tab; the quoting of cells is the same for both.
    CsvWriter writer(columns, comma ? ',' : '\t', DatePattern(dateForm, twentyFourHour));
    writer.WriteHeader();
    for (const auto& [id, event] : Timeline->GetEvents()) {
        writer.WriteEvent(*event);
    }
    // Written whole or not at all: an earlier file at the path survives a failure.
    return FMLibrary::WriteFileSafely(path, writer.Text()) == FMLibrary::FMSafeWriteResult::Written;
}
