#pragma once

#include "Model/Ranges/ZLDateRangePosition_Auto.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLSaveableJsonModel.h"

// One point on a date axis.
class ZLDateRangePosition : public ZLDateRangePosition_Auto, public ZLSaveableJsonModel, public ZLRangePosition {
public:
    ZLDateRangePosition() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Both ways of setting the manager land in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangePosition_Auto::SetUndoManager(manager);
    }
};
