#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

// The kind of a custom property: its kind number (0 number, 1 decimal, 2 percentage,
// 3 currency, 4 boolean, 5 multitext, 6 richtext, 7 text, 8 list), key text and label.
// Copied and assigned as a whole. Behaviour is decided on the kind number alone.
struct ZLPropertyType {
    static constexpr int kBooleanKind = 4;
    static constexpr int kListKind = 8;

    int kind = 0;
    std::string key;
    std::string label;

    // The kind of the table with that key (case-sensitive); the boolean kind, the table's
    // first in key order, for a key the table does not hold.
    static const ZLPropertyType& ForKey(const std::string& key);

    friend bool operator==(const ZLPropertyType&, const ZLPropertyType&) = default;
};

// The nine property kinds by key. Ordered by key, so a walk yields boolean, currency, decimal,
// list, multitext, number, percentage, richtext, text: the order the template editor lists them.
// Complete before main runs and never changed.
extern const std::map<std::string, ZLPropertyType> ZLPropertyTypes;

// The options of a list property: pairs of option identifier and option text, in order.
using ZLPropertyOptionList = std::vector<std::pair<std::string, std::string>>;
