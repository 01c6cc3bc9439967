#include "Document/ZLDocumentJson.h"

#include <json/json.h>

#include <exception>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

std::unique_ptr<Json::FastWriter> NewCompactJsonWriter()
{
    return std::make_unique<Json::FastWriter>();
}

std::string StyledJsonText(const Json::Value& value)
{
    Json::StyledWriter writer;
    return writer.write(value);
}

bool ParseJsonText(const std::string& text, Json::Value& value)
{
    try {
        Json::Reader reader;
        return reader.parse(text, value, true);
    } catch (const std::exception&) {
        return false;
    }
}

#pragma GCC diagnostic pop
