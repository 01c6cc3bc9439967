/*
 * Checks how a document follows the parts of its template and turns their changes into notices.
 * Edits are made inside an event group, which ends when its object leaves the block: some notices
 * go out at once, while others are only marked as pending and sent once at the end of the group.
 * Tests therefore look at the pending flag inside the block and at the collected notices after it.
 * TakeNotices empties the list it returns, so tests also call it to drop what their preparation
 * caused. Further tests follow parts that are added, removed, replaced or brought back by an undo,
 * and the axis the view falls back on.
 */
#include "Shared/Document/DocumentFixture.h"

#include <algorithm>

#include "Library/FMData.h"
#include "Library/ZLMemoryUserPreferenceDelegate.h"
#include "Model/Calendar/ZLCalendar.h"
#include "Model/Ranges/ZLDateRangeProperty.h"
#include "Model/Ranges/ZLIntegerRangeProperty.h"
#include "Model/Template/ZLEntityType.h"
#include "Model/ZLNamedColor.h"
#include "Model/Template/ZLRole.h"
#include "Model/Template/ZLTemplate.h"
#include "Model/ZLProperty.h"
#include "Model/ZLPropertyType.h"
#include "View/ZLViewManager.h"

namespace {

using ZellTest::DocumentTest;
using ZellTest::RecordingDocument;
using Notices = std::vector<std::string>;

class TemplateObservationTest : public DocumentTest {};

// Counts exact matches only, so a test can ask for one notice without listing the others that were
// sent with it.
long Count(const Notices& notices, const std::string& notice)
{
    return std::count(notices.begin(), notices.end(), notice);
}

// Makes a text property that belongs to no template yet. The caller owns it until it is moved into
// one.
std::unique_ptr<ZLProperty> NewProperty(const std::string& name)
{
    return ZLProperty_Auto::Create(false, false, false, 9, FMLibrary::Guid::NewGuid(), name,
                                   ZLPropertyTypes.at("text"), "default", "tag", {});
}

TEST_F(TemplateObservationTest, AddingAPropertySendsTheListNoticesAtOnceAndTheInspectorOnceAtTheEnd)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    ZLProperty* property = nullptr;
    {
        auto group = document->OpenEventGroup();
        auto created = NewProperty("Budget");
        // The pointer has to be taken before the move, which leaves the unique_ptr empty. The
        // template then owns the property and keeps it alive.
        property = created.get();
        metaTemplate->AddProperty(std::move(created));
        EXPECT_EQ(document->TakeNotices(), (Notices{"EntityTypeList", "ZoomSlider"})) << "sent before the group ends";
        EXPECT_TRUE(document->InspectorTemplateUpdatePending);
        // The new property is changed twice more in the same group. With the adding that makes
        // three reasons to update the inspector, yet only one notice is sent when the group ends.
        property->SetName("Cost");
        property->SetSortOrder(3);
    }
    EXPECT_EQ(Count(document->TakeNotices(), "InspectorTemplate"), 1);

    // The document follows the new property's name, kind and sort order, and nothing else.
    const std::vector<std::pair<std::function<void()>, bool>> changes = {
        {[&] { property->SetIcon("star"); }, false},
        {[&] { property->SetCalculationMode("sum"); }, false},
        {[&] { property->SetName("Price"); }, true},
        {[&] { property->SetType(ZLPropertyTypes.at("number")); }, true},
        {[&] { property->SetSortOrder(4); }, true},
    };
    // Each change gets a group of its own, so the flag starts out unset and shows the effect of
    // that change alone.
    for (const auto& [change, followed] : changes) {
        {
            auto group = document->OpenEventGroup();
            change();
            EXPECT_EQ(document->InspectorTemplateUpdatePending, followed);
        }
        EXPECT_EQ(Count(document->TakeNotices(), "InspectorTemplate"), followed ? 1 : 0);
    }
}

