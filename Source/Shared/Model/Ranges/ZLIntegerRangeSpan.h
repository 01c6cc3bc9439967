#pragma once

#include "Model/Ranges/ZLIntegerRangeSpan_Auto.h"
#include "Model/Ranges/ZLRangeSpan.h"
#include "Model/ZLSaveableJsonModel.h"

// One length on a integer axis.
class ZLIntegerRangeSpan : public ZLIntegerRangeSpan_Auto, public ZLSaveableJsonModel, public ZLRangeSpan {
public:
    ZLIntegerRangeSpan() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Overrides the record's and the span interface's alike: the manager lives in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeSpan_Auto::SetUndoManager(manager);
    }
    FMLibrary::FMUndoManager* GetUndoManager() const override { return ZLIntegerRangeSpan_Auto::GetUndoManager(); }
};
