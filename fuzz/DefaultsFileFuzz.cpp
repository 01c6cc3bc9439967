// Arbitrary bytes as the user's defaults file. A file that reads must keep every value
// through a change and a reopening; one that does not is moved aside byte for byte, with
// one log line, and never overwritten.
#include "FuzzFiles.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Linux/JsonFileUserDefaults.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace {

const std::string kScratch = ZellFuzz::ScratchFolder("zell-defaults-file-fuzz");

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string folder = kScratch + "/zelltimeline";
    const std::string path = folder + "/defaults.json";
    std::error_code error;
    std::filesystem::remove_all(kScratch, error);
    std::filesystem::create_directories(folder, error);
    std::ofstream(path, std::ios::binary) << bytes;

    RecordingSystemLog log;
    JsonFileUserDefaults defaults(path, &log);
    if (!defaults.movedAsidePath().empty()) {
        Check(defaults.storedValues().empty());
        Check(ReadAll(defaults.movedAsidePath()) == bytes);
        Check(!std::filesystem::exists(path, error));
        Check(log.lines().size() == 1);
        return 0;
    }
    Check(defaults.isWritable());
    Check(log.lines().empty());

    // Compared as file text, which also holds NaN and keeps each value's type.
    DefaultsDictionary expected = defaults.storedValues();
    expected.insert_or_assign("fuzz marker", DefaultsValue(std::int64_t(7)));
    defaults.setObject_forKey(std::int64_t(7), "fuzz marker");
    const JsonFileUserDefaults reopened(path, &log);
    Check(reopened.movedAsidePath().empty());
    Check(JsonFileUserDefaults::Encode(reopened.storedValues()) == JsonFileUserDefaults::Encode(expected));
    Check(log.lines().empty());
    return 0;
}
