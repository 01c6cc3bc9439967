#pragma once

// Small steps that the timeline's model operations share: reading the page's lists of event
// ids, finding a range property, and turning the page's doubles into whole numbers.

#include <cstdint>
#include <string>
#include <vector>

#include "Library/Guid.h"

class ZLEvent;
class ZLRangeProperty;
class ZLTimeline;

namespace ZLTimelineOperations {

// The pieces of a ","-separated list of Guid texts; empty pieces are dropped.
std::vector<FMLibrary::Guid> SplitGuidList(const std::string& text);
// The listed events that exist, in list order (an event listed twice comes twice).
std::vector<ZLEvent*> ListedEvents(const ZLTimeline& timeline, const std::string& text);

// The template's range property with the Id; null when there is none.
ZLRangeProperty* FindRangeProperty(const ZLTimeline& timeline, const FMLibrary::Guid& id);
// The given range property, else the template's first.
ZLRangeProperty* RangePropertyOrFirst(const ZLTimeline& timeline, ZLRangeProperty* rangeProperty);

// A number from the page as a whole number: false when it is not finite; otherwise clamped
// into the 64-bit range and truncated toward zero.
bool PageNumberToInt64(double value, std::int64_t& out);

}
