/*
 * Holds a Scrivener project's labels, statuses, keywords and custom fields in memory, in step with
 * the XML elements they came from. The read methods empty the tables, fill them from the elements
 * and keep raw pointers into that tree, so the tree has to outlive the use of the tables. Lookups
 * by id only read; lookups by name can also create, taking the id after the highest one and adding
 * the entry to both the table and the XML. Each such addition sets one shared flag, which
 * TakeChanged hands to the caller and clears.
 */
#include "Sync/Scrivener/ZLScrivenerTables.h"

#include <climits>
#include <utility>

#include "Library/FMDataNumberText.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMXmlElement.h"
#include "Sync/Scrivener/ZLScrivenerLayout.h"

using FMLibrary::FMColor;
using FMLibrary::FMXmlElement;
namespace Layout = ZLScrivenerLayout;

namespace {

const FMColor kGrey(0.5f, 0.5f, 0.5f, 1.0f);

// The attribute is dereferenced without a check, so callers test HasId first.
int IdOf(const FMXmlElement& element)
{
    return FMLibrary::NumberText::IntOr0(element.GetAttribute(Layout::kIdAttribute)->GetValue());
}

bool HasId(const FMXmlElement& element)
{
    return element.GetAttribute(Layout::kIdAttribute) != nullptr;
}

// The id after the highest one; -1 once every id is taken, so a hostile file with the largest
// id cannot make the counter wrap onto ids in use.
int NextId(int& maxId)
{
    if (maxId == INT_MAX)
        return -1;
    // The counter moves on together with the id handed out: from 7 it gives 8, and the next call
    // gives 9.
    return ++maxId;
}

// A missing attribute reads as empty text, which lets callers compare the result without a null
// check.
std::string AttributeText(const FMXmlElement& element, const char* name)
{
    const auto* attribute = element.GetAttribute(name);
    return attribute ? attribute->GetValue() : std::string();
}

// Walks the names in ascending id order, so when two entries match, the one with the lower id
// wins. Callers take a result below 0 as not found.
template <typename Match>
int FindInMap(const std::map<int, std::string>& names, Match match)
{
    for (const auto& [id, name] : names) {
        if (match(name))
            return id;
    }
    return -1;
}

// The pointer leads into the list itself, so it holds only until the list grows or is cleared. The
// first field with the id wins.
const ZLScrivenerCustomField* FindField(const ZLScrivenerTables::FieldList& fields, const std::string& id)
{
    for (const auto& field : fields) {
        if (field.id == id)
            return &field;
    }
    return nullptr;
}

// Whether a date pattern shows an hour: a letter of any hour field (h, H, k, K), of any width,
// outside the quoted literal text ("'at'", "'o''clock'").
bool PatternShowsHour(const std::string& pattern)
{
    // A doubled quote flips this twice and so leaves it as it was: in "'o''clock'" the k is still
    // quoted and does not count as an hour.
    bool quoted = false;
    for (const char letter : pattern) {
        if (letter == '\'')
            quoted = !quoted;
        else if (!quoted && (letter == 'h' || letter == 'H' || letter == 'k' || letter == 'K'))
            return true;
    }
    return false;
}

// Whether a date field's values carry the time of day: its type names a time, or it is a
// custom format whose pattern shows an hour ("MMM d, yyyy h:mm a" as much as "HH:mm").
bool DateShowsTime(const FMXmlElement& field, const std::string& dateType)
{
    if (FMLibrary::ContainsIgnoreCase(dateType, "time"))
        return true;
    if (!FMLibrary::ContainsIgnoreCase(dateType, "custom"))
        return false;
    // A custom type without a format element has no pattern to look at and counts as a plain date.
    const FMXmlElement* format = field.GetChild(Layout::kDateFormatElement);
    return format && PatternShowsHour(format->GetValue());
}

// The match is exact, case included; a type not listed here is treated as text.
int KindOfType(const std::string& type)
{
    if (type == "Date")
        return Layout::kDateField;
    if (type == "Checkbox")
        return Layout::kCheckboxField;
    if (type == "List")
        return Layout::kListField;
    return Layout::kTextField;
}

}

// Turns "0.2 0.4 0.6" into that red, green and blue with full opacity. Pieces after the third are
// ignored, while fewer than three, or one that does not parse, make the whole colour grey instead
// of leaving it half read.
FMColor ZLScrivenerTables::ParseLabelColor(const FMXmlElement& label)
{
    const auto* attribute = label.GetAttribute(Layout::kColorAttribute);
    if (!attribute)
        return kGrey;
    const auto pieces = FMLibrary::SplitString(attribute->GetValue(), " ");
    if (pieces.size() < 3)
        return kGrey;
    float components[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        if (!FMLibrary::NumberText::ToFloat(pieces[i], components[i]))
            return kGrey;
    }
    return FMColor(components[0], components[1], components[2], 1.0f);
}

