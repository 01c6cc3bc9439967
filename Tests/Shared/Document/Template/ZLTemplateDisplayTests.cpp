/*
 * Checks the JSON object a document gives the template editor: which lists it holds, how numbers,
 * calendars and options are written, and in what order items come. Each test makes its own
 * document, changes the template inside an event group, and decodes the result of
 * TemplateJsonForDisplay with Shown. Find then picks an element by its id, so most checks do not
 * depend on its position. Nothing is sent back to the document here.
 */
#include "Shared/Document/DocumentFixture.h"

#include <json/json.h>

#include <clocale>

#include "Document/Template/ZLTemplateDisplay.h"
#include "Document/ZLDocumentJson.h"
#include "Library/FMStringUtilities.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLNamedColor.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"

namespace {

using ZellTest::DocumentTest;

// Holds helpers and no state, since each test needs a template shaped in its own way.
class TemplateDisplayTest : public DocumentTest {
protected:
    // The object the editor receives, decoded.
    static Json::Value Shown(const ZLDocument& document)
    {
        Json::Value object;
        EXPECT_TRUE(ParseJsonText(FMLibrary::Base64Decode(document.TemplateJsonForDisplay()), object));
        return object;
    }

    // The result refers into the list that was passed in, so the tests keep the decoded object in
    // a named variable. Calling this on a temporary would leave the reference dangling.
    static const Json::Value& Find(const Json::Value& list, const char* idKey, const FMLibrary::Guid& id)
    {
        for (const Json::Value& element : list) {
            if (element[idKey].asString() == id.ToString()) {
                return element;
            }
        }
        // Static, so that the returned reference outlives the call. Reading a member of this null
        // value gives null again, so after a miss the checks that follow fail instead of crashing.
        static const Json::Value kNone;
        ADD_FAILURE() << "no element " << id.ToString();
        return kNone;
    }
};

TEST_F(TemplateDisplayTest, AnEmptiedTemplateStillOffersEveryKind)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    {
        auto group = document->OpenEventGroup();
        // A copy, because removing a type changes the template's own map while the loop runs. The
        // colours and properties below are copied for the same reason.
        const auto types = metaTemplate->GetTypes();
        for (const auto& [id, type] : types) {
            metaTemplate->RemoveType(type);
        }
        const auto colors = metaTemplate->GetColors();
        for (const auto& [id, color] : colors) {
            metaTemplate->RemoveColor(color);
        }
        const auto properties = metaTemplate->GetProperties();
        for (const auto& [id, property] : properties) {
            metaTemplate->RemoveProperty(property);
        }
    }
    const Json::Value shown = Shown(*document);
    // An empty list has to be an array: a null value would not compare equal to it.
    EXPECT_EQ(shown["types"], Json::Value(Json::arrayValue));
    EXPECT_EQ(shown["colors"], Json::Value(Json::arrayValue));
    EXPECT_EQ(shown["properties"], Json::Value(Json::arrayValue));

    // These are the kinds the editor can choose from, so they are expected even though the
    // template has no property left. They come sorted by their short names, and the loop below
    // compares them by index.
    const std::vector<std::pair<std::string, std::string>> propertyKinds = {
        {"boolean", "Yes/No"},          {"currency", "Currency"},          {"decimal", "Decimal Number"},
        {"list", "List of options"},    {"multitext", "Multi-line Text"},  {"number", "Number"},
        {"percentage", "Percentage"},   {"richtext", "Rich Text"},         {"text", "Single-line Text"}};
    const std::vector<std::pair<std::string, std::string>> rangeKinds = {
        {"date", "Date"}, {"hierarchy", "Heirarchical"}, {"numeric", "Numeric"}};
    // make_pair turns both key names, which differ in length, into plain pointers. The two pairs
    // thus have one type, as the braced list requires.
    for (const auto& [key, expected] : {std::make_pair("validPropertyTypes", propertyKinds),
                                        std::make_pair("validRangeTypes", rangeKinds)}) {
        const Json::Value& list = shown[key];
        // Fatal, because the loop indexes the expected list by the size of the shown one.
        ASSERT_EQ(list.size(), expected.size()) << key;
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i]["shortName"].asString(), expected[i].first);
            EXPECT_EQ(list[i]["displayName"].asString(), expected[i].second);
            EXPECT_EQ(list[i].size(), 2u);
        }
    }
}

