#pragma once

#include "Model/Ranges/ZLIntegerRangePosition_Auto.h"
#include "Model/Ranges/ZLRangePosition.h"
#include "Model/ZLSaveableJsonModel.h"

// One point on a integer axis.
class ZLIntegerRangePosition : public ZLIntegerRangePosition_Auto, public ZLSaveableJsonModel, public ZLRangePosition {
public:
    ZLIntegerRangePosition() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    // Both ways of setting the manager land in the record.
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangePosition_Auto::SetUndoManager(manager);
    }
};
