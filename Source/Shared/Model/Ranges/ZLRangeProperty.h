#pragma once

#include "Library/Guid.h"

namespace FMLibrary {
class FMUndoManager;
}

// An axis events are placed on, whatever its kind (dates over a calendar, or integers). The
// template keys its range properties by this Id and hands them the undo manager through it.
class ZLRangeProperty {
public:
    virtual ~ZLRangeProperty() = default;

    virtual FMLibrary::Guid GetId() const = 0;
    virtual void SetUndoManager(FMLibrary::FMUndoManager* manager) = 0;

protected:
    ZLRangeProperty() = default;
    ZLRangeProperty(const ZLRangeProperty&) = default;
    ZLRangeProperty& operator=(const ZLRangeProperty&) = default;
};
