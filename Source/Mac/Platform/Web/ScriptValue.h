#pragma once

#include <string>
#include <vector>

#include <json/value.h>

// A value the page hands the native side: page values are JSON values, and null stands for
// undefined.
using ScriptValue = Json::Value;

// An object the page can call by name, as a property of its window object.
class ScriptObject {
public:
    virtual ~ScriptObject() = default;

    // Calls the method the page knows by that name; false for a name the object does not offer.
    virtual bool invoke(const std::string& scriptName, const std::vector<ScriptValue>& args) = 0;
};
