#pragma once

#include "Model/Calendar/ZLDate.h"

#include <cstdint>
#include <string>
#include <vector>

// A byte range in the parsed text; (-1, 0) when the component is absent.
struct ZLDateParseRange {
    std::int32_t position = -1;
    std::int32_t length = 0;

    bool IsAbsent() const { return position < 0; }
    bool operator==(const ZLDateParseRange& other) const
    {
        return position == other.position && length == other.length;
    }
};

// What the calendar's date parser made of a text: the date, whether it was found and is
// valid, where each component stood in the text, the runs no stage used, and the date's
// standard text. A plain value owning its texts.
struct ZLDateParseState {
    bool valid = false;
    bool found = false;
    ZLDate date;
    std::string text;
    ZLDateParseRange selection;
    ZLDateParseRange eraRange;
    ZLDateParseRange yearRange;
    ZLDateParseRange monthRange;
    ZLDateParseRange dayRange;
    ZLDateParseRange hourRange;
    ZLDateParseRange minuteRange;
    ZLDateParseRange secondRange;
    ZLDateParseRange midnightRange;
    ZLDateParseRange amPmRange;
    ZLDateParseRange weekdayRange;
    ZLDateParseRange dayNumberRange;
    ZLDateParseRange weekNumberRange;
    ZLDateParseRange signRange;
    std::vector<ZLDateParseRange> unparsedRanges;
    std::string displayText;
};
