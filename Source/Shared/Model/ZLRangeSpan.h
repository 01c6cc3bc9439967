#pragma once

#include "Library/FMUndoAccess.h"

// One length on a range property, whatever its kind. Its own undo access is what owners
// reach; the concrete spans pass the manager on to their record, so whichever way it is
// set, it lands in one place.
class ZLRangeSpan : public FMLibrary::FMUndoAccess {
public:
    virtual ~ZLRangeSpan() = default;

protected:
    ZLRangeSpan() = default;
    ZLRangeSpan(const ZLRangeSpan&) = default;
    ZLRangeSpan& operator=(const ZLRangeSpan&) = default;
};
