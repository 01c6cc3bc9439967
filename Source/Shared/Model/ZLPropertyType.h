#pragma once

#include <string>
#include <utility>
#include <vector>

// The kind of a custom property: its kind number (0 number, 1 decimal, 2 percentage,
// 3 currency, 4 boolean, 5 multitext, 6 richtext, 7 text, 8 list), key text and label.
// Copied and assigned as a whole.
struct ZLPropertyType {
    int kind = 0;
    std::string key;
    std::string label;

    friend bool operator==(const ZLPropertyType&, const ZLPropertyType&) = default;
};

// The options of a list property: pairs of option identifier and option text, in order.
using ZLPropertyOptionList = std::vector<std::pair<std::string, std::string>>;
