#pragma once

#include "Model/Ranges/ZLDateRangeProperty_Auto.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLSaveableJsonModel.h"

// The date axis.
class ZLDateRangeProperty : public ZLDateRangeProperty_Auto, public ZLSaveableJsonModel, public ZLRangeProperty {
public:
    ZLDateRangeProperty() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    FMLibrary::Guid GetId() const override { return ZLDateRangeProperty_Auto::GetId(); }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLDateRangeProperty_Auto::SetUndoManager(manager);
    }
};
