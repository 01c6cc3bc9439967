/*
 * Checks FMData, a value that carries a text and a type tag and may hold a list or map. The tests
 * follow values from construction to their fixed text form, back through the typed getters, and
 * out to JSON and XML markup. Equality looks at the text alone, so tag, presence and nested
 * content need their own expectations. The JSON form is also read back through
 * FMDataDictionary::DataFromJson, which ties writer and reader together. One test changes the
 * process-wide numeric locale and restores it before its final expectations.
 */
#include <clocale>
#include <stdexcept>

#include <gtest/gtest.h>
#include <json/value.h>

#include "Library/FMColor.h"
#include "Library/DateTimeStamp.h"
#include "Library/FMData.h"
#include "Library/FMDataDictionary.h"

using FMLibrary::DateTimeStamp;
using FMLibrary::FMColor;
using FMLibrary::FMData;
using FMLibrary::FMRect;

TEST(FMDataTests, DefaultValueHasNothing)
{
    FMData data;
    EXPECT_FALSE(data.HasValue());
    EXPECT_EQ(data.GetType(), "");
    EXPECT_EQ(data.GetString(), "");
    EXPECT_FALSE(data.GetBool());
    // Without content in JSON too: null, not an empty text.
    EXPECT_EQ(data.ToJson(), Json::Value(Json::nullValue));
}

TEST(FMDataTests, ConstructorsStoreFixedTextForms)
{
    struct Case {
        FMData data;
        const char* text;
        const char* type;
    };
    // Doubles get six decimals, so 0.0000001 ends up as 0.000000 and its value is lost. The first
    // row also guards overload choice: a literal converts more readily to bool than to
    // std::string, which would give "1" and "number". Lists and maps have an empty text yet still
    // count as having a value.
    const Case cases[] = {
        {FMData("a<b"), "a<b", "string"},
        {FMData(std::string("x")), "x", "string"},
        {FMData(-5), "-5", "number"},
        {FMData(4000000000u), "4000000000", "number"},
        {FMData(-9000000000000000000LL), "-9000000000000000000", "number"},
        {FMData(18000000000000000000ULL), "18000000000000000000", "number"},
        {FMData(0.1), "0.100000", "number"},
        {FMData(0.0000001), "0.000000", "number"},
        {FMData(0.5f), "0.500000", "number"},
        {FMData(-2.25), "-2.250000", "number"},
        {FMData(true), "1", "number"},
        {FMData(false), "0", "number"},
        {FMData(FMColor{1.0f, 0.5f, 0.0f, 1.0f}), "1.000000 0.500000 0.000000 1.000000", "color"},
        {FMData(FMRect{1, 2.5, 3, 4}), "1.000000 2.500000 3.000000 4.000000", "rect"},
        {FMData(DateTimeStamp(2019, 3, 7, 9, 5, 2)), "2019-03-07 09:05:02 +0000", "nsdate"},
        {FMData(FMData::List{FMData(1)}), "", "array"},
        {FMData(FMData::Map{{"k", FMData(1)}}), "", "map"},
    };
    for (const auto& c : cases) {
        // The streamed text names the failing row, except for the list and map rows, where it is
        // empty.
        EXPECT_EQ(c.data.GetString(), c.text) << c.text;
        EXPECT_EQ(c.data.GetType(), c.type) << c.text;
        EXPECT_TRUE(c.data.HasValue()) << c.text;
    }
}

TEST(FMDataTests, NumberTextIgnoresTheProcessLocale)
{
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once because a later setlocale call may overwrite the string behind the returned
    // pointer.
    std::string saved = previous ? previous : "C";
    // A failed setlocale leaves the locale as it was, so skipping here needs no restore.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    // Both directions run while the decimal sign is a comma. Locale-bound code would write
    // "0,500000" and would stop reading "2.5" at the point, giving 2.
    FMData half(0.5);
    const double read = FMData("2.5").GetDouble();
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(half.GetString(), "0.500000");
    EXPECT_EQ(read, 2.5);
}

