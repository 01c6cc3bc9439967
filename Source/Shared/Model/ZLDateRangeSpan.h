#pragma once

#include "Model/ZLDateRangeSpan_Auto.h"
#include "Model/ZLRangeSpan.h"
#include "Model/ZLSaveableJsonModel.h"

// One length on a date axis.
class ZLDateRangeSpan : public ZLDateRangeSpan_Auto, public ZLSaveableJsonModel, public ZLRangeSpan {
public:
    ZLDateRangeSpan() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Overrides the record's and the span interface's alike, and keeps the manager in the
    // record, so both report the same one.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeSpan_Auto::SetUndoManager(manager);
        ZLRangeSpan* span = this;
        span->FMLibrary::FMUndoAccess::SetUndoManager(manager);
    }
    FMLibrary::FMUndoManager* GetUndoManager() const { return ZLDateRangeSpan_Auto::GetUndoManager(); }
};