void ZLScrivenerTables::ReadLabelsStatusesKeywords(FMXmlElement& root)
{
    // Emptied first, so that a second read leaves nothing of the earlier project behind.
    statusNames.clear();
    labelNames.clear();
    labelColors.clear();
    keywordTitles.clear();
    // Starting from 0 means that an empty table gives its first new entry the id 1.
    maxStatusId = 0;
    maxLabelId = 0;
    maxKeywordId = 0;
    // These titles stay when the settings have no title element of their own.
    statusTitle = "Status";
    labelTitle = "Label";

    // Adding a missing settings element here does not set the changed flag; only new entries and
    // fields do.
    FMXmlElement* labelSettings = root.GetOrAddChild(Layout::kLabelSettingsElement);
    if (const FMXmlElement* title = labelSettings->GetChild(Layout::kTitleElement))
        labelTitle = title->GetValue();
    // Kept so that GetLabelId can append new labels below it later.
    labelsElement = labelSettings->GetOrAddChild(Layout::kLabelsElement);
    for (const FMXmlElement* label : labelsElement->GetChildren(Layout::kLabelElement)) {
        if (!HasId(*label))
            continue;
        const int id = IdOf(*label);
        // When an id occurs twice, the later label replaces the earlier one, here and in the
        // colours.
        labelNames[id] = label->GetValue();
        maxLabelId = std::max(maxLabelId, id);
        labelColors[id] = ParseLabelColor(*label);
    }

    FMXmlElement* statusSettings = root.GetOrAddChild(Layout::kStatusSettingsElement);
    if (const FMXmlElement* title = statusSettings->GetChild(Layout::kTitleElement))
        statusTitle = title->GetValue();
    statusItemsElement = statusSettings->GetOrAddChild(Layout::kStatusItemsElement);
    for (const FMXmlElement* status : statusItemsElement->GetChildren(Layout::kStatusElement)) {
        if (!HasId(*status))
            continue;
        const int id = IdOf(*status);
        statusNames[id] = status->GetValue();
        maxStatusId = std::max(maxStatusId, id);
    }

    keywordsElement = root.GetOrAddChild(Layout::kKeywordsElement);
    for (const FMXmlElement* keyword : keywordsElement->GetChildren(Layout::kKeywordElement))
        ReadKeyword(*keyword);
}

// Adds the keyword and all those nested in it to one flat map; which keyword was the parent of
// which is not kept. The map is not cleared here, as the caller does that once before its loop.
void ZLScrivenerTables::ReadKeyword(const FMXmlElement& keyword)
{
    // Nested keywords are read from a list rather than by recursion, so a deeply nested file
    // cannot exhaust the stack.
    std::vector<const FMXmlElement*> pending{&keyword};
    while (!pending.empty()) {
        const FMXmlElement* current = pending.back();
        pending.pop_back();
        const FMXmlElement* title = current->GetChild(Layout::kTitleElement);
        // A keyword without an id or a title is left out, yet its children are still read below.
        if (HasId(*current) && title) {
            const int id = IdOf(*current);
            // As keywords arrive in document order, the last one with a repeated id gives the
            // title.
            keywordTitles[id] = title->GetValue();
            maxKeywordId = std::max(maxKeywordId, id);
        }
        const FMXmlElement* children = current->GetChild(Layout::kChildrenElement);
        if (!children)
            continue;
        const auto nested = children->GetChildren(Layout::kKeywordElement);
        // Reversed onto the stack so they are read in document order.
        for (auto it = nested.rbegin(); it != nested.rend(); ++it)
            pending.push_back(*it);
    }
}