TEST(FMDataTests, NumericGettersNeverThrow)
{
    // Leading blanks and a sign are accepted and reading stops at the first character that does
    // not fit, so a unit suffix does no harm. Text without leading digits gives 0.
    EXPECT_EQ(FMData("12px").GetInt(), 12);
    EXPECT_EQ(FMData("  -7").GetInt64(), -7);
    EXPECT_EQ(FMData("+3").GetInt(), 3);
    EXPECT_EQ(FMData("abc").GetInt(), 0);
    EXPECT_EQ(FMData("").GetDouble(), 0.0);
    EXPECT_EQ(FMData("99999999999").GetInt(), 0);   // beyond int: the conversion fails
    EXPECT_EQ(FMData("99999999999").GetInt64(), 99999999999LL);
    // A negative text wraps around instead of failing: -1 becomes 2^32 - 1.
    EXPECT_EQ(FMData("-1").GetUInt(), 4294967295u);
    EXPECT_EQ(FMData("18446744073709551615").GetUInt64(), 18446744073709551615ULL);
    // One above the largest 64-bit value gives 0, not the maximum.
    EXPECT_EQ(FMData("18446744073709551616").GetUInt64(), 0ULL);
    // 2^24 + 1 is the first whole number a float cannot hold, so this shows that GetDouble does
    // not pass through single precision.
    EXPECT_EQ(FMData("16777217").GetDouble(), 16777217.0);
    EXPECT_EQ(FMData("2.5e1x").GetFloat(), 25.0f);
    // Overflow gives 0 here, not infinity.
    EXPECT_EQ(FMData("1e999").GetDouble(), 0.0);
    EXPECT_EQ(FMData("-x").GetDouble(), 0.0);
    EXPECT_EQ(FMData("0x1A").GetDouble(), 26.0);
    EXPECT_EQ(FMData("0x-1A").GetDouble(), 0.0);   // the "0" before the prefix
    EXPECT_EQ(FMData("1e-320").GetDouble(), 0.0);   // below the normal range: out of range
    // Fits a double, but lies below the smallest normal float, about 1.18e-38.
    EXPECT_EQ(FMData("1e-40").GetFloat(), 0.0f);
    EXPECT_TRUE(FMData("2").GetBool());
    // The word has no leading number, so it reads as false even though FMData(true) is stored as
    // "1".
    EXPECT_FALSE(FMData("true").GetBool());
}

TEST(FMDataTests, ColorAndRectReadExactlyFourNumbers)
{
    // With a piece count other than four nothing is taken over: red stays 0 although the text
    // starts with 1, and alpha keeps its default of 1.
    FMColor twoPieces = FMData("1 0.5").GetColor();
    EXPECT_EQ(twoPieces.red, 0.0f);
    EXPECT_EQ(twoPieces.alpha, 1.0f);

    // A failing piece keeps what was read before it.
    FMColor partial = FMData("0.5 x 1 1").GetColor();
    EXPECT_EQ(partial.red, 0.5f);
    EXPECT_EQ(partial.green, 0.0f);
    // The third piece is 1, yet blue stays 0, so reading stops at the x and does not skip over it.
    EXPECT_EQ(partial.blue, 0.0f);
    EXPECT_EQ(partial.alpha, 1.0f);

    // Repeated and outer blanks must not count as pieces, or the total would no longer be four.
    // Alpha 0 differs from the default 1, which proves that the last piece is read.
    FMColor spaced = FMData("  0.25   0.5 0.75  0 ").GetColor();
    EXPECT_EQ(spaced.red, 0.25f);
    EXPECT_EQ(spaced.blue, 0.75f);
    EXPECT_EQ(spaced.alpha, 0.0f);

    FMRect rect = FMData(FMRect{1, 2, 3.5, 16777217}).GetRect();
    EXPECT_EQ(rect.width, 3.5);
    EXPECT_EQ(rect.height, 16777216.0);   // read in single precision
    FMRect three = FMData("1 2 3").GetRect();
    EXPECT_EQ(three.x, 0.0);
}

