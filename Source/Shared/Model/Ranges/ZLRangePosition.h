#pragma once

namespace FMLibrary {
class FMUndoManager;
}

// One point on a range property, whatever its kind. Owners hand it their undo manager
// through this interface.
class ZLRangePosition {
public:
    virtual ~ZLRangePosition() = default;

    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;

protected:
    ZLRangePosition() = default;
    ZLRangePosition(const ZLRangePosition&) = default;
    ZLRangePosition& operator=(const ZLRangePosition&) = default;
};
