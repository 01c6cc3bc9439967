#pragma once

#include "Model/Ranges/ZLDateRangeSpan_Auto.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/ZLSaveableJsonModel.h"

// One length on a date axis.
class ZLDateRangeSpan : public ZLDateRangeSpan_Auto, public ZLSaveableJsonModel, public ZLRangeSpan {
public:
    ZLDateRangeSpan() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Overrides the record's and the span interface's alike: the manager lives in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeSpan_Auto::SetUndoManager(manager);
    }
    FMLibrary::FMUndoManager* GetUndoManager() const override { return ZLDateRangeSpan_Auto::GetUndoManager(); }
};
