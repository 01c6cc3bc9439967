/*
 * Checks the import of case-file CSVs, which have fixed column names and need a template with a
 * matching axis, properties and roles. CaseFileTest builds such a template, or one that
 * deliberately misses a requirement, and opens a document on it; the tests then write rows under
 * kHeader and import them. A row whose link was imported earlier updates that event, and other
 * usable rows create events, which become the selection. Each successful import is one undo step,
 * while a file that cannot be used changes nothing.
 */
#include "CsvFixture.h"

#include <algorithm>

#include "Model/ZLEntity.h"

namespace {

using FMLibrary::Guid;
using ZellTest::RecordingDocument;

// Each name serves both as an entity type and as that type's single role, so the tests can look up
// roles by these names.
const char* const kRoles[] = {"Issue", "Relevance", "Impact Assessment", "Status-type", "Impacted Party"};
// Fifteen columns, so a row of the tests needs fourteen commas to reach the last one. The text
// ends with a line end, so that rows can be appended directly.
const std::string kHeader =
    "AF_DESCRIPTION_T,AF_FROM_DATE_D,AF_FROM_TIME_D,MF_LINK,AF_TO_DATE_D,AF_TO_TIME_D,AF_COLOUR_T,AF_DISPUTED_BY_K,"
    "AF_COMPLETENESS_OF_ARGUMENT_N,AF_CHRONO_DATES_EXACT_K,AF_ISSUES_K,AF_RELEVANCE_K,AF_IMPACT_ASSESSMENT_K,"
    "AF_STATUS_K,AF_IMPACTED_PARTY_K\n";

class CaseFileTest : public ZellTest::CsvTest {
protected:
    // The case-file template, with its percentage property of the given kind and its first
    // range property a date range or an integer one.
    std::unique_ptr<RecordingDocument> CaseFileDocument(const char* percentageKind = "percentage",
                                                        bool integerAxis = false)
    {
        // All ids in this template are new for each document, so the import can only recognize the
        // axis, properties and roles by name and kind.
        std::vector<std::unique_ptr<ZLRangeProperty>> axes;
        if (integerAxis) {
            axes.push_back(ZLIntegerRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Pages", 0.025, 2500000.0,
                                                               2.5));
        } else {
            axes.push_back(ZLDateRangeProperty_Auto::Create(true, 0, Guid::NewGuid(), "Date", "hour", "thousand",
                                                            "year", ZLCalendar::CreateDefault()));
        }
        std::vector<std::unique_ptr<ZLProperty>> properties;
        int order = 0;
        for (const auto& [name, kind] : {std::pair("Disputed by who", "multitext"), std::pair("%age", percentageKind),
                                         std::pair("Event dates are...", "list")}) {
            properties.push_back(ZLProperty_Auto::Create(false, false, false, order++, Guid::NewGuid(), name,
                                                         ZLPropertyTypes.at(kind), "default", "tag", {}));
        }
        std::vector<std::unique_ptr<ZLNamedColor>> colors;
        colors.push_back(ZLNamedColor_Auto::Create(0, Guid::NewGuid(), "Red", "red"));
        colors.push_back(ZLNamedColor_Auto::Create(1, Guid::NewGuid(), "Blue", "midBlue"));
        std::vector<std::unique_ptr<ZLEntityType>> types;
        // The counter is reused, so entity types are numbered from 0 again and not after the
        // properties.
        order = 0;
        for (const char* name : kRoles) {
            auto type = ZLEntityType_Auto::Create(false, order++, Guid::NewGuid(), name, "tag", "iconRed", {});
            type->AddRole(ZLRole_Auto::Create(type.get(), false, false, true, true, false, 0, Guid::NewGuid(), name,
                                              "circle"));
            types.push_back(std::move(type));
        }
        auto metaTemplate = ZLTemplate_Auto::Create("Case file", "", std::move(types), std::move(colors),
                                                    std::move(properties), std::move(axes));
        const std::string path = PathFor("case.zelltemplate");
        ErrorReport error;
        EXPECT_TRUE(FMLibrary::FMXmlDocument::Create(metaTemplate->ToXml())->SaveFile(path, error));
        auto document = Open(path, true, error);
        EXPECT_EQ(error.code, 0) << error.message;
        // The files written by the tests begin with kHeader, so the document is told that the
        // first row is a header.
        document->CsvHasHeader = true;
        return document;
    }

