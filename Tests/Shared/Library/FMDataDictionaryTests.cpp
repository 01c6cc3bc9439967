/*
 * Checks a dictionary of typed values: how it notifies observers, how defaults work with values,
 * and how its contents survive XML, JSON and files. The storage tests fill a dictionary, send it
 * through one form and compare tag and text with what comes back, since a value carries its type
 * tag beside its text. Helpers do the round trips: ThroughXmlText stays in memory, ThroughFile
 * goes over the disk. Observers are registered by pointer and told of the dictionary's
 * destruction, so an observer must outlive the dictionary or be removed first.
 */
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>
#include <json/value.h>

#include "Library/FMDataDictionary.h"
#include "Library/FMXmlDocument.h"
#include "Library/FMXmlElement.h"
#include "Library/ErrorReport.h"
#include "Support/TestServices.h"

using FMLibrary::FMData;
using FMLibrary::FMDataDictionary;
using FMLibrary::FMDataDictionaryKeys;
using FMLibrary::FMXmlDocument;
using FMLibrary::FMXmlElement;

namespace {

// Counts notices, so that tests can tell a silent change from a notified one. lastKey starts at
// -1, which differs from the 0 that a values notice brings.
class CountingObserver : public FMLibrary::FMObserver<FMDataDictionary, FMDataDictionaryKeys> {
public:
    void ObservableChanged(FMDataDictionary*, FMDataDictionaryKeys key) override
    {
        ++changes;
        lastKey = key;
    }
    void ObservableDestroyed(FMDataDictionary*) override { ++destroyed; }

    int changes = 0;
    int destroyed = 0;
    int lastKey = -1;
};

Json::Value ParseJson(const std::string& text)
{
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &errors)) << errors;
    return value;
}

// Writes the dictionary into a document and parses its text, as a file would.
FMDataDictionary ThroughXmlText(const FMDataDictionary& dictionary, std::string* text = nullptr)
{
    auto root = FMXmlElement::Create("Dictionary");
    dictionary.ToXml(*root);
    FMXmlDocument document(std::move(root));
    ErrorReport error;
    auto parsed = FMXmlDocument::Parse(document.ToString(), error);
    EXPECT_TRUE(parsed) << error.message;
    if (text) {
        *text = document.ToString();
    }
    // After a failed parse the empty dictionary lets the caller's comparisons fail instead of
    // reaching through a null pointer.
    return parsed ? FMDataDictionary(*parsed->GetRoot()) : FMDataDictionary();
}

}

TEST(FMDataDictionaryTests, ValuesNotifyOnEverySet)
{
    FMDataDictionary dictionary;
    CountingObserver observer;
    dictionary.AddObserver(&observer, FMLibrary::FMDataDictionaryKeyValues);

    EXPECT_FALSE(dictionary.GetValue("a").HasValue());
    dictionary.SetValue(FMData("x"), "a");
    // The same value again is still a set and still gives a notice.
    dictionary.SetValue(FMData("x"), "a");
    EXPECT_EQ(observer.changes, 2);
    EXPECT_EQ(observer.lastKey, 0);
    EXPECT_EQ(dictionary.GetValue("a").GetString(), "x");
    EXPECT_FALSE(dictionary.HasValue("A"));   // keys are case-sensitive

    FMDataDictionary other;
    other.SetValue(FMData(1), "b");
    other.SetValue(FMData(2), "c");
    // Two values copied give two notices, from 2 to 4; b and c join a, which stays.
    dictionary.SetValues(other);
    EXPECT_EQ(observer.changes, 4);
    // Setting from itself walks the map that is being written. It holds a, b and c by now, so
    // three notices bring the count to 7.
    dictionary.SetValues(dictionary);
    EXPECT_EQ(observer.changes, 7);
    // The observer was declared after the dictionary and so is destroyed first. Left registered,
    // it would be called by the dictionary's destructor after its own end.
    dictionary.RemoveObserver(&observer);
}

