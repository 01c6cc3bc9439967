#include "Model/ZLSaveableJsonModel.h"

#include <json/value.h>

ZLSaveableJsonModel::ZLSaveableJsonModel() = default;

ZLSaveableJsonModel::~ZLSaveableJsonModel() = default;

const Json::Value& ZLSaveableJsonModel::GetKeptJson() const
{
    static const Json::Value null;
    return keptJson ? *keptJson : null;
}

Json::Value& ZLSaveableJsonModel::GetKeptJson()
{
    if (!keptJson)
        keptJson = std::make_unique<Json::Value>();
    return *keptJson;
}

Json::Value& ZLSaveableJsonModel::GetKeptJsonObject()
{
    Json::Value& json = GetKeptJson();
    if (!json.isObject())
        json = Json::Value(Json::objectValue);
    return json;
}

void ZLSaveableJsonModel::SetKeptJson(const Json::Value& value)
{
    if (keptJson)
        *keptJson = value;
    else
        keptJson = std::make_unique<Json::Value>(value);
}

bool ZLSaveableJsonModel::HasKeptJson() const
{
    return keptJson && !keptJson->isNull();
}