TEST(FMDataTests, GetDateReadsStampTextAndLetsItsErrorOut)
{
    // The stamp survives the trip through its text. A date without a time throws, unlike the
    // numeric getters, so callers have to expect the exception.
    DateTimeStamp stamp = FMData(DateTimeStamp(2020, 1, 2, 3, 4, 5)).GetDate();
    EXPECT_EQ(stamp, DateTimeStamp(2020, 1, 2, 3, 4, 5));
    EXPECT_THROW(FMData("2019-03-07").GetDate(), std::invalid_argument);
}

TEST(FMDataTests, EqualityComparesTextOnly)
{
    EXPECT_EQ(FMData(5), FMData("5"));
    // Containers have an empty text, so two lists compare equal whatever they hold. Do not use
    // this comparison to detect changed content.
    EXPECT_EQ(FMData(FMData::List{FMData(1)}), FMData(FMData::List{}));
    EXPECT_EQ(FMData(FMData::Map{}), FMData(FMData::Map{{"a", FMData(1)}}));
    EXPECT_NE(FMData(5), FMData("5.0"));
}

TEST(FMDataTests, CopiesAreDeep)
{
    // The map sits inside a list so that the copy has to reach the second level; replacing the
    // original must not disturb it.
    FMData original(FMData::List{FMData(FMData::Map{{"a", FMData("x")}})});
    FMData copy = original;
    original = FMData("gone");
    ASSERT_EQ(copy.GetArray().size(), 1u);
    EXPECT_EQ(copy.GetArray()[0].GetMap().at("a").GetString(), "x");
}

TEST(FMDataTests, JsonFormKeepsEveryTagAndAbsentContent)
{
    FMData odd("12px");
    odd.SetType("number");
    FMData untagged("x");
    untagged.SetType("");
    // Awkward cases are mixed in: a number tag on text that is no plain number, an empty tag, and
    // absent values inside containers. One map has its own "$type" key, the same key tagged values
    // use in JSON, and must still come back as a map.
    const FMData values[] = {FMData("text"),
                             FMData(42),
                             FMData(-7LL),
                             FMData(0.5),
                             FMData(2.0),
                             FMData(true),
                             odd,
                             FMData(FMLibrary::FMColor{1.0f, 0.5f, 0.0f, 1.0f}),
                             FMData(FMLibrary::FMRect{1, 2, 3, 4}),
                             FMData(FMLibrary::DateTimeStamp(2019, 3, 7, 9, 5, 2)),
                             untagged,
                             FMData(),
                             FMData(FMData::Map{{"$type", FMData("a")}, {"$value", FMData("b")}, {"$$x", FMData()}}),
                             FMData(FMData::List{FMData(), FMData(FMData::Map{})})};
    for (const FMData& value : values) {
        const FMData back = FMLibrary::FMDataDictionary::DataFromJson(value.ToJson());
        // Comparing back with value directly would pass for any two containers, so each property
        // is checked on its own, down to the direct children.
        EXPECT_EQ(back.GetType(), value.GetType()) << value.GetString();
        EXPECT_EQ(back.GetString(), value.GetString()) << value.GetType();
        EXPECT_EQ(back.HasValue(), value.HasValue()) << value.GetType();
        EXPECT_EQ(back.GetMap().size(), value.GetMap().size());
        for (const auto& [key, member] : value.GetMap()) {
            // Stops the test before at() could throw on a missing key.
            ASSERT_EQ(back.GetMap().count(key), 1u) << key;
            EXPECT_EQ(back.GetMap().at(key).GetType(), member.GetType());
            EXPECT_EQ(back.GetMap().at(key).HasValue(), member.HasValue());
        }
        // The sizes must agree before the loop indexes both arrays.
        ASSERT_EQ(back.GetArray().size(), value.GetArray().size());
        for (size_t i = 0; i < value.GetArray().size(); ++i) {
            EXPECT_EQ(back.GetArray()[i].GetType(), value.GetArray()[i].GetType());
            EXPECT_EQ(back.GetArray()[i].HasValue(), value.GetArray()[i].HasValue());
        }
    }
    // Plain numbers stay plain JSON numbers; text that would not come back so keeps its tag.
    EXPECT_EQ(FMData(0.5).ToJson(), Json::Value(0.5));
    // The text is "2.000000", which is written as a tagged object, whereas the 0.5 above goes out
    // as a bare number.
    EXPECT_TRUE(FMData(2.0).ToJson().isObject());
}