TEST(FMDataDictionaryTests, DefaultsFillAndResetValues)
{
    FMDataDictionary dictionary;
    CountingObserver observer;
    dictionary.AddObserver(&observer, FMLibrary::FMDataDictionaryKeyValues);

    dictionary.SetDefault(FMData("d"), "k");   // no value yet: set, with a notice
    EXPECT_EQ(observer.changes, 1);
    dictionary.SetValue(FMData("v"), "k");
    dictionary.SetDefault(FMData("d2"), "k");   // value stays, no notice
    EXPECT_EQ(observer.changes, 2);
    EXPECT_EQ(dictionary.GetValue("k").GetString(), "v");
    EXPECT_TRUE(dictionary.HasDefault("k"));

    dictionary.ResetToDefault("k");   // silent
    // The second default replaced the first, even though it left the value alone.
    EXPECT_EQ(dictionary.GetValue("k").GetString(), "d2");
    EXPECT_EQ(observer.changes, 2);

    dictionary.SetValue(FMData("x"), "plain");
    dictionary.ResetToDefault("plain");   // removed, notified
    EXPECT_FALSE(dictionary.HasValue("plain"));
    EXPECT_EQ(observer.changes, 4);

    // An absent key never falls back to its default.
    FMDataDictionary withDefaultOnly;
    // This sets k to d as well. Resetting everything later drops other, which has no default, and
    // keeps k, hence one value.
    withDefaultOnly.SetDefault(FMData("d"), "k");
    withDefaultOnly.ResetToDefault("missing");
    withDefaultOnly.SetValue(FMData("w"), "other");
    withDefaultOnly.ResetAllToDefaults();
    EXPECT_EQ(withDefaultOnly.GetValues().size(), 1u);

    FMDataDictionary empty;
    CountingObserver emptyObserver;
    empty.AddObserver(&emptyObserver, FMLibrary::FMDataDictionaryKeyValues);
    empty.SetValue(FMData(1), "x");
    empty.ResetAllToDefaults();
    EXPECT_TRUE(empty.GetValues().empty());
    EXPECT_EQ(emptyObserver.changes, 2);
    empty.RemoveObserver(&emptyObserver);
    dictionary.RemoveObserver(&observer);
}

TEST(FMDataDictionaryTests, CopiesTakeValuesAndDefaultsButNoObservers)
{
    CountingObserver observer;
    // Held by pointer so that the original can be destroyed while the observer is still there to
    // count it.
    auto original = std::make_unique<FMDataDictionary>();
    original->AddObserver(&observer, FMLibrary::FMDataDictionaryKeyValues);
    original->SetDefault(FMData("d"), "k");
    FMDataDictionary copy(*original);
    EXPECT_TRUE(copy.HasDefault("k"));
    EXPECT_EQ(copy.GetValue("k").GetString(), "d");
    // The default already gave the original's observer one notice, so the check compares with the
    // count at this point.
    const int before = observer.changes;
    copy.SetValue(FMData("x"), "k");
    EXPECT_EQ(observer.changes, before);
    original.reset();
    EXPECT_EQ(observer.destroyed, 1);
}

TEST(FMDataDictionaryTests, XmlFormKeepsTagsAndTexts)
{
    FMDataDictionary dictionary;
    dictionary.SetValue(FMData("a&b"), "s");
    dictionary.SetValue(FMData(42), "n");
    FMData odd("v");
    // Changes the tag alone, so the text v travels under a type it does not fit.
    odd.SetType("int64");
    dictionary.SetValue(odd, "odd");
    dictionary.SetValue(FMData(FMData::List{FMData("a<b"), FMData(FMData::Map{{"k&", FMData(1.5)}}), FMData(FMData::List{})}),
                        "list");
    dictionary.SetValue(FMData(FMData::Map{{"x", FMData(FMData::List{FMData(true)})}}), "map");
    dictionary.SetValue(FMData("v"), "<key \"quoted\" & more>");

    std::string text;
    FMDataDictionary read = ThroughXmlText(dictionary, &text);
    EXPECT_NE(text.find("<value type=\"string\">a&amp;b</value>"), std::string::npos);
    ASSERT_EQ(read.GetValues().size(), dictionary.GetValues().size());
    for (const auto& [key, value] : dictionary.GetValues()) {
        const FMData back = read.GetValue(key);
        EXPECT_EQ(back.GetType(), value.GetType()) << key;
        EXPECT_EQ(back.GetString(), value.GetString()) << key;
        EXPECT_EQ(back.ToXmlString(), value.ToXmlString()) << key;
    }
    EXPECT_EQ(read.GetValue("s").GetString(), "a&b");
    // A double is kept as text with six decimals, so 1.5 reads back as 1.500000.
    EXPECT_EQ(read.GetValue("list").GetArray()[1].GetMap().at("k&").GetString(), "1.500000");
    EXPECT_TRUE(read.GetValue("list").GetArray()[2].GetArray().empty());
}