    // Sorted, so that a test compares which entities are in the role and does not depend on their
    // order in the event.
    std::vector<std::string> Entities(const ZLDocument& document, const ZLEvent* event, const char* role)
    {
        std::vector<std::string> names = EntityNames(event, RoleNamed(document, role));
        std::sort(names.begin(), names.end());
        return names;
    }

    // Formats down to the second, so that a test sees the time columns as well as the date.
    std::string DateOf(const ZLDocument& document, std::int64_t value)
    {
        auto position = Axis(document)->CreatePositionFromTimestamp(value, 8);
        return Axis(document)->FormatPositionWithPattern(position.get(), "%Y-%m-%d %H:%M:%S");
    }
};

TEST_F(CaseFileTest, TheTemplateNeedsItsAxisPropertiesAndRoles)
{
    EXPECT_TRUE(CaseFileDocument()->HasCaseFileTemplate());
    // Each refusal breaks one requirement: the property "%age" has the wrong kind, then the axis
    // is an integer one. The general CSV template has a date axis but none of the case-file
    // properties or roles.
    EXPECT_FALSE(CaseFileDocument("number")->HasCaseFileTemplate());
    EXPECT_FALSE(CaseFileDocument("percentage", true)->HasCaseFileTemplate());
    EXPECT_FALSE(CsvDocument()->HasCaseFileTemplate());
}

TEST_F(CaseFileTest, RowsBecomeEventsWithValuesAndEntitiesInOneUndoStep)
{
    auto document = CaseFileDocument();
    const std::string before = SavedJson(*document);
    const int undoBefore = UndoCount(*document);
    // The first row fills nearly every column. The second has an end before its start, an unknown
    // colour and a percentage that is no number, and is still imported. The third has no title and
    // the fourth no readable date, and both are dropped, which leaves two events. 04/04/2016 is
    // the same day whether day or month comes first, and 01/04/2016 is earlier in either reading,
    // so the row does not depend on that choice.
    document->ImportCaseFileCsv(WriteFile("case.csv", kHeader +
        "Contract signed,2016-03-04,10:30:00,case-1,2016-03-05,12:00:00,Blue,x;y,0.75,Exact,a; b;;c ,High,,Open,Acme\n"
        "Breach,04/04/2016,,https://cases.example/2,01/04/2016,,Plum,,abc,,,,,,\n"
        ",2016-05-01,,case-3,,,,,,,,,,,\n"
        "Unreadable,someday,,case-4,,,,,,,,,,,\n"));

    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 2u);
    const ZLEvent* signed_ = EventTitled(*document, "Contract signed");
    const ZLEvent* breach = EventTitled(*document, "Breach");
    ASSERT_TRUE(signed_ && breach);
    EXPECT_EQ(DateOf(*document, Start(*document, signed_)), "2016-03-04 10:30:00");
    EXPECT_EQ(DateOf(*document, End(*document, signed_)), "2016-03-05 12:00:00");
    EXPECT_EQ(End(*document, breach), Start(*document, breach)) << "an end before the start makes no length";
    EXPECT_EQ(signed_->GetColor()->GetName(), "Blue");
    EXPECT_EQ(breach->GetColor()->GetName(), "Red") << "an unknown colour falls back; none is made";
    EXPECT_EQ(document->GetMetaTemplate()->GetColors().size(), 2u);
    EXPECT_EQ(ValueText(signed_, "Disputed by who"), "x\ny");
    // The cell holds a fraction and the value a percentage: 0.75 becomes 75.
    EXPECT_EQ(ValueText(signed_, "%age"), "75.000000");
    EXPECT_EQ(ValueText(signed_, "Event dates are..."), "Exact");
    EXPECT_EQ(ValueText(breach, "%age"), "(none)") << "no number, no value";
    // The cell "a; b;;c " is split at semicolons, the blanks around each name are removed and the
    // empty piece is skipped.
    EXPECT_EQ(Entities(*document, signed_, "Issue"), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Entities(*document, signed_, "Relevance"), std::vector<std::string>{"High"});
    EXPECT_TRUE(Entities(*document, signed_, "Impact Assessment").empty());
    EXPECT_EQ(Entities(*document, signed_, "Status-type"), std::vector<std::string>{"Open"});
    EXPECT_EQ(Entities(*document, signed_, "Impacted Party"), std::vector<std::string>{"Acme"});
    EXPECT_EQ(LinkPaths(breach), std::vector<std::string>{"https://cases.example/2"});

    std::vector<Guid> selected = document->GetViewManager()->GetSelectedEventIds();
    std::vector<Guid> created = {signed_->GetId(), breach->GetId()};
    // The order of the selection is not part of the check, so both lists are sorted before they
    // are compared.
    std::sort(selected.begin(), selected.end());
    std::sort(created.begin(), created.end());
    EXPECT_EQ(selected, created);
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    document->Undo();
    // Comparing the whole saved document shows that one undo also takes back the entities, links
    // and selection-independent data made by the import, not just the events.
    EXPECT_EQ(SavedJson(*document), before);
}

