#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What a range property's parser found in a text, in the same shape for both kinds.
struct ZLRangeParseReport {
    bool flag = false;
    // The parsed position's value: a timestamp or an integer.
    std::int64_t value = 0;
    std::string text;
    int selectionStart = -1;
    int selectionLength = 0;
    std::string secondText;
    std::vector<std::int64_t> numbers;
    int precision = 0;
};
