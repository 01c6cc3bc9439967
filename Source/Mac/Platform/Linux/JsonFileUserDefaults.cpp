#include "Platform/Linux/JsonFileUserDefaults.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

#include <json/json.h>

#include "Library/FMSafeFile.h"
#include "Library/FMStringUtilities.h"
#include "Library/FMUserFolders.h"
#include "Platform/SystemLog.h"

namespace {

template <class Number>
std::string NumberText(Number value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

template <class Number>
bool ReadNumberText(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

Json::Value Tagged(const char* type, Json::Value value)
{
    Json::Value tagged(Json::objectValue);
    tagged["type"] = type;
    tagged["value"] = std::move(value);
    return tagged;
}

Json::Value EncodeValue(const DefaultsValue& value);

Json::Value EncodeDictionary(const DefaultsDictionary& values)
{
    Json::Value object(Json::objectValue);
    for (const auto& [key, value] : values)
        object[key] = EncodeValue(value);
    return object;
}

Json::Value EncodeValue(const DefaultsValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return Tagged("string", *text);
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return Tagged("integer", Json::Int64(*integer));
    // Numbers as their shortest text, which reads back exactly and also holds inf and nan.
    if (const auto* number = std::get_if<double>(&value))
        return Tagged("double", NumberText(*number));
    if (const auto* number = std::get_if<float>(&value))
        return Tagged("float", NumberText(*number));
    if (const auto* flag = std::get_if<bool>(&value))
        return Tagged("bool", *flag);
    if (const auto* bytes = std::get_if<DefaultsBytes>(&value))
        return Tagged("bytes", FMLibrary::Base64Encode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())));
    if (const auto* dictionary = std::get_if<DefaultsDictionary>(&value))
        return Tagged("dictionary", EncodeDictionary(*dictionary));
    Json::Value array(Json::arrayValue);
    for (const DefaultsValue& element : std::get<DefaultsList>(value))
        array.append(EncodeValue(element));
    return Tagged("list", std::move(array));
}

bool DecodeDictionary(const Json::Value& object, DefaultsDictionary& values);

// Strict: a value whose tag or content does not fit makes the whole file unreadable, so that
// nothing in it is dropped silently by the next write.
bool DecodeValue(const Json::Value& tagged, DefaultsValue& value)
{
    if (!tagged.isObject() || tagged.size() != 2 || !tagged["type"].isString() || !tagged.isMember("value"))
        return false;
    const std::string type = tagged["type"].asString();
    const Json::Value& content = tagged["value"];
    if (type == "string" && content.isString()) {
        value = content.asString();
        return true;
    }
    const bool isInteger = content.type() == Json::intValue || content.type() == Json::uintValue;
    if (type == "integer" && isInteger && content.isInt64()) {
        value = std::int64_t(content.asInt64());
        return true;
    }
    if ((type == "double" || type == "float") && content.isString()) {
        if (type == "double") {
            double number = 0.0;
            value = number;
            return ReadNumberText(content.asString(), std::get<double>(value));
        }
        float number = 0.0f;
        value = number;
        return ReadNumberText(content.asString(), std::get<float>(value));
    }
    if (type == "bool" && content.isBool()) {
        value = content.asBool();
        return true;
    }
    if (type == "bytes" && content.isString()) {
        const std::string text = content.asString();
        if (text.size() % 4 != 0)
            return false;
        const std::string decoded = text.empty() ? std::string() : FMLibrary::Base64Decode(text);
        // Only the exact encoding of some bytes, so the file reads back to what it says.
        if (FMLibrary::Base64Encode(decoded) != text)
            return false;
        value = DefaultsBytes(decoded.begin(), decoded.end());
        return true;
    }
    if (type == "dictionary" && content.isObject()) {
        DefaultsDictionary dictionary;
        if (!DecodeDictionary(content, dictionary))
            return false;
        value = std::move(dictionary);
        return true;
    }
    if (type == "list" && content.isArray()) {
        DefaultsList list;
        list.reserve(content.size());
        for (const Json::Value& element : content) {
            DefaultsValue decoded;
            if (!DecodeValue(element, decoded))
                return false;
            list.push_back(std::move(decoded));
        }
        value = std::move(list);
        return true;
    }
    return false;
}

bool DecodeDictionary(const Json::Value& object, DefaultsDictionary& values)
{
    for (auto member = object.begin(); member != object.end(); ++member) {
        DefaultsValue value;
        if (!DecodeValue(*member, value))
            return false;
        values.insert_or_assign(member.name(), std::move(value));
    }
    return true;
}

// Moves the file to a free name beside it; never replaces a file already there.
std::string MoveAside(const std::string& path)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const std::string aside = path + (attempt == 1 ? ".unreadable" : ".unreadable-" + std::to_string(attempt));
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            return aside;
        }
        if (errno == EEXIST)
            continue;
        // A file system without hard links: rename, after making sure the name is free.
        struct stat status {};
        if (::lstat(aside.c_str(), &status) == 0 || errno != ENOENT)
            continue;
        if (::rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        return {};
    }
    return {};
}

