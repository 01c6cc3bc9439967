#pragma once

#include <string>
#include <utility>

#include "Library/FMStringUtilities.h"
#include "Library/Guid.h"

// One condition of a filter as the page shows it in a row: the connective to the row
// before, an optional "NOT", the field and the value. Scope and value hold plain text; the
// filter escapes parentheses when it writes them into its condition text.
struct ZLFilterItem {
    ZLFilterItem() = default;
    ZLFilterItem(std::string logic, std::string negate, const std::string& scope, const std::string& value,
                 const FMLibrary::Guid& id)
        : logic(std::move(logic)),
          negate(std::move(negate)),
          scope(FMLibrary::UnescapeParentheses(scope)),
          value(FMLibrary::UnescapeParentheses(value)),
          id(id)
    {
    }

    // "AND" or "OR" as a rule; never written for the first item.
    std::string logic;
    // "NOT" or empty.
    std::string negate;
    // The field name: "Tag", a role, a property...
    std::string scope;
    std::string value;
    // Names the item for removal.
    FMLibrary::Guid id;

    friend bool operator==(const ZLFilterItem&, const ZLFilterItem&) = default;
};
