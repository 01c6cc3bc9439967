// The document's own styled writer must give the very text of the library's styled writer
// with short reals (StyledJsonText), which every stored "timeline.json" has: checked over a
// table of awkward values, over generated trees that sit at the one-line array margin, and
// over every JSON file among the project's fixtures.
#include <gtest/gtest.h>

#include <json/json.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include "Document/ZLDocumentJson.h"

namespace {

namespace fs = std::filesystem;

// Compares the two writers on one value. The text starts out filled, so a writer that appends
// instead of replacing would fail. A failed ASSERT only leaves this helper; the caller goes on
// with its next value.
void ExpectSameText(const Json::Value& value, const std::string& what)
{
    std::string text = "left over";
    ASSERT_TRUE(WriteStyledJsonText(value, text)) << what;
    EXPECT_EQ(text, StyledJsonText(value)) << what;
}

// Goes by length, so a zero byte in the middle stays in the string; from a plain char pointer the
// text would end there.
Json::Value Text(const std::string& bytes)
{
    return Json::Value(bytes.data(), bytes.data() + bytes.size());
}

TEST(ZLDocumentJson, AwkwardValuesWriteAsTheLibraryWritesThem)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Beside the limits of the number types, the table has text that is not valid UTF-8: sequences
    // cut short, lone continuation bytes, overlong forms, a surrogate, and F4 90 80 80, which
    // would be 0x110000, one past the last code point 0x10FFFF.
    const std::vector<Json::Value> scalars = {
        Json::Value(), Json::Value(true), Json::Value(false), Json::Value(0), Json::Value(-7),
        Json::Value(std::numeric_limits<Json::Int64>::min()), Json::Value(std::numeric_limits<Json::Int64>::max()),
        Json::Value(std::numeric_limits<Json::UInt64>::max()), Json::Value(0.0), Json::Value(-0.0), Json::Value(0.3),
        Json::Value(2.0), Json::Value(-1.5e-7), Json::Value(1e16), Json::Value(1e21), Json::Value(123456789.125),
        Json::Value(5e-324), Json::Value(1.7976931348623157e308), Json::Value(std::nan("")), Json::Value(inf),
        Json::Value(-inf), Json::Value(""), Json::Value("plain text"), Json::Value("quote \" and \\ slash /"),
        Json::Value("\b\f\n\r\t\x01\x1f\x7f"), Text(std::string("zero\0byte", 9)), Json::Value("caf\xC3\xA9 \xE2\x82\xAC"),
        Json::Value("\xF0\x9F\x98\x80 astral"), Json::Value("\xF4\x90\x80\x80 beyond"), Json::Value("cut \xC3"),
        Json::Value("cut \xE2\x82"), Json::Value("cut \xF0\x9F\x98"), Json::Value("lone \x80\xBF"),
        Json::Value("long \xC0\xAF form"), Json::Value("\xE0\x80\xAF"), Json::Value("\xED\xA0\x80 surrogate"),
        Json::Value("\xF8\xFF bytes"), Json::Value("\xC3(")};
    for (const Json::Value& scalar : scalars) {
        ExpectSameText(scalar, scalar.toStyledString());
        Json::Value object(Json::objectValue);
        object["value"] = scalar;
        object[std::string("na\0me", 5)] = scalar;
        object["caf\xC3\xA9"] = scalar;
        Json::Value list(Json::arrayValue);
        // The list takes a copy of object as it is now, before object gets the list, so the
        // nesting ends there.
        list.append(scalar);
        list.append(object);
        list.append(Json::Value(Json::arrayValue));
        list.append(Json::Value(Json::objectValue));
        object["list"] = list;
        ExpectSameText(object, scalar.toStyledString());
    }
}

// Arrays of every length around the margin, of plain values, empty lists and nested ones.
TEST(ZLDocumentJson, GeneratedTreesWriteAsTheLibraryWritesThem)
{
    // A fixed seed, so that a tree named in a failure comes up again in the next run.
    std::mt19937 random(7);
    std::function<Json::Value(int)> make = [&](int depth) {
        // From depth 4 on only kinds 0 to 5 can come up, which hold no children, so the recursion
        // ends. At depths 0 to 3 two kinds in nine are filled lists and one is a filled object.
        const int kind = static_cast<int>(random() % (depth > 3 ? 6 : 9));
        switch (kind) {
        case 0: return Json::Value(static_cast<int>(random() % 100000) - 50000);
        case 1: return Json::Value(static_cast<double>(random() % 100000) / 7.0);
        case 2: return Json::Value(std::string(random() % 12, 'a' + static_cast<char>(random() % 26)));
        case 3: return Json::Value(random() % 2 == 0);
        case 4: return Json::Value(Json::arrayValue);
        case 5: return Json::Value(Json::objectValue);
        case 6:
        case 7: {
            Json::Value list(Json::arrayValue);
            const int size = static_cast<int>(random() % 30);
            for (int i = 0; i < size; ++i)
                list.append(make(depth + 1));
            return list;
        }
        default: {
            // Keys may repeat among the fifty names, the later value replacing the earlier, so an
            // object can end up with fewer members than size.
            Json::Value object(Json::objectValue);
            const int size = static_cast<int>(random() % 6);
            for (int i = 0; i < size; ++i)
                object["k" + std::to_string(random() % 50)] = make(depth + 1);
            return object;
        }
        }
    };
    for (int i = 0; i < 400; ++i)
        ExpectSameText(make(0), "tree " + std::to_string(i));
}

