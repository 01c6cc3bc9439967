#pragma once

#include <json/forwards.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>

// The JSON half of every record's coding. A record read from JSON keeps only the members of
// its object that its writer does not write itself (those of a newer or another writer); its
// ToJson builds a new object of its own members and adds the kept ones, so they survive a
// read and a save. A record built in code or read from XML keeps nothing.
class ZLSaveableJsonModel {
public:
    ZLSaveableJsonModel();
    virtual ~ZLSaveableJsonModel();

    ZLSaveableJsonModel(const ZLSaveableJsonModel&) = delete;
    ZLSaveableJsonModel& operator=(const ZLSaveableJsonModel&) = delete;

    virtual Json::Value ToJson(const std::string& documentPath = std::string()) = 0;

    // Keeps the members of the object that are not among the writer's keys (a key the writer
    // always writes or always removes); anything but an object keeps nothing. Replaces what
    // was kept before. The keys come in byte order, the order in which the JSON library
    // keeps an object's members, so that one walk over both finds the unknown ones.
    void KeepUnknownMembers(const Json::Value& json, std::span<const std::string_view> writtenKeys);
    // Adds the kept members to the object the writer built; a member it wrote itself stays.
    void AddKeptMembers(Json::Value& json) const;
    // Whether a reader kept any member.
    bool HasKeptJson() const { return keptMembers != nullptr; }

private:
    // Allocated only when a member is kept, so most records carry no JSON storage.
    std::unique_ptr<Json::Value> keptMembers;
};
