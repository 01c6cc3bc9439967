/*
 * Checks two stores of user defaults, one held in memory and one backed by a JSON file, through
 * the set, remove, register and typed read calls they share. The file tests share a fixture with a
 * test folder, a path inside it and a recording log, and mostly work by changing values through
 * one store and reading them through a second one opened on the same path. That works only because
 * a change reaches the disk before the call returns. The log shows whether opening or writing a
 * file drew a complaint. The last test changes the process environment and puts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "Platform/Headless/MemoryUserDefaults.h"
#include "Platform/Headless/RecordingSystemLog.h"
#include "Platform/Linux/JsonFileUserDefaults.h"
#include "Support/FileModes.h"
#include "Support/TestServices.h"

namespace {

// Returns an empty string for a file that can't be opened, the same as for an empty one, so
// compare the result with non-empty text when the file's existence matters.
std::string ReadAll(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The temporary stream is closed at the end of this statement, so a store opened on the next
    // line sees the whole text. The parent folder must already exist, and a failed write goes
    // unreported.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(MemoryUserDefaultsTest, StoredValuesHideRegisteredOnesUntilRemoved)
{
    MemoryUserDefaults defaults;
    defaults.registerDefaults({{"DefaultFontSize", std::int64_t(100)}, {"DefaultSkin", std::string("Dark")}});
    // Registering again merges by key: DefaultSkin is replaced, while DefaultFontSize keeps its
    // 100, which the read after the removal below relies on.
    defaults.registerDefaults({{"DefaultSkin", std::string("Light")}});
    EXPECT_EQ(defaults.stringForKey("DefaultSkin"), "Light");

    defaults.setObject_forKey(std::int64_t(14), "DefaultFontSize");
    EXPECT_EQ(defaults.integerForKey("DefaultFontSize"), 14);
    defaults.removeObjectForKey("DefaultFontSize");
    EXPECT_EQ(defaults.integerForKey("DefaultFontSize"), 100);
    EXPECT_FALSE(defaults.objectForKey("Missing").has_value());
    EXPECT_TRUE(defaults.storedValues().empty());
}

TEST(MemoryUserDefaultsTest, TypedReadersConvertLikeThePlatform)
{
    struct Case {
        DefaultsValue value;
        std::optional<std::string> text;
        std::int64_t integer;
        bool flag;
    };
    // The flag is not derived from the integer: 0.1f and "yes" both read as 0 yet are true.
    // Fractions are cut towards zero, so -2.9 gives -2, and infinity gives 0 instead of an
    // overflowing cast. 0.1f must print as "0.1"; widened to double first, it would show digits
    // beyond float precision.
    const Case cases[] = {
        {std::string("12abc"), "12abc", 12, true},
        {std::string(" -0"), " -0", 0, false},
        {std::string("yes"), "yes", 0, true},
        {std::string("no"), "no", 0, false},
        {std::int64_t(100), "100", 100, true},
        {1.5, "1.5", 1, true},
        {-2.9, "-2.9", -2, true},
        {0.1f, "0.1", 0, true},
        {std::numeric_limits<double>::infinity(), "inf", 0, true},
        {true, "1", 1, true},
        {false, "0", 0, false},
        {DefaultsBytes{1, 2}, std::nullopt, 0, false},
        {DefaultsDictionary{{"a", true}}, std::nullopt, 0, false},
        {DefaultsList{std::string("a")}, std::nullopt, 0, false},
    };
    for (const Case& c : cases) {
        MemoryUserDefaults defaults;
        defaults.setObject_forKey(c.value, "key");
        SCOPED_TRACE(c.text.value_or("(none)"));
        EXPECT_EQ(defaults.stringForKey("key"), c.text);
        EXPECT_EQ(defaults.integerForKey("key"), c.integer);
        EXPECT_EQ(defaults.boolForKey("key"), c.flag);
    }
}

// GoogleTest builds a new fixture for each test, so the log starts empty every time. The folder
// must stay declared before the path, which is built from it.
class JsonFileUserDefaultsTest : public testing::Test {
protected:
    std::string folder = ZellTest::MakeTestFolder("JsonFileUserDefaults");
    std::string path = folder + "/zelltimeline/defaults.json";
    RecordingSystemLog log;
};

TEST_F(JsonFileUserDefaultsTest, AReopenedFileKeepsEveryValueWithItsType)
{
    // The values are picked to expose lossy storage. -9007199254740993 is one beyond what a double
    // holds exactly and would come back as -9007199254740992 if it passed through one. The bytes
    // include 0 and 255, which plain text can't carry, and the empty bytes must not return as an
    // empty string or list.
    const DefaultsDictionary values = {
        {"text", std::string("Grüße \"quoted\"\n")},
        {"integer", std::int64_t(-9007199254740993)},
        {"double", 0.1},
        {"float", 0.1f},
        {"bool", true},
        {"bytes", DefaultsBytes{0, 255, 10, 'a'}},
        {"empty bytes", DefaultsBytes{}},
        {"dictionary", DefaultsDictionary{{"CompletedWelcome", true}, {"nested", DefaultsList{std::int64_t(1), 2.5}}}},
        {"list", DefaultsList{std::string("a"), false}},
    };
    {
        JsonFileUserDefaults defaults(path, &log);
        defaults.registerDefaults({{"registered", std::int64_t(100)}});
        for (const auto& [key, value] : values)
            defaults.setObject_forKey(value, key);
        defaults.setObject_forKey(std::string("gone"), "removed");
        defaults.removeObjectForKey("removed");
    }
    JsonFileUserDefaults reopened(path, &log);
    EXPECT_EQ(reopened.storedValues(), values);
    EXPECT_TRUE(std::holds_alternative<float>(*reopened.objectForKey("float")));
    EXPECT_TRUE(std::holds_alternative<double>(*reopened.objectForKey("double")));
    // Registered values are a fallback for the running store only, so they must not reach the
    // file.
    EXPECT_FALSE(reopened.objectForKey("registered").has_value());
    EXPECT_TRUE(log.lines().empty());
}

// The settings hold the Ulysses token and the recent files: the file and the folder made for
// it are the owner's alone.
TEST_F(JsonFileUserDefaultsTest, ANewFileAndTheFolderMadeForItAreReadableByItsOwnerOnly)
{
    // Has to come before the store, because a umask affects modes only at the moment a file or
    // folder is created.
    const ZellTest::ScopedUmask mask;
    JsonFileUserDefaults defaults(path, &log);
    defaults.setObject_forKey(std::string("secret"), "UlyssesAuthorizationToken");
    EXPECT_EQ(ZellTest::PermissionsOf(path), 0600u);
    EXPECT_EQ(ZellTest::PermissionsOf(folder + "/zelltimeline"), 0700u);
}

TEST_F(JsonFileUserDefaultsTest, AFileThatDoesNotReadIsMovedAsideWithOneLineAndNeverOverwritten)
{
    // Each text fails at a different stage: cut-off JSON, valid JSON that is not an object, a
    // fraction typed as an integer, a bytes value that is refused, and a key given twice.
    const std::string broken[] = {
        "{\"a\": ",
        "[1, 2]",
        "{\"a\": {\"type\": \"integer\", \"value\": 1.5}}",
        "{\"a\": {\"type\": \"bytes\", \"value\": \"abc\"}}",
        "{\"a\": {\"type\": \"string\", \"value\": \"x\"}, \"a\": {\"type\": \"string\", \"value\": \"y\"}}",
    };
    for (const std::string& text : broken) {
        SCOPED_TRACE(text);
        // Clears the previous round's files; a leftover ".unreadable-2" would already occupy the
        // name expected below.
        std::filesystem::remove_all(folder + "/zelltimeline");
        std::filesystem::create_directories(folder + "/zelltimeline");
        // Occupies the first choice of name, so the store has to go on to "-2" instead of
        // replacing the earlier copy.
        WriteAll(path + ".unreadable", "an earlier one");
        WriteAll(path, text);
        log.clear();

        JsonFileUserDefaults defaults(path, &log);
        EXPECT_TRUE(defaults.storedValues().empty());
        EXPECT_EQ(defaults.movedAsidePath(), path + ".unreadable-2");
        EXPECT_EQ(ReadAll(path + ".unreadable-2"), text);
        EXPECT_EQ(ReadAll(path + ".unreadable"), "an earlier one");
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("moved it to"), std::string::npos);

        // With the broken file out of the way, the path is free again and the store can save
        // normally.
        defaults.setObject_forKey(true, "fresh");
        EXPECT_EQ(JsonFileUserDefaults(path, &log).storedValues(), (DefaultsDictionary{{"fresh", true}}));
    }
}

TEST_F(JsonFileUserDefaultsTest, AnEmptyFileHoldsNoValuesAndAnUnreadablePathIsLeftAlone)
{
    std::filesystem::create_directories(folder + "/zelltimeline");
    // Blank text counts as an empty store and not as a broken file, so nothing is logged or moved.
    WriteAll(path, "  \n");
    EXPECT_TRUE(JsonFileUserDefaults(path, &log).isWritable());
    EXPECT_TRUE(log.lines().empty());

    // A folder where the file should be: neither read nor replaced.
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    JsonFileUserDefaults defaults(path, &log);
    EXPECT_FALSE(defaults.isWritable());
    defaults.setObject_forKey(std::int64_t(1), "kept in memory");
    EXPECT_EQ(defaults.integerForKey("kept in memory"), 1);
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The one line covers both the opening and the later set, which adds no second complaint.
    EXPECT_EQ(log.lines().size(), 1u);
}

// The window and runs of the program share the file: each writes only the keys it set or
// removed, into the file as it then is, so what another changed meanwhile stays; one whose
// change leaves the file's values as they are does not write the file at all.
TEST_F(JsonFileUserDefaultsTest, EachWritesOnlyWhatItChangedIntoTheFileAsItThenIs)
{
    {
        JsonFileUserDefaults first(path, &log);
        first.setObject_forKey(std::int64_t(1), "PreferredDateOrder");
        first.setObject_forKey(std::string("/old"), "BackupDirectory");
        first.setObject_forKey(false, "WebKitDeveloperExtras");
    }
    // Both stores are opened before either one writes, so each starts from the same three values.
    JsonFileUserDefaults run(path, &log);
    JsonFileUserDefaults window(path, &log);
    window.setObject_forKey(std::int64_t(2), "PreferredDateOrder");
    window.removeObjectForKey("BackupDirectory");
    // If this store wrote back everything it had read at opening, PreferredDateOrder would return
    // to 1 and BackupDirectory would reappear.
    run.setObject_forKey(DefaultsList{std::string("/Plan.zellzip")}, "NSRecentDocuments");
    const DefaultsDictionary expected = {
        {"PreferredDateOrder", std::int64_t(2)},
        {"WebKitDeveloperExtras", false},
        {"NSRecentDocuments", DefaultsList{std::string("/Plan.zellzip")}},
    };
    EXPECT_EQ(JsonFileUserDefaults(path, &log).storedValues(), expected);

    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    run.setObject_forKey(false, "WebKitDeveloperExtras");
    // The other store set this key, so the value has to be compared with the file's present
    // content, not with what this store read when it opened.
    window.setObject_forKey(DefaultsList{std::string("/Plan.zellzip")}, "NSRecentDocuments");
    JsonFileUserDefaults(path, &log).removeObjectForKey("NeverSet");
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // A new inode would reveal a file replaced by renaming; the modification time below reveals
    // one rewritten in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(JsonFileUserDefaults(path, &log).storedValues(), expected);
    EXPECT_TRUE(log.lines().empty());
}

TEST(JsonFileUserDefaultsPathTest, FollowsXdgConfigHomeWhenAbsolute)
{
    const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
    // Copied because the setenv calls below may invalidate the pointer from getenv; afterwards
    // oldConfig serves only to tell whether the variable was set.
    const std::string saved = oldConfig ? oldConfig : "";
    const char* home = std::getenv("HOME");

    setenv("XDG_CONFIG_HOME", "/tmp/config/", 1);
    EXPECT_EQ(JsonFileUserDefaults::DefaultPath("zelltimeline"), "/tmp/config/zelltimeline/defaults.json");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // The fallback is checked only for an absolute home other than "/", which would put a double
    // slash into the expected path.
    if (home && home[0] == '/' && std::string(home) != "/")
        EXPECT_EQ(JsonFileUserDefaults::DefaultPath("zelltimeline"), std::string(home) + "/.config/zelltimeline/defaults.json");

    // The environment belongs to the whole process, so later tests would see a leftover value. A
    // variable that was unset is removed again, not left empty.
    if (oldConfig)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
}

}