TEST(ZLDocumentJson, EveryJsonFixtureWritesAsTheLibraryWritesIt)
{
    // The test fails rather than passing unchecked when the variable is not set.
    const char* data = std::getenv("ZELL_TEST_DATA");
    ASSERT_NE(data, nullptr);
    int checked = 0;
    // The second root need not be there, hence the check for it.
    for (const fs::path& root : {fs::path(data), fs::path(data) / ".." / ".." / "fuzz" / "corpus"}) {
        if (!fs::exists(root))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file() || entry.file_size() > (1 << 24))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            Json::Value value;
            if (!ParseJsonText(bytes.str(), value))
                continue;
            ++checked;
            std::string text;
            // Comments are laid out by the library alone.
            if (WriteStyledJsonText(value, text))
                EXPECT_EQ(text, StyledJsonText(value)) << entry.path();
        }
    }
    // Guards against a wrong folder, where the loop would pass without a single file.
    EXPECT_GT(checked, 0);
}

}

namespace {

// The key of the streamed list, with its end for the tree's lookup by range.
constexpr std::string_view kEventsKey = "events";

// Lists written element by element give the text of the whole tree, short ones (laid out as
// any list) and long ones alike; an element carrying a comment refuses, for the library to lay
// the whole tree out.
TEST(ZLDocumentJson, ListsWrittenElementByElementGiveTheWholeTreesText)
{
    auto element = [](int i) {
        Json::Value item(Json::objectValue);
        item["guid"] = "G" + std::to_string(i);
        item["tags"].append("act one");
        item["values"] = Json::Value(Json::arrayValue);
        item["zoom"] = i / 3.0;
        return item;
    };
    for (const int count : {0, 1, 8, 24, 25, 26, 300}) {
        Json::Value whole(Json::objectValue);
        // jsoncpp keeps members sorted by key, so these two put one member before the list and one
        // after it, and the commas around it are checked as well.
        whole["aardvark"] = 1;
        whole["events"] = Json::Value(Json::arrayValue);
        whole["zebra"].append(2);
        // Copied before the elements go in: here events stays empty and its elements come only
        // from the callback.
        Json::Value streamed = whole;
        for (int i = 0; i < count; ++i)
            whole["events"].append(element(i));
        // find points at the member inside streamed, which therefore has to stay unchanged while
        // the lists are in use. The length is given beforehand, beside a callback that hands over
        // the elements one at a time.
        const StreamedJsonList lists[] = {
            {streamed.find(kEventsKey.data(), kEventsKey.data() + kEventsKey.size()), static_cast<std::size_t>(count),
             [&](const std::function<bool(const Json::Value&)>& sink) {
                 // The work is in the condition: a sink that returns false ends the loop.
                 for (int i = 0; i < count && sink(element(i)); ++i) {
                 }
             }}};
        std::string text;
        ASSERT_TRUE(WriteStyledJsonText(streamed, text, lists)) << count;
        EXPECT_EQ(text, StyledJsonText(whole)) << count;
    }

    Json::Value streamed(Json::objectValue);
    streamed["events"] = Json::Value(Json::arrayValue);
    const StreamedJsonList lists[] = {{streamed.find(kEventsKey.data(), kEventsKey.data() + kEventsKey.size()), 30,
                                       [&](const std::function<bool(const Json::Value&)>& sink) {
                                           for (int i = 0; i < 30; ++i) {
                                               Json::Value item = element(i);
                                               // Twenty elements have gone through by now, so the
                                               // refusal has to come from the middle of the list.
                                               if (i == 20)
                                                   item["guid"].setComment(std::string("// kept"), Json::commentBefore);
                                               if (!sink(item))
                                                   return;
                                           }
                                       }}};
    std::string text;
    // After a refusal only the return value counts; text is not looked at.
    EXPECT_FALSE(WriteStyledJsonText(streamed, text, lists));
}

}
