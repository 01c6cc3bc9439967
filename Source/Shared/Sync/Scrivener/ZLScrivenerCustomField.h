#pragma once

#include <map>
#include <string>

namespace FMLibrary {
class FMXmlElement;
}

// One custom metadata field of a Scrivener project, as its MetaDataField element declares it.
struct ZLScrivenerCustomField {
    // The field key under which items keep the value.
    std::string id;
    std::string title;
    // 0 text, 1 date, 2 checkbox, 3 list.
    int kind = 0;
    // A multi-line text field.
    bool wraps = false;
    // List fields: option id -> option text.
    std::map<int, std::string> options;
    // A date field whose values carry the time of day.
    bool showsTime = false;
    // The field's element in the project's document; not owned.
    FMLibrary::FMXmlElement* element = nullptr;
};
