#include "Model/ZLTimeline.h"

#include "Model/Ranges/ZLRangePosition.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/Ranges/ZLRangeValue.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLAttachment.h"
#include "Model/ZLEvent.h"
#include "Model/ZLExternalLink.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLRelationship.h"
#include "Model/ZLValue.h"

using FMLibrary::Guid;

namespace {

// Every piece before a comma, also an empty one, then the rest when it is not empty.
// Nothing is trimmed: the cell is taken as the user typed it.
std::vector<std::string> SplitCell(const std::string& cell)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (size_t comma = cell.find(','); comma != std::string::npos; comma = cell.find(',', start)) {
        pieces.push_back(cell.substr(start, comma - start));
        start = comma + 1;
    }
    if (start < cell.size())
        pieces.push_back(cell.substr(start));
    return pieces;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// What one row gives its event.
struct CsvRow {
    std::string title;
    ZLNamedColor* color = nullptr;
    std::vector<std::string> tags;
    std::vector<std::unique_ptr<ZLExternalLink>> links;
    std::unique_ptr<ZLRangePosition> start;
    std::unique_ptr<ZLRangePosition> end;
    std::unique_ptr<ZLRangeSpan> duration;
};

// The last colour in Guid order with exactly this name; null when none has it.
ZLNamedColor* LastColorNamed(const ZLTemplate* metaTemplate, const std::string& name)
{
    ZLNamedColor* found = nullptr;
    for (const auto& [id, color] : metaTemplate->GetColors()) {
        if (color->GetName() == name)
            found = color;
    }
    return found;
}

void ReadCell(CsvRow& row, const std::string& header, const std::string& cell, const ZLTemplate* metaTemplate,
              ZLRangeProperty* axis)
{
    if (header == "Title")
        row.title = cell;
    if (header == "Color") {
        if (ZLNamedColor* color = LastColorNamed(metaTemplate, cell))
            row.color = color;
    }
    if (header == "Tags") {
        for (std::string& tag : SplitCell(cell))
            row.tags.push_back(std::move(tag));
    }
    if (header == "Links") {
        for (const std::string& target : SplitCell(cell))
            row.links.push_back(ZLExternalLink_Auto::Create(Guid::NewGuid(), target, "", "", ""));
    }
    // An empty cell gives no place (an integer axis would read it as 0). A later column
    // replaces an earlier one's result; one that does not read leaves it.
    if (!axis || cell.empty())
        return;
    if (Contains(header, "Range - Start")) {
        if (auto position = axis->ParsePosition(cell))
            row.start = std::move(position);
    }
    if (Contains(header, "Range - End")) {
        if (auto position = axis->ParsePosition(cell))
            row.end = std::move(position);
    }
    if (Contains(header, "Range - Duration")) {
        bool recognised = false;
        auto span = axis->ParseSpanChecked(cell, recognised);
        if (recognised && span)
            row.duration = std::move(span);
    }
}

}  // namespace

void ZLTimeline::ImportCsvRows(const std::vector<std::vector<std::string>>& rows,
                               const std::vector<std::string>& header)
{
    const ZLTemplate* metaTemplate = GetMetaTemplate();
    if (rows.size() < 2 || !metaTemplate)
        return;
    ZLRangeProperty* axis = metaTemplate->GetFirstRangeProperty();
    ZLNamedColor* defaultColor = metaTemplate->GetColors().empty() ? nullptr : metaTemplate->GetColors().begin()->second;

    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& cells = rows[r];
        CsvRow row;
        row.color = defaultColor;
        // A row shorter than the header simply lacks the cells beyond its end.
        for (size_t column = 0; column < header.size() && column < cells.size(); ++column)
            ReadCell(row, header[column], cells[column], metaTemplate, axis);

        std::vector<std::unique_ptr<ZLRangeValue>> rangeValues;
        if (row.start && row.duration)
            rangeValues.push_back(axis->CreateValue(std::move(row.start), std::move(row.duration), 1.0));
        else if (row.start && row.end)
            rangeValues.push_back(axis->CreateValueFromStartEnd(std::move(row.start), std::move(row.end), 1.0));
        if (!rangeValues.empty() && !rangeValues.back())
            rangeValues.clear();

        AddEvent(ZLEvent_Auto::Create(row.color, false, nullptr, false, 500, Guid::NewGuid(), row.title, "", nullptr,
                                      {}, {}, std::move(rangeValues), {}, std::move(row.tags), std::move(row.links),
                                      {}));
    }
}
