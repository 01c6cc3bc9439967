#pragma once

#include "Model/Ranges/ZLRangeSpan.h"

#include <memory>
#include <string>

// The tick spacing and label patterns that belong to one zoom of an axis. Only the range
// property's ComputeTickMarks fills it; assigning new spans deletes the ones held before.
struct ZLTickMarks {
    // Distance between two labelled ticks.
    std::unique_ptr<ZLRangeSpan> majorSpan;
    // Distance between two unlabelled ticks.
    std::unique_ptr<ZLRangeSpan> minorSpan;
    // Calendar patterns of a major tick's full and short label; empty on an integer axis.
    std::string longLabelPattern;
    std::string shortLabelPattern;
};