// An exclusive lock for one merge of the settings, held on a file of its own beside them: the
// settings file itself is replaced by every write, which would take a lock on it along. Where
// no lock file can be made (a folder that takes no new files) the merge goes on unlocked.
class SettingsLock {
public:
    explicit SettingsLock(const std::string& path)
        : m_descriptor(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        while (m_descriptor >= 0 && ::flock(m_descriptor, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~SettingsLock()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

private:
    int m_descriptor;
};

}

JsonFileUserDefaults::JsonFileUserDefaults(std::string path, SystemLog* log)
    : m_path(std::move(path))
    , m_log(log)
{
    load();
}

std::string JsonFileUserDefaults::DefaultPath(const std::string& executableName)
{
    const std::string config = FMLibrary::XdgUserFolder("XDG_CONFIG_HOME", "/.config");
    return config.empty() ? std::string() : config + "/" + executableName + "/defaults.json";
}

void JsonFileUserDefaults::setObject_forKey(const DefaultsValue& value, const std::string& key)
{
    MemoryUserDefaults::setObject_forKey(value, key);
    m_unsaved.insert(key);
    save();
}

void JsonFileUserDefaults::removeObjectForKey(const std::string& key)
{
    MemoryUserDefaults::removeObjectForKey(key);
    m_unsaved.insert(key);
    save();
}

std::string JsonFileUserDefaults::Encode(const DefaultsDictionary& values)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, EncodeDictionary(values)) + "\n";
}

bool JsonFileUserDefaults::Decode(const std::string& text, DefaultsDictionary& values)
{
    values.clear();
    // An empty file is one whose first write did not happen yet.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return true;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["stackLimit"] = 200;
    Json::Value root;
    std::string errors;
    try {
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject())
            return false;
        if (!DecodeDictionary(root, values)) {
            values.clear();
            return false;
        }
    } catch (const std::exception&) {
        values.clear();
        return false;
    }
    return true;
}

JsonFileUserDefaults::Reading JsonFileUserDefaults::read(DefaultsDictionary& values)
{
    values.clear();
    std::string bytes;
    bool opened = false;
    if (!FMLibrary::ReadRegularFile(m_path, bytes, opened)) {
        struct stat status {};
        return ::lstat(m_path.c_str(), &status) != 0 && errno == ENOENT ? Reading::Missing : Reading::Unreadable;
    }
    if (Decode(bytes, values))
        return Reading::Read;
    m_movedAside = MoveAside(m_path);
    if (m_movedAside.empty()) {
        writeLog("JsonFileUserDefaults: " + m_path + " is not a settings file and could not be moved aside; settings will not be saved");
        return Reading::NotMovable;
    }
    writeLog("JsonFileUserDefaults: " + m_path + " is not a settings file; moved it to " + m_movedAside);
    return Reading::MovedAside;
}

void JsonFileUserDefaults::load()
{
    if (m_path.empty()) {
        m_writable = false;
        return;
    }
    DefaultsDictionary values;
    switch (read(values)) {
    case Reading::Read:
        replaceStoredValues(std::move(values));
        return;
    case Reading::Unreadable:
        // There but not readable: leave it alone and keep changes in memory.
        m_writable = false;
        writeLog("JsonFileUserDefaults: could not read " + m_path + "; settings will not be saved");
        return;
    case Reading::NotMovable:
        m_writable = false;
        return;
    case Reading::Missing:
    case Reading::MovedAside:
        return;
    }
}

void JsonFileUserDefaults::save()
{
    if (!m_writable || m_unsaved.empty())
        return;
    FMLibrary::MakePrivateFolders(std::filesystem::path(m_path).parent_path().string());
    const SettingsLock lock(m_path + ".lock");
    DefaultsDictionary values;
    const Reading reading = read(values);
    if (reading == Reading::NotMovable) {
        m_writable = false;
        return;
    }
    if (reading == Reading::Unreadable) {
        writeLog("JsonFileUserDefaults: could not write " + m_path);
        return;
    }
    // What no longer read as settings is kept aside; the values this object holds are then the
    // best the file can have again.
    if (reading == Reading::MovedAside)
        values = storedValues();
    const std::string before = reading == Reading::MovedAside ? std::string() : Encode(values);
    for (const std::string& key : m_unsaved) {
        const auto stored = storedValues().find(key);
        if (stored == storedValues().end())
            values.erase(key);
        else
            values.insert_or_assign(key, stored->second);
    }
    const std::string text = Encode(values);
    if (text != before) {
        // Created empty and private first: the safe write keeps the mode of the file it replaces.
        const int created = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (created >= 0)
            ::close(created);
        // A write that a stop of the program cut short (ECANCELED) leaves the earlier settings,
        // and the stop is told by the program itself.
        int error = 0;
        if (FMLibrary::WriteFileSafely(m_path, text, &error) != FMLibrary::FMSafeWriteResult::Written) {
            if (error != ECANCELED)
                writeLog("JsonFileUserDefaults: could not write " + m_path);
            return;
        }
    }
    m_unsaved.clear();
}

void JsonFileUserDefaults::writeLog(const std::string& line)
{
    if (m_log) {
        m_log->log(line);
        return;
    }
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}
