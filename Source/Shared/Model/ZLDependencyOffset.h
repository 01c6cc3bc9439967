#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

struct ErrorReport;
class ZLRangeProperty;
class ZLRangeSpan;
class ZLTimeline;

namespace FMLibrary {
class FMXmlElement;
}

// The offset span of a dependency or a lifespan tie, whose kind follows the range property it
// stands on: a date span on a "date" axis, an integer span otherwise.
namespace ZLDependencyOffset {

// A span of nothing of the axis's kind.
std::unique_ptr<ZLRangeSpan> Zero(const ZLRangeProperty* rangeProperty);
// The JSON span read by the axis's kind; null when that reader refuses it (its code is left
// in the record).
std::unique_ptr<ZLRangeSpan> FromJson(const Json::Value& json, const ZLRangeProperty* rangeProperty,
                                      ZLTimeline* timeline, int fileVersion, ErrorReport& error);
// The XML span of a "date" or "integer" axis; null for any other axis or a span that does not read.
std::unique_ptr<ZLRangeSpan> FromXml(const FMLibrary::FMXmlElement& element, const ZLRangeProperty* rangeProperty,
                                     ZLTimeline* timeline, int fileVersion, ErrorReport& error);
// Appends the span's own element under the name "Offset"; nothing without a span.
void AddElement(FMLibrary::FMXmlElement& parent, ZLRangeSpan* offset, const std::string& documentPath);

}