TEST_F(TemplateObservationTest, RolesAreFollowedAsTheirTypesGainAndLoseThem)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    // The first type and its first role are used, so a new document's template must have at least
    // one type with a role. The begin() of an empty container must not be read.
    ZLEntityType* entityType = metaTemplate->GetTypes().begin()->second;
    ZLRole* existing = entityType->GetRoles().begin()->second;
    {
        auto group = document->OpenEventGroup();
        existing->SetName("Lead");
    }
    const Notices renamed = document->TakeNotices();
    EXPECT_EQ(Count(renamed, "InspectorTemplate"), 1);
    EXPECT_EQ(Count(renamed, "EntityTypeList"), 0) << "a rename only flags the inspector";

    ZLRole* added = nullptr;
    {
        auto group = document->OpenEventGroup();
        auto role = ZLRole_Auto::Create(entityType, false, false, false, true, false, 5, FMLibrary::Guid::NewGuid(),
                                        "Witness", "eye");
        added = role.get();
        entityType->AddRole(std::move(role));
    }
    // The role came in through its type and not through the template, so the document has to
    // follow the types' lists of roles as well.
    EXPECT_EQ(document->ObservedRoles.count(added->GetId()), 1u);
    document->TakeNotices();
    {
        auto group = document->OpenEventGroup();
        // Being in the map is not enough: a change to the new role must also reach the document.
        added->SetAllowsPercentAllocated(true);
        EXPECT_TRUE(document->InspectorTemplateUpdatePending);
    }
    document->TakeNotices();

    // A removed type stays alive in the undo history but is no longer heard.
    {
        auto group = document->OpenEventGroup();
        metaTemplate->RemoveType(entityType);
    }
    // Removing the type must let go of its roles too, although none of them was removed by itself.
    EXPECT_EQ(document->ObservedEntityTypes.count(entityType->GetId()), 0u);
    EXPECT_EQ(document->ObservedRoles.count(added->GetId()), 0u);
    document->TakeNotices();
    {
        auto group = document->OpenEventGroup();
        entityType->SetName("Gone");
        added->SetName("Gone too");
        EXPECT_FALSE(document->InspectorTemplateUpdatePending);
    }
    EXPECT_EQ(Count(document->TakeNotices(), "InspectorTemplate"), 0);

    // The first undo takes back the two renames, which share a group, and the second the removal
    // of the type. The role is followed again without having been added anew.
    document->Undo();
    document->Undo();
    EXPECT_EQ(document->ObservedRoles.count(added->GetId()), 1u) << "the undo brings the roles back into view";
}

TEST_F(TemplateObservationTest, ANewAxisCalendarReappliesTheAxisAndRewritesEveryDateText)
{
    auto document = NewDocument();
    ZLEvent* event = nullptr;
    {
        auto group = document->OpenEventGroup();
        event = ZellTest::AddEvent(*document, "Launch", 0);
    }
    document->TakeNotices();
    auto* axis = dynamic_cast<ZLDateRangeProperty*>(document->GetViewManager()->GetRangeProperty());
    ASSERT_NE(axis, nullptr);
    {
        auto group = document->OpenEventGroup();
        auto calendar = ZLCalendar::CreateDefault();
        // The calendar is set up before it is handed over, because the axis owns it after the
        // move.
        calendar->SetDateFormat(ZLDateFormat::Short);
        axis->SetCalendar(std::move(calendar));
        // Read while the group is still open, before its end sends the updates out.
        const auto& pending = document->GetViewManager()->GetPendingUpdates();
        ASSERT_EQ(pending.eventUpdates.count(event->GetId()), 1u);
        EXPECT_TRUE(pending.eventUpdates.at(event->GetId()).dateStringChanged);
        EXPECT_FALSE(pending.eventUpdates.at(event->GetId()).dateString.empty());
        EXPECT_TRUE(pending.calendarPresent);
        // Only the calendar is replaced. The view must still show the same range property object.
        EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), axis);
    }
    const Notices notices = document->TakeNotices();
    EXPECT_EQ(Count(notices, "UpdateWebKitJsonData"), 1);
    EXPECT_EQ(Count(notices, "InspectorTemplate"), 1);
}

