// The import of a case-file export: comma-separated, with fixed column names, onto the
// case-file template. A row whose "MF_LINK" an earlier import gave an event updates that
// event instead of making another.

#include "Document/ZLDocument.h"

#include <json/value.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Document/Csv/ZLCsvImportSteps.h"
#include "Document/Csv/ZLCsvReader.h"
#include "Library/ErrorReport.h"
#include "Library/FMData.h"
#include "Library/FMStringUtilities.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "Model/ZLTimeline.h"
#include "View/ZLViewManager.h"

using FMLibrary::Guid;
using ZLCsvImportSteps::TrimmedCell;

namespace {

// Turns the rows of a case-file export into events on one range axis, finding cells by fixed
// column names. ImportCaseFileCsv reads the whole file, then a run maps the first row's names to
// columns, indexes the timeline's events by link and takes the rows in order. A row updates the
// event its link leads to or creates one, and both kinds then go through the same value and role
// steps. The link index grows during the run, so later rows can find events made by earlier ones.
// HasCaseFileTemplate tests the template separately; the import itself passes over properties and
// roles it does not find.
const char* const kDisputedBy = "Disputed by who";
const char* const kPercentage = "%age";
const char* const kDatesAre = "Event dates are...";
const char* const kRoleNames[] = {"Issue", "Relevance", "Impact Assessment", "Status-type", "Impacted Party"};
// Paired by index with kRoleNames: Relate counts over the names and reads the column at the same
// place, so both lists need the same length and order.
const char* const kRoleColumns[] = {"AF_ISSUES_K", "AF_RELEVANCE_K", "AF_IMPACT_ASSESSMENT_K", "AF_STATUS_K",
                                    "AF_IMPACTED_PARTY_K"};

constexpr int kMultitextKind = 5;
constexpr int kPercentageKind = 2;

// Column name -> index of the first header cell with that exact text.
std::map<std::string, int> HeaderColumns(const std::vector<std::string>& header)
{
    std::map<std::string, int> columns;
    for (size_t i = 0; i < header.size(); ++i) {
        // emplace leaves an existing entry alone, so a header "A,B,A" maps "A" to 0, not 2.
        columns.emplace(header[i], static_cast<int>(i));
    }
    return columns;
}

// The fraction read from the cell's longest leading number, as a percentage text with six
// decimals ("0.75" gives "75.000000"); empty when the cell begins with no number.
std::string PercentageText(const std::string& cell)
{
    const size_t first = cell.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    const char* begin = cell.data() + first;
    const char* end = cell.data() + cell.size();
    // from_chars takes a minus sign but no plus, so "+0.5" would fail without this step.
    if (*begin == '+') {
        ++begin;
    }
    double fraction = 0;
    // Independent of the locale: the decimal mark is a point. Reading stops at the first character
    // that does not belong to the number, so "0.5 approx" gives "50.000000".
    const auto [rest, error] = std::from_chars(begin, end, fraction);
    // The product is tested, not just the fraction: from_chars accepts "inf" and "nan", and 1e307
    // is finite while a hundred times it overflows.
    if (error != std::errc() || !std::isfinite(fraction * 100)) {
        return {};
    }
    return FMLibrary::FMData(fraction * 100).GetString();
}

// The absolute path a link made from the text holds: a text without a scheme becomes a
// "file://" address, so a row's link is compared in the form it was stored in.
std::string StoredLinkPath(const std::string& text)
{
    return ZLExternalLink::HasScheme(text) ? text : "file://" + text;
}

// One import's state. It keeps references to the document, the rows and the axis, so these must
// outlive it. Ask HasRequiredColumns before Run, and read Created after it.
class CaseFileImportRun {
public:
    // Needs at least one row, as the first is read for the column names, and a document with both
    // a timeline and a template, as both are dereferenced here. ImportCaseFileCsv checks all three
    // beforehand.
    CaseFileImportRun(ZLDocument& document, const ZLCsvRows& rows, ZLRangeProperty& axis)
        : document(document),
          timeline(*document.GetTimeline()),
          metaTemplate(*document.GetMetaTemplate()),
          axis(axis),
          axisId(axis.GetId().ToString()),
          rows(rows),
          columns(HeaderColumns(rows.front())),
          entities(timeline)
    {
        const ZLNamedColor* defaultColor = metaTemplate.GetDefaultColor();
        defaultColorName = defaultColor ? defaultColor->GetName() : std::string();
        // Each link's event, the first in Guid order: one look-up per row, never a walk.
        for (const auto& [id, event] : timeline.GetEvents()) {
            for (const ZLExternalLink* link : event->GetExternalLinks()) {
                // An event with several links gets an entry for each. emplace keeps the first
                // event met for a path, so a link shared by two events leads to the one with the
                // lower Guid.
                eventsByLink.emplace(link->GetAbsolutePath(), id);
            }
        }
    }

