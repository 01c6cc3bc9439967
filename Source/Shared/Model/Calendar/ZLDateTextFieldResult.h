#pragma once

#include <cstdint>
#include <string>

// What a date text-field operation hands back: the field's new text and the byte range to
// select in it (length 0 places the cursor).
struct ZLDateTextFieldResult {
    std::string text;
    std::int32_t position = 0;
    std::int32_t length = 0;
};