void ZLScrivenerTables::ReadCustomMetaDataSettings(
    FMXmlElement& settings, bool typedFields,
    const std::function<void(const std::string&, const std::string&)>& addDisplayName)
{
    textFields.clear();
    wrappingTextFields.clear();
    dateFields.clear();
    checkboxFields.clear();
    listFields.clear();
    fieldKinds.clear();

    for (FMXmlElement* element : settings.GetChildren(Layout::kMetaDataFieldElement)) {
        // A field without a key could not be told apart from any other: skipped.
        const auto* idAttribute = element->GetAttribute(Layout::kIdAttribute);
        if (!idAttribute)
            continue;
        ZLScrivenerCustomField field;
        field.id = idAttribute->GetValue();
        // GetListOptionId later appends new options below this element.
        field.element = element;
        // In an untyped project, or without a type attribute, the kind stays as the field was
        // constructed and no options are read.
        if (typedFields && element->GetAttribute(Layout::kTypeAttribute)) {
            field.kind = KindOfType(AttributeText(*element, Layout::kTypeAttribute));
            if (const FMXmlElement* options = element->GetChild(Layout::kListOptionsElement)) {
                for (const FMXmlElement* option : options->GetChildren(Layout::kOptionElement)) {
                    if (HasId(*option))
                        field.options[IdOf(*option)] = option->GetValue();
                }
            }
        }
        const FMXmlElement* title = element->GetChild(Layout::kTitleElement);
        // Without a title element, the field's own text is its title.
        field.title = title ? title->GetValue() : element->GetValue();
        field.wraps = AttributeText(*element, Layout::kWrapsAttribute) == "Yes";
        if (field.kind == Layout::kDateField) {
            const auto* absolute = element->GetAttribute(Layout::kAbsoluteAttribute);
            const auto* dateType = element->GetAttribute(Layout::kDateTypeAttribute);
            // A date field that is not absolute, or names no date type, is dropped before its
            // display name is handed on and before it is listed. GetFieldType then answers text
            // for its key.
            if (!absolute || !dateType || !FMLibrary::EqualsIgnoreCase(absolute->GetValue(), "Yes"))
                continue;
            field.showsTime = DateShowsTime(*element, dateType->GetValue());
        }
        // Has to come before AddField, as the move there takes the id and title out of this field.
        addDisplayName(field.id, field.title);
        AddField(std::move(field));
    }
}

// Differs from reading a field only in setting the flag. The XML is not touched here, so the
// caller adds the element itself.
void ZLScrivenerTables::AddCustomField(ZLScrivenerCustomField field)
{
    AddField(std::move(field));
    changed = true;
}

void ZLScrivenerTables::AddField(ZLScrivenerCustomField field)
{
    // Fields absent from the kinds are text fields.
    if (field.kind != Layout::kTextField)
        fieldKinds[field.id] = field.kind;
    // Each case moves the field away, which is why its id and kind are recorded before this point.
    switch (field.kind) {
    case Layout::kDateField:
        dateFields.push_back(std::move(field));
        break;
    case Layout::kCheckboxField:
        checkboxFields.push_back(std::move(field));
        break;
    case Layout::kListField:
        listFields.push_back(std::move(field));
        break;
    // Text fields, and any kind without a case above, are split by whether they wrap.
    default:
        (field.wraps ? wrappingTextFields : textFields).push_back(std::move(field));
        break;
    }
}

// An unknown id gives an empty string, which looks the same as a label with an empty name.
std::string ZLScrivenerTables::GetLabelName(int id) const
{
    const auto found = labelNames.find(id);
    return found == labelNames.end() ? std::string() : found->second;
}

std::string ZLScrivenerTables::GetStatusName(int id) const
{
    const auto found = statusNames.find(id);
    return found == statusNames.end() ? std::string() : found->second;
}

std::string ZLScrivenerTables::GetKeywordTitle(int id) const
{
    const auto found = keywordTitles.find(id);
    return found == keywordTitles.end() ? std::string() : found->second;
}

// Names must match exactly, case included, unlike keywords and list options. Returns -1 when the
// name is unknown and create is false, or when no id is left.
int ZLScrivenerTables::GetLabelId(const std::string& name, bool create)
{
    const int found = FindInMap(labelNames, [&](const std::string& label) { return label == name; });
    // The element is null until the tables have been read, and then nothing can be created.
    if (found >= 0 || !create || !labelsElement)
        return found;
    const int id = NextId(maxLabelId);
    if (id < 0)
        return -1;
    const FMColor color = colorForName ? colorForName(name) : kGrey;
    labelNames[id] = name;
    labelColors[id] = color;
    FMXmlElement* label = labelsElement->AddChild(Layout::kLabelElement, name);
    label->AddAttribute(Layout::kIdAttribute, FMLibrary::IntToString(id));
    // Written as three numbers with spaces between them, the form ParseLabelColor reads back; the
    // opacity is not stored.
    label->AddAttribute(Layout::kColorAttribute, FMLibrary::NumberText::FromDouble(color.red) + " " +
                                                      FMLibrary::NumberText::FromDouble(color.green) + " " +
                                                      FMLibrary::NumberText::FromDouble(color.blue));
    changed = true;
    return id;
}