    bool HasRequiredColumns() const { return Has("AF_DESCRIPTION_T") && Has("AF_FROM_DATE_D"); }

    void Run(size_t firstRow)
    {
        for (size_t r = firstRow; r < rows.size(); ++r) {
            ImportRow(rows[r]);
        }
    }

    const std::vector<Guid>& Created() const { return created; }

private:
    bool Has(const char* column) const { return columns.count(column) > 0; }

    // A column the header lacks reads as empty text, just like an empty cell. Callers that must
    // tell the two apart ask Has first.
    std::string Cell(const std::vector<std::string>& row, const char* column) const
    {
        auto found = columns.find(column);
        return found == columns.end() ? std::string() : TrimmedCell(row, found->second);
    }

    // An empty or unknown colour name gives the default colour. This holds for updates too, so an
    // empty cell puts an earlier event back to the default.
    std::string ColorName(const std::vector<std::string>& row) const
    {
        const std::string cell = Cell(row, "AF_COLOUR_T");
        return !cell.empty() && metaTemplate.FindColorByName(cell) ? cell : defaultColorName;
    }

    // An empty link names no row.
    Guid EarlierEvent(const std::string& link) const
    {
        if (link.empty()) {
            return Guid();
        }
        auto found = eventsByLink.find(StoredLinkPath(link));
        return found == eventsByLink.end() ? Guid() : found->second;
    }

    void ImportRow(const std::vector<std::string>& row)
    {
        const std::string description = Cell(row, "AF_DESCRIPTION_T");
        std::string startText = Cell(row, "AF_FROM_DATE_D") + " " + Cell(row, "AF_FROM_TIME_D");
        std::unique_ptr<ZLRangePosition> start = axis.ParsePosition(startText);
        // Tested before anything is changed: a row without a description or a readable start
        // creates nothing and leaves the event its link names untouched.
        if (description.empty() || !start) {
            return;
        }
        const std::string link = Cell(row, "MF_LINK");
        const Guid earlier = Has("MF_LINK") ? EarlierEvent(link) : Guid();

        std::string endText = Cell(row, "AF_TO_DATE_D") + " " + Cell(row, "AF_TO_TIME_D");
        std::unique_ptr<ZLRangePosition> end = axis.ParsePositionEnd(endText);
        std::unique_ptr<ZLRangeSpan> span;
        // With no readable end, or one before the start, the event gets a zero span: a start on 5
        // March with an end on 3 March falls back to the start. Both forms are set because a
        // created event takes the span and an updated one the end text.
        if (!end || end->GetValue() < start->GetValue()) {
            span = axis.ParseSpan("0");
            endText = startText;
        } else {
            // Has to come before CreateEvent, which is handed the start by move and leaves this
            // pointer empty.
            span = axis.SpanBetween(start.get(), end.get());
        }
        const std::string colorName = ColorName(row);

        std::string id;
        if (!earlier.IsNull()) {
            // Updated events are not added to the created list, so they are not among those
            // selected after the import.
            id = earlier.ToString();
            document.SetEventsTitle(id, description);
            document.SetEventsStartFromText(id, startText, axisId);
            document.SetEventsEndFromText(id, endText, axisId);
            document.SetEventsColor(id, colorName);
        } else {
            ZLEvent* event = timeline.CreateEvent(description, colorName, Guid(), false, std::move(start),
                                                  std::move(span), Json::Value(), &axis, true);
            if (!event) {
                return;
            }
            created.push_back(event->GetId());
            id = event->GetId().ToString();
        }
        SetValues(row, id);
        Relate(row, id);
        // An updated event was found through this link and so already has it; only a new event
        // needs it added.
        if (earlier.IsNull() && Has("MF_LINK")) {
            document.AddExternalLink(id, link, link);
            // A later row with this link updates this event, unless an older one has it.
            const auto [entry, added] = eventsByLink.emplace(StoredLinkPath(link), Guid(id));
            // Keeps the lowest Guid for a path, the same choice the constructor makes by walking
            // the events in Guid order.
            if (!added && Guid(id) < entry->second) {
                entry->second = Guid(id);
            }
        }
    }

    // Does nothing when the template has no property of that name, so the rest of the row is still
    // imported.
    void SetValue(const std::string& id, const char* propertyName, const std::string& text)
    {
        if (const ZLProperty* property = metaTemplate.FindPropertyByName(propertyName)) {
            document.SetEventsValueFromText(id, text, property->GetId().ToString());
        }
    }

