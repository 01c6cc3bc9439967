#pragma once

#include "Model/Ranges/ZLIntegerRangeProperty_Auto.h"
#include "Model/Ranges/ZLRangeProperty.h"
#include "Model/ZLSaveableJsonModel.h"

// The integer axis.
class ZLIntegerRangeProperty : public ZLIntegerRangeProperty_Auto, public ZLSaveableJsonModel, public ZLRangeProperty {
public:
    ZLIntegerRangeProperty() = default;

    std::unique_ptr<FMLibrary::FMXmlElement> ToXml(const std::string& documentPath = std::string()) override;
    Json::Value ToJson(const std::string& documentPath = std::string()) override;

    FMLibrary::Guid GetId() const override { return ZLIntegerRangeProperty_Auto::GetId(); }
    void SetUndoManager(FMLibrary::FMUndoManager* manager) override
    {
        ZLIntegerRangeProperty_Auto::SetUndoManager(manager);
    }
};
