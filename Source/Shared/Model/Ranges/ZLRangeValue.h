#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

class ZLRangePosition;
class ZLRangeProperty;
class ZLRangeSpan;

struct ErrorReport;
class ZLTimeline;

namespace FMLibrary {
class FMUndoManager;
class FMXmlElement;
}

// An event's extent on one range property, whatever its kind: a start, a span and a minimum
// zoom, with the end kept equal to start plus span through every change, undo and redo. An
// event files its range values under their property's Id.
class ZLRangeValue {
public:
    virtual ~ZLRangeValue() = default;

    virtual std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) = 0;
    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;
    virtual ZLRangeProperty* GetRangeProperty() const = 0;
    // The value keeps owning what these return; null when it has none.
    virtual ZLRangePosition* GetPosition() const = 0;
    virtual ZLRangePosition* GetEndPosition() const = 0;
    virtual ZLRangeSpan* GetSpan() const = 0;
    // Undoable; a position or span of the other kind is refused and nothing changes.
    virtual void SetPosition(std::unique_ptr<ZLRangePosition> position) = 0;
    // Changes only the span, to reach the given end from the current start.
    virtual void SetEndPosition(std::unique_ptr<ZLRangePosition> position) = 0;
    virtual void SetSpan(std::unique_ptr<ZLRangeSpan> span) = 0;
    virtual double GetMinimumZoom() const = 0;
    // Sets "position", "span" and "endPosition" on the object; members already there stay.
    virtual void ToUiJson(Json::Value& object);

    // ---- Readers by kind ----
    // Reads the value with the reader of its axis's kind, the axis found by "rangeProperty"
    // (else the template's first); code 3 when there is no axis of either kind.
    static std::unique_ptr<ZLRangeValue> FromJson(const Json::Value& json, ZLTimeline* timeline, int fileVersion,
                                                  ErrorReport& error);
    // FromJson made, with its parts, together with the shared owners.
    static std::shared_ptr<ZLRangeValue> SharedFromJson(const Json::Value& json, ZLTimeline* timeline,
                                                        int fileVersion, ErrorReport& error);
    // The axis named by the child "RangeProperty"; code 4 when it is missing or names none.
    static std::unique_ptr<ZLRangeValue> FromXml(const FMLibrary::FMXmlElement& element, ZLTimeline* timeline,
                                                 int fileVersion, ErrorReport& error);

protected:
    ZLRangeValue() = default;
    ZLRangeValue(const ZLRangeValue&) = default;
    ZLRangeValue& operator=(const ZLRangeValue&) = default;
};
