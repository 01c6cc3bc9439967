#pragma once

#include <string>
#include <utility>

#include "Library/FMUndoAccess.h"

// A filter over the timeline's events, the current one or one saved under its name. The
// timeline keys saved filters by name and hands them its undo manager, which a filter only
// stores: it owns no records.
class ZLFilter : public FMLibrary::FMUndoAccess {
public:
    ZLFilter() = default;
    explicit ZLFilter(std::string name) : name(std::move(name)) {}
    virtual ~ZLFilter() = default;

    ZLFilter(const ZLFilter&) = delete;
    ZLFilter& operator=(const ZLFilter&) = delete;

    std::string GetName() const { return name; }
    void SetName(const std::string& newName) { name = newName; }

private:
    std::string name;
};
