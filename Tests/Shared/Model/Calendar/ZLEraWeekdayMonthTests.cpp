/*
 * Checks how eras, weekdays and months are read from JSON, current XML and version 1 XML, and how
 * they are written back. The JSON readers are forgiving about names, filling a missing one from
 * the other, but they insist on the right type for required values; the XML readers demand each
 * element yet accept almost any text in it. A reader returns null on failure and puts the first
 * problem it meets in the ErrorReport, with code 3 for JSON and 4 for XML. Names are cleaned of
 * punctuation on reading, not on writing, and JSON members the reader does not know are kept for
 * the writer.
 */
#include "Library/FMUndoManager.h"
#include "Library/FMXmlElement.h"
#include "Model/Calendar/ZLEra.h"
#include "Model/Calendar/ZLMonth.h"
#include "Model/Calendar/ZLWeekday.h"
#include "Library/ErrorReport.h"
#include "Support/JsonFixtures.h"
#include "Support/XmlFixtures.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using FMLibrary::FMXmlElement;
using ZellTest::Element;
using ZellTest::ParseJson;

namespace {

// The duration is 2 to the power 53, up to which a double holds each whole number exactly. The XML
// reader also caps durations at this value.
const char* const kEraJson =
    R"j({"name": "Anno Domini", "shortName": "AD", "index": 1, "duration": 9007199254740992,
        "isBackwards": false, "hasLeapYears": true})j";

}

// ----------------------------------------------------------------------------- Eras

TEST(ZLEraTests, JsonNamesStandInForEachOther)
{
    struct NameCase {
        const char* members;
        const char* name;
        const char* shortName;
    };
    // Cleaning comes before the fallback: " (Common Era) " loses its brackets and outer spaces,
    // "C.E." becomes "CE", and ".." becomes empty and so counts as missing, which lets the name
    // take its place.
    const NameCase cases[] = {
        {R"j("name": "Anno Domini")j", "Anno Domini", "Anno Domini"},
        {R"j("shortName": "AD")j", "AD", "AD"},
        {R"j("name": " (Common Era) ", "shortName": "C.E.")j", "Common Era", "CE"},
        {R"j("name": "Before Christ", "shortName": "..")j", "Before Christ", "Before Christ"},
    };
    for (const NameCase& entry : cases) {
        ErrorReport error;
        const std::string json = std::string("{") + entry.members +
                                 R"j(, "index": 0, "duration": 10, "isBackwards": true, "hasLeapYears": false})j";
        auto era = ZLEra::FromJson(ParseJson(json), nullptr, 2, error);
        // ASSERT rather than EXPECT, because the lines below dereference the pointer and a failed
        // read returns null.
        ASSERT_NE(era, nullptr) << json;
        EXPECT_EQ(era->GetName(), entry.name);
        EXPECT_EQ(era->GetShortName(), entry.shortName);
        EXPECT_EQ(error.code, 0);
    }
}

TEST(ZLEraTests, JsonReadsEveryMemberAndRecordsNoUndo)
{
    ErrorReport error;
    auto era = ZLEra::FromJson(ParseJson(kEraJson), nullptr, 2, error);
    ASSERT_NE(era, nullptr);
    EXPECT_EQ(era->GetIndex(), 1);
    EXPECT_EQ(era->GetDuration(), 9007199254740992LL);
    EXPECT_FALSE(era->IsBackwards());
    EXPECT_TRUE(era->HasLeapYears());
    // The era must come back with undo recording switched on, or later edits by the user could not
    // be undone.
    EXPECT_TRUE(era->IsRecordingUndo());
}