TEST_F(TemplateDisplayTest, AnIntegerRangeShowsSixDecimalsAndAnEmptyCalendarWhateverTheLocale)
{
    auto document = NewDocument();
    auto created = ZLIntegerRangeProperty_Auto::Create(false, 4, FMLibrary::Guid::NewGuid(), "Page", 0.025, 2500000,
                                                       100);
    // The id is read before the property is moved into the template, after which the local pointer
    // is empty.
    const FMLibrary::Guid id = created->GetId();
    {
        auto group = document->OpenEventGroup();
        document->GetMetaTemplate()->AddRangeProperty(std::move(created));
    }
    // A locale with decimal commas, where the machine has one.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // When the locale is not installed, setlocale returns null and changes nothing, so the test
    // still checks the format but not the commas. The former name was copied into a string because
    // a later setlocale call may overwrite the text it returned.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const Json::Value shown = Shown(*document);
    // Restored as soon as the JSON is made, so that the checks and later tests run under the usual
    // locale.
    std::setlocale(LC_NUMERIC, previous.c_str());

    const Json::Value& page = Find(shown["rangeProperties"], "rangePropertyId", id);
    // An existing property is shown as "integer", while the kind offered for a new one is
    // "numeric".
    EXPECT_EQ(page["type"].asString(), "integer");
    // The scale is text with six decimals and a point: 0.025 becomes "0.025000", where formatting
    // by a locale with decimal commas would give "0,025000".
    EXPECT_EQ(page["minUnitScale"].asString(), "0.025000");
    EXPECT_EQ(page["maxUnitScale"].asString(), "2500000.000000");
    EXPECT_EQ(page["sortOrder"].asInt(), 4);
    Json::Value hierarchy(Json::objectValue);
    hierarchy["levels"] = Json::Value(Json::arrayValue);
    EXPECT_EQ(page["hierarchy"], hierarchy);
    Json::Value emptyCalendar;
    // A range without a calendar must show the same fields as a default CalendarDisplay. Comparing
    // with it would not notice a change of the defaults themselves, so some of them are checked
    // one by one below.
    CalendarDisplay().ToJson(emptyCalendar);
    EXPECT_EQ(page["calendar"], emptyCalendar);
    EXPECT_EQ(emptyCalendar["hoursInDay"].asInt(), 0);
    EXPECT_EQ(emptyCalendar["weekdayIndexAtZero"].asInt(), -1);
    EXPECT_EQ(emptyCalendar["eras"], Json::Value(Json::arrayValue));
    EXPECT_EQ(emptyCalendar["name"].asString(), "");
}

TEST_F(TemplateDisplayTest, ADateRangeShowsItsWordsAndItsCalendarWithTheFixedPatterns)
{
    auto document = NewDocument();
    auto* date = dynamic_cast<ZLDateRangeProperty*>(document->GetMetaTemplate()->FindRangePropertyByName("Date"));
    ASSERT_NE(date, nullptr);
    {
        auto group = document->OpenEventGroup();
        // Switches to twelve hours to show that the setting reaches the editor only as
        // timeFormatEnum: the timeFormat pattern below keeps %H, the 24-hour form.
        date->GetCalendar()->SetTimeFormat(ZLTimeFormat::TwelveHour);
    }
    const Json::Value all = Shown(*document);
    const Json::Value& shown = Find(all["rangeProperties"], "rangePropertyId", date->GetId());
    EXPECT_EQ(shown["type"].asString(), "date");
    // A date range shows its scales as unit words, unlike the decimal texts of an integer range.
    EXPECT_EQ(shown["minUnitScale"].asString(), "hour");
    EXPECT_EQ(shown["maxUnitScale"].asString(), "thousand");
    EXPECT_EQ(shown["hierarchy"]["levels"], Json::Value(Json::arrayValue));
    const Json::Value& calendar = shown["calendar"];
    EXPECT_EQ(calendar["name"].asString(), "BC-AD Calendar");
    EXPECT_EQ(calendar["timeFormatEnum"].asInt(), 1);
    EXPECT_EQ(calendar["timeFormat"].asString(), "%H:%M:%S");
    EXPECT_EQ(calendar["monthFormat"].asString(), "%B %Y");
    EXPECT_EQ(calendar["dayNameFormat"].asString(), "%A");
    EXPECT_EQ(calendar["dateFormat"].asString(), "%d/%m/%Y") << "the host's short pattern";
    EXPECT_EQ(calendar["hoursInDay"].asInt(), 24);
    EXPECT_EQ(calendar["zeroDateTS"].asInt64(), date->GetCalendar()->GetZeroDateTS());
    // The sizes are checked fatally before elements are read by index, here and for the months and
    // weekdays.
    ASSERT_EQ(calendar["eras"].size(), 2u);
    EXPECT_EQ(calendar["eras"][0]["name"].asString(), "BC");
    EXPECT_TRUE(calendar["eras"][0]["isBackwards"].asBool());
    EXPECT_TRUE(calendar["eras"][1]["hasLeap"].asBool());
    EXPECT_TRUE(calendar["eras"][1]["duration"].isInt64());
    ASSERT_EQ(calendar["months"].size(), 12u);
    // Months count from 0, so index 1 is February, with 28 days normally and 29 in a leap year.
    EXPECT_EQ(calendar["months"][1]["shortName"].asString(), "Feb");
    EXPECT_EQ(calendar["months"][1]["normalDuration"].asInt(), 28);
    EXPECT_EQ(calendar["months"][1]["leapDuration"].asInt(), 29);
    ASSERT_EQ(calendar["weekdays"].size(), 7u);
    EXPECT_EQ(calendar["weekdays"][6]["index"].asInt(), 6);
}