    void SetValues(const std::vector<std::string>& row, const std::string& id)
    {
        // Without the column the event's present value stays; with it, even an empty cell is
        // passed on as the new value.
        if (Has("AF_DISPUTED_BY_K")) {
            std::string lines = Cell(row, "AF_DISPUTED_BY_K");
            // One name per line: "A;B" becomes two lines. A blank after the semicolon is kept at
            // the start of the next line.
            FMLibrary::ReplaceAll(lines, ";", "\n");
            SetValue(id, kDisputedBy, lines);
        }
        if (Has("AF_COMPLETENESS_OF_ARGUMENT_N")) {
            // A cell that is no number sets nothing, rather than a made-up 0.
            const std::string percentage = PercentageText(Cell(row, "AF_COMPLETENESS_OF_ARGUMENT_N"));
            if (!percentage.empty()) {
                SetValue(id, kPercentage, percentage);
            }
        }
        if (Has("AF_CHRONO_DATES_EXACT_K")) {
            SetValue(id, kDatesAre, Cell(row, "AF_CHRONO_DATES_EXACT_K"));
        }
    }

    // Each role's relationships are replaced by the cell's, also by none.
    void Relate(const std::vector<std::string>& row, const std::string& id)
    {
        for (size_t i = 0; i < std::size(kRoleNames); ++i) {
            const ZLRole* role = metaTemplate.FindRoleByName(kRoleNames[i]);
            // A missing column or role leaves the event's relationships for that role as they are;
            // only a column that is present replaces them.
            if (!Has(kRoleColumns[i]) || !role) {
                continue;
            }
            // Removed first, so that importing the same file again does not keep names that have
            // since left the cell.
            document.RemoveRelationshipsForRole(id, role->GetId().ToString());
            for (const std::string& piece : FMLibrary::SplitString(Cell(row, kRoleColumns[i]), ";")) {
                ZLCsvImportSteps::RelateEntityByName(document, id, FMLibrary::TrimString(piece, " "), *role,
                                                     entities);
            }
        }
    }

    ZLDocument& document;
    ZLTimeline& timeline;
    const ZLTemplate& metaTemplate;
    ZLRangeProperty& axis;
    const std::string axisId;
    const ZLCsvRows& rows;
    const std::map<std::string, int> columns;
    ZLCsvImportSteps::EntityIndex entities;
    std::string defaultColorName;
    std::map<std::string, Guid> eventsByLink;
    std::vector<Guid> created;
};

}

void ZLDocument::ImportCaseFileCsv(const std::string& path)
{
    // Held until the function returns, so all the changes below fall within it.
    auto group = OpenEventGroup();
    if (!Timeline || !ViewManager || !GetMetaTemplate()) {
        return;
    }
    ZLCsvImportSteps::BatchGuard batch(ViewManager.get());
    std::vector<Guid> created;
    ZLCsvRows rows;
    ErrorReport error;
    ZLRangeProperty* axis = ViewManager->GetRangeProperty();
    // The check for no rows protects the run's constructor, which reads the first row at once.
    if (axis && ReadCsvFile(path, ',', rows, error) && !rows.empty()) {
        CaseFileImportRun run(*this, rows, *axis);
        if (run.HasRequiredColumns()) {
            // The column names come from the first row either way; the setting only decides
            // whether the rows are taken from the second or from the first.
            run.Run(CsvHasHeader ? 1 : 0);
            // Copied out because the run, which owns the list, ends with this block.
            created = run.Created();
        }
    }
    // Ended by hand rather than at the end of the scope, so that the selection is set after the
    // batch.
    batch.End();
    // Reached also when the file could not be read or lacks a required column; the selection is
    // then set to an empty list.
    ViewManager->SetSelectedEventIds(created);
}

// True when the first range property is an absolute Gregorian date axis, the three named
// properties have the expected kinds and the five roles exist. One mismatch is enough for false.
bool ZLDocument::HasCaseFileTemplate() const
{
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    const ZLRangeProperty* axis = metaTemplate ? metaTemplate->GetFirstRangeProperty() : nullptr;
    if (!axis || axis->GetTypeName() != "date" || !axis->IsGregorian() || !axis->IsAbsolute()) {
        return false;
    }
    const std::pair<const char*, int> properties[] = {
        {kDisputedBy, kMultitextKind}, {kPercentage, kPercentageKind}, {kDatesAre, ZLPropertyType::kListKind}};
    for (const auto& [name, kind] : properties) {
        const ZLProperty* property = metaTemplate->FindPropertyByName(name);
        if (!property || property->GetType().kind != kind) {
            return false;
        }
    }
    for (const char* name : kRoleNames) {
        const ZLEntityType* entityType = metaTemplate->FindEntityTypeByName(name);
        // The role must stand in an entity type of its own name, such as "Issue" within "Issue";
        // Relate later finds it by the role name alone.
        if (!entityType || !entityType->FindRoleByName(name)) {
            return false;
        }
    }
    return true;
}
