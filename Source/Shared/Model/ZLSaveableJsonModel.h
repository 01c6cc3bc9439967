#pragma once

#include <json/forwards.h>

#include <memory>
#include <string>

// The JSON half of every record's coding. A record read from JSON keeps the object it was
// read from; its ToJson writes its own members into that kept object and returns a copy, so
// members that this version does not know survive a read and a save. A record built in code
// or read from XML keeps a null value.
class ZLSaveableJsonModel {
public:
    ZLSaveableJsonModel();
    virtual ~ZLSaveableJsonModel();

    ZLSaveableJsonModel(const ZLSaveableJsonModel&) = delete;
    ZLSaveableJsonModel& operator=(const ZLSaveableJsonModel&) = delete;

    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;

    // The kept object; null until a reader or a writer fills it.
    const Json::Value& GetKeptJson() const;
    Json::Value& GetKeptJson();
    void SetKeptJson(const Json::Value& value);
    // The kept value made an object when it is not one, for a writer to set its members on.
    Json::Value& GetKeptJsonObject();
    bool HasKeptJson() const;

private:
    // Allocated only when used, so records built in code carry no JSON storage.
    std::unique_ptr<Json::Value> keptJson;
};
