#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>

class ZLRangeProperty;

struct ErrorReport;
class ZLTimeline;

namespace FMLibrary {
class FMUndoManager;
class FMXmlElement;
}

// One point on a range property, whatever its kind. A position is never changed after it is
// made: a new start is a new position.
class ZLRangePosition {
public:
    virtual ~ZLRangePosition() = default;

    virtual std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) = 0;
    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;
    // A date's timestamp (seconds from its calendar's zero), or the integer.
    virtual std::int64_t GetValue() const = 0;
    // The date's precision (2 year ... 8 second); 0 on an integer axis.
    virtual int GetPrecision() const = 0;
    virtual ZLRangeProperty* GetRangeProperty() const = 0;
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;
    // Sets the page form on the object; members already there stay.
    virtual void ToUiJson(Json::Value& object) = 0;

    // Reads a position element with the reader of the kind of the axis named by its child
    // "RangeProperty"; code 4 when the child is missing or names no axis of either kind.
    static std::unique_ptr<ZLRangePosition> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                    int fileVersion, ErrorReport& error);

protected:
    ZLRangePosition() = default;
    ZLRangePosition(const ZLRangePosition&) = default;
    ZLRangePosition& operator=(const ZLRangePosition&) = default;
};
