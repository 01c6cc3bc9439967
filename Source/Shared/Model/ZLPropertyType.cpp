#include "Model/ZLPropertyType.h"

// A constant table: its initialisation reads nothing else, so no order between the files of
// the program can see it half built from main on.
const std::map<std::string, ZLPropertyType> ZLPropertyTypes = {
    {"number", {0, "number", "Number"}},
    {"decimal", {1, "decimal", "Decimal Number"}},
    {"percentage", {2, "percentage", "Percentage"}},
    {"currency", {3, "currency", "Currency"}},
    {"boolean", {4, "boolean", "Yes/No"}},
    {"multitext", {5, "multitext", "Multi-line Text"}},
    {"richtext", {6, "richtext", "Rich Text"}},
    {"text", {7, "text", "Single-line Text"}},
    {"list", {8, "list", "List of options"}},
};

const ZLPropertyType& ZLPropertyType::ForKey(const std::string& key)
{
    const auto found = ZLPropertyTypes.find(key);
    return found != ZLPropertyTypes.end() ? found->second : ZLPropertyTypes.begin()->second;
}