TEST(FMDataDictionaryTests, XmlFileLayoutIsExact)
{
    FMDataDictionary dictionary;
    dictionary.SetValue(FMData("v"), "k");
    dictionary.SetValue(FMData(FMData::List{FMData("x")}), "l");
    auto root = FMXmlElement::Create("Dictionary");
    // The attribute and the child are absent from the expected text: ToXml replaces what the
    // element held before.
    root->AddAttribute("stale", "1");
    root->AddChild("stale");
    dictionary.ToXml(*root);
    // Items are indented, but the list inside a value stays on one line, which keeps layout
    // whitespace out of the value.
    EXPECT_EQ(FMXmlDocument(std::move(root)).ToString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Dictionary>\n"
              "\t<DictionaryItem>\n\t\t<key>k</key>\n\t\t<value type=\"string\">v</value>\n\t</DictionaryItem>\n"
              "\t<DictionaryItem>\n\t\t<key>l</key>\n"
              "\t\t<value type=\"array\"><Array><ArrayItem type=\"string\">x</ArrayItem></Array></value>\n"
              "\t</DictionaryItem>\n</Dictionary>\n");
}

TEST(FMDataDictionaryTests, XmlReadingIsLenient)
{
    ErrorReport error;
    // Seven items: the key a twice, one without a value, one without a key, one without a type,
    // and an array and a map whose content is malformed.
    auto document = FMXmlDocument::Parse(
        "<?xml version=\"1.0\"?><Dictionary>"
        "<DictionaryItem><key>a</key><value type=\"string\">1</value></DictionaryItem>"
        "<DictionaryItem><key>a</key><value type=\"number\">2</value></DictionaryItem>"
        "<DictionaryItem><key>nokey</key></DictionaryItem>"
        "<DictionaryItem><value type=\"string\">novalue</value></DictionaryItem>"
        "<DictionaryItem><key>notype</key><value>t</value></DictionaryItem>"
        "<DictionaryItem><key>badarray</key><value type=\"array\">text</value></DictionaryItem>"
        "<DictionaryItem><key>badmap</key><value type=\"map\"><Map><MapItem><key>k</key></MapItem></Map></value>"
        "</DictionaryItem></Dictionary>",
        error);
    ASSERT_TRUE(document) << error.message;
    FMDataDictionary dictionary;
    dictionary.SetValue(FMData("kept"), "untouched");
    CountingObserver observer;
    dictionary.AddObserver(&observer, FMLibrary::FMDataDictionaryKeyValues);
    dictionary.FromXml(*document->GetRoot());
    // Reading XML changes the values without telling observers, so a caller that shows them has to
    // refresh by itself.
    EXPECT_EQ(observer.changes, 0);
    EXPECT_EQ(dictionary.GetValue("a").GetString(), "2");   // the later item wins
    EXPECT_EQ(dictionary.GetValue("a").GetType(), "number");
    EXPECT_FALSE(dictionary.HasValue("nokey"));
    EXPECT_EQ(dictionary.GetValue("notype").GetString(), "t");
    EXPECT_TRUE(dictionary.GetValue("badarray").GetArray().empty());
    EXPECT_EQ(dictionary.GetValue("badarray").GetType(), "array");
    // The member k has no value and is skipped, which leaves an empty map rather than an error.
    EXPECT_TRUE(dictionary.GetValue("badmap").GetMap().empty());
    EXPECT_EQ(dictionary.GetValue("untouched").GetString(), "kept");
    // a, notype, badarray, badmap and the earlier untouched: reading adds to the dictionary and
    // does not clear it.
    EXPECT_EQ(dictionary.GetValues().size(), 5u);
    dictionary.RemoveObserver(&observer);
}