TEST_F(CaseFileTest, ASecondImportUpdatesTheEventsOfTheFirst)
{
    auto document = CaseFileDocument();
    document->ImportCaseFileCsv(WriteFile("first.csv", kHeader +
        "Signed,2016-03-04,,case-1,,,,,0.5,,a;b,,,,\n"
        "Filed,2016-03-10,,https://cases.example/2,,,,,,,x,,,,\n"
        "Loose,2016-03-12,,,,,,,,,,,,,\n"));
    ASSERT_EQ(document->GetTimeline()->GetEvents().size(), 3u);
    const ZLEvent* signed_ = EventTitled(*document, "Signed");
    const int undoBefore = UndoCount(*document);

    // The link column decides which event a row belongs to: case-1 and the web address match
    // events of the first import although titles and dates differ. The third row has no link, so
    // it adds a fourth event beside the first "Loose".
    document->ImportCaseFileCsv(WriteFile("second.csv", kHeader +
        "Signed again,2016-03-06,09:00:00,case-1,2016-03-07,,Blue,,0.25,,c,,,,\n"
        "Filed late,2016-03-11,,https://cases.example/2,,,,,,,,,,,\n"
        "Loose again,2016-03-13,,,,,,,,,,,,,\n"));
    EXPECT_EQ(document->GetTimeline()->GetEvents().size(), 4u) << "an empty link matches no event";
    // signed_ was fetched before this import and still shows the new title, so the event is
    // changed in place and not replaced.
    EXPECT_EQ(signed_->GetTitle(), "Signed again");
    EXPECT_EQ(DateOf(*document, Start(*document, signed_)), "2016-03-06 09:00:00");
    EXPECT_EQ(signed_->GetColor()->GetName(), "Blue");
    EXPECT_EQ(ValueText(signed_, "%age"), "25.000000");
    EXPECT_EQ(Entities(*document, signed_, "Issue"), std::vector<std::string>{"c"}) << "the role is replaced";
    const ZLEvent* filed = EventTitled(*document, "Filed late");
    ASSERT_NE(filed, nullptr);
    EXPECT_TRUE(Entities(*document, filed, "Issue").empty()) << "an empty cell still clears the role";
    EXPECT_EQ(LinkPaths(signed_).size(), 1u) << "an updated event gets no second link";
    ASSERT_EQ(document->GetViewManager()->GetSelectedEventIds().size(), 1u) << "only the new event is selected";
    EXPECT_EQ(document->GetViewManager()->GetSelectedEventIds()[0], EventTitled(*document, "Loose again")->GetId());
    EXPECT_EQ(UndoCount(*document), undoBefore + 1);
    document->Undo();
    // Only the second import is undone: the event from the first is still there, with its old
    // title and both its old entities.
    EXPECT_EQ(signed_->GetTitle(), "Signed");
    EXPECT_EQ(Entities(*document, signed_, "Issue"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(CaseFileTest, WithoutItsRequiredColumnsOrAReadableFileNothingIsImported)
{
    auto document = CaseFileDocument();
    const int undoBefore = UndoCount(*document);
    // One text for each cause: no start date column, a fault after a closing quote, and a byte
    // that is not valid UTF-8 under otherwise sufficient columns.
    for (const std::string& text : {std::string("AF_DESCRIPTION_T,MF_LINK\nA,1\n"), std::string("\"x\" y\n"),
                                    std::string("AF_DESCRIPTION_T,AF_FROM_DATE_D\ncaf\xE9,2016-03-04\n")}) {
        document->ImportCaseFileCsv(WriteFile("bad.csv", text));
        EXPECT_TRUE(document->GetTimeline()->GetEvents().empty()) << text;
        EXPECT_TRUE(document->GetViewManager()->GetSelectedEventIds().empty());
    }
    document->ImportCaseFileCsv(PathFor("missing.csv"));
    // The count covers all four attempts, so a failed import must not leave even an empty undo
    // step behind.
    EXPECT_EQ(UndoCount(*document), undoBefore);
}

}