TEST(ZLEraTests, ReadRecordsUndoOnlyAfterReading)
{
    // Declared before the era, so it is destroyed after the era that was given its address.
    FMLibrary::FMUndoManager manager;
    manager.Enable();
    ErrorReport error;
    auto era = ZLEra::FromJson(ParseJson(kEraJson), nullptr, 2, error);
    ASSERT_NE(era, nullptr);
    // The manager is attached only once reading is over, so the values set while reading leave
    // nothing in it to undo.
    era->SetUndoManager(&manager);
    EXPECT_EQ(manager.GetUndoCount(), 0);

    // One setter call makes exactly one undo step, and undoing it brings back the short name from
    // the JSON.
    era->SetShortName("CE");
    ASSERT_EQ(manager.GetUndoCount(), 1);
    EXPECT_EQ(manager.GetUndoName(), "Era ShortName");
    manager.Undo();
    EXPECT_EQ(era->GetShortName(), "AD");
}

TEST(ZLEraTests, JsonReportsTheFirstMissingOrUnusableMember)
{
    struct MissingCase {
        const char* json;
        const char* message;
    };
    // The cases follow the order of the reader's checks: names, index, duration, isBackwards,
    // hasLeapYears. A value of the wrong type or out of range, such as 1e300 for a 64-bit
    // duration, is reported as missing. An array has none of the members, so it fails at the first
    // check, the names.
    const MissingCase cases[] = {
        {R"j({"name": ".,()", "index": 0, "duration": 1, "isBackwards": false, "hasLeapYears": false})j",
         "era missing name and shortName"},
        {R"j({"name": 5, "index": 0, "duration": 1, "isBackwards": false, "hasLeapYears": false})j",
         "era missing name and shortName"},
        {R"j({"name": "AD", "duration": 1, "isBackwards": false, "hasLeapYears": false})j", "era missing index"},
        {R"j({"name": "AD", "index": "one", "duration": 1, "isBackwards": false, "hasLeapYears": false})j",
         "era missing index"},
        {R"j({"name": "AD", "index": 0, "isBackwards": false, "hasLeapYears": false})j", "era missing duration"},
        {R"j({"name": "AD", "index": 0, "duration": 1e300, "isBackwards": false, "hasLeapYears": false})j",
         "era missing duration"},
        {R"j({"name": "AD", "index": 0, "duration": 1, "hasLeapYears": false})j", "era missing isBackwards"},
        {R"j({"name": "AD", "index": 0, "duration": 1, "isBackwards": {}, "hasLeapYears": false})j",
         "era missing isBackwards"},
        {R"j({"name": "AD", "index": 0, "duration": 1, "isBackwards": false})j", "era missing hasLeapYears"},
        {R"j(["AD", 0])j", "era missing name and shortName"},
    };
    for (const MissingCase& entry : cases) {
        // A new report for each case, so the code and message can only come from this read.
        ErrorReport error;
        EXPECT_EQ(ZLEra::FromJson(ParseJson(entry.json), nullptr, 2, error), nullptr) << entry.json;
        EXPECT_EQ(error.code, 3) << entry.json;
        EXPECT_EQ(error.message, entry.message) << entry.json;
    }
}

TEST(ZLEraTests, JsonWriterKeepsUnknownMembers)
{
    Json::Value json = ParseJson(kEraJson);
    // A member the era has no field for. It has to survive reading, an edit and writing, so that
    // data from elsewhere is not lost on saving.
    json["color"] = "red";
    ErrorReport error;
    auto era = ZLEra::FromJson(json, nullptr, 2, error);
    ASSERT_NE(era, nullptr);
    era->SetName("Common Era");

    const Json::Value written = era->ToJson();
    EXPECT_EQ(written["color"].asString(), "red");
    EXPECT_EQ(written["name"].asString(), "Common Era");
    EXPECT_EQ(written["duration"].asInt64(), 9007199254740992LL);
    // JSON keeps true booleans, while the XML writer uses 1 and 0. The JSON reader needs this, as
    // it does not take just any type for a flag.
    EXPECT_TRUE(written["hasLeapYears"].isBool());

    ErrorReport again;
    auto reread = ZLEra::FromJson(written, nullptr, 2, again);
    ASSERT_NE(reread, nullptr);
    // Changing the name leaves the short name alone: the fallback between them applies on reading
    // only.
    EXPECT_EQ(reread->GetShortName(), "AD");
}

