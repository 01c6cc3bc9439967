#pragma once

namespace FMLibrary {
class FMUndoManager;
}

// One length on a range property, whatever its kind. Owners hand it their undo manager
// through this interface and read it back; the concrete spans keep it in their record only.
class ZLRangeSpan {
public:
    virtual ~ZLRangeSpan() = default;

    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;
    virtual FMLibrary::FMUndoManager* GetUndoManager() const = 0;

protected:
    ZLRangeSpan() = default;
    ZLRangeSpan(const ZLRangeSpan&) = default;
    ZLRangeSpan& operator=(const ZLRangeSpan&) = default;
};
