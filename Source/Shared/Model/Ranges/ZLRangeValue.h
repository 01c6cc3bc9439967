#pragma once

class ZLRangeProperty;

namespace FMLibrary {
class FMUndoManager;
}

// An event's extent on one range property, whatever its kind. An event files its range
// values under their property's Id.
class ZLRangeValue {
public:
    virtual ~ZLRangeValue() = default;

    virtual ZLRangeProperty* GetRangeProperty() const = 0;
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;

protected:
    ZLRangeValue() = default;
    ZLRangeValue(const ZLRangeValue&) = default;
    ZLRangeValue& operator=(const ZLRangeValue&) = default;
};