TEST(FMDataDictionaryTests, JsonFormKeepsNumbersAsNumbers)
{
    FMDataDictionary dictionary;
    dictionary.FromJson(ParseJson(R"({"a":1,"b":2.5,"c":true,"d":null,"e":2.0,"f":"s",
                                      "g":[1,{"h":false}],"i":18446744073709551615,"j":-3})"));
    struct Case {
        const char* key;
        const char* text;
        const char* type;
    };
    // A true becomes the number 1, a null has neither text nor tag, and 2.0 is whole and loses its
    // decimals. 18446744073709551615 is too large for a signed 64-bit integer and comes out as a
    // double, which rounds it to 2 to the power of 64, one more.
    for (const Case& c : {Case{"a", "1", "number"}, Case{"b", "2.500000", "number"}, Case{"c", "1", "number"},
                          Case{"d", "", ""}, Case{"e", "2", "number"}, Case{"f", "s", "string"},
                          Case{"g", "", "array"}, Case{"i", "18446744073709551616.000000", "number"},
                          Case{"j", "-3", "number"}}) {
        EXPECT_EQ(dictionary.GetValue(c.key).GetString(), c.text) << c.key;
        EXPECT_EQ(dictionary.GetValue(c.key).GetType(), c.type) << c.key;
    }
    EXPECT_EQ(dictionary.GetValue("g").GetArray()[1].GetMap().at("h").GetString(), "0");

    EXPECT_FALSE(dictionary.GetValue("d").HasValue());

    // Written again, numbers stay numbers and the null stays null: the form is stable.
    Json::Value written = dictionary.ToJson();
    // Json::Value compares the kind as well as the amount, so an integer written as a real or a
    // text would fail here.
    EXPECT_EQ(written["a"], Json::Value(Json::Int64(1)));
    EXPECT_EQ(written["b"], Json::Value(2.5));
    EXPECT_EQ(written["c"], Json::Value(Json::Int64(1)));
    EXPECT_TRUE(written["d"].isNull());
    EXPECT_EQ(written["g"][1]["h"], Json::Value(Json::Int64(0)));
    EXPECT_TRUE(FMDataDictionary().ToJson().isObject());

    FMDataDictionary again;
    again.FromJson(written);
    EXPECT_EQ(again.GetValue("a").GetType(), "number");
    EXPECT_EQ(again.GetValue("a").GetString(), "1");
    EXPECT_EQ(again.ToJson(), written);

    FMDataDictionary fromArray;
    // An array's positions become the keys, so 5 is found under 1.
    fromArray.FromJson(ParseJson(R"(["x", 5])"));
    EXPECT_EQ(fromArray.GetValue("1").GetString(), "5");
    FMDataDictionary fromScalar;
    // A bare number has no keys and adds nothing.
    fromScalar.FromJson(Json::Value(3));
    EXPECT_TRUE(fromScalar.GetValues().empty());
}

// A value tagged "double" in a map in an array once came back from JSON tagged "number"; a
// typed value must come back with its tag and its text at any depth.
TEST(FMDataDictionaryTests, TypedValuesKeepTagAndTextThroughJsonAtAnyDepth)
{
    // The tags double, int, bool and float differ from the tag number that plain JSON numbers get,
    // and x7 is tagged int without being one. Both must survive.
    const std::string text =
        R"(<?xml version="1.0" encoding="UTF-8"?><Dictionary><DictionaryItem><key>k</key><value type="array">)"
        R"(<Array><ArrayItem type="map"><Map><MapItem><key>m</key><value type="double">2.5</value></MapItem>)"
        R"(<MapItem><key>n</key><value type="int">x7</value></MapItem></Map></ArrayItem>)"
        R"(<ArrayItem type="bool">1</ArrayItem></Array></value></DictionaryItem>)"
        R"(<DictionaryItem><key>f</key><value type="float">0.25</value></DictionaryItem></Dictionary>)";
    ErrorReport error;
    auto document = FMXmlDocument::Parse(text, error);
    ASSERT_TRUE(document) << error.message;
    const FMDataDictionary dictionary(*document->GetRoot());

    Json::StreamWriterBuilder writer;
    FMDataDictionary back;
    // Goes through real JSON text, not just the value tree, so what the writer and the reader do
    // to numbers is tested too.
    back.FromJson(ParseJson(Json::writeString(writer, dictionary.ToJson())));

    const FMData& array = back.GetValue("k");
    ASSERT_EQ(array.GetArray().size(), 2u);
    const FMData::Map& map = array.GetArray()[0].GetMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("m").GetType(), "double");
    EXPECT_EQ(map.at("m").GetString(), "2.5");
    EXPECT_EQ(map.at("n").GetType(), "int");
    EXPECT_EQ(map.at("n").GetString(), "x7") << "no text is changed into a number";
    EXPECT_EQ(array.GetArray()[1].GetType(), "bool");
    EXPECT_EQ(back.GetValue("f").GetType(), "float");
    EXPECT_EQ(back.GetValue("f").GetString(), "0.25");
    EXPECT_EQ(back.ToJson(), dictionary.ToJson());
}