TEST(ZLEraTests, XmlDurationIsCappedWhileJsonDurationIsNot)
{
    // This is 2 to the power 60, above the XML cap of 2 to the power 53 but well within 64 bits.
    // The same digits therefore give 9007199254740992 from XML and come through whole from JSON.
    const std::string twoToThe60 = "1152921504606846976";
    ErrorReport error;
    auto fromXml = ZLEra::FromXml(*Element("Era", {{"Name", "AD"}, {"ShortName", "AD"}, {"Index", "1"},
                                                  {"Duration", twoToThe60}, {"IsBackwards", "0"},
                                                  {"HasLeapYears", "1"}}),
                                  nullptr, 2, error);
    ASSERT_NE(fromXml, nullptr);
    EXPECT_EQ(fromXml->GetDuration(), 9007199254740992LL);

    auto fromJson = ZLEra::FromJson(ParseJson(R"j({"name": "AD", "index": 1, "duration": )j" + twoToThe60 +
                                              R"j(, "isBackwards": false, "hasLeapYears": true})j"),
                                    nullptr, 2, error);
    ASSERT_NE(fromJson, nullptr);
    EXPECT_EQ(fromJson->GetDuration(), 1152921504606846976LL);
    EXPECT_EQ(error.code, 0);
}

TEST(ZLEraTests, XmlKeepsAnEmptyNameAndReadsNumbersLeniently)
{
    ErrorReport error;
    // The tag name is not checked. An index that is no number reads as 0, and the flags go by
    // number as well: "2" is true, while the word "true" is false. The duration has a cap above
    // but none at zero, so -5 stays.
    auto era = ZLEra::FromXml(*Element("Anything", {{"Name", "..."}, {"ShortName", "B.C."}, {"Index", "x"},
                                                    {"Duration", "-5"}, {"IsBackwards", "2"},
                                                    {"HasLeapYears", "true"}}),
                              nullptr, 2, error);
    ASSERT_NE(era, nullptr);
    // Unlike in JSON, a name that is empty after cleaning is accepted and the short name does not
    // fill it. Only a missing element is an error.
    EXPECT_EQ(era->GetName(), "");
    EXPECT_EQ(era->GetShortName(), "BC");
    EXPECT_EQ(era->GetIndex(), 0);
    EXPECT_EQ(era->GetDuration(), -5);
    EXPECT_TRUE(era->IsBackwards());
    EXPECT_FALSE(era->HasLeapYears());
}

