#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Library/FMColor.h"
#include "Sync/Scrivener/ZLScrivenerCustomField.h"

namespace FMLibrary {
class FMXmlElement;
}

// The label, status, keyword and custom field tables of an open Scrivener project: read from
// the project file when it opens, looked up by id or name while items are read and written,
// and extended (in memory and in the project file's elements) when an item is written with a
// value the project does not know yet.
class ZLScrivenerTables {
public:
    using FieldList = std::vector<ZLScrivenerCustomField>;
    using ColorForName = std::function<FMLibrary::FMColor(const std::string&)>;

    // Gives a new label its colour; grey when not set.
    void SetColorForName(ColorForName lookup) { colorForName = std::move(lookup); }

    // Reads the three tables below the root, creating their empty elements when missing.
    void ReadLabelsStatusesKeywords(FMLibrary::FMXmlElement& root);
    void ReadKeyword(const FMLibrary::FMXmlElement& keyword);
    // Reads the fields; types count only in typed projects. Each field's display name is
    // handed to addDisplayName.
    void ReadCustomMetaDataSettings(FMLibrary::FMXmlElement& settings, bool typedFields,
                                    const std::function<void(const std::string&, const std::string&)>& addDisplayName);

    std::string GetLabelName(int id) const;
    std::string GetStatusName(int id) const;
    std::string GetKeywordTitle(int id) const;
    int GetLabelId(const std::string& name, bool create);
    int GetStatusId(const std::string& name, bool create);
    int GetKeywordId(const std::string& title, bool create);
    std::string GetListOptionName(const std::string& fieldId, int optionId) const;
    int GetListOptionId(const std::string& fieldId, const std::string& text, bool create);

    FMLibrary::FMColor GetLabelColor(int id) const;
    FMLibrary::FMColor GetLabelColorForName(const std::string& name);
    int GetFieldType(const std::string& key) const;
    bool FieldShowsTime(const std::string& key) const;
    // The characters of a date field's value that are read: its date, and its time where it
    // shows one (the rest is the time zone, or of a time the field does not show).
    std::size_t DateFieldLength(const std::string& key) const;

    const std::string& GetLabelTitle() const { return labelTitle; }
    const std::string& GetStatusTitle() const { return statusTitle; }
    const FieldList& GetTextFields() const { return textFields; }
    const FieldList& GetWrappingTextFields() const { return wrappingTextFields; }
    const FieldList& GetDateFields() const { return dateFields; }
    const FieldList& GetCheckboxFields() const { return checkboxFields; }
    const FieldList& GetListFields() const { return listFields; }

    // Takes a field the project has just added to its file into the list of its kind.
    void AddCustomField(ZLScrivenerCustomField field);

    // Something was added to the project file since the last call: it needs saving.
    bool TakeChanged();

    // The colour text of a Label's Color attribute: three fractions, else grey.
    static FMLibrary::FMColor ParseLabelColor(const FMLibrary::FMXmlElement& label);

private:
    void AddField(ZLScrivenerCustomField field);

    ColorForName colorForName;
    bool changed = false;

    FMLibrary::FMXmlElement* labelsElement = nullptr;
    FMLibrary::FMXmlElement* statusItemsElement = nullptr;
    FMLibrary::FMXmlElement* keywordsElement = nullptr;
    std::string statusTitle;
    std::string labelTitle;
    FieldList textFields;
    FieldList wrappingTextFields;
    FieldList dateFields;
    FieldList checkboxFields;
    FieldList listFields;
    std::map<int, std::string> statusNames;
    std::map<int, std::string> labelNames;
    std::map<int, FMLibrary::FMColor> labelColors;
    std::map<int, std::string> keywordTitles;
    std::map<std::string, int> fieldKinds;
    int maxStatusId = 0;
    int maxLabelId = 0;
    int maxKeywordId = 0;
};