TEST_F(TemplateObservationTest, ThePreferredDateOrderIsOneUpdateCycleOfItsOwn)
{
    auto document = NewDocument();
    {
        auto group = document->OpenEventGroup();
        ZellTest::AddEvent(*document, "Launch", 0);
    }
    document->TakeNotices();
    // No group is open here, so the change of the preference has to open and close an update of
    // its own. That gives two inspector notices, one at once and one at the end.
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMLibrary::FMData(2));
    const Notices notices = document->TakeNotices();
    EXPECT_EQ(Count(notices, "InspectorTemplate"), 2);
    EXPECT_EQ(Count(notices, "UpdateWebKitJsonData"), 1);
    EXPECT_EQ(notices.front(), "InspectorTemplate") << "the first one is sent at once, before the update";

    // Inside a group the cycle joins the group's: one update at its end.
    {
        auto group = document->OpenEventGroup();
        // The test sets 2, then 1, then 3, so each call is a real change of the preference.
        ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMLibrary::FMData(1));
        // Only the notice that is sent at once may be here. The rest waits for the end of the
        // group, where the check below finds exactly one more.
        EXPECT_EQ(document->TakeNotices(), (Notices{"InspectorTemplate"}));
    }
    EXPECT_EQ(Count(document->TakeNotices(), "InspectorTemplate"), 1);

    // This document is made directly, without NewDocument, and has no view. It must take the
    // change of the preference without sending anything.
    RecordingDocument empty;
    ZellTest::TestPreferences().SetValue("PreferredDateOrder", FMLibrary::FMData(3));
    EXPECT_TRUE(empty.notices.empty()) << "a document without a view has no dates to rewrite";
}

TEST_F(TemplateObservationTest, TheViewNeverKeepsAnAxisTheTemplateLost)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    ZLRangeProperty* date = document->GetViewManager()->GetRangeProperty();
    ASSERT_EQ(date->GetName(), "Date");
    auto created = ZLIntegerRangeProperty_Auto::Create(false, 1, FMLibrary::Guid::NewGuid(), "Chapter", 0.025, 100, 1);
    ZLRangeProperty* chapter = created.get();
    {
        // The adding and the deleting get a group each and so an undo step each, which the two
        // undos below rely on.
        auto group = document->OpenEventGroup();
        metaTemplate->AddRangeProperty(std::move(created));
    }
    {
        auto group = document->OpenEventGroup();
        // This deletes the very axis that is shown, so the view has to move to the range property
        // that is left.
        document->GetTimeline()->DeleteRangeProperty(date);
    }
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), chapter);
    EXPECT_GT(chapter->GetUnitScale(), 0) << "a range property never shown takes its default scale";
    // The date is back in the template, but the view does not return to it: it changes its axis
    // only when the template has lost the one shown.
    document->Undo();
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), chapter) << "still in the template";
    // This takes the added range property away again, and now the view has to go back to the date.
    // The comparison with the old pointer shows that the undo restored the same object and not a
    // copy.
    document->Undo();
    EXPECT_EQ(document->GetViewManager()->GetRangeProperty(), date) << "the added one left again";
}

}

namespace {

// A colour put in the place of another of the same id is heard, and the one it replaced, kept
// alive by the undo history, is let go: the document can go before that history without the
// colour telling the gone document that it goes too.
TEST_F(TemplateObservationTest, APartReplacedByAnotherOfTheSameIdIsLetGo)
{
    auto document = NewDocument();
    ZLTemplate* metaTemplate = document->GetMetaTemplate();
    ZLNamedColor* earlier = metaTemplate->GetColors().begin()->second;
    // The new colour takes over the id and sort order of the old one, so adding it replaces the
    // entry instead of making a second.
    auto replacement = ZLNamedColor_Auto::Create(earlier->GetSortOrder(), earlier->GetId(), "Ochre", "iconOrange");
    ZLNamedColor* later = replacement.get();
    {
        auto group = document->OpenEventGroup();
        metaTemplate->AddColor(std::move(replacement));
    }
    // The map goes by id, and both colours have the same one. Looking for the id alone would
    // succeed with either, so the pointer itself is compared.
    EXPECT_EQ(document->ObservedNamedColors.at(later->GetId()), later);
    document->TakeNotices();
    {
        auto group = document->OpenEventGroup();
        later->SetName("Umber");
        EXPECT_TRUE(document->InspectorTemplateUpdatePending) << "the new colour is heard";
    }
    document->TakeNotices();
    {
        auto group = document->OpenEventGroup();
        // The pointer is still good because the undo step keeps the replaced colour alive.
        earlier->SetName("Sienna");
        EXPECT_FALSE(document->InspectorTemplateUpdatePending) << "the replaced one is not";
    }
    // The undo step of the replacement holds the earlier colour; it outlives the document here.
    document.reset();
}

}