TEST(ZLEraTests, XmlReadersNameTheFirstMissingItem)
{
    const std::vector<std::pair<std::string, std::string>> current = {
        {"Name", "AD"}, {"ShortName", "AD"}, {"Index", "1"},
        {"Duration", "10"}, {"IsBackwards", "0"}, {"HasLeapYears", "1"}};
    for (size_t skip = 0; skip < current.size(); ++skip) {
        // Each pass starts from a full copy and removes one child, so exactly one item is missing
        // and the message must name it. With skip at 2, for example, it is "ZLEra missing Index
        // element".
        auto children = current;
        children.erase(children.begin() + static_cast<long>(skip));
        ErrorReport error;
        EXPECT_EQ(ZLEra::FromXml(*Element("Era", children), nullptr, 2, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "ZLEra missing " + current[skip].first + " element");
    }

    // Version 1 puts the type's name before each element name and holds the index in an attribute,
    // which is why Index is not in this list.
    const std::vector<std::pair<std::string, std::string>> version1 = {
        {"EraName", "AD"}, {"EraShortName", "AD"}, {"EraDuration", "10"},
        {"EraIsBackwards", "0"}, {"EraHasLeapYears", "1"}};
    for (size_t skip = 0; skip < version1.size(); ++skip) {
        auto children = version1;
        children.erase(children.begin() + static_cast<long>(skip));
        ErrorReport error;
        EXPECT_EQ(ZLEra::FromVersion1Xml(*Element("Era", children, {{"Index", "1"}}), error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "ZLEra missing " + version1[skip].first + " element");
    }

    ErrorReport error;
    auto withChildIndex = version1;
    // An Index child does not replace the attribute in version 1, even when all other elements are
    // there.
    withChildIndex.push_back({"Index", "1"});
    EXPECT_EQ(ZLEra::FromVersion1Xml(*Element("Era", withChildIndex), error), nullptr);
    EXPECT_EQ(error.message, "ZLEra missing Index attribute");

    // The report above already holds an error, so the successful read needs a clean one for its
    // code to mean anything.
    ErrorReport none;
    auto era = ZLEra::FromVersion1Xml(*Element("Era", version1, {{"Index", "3"}}), none);
    ASSERT_NE(era, nullptr);
    EXPECT_EQ(era->GetIndex(), 3);
    EXPECT_EQ(none.code, 0);
}

TEST(ZLEraTests, XmlWriterWritesNamesAsSet)
{
    // The arguments are index, duration, backwards, leap years, name and short name. The two flags
    // stand side by side and are easily swapped, so they are given different values here.
    auto era = ZLEra::Create(1, 2014, true, false, "A.D.", "AD");
    EXPECT_EQ(era->ToXml()->ToString(0), "<Era>\n"
                                         "\t<Name>A.D.</Name>\n"
                                         "\t<ShortName>AD</ShortName>\n"
                                         "\t<Index>1</Index>\n"
                                         "\t<Duration>2014</Duration>\n"
                                         "\t<IsBackwards>1</IsBackwards>\n"
                                         "\t<HasLeapYears>0</HasLeapYears>\n"
                                         "</Era>\n");
    ErrorReport error;
    auto reread = ZLEra::FromXml(*era->ToXml(), nullptr, 2, error);
    ASSERT_NE(reread, nullptr);
    // The writer left "A.D." as it was set and the reader removed the points, so a name with
    // punctuation changes on its first trip through XML.
    EXPECT_EQ(reread->GetName(), "AD");
    EXPECT_EQ(reread->GetDuration(), 2014);
    EXPECT_TRUE(reread->IsBackwards());
}

// ----------------------------------------------------------------------------- Weekdays

TEST(ZLWeekdayTests, JsonShortNameDefaultsToThreeCharacters)
{
    struct NameCase {
        const char* members;
        const char* name;
        const char* shortName;
    };
    // Only an absent short name is cut from the name, to at most three characters. One that is
    // present but empty after cleaning, such as "..", becomes the whole name: "Monday", not "Mon".
    // In the Greek case each letter takes two bytes, so "Δευ" is six bytes long and a cut after
    // three bytes would split the second letter.
    const NameCase cases[] = {
        {R"j("name": "Monday")j", "Monday", "Mon"},
        {R"j("name": "Mo")j", "Mo", "Mo"},
        {R"j("name": "Monday", "shortName": "M.")j", "Monday", "M"},
        {R"j("name": "Monday", "shortName": "..")j", "Monday", "Monday"},
        {R"j("shortName": "Tue")j", "Tue", "Tue"},
        // Characters, not bytes: the short name stays valid UTF-8.
        {R"j("name": "Δευτέρα")j", "Δευτέρα", "Δευ"},
        {R"j("name": "Понедельник")j", "Понедельник", "Пон"},
    };
    for (const NameCase& entry : cases) {
        ErrorReport error;
        const std::string json = std::string("{") + entry.members + R"j(, "index": 1})j";
        auto weekday = ZLWeekday::FromJson(ParseJson(json), nullptr, 2, error);
        ASSERT_NE(weekday, nullptr) << json;
        EXPECT_EQ(weekday->GetName(), entry.name);
        EXPECT_EQ(weekday->GetShortName(), entry.shortName);
        EXPECT_EQ(weekday->GetIndex(), 1);
    }
}

TEST(ZLWeekdayTests, ReadersReportMissingMembers)
{
    ErrorReport error;
    EXPECT_EQ(ZLWeekday::FromJson(ParseJson(R"j({"index": 1})j"), nullptr, 2, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Weekday missing name and shortName");

    // The report is reused through this test, so it is reset before each read; otherwise the
    // previous code 3 or 4 could pass for the new one.
    error = ErrorReport();
    // JSON needs a real number for the index. The text "1" is refused here, although in XML the
    // index is always text.
    EXPECT_EQ(ZLWeekday::FromJson(ParseJson(R"j({"name": "Monday", "index": "1"})j"), nullptr, 2, error), nullptr);
    EXPECT_EQ(error.code, 3);
    EXPECT_EQ(error.message, "Weekday missing index");

    error = ErrorReport();
    // XML never derives the short name. What JSON fills in as "Mon" is an error here.
    EXPECT_EQ(ZLWeekday::FromXml(*Element("Weekday", {{"Name", "Monday"}, {"Index", "1"}}), nullptr, 2, error),
              nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLWeekday missing ShortName element");

    error = ErrorReport();
    // The index is there, but as a child element, and version 1 looks only at the attribute.
    EXPECT_EQ(ZLWeekday::FromVersion1Xml(
                  *Element("Weekday", {{"WeekdayName", "Monday"}, {"WeekdayShortName", "Mon"}, {"Index", "1"}}),
                  error),
              nullptr);
    EXPECT_EQ(error.code, 4);
    EXPECT_EQ(error.message, "ZLWeekday missing Index attribute");

    error = ErrorReport();
    EXPECT_EQ(ZLWeekday::FromVersion1Xml(*Element("Weekday", {{"WeekdayShortName", "Mon"}}, {{"Index", "1"}}),
                                         error),
              nullptr);
    EXPECT_EQ(error.message, "ZLWeekday missing WeekdayName element");
}

TEST(ZLWeekdayTests, FormsRoundTrip)
{
    ErrorReport error;
    // Punctuation is removed inside a name too, not just at its ends: "Sun.day" becomes "Sunday".
    // The version 1 reader cleans names in the same way as the current one.
    auto weekday = ZLWeekday::FromVersion1Xml(
        *Element("Weekday", {{"WeekdayName", "Sun.day"}, {"WeekdayShortName", "Sun"}}, {{"Index", "0"}}), error);
    ASSERT_NE(weekday, nullptr);
    EXPECT_EQ(weekday->GetName(), "Sunday");
    // A weekday read from version 1 is written in the current form, with plain element names and
    // the index moved from attribute to child.
    EXPECT_EQ(weekday->ToXml()->ToString(0), "<Weekday>\n"
                                             "\t<Name>Sunday</Name>\n"
                                             "\t<ShortName>Sun</ShortName>\n"
                                             "\t<Index>0</Index>\n"
                                             "</Weekday>\n");

    Json::Value json = ParseJson(R"j({"name": "Monday", "index": 1, "holiday": true})j");
    auto fromJson = ZLWeekday::FromJson(json, nullptr, 2, error);
    ASSERT_NE(fromJson, nullptr);
    const Json::Value written = fromJson->ToJson();
    EXPECT_EQ(written["holiday"], Json::Value(true));
    // The input had no short name, yet the derived one is written out, so the next reader finds it
    // and need not derive it again.
    EXPECT_EQ(written["shortName"].asString(), "Mon");
    EXPECT_EQ(error.code, 0);
}

// ----------------------------------------------------------------------------- Months

TEST(ZLMonthTests, JsonFillsShortNameAndLeapLength)
{
    struct MonthCase {
        const char* json;
        const char* name;
        const char* shortName;
        int normal;
        int leap;
    };
    // Without a usable leapDuration the leap length is the normal one. Fractions are dropped, so
    // 30.7 reads as 30, and 1e1 is simply 10. The name is cleaned before the short name is cut: "
    // (Mid)summer. " becomes "Midsummer" and then "Mid". An empty shortName is present, not
    // missing, so it becomes "February" and not "Feb".
    const MonthCase cases[] = {
        {R"j({"name": "September", "index": 8, "normalDuration": 30})j", "September", "Sep", 30, 30},
        {R"j({"name": "Ma", "index": 8, "normalDuration": 30})j", "Ma", "Ma", 30, 30},
        {R"j({"shortName": "Feb", "index": 1, "normalDuration": 28, "leapDuration": 29})j", "Feb", "Feb", 28, 29},
        {R"j({"name": "February", "shortName": "", "index": 1, "normalDuration": 28})j", "February", "February", 28,
         28},
        {R"j({"name": " (Mid)summer. ", "index": 1, "normalDuration": 5})j", "Midsummer", "Mid", 5, 5},
        {R"j({"name": "Январь", "index": 0, "normalDuration": 31})j", "Январь", "Янв", 31, 31},
        // A leap length of the wrong type counts as missing; numbers read as they always did.
        {R"j({"name": "May", "index": 4, "normalDuration": 31, "leapDuration": "30"})j", "May", "May", 31, 31},
        {R"j({"name": "June", "index": 5.0, "normalDuration": 30.7, "leapDuration": 1e1})j", "June", "Jun", 30, 10},
    };
    for (const MonthCase& entry : cases) {
        ErrorReport error;
        auto month = ZLMonth::FromJson(ParseJson(entry.json), nullptr, 2, error);
        ASSERT_NE(month, nullptr) << entry.json;
        EXPECT_EQ(month->GetName(), entry.name);
        EXPECT_EQ(month->GetShortName(), entry.shortName);
        EXPECT_EQ(month->GetDurationInNormalYear(), entry.normal);
        EXPECT_EQ(month->GetDurationInLeapYear(), entry.leap);
        EXPECT_EQ(error.code, 0);
    }
}

TEST(ZLMonthTests, JsonReportsTheFirstMissingMember)
{
    struct MissingCase {
        const char* json;
        const char* message;
    };
    // When several members are missing the earliest check wins: a lone name is reported for its
    // index, not its duration. Null and true are not accepted as numbers, and 2147483647.5 lies
    // above the largest 32-bit int, so it counts as missing rather than being cut down to fit. A
    // bare string has no members and fails on the names.
    const MissingCase cases[] = {
        {R"j({"index": 0, "normalDuration": 31})j", "Month missing name and shortName"},
        {R"j({"name": "()", "shortName": "..", "index": 0, "normalDuration": 31})j", "Month missing name and shortName"},
        {R"j({"name": "January"})j", "Month missing index"},
        {R"j({"name": "January", "index": [0], "normalDuration": 31})j", "Month missing index"},
        {R"j({"name": "January", "index": 0})j", "Month missing normal uration"},
        {R"j({"name": "January", "index": 0, "normalDuration": null})j", "Month missing normal uration"},
        {R"j({"name": "January", "index": 0, "normalDuration": true})j", "Month missing normal uration"},
        {R"j({"name": "January", "index": 2147483647.5, "normalDuration": 31})j", "Month missing index"},
        {R"j("January")j", "Month missing name and shortName"},
    };
    for (const MissingCase& entry : cases) {
        ErrorReport error;
        EXPECT_EQ(ZLMonth::FromJson(ParseJson(entry.json), nullptr, 2, error), nullptr) << entry.json;
        EXPECT_EQ(error.code, 3);
        EXPECT_EQ(error.message, entry.message) << entry.json;
    }
}

TEST(ZLMonthTests, XmlReadersNameTheFirstMissingItem)
{
    // Both lengths are required in XML. DurationInLeapYear has no fallback to the normal length,
    // as leapDuration has in JSON.
    const std::vector<std::pair<std::string, std::string>> current = {
        {"Name", "January"}, {"ShortName", "Jan"}, {"Index", "0"}, {"DurationInNormalYear", "31"},
        {"DurationInLeapYear", "31"}};
    for (size_t skip = 0; skip < current.size(); ++skip) {
        // Erasing from a fresh copy keeps the list whole for the next pass, so a pass never lacks
        // more than the one child it names.
        auto children = current;
        children.erase(children.begin() + static_cast<long>(skip));
        ErrorReport error;
        EXPECT_EQ(ZLMonth::FromXml(*Element("Month", children), nullptr, 2, error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "ZLMonth missing " + current[skip].first + " element");
    }

    const std::vector<std::pair<std::string, std::string>> version1 = {
        {"MonthName", "January"}, {"MonthShortName", "Jan"}, {"MonthDuration", "31"}, {"MonthLeapDuration", "31"}};
    for (size_t skip = 0; skip < version1.size(); ++skip) {
        auto children = version1;
        children.erase(children.begin() + static_cast<long>(skip));
        ErrorReport error;
        // The Index attribute is given on each pass, so that the missing child is the only
        // possible complaint.
        EXPECT_EQ(ZLMonth::FromVersion1Xml(*Element("Month", children, {{"Index", "0"}}), error), nullptr);
        EXPECT_EQ(error.code, 4);
        EXPECT_EQ(error.message, "ZLMonth missing " + version1[skip].first + " element");
    }
    ErrorReport error;
    // All the children are present here, which leaves the missing attribute as the only reason to
    // fail.
    EXPECT_EQ(ZLMonth::FromVersion1Xml(*Element("Month", version1), error), nullptr);
    EXPECT_EQ(error.message, "ZLMonth missing Index attribute");
}

TEST(ZLMonthTests, Version1MonthIsWrittenInTheCurrentForm)
{
    ErrorReport error;
    auto month = ZLMonth::FromVersion1Xml(*Element("Month",
                                                   {{"MonthName", "February"}, {"MonthShortName", "Feb."},
                                                    {"MonthDuration", "28"}, {"MonthLeapDuration", "29"}},
                                                   {{"Index", "1"}}),
                                          error);
    ASSERT_NE(month, nullptr);
    // "Feb." was cleaned while reading, so it is written as "Feb". The version 1 names
    // MonthDuration and MonthLeapDuration become DurationInNormalYear and DurationInLeapYear.
    EXPECT_EQ(month->ToXml()->ToString(0), "<Month>\n"
                                           "\t<Name>February</Name>\n"
                                           "\t<ShortName>Feb</ShortName>\n"
                                           "\t<Index>1</Index>\n"
                                           "\t<DurationInNormalYear>28</DurationInNormalYear>\n"
                                           "\t<DurationInLeapYear>29</DurationInLeapYear>\n"
                                           "</Month>\n");

    auto reread = ZLMonth::FromXml(*month->ToXml(), nullptr, 2, error);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->GetDurationInLeapYear(), 29);

    // Index text that is no number reads as 0.
    auto lenient = ZLMonth::FromXml(*Element("Month", {{"Name", "January"}, {"ShortName", "Jan"}, {"Index", "abc"},
                                                       {"DurationInNormalYear", "31"}, {"DurationInLeapYear", "31"}}),
                                    nullptr, 2, error);
    ASSERT_NE(lenient, nullptr);
    EXPECT_EQ(lenient->GetIndex(), 0);
    // One report serves all three reads in this test, so this single check shows that none of them
    // recorded an error.
    EXPECT_EQ(error.code, 0);
}

TEST(ZLMonthTests, JsonWriterKeepsUnknownMembers)
{
    ErrorReport error;
    auto month = ZLMonth::FromJson(
        ParseJson(R"j({"name": "January", "index": 0, "normalDuration": 31, "colour": [1, 2]})j"), nullptr, 2, error);
    ASSERT_NE(month, nullptr);
    // The JSON gave no leap length, so it was 31 like the normal one. Setting 32 shows that the
    // writer takes the current value and adds a member the input did not have.
    month->SetDurationInLeapYear(32);
    const Json::Value written = month->ToJson();
    // An unknown member is kept with its structure, here an array of two numbers, and not just
    // when it is a simple value.
    EXPECT_EQ(written["colour"].size(), 2u);
    EXPECT_EQ(written["leapDuration"].asInt(), 32);
    EXPECT_EQ(written["shortName"].asString(), "Jan");

    auto made = ZLMonth::Create(2, 31, 31, "March", "Mar");
    // Comparing whole objects also shows that a month made in code, with no JSON behind it, is
    // written with these five members and nothing else.
    EXPECT_EQ(made->ToJson(), ParseJson(R"j({"name": "March", "shortName": "Mar", "index": 2,
                                             "normalDuration": 31, "leapDuration": 31})j"));
}