// Works like GetLabelId, but a status has no colour to choose or store.
int ZLScrivenerTables::GetStatusId(const std::string& name, bool create)
{
    const int found = FindInMap(statusNames, [&](const std::string& status) { return status == name; });
    if (found >= 0 || !create || !statusItemsElement)
        return found;
    const int id = NextId(maxStatusId);
    if (id < 0)
        return -1;
    statusNames[id] = name;
    FMXmlElement* status = statusItemsElement->AddChild(Layout::kStatusElement, name);
    status->AddAttribute(Layout::kIdAttribute, FMLibrary::IntToString(id));
    changed = true;
    return id;
}

// Case is ignored, so "Draft" finds an existing "draft" instead of adding a second keyword. The
// search covers nested keywords too, but a new one goes directly below the keywords element.
int ZLScrivenerTables::GetKeywordId(const std::string& title, bool create)
{
    const int found =
        FindInMap(keywordTitles, [&](const std::string& keyword) { return FMLibrary::EqualsIgnoreCase(keyword, title); });
    if (found >= 0 || !create || !keywordsElement)
        return found;
    const int id = NextId(maxKeywordId);
    if (id < 0)
        return -1;
    keywordTitles[id] = title;
    FMXmlElement* keyword = keywordsElement->AddChild(Layout::kKeywordElement);
    keyword->AddAttribute(Layout::kIdAttribute, FMLibrary::IntToString(id));
    keyword->AddChild(Layout::kTitleElement, title);
    // The same grey that a label gets when no colour lookup is set.
    keyword->AddChild(Layout::kColorElement, std::string("0.5 0.5 0.5"));
    changed = true;
    return id;
}

std::string ZLScrivenerTables::GetListOptionName(const std::string& fieldId, int optionId) const
{
    const ZLScrivenerCustomField* field = FindField(listFields, fieldId);
    if (!field)
        return {};
    const auto found = field->options.find(optionId);
    return found == field->options.end() ? std::string() : found->second;
}

int ZLScrivenerTables::GetListOptionId(const std::string& fieldId, const std::string& text, bool create)
{
    // The cast is sound because listFields is a non-const member and this method is non-const;
    // FindField takes a const list so that the const lookups can share it.
    auto* field = const_cast<ZLScrivenerCustomField*>(FindField(listFields, fieldId));
    if (!field)
        return -1;
    const int found =
        FindInMap(field->options, [&](const std::string& option) { return FMLibrary::EqualsIgnoreCase(option, text); });
    // Empty text can match an existing option but is not added as a new one.
    if (found >= 0 || !create || text.empty() || !field->element)
        return found;
    // Options have no stored counter, so the highest id is taken from the end of the ordered map:
    // options 2 and 5 give 6. The floor of 0 makes the first id 1, even if the ids read were all
    // negative.
    int largest = field->options.empty() ? 0 : std::max(0, field->options.rbegin()->first);
    const int id = NextId(largest);
    if (id < 0)
        return -1;
    field->options[id] = text;
    // The options element is added along with the field's first option.
    FMXmlElement* option = field->element->GetOrAddChild(Layout::kListOptionsElement)->AddChild(Layout::kOptionElement, text);
    option->AddAttribute(Layout::kIdAttribute, FMLibrary::IntToString(id));
    changed = true;
    return id;
}

// An unknown id gives opaque black, whereas a label whose colour could not be read gives grey.
FMColor ZLScrivenerTables::GetLabelColor(int id) const
{
    const auto found = labelColors.find(id);
    return found == labelColors.end() ? FMColor(0, 0, 0, 1) : found->second;
}

// Passes false for create, so asking for a colour does not add a label to the project.
FMColor ZLScrivenerTables::GetLabelColorForName(const std::string& name)
{
    return GetLabelColor(GetLabelId(name, false));
}

// Text is the answer both for text fields and for keys that are not known at all.
int ZLScrivenerTables::GetFieldType(const std::string& key) const
{
    const auto found = fieldKinds.find(key);
    return found == fieldKinds.end() ? Layout::kTextField : found->second;
}

// Searches only the date fields, so a key of another kind gives false.
bool ZLScrivenerTables::FieldShowsTime(const std::string& key) const
{
    const ZLScrivenerCustomField* field = FindField(dateFields, key);
    return field && field->showsTime;
}

// A key that is not a date field also gets the length of a plain date.
std::size_t ZLScrivenerTables::DateFieldLength(const std::string& key) const
{
    // "2020-05-05" or "2020-05-05 10:30:00".
    return FieldShowsTime(key) ? 19 : 10;
}

// Reads and clears in one step: a second call gives false until something else is added.
bool ZLScrivenerTables::TakeChanged()
{
    return std::exchange(changed, false);
}