TEST_F(TemplateDisplayTest, ItemsComeInSortOrderWithTheirOwnFields)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    // Guids chosen against the sort orders, so Guid order would show them the other way.
    auto first = ZLNamedColor_Auto::Create(-5, FMLibrary::Guid("FFFFFFFF-0000-0000-0000-000000000001"), "Ink",
                                           "#000000");
    auto second = ZLNamedColor_Auto::Create(-4, FMLibrary::Guid("00000000-0000-0000-0000-000000000001"), "Snow",
                                            "#FFFFFF");
    auto list = ZLProperty_Auto::Create(false, true, true, 7, FMLibrary::Guid::NewGuid(), "Status",
                                        ZLPropertyTypes.at("list"), "sum", "flag", {});
    auto options = ZLProperty_Auto::Create(false, false, false, 8, FMLibrary::Guid::NewGuid(), "Mood",
                                           ZLPropertyTypes.at("list"), "default", "tag",
                                           {{"A1", "Happy"}, {"B2", "Sad"}});
    const FMLibrary::Guid listId = list->GetId();
    const FMLibrary::Guid optionsId = options->GetId();
    {
        auto group = document->OpenEventGroup();
        // Snow is added first although Ink has the lower sort order, -5 against -4, so the order
        // of adding would show them the wrong way round too.
        metaTemplate->AddColor(std::move(second));
        metaTemplate->AddColor(std::move(first));
        metaTemplate->AddProperty(std::move(list));
        metaTemplate->AddProperty(std::move(options));
    }
    const Json::Value shown = Shown(*document);
    EXPECT_EQ(shown["colors"][0]["name"].asString(), "Ink");
    EXPECT_EQ(shown["colors"][1]["name"].asString(), "Snow");
    EXPECT_EQ(shown["colors"][1]["color"].asString(), "#FFFFFF");
    for (const char* key : {"properties", "types", "colors", "rangeProperties"}) {
        // Starts at 1 to compare each item with the one before it. Equal sort orders are accepted,
        // and a list with fewer than two items has nothing to compare.
        for (Json::ArrayIndex i = 1; i < shown[key].size(); ++i) {
            EXPECT_LE(shown[key][i - 1]["sortOrder"].asInt(), shown[key][i]["sortOrder"].asInt()) << key;
        }
    }

    const Json::Value& status = Find(shown["properties"], "propertyId", listId);
    EXPECT_EQ(status["type"].asString(), "list");
    // A list property created without options shows an empty array, not null.
    EXPECT_EQ(status["options"], Json::Value(Json::arrayValue));
    EXPECT_TRUE(status["calcFromChildren"].asBool());
    EXPECT_TRUE(status["useForFadingEvents"].asBool());
    EXPECT_EQ(status["calculationMode"].asString(), "sum");
    EXPECT_EQ(status["icon"].asString(), "flag");
    const Json::Value& mood = Find(shown["properties"], "propertyId", optionsId);
    ASSERT_EQ(mood["options"].size(), 2u);
    // Options keep the order they were given in, and their ids are shown as stored, even when they
    // are not Guids.
    EXPECT_EQ(mood["options"][1]["uuid"].asString(), "B2");
    EXPECT_EQ(mood["options"][1]["name"].asString(), "Sad");

    const ZLEntityType* person = metaTemplate->FindEntityTypeByName("Person");
    ASSERT_NE(person, nullptr);
    const Json::Value& type = Find(shown["types"], "typeId", person->GetId());
    EXPECT_EQ(type["name"].asString(), "Person");
    EXPECT_EQ(type["color"].asString(), person->GetColor());
    EXPECT_EQ(type["roles"].size(), person->GetRoles().size());
    const ZLRole* role = person->GetRoles().begin()->second;
    // Looked up by id, since the first role in the map need not be the first one shown.
    const Json::Value& shownRole = Find(type["roles"], "roleId", role->GetId());
    EXPECT_EQ(shownRole["multiplePerEvent"].asBool(), role->AllowsMultipleForEvent());
    EXPECT_EQ(shownRole["percentAllocated"].asBool(), role->AllowsPercentAllocated());
    // isMember tells a field that is absent from one that is false, which asBool would not.
    EXPECT_FALSE(shownRole.isMember("mandatoryForEvent")) << "flags the editor does not edit are not shown";
}

}
