/*
 * Parses JSON text with jsoncpp; a failed parse marks the test failed with errors and text, yet
 * still returns the value.
 */
#include "Support/JsonFixtures.h"

#include <gtest/gtest.h>
#include <json/reader.h>

#include <memory>

namespace ZellTest {

Json::Value ParseJson(const std::string& text)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors << "\n" << text;
    return value;
}

}
