#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

namespace FMLibrary {
class FMUndoManager;
class FMXmlElement;
}

// One length on a range property, whatever its kind. Owners hand it their undo manager
// through this interface and read it back; the concrete spans keep it in their record only.
// A span is never changed after it is made: a new length is a new span.
class ZLRangeSpan {
public:
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;
    virtual FMLibrary::FMUndoManager* GetUndoManager() const = 0;

    virtual ~ZLRangeSpan() = default;

    virtual std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) = 0;
    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;
    // Appends the page form to the list: entries of a precision and a count.
    virtual void ToUiJson(Json::Value& list) = 0;
    virtual bool IsZero() const = 0;

protected:
    ZLRangeSpan() = default;
    ZLRangeSpan(const ZLRangeSpan&) = default;
    ZLRangeSpan& operator=(const ZLRangeSpan&) = default;
};