TEST(FMDataDictionaryTests, FilesRoundTripAndFailuresLeaveValues)
{
    const std::filesystem::path folder = ZellTest::MakeTestFolder("dict");
    const std::string path = (folder / "d.xml").string();

    FMDataDictionary dictionary;
    dictionary.SetValue(FMData(FMData::Map{{"m", FMData("a&b")}}), "map");
    dictionary.SetValue(FMData(7), "n");
    ASSERT_TRUE(dictionary.WriteFile(path));
    FMDataDictionary read;
    ASSERT_TRUE(read.ReadFile(path));
    EXPECT_EQ(read.GetValue("map").GetMap().at("m").GetString(), "a&b");
    EXPECT_EQ(read.GetValue("n").GetType(), "number");

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // read.
    std::ofstream(path, std::ios::binary) << "not xml";
    EXPECT_FALSE(read.ReadFile(path));
    EXPECT_EQ(read.GetValues().size(), 2u);
    // The parent folder does not exist and is not created for the write.
    EXPECT_FALSE(dictionary.WriteFile((folder / "missing" / "d.xml").string()));

    auto element = FMXmlElement::Create("state");
    element->AddChild("old");
    element->SetDataDictionary(dictionary);
    // Both counts are 2, so the child old was replaced and not kept beside the items.
    EXPECT_EQ(element->GetChildren("DictionaryItem").size(), 2u);
    EXPECT_EQ(element->GetChildCount(), 2u);
    EXPECT_EQ(element->GetDataDictionary()->GetValue("n").GetString(), "7");
    std::filesystem::remove_all(folder);
}

namespace {

// Equal in everything a value stores: tag, text, content flag, items and members.
void ExpectSame(const FMData& expected, const FMData& actual, const std::string& where)
{
    EXPECT_EQ(expected.GetType(), actual.GetType()) << where;
    EXPECT_EQ(expected.GetString(), actual.GetString()) << where;
    EXPECT_EQ(expected.HasValue(), actual.HasValue()) << where;
    // The sizes must match before the loop indexes both lists. ASSERT leaves just this call, so
    // after a mismatch inside a nested item the outer comparison goes on.
    ASSERT_EQ(expected.GetArray().size(), actual.GetArray().size()) << where;
    for (size_t i = 0; i < expected.GetArray().size(); ++i) {
        ExpectSame(expected.GetArray()[i], actual.GetArray()[i], where + "[" + std::to_string(i) + "]");
    }
    ASSERT_EQ(expected.GetMap().size(), actual.GetMap().size()) << where;
    for (const auto& [key, value] : expected.GetMap()) {
        ASSERT_EQ(actual.GetMap().count(key), 1u) << where << " key " << key;
        ExpectSame(value, actual.GetMap().at(key), where + "." + key);
    }
}

FMDataDictionary ThroughFile(const FMDataDictionary& dictionary, const std::string& path)
{
    // EXPECT and not ASSERT: a fatal assertion returns without a value and so does not compile in
    // a function that returns one.
    EXPECT_TRUE(dictionary.WriteFile(path));
    FMDataDictionary read;
    EXPECT_TRUE(read.ReadFile(path));
    return read;
}

}