TEST(FMDataTests, TypedScalarsKeepTheirTagsInTheStoredFormAndDropThemForThePage)
{
    FMData integer("42");
    // The constructors tag numbers and booleans alike as "number", so the narrower tags are set by
    // hand.
    integer.SetType("int64");
    FMData real("2.5");
    real.SetType("double");
    FMData flag("1");
    flag.SetType("bool");
    FMData number(7);
    FMData map(FMData::Map{{"i", integer}, {"r", real}, {"b", flag}, {"n", number}});
    FMData list(FMData::List{map, FMData("s")});

    Json::Value json = list.ToJson();
    ASSERT_TRUE(json.isArray());
    EXPECT_EQ(json[0]["i"]["$type"], Json::Value("int64"));
    EXPECT_EQ(json[0]["r"]["$type"], Json::Value("double"));
    EXPECT_EQ(json[0]["b"]["$type"], Json::Value("bool"));
    EXPECT_EQ(json[0]["n"], Json::Value(Json::Int64(7)));
    EXPECT_EQ(json[1], Json::Value("s"));
    EXPECT_TRUE(FMData(FMData::Map{}).ToJson().isObject());

    // The scalar form turns the text into the JSON type named by the tag and leaves the tag out. A
    // map has no scalar form and yields its empty text.
    EXPECT_EQ(integer.ToJsonScalar(), Json::Value(Json::Int64(42)));
    EXPECT_EQ(real.ToJsonScalar(), Json::Value(2.5));
    EXPECT_EQ(flag.ToJsonScalar(), Json::Value(true));
    EXPECT_EQ(map.ToJsonScalar(), Json::Value(""));
}

TEST(FMDataTests, XmlMarkupKeepsItemTypes)
{
    FMData list(FMData::List{FMData("a<b"), FMData("c")});
    EXPECT_EQ(list.ToXmlString(),
              "<Array><ArrayItem type=\"string\">a&lt;b</ArrayItem>"
              "<ArrayItem type=\"string\">c</ArrayItem></Array>");

    FMData map(FMData::Map{{"k", FMData("v")}});
    EXPECT_EQ(map.ToXmlString(), "<Map><MapItem><key>k</key><value type=\"string\">v</value></MapItem></Map>");

    EXPECT_EQ(FMData(FMData::List{}).ToXmlString(), "<Array></Array>");
    // A top-level scalar gives only its escaped text, without element or tag. The apostrophe stays
    // as it is.
    EXPECT_EQ(FMData("it's \"q\" & >").ToXmlString(), "it's &quot;q&quot; &amp; &gt;");

    FMData nested(FMData::Map{{"l", FMData(FMData::List{FMData(1)})}});
    // A nested container is tagged on its value element, with its own markup inside.
    EXPECT_EQ(nested.ToXmlString(),
              "<Map><MapItem><key>l</key><value type=\"array\"><Array><ArrayItem type=\"number\">1</ArrayItem>"
              "</Array></value></MapItem></Map>");
}

TEST(FMDataTests, XmlMarkupEscapesKeysAndTags)
{
    // The tag ends up in a double-quoted attribute, where a bare quote would end it early. In the
    // key, the ampersand must not be escaped after the angle brackets, or "&lt;" would turn into
    // "&amp;lt;".
    FMData odd("v");
    odd.SetType("a\"b");
    FMData map(FMData::Map{{"<k&>", odd}});
    EXPECT_EQ(map.ToXmlString(),
              "<Map><MapItem><key>&lt;k&amp;&gt;</key><value type=\"a&quot;b\">v</value></MapItem></Map>");
}
