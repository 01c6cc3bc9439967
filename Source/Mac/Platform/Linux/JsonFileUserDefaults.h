#pragma once

#include <set>
#include <string>

#include "Platform/Headless/MemoryUserDefaults.h"

class SystemLog;

// Settings kept in a JSON file, each value with its type, read when made. Other runs of the
// program and the window share the file, so after every change only the keys this object set
// or removed are merged into the file as it then is, under a lock on a file beside it
// ("defaults.json.lock"), and written through the one safe-save path; what another run
// changed meanwhile stays, and a change that leaves the file's values as they are does not
// write it at all. The file may hold a sync token: a new file is readable by its owner only.
// A file that does not read as settings is moved aside, never overwritten, with one log line;
// the settings then start empty (or, found so at a write, are this object's values).
class JsonFileUserDefaults : public MemoryUserDefaults {
public:
    // Lines go to the log when given, else to standard error.
    explicit JsonFileUserDefaults(std::string path, SystemLog* log = nullptr);

    // ${XDG_CONFIG_HOME:-~/.config}/<executable>/defaults.json; empty when there is no home.
    static std::string DefaultPath(const std::string& executableName);

    void setObject_forKey(const DefaultsValue& value, const std::string& key) override;
    void removeObjectForKey(const std::string& key) override;

    const std::string& path() const { return m_path; }
    // False when the file could not be read or moved aside: changes then stay in memory,
    // so the file is never overwritten.
    bool isWritable() const { return m_writable; }
    // Where a file that did not read was moved; empty when none was.
    const std::string& movedAsidePath() const { return m_movedAside; }

    // The file's text for these values, and the values a text holds (false when it holds
    // something else). Shared by the reader, the writer and the fuzz target.
    static std::string Encode(const DefaultsDictionary& values);
    static bool Decode(const std::string& text, DefaultsDictionary& values);

private:
    enum class Reading { Read, Missing, Unreadable, MovedAside, NotMovable };

    void load();
    // Reads the file's values; one that is not settings is moved aside, with its log line.
    Reading read(DefaultsDictionary& values);
    void save();
    void writeLog(const std::string& line);

    std::string m_path;
    SystemLog* m_log;
    bool m_writable = true;
    std::string m_movedAside;
    // The keys set or removed since the last write that took them.
    std::set<std::string> m_unsaved;
};