TEST(FMDataDictionaryTests, EveryByteInKeysValuesAndTagsReadsBackExactly)
{
    const std::filesystem::path folder = ZellTest::MakeTestFolder("dict-bytes");
    FMDataDictionary dictionary;
    FMData::List items;
    FMData::Map members;
    // The counter is an int because an unsigned char could never reach 256 and the loop would not
    // end.
    for (int byte = 0; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        // Puts the byte both inside the text and at its end, where trimming would show. In the
        // dictionary's keys it comes last, in the member names first.
        const std::string text = "a" + one + "b" + one;
        dictionary.SetValue(FMData(text), "k" + one);
        items.push_back(FMData(one));
        members[one + "key"] = FMData(text);
    }
    // Cases that XML treats by its own rules or cannot hold: parsers turn a carriage return, with
    // or without a line feed, into a line feed, blank text is easily trimmed, and the last two
    // entries are not valid UTF-8.
    const char* const awkward[] = {"", " ", "  \t\n", "\r", "line\r\nnext\rlast\n", " lead", "trail ",
                                   "\x7f", "\xff\xfe", "\xed\xa0\x80"};
    for (const char* text : awkward) {
        items.push_back(FMData(std::string(text)));
    }
    // The length is given because a plain literal would end at the zero byte: 3 + 1 + 6 = 10.
    items.push_back(FMData(std::string("nul\0inside", 10)));
    dictionary.SetValue(FMData(items), "list");
    dictionary.SetValue(FMData(members), "members");
    dictionary.SetValue(FMData(FMData::List{FMData(members), FMData(FMData::List{FMData("\r\n")})}), "nested");
    FMData tagged("1 0 0 1");
    tagged.SetType("color\x01\r");
    dictionary.SetValue(tagged, "\r\n");
    dictionary.SetValue(FMData(std::string("\0", 1)), std::string("\0", 1));
    dictionary.SetValue(FMData(std::string("   ")), "   ");

    const FMDataDictionary read = ThroughFile(dictionary, (folder / "d.xml").string());
    ASSERT_EQ(read.GetValues().size(), dictionary.GetValues().size());
    for (const auto& [key, value] : dictionary.GetValues()) {
        ASSERT_EQ(read.GetValues().count(key), 1u) << "key " << key;
        ExpectSame(value, read.GetValues().at(key), "key " + key);
    }

    // Ordinary text is written as before: no Base64 for it.
    FMDataDictionary plain;
    plain.SetValue(FMData("a&b <c> \"d\" é\ttab\nline"), "plain key");
    auto element = FMXmlElement::Create("Dictionary");
    plain.ToXml(*element);
    const std::string written = element->ToString(0);
    // Base64 is for texts that XML cannot carry unchanged; markup characters are escaped, and tab,
    // line feed and é stay as they are.
    EXPECT_EQ(written.find("base64"), std::string::npos) << written;
    EXPECT_NE(written.find("a&amp;b &lt;c&gt; &quot;d&quot; é\ttab\nline"), std::string::npos) << written;
}

TEST(FMDataDictionaryTests, AnUnreadableOrTooDeepFileIsReportedAndTheEarlierFileKept)
{
    const std::filesystem::path folder = ZellTest::MakeTestFolder("dict-deep");
    const std::string path = (folder / "d.xml").string();
    FMData nested("leaf");
    // Twenty lists around one text, still within what the reader takes.
    for (int level = 0; level < 20; ++level) {
        nested = FMData(FMData::List{nested});
    }
    FMDataDictionary shallow;
    shallow.SetValue(nested, "nested");
    const FMDataDictionary read = ThroughFile(shallow, path);
    ExpectSame(nested, read.GetValue("nested"), "nested");

    // Deeper than the reader takes: the write fails and the file still holds the earlier one.
    for (int level = 0; level < 60; ++level) {
        // Sixty maps on top of the twenty lists make 80 levels.
        nested = FMData(FMData::Map{{"m", nested}});
    }
    FMDataDictionary deep;
    deep.SetValue(nested, "nested");
    // The writer refuses what the reader could not take back, and the refusal comes before the
    // good file is lost.
    EXPECT_FALSE(deep.WriteFile(path));
    FMDataDictionary again;
    EXPECT_TRUE(again.ReadFile(path));
    ExpectSame(read.GetValue("nested"), again.GetValue("nested"), "kept");

    // A file that is not XML, or no file at all, is an error, never an empty dictionary.
    std::ofstream(path, std::ios::binary) << "<?xml version=\"1.0\"?><Dictionary><DictionaryItem>";
    FMDataDictionary broken;
    EXPECT_FALSE(broken.ReadFile(path));
    EXPECT_FALSE(broken.ReadFile((folder / "missing.xml").string()));
}
